// The social list pages, names, offers, clan and guild messages through the dispatcher, with the UI
// controller and the in-world side recording and a string table written by the data generator.
#include "HeldNames.h"
#include "OfflineGame.h"
#include "TextFixture.h"

#include "platform/core/DebugOutput.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Payload builds a zero-filled body of a fixed size and writes little-endian values at byte
// offsets. Text writes UTF-16 units with no terminator, so a zero after the text exists only where
// the fill left room. Each setter returns the payload so calls chain.
struct Payload {
    explicit Payload(size_t size) : bytes(size, 0) {}
    Payload& U8(size_t at, uint8_t v) { bytes[at] = v; return *this; }
    Payload& U16(size_t at, uint16_t v) { bytes[at] = static_cast<uint8_t>(v); bytes[at + 1] = static_cast<uint8_t>(v >> 8); return *this; }
    Payload& U32(size_t at, uint32_t v) { for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i)); return *this; }
    Payload& Text(size_t at, const std::u16string& text) { for (size_t i = 0; i < text.size(); ++i) U16(at + 2 * i, text[i]); return *this; }
    std::vector<uint8_t> bytes;
};

// RowSeen is what Rows reads back from one window row. The defaulted == and the operator<< below
// let EXPECT_EQ compare whole row lists and print them on failure.
struct RowSeen {
    uint32_t id;
    std::string name;
    uint8_t flags;
    bool operator==(const RowSeen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RowSeen& row)
{
    return out << "{" << row.id << ", " << row.name << ", " << static_cast<int>(row.flags) << "}";
}

// The game comes from OfflineGame. The string table is written into this fixture's folder and
// loaded before StandInForHeldNames runs. Heading and message texts therefore come from the listed
// ids, for example 931 for "Members:" and 900 for "Halls".
struct SocialGame : OfflineGame {
    SocialGame() {
        LoadTexts(*game, folder,
                  {{150, u"Leader"}, {151, u"Members"}, {2118, u"online"}, {2119, u"offline"}, {931, u"Members:"},
                   {1501, u"Chief"}, {1502, u"Second"}, {1503, u"Third"}, {55001, u"Clan One"}, {55002, u"Clan Two"},
                   {55003, u"Clan Three"}, {2281, u"War events"}, {2246, u"(Attacked by %s) STRING"},
                   {2248, u"(We attacked %s) STRING"}, {2242, u"No events"}, {2578, u"No alliances"},
                   {2579, u"No wars"}, {2298, u"Value"}, {2604, u"Members here"}, {109, u"Join a party?"},
                   {110, u"Join a brotherhood?"}, {2292, u"Second title"}, {2293, u"Third title"}, {900, u"Halls"},
                   {2299, u"Tax"}});
        StandInForHeldNames(*game, ports);
    }
    void Dispatch(uint16_t id, const Payload& p) {
        // Every dispatch must report one processed message. The size is narrowed to 16 bits, which
        // all bodies here fit.
        game->SetReceived(id, p.bytes.data(), static_cast<uint16_t>(p.bytes.size()));
        EXPECT_EQ(game->ProcessGameMessage(), 1);
    }
    // Rows rewinds before walking, so each call reads the whole window from its start. It narrows
    // the first column's UTF-16 units to char, so only ASCII names compare as written.
    std::vector<RowSeen> Rows() {
        std::vector<RowSeen> rows;
        game->m_data.RewindListWindow();
        while (MVL_ListRow* row = game->m_data.NextListWindowEntry()) {
            std::string name;
            for (uint32_t i = 0; i < row->columnLengths[0]; ++i)
                name.push_back(static_cast<char>(row->columns[0][i]));
            rows.push_back({row->id, name, row->flags});
        }
        return rows;
    }
    // The tests read counter 1 as the rows still to come, 2 as the total, 3 as the first index and
    // 5 as the paging reset flag.
    uint32_t Counter(int i) const { return game->m_data.m_listCounters[i]; }
    void Name(uint32_t id, const std::u16string& name) {
        game->m_data.SetGuildName(id, kCharacterName, name.data(), static_cast<uint32_t>(name.size()));
    }
    void Guild(uint32_t id, const std::u16string& name) {
        game->m_data.SetGuildName(id, kGuildName, name.data(), static_cast<uint32_t>(name.size()));
    }
    WorkFolder folder;
};

// Friend n's id sits at 12 + 4n and a byte at n alternates 0 and 1, so the second friend gets 1.
// That is why Bob sorts before Ann in the page test. The row count is at 52, the page index at 54
// and the total at 56. The 60 bytes hold at most ten ids.
Payload FriendPage(std::vector<uint32_t> ids, uint16_t index, uint16_t total)
{
    Payload p(60);
    for (size_t n = 0; n < ids.size(); ++n)
        p.U8(n, static_cast<uint8_t>(n % 2)).U32(12 + 4 * n, ids[n]);
    return p.U8(52, static_cast<uint8_t>(ids.size())).U16(54, index).U16(56, total);
}

// Names take 40-byte slots (20 UTF-16 units) from 0, and ids 100 + n sit from 400. The count is at
// 440 and the total at 444, so ten entries exactly fill 448 bytes.
Payload IgnorePage(std::vector<std::u16string> names, uint16_t total)
{
    Payload p(448);
    for (size_t n = 0; n < names.size(); ++n)
        p.Text(40 * n, names[n]).U32(400 + 4 * n, static_cast<uint32_t>(100 + n));
    return p.U8(440, static_cast<uint8_t>(names.size())).U16(444, total);
}

} // namespace

