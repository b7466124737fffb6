/*
 * Exercises the HUD side of CMVL_UIEvent: chat history, sending and recalling chat lines, HUD,
 * dialog, social, map and small-window controls, information and message lines, and title-bar
 * dragging. Most tests drive the UI with Event, Click, Key or Send, then call m_host.Take() and
 * compare its result with an expected Calls list. Each Take() also empties what was recorded, so
 * tests call it to drop calls made by setup steps. Table-driven cases run under SCOPED_TRACE so a
 * failure names its case. The UI keeps its state from one case to the next, so cases reset layout,
 * channel or windows where the check depends on them.
 */
#include "client/frontend/UIEvent.h"

#include "gui/GUIScrollTextBox.h"
#include "gui/GUITextBox.h"
#include "UIEventGameFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::u16string Line(int32_t i) { return u"line " + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)); }

} // namespace

// Each appended line is 6 + i units long, so the kept lines can be told apart by length alone.
TEST(ChatHistory, KeepsTheNewest255Lines) {
    CMVL_ChatHistory history;
    for (int32_t i = 1; i <= 256; ++i) {
        const std::u16string text = Line(i) + std::u16string(static_cast<size_t>(i), u'x');
        ASSERT_TRUE(history.Append(text.data(), static_cast<int32_t>(text.size())));
    }
    // 256 appends against a limit of 255 must drop exactly one line, the first.
    EXPECT_EQ(history.Count(), CMVL_ChatHistory::kLimit);
    // The oldest kept line is i = 2, and 6 + 2 = 8 units.
    EXPECT_EQ(history.First()->length, 6 + 2) << "the first line went, the second is the oldest";
    EXPECT_EQ(history.Last()->length, CMVL_ChatHistory::kMaxText) << "262 units are cut to 256";
    EXPECT_EQ(history.Cursor(), history.Last());
    // Walking next from First and prev from Last must both give 255, which checks that both
    // directions of the list were relinked after the drop.
    int32_t forward = 0;
    for (auto* e = history.First(); e; e = e->next) ++forward;
    int32_t backward = 0;
    for (auto* e = history.Last(); e; e = e->prev) ++backward;
    EXPECT_EQ(forward, 255);
    EXPECT_EQ(backward, 255);
}

// The channel selected before each send decides the second number in the SendChat call. A line
// starting with a slash goes to PreprocessChatLine instead, but a lone "/" is still sent as chat.
TEST_F(UIEventHudTest, ChatLinesGoToTheParserOrAsChatByChannel) {
    const struct {
        const char* what;
        int32_t channel;
        std::u16string line;
        Calls calls;
    } cases[] = {
        {"say", 0, u"hello", {"SendChat hello,1", "ActivateChatInput 1", "BlockGameKeys"}},
        {"channel 4", 4, u"hi", {"SendChat hi,512", "ActivateChatInput 1", "BlockGameKeys"}},
        {"channel 5", 5, u"hi", {"SendChat hi,256", "ActivateChatInput 1", "BlockGameKeys"}},
        {"slash command", 0, u"/who", {"PreprocessChatLine /who", "ActivateChatInput 1", "BlockGameKeys"}},
        {"lone slash", 3, u"/", {"SendChat /,8", "ActivateChatInput 1", "BlockGameKeys"}},
        {"empty line", 0, u"", {"ActivateChatInput 1", "BlockGameKeys"}},
    };
    // Counts the non-empty lines sent so far, because the history is expected to grow by one per
    // send except for the empty line.
    int32_t kept = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_ui.SelectChatChannel(c.channel, 0);
        Send(c.line);
        EXPECT_EQ(m_host.Take(), c.calls);
        kept += c.line.empty() ? 0 : 1;
        EXPECT_EQ(m_ui.ChatHistory().Count(), kept);
    }
}

