/*
 * Drives the game's UI handlers through its real main window, built by GameWindowRig. Each test
 * opens a window with a controller call, clicks a control by pointer events at its middle, and
 * then reads the controller's check boxes, shown objects and state. For the trade and key tests it
 * also reads the zone messages the servers got. Messages are counted with MessageCount before an
 * action, so that SentSince returns only what that action sent.
 */
#include "GameWindowRig.h"
#include "client/app/MVL_Game.h"
#include "client/app/ProgramEntry.h"
#include "Engine/core/EngineEvent.h"
#include "gui/GUIButton.h"
#include "gui/GUIProject.h"
#include "gui/GUITextBox.h"
#include "PeerSession.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/SdlWindow.h"
#include "platform/window/VirtualKeys.h"
#include "RunMarkers.h"
#include "tests/platform/window/WindowTestSupport.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace plat;

namespace {

using U = CMVL_UIEvent;

constexpr int kSubnet = 59;                  // 127.0.59.N: no other test binary uses it
constexpr uint16_t kTradeAgree = 0x700A;
constexpr uint16_t kDoAction = 0x801F;
constexpr uint32_t kTradeWindow = 136, kPartnerAgreeBox = 151, kOwnAgreeBox = 155;
constexpr uint32_t kChatEntry = 946;
constexpr uint32_t kHideInterfaceCommand = 1030;

class HandlersThroughWindow : public GameWindowRig {
protected:
    HandlersThroughWindow() : GameWindowRig(kSubnet) {}
};

// The own agree box ticks on the player's click and sends its new state; the partner's box, which the trade
// messages tick, does not change what is sent.
TEST_F(HandlersThroughWindow, TheOwnAgreeBoxTicksAndSendsItsState) {
    Ui().ShowTradeWindow(1, 0, 0);
    ASSERT_TRUE(Shown(kTradeWindow));
    // The partner's box is ticked directly and never clicked, so any later change to it could only
    // come from the own box's handler.
    Ui().SetCheckBox(kPartnerAgreeBox, 1);
    // The first pass ticks the box and the second unticks it, so both states of the sent flag are
    // checked.
    for (uint8_t expected : {1, 0}) {
        SCOPED_TRACE(expected);
        const size_t from = MessageCount();
        Click(kOwnAgreeBox);
        EXPECT_EQ(Checked(kOwnAgreeBox), expected);
        EXPECT_EQ(Checked(kPartnerAgreeBox), 1);
        const auto sent = SentSince(from);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, kTradeAgree);
        ASSERT_GE(sent[0].payload.size(), 5u);
        EXPECT_EQ(sent[0].payload[4], expected) << "the flag after the own id";
    }
}

// Every check box of the game windows, clicked by the pointer: a tab group keeps the clicked tab checked
// (and its page shown), a box of its own turns once per click.
TEST_F(HandlersThroughWindow, EveryCheckBoxTakesThePlayersClick) {
    struct Group {
        const char* what;
        std::function<void()> open;
        std::vector<uint32_t> boxes;
        bool tabs;                           // one checked at a time, kept by the controller
    };
    // Each entry yields a callable that opens the options window on one page. This lets the group
    // table reopen it before every click.
    const auto options = [this](int32_t page) { return [this, page] { Ui().ShowOptionsWindow(1, page, 0); }; };
    // The chat window is closed before the layout changes and shown again after it, and each
    // layout group lists its own tab ids.
    const auto chat = [this](int32_t layout) {
        return [this, layout] {
            Ui().ShowChatWindow(0, 0, 0);
            Ui().SetChatLayout(layout, 0);
            Ui().ShowChatWindow(1, 0, 1);
        };
    };
    const Group groups[] = {
        {"hotbar pages", [this] { Ui().ShowHotbar(1, 0, 0); }, {8, 9, 10, 11}, true},
        {"chat tabs of layout 0", chat(0), {74, 72, 73, 79, 81, 82}, true},
        {"chat tabs of layout 1", chat(1), {1041, 1043, 1042, 1044, 1045, 1046}, true},
        {"chat tabs of layout 2", chat(2), {1060, 1062, 1061, 1063, 1064, 1065}, true},
        {"inventory groups", [this] { Ui().OpenInventoryScreen(0); }, {336, 337, 338}, true},
        {"quest pages", [this] { Ui().OpenQuestScreen(); }, {625, 624, 631}, true},
        {"stash groups", [this] { Ui().ShowStashWindow(1, 0, 0); }, {133, 134, 135}, false},
        {"graphics options' own tab", options(0), {195}, true},
        {"sound options' own tab", options(1), {239}, true},
        {"interface options' own tab", options(2), {219}, true},
        {"chat options' own tab", options(3), {1123}, true},
        {"the tips' box", [this] { Ui().ShowTipWindow(1); }, {1179}, false},
    };
    for (const Group& g : groups) {
        SCOPED_TRACE(g.what);
        for (uint32_t box : g.boxes) {
            SCOPED_TRACE(box);
            // The group is opened again before each box, because a click can change which page or
            // tabs are shown.
            g.open();
            const int32_t before = Checked(box);
            Click(box);
            // A tab always ends checked. A box of its own flips: a box that was 0 goes to 1, and
            // one that was 1 goes to 0.
            EXPECT_EQ(Checked(box), g.tabs ? 1 : (before ? 0 : 1));
            // The stash boxes and the tips' box are not exclusive, so the other boxes of those
            // groups are left unchecked.
            if (!g.tabs) continue;
            for (uint32_t other : g.boxes) {
                if (other != box) {
                    EXPECT_EQ(Checked(other), 0) << other;
                }
            }
        }
    }
}

