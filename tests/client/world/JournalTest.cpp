// The quest journal's tabs and the amount dialog on the datagen game project: the journal box as the player
// reads it (text, colour and tag of each line), the dialog's replies as the peer decodes them.
#include "ActionBarRig.h"

#include "gui/GUIScrollTextBox.h"
#include "gui/GUITextBox.h"
#include "tests/client/OwnFlags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace {

using U = CMVL_UIEvent;

// Colours as the journal box reports them: alpha in the top byte, then red, green and blue.
constexpr uint32_t kWhite = 0xFFFFFFFFu, kYellow = 0xFFFFFF00u, kGreen = 0xFF00FF00u, kRed = 0xFFFF0000u,
                   kCyan = 0xFF00FFFFu;

using Line = BoxLine;

// Text templates handed to the rig: the format sits in parentheses and the words after it list the
// argument kinds. The tests show 55007, 55009 and 55011 giving the names "Seven", "Nine" and
// "Eleven" that the diary prints for the sides 7, 9 and 11.
const std::vector<std::pair<uint32_t, std::u16string>> kTexts = {
    {603, u"(%d-%d of %d) VAL,VAL,VAL"}, {700, u"Quest"}, {1023, u"No wars"},
    {2254, u"(A2 %s %d) STRING,VAL"}, {2371, u"(A2 won %s %d) STRING,VAL"}, {2224, u"(B2 %s %d) STRING,VAL"},
    {2255, u"(A3 %s %d) STRING,VAL"}, {2256, u"(A1 %s %d) STRING,VAL"}, {2226, u"(B1 %s %d) STRING,VAL"},
    {2312, u"(Duel by %d %d) VAL,VAL"}, {2381, u"(Duel on %d %d) VAL,VAL"},
    {2257, u"(Guild on %d %d) VAL,VAL"}, {2378, u"(Guild by won %d %d) VAL,VAL"},
    {2359, u"(%s v %s) STRING,STRING"}, {55007, u"Seven"}, {55009, u"Nine"}, {55011, u"Eleven"},
};

// The constructor gives the player a clan and guild 40. The diary cases treat sides numbered 7 and
// guild 40 as the player's own, and other sides as foreign.
struct JournalTest : testing::Test {
    JournalTest() {
        rig.game->m_data.m_own.clanId = 55007;
        rig.game->m_data.m_own.record.guildId = 40;
    }
    // Each line of box 623 comes back as its text, colour and tag; a tag of -1 marks a line not
    // tied to an entry.
    std::vector<Line> Journal() { return BoxLines(rig.Ui(), 623); }
    // The page must be set before the refresh, because the refresh draws whichever tab questPage
    // names: 0 is the story quests and 2 the war diary.
    void OpenJournal(int32_t page) {
        rig.Ui().State().questPage = page;
        rig.game->RefreshJournalWindow();
    }
    // Writes slot n of the diary directly: sides a and b, the shown value, kind and status. flags
    // is 1 for clan wars and 0 for guild wars in these cases.
    void War(uint32_t n, uint32_t a, uint32_t b, uint32_t value, uint8_t kind, uint8_t status, uint8_t flags) {
        rig.game->m_warDiary.entries[n] = {{a, b, value}, {kind, status}, flags};
    }

    // Declared before the rig, so it is constructed first and already exists while the rig is
    // built.
    plat::DrivenClock clock{0x1000};
    BarRig rig{kTexts};
};

// first is zero-based and the shown numbers are one-based. With first 22 and 22 filled entries,
// the lines run "23)" to "44)". The colour cycles with k % 4 through white, yellow, green and red,
// and the tag is the entry's id. The last line gives first+1, first+count and the total, so it
// reads "23-44 of 50".
TEST_F(JournalTest, StoryQuestPageEndsWithItsRange) {
    MVL_StoryQuests& quests = rig.game->m_storyQuests;
    quests.first = 22;
    quests.total = 50;
    for (uint32_t k = 0; k < kStoryQuestEntries; ++k) quests.entries[k] = {100 + k, 700, static_cast<uint8_t>(k % 4)};
    OpenJournal(0);
    const std::vector<Line> lines = Journal();
    ASSERT_EQ(lines.size(), 24u);
    EXPECT_EQ(lines[0], (Line{"23) Quest", kWhite, 100}));
    EXPECT_EQ(lines[1], (Line{"24) Quest", kYellow, 101}));
    EXPECT_EQ(lines[2], (Line{"25) Quest", kGreen, 102}));
    EXPECT_EQ(lines[3], (Line{"26) Quest", kRed, 103}));
    EXPECT_EQ(lines[21], (Line{"44) Quest", kYellow, 121}));
    EXPECT_EQ(lines[23], (Line{"23-44 of 50", kCyan, -1}));
}

