// The own character's data and the world's walkers against the loopback servers, with the game's own engine
// on the sample set: the zone server sends from its own message tables and answers the character's requests
// from its script, the client dispatches what arrives and the server decodes what it asks for.
#include "SampleZone.h"

#include "tools/peer/PeerOwnMovement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kSubnet = 74;                  // 127.0.74.N: no other test binary uses it
constexpr uint16_t kReqUnknownEntity = 0xC005, kReqCharAttributes = 0xC009;
constexpr uint8_t kReqMotdVersionType = 63;

bool Pump(GameSession& s, const std::function<bool()>& done)
{
    return s.session.StepUntil(
        [&] {
            s.session.Advance(10);
            for (const ClientDriver::Event& e : s.session.TakeEvents()) {
                s.game->SetReceived(e.id, e.payload.data(), static_cast<uint16_t>(e.payload.size()));
                s.game->ProcessGameMessage();
            }
            return done();
        },
        ClientDriver::kEnterBound);
}

std::vector<peer::MessageRecord> ZoneMessages(GameSession& s, uint16_t id)
{
    std::vector<peer::MessageRecord> out;
    for (const peer::MessageRecord& m : s.session.servers->Received().Messages())
        if (m.id == id) out.push_back(m);
    return out;
}

peer::GameMessage Attributes()
{
    peer::MessageValues v;
    v.values = {{"XP", 777}, {"MAX_HP", 80}, {"HP", 20}, {"LEVEL", 12}};
    v.texts = {{"NAME", u"Walker"}};
    return {0xD013, peer::EncodeOwnMovementMessage("CHAR_ATTRIBUTES", v)};
}

} // namespace

TEST(OwnMovementLoopback, PCDataBringsTheAttributesAndTheMessageOfTheDay)
{
    SampleZone z(kSubnet);
    GameSession& s = z.s;
    peer::EntityScript script;
    script.attributes = Attributes();
    s.session.servers->SetEntityScript(script);
    peer::MessageValues v;
    v.values = {{"HP", 10}, {"MAX_HP", 40}, {"MOVE_MODE", 2}, {"BAR_ID[3]", 0x000B0007}, {"BAR_KIND[3]", 3},
                {"TIME", peer::FloatBits(6.5f)}};
    const size_t requestsBefore = s.session.servers->Received().Requests().size();
    s.session.servers->Send(0xD012, peer::EncodeOwnMovementMessage("PC_DATA", v), peer::kGuaranteed);
    ASSERT_TRUE(Pump(s, [&] { return s.game->m_data.m_own.data.attributes.xp == 777; }));
    EXPECT_EQ(ZoneMessages(s, kReqCharAttributes).size(), 1u);
    // The world server reads the request on its own thread: the frames go on until it has.
    const auto motdAsked = [&] {
        const auto requests = s.session.servers->Received().Requests();
        for (size_t i = requestsBefore; i < requests.size(); ++i)
            if (requests[i].server == peer::Server::World && requests[i].type == kReqMotdVersionType) return true;
        return false;
    };
    EXPECT_TRUE(Pump(s, motdAsked));
    const MVL_OwnCharacter& own = s.game->m_data.m_own;
    EXPECT_EQ(std::u16string(own.record.displayName, own.record.displayNameLength), u"Walker");
    EXPECT_EQ(own.data.attributes.level, 12);
    EXPECT_EQ(own.hotbar[3].id, 0x000B0007u);
    EXPECT_EQ(own.hotbar[3].type, 17);
}

TEST(OwnMovementLoopback, AWalkerWithinRangeIsAskedForOnceInThreeSeconds)
{
    struct Case {
        const char* what;
        float distance;
        size_t requests;
    };
    const Case cases[] = {{"at 2999", 2999.0f, 1}, {"at 3001", 3001.0f, 0}};
    SampleZone z(kSubnet);
    GameSession& s = z.s;
    uint32_t id = 0x10000700;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        peer::Walker walker;
        walker.id = ++id;
        walker.path = {{c.distance, 0, 0}, {c.distance, 0, 0}};
        const size_t before = ZoneMessages(s, kReqUnknownEntity).size();
        // Three reports within 3000 ms of the driven clock, each followed by a weight whose arrival says the
        // report before it was dispatched.
        for (uint32_t step = 0; step < 3; ++step) {
            const peer::GameMessage m = peer::WalkerMovement(walker, step * 1000, 1000 + step);
            s.session.servers->Send(m.id, m.payload, peer::kGuaranteed);
            peer::MessageValues weight;
            weight.values = {{"WEIGHT", step + 1}};
            s.session.servers->Send(0x7038, peer::EncodeOwnMovementMessage("CUR_WEIGHT", weight), peer::kGuaranteed);
            ASSERT_TRUE(Pump(s, [&] { return s.game->m_data.m_own.data.weight == step + 1; }));
            s.session.Advance(500);
        }
        s.game->m_data.m_own.data.weight = 0;
        s.Messages([](CMVL_Game&) {});
        const auto asked = ZoneMessages(s, kReqUnknownEntity);
        EXPECT_EQ(asked.size() - before, c.requests);
        EXPECT_EQ(s.game->m_data.FindCharacter(walker.id) != nullptr, c.requests == 1);
        if (c.requests == 1) {
            const peer::Bytes& payload = asked.back().payload;
            ASSERT_EQ(payload.size(), 8u);
            EXPECT_EQ(payload[0] | payload[1] << 8 | payload[2] << 16 | static_cast<uint32_t>(payload[3]) << 24, walker.id);
            EXPECT_EQ(payload[4], 0);
        }
    }
}

TEST(OwnMovementLoopback, MarkersBeforeAndAfterPCDataAndUnderTheHold)
{
    SampleZone z(kSubnet);
    GameSession& s = z.s;
    auto marker = [&](uint32_t time, float x) {
        peer::MessageValues v;
        v.values = {{"TIME", time}, {"SPEED", 242}, {"X", peer::FloatBits(x)}};
        s.session.servers->Send(0x4020, peer::EncodeOwnMovementMessage("MOVE_MARKER", v), peer::kGuaranteed);
        return Pump(s, [&] { return s.game->m_data.m_own.data.lastServerPosition.time == time; });
    };
    MVL_CharacterRecord& own = s.game->m_data.m_own.record;
    ASSERT_TRUE(marker(100, 50.0f));
    EXPECT_FLOAT_EQ(own.x, 0.0f);                       // before the own data: recorded only
    s.session.servers->Send(0xD012, peer::EncodeOwnMovementMessage("PC_DATA", {}), peer::kGuaranteed);
    ASSERT_TRUE(Pump(s, [&] { return s.game->m_ownDataArrived; }));
    ASSERT_TRUE(marker(200, 60.0f));
    EXPECT_FLOAT_EQ(own.x, 60.0f);
    // END_OF_ZONE naming one zone to go: its 264 bytes by hand, the zone count at byte 260.
    peer::Bytes endOfZone(264, 0);
    endOfZone[260] = 1;
    s.session.servers->Send(0xA007, endOfZone, peer::kGuaranteed);
    ASSERT_TRUE(Pump(s, [&] { return s.game->m_holdFlag; }));
    ASSERT_TRUE(marker(300, 70.0f));
    EXPECT_FLOAT_EQ(own.x, 60.0f);
    EXPECT_FLOAT_EQ(s.game->m_data.m_own.data.lastServerPosition.x, 70.0f);
}
