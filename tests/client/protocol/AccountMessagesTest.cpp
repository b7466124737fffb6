// The end of a zone, the network client's results, the tutorial zone-in, the server's trade window and the
// message-of-the-day edge cases through the dispatcher, with recording ports.
#include "OfflineGame.h"
#include "TextFixture.h"

#include "platform/core/ByteIO.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Fixture whose constructor loads the texts the account messages print, so text 160 renders a
// waiting-mail count and text 101 the end-of-zone line; members are built before the body runs, so
// folder is ready for LoadTexts.
struct AccountGame : OfflineGame {
    AccountGame() {
        LoadTexts(*game, folder,
                  {{101, u"Zone ends"}, {156, u"Friend ok"}, {157, u"Friend refused"}, {158, u"Accepted"},
                   {159, u"Refused"}, {161, u"Mail failed"}, {162, u"Mail not sent"}, {163, u"Mail sent"},
                   {160, u"(%s letters wait) VAL"}});
    }
    // Hands the payload to the game as the received message and requires ProcessGameMessage to
    // return 1, so every dispatch in these tests must be handled; the size is cut to 16 bits,
    // which the payloads here (at most 502 bytes) stay far below.
    void Dispatch(uint16_t id, std::vector<uint8_t> payload = {}) {
        game->SetReceived(id, payload.data(), static_cast<uint16_t>(payload.size()));
        EXPECT_EQ(game->ProcessGameMessage(), 1);
    }
    WorkFolder folder;
};

} // namespace

// The hold shows in what the player's own position corrections do afterwards.
TEST(AccountMessages, EndOfZoneHoldsPositionsOnlyForOneZone)
{
    for (uint8_t count : {1, 2}) {
        SCOPED_TRACE(static_cast<int>(count));
        AccountGame g;
        // The own data (0xD012, 252 zero bytes) arrives first, so the later correction has the
        // player's record to move.
        g.Dispatch(0xD012, std::vector<uint8_t>(252));
        // Dropping earlier calls leaves only what 0xA007 triggers for the comparison below.
        g.ports.calls.clear();
        std::vector<uint8_t> payload(264, 0);
        // Byte 260 carries the count: 1 holds the next position correction, 2 does not.
        payload[260] = count;
        g.Dispatch(0xA007, payload);
        const bool one = count == 1;
        EXPECT_EQ(g.ports.calls, one ? (std::vector<std::string>{"ClearActionFlags", "AddMessageLine 1"})
                                     : std::vector<std::string>{"ClearActionFlags"});
        EXPECT_EQ(g.ports.messageLines, one ? std::vector<std::string>{"Zone ends"} : std::vector<std::string>{});
        // A 20-byte 0x4020 correction: a word 100, x as the float 40, eight zero bytes, bytes 0
        // and 242, then two zero bytes.
        plat::ByteWriter lock;
        lock.U32(100);
        lock.F32(40.0f);
        lock.Zeros(8);
        lock.U8(0);
        lock.U8(242);
        lock.Zeros(2);
        g.Dispatch(0x4020, lock.Data());
        // With count 1 the correction is swallowed and x stays 0; with 2 it moves x to 40.
        EXPECT_FLOAT_EQ(g.game->m_data.m_own.record.x, one ? 0.0f : 40.0f);
    }
}

