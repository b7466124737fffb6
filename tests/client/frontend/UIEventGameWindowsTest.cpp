/*
 * Checks how the controller shows, hides, places and stacks the game project's windows, and how it
 * switches screens and pages. For each window it reads back the rectangle, the shown and enabled
 * flags, the place in the root's child list and the flag in the UI state. Positions are compared
 * with the window layout records in the game data, which the tests write directly into
 * positions[1][slot - 1], so a position taken from a record can be told from one the window kept.
 * Fill puts an x into text boxes first, so that a hide can be seen emptying them.
 */
#include "client/frontend/UIEvent.h"

#include "client/app/MVL_Data.h"
#include "client/frontend/UIHost.h"
#include "gui/GUIButton.h"
#include "gui/GUIScrollTextBox.h"
#include "gui/GUITextBox.h"
#include "TextTableFixture.h"
#include "tools/datagen/LocalizedTableWriter.h"
#include "RecordingUIHost.h"
#include "UIEventFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {


class UIEventGameWindowsTest : public UIEventTest {
protected:
    // Only the host is attached and no reset runs, so each window starts as the loaded project has
    // it.
    void SetUp() override {
        UIEventTest::SetUp();
        m_host.AttachTo(m_ui);
    }
    CGUIObject& Window(uint32_t id) { return Object<CGUIObject>(id); }
    std::pair<int32_t, int32_t> At(uint32_t id) {
        const GUIRect r = Window(id).GetRect();
        return {r.x, r.y};
    }
    // The tail of the root's child list is taken as the front-most window. Tests compare its event
    // id with the window a show should bring forward.
    uint32_t LastChild() { return m_project.GetRoot()->GetChildList().Tail()->object->GetEventId(); }
    // A scroll text box keeps its text in an inner text box, so that type is tried first and the
    // plain text box is used otherwise.
    std::u16string BoxText(uint32_t id) {
        if (auto* list = dynamic_cast<CGUIScrollTextBox*>(m_project.GetRoot()->FindById(id)))
            return list->GetTextBox().GetText();
        return Object<CGUITextBox>(id).GetText();
    }
    void Fill(uint32_t id) {
        // SetObjectText is told whether the target scrolls, chosen from the object's type. The
        // assert makes sure the box holds x before the hide that must empty it.
        const int32_t scrolling = dynamic_cast<CGUIScrollTextBox*>(m_project.GetRoot()->FindById(id)) ? 1 : 0;
        m_ui.SetObjectText(id, scrolling, u"x", 1, CMVL_UIEvent::kKeepColour, 0, 0, 1);
        ASSERT_EQ(BoxText(id), u"x");
    }
    // The per-window flag array is indexed by the MVL_UIWindow value.
    int32_t Flag(MVL_UIWindow w) { return m_ui.State().windows[static_cast<size_t>(w)]; }

    RecordingUIHost m_host;
};

using Pos = std::pair<int32_t, int32_t>;
// Where a show should put the window: where it already was, at its layout record, or centred on
// the screen.
enum class Place { Kept, Saved, Centred };

// One plainly shown window. op shows or hides it with a save argument, and flag is its state flag.
// front says whether a show brings it to the tail of the child list, and clears lists the boxes a
// hide empties. savesOnHide says whether hiding with save 1 writes the position into the record.
struct Row {
    const char* what;
    std::function<void(CMVL_UIEvent&, int32_t show, int32_t save)> op;
    uint32_t id;
    MVL_UIWindow flag;
    Place place;
    bool front;
    std::vector<uint32_t> clears;
    bool savesOnHide;
};

} // namespace

