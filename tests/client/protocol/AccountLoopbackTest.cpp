// The message of the day, mail, offers and the party against the loopback servers: the world server answers
// from its script, the zone server answers name and party requests, the client dispatches what arrives.
#include "GameSession.h"
#include "HeldNames.h"
#include "TextFixture.h"

#include "platform/core/DebugOutput.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

// Gathers the type byte of each request that reached the world server from index `from` on;
// callers pass the request count taken just before a step, so the comparison sees only what that
// step caused.
std::vector<uint8_t> WorldRequestTypes(GameSession& s, size_t from)
{
    std::vector<uint8_t> types;
    const auto requests = s.session.servers->Received().Requests();
    for (size_t i = from; i < requests.size(); ++i)
        if (requests[i].server == peer::Server::World)
            types.push_back(requests[i].type);
    return types;
}

// Every script built here also holds the same two letters, from Ann and then Bob, so the tests
// start with two letters waiting whatever message-of-the-day lines they use.
peer::SocialScript Motd(uint32_t version, std::vector<std::u16string> lines)
{
    peer::SocialScript script;
    script.motd.version = version;
    script.motd.lines = std::move(lines);
    script.mailbox = {{u"Ann", u"See you"}, {u"Bob", u"Hi"}};
    return script;
}

// Gives each test a session already in the zone, with two texts loaded and names stood in.
// `folder` is declared before `s`, so it is built before the session and outlives it.
struct Zone {
    Zone() {
        LoadTexts(*s.game, folder, {{160, u"(%s letters wait) VAL"}, {109, u"Party?"}});
        StandInForHeldNames(*s.game, s.ports);
        EXPECT_TRUE(s.EnterZone());
    }
    WorkFolder folder;
    GameSession s;
};

} // namespace

// The first request downloads the lines and stores them in "motd.dat". A second request with the
// same version reads them back from that file.
TEST(AccountLoopback, MessageOfTheDayDownloadedThenFromTheCache)
{
    Zone z;
    GameSession& s = z.s;
    // Lines of 250 units each, so the stored lengths show whether a full-width line survives
    // without being cut.
    const std::u16string first(250, u'a'), second(250, u'b');
    s.session.servers->SetSocialScript(Motd(5, {first, second, u"end"}));
    size_t before = s.session.servers->Received().Requests().size();
    s.game->RequestMOTDVersion();
    ASSERT_TRUE(s.DispatchUntil([&] { return s.game->m_motd.state == MVL_MOTDState::kShown; }));
    // Three announced lines give one 64 each between the opening 63 and the closing 41.
    EXPECT_EQ(WorldRequestTypes(s, before), (std::vector<uint8_t>{63, 64, 64, 64, 41}));
    const MVL_MOTDRecord& record = s.game->m_motd.record;
    EXPECT_EQ(record.lineCount, 3);
    EXPECT_EQ(std::u16string(record.lines[2], record.lengths[2]), u"end");
    EXPECT_EQ(record.lengths[0], 250u);
    EXPECT_TRUE(std::filesystem::exists("motd.dat"));
    EXPECT_EQ(s.game->m_data.m_mailWaiting, 2);
    // In the information window the three lines come in order, then "2 letters wait" from the two
    // scripted letters, then a final "  " line.
    const auto shownFirst = std::find(s.ports.infoLines.begin(), s.ports.infoLines.end(), std::string(250, 'a'));
    ASSERT_NE(shownFirst, s.ports.infoLines.end()) << "the stored lines reach the information window";
    EXPECT_EQ(shownFirst[1], std::string(250, 'b'));
    EXPECT_EQ(shownFirst[2], "end");
    EXPECT_EQ(s.ports.infoLines.back(), "  ");
    EXPECT_EQ(s.ports.infoLines[s.ports.infoLines.size() - 2], "2 letters wait");

    // The same version again: the lines come from "motd.dat", none is asked for.
    s.game->m_motd.state = MVL_MOTDState::kNone;
    s.game->m_motd.record = MVL_MOTDRecord{};
    before = s.session.servers->Received().Requests().size();
    s.game->RequestMOTDVersion();
    ASSERT_TRUE(s.DispatchUntil([&] { return s.game->m_motd.state == MVL_MOTDState::kShown; }));
    // With no 64 requests between 63 and 41, the second line must have been read from "motd.dat".
    EXPECT_EQ(WorldRequestTypes(s, before), (std::vector<uint8_t>{63, 41}));
    EXPECT_EQ(std::u16string(s.game->m_motd.record.lines[1], 250), second);
}

