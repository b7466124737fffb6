// One frame's deformation of a 10,000-vertex plain mesh (44-byte vertices, all three axes moving, two sine
// terms each) through the sine table, beside a hand-written loop doing the same passes with std::sin; the
// second benchmark prints the ratio of the two times per vertex.
#include "renderer/UserShader.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kVertices = 10000;
constexpr uint32_t kStride = 44;
constexpr float kTime = 12.75f;
double g_tableSeconds = 0;
int64_t g_tableVertices = 0;

struct Mesh {
    std::vector<float> saved;
    std::vector<uint8_t> vertices;
};

Mesh MakeMesh() {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-50.0f, 50.0f);
    Mesh mesh{std::vector<float>(kVertices * 3), std::vector<uint8_t>(kVertices * kStride)};
    for (float& f : mesh.saved) f = coord(rng);
    for (uint32_t i = 0; i < kVertices; ++i) std::memcpy(&mesh.vertices[i * kStride], &mesh.saved[i * 3], 12);
    return mesh;
}

const float kParameters[12] = {0.2f, 1.5f, 0.1f, 0.7f, 0.3f, 2.0f, 0.05f, 3.0f, 0.25f, 0.9f, 0.15f, 1.1f};

void DeformWithTable(benchmark::State& state) {
    CZPH_UserShader shader;
    shader.deform = 1;
    std::memcpy(shader.deformParameters, kParameters, sizeof kParameters);
    Mesh mesh = MakeMesh();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        shader.DeformPositions(kTime, mesh.saved.data(), mesh.vertices.data(), kStride, kVertices, false);
        benchmark::ClobberMemory();
    }
    g_tableSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    g_tableVertices = state.iterations() * kVertices;
    state.SetItemsProcessed(g_tableVertices);
}

// The same three passes, amplitudes and wrapping, with the library's sine in place of the table.
void DeformAxis(Mesh& mesh, int axis, int first, int second, const float* p, bool wrapped) {
    for (uint32_t i = 0; i < kVertices; ++i) {
        const float* s = &mesh.saved[i * 3];
        float a1 = p[1] * (kTime + s[first]), a2 = p[3] * (kTime + s[second]);
        if (wrapped) {
            a1 = WrappedAngle(a1);
            a2 = WrappedAngle(a2);
        }
        const float v = s[axis] + p[0] * std::sin(a1) + p[2] * std::sin(a2);
        std::memcpy(&mesh.vertices[i * kStride + axis * 4], &v, 4);
    }
}

void DeformWithStdSin(benchmark::State& state) {
    Mesh mesh = MakeMesh();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        DeformAxis(mesh, 0, 1, 2, kParameters, false);
        DeformAxis(mesh, 1, 0, 2, kParameters + 4, true);
        DeformAxis(mesh, 2, 0, 1, kParameters + 8, false);
        benchmark::ClobberMemory();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int64_t vertices = state.iterations() * kVertices;
    state.SetItemsProcessed(vertices);
    if (seconds > 0 && g_tableVertices > 0)
        state.counters["std_sin_per_table"] = (seconds / static_cast<double>(vertices)) /
                                              (g_tableSeconds / static_cast<double>(g_tableVertices));
}

} // namespace

BENCHMARK(DeformWithTable)->Unit(benchmark::kMicrosecond);
BENCHMARK(DeformWithStdSin)->Unit(benchmark::kMicrosecond);
