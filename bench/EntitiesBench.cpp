// The per-frame entity update for 500 running characters whose movement queues hold ten points each, beside two
// baselines. The lower bound ("baseline_ns") interpolates the same two current points of every character on plain
// arrays and builds its placement: it skips work the update must do, so no goal is set on it. The same-work loop
// ("same_work_ns") does by hand what the update must do for each character: from its record to its engine
// character behind a pointer, the queue's lag check and segment walk, the turn towards the next point's facing,
// the placement (sine and cosine kept while the facing holds), the segment's length, the direction test, the
// speed of the point's move type and the position along it, the record's position, the action handed over when it
// changes, the character placed through a call the compiler cannot see through, and the marker's range test with
// the handle's skip bit. The clock stands between two points, so every frame does the whole interpolation. The
// characters are bare handles without models (their actions do not animate): the figure is the game's own work.
// Prints "speed_vs_baseline" and "speed_vs_same_work" (the other's time over the update's) and
// "allocations_per_frame" (the goal is 0). Where the update's time goes, each part timed by leaving it out:
// walking the records to their engine characters about as long as the whole lower bound, the queue's Advance
// about a third, the minimap marker and labels a fifth, the placement through the registry and the action handed
// to the character the rest with the update's own checks. The minimap has no renderer here, so no marker is
// placed (the markers bench places them).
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

// The hand-written side's data: a record per character on the heap, its points in a ring, its engine character
// behind a pointer.
struct HandCharacter {
    Matrix4 world;
    uint32_t action = 0;
    uint32_t flags = 0;
};

struct HandPoint {
    uint32_t time;
    float x, y, z, facing;
    uint8_t moveType;
};

struct HandRecord {
    uint32_t id = 0;
    float x = 0, y = 0, z = 0;
    HandPoint points[16]{};
    int32_t first = 0, count = 0;
    uint32_t lastPop = 0, turnTime = 0;
    float facing = 0, placedFacing = -1, placedSin = 0, placedCos = 1;
    HandCharacter* character = nullptr;
};

// Placing a character goes through the registry's interface in the update; the hand side calls through one too.
struct HandPlacer {
    virtual ~HandPlacer() = default;
    virtual void Place(HandCharacter& character, const Matrix4& world) = 0;
};
struct CopyPlacer final : HandPlacer {
    void Place(HandCharacter& character, const Matrix4& world) override { character.world = world; }
};

constexpr float kTwoPi = 6.2831853f;
constexpr float kPi = 3.14159265f;
constexpr float kTurnRate = 9.424778f;
constexpr uint32_t kLagLimitMs = 5000;
constexpr uint32_t kSkipBit = 0x4;

float Wrap(float a) {
    if (a >= 0.0f && a <= kTwoPi) return a;
    a = std::fmod(a, kTwoPi);
    return a < 0.0f ? a + kTwoPi : a;
}

void HandUpdate(std::vector<std::unique_ptr<HandRecord>>& records, HandPlacer& placer, uint32_t now, float runSpeed) {
    for (auto& owned : records) {
        HandRecord& r = *owned;
        HandCharacter* character = r.character;
        if (!character || r.count == 0) continue;
        while (r.points[(r.first + r.count - 1) & 15].time - r.points[r.first].time > kLagLimitMs) {
            r.first = (r.first + 1) & 15;
            --r.count;
        }
        const HandPoint& p0 = r.points[r.first];
        if (r.count < 2) continue;
        const HandPoint& p1 = r.points[(r.first + 1) & 15];
        const float target = Wrap(p1.facing);
        const float diff = target - r.facing;
        if (std::fabs(diff) >= 0.00001f) {
            const bool direct = std::fabs(diff) < kPi;
            const float way = (diff > 0.0f) == direct ? 1.0f : -1.0f;
            const float left = direct ? std::fabs(diff) : kTwoPi - std::fabs(diff);
            const float step = std::min(kTurnRate * static_cast<float>(now - r.turnTime) * 0.001f, left);
            r.facing = Wrap(r.facing + way * step);
        }
        r.turnTime = now;
        if (r.facing != r.placedFacing) {
            r.placedSin = std::sin(r.facing);
            r.placedCos = std::cos(r.facing);
            r.placedFacing = r.facing;
        }
        Matrix4 m(true);
        m.m[0][0] = r.placedCos, m.m[0][2] = -r.placedSin, m.m[2][0] = r.placedSin, m.m[2][2] = r.placedCos;
        const float dx = p1.x - p0.x, dy = p1.y - p0.y, dz = p1.z - p0.z;
        const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (dist <= 0.00001f) continue;
        const bool ahead = (m.m[2][0] * dx + m.m[2][1] * dy + m.m[2][2] * dz) / dist > 0.0f;
        const float speed = p0.moveType == 1 ? runSpeed * 0.5f : runSpeed;
        const uint32_t move = ahead ? (p0.moveType == 1 ? 3u : 5u) : (p0.moveType == 1 ? 4u : 6u);
        const float f = static_cast<float>(now - r.lastPop) * 0.001f * speed / dist;
        if (f >= 1.0f) continue;
        m.m[3][0] = r.x = p0.x + dx * f;
        m.m[3][1] = r.y = p0.y + dy * f;
        m.m[3][2] = r.z = p0.z + dz * f;
        if (character->action != move) character->action = move;
        placer.Place(*character, m);
        const float ox = r.x, oz = r.z;
        if (ox * ox + oz * oz > CMVL_Game::kTargetRangeSq) character->flags |= kSkipBit;
        else character->flags &= ~kSkipBit;
    }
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

    std::vector<HandCharacter> handCharacters(kCharacters);
    std::vector<std::unique_ptr<HandRecord>> handRecords;
    for (uint32_t c = 0; c < kCharacters; ++c) {
        auto r = std::make_unique<HandRecord>();
        r->id = 0x10000000u + c;
        r->character = &handCharacters[c];
        for (int32_t n = 0; n < kPoints; ++n) {
            const Point p = PointOf(c, n);
            r->points[n] = {p.time, p.x, p.y, p.z, p.facing, 2};
        }
        r->count = kPoints;
        r->lastPop = r->turnTime = kStart;
        handRecords.push_back(std::move(r));
    }
    CopyPlacer copyPlacer;
    HandPlacer* placer = &copyPlacer;
    benchmark::DoNotOptimize(placer);

    std::vector<Matrix4> placements(kCharacters);
    const uint32_t now = clock.Now();
    const uint64_t before = g_allocations.load();
    TimeBesideBoth(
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
        },
        [&] {
            HandUpdate(handRecords, *placer, now, 250.0f);
            benchmark::DoNotOptimize(handCharacters.data());
            benchmark::ClobberMemory();
        });
    state.counters["allocations_per_frame"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    game->m_data.ClearEntities(1);
}
BENCHMARK(UpdateEntities)->UseManualTime();

} // namespace

BENCHMARK_MAIN();
