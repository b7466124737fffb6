// Every request sender, sent in a zone of the loopback servers and read back by the servers' own decoder.
#include "GameSession.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>

namespace {

using Fields = std::map<std::string, uint32_t>;

// Own character id as GameSession sets it; rows expect it wherever a request carries the sender,
// in fields such as OWN or MEMBER0.
constexpr uint32_t kOwn = GameSession::kOwnId;
// Prepare makes this id the selected target, so every row expecting TARGET or CHAR equal to
// kTarget depends on that selection still being in place.
constexpr uint32_t kTarget = GameSession::kTarget;
// Rows that act on an offer or a trade put this id into m_offerPartner or the trade state inside
// their own call, and expect it back as CHAR, OFFERING or PARTNER.
constexpr uint32_t kPartner = 0x10000099;
// Rows put this value in a field that holds the time of the call. Resolve swaps it for the tick
// CheckRow computed, so it must never equal a real expected field value.
constexpr uint32_t kNow = 0xFFFF0001;              // the client tick at the call
// Resolve swaps this value for the tick plus 5000. For a tick of 1200, a TIME field is expected as
// 6200.
constexpr uint32_t kServerNow = 0xFFFF0002;        // the server time at the call

// Turns a float into its IEEE 754 bit pattern, because the decoder reports every field as a raw
// 32-bit word. For example, Bits(1.0f) is 0x3F800000. memcpy copies the bytes without breaking the
// aliasing rules a pointer cast would.
uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// One expected outcome of one sender call: at most one zone message and at most one TCP request to
// the world server.
struct WireRow {
    const char* what;
    // Runs against the live game of the session, after Prepare and after all earlier rows in the
    // same list, so it sees any state they left behind.
    std::function<void(CMVL_Game&)> call;
    // When this is zero, CheckRow requires that no zone message was sent and never reads cls or
    // fields.
    uint16_t id;                                   // 0: no zone message
    // Checked twice: against the class of the form the decoder chose, and against the class
    // recorded with the message.
    uint8_t cls;
    // Compared as a whole map after Resolve, so a missing field, an extra field or a wrong value
    // each fails the row.
    Fields fields;
    // Each text field the decoder finds, in the zone message and in the TCP request alike, must
    // equal this. A form without text fields checks nothing here.
    std::u16string text = {};                      // the text field, when the form has one
    // When this is zero or more, Run is asked for one TCP request and CheckRow requires exactly
    // one, of this type. When it is -1, no TCP request is checked.
    int tcpType = -1;                              // the TCP request the network client makes of it
    // Compared exactly with the world decoder's values. Unlike fields, it goes through no Resolve,
    // so time markers have no effect here.
    Fields tcpFields = {};
    // Used when the message id alone does not pick the form, for example an id passed in by the
    // caller, as in the 0x8A50 general-data row.
    const char* formName = nullptr;                // read as this form (its id is the caller's)
};

// Seeds the game state the senders read. Each value below shows up somewhere in the rows' expected
// fields, which is how the tests tell that a sender took it from the game rather than from a
// default.
void Prepare(GameSession& s)
{
    CMVL_Game& g = *s.game;
    // Supplies TARGET for talk, attack, trade, emote, the challenges and the offers.
    g.m_data.m_stateWords[CMVL_Data::kSelectedTarget] = kTarget;
    // Sent as LABEL by SendDialogResponse, as in the "dialog response" row (0x77). The "talk" row
    // instead expects the target character's label.
    g.m_data.m_own.dialogueLabel = 0x77;
    // Six chat-tab masks. Entry 2 (96) is the one expected as CHAT_FILTER in "my PC data", and
    // entry 4 (576) is the one RequestChatFilters(4) is expected to send as FLT.
    const uint32_t tabs[6] = {0xFFFFFFFF, 80, 96, 72, 576, 320};
    std::memcpy(g.m_data.m_chatTabMasks, tabs, sizeof tabs);
    // Expected as GAME_FILTERS (31), including in "my PC data".
    g.m_data.m_filterMasks[0] = 31;
    // Expected as FRIENDLY_FILTERS (0x0A).
    g.m_data.m_filterMasks[1] = 0x0A;
    g.m_data.m_filterMasks[2] = 7;
    // Selects tab 2, whose mask 96 the "my PC data" row expects.
    s.ports.chatTab = 2;
    // Creates the target character with label 0x99, which RequestTalk is expected to send as
    // LABEL.
    g.m_data.CreateCharacter(kTarget)->label = 0x99;
    // A party of three. The "party member updates" row expects these three ids as MEMBER0 to
    // MEMBER2, zero in MEMBER3 to MEMBER9, and COUNT 3.
    g.m_data.m_own.party.memberCount = 3;
    g.m_data.m_own.party.members[0].id = kOwn;
    g.m_data.m_own.party.members[1].id = 0x10000031;
    g.m_data.m_own.party.members[2].id = 0x10000041;
    // Expected as KEY 4 in the MOTD version and MOTD line TCP requests.
    g.m_motdHeldKey = 4;
    g.m_data.m_mailWaiting = 2;
}

// Fills in the times the row could not know.
Fields Resolve(Fields fields, uint32_t tick)
{
    // Only the two marker values are replaced, and every other value passes through unchanged.
    // Because the map is taken by value, the row's own fields stay untouched and the same row
    // could be checked again with another tick.
    for (auto& [name, value] : fields) {
        if (value == kNow)
            value = tick;
        else if (value == kServerNow)
            value = tick + 5000;
    }
    return fields;
}

// A fatal ASSERT here only returns from this function. The caller's loop then goes on to the next
// row on the same session, so one failing row does not hide the rest.
void CheckRow(GameSession& s, const WireRow& row)
{
    // Labels every failure inside this call with the row's name, since many rows share a message
    // id.
    SCOPED_TRACE(row.what);
    // The tick is taken before Run. If Run moved the clock by a different amount, every resolved
    // TICK and TIME field would miss.
    const uint32_t tick = plat::GetTickCount() + 200;      // Run moves the clock on before the call
    // The second argument is 1 exactly when the row expects a TCP request, and 0 otherwise.
    const auto sent = s.Run(row.call, row.tcpType >= 0 ? 1 : 0);
    if (row.id != 0) {
        // Must be exactly one. This catches a sender that sends twice and also guards the read of
        // element 0.
        ASSERT_EQ(sent.messages.size(), 1u);
        const peer::MessageRecord& m = sent.messages[0];
        EXPECT_EQ(m.id, row.id);
        // Without a form name, the decoder picks the form from the message id. Rows whose id can
        // carry more than one form rely on that choice.
        const peer::DecodedRequest d =
            row.formName ? peer::DecodeZoneRequestAs(row.formName, m.payload) : peer::DecodeZoneRequest(m.id, m.payload);
        // On failure, the message names the check that failed and the byte offset where decoding
        // stopped.
        ASSERT_EQ(d.check, peer::RequestCheck::Ok) << peer::RequestCheckName(d.check) << " at " << d.badOffset;
        // The form's class and the class the message was sent with must both match the row, so a
        // right payload sent with the wrong class still fails.
        EXPECT_EQ(d.form->cls, row.cls);
        EXPECT_EQ(m.cls, row.cls);
        EXPECT_EQ(d.values, Resolve(row.fields, tick));
        for (const auto& [name, text] : d.texts)
            EXPECT_EQ(text, row.text) << name;
    } else {
        // A row with id 0 asserts that the call sent nothing to the zone, which covers the senders
        // that send only over TCP or send nothing at all.
        EXPECT_TRUE(sent.messages.empty());
    }
    if (row.tcpType >= 0) {
        ASSERT_EQ(sent.requests.size(), 1u);
        const peer::RequestRecord& r = sent.requests[0];
        // Every TCP request these rows expect goes to the world server.
        EXPECT_EQ(r.server, peer::Server::World);
        EXPECT_EQ(r.type, row.tcpType);
        // The first 13 bytes are a header that starts with the zero-terminated name "hero", and
        // the request body begins after it. The size check comes first, so both the name read and
        // the offset of 13 stay inside the payload.
        ASSERT_GE(r.payload.size(), 13u);
        // The std::string is built from a char pointer, so it reads up to the first zero byte.
        // That means bytes after the name within the header are not compared.
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.payload.data())), "hero");
        const peer::DecodedRequest d =
            peer::DecodeWorldRequest(r.type, peer::Bytes(r.payload.begin() + 13, r.payload.end()));
        ASSERT_EQ(d.check, peer::RequestCheck::Ok) << peer::RequestCheckName(d.check) << " at " << d.badOffset;
        EXPECT_EQ(d.values, row.tcpFields);
        for (const auto& [name, text] : d.texts)
            EXPECT_EQ(text, row.text) << name;
    }
}

