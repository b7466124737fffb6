// A frame's movement reports for 200 shown characters, MOVEMENT and MOVE_VECTOR, through the dispatcher,
// beside decoding the same bytes and finding each character once: the handlers' own cost over the least any
// handler must do. Warm queues take no new points from the heap. The receive loop stamps each message with
// the tick count it reads for its time-out anyway; here a frame's messages share one reading. Prints
// "speed_vs_baseline" (the goal is at least 0.5) and "allocations_per_frame" (the goal is 0). Measured in a
// release build on a loaded machine: 8.2 to 10.9 µs beside 2.7 to 3.5 µs (speed 0.32 to 0.33), no allocation.
// A message costs about 21 ns against the baseline's 7: the push into the character's queue about 5 (with no
// push the speed is 0.42), the copy into the receive record and the route about 2.5, the handlers' checks and
// the record's words, spread over three cache lines, most of the rest. The lookup, with its division by the bucket count and the performance monitor's calls, is
// the same on both sides.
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
#include <cstdint>
#include <memory>
#include <vector>

namespace {

constexpr uint32_t kCharacters = 200;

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
    const uint64_t before = g_allocations.load();
    const double seconds = TimeBeside(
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
        });
    state.counters["allocations_per_frame"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["frames_per_s"] = seconds > 0.0 ? static_cast<double>(state.iterations()) / seconds : 0.0;
    world.ports.Forget();
}
BENCHMARK(MovementFrame)->UseManualTime();

} // namespace
