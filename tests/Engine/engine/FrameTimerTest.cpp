/*
 * Drives the frame timer from a clock whose millisecond reading each test advances by hand, so
 * every Update sees an exact real-time step. In each test the clock is built first, then the
 * timer, which is started before its first Update. The tests cover the speed factor, the cap on
 * one step, the distance a capped step leaves between real and engine time, a restart, and a wrap
 * of the 32-bit millisecond reading.
 */
#include "Engine/engine/FrameTimer.h"
#include "platform/core/Clock.h"

#include <gtest/gtest.h>

TEST(FrameTimer, StepsFollowTheRealClockAtTheSpeedFactorAndStopAtTheMaximum) {
    // maxStep, time and step are in seconds and advance in milliseconds; time is the engine time
    // expected after one Update, step the frame step.
    struct Case { const char* what; float maxStep; float speed; uint32_t advance; float time; float step; };
    // The speed factor scales only the engine time and the cap comes after it: at speed 4 a 200 ms
    // stall would be 0.8 s of engine time, yet time and step are both 0.075.
    const Case cases[] = {
        {"a 20 ms frame", 0.075f, 1.0f, 20, 0.020f, 0.020f},
        {"speed 0.5: the engine clock runs half as fast, the step does not", 0.075f, 0.5f, 20, 0.010f, 0.020f},
        {"a 200 ms stall is one maximum step", 0.075f, 1.0f, 200, 0.075f, 0.075f},
        {"the maximum step whatever the speed factor", 0.075f, 4.0f, 200, 0.075f, 0.075f},
        {"the timer's own maximum of one second", 1.0f, 1.0f, 1500, 1.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::DrivenClock clock(5000);
        CZPH_Timer timer(c.maxStep);
        timer.SetSpeedFactor(c.speed);
        timer.Start();
        // Right after Start the engine time is 0 while the clock reads 5000 ms, so the two differ
        // by 5 s.
        EXPECT_FLOAT_EQ(timer.RealMinusEngine(), 5.0f);
        clock.Advance(c.advance);
        timer.Update();
        EXPECT_FLOAT_EQ(timer.Time(), c.time);
        EXPECT_FLOAT_EQ(timer.Step(), c.step);
        // LastStepMs keeps the real advance before the cap, so the stall rows report 200 and 1500
        // although the step is capped.
        EXPECT_EQ(timer.LastStepMs(), c.advance);
        EXPECT_EQ(timer.FrameCount(), 1u);
        // The next ordinary frame counts from where the real clock is, not from the clamped engine clock.
        clock.Advance(10);
        timer.Update();
        EXPECT_FLOAT_EQ(timer.Step(), 0.010f);
        // For the speed 0.5 row this is 0.010 + 0.005 = 0.015.
        EXPECT_FLOAT_EQ(timer.Time(), c.time + 0.010f * c.speed);
    }
}

TEST(FrameTimer, ClampedStepKeepsTheDistanceBetweenRealAndEngineTime) {
    plat::DrivenClock clock(1000);
    CZPH_Timer timer(0.075f);
    timer.Start();
    clock.Advance(500);
    timer.Update();
    // Real time went from 1.0 s to 1.5 s but engine time only to 0.075 s, so the distance grows
    // from 1.0 to 1.425.
    EXPECT_FLOAT_EQ(timer.RealMinusEngine(), 1.5f - 0.075f);
}

TEST(FrameTimer, RestartBeginsAtZero) {
    plat::DrivenClock clock(1000);
    CZPH_Timer timer(0.075f);
    timer.Start();
    for (int i = 0; i < 5; ++i) {
        clock.Advance(30);
        timer.Update();
    }
    EXPECT_EQ(timer.FrameCount(), 5u);
    timer.Start();
    EXPECT_EQ(timer.FrameCount(), 0u);
    EXPECT_EQ(timer.Time(), 0.0f);
    clock.Advance(40);
    timer.Update();
    // The 40 ms count from the restart, not from the first Start 150 ms earlier.
    EXPECT_FLOAT_EQ(timer.Time(), 0.040f);
}

TEST(FrameTimer, RealClockWrapGivesOneStepOfZero) {
    struct Case { const char* what; uint32_t start; uint32_t framesBeforeWrap; };
    // Each start lies 25 ms plus 50 ms per frame before 2^32, so the last frame before the wrap
    // ends 25 ms short of it and the next 50 ms advance lands at 25.
    const Case cases[] = {
        {"right after the start", 0xFFFFFFFFu - 74, 1},
        // The engine clock is then far ahead of the wrapped real clock: only the real clock's own readings
        // tell a wrap.
        {"after a long run", 0xFFFFFFFFu - 120024, 2400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::DrivenClock clock(c.start);
        CZPH_Timer timer(0.075f);
        timer.Start();
        for (uint32_t i = 0; i < c.framesBeforeWrap; ++i) {
            clock.Advance(50);
            timer.Update();
            // Every frame before the wrap must be an ordinary step, or the zero step checked later
            // would prove nothing.
            ASSERT_GT(timer.Step(), 0.0f);
        }
        const float before = timer.Time();
        clock.Advance(50);                                      // past 2^32
        // The reading is now below the start, which shows the clock really wrapped.
        ASSERT_LT(clock.Now(), c.start);
        timer.Update();
        // The wrapping frame counts as zero instead of an unsigned difference of nearly 2^32 ms,
        // and engine time stands still.
        EXPECT_EQ(timer.Step(), 0.0f);
        EXPECT_EQ(timer.Time(), before);
        for (int i = 1; i <= 10; ++i) {
            clock.Advance(50);
            timer.Update();
            EXPECT_FLOAT_EQ(timer.Step(), 0.050f);
        }
        // The tolerance absorbs float rounding over the ten summed steps.
        EXPECT_NEAR(timer.Time(), before + 0.5f, 1e-3f);
    }
}