TEST(AccountMessages, ResultsOfTheNetworkClient)
{
    struct Case { uint16_t id; const char* text; uint32_t colour; const char* trace; };
    // Each result id expects its loaded text and colour (0xFF00FF00 for request and friend
    // results, 0xFFFF00FF for mail), and only the three mail results add a console trace.
    const Case cases[] = {
        {0x6013, "Accepted", 0xFF00FF00, nullptr},
        {0x6014, "Refused", 0xFF00FF00, nullptr},
        {0x6015, "Friend ok", 0xFF00FF00, nullptr},
        {0x6016, "Friend refused", 0xFF00FF00, nullptr},
        {0xA020, "Mail failed", 0xFFFF00FF, "CLIENT:: Received mail fail "},
        {0x6019, "Mail not sent", 0xFFFF00FF, "CLIENT:: Received mail send fail "},
        {0x6018, "Mail sent", 0xFFFF00FF, "CLIENT:: Received mail send OK "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        AccountGame g;
        g.ports.messageWindowOption = true;
        g.game->SetRecvLogLevel(1);
        // An earlier read, so the read at the end compares only what this dispatch logged at
        // receive level 1.
        g.Console();
        g.Dispatch(c.id);
        EXPECT_EQ(g.ports.messageLines, std::vector<std::string>{c.text});
        EXPECT_EQ(g.ports.messageColours, std::vector<uint32_t>{c.colour});
        // With the message-window option on, the last call opens that window.
        EXPECT_EQ(g.ports.calls.back(), "ShowMessageWindow 1,1,1");
        EXPECT_EQ(g.Console(), c.trace ? std::vector<std::string>{c.trace} : std::vector<std::string>{});
    }
}

TEST(AccountMessages, TutorialZoneInWaitsForTheOwnData)
{
    for (bool arrived : {false, true}) {
        SCOPED_TRACE(arrived);
        AccountGame g;
        // The flag is set beforehand so that its clearing can be seen.
        g.game->m_data.m_own.characterFlags = CMVL_Game::kWelcomeShownFlag;
        if (arrived)
            g.Dispatch(0xD012, std::vector<uint8_t>(252));
        g.Dispatch(0xC074, {9, 9, 9});
        // Without own data the zone-in only marks the tutorial pending and leaves the flag; with
        // it nothing stays pending.
        EXPECT_EQ(g.game->m_tutorialPending, !arrived);
        // The prompt offered: the welcome lines are shown again next time.
        EXPECT_EQ(g.game->m_data.m_own.characterFlags & CMVL_Game::kWelcomeShownFlag,
                  arrived ? 0u : CMVL_Game::kWelcomeShownFlag);
    }
}

TEST(AccountMessages, TradeWindowOpensAndClosesEmptied)
{
    struct Case { std::vector<uint8_t> payload; const char* call; };
    // Any nonzero first byte (1, or 7 followed by zeros) opens the window with 1,1; a zero byte
    // sends 0,1; each case makes that one call.
    const Case cases[] = {{{1}, "OpenTradeWindow 1,1"}, {{7, 0, 0, 0}, "OpenTradeWindow 1,1"}, {{0}, "OpenTradeWindow 0,1"}};
    for (const auto& c : cases) {
        AccountGame g;
        g.Dispatch(0x601C, c.payload);
        EXPECT_EQ(g.ports.calls, std::vector<std::string>{c.call});
    }
}

TEST(AccountMessages, MailWithoutSenderShowsOnlyWhatWaits)
{
    AccountGame g;
    std::vector<uint8_t> payload(202, 0);
    payload[40] = 'x';
    // Byte 200 is the waiting count; text 160 renders it as 3 letters wait between two blank info
    // lines, though a byte at offset 40 is also set.
    payload[200] = 3;
    g.Dispatch(0xA017, payload);
    EXPECT_EQ(g.ports.infoLines, (std::vector<std::string>{"  ", "3 letters wait", "  "}));
    EXPECT_EQ(g.game->m_data.m_mailWaiting, 3);
}

TEST(AccountMessages, NewNameCacheKeyEmptiesTheCachesEvenWhenSkipping)
{
    AccountGame g;
    // One character name and one guild name are seeded, to show that a new key clears both caches.
    g.game->m_data.SetGuildName(5, kCharacterName, u"Ann", 3);
    g.game->m_data.SetGuildName(6, kGuildName, u"Wolves", 6);
    // Skipping is on, to show the new key still empties the caches and resets skip and state.
    g.game->m_motd.skip = true;
    std::vector<uint8_t> payload(12, 0);
    payload[0] = 3;
    payload[4] = 2;
    payload[8] = 77;
    // Words 3, 2 and the new key 77 at offsets 0, 4 and 8; with a first word of 3 the state ends
    // at kNone.
    g.Dispatch(0xA030, payload);
    EXPECT_EQ(g.game->m_data.FindGuildName(5, kCharacterName), nullptr);
    EXPECT_EQ(g.game->m_data.FindGuildName(6, kGuildName), nullptr);
    EXPECT_EQ(g.game->m_motd.nameCacheKey, 77u);
    EXPECT_FALSE(g.game->m_motd.skip);
    EXPECT_EQ(g.game->m_motd.state, MVL_MOTDState::kNone);
}

TEST(AccountMessages, MotdLinesOutsideTheAnnouncedCountAreIgnored)
{
    AccountGame g;
    std::vector<uint8_t> ver(12, 0);
    ver[0] = 1;
    ver[4] = 2;
    g.Dispatch(0xA030, ver);
    ASSERT_EQ(g.game->m_motd.state, MVL_MOTDState::kDownloading);
    for (uint8_t line : {0, 3, 11, 255}) {
        std::vector<uint8_t> msg(502, 0);
        msg[0] = line;
        msg[2] = 'z';
        g.Dispatch(0xA033, msg);
    }
    EXPECT_EQ(g.game->m_motd.linesReceived, 0);
    for (uint32_t i = 0; i < kMOTDLines; ++i)
        EXPECT_EQ(g.game->m_motd.record.lengths[i], 0u);
}

// A character's first arrival closes every message-of-the-day reply with the mail count, even one that brings
// nothing; a character who has been here before sees an empty reply as nothing.
TEST(AccountMessages, AFirstArrivalClosesEveryReplyWithTheMailCount)
{
    for (const bool arrivedBefore : {false, true}) {
        SCOPED_TRACE(arrivedBefore ? "arrived before" : "first arrival");
        AccountGame g;
        g.game->m_data.m_own.characterFlags = arrivedBefore ? 1 : 0;   // the character's stored message options
        g.Dispatch(0xD012, std::vector<uint8_t>(252));
        // Two replies, to show the count closes each reply and not only the first.
        for (int reply = 0; reply < 2; ++reply) {
            g.ports.infoLines.clear();
            // A reply of 104 zero bytes, which carries a mail count of 0.
            g.Dispatch(0xA016, std::vector<uint8_t>(104));
            EXPECT_EQ(g.ports.infoLines, arrivedBefore ? std::vector<std::string>{}
                                                       : (std::vector<std::string>{"0 letters wait", "  "}));
        }
    }
}