// A tab of another options page shows that page with its own tab checked.
TEST_F(HandlersThroughWindow, AnOptionsTabShowsItsPage) {
    const struct {
        uint32_t tab;
        int32_t page;
        uint32_t window, ownTab;
    } cases[] = {{194, 1, 233, 239}, {196, 2, 211, 219}, {210, 3, 1116, 1123}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        // Each case starts from page 0, so the click is what moves the page.
        Ui().ShowOptionsWindow(1, 0, 0);
        Click(c.tab);
        EXPECT_EQ(Ui().State().optionsPage, c.page);
        EXPECT_TRUE(Shown(c.window));
        EXPECT_EQ(Checked(c.ownTab), 1);
        // 189 is the window that the page-0 close (193) hides, so the first page has given way to
        // the clicked one.
        EXPECT_FALSE(Shown(189));
    }
}

// One control of each window group, and the click on empty space after it runs nothing.
TEST_F(HandlersThroughWindow, ARowRunsOnceAndAClickBesideItRunsNothing) {
    const struct {
        const char* what;
        std::function<void()> open;
        uint32_t control;
        std::function<bool()> ran;
        std::function<void()> undo;
    } cases[] = {
        {"item windows: the trade window's end", [this] { Ui().ShowTradeWindow(1, 0, 0); }, 140,
         [this] { return !Shown(kTradeWindow); }, [this] { Ui().ShowTradeWindow(1, 0, 0); }},
        {"social windows: the friend list's close", [this] { Ui().ShowFriendWindow(1, 0); }, 655,
         [this] { return !Shown(654); }, [this] { Ui().ShowFriendWindow(1, 0); }},
        {"options: the close", [this] { Ui().ShowOptionsWindow(1, 0, 0); }, 193, [this] { return !Shown(189); },
         [this] { Ui().ShowOptionsWindow(1, 0, 0); }},
        {"HUD: a chat tab", [this] { Ui().ShowChatWindow(1, 0, 1); }, 72,
         [this] { return Ui().State().chatChannel == 1; }, [this] { Ui().SelectChatChannel(0, 0); }},
        {"hotbar: a page", [this] { Ui().ShowHotbar(1, 0, 0); }, 10, [this] { return Ui().State().hotbarPage == 2; },
         [this] { Ui().ShowHotbar(1, 0, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        Click(c.control);
        EXPECT_TRUE(c.ran());
        // Undoing first means a true result after the empty click can only come from that click.
        c.undo();
        ASSERT_FALSE(c.ran());
        int x = 0, y = 0;
        // EmptyPlace scans from the bottom-right in 7-pixel steps for a point where HitTest finds
        // nothing.
        EmptyPlace(x, y);
        ClickAt(x, y);
        EXPECT_FALSE(c.ran()) << "the click beside the window repeated the control";
    }
}

// With the game's hide flag on the GUI is not drawn and takes neither clicks nor keys; the world keys work.
TEST_F(HandlersThroughWindow, AHiddenInterfaceTakesNoInputAndTheWorldKeysStillWork) {
    Ui().ShowOptionsWindow(1, 0, 0);
    // Focusing the chat entry gives the typed character a place to land, if the hidden GUI took
    // keys.
    Ui().SetFocus(kChatEntry);
    Command(kHideInterfaceCommand, 1);
    Click(193);
    EXPECT_TRUE(Shown(189)) << "the options' close did not run";
    PostMessageA(window, WM_CHAR, 'q', 1);
    Frames(1);
    auto* entry = dynamic_cast<CGUITextBox*>(Ui().FindObject(kChatEntry));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->GetText(), u"") << "the focused entry box took no character";

    // The sit key's single action is expected from this own state.
    game->m_data.m_own.record.state = 0;
    const size_t from = MessageCount();
    PostMessageA(window, WM_KEYDOWN, 'Z', 1);
    // In the key-up lParam, bit 31 marks the release and bit 30 a key that was down, with a repeat
    // count of 1.
    PostMessageA(window, WM_KEYUP, 'Z', static_cast<LPARAM>(0xC0000001u));
    Frames(2);
    const auto sent = SentSince(from);
    ASSERT_EQ(sent.size(), 1u) << "the sit key";
    EXPECT_EQ(sent[0].id, kDoAction);

    // With the flag off, the same close click must now hide the options window.
    Command(kHideInterfaceCommand, 0);
    Click(193);
    EXPECT_FALSE(Shown(189)) << "shown again, the interface takes the click";
}

} // namespace
