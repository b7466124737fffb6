#include "tests/client/app/FrameRig.h"

#include "platform/core/Clock.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// The engine's day clock as the clock box and the clock line show it, minutes cut rather than rounded.
TEST(GameClockText, TheEnginesTimeOfDayInHoursAndMinutes) {
    struct Case { const char* what; double hours; uint32_t h, m; const char* box; const char* line; };
    const Case cases[] = {
        {"midnight", 0.0, 0, 0, "00:00", "line: It is 0.0"},
        {"half past one", 13.5, 13, 30, "13:30", "line: It is 13.30"},
        {"a minute before midnight", 23.99, 23, 59, "23:59", "line: It is 23.59"},
        {"five past nine and a little", 9.0 + 5.5 / 60.0, 9, 5, "09:05", "line: It is 9.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        plat::DrivenClock clock(1000);
        FrameRig rig;
        LoadTexts(*rig.game, rig.folder, {{112, u"(It is %u.%u) VAL,VAL"}});
        rig.game->m_engineObject.DayClock().SetTimeOfDay(c.hours);
        uint32_t hours = 99, minutes = 99;
        rig.game->GetGameClock(hours, minutes);
        EXPECT_EQ(hours, c.h);
        EXPECT_EQ(minutes, c.m);
        rig.game->UpdateClockText();
        EXPECT_EQ(rig.frame.objectTexts, Lines{c.box});
        rig.game->ShowGameClock();
        EXPECT_EQ(rig.Take(), (Lines{"PutObjectText 37", c.line}));
    }
}

// Every 500 ms in the world the clock box is brought up to date.
TEST(GameClockText, TheShortPassWritesTheClockBox) {
    plat::DrivenClock clock(1000);
    FrameRig rig;
    rig.game->m_engineObject.DayClock().SetTimeOfDay(6.25);
    rig.game->m_shortTimer.Start(500);
    clock.Advance(500);
    rig.game->m_lastReceiveTick = clock.Now();
    rig.game->Update(1);
    EXPECT_EQ(rig.frame.objectTexts, Lines{"06:15"});
}

} // namespace
