// The tip of the day, the message of the day, the tutorial prompt, the help window and the cancelled
// connection, on the game project's windows with the tips of a generated tip table.
#include "GameWindowsRig.h"

#include "gui/GUIButton.h"
#include "tests/client/protocol/TextFixture.h"
#include "tools/peer/PeerOwnMovement.h"
#include "tools/peer/PeerSocial.h"
#include "tools/peer/RequestDecoder.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using U = CMVL_UIEvent;

// Object ids in the game project: the tip text box, the check box that turns tips off, and the tip
// window. The rig's Shown, BoxText and Checked look objects up by these ids.
constexpr uint32_t kTipBox = 1176, kTipsOffBox = 1179, kTipWindow = 1160;
constexpr uint32_t kTutorialWindow = 1244, kTutorialBox = 1258;
constexpr uint32_t kInfoWindow = 665, kInfoBox = 670;

// Entries 0-9 "Welcome n", then "Tip n" up to the count.
struct TipsRig : GameWindowsRig {
    // The default count of 15 gives ten welcome entries (0-9) and five tips (10-14), so a random
    // pick falls in 10..14. Text 2668 is loaded so that the tutorial prompt has its question to
    // show.
    explicit TipsRig(int32_t count = 15) {
        LoadTexts(*game, folder, {{2668, u"Stay in the tutorial?"}});
        datagen::TextTableFile tips;
        tips.format = datagen::kTipTableFormat;
        tips.languages = {0};
        for (int32_t i = 0; i < count; ++i) {
            // For example, i = 3 gives "Welcome 3" and i = 12 gives "Tip 12". The string is
            // widened char by char, which holds only because every generated character is ASCII.
            const std::string text = (i < 10 ? "Welcome " : "Tip ") + std::to_string(i);
            tips.entries.push_back({static_cast<uint32_t>(i), {std::u16string(text.begin(), text.end())}});
        }
        // The table is written to the work folder and then loaded as the tip table for language 0,
        // the only language it lists.
        folder.Write("tip.bin", datagen::TextTableFileBytes(tips));
        game->m_tables.LoadTOTD("tip.bin", 0);
    }
    // Returns a reference, so tests can both set and read the own character's flags, where the
    // welcome-shown and tips-off bits are kept.
    uint32_t& Flags() { return game->m_data.m_own.characterFlags; }
    std::string TipText() {
        // Narrowed back char by char, which is right only for the ASCII text this rig generates.
        const std::u16string text = BoxText(kTipBox);
        return std::string(text.begin(), text.end());
    }
    bool Checked(uint32_t id) {
        // The cast gives null when the object is missing or is not a check box, and the method
        // then reports false.
        auto* box = dynamic_cast<CGUICheckBox*>(Ui().FindObject(id));
        return box && box->IsChecked();
    }
    // The requests sent, by the names the peer decodes them with.
    std::vector<std::string> Sent() {
        std::vector<std::string> out;
        for (const ScriptedMessages::Sent& s : net.sent) {
            // A request the decoder rejects is listed as "undecoded" instead of dereferencing
            // form, so a bad request shows up as a mismatch in the comparison.
            const peer::DecodedRequest d = peer::DecodeZoneRequest(s.id, s.payload);
            out.push_back(d.check == peer::RequestCheck::Ok ? d.form->name : "undecoded");
        }
        // Cleared so that each call reports only the requests sent since the previous call.
        net.sent.clear();
        return out;
    }
};

} // namespace

TEST(Tips, TheFirstDisplayShowsTheTenWelcomeLinesThenMarksThemShown) {
    TipsRig rig;
    // The box is ticked and tutorialLeft is set beforehand, so the asserts below can show that the
    // first display clears both.
    rig.Ui().SetCheckBox(kTipsOffBox, 1);
    rig.game->m_tips.tutorialLeft = true;
    rig.game->ShowTipOfTheDay();
    const std::string text = rig.TipText();
    for (int i = 0; i < 10; ++i) EXPECT_NE(text.find("Welcome " + std::to_string(i)), std::string::npos) << i;
    EXPECT_EQ(text.find("Tip"), std::string::npos);
    // The index ends on 9, the last welcome line, so the next tip taken is 10.
    EXPECT_EQ(rig.game->m_tips.current, 9);
    // Flags start at 0 here, so exactly the welcome-shown bit must be set afterwards.
    EXPECT_EQ(rig.Flags(), CMVL_Game::kWelcomeShownFlag);
    EXPECT_TRUE(rig.Shown(kTipWindow));
    EXPECT_FALSE(rig.Checked(kTipsOffBox));
    EXPECT_FALSE(rig.game->m_tips.tutorialLeft);
}