// The ignore page sets list kind 4 with its one row, id 100.
TEST(SocialMessages, FriendPagesAppendAndAnotherKindStartsAnew)
{
    SocialGame g;
    g.Name(1, u"Ann");
    g.Name(2, u"Bob");
    g.Name(3, u"Cy");
    g.Dispatch(0xD01E, IgnorePage({u"Troll"}, 1));
    EXPECT_EQ(g.game->m_data.m_listKind, 4);
    EXPECT_EQ(g.Rows(), (std::vector<RowSeen>{{100, "Troll", 0}}));

    // Take empties the record, so the next check sees only the friend page's calls.
    g.ports.Take();
    // A friend page is another kind (0), so it replaces the ignore rows instead of appending. Two
    // of three friends arrive, leaving 3 - 2 = 1 still to come.
    g.Dispatch(0xD01F, FriendPage({1, 2}, 0, 3));
    EXPECT_EQ(g.game->m_data.m_listKind, 0);
    EXPECT_EQ(g.Counter(1), 1u);   // remaining
    EXPECT_EQ(g.Counter(2), 3u);   // total
    EXPECT_EQ(g.ports.Take(), std::vector<std::string>{"FillSocialList 1,-1,0"});
    // The second page starts at index 2 and brings the last friend, so remaining drops to 0 and
    // all three rows stand together.
    g.Dispatch(0xD01F, FriendPage({3}, 2, 3));
    EXPECT_EQ(g.Counter(1), 0u);
    EXPECT_EQ(g.Counter(3), 2u);   // first index
    // Online rows (sort key bit 2) stand before offline ones.
    EXPECT_EQ(g.Rows(), (std::vector<RowSeen>{{2, "Bob", 2}, {1, "Ann", 2}, {3, "Cy", 2}}));
    EXPECT_EQ(g.ports.Take(), std::vector<std::string>{"FillSocialList 1,-1,0"});

    // The paging buttons' reset flag starts the same kind anew.
    g.game->m_data.m_listCounters[5] = 1;
    g.Dispatch(0xD01F, FriendPage({3}, 0, 1));
    EXPECT_EQ(g.Rows(), (std::vector<RowSeen>{{3, "Cy", 2}}));
    EXPECT_EQ(g.Counter(5), 0u);
}