TEST(AccountLoopback, MessageOfTheDayLinesAndCounts)
{
    // One row per download. `count` overrides the announced line count, `requests` is the expected
    // world request sequence, and a non-empty `debug` means a debug line naming OnMOTDMessage is
    // expected.
    struct Case {
        const char* what;
        std::vector<std::u16string> lines;
        std::optional<uint32_t> count;
        std::vector<uint8_t> requests;
        uint8_t lineCount;
        std::u16string secondLine;
        const char* debug;
    };
    const std::u16string full(250, u'a');
    std::vector<std::u16string> twelve(12, full);
    // A line shorter than the others stops the download after it: 2 lines, two 64s. A CR LF pair
    // is stored as a literal backslash-n ("x\r\n" becomes "x\n" written with a backslash). An
    // announced 12 is held to 10, giving ten 64s. An announced 0 goes straight from 63 to 41.
    const Case cases[] = {
        {"second line ends early", {full, u"short", u"end"}, std::nullopt, {63, 64, 64, 41}, 2, u"short",
         "CMVL_Game::OnMOTDMessage() - Found null terminator in wrong msg line!"},
        {"CR LF pairs", {std::u16string(248, u'a') + u"\r\n", u"x\r\n"}, std::nullopt, {63, 64, 64, 41}, 2, u"x\\n",
         ""},
        {"COUNT 12 held to 10", twelve, 12u, {63, 64, 64, 64, 64, 64, 64, 64, 64, 64, 64, 41}, 10, full, ""},
        {"COUNT 0 completes at once", {}, 0u, {63, 41}, 0, u"", ""},
    };
    // Each case raises the version to 11, 12 and so on, so no case can be answered from the
    // previous case's cache.
    uint32_t version = 10;
    Zone z;
    GameSession& s = z.s;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        peer::SocialScript script = Motd(++version, c.lines);
        script.motd.announcedCount = c.count;
        s.session.servers->SetSocialScript(script);
        s.game->m_motd.state = MVL_MOTDState::kNone;
        const size_t before = s.session.servers->Received().Requests().size();
        // A new capture for each case, so the debug check sees only that case's output.
        plat::DebugOutputCapture debug;
        s.game->RequestMOTDVersion();
        ASSERT_TRUE(s.DispatchUntil([&] { return s.game->m_motd.state == MVL_MOTDState::kShown; }));
        EXPECT_EQ(WorldRequestTypes(s, before), c.requests);
        const MVL_MOTDRecord& record = s.game->m_motd.record;
        EXPECT_EQ(record.lineCount, c.lineCount);
        // Below two lines `lines[1]` is not filled, so the second line is compared only when it
        // exists.
        if (c.lineCount >= 2) {
            EXPECT_EQ(std::u16string(record.lines[1], record.lengths[1]), c.secondLine);
        }
        const bool debugLine = debug.Text().find("OnMOTDMessage") != std::string::npos;
        EXPECT_EQ(debugLine, *c.debug != 0);
    }
}

// One mail request shows the first letter's sender and text. The count then drops to one, both in
// the client and in the server's mailbox.
TEST(AccountLoopback, MailShowsSenderTextAndWhatStillWaits)
{
    Zone z;
    GameSession& s = z.s;
    s.session.servers->SetSocialScript(Motd(1, {}));
    s.game->RequestMail();
    ASSERT_TRUE(s.DispatchUntil([&] { return !s.ports.infoLines.empty(); }));
    EXPECT_EQ(s.ports.infoLines, (std::vector<std::string>{"Ann", "See you", "  ", "1 letters wait", "  "}));
    EXPECT_EQ(s.game->m_data.m_mailWaiting, 1);
    EXPECT_EQ(s.session.servers->GetSocialScript().mailbox.size(), 1u);
}

TEST(AccountLoopback, OffersAnsweredYesAndNoReachTheServer)
{
    // A case with `reply` 0 names someone other than the own character as destination; it must
    // show no question and send nothing.
    struct Case { const char* form; uint16_t id; uint32_t dest; int32_t button; uint16_t reply; };
    const Case cases[] = {
        {"OFFER_JOIN_PARTY", 0xE000, GameSession::kOwnId, CMVL_DialogReplies::kAccept, 0xE001},
        {"OFFER_JOIN_PARTY", 0xE000, GameSession::kOwnId, CMVL_DialogReplies::kDecline, 0xE002},
        {"OFFER_JOIN_BROTHER", 0xE004, GameSession::kOwnId, CMVL_DialogReplies::kAccept, 0xE005},
        {"OFFER_JOIN_CLAN", 0xE008, GameSession::kOwnId, CMVL_DialogReplies::kDecline, 0xE00A},
        {"OFFER_JOIN_GUILD", 0xE042, GameSession::kOwnId, CMVL_DialogReplies::kAccept, 0xE043},
        {"OFFER_GUILD_ALLY", 0xE028, GameSession::kOwnId, CMVL_DialogReplies::kDecline, 0xE02A},
        {"OFFER_JOIN_PARTY", 0xE000, 0x10000099, CMVL_DialogReplies::kAccept, 0},
    };
    Zone z;
    GameSession& s = z.s;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " button " + std::to_string(c.button));
        // Clears the prepared reply, the shown questions and the last received record left by the
        // previous case. Without this, the wait could end on the old message id.
        s.game->m_dialogReplies.Reset(DELIVERY_GUARANTEED_LOW);
        s.ports.Take();
        s.game->SetReceived(0, nullptr, 0);
        peer::MessageValues v;
        v.values = {{"SRC_CHAR", 0x10000077}, {"DEST_CHAR", c.dest}};
        s.session.servers->Send(c.id, peer::EncodeMessage(c.form, v), peer::kGuaranteed);
        ASSERT_TRUE(s.DispatchUntil([&] { return s.game->ReceiveRecord().id == c.id; }));
        if (c.reply == 0) {
            EXPECT_TRUE(s.ports.Take().empty());
            continue;
        }
        // Exactly one question box is shown for an offer aimed at the own character.
        ASSERT_EQ(s.ports.Take().size(), 1u);
        // The player's answer as the frame update takes it from the question box: the prepared reply sent.
        const auto sent = s.Run([&](CMVL_Game& g) {
            NetMessage reply;
            ASSERT_EQ(g.m_dialogReplies.GetReply(c.button, reply), 1);
            g.m_comms.Send(reply, static_cast<uint8_t>(g.m_dialogReplies.DeliveryClass()));
        });
        ASSERT_EQ(sent.messages.size(), 1u);
        EXPECT_EQ(sent.messages[0].id, c.reply);
        const peer::DecodedRequest decoded = peer::DecodeZoneRequest(c.reply, sent.messages[0].payload);
        EXPECT_EQ(decoded.check, peer::RequestCheck::Ok) << peer::RequestCheckName(decoded.check);
        // The reply's first byte equals the low byte of the offer's SRC_CHAR, 0x10000077.
        EXPECT_EQ(sent.messages[0].payload[0], 0x77);
        EXPECT_EQ(sent.messages[0].payload[4], 0x21);
    }
}

