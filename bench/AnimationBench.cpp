// One frame's evaluation of a 60-bone set playing a cross-fade with an overlay, from a set read with its
// keys in pools and from one with a key array per track, beside the bare 60 parent matrix products that
// every evaluation makes. Each evaluation benchmark prints its time per bone and its ratio to the bare
// products (and the pooled one its ratio to the unpooled one).
#include "Engine/core/MathLib.h"
#include "Engine/model/AnimSet.h"
#include "tools/datagen/AnimWriters.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

constexpr int kBones = 60;
constexpr int kAnimations = 8;
constexpr int kFrames = 30;

double g_productsNs = 0.0;                                // per frame
double g_unpooledNs = 0.0;

double NsPerIteration(std::chrono::steady_clock::time_point start, const benchmark::State& state) {
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    return state.iterations() > 0 ? ns / static_cast<double>(state.iterations()) : 0.0;
}

void BareParentProducts(benchmark::State& state) {
    InitMathTables();
    std::vector<Matrix4> local(kBones), world(kBones);
    for (int b = 0; b < kBones; ++b) {
        local[static_cast<size_t>(b)].RotationZ(0.01f * static_cast<float>(b));
        local[static_cast<size_t>(b)].m[3][1] = 1.0f;
    }
    const Matrix4 root(true);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        MatrixMultiply(world[0], local[0], root);
        for (int b = 1; b < kBones; ++b)
            MatrixMultiply(world[static_cast<size_t>(b)], local[static_cast<size_t>(b)], world[static_cast<size_t>((b - 1) / 2)]);
        benchmark::DoNotOptimize(world.data());
        benchmark::ClobberMemory();
    }
    g_productsNs = NsPerIteration(start, state);
    state.counters["ns_per_bone"] = g_productsNs / kBones;
}

void EvaluateFrame(benchmark::State& state, int32_t pool) {
    InitMathTables();
    const std::vector<uint8_t> bytes = datagen::WriteAnimFile(datagen::MakeSkeleton(kBones, kAnimations, kFrames));
    CZPH_AnimSet set;
    if (set.ParseAnimFile(bytes.data(), bytes.size(), 0, pool) != plat::S_OK) {
        state.SkipWithError("the set was not read");
        return;
    }
    CZPH_AnimPlayState play;
    set.CrossFade(0, 1, 0.0f, 0.5f, 0.0f, 0.1f, 1, play);
    set.PlayOverlay(3, 0.0f, 1, play);
    const Matrix4 root(true);
    float t = 0.0f;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        t += 0.016f;
        benchmark::DoNotOptimize(set.Evaluate(t, root, play));
        benchmark::ClobberMemory();
    }
    const double ns = NsPerIteration(start, state);
    state.counters["ns_per_bone"] = ns / kBones;
    if (g_productsNs > 0.0)
        state.counters["x_bare_products"] = ns / g_productsNs;
    if (pool)
        state.counters["x_unpooled"] = g_unpooledNs > 0.0 ? ns / g_unpooledNs : 0.0;
    else
        g_unpooledNs = ns;
}

} // namespace

BENCHMARK(BareParentProducts);
BENCHMARK_CAPTURE(EvaluateFrame, unpooled, 0);
BENCHMARK_CAPTURE(EvaluateFrame, pooled, 1);
