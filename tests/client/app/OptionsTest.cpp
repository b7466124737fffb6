/*
 * Tests the option setters of CMVL_Game. Each setter stores its value in m_data.m_settings or the
 * own character flags and forwards it to the engine port or the shell ports, and the tests check
 * both sides. RecordingEngine and RecordingShellPorts write each port call as one text line, so a
 * test compares the exact calls and their order as string lists. OptionsGame attaches the shell,
 * world and engine ports to a new game, while two tests leave ports out to show the settings still
 * change. The mouse speed is read back through plat::SystemParametersInfoA.
 */
#include "RecordingShellPorts.h"

#include "client/app/MVL_Game.h"
#include "platform/core/SystemParameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// The engine's option calls, each recorded as one line.
class RecordingEngine : public CMVL_EnginePort {
public:
    // std::to_string prints floats with six decimals, which is why expected lines read like
    // "SetGamma 0.500000".
    void SetGamma(float gamma) override { calls.push_back("SetGamma " + std::to_string(gamma)); }
    void SetViewDistance(float distance) override { calls.push_back("SetViewDistance " + std::to_string(distance)); }
    void SetCameraTurnFactor(float factor) override {
        calls.push_back("SetCameraTurnFactor " + std::to_string(factor));
    }
    void SetCharacterDetail(int32_t animation, int32_t most, float cutOff) override {
        calls.push_back("SetCharacterDetail " + std::to_string(animation) + "," + std::to_string(most) + "," +
                        std::to_string(static_cast<int32_t>(cutOff)));
    }
    void SetBillboardDetail(int32_t detail) override { calls.push_back("SetBillboardDetail " + std::to_string(detail)); }
    void SetSkyDetail(int32_t detail) override { calls.push_back("SetSkyDetail " + std::to_string(detail)); }
    void SetWaterReflection(int32_t mode) override { calls.push_back("SetWaterReflection " + std::to_string(mode)); }
    void SetShadowDetail(int32_t detail) override { calls.push_back("SetShadowDetail " + std::to_string(detail)); }
    void StartRain(int32_t count) override { calls.push_back("StartRain " + std::to_string(count)); }
    void StartSnow(int32_t count) override { calls.push_back("StartSnow " + std::to_string(count)); }
    void StopWeather() override { calls.push_back("StopWeather"); }
    Calls calls;
};

// A new game with fresh recorders per case, so every case starts from default settings and no
// recorded calls.
struct OptionsGame {
    OptionsGame() {
        game->AttachShellPorts(&shell);
        game->AttachWorldPort(&shell);
        game->AttachEngine(&engine);
    }
    // Reads back the speed that SetMouseSpeed and SetSystemMouseSpeed hand to the system.
    int32_t SystemSpeed() const {
        int speed = 0;
        plat::SystemParametersInfoA(plat::SPI_GETMOUSESPEED, 0, &speed, 0);
        return speed;
    }
    std::unique_ptr<CMVL_Game> game = std::make_unique<CMVL_Game>();
    RecordingShellPorts shell;
    RecordingEngine engine;
};

