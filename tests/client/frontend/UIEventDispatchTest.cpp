/*
 * Drives the menu controller on the menu project through OnEvent and its public screen and box
 * operations, then checks texts, window flags and UI state together with the host calls a
 * RecordingUIHost records. The fixture attaches the host and loads a string table whose entries
 * 60, 75 and 153 hold "Wait", "No connection" and "Bad character". It then resets the menu UI and
 * discards the calls the reset made, so each Take in a test returns only the calls its own steps
 * made. Every event helper ends in Event, which packs two words into the array OnEvent reads.
 */
#include "client/frontend/UIEvent.h"

#include "gui/GUIScrollTextBox.h"
#include "gui/GUITextBox.h"
#include "RecordingUIHost.h"
#include "TextTableFixture.h"
#include "tools/datagen/LocalizedTableWriter.h"
#include "UIEventFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// The controller on the datagen menu project after the menu reset, with a recording host and the texts of
// the boxes the handlers open.
class UIEventDispatchTest : public UIEventTest {
protected:
    // Order matters here. m_menu must be set before the base SetUp, whose Attach picks the menu or
    // the game project by it. The host is attached before ResetMenuUI, and the final Take drops
    // the reset's calls.
    void SetUp() override {
        m_menu = true;
        UIEventTest::SetUp();
        m_host.AttachTo(m_ui);
        ASSERT_TRUE(m_tables.Load(datagen::TextTableFileBytes({datagen::kStringTableFormat, {0},
                                                                {{60, {u"Wait"}}, {75, {u"No connection"}},
                                                                 {153, {u"Bad character"}}}}),
                                  datagen::TextTableFileBytes({datagen::kTipTableFormat, {0}, {}})));
        m_game.m_textTable.SetStringTable(&m_tables);
        m_ui.ResetMenuUI();
        m_host.Take();
    }

    void Click(uint32_t id) { Event(id, CMVL_UIEvent::kEvClick, 0, 0); }
    void Hover(uint32_t id) { Event(id, CMVL_UIEvent::kEvHover, 0, 0); }
    void Char(uint32_t id, char16_t ch) { Event(id, CMVL_UIEvent::kEvChar, ch, 0); }
    void Key(uint32_t id, int32_t key) { Event(id, CMVL_UIEvent::kEvKey, key, 0); }
    void Type(uint32_t id, const std::u16string& text) {
        for (char16_t ch : text) Char(id, ch);
    }
    // Every helper funnels here. The first word carries the character or key code, the second is
    // always 0 in this file, and the last OnEvent argument is passed as null.
    void Event(uint32_t id, int32_t kind, int32_t a, int32_t b) {
        int32_t data[2] = {a, b};
        m_ui.OnEvent(id, kind, data, nullptr);
    }
    std::u16string Text(uint32_t id) { return Object<CGUITextBox>(id).GetText(); }
    // The message box's text while it is open; "" when it is closed.
    std::u16string MessageBox() {
        // The window flag is read first, so a closed box reads as empty even if text object 152
        // still holds its last text.
        if (!m_ui.State().windows[kWinMenuMessageBox]) return u"";
        return Object<CGUIScrollTextBox>(152).GetTextBox().GetText();
    }
    // Clicking 5 on the title moves to the login screen, as ScreensFollowTheirButtons checks; its
    // calls are dropped.
    void AtLogin() {
        Click(5);
        m_host.Take();
    }

    RecordingUIHost m_host;
    FixtureTables m_tables;
};

} // namespace