TEST(SocialMessages, ATotalThatShrinksNeverTakesRemainingBelowZero)
{
    SocialGame g;
    g.Name(1, u"Ann");
    g.Name(2, u"Bob");
    g.Dispatch(0xD01F, FriendPage({1, 2}, 0, 2));
    EXPECT_EQ(g.Counter(1), 0u);
    // One friend fewer: remaining would wrap below 0 and the window never refresh again.
    g.ports.Take();
    // Index 2 with no rows against a total of 1 would give 1 - 2. The count is held at 0, the
    // total still updates and the window is still refilled.
    g.Dispatch(0xD01F, FriendPage({}, 2, 1));
    EXPECT_EQ(g.Counter(1), 0u);
    EXPECT_EQ(g.Counter(2), 1u);
    EXPECT_EQ(g.ports.Take(), std::vector<std::string>{"FillSocialList 1,-1,0"});
}

TEST(SocialMessages, AnUncachedMemberWaitsForItsName)
{
    SocialGame g;
    // Id 7 has no cached name, so its row has an empty name and flags 0x82 instead of 2.
    g.Dispatch(0xD01F, FriendPage({7}, 0, 1));
    EXPECT_EQ(g.Rows(), (std::vector<RowSeen>{{7, "", 0x82}}));
    g.ports.Take();
    // A name message is the id at 0 and the name at 4. It fills the row, restores flags 2, refills
    // the list and replays what was held for id 7.
    g.Dispatch(0xD005, Payload(44).U32(0, 7).Text(4, u"Dee"));
    EXPECT_EQ(g.Rows(), (std::vector<RowSeen>{{7, "Dee", 2}}));
    EXPECT_EQ(g.ports.Take(), (std::vector<std::string>{"FillSocialList 1,-1,0", "ReplayBufferedMessages 7,1"}));
}

TEST(SocialMessages, WhoWithATotalOfZeroStillReplacesTheList)
{
    SocialGame g;
    g.Dispatch(0xD01E, IgnorePage({u"Troll"}, 1));
    Payload who(68);
    // The who list is kind 3. An all-zero body with a total of 0 still replaces the ignore list,
    // leaving no rows.
    g.Dispatch(0xD021, who);
    EXPECT_EQ(g.game->m_data.m_listKind, 3);
    EXPECT_TRUE(g.Rows().empty());
}

TEST(SocialMessages, HallListTitlesAreAddedOnce)
{
    SocialGame g;
    // The same body is sent twice, varying only in the first word and one 16-bit field, to show
    // that titles from the second page are not added again.
    for (uint16_t page : {0, 1}) {
        Payload p(160);
        p.U32(0, 40 + page).U16(88, 900).U8(132, 1).U16(134, page).U16(136, 2).U16(140, 900).U32(144, 12).U16(148, 3).U16(156, 4);
        g.Dispatch(0xE022, p);
    }
    const auto rows = g.Rows();
    // Six rows in all, with the title rows (id 0) at 0 and 3.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], (RowSeen{0, "Halls", 0x61}));
    EXPECT_EQ(rows[3], (RowSeen{0, "Members:", 0x71}));
}

TEST(SocialMessages, ArenaScoreEndsAtAnIdOfZero)
{
    SocialGame g;
    Payload p(80);
    for (uint32_t n = 0; n < 3; ++n)
        p.U32(4 * n, 20 + n).U32(40 + 4 * n, 100 * n);
    // The id at offset 12 is left zero from the fill, so the walk stops after three entries. The
    // 99 at offset 20 behind it is never read.
    p.U32(16, 0).U32(20, 99);
    g.Dispatch(0xD027, p);
    EXPECT_EQ(g.Rows().size(), 3u);
    EXPECT_EQ(g.Counter(2), 3u);
    EXPECT_EQ(g.Counter(1), 0u);
}

