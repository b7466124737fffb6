/*
 * Fills an animation record's timing and derives its rate and length.
 */
#include "Engine/model/AnimRecord.h"

void CZPH_AnimRecord::SetTiming(int32_t frames, int32_t milliseconds) {
    frameCount = frames;
    msPerFrame = milliseconds;
    framesPerSecond = milliseconds != 0 ? 1000 / milliseconds : 0;
    // 64-bit so the product cannot overflow; e.g. 10 frames at 33 ms span 297 ms, length 0.297 s.
    const int64_t spanMs = static_cast<int64_t>(milliseconds) * (static_cast<int64_t>(frames) - 1);
    length = static_cast<float>(spanMs) / 1000.0f;
}