// Later displays pick tip 10 + rand() % (count - 10) with the C library's generator.
TEST(Tips, LaterDisplaysPickARandomTipFromTheSeededGenerator) {
    for (unsigned seed : {1u, 7u, 42u, 1234u}) {
        SCOPED_TRACE(seed);
        TipsRig rig;
        rig.Flags() = CMVL_Game::kWelcomeShownFlag;
        // The generator is seeded twice: once to compute the expected pick, then again so
        // ShowTipOfTheDay draws the same first rand(). With count 15, count - 10 = 5, so the pick
        // is rand() % 5 + 10, in 10..14.
        std::srand(seed);
        const int32_t expected = std::rand() % 5 + 10;
        std::srand(seed);
        rig.game->ShowTipOfTheDay();
        EXPECT_EQ(rig.game->m_tips.current, expected);
        EXPECT_EQ(rig.TipText(), "Tip " + std::to_string(expected));
        EXPECT_TRUE(rig.Shown(kTipWindow));
    }
}

TEST(Tips, WithTenEntriesOrFewerTheCurrentIndexStays) {
    // With ten entries there is no tip past the welcome lines. The second display keeps index 9
    // from the first one, and shows "Welcome 9" again.
    TipsRig rig(10);
    rig.game->ShowTipOfTheDay();
    rig.game->CloseTipWindow();
    rig.game->ShowTipOfTheDay();
    EXPECT_EQ(rig.game->m_tips.current, 9);
    EXPECT_EQ(rig.TipText(), "Welcome 9");
    EXPECT_TRUE(rig.Shown(kTipWindow));
}

TEST(Tips, NextAfterTheLastTipGivesTheFirstTip) {
    TipsRig rig;
    rig.game->m_tips.current = 13;
    rig.game->ShowNextTip();
    EXPECT_EQ(rig.TipText(), "Tip 14");
    rig.game->ShowNextTip();
    EXPECT_EQ(rig.game->m_tips.current, 10);
    EXPECT_EQ(rig.TipText(), "Tip 10");
    rig.game->m_tips.current = 9;
    rig.game->ShowNextTip();
    EXPECT_EQ(rig.TipText(), "Tip 10") << "after the welcome lines";
}

TEST(Tips, NothingToShowOpensNoWindow) {
    struct Case { const char* what; int32_t count; uint32_t flags; };
    const Case cases[] = {
        {"tips turned off", 15, CMVL_Game::kTipsOffFlag},
        {"no tip table", 0, 0},
        {"no tips past the welcome lines", 10, CMVL_Game::kWelcomeShownFlag},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TipsRig rig(c.count);
        // A stale index of 12 is set, so each case shows that the index alone opens no window. The
        // flags must come back unchanged.
        rig.game->m_tips.current = 12;
        rig.Flags() = c.flags;
        rig.game->ShowTipOfTheDay();
        EXPECT_FALSE(rig.Shown(kTipWindow));
        EXPECT_EQ(rig.Flags(), c.flags);
    }
}

TEST(Tips, ClosingWithTheBoxCheckedTurnsTipsOff) {
    TipsRig rig;
    rig.game->ShowTipOfTheDay();
    // The box is ticked after the window opens, because CloseTipWindow reads the box when it
    // closes. Unticking it and closing again clears the tips-off bit, even though the second
    // ShowTipOfTheDay opened no window.
    rig.Ui().SetCheckBox(kTipsOffBox, 1);
    rig.game->CloseTipWindow();
    EXPECT_FALSE(rig.Shown(kTipWindow));
    EXPECT_EQ(rig.Flags(), CMVL_Game::kWelcomeShownFlag | CMVL_Game::kTipsOffFlag);
    rig.game->ShowTipOfTheDay();
    EXPECT_FALSE(rig.Shown(kTipWindow));
    rig.Ui().SetCheckBox(kTipsOffBox, 0);
    rig.game->CloseTipWindow();
    EXPECT_EQ(rig.Flags(), CMVL_Game::kWelcomeShownFlag);
}

