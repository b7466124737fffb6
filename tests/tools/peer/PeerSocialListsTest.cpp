// The lists the HUD's menus ask for, played by the zone server from the demo's session: each request as the
// client sends it, each reply read byte by byte against the protocol's layout written out here.
#include "ByteTables.h"
#include "PeerTestSupport.h"

#include "platform/core/Clock.h"
#include "tools/datagen/SampleSession.h"
#include "tools/peer/RequestTable.h"
#include "tools/peer/SessionFile.h"

#include <string>
#include <vector>

using namespace peer;
using namespace peertest;

namespace {

constexpr uint32_t kHero = datagen::kSampleHeroId, kBren = datagen::kSampleFriendId;
constexpr uint32_t kGuild = datagen::kSampleGuildId, kClan = datagen::kSampleClan;
constexpr uint16_t kMarker = 0x0FFF;

// A field of a message: its offset, its width in bytes and its value, little-endian.
struct At {
    size_t offset;
    size_t width;
    uint32_t value;
};

Bytes Payload(size_t size, std::initializer_list<At> fields, const std::string& text = {}, size_t textAt = 0)
{
    Bytes b(size, 0);
    for (const At& f : fields)
        for (size_t i = 0; i < f.width; ++i)
            b[f.offset + i] = static_cast<uint8_t>(f.value >> (8 * i));
    for (size_t i = 0; i < text.size(); ++i)
        b[textAt + 2 * i] = static_cast<uint8_t>(text[i]);
    return b;
}

// A request's payload: its form's size, the values at their offsets.
struct Sent {
    uint16_t id;
    Bytes payload;
};

// A request and the one reply it brings, side by side. (Held flat rather than as a Sent: GCC 12 at -O3 takes
// a nested request in this table for possibly uninitialized when it destroys the table.)
struct Case {
    const char* what;
    uint16_t requestId;
    Bytes request;
    uint16_t replyId;
    Bytes reply;
};

// The zone server on its own address playing the demo's session, time in the test's hands, and a client
// socket it has accepted.
class SocialLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        PeerConfig c;
        c.address = "127.0.0.227";
        c.autoStep = false;
        m_peer = std::make_unique<Peer>(c);
        Session play;
        std::string error;
        ASSERT_TRUE(ReadSession(datagen::SampleSessionText("demo", "deadbeef"), play, error)) << error;
        ApplySession(*m_peer, play);
        ASSERT_TRUE(m_peer->Start()) << m_peer->LastError();
        m_client.SendTo(c.address, kHelloPort, Cat({{kPktHello, 0, kQuick, 0}, Text("demo", 13)}));
        ASSERT_EQ(m_client.Receive()[0], kPktAccept);
    }

    // The messages the request brought, in order: everything the zone server sent before a quick message of
    // the test's, sent once the request is in its inbox.
    std::vector<GameMessage> Ask(const Sent& request)
    {
        Bytes packet;
        AppendMessage(packet, request.id, request.payload);
        m_client.SendTo(m_peer->Address(), kZonePort, EncodeDatagram(kPktMessages, ++m_seq, kGuaranteed, 0, packet));
        EXPECT_TRUE(m_peer->Received().WaitMessages(++m_asked, 5000));
        m_peer->Send(kMarker, {}, kQuick);
        std::vector<GameMessage> got;
        for (;;) {
            const Bytes d = m_client.Receive();
            Packet p;
            if (d.empty() || DecodeDatagram(d.data(), d.size(), p) != DecodeStatus::Ok) {
                ADD_FAILURE() << "the marker never came";
                return got;
            }
            if (p.type != kPktMessages)
                continue;
            std::vector<GameMessage> messages;
            SplitMessages(p.payload, 0, messages);
            for (GameMessage& m : messages) {
                if (m.id == kMarker)
                    return got;
                got.push_back(std::move(m));
            }
        }
    }

    Winsock m_winsock;
    plat::DrivenClock m_clock{1000};
    UdpClient m_client;
    std::unique_ptr<Peer> m_peer;
    uint8_t m_seq = 0;
    size_t m_asked = 0;
};

