// The per-frame entity update for 500 running characters whose movement queues hold ten points each, beside a
// bare loop that interpolates the same two current points of every character on plain arrays and builds its
// placement. The clock stands between two points, so every frame does the whole interpolation. The
// characters are bare handles without models (their actions do not animate): the figure is the game's own
// work. Prints "speed_vs_baseline" (baseline time over update time; the goal is at least 0.5) and
// "allocations_per_frame" (the goal is 0). Measured in a release build on a loaded machine: 17.5 µs beside
// 1.8 µs (speed 0.10), no allocation. Where the 17.5 µs go, each part timed by leaving it out: walking the
// records to their engine characters 1.8 µs (as long as the whole baseline), the queue's Advance 5.6 µs (a
// second Advance on data already in the cache costs as much: two square roots, two divisions, the turn and
// the placement rows), the minimap marker and labels 3.3 µs, the placement through the registry 1.8 µs, the
// action handed to the character 1.2 µs, the update's own checks and stores the rest. Prefetching the next
// character's objects gained nothing measurable: the work, not the cache, sets the figure. The minimap has
// no renderer here, so no marker is placed (the markers bench places them).
#include "bench/BareWorld.h"
#include "bench/Beside.h"
#include "bench/CountedAllocations.h"

#include "client/app/MVL_Game.h"
#include "client/app/MovementQueue.h"
#include "Engine/character/CharHandle.h"
#include "platform/core/Clock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kCharacters = 500;
constexpr int32_t kPoints = 10;
constexpr uint32_t kPointGapMs = 400;
constexpr uint32_t kStart = 100000;

struct Point {
    uint32_t time;
    float x, y, z, facing;
};

Point PointOf(uint32_t character, int32_t n) {
    const float lane = static_cast<float>(character) * 10.0f;
    return {kStart + static_cast<uint32_t>(n) * kPointGapMs, lane, 0.0f, 100.0f * static_cast<float>(n), 0.0f};
}

void UpdateEntities(benchmark::State& state) {
    InitMathTables();
    plat::DrivenClock clock(kStart);
    BareWorld world;
    CZPH_ObjectRegistry registry(world);
    auto game = std::make_unique<CMVL_Game>();
    game->SetEngineLinks(game->Engine(), &registry);
    std::vector<Point> first(kCharacters), second(kCharacters);
    for (uint32_t c = 0; c < kCharacters; ++c) {
        const uint32_t id = 0x10000000u + c;
        MVL_CharacterRecord* record = game->m_data.CreateCharacter(id);
        if (!record) {
            state.SkipWithError("no record");
            return;
        }
        record->engineHandle = registry.CreatePC(id, 1, Matrix4(true));
        record->kind = 1;
        record->movementQueue->SetSpeeds(250.0f, 0.0f, 0.0f, 0.0f);
        for (int32_t n = 0; n < kPoints; ++n) {
            const Point p = PointOf(c, n);
            record->movementQueue->PushPosition(p.time, p.x, p.y, p.z, p.facing, 2);
        }
        first[c] = PointOf(c, 0);
        second[c] = PointOf(c, 1);
    }
    clock.Advance(kPointGapMs / 2);
    game->UpdateEntities();

    std::vector<Matrix4> placements(kCharacters);
    const uint32_t now = clock.Now();
    const uint64_t before = g_allocations.load();
    TimeBeside(
        state, [&] { game->UpdateEntities(); },
        [&] {
            for (uint32_t c = 0; c < kCharacters; ++c) {
                const Point& a = first[c];
                const Point& b = second[c];
                const float t = static_cast<float>(now - a.time) / static_cast<float>(b.time - a.time);
                Matrix4& m = placements[c];
                const float s = std::sin(a.facing), k = std::cos(a.facing);
                m.m[0][0] = k, m.m[0][2] = -s, m.m[2][0] = s, m.m[2][2] = k;
                m.m[3][0] = a.x + (b.x - a.x) * t;
                m.m[3][1] = a.y + (b.y - a.y) * t;
                m.m[3][2] = a.z + (b.z - a.z) * t;
            }
            benchmark::DoNotOptimize(placements.data());
            benchmark::ClobberMemory();
        });
    state.counters["allocations_per_frame"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    game->m_data.ClearEntities(1);
}
BENCHMARK(UpdateEntities)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