TEST_F(UIEventDispatchTest, ModalBoxesAloneOnTheMenuScreens) {
    AtLogin();
    m_ui.ShowMessage(1, 153, 0, 0, 1);
    Char(15, u'a');
    // While the box is open, nothing typed or clicked reaches the login screen: box 15 stays empty
    // and no host call is made.
    Click(18);
    EXPECT_EQ(Text(15), u"");
    EXPECT_TRUE(m_host.Take().empty()) << "the login controls do nothing behind the box";
    // Clicking 153 closes the box and records only BlockWorldClick; afterwards the same character
    // reaches box 15 again.
    Click(153);
    EXPECT_EQ(MessageBox(), u"");
    EXPECT_EQ(m_host.Take(), Calls{"BlockWorldClick"});
    Char(15, u'a');
    EXPECT_EQ(Text(15), u"a");

    // Accept (148) and decline (149) each record their reply before BlockWorldClick, and accepting
    // clears the question flag.
    m_ui.ShowQuestion(1, 60, 0, nullptr);
    Click(148);
    EXPECT_EQ(m_host.Take(), (Calls{"AcceptDialog", "BlockWorldClick"}));
    EXPECT_EQ(m_ui.State().windows[kWinQuestionBox], 0);
    m_ui.ShowQuestion(1, 60, 0, nullptr);
    Click(149);
    EXPECT_EQ(m_host.Take(), (Calls{"DeclineDialog", "BlockWorldClick"}));

    // The wait box stops back button 19, leaving the state at login. Its own button 163 records
    // AbortConnect with no BlockWorldClick after it and clears the wait flag.
    m_ui.ShowWaitBox(1, 60, 0, nullptr, 1);
    Click(19);
    EXPECT_EQ(m_ui.State().uiState, CMVL_UIEvent::kStateLogin) << "the back button waits behind the box";
    Click(163);
    EXPECT_EQ(m_host.Take(), Calls{"AbortConnect"});
    EXPECT_EQ(m_ui.State().windows[kWinMenuWaitBox], 0);
}

TEST_F(UIEventDispatchTest, LoginBoxesTakeTwentyPrintableCharacters) {
    AtLogin();
    // Twenty-one characters typed into name box 15 leave the first twenty.
    Type(15, u"abcdefghijklmnopqrstu");
    EXPECT_EQ(Text(15), u"abcdefghijklmnopqrst") << "the 21st character is refused";
    Key(15, 9);
    // Twenty-five digits typed into password box 17 keep the first 20, the same length the name
    // box allows.
    Type(17, u"0123456789012345678901234");
    EXPECT_EQ(Text(17), u"01234567890123456789") << "the password box stops where the login would cut";
    // Key 8 removes the last character, leaving 19. Then 0x00E9, 0x7F and 0x1F are each refused,
    // so the text stays at 19 digits.
    Key(17, 8);
    Char(17, 0x00E9);
    Char(17, 0x7F);
    Char(17, 0x1F);
    EXPECT_EQ(Text(17), u"0123456789012345678") << "backspace takes one; non-ASCII units are refused";
    Key(17, 9);
    Char(15, u'x');
    EXPECT_EQ(Text(15), u"abcdefghijklmnopqrst");
    Key(15, 27);
    EXPECT_EQ(m_ui.State().uiState, CMVL_UIEvent::kStateTitle);
}

