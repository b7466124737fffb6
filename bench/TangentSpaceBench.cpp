// Tangent space of a 10,000-vertex heightfield (100 x 100 vertices, every normal its own) with the smoothing
// merge, beside the same computation without it: the baseline is the part of the work every mesh needs, and
// speed_vs_baseline is how much of the whole the merge leaves. The merge compares each vertex's normal with
// every later one, so on a mesh whose normals rarely match it sees all n(n - 1)/2 pairs.
#include "bench/Beside.h"
#include "renderer/TangentSpace.h"

#include <cmath>
#include <vector>

namespace {

constexpr int kSide = 100;

struct Grid {
    std::vector<TangentVertex> vertices;
    std::vector<uint16_t> indices;
};

Grid MakeGrid() {
    Grid grid;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const float fx = static_cast<float>(x) * 0.1f, fy = static_cast<float>(y) * 0.1f;
            TangentVertex v{};
            v.position[0] = fx;
            v.position[1] = fy;
            v.position[2] = std::sin(fx) * std::cos(fy);
            // The surface normal (-dz/dx, -dz/dy, 1), left unnormalised.
            v.normal[0] = -std::cos(fx) * std::cos(fy);
            v.normal[1] = std::sin(fx) * std::sin(fy);
            v.normal[2] = 1.0f;
            v.uv0[0] = static_cast<float>(x) / (kSide - 1);
            v.uv0[1] = static_cast<float>(y) / (kSide - 1);
            grid.vertices.push_back(v);
        }
    for (int y = 0; y + 1 < kSide; ++y)
        for (int x = 0; x + 1 < kSide; ++x) {
            const auto at = [](int cx, int cy) { return static_cast<uint16_t>(cy * kSide + cx); };
            grid.indices.insert(grid.indices.end(),
                                {at(x, y), at(x + 1, y), at(x + 1, y + 1), at(x, y), at(x + 1, y + 1), at(x, y + 1)});
        }
    return grid;
}

void ComputeTangentSpaceSmoothed(benchmark::State& state) {
    InitMathTables();
    const Grid grid = MakeGrid();
    const auto count = static_cast<uint32_t>(grid.vertices.size());
    const auto indexCount = static_cast<uint32_t>(grid.indices.size());
    std::vector<Matrix4> smoothed, plain;
    const double seconds = TimeBeside(
        state,
        [&] {
            ComputeTangentSpace(smoothed, grid.vertices.data(), count, grid.indices.data(), indexCount, true);
            benchmark::DoNotOptimize(smoothed.data());
        },
        [&] {
            ComputeTangentSpace(plain, grid.vertices.data(), count, grid.indices.data(), indexCount, false);
            benchmark::DoNotOptimize(plain.data());
        });
    state.counters["vertices_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()) * count / seconds);
}

} // namespace

BENCHMARK(ComputeTangentSpaceSmoothed)->UseManualTime()->Unit(benchmark::kMillisecond);
