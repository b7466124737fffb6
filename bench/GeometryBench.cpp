// WorldToScreen for 1,000 entity positions beside the bare work: one transform by the view-projection
// product and the two divisions, written out by hand; IsEntityInView for 1,000 characters beside the bare
// work on the characters themselves: each one's box moved by its matrix, its largest extent and the sphere
// test. Goal: within 1.5 of the bare loops. Each side goes over its 1,000 entities kRounds times an iteration,
// so that it runs well over the hundred microseconds the thread clock's own cost asks for.
#include "Beside.h"

#include "client/app/MVL_Game.h"
#include "Engine/character/CharHandle.h"
#include "Engine/engine/RegistryEntry.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kEntities = 1000;
// Each side makes kRounds * kEntities = 50,000 calls or loop bodies per iteration.
constexpr int kRounds = 50;

// x = (i % 37) * 40 - 700 spans -700..740, y spans 0..150 and z 200..3197; i = 40 gives (-580,
// 105, 320).
std::vector<Vector3> Positions() {
    std::vector<Vector3> points;
    for (int i = 0; i < kEntities; ++i)
        points.emplace_back(static_cast<float>(i % 37) * 40.0f - 700.0f, static_cast<float>(i % 11) * 15.0f,
                            200.0f + static_cast<float>(i) * 3.0f);
    return points;
}

// Translation sits in row 3, as the bare loop adds m.m[3][*]; the projection is the identity but
// for x scaled by 0.75, so depth passes through unchanged.
CMVL_Game::ScreenView Camera() {
    CMVL_Game::ScreenView v;
    v.view.RotationY(0.3f);
    v.view.m[3][0] = -50.0f;
    v.view.m[3][2] = 80.0f;
    v.projection.SetIdentity();
    v.projection.m[0][0] = 0.75f;
    v.backBufferWidth = v.screenWidth = 1024;
    v.backBufferHeight = v.screenHeight = 768;
    return v;
}

void BM_WorldToScreen(benchmark::State& state) {
    InitMathTables();
    auto game = std::make_unique<CMVL_Game>();
    const CMVL_Game::ScreenView view = Camera();
    game->SetScreenView(view);
    const std::vector<Vector3> points = Positions();
    std::vector<int32_t> out(2 * kEntities), bare(2 * kEntities);
    Matrix4 m;
    // The single product the bare side transforms by, made once outside the timing.
    MatrixMultiply(m, view.view, view.projection);
    const float w = static_cast<float>(view.backBufferWidth);
    const float h = static_cast<float>(view.backBufferHeight);
    TimeBeside(state,
        [&] {
            for (int round = 0; round < kRounds; ++round) {
                for (int i = 0; i < kEntities; ++i) game->WorldToScreen(points[i], out[2 * i], out[2 * i + 1]);
                // Both guards run each round so that rounds whose results repeat cannot be merged.
                benchmark::DoNotOptimize(out.data());
                benchmark::ClobberMemory();
            }
        },
        [&] {
            for (int round = 0; round < kRounds; ++round) {
                for (int i = 0; i < kEntities; ++i) {
                    const Vector3& p = points[i];
                    const float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
                    const float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
                    // A row vector (x, y, z, 1) times m; the depth is taken as its absolute value
                    // and raised to at least 500, so a depth of 320 divides by 500.
                    float z = std::fabs(p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]);
                    if (z < 500.0f) z = 500.0f;
                    // x / z in -1..1 maps to 0..w and y is flipped: y / z = 0.5 on 768 rows gives
                    // (0.5 - 0.25) * 768 = 192; the casts truncate toward zero.
                    bare[2 * i] = static_cast<int32_t>((x / z + 1.0f) * 0.5f * w);
                    bare[2 * i + 1] = static_cast<int32_t>((0.5f - y / z * 0.5f) * h);
                }
                benchmark::DoNotOptimize(bare.data());
                benchmark::ClobberMemory();
            }
        });
    state.counters["entities"] = kEntities;
    state.counters["rounds"] = kRounds;
    // The results are compared exactly after timing, so the row stands only when the hand-written
    // loop matches WorldToScreen pixel for pixel.
    if (out != bare) state.SkipWithError("the two loops disagree");
}
BENCHMARK(BM_WorldToScreen)->UseManualTime()->MinTime(0.5);

