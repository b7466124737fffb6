#include "RecordingShellPorts.h"

#include "client/app/MVL_Game.h"
#include "platform/core/SystemParameters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

struct OptionsGame {
    OptionsGame() { game->AttachShellPorts(&shell, &shell); }
    int32_t SystemSpeed() const {
        int speed = 0;
        plat::SystemParametersInfoA(plat::SPI_GETMOUSESPEED, 0, &speed, 0);
        return speed;
    }
    std::unique_ptr<CMVL_Game> game = std::make_unique<CMVL_Game>();
    RecordingShellPorts shell;
};

TEST(OptionSetters, MouseSpeedHeldForTheSystemButStoredAsGiven) {
    struct Case { int32_t speed; int32_t system; };
    const Case cases[] = {{25, 20}, {0, 1}, {-3, 1}, {1, 1}, {20, 20}, {7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        OptionsGame g;
        g.game->SetMouseSpeed(c.speed);
        EXPECT_EQ(g.SystemSpeed(), c.system);
        EXPECT_EQ(g.game->m_data.m_settings.MouseSpeed, c.speed);
        EXPECT_EQ(g.shell.calls, Calls{"ShowInterfaceOptions"});
    }
    OptionsGame g;
    g.game->SetSystemMouseSpeed(10);
    EXPECT_EQ(g.SystemSpeed(), 10);
}

TEST(OptionSetters, InterfacePageValuesReachTheControllerAndTheSettings) {
    OptionsGame g;
    g.game->SetFeedbackMode(0x1203);
    g.game->SetToolTipsEnabled(0);
    g.game->SetToolTipSpeed(400);
    const MVL_SystemSettings& s = g.game->m_data.m_settings;
    EXPECT_EQ(s.FeedbackMode, 3) << "the low 8 bits";
    EXPECT_EQ(s.EnableToolTip, 0);
    EXPECT_EQ(s.ToolTipSpeed, 400);
    EXPECT_EQ(g.shell.calls, (Calls{"ShowInterfaceOptions", "SetTooltipsEnabled 0", "ShowInterfaceOptions",
                                    "SetTooltipDelay 400", "ShowInterfaceOptions"}));
}

TEST(OptionSetters, TickedFilterBoxesClearTheirBits) {
    struct Case { const char* what; void (CMVL_Game::*setter)(int32_t); int32_t flag; uint32_t before, after; };
    const Case cases[] = {
        {"bit 2 ticked", &CMVL_Game::SetMessageFilterBit2, 1, 0xFFu, 0xFDu},
        {"bit 2 unticked", &CMVL_Game::SetMessageFilterBit2, 0, 0x10u, 0x12u},
        {"bit 4 ticked", &CMVL_Game::SetMessageFilterBit4, 5, 0x4u, 0x0u},
        {"bit 4 unticked", &CMVL_Game::SetMessageFilterBit4, 0, 0x0u, 0x4u},
        {"bit 8 ticked", &CMVL_Game::SetMessageFilterBit8, 1, 0x108u, 0x100u},
        {"bit 8 unticked", &CMVL_Game::SetMessageFilterBit8, 0, 0x100u, 0x108u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OptionsGame g;
        g.game->m_data.m_own.characterFlags = c.before;
        (g.game.get()->*c.setter)(c.flag);
        EXPECT_EQ(g.game->m_data.m_own.characterFlags, c.after);
        EXPECT_EQ(g.shell.calls, Calls{"ShowChatOptions"});
    }
}

TEST(OptionSetters, EffectDefaultsClearTheThreeBitsAndKeepTheOthers) {
    OptionsGame g;
    g.game->m_data.m_own.characterFlags = 0xFFFFFFFFu;
    g.game->m_data.m_settings.ShowVFX = 0;
    g.game->SetShowMotionBlur(0);
    EXPECT_EQ(g.game->m_data.m_settings.ShowMotionBlur, 0);
    g.game->SetShowMotionBlur(7);
    EXPECT_EQ(g.game->m_data.m_settings.ShowMotionBlur, 1);
    g.game->m_data.m_settings.ShowMotionBlur = 0;
    g.shell.calls.clear();
    g.game->SetDefaultEffectOptions();
    EXPECT_EQ(g.game->m_data.m_own.characterFlags, 0xFFFFFFF1u);
    EXPECT_EQ(g.game->m_data.m_settings.ShowVFX, 1);
    EXPECT_EQ(g.game->m_data.m_settings.ShowMotionBlur, 1);
    EXPECT_EQ(g.shell.calls, Calls(5, "ShowChatOptions")) << "refreshed after each";
}

}  // namespace