TEST_F(UIEventGameWindowsTest, ShowAndHideEveryPlainWindow) {
    using U = CMVL_UIEvent;
    const Row rows[] = {
        {"stash", [](U& u, int32_t s, int32_t v) { u.ShowStashWindow(s, -1, v); }, 107, kWinContainer107, Place::Saved, false, {}, true},
        {"loot", [](U& u, int32_t s, int32_t v) { u.ShowLootWindow(s, v); }, 163, kWinLoot163, Place::Saved, false, {}, true},
        {"amount", [](U& u, int32_t s, int32_t) { u.ShowAmountDialog(s); }, 99, kWinAmount99, Place::Kept, true, {}, false},
        {"merchant", [](U& u, int32_t s, int32_t v) { u.ShowMerchantWindow(s, v); }, 339, kWinMerchant339, Place::Saved, true, {}, true},
        {"side pockets", [](U& u, int32_t s, int32_t v) { u.ShowSidePocketWindow(s, v, 7); }, 176, kWinSidePocket176, Place::Saved, true, {}, true},
        {"clan", [](U& u, int32_t s, int32_t v) { u.ShowClanWindow(s, v); }, 643, kWinClan643, Place::Saved, true, {648}, true},
        {"friends", [](U& u, int32_t s, int32_t v) { u.ShowFriendWindow(s, v); }, 654, kWinFriend654, Place::Saved, true, {659}, true},
        {"brothers", [](U& u, int32_t s, int32_t v) { u.ShowBrotherWindow(s, v); }, 632, kWinBrother632, Place::Saved, true, {637}, true},
        {"auction", [](U& u, int32_t s, int32_t v) { u.ShowAuctionWindow(s, v); }, 695, kWinAuction695, Place::Saved, true, {}, true},
        {"who", [](U& u, int32_t s, int32_t v) { u.ShowWhoWindow(s, v); }, 746, kWinWho746, Place::Saved, true, {750}, true},
        {"ignore", [](U& u, int32_t s, int32_t v) { u.ShowIgnoreWindow(s, v); }, 735, kWinIgnore735, Place::Saved, true, {739}, true},
        {"clan ban", [](U& u, int32_t s, int32_t v) { u.ShowClanBanWindow(s, v); }, 757, kWinClanBan757, Place::Saved, true, {760}, true},
        {"quantity", [](U& u, int32_t s, int32_t) { u.ShowQuantityDialog(s); }, 768, kWinQuantity768, Place::Centred, true, {772}, false},
        {"bug report", [](U& u, int32_t s, int32_t v) { u.ShowBugReportWindow(s, v); }, 816, kWinBugReport816, Place::Saved, true, {821, 824}, true},
        {"target", [](U& u, int32_t s, int32_t v) { u.ShowTargetWindow(s, v); }, 880, kWinTarget880, Place::Saved, true, {}, true},
        {"tell tab", [](U& u, int32_t s, int32_t v) { u.ShowTellTargetTab(s, v); }, 875, kWinTellTab875, Place::Saved, true, {}, true},
        {"large map", [](U& u, int32_t s, int32_t) { u.ShowMapWindow(s); }, 891, kWinLargeMap891, Place::Saved, true, {}, false},
        {"guild name", [](U& u, int32_t s, int32_t) { u.ShowGuildCreateDialog(s); }, 911, kWinGuildName911, Place::Centred, true, {912}, false},
        {"guild list", [](U& u, int32_t s, int32_t v) { u.ShowGuildListWindow(s, v); }, 916, kWinGuildList916, Place::Saved, true, {921}, true},
        {"clan info", [](U& u, int32_t s, int32_t v) { u.ShowClanInfoWindow(s, v); }, 927, kWinClanInfo927, Place::Saved, true, {931}, true},
        {"guild members", [](U& u, int32_t s, int32_t v) { u.ShowGuildMemberWindow(s, v); }, 934, kWinGuildMember934, Place::Saved, true, {938}, true},
        {"chain powers", [](U& u, int32_t s, int32_t v) { u.ShowChainPowerWindow(s, v); }, 947, kWinChainPower947, Place::Saved, true, {}, true},
        {"shop", [](U& u, int32_t s, int32_t v) { u.ShowShopWindow(s, v); }, 994, kWinMerchant994, Place::Saved, true, {}, true},
        {"clan upgrade", [](U& u, int32_t s, int32_t v) { u.ShowClanUpgradeWindow(s, 1, v); }, 1074, kWinClanUpgrade1074, Place::Saved, true, {}, true},
        {"guard range (no record)", [](U& u, int32_t s, int32_t v) { u.ShowGuardRangeWindow(s, v); }, 1152, kWinGuardRange1152, Place::Saved, true, {}, false},
        {"tip", [](U& u, int32_t s, int32_t) { u.ShowTipWindow(s); }, 1160, kWinTip1160, Place::Centred, true, {}, false},
        {"small party", [](U& u, int32_t s, int32_t v) { u.ShowPartyWindow(s, v, -1); }, 1188, kWinSmallParty1188, Place::Saved, true, {}, true},
        {"guild info", [](U& u, int32_t s, int32_t v) { u.ShowGuildInfoWindow(s, v, 0); }, 1230, kWinGuildInfo1230, Place::Saved, true, {1232}, true},
        {"tutorial", [](U& u, int32_t s, int32_t) { u.ShowTutorialPrompt(s); }, 1244, kWinTutorial1244, Place::Centred, true, {}, false},
        {"trade", [](U& u, int32_t s, int32_t v) { u.ShowTradeWindow(s, v, 0); }, 136, kWinTrade136, Place::Saved, true, {}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Slot 0 means the window has no layout record. record then binds to a local, so the
        // writes below touch no game data and the final check compares record.x with itself.
        const uint32_t slot = CMVL_Data::GetWindowLayoutSlot(r.id);
        MVL_WindowPosition unused;
        MVL_WindowPosition& record = slot ? m_game.m_data.m_windowLayout.positions[1][slot - 1] : unused;
        // This record value differs from both the kept 500,500 and the later 60,70.
        record = {33, 44};
        for (uint32_t box : r.clears) Fill(box);
        Window(r.id).MoveTo(500, 500);
        // Reordering first means LastChild equals the id after the show only when the show itself
        // brings the window forward. Stash and loot expect that it does not.
        m_ui.SetWindowOrder(r.id, 2);
        // Set to 1 so that the refused show below can be seen clearing it.
        m_ui.State().wheelScroll = 1;

        // With the interface hidden the show is refused: the flag stays 0, yet wheelScroll is
        // still reset.
        m_ui.State().interfaceHidden = 1;
        r.op(m_ui, 1, 1);
        EXPECT_EQ(Flag(r.flag), 0) << "hidden interface";
        EXPECT_EQ(m_ui.State().wheelScroll, 0);
        m_ui.State().interfaceHidden = 0;

        r.op(m_ui, 1, 1);
        EXPECT_EQ(Flag(r.flag), 1);
        EXPECT_EQ(Window(r.id).IsShown(), 1);
        EXPECT_EQ(Window(r.id).IsEnabled(), 1);
        // Centred windows land at (432, 324), from (1024 - 160) / 2 and (768 - 120) / 2. Saved
        // windows with a slot take the record's 33,44. Kept windows, and Saved ones without a
        // slot, stay at 500,500.
        const Pos expected = r.place == Place::Centred ? Pos{(1024 - 160) / 2, (768 - 120) / 2}
                             : r.place == Place::Saved && slot ? Pos{33, 44}
                                                                : Pos{500, 500};
        EXPECT_EQ(At(r.id), expected);
        EXPECT_EQ(LastChild() == r.id, r.front);

        // The move to 60,70 before hiding with save 1 shows whether the hide writes back. For the
        // stash, record.x becomes 60; a row whose savesOnHide is false keeps 33.
        Window(r.id).MoveTo(60, 70);
        r.op(m_ui, 0, 1);
        EXPECT_EQ(Flag(r.flag), 0);
        EXPECT_EQ(Window(r.id).IsShown(), 0);
        EXPECT_EQ(Window(r.id).IsEnabled(), 0);
        // Every box in clears was filled with x above and must be empty after the hide.
        for (uint32_t box : r.clears) EXPECT_EQ(BoxText(box), u"") << box;
        EXPECT_EQ(record.x, !slot ? record.x : r.savesOnHide ? 60 : 33);
    }
}

TEST_F(UIEventGameWindowsTest, WindowExtras) {
    auto shown = [&](uint32_t id) { return Window(id).IsShown() && Window(id).IsEnabled(); };
    auto checked = [&](uint32_t id) { return Object<CGUICheckBox>(id).IsChecked(); };

    m_ui.ShowStashWindow(1, 1, 0);
    EXPECT_TRUE(shown(133) && shown(134) && shown(135));
    // The three check boxes read as bits 1, 2 and 4. The sum 2 means that a middle argument of 1
    // checks only 134.
    EXPECT_EQ(checked(133) + 2 * checked(134) + 4 * checked(135), 2);
    // Loot and container windows exclude each other: showing one clears the other's flag.
    m_ui.ShowLootWindow(1, 0);   // closes the container window
    EXPECT_EQ(Flag(kWinContainer107), 0);
    EXPECT_EQ(Flag(kWinLoot163), 1);
    // A middle argument of -1 also hides all three check boxes.
    m_ui.ShowStashWindow(1, -1, 0);   // and the other way round
    EXPECT_EQ(Flag(kWinLoot163), 0);
    EXPECT_FALSE(Window(133).IsShown() || Window(134).IsShown() || Window(135).IsShown());

    m_ui.ShowAmountDialog(1);
    // The amount dialog starts box 106 at "0" and gives it the focus.
    EXPECT_EQ(BoxText(106), u"0");
    EXPECT_EQ(m_ui.GetFocus(), &Window(106));

    const struct {
        int32_t tab;
        bool s1114, s1115, s1113, s1075;
    } tabs[] = {{1, false, false, false, true}, {2, false, false, true, false}, {3, false, true, false, false},
                {4, true, false, false, false}, {0, false, false, false, false}};
    // Tab 1 shows 1075, 2 shows 1113, 3 shows 1115 and 4 shows 1114; tab 0 shows none of them.
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.tab);
        m_ui.ShowClanUpgradeWindow(1, t.tab, 0);
        EXPECT_EQ(shown(1114), t.s1114);
        EXPECT_EQ(shown(1115), t.s1115);
        EXPECT_EQ(shown(1113), t.s1113);
        EXPECT_EQ(shown(1075), t.s1075);
    }

    const uint32_t rows[] = {1193, 1198, 1202, 1206, 1210, 1214, 1218, 1222, 1226};
    // The third argument counts the member rows left shown and enabled: 9 shows all nine, 3 the
    // first three and 0 none.
    m_ui.ShowPartyWindow(1, 0, 9);   // hides none
    for (uint32_t row : rows) EXPECT_TRUE(shown(row)) << row;
    m_ui.ShowPartyWindow(1, 0, 3);
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(shown(rows[i]), i < 3) << i;
    m_ui.ShowPartyWindow(1, 0, 0);
    for (uint32_t row : rows) EXPECT_FALSE(shown(row)) << row;

    const struct {
        uint32_t subPage, visible;
    } pages[] = {{13, 1235}, {12, 1238}, {14, 1237}, {0, 1236}, {0xF0000002u, 1236}, {5, 0}};
    // Sub-page 13 shows 1235, 12 shows 1238 and 14 shows 1237. Both 0 and 0xF0000002 show 1236,
    // and 5 shows none of the four pages.
    for (const auto& p : pages) {
        SCOPED_TRACE(p.subPage);
        m_ui.ShowGuildInfoWindow(1, 0, p.subPage);
        for (uint32_t page : {1235u, 1236u, 1237u, 1238u}) EXPECT_EQ(Window(page).IsShown(), page == p.visible) << page;
    }
}

