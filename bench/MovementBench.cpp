// A frame's movement reports for 200 shown characters, MOVEMENT and MOVE_VECTOR, through the dispatcher,
// beside two baselines. The lower bound ("baseline_ns") decodes the same bytes and finds each character once:
// it skips work a handler must do, so no goal is set on it. The same-work loop ("same_work_ns") does by hand
// what the handlers must do with each report: the size check, the decoding, the finite test, the own-id and
// id-class tests, the lookup, the removal and staleness words, the busy test, the point put into the
// character's queue in time order (a fixed ring of 16 points that drops its oldest when full), the offset's
// position from the last server position with the server time for MOVE_VECTOR, the sprint word, and the
// back-in-range test on the record's words. Warm queues take no new points from the heap. The receive loop
// stamps each message with the tick count it reads for its time-out anyway; here a frame's messages share one
// reading. Prints "speed_vs_baseline" and "speed_vs_same_work" (the other's time over the handlers') and
// "allocations_per_frame" (the goal is 0). A message costs about three times the lower bound's: the push into
// the character's queue, the copy into the receive record and the route, and the handlers' checks on the
// record's words, spread over three cache lines. The lookup, with its division by the bucket count and the
// performance monitor's calls, is the same on all sides.
#include "Beside.h"
#include "CountedAllocations.h"
#include "client/app/MVL_Game.h"
#include "Engine/character/CharHandle.h"
#include "Engine/engine/RegistryEntry.h"
#include "platform/core/ByteIO.h"
#include "platform/core/Clock.h"
#include "tests/client/protocol/RecordingPorts.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kCharacters = 200;

// The hand-written side's per-character state: the words the handlers test and a ring of points.
struct HandPoint {
    uint32_t time;
    float x, y, z, facing;
    uint8_t moveType;
};
struct HandQueue {
    HandPoint points[16];
    int32_t first = 0, count = 0;
    void Push(const HandPoint& p) {
        if (count == 16) {
            if (points[first].time >= p.time) return;
            first = (first + 1) & 15;
            --count;
        }
        int32_t at = count;   // in time order: a late point goes before the later ones
        while (at > 0 && points[(first + at - 1) & 15].time > p.time) {
            points[(first + at) & 15] = points[(first + at - 1) & 15];
            --at;
        }
        points[(first + at) & 15] = p;
        ++count;
    }
};
struct HandState {
    uint32_t lastUpdateTick = 0;
    uint8_t removing = 0, busy = 0, outOfRange = 0, motionBlur = 0, kind = 1;
    HandQueue queue;
};

struct Message {
    uint16_t id;
    std::vector<uint8_t> bytes;
};

struct World {
    World() {
        game->AttachPorts(&ports);
        game->AttachWorldPort(&ports);
        game->m_data.m_own.record.id = 0x10000021;
        for (uint32_t i = 0; i < kCharacters; ++i) {
            const uint32_t id = (i % 2 ? 0x40000000u : 0x10000000u) + 0x100 + i;
            entries[i].id = id;
            entries[i].kind = CZPH_RegistryEntry::kPlayerCharacter;
            entries[i].object = &handles[i];
            MVL_CharacterRecord* record = game->m_data.CreateCharacter(id);
            record->kind = 1;
            record->engineHandle = &entries[i];
            ids.push_back(id);
        }
    }
    // One frame: each character's MOVEMENT, then its MOVE_VECTOR.
    std::vector<Message> Frame(uint32_t frame) const {
        std::vector<Message> out;
        for (uint32_t i = 0; i < kCharacters; ++i) {
            plat::ByteWriter m;
            m.U32(ids[i]);
            m.U32(1000 + frame * 50);
            m.F32(static_cast<float>(i));
            m.F32(0.0f);
            m.F32(static_cast<float>(frame));
            m.U8(static_cast<uint8_t>(i));
            m.U8(2);
            m.U8(0);
            m.U8(0);
            out.push_back({0x4000, m.Data()});
            plat::ByteWriter v;
            v.U32(ids[i]);
            v.I16(static_cast<int16_t>(i));
            v.I16(0);
            v.I16(static_cast<int16_t>(-static_cast<int32_t>(frame % 100)));
            v.U8(0);
            v.U8(2);
            v.U8(0);
            v.Zeros(3);
            out.push_back({0x4021, v.Data()});
        }
        return out;
    }