TEST(SocialMessages, BrotherhoodLeaderRowsAndRefresh)
{
    SocialGame g;
    g.Name(5, u"Lead");
    Payload p(60);
    p.U8(50, 0).U8(51, 0).U32(52, 5).U8(56, 1);
    // Id 5 is named "Lead", so the leader's row carries that name. The heading row beside it takes
    // its text from id 150.
    g.Dispatch(0xD019, p);
    // The leader's row, online, sorts above its heading.
    EXPECT_EQ(g.Rows(), (std::vector<RowSeen>{{5, "Lead", 0x13}, {0, "Leader", 0x01}}));
    EXPECT_EQ(g.ports.calls.back(), "FillSocialList 1,-1,0");
}

TEST(SocialMessages, OfficersBelowTheTopRanksCarryTheirNames)
{
    SocialGame g;
    g.Name(1, u"Ann");
    g.Name(3, u"Cy");
    Payload p(140);
    p.U32(0, 1).U16(40, 1501).U16(70, 7).U32(4, 3).U16(42, 1503).U8(61, 1).U8(132, 2).U16(136, 2);
    g.Dispatch(0xE02F, p);
    // Both officers come back as rows with their cached names, the rank-1503 one included.
    EXPECT_EQ(g.Rows(), (std::vector<RowSeen>{{1, "Ann", 2}, {3, "Cy", 2}}));
}

TEST(SocialMessages, GuildInfoWaitsForTheGuildsName)
{
    SocialGame g;
    // The guild id 66 at offset 8 has no cached name, so nothing is written and the message is
    // held.
    g.Dispatch(0xD02A, Payload(12).U16(0, 1).U32(4, 30).U32(8, 66));
    EXPECT_TRUE(g.ports.objectTexts.empty());
    EXPECT_EQ(g.game->m_heldMessages.Count(), 1);
    // The guild name arrives as id 66 with the name at 4. The held message replays, writing the
    // name into object 1232 and showing the social page.
    g.Dispatch(0xE026, Payload(44).U32(0, 66).Text(4, u"Wolves"));
    EXPECT_EQ(g.ports.objectTexts.front(), "1232:Wolves");
    EXPECT_EQ(g.ports.calls.back(), "ShowSocialPage 4026531842");
}

TEST(SocialMessages, ClanInfoWithTheWalkEndedAtOnce)
{
    SocialGame g;
    Payload p(372);
    // Clan 2 shows as "Clan Two". The 255 at offset 12 ends the member walk before any member is
    // read.
    p.U16(0, 2).U32(4, 9).U8(12, 255);
    g.Dispatch(0xD026, p);
    std::vector<std::string> expected = {"931:Clan Two", "931:  ", "931:Members:", "931:Value", "931:  ", "931:  ",
                                         "931:No alliances"};
    EXPECT_EQ(g.ports.objectTexts, expected);
    EXPECT_EQ(g.ports.calls.back(), "ShowSocialPage 4026531841");
}

TEST(SocialMessages, WarListOfType99ShowsOnlyWhereTheOwnSideIsSecond)
{
    SocialGame g;
    // 55001 is the text id of "Clan One", which makes clan 1 the own side here.
    g.game->m_data.m_own.record.faction = 55001;
    Payload p(348);
    // Entry 0: clan 2 attacked us; entry 1: we attacked clan 3 (left out for type 99).
    p.U32(0, 501).U32(80, 2).U32(160, 1).U8(320, 1);
    p.U32(4, 502).U32(84, 1).U32(164, 3).U8(321, 1);
    p.U16(340, 99).U8(344, 2);
    g.Dispatch(0xE032, p);
    // The template's parenthesised text is shown without its brackets and trailing tag, with the
    // clan name in place of %s.
    EXPECT_EQ(g.ports.infoLines, (std::vector<std::string>{"War events", "  ", "Attacked by Clan Two"}));
}