TEST_F(UIEventDispatchTest, SubmitLoginSendsOnlyWhatTheLoginCanCarry) {
    // Each row types or places a name and password, sets what the host's Login returns, submits
    // with key 13, then checks the calls, the message text and the screen left.
    const struct {
        const char* what;
        std::u16string name, password;
        bool placed;          // the password is put into the box, not typed: no typing test applies
        // Where this is -1, the expected calls end in Logout 1 and the message is No connection.
        int32_t loginResult;
        Calls calls;
        std::u16string message;
        bool loginShown;
    } cases[] = {
        {"empty name", u"", u"secret", false, 0, {}, u"", true},
        {"empty password", u"alice", u"", false, 0, {}, u"", true},
        {"sent", u"alice", u"secret", false, 0, {"Login alice,secret"}, u"", false},
        {"apostrophe", u"o'neil", u"secret", false, 0, {}, u"Bad character", true},
        {"blank in password", u"alice", u"se cret", false, 0, {}, u"Bad character", true},
        {"22 units placed", u"alice", u"abcdefghijklmnopqrstuv", true, 0, {}, u"Bad character", true},
        {"non-ASCII placed", u"alice", u"s\u00E9cret", true, 0, {}, u"Bad character", true},
        {"cannot start", u"alice", u"secret", false, -1, {"Login alice,secret", "Logout 1"}, u"No connection", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Closing the previous row's box and going back through the title gives each row a fresh
        // login screen. The fields are then emptied so earlier text cannot carry over.
        m_ui.ShowMessage(0, 0, 0, 0, 0);
        m_ui.ReturnToTitle();
        AtLogin();
        Object<CGUITextBox>(15).Clear();
        Object<CGUITextBox>(17).Clear();
        Type(15, c.name);
        if (c.placed) {
            // The limit is raised to 32 only so the 22-unit password fits; the submit must still
            // refuse it.
            Object<CGUITextBox>(17).SetMaxLength(32);   // a project whose password box has the wider limit
            Object<CGUITextBox>(17).AppendText(c.password.data(), static_cast<int32_t>(c.password.size()));
        } else {
            Type(17, c.password);
        }
        m_host.loginResult = c.loginResult;
        // Rows with an empty field expect no call and no message. An apostrophe, a blank, 22 units
        // or a non-ASCII unit expect no Login call and Bad character.
        Key(17, 13);
        EXPECT_EQ(m_host.Take(), c.calls);
        EXPECT_EQ(MessageBox(), c.message);
        // After a failed Login the screen is the title, so the login panel is only read otherwise;
        // panel 8 is hidden only in the row that sent.
        if (c.loginResult < 0) {
            EXPECT_EQ(m_ui.State().uiState, CMVL_UIEvent::kStateTitle);
        } else {
            EXPECT_EQ(Object<CGUIObject>(8).IsShown() != 0, c.loginShown);
        }
    }
}

// A commit reaches the focused box past the typing test: a login box takes it only when the whole text
// still obeys the login rule, so that no box cuts it; elsewhere the box takes it as it comes.
TEST_F(UIEventDispatchTest, LoginBoxesTakeACommitOnlyWhenTheLoginCouldSendIt) {
    // Example of the commit rule: 18 letters plus "st" make 20 and the commit is taken. 19 letters
    // plus "tu" would make 21, so the whole commit is refused, the 19 stay and Bad character
    // opens.
    const struct {
        const char* what;
        uint32_t box;
        std::u16string before, commit, kept, message;
    } cases[] = {
        {"a password taken whole", 17, u"", u"Secret!9", u"Secret!9", u""},
        {"up to the 20th character", 15, u"abcdefghijklmnopqr", u"st", u"abcdefghijklmnopqrst", u""},
        {"the 21st character", 15, u"abcdefghijklmnopqrs", u"tu", u"abcdefghijklmnopqrs", u"Bad character"},
        {"25 characters at once", 17, u"", u"abcdefghijklmnopqrstuvwxy", u"", u"Bad character"},
        {"another script", 15, u"hero", u"\u4E2D\u6587", u"hero", u"Bad character"},
        {"a control character", 17, u"pass", u"\x01", u"pass", u"Bad character"},
    };
    AtLogin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Closes any box the previous row opened, so MessageBox reads only this row's outcome.
        m_ui.ShowMessage(0, 0, 0, 0, 0);
        Object<CGUITextBox>(c.box).Clear();
        m_ui.SetFocus(c.box);
        Type(c.box, c.before);
        // CommitImeText returns 1 when the box took the commit and 0 when it was refused.
        EXPECT_EQ(m_ui.CommitImeText(c.commit.data(), static_cast<int32_t>(c.commit.size())), c.message.empty() ? 1 : 0);
        EXPECT_EQ(Text(c.box), c.kept);
        EXPECT_EQ(MessageBox(), c.message);
    }
    m_ui.ShowMessage(0, 0, 0, 0, 0);
    // On the creation screen, name box 114 takes two CJK units in one commit with no message.
    m_ui.OpenCreationScreen();
    m_ui.SetFocus(114);
    EXPECT_EQ(m_ui.CommitImeText(u"\u4E2D\u6587", 2), 1) << "the creation name box takes any commit";
    EXPECT_EQ(Text(114), u"\u4E2D\u6587");
    EXPECT_EQ(MessageBox(), u"");
}