    std::unique_ptr<CMVL_Game> game = std::make_unique<CMVL_Game>();
    RecordingPorts ports;
    std::array<CHandlePC, kCharacters> handles;
    std::array<CZPH_RegistryEntry, kCharacters> entries;
    std::vector<uint32_t> ids;
};

void MovementFrame(benchmark::State& state)
{
    World world;
    std::vector<std::vector<Message>> frames;
    for (uint32_t f = 0; f < 16; ++f)
        frames.push_back(world.Frame(f));
    size_t frame = 0;
    auto figure = [&] {
        const uint32_t tick = plat::GetTickCount();
        for (const Message& m : frames[frame % frames.size()]) {
            world.game->SetReceived(m.id, m.bytes.data(), static_cast<uint16_t>(m.bytes.size()), tick);
            benchmark::DoNotOptimize(world.game->ProcessGameMessage());
        }
        ++frame;
    };
    for (size_t f = 0; f < frames.size(); ++f)
        figure();                                // every queue full: the state of a world in motion
    std::vector<HandState> hand(kCharacters);
    const uint32_t ownId = world.game->m_data.m_own.record.id;
    constexpr float kFacingStep = 6.2831853f / 256.0f;
    float lastX = 0.0f, lastY = 0.0f, lastZ = 0.0f;
    uint32_t serverTimeBase = 1000;
    auto sameWork = [&] {
        const uint32_t tick = plat::GetTickCount();
        uint32_t asked = 0;
        for (const Message& m : frames[frame % frames.size()]) {
            const size_t need = m.id == 0x4000 ? 24 : 16;
            if (m.bytes.size() < need) continue;
            plat::ByteReader r(m.bytes.data(), m.bytes.size());
            const uint32_t id = r.U32();
            float x, y, z;
            uint32_t time;
            uint8_t facingSteps, speed, jump;
            if (m.id == 0x4000) {
                time = r.U32();
                x = r.F32(), y = r.F32(), z = r.F32();
                facingSteps = r.U8(), speed = r.U8(), jump = r.U8();
                if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) continue;
            } else {
                const int16_t dx = r.I16(), dy = r.I16(), dz = r.I16();
                facingSteps = r.U8(), speed = r.U8(), jump = r.U8();
                x = lastX - dx, y = lastY - dy, z = lastZ - dz;
                time = serverTimeBase + tick;
            }
            if (id == ownId || (id >> 28) == 2) continue;
            MVL_CharacterRecord* record = world.game->m_data.FindCharacter(id);
            if (!record) continue;
            HandState& h = hand[record->id & 0xFF];
            if (h.removing) continue;
            const bool stale = tick - h.lastUpdateTick > 20000;
            h.lastUpdateTick = tick;
            if (!h.busy && jump == 0)
                h.queue.Push({time, x, y, z, facingSteps * kFacingStep, speed});
            if (m.id != 0x4000 && h.kind == 1 && (speed == 4) != (h.motionBlur != 0)) h.motionBlur = speed == 4;
            if ((h.kind == 1 && (h.outOfRange || stale)) || (h.kind == 2 && h.outOfRange)) {
                if (x * x + y * y + z * z <= 9000000.0f) {
                    h.outOfRange = 0;
                    ++asked;
                }
            }
        }
        benchmark::DoNotOptimize(asked);
        benchmark::DoNotOptimize(hand.data());
    };
    for (size_t f = 0; f < frames.size(); ++f) {
        sameWork();
        ++frame;
    }
    const uint64_t before = g_allocations.load();
    const double seconds = TimeBesideBoth(
        state,
        figure,
        [&] {
            float sum = 0.0f;
            for (const Message& m : frames[frame % frames.size()]) {
                plat::ByteReader r(m.bytes.data(), m.bytes.size());
                const uint32_t id = r.U32();
                if (m.id == 0x4000) {
                    r.U32();
                    sum += r.F32() + r.F32() + r.F32();
                    sum += r.U8() + r.U8() + r.U8();
                } else {
                    sum += r.I16() + r.I16() + r.I16();
                    sum += r.U8() + r.U8() + r.U8();
                }
                benchmark::DoNotOptimize(world.game->m_data.FindCharacter(id));
            }
            benchmark::DoNotOptimize(sum);
        },
        sameWork);
    state.counters["allocations_per_frame"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["frames_per_s"] = seconds > 0.0 ? static_cast<double>(state.iterations()) / seconds : 0.0;
    world.ports.Forget();
}
BENCHMARK(MovementFrame)->UseManualTime();

} // namespace