// All rows share one session and run in order. State a row's call changes, such as m_offerPartner,
// stays for the rows after it. If EnterZone fails, the ASSERT returns before any row is checked.
void CheckRows(const std::vector<WireRow>& rows)
{
    GameSession s;
    ASSERT_TRUE(s.EnterZone());
    Prepare(s);
    for (const WireRow& row : rows)
        CheckRow(s, row);
}

} // namespace

// The datagram that carries a request is lost on the way: the run still finds the request, which comes with
// the client's resend, and only once.
TEST(RequestsOnTheWire, ARequestWhoseDatagramIsLostComesWithTheResend)
{
    // Prepare runs here too, so the request is sent from the same state as the "PK list" row in
    // the social table.
    GameSession s;
    ASSERT_TRUE(s.EnterZone());
    Prepare(s);
    // exchange(true) returns false only the first time. So exactly one guaranteed message packet
    // from the client is dropped, and every later one passes, including the resend.
    std::atomic<bool> dropped{false};
    // Only packets from the client are filtered, and only message packets of a guaranteed class
    // match. Any other traffic is left alone, so the session keeps working.
    s.session.servers->SetFilter(peer::Direction::FromClient, [&](const peer::Packet& packet, const peer::Bytes&) {
        if (packet.type == peer::kPktMessages && peer::IsGuaranteed(packet.cls) && !dropped.exchange(true))
            return peer::Fate::Drop;
        return peer::Fate::Pass;
    });
    const auto sent = s.Run([](CMVL_Game& g) { g.RequestPKList(); });
    // Exactly one message: the resend brought the request, and it was not recorded twice.
    ASSERT_EQ(sent.messages.size(), 1u);
    // 0xC070 is the PK list id, the same one the social table expects.
    EXPECT_EQ(sent.messages[0].id, 0xC070);
    // Proves a packet was really dropped. Without this check the test would also pass if no drop
    // had ever happened.
    EXPECT_TRUE(dropped.load());
}