TEST_F(SocialLists, EachListRequestOfTheHudsMenusGetsItsReply)
{
    const uint16_t clanText = static_cast<uint16_t>(datagen::kSampleClanText);
    // Guild and hall members: the hero leads (rank text 1501), Bren is a member (1505), both online.
    const auto members = [&](uint16_t id, size_t size, std::initializer_list<At> more) {
        Bytes b = Payload(size, {{0, 4, kHero}, {4, 4, kBren}, {40, 2, 1501}, {42, 2, 1505}, {60, 1, 1}, {61, 1, 1},
                                 {70, 1, 2}, {72, 2, 0}, {74, 2, 2}});
        for (const At& f : more)
            for (size_t i = 0; i < f.width; ++i)
                b[f.offset + i] = static_cast<uint8_t>(f.value >> (8 * i));
        return std::make_pair(id, b);
    };
    const auto guildMembers = members(0xE024, 88, {{76, 4, kGuild}});
    const auto hallMembers = members(0xE03C, 88, {{76, 4, kGuild}});
    const Case cases[] = {
        {"who is here: the hero at level 1 and Bren at 4",
         0xC025, Payload(2, {{0, 2, 0}}),
         0xD021,
         Payload(68, {{0, 2, 1}, {2, 2, 4}, {20, 4, kHero}, {24, 4, kBren}, {60, 1, 2}, {62, 2, 0}, {64, 2, 2}})},
        {"friends: Bren, online",
         0xC023, Payload(2, {{0, 2, 0}}),
         0xD01F,
         Payload(60, {{0, 1, 1}, {12, 4, kBren}, {52, 1, 1}, {54, 2, 0}, {56, 2, 1}})},
        {"brothers: the hero leads, Bren follows",
         0xC012, Payload(2, {{0, 2, 0}}),
         0xD019,
         Payload(60, {{0, 4, kBren}, {40, 1, 1}, {50, 1, 1}, {51, 1, 1}, {52, 4, kHero}, {56, 1, 1}})},
        {"the party", 0xC011, {}, 0xD018, Payload(44, {{0, 4, kHero}, {4, 4, kBren}, {40, 1, 2}})},
        {"the party's health and chi",
         0xC015, Payload(44, {{0, 4, kHero}, {4, 4, kBren}, {40, 1, 2}}),
         0xD01C,
         Payload(144, {{0, 4, kHero}, {4, 4, kBren}, {40, 1, 60}, {41, 1, 100}, {50, 1, 100}, {51, 1, 100}, {140, 1, 2}})},
        {"clan information: two members, the rating, at peace and alone",
         0xC061, Payload(2, {{0, 2, kClan}}),
         0xD026,
         Payload(372, {{0, 2, kClan}, {4, 4, 2}, {8, 4, 65}})},
        {"the clan's halls: the guild, under the clan's name and size",
         0xC06D, Payload(2, {{0, 2, 0}}),
         0xE03E,
         Payload(160, {{0, 4, kGuild}, {132, 1, 1}, {134, 2, 0}, {136, 2, 1}, {140, 2, clanText}, {144, 4, 2}})},
        {"the hall's members", 0xC06C, Payload(8, {{0, 4, kGuild}}), hallMembers.first, hallMembers.second},
        {"the clan's rating: what the hero and Bren added for the first clan",
         0xE049, {},
         0xE038,
         Payload(344, {{4, 4, kClan}, {8, 4, kClan}, {84, 2, datagen::kSampleRatingLineText},
                       {86, 2, datagen::kSampleRatingLineText}, {124, 2, 40}, {126, 2, 25}, {164, 4, kHero},
                       {168, 4, kBren}, {324, 1, 1}, {325, 1, 1}})},
        {"guild information: its clan, its members, its id", 0xC06F, {}, 0xD02A,
         Payload(12, {{0, 2, kClan}, {4, 4, 2}, {8, 4, kGuild}})},
        {"the guild's members", 0xC05A, Payload(8, {{0, 4, kGuild}}), guildMembers.first, guildMembers.second},
        {"the guild's name", 0xC05B, Payload(4, {{0, 4, kGuild}}), 0xE026,
         Payload(44, {{0, 4, kGuild}}, "Hearthguard", 4)},
        {"the hero's name", 0xC060, Payload(4, {{0, 4, kHero}}), 0xD005, Payload(44, {{0, 4, kHero}}, "Aria", 4)},
        {"Bren's name", 0xC060, Payload(4, {{0, 4, kBren}}), 0xD005, Payload(44, {{0, 4, kBren}}, "Bren", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<GameMessage> got = Ask({c.requestId, c.request});
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].id, c.replyId);
        EXPECT_EQ(got[0].payload, c.reply);
    }
}

// The own clan and guild come with the own character's data, quietly: the flag that writes no line.
TEST_F(SocialLists, TheOwnClanAndGuildComeWithTheOwnData)
{
    const std::vector<GameMessage> got = Ask({0xC008, Payload(16, {{0, 4, kHero}})});
    std::vector<Bytes> updates;
    for (const GameMessage& m : got)
        if (m.id == 0xE021)
            updates.push_back(m.payload);
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0], Payload(16, {{0, 4, kHero}, {4, 4, kGuild}, {8, 2, datagen::kSampleClanText}, {12, 1, 1}}));
}

} // namespace