// The menu opens away from the screen's edges and ends at its last shown row, whatever rows it showed before.
TEST_F(UIEventGameWindowsTest, PopupMenuOpensAwayFromTheEdgesAndEndsAtItsLastRow) {
    // Row k, from 1 to 10, is checked as object 670 + 2k for visibility and 671 + 2k for enabling.
    // In these cases the height comes out as 20 plus 10 per shown row.
    const struct {
        const char* what;
        int32_t entries, x, y;
        Pos at;
        int32_t rowsShown, height;
    } cases[] = {
        {"3 entries at the bottom right: left and up by the reduced height", 3, 1000, 750, {1000 - 160, 750 - 50}, 3, 50},
        {"10 entries inside", 10, 100, 100, {100, 100}, 10, 120},
        {"above 10 is 10, below the top left is 0", 12, -5, -7, {0, 0}, 10, 120},
        {"no entries, at its own place", -3, -1, -1, {0, 0}, 0, 20},
        {"0 entries low on the screen", 0, 10, 760, {10, 760 - 20}, 0, 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Worked case: 3 entries at (1000, 750) give a height of 20 + 3 * 10 = 50. The menu moves
        // left by 160 to x 840 and up by 50 to y 700. Entry counts above 10 count as 10 and
        // negative ones as 0, and negative coordinates become 0.
        m_ui.ShowPopupMenu(1, c.entries, c.x, c.y);
        EXPECT_EQ(At(671), c.at);
        EXPECT_EQ(Window(671).GetRect().height, c.height);
        // Every open puts the menu at the tail of the root's child list, whatever was last before.
        EXPECT_EQ(LastChild(), 671u);
        EXPECT_EQ(Flag(kWinPopupMenu671), 1);
        for (int32_t k = 1; k <= 10; ++k) {
            const bool shown = k <= c.rowsShown;
            EXPECT_EQ(Window(static_cast<uint32_t>(670 + 2 * k)).IsShown(), shown) << k;
            EXPECT_EQ(Window(static_cast<uint32_t>(671 + 2 * k)).IsEnabled(), shown) << k;
        }
    }
    // Hiding clears both the window's visibility and its flag.
    m_ui.ShowPopupMenu(0, 0, 0, 0);
    EXPECT_FALSE(Window(671).IsShown());
    EXPECT_EQ(Flag(kWinPopupMenu671), 0);
}

TEST_F(UIEventGameWindowsTest, OptionsPages) {
    const uint32_t windows[] = {189, 233, 211, 1116};
    const uint32_t tabs[4][4] = {{195, 194, 196, 210}, {239, 238, 240, 248}, {219, 217, 218, 227},
                                 {1123, 1120, 1121, 1122}};
    m_game.m_data.m_windowLayout.positions[1][11] = {21, 22};   // record 11: the four pages
    for (int32_t page = 0; page < 4; ++page) {
        SCOPED_TRACE(page);
        m_ui.ShowOptionsWindow(1, page, 99);
        for (int32_t w = 0; w < 4; ++w) EXPECT_EQ(Window(windows[w]).IsShown(), w == page) << w;
        // All four pages take record 11's 21,22, come to the front, and show only their first tab
        // checked.
        EXPECT_EQ(At(windows[page]), Pos(21, 22));
        EXPECT_EQ(LastChild(), windows[page]);
        for (int32_t t = 0; t < 4; ++t) EXPECT_EQ(Object<CGUICheckBox>(tabs[page][t]).IsChecked(), t == 0) << t;
        EXPECT_EQ(m_ui.State().optionsPage, page);
        EXPECT_EQ(Flag(kWinOptions), 1);
    }
    // Page 4 is out of range, so optionsPage keeps the 3 of the previous open.
    m_ui.ShowOptionsWindow(1, 4, 0);   // no such page
    EXPECT_EQ(m_ui.State().optionsPage, 3);
    // The shown page is moved before closing, so the record check below can tell whether closing
    // wrote it back.
    Window(1116).MoveTo(300, 300);
    m_ui.ShowOptionsWindow(0, 0, 0);
    for (uint32_t w : windows) EXPECT_FALSE(Window(w).IsShown() || Window(w).IsEnabled()) << w;
    EXPECT_EQ(Flag(kWinOptions), 0);
    EXPECT_EQ(m_game.m_data.m_windowLayout.positions[1][11].x, 21);   // closing saves nothing
}

TEST_F(UIEventGameWindowsTest, BoxesWithTextsFromTheStringTable) {
    FixtureTables tables;
    ASSERT_TRUE(tables.Load(datagen::TextTableFileBytes({datagen::kStringTableFormat, {0},
                                                          {{500, {u"Are you sure?"}}, {501, {u"Please wait"}},
                                                           {502, {u"Notice!"}}, {503, {u"Done."}}}}),
                            datagen::TextTableFileBytes({datagen::kTipTableFormat, {0}, {}})));
    m_game.m_textTable.SetStringTable(&tables);
    // The state family decides which boxes exist. With 0x2000 the game's question box 1180 and
    // notice 1149 are used, and no wait box opens.
    m_ui.State().uiState = 0x2000;
    auto text = [&](uint32_t id) { return BoxText(id); };
    auto open = [&](uint32_t id) { return Window(id).IsShown() && Window(id).IsEnabled(); };

    // String 503 goes into 152; window 150 and button 153 open, centred like the other centred
    // windows.
    m_ui.ShowMessage(1, 503, 0, 0, 1);
    EXPECT_EQ(text(152), u"Done.");
    EXPECT_TRUE(open(150) && open(153));
    EXPECT_EQ(At(150), Pos((1024 - 160) / 2, (768 - 120) / 2));
    EXPECT_EQ(Flag(kWinMenuMessageBox), 1);
    // ShowMessageBox with last argument 0 replaces the text and hides button 153.
    m_ui.ShowMessageBox(1, 500, 0, nullptr, 0);
    EXPECT_EQ(text(152), u"Are you sure?");
    EXPECT_FALSE(Window(153).IsShown());
    m_ui.ShowMessageBox(0, 0, 0, nullptr, 0);
    EXPECT_FALSE(open(150));
    EXPECT_EQ(Flag(kWinMenuMessageBox), 0);

    m_ui.ShowQuestion(1, 500, 0, nullptr);
    EXPECT_EQ(text(1183), u"Are you sure?");
    EXPECT_TRUE(open(1180));
    EXPECT_FALSE(Window(1187).IsShown() || Window(1187).IsEnabled());
    EXPECT_EQ(Flag(kWinQuestionBox), 1);
    EXPECT_TRUE(m_host.Take().empty());
    // Opening the question box recorded nothing; closing it records ClearDialogReplyPending.
    m_ui.ShowQuestion(0, 0, 0, nullptr);
    EXPECT_EQ(m_host.Take(), std::vector<std::string>{"ClearDialogReplyPending"});
    EXPECT_EQ(Flag(kWinQuestionBox), 0);

    m_ui.ShowWaitBox(1, 501, 0, nullptr, 1);   // the game family has none
    EXPECT_EQ(Flag(kWinMenuWaitBox), 0);

    m_ui.ShowNotice(1, 502, 0, 0);
    EXPECT_EQ(text(1149), u"Notice!");
    EXPECT_EQ(Flag(kWinNotice1146), 1);

    m_ui.State().uiState = 0x3000;   // neither family: no question
    // With 0x3000 no question opens at all. With 0x1000 the call leaves the game's box 1180
    // closed.
    m_ui.ShowQuestion(1, 500, 0, nullptr);
    EXPECT_EQ(Flag(kWinQuestionBox), 0);
    m_ui.State().uiState = 0x1000;   // the menu family asks for its own question box, 145, not the game's
    m_ui.ShowQuestion(1, 500, 0, nullptr);
    EXPECT_FALSE(open(1180));
}

TEST_F(UIEventGameWindowsTest, SocialPagesOneAtATimeInTheSharedPlace) {
    const struct {
        uint32_t kind;
        uint32_t page;
    } kinds[] = {{0, 654},   {1, 643},  {9, 643},   {15, 643}, {2, 632},          {3, 746},
                 {6, 746},   {7, 746},  {11, 746},  {4, 735},  {5, 757},          {8, 916},
                 {10, 934},  {12, 1230}, {13, 1230}, {14, 1230}, {0xF0000002u, 1230}, {0xF0000001u, 927}};
    const uint32_t pages[] = {654, 643, 632, 746, 735, 757, 916, 934, 1230, 927};
    uint32_t previous = 0;
    int32_t x = 40;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        // The open page moved: another page of the shared record opens there (the clan information has none).
        if (previous) Window(previous).MoveTo(x, 50);
        m_ui.ShowSocialPage(k.kind);
        for (uint32_t page : pages) EXPECT_EQ(Window(page).IsShown(), page == k.page) << page;
        // A switch to a different page that has a layout slot opens it where the previous page was
        // just moved. x steps by 10 per row, so each position is new.
        if (previous && previous != k.page && CMVL_Data::GetWindowLayoutSlot(k.page)) {
            EXPECT_EQ(At(k.page), Pos(x, 50));
        }
        previous = k.page;
        x += 10;
    }
    // Kind 16 leads to no page and leaves 927, the last one opened, shown.
    m_ui.ShowSocialPage(16);   // no page: nothing changes
    EXPECT_TRUE(Window(927).IsShown());
}

