// Two figures of the environment, each beside a baseline timed in the same run:
// - a frame of rain with 700 drops and their splashes (update and batch fill) beside writing the same 700
//   billboards straight into the batch (goal: within 2x);
// - the water's vertical ray test through its triangle tree on a surface of 20,000 triangles beside testing
//   every triangle (goal: at least 20 times faster).
#include "Engine/core/RandomSource.h"
#include "Engine/scene/SceneCollision.h"
#include "Engine/world/Sky.h"
#include "Engine/world/TriangleBVH.h"
#include "Engine/world/Weather.h"
#include "bench/Beside.h"
#include "bench/OffscreenRenderer.h"
#include "tools/datagen/EnvironmentWriters.h"
#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/UserShaderWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Flat ground 490 units below the camera everywhere: drops fall long enough for all 700 to be alive at
// once, and land short of the depth at which a drop is recycled without a splash.
class Ground final : public CZPH_SceneCollision {
public:
    void InsertBox(CZPH_SceneBox*) override {}
    void RemoveBox(CZPH_SceneBox*) override {}
    int32_t MoveEllipsoid(Matrix4&, const Vector3&, const Vector3&, CZPH_Contact*, int32_t, int32_t) override { return 0; }
    void CollectTriangles(const Vector3&, float, float*, uint32_t, uint32_t& count) override { count = 0; }
    int32_t SegmentTest(const Vector3&, const Vector3&, float, uint32_t) override { return 0; }
    float PickObject(CZPH_SceneEntity**, const Vector3&, const Vector3&, float, uint32_t) override { return -1.0f; }
    float RayDistance(const Vector3& origin, const Vector3&, float, int32_t* kind, int32_t, int32_t) override {
        if (kind) *kind = 0;
        return origin.y + 390.0f;
    }
    int32_t BoxAtPoint(const Matrix4&, uint32_t) override { return 0; }
};

struct Rain : OffscreenRenderer {
    CZPH_Weather weather;
    CZPH_Sky sky;
    Ground ground;
    float now = 0.0f;
    std::vector<Vector3> drops;

    bool Open() {
        if (!MakeFolder("/tmp/environment_bench_XXXXXX")) return false;
        std::vector<uint8_t> pixels(16 * 16 * 4, 200);
        const std::vector<uint8_t> tga = datagen::TgaBytes(datagen::TgaFile(16, 16, 32, datagen::kTgaTopDown | 8, pixels));
        std::ofstream(folder + "/drop.tga", std::ios::binary)
            .write(reinterpret_cast<const char*>(tga.data()), static_cast<std::streamsize>(tga.size()));
        for (const char* name : {"opaque.ush", "AlphaNoZ.USH", "flash.ush"})
            std::ofstream(folder + "/" + name) << datagen::UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").Text();
        datagen::WeatherIni ini;
        ini.rain = ini.rainSplash = ini.snow = "drop.tga";
        std::ofstream(folder + "/Weather.ini") << datagen::WeatherIniText(ini);
        WritePlainStageShader();
        if (!OpenRenderer()) return false;
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(folder);
        const bool ready = weather.Init(renderer.get(), nullptr) == 0;
        std::filesystem::current_path(previous);
        if (!ready) return false;
        Matrix4 view(true);
        view.MakeTranslationXYZ(0.0f, -100.0f, 0.0f);
        renderer->SetViewMatrix(view);
        sky.SetDetail(1);                                     // splashes on
        weather.StartRain(700, 1);
        for (int i = 0; i < 4000 && weather.Alive() < 690; ++i) Frame();
        for (int i = 0; i < CZPH_Weather::kParticles; ++i) drops.push_back(weather.ParticleAt(i).position);
        return weather.Alive() >= 690;
    }
    // Frames of 1/120 s: at two spawns a frame the field fills before the first drops have fallen four times.
    void Frame() {
        now += 1.0f / 120.0f;
        weather.Update({{0.0f, 100.0f, 0.0f}, now, 1.0f / 120.0f, &sky, nullptr, &ground});
    }
    // The same 700 quads written straight into the rain batch.
    void Straight() {
        static const CZPH_FrameCorners corners{{{0.5f, 0.0f}, {0.5f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.0f}}};
        CZPH_BillboardBatch* batch = weather.RainBatch();
        batch->Clear();
        for (Vector3& d : drops) {
            d.y -= 10.0f;
            batch->AddWorldQuad(d, corners, 20.0f, 1.0f);
        }
    }
};

void RainFrame(benchmark::State& state) {
    Rain rain;
    if (!rain.Open()) {
        state.SkipWithError("no renderer or weather");
        return;
    }
    TimeBeside(state, [&] { rain.Frame(); }, [&] { rain.Straight(); });
    state.counters["time_vs_straight"] = 1.0 / state.counters["speed_vs_baseline"];
}
BENCHMARK(RainFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// A rippled 100 x 100 grid of squares of 20 units: 20,000 triangles; 64 rays straight up from below it.
void WaterRays(benchmark::State& state) {
    constexpr uint32_t kCells = 100;
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    for (uint32_t z = 0; z <= kCells; ++z)
        for (uint32_t x = 0; x <= kCells; ++x) {
            const float px = static_cast<float>(x) * 20.0f, pz = static_cast<float>(z) * 20.0f;
            const float v[11] = {px, std::sin(px * 0.05f) * std::cos(pz * 0.04f), pz};
            vertices.insert(vertices.end(), v, v + 11);
        }
    for (uint32_t z = 0; z < kCells; ++z)
        for (uint32_t x = 0; x < kCells; ++x) {
            const uint32_t a = z * (kCells + 1) + x, b = a + 1, c = a + kCells + 1, d = c + 1;
            for (uint32_t i : {a, c, b, b, c, d}) indices.push_back(i);
        }
    CZPH_TriangleBVH tree;
    if (!tree.Build(vertices.data(), 11, (kCells + 1) * (kCells + 1), indices.data(),
                    static_cast<uint32_t>(indices.size() / 3))) {
        state.SkipWithError("no tree");
        return;
    }
    RandomSource random(3);
    std::vector<Vector3> origins;
    for (int i = 0; i < 64; ++i)
        origins.push_back({static_cast<float>(random.Next() % 2000), -50.0f, static_cast<float>(random.Next() % 2000)});
    float sum = 0.0f;
    TimeBeside(
        state,
        [&] {
            for (const Vector3& o : origins) {
                float d = 0.0f;
                if (tree.RayNearest(o, {0.0f, 1.0f, 0.0f}, 500.0f, d)) sum += d;
            }
        },
        [&] {
            for (const Vector3& o : origins) {
                float d = 0.0f;
                if (tree.RayNearestBruteForce(o, {0.0f, 1.0f, 0.0f}, 500.0f, d)) sum += d;
            }
        });
    benchmark::DoNotOptimize(sum);
    state.counters["tree_speedup"] = state.counters["speed_vs_baseline"];
}
// A fixed count: the baseline takes far longer than the timed tree, which alone sets the run's length.
BENCHMARK(WaterRays)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

} // namespace
