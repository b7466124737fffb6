/*
 * Tests a countdown timer and an interval timer against plat::DrivenClock, which sets the tick
 * count the timers read, including ticks that wrap past 2^32.
 */
#include "Engine/core/Timers.h"

#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <vector>

TEST(CountdownTimer, RunsOutAtItsEndAcrossTheTickWrap) {
    struct Check { uint32_t tick; bool expired; };
    struct Case { const char* what; uint32_t start; uint32_t duration; std::vector<Check> checks; };
    const Case cases[] = {
        {"no wrap", 1000, 500, {{1000, false}, {1499, false}, {1500, true}, {90000, true}}},
        {"end wraps past zero", 4294966296u, 3000,
         {{4294966800u, false}, {1000, false}, {1999, false}, {2000, true}, {5000, true}}},
        {"end just below the wrap, seen only after it", 0xFFFFF000u, 0xF00,
         {{0xFFFFFEFFu, false}, {5, true}}},
        {"zero duration", 77, 0, {{77, true}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plat::DrivenClock clock(c.start);
        CMVL_CountdownTimer timer;
        timer.Start(c.duration);
        for (const auto& check : c.checks) {
            SCOPED_TRACE(check.tick);
            clock.Set(check.tick);
            EXPECT_EQ(timer.IsExpired(), check.expired);
        }
    }
}

TEST(CountdownTimer, OnlyAnArmedTimerExpires) {
    plat::DrivenClock clock(100);
    CMVL_CountdownTimer never;
    clock.Set(0xFFFFFFFFu);
    // A timer that was never started stays unexpired at any tick.
    EXPECT_FALSE(never.IsExpired());

    CMVL_CountdownTimer timer;
    timer.Start(10);
    clock.Advance(20);
    EXPECT_TRUE(timer.IsExpired());
    // SetArmed(false) hides expiry without forgetting the end, and arming again shows it.
    timer.SetArmed(false);
    EXPECT_FALSE(timer.IsExpired());
    timer.SetArmed(true);
    EXPECT_TRUE(timer.IsExpired());
    timer.Start(10);                       // restarting arms it afresh from now
    EXPECT_FALSE(timer.IsExpired());
}

TEST(IntervalTimer, FiresOncePerPollUntilCaughtUp) {
    struct Case { const char* what; uint32_t start; uint32_t interval; uint32_t pollAt; int fires; };
    const Case cases[] = {
        {"before the first interval", 0, 500, 499, 0},
        {"exactly one interval", 0, 500, 500, 1},
        {"1600 ms late", 0, 500, 1600, 3},
        {"started just before the wrap, not yet due", 0xFFFFFF00u, 500, 0xFFFFFF10u, 0},
        {"started just before the wrap, due after it", 0xFFFFFF00u, 500, 0x100u, 1},
        {"due ticks straddle the wrap", 0xFFFFFE00u, 200, 0x250u, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plat::DrivenClock clock(c.start);
        CMVL_IntervalTimer timer;
        timer.Start(c.interval);
        clock.Set(c.pollAt);
        int fires = 0;
        for (int i = 0; i < 10 && timer.Poll(); ++i) ++fires;
        EXPECT_EQ(fires, c.fires);
        EXPECT_TRUE(timer.IsOn());
    }
}

TEST(IntervalTimer, NeverFiresBeforeStart) {
    plat::DrivenClock clock(123456);
    CMVL_IntervalTimer timer;
    EXPECT_FALSE(timer.IsOn());
    clock.Advance(100000);
    // Before Start, IsOn is false and a poll never fires, however much time passes.
    EXPECT_FALSE(timer.Poll());
}