TEST(Tips, TheTutorialPromptHidesTheTipsAndAsksAgainForTheWelcomeLines) {
    TipsRig rig;
    rig.game->ShowTipOfTheDay();
    // The pending mark is what makes OfferTutorial act. Afterwards the mark is cleared and the
    // flags are back to 0, so the welcome lines show again later.
    rig.game->m_tutorialPending = true;
    rig.game->OfferTutorial();
    EXPECT_FALSE(rig.Shown(kTipWindow));
    EXPECT_TRUE(rig.Shown(kTutorialWindow));
    EXPECT_EQ(rig.BoxText(kTutorialBox), u"Stay in the tutorial?");
    EXPECT_FALSE(rig.game->m_tutorialPending);
    EXPECT_EQ(rig.Flags(), 0u);
}

// In the tutorial zone the own data offers the tutorial; the player leaves it, and the own data of the zone the
// server moves them to shows the tip of the day, though the message of the day is under way by then. The
// next zone's own data shows none.
TEST(Tips, TheOwnDataAfterLeavingTheTutorialShowsTheTip) {
    TipsRig rig;
    rig.Flags() = 1;                         // arrived before
    const auto dispatch = [&](uint16_t id, const std::vector<uint8_t>& payload) {
        rig.game->SetReceived(id, payload.data(), static_cast<uint16_t>(payload.size()));
        ASSERT_EQ(rig.game->ProcessGameMessage(), 1);
    };
    const std::vector<uint8_t> ownData = peer::EncodeOwnMovementMessage("PC_DATA", {});
    // The first own data, coming after an empty 0xC074 message, must bring up the tutorial prompt
    // and not the tip window.
    dispatch(0xC074, {});
    dispatch(0xD012, ownData);
    ASSERT_TRUE(rig.Shown(kTutorialWindow));
    ASSERT_FALSE(rig.Shown(kTipWindow));
    peer::MessageValues version;
    version.values = {{"VER", 3}, {"COUNT", 1}};
    // COUNT 1 puts the message of the day into downloading. The later tip must still appear while
    // that download is under way.
    dispatch(0xA030, peer::EncodeMessage("MOTD_VER", version));
    ASSERT_EQ(rig.game->m_motd.state, MVL_MOTDState::kDownloading);
    // Answer 0 leaves the tutorial, but the tip waits for the next own data, not for the answer
    // itself.
    rig.game->AnswerTutorialPrompt(0);
    ASSERT_FALSE(rig.Shown(kTipWindow));

    dispatch(0xD012, ownData);
    EXPECT_TRUE(rig.Shown(kTipWindow));
    EXPECT_NE(rig.TipText().find("Tip"), std::string::npos);
    rig.game->CloseTipWindow();
    // A third own data after closing opens nothing, because the tip after leaving is shown once
    // only.
    dispatch(0xD012, ownData);
    EXPECT_FALSE(rig.Shown(kTipWindow)) << "once";
}

TEST(Tips, LeavingTheTutorialAsksTheServerAndStayingShowsTheTips) {
    {
        TipsRig rig;
        rig.game->OfferTutorial();
        // Answer 0 sends the exit request, sets only the welcome-shown bit, and marks tutorialLeft
        // without opening the tip. Answer 1 below sends nothing and reopens the tips from the
        // welcome lines.
        rig.game->AnswerTutorialPrompt(0);
        EXPECT_FALSE(rig.Shown(kTutorialWindow));
        EXPECT_EQ(rig.Sent(), std::vector<std::string>{"REQ_EXIT_TUTORIAL"});
        EXPECT_EQ(rig.Flags(), CMVL_Game::kWelcomeShownFlag);
        EXPECT_TRUE(rig.game->m_tips.tutorialLeft);
        EXPECT_FALSE(rig.Shown(kTipWindow));
    }
    TipsRig rig;
    rig.game->OfferTutorial();
    rig.game->AnswerTutorialPrompt(1);
    EXPECT_FALSE(rig.Shown(kTutorialWindow));
    EXPECT_TRUE(rig.Sent().empty());
    EXPECT_TRUE(rig.Shown(kTipWindow));
    EXPECT_NE(rig.TipText().find("Welcome 0"), std::string::npos) << "the welcome lines again";
    EXPECT_FALSE(rig.game->m_tips.tutorialLeft);
}