TEST_F(UIEventGameWindowsTest, ContainerWindowsClosedWhereOpen) {
    m_game.m_data.m_windowLayout.positions[1][4] = {33, 44};   // record 4: container and loot
    m_ui.ShowLootWindow(1, 0);
    Window(163).MoveTo(70, 80);
    // Only loot is open; the container is moved too, so the saved 70 shows that only the open
    // window wrote its position.
    Window(107).MoveTo(90, 90);
    m_ui.CloseContainerWindows(1);
    EXPECT_EQ(Flag(kWinLoot163), 0);
    EXPECT_FALSE(Window(163).IsShown());
    EXPECT_EQ(m_game.m_data.m_windowLayout.positions[1][4].x, 70);   // only the open one saved
}

TEST_F(UIEventGameWindowsTest, GameScreensOneAtATime) {
    m_ui.State().uiState = CMVL_UIEvent::kStateWorld;
    // Every screen here takes record 3. The first opens at 33,44 and each later one where the
    // previous screen was moved, while the previous one is hidden and disabled.
    m_game.m_data.m_windowLayout.positions[1][3] = {33, 44};   // record 3: every game screen
    const struct {
        const char* what;
        std::function<void()> open;
        uint32_t window, state;
    } screens[] = {
        {"character", [&] { m_ui.OpenCharacterScreen(); }, 249, 0x2001},
        {"inventory", [&] { m_ui.OpenInventoryScreen(1); }, 286, 0x2002},
        {"skills", [&] { m_ui.OpenSkillScreen(); }, 428, 0x2003},
        {"stances", [&] { m_ui.OpenStanceScreen(); }, 381, 0x2004},
        {"powers", [&] { m_ui.OpenPowerScreen(); }, 475, 0x2005},
        {"party", [&] { m_ui.OpenPartyScreen(); }, 522, 0x2015},
        {"quests", [&] { m_ui.OpenQuestScreen(); }, 618, 0x201A},
    };
    uint32_t previous = 0;
    for (const auto& s : screens) {
        SCOPED_TRACE(s.what);
        if (previous) Window(previous).MoveTo(70, 80);   // the screen open before moved: the next opens there
        s.open();
        // Each screen sets its own state code, from 0x2001 for the character screen to 0x201A for
        // quests.
        EXPECT_EQ(m_ui.State().uiState, s.state);
        EXPECT_TRUE(Window(s.window).IsShown() && Window(s.window).IsEnabled());
        EXPECT_EQ(LastChild(), s.window);
        EXPECT_EQ(At(s.window), previous ? Pos(70, 80) : Pos(33, 44));
        if (previous) {
            EXPECT_FALSE(Window(previous).IsShown() || Window(previous).IsEnabled()) << previous;
        }
        previous = s.window;
    }
    // OpenInventoryScreen(1) leaves only 337 checked among 336, 337 and 338.
    EXPECT_EQ(Object<CGUICheckBox>(337).IsChecked(), 1);
    EXPECT_EQ(Object<CGUICheckBox>(336).IsChecked() + Object<CGUICheckBox>(338).IsChecked(), 0);
    EXPECT_EQ(m_host.Take(), (std::vector<std::string>{"RefreshInventoryWindow", "RefreshJournalWindow"}))
        << "the bag and the journal filled as they open";

    m_ui.State().wheelScroll = 1;
    // CloseScreen returns to the world state, resets wheelScroll, closes the quest screen and
    // empties box 623.
    m_ui.CloseScreen();
    EXPECT_EQ(m_ui.State().uiState, CMVL_UIEvent::kStateWorld);
    EXPECT_EQ(m_ui.State().wheelScroll, 0);
    EXPECT_FALSE(Window(618).IsShown() || Window(618).IsEnabled()) << "closed like every screen";
    EXPECT_EQ(BoxText(623), u"");

    m_ui.State().interfaceHidden = 1;   // nothing opens or closes
    m_ui.OpenCharacterScreen();
    EXPECT_EQ(m_ui.State().uiState, CMVL_UIEvent::kStateWorld);
    EXPECT_FALSE(Window(249).IsShown());
}