TEST_F(UIEventDispatchTest, FailedWorldAndCharacterRequestsReturnToTheTitle) {
    const struct {
        const char* what;
        void (CMVL_UIEvent::*submit)();
        bool newRow;
        int32_t result;
        Calls calls;
        std::u16string message;
        uint32_t state;
    } cases[] = {
        {"world", &CMVL_UIEvent::SubmitWorld, false, 0, {"SelectWorld"}, u"Wait", CMVL_UIEvent::kStateCharacterList},
        {"world fails", &CMVL_UIEvent::SubmitWorld, false, -1, {"SelectWorld", "Logout 1"}, u"No connection",
         CMVL_UIEvent::kStateTitle},
        {"character", &CMVL_UIEvent::SubmitCharacter, false, 0, {"RequestZoneInfo"}, u"Wait",
         CMVL_UIEvent::kStateCharacterList},
        {"character fails", &CMVL_UIEvent::SubmitCharacter, false, -1, {"RequestZoneInfo", "Logout 1"},
         u"No connection", CMVL_UIEvent::kStateTitle},
        {"new character", &CMVL_UIEvent::SubmitCharacter, true, 0, {"RequestCharacterCreation"}, u"Wait",
         CMVL_UIEvent::kStateCharacterList},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_ui.ShowMessage(0, 0, 0, 0, 0);
        m_ui.OpenCharacterListScreen();
        m_host.Take();
        // requestResult decides whether the request succeeds. newCharacterRow makes
        // SubmitCharacter ask for character creation instead of zone info.
        m_host.requestResult = c.result;
        m_host.newCharacterRow = c.newRow;
        (m_ui.*c.submit)();
        // Success leaves the Wait box open on the character list. A result of -1 adds Logout 1,
        // shows No connection and returns to the title.
        EXPECT_EQ(m_host.Take(), c.calls);
        EXPECT_EQ(MessageBox(), c.message);
        EXPECT_EQ(m_ui.State().uiState, c.state);
    }
}

TEST_F(UIEventDispatchTest, ScreenControlsStartTheirOperations) {
    using U = CMVL_UIEvent;
    // Clicks end in BlockWorldClick, while hovers and a bare left-down do not. Ids 40 and 39 lead
    // to rows 5 and 6, and id 4000 records nothing at all.
    const struct {
        const char* what;
        void (U::*open)();
        uint32_t id;
        int32_t kind;
        Calls calls;
    } cases[] = {
        {"notice button", &U::ReturnToTitle, 6, U::kEvClick, {"BlockWorldClick"}},
        {"quit", &U::ReturnToTitle, 7, U::kEvClick, {"PostQuit", "BlockWorldClick"}},
        {"title button pressed only", &U::ReturnToTitle, 5, U::kEvLeftDown, {}},
        {"remember check box", &U::OpenLoginScreen, 13, U::kEvClick, {"BlockWorldClick"}},
        {"world row 4", &U::OpenWorldListScreen, 37, U::kEvClick, {"SelectWorldRow 4", "BlockWorldClick"}},
        {"world row 5 before 6", &U::OpenWorldListScreen, 40, U::kEvClick, {"SelectWorldRow 5", "BlockWorldClick"}},
        {"world row 6", &U::OpenWorldListScreen, 39, U::kEvClick, {"SelectWorldRow 6", "BlockWorldClick"}},
        {"world scroll down", &U::OpenWorldListScreen, 47, U::kEvClick, {"ScrollWorldRows 0", "BlockWorldClick"}},
        {"world back", &U::OpenWorldListScreen, 42, U::kEvClick, {"Logout 1", "BlockWorldClick"}},
        {"creation row 6", &U::OpenCharacterListScreen, 70, U::kEvClick, {"ClickCreationEntry 6", "BlockWorldClick"}},
        {"first row", &U::OpenCharacterListScreen, 62, U::kEvHover, {"ShowEntryHelp 1"}},
        {"second list row 3", &U::OpenCreationScreen, 120, U::kEvHover, {"ShowEntryHelp 3"}},
        {"attribute 2 up", &U::OpenCreationScreen, 99, U::kEvClick, {"ChangeAttribute 2,1", "BlockWorldClick"}},
        {"attribute 5 down", &U::OpenCreationScreen, 102, U::kEvClick, {"ChangeAttribute 5,0", "BlockWorldClick"}},
        {"attribute 4 value", &U::OpenCreationScreen, 108, U::kEvHover, {"ShowAttributeHelp 4"}},
        {"attribute value click", &U::OpenCreationScreen, 96, U::kEvClick, {"BlockWorldClick"}},
        {"next", &U::OpenCreationScreen, 126, U::kEvClick, {"CreationNext 1", "BlockWorldClick"}},
        {"delete", &U::OpenCharacterListScreen, 84, U::kEvClick, {"PrepareCharacterDelete", "BlockWorldClick"}},
        {"line-up pick", &U::OpenLineupScreen, 144, U::kEvClick, {"PickLineUpFigure 300,200", "BlockWorldClick"}},
        {"line-up rotate", &U::OpenLineupScreen, 142, U::kEvClick, {"RotateLineUp 1", "BlockWorldClick"}},
        {"looks camera", &U::OpenLooksScreen, 193, U::kEvClick, {"PlaceMenuCamera 1,0", "BlockWorldClick"}},
        {"looks face", &U::OpenLooksScreen, 182, U::kEvClick, {"CycleFace 1", "BlockWorldClick"}},
        {"looks done", &U::OpenLooksScreen, 190, U::kEvClick, {"BuildLineUp", "BlockWorldClick"}},
        {"unknown object", &U::OpenLooksScreen, 4000, U::kEvClick, {}},
    };
    // The recorded PickLineUpFigure carries these same coordinates.
    m_host.mouseX = 300;
    m_host.mouseY = 200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (m_ui.*c.open)();
        m_host.Take();
        Event(c.id, c.kind, 0, 0);
        EXPECT_EQ(m_host.Take(), c.calls);
    }
}

