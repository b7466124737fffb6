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
