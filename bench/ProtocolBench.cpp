// The dispatcher's cost per received message, on a stream of ids from every group (ignored groups, the
// accepted id, ids without a handler yet), beside a hand-written switch that makes the same decisions;
// the switch's benchmark prints the dispatcher's time per message over its own.
#include "client/app/MVL_Game.h"
#include "tests/client/protocol/RecordingPorts.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

std::vector<uint16_t> Stream()
{
    std::vector<uint16_t> ids;
    uint32_t seed = 12345;
    for (int i = 0; i < 4096; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // One id in four is the accepted statistic, the rest spread over the whole id space.
        ids.push_back((seed >> 30) == 0 ? 0x2016 : static_cast<uint16_t>(seed >> 16));
    }
    return ids;
}

// The same decisions as the dispatcher for the rows that exist: groups without messages are taken, the
// accepted id is taken, every other id ends the frame.
int32_t HandWritten(uint16_t id)
{
    switch (id & 0xF000) {
    case 0x0000:
    case 0x3000:
    case 0xB000:
    case 0xF000:
        return 1;
    default:
        return id == 0x2016 ? 1 : 0;
    }
}

double g_dispatchNsPerMessage = 0;

void DispatchReceived(benchmark::State& state)
{
    auto game = std::make_unique<CMVL_Game>();
    RecordingPorts ports;
    game->AttachPorts(&ports);
    game->AttachWorldPort(&ports);
    const std::vector<uint16_t> ids = Stream();
    int64_t messages = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (uint16_t id : ids) {
            game->SetReceived(id, nullptr, 0);
            benchmark::DoNotOptimize(game->ProcessGameMessage());
        }
        messages += static_cast<int64_t>(ids.size());
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    g_dispatchNsPerMessage = ns / static_cast<double>(messages);
    state.SetItemsProcessed(messages);
}
BENCHMARK(DispatchReceived);

void HandWrittenSwitch(benchmark::State& state)
{
    const std::vector<uint16_t> ids = Stream();
    int64_t messages = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (uint16_t id : ids) {
            uint16_t seen = id;
            benchmark::DoNotOptimize(seen);
            benchmark::DoNotOptimize(HandWritten(seen));
        }
        messages += static_cast<int64_t>(ids.size());
    }
    const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(messages);
    if (messages > 0 && g_dispatchNsPerMessage > 0)
        state.counters["dispatch_over_switch"] = g_dispatchNsPerMessage / (ns / static_cast<double>(messages));
}
BENCHMARK(HandWrittenSwitch);

} // namespace