// With only the game attached, what the front end would do is skipped; the game's own part still happens.
TEST_F(UIEventDispatchTest, SidesNotAttachedAreSkipped) {
    using U = CMVL_UIEvent;
    // With both hosts null, the world-row and rotate clicks record only BlockWorldClick. Logout 1
    // and PrepareCharacterDelete are still recorded.
    m_ui.SetWorldHost(nullptr);
    m_ui.SetFrontEndHost(nullptr);
    const struct {
        const char* what;
        void (U::*open)();
        uint32_t id;
        Calls calls;
    } cases[] = {
        {"world row", &U::OpenWorldListScreen, 37, {"BlockWorldClick"}},
        {"world back", &U::OpenWorldListScreen, 42, {"Logout 1", "BlockWorldClick"}},
        {"line-up rotate", &U::OpenLineupScreen, 142, {"BlockWorldClick"}},
        {"delete", &U::OpenCharacterListScreen, 84, {"PrepareCharacterDelete", "BlockWorldClick"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        (m_ui.*c.open)();
        m_host.Take();
        Click(c.id);
        EXPECT_EQ(m_host.Take(), c.calls);
    }
}

TEST_F(UIEventDispatchTest, ScreensFollowTheirButtons) {
    // Button 5 leads to login and 19 back to the title. Button 6 opens the notice and 2 leaves it,
    // and 190 on the looks screen moves to the line-up.
    Click(5);
    EXPECT_EQ(m_ui.State().uiState, CMVL_UIEvent::kStateLogin);
    Click(19);
    EXPECT_EQ(m_ui.State().uiState, CMVL_UIEvent::kStateTitle);
    Click(6);
    EXPECT_EQ(m_ui.State().uiState, CMVL_UIEvent::kStateNotice);
    Click(2);
    EXPECT_EQ(m_ui.State().uiState, CMVL_UIEvent::kStateTitle);
    m_ui.OpenLooksScreen();
    Click(190);
    EXPECT_EQ(m_ui.State().uiState, CMVL_UIEvent::kStateLineup);
}

TEST_F(UIEventDispatchTest, CreationNameBoxTakesNineteenCharacters) {
    m_ui.OpenCreationScreen();
    // Box 114 holds one fewer character than the login boxes; key 46 then takes one more away.
    Type(114, u"abcdefghijklmnopqrst");
    EXPECT_EQ(Text(114), u"abcdefghijklmnopqrs") << "the one typed at 18 is taken, the next refused";
    Key(114, 46);
    EXPECT_EQ(Text(114), u"abcdefghijklmnopqr");
    m_host.Take();
    // Keys 13 and 27 in the name box record CreationNext with 1 and 0 respectively.
    Key(114, 13);
    Key(114, 27);
    EXPECT_EQ(m_host.Take(), (Calls{"CreationNext 1", "CreationNext 0"}));
}