TEST_F(UIEventGameWindowsTest, QuestScreenOnItsStoredPage) {
    m_ui.State().uiState = CMVL_UIEvent::kStateWorld;
    const struct {
        int32_t page;
        int32_t c625, c624, c631, s626, s627;
    } pages[] = {{0, 1, 0, 0, 0, 1}, {1, 0, 1, 0, 1, 0}, {2, 0, 0, 1, 0, 0}};
    // questPage picks the checked tab: 0 checks 625, 1 checks 624 and 2 checks 631. Page 0 shows
    // and enables 627 to 630, page 1 only 626, and page 2 neither.
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        m_ui.State().questPage = p.page;
        m_ui.OpenQuestScreen();
        EXPECT_EQ(Object<CGUICheckBox>(625).IsChecked(), p.c625);
        EXPECT_EQ(Object<CGUICheckBox>(624).IsChecked(), p.c624);
        EXPECT_EQ(Object<CGUICheckBox>(631).IsChecked(), p.c631);
        // A page's buttons take clicks only while their page shows them.
        EXPECT_EQ(Window(626).IsShown(), p.s626);
        EXPECT_EQ(Window(626).IsEnabled(), p.s626);
        for (uint32_t id : {627u, 628u, 629u, 630u}) {
            EXPECT_EQ(Window(id).IsShown(), p.s627) << id;
            EXPECT_EQ(Window(id).IsEnabled(), p.s627) << id;
        }
    }
}