TEST(RequestsOnTheWire, GameplayRequests)
{
    // Rows run in the order listed, on one session. The four 0xF001 to 0xF004 dialog responses set
    // m_offerPartner in their own call and become trade or party messages to that partner instead
    // of 0xB002. RequestSkillByNumber sends a different message id for each number, for example 4
    // gives 0x9003, the same id as "evaluate opponent". Chat types 1, 2 and 4 go to the zone as
    // 0xC020 and carry the text. Jump and emote expect fixed values that this table does not
    // derive.
    const std::vector<WireRow> rows = {
        {"unknown entity", [](CMVL_Game& g) { g.RequestEntityData(0x30000007, 2, nullptr); }, 0xC005, 1,
         {{"ENTITY", 0x30000007}, {"KIND", 2}}},
        {"target", [](CMVL_Game& g) { g.RequestTarget(0x40000056); }, 0x1000, 3,
         {{"RESERVED", 0}, {"OWN", kOwn}, {"TARGET", 0x40000056}}},
        {"use entity", [](CMVL_Game& g) { g.RequestUseEntity(0x20000010); }, 0x1004, 7,
         {{"RESERVED", 0}, {"OWN", kOwn}, {"ENTITY", 0x20000010}}},
        {"use object", [](CMVL_Game& g) { g.RequestUseObject(0x30000011, 0x44); }, 0xB000, 7,
         {{"LABEL", 0x44}, {"OWN", kOwn}, {"OBJECT", 0x30000011}}},
        {"talk", [](CMVL_Game& g) { g.RequestTalk(); }, 0xB002, 7,
         {{"LABEL", 0x99}, {"OWN", kOwn}, {"TARGET", kTarget}, {"RESPONSE", 0}}},
        {"dialog response", [](CMVL_Game& g) { g.SendDialogResponse(0x123); }, 0xB002, 7,
         {{"LABEL", 0x77}, {"OWN", kOwn}, {"TARGET", kTarget}, {"RESPONSE", 0x123}}},
        {"trade accept", [](CMVL_Game& g) { g.m_offerPartner = kPartner; g.SendDialogResponse(0xF001); }, 0x7008, 7,
         {{"OWN", kOwn}, {"CHAR", kPartner}}},
        {"trade cancel", [](CMVL_Game& g) { g.m_offerPartner = kPartner; g.SendDialogResponse(0xF002); }, 0x7009, 7,
         {{"OWN", kOwn}, {"CHAR", kPartner}}},
        {"party agree", [](CMVL_Game& g) { g.m_offerPartner = kPartner; g.SendDialogResponse(0xF003); }, 0xE001, 7,
         {{"OFFERING", kPartner}, {"OWN", kOwn}}},
        {"party reject", [](CMVL_Game& g) { g.m_offerPartner = kPartner; g.SendDialogResponse(0xF004); }, 0xE002, 7,
         {{"OFFERING", kPartner}, {"OWN", kOwn}}},
        {"attack", [](CMVL_Game& g) { g.RequestAttack(1); }, 0x5000, 3,
         {{"ATTACK", 1}, {"OWN", kOwn}, {"TARGET", kTarget}}},
        {"attack mode", [](CMVL_Game& g) { g.SendAttackMode(2); }, 0x5001, 3, {{"MODE", 2}}},
        {"stance", [](CMVL_Game& g) { g.RequestStanceChange(5, 0x700, 3); }, 0x5003, 3,
         {{"TIME", kServerNow}, {"OWN", kOwn}, {"WEAPON", 0x700}, {"STANCE", 5}, {"LOC", 3}}},
        {"weapon", [](CMVL_Game& g) { g.RequestWeaponChange(0x701, 4); }, 0x5004, 3,
         {{"TIME", kServerNow}, {"OWN", kOwn}, {"WEAPON", 0x701}, {"LOC", 4}}},
        {"activate power", [](CMVL_Game& g) { g.RequestActivatePower(0x321, 0x40000057, {1.5f, 2.5f, -3.5f}, 6, 7); },
         0x5005, 3,
         {{"TICK", kNow}, {"POWER", 0x321}, {"TARGET", 0x40000057}, {"X", Bits(1.5f)}, {"Y", Bits(2.5f)},
          {"Z", Bits(-3.5f)}, {"FIRST", 6}, {"SECOND", 7}}},
        {"next stance", [](CMVL_Game& g) { g.RequestNextStance(); }, 0x5006, 3, {}},
        {"stop attack", [](CMVL_Game& g) { g.RequestStopAttack(); }, 0x5009, 3, {}},
        {"duel challenge", [](CMVL_Game& g) { g.SendDuelChallenge(9); }, 0x500A, 7,
         {{"OWN", kOwn}, {"TARGET", kTarget}, {"CHALLENGE", 9}}},
        {"team challenge", [](CMVL_Game& g) { g.SendTeamChallenge(11); }, 0x502F, 7,
         {{"OWN", kOwn}, {"TARGET", kTarget}, {"TYPE", 11}}},
        {"assist", [](CMVL_Game& g) { g.RequestAssist(); }, 0x5028, 3, {}},
        {"activate chain power", [](CMVL_Game& g) { g.RequestActivateChainPower(0x40000058, 12); }, 0x502B, 3,
         {{"TARGET", 0x40000058}, {"ID", 12}}},
        {"chain power slot", [](CMVL_Game& g) { g.RequestChainPowerSlot(3, 0x333); }, 0x502C, 7,
         {{"SLOT", 3}, {"POWER", 0x333}}},
        {"chain powers", [](CMVL_Game& g) { g.RequestChainPowers(); }, 0xC05D, 3, {}},
        {"my PC data", [](CMVL_Game& g) { g.RequestMyPCData(); }, 0xC008, 3,
         {{"OWN", kOwn}, {"CHAT_FILTER", 96}, {"GAME_FILTERS", 31}, {"FRIENDLY_FILTERS", 0x0A}}},
        {"char attributes", [](CMVL_Game& g) { g.RequestCharAttributes(); }, 0xC009, 7, {}},
        {"jump", [](CMVL_Game& g) { g.SendJumpUpdate(3); }, 0xC00A, 1,
         {{"OWN", kOwn}, {"TIME", kServerNow}, {"X", Bits(10.5f)}, {"Y", Bits(-2.25f)}, {"Z", Bits(300.0f)},
          {"DIRECTION", 28}, {"MOVE_MODE", 2}, {"JUMP_FLAGS", 5}}},
        {"skill list", [](CMVL_Game& g) { g.RequestSkillList(13); }, 0xC00B, 7, {{"INDEX", 13}}},
        {"power list", [](CMVL_Game& g) { g.RequestPowerList(14); }, 0xC00C, 7, {{"INDEX", 14}}},
        {"stance list", [](CMVL_Game& g) { g.RequestStanceList(15); }, 0xC00D, 7, {{"INDEX", 15}}},
        {"target data", [](CMVL_Game& g) { g.RequestTargetData(0x40000059); }, 0xC00E, 5, {{"ID", 0x40000059}}},
        {"move mode", [](CMVL_Game& g) { g.SendMoveMode(1); }, 0x4004, 7, {{"MODE", 1}}},
        {"leave scene", [](CMVL_Game& g) { g.RequestLeaveScene(); }, 0x4023, 7, {}},
        {"respawn", [](CMVL_Game& g) { g.RequestRespawn(); }, 0x2017, 7, {}},
        {"raise attribute", [](CMVL_Game& g) { g.RequestRaiseAttribute(2); }, 0x201C, 7, {}},
        {"template flag", [](CMVL_Game& g) { g.SendTemplateFlag(1); }, 0x2020, 7, {{"FLAG", 1}}},
        {"stash", [](CMVL_Game& g) { g.RequestStash(2); }, 0x6003, 7, {{"GROUP", 2}}},
        {"inventory open", [](CMVL_Game& g) { g.SendInventoryOpen(1, 3, 1); }, 0x6004, 7,
         {{"FLAG", 1}, {"GROUP", 4}, {"GETALL", 1}}},
        {"side pockets", [](CMVL_Game& g) { g.RequestSidePockets(); }, 0x6012, 7, {}},
        {"exit tutorial", [](CMVL_Game& g) { g.RequestExitTutorial(); }, 0x6024, 7, {}},
        {"activate item", [](CMVL_Game& g) { g.RequestActivateItem(0x501, 0x40000060, 8); }, 0x7002, 3,
         {{"ITEM", 0x501}, {"TARGET", 0x40000060}, {"LOC", 8}}},
        {"trade", [](CMVL_Game& g) { g.RequestTrade(); }, 0x7007, 7, {{"OWN", kOwn}, {"TARGET", kTarget}}},
        {"trade agree", [](CMVL_Game& g) { g.SendTradeAgree(1); }, 0x700A, 7, {{"OWN", kOwn}, {"FLAG", 1}}},
        {"evaluate item",
         [](CMVL_Game& g) {
             // Sets the item and location the evaluation is expected to send as ID 0x502 and LOC
             // 9.
             g.m_evaluationPick.item = 0x502;
             g.m_evaluationPick.loc = 9;
             // Clears the selected target, so with an argument of 0 RequestEvaluate is expected to
             // send the picked item (0x702A) rather than an opponent (0x9003).
             g.m_data.m_stateWords[CMVL_Data::kSelectedTarget] = 0;
             g.RequestEvaluate(0);
             // Restores the target. Without this, every later row expecting TARGET equal to
             // kTarget, such as "trade" and "emote", would see 0 instead.
             g.m_data.m_stateWords[CMVL_Data::kSelectedTarget] = kTarget;
         },
         0x702A, 7, {{"ID", 0x502}, {"LOC", 9}}},
        {"evaluate opponent", [](CMVL_Game& g) { g.RequestEvaluate(0x40000061); }, 0x9003, 7, {{"ID", 0x40000061}}},
        {"close loot", [](CMVL_Game& g) { g.RequestCloseLoot(); }, 0x703A, 7, {}},
        {"auction sell", [](CMVL_Game& g) { g.RequestAuctionSell(2, 5000); }, 0x7041, 7, {{"SET", 2}, {"GOLD", 5000}}},
        {"auction search", [](CMVL_Game& g) { g.RequestAuctionSearch(3, 4, 0x503, 6000); }, 0x7042, 7,
         {{"SET", 3}, {"IDX", 4}, {"ITEM", 0x503}, {"GOLD", 6000}}},
        {"auction collect", [](CMVL_Game& g) { g.RequestAuctionCollect(5); }, 0x7043, 7, {{"SET", 5}}},
        {"auction list", [](CMVL_Game& g) { g.RequestAuctionList(6); }, 0xC028, 7, {{"SET", 6}}},
        {"click slot", [](CMVL_Game& g) { g.RequestClickSlot(7, 0x81); }, 0x7048, 7, {{"LOC", 7}, {"FLAGS", 0x81}}},
        {"quit task", [](CMVL_Game& g) { g.RequestQuitTask(); }, 0x801E, 7, {}},
        {"action", [](CMVL_Game& g) { g.RequestAction(3); }, 0x801F, 7, {{"ID", 3}}},
        {"bind scene info", [](CMVL_Game& g) { g.RequestBindSceneInfo(); }, 0x8055, 7, {}},
        {"skill 3", [](CMVL_Game& g) { g.RequestSkillByNumber(3, 0x40000062); }, 0x9001, 7, {{"TARGET", 0x40000062}}},
        {"skill 4", [](CMVL_Game& g) { g.RequestSkillByNumber(4, 0x40000063); }, 0x9003, 7, {{"ID", 0x40000063}}},
        {"skill 6", [](CMVL_Game& g) { g.RequestSkillByNumber(6, 0x40000064); }, 0x9005, 7,
         {{"TARGET_ID", 0x40000064}}},
        {"skill 7", [](CMVL_Game& g) { g.RequestSkillByNumber(7, 0x40000065); }, 0x9004, 7,
         {{"TARGET_ID", 0x40000065}}},
        {"skill 8", [](CMVL_Game& g) { g.RequestSkillByNumber(8, 0x40000066); }, 0x9002, 7, {{"TARGET", 0x40000066}}},
        {"detect hidden", [](CMVL_Game& g) { g.RequestSkillDetectHidden(); }, 0x9001, 7, {}},
        {"stealth", [](CMVL_Game& g) { g.RequestSkillStealth(); }, 0x9002, 7, {}},
        {"resuscitate", [](CMVL_Game& g) { g.RequestSkillResuscitate(0x40000067); }, 0x9004, 7,
         {{"TARGET_ID", 0x40000067}}},
        {"stealing", [](CMVL_Game& g) { g.RequestSkillStealing(0x40000068); }, 0x9005, 7, {{"TARGET_ID", 0x40000068}}},
        {"craft medicine", [](CMVL_Game& g) { g.RequestSkillCraftMedicine(); }, 0x9006, 7, {}},
        {"craft weapon", [](CMVL_Game& g) { g.RequestSkillCraftWeapon(); }, 0x9007, 7, {}},
        {"identify", [](CMVL_Game& g) { g.RequestSkillIdentify(); }, 0x9008, 7, {}},
        {"sprint", [](CMVL_Game& g) { g.RequestSkillSprint(); }, 0x9009, 7, {}},
        {"craft wearable", [](CMVL_Game& g) { g.RequestSkillCraftWearable(); }, 0x9010, 7, {}},
        {"craft jewelry", [](CMVL_Game& g) { g.RequestSkillCraftJewelry(); }, 0x9011, 7, {}},
        {"repair", [](CMVL_Game& g) { g.RequestRepair(5); }, 0x9016, 3, {{"SLOT", 5}}},
        {"taunt", [](CMVL_Game& g) { g.RequestSkillTaunt(0x40000069); }, 0x9018, 7, {{"TARGET_ID", 0x40000069}}},
        {"guard", [](CMVL_Game& g) { g.RequestSkillGuard(0x10000066); }, 0x9019, 7, {{"CHAR", 0x10000066}}},
        {"cancel guard", [](CMVL_Game& g) { g.RequestCancelGuard(); }, 0x9020, 7, {}},
        {"quest journal", [](CMVL_Game& g) { g.RequestQuestJournal(); }, 0xC00F, 7, {}},
        {"emote", [](CMVL_Game& g) { g.SendEmote(4); }, 0xC019, 7, {{"TARGET", kTarget}, {"EMOTE", 29}}},
        {"story quest info", [](CMVL_Game& g) { g.RequestStoryQuestInfo(0x123); }, 0xC01C, 7, {{"ID", 0x123}}},
        {"story quest", [](CMVL_Game& g) { g.RequestStoryQuest(7); }, 0xC01D, 7, {{"INDEX", 7}}},
        {"chat type 1", [](CMVL_Game& g) { g.SendChat(u"Hello there", 11, 1, 5, 6); }, 0xC020, 7,
         {{"TYPE", 1}, {"PARAM1", 5}, {"PARAM2", 6}}, u"Hello there"},
        {"chat type 2", [](CMVL_Game& g) { g.SendChat(u"Hi", 2, 2, 7, 8); }, 0xC020, 7,
         {{"TYPE", 2}, {"PARAM1", 7}, {"PARAM2", 8}}, u"Hi"},
        {"chat type 4", [](CMVL_Game& g) { g.SendChat(u"Shout", 5, 4, 9, 10); }, 0xC020, 7,
         {{"TYPE", 4}, {"PARAM1", 9}, {"PARAM2", 10}}, u"Shout"},
        {"sturc", [](CMVL_Game& g) { g.RequestSturc(); }, 0xC024, 7, {}},
        {"chat filters", [](CMVL_Game& g) { g.RequestChatFilters(4); }, 0xC029, 7, {{"FLT", 576}}},
        {"game filters", [](CMVL_Game& g) { g.RequestGameFilters(); }, 0xC02A, 7, {{"GAME_FILTERS", 31}}},
        {"friendly filters", [](CMVL_Game& g) { g.RequestFriendlyFilters(); }, 0xC02E, 7,
         {{"FRIENDLY_FILTERS", 0x0A}}},
        {"bug report", [](CMVL_Game& g) { g.RequestBugReport(0xAABBCCDD, 0x11223344); }, 0xC052, 7,
         {{"SESSION_HIGH", 0xAABBCCDD}, {"SESSION_LOW", 0x11223344}}},
    };
    // A single fatal failure skips only that row, and the remaining rows are still checked.
    CheckRows(rows);
}

