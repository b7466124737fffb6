// WorldToScreen for 1,000 entity positions beside the bare work: one transform by the view-projection
// product and the two divisions, written out by hand. Goal: within 1.5 of the bare loop.
#include "Beside.h"

#include "client/app/MVL_Game.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kEntities = 1000;

std::vector<Vector3> Positions() {
    std::vector<Vector3> points;
    for (int i = 0; i < kEntities; ++i)
        points.emplace_back(static_cast<float>(i % 37) * 40.0f - 700.0f, static_cast<float>(i % 11) * 15.0f,
                            200.0f + static_cast<float>(i) * 3.0f);
    return points;
}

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
    MatrixMultiply(m, view.view, view.projection);
    const float w = static_cast<float>(view.backBufferWidth);
    const float h = static_cast<float>(view.backBufferHeight);
    TimeBeside(state,
        [&] {
            for (int i = 0; i < kEntities; ++i) game->WorldToScreen(points[i], out[2 * i], out[2 * i + 1]);
            benchmark::DoNotOptimize(out.data());
        },
        [&] {
            for (int i = 0; i < kEntities; ++i) {
                const Vector3& p = points[i];
                const float x = p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0];
                const float y = p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1];
                float z = std::fabs(p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]);
                if (z < 500.0f) z = 500.0f;
                bare[2 * i] = static_cast<int32_t>((x / z + 1.0f) * 0.5f * w);
                bare[2 * i + 1] = static_cast<int32_t>((0.5f - y / z * 0.5f) * h);
            }
            benchmark::DoNotOptimize(bare.data());
        });
    state.counters["entities"] = kEntities;
}
BENCHMARK(BM_WorldToScreen)->UseManualTime()->MinTime(0.5);

}  // namespace