// Keys 33 and 34 are page up and page down here. Recall stops at the oldest line and, past the
// newest, shows an empty entry instead of wrapping.
TEST_F(UIEventHudTest, RecallWalksTheSentLines) {
    Send(u"A");
    Send(u"B");
    const struct {
        const char* what;
        int32_t key;
        std::u16string shown;
    } steps[] = {
        {"page up", 33, u"B"}, {"page up again", 33, u"A"}, {"page up at the oldest", 33, u"A"},
        {"page down", 34, u"B"}, {"past the newest", 34, u""}, {"past the newest again", 34, u""},
    };
    // Sending leaves the entry in some state; clearing it means each step's text comes only from
    // recall.
    Entry().Clear();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        Key(s.key);
        EXPECT_EQ(Entry().GetText(), s.shown);
    }
    // Drops whatever calls the recall keys recorded, so the escape check below sees only its own.
    m_host.Take();
    Entry().Clear();
    // Types the text one character event at a time into control 946, without sending it.
    for (char16_t ch : std::u16string(u"unsent")) Event(946, CMVL_UIEvent::kEvChar, ch);
    Key(27);
    // Escape (27) only records ActivateChatInput 1; the typed text is not sent and is not added to
    // the history.
    EXPECT_EQ(m_host.Take(), Calls{"ActivateChatInput 1"}) << "escape sends nothing";
    Key(33);
    // Page up showing B, not A, proves escape moved the recall cursor back to the newest line.
    EXPECT_EQ(Entry().GetText(), u"B") << "escape put the cursor on the newest line";
}