TEST(RequestsOnTheWire, ChatOfTheGroupsGoesToTheWorldServer)
{
    // Pairs a chat type with the type of the world-server request that carries it.
    struct Group { uint32_t type; int request; };
    // Seven types, one bit each from 8 to 512. For each one the rows require no zone message (id
    // 0) and a single TCP request of the paired type, for example type 64 becomes request 34.
    const Group groups[] = {{8, 44}, {16, 38}, {32, 35}, {64, 34}, {128, 51}, {256, 66}, {512, 73}};
    std::vector<WireRow> rows;
    for (const Group& group : groups) {
        // Copied so that each stored lambda keeps its own type, since the lambdas run only after
        // the loop has finished.
        const uint32_t type = group.type;
        // PARAM1 is expected as type + 1, so type 8 gives 9. The decoded world values must hold
        // PARAM1 alone, meaning the 3 passed last must not appear among them. cls 7 is never read
        // because id is 0.
        rows.push_back({"group chat", [type](CMVL_Game& g) { g.SendChat(u"Guild news", 10, type, type + 1, 3); }, 0, 7,
                        {}, u"Guild news", group.request, {{"PARAM1", type + 1}}});
    }
    // The session is new, so only Prepare's state applies here.
    CheckRows(rows);
}

TEST(RequestsOnTheWire, SocialGuildAndClanRequests)
{
    // Modify friend is the one row that expects both a zone message (0xC022) and TCP request 36.
    // The mail and MOTD rows expect only a TCP request. Their cls values go unread because id is
    // 0. KEY 4 comes from Prepare. The offer-clan and clan-invite rows share 0xE008 and are
    // decoded by id alone, so the decoder must tell the two forms apart; the row names give their
    // payload sizes. Party member updates expects all ten MEMBER slots.
    const std::vector<WireRow> rows = {
        {"ignore chat", [](CMVL_Game& g) { g.RequestIgnoreChat(0x1111); }, 0xC01E, 7, {{"HASH", 0x1111}}},
        {"ignore list", [](CMVL_Game& g) { g.RequestIgnoreList(2, 0); }, 0xC01F, 7, {{"IDX", 2}}},
        {"modify friend", [](CMVL_Game& g) { g.RequestModifyFriend(0x2222); }, 0xC022, 7, {{"HASH", 0x2222}}, {}, 36,
         {{"HASH", 0x2222}}},
        {"friend list", [](CMVL_Game& g) { g.RequestFriendList(3, 0); }, 0xC023, 7, {{"IDX", 3}}},
        {"brother list", [](CMVL_Game& g) { g.RequestBrotherList(4, 0); }, 0xC012, 7, {{"IDX", 4}}},
        {"who", [](CMVL_Game& g) { g.RequestWho(5, 0); }, 0xC025, 7, {{"IDX", 5}}},
        {"GM list", [](CMVL_Game& g) { g.RequestGMList(6); }, 0xC02C, 7, {{"IDX", 6}}},
        {"party finder", [](CMVL_Game& g) { g.RequestPartyFinderList(7); }, 0xC02B, 7, {{"IDX", 7}}},
        {"char name", [](CMVL_Game& g) { g.RequestCharName(0x10000070); }, 0xC060, 3, {{"ID", 0x10000070}}},
        {"guild name", [](CMVL_Game& g) { g.RequestGuildName(0x71); }, 0xC05B, 7, {{"ID", 0x71}}},
        {"whois", [](CMVL_Game& g) { g.RequestWhois(0x10000072); }, 0xC06A, 7, {{"TARGET", 0x10000072}}},
        {"party list", [](CMVL_Game& g) { g.RequestPartyList(); }, 0xC011, 7, {}},
        {"party member updates", [](CMVL_Game& g) { g.RequestPartyMemberUpdates(); }, 0xC015, 5,
         {{"MEMBER0", kOwn}, {"MEMBER1", 0x10000031}, {"MEMBER2", 0x10000041}, {"MEMBER3", 0}, {"MEMBER4", 0},
          {"MEMBER5", 0}, {"MEMBER6", 0}, {"MEMBER7", 0}, {"MEMBER8", 0}, {"MEMBER9", 0}, {"COUNT", 3}}},
        {"offer party", [](CMVL_Game& g) { g.OfferJoinParty(); }, 0xE000, 7, {{"OWN", kOwn}, {"TARGET", kTarget}}},
        {"offer brotherhood", [](CMVL_Game& g) { g.OfferJoinBrotherhood(); }, 0xE004, 7,
         {{"OWN", kOwn}, {"TARGET", kTarget}}},
        {"offer clan (16 bytes)", [](CMVL_Game& g) { g.OfferJoinClan(); }, 0xE008, 7,
         {{"OWN", kOwn}, {"TARGET", kTarget}}},
        {"leave party", [](CMVL_Game& g) { g.RequestLeaveParty(); }, 0xE003, 7, {}},
        {"leave brotherhood", [](CMVL_Game& g) { g.RequestLeaveBrotherhood(); }, 0xE007, 7, {}},
        {"leave clan", [](CMVL_Game& g) { g.RequestLeaveClan(); }, 0xE00B, 7, {}},
        {"kick brother", [](CMVL_Game& g) { g.RequestKickBrother(0x10000073, 2); }, 0xE020, 7,
         {{"ID", 0x10000073}, {"TYPE", 2}}},
        {"clan invite (8 bytes)", [](CMVL_Game& g) { g.RequestClanInvite(1, 0x74); }, 0xE008, 7,
         {{"TYPE", 1}, {"DATA", 0x74}}},
        {"clan bar", [](CMVL_Game& g) { g.RequestClanBar(2, 0x75); }, 0xE01B, 7, {{"TYPE", 2}, {"DATA", 0x75}}},
        {"clan unban", [](CMVL_Game& g) { g.RequestClanUnban(3, 0x76); }, 0xE013, 7, {{"TYPE", 3}, {"DATA", 0x76}}},
        {"clan step down", [](CMVL_Game& g) { g.RequestClanStepDown(4, 0x77); }, 0xE019, 7,
         {{"TYPE", 4}, {"DATA", 0x77}}},
        {"clan set rank", [](CMVL_Game& g) { g.RequestClanSetRank(5, 6, 0x78); }, 0xE01A, 7,
         {{"TYPE", 5}, {"RANK", 6}, {"DATA", 0x78}}},
        {"clan member list", [](CMVL_Game& g) { g.RequestClanMemberList(8, 0); }, 0xC018, 7, {{"IDX", 8}}},
        {"clan ban list", [](CMVL_Game& g) { g.RequestClanBanList(9, 0); }, 0xC027, 7, {{"IDX", 9}}},
        {"clan officer list", [](CMVL_Game& g) { g.RequestClanOfficerList(10, 0); }, 0xC05C, 7, {{"IDX", 10}}},
        {"clan info", [](CMVL_Game& g) { g.RequestClanInfo(0x79); }, 0xC061, 7, {{"ID", 0x79}}},
        {"clan hall list", [](CMVL_Game& g) { g.RequestClanHallList(11, 0); }, 0xC06D, 7, {{"IDX", 11}}},
        {"hall member list", [](CMVL_Game& g) { g.RequestHallMemberList(0x7A, 12, 0); }, 0xC06C, 7,
         {{"ID", 0x7A}, {"IDX", 12}}},
        {"upgrade clan", [](CMVL_Game& g) { g.RequestUpgradeClan(1, 2, 0x7B); }, 0x7052, 7,
         {{"TYPE", 1}, {"LOC", 2}, {"ID", 0x7B}}},
        {"clan rating", [](CMVL_Game& g) { g.RequestClanRating(); }, 0xE049, 7, {}},
        {"war diary", [](CMVL_Game& g) { g.RequestWarDiary(); }, 0xC05E, 7, {}},
        {"PK list", [](CMVL_Game& g) { g.RequestPKList(); }, 0xC070, 7, {}},
        {"create guild", [](CMVL_Game& g) { g.RequestCreateGuild(u"Order", 5); }, 0xE027, 7, {}, u"Order"},
        {"guild list", [](CMVL_Game& g) { g.RequestGuildList(13, 0); }, 0xC06B, 7, {{"IDX", 13}}},
        {"guild member list", [](CMVL_Game& g) { g.RequestGuildMemberList(0x7C, 14, 0); }, 0xC05A, 7,
         {{"ID", 0x7C}, {"IDX", 14}}},
        {"guild officer list", [](CMVL_Game& g) { g.RequestGuildOfficerList(15, 0); }, 0xC06E, 7, {{"IDX", 15}}},
        {"guild info", [](CMVL_Game& g) { g.RequestGuildInfo(); }, 0xC06F, 7, {}},
        {"guild invite", [](CMVL_Game& g) { g.SendGuildInvite(1, 0x7D); }, 0xE042, 7, {{"TYPE", 1}, {"DATA", 0x7D}}},
        {"guild step down", [](CMVL_Game& g) { g.SendGuildStepDown(2, 0x7E); }, 0xE046, 7,
         {{"TYPE", 2}, {"DATA", 0x7E}}},
        {"guild set rank", [](CMVL_Game& g) { g.SendGuildSetRank(3, 4, 0x7F); }, 0xE047, 7,
         {{"TYPE", 3}, {"RANK", 4}, {"DATA", 0x7F}}},
        {"guild ally", [](CMVL_Game& g) { g.SendGuildAlly(5, 0x80); }, 0xE028, 7, {{"TYPE", 5}, {"DATA", 0x80}}},
        {"leave guild", [](CMVL_Game& g) { g.RequestLeaveGuild(); }, 0xE045, 7, {}},
        {"break allegiance", [](CMVL_Game& g) { g.RequestBreakAllegiance(); }, 0xE048, 7, {}},
        {"mail", [](CMVL_Game& g) { g.SendMail(0x3333, u"See you", 7); }, 0, 7, {}, u"See you", 39,
         {{"HASH", 0x3333}}},
        {"mail request", [](CMVL_Game& g) { g.RequestMail(); }, 0, 7, {}, {}, 42},
        {"MOTD list", [](CMVL_Game& g) { g.RequestMOTDList(); }, 0, 7, {}, {}, 41},
        {"MOTD version", [](CMVL_Game& g) { g.RequestMOTDVersion(); }, 0, 3, {}, {}, 63, {{"KEY", 4}}},
        {"MOTD line", [](CMVL_Game& g) { g.RequestMOTDLine(2); }, 0, 3, {}, {}, 64, {{"KEY", 4}, {"IDX", 2}}},
    };
    // A fatal failure skips only that row, and the remaining rows are still checked.
    CheckRows(rows);
}

