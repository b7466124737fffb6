/*
 * Table test of CZPH_AnimTimer::Update. Each case sets the timer's public fields, calls Update
 * with each engine time in order, then checks time, lastTime and elapsed. A negative lastTime
 * makes the first call only record the time. A time earlier than the last one restarts at 0. A
 * paused timer records the time but does not advance.
 */
#include "Engine/character/AnimTimer.h"

#include <gtest/gtest.h>

#include <vector>

// In the rate case, the step 1.0 to 1.25 is 0.25 of engine time, and at rate 2 it becomes 0.5.
struct TimerCase {
    const char* what;
    float startLast;                                        // 0 when constructed, -1 after a reset
    bool paused;
    float maxStep;
    float rate;
    std::vector<float> times;                               // engine times given in order
    float time, last, elapsed;                              // the timer afterwards
};

TEST(AnimTimer, FollowsEngineTime) {
    const TimerCase cases[] = {
        {"a new timer takes its first step from 0", 0.0f, false, 1.0f, 1.0f, {0.5f}, 0.5f, 0.5f, 0.5f},
        {"first call only takes the time", -1.0f, false, 1.0f, 1.0f, {5.0f}, 0.0f, 5.0f, 0.0f},
        {"one step", -1.0f, false, 1.0f, 1.0f, {5.0f, 5.5f}, 0.5f, 5.5f, 0.5f},
        {"rate scales the step", -1.0f, false, 1.0f, 2.0f, {1.0f, 1.25f}, 0.5f, 1.25f, 0.5f},
        {"a long stall is cut to the maximum step", -1.0f, false, 0.25f, 1.0f, {1.0f, 4.0f}, 0.25f, 4.0f, 0.25f},
        {"small steps add up", -1.0f, false, 1.0f, 1.0f, {1.0f, 1.000004f, 1.000008f, 1.000012f}, 0.000012f, 1.000012f,
         0.000012f},
        {"a time before the last starts afresh", -1.0f, false, 1.0f, 1.0f, {3.0f, 2.0f}, 0.0f, 2.0f, 0.0f},
        {"paused keeps the time", -1.0f, true, 1.0f, 1.0f, {1.0f, 2.0f}, 0.0f, 2.0f, 0.0f},
    };
    for (const TimerCase& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_AnimTimer timer;
        // Sets whether the first Update counts a step from 0 or only records the time.
        timer.lastTime = c.startLast;
        timer.paused = c.paused;
        timer.maxStep = c.maxStep;
        timer.rate = c.rate;
        for (float t : c.times) timer.Update(t);
        EXPECT_NEAR(timer.time, c.time, 1e-6f);
        EXPECT_FLOAT_EQ(timer.lastTime, c.last);
        EXPECT_NEAR(timer.elapsed, c.elapsed, 1e-6f);
    }
}
