// What the diagnostics cost the client. A character lookup that hits the one-record cache, timed by the
// performance monitor, beside the same lookup with the monitor off and beside a bare pair of tick-count
// reads (what the monitor should add at most); the monitored run prints both ratios.
#include "client/app/MVL_Data.h"
#include "diag/MVL_PerfMonitor.h"
#include "platform/core/Clock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

namespace {

double g_tickPairNs = 0;      // per iteration, from the runs below
double g_monitorOffNs = 0;

double NsPerIteration(std::chrono::steady_clock::time_point start, const benchmark::State& state) {
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    return state.iterations() > 0 ? ns / static_cast<double>(state.iterations()) : 0;
}

std::unique_ptr<CMVL_Data> Characters() {
    auto data = std::make_unique<CMVL_Data>();
    for (uint32_t id = 1; id <= 200; ++id) data->CreateCharacter(id);
    return data;
}

void BareTickPair(benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        benchmark::DoNotOptimize(plat::GetTickCount());
        benchmark::DoNotOptimize(plat::GetTickCount());
    }
    g_tickPairNs = NsPerIteration(start, state);
}
BENCHMARK(BareTickPair);

void FindCharacterMonitorOff(benchmark::State& state) {
    auto data = Characters();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(data->FindCharacter(77));
    g_monitorOffNs = NsPerIteration(start, state);
}
BENCHMARK(FindCharacterMonitorOff);

void FindCharacterMonitorOn(benchmark::State& state) {
    auto data = Characters();
    g_PerfMonitor.Start();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) benchmark::DoNotOptimize(data->FindCharacter(77));
    const double onNs = NsPerIteration(start, state);
    // The report goes to a folder of its own, removed at once.
    char folder[] = "/tmp/mvl-bench-diag-XXXXXX";
    const std::filesystem::path previous = std::filesystem::current_path();
    if (mkdtemp(folder)) {
        std::filesystem::current_path(folder);
        g_PerfMonitor.WriteReport();
        std::filesystem::current_path(previous);
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    if (g_tickPairNs > 0) state.counters["added_per_tick_pair"] = (onNs - g_monitorOffNs) / g_tickPairNs;
    if (g_monitorOffNs > 0) state.counters["on_per_off"] = onNs / g_monitorOffNs;
}
BENCHMARK(FindCharacterMonitorOn);

} // namespace
