// Skinning 10,000 vertices with four influences each and at level 3 (one bone per vertex), with the plain
// and the SSE routine, beside a memcpy of the same vertex bytes. Each prints vertices per second, its ratio
// to the copy, and the SSE rows their ratio to the plain row of the same form.
#include "Engine/model/AnimSet.h"
#include "Engine/model/Model.h"
#include "Engine/model/Skinning.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr uint32_t kVertices = 10000;
constexpr int kBones = 32;

// Written by CopyVertexBytes and read by every Skin row; while it is still 0, x_copy prints 0.
double g_copyNs = 0.0;
// Only the plain rows write this, and Skin picks the index from the level: 0 for four influences,
// 1 for level 3.
double g_plainNs[2] = {0.0, 0.0};                          // four influences, level 3

// Elapsed wall time divided by the iteration count gives the average per iteration; with no
// iterations it returns 0, and the ratio counters then print 0.
double NsPerIteration(std::chrono::steady_clock::time_point start, const benchmark::State& state) {
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    return state.iterations() > 0 ? ns / static_cast<double>(state.iterations()) : 0.0;
}

struct Fixture {
    std::vector<CZPH_Bone> bones{kBones};
    CZPH_ModelMesh mesh;
    std::vector<uint16_t> everyVertex;
    std::vector<PlainVertex> output{kVertices};

    Fixture() {
        // The fixed seed 1 gives every run and every row the same matrices and rest values.
        std::mt19937 random(1);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        for (CZPH_Bone& b : bones)
            for (auto& row : b.skin.m)
                for (float& f : row) f = value(random);
        for (int i = 0; i < kBones; ++i) mesh.palette.push_back(static_cast<uint8_t>(i));
        mesh.paletteLength = kBones;
        mesh.vertexCount = kVertices;
        for (uint32_t i = 0; i < kVertices; ++i) {
            for (int k = 0; k < 6; ++k) mesh.rest.push_back(value(random));
            CZPH_VertexWeights w{};
            for (int k = 0; k < 4; ++k) {
                // Slots step by 7 modulo 32, so vertex 3 uses bones 3, 10, 17 and 24; the four
                // equal weights sum to 1.
                w.slots[k] = static_cast<uint8_t>((i + static_cast<uint32_t>(k) * 7) % kBones);
                w.weights[k] = 0.25f;
            }
            mesh.weights.push_back(w);
            everyVertex.push_back(static_cast<uint16_t>(i % 65536));
        }
        mesh.levelCount = 3;
        // All three levels are built from the same list of every vertex index with the full vertex
        // count.
        for (int l = 0; l < 3; ++l) mesh.levels.push_back({nullptr, 0, everyVertex.data(), kVertices});
        // The routine writes into output through this pointer, so output must not be resized while
        // mesh is in use.
        mesh.skinOutput = reinterpret_cast<uint8_t*>(output.data());
    }
};

void CopyVertexBytes(benchmark::State& state) {
    std::vector<PlainVertex> from(kVertices), to(kVertices);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kVertices * sizeof(PlainVertex));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    g_copyNs = NsPerIteration(start, state);
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void Skin(benchmark::State& state, SkinMeshFunction routine, int32_t level, bool sse) {
    Fixture f;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        routine(f.mesh, f.bones.data(), level, 0);
        benchmark::DoNotOptimize(f.output.data());
        benchmark::ClobberMemory();
    }
    const double ns = NsPerIteration(start, state);
    // Any level other than 3 selects form 0, so the level-0 rows share that slot.
    const int form = level == 3 ? 1 : 0;
    if (!sse) g_plainNs[form] = ns;
    state.SetItemsProcessed(state.iterations() * kVertices);
    // For example, 400000 ns to skin against 20000 ns to copy gives 20.
    state.counters["x_copy"] = g_copyNs > 0.0 ? ns / g_copyNs : 0.0;
    // Above 1 means SSE is faster: 400000 ns plain over 100000 ns SSE gives 4; it reads 0 if the
    // plain row of this form has not yet run.
    if (sse) state.counters["plain_over_sse"] = ns > 0.0 ? g_plainNs[form] / ns : 0.0;
}

void FourInfluencesPlain(benchmark::State& state) { Skin(state, SkinMeshPlain, 0, false); }
void FourInfluencesSSE(benchmark::State& state) { Skin(state, SkinMeshSSE, 0, true); }
void Level3Plain(benchmark::State& state) { Skin(state, SkinMeshPlain, 3, false); }
void Level3SSE(benchmark::State& state) { Skin(state, SkinMeshSSE, 3, true); }

} // namespace

// Registered in this order so each ratio's reference has run before it.
BENCHMARK(CopyVertexBytes);
BENCHMARK(FourInfluencesPlain);
BENCHMARK(FourInfluencesSSE);
BENCHMARK(Level3Plain);
BENCHMARK(Level3SSE);