// With no filled entries, the range line reports 0 of 0 even though total says 50, so it counts
// filled entries and not the stored total.
TEST_F(JournalTest, EmptyStoryPageCountsNothing) {
    rig.game->m_storyQuests.first = 22;
    rig.game->m_storyQuests.total = 50;
    OpenJournal(0);
    const std::vector<Line> lines = Journal();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), (Line{"0-0 of 0", kCyan, -1}));
}

// Button 630 asks for the next page and 629 for the previous one, 22 entries apart. From 0 of 50
// the next page is index 22. From 22 of 44 a next page would start at 44, the end, so nothing is
// sent. Going back from 10 would fall below zero, so nothing is sent either.
TEST_F(JournalTest, StoryPagesAskOnlyWithinTheList) {
    MVL_StoryQuests& quests = rig.game->m_storyQuests;
    struct Case { uint32_t first, total; uint32_t button; std::vector<std::string> sent; };
    const Case cases[] = {
        {0, 50, 630, {"REQ_STORY_QUEST INDEX=22"}}, {22, 44, 630, {}}, {22, 50, 629, {"REQ_STORY_QUEST INDEX=0"}},
        {10, 50, 629, {}},
    };
    // Sent() right after opening drains whatever the opening itself sent, so each case compares
    // only its own requests.
    rig.Ui().ToggleQuestScreen();
    rig.Sent();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        quests.first = c.first;
        quests.total = c.total;
        rig.game->PageStoryQuests(c.button == 630 ? 1 : 0);
        EXPECT_EQ(rig.Sent(), c.sent);
    }
}

