/*
 * Tests the game UI controller through its toggle, show, reset and port calls, checking which
 * objects end up shown and enabled, the controller's state fields, and the ordered record that
 * mixes the host's calls with the request traces the game writes to the console. The fixture wires
 * host, console, game and world port once per test, then drains the record so each test starts
 * from an empty one. Most tests walk a table of rows under SCOPED_TRACE. Rows run in order, and
 * many of them depend on windows and state left by the rows before.
 */
#include "client/frontend/UIEvent.h"

#include "client/app/MVL_Data.h"
#include "Engine/core/Console.h"
#include "gui/GUIButton.h"
#include "gui/GUIGauge.h"
#include "gui/GUIIconSlot.h"
#include "gui/GUIRangeBar.h"
#include "gui/GUIScrollTextBox.h"
#include "gui/GUITextBox.h"
#include "RecordingUIHost.h"
#include "tests/client/protocol/RecordingPorts.h"
#include "TextTableFixture.h"
#include "tools/datagen/LocalizedTableWriter.h"
#include "UIEventFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// The controller on the game project as the game's UI port, with the requests the game sends traced on its
// console and recorded by the host in order with the host's own calls.
class UIEventStatesTest : public UIEventTest {
protected:
    // The host gets the console and game before it attaches to the controller, and log level 1
    // makes the game trace each sent request on the console, where the host records it in order
    // with its own calls.
    void SetUp() override {
        UIEventTest::SetUp();
        m_host.console = &m_console;
        m_host.game = &m_game;
        m_host.AttachTo(m_ui);
        m_game.AttachLogs(&m_console, nullptr);
        m_game.AttachPorts(&m_ui);
        m_game.AttachWorldPort(&m_world);
        m_game.SetSendLogLevel(1);
        m_game.m_data.m_own.record.flags |= 0x8000;   // the war diary request traces itself only with this flag
        // The story quest request reads this, so the quest row expects INDEX=7.
        m_world.lastStoryQuest = 7;
        // Drops whatever the wiring recorded, so each test compares only the calls it causes.
        m_host.Take();
    }
    CGUIObject& Obj(uint32_t id) { return Object<CGUIObject>(id); }
    // A window counts as open only when it is both shown and enabled; a shown but disabled object
    // counts as closed.
    bool Open(uint32_t id) { return Obj(id).IsShown() && Obj(id).IsEnabled(); }
    // The controller's per-window state, indexed by the window enum; tests treat nonzero as open.
    int32_t Flag(MVL_UIWindow w) { return m_ui.State().windows[static_cast<size_t>(w)]; }
    // Scroll text boxes hold their text in an inner text box, so the id is tried as one first and
    // otherwise read as a plain text box.
    std::u16string Text(uint32_t id) {
        if (auto* list = dynamic_cast<CGUIScrollTextBox*>(m_project.GetRoot()->FindById(id)))
            return list->GetTextBox().GetText();
        return Object<CGUITextBox>(id).GetText();
    }
    // The saved open flags in client data; the reset test writes six of them in the order
    // mini-map, message, chat, stub, hotbar, connection.
    uint32_t* OpenFlags() { return m_game.m_data.m_windowLayout.openFlags; }
    // The slot is one-based, so the record sits at slot minus one in row 1 of the positions; e.g.
    // the chat slot 3 is record 2.
    MVL_WindowPosition& Record(uint32_t window) {
        return m_game.m_data.m_windowLayout.positions[1][CMVL_Data::GetWindowLayoutSlot(window) - 1];
    }

    // Receives the game's request traces, which the host records.
    CZPH_Console m_console;
    RecordingUIHost m_host;
    // World port given to the game; supplies the last story quest.
    RecordingPorts m_world;
};

} // namespace

