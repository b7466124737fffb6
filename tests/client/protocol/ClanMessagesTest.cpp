// Clan updates, war declarations and the war diary through the dispatcher, with recording ports.
#include "HeldNames.h"
#include "OfflineGame.h"
#include "OwnCharacterFixture.h"
#include "TextFixture.h"

#include "platform/core/Clock.h"
#include "tests/support/TempFolder.h"
#include "tools/peer/PeerOwnMovement.h"
#include "tools/peer/PeerSocial.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Loads the rank, leave and war texts (1355, 2012, 2216) the clan lines render; text 1355 with
// value 3 gives Rank 3.
struct ClanGame : OfflineGame {
    ClanGame() {
        LoadTexts(*game, folder, {{1355, u"(Rank %s) VAL"}, {2012, u"Left the clan"}, {2216, u"Guild wars"}});
        StandInForHeldNames(*game, ports);
    }
    void Dispatch(uint16_t id, std::vector<uint8_t> payload) {
        game->SetReceived(id, payload.data(), static_cast<uint16_t>(payload.size()));
        EXPECT_EQ(game->ProcessGameMessage(), 1);
    }
    WorkFolder folder;
};

// Builds the 16-byte clan update: id and guild as little-endian words at 0 and 4, clan as two
// bytes at 8, the value's low byte at 10 and the flag at 12; clan 55002 becomes 0xDA, 0xD6.
std::vector<uint8_t> ClanUpdate(uint32_t id, uint32_t guild, uint16_t clan, uint16_t value, uint8_t flag)
{
    std::vector<uint8_t> p(16, 0);
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<uint8_t>(id >> (8 * i));
        p[4 + i] = static_cast<uint8_t>(guild >> (8 * i));
    }
    p[8] = static_cast<uint8_t>(clan);
    p[9] = static_cast<uint8_t>(clan >> 8);
    p[10] = static_cast<uint8_t>(value);
    p[12] = flag;
    return p;
}

} // namespace

TEST(ClanMessages, ClanUpdateOfThePlayer)
{
    struct Case { const char* what; uint16_t clan; uint16_t value; uint8_t flag; std::vector<std::string> lines; };
    // Faction and guild are stored in every case; rank bit 0x01 shows the rank only with a nonzero
    // value, and flag 0x04 or no flag shows the leave line.
    const Case cases[] = {
        {"rank given", 55002, 3, 0x01, {"Rank 3"}},
        {"rank bit without a value", 55002, 0, 0x01, {}},
        {"left", 0, 0, 0x04, {"Left the clan"}},
        {"nothing set", 0, 0, 0, {"Left the clan"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClanGame g;
        g.ports.uiState = 249;
        // 0x10000021 is the player's own id, so these updates change the player's record.
        g.Dispatch(0xE021, ClanUpdate(0x10000021, 77, c.clan, c.value, c.flag));
        EXPECT_EQ(g.game->m_data.m_own.record.faction, c.clan);
        EXPECT_EQ(g.game->m_data.m_own.record.guildId, 77u);
        EXPECT_EQ(g.ports.calls.front(), "RefreshCharacterWindow");
        EXPECT_EQ(g.ports.messageLines, c.lines);
    }
    // Another character without a record changes nothing.
    ClanGame g;
    // 0x10000055 has no record in this fixture.
    g.Dispatch(0xE021, ClanUpdate(0x10000055, 77, 55002, 3, 0x01));
    EXPECT_TRUE(g.ports.calls.empty());
}

// A character known only from its reports (no engine character yet) is asked for as every first request asks
// for one: REQ_UNKNOWN_ENTITY with 0 (1 would say it came back in range).
TEST(ClanMessages, ClanUpdateOfACharacterNotYetShownAsksForIt)
{
    plat::DrivenClock clock{100000};
    OwnCharacterGame g;
    peer::MessageValues v;
    v.values = {{"CHAR", 0x10000055}, {"TIME", 10}, {"X", peer::FloatBits(100.0f)}, {"SPEED", 2}};
    // A movement report creates a record for 0x10000055 without a model and sends the first 0xC005
    // request.
    g.Send(0x4000, peer::EncodeOwnMovementMessage("MOVEMENT", v));
    ASSERT_EQ(g.link.Count(0xC005), 1u);
    // 3001 ms later the clan update sends a second 0xC005, eight bytes long.
    clock.Advance(3001);
    g.Send(0xE021, ClanUpdate(0x10000055, 77, 55002, 3, 0x01));
    ASSERT_EQ(g.link.Count(0xC005), 2u);
    ASSERT_EQ(g.link.sent.back().payload.size(), 8u);
    EXPECT_EQ(g.link.sent.back().payload[4], 0);
    EXPECT_EQ(g.game->m_data.FindCharacter(0x10000055)->faction, 0u) << "nothing taken before it is shown";
}

TEST(ClanMessages, GuildWarDeclarationWaitsForItsGuildsName)
{
    ClanGame g;
    // Guild 5 is named but guild 6, the declaration's second word, is not, so the message is held
    // after showing what is known.
    g.game->m_data.SetGuildName(5, kGuildName, u"Wolves", 6);
    std::vector<uint8_t> p(84, 0);
    p[0] = 5;
    p[4] = 6;
    p[81] = 2;
    g.Dispatch(0xE033, p);
    EXPECT_EQ(g.ports.infoLines, (std::vector<std::string>{"Guild wars", "Wolves"}));
    EXPECT_EQ(g.game->m_heldMessages.Count(), 1);
    std::vector<uint8_t> name(44, 0);
    name[0] = 6;
    name[4] = 'O';
    g.ports.infoLines.clear();
    // The name of guild 6 arriving in 0xE026 completes the held message, which is shown whole
    // again with O at the end, and releases it.
    g.Dispatch(0xE026, name);
    EXPECT_EQ(g.ports.infoLines, (std::vector<std::string>{"Guild wars", "Wolves", "O"}));
    EXPECT_EQ(g.game->m_heldMessages.Count(), 0);
}

TEST(ClanMessages, WarDiaryKeepsTenEntries)
{
    ClanGame g;
    // With the UI state at 0x201A the journal window is refreshed.
    g.ports.uiState = 0x201A;
    std::vector<uint8_t> p(148, 0);
    // The leading word is 12, ten words 1 to 10 follow from offset 4 and byte 144 is a flag; the
    // tenth entry takes the last value, 10, and the flag.
    p[0] = 12;
    for (uint8_t n = 0; n < 10; ++n)
        p[4 + 4 * n] = static_cast<uint8_t>(n + 1);
    p[144] = 1;
    g.Dispatch(0xD025, p);
    EXPECT_EQ(g.game->m_warDiary.entries[9].values[0], 10u);
    EXPECT_EQ(g.game->m_warDiary.entries[9].flags, 1);
    EXPECT_EQ(g.ports.calls, std::vector<std::string>{"RefreshJournalWindow"});
}