TEST(OptionSetters, MouseSpeedHeldForTheSystemButStoredAsGiven) {
    struct Case { int32_t speed; int32_t system; };
    // The system speed is held to 1..20, so 25 becomes 20 and 0 and -3 become 1. The settings keep
    // each value as given, -3 included, and the shell gets no call.
    const Case cases[] = {{25, 20}, {0, 1}, {-3, 1}, {1, 1}, {20, 20}, {7, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        OptionsGame g;
        g.game->SetMouseSpeed(c.speed);
        EXPECT_EQ(g.SystemSpeed(), c.system);
        EXPECT_EQ(g.game->m_data.m_settings.MouseSpeed, c.speed);
        EXPECT_TRUE(g.shell.calls.empty());
    }
    OptionsGame g;
    g.game->SetSystemMouseSpeed(10);
    EXPECT_EQ(g.SystemSpeed(), 10);
}

TEST(OptionSetters, InterfacePageValuesReachTheControllerAndTheSettings) {
    OptionsGame g;
    // Only the low 8 bits of the feedback mode are kept, so 0x1203 is stored as 3. The two tooltip
    // values reach the shell as enable and delay calls; the feedback mode makes no call.
    g.game->SetFeedbackMode(0x1203);
    g.game->SetToolTipsEnabled(0);
    g.game->SetToolTipSpeed(400);
    const MVL_SystemSettings& s = g.game->m_data.m_settings;
    EXPECT_EQ(s.FeedbackMode, 3) << "the low 8 bits";
    EXPECT_EQ(s.EnableToolTip, 0);
    EXPECT_EQ(s.ToolTipSpeed, 400);
    EXPECT_EQ(g.shell.calls, (Calls{"SetTooltipsEnabled 0", "SetTooltipDelay 400"}));
}

TEST(OptionSetters, ViewRangeIndexToTheEngineAndTheSetting) {
    struct Case { int32_t index; int32_t distance; };
    // Indices 0 to 4 give 16000 to 50000. Any other index, such as 7 or -1, falls back to 30000,
    // the distance of index 2.
    const Case cases[] = {{0, 16000}, {1, 20000}, {2, 30000}, {3, 40000}, {4, 50000}, {7, 30000}, {-1, 30000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        OptionsGame g;
        g.game->SetViewRange(c.index);
        EXPECT_EQ(g.engine.calls, Calls{"SetViewDistance " + std::to_string(static_cast<float>(c.distance))});
        EXPECT_EQ(g.game->m_data.m_settings.MaxViewDistance, c.distance);
        EXPECT_TRUE(g.shell.calls.empty());
    }
}

TEST(OptionSetters, GammaAndTurnSpeedReachTheEngineAndTheSettings) {
    using Setting = int32_t MVL_SystemSettings::*;
    struct Case {
        const char* what;
        void (CMVL_Game::*setter)(int32_t);
        int32_t v;
        const char* sent;
        Setting setting;
        int32_t stored;
    };
    const Setting gamma = &MVL_SystemSettings::Gamma;
    const Setting turn = &MVL_SystemSettings::CameraTurnSpeed;
    // Gamma keeps its low byte and sends it divided by 100, so 0x132 keeps 0x32, which is 50, and
    // sends 0.5. Each turn speed step doubles the factor, from 0.5 at 1 to 4.0 at 4.
    const Case cases[] = {
        {"gamma 50", &CMVL_Game::SetGamma, 50, "SetGamma 0.500000", gamma, 50},
        {"gamma 75", &CMVL_Game::SetGamma, 75, "SetGamma 0.750000", gamma, 75},
        {"gamma's low byte", &CMVL_Game::SetGamma, 0x132, "SetGamma 0.500000", gamma, 50},
        {"gamma 255", &CMVL_Game::SetGamma, 255, "SetGamma 2.550000", gamma, 255},
        {"turn speed 1", &CMVL_Game::SetCameraTurnSpeed, 1, "SetCameraTurnFactor 0.500000", turn, 1},
        {"turn speed 2", &CMVL_Game::SetCameraTurnSpeed, 2, "SetCameraTurnFactor 1.000000", turn, 2},
        {"turn speed 3", &CMVL_Game::SetCameraTurnSpeed, 3, "SetCameraTurnFactor 2.000000", turn, 3},
        {"turn speed 4", &CMVL_Game::SetCameraTurnSpeed, 4, "SetCameraTurnFactor 4.000000", turn, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OptionsGame g;
        (g.game.get()->*c.setter)(c.v);
        EXPECT_EQ(g.engine.calls, Calls{c.sent});
        EXPECT_EQ(g.game->m_data.m_settings.*c.setting, c.stored);
    }
}

TEST(OptionSetters, InterfaceDefaults) {
    OptionsGame g;
    g.game->SetMouseSpeed(3);
    g.game->SetFeedbackMode(0);
    g.game->SetToolTipsEnabled(0);
    g.game->SetToolTipSpeed(900);
    g.game->SetCameraTurnSpeed(4);
    // The setters above move each value off its default first; clearing the recordings leaves only
    // the calls SetDefaultInterfaceOptions makes.
    g.shell.calls.clear();
    g.engine.calls.clear();
    g.game->SetDefaultInterfaceOptions();
    const MVL_SystemSettings& s = g.game->m_data.m_settings;
    EXPECT_EQ(g.SystemSpeed(), 10);
    EXPECT_EQ(s.MouseSpeed, 10);
    EXPECT_EQ(s.FeedbackMode, 2);
    EXPECT_EQ(s.EnableToolTip, 1);
    EXPECT_EQ(s.ToolTipSpeed, 250);
    EXPECT_EQ(s.CameraTurnSpeed, 2);
    EXPECT_EQ(g.engine.calls, Calls{"SetCameraTurnFactor 1.000000"});
    EXPECT_EQ(g.shell.calls, (Calls{"SetTooltipsEnabled 1", "SetTooltipDelay 250"}));
}

// With no engine attached, the engine calls are skipped but all three values are still stored.
TEST(OptionSetters, WithoutAnEngineTheSettingsStillChange) {
    CMVL_Game game;
    RecordingShellPorts shell;
    game.AttachShellPorts(&shell);
    game.AttachWorldPort(&shell);
    game.SetGamma(60);
    game.SetViewRange(3);
    game.SetCameraTurnSpeed(3);
    EXPECT_EQ(game.m_data.m_settings.Gamma, 60);
    EXPECT_EQ(game.m_data.m_settings.MaxViewDistance, 40000);
    EXPECT_EQ(game.m_data.m_settings.CameraTurnSpeed, 3);
}

// The graphics page's settings in one row: PCDetailValue, PCAnimDetail, MaxChar, CutoffDistance,
// EnvironmentDetailValue, SkyDetail, WaterDetail, BillboardDetail, ShadowDetailValue, ShadowDetail, Gamma,
// MaxViewDistance.
std::vector<int32_t> GraphicsSettings(const MVL_SystemSettings& s) {
    return {s.PCDetailValue, s.PCAnimDetail, s.MaxChar, s.CutoffDistance, s.EnvironmentDetailValue, s.SkyDetail,
            s.WaterDetail, s.BillboardDetail, s.ShadowDetailValue, s.ShadowDetail, s.Gamma, s.MaxViewDistance};
}

void SetGraphicsSettings(MVL_SystemSettings& s, const std::vector<int32_t>& v) {
    // The three detail values are cast down to a byte. Every value the tests write fits in one, so
    // the round trip through GraphicsSettings is exact.
    s.PCDetailValue = static_cast<uint8_t>(v[0]);
    s.PCAnimDetail = v[1];
    s.MaxChar = v[2];
    s.CutoffDistance = v[3];
    s.EnvironmentDetailValue = static_cast<uint8_t>(v[4]);
    s.SkyDetail = v[5];
    s.WaterDetail = v[6];
    s.BillboardDetail = v[7];
    s.ShadowDetailValue = static_cast<uint8_t>(v[8]);
    s.ShadowDetail = v[9];
    s.Gamma = v[10];
    s.MaxViewDistance = v[11];
}

// Every setting starts at a value no preset gives, so a row that expects a change sees it happen and a row
// that expects none sees nothing written.
TEST(OptionSetters, DetailPresetsStoreTheirTableRowAndSetTheEngine) {
    // Values 90..101 are ones no preset produces, so any write shows up as a difference.
    const std::vector<int32_t> start = {90, 91, 92, 93, 94, 95, 96, 97, 98, 99, 100, 101};
    // Offsets into the GraphicsSettings row: four character fields from 0, four environment fields
    // from 4, two shadow fields from 8.
    enum Group : size_t { kCharacter = 0, kEnvironment = 4, kShadow = 8 };
    struct Case {
        const char* what;
        void (CMVL_Game::*setter)(int32_t);
        int32_t preset;
        Calls sent;
        Group group;
        std::vector<int32_t> stored;   // the group's settings in GraphicsSettings' order; empty: none change
    };
    using G = CMVL_Game;
    // The character preset reads only the low byte of its argument, so 0x100 acts as 0 and -1 as
    // 255, which is out of range and changes nothing. The environment preset reads the whole
    // value, so 0x101 is out of range. ShadowDetail runs against the preset number (0 sends 2),
    // preset 3 stores and sends the same as 2, and environment 3 differs from 2 only in
    // WaterDetail.
    const Case cases[] = {
        {"character 0", &G::SetCharacterDetail, 0, {"SetCharacterDetail 2,30,2000"}, kCharacter, {0, 2, 30, 2000}},
        {"character 1", &G::SetCharacterDetail, 1, {"SetCharacterDetail 2,50,3000"}, kCharacter, {1, 2, 50, 3000}},
        {"character 2", &G::SetCharacterDetail, 2, {"SetCharacterDetail 1,60,4000"}, kCharacter, {2, 1, 60, 4000}},
        {"character 3", &G::SetCharacterDetail, 3, {"SetCharacterDetail 1,70,5000"}, kCharacter, {3, 1, 70, 5000}},
        {"character's low byte 0", &G::SetCharacterDetail, 0x100, {"SetCharacterDetail 2,30,2000"}, kCharacter,
         {0, 2, 30, 2000}},
        {"character's low byte 3", &G::SetCharacterDetail, 0x7F03, {"SetCharacterDetail 1,70,5000"}, kCharacter,
         {3, 1, 70, 5000}},
        {"character 4", &G::SetCharacterDetail, 4, {}, kCharacter, {}},
        {"character -1 (low byte 255)", &G::SetCharacterDetail, -1, {}, kCharacter, {}},
        {"environment 0", &G::SetEnvironmentDetail, 0, {"SetBillboardDetail 0", "SetSkyDetail 2", "SetWaterReflection 0"}, kEnvironment, {0, 2, 0, 0}},
        {"environment 1", &G::SetEnvironmentDetail, 1, {"SetBillboardDetail 1", "SetSkyDetail 1", "SetWaterReflection 0"}, kEnvironment, {1, 1, 0, 1}},
        {"environment 2", &G::SetEnvironmentDetail, 2, {"SetBillboardDetail 2", "SetSkyDetail 0", "SetWaterReflection 1"}, kEnvironment, {2, 0, 1, 2}},
        {"environment 3", &G::SetEnvironmentDetail, 3, {"SetBillboardDetail 2", "SetSkyDetail 0", "SetWaterReflection 1"}, kEnvironment, {3, 0, 2, 2}},
        {"environment 4", &G::SetEnvironmentDetail, 4, {}, kEnvironment, {}},
        {"environment -1", &G::SetEnvironmentDetail, -1, {}, kEnvironment, {}},
        {"environment takes the whole value", &G::SetEnvironmentDetail, 0x101, {}, kEnvironment, {}},
        {"shadow 0", &G::SetShadowDetail, 0, {"SetShadowDetail 2"}, kShadow, {0, 2}},
        {"shadow 1", &G::SetShadowDetail, 1, {"SetShadowDetail 1"}, kShadow, {1, 1}},
        {"shadow 2", &G::SetShadowDetail, 2, {"SetShadowDetail 0"}, kShadow, {2, 0}},
        {"shadow 3 is stored as 2", &G::SetShadowDetail, 3, {"SetShadowDetail 0"}, kShadow, {2, 0}},
        {"shadow 4", &G::SetShadowDetail, 4, {}, kShadow, {}},
        {"shadow -1", &G::SetShadowDetail, -1, {}, kShadow, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OptionsGame g;
        SetGraphicsSettings(g.game->m_data.m_settings, start);
        (g.game.get()->*c.setter)(c.preset);
        std::vector<int32_t> expected = start;
        // Overlays the group's expected values at its offset. A case with none expects the start
        // row untouched.
        std::copy(c.stored.begin(), c.stored.end(), expected.begin() + static_cast<std::ptrdiff_t>(c.group));
        EXPECT_EQ(g.engine.calls, c.sent);
        EXPECT_EQ(GraphicsSettings(g.game->m_data.m_settings), expected);
        EXPECT_TRUE(g.shell.calls.empty());
    }
}

TEST(OptionSetters, GraphicsPresetsSetEveryDetailOfTheirNumber) {
    struct Case {
        int32_t preset;
        Calls sent;
        std::vector<int32_t> stored;
    };
    // Each preset sends gamma 50 first, then the character, environment, shadow and view range
    // details of its own number, in that order. 0x103 acts as 3 through its low byte.
    const Case cases[] = {
        {0, {"SetGamma 0.500000", "SetCharacterDetail 2,30,2000", "SetBillboardDetail 0", "SetSkyDetail 2", "SetWaterReflection 0",
             "SetShadowDetail 2", "SetViewDistance 16000.000000"},
         {0, 2, 30, 2000, 0, 2, 0, 0, 0, 2, 50, 16000}},
        {1, {"SetGamma 0.500000", "SetCharacterDetail 2,50,3000", "SetBillboardDetail 1", "SetSkyDetail 1", "SetWaterReflection 0",
             "SetShadowDetail 1", "SetViewDistance 20000.000000"},
         {1, 2, 50, 3000, 1, 1, 0, 1, 1, 1, 50, 20000}},
        {2, {"SetGamma 0.500000", "SetCharacterDetail 1,60,4000", "SetBillboardDetail 2", "SetSkyDetail 0", "SetWaterReflection 1",
             "SetShadowDetail 0", "SetViewDistance 30000.000000"},
         {2, 1, 60, 4000, 2, 0, 1, 2, 2, 0, 50, 30000}},
        {0x103, {"SetGamma 0.500000", "SetCharacterDetail 1,70,5000", "SetBillboardDetail 2", "SetSkyDetail 0", "SetWaterReflection 1",
                 "SetShadowDetail 0", "SetViewDistance 40000.000000"},
         {3, 1, 70, 5000, 3, 0, 2, 2, 2, 0, 50, 40000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        OptionsGame g;
        g.game->SetGraphicsPreset(c.preset);
        EXPECT_EQ(g.engine.calls, c.sent);
        EXPECT_EQ(GraphicsSettings(g.game->m_data.m_settings), c.stored);
        EXPECT_TRUE(g.shell.calls.empty());
    }
    OptionsGame g;
    // 4 is out of range: no call and no change.
    g.game->SetGraphicsPreset(4);
    EXPECT_TRUE(g.engine.calls.empty());
    EXPECT_TRUE(g.shell.calls.empty());
    const std::vector<int32_t> before = GraphicsSettings(g.game->m_data.m_settings);
    // The defaults must change something on a new game and must equal preset 2 in both the stored
    // row and the engine calls.
    g.game->SetDefaultGraphics();
    EXPECT_NE(GraphicsSettings(g.game->m_data.m_settings), before);
    OptionsGame preset2;
    preset2.game->SetGraphicsPreset(2);
    EXPECT_EQ(GraphicsSettings(g.game->m_data.m_settings), GraphicsSettings(preset2.game->m_data.m_settings));
    EXPECT_EQ(g.engine.calls, preset2.engine.calls) << "the defaults are preset 2";
}

// Without the in-world side attached the setters still store their values.
TEST(OptionSetters, WithoutTheInWorldSideTheSettingsStillChange) {
    // Only the shell ports are attached here. The values are stored all the same, and the tooltip
    // delay is the one call that reaches the shell.
    CMVL_Game game;
    RecordingShellPorts shell;
    game.AttachShellPorts(&shell);
    game.SetRepeatMusic(1);
    game.SetGraphicsPreset(1);
    game.SetToolTipSpeed(300);
    game.SetDefaultEffectOptions();
    EXPECT_EQ(game.m_data.m_settings.RepeatMusic, 1);
    EXPECT_EQ(game.m_data.m_settings.PCDetailValue, 1);
    EXPECT_EQ(game.m_data.m_settings.ToolTipSpeed, 300);
    EXPECT_EQ(shell.calls, Calls{"SetTooltipDelay 300"});
}

TEST(OptionSetters, TickedFilterBoxesClearTheirBits) {
    struct Case { const char* what; void (CMVL_Game::*setter)(int32_t); int32_t flag; uint32_t before, after; };
    // Any non-zero flag, 5 included, means ticked and clears the bit, while zero sets it. The bits
    // are the masks 0x2, 0x4 and 0x8, and all others are kept, so 0xFF with bit 2 ticked gives
    // 0xFD.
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
        EXPECT_TRUE(g.shell.calls.empty());
    }
}

TEST(OptionSetters, EffectDefaultsClearTheThreeBitsAndKeepTheOthers) {
    OptionsGame g;
    g.game->m_data.m_own.characterFlags = 0xFFFFFFFFu;
    g.game->m_data.m_settings.ShowVFX = 0;
    g.game->SetShowMotionBlur(0);
    EXPECT_EQ(g.game->m_data.m_settings.ShowMotionBlur, 0);
    // Any non-zero value is stored as 1.
    g.game->SetShowMotionBlur(7);
    EXPECT_EQ(g.game->m_data.m_settings.ShowMotionBlur, 1);
    g.game->m_data.m_settings.ShowMotionBlur = 0;
    g.shell.calls.clear();
    // Clears 0x2, 0x4 and 0x8 from the flags, turning 0xFFFFFFFF into 0xFFFFFFF1. It sets ShowVFX
    // and ShowMotionBlur to 1 and makes no shell call.
    g.game->SetDefaultEffectOptions();
    EXPECT_EQ(g.game->m_data.m_own.characterFlags, 0xFFFFFFF1u);
    EXPECT_EQ(g.game->m_data.m_settings.ShowVFX, 1);
    EXPECT_EQ(g.game->m_data.m_settings.ShowMotionBlur, 1);
    EXPECT_TRUE(g.shell.calls.empty());
}

}  // namespace
