// Entities, targets and offers against the loopback zone server, with the game's own engine on the sample
// set: walkers the client does not know make records within range, the server's scripted entities answer the
// client's requests for them with their info messages, which the real dispatch turns into the sample set's
// characters in the engine's object registry; the offers' answers reach the server as its request table reads
// them.
#include "SampleZone.h"

#include "tools/datagen/SampleSession.h"
#include "tools/peer/PeerEntities.h"
#include "tools/peer/PeerOwnMovement.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kSubnet = 72;                  // 127.0.72.N: no other test binary uses it
constexpr uint32_t kWalker = 0x10000055;
constexpr uint32_t kShort = 0x10000056;
constexpr uint32_t kGuard = 0x40000066;
constexpr uint32_t kBeast = 0x40000067;
constexpr uint32_t kFar = 0x10000057;
// Head, body and hair 1 of the sample set's one player type.
constexpr uint32_t kLook = 1u << 4 | 1u << 14 | 1u << 27;
// A non-player type between the sample list's figures and its fallback: an entry without files.
constexpr uint32_t kUnusedNpcType = 90;

peer::MessageValues PCValues(std::u16string name)
{
    peer::MessageValues v;
    v.values = {{"MODEL", kLook}, {"STANCE", 2}, {"WEAPON", 700}};
    v.texts = {{"NAME", std::move(name)}};
    return v;
}

} // namespace

TEST(EntityLoopback, RecordsInRangeAskTheServerWhoseInfoMakesHandles)
{
    SampleZone z(kSubnet);
    GameSession& s = z.s;
    peer::EntityScript script;
    script.infos[kWalker] = peer::EntityInfo("PC_INFO", kWalker, PCValues(u"Walker"), 92);
    script.infos[kShort] = peer::EntityInfo("PC_INFO", kShort, PCValues(u""), 52);
    script.infos[kGuard] = peer::EntityInfo("NPC_INFO", kGuard, {{{"MODEL", kUnusedNpcType}, {"MOVERATE", 40}}, {}});
    script.infos[kBeast] = peer::EntityInfo("NPC_INFO", kBeast, {{{"MODEL", datagen::kSampleBeastNpc}}, {}});
    script.targets[kWalker] = peer::TargetData(kWalker, 60, 1);
    s.session.servers->SetEntityScript(script);

    CMVL_Game& g = *s.game;
    // Each walker's first MOVEMENT, then a weight whose arrival says all five were dispatched.
    const std::pair<uint32_t, std::array<float, 3>> walkers[] = {
        {kWalker, {2999.0f, 0.0f, 0.0f}}, {kShort, {0.0f, 0.0f, 2999.0f}}, {kGuard, {10.0f, 0.0f, 0.0f}},
        {kBeast, {-20.0f, 0.0f, 40.0f}}, {kFar, {3001.0f, 0.0f, 0.0f}}};
    for (const auto& [id, at] : walkers) {
        peer::Walker walker;
        walker.id = id;
        walker.path = {at};
        const peer::GameMessage m = peer::WalkerMovement(walker, 0, 1000);
        s.session.servers->Send(m.id, m.payload, peer::kGuaranteed);
    }
    peer::MessageValues weight;
    weight.values = {{"WEIGHT", 7}};
    s.session.servers->Send(0x7038, peer::EncodeOwnMovementMessage("CUR_WEIGHT", weight), peer::kGuaranteed);
    ASSERT_TRUE(s.DispatchUntil([&] { return g.m_data.m_own.data.weight == 7; }));
    MVL_CharacterRecord* walker = g.m_data.FindCharacter(kWalker);
    MVL_CharacterRecord* shortForm = g.m_data.FindCharacter(kShort);
    MVL_CharacterRecord* guard = g.m_data.FindCharacter(kGuard);
    MVL_CharacterRecord* beast = g.m_data.FindCharacter(kBeast);
    ASSERT_TRUE(walker && shortForm && guard && beast);
    auto nameRequests = [&] {
        size_t n = 0;
        for (const peer::MessageRecord& m : s.session.servers->Received().Messages())
            n += m.id == 0xC060;
        return n;
    };
    ASSERT_TRUE(s.DispatchUntil([&] {
        return walker->engineHandle && shortForm->engineHandle && guard->engineHandle && beast->engineHandle &&
               nameRequests() > 0;
    }));
    EXPECT_EQ(std::u16string(walker->displayName, walker->displayNameLength), u"Walker");
    // The sample figures, placed where the records stand; the guard's own type loads nothing, so it is the
    // fallback type, while the beast keeps its own.
    const struct {
        const char* what;
        const MVL_CharacterRecord* record;
        uint32_t kind, handleKind, type;
    } made[] = {
        {"the long form", walker, CZPH_RegistryEntry::kPlayerCharacter, CHandle::kPC, kLook},
        {"the short form", shortForm, CZPH_RegistryEntry::kPlayerCharacter, CHandle::kPC, kLook},
        {"the guard", guard, CZPH_RegistryEntry::kNonPlayerCharacter, CHandle::kNPC, datagen::kSampleFallbackNpc},
        {"the beast", beast, CZPH_RegistryEntry::kNonPlayerCharacter, CHandle::kNPC, datagen::kSampleBeastNpc},
    };
    for (const auto& m : made) {
        SCOPED_TRACE(m.what);
        EXPECT_EQ(m.record->engineHandle->kind, m.kind);
        const CHandle* handle = SampleZone::Handle(m.record->engineHandle);
        ASSERT_NE(handle, nullptr);
        EXPECT_EQ(handle->kind, m.handleKind);
        EXPECT_EQ(handle->id, m.type);
        EXPECT_EQ(handle->registryId, m.record->id);
        ASSERT_NE(handle->character->Model, nullptr) << "a figure of the sample set";
        EXPECT_FLOAT_EQ(handle->character->Matrix.m[3][0], m.record->x);
        EXPECT_FLOAT_EQ(handle->character->Matrix.m[3][2], m.record->z);
    }

    // One request for each entity in range, none for the one beyond it; the short form asked for the name.
    std::vector<uint32_t> asked;
    for (const peer::MessageRecord& m : s.session.servers->Received().Messages())
        if (m.id == 0xC005)
            asked.push_back(m.payload[0] | m.payload[1] << 8 | m.payload[2] << 16 | static_cast<uint32_t>(m.payload[3]) << 24);
    EXPECT_EQ(asked, (std::vector<uint32_t>{kWalker, kShort, kGuard, kBeast}));
    EXPECT_EQ(nameRequests(), 1u);
    EXPECT_EQ(g.m_data.FindCharacter(kFar), nullptr) << "beyond 3000 units";

    // Targeting the walker: the server confirms, the client asks for its target data and shows it.
    uint32_t& selected = g.m_data.m_stateWords[CMVL_Data::kSelectedTarget];
    s.ports.selectedTarget = &selected;
    peer::MessageValues target;
    target.values = {{"SRC", GameSession::kOwnId}, {"DEST", kWalker}};
    s.session.servers->Send(0x1000, peer::EncodeEntityMessage("TARGETING", target), peer::kGuaranteed);
    ASSERT_TRUE(s.DispatchUntil([&] { return walker->healthPercent == 60; }));
    EXPECT_EQ(selected, kWalker);
    EXPECT_TRUE(g.m_targetConfirmed);
    EXPECT_EQ(walker->relation, 2) << "the server's 1 is kept as 2";
}