TEST(AccountLoopback, PartyListWithUncachedNamesAndUpdates)
{
    Zone z;
    GameSession& s = z.s;
    peer::SocialScript script;
    script.characterNames = {{0x10000101, u"Ann"}, {0x10000102, u"Bob"}};
    script.party = {GameSession::kOwnId, 0x10000101, 0x10000102};
    s.session.servers->SetSocialScript(script);
    // The own name is known beforehand, so only the other two members' names are missing from the
    // cache.
    s.game->m_data.SetGuildName(GameSession::kOwnId, kCharacterName, u"Me", 2);
    s.ports.smallPartyWindowOpen = true;
    const size_t before = s.session.servers->Received().MessageCount();
    s.game->RequestPartyList();
    const MVL_PartyRecord& party = s.game->m_data.m_own.party;
    // The wait ends only when the third member's three-letter name "Bob" has arrived, not merely
    // when the list has.
    ASSERT_TRUE(s.DispatchUntil([&] { return party.memberCount == 3 && party.members[2].nameLength == 3; }));
    EXPECT_EQ(std::u16string(party.members[1].name, party.members[1].nameLength), u"Ann");
    // The two names were asked for, and the member updates once the list was in.
    std::vector<uint16_t> ids;
    const auto messages = s.session.servers->Received().Messages();
    for (size_t i = before; i < messages.size(); ++i)
        ids.push_back(messages[i].id);
    // One 0xC060 for each uncached name (Ann and Bob), and a single 0xC011 after the list.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0xC060), 2);
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 0xC011), 1);

    // Twelve members announced: ten kept.
    peer::MessageValues twelve;
    for (uint32_t i = 0; i < 10; ++i)
        twelve.values["ID[" + std::to_string(i) + "]"] = 0x10000200 + i;
    twelve.values["NUM_OF_MEMBERS"] = 12;
    s.session.servers->Send(0xD018, peer::EncodeMessage("PARTY_DATA", twelve, 44), peer::kGuaranteed);
    ASSERT_TRUE(s.DispatchUntil([&] { return party.memberCount == 10; }));

    // Back to three, then an update naming four: the list is asked for again and the three still updated.
    s.session.servers->Send(0xD018, peer::EncodeMessage("PARTY_DATA", {{{"ID[0]", 1}, {"ID[1]", 2}, {"ID[2]", 3}, {"NUM_OF_MEMBERS", 3}}, {}}, 44),
                            peer::kGuaranteed);
    ASSERT_TRUE(s.DispatchUntil([&] { return party.memberCount == 3; }));
    // Only messages sent after the update count, so the 0xC011 from the first list request cannot
    // satisfy the last wait.
    const size_t beforeUpdate = s.session.servers->Received().MessageCount();
    peer::MessageValues update;
    update.values = {{"ID[0]", 1}, {"ID[1]", 2}, {"ID[2]", 3}, {"ID[3]", 4}, {"HP[0]", 90}, {"HP[2]", 30}, {"COUNT", 4}};
    s.session.servers->Send(0xD01C, peer::EncodeMessage("PARTY_UPDATE", update), peer::kGuaranteed);
    // The mismatch does not block the HP values: members 0 and 2 still get 90 and 30, and the list
    // is then requested again.
    ASSERT_TRUE(s.DispatchUntil([&] { return party.members[2].hpGauge == 30; }));
    EXPECT_EQ(party.members[0].hpGauge, 90);
    ASSERT_TRUE(s.DispatchUntil([&] {
        const auto all = s.session.servers->Received().Messages();
        for (size_t i = beforeUpdate; i < all.size(); ++i)
            if (all[i].id == 0xC011)
                return true;
        return false;
    }));
}