// The stored lines are pieces of one text in green, then an empty white line.
TEST(Tips, TheMessageOfTheDayFillsTheInformationWindow) {
    TipsRig rig;
    MVL_MOTDRecord& motd = rig.game->m_motd.record;
    const std::u16string first = u"Welcome to ", second = u"the world.";
    // The characters are copied into the record's fixed line arrays with no terminator, so the
    // lengths alone decide how much of each line is read.
    std::copy(first.begin(), first.end(), motd.lines[0]);
    std::copy(second.begin(), second.end(), motd.lines[1]);
    motd.lengths[0] = static_cast<uint32_t>(first.size());
    motd.lengths[1] = static_cast<uint32_t>(second.size());
    motd.lengths[2] = 999;                   // past the count: not read
    motd.lineCount = 2;
    // "old" is put in the box first, so the test can see that ShowMOTD replaces the text rather
    // than appending to it.
    rig.game->AddInfoText(u"old", 3, 0xFFFFFFFFu);
    rig.game->ShowMOTD();
    EXPECT_TRUE(rig.Shown(kInfoWindow));
    const std::u16string text = rig.BoxText(kInfoBox);
    EXPECT_EQ(text.find(u"old"), std::u16string::npos) << "the first line replaces the box's text";
    EXPECT_NE(text.find(u"Welcome to the world."), std::u16string::npos) << "one line";

    motd.lineCount = 200;                    // more than the record holds: its ten lines
    // Every length is five characters past kMOTDLineChars. With the oversized count, this call
    // must stay within the record's lines and characters, and only the window being shown is
    // checked.
    for (uint32_t i = 0; i < kMOTDLines; ++i) motd.lengths[i] = kMOTDLineChars + 5;
    rig.game->ShowMOTD();
    EXPECT_TRUE(rig.Shown(kInfoWindow));
}

TEST(Tips, TheHelpCommandOpensAndClosesTheHelpWindowClosingTheForum) {
    TipsRig rig;
    // The forum window is opened first, so the test can see that /help closes it. The second /help
    // hides the help window again.
    rig.Ui().ShowForumWindow(1, "user", "forum.example", 7, "world", 0, nullptr);
    const std::u16string help = u"/help";
    rig.game->PreprocessChatLine(help.data(), static_cast<int32_t>(help.size()));
    EXPECT_EQ(rig.Ui().IsHelpShown(), 1);
    EXPECT_EQ(rig.Ui().IsForumShown(), 0);
    rig.game->PreprocessChatLine(help.data(), static_cast<int32_t>(help.size()));
    EXPECT_EQ(rig.Ui().IsHelpShown(), 0);
}

// The wait box's cancel button on the menu project's login screen; elsewhere the cancel does nothing.
TEST(Tips, CancellingAConnectionReturnsToTheTitleOnlyFromTheLoginScreen) {
    // In a case where returned is true, the state goes back to the title and the reply timer is
    // disarmed. In the other cases both are left as they were.
    struct Case { const char* what; bool inWorld; uint32_t state; bool returned; };
    const Case cases[] = {
        {"login screen", false, U::kStateLogin, true},
        {"inside a world", true, U::kStateLogin, false},
        {"world list", false, U::kStateWorldList, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        folder.Write("menu.prj", datagen::MenuUIProject(800));
        auto game = std::make_unique<CMVL_Game>();
        CGUIProject project;
        U& ui = game->m_uiEvent;
        ui.SetOwner(game.get());
        ASSERT_EQ(project.Load("menu.prj", nullptr, nullptr, 1), 1);
        ui.AttachProject(&project);
        ui.ResetMenuUI();
        int32_t click[2] = {0, 0};
        // Clicking object 5 on the title screen reaches the login state. Each case then overwrites
        // that state with its own.
        ui.OnEvent(5, U::kEvClick, click, nullptr);   // the title's login button
        ASSERT_EQ(ui.State().uiState, U::kStateLogin);
        ui.State().uiState = c.state;
        game->m_inWorld = c.inWorld;
        // Started at 0, the timer is already expired, so IsExpired stays true unless the cancel
        // disarms it.
        game->m_responseCountdown.Start(0);           // the reply timer runs out at once
        // Only the login screen outside a world goes through the wait box's cancel button, object
        // 163. The other cases call AbortConnect directly.
        if (c.state == U::kStateLogin && !c.inWorld) {
            ui.ShowWaitBox(1, 0, 0, nullptr, 1);
            ui.OnEvent(163, U::kEvClick, click, nullptr);
        } else {
            game->AbortConnect();
        }
        EXPECT_EQ(ui.State().uiState, c.returned ? U::kStateTitle : c.state);
        EXPECT_EQ(game->m_responseCountdown.IsExpired(), !c.returned) << "the reply timer disarmed";
        // Detached because project was declared after game and is destroyed first. Without this,
        // the UI would keep a pointer to a destroyed project.
        ui.AttachProject(nullptr);
    }
}