TEST(RequestsOnTheWire, GameMasterRequests)
{
    // Negative arguments are expected as their 32-bit two's-complement words, so -50 is
    // 0xFFFFFFCE. DelInv depends on its type. Type 0 sends DATA whole. Type 1 sends the byte at
    // bits 0–7 of 0xA1B2C3D4 (0xD4) as DATA_LOW and the byte at bits 16–23 (0xB2) as DATA_HIGH.
    // Type 2 sends nothing. SendAdminGenData sends under the id the caller passes, so its row
    // names the form to decode.
    const std::vector<WireRow> rows = {
        {"purge", [](CMVL_Game& g) { g.SendAdminPurge(); }, 0x8A00, 7, {}},
        {"kill", [](CMVL_Game& g) { g.SendAdminKill(); }, 0x8A01, 7, {}},
        {"item", [](CMVL_Game& g) { g.SendAdminItem(0x601, 7, 0x55, 3, 1); }, 0x8A02, 7,
         {{"ID", 0x601}, {"QTTY", 7}, {"CALLER", 0x55}, {"LOC", 3}, {"FLAG", 1}}},
        {"xp", [](CMVL_Game& g) { g.SendAdminXp(-50, 0x56, 2); }, 0x8A03, 7,
         {{"VAL", static_cast<uint32_t>(-50)}, {"CALLER", 0x56}, {"TYPE", 2}}},
        {"clan", [](CMVL_Game& g) { g.SendAdminClan(7, 3); }, 0x8A04, 7, {{"ID", 7}, {"RANK", 3}}},
        {"spawn", [](CMVL_Game& g) { g.SendAdminSpawn(0x602, {1.0f, 2.0f, 3.0f}, 0x57, 1, 4); }, 0x8A05, 7,
         {{"ID", 0x602}, {"X", Bits(1.0f)}, {"Y", Bits(2.0f)}, {"Z", Bits(3.0f)}, {"CALLER", 0x57}, {"TAG", 1},
          {"COUNT", 4}}},
        {"NPC command", [](CMVL_Game& g) { g.SendAdminNPCCommand(2, 0x58, 0x59); }, 0x8A06, 7,
         {{"TYPE", 2}, {"PARAM1", 0x58}, {"PARAM2", 0x59}}},
        {"find", [](CMVL_Game& g) { g.SendAdminFind(0x603, 1); }, 0x8A07, 7, {{"ID", 0x603}, {"TYPE", 1}}},
        {"goto", [](CMVL_Game& g) { g.SendAdminGoto(0x604, 2); }, 0x8A08, 7, {{"ID", 0x604}, {"TYPE", 2}}},
        {"kick", [](CMVL_Game& g) { g.SendAdminKick(0x605, 30, 3); }, 0x8A09, 7,
         {{"ID", 0x605}, {"TIME", 30}, {"TYPE", 3}}},
        {"bring", [](CMVL_Game& g) { g.SendAdminBring(0x606, 4); }, 0x8A0A, 7, {{"ID", 0x606}, {"TYPE", 4}}},
        {"visible", [](CMVL_Game& g) { g.SendAdminVisible(1); }, 0x8A0B, 7, {{"FLAG", 1}}},
        {"goto nominate", [](CMVL_Game& g) { g.SendAdminGotoNominate(0x607, 5, 1); }, 0x8A0C, 7,
         {{"ID", 0x607}, {"TYPE", 5}, {"NOMINATE", 1}}},
        {"spawn stat", [](CMVL_Game& g) { g.SendAdminSpawnStat(0x608, 6, 0x5A, 0x5B, 0x5C); }, 0x8A0D, 7,
         {{"ID", 0x608}, {"STAT", 6}, {"CALLER1", 0x5A}, {"CALLER2", 0x5B}, {"CALLER3", 0x5C}}},
        {"object stat", [](CMVL_Game& g) { g.SendAdminObjStat(0x609, 7); }, 0x8A0E, 7, {{"ID", 0x609}, {"STAT", 7}}},
        {"GM stat", [](CMVL_Game& g) { g.SendAdminGMStat(0x60A, 8, 9); }, 0x8A11, 7,
         {{"ID", 0x60A}, {"TYPE", 8}, {"STAT", 9}}},
        {"teleport", [](CMVL_Game& g) { g.SendAdminTeleport({4.0f, 5.0f, 6.0f}); }, 0x8A12, 7,
         {{"X", Bits(4.0f)}, {"Y", Bits(5.0f)}, {"Z", Bits(6.0f)}}},
        {"combat flag", [](CMVL_Game& g) { g.SendAdminCombatFlag(1); }, 0x8A13, 7, {{"FLAG", 1}}},
        {"get flags", [](CMVL_Game& g) { g.SendAdminGetFlags(); }, 0x8A14, 7, {}},
        {"get spawn points", [](CMVL_Game& g) { g.SendAdminGetSpawnPoints({7.0f, 8.0f, 9.0f}); }, 0x8A15, 7,
         {{"X", Bits(7.0f)}, {"Y", Bits(8.0f)}, {"Z", Bits(9.0f)}}},
        {"spawn detail", [](CMVL_Game& g) { g.SendAdminSpawnDetail(0x60B); }, 0x8A17, 7, {{"ID", 0x60B}}},
        {"server spawn info", [](CMVL_Game& g) { g.SendAdminServerSpawnInfo(); }, 0x8A19, 7, {}},
        {"clone", [](CMVL_Game& g) { g.SendAdminClone(0x60C, {1.25f, 2.5f, 3.75f}); }, 0x8A1A, 7,
         {{"ID", 0x60C}, {"X", Bits(1.25f)}, {"Y", Bits(2.5f)}, {"Z", Bits(3.75f)}}},
        {"remove", [](CMVL_Game& g) { g.SendAdminRemove(); }, 0x8A1C, 7, {}},
        {"set HP", [](CMVL_Game& g) { g.SendAdminSetHp(0x60D, 0x5D, -20, 1, 0); }, 0x8A1D, 7,
         {{"ID", 0x60D}, {"CALLER", 0x5D}, {"VAL", static_cast<uint32_t>(-20)}, {"PERC", 1}, {"ABS", 0}}},
        {"set CP", [](CMVL_Game& g) { g.SendAdminSetCp(0x60E, 0x5E, 40, 0, 1); }, 0x8A1E, 7,
         {{"ID", 0x60E}, {"CALLER", 0x5E}, {"VAL", 40}, {"PERC", 0}, {"ABS", 1}}},
        {"check inventory", [](CMVL_Game& g) { g.SendAdminCheckInv(0x60F, 2, 9); }, 0x8A1F, 7,
         {{"ID", 0x60F}, {"MIN", 2}, {"MAX", 9}}},
        {"delete inventory, type 0", [](CMVL_Game& g) { g.SendAdminDelInv(0x610, 0, 0xA1B2C3D4); }, 0x8A20, 7,
         {{"ID", 0x610}, {"DATA", 0xA1B2C3D4}, {"TYPE", 0}}},
        {"delete inventory, type 1", [](CMVL_Game& g) { g.SendAdminDelInv(0x611, 1, 0xA1B2C3D4); }, 0x8A20, 7,
         {{"ID", 0x611}, {"TYPE", 1}, {"DATA_LOW", 0xD4}, {"DATA_HIGH", 0xB2}}},
        {"delete inventory, type 2 sends nothing", [](CMVL_Game& g) { g.SendAdminDelInv(0x612, 2, 0xA1B2C3D4); }, 0,
         7, {}},
        {"res", [](CMVL_Game& g) { g.SendAdminRes(0x612, 1); }, 0x8A21, 7, {{"ID", 0x612}, {"TYPE", 1}}},
        {"scene", [](CMVL_Game& g) { g.SendAdminScene(0x613, 0x14); }, 0x8A27, 7, {{"ID", 0x613}, {"SCENE", 0x14}}},
        {"tap", [](CMVL_Game& g) { g.SendAdminTap(2, 3); }, 0x8A29, 7, {{"TYPE", 2}, {"ID", 3}}},
        {"mute", [](CMVL_Game& g) { g.SendAdminMute(0x614, 100, 0x5F, 1); }, 0x8A2A, 7,
         {{"ID", 0x614}, {"RADIUS", 100}, {"CALLER", 0x5F}, {"FLAG", 1}}},
        {"find player", [](CMVL_Game& g) { g.SendAdminFindPlayer(0x615); }, 0x8A2B, 7, {{"ID", 0x615}}},
        {"find NPC", [](CMVL_Game& g) { g.SendAdminFindNPC(0x616, 3); }, 0x8A2C, 7, {{"ID", 0x616}, {"TYPE", 3}}},
        {"scene party", [](CMVL_Game& g) { g.SendAdminSceneParty(0x617, 0x15, 2, 1); }, 0x8A30, 7,
         {{"ID", 0x617}, {"SCENE", 0x15}, {"TYPE", 2}, {"TEAM", 1}}},
        {"group scene", [](CMVL_Game& g) { g.SendAdminGroupScene(0x16, 200, 0xF0); }, 0x8A31, 7,
         {{"SCENE", 0x16}, {"RADIUS", 200}, {"FLAGS", 0xF0}}},
        {"general data as 0x8A50", [](CMVL_Game& g) { g.SendAdminGenData(0x8A50, 1, 2, 3); }, 0x8A50, 7,
         {{"P1", 1}, {"P2", 2}, {"P3", 3}}, {}, -1, {}, "ADMIN_GEN_DATA"},
        {"clan list", [](CMVL_Game& g) { g.SendAdminClanList(0x18, 2); }, 0xC059, 7, {{"ID", 0x18}, {"IDX", 2}}},
        {"war list", [](CMVL_Game& g) { g.SendAdminWarList(0x19); }, 0xC05F, 7, {{"ID", 0x19}}},
    };
    // A fatal failure skips only that row, and the remaining rows are still checked.
    CheckRows(rows);
}