// A perspective view of 90 degrees from near 1 to far 20000, so the entities fall on both sides of its planes.
CMVL_Game::ScreenView PerspectiveCamera() {
    // With near n = 1 and far f = 20000: m[2][2] = f / (f - n), m[3][2] = -n * f / (f - n) and
    // m[2][3] = 1 copies depth into w, so depth 1 maps to 0 and depth 20000 to 1.
    CMVL_Game::ScreenView v = Camera();
    v.projection.SetIdentity();
    v.projection.m[2][2] = 20000.0f / 19999.0f;
    v.projection.m[2][3] = 1.0f;
    v.projection.m[3][2] = -20000.0f / 19999.0f;
    v.projection.m[3][3] = 0.0f;
    return v;
}

void BM_IsEntityInView(benchmark::State& state) {
    InitMathTables();
    auto game = std::make_unique<CMVL_Game>();
    const CMVL_Game::ScreenView view = PerspectiveCamera();
    game->SetScreenView(view);
    CZPH_Frustum frustum;
    // The frustum comes from the same view and projection given to the game.
    frustum.Update(view.view, view.projection);
    const std::vector<Vector3> points = Positions();
    std::vector<std::unique_ptr<CHandleNPC>> characters;
    std::vector<CZPH_RegistryEntry> entries(kEntities);
    for (int i = 0; i < kEntities; ++i) {
        auto character = std::make_unique<CHandleNPC>();
        Matrix4 world(true);
        // x is widened fourfold, from -700..740 to -2800..2960.
        world.m[3][0] = points[i].x * 4.0f;
        world.m[3][1] = points[i].y;
        world.m[3][2] = points[i].z;
        character->SetWorldMatrix(world);
        // The bare loop reads this as centre (0, 48, 0) and sizes (20, 48, 20), so its sphere
        // radius is 48.
        character->BBox = CZPH_CharBox{{0.0f, 48.0f, 0.0f}, {20.0f, 48.0f, 20.0f}};
        entries[i].kind = CZPH_RegistryEntry::kNonPlayerCharacter;
        // entries hold raw pointers; characters owns the objects, and moving a unique_ptr into it
        // leaves each object where it is.
        entries[i].object = character.get();
        characters.push_back(std::move(character));
    }
    std::vector<int32_t> out(kEntities), bare(kEntities);
    TimeBeside(state,
        [&] {
            for (int round = 0; round < kRounds; ++round) {
                for (int i = 0; i < kEntities; ++i) out[i] = game->IsEntityInView(&entries[i]);
                benchmark::DoNotOptimize(out.data());
                benchmark::ClobberMemory();
            }
        },
        [&] {
            for (int round = 0; round < kRounds; ++round) {
                for (int i = 0; i < kEntities; ++i) {
                    const CZPH_CharBase& c = *characters[i];
                    // Only the matrix's translation row moves the box centre: character 0 gets
                    // (-2800, 48, 200).
                    const Vector3 centre(c.BBox.centre[0] + c.Matrix.m[3][0], c.BBox.centre[1] + c.Matrix.m[3][1],
                                         c.BBox.centre[2] + c.Matrix.m[3][2]);
                    bare[i] = frustum.TestSphere(centre, std::max({c.BBox.size[0], c.BBox.size[1], c.BBox.size[2]}));
                }
                benchmark::DoNotOptimize(bare.data());
                benchmark::ClobberMemory();
            }
        });
    int32_t shown = 0;
    for (int i = 0; i < kEntities; ++i) shown += out[i];
    state.counters["entities"] = kEntities;
    state.counters["rounds"] = kRounds;
    state.counters["in_view"] = shown;
    if (out != bare) state.SkipWithError("the two loops disagree");
}
BENCHMARK(BM_IsEntityInView)->UseManualTime()->MinTime(0.5);

}  // namespace