// The same tab has different control ids in different chat layouts: tabs 2 and 3 of layout 1 are
// 1042 and 1044, and tab 4 of layout 0 is 81. Only a left click on a tab changes the channel.
// Right clicks elsewhere often record just BlockWorldClick, and on the chat box (78) they record
// nothing at all.
TEST_F(UIEventHudTest, HudControls) {
    using U = CMVL_UIEvent;
    const struct {
        const char* what;
        int32_t layout;
        uint32_t id;
        int32_t kind;
        Calls calls;
        int32_t channel;
    } cases[] = {
        {"tab 3 of layout 1 right-clicked", 1, 1044, U::kEvRightClick, {"OpenChatTabSettings 3", "BlockWorldClick"}, 0},
        {"tab 2 of layout 1 clicked", 1, 1042, U::kEvClick,
         {"RequestChatFilters 2", "ShowChatTab 2", "BlockWorldClick"}, 2},
        {"tab 4 of layout 0 clicked", 0, 81, U::kEvClick, {"RequestChatFilters 4", "ShowChatTab 4", "BlockWorldClick"}, 4},
        {"layout button", 2, 1071, U::kEvClick, {"CycleChatLayout 1", "BlockWorldClick"}, 0},
        {"layout button right-clicked", 2, 1071, U::kEvRightClick, {"BlockWorldClick"}, 0},
        {"group menu", 0, 44, U::kEvClick, {"BuildContextMenu 21,1", "BlockWorldClick"}, 0},
        {"menu 30", 0, 53, U::kEvClick, {"BuildContextMenu 30,1", "BlockWorldClick"}, 0},
        {"help", 0, 54, U::kEvClick, {"ToggleHelpWindow 1", "BlockWorldClick"}, 0},
        {"chat box", 0, 78, U::kEvRightClick, {}, 0},
        {"entry right-clicked", 0, 946, U::kEvRightClick, {"BuildContextMenu 24,1", "BlockWorldClick"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Layout and channel are set before each event, and the resulting calls are taken and
        // dropped, so the channel check starts from 0 and the calls compared are only the event's
        // own.
        m_ui.SetChatLayout(c.layout, 0);
        m_ui.SelectChatChannel(0, 0);
        m_host.Take();
        Event(c.id, c.kind);
        EXPECT_EQ(m_host.Take(), c.calls);
        EXPECT_EQ(m_ui.State().chatChannel, c.channel);
    }
    // With chatPrompt set, clicking the entry records ActivateChatInput 0. With it clear, the
    // click records nothing, so text already typed into the entry stays.
    m_ui.State().chatPrompt = 1;
    Click(946);
    EXPECT_EQ(m_host.Take(), Calls{"ActivateChatInput 0"});
    m_ui.State().chatPrompt = 0;
    Click(946);
    EXPECT_TRUE(m_host.Take().empty()) << "typed text stays";
}

// An information line added with tag 0x12345 is answered when event kind 15 arrives on control 670
// carrying that same tag. The answer also closes the information window.
TEST_F(UIEventHudTest, InformationLineTagAnswersTheDialog) {
    m_ui.ShowInfoWindow(1, 0, 0);
    m_ui.AddInfoLine(u"Tell me more", 12, 0xFFFFFFFFu, 0x12345, 1, 1);
    m_host.Take();
    // 15 is passed as a raw kind. Its data argument is the tag given to AddInfoLine above.
    Event(670, 15, 0x12345);
    EXPECT_EQ(m_host.Take(), (Calls{"SendDialogResponse 9029", "ClearNpcMessageFlag", "BlockWorldClick"}));
    EXPECT_EQ(m_ui.State().windows[kWinInformation665], 0);

    m_ui.ShowInfoWindow(1, 0, 0);
    m_host.Take();
    // Clicking 666 does not record a host call. Instead it queues a game event that Peek returns
    // as kind 9 with 665, the window's id, as its first value.
    Click(666);
    uint32_t kind = 0, a = 0, b = 0;
    ASSERT_EQ(m_game.m_events.Peek(kind, a, b), 0);
    EXPECT_EQ(kind, 9u);
    EXPECT_EQ(a, 665u);
}

// The last argument of AddChatLine decides logging. Both lines reach layout 1's scroll box 1049,
// where they are joined with no separator, but only "kept", added with 1, reaches the host's chat
// log.
TEST_F(UIEventHudTest, ChatAndMessageLinesGoToTheirBoxesAndLogs) {
    m_ui.SetChatLayout(1, 0);
    m_ui.AddChatLine(u"kept", 4, 0xFF00FF00u, 1, 1);
    m_ui.AddChatLine(u"unlogged", 8, 0xFF00FF00u, 1, 0);
    EXPECT_EQ(Object<CGUIScrollTextBox>(1049).GetTextBox().GetText(), u"keptunlogged");
    EXPECT_EQ(m_host.chatLog, std::vector<std::string>{"kept"});
    m_ui.AddMessageLine(u"system", 6, 0xFF00FF00u, 1);
    EXPECT_EQ(m_host.messageLog, std::vector<std::string>{"system"});
}

// Three parts check dispatch rules. While the interface is hidden, control 48 is ignored but 49
// restores it. A HUD click (56) keeps the focus on the chat entry but drops it from a button. A
// popup menu stays open when its own entry is clicked but closes on a HUD click.
TEST_F(UIEventHudTest, GameDispatchOrder) {
    m_ui.ToggleInterface(0);
    ASSERT_NE(m_ui.State().interfaceHidden, 0);
    m_host.Take();
    Click(48);
    EXPECT_NE(m_ui.State().interfaceHidden, 0) << "48 does nothing while hidden";
    EXPECT_TRUE(m_host.Take().empty());
    Click(49);
    EXPECT_EQ(m_ui.State().interfaceHidden, 0) << "49 restores the interface";

    m_ui.SetFocus(946);
    Click(56);
    EXPECT_EQ(m_ui.GetFocus(), &Object<CGUIObject>(946)) << "an active entry box keeps the focus";
    m_ui.SetFocus(54);
    Click(56);
    EXPECT_EQ(m_ui.GetFocus(), nullptr) << "a button's focus is dropped";

    m_ui.ShowPopupMenu(1, 3, 10, 10);
    m_host.Take();
    Click(675);
    EXPECT_EQ(m_host.Take(), (Calls{"ExecuteMenuAction 2", "BlockWorldClick"}));
    // The menu was opened with three entries, and its entry at 675 runs action 2 without closing
    // the menu.
    EXPECT_NE(m_ui.State().windows[kWinPopupMenu671], 0) << "its own entry leaves closing to the action";
    Click(56);
    EXPECT_EQ(m_ui.State().windows[kWinPopupMenu671], 0) << "a HUD click closes it";
    EXPECT_EQ(m_host.Take(), Calls{"BlockWorldClick"});
}

// The amount box (106) starts at "0", refuses letters and appends digits. Enter (13) sends the
// selected reply and closes the window. The guild name box (912) takes 19 characters and refuses
// the 20th.
TEST_F(UIEventHudTest, DialogEntryBoxes) {
    m_ui.ShowAmountDialog(1);
    ASSERT_EQ(Object<CGUITextBox>(106).GetText(), u"0");
    Event(106, CMVL_UIEvent::kEvChar, u'a');
    Event(106, CMVL_UIEvent::kEvChar, u'7');
    EXPECT_EQ(Object<CGUITextBox>(106).GetText(), u"07") << "a letter is refused";
    m_host.Take();
    Event(106, CMVL_UIEvent::kEvKey, 13);
    EXPECT_EQ(m_host.Take(), (Calls{"PrepareAmountReplies", "SendSelectedAmountReply"}));
    EXPECT_EQ(m_ui.State().windows[kWinAmount99], 0);

    m_ui.ShowGuildCreateDialog(1);
    auto& name = Object<CGUITextBox>(912);
    name.Clear();
    for (int32_t i = 0; i < 18; ++i) Event(912, CMVL_UIEvent::kEvChar, u'i');   // narrow enough for one line
    Event(912, CMVL_UIEvent::kEvChar, u'l');
    // Eighteen 'i's plus the 'l' make 19 characters, all accepted.
    EXPECT_EQ(name.GetLength(), 19) << "the one typed at 18 is taken";
    Event(912, CMVL_UIEvent::kEvChar, u'j');
    EXPECT_EQ(name.GetText().back(), u'l') << "the 20th is refused";
}

// Each row opens its window with the lambda, fires one event and compares the recorded calls. Grid
// and slot numbers come from the control id: 970 gives slot 2, 976 gives row 2 column 3, 985 gives
// row 3 column 1. A click passes 1 as the last argument and a right click passes 0.
TEST_F(UIEventHudTest, DialogAndSmallWindowControls) {
    using U = CMVL_UIEvent;
    CheckControls({
        {"amount first reply", [](U& u) { u.ShowAmountDialog(1); }, 103, U::kEvClick,
         {"PrepareAmountReplies", "SendFirstAmountReply", "BlockWorldClick"}},
        {"amount escape", [](U& u) { u.ShowAmountDialog(1); }, 106, U::kEvKey,
         {"PrepareAmountReplies", "SendThirdAmountReply"}},
        {"quantity cancel", [](U& u) { u.ShowQuantityDialog(1); }, 774, U::kEvClick, {"CloseDialogWindow", "BlockWorldClick"}},
        {"guild create lets the event on", [](U& u) { u.ShowGuildCreateDialog(1); }, 913, U::kEvClick,
         {"SubmitGuildCreation", "BlockWorldClick"}},
        {"bug report send", [](U& u) { u.ShowBugReportWindow(1, 0); }, 827, U::kEvClick, {"RunBugReport 0", "BlockWorldClick"}},
        {"bug report right click", [](U& u) { u.ShowBugReportWindow(1, 0); }, 827, U::kEvRightClick, {"BlockWorldClick"}},
        {"respawn yes", [](U& u) { u.ShowNotice(1, 0, 0, 0); }, 1151, U::kEvClick, {"AnswerRespawnPrompt 1", "BlockWorldClick"}},
        {"chain slot 2", [](U& u) { u.ShowChainPowerWindow(1, 0); }, 970, U::kEvClick, {"OnChainPowerSlot 2,1,0", "BlockWorldClick"}},
        {"chain grid row 2 column 3", [](U& u) { u.ShowChainPowerWindow(1, 0); }, 976, U::kEvClick,
         {"OnChainPowerGridClick 2,3,1", "BlockWorldClick"}},
        {"chain grid row 3 right click", [](U& u) { u.ShowChainPowerWindow(1, 0); }, 985, U::kEvRightClick,
         {"OnChainPowerGridClick 3,1,0", "BlockWorldClick"}},
        {"chain bar", [](U& u) { u.ShowChainPowerWindow(1, 0); }, 954, U::kEvClick, {"ScrollChainPowerBar 1", "BlockWorldClick"}},
        {"next tip", [](U& u) { u.ShowTipWindow(1); }, 1167, U::kEvClick, {"ShowNextTip", "BlockWorldClick"}},
        {"tutorial no", [](U& u) { u.ShowTutorialPrompt(1); }, 1262, U::kEvClick, {"AnswerTutorialPrompt 0", "BlockWorldClick"}},
        {"popup entry 10", [](U& u) { u.ShowPopupMenu(1, 10, 0, 0); }, 691, U::kEvRightClick,
         {"ExecuteMenuAction 10", "BlockWorldClick"}},
    });
}

// Rows that close a window name it in closed, and kWinCount marks rows that close none. Close
// buttons record only BlockWorldClick, so the window check is what shows they worked.
TEST_F(UIEventHudTest, SocialPageControls) {
    using U = CMVL_UIEvent;
    const struct {
        const char* what;
        std::function<void(U&)> open;
        uint32_t id;
        int32_t kind;
        Calls calls;
        MVL_UIWindow closed;   // the window the event closes; kWinCount: none
    } cases[] = {
        {"friend list entry", [](U& u) { u.ShowFriendWindow(1, 0); }, 659, 15,
         {"OnSocialListEntryClicked 27", "BlockWorldClick"}, kWinCount},
        {"friend next page", [](U& u) { u.ShowFriendWindow(1, 0); }, 661, U::kEvClick, {"PageFriendList 0", "BlockWorldClick"}, kWinCount},
        {"friend menu", [](U& u) { u.ShowFriendWindow(1, 0); }, 662, U::kEvClick, {"BuildContextMenu 20,1", "BlockWorldClick"}, kWinCount},
        {"friend menu right-clicked", [](U& u) { u.ShowFriendWindow(1, 0); }, 662, U::kEvRightClick, {"BlockWorldClick"}, kWinCount},
        {"friend close", [](U& u) { u.ShowFriendWindow(1, 0); }, 655, U::kEvClick, {"BlockWorldClick"}, kWinFriend654},
        {"clan previous", [](U& u) { u.ShowClanWindow(1, 0); }, 649, U::kEvClick, {"PageClanLists 1", "BlockWorldClick"}, kWinCount},
        {"clan ban menu", [](U& u) { u.ShowClanBanWindow(1, 0); }, 767, U::kEvClick, {"BuildContextMenu 26,1", "BlockWorldClick"}, kWinCount},
        {"guild member scroll", [](U& u) { u.ShowGuildMemberWindow(1, 0); }, 942, U::kEvClick,
         {"ScrollSmallSocialList 1", "BlockWorldClick"}, kWinCount},
        {"clan information has no paging", [](U& u) { u.ShowClanInfoWindow(1, 0); }, 931, U::kEvClick, {"BlockWorldClick"}, kWinCount},
        {"guild information menu", [](U& u) { u.ShowGuildInfoWindow(1, 0, 0); }, 1243, U::kEvClick,
         {"OpenSocialListMenu", "BlockWorldClick"}, kWinCount},
        {"guild information close", [](U& u) { u.ShowGuildInfoWindow(1, 0, 0); }, 1240, U::kEvClick, {"BlockWorldClick"},
         kWinGuildInfo1230},
    };
    // Control returns the calls recorded by the event, which are compared directly.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Control(c.open, c.id, c.kind), c.calls);
        if (c.closed != kWinCount) {
            EXPECT_EQ(m_ui.State().windows[c.closed], 0);
        }
    }
}

// guard builds an opener that sets m_host.tracking before showing the guard-range window. Control
// 1155 then records FaceTarget only while tracking; otherwise it records just BlockWorldClick.
// Hovering an auction row records nothing, not even BlockWorldClick.
TEST_F(UIEventHudTest, TargetAuctionAndFilterControls) {
    using U = CMVL_UIEvent;
    auto guard = [this](bool tracking) {
        return [this, tracking](U& u) {
            m_host.tracking = tracking;
            u.ShowGuardRangeWindow(1, 0);
        };
    };
    CheckControls({
        {"face target", [](U& u) { u.ShowTargetWindow(1, 0); }, 884, U::kEvClick, {"FaceTarget", "BlockWorldClick"}},
        {"target menu", [](U& u) { u.ShowTargetWindow(1, 0); }, 884, U::kEvRightClick,
         {"OpenTargetContextMenu", "BlockWorldClick"}},
        {"tell name menu", [](U& u) { u.ShowTellTargetTab(1, 0); }, 879, U::kEvRightClick,
         {"BuildContextMenu 24,1", "BlockWorldClick"}},
        {"cancel guard", guard(false), 1153, U::kEvClick,
         {"RequestCancelGuard", "BlockWorldClick"}},
        {"guarded entity faced", guard(true), 1155, U::kEvClick,
         {"FaceTarget", "BlockWorldClick"}},
        {"no guarded entity", guard(false), 1155, U::kEvClick, {"BlockWorldClick"}},
        {"auction row 5", [](U& u) { u.ShowAuctionWindow(1, 0); }, 722, U::kEvClick, {"OnAuctionSelect 5", "BlockWorldClick"}},
        {"auction row hovered", [](U& u) { u.ShowAuctionWindow(1, 0); }, 727, U::kEvHover, {}},
        {"auction previous page", [](U& u) { u.ShowAuctionWindow(1, 0); }, 730, U::kEvClick,
         {"OnAuctionPage 1,6", "BlockWorldClick"}},
        {"filter row 7", [](U& u) { u.ShowFilterWindow(1, 0, 0, 0, 0); }, 798, U::kEvClick,
         {"ToggleFilterOption 7", "BlockWorldClick"}},
        {"filter apply right-clicked", [](U& u) { u.ShowFilterWindow(1, 0, 0, 0, 0); }, 804, U::kEvRightClick,
         {"BlockWorldClick"}},
    });
}

// leftButtonHeld is set for every row, so a move over the large map (901) counts as a drag and
// records pointer kind 4. Leave, right-click and move events on the maps do not record
// BlockWorldClick. Control 41 toggles the large map open and shut.
TEST_F(UIEventHudTest, MapControls) {
    using U = CMVL_UIEvent;
    m_host.leftButtonHeld = 1;
    CheckControls({
        {"mini-map click goes on to the HUD", [](U& u) { u.ShowMiniMapWindow(1); }, 34, U::kEvClick,
         {"OnMinimapPointer 1,0,0", "BlockWorldClick"}},
        {"mini-map left", [](U& u) { u.ShowMiniMapWindow(1); }, 36, U::kEvLeave, {"OnMinimapPointer 3,0,0"}},
        {"zoom in", [](U& u) { u.ShowMiniMapWindow(1); }, 40, U::kEvClick, {"ZoomMap 1", "BlockWorldClick"}},
        {"large map right click", [](U& u) { u.ShowMapWindow(1); }, 892, U::kEvRightClick, {"OnWorldMapPointer 2,0,0"}},
        {"large map dragged", [](U& u) { u.ShowMapWindow(1); }, 901, U::kEvMove, {"OnWorldMapPointer 4,0,0"}},
    });
    m_ui.ShowMiniMapWindow(1);
    m_ui.ShowMapWindow(0);
    Click(41);
    EXPECT_NE(m_ui.State().windows[kWinLargeMap891], 0) << "41 shows the hidden large map";
    Click(41);
    EXPECT_EQ(m_ui.State().windows[kWinLargeMap891], 0);
}

// The window moves by how far the pointer moved from the host's mouse position. With the mouse at
// (300, 200) and the event at (310, 195), the window moves +10 in x and -5 in y.
TEST_F(UIEventHudTest, TitleBarDragsByThePointersTravel) {
    m_ui.ShowMessageWindow(1, 0, 0);
    auto& window = Object<CGUIObject>(66);
    const GUIRect before = window.GetRect();
    m_host.mouseX = 300;
    m_host.mouseY = 200;
    // Only one value is passed here, and the button is not held yet, so the window must not move.
    Event(69, CMVL_UIEvent::kEvMove, 310);
    EXPECT_EQ(window.GetRect().x, before.x) << "not dragged without the button held";
    m_host.leftButtonHeld = 1;
    int32_t data[2] = {310, 195};
    // OnEvent is called directly so that both coordinates can be passed as a two-int array.
    m_ui.OnEvent(69, CMVL_UIEvent::kEvMove, data, nullptr);
    EXPECT_EQ(window.GetRect().x, before.x + 10);
    EXPECT_EQ(window.GetRect().y, before.y - 5);
}