// Clan kinds 1 and 3 list the other side whichever side the player is on. Kind 2 lists only wars
// the player's clan is in. A duel (kind 4) prints the other id in decimal: 0x500 becomes 1280.
// Status 2 for a clan war, or 3 for a guild war, switches to the "won" text in yellow.
TEST_F(JournalTest, WarDiaryByKindAndSide) {
    struct Case { const char* what; uint32_t a, b; uint8_t kind, status, flags; std::vector<Line> lines; };
    const Case cases[] = {
        {"clan kind 1, own side A", 7, 9, 1, 0, 1, {{"A1 Nine 5", kGreen, -1}}},
        {"clan kind 1, own side B", 11, 7, 1, 1, 1, {{"B1 Eleven 5", kGreen, -1}}},
        {"clan kind 2, won", 7, 11, 2, 2, 1, {{"A2 won Eleven 5", kYellow, -1}}},
        {"clan kind 2, own side B", 9, 7, 2, 0, 1, {{"B2 Nine 5", kGreen, -1}}},
        {"clan kind 2 of others", 9, 11, 2, 0, 1, {}},
        {"clan kind 3", 7, 9, 3, 1, 1, {{"A3 Nine 5", kGreen, -1}}},
        {"duel against the player", 0x500, FrameRig::kOwnId, 4, 0, 1, {{"Duel by 1280 5", kGreen, -1}}},
        {"duel by the player", FrameRig::kOwnId, 0x600, 4, 0, 1, {{"Duel on 1536 5", kGreen, -1}}},
        {"clan kind 5", 7, 9, 5, 0, 1, {}},
        {"guild war, own side A", 40, 41, 1, 0, 0, {{"Guild on 41 5", kGreen, -1}}},
        {"guild war won, own side B", 42, 40, 1, 3, 0, {{"Guild by won 42 5", kYellow, -1}}},
        {"guild war kind 2", 40, 41, 2, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Resetting the diary keeps each case down to its single entry 0.
        rig.game->m_warDiary = MVL_WarDiary{};
        War(0, c.a, c.b, 5, c.kind, c.status, c.flags);
        OpenJournal(2);
        EXPECT_EQ(Journal(), c.lines);
    }
    // An empty diary shows one white "No wars" line.
    rig.game->m_warDiary = MVL_WarDiary{};
    OpenJournal(2);
    EXPECT_EQ(Journal(), (std::vector<Line>{{"No wars", kWhite, -1}}));
}

// While the frame reports a missing name, the diary stops after the lines it has already drawn.
// Once the hook is cleared, a redraw shows all three entries.
TEST_F(JournalTest, MissingNameStopsTheDiaryUntilItComes) {
    War(0, 7, 9, 5, 1, 0, 1);
    War(1, 0x500, FrameRig::kOwnId, 6, 4, 0, 1);
    War(2, 7, 11, 8, 2, 0, 1);
    rig.frame.missingName = [] { return 1; };
    OpenJournal(2);
    EXPECT_EQ(Journal(), (std::vector<Line>{{"A1 Nine 5", kGreen, -1}}));
    rig.frame.missingName = nullptr;
    OpenJournal(2);
    EXPECT_EQ(Journal().size(), 3u);
}

// With the game master flag, the war tab lists m_gmWarList instead of the diary, tagged by
// one-based row. Kind 4 names a single side, and kind 1 names both as "A v B".
TEST_F(JournalTest, GameMasterSeesTheWarList) {
    ReceiveOwnFlags(*rig.game, CMVL_Game::kGameMasterPrivilege);
    MVL_GMWarList& list = rig.game->m_gmWarList;
    list.firstClans[0] = 7;
    list.secondClans[0] = 9;
    list.kinds[0] = 4;
    list.firstClans[1] = 9;
    list.secondClans[1] = 11;
    list.kinds[1] = 1;
    list.rowCount = 2;
    rig.Take();
    OpenJournal(2);
    const std::vector<Line> lines = Journal();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], (Line{"- Seven", kGreen, 1}));
    EXPECT_EQ(lines[1], (Line{"- Nine v Eleven", kGreen, 2}));
}

struct AmountTest : JournalTest {
    // Widens each ASCII byte to a UTF-16 unit, which holds only for plain ASCII input.
    void Type(const char* amount) {
        std::u16string text(amount, amount + std::strlen(amount));
        rig.Ui().SetObjectText(CMVL_Game::kAmountEntryBox, 0, text.c_str(), static_cast<int32_t>(text.size()),
                               U::kKeepColour, 1, 0, 1);
    }
    // The three reply slots, decoded; "" for an empty slot.
    std::vector<std::string> Replies() {
        std::vector<std::string> out;
        for (int32_t slot = 1; slot <= 3; ++slot) {
            NetMessage m{};
            out.push_back(rig.game->m_goldEntryReplies.GetReply(slot, m)
                              ? BarRig::Decode(m.id, std::vector<uint8_t>(m.data, m.data + m.length))
                              : "");
        }
        return out;
    }
};

// The sign is dropped and the magnitude is clamped to 2147483647. Parsing skips leading spaces and
// a plus sign and stops at the first non-digit. Empty input gives 0.
TEST_F(AmountTest, TypedAmountsAreTheirMagnitudeHeldTo31Bits) {
    struct Case { const char* typed; uint32_t amount; };
    const Case cases[] = {{"500", 500}, {"-500", 500}, {"99999999999", 2147483647}, {"-99999999999", 2147483647},
                          {"", 0}, {"12ab", 12}, {"  +7", 7}, {"2147483647", 2147483647}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(CMVL_Game::ParseAmount(c.typed), c.amount);
    }
}