namespace {

// Sent as MERCHANT in the shop rows. The test comment gives its decimal form for the log lines.
constexpr uint32_t kMerchant = 0x30000500;
// At this merchant id the rows expect different behavior. Appraise and identify send no message
// but still log a line. Sell sends 0x6023 with VALUE, and buy sends 0x6022 with only ENTRY.
constexpr uint32_t kSpecialVendor = 0xFEEDFACE;

// A shop list of three entries with entry 1 (id 0x9001) selected.
MVL_ShopList Shop(uint32_t merchant, uint32_t kind)
{
    MVL_ShopList list;
    list.merchantId = merchant;
    list.kind = kind;
    // Expected as LOC 7 in the clan upgrade row.
    list.third = 7;
    list.entries[0] = 0x9000;
    list.entries[1] = 0x9001;
    list.entries[2] = 0x9002;
    // The rows treat a selection index of count or above as out of range, so selected = 3 buys
    // nothing.
    list.count = 3;
    // Index 1 is entry 0x9001, the ENTRY every buy row expects.
    list.selected = 1;
    return list;
}

std::function<void(CMVL_Game&)> AtShop(uint32_t merchant, uint32_t kind, int32_t (CMVL_Game::*op)())
{
    // Captures merchant, kind and the member pointer by value, so the call still works after
    // AtShop returns. It installs a fresh list each time, so no row inherits a selection left by
    // an earlier one.
    return [=](CMVL_Game& g) {
        g.m_merchantList = Shop(merchant, kind);
        (g.*op)();
    };
}

} // namespace

