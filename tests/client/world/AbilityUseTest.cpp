// Powers and skills as the player uses them on the datagen game project, the game wired as the program wires
// it (its own UI controller, ports and in-world side): the number keys posted to its main window, clicks on
// the action bar and the chain-power grid, the chain list through the dispatcher; the clock driven.
#include "ActionBarRig.h"

#include "client/app/ProgramEntry.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/WinMessages.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

namespace {

using U = CMVL_UIEvent;
using Sent = std::vector<std::string>;

constexpr uint16_t kChainList = 0xD024;
using namespace barsample;

// The own character's activation of a power on itself at the driven tick.
const std::string kBoltOnSelf = "ACTIVATE_POWER FIRST=0 POWER=7 SECOND=0 TARGET=268435489 TICK=4096 X=0 Y=0 Z=0";
const std::string kWardOnSelf = "ACTIVATE_POWER FIRST=0 POWER=21 SECOND=0 TARGET=268435489 TICK=4096 X=0 Y=0 Z=0";

// The chain-power list: the unlocked cells, then ten chains of five 16-bit power ids.
std::vector<uint8_t> ChainList(uint8_t unlocked, const std::vector<std::vector<uint16_t>>& chains) {
    std::vector<uint8_t> body(102, 0);
    body[0] = unlocked;
    for (size_t c = 0; c < chains.size(); ++c)
        for (size_t j = 0; j < chains[c].size(); ++j) {
            body[2 + 10 * c + 2 * j] = static_cast<uint8_t>(chains[c][j]);
            body[3 + 10 * c + 2 * j] = static_cast<uint8_t>(chains[c][j] >> 8);
        }
    return body;
}

struct AbilityUse : testing::Test {
    AbilityUse() {
        rig.game->AttachUIController();
        rig.OwnStance(1);
        rig.Ui().ShowHotbar(1, 0, 0);
        FillFirstSlots(rig.game->m_data.m_own.hotbar);
    }
    std::u16string Tooltip(uint32_t id) {
        CGUIIconSlot* slot = rig.Slot(id);
        return slot ? slot->GetTooltipText() : u"(no slot)";
    }

    plat::DrivenClock clock{0x1000};
    BarRig rig{{{2104, u"Cell full"}, {2125, u"No stance"}}, kItems};
};

// The main window of the running game: keys posted to it pass the pump, the window procedure and the engine's
// input listener.
struct NumberKeys : AbilityUse {
    void SetUp() override {
        g_application = rig.game.get();
        window = rig.game->CreateMainWindow(MainWndProc);
        ASSERT_NE(window, nullptr);
        rig.game->m_running = true;
        rig.game->m_worldReady = true;
        Pump();
        rig.Sent();
    }
    void TearDown() override {
        g_application = nullptr;
        plat::DestroyWindow(window);
        plat::UnregisterClassA(kMainWindowClass);
        Pump();
    }
    void Pump() {
        plat::MSG message;
        for (int i = 0; i < 1000 && plat::PeekMessageA(&message, nullptr, 0, 0, plat::PM_REMOVE); ++i) {
            plat::TranslateMessage(&message);
            plat::DispatchMessageA(&message);
        }
    }
    void Keystroke(int32_t key) {
        plat::PostMessageA(window, plat::WM_KEYDOWN, static_cast<plat::WPARAM>(key), 1);
        plat::PostMessageA(window, plat::WM_KEYUP, static_cast<plat::WPARAM>(key), static_cast<plat::LPARAM>(0xC0000001u));
        Pump();
    }

    plat::HWND window = nullptr;
};

} // namespace

TEST_F(NumberKeys, UseThePowerSkillChainAndItemOfTheirSlot) {
    const struct {
        const char* what;
        int32_t key;
        Sent sent;
    } cases[] = {
        {"1: a power", '1', {kBoltOnSelf}},
        {"2: a skill", '2', {"SKILL_SPRINT"}},
        {"3: a chain power", '3', {"REQ_ACTIVATE_CHAIN_POWER ID=2 TARGET=268435489"}},
        {"4: an item", '4', {"REQ_ACTIVATE_ITEM ITEM=131077 LOC=31 TARGET=268435489"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Keystroke(c.key);
        EXPECT_EQ(rig.Sent(), c.sent);
    }
}

TEST_F(AbilityUse, BarSlotsCarryTheDetailedTooltipOfWhatTheyHold) {
    rig.Event(8, U::kEvClick);                      // page 1 of the bar: redrawn
    EXPECT_EQ(Tooltip(24), u"Bolt\\nA bolt of light\\n");
    EXPECT_EQ(Tooltip(25), u"Sprint\\nRun fast\\n");
    EXPECT_EQ(Tooltip(26), u"") << "a chain power has none";
    EXPECT_EQ(Tooltip(27), u"Potion\\nHeals\\n");
    EXPECT_EQ(Tooltip(28), u"") << "an empty slot";
}

TEST_F(AbilityUse, ARightClickOnAChainCellUsesItsPowerWithinTheUnlockedCellsOrTheChain) {
    rig.Ui().ShowChainPowerWindow(1, 0);
    rig.Receive(kChainList, ChainList(2, {{kPower, kWard}, {kWard, kPower, kWard}}));
    rig.game->RefreshChainPowerBar();
    rig.Sent();
    const struct {
        const char* what;
        uint32_t cell;
        Sent sent;
    } cases[] = {
        {"chain 1, cell 1", 959, {kBoltOnSelf}},
        {"chain 1, cell 2", 961, {kWardOnSelf}},
        {"chain 1, cell 3: locked and past its powers", 963, {}},
        {"chain 2, cell 3: locked but within its powers", 976, {kWardOnSelf}},
        {"chain 3, cell 1: unlocked and empty", 985, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rig.Event(c.cell, U::kEvRightClick);
        EXPECT_EQ(rig.Sent(), c.sent);
    }
}

TEST_F(AbilityUse, ChainCellsCarryTheirPowersTooltip) {
    rig.Ui().ShowChainPowerWindow(1, 0);
    rig.Receive(kChainList, ChainList(3, {{kPower, 88}}));
    rig.Event(954, U::kEvClick);                    // scrolled down and back: the grid redrawn
    rig.Event(953, U::kEvClick);
    EXPECT_EQ(Tooltip(959), u"Bolt\\nA bolt of light\\n");
    EXPECT_EQ(Tooltip(961), u"") << "a power the table does not know shows no icon and no tooltip";
    EXPECT_EQ(Tooltip(965), u"") << "locked";
}

TEST_F(AbilityUse, AChainHeadPickedShowsTheHeldIcon) {
    rig.Ui().ShowChainPowerWindow(1, 0);
    rig.Receive(kChainList, ChainList(3, {{kPower}, {kWard}}));
    rig.Event(970, U::kEvClick);
    CGUIIconSlot* held = rig.Ui().GetDraggedIcon();
    ASSERT_NE(held, nullptr);
    EXPECT_TRUE(held->IsShown());
    EXPECT_EQ(held->GetIcon(), rig.game->m_iconTable.GetGroup(102 - 1)) << "chain 2's icon on the held item";
    EXPECT_EQ(rig.game->m_control.cursorMode, 4);
    rig.Event(970, U::kEvClick);
    EXPECT_FALSE(held->IsShown()) << "dropped again";
    EXPECT_EQ(rig.game->m_control.cursorMode, 0);
}
