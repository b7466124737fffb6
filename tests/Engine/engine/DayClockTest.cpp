/*
 * Drives CZPH_DayClock with plat::DrivenClock, whose Advance moves the millisecond tick forward,
 * and checks the time of day in seconds, the noon counter, the moon phase, the tick wrap and
 * changes of speed. Each test builds its DrivenClock before the day clock. It then calls Start or
 * SetTimeOfDay before any Update. A start time shows only once the first Update runs.
 */
#include "Engine/engine/DayClock.h"
#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(DayClock, StartTimeShowsAtTheFirstUpdateAndNoonIsCounted) {
    plat::DrivenClock clock(1000);
    CZPH_DayClock day;
    day.Start(6.0);
    // Before the first Update the time of day still reads 0.
    EXPECT_EQ(day.TimeOfDay(), 0.0);
    EXPECT_FALSE(day.Update());
    // 6 hours times 3600 gives 21600 seconds.
    EXPECT_NEAR(day.TimeOfDay(), 21600.0, 1e-6);
    clock.Advance(10799);                                      // 10.8 real seconds reach noon at speed 2000
    // 21600 + 10.799 × 2000 = 43198 seconds, two short of noon at 43200.
    EXPECT_FALSE(day.Update());
    EXPECT_EQ(day.NoonCounter(), 0u);
    clock.Advance(2);
    // Two more milliseconds bring 43202, past noon, so this Update reports it and the counter
    // becomes 1.
    EXPECT_TRUE(day.Update());
    EXPECT_EQ(day.NoonCounter(), 1u);
    EXPECT_EQ(day.MoonPhase(), 0u);
    clock.Advance(100);
    // A later update in the same afternoon counts no second noon.
    EXPECT_FALSE(day.Update());
    EXPECT_EQ(day.NoonCounter(), 1u);
}

TEST(DayClock, ThirtyNoonsBringTheCounterBackToZero) {
    plat::DrivenClock clock(0);
    CZPH_DayClock day;
    day.Start(0.0);
    day.Update();
    uint32_t noons = 0;
    for (int i = 0; i < 30 * 5; ++i) {                         // five updates a day of 43.2 real seconds
        clock.Advance(8640);
        if (day.Update()) ++noons;
        if (noons == 5) {
            // Checked on every update while the fifth noon is the last one counted.
            EXPECT_EQ(day.MoonPhase(), 2u);
        }
    }
    EXPECT_EQ(noons, 30u);
    // The counter runs modulo 30, so the thirtieth noon leaves it at 0.
    EXPECT_EQ(day.NoonCounter(), 0u);
}

TEST(DayClock, FoldsEveryTimeIntoTheDay) {
    struct Case { const char* what; double hours; double timeOfDay; };
    // -1 h folds to 86400 - 3600 = 82800; -50 h is -180000 + 3 × 86400 = 79200; 50 h is 180000 - 2
    // × 86400 = 7200.
    const Case cases[] = {
        {"one hour before midnight", -1.0, 82800.0},
        {"more than a day back", -50.0, 79200.0},
        {"more than a day ahead", 50.0, 7200.0},
        {"noon", 12.0, 43200.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::DrivenClock clock(123456);
        CZPH_DayClock day;
        day.SetTimeOfDay(c.hours);
        EXPECT_NEAR(day.TimeOfDay(), c.timeOfDay, 1e-3);
        // Setting the time directly counts no noon, even when the time is noon itself.
        EXPECT_EQ(day.NoonCounter(), 0u);
    }
}

TEST(DayClock, RunsOnAcrossTheTickWrapAndKeepsItsFractionsAfterDays) {
    {
        // The tick starts 5000 ms before the 32-bit wrap, and the unsigned difference still spans
        // 10 s, so 10 × 2000 = 20000 game seconds.
        plat::DrivenClock clock(0xFFFFFFFFu - 4999);
        CZPH_DayClock day;
        day.Start(0.0);
        day.Update();
        clock.Advance(10000);                                  // wraps after 5 seconds
        day.Update();
        EXPECT_NEAR(day.TimeOfDay(), 20000.0, 1e-3);
    }
    {
        plat::DrivenClock clock(0);
        CZPH_DayClock day;
        day.Start(0.0);
        for (int d = 0; d < 40; ++d) {
            // Each advance is one real day, which is 2000 whole game days, so the time of day
            // stays folded at 0 while the total grows.
            clock.Advance(86400000);
            day.Update();
        }
        const double before = day.TimeOfDay();
        clock.Advance(1);
        day.Update();
        // After 40 such days, one millisecond still adds exactly 2 game seconds.
        EXPECT_NEAR(day.TimeOfDay() - before, 2.0, 1e-6);
    }
}

TEST(DayClock, NewSpeedCarriesOnFromTheTimeOfDayAndZeroIsRefused) {
    plat::DrivenClock clock(5000);
    CZPH_DayClock day;
    day.SetTimeOfDay(6.0);
    // Changing the speed keeps the current time of day, 21600.
    ASSERT_TRUE(day.SetTimeSpeed(100.0));
    EXPECT_NEAR(day.TimeOfDay(), 21600.0, 1e-6);
    clock.Advance(1000);
    day.Update();
    EXPECT_NEAR(day.TimeOfDay(), 21700.0, 1e-6);

    // Each refused speed returns false and keeps 100, so the three advances add 300: 21700 + 300 =
    // 22000.
    for (const double refused : {0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(refused);
        EXPECT_FALSE(day.SetTimeSpeed(refused));
        EXPECT_EQ(day.TimeSpeed(), 100.0);
        clock.Advance(1000);
        day.Update();
        EXPECT_TRUE(std::isfinite(day.TimeOfDay()));
    }
    EXPECT_NEAR(day.TimeOfDay(), 22000.0, 1e-6);

    ASSERT_TRUE(day.SetTimeSpeed(-100.0));                     // backwards is a speed too
    clock.Advance(1000);
    day.Update();
    // A negative speed runs the clock back 100 game seconds per real second.
    EXPECT_NEAR(day.TimeOfDay(), 21900.0, 1e-6);
}
