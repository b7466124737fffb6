#include "platform/core/Clock.h"

#include <gtest/gtest.h>

TEST(Clock, DrivenClockWrapsLikeTheTickCount) {
    plat::DrivenClock clock(0xFFFFFF00u);
    EXPECT_EQ(plat::GetTickCount(), 0xFFFFFF00u);
    clock.Advance(0x180);
    EXPECT_EQ(plat::GetTickCount(), 0x80u);
    EXPECT_EQ(plat::timeGetTime(), 0x80u);
}

TEST(Clock, RealClockReturnsAfterTheDrivenOneEnds) {
    { plat::DrivenClock clock(5); }
    const uint32_t a = plat::GetTickCount();
    const uint32_t b = plat::GetTickCount();
    EXPECT_LE(static_cast<uint32_t>(b - a), 1000u);
}

// The tick count is the coarse reading of the same clock: never ahead of the multimedia time read after it,
// and behind it by no more than the scheduler's tick (held here to a second for a loaded machine).
TEST(Clock, TickCountTrailsTheMultimediaTimeByATickAtMost) {
    for (int i = 0; i < 1000; ++i) {
        const uint32_t tick = plat::GetTickCount();
        const uint32_t media = plat::timeGetTime();
        ASSERT_LE(static_cast<uint32_t>(media - tick), 1000u) << "at read " << i;
    }
}

TEST(Clock, PerformanceCounterRunsAtTenMegahertzAndNeverGoesBack) {
    plat::LARGE_INTEGER frequency, a, b;
    EXPECT_TRUE(plat::QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 10000000);
    EXPECT_TRUE(plat::QueryPerformanceCounter(&a));
    EXPECT_TRUE(plat::QueryPerformanceCounter(&b));
    EXPECT_GE(b.QuadPart, a.QuadPart);
}

TEST(Clock, TimerPeriodRequestsArePairedAndRecorded) {
    EXPECT_EQ(plat::CurrentTimerPeriod(), 0u);
    EXPECT_EQ(plat::timeBeginPeriod(0), plat::TIMERR_NOCANDO);
    EXPECT_EQ(plat::timeBeginPeriod(5), plat::TIMERR_NOERROR);
    EXPECT_EQ(plat::timeBeginPeriod(1), plat::TIMERR_NOERROR);
    EXPECT_EQ(plat::CurrentTimerPeriod(), 1u);
    EXPECT_EQ(plat::timeEndPeriod(2), plat::TIMERR_NOCANDO);
    EXPECT_EQ(plat::timeEndPeriod(1), plat::TIMERR_NOERROR);
    EXPECT_EQ(plat::CurrentTimerPeriod(), 5u);
    EXPECT_EQ(plat::timeEndPeriod(5), plat::TIMERR_NOERROR);
    EXPECT_EQ(plat::timeEndPeriod(5), plat::TIMERR_NOCANDO);
    EXPECT_EQ(plat::CurrentTimerPeriod(), 0u);
}