// Each row runs one operation and then checks uiState, the cleared wheel scroll, the windows that
// must be open or closed, and the exact calls. Rows rely on what earlier rows left open.
TEST_F(UIEventStatesTest, TogglesWithTheirRequestsInOrder) {
    using U = CMVL_UIEvent;
    // With the stored inventory group 1, opening sends FLAG=1 GROUP=1 and closing sends FLAG=0
    // GROUP=0; GETALL stays 1 in both.
    const std::string inventoryOpen = "CLIENT:: Sent open/close inventory, FLAG=1 GROUP=1 GETALL=1";
    const std::string inventoryClose = "CLIENT:: Sent open/close inventory, FLAG=0 GROUP=0 GETALL=1";
    const std::string partyList = "CLIENT:: Sent request for party list";
    // state is the expected uiState after op; calls is the expected record, host calls and request
    // traces together.
    const struct {
        const char* what;
        std::function<void(U&)> op;
        uint32_t state;
        std::vector<uint32_t> open, closed;
        Calls calls;
    } rows[] = {
        {"character opens", [](U& u) { u.ToggleCharacterScreen(); }, 0x2001, {249}, {},
         {"CloseMerchant", "CLIENT:: Sent request for my char attributes", "RefreshCharacterWindow"}},
        {"character closes", [](U& u) { u.ToggleCharacterScreen(); }, 0x2000, {}, {249}, {"CloseMerchant"}},
        {"inventory opens on tab 2 with the stored group 1", [](U& u) { u.ToggleInventoryScreen(2); }, 0x2002, {286, 338},
         {}, {"CloseMerchant", "RefreshInventoryWindow", inventoryOpen}},
        {"inventory closes", [](U& u) { u.ToggleInventoryScreen(2); }, 0x2000, {}, {286}, {"CloseMerchant", inventoryClose}},
        {"inventory opened beside a trade, a merchant or a container: filled", [](U& u) { u.OpenInventoryScreen(2); },
         0x2002, {286, 338}, {}, {"RefreshInventoryWindow"}},
        {"inventory opened again while shown: filled again", [](U& u) { u.OpenInventoryScreen(2); }, 0x2002, {286, 338},
         {}, {"RefreshInventoryWindow"}},
        {"inventory closes after", [](U& u) { u.ToggleInventoryScreen(2); }, 0x2000, {}, {286}, {"CloseMerchant", inventoryClose}},
        {"skills", [](U& u) { u.ToggleSkillScreen(); }, 0x2003, {428}, {},
         {"CloseMerchant", "CLIENT:: Sent request for skill list, INDEX=0", "SetListPage 0,0", "RefreshSkillList"}},
        {"stances over the skills", [](U& u) { u.ToggleStanceScreen(); }, 0x2004, {381}, {428},
         {"CloseMerchant", "CLIENT:: Sent request for stance list, INDEX=0", "SetListPage 1,0", "RefreshStanceList"}},
        {"powers", [](U& u) { u.TogglePowerScreen(); }, 0x2005, {475}, {381},
         {"CloseMerchant", "CLIENT:: Sent request for power list, INDEX=0", "SetListPage 2,0", "RefreshPowerList"}},
        {"powers close", [](U& u) { u.TogglePowerScreen(); }, 0x2000, {}, {475}, {"CloseMerchant"}},
        {"small party window", [](U& u) { u.TogglePartyScreen(0); }, 0x2000, {1188}, {}, {partyList, "RefreshPartyWindow"}},
        {"party screen replaces the small window", [](U& u) { u.TogglePartyScreen(1); }, 0x2015, {522}, {1188},
         {"CloseMerchant", partyList, "RefreshPartyWindow"}},
        {"small window replaces the party screen", [](U& u) { u.TogglePartyScreen(0); }, 0x2000, {1188}, {522},
         {partyList, "RefreshPartyWindow"}},
        {"small window open: closed, nothing asked", [](U& u) { u.TogglePartyScreen(0); }, 0x2000, {}, {1188}, {}},
        {"party screen closes", [](U& u) {
             // The small window was closed by the row before, so the first toggle opens the party
             // screen with its request and the second closes it, adding only another
             // CloseMerchant.
             u.TogglePartyScreen(1);
             u.TogglePartyScreen(1);
         }, 0x2000, {}, {522}, {"CloseMerchant", partyList, "RefreshPartyWindow", "CloseMerchant"}},
        {"story quests", [](U& u) { u.ToggleQuestScreen(); }, 0x201A, {618}, {},
         {"RefreshJournalWindow", "CLIENT:: Sent request for story quest, INDEX=7"}},
        {"quests close", [](U& u) { u.ToggleQuestScreen(); }, 0x2000, {}, {618}, {}},
        {"quest journal", [](U& u) {
             // Page 1 of the quest window sends the journal request instead of the story quest
             // request.
             u.State().questPage = 1;
             u.ToggleQuestScreen();
         }, 0x201A, {618}, {}, {"RefreshJournalWindow", "CLIENT:: Sent request for quest journal"}},
        {"war diary", [](U& u) {
             // The first toggle closes the journal left open by the row before, recording nothing,
             // and the second reopens it on page 2, whose request traces only because SetUp set
             // flag 0x8000.
             u.ToggleQuestScreen();
             u.State().questPage = 2;
             u.ToggleQuestScreen();
         }, 0x201A, {618}, {}, {"RefreshJournalWindow", "CLIENT:: Sending request war war dairy"}},
        {"options on the interface page", [](U& u) {
             // Page 2 shows only the interface page 211; the other option pages 189, 233 and 1116
             // stay closed.
             u.State().optionsPage = 2;
             u.ToggleOptionsWindow();
         }, 0x201A, {211}, {189, 233, 1116}, {"ShowInterfaceOptions"}},
        {"options close", [](U& u) { u.ToggleOptionsWindow(); }, 0x201A, {}, {211}, {}},
        {"side pockets wait for the trade", [](U& u) {
             // While the trade window's flag is set the toggle opens nothing and records nothing;
             // the flag is cleared again so the next row can open the pockets.
             u.State().windows[kWinTrade136] = 1;
             u.ToggleSidePocketWindow();
             u.State().windows[kWinTrade136] = 0;
         }, 0x201A, {}, {176}, {}},
        {"side pockets", [](U& u) { u.ToggleSidePocketWindow(); }, 0x201A, {176}, {},
         {"CLIENT:: Sent request for side pockets", "RefreshSidePockets"}},
        {"side pockets close", [](U& u) { u.ToggleSidePocketWindow(); }, 0x201A, {}, {176}, {}},
        {"nothing under a hidden interface", [](U& u) {
             // With the interface hidden none of these toggles changes uiState, opens a window or
             // records a call.
             u.State().interfaceHidden = 1;
             u.ToggleCharacterScreen();
             u.ToggleInventoryScreen(0);
             u.TogglePartyScreen(0);
             u.ToggleOptionsWindow();
             u.State().interfaceHidden = 0;
         }, 0x201A, {}, {249, 286, 1188, 211}, {}},
    };
    // Starts the rows from a reset UI and drops the reset's own calls.
    m_ui.ResetGameUI();
    m_host.Take();
    // Read by the inventory open row for GROUP=1 and seen at the end as box 338 checked.
    m_ui.State().inventoryGroup = 1;
    // Preset so the final check can tell that closing the options window wrote its new place over
    // {21, 22}.
    m_game.m_data.m_windowLayout.positions[1][11] = {21, 22};   // the options pages' record
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Only the options close row matches, since it opens nothing, expects 0x201A and runs
        // while the options flag is still set; the window is moved first so its saved place can be
        // checked after the loop.
        if (r.open.empty() && r.state == 0x201A && Flag(kWinOptions)) Obj(211).MoveTo(55, 66);
        // Set before every row, even rows that do nothing, so each row shows the operation cleared
        // it.
        m_ui.State().wheelScroll = 1;
        r.op(m_ui);
        EXPECT_EQ(m_ui.State().uiState, r.state);
        EXPECT_EQ(m_ui.State().wheelScroll, 0);
        for (uint32_t id : r.open) EXPECT_TRUE(Open(id)) << id;
        for (uint32_t id : r.closed) EXPECT_FALSE(Open(id)) << id;
        // Take returns and empties the record, so each row sees only its own calls.
        EXPECT_EQ(m_host.Take(), r.calls);
    }
    EXPECT_EQ(Object<CGUICheckBox>(338).IsChecked(), 1);
    EXPECT_EQ(Record(211).x, 55);   // the options window closed by its toggle keeps its place
}