TEST(EntityLoopback, OffersAnsweredYesAndNoReachTheServer)
{
    struct Case { const char* form; int32_t button; uint16_t reply; };
    const Case cases[] = {
        {"DUELCHALLENGE", CMVL_DialogReplies::kAccept, 0x500B}, {"DUELCHALLENGE", CMVL_DialogReplies::kDecline, 0x500C},
        {"TEAMCHALLENGE", CMVL_DialogReplies::kAccept, 0x5030}, {"TEAMCHALLENGE", CMVL_DialogReplies::kDecline, 0x5031},
        {"RESUS_OFFER", CMVL_DialogReplies::kAccept, 0x9013},   {"RESUS_OFFER", CMVL_DialogReplies::kDecline, 0x9014},
        {"OFFER_GUARD", CMVL_DialogReplies::kAccept, 0x901C},   {"OFFER_GUARD", CMVL_DialogReplies::kDecline, 0x901D},
    };
    SampleZone z(kSubnet);
    GameSession& s = z.s;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.form) + " button " + std::to_string(c.button));
        s.game->m_dialogReplies.Reset(DELIVERY_GUARANTEED_LOW);
        s.game->SetReceived(0, nullptr, 0);
        peer::MessageValues v;
        v.values = {{"SRC_CHAR", 0x10000077}, {"DEST_CHAR", GameSession::kOwnId}, {"CHAR", 0x10000077}, {"TYPE", 1}};
        const uint16_t id = peer::EntityMessageId(c.form);
        s.session.servers->Send(id, peer::EncodeEntityMessage(c.form, v), peer::kGuaranteed);
        ASSERT_TRUE(s.DispatchUntil([&] { return s.game->ReceiveRecord().id == id; }));
        const auto sent = s.Run([&](CMVL_Game& g) {
            NetMessage reply;
            ASSERT_EQ(g.m_dialogReplies.GetReply(c.button, reply), 1);
            g.m_comms.Send(reply, static_cast<uint8_t>(g.m_dialogReplies.DeliveryClass()));
        });
        ASSERT_EQ(sent.messages.size(), 1u);
        EXPECT_EQ(sent.messages[0].id, c.reply);
        const peer::DecodedRequest decoded = peer::DecodeZoneRequest(c.reply, sent.messages[0].payload);
        EXPECT_EQ(decoded.check, peer::RequestCheck::Ok) << peer::RequestCheckName(decoded.check);
        EXPECT_EQ(sent.messages[0].payload[0], 0x77);
    }
}
