/*
 * Checks that SetTiming keeps the frame count and milliseconds per frame, and derives whole frames
 * per second and a length in seconds. For example, 10 frames at 33 ms give 1000 / 33 rounded down
 * to 30 and (10 - 1) × 33 / 1000 = 0.297.
 */
#include "Engine/model/AnimRecord.h"

#include <gtest/gtest.h>

TEST(AnimRecord, TimingFollowsFramesAndMilliseconds) {
    struct Case { const char* what; int32_t frames, ms; int32_t fps; float length; };
    const Case cases[] = {
        {"10 frames at 33 ms", 10, 33, 30, 0.297f},
        {"10 frames at 40 ms", 10, 40, 25, 0.36f},
        {"frames per second rounds down", 5, 300, 3, 1.2f},
        {"one frame lasts no time", 1, 40, 25, 0.0f},
        {"no milliseconds per frame", 10, 0, 0, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_AnimRecord record;
        record.SetTiming(c.frames, c.ms);
        EXPECT_EQ(record.frameCount, c.frames);
        EXPECT_EQ(record.msPerFrame, c.ms);
        EXPECT_EQ(record.framesPerSecond, c.fps);
        EXPECT_FLOAT_EQ(record.length, c.length);
    }
}