TEST_F(UIEventStatesTest, ResetGameUIFromAHiddenInterfaceAndSavedStates) {
    // What the last world left: a hidden interface, open windows, a highlight, the small party window moved.
    m_ui.ShowMiniMapWindow(1);
    // Writes six saved flags that the reset must read but leave unchanged.
    uint32_t* saved = OpenFlags();
    const uint32_t states[] = {0, 1, 1, 1, 1, 0};   // mini-map, message, chat, stub, hotbar, connection
    std::copy(std::begin(states), std::end(states), saved);
    // The reset reads these: chat layout 1 shows window 1036, channel 3 checks box 1044, and
    // hotbar page 2 checks box 10.
    m_ui.State().chatLayout = 1;
    m_ui.State().chatChannel = 3;
    m_ui.State().hotbarPage = 2;
    m_ui.ShowPartyWindow(1, 0, -1);
    // Moved so the reset can be seen saving the small party window's place as it closes it.
    Obj(1188).MoveTo(70, 80);
    m_ui.ShowLootWindow(1, 0);
    m_ui.ShowTradeWindow(1, 0, 0);
    m_ui.ShowOptionsWindow(1, 0, 0);
    // A highlight, an outline and a gauge value that the reset must clear.
    m_ui.HighlightObject(24, 1, 0, 0);
    Object<CGUIIconSlot>(24).ShowOutline();
    Object<CGUIGauge>(56).SetMax(50);
    Object<CGUIGauge>(56).SetValue(30);
    // Hidden last, so the reset must also bring the interface back.
    m_ui.ToggleInterface(0);
    ASSERT_EQ(m_ui.State().interfaceHidden, 1);
    // Set to skills to show the reset returns uiState to the world state.
    m_ui.State().uiState = CMVL_UIEvent::kStateSkills;
    m_host.Take();

    m_ui.ResetGameUI();
    EXPECT_EQ(m_ui.State().uiState, CMVL_UIEvent::kStateWorld);
    EXPECT_EQ(m_ui.State().interfaceHidden, 0);
    EXPECT_EQ(m_ui.GetHighlightCount(), 0);
    EXPECT_EQ(m_host.Take(), Calls{"ClearNpcMessageFlag"});
    EXPECT_EQ(Record(1188).x, 70);   // the small party window saved on its way out

    // kWinCount marks rows that have no window flag to check.
    const struct {
        const char* what;
        uint32_t window;
        bool open;
        MVL_UIWindow flag;
    } windows[] = {
        {"restore button", 63, false, kWinCount},      {"message window", 66, true, kWinSystemMessage66},
        {"chat of layout 1", 1036, true, kWinChat},      {"chat of layout 0", 71, false, kWinCount},
        {"chat of layout 2", 1055, false, kWinCount},    {"mini-map", 34, false, kWinMiniMap34},
        {"hotbar", 6, true, kWinHotbar6},                {"connection indicator", 0, false, kWinConnection0},
        {"loot", 163, false, kWinLoot163},               {"trade", 136, false, kWinTrade136},
        {"options", 189, false, kWinOptions},            {"small party", 1188, false, kWinSmallParty1188},
        {"skill page", 428, false, kWinCount},           {"information", 665, false, kWinInformation665},
        {"web scroll bar", 1034, true, kWinCount},       {"692", 692, false, kWinCount},
    };
    // Windows with a flag must agree with it: message, chat and hotbar open from their saved
    // flags, while loot, trade, options and small party close although they were open before.
    for (const auto& w : windows) {
        SCOPED_TRACE(w.what);
        EXPECT_EQ(Open(w.window), w.open);
        if (w.flag != kWinCount) {
            EXPECT_EQ(Flag(w.flag) != 0, w.open);
        }
    }
    // The stub has no window, so only its flag follows saved flag 3, which is 1.
    EXPECT_EQ(Flag(kWinSavedStub), 1);
    EXPECT_EQ(std::vector<uint32_t>(saved, saved + 6), std::vector<uint32_t>(std::begin(states), std::end(states)));
    EXPECT_EQ(Object<CGUICheckBox>(1044).IsChecked(), 1);   // channel 3 of layout 1, selected without a request
    EXPECT_EQ(Object<CGUICheckBox>(1041).IsChecked(), 0);
    EXPECT_EQ(Object<CGUICheckBox>(10).IsChecked(), 1);     // hotbar page 2

    EXPECT_FALSE(Object<CGUIIconSlot>(24).IsOutlineShown());
    // The encoding packs min, max and value into one number, valid while max and value stay below
    // 1000: 100000 is 0 * 1000000 + 100 * 1000 + 0, so each gauge must read min 0, max 100, value
    // 0.
    for (uint32_t id : datagen::kGameUIResetGauges) {
        const auto& gauge = Object<CGUIGauge>(id);
        EXPECT_EQ(gauge.GetMin() * 1000000 + gauge.GetMax() * 1000 + gauge.GetValue(), 100000) << id;
    }
    // The range bars' min, max and position the reset must leave.
    const struct {
        uint32_t id;
        int32_t min, max, pos;
    } sliders[] = {{243, 0, 100, 100}, {198, 0, 100, 50}, {203, 0, 2, 2}, {231, 0, 1000, 250}, {232, 1, 4, 2},
                   {230, 1, 20, 10}};
    for (const auto& s : sliders) {
        const auto& bar = Object<CGUIRangeBar>(s.id);
        EXPECT_EQ(std::vector<int32_t>({bar.GetMin(), bar.GetMax(), bar.GetPos()}), std::vector<int32_t>({s.min, s.max, s.pos}))
            << s.id;
    }
    // After the reset the root's first child is the object with event id 805.
    EXPECT_EQ(m_project.GetRoot()->GetChildList().Head()->object->GetEventId(), 805u);
    EXPECT_TRUE(Obj(692).IsSeeThrough());
}

