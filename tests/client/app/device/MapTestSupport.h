#pragma once
#include "client/app/MVL_Game.h"
#include "Engine/engine/Engine.h"
#include "platform/core/ByteIO.h"
#include "tests/client/app/device/FrameScript.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

// What the map tests share: the sample rooms entered, a player met through his movement near the own
// character, and the colours read back from the frames the engine drew.
constexpr uint32_t kMapWalker = 0x10000055;
constexpr uint16_t kMovementMessage = 0x4000;
constexpr uint32_t kRoomsMapColour = 0x406080;   // the sample rooms' map picture

// The scene load from the entry and the frames until the world is entered and its scene active, then the steps.
inline std::vector<FrameScript::Step> InTheSampleRooms(const MVL_WorldEntryPoint& entry, std::vector<FrameScript::Step> then) {
    std::vector<FrameScript::Step> steps = {
        [entry](CMVL_Game& game) {
            game.LoadScene(&entry);
            return true;
        },
        [](CMVL_Game& game) { return game.m_inWorld && !game.Engine()->Loading() && game.Engine()->ActiveScene(); }};
    steps.insert(steps.end(), then.begin(), then.end());
    return steps;
}

// A MOVEMENT message's payload: the character's id and time, its place, its motion and speed.
inline std::vector<uint8_t> MovementPayload(uint32_t id, float x, float y, float z) {
    plat::ByteWriter w;
    w.U32(id);
    w.U32(5000);
    w.F32(x);
    w.F32(y);
    w.F32(z);
    w.U8(0);
    w.U8(2);
    w.Zeros(2);
    return w.Data();
}

// A frame the engine drew, read back from the device.
struct Shot {
    std::vector<uint8_t> pixels;   // B, G, R, A from the top
    uint32_t width = 0, height = 0;
    uint32_t At(float x, float y) const {
        const size_t i = (static_cast<size_t>(y) * width + static_cast<size_t>(x)) * 4;
        return static_cast<uint32_t>(pixels[i + 2]) << 16 | static_cast<uint32_t>(pixels[i + 1]) << 8 | pixels[i];
    }
};
inline Shot Capture(CMVL_Game& game) {
    Shot shot;
    shot.pixels = game.Engine()->Renderer()->CaptureScreen(&shot.width, &shot.height);
    return shot;
}

// Whether two colours are alike within the tolerance in each channel.
inline bool ColoursNear(uint32_t a, uint32_t b, int tolerance) {
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)) > tolerance) return false;
    return true;
}
