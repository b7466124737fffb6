#pragma once
#include <cstdint>
#include <string>

// One animation of an animation set, or one entry of a path set: its name and timing. Frames per second
// and length are derived from the milliseconds per frame and the frame count when the record is filled.
struct CZPH_AnimRecord {
    std::string name;                                     // from the file's 64-byte field
    int32_t msPerFrame = 0;
    int32_t frameCount = 0;
    int32_t framesPerSecond = 0;                          // 1000 / msPerFrame, whole-number division
    float length = 0.0f;                                  // seconds from the first frame to the last
    int32_t hasScaleKeys = 0;

    // Sets the frame count and milliseconds per frame with the values derived from them. A record without
    // milliseconds per frame gets 0 frames per second, so every time falls on its first frame.
    void SetTiming(int32_t frames, int32_t milliseconds);
};