TEST_F(UIEventStatesTest, InterfaceHiddenAndShownAgain) {
    // The message window is opened and bar 1033 hidden before hiding, to see what survives the
    // hide and the show.
    m_ui.State().uiState = CMVL_UIEvent::kStateWorld;
    m_ui.ShowMessageWindow(1, 0, 0);
    Object<CGUIRangeBar>(1033).Show(0);
    m_ui.State().wheelScroll = 1;
    // Argument 1 here hides the interface without recording anything and clears the wheel scroll.
    m_ui.ToggleInterface(1);
    EXPECT_EQ(m_ui.State().interfaceHidden, 1);
    EXPECT_EQ(m_ui.State().wheelScroll, 0);
    EXPECT_TRUE(Open(63));
    int32_t shown = 0;
    m_project.GetRoot()->GetChildList().ForEach([&](CGUIObject* child) { shown += child->IsShown(); });
    EXPECT_EQ(shown, 3);   // the restore button and two of the web panels' scroll bars, which keep their state
    EXPECT_FALSE(Object<CGUIRangeBar>(1033).IsShown());
    EXPECT_TRUE(m_host.Take().empty());

    // While hidden these calls are ignored: the message flag stays 1 and uiState stays world.
    m_ui.ShowMessageWindow(0, 0, 0);   // nothing changes while hidden
    m_ui.OpenCharacterScreen();
    EXPECT_EQ(Flag(kWinSystemMessage66), 1);
    EXPECT_EQ(m_ui.State().uiState, CMVL_UIEvent::kStateWorld);

    // Shown again with argument 1: the UI is reset and the refresh calls below are recorded, bar
    // 1033 stays hidden and the message window comes back.
    m_ui.ToggleInterface(1);
    EXPECT_EQ(m_ui.State().interfaceHidden, 0);
    EXPECT_FALSE(Open(63));
    EXPECT_FALSE(Object<CGUIRangeBar>(1033).IsShown());
    EXPECT_TRUE(Open(66));
    EXPECT_FALSE(Open(249));   // the reset closed what the walk showed
    EXPECT_EQ(m_host.Take(), (Calls{"ClearNpcMessageFlag", "RefreshActionBar", "RefreshEffectIcons", "UpdateHUDGauges 0",
                                    "RefreshTellTargetLabel 0", "RefreshTargetWindow 0"}));

    // With argument 0 the interface hides and shows again without reset or refresh, so nothing is
    // recorded and window 249 shows.
    m_ui.ToggleInterface(0);
    m_ui.ToggleInterface(0);   // shown again without the refresh: every window shows
    EXPECT_TRUE(Open(249));
    EXPECT_TRUE(m_host.Take().empty());
}

