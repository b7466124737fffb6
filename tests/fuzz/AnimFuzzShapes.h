/*
 * Turns one plat::ByteReader into choices that are read strictly in turn, so each read shifts
 * everything read after it. A harness must call ShapeAnimFile, Spoil and Drive in a fixed order to
 * replay an input. Check aborts on a broken rule, which the fuzzer records as a crash.
 */
#pragma once
// Shapes well-formed animation, data and path files from fuzz bytes (random bytes rarely hold believable
// counts), then spoils them as the bytes say, and drives what a reader accepted through playback.
#include "Engine/model/AnimSet.h"
#include "platform/core/ByteIO.h"
#include "tools/datagen/AnimWriters.h"

#include <cstdlib>
#include <limits>
#include <vector>

namespace animfuzz {

inline void Check(bool condition) {
    if (!condition)
        std::abort();
}

// Maps a byte to -8 through 7.9375 in steps of 1/16; for example 0x84 (132) gives 8.25 - 8 = 0.25.
inline float Value(plat::ByteReader& in) { return static_cast<float>(in.U8()) / 16.0f - 8.0f; }
inline datagen::Vec3 Vec(plat::ByteReader& in) { return {Value(in), Value(in), Value(in)}; }

inline datagen::AnimFileDesc ShapeAnimFile(plat::ByteReader& in, uint32_t bones) {
    datagen::AnimFileDesc file;
    // An odd byte gives version 103, the only version that can have constant-position tracks.
    file.version = in.U8() & 1 ? 103 : 102;
    // One to three animations, each with 0 to 4 frames.
    const uint32_t animations = 1 + in.U8() % 3;
    for (uint32_t a = 0; a < animations; ++a)
        file.animations.push_back({"a" + std::to_string(a), in.U8() % 5u, in.U8(), (in.U8() & 1) != 0});
    for (uint32_t b = 0; b < bones; ++b) {
        datagen::BoneDesc bone;
        bone.index = b;
        // The parent ranges from -1 to bones. For example, with bones = 3 the range is %5 - 1,
        // giving -1 to 3, and 3 names no bone in the file.
        bone.parent = static_cast<int32_t>(in.U8() % (bones + 2)) - 1;
        bone.pivot = Vec(in);
        for (const datagen::AnimDesc& a : file.animations) {
            datagen::AnimTrackDesc t;
            // Weights of 0, 0.5 or 1.
            t.weight = static_cast<float>(in.U8() % 3) / 2.0f;
            // For version 102 the && skips the read, so no byte is used.
            t.constantPosition = file.version == 103 && (in.U8() & 1);
            if (t.constantPosition)
                t.positions.push_back(Vec(in));
            for (uint32_t f = 0; f < a.frames; ++f) {
                if (!t.constantPosition)
                    t.positions.push_back(Vec(in));
                t.rotations.push_back(datagen::AboutZ(Value(in)));
                t.scales.push_back(Vec(in));
            }
            bone.tracks.push_back(std::move(t));
        }
        file.bones.push_back(std::move(bone));
    }
    // Up to one more event track than there are animations.
    const uint32_t eventTracks = in.U8() % (animations + 2);
    for (uint32_t a = 0; a < eventTracks; ++a) {
        std::vector<datagen::KeyEventDesc> track;
        for (uint32_t e = in.U8() % 3; e > 0; --e)
            track.push_back({in.U8(), 0, 0, 0, static_cast<float>(in.U8()) / 64.0f});
        file.events.push_back(track);
    }
    return file;
}

// Leaves the bytes whole, cuts them, flips a byte or overwrites a 32-bit word, as the input says.
inline void Spoil(plat::ByteReader& in, std::vector<uint8_t>& bytes) {
    const uint8_t how = in.U8() % 4;
    // No U16 is read when the bytes are empty.
    const size_t at = bytes.empty() ? 0 : in.U16() % bytes.size();
    if (how == 1)
        bytes.resize(at);
    else if (how == 2 && !bytes.empty())
        bytes[at] ^= static_cast<uint8_t>(1u << (in.U8() % 8));
    else if (how == 3 && at + 4 <= bytes.size())
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<size_t>(i)] = in.U8();
}

struct Counter : CZPH_EventHandler {
    // Counts the events that FireEventsAndTestEnd delivers through the play state.
    void OnEvent(CZPH_EngineEvent*, float, void*) override { ++count; }
    int count = 0;
};

// Every way of playing the set, at times that include the awkward ones.
inline void Drive(CZPH_AnimSet& set, plat::ByteReader& in) {
    const float times[] = {0.0f, Value(in), 0.05f, 1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity()};
    CZPH_AnimPlayState state;
    Counter counter;
    state.handler = &counter;
    const int32_t n = set.AnimationCount();
    for (int mode = 0; mode < 4; ++mode) {
        // Indices run from 0 to n, so one value per pick is just past the last animation.
        const int32_t a = static_cast<int32_t>(in.U8()) % (n + 1), b = static_cast<int32_t>(in.U8()) % (n + 1);
        const float blend = Value(in);
        switch (mode) {
        case 0: set.PlayInPlace(a, 0.0f, mode & 1, state); break;
        case 1: set.CrossFadeInPlace(a, b, 0.0f, blend, Value(in), Value(in), in.U8() & 1, state); break;
        case 2: set.Play(a, 0.0f, in.U8() & 1, state); break;
        default: set.CrossFade(a, b, 0.0f, blend, Value(in), Value(in), in.U8() & 1, state); break;
        }
        set.PlayOverlay(b, Value(in), in.U8() & 1, state);
        for (float t : times) {
            set.Evaluate(t, Matrix4(true), state);
            set.EvaluateAt(t, Matrix4(true), state);
            set.FireEventsAndTestEnd(t, state);
        }
    }
    // Bone(0) is only taken when the set has a bone.
    if (set.BoneCount() > 0) {
        set.FindBone(&set.Bone(0), static_cast<int32_t>(in.U8()));
        set.FindBone(&set.Bone(0), "a0");
    }
}

} // namespace animfuzz