TEST_F(UIEventGameWindowsTest, MenuScreenObjectsClosedByState) {
    const struct {
        uint32_t state, next;
        std::vector<uint32_t> closed;
    } cases[] = {
        {0x1000, 0x1001, {195, 5, 6, 7, 8}},   // in the game project 8 lies inside 6, 5 inside 0
        {0x1001, 0x1002, {195, 8}}, {0x1002, 0x1003, {195, 20}},
        {0x1003, 0x1006, {195, 48}},      {0x1006, 0x1003, {195, 48}}, {0x1005, 0x1002, {195, 0, 5}},
        {0x1008, 0x1009, {195, 136}},     {0x1009, 0x1000, {195, 164, 8}},
    };
    // The menu project's ids that the game project also has (20 it lacks).
    std::vector<uint32_t> all;
    // Id 20 is absent from the game project, so nine ids are kept and the 0x1002 case can close
    // only 195 here.
    for (uint32_t id : {195u, 5u, 6u, 7u, 8u, 20u, 48u, 0u, 136u, 164u})
        if (m_project.GetRoot()->FindById(id)) all.push_back(id);
    ASSERT_EQ(all.size(), 9u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        for (uint32_t id : all) {
            // Every id is reopened before each case, so a shown 1 afterwards proves the call left
            // that object alone.
            Window(id).Show(1);
            Window(id).SetEnabled(1);
        }
        m_ui.State().uiState = c.state;
        // The set hidden depends on the current uiState; 195 is hidden in every listed case.
        m_ui.CloseStateWindow(c.next);
        for (uint32_t id : all) {
            const bool closed = std::find(c.closed.begin(), c.closed.end(), id) != c.closed.end();
            EXPECT_EQ(Window(id).IsShown(), closed ? 0 : 1) << id;
        }
    }
    // uiState 0 lies before any screen, so the call hides nothing.
    m_ui.State().uiState = 0;   // before the first screen: nothing
    Window(195).Show(1);
    m_ui.CloseStateWindow(0x1000);
    EXPECT_EQ(Window(195).IsShown(), 1);
}