TEST(RequestsOnTheWire, MerchantAndTradeRequests)
{
    using G = CMVL_Game;
    // Each request with the lines it writes to the console while send logging is on (the console turns the
    // line feed into a blank). Merchant 0x30000500 is 805307648, the special vendor 4277009102, entries
    // 0x9001 and 0x9002 are 36865 and 36866.
    struct LoggedRow {
        // Checked exactly like the rows of the other tests, on the shared session.
        WireRow wire;
        // The exact console lines the call must write. An empty list means the call writes
        // nothing.
        std::vector<std::string> log;
    };
    // Shared by the buy rows for kinds 0 to 4, which differ only in message id and log label.
    const Fields buy = {{"MERCHANT", kMerchant}, {"ENTRY", 0x9001}};
    // Order matters here. "end trade again" relies on the row before it having cleared the
    // partner, and expects no message. Kind 5 and an out-of-range selection send nothing and log
    // nothing. SelectMerchantRow(3, 2) is expected to buy entry 0x9002 at once. The clan upgrade
    // row expects TYPE from the list's kind, LOC from its third field and ID from the selected
    // entry.
    const std::vector<LoggedRow> rows = {
        {{"end trade", [](G& g) { g.m_items.trade.emplace().partner = kPartner; g.SendEndTrade(); }, 0x700C, 7,
          {{"OWN", kOwn}, {"PARTNER", kPartner}}},
         {}},
        {{"end trade again: the partner is forgotten", [](G& g) { g.SendEndTrade(); }, 0, 0, {}}, {}},
        {{"appraise", AtShop(kMerchant, 0, &G::SendAppraise), 0x7023, 7, {{"MERCHANT", kMerchant}}},
         {"CLIENT:: Sent appraise, MERCHANT_ID=805307648 "}},
        {{"appraise at the special vendor", AtShop(kSpecialVendor, 0, &G::SendAppraise), 0, 0, {}},
         {"CLIENT:: Sent appraise, MERCHANT_ID=4277009102 "}},
        {{"identify", AtShop(kMerchant, 0, &G::SendIdentify), 0x7024, 7, {{"MERCHANT", kMerchant}}},
         {"CLIENT:: Sent identify, MERCHANT_ID=805307648 "}},
        {{"identify at the special vendor", AtShop(kSpecialVendor, 0, &G::SendIdentify), 0, 0, {}},
         {"CLIENT:: Sent identify, MERCHANT_ID=4277009102 "}},
        {{"sell", AtShop(kMerchant, 0, &G::SendSell), 0x7022, 7, {{"MERCHANT", kMerchant}}},
         {"CLIENT:: Sent sell, MERCHANT_ID=805307648 "}},
        {{"sell at the special vendor",
          [](G& g) { g.m_ownSellValue = 777; AtShop(kSpecialVendor, 0, &G::SendSell)(g); }, 0x6023, 7,
          {{"VALUE", 777}}},
         {"CLIENT:: Sent sell, MERCHANT_ID=4277009102 "}},
        {{"buy item", AtShop(kMerchant, 0, &G::BuySelected), 0x7021, 7, buy},
         {"CLIENT:: Sent buy, ITEM=36865 MERCHANT_ID=805307648 "}},
        {{"buy skill", AtShop(kMerchant, 1, &G::BuySelected), 0x7027, 7, buy},
         {"CLIENT:: Sent buy, SKILL=36865 MERCHANT_ID=805307648 "}},
        {{"buy power", AtShop(kMerchant, 2, &G::BuySelected), 0x7025, 7, buy},
         {"CLIENT:: Sent buy, POWER=36865 MERCHANT_ID=805307648 "}},
        {{"buy stance", AtShop(kMerchant, 3, &G::BuySelected), 0x7026, 7, buy},
         {"CLIENT:: Sent buy, STANCE=36865 MERCHANT_ID=805307648 "}},
        {{"buy hero item", AtShop(kMerchant, 4, &G::BuySelected), 0x704F, 7, buy},
         {"CLIENT:: Sent buy, HEROITEM=36865 MERCHANT_ID=805307648 "}},
        {{"kind 5 buys nothing", AtShop(kMerchant, 5, &G::BuySelected), 0, 0, {}}, {}},
        {{"buy at the special vendor", AtShop(kSpecialVendor, 3, &G::BuySelected), 0x6022, 7, {{"ENTRY", 0x9001}}},
         {}},
        {{"merchant row 3 with flag 2 bought at once",
          [](G& g) { g.m_merchantList = Shop(kMerchant, 0); g.SelectMerchantRow(3, 2); }, 0x7021, 7,
          {{"MERCHANT", kMerchant}, {"ENTRY", 0x9002}}},
         {"CLIENT:: Sent buy, ITEM=36866 MERCHANT_ID=805307648 "}},
        {{"a selection past the count buys nothing",
          [](G& g) { g.m_merchantList = Shop(kMerchant, 0); g.m_merchantList->selected = 3; g.BuySelected(); }, 0, 0,
          {}},
         {}},
        {{"clan upgrade", [](G& g) { g.m_clanUpgradeList = Shop(kMerchant, 2); g.BuyClanUpgrade(); }, 0x7052, 7,
          {{"TYPE", 2}, {"LOC", 7}, {"ID", 0x9001}}},
         {"CLIENT:: Sending request upgrade clan, ID=36865 TYPE=2 LOC=7 "}},
    };
    GameSession s;
    ASSERT_TRUE(s.EnterZone());
    Prepare(s);
    // Turns on the console lines that the log column expects.
    s.game->SetSendLogLevel(1);
    // The result is thrown away, so lines written while entering the zone are not counted against
    // the first row. The check below depends on each call returning only the lines written since
    // the previous call.
    s.ConsoleLines();
    for (const LoggedRow& row : rows) {
        // Even when a fatal check stops the row's wire checks, the log is still compared on the
        // next line.
        CheckRow(s, row.wire);
        EXPECT_EQ(s.ConsoleLines(), row.log) << row.wire.what;
    }
}