// The typed "-500" becomes GOLD=500 in every reply. The selected target 0x3000 shows as TO=12288,
// and the auction row's item 0x20005 and key 77 show as ITEM=131077 and IDX=77. The stash fills
// slots 1 and 2 with SOURCE and DEST swapped, while a trade fills only slot 2.
TEST_F(AmountTest, EachKindPreparesItsReplies) {
    rig.game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = 0x3000;
    MVL_AuctionList& auction = rig.game->m_data.m_auction;
    auction.set = 2;
    auction.rows[1] = MVL_AuctionRow{};
    auction.rows[1].itemId = 0x20005;
    auction.rows[1].key = 77;
    auction.selectedRow = 1;
    struct Case { const char* what; uint32_t kind; bool trade; std::vector<std::string> replies; int32_t chosen; };
    const Case cases[] = {
        {"stash", 1, false,
         {"GOLD_UPDATE DEST=2 FROM=268435489 GOLD=500 SOURCE=1 TO=12288",
          "GOLD_UPDATE DEST=1 FROM=268435489 GOLD=500 SOURCE=2 TO=12288", ""}, 0},
        {"trade", 2, true, {"", "GOLD_UPDATE DEST=1 FROM=4660 GOLD=500 SOURCE=3 TO=268435489", ""}, 2},
        {"trade without a trade record", 2, false, {"", "", ""}, 2},
        {"auction bid", 3, false, {"", "REQ_AUCTION_SEARCH GOLD=500 IDX=77 ITEM=131077 SET=2", ""}, 2},
        {"clan treasury", 4, false, {"CLAN_TREASURY GOLD=500 WAY=0", "CLAN_TREASURY GOLD=500 WAY=1", ""}, 0},
        {"no dialog", 0, false, {"", "", ""}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the trade record each pass lets the case alone decide whether one exists.
        rig.game->m_items.trade.reset();
        if (c.trade) rig.game->m_items.trade = MVL_TradeRecord{0, 0x1234, {}, 0, 0, 0, 0};
        rig.game->m_goldEntryReplies.m_dialogType = c.kind;
        Type("-500");
        rig.game->PrepareAmountReplies();
        EXPECT_EQ(Replies(), c.replies);
        EXPECT_EQ(rig.game->m_goldEntryReplies.ChosenSlot(), c.chosen);
    }
    // With no auction row selected, an auction bid prepares no replies.
    auction.selectedRow = -1;
    rig.game->m_goldEntryReplies.m_dialogType = 3;
    rig.game->PrepareAmountReplies();
    EXPECT_EQ(Replies(), (std::vector<std::string>{"", "", ""}));
}

// Opening the dialog does nothing unless a stash container is open. The click on 103 rebuilds the
// replies from the typed text. TO=0 because no target is selected in this test, and the click also
// closes the dialog.
TEST_F(AmountTest, StashGoldGoesOutFromTheDialogsButton) {
    rig.game->OpenGoldEntryForStash();            // no stash open
    EXPECT_EQ(rig.Ui().State().windows[kWinAmount99], 0);
    rig.game->m_items.container.type = MVL_ContainerRecord::kStash;
    rig.Ui().ShowStashWindow(1, 0, 0);
    rig.game->OpenGoldEntryForStash();
    ASSERT_NE(rig.Ui().State().windows[kWinAmount99], 0);
    Type("250");
    rig.Take();
    rig.Event(103, U::kEvClick);                   // the replies prepared again from the typed amount
    EXPECT_EQ(Replies()[0], "GOLD_UPDATE DEST=2 FROM=268435489 GOLD=250 SOURCE=1 TO=0");
    EXPECT_EQ(rig.Ui().State().windows[kWinAmount99], 0);
}

// The trade dialog disables button 103, so only 102 sends. The typed overflow is clamped to
// 2147483647.
TEST_F(AmountTest, TradeGoldDialogOffersOnlyTheSecondReply) {
    rig.game->m_items.trade = MVL_TradeRecord{0, 0x1234, {}, 0, 0, 0, 0};
    rig.game->OpenGoldEntryForTrade();
    ASSERT_NE(rig.Ui().State().windows[kWinAmount99], 0);
    CGUIObject* first = rig.Ui().FindObject(103);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->IsEnabled());
    Type("99999999999");
    rig.Take();
    rig.Event(102, U::kEvClick);
    EXPECT_EQ(Replies(), (std::vector<std::string>{"", "GOLD_UPDATE DEST=1 FROM=4660 GOLD=2147483647 SOURCE=3 TO=268435489", ""}));
}

} // namespace