// Each row hides the window, tries to show it under a hidden interface, then shows and hides it
// normally, checking the window, its flag, its saved open flag and the recorded calls.
TEST_F(UIEventStatesTest, WindowsWithSavedOpenStates) {
    using U = CMVL_UIEvent;
    const struct {
        const char* what;
        std::function<void(U&, int32_t show)> op;
        uint32_t window;
        int32_t saved;   // index into the client data's open flags
        MVL_UIWindow flag;
        // Whether showing moves the window to the tail of the root's child list.
        bool front;
        Calls onShow, onHide;
    } rows[] = {
        {"message window", [](U& u, int32_t s) { u.ShowMessageWindow(s, 1, 1); }, 66, 1, kWinSystemMessage66, true, {}, {}},
        {"chat window", [](U& u, int32_t s) { u.ShowChatWindow(s, 1, 0); }, 71, 2, kWinChat, false, {}, {}},
        {"mini-map", [](U& u, int32_t s) { u.ShowMiniMapWindow(s); }, 34, 0, kWinMiniMap34, false, {}, {}},
        {"hotbar", [](U& u, int32_t s) { u.ShowHotbar(s, 1, 1); }, 6, 4, kWinHotbar6, false, {}, {}},
        {"connection indicator with refresh", [](U& u, int32_t s) { u.ShowPingIndicator(s, 1); }, 0, 5, kWinConnection0,
         false, {"UpdatePingIndicator"}, {}},
        {"information window", [](U& u, int32_t s) { u.ShowInfoWindow(s, 1, 1); }, 665, -1, kWinInformation665, true, {},
         {"ClearNpcMessageFlag"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        // Seeded with 7 so the hidden-interface call is seen leaving it alone and a real show is
        // seen writing exactly 1.
        if (r.saved >= 0) OpenFlags()[r.saved] = 7;
        Obj(r.window).Show(0);
        m_ui.State().interfaceHidden = 1;
        r.op(m_ui, 1);
        EXPECT_FALSE(Open(r.window));
        if (r.saved >= 0) {
            EXPECT_EQ(OpenFlags()[r.saved], 7u);
        }
        m_ui.State().interfaceHidden = 0;

        // Moves the window out of the front first, so the tail check tells whether showing brought
        // it back.
        m_ui.SetWindowOrder(r.window, 2);
        r.op(m_ui, 1);
        EXPECT_TRUE(Open(r.window));
        EXPECT_EQ(Flag(r.flag), 1);
        if (r.saved >= 0) {
            EXPECT_EQ(OpenFlags()[r.saved], 1u);
        }
        EXPECT_EQ(m_project.GetRoot()->GetChildList().Tail()->object->GetEventId() == r.window, r.front);
        EXPECT_EQ(m_host.Take(), r.onShow);

        r.op(m_ui, 0);
        EXPECT_FALSE(Open(r.window));
        EXPECT_EQ(Flag(r.flag), 0);
        if (r.saved >= 0) {
            EXPECT_EQ(OpenFlags()[r.saved], 0u);
        }
        EXPECT_EQ(m_host.Take(), r.onHide);
    }

    // The saved stub window has no window: its state alone is kept, not under a hidden interface.
    const struct {
        int32_t hidden, show;
        uint32_t state;
    } stubs[] = {{0, 1, 1}, {1, 0, 1}, {0, 0, 0}, {0, 5, 1}};
    // The rows trace: show 1 stores 1; hidden with show 0 keeps 1; show 0 stores 0; show 5 counts
    // as nonzero and stores 1.
    for (const auto& s : stubs) {
        m_ui.State().interfaceHidden = s.hidden;
        m_ui.ShowStubSavedWindow(s.show, 1);
        EXPECT_EQ(Flag(kWinSavedStub) != 0, s.state != 0) << s.show;
        EXPECT_EQ(OpenFlags()[3], s.state) << s.show;
    }
    m_ui.State().interfaceHidden = 0;

    // The chat window on its channel, the hotbar on its page held to 0-3.
    m_ui.State().chatChannel = 5;
    // Channel 5 checks exactly one of boxes 82 and 74, and opening the chat sends no filter
    // request.
    m_ui.ShowChatWindow(1, 0, 0);
    EXPECT_EQ(Object<CGUICheckBox>(82).IsChecked() + Object<CGUICheckBox>(74).IsChecked(), 1);
    EXPECT_TRUE(m_host.Take().empty());   // no filter request
    // Page 5 is held to 3 and checks box 11; page -1 is held to 0 and checks box 8.
    for (int32_t page : {5, -1}) {
        m_ui.ShowHotbar(1, page, 0);
        EXPECT_EQ(m_ui.State().hotbarPage, page < 0 ? 0 : 3);
        EXPECT_EQ(Object<CGUICheckBox>(page < 0 ? 8 : 11).IsChecked(), 1);
    }
    // The boxes of the message and information windows are emptied on closing.
    for (uint32_t window : {66u, 665u}) {
        // Box 68 belongs to the message window and 670 to the information window.
        const uint32_t box = window == 66 ? 68 : 670;
        window == 66 ? m_ui.ShowMessageWindow(1, 0, 0) : m_ui.ShowInfoWindow(1, 0, 0);
        m_ui.SetObjectText(box, 1, u"line", 4, CMVL_UIEvent::kKeepColour, 0, 0, 0);
        window == 66 ? m_ui.ShowMessageWindow(0, 0, 0) : m_ui.ShowInfoWindow(0, 0, 0);
        EXPECT_EQ(Text(box), u"") << box;
    }
}

// String 600 is too long for title box 799 and gets cut; 601 fits. Only a cut title gets the whole
// title as its tooltip, and only while tooltips are enabled.
TEST_F(UIEventStatesTest, FilterWindowTitleAndCode) {
    FixtureTables tables;
    ASSERT_TRUE(tables.Load(datagen::TextTableFileBytes({datagen::kStringTableFormat, {0},
                                                          {{600, {u"A filter title far too long for its box"}},
                                                           {601, {u"Short"}}}}),
                            datagen::TextTableFileBytes({datagen::kTipTableFormat, {0}, {}})));
    m_game.m_textTable.SetStringTable(&tables);
    const struct {
        const char* what;
        uint32_t title;
        int32_t tooltips;
        std::u16string tooltip;
    } cases[] = {
        {"cut title with tooltips", 600, 1, u"A filter title far too long for its box"},
        {"cut title without tooltips", 600, 0, u""},
        {"title that fits", 601, 1, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_ui.SetTooltipsEnabled(c.tooltips);
        m_ui.ShowFilterWindow(1, 0, c.title, 9, 0);
        EXPECT_TRUE(Open(775));
        EXPECT_EQ(m_ui.State().filterTab, 9);
        const std::u16string shown = Text(799);
        const std::u16string whole = c.title == 600 ? u"A filter title far too long for its box" : u"Short";
        // Whatever was cut, the shown text must be a leading part of the whole title.
        EXPECT_EQ(shown, whole.substr(0, shown.size()));
        EXPECT_EQ(Object<CGUITextBox>(799).GetTooltipText(), c.tooltip);
        // Closing still stores the filter tab passed, here 4.
        m_ui.ShowFilterWindow(0, 0, 0, 4, 0);
        EXPECT_EQ(m_ui.State().filterTab, 4);
    }
    m_ui.ShowFilterWindow(1, 0, 0, 3, 0);   // title 0 leaves the box as it was
    EXPECT_EQ(Text(799).substr(0, 5), u"Short");
    m_ui.State().interfaceHidden = 1;
    // Under a hidden interface the tab stays 3.
    m_ui.ShowFilterWindow(1, 0, 0, 8, 0);
    EXPECT_EQ(m_ui.State().filterTab, 3);
}

TEST_F(UIEventStatesTest, ChatLayoutChannelsAndMessageLines) {
    m_game.m_data.m_windowLayout.positions[1][2] = {30, 40};   // record 2 (slot 3): every chat layout
    m_ui.ResetGameUI();
    // The reset placed chat window 71 from record 2.
    EXPECT_EQ(Obj(71).GetRect().x, 30);
    m_host.Take();
    // Layout 1055 then opens at x 50, where layout 71 was left, not at the record's 30.
    Obj(71).MoveTo(50, 60);
    m_ui.SetChatLayout(2, 1);
    EXPECT_FALSE(Open(71));
    EXPECT_TRUE(Open(1055));
    EXPECT_EQ(Obj(1055).GetRect().x, 50);   // at the place the last layout was left
    EXPECT_EQ(Flag(kWinChat), 1);
    m_ui.SetChatLayout(0, 0);   // only stored
    EXPECT_TRUE(Open(1055));
    EXPECT_EQ(m_ui.State().chatLayout, 0);
    // Only layouts 0 to 2 exist, so 3 leaves the stored layout at 0.
    m_ui.SetChatLayout(3, 1);   // no such layout
    EXPECT_EQ(m_ui.State().chatLayout, 0);
    m_ui.State().chatLayout = 2;
    // With the chat window closed, a new layout is stored but opens no window and leaves the chat
    // flag 0.
    m_ui.ShowChatWindow(0, 0, 0);   // closed: a new layout opens nothing
    m_ui.SetChatLayout(1, 1);
    EXPECT_FALSE(Open(1036));
    EXPECT_EQ(Flag(kWinChat), 0);
    EXPECT_TRUE(m_host.Take().empty());

    // Channel 4's mask is sent as eight hex digits, FLT=00000240.
    m_game.m_data.m_chatTabMasks[4] = 0x240;
    m_ui.SelectChatChannel(4, 1);
    EXPECT_EQ(m_ui.State().chatChannel, 4);
    EXPECT_EQ(Object<CGUICheckBox>(1045).IsChecked(), 1);
    EXPECT_EQ(Object<CGUICheckBox>(1041).IsChecked(), 0);
    EXPECT_EQ(m_host.Take(), Calls{"CLIENT:: Sent chat filters, FLT=00000240"});
    // Channels 6 and -1 are rejected: the channel stays 4 and nothing is sent.
    m_ui.SelectChatChannel(6, 1);
    m_ui.SelectChatChannel(-1, 1);
    EXPECT_EQ(m_ui.State().chatChannel, 4);
    EXPECT_TRUE(m_host.Take().empty());

    CMVL_UIPort& port = m_ui;
    port.AddMessageLine(u"Hello", 5, 0xFFFF0000u, 1);
    // An empty line adds nothing to box 68 or to the host's message log.
    port.AddMessageLine(u"", 0, 0xFFFF0000u, 1);
    port.AddMessageLine(u"x", 1, 0xFF00FF00u, 0);
    const std::u16string lines = Text(68);   // the line end between the two lines
    EXPECT_EQ(lines.substr(0, 5), u"Hello");
    EXPECT_EQ(lines.back(), u'x');
    // 5 for "Hello", 1 for the line end and 1 for "x" give 7.
    EXPECT_EQ(lines.size(), 7u);
    EXPECT_EQ(m_host.messageLog, (std::vector<std::string>{"Hello", "x"}));
    // The first line keeps the colour it was added with.
    EXPECT_EQ(Object<CGUIScrollTextBox>(68).GetTextBox().Layout().At(0).colour, 0xFFFF0000u);
}

// Each page opens and closes through the protocol's UI port, and the who-window query is true only
// while window 746 is open.
TEST_F(UIEventStatesTest, TheProtocolsUIPort) {
    CMVL_UIPort& port = m_ui;
    const struct {
        const char* what;
        std::function<void(int32_t show)> op;
        uint32_t window;
    } pages[] = {
        {"ignore", [&](int32_t s) { port.ShowIgnoreWindow(s, 1); }, 735},
        {"friends", [&](int32_t s) { port.ShowFriendWindow(s, 1); }, 654},
        {"brothers", [&](int32_t s) { port.ShowBrotherWindow(s, 1); }, 632},
        {"who", [&](int32_t s) { port.ShowWhoWindow(s, 1); }, 746},
        {"clan", [&](int32_t s) { port.ShowClanWindow(s, 1); }, 643},
        {"clan ban", [&](int32_t s) { port.ShowClanBanWindow(s, 1); }, 757},
        {"hall list: the guild list page", [&](int32_t s) { port.ShowHallListWindow(s, 1); }, 916},
        {"clan information", [&](int32_t s) { port.ShowClanInfoWindow(s, 1); }, 927},
        {"clan officers: the guild member page", [&](int32_t s) { port.ShowClanOfficerWindow(s, 1); }, 934},
        {"guild information", [&](int32_t s) { port.ShowGuildInfoWindow(s, 1, 12); }, 1230},
        {"message window", [&](int32_t s) { port.ShowMessageWindow(s, 1, 1); }, 66},
        {"information window", [&](int32_t s) { port.ShowInfoWindow(s, 1, 1); }, 665},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.what);
        p.op(1);
        EXPECT_TRUE(Open(p.window));
        EXPECT_EQ(port.IsWhoWindowOpen(), p.window == 746);
        p.op(0);
        EXPECT_FALSE(Open(p.window));
    }
    // The auction query is false until ShowAuctionWindow opens it.
    EXPECT_FALSE(port.IsAuctionWindowOpen());
    m_ui.ShowAuctionWindow(1, 0);
    EXPECT_TRUE(port.IsAuctionWindowOpen());
}
