// The movement messages push whatever times, places, facings and speeds the server sends, non-finite ones
// too, and the entity update plays the queue back every frame: the queue never holds more than its limit,
// every call returns, and what it hands out is one of its own answers.
#include "client/app/MovementQueue.h"
#include "platform/core/Clock.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>
#include "FuzzSeeds.h"

namespace {

// Aborting makes the fuzzer record the input as a crash.
void Check(bool ok) {
    if (!ok) std::abort();
}

// Takes the input's bytes in order; past the end every value is 0.
struct Bytes {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    // Reads past the end give 0, so a step cut short by the input still runs, with zeros.
    uint8_t U8() { return at < size ? data[at++] : 0; }
    // Little-endian: bytes 01 02 03 04 make 0x04030201.
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(U8()) << (8 * i);
        return v;
    }
    float F32() {
        // The bits are copied as they are, so NaN, infinity and denormals all reach the queue.
        const uint32_t bits = U32();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
};

// True only for the six action constants the queue names.
bool KnownAction(uint32_t action) {
    return action == CMVL_MovementQueue::kIdle || action == CMVL_MovementQueue::kWalk ||
           action == CMVL_MovementQueue::kWalkBack || action == CMVL_MovementQueue::kRun ||
           action == CMVL_MovementQueue::kRunBack || action == CMVL_MovementQueue::kKeepAction;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // 0xFFFFF000 is 4096 ticks short of the 32-bit wrap, so a single case 3 advance of up to 19999
    // can carry the count past zero.
    plat::DrivenClock clock(0xFFFFF000u);        // the tick count wraps during the run
    Bytes in{data, size};
    CMVL_MovementQueue queue;
    queue.SetSpeeds(230.0f, 160.0f, 80.0f, 60.0f);
    // A sentinel: after Advance the check accepts the action left as it was, or any known action.
    const uint32_t kUnset = 7;
    while (in.More()) {
        switch (in.U8() % 8) {
        case 0: {
            const uint32_t time = in.U32();
            const float x = in.F32(), y = in.F32(), z = in.F32(), facing = in.F32();
            queue.PushPosition(time, x, y, z, facing, in.U8());
            break;
        }
        case 1: {
            const uint32_t time = in.U32();
            const float x = in.F32(), y = in.F32(), z = in.F32(), facing = in.F32();
            // Read into a local first because the order in which a call's arguments are evaluated
            // is unspecified; this fixes which bytes feed which value.
            const uint8_t type = in.U8();
            queue.PushStop(time, x, y, z, facing, type, in.U32());
            break;
        }
        case 2: {
            Matrix4 placement{true};
            uint32_t action = kUnset;
            if (queue.Advance(placement, action, in.U8() & 1, plat::GetTickCount())) Check(action == kUnset || KnownAction(action));
            break;
        }
        case 3: clock.Advance(in.U32() % 20000); break;
        case 4: {
            const float run = in.F32(), runBack = in.F32(), walk = in.F32();
            queue.SetSpeeds(run, runBack, walk, in.F32());
            break;
        }
        case 5: queue.SetFacing(in.F32()); break;
        case 6: queue.PopPoint(); break;
        case 7: {
            Matrix4 placement{true};
            uint32_t action = 0;
            float facing = 0.0f;
            // The outputs are unused; the step only makes these calls run against whatever the
            // queue holds.
            queue.GetStopPoint(action, placement, facing);
            queue.GetLatestPosition(placement);
            break;
        }
        }
        // Checked after every operation, not just at the end.
        Check(queue.Count() >= 0 && queue.Count() <= CMVL_MovementQueue::kMaxPoints);
    }
    // After Clear, every position and stop point taken from the two pools must have been handed
    // back.
    queue.Clear();
    Check(PositionPointPool().InUse() == 0 && StopPointPool().InUse() == 0);
    return 0;
}

// Two seeds. walk repeats twelve times a position at time i * 400 and x = i * 50, facing
// alternating 1e30 and 0.5, type i % 4, then 300 ticks and an Advance with flag 1; stop pushes a
// stop at time 100, place (1, 2, 3), facing 0.25, type 2, value 64, then Advance, PopPoint, the
// getters and Advance again.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    auto u32 = [](std::vector<uint8_t>& out, uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto f32 = [&](std::vector<uint8_t>& out, float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        u32(out, bits);
    };
    std::vector<uint8_t> walk;
    for (uint32_t i = 0; i < 12; ++i) {
        walk.push_back(0);
        u32(walk, i * 400);
        f32(walk, static_cast<float>(i) * 50.0f);
        f32(walk, 0.0f);
        f32(walk, 0.0f);
        f32(walk, i % 2 ? 1e30f : 0.5f);
        walk.push_back(static_cast<uint8_t>(i % 4));
        walk.push_back(3);
        u32(walk, 300);
        walk.push_back(2);
        walk.push_back(1);
    }
    std::vector<uint8_t> stop = {1};
    u32(stop, 100);
    for (float v : {1.0f, 2.0f, 3.0f, 0.25f}) f32(stop, v);
    stop.push_back(2);
    u32(stop, 64);
    stop.insert(stop.end(), {2, 1, 6, 7, 2, 0});
    return {walk, stop};
}