TEST(SocialMessages, OffersPrepareTheirRepliesOnlyForThePlayer)
{
    // 0x10000021 is the player's own id. An offer for it shows a question and prepares accept and
    // decline replies; an offer for any other id does neither.
    struct Case { const char* what; uint16_t id; uint32_t dest; uint16_t accept; const char* question; };
    const Case cases[] = {
        {"party", 0xE000, 0x10000021, 0xE001, "ShowQuestion 1,109,268435575"},
        {"brotherhood", 0xE004, 0x10000021, 0xE005, "ShowQuestion 1,110,268435575"},
        {"clan, kind 2", 0xE008, 0x10000021, 0xE009, "ShowQuestion 1,2190,268435575"},
        {"guild", 0xE042, 0x10000021, 0xE043, "ShowQuestion 1,2189,268435575"},
        {"alliance", 0xE028, 0x10000021, 0xE029, "ShowQuestion 1,2000,268435575,44"},
        {"party for another", 0xE000, 0x10000099, 0, nullptr},
        {"alliance for another", 0xE028, 0x10000099, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SocialGame g;
        g.game->m_data.m_own.record.x = 4.0f;
        plat::DebugOutputCapture debug;
        // The sender is at 0, the target at 4, the value 44 at 8 and kind 2 at 12. The alliance
        // question passes the 44 on as a fourth argument.
        g.Dispatch(c.id, Payload(16).U32(0, 0x10000077).U32(4, c.dest).U32(8, 44).U8(12, 2));
        NetMessage reply;
        if (!c.question) {
            EXPECT_TRUE(g.ports.calls.empty());
            EXPECT_EQ(debug.Text(), "Wrong target ID - not offering to me!!!\n");
            // An offer for another leaves no accept reply prepared, so GetReply returns 0.
            EXPECT_EQ(g.game->m_dialogReplies.GetReply(CMVL_DialogReplies::kAccept, reply), 0);
            continue;
        }
        EXPECT_EQ(g.ports.calls, std::vector<std::string>{c.question});
        ASSERT_EQ(g.game->m_dialogReplies.GetReply(CMVL_DialogReplies::kAccept, reply), 1);
        EXPECT_EQ(reply.id, c.accept);
        ASSERT_EQ(reply.length, 16);
        // The reply's low bytes show the sender from offset 0 copied first and the target from
        // offset 4 after it.
        EXPECT_EQ(reply.data[0], 0x77);
        EXPECT_EQ(reply.data[4], 0x21);
        ASSERT_EQ(g.game->m_dialogReplies.GetReply(CMVL_DialogReplies::kDecline, reply), 1);
        // Decline is the accept id plus one, and accept is the offer id plus one.
        EXPECT_EQ(reply.id, c.accept + 1);
        // The replies anchor at the player's position, as set from x = 4.0 above.
        EXPECT_EQ(g.game->m_dialogReplies.m_anchor[0], 4.0f);
        EXPECT_EQ(g.game->m_dialogReplies.DeliveryClass(), 7u);
    }
}

TEST(SocialMessages, PartyDataHoldsTenAndUpdatesCompareTheHeldCount)
{
    SocialGame g;
    Payload list(44);
    for (uint32_t n = 0; n < 10; ++n)
        list.U32(4 * n, 0x10000100 + n);
    // The count byte says 12, but only ten ids fit, so the held count stays at ten.
    list.U8(40, 12);
    g.Dispatch(0xD018, list);
    EXPECT_EQ(g.game->m_data.m_own.party.memberCount, 10);
    Payload update(144);
    for (uint32_t n = 0; n < 10; ++n)
        update.U32(4 * n, 0x10000100 + n).U8(40 + n, static_cast<uint8_t>(50 + n));
    update.U8(140, 12);
    // The refresh is only asked for while the small party window is open.
    g.ports.smallPartyWindowOpen = true;
    g.ports.Take();
    g.Dispatch(0xD01C, update);
    EXPECT_EQ(g.ports.Take(), std::vector<std::string>{"RefreshPartyWindow"});
    EXPECT_EQ(g.game->m_data.m_own.party.members[9].hpGauge, 59);

    // An empty body leaves no members and clears the first member's id.
    g.Dispatch(0xD018, Payload(0));
    EXPECT_EQ(g.game->m_data.m_own.party.memberCount, 0);
    EXPECT_EQ(g.game->m_data.m_own.party.members[0].id, 0u);
}
