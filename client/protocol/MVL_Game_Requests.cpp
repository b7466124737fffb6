/*
 * Builds and sends the client's requests to the server. Each Request or Send method writes its
 * fields in wire order with a ByteWriter, often from the request helpers, and passes them to
 * SendRequest with a message id and a delivery class; the result is the send's result, or 0 where
 * the method sends nothing. TraceSent logs only while m_sendLogLevel is nonzero. Many requests
 * fall back to SelectedTarget when given 0, and a few need the in-world side (m_world) and return
 * 0 without it. Entity data requests are limited to one per record every 3 seconds and jump
 * updates to one a second.
 */
#include "client/app/MVL_Game.h"
#include "client/protocol/RequestPayloads.h"
#include "client/app/PortCall.h"

#include "platform/core/Clock.h"
#include "platform/core/DebugOutput.h"

#include <cmath>

using plat::ByteWriter;

namespace {

constexpr uint32_t kEntityRequestGapMs = 3000;
constexpr uint32_t kJumpGapMs = 1000;
constexpr float kTwoPi = 6.2831855f;
// Heading times this value gives the direction byte: pi gives 90, and a heading below 2pi stays
// below 180.
constexpr float kDirectionSteps = 28.64789f;      // 2-degree steps per radian
// The chat text field is always this many UTF-16 units, zero padded.
constexpr uint32_t kMaxChatChars = 80;
// Bound on the index into m_chatTabMasks.
constexpr uint32_t kChatTabs = 6;

// The heading brought into [0, 2pi) whatever its size: a single step of 2pi can leave a value the byte
// conversion cannot hold.
float WrapHeading(float heading)
{
    // NaN or infinity gives heading 0.
    if (!std::isfinite(heading))
        return 0.0f;
    // fmod keeps the sign, so a negative heading is shifted up: -1.0 becomes about 5.283.
    heading = std::fmod(heading, kTwoPi);
    if (heading < 0.0f)
        heading += kTwoPi;
    // A tiny negative heading plus 2pi can round to exactly 2pi; that case gives 0.
    return heading < kTwoPi ? heading : 0.0f;
}

// Maps jump input bits to the wire byte: bits 1 and 2 both set add 4 and bit 1 alone adds 2 to a
// base of 1, or 0 when bit 4 is set; with bit 1 clear the result is 1. Flags 3 give 5, 7 give 4, 1
// give 3, 5 give 2, 0 and 4 give 1.
uint8_t JumpFlags(uint8_t flags)
{
    uint8_t out = (flags & 4) ? 0 : 1;
    if ((flags & 3) == 3)
        out += 4;
    else if (flags & 1)
        out += 2;
    else
        out = 1;
    return out;
}

} // namespace

// m_outgoing points into the writer only for the send and is cleared after, so it never keeps a
// pointer to bytes that go away when the writer does.
int32_t CMVL_Game::SendRequest(uint16_t id, const ByteWriter& payload, uint8_t deliveryClass)
{
    m_outgoing.id = id;
    // The payload length is sent as 16 bits.
    m_outgoing.length = static_cast<uint16_t>(payload.Size());
    m_outgoing.data = const_cast<uint8_t*>(payload.Data().data());
    const int32_t result = SendToNetwork(m_outgoing, deliveryClass);
    m_outgoing.data = nullptr;
    return result;
}

// Forwards printf-style arguments to PrintV, and only while send logging is on.
void CMVL_Game::TraceSent(const char* format, ...)
{
    if (m_sendLogLevel == 0)
        return;
    va_list args;
    va_start(args, format);
    PrintV(format, args);
    va_end(args);
}

// Without a record there is no rate limit; with one, a request within 3 seconds of the last is
// skipped, and the return value is then the tick count, not a send result.
int32_t CMVL_Game::RequestEntityData(uint32_t id, uint8_t kind, MVL_EntityRecord* record)
{
    const uint32_t now = plat::GetTickCount();
    if (record) {
        // The unsigned difference keeps the gap right across the wrap of the tick count.
        if (record->lastRequestTick != 0 && now - record->lastRequestTick < kEntityRequestGapMs)
            return static_cast<int32_t>(now);
        record->lastRequestTick = now;
    }
    TraceSent("CLIENT:: Sent request for unknown, ID=%u\n", id);
    return SendRequest(0xC005, request::WordAndByte(id, kind), DELIVERY_QUICK);
}

int32_t CMVL_Game::RequestTarget(uint32_t target)
{
    TraceSent("CLIENT:: Sent request to target entity, ID=%u\n", target);
    return SendRequest(0x1000, request::Words({0, OwnId(), target}), DELIVERY_GUARANTEED);
}

// With id 0 a pending evaluation pick is activated as an item if no evaluation is running;
// otherwise the selected target is used, and with none nothing is sent.
int32_t CMVL_Game::RequestUseEntity(uint32_t id)
{
    if (id == 0) {
        if (m_evaluationPick.item != 0 && !m_evaluating)
            return RequestActivateItem(m_evaluationPick.item, 0, m_evaluationPick.loc);
        id = SelectedTarget();
        if (id == 0)
            return 0;
    }
    TraceSent("CLIENT:: Sent request to use entity, ID=%u\n", id);
    return SendRequest(0x1004, request::Words({0, OwnId(), id}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestUseObject(uint32_t objectId, uint32_t label)
{
    TraceSent("CLIENT:: Sent request to use object, ID=%u LABEL=%u\n", objectId, label);
    return SendRequest(0xB000, request::Words({label, OwnId(), objectId}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestTalk()
{
    const uint32_t target = SelectedTarget();
    const MVL_EntityRecord* record = target ? m_data.FindEntity(target) : nullptr;
    // Talking needs a known entity with a nonzero label.
    if (!record || record->label == 0)
        return 0;
    TraceSent("CLIENT:: Sent request to talk, TARGET=%u LABEL=%u\n", target, record->label);
    ByteWriter w = request::Writer();
    w.U32(record->label);
    w.U32(OwnId());
    w.U32(target);
    w.U16(0);
    w.Zeros(2);
    return SendRequest(0xB002, w, DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendDialogResponse(uint32_t response)
{
    // Responses without 0xF in the top nibble of the low 16 bits go to the current dialogue as
    // label, own id, target and the response in 16 bits.
    if ((response & 0xF000) != 0xF000) {
        const uint32_t entity = SelectedTarget();
        const uint32_t label = m_data.m_own.dialogueLabel;
        TraceSent("CLIENT:: Sent response message, RESPONSE=%u ENTITY=%u LABEL=%u\n", response, entity, label);
        ByteWriter w = request::Writer();
        w.U32(label);
        w.U32(OwnId());
        w.U32(entity);
        w.U16(static_cast<uint16_t>(response));
        w.Zeros(2);
        return SendRequest(0xB002, w, DELIVERY_GUARANTEED_LOW);
    }
    // Only 0xF001 to 0xF004 answer an offer; the other responses of this range name nothing to send.
    if (response < 0xF001 || response > 0xF004)
        return 0;
    // Without an offer partner, text 1040 is shown and nothing is sent.
    if (m_offerPartner == 0) {
        AddSystemText(1040);
        return 0;
    }
    const uint32_t partner = m_offerPartner;
    ByteWriter w = request::Writer();
    uint16_t id = 0;
    // Trade replies carry own id then partner; party replies carry partner then own id and eight
    // zero bytes.
    if (response == 0xF001 || response == 0xF002) {
        const bool accept = response == 0xF001;
        TraceSent(accept ? "CLIENT:: Sent TRADE ACCEPT, CHAR=%u\n" : "CLIENT:: Sent TRADE CANCEL, CHAR=%u\n", partner);
        w.U32(OwnId());
        w.U32(partner);
        id = accept ? 0x7008 : 0x7009;
    } else {
        const bool agree = response == 0xF003;
        TraceSent(agree ? "CLIENT:: Sent PARTY AGREE, CHAR=%u\n" : "CLIENT:: Sent PARTY REJECT, CHAR=%u\n", partner);
        w.U32(partner);
        w.U32(OwnId());
        w.Zeros(8);
        id = agree ? 0xE001 : 0xE002;
    }
    const int32_t result = SendRequest(id, w, DELIVERY_GUARANTEED_LOW);
    // The partner is cleared after any send, so a second answer to the same offer gets text 1040.
    m_offerPartner = 0;
    return result;
}

int32_t CMVL_Game::RequestAttack(uint8_t attack)
{
    // A selected target of 0 is sent as it is.
    const uint32_t target = SelectedTarget();
    TraceSent("CLIENT:: Sent request to attack target, ID=%u\n", target);
    ByteWriter w = request::Writer();
    w.U8(attack);
    w.Zeros(3);
    w.U32(OwnId());
    w.U32(target);
    return SendRequest(0x5000, w, DELIVERY_GUARANTEED);
}

int32_t CMVL_Game::SendAttackMode(uint8_t mode)
{
    TraceSent("CLIENT:: Sent request to set attack mode, MODE=%u\n", mode);
    return SendRequest(0x5001, request::Byte(mode), DELIVERY_GUARANTEED);
}

int32_t CMVL_Game::RequestStanceChange(uint16_t stance, uint32_t weapon, uint8_t loc)
{
    TraceSent("CLIENT:: Sent request to change stance, STANCE=%u WEAPON=%u LOC=%u\n", stance, weapon, loc);
    ByteWriter w = request::Writer();
    // Stance and weapon changes carry the server time, unlike power activation, which carries the
    // local tick count.
    w.U32(m_data.GetServerTime());
    w.U32(OwnId());
    w.U32(weapon);
    w.U16(stance);
    w.Zeros(2);
    w.U8(loc);
    w.Zeros(3);
    return SendRequest(0x5003, w, DELIVERY_GUARANTEED);
}

int32_t CMVL_Game::RequestWeaponChange(uint32_t weapon, uint8_t loc)
{
    TraceSent("CLIENT:: Sent request to change weapon, WEAPON=%u LOC=%u\n", weapon, loc);
    ByteWriter w = request::Writer();
    w.U32(m_data.GetServerTime());
    w.U32(OwnId());
    w.U32(weapon);
    w.U8(loc);
    w.Zeros(3);
    return SendRequest(0x5004, w, DELIVERY_GUARANTEED);
}

int32_t CMVL_Game::RequestActivatePower(uint32_t power, uint32_t target, const MVL_Vec3& position, uint8_t first,
                                        uint8_t second)
{
    // The activation ends the in-world side's action state: without that side there is nothing to activate.
    if (!m_world)
        return 0;
    TraceSent("CLIENT:: Sent request to activate power, POWER=%u TARGET=%u OR POS=(%5.2f, %5.2f, %5.2f)\n", power,
              target, position.x, position.y, position.z);
    ByteWriter w = request::Writer();
    w.U32(plat::GetTickCount());
    w.U32(power);
    w.U32(target);
    w.F32(position.x);
    w.F32(position.y);
    w.F32(position.z);
    w.U8(first);
    w.U8(second);
    w.Zeros(2);
    const int32_t result = SendRequest(0x5005, w, DELIVERY_GUARANTEED);
    // After the request goes out, the action flags are cleared and any follow is stopped.
    m_world->ClearActionFlags();
    if (m_world->IsFollowing())
        m_world->StopFollowing(2096);
    return result;
}

int32_t CMVL_Game::RequestNextStance()
{
    TraceSent("CLIENT:: Sent request for next stance\n");
    return SendRequest(0x5006, request::Writer(), DELIVERY_GUARANTEED);
}

int32_t CMVL_Game::RequestStopAttack()
{
    TraceSent("CLIENT:: Sending stop attack\n");
    return SendRequest(0x5009, request::Writer(), DELIVERY_GUARANTEED);
}

int32_t CMVL_Game::SendDuelChallenge(uint8_t challenge)
{
    const uint32_t target = SelectedTarget();
    // With no target, system string 1105 is shown and nothing is sent.
    if (target == 0) {
        CallPort(m_world, &CMVL_WorldPort::ShowSystemString, 1105u, kSystemColour);
        return 0;
    }
    TraceSent("CLIENT:: Sent duel challenge, TARGET=%u\n", target);
    ByteWriter w = request::Writer();
    w.U32(OwnId());
    w.U32(target);
    w.U32(challenge);
    w.Zeros(4);
    return SendRequest(0x500A, w, DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendTeamChallenge(uint32_t type)
{
    const uint32_t target = SelectedTarget();
    if (target == 0) {
        CallPort(m_world, &CMVL_WorldPort::ShowSystemString, 1105u, kSystemColour);
        return 0;
    }
    TraceSent("CLIENT:: Sent team challenge, TARGET=%u TYPE=%u\n", target, type);
    ByteWriter w = request::Writer();
    w.U32(OwnId());
    w.U32(target);
    w.U32(type);
    w.Zeros(4);
    return SendRequest(0x502F, w, DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestAssist()
{
    TraceSent("CLIENT:: Sent request to assist\n");
    return SendRequest(0x5028, request::Writer(), DELIVERY_GUARANTEED);
}

int32_t CMVL_Game::RequestActivateChainPower(uint32_t target, uint32_t id)
{
    if (target == 0)
        target = SelectedTarget() ? SelectedTarget() : OwnId();
    TraceSent("CLIENT:: Sending request to activate chain power, TARGET=%u ID=%u\n", target, id);
    return SendRequest(0x502B, request::Words({target, id}), DELIVERY_GUARANTEED);
}

int32_t CMVL_Game::RequestChainPowerSlot(uint32_t slot, uint32_t power)
{
    TraceSent("CLIENT:: Sending request to click chain power slot, SLOT=%u POWER=%u\n", slot, power);
    return SendRequest(0x502C, request::Words({slot, power}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestChainPowers()
{
    TraceSent("CLIENT:: Sending request for chain powers");
    return SendRequest(0xC05D, request::Writer(), DELIVERY_GUARANTEED);
}

int32_t CMVL_Game::RequestMyPCData()
{
    // The request carries the chat tab the in-world side shows.
    if (!m_world)
        return 0;
    TraceSent("CLIENT:: Sent request for my PC data\n");
    const uint32_t tab = m_world->GetSelectedChatTab();
    // A tab past the last sends a chat mask of 0.
    return SendRequest(0xC008, request::Words({OwnId(), tab < kChatTabs ? m_data.m_chatTabMasks[tab] : 0, m_data.m_filterMasks[0], m_data.m_filterMasks[1]}), DELIVERY_GUARANTEED);
}

int32_t CMVL_Game::RequestCharAttributes()
{
    TraceSent("CLIENT:: Sent request for my char attributes\n");
    return SendRequest(0xC009, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendJumpUpdate(uint8_t flags)
{
    const uint32_t now = plat::GetTickCount();
    // The optional is empty until the first jump, so the first jump is never held back; later ones
    // wait a second.
    if (m_lastJumpTick && now - *m_lastJumpTick < kJumpGapMs)
        return 0;
    MVL_Vec3 position;
    float heading = 0.0f;
    // Nothing is sent and the throttle does not restart when the own model's pose is not
    // available.
    if (!m_world || !m_world->GetOwnModelPose(position, heading))
        return 0;
    heading = WrapHeading(heading);
    const uint8_t jumpFlags = JumpFlags(flags);
    m_lastJumpTick = now;
    ByteWriter w = request::Writer();
    w.U32(OwnId());
    w.U32(m_data.GetServerTime());
    w.F32(position.x);
    w.F32(position.y);
    w.F32(position.z);
    // A heading of pi/2 gives byte 45.
    w.U8(static_cast<uint8_t>(heading * kDirectionSteps));
    w.U8(m_data.m_own.movementMode);
    w.U8(jumpFlags);
    w.Zeros(1);
    const int32_t result = SendRequest(0xC00A, w, DELIVERY_QUICK);
    // Only log level 2 traces each jump.
    if (m_sendLogLevel == 2)
        TraceSent("CLIENT:: Sent jump TYPE=%u POS=(%5.2f, %5.2f, %5.2f) DIR=%5.2f\n", jumpFlags, position.x,
                  position.y, position.z, heading);
    return result;
}

int32_t CMVL_Game::RequestSkillList(uint16_t index)
{
    TraceSent("CLIENT:: Sent request for skill list, INDEX=%u\n", index);
    return SendRequest(0xC00B, request::Half(index), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestPowerList(uint16_t index)
{
    TraceSent("CLIENT:: Sent request for power list, INDEX=%u\n", index);
    return SendRequest(0xC00C, request::Half(index), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestStanceList(uint16_t index)
{
    TraceSent("CLIENT:: Sent request for stance list, INDEX=%u\n", index);
    return SendRequest(0xC00D, request::Half(index), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestTargetData(uint32_t id)
{
    if (id == 0)
        id = SelectedTarget();
    if (id == 0)
        return 0;
    TraceSent("CLIENT:: Sent request for target data, ID=%u\n", id);
    return SendRequest(0xC00E, request::Words({id}), DELIVERY_QUICK_LOW);
}

int32_t CMVL_Game::SendMoveMode(uint8_t mode)
{
    TraceSent("CLIENT:: Sent new movement speed, MODE=%u\n", mode);
    return SendRequest(0x4004, request::Byte(mode), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestLeaveScene()
{
    TraceSent("CLIENT:: Sent request leave scene\n");
    return SendRequest(0x4023, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestRespawn()
{
    TraceSent("CLIENT:: Sent request to respawn\n");
    return SendRequest(0x2017, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestRaiseAttribute(int32_t attribute)
{
    static constexpr uint16_t kIds[] = {0x2018, 0x201C, 0x2019, 0x201B, 0x201A};
    // Attributes 1 to 5 map to their ids in the table's order: attribute 2 sends 0x201C.
    if (attribute < 1 || attribute > 5) {
        plat::OutputDebugStringA("Invalid attribute ID\n");
        return 0;
    }
    TraceSent("CLIENT:: Sent request to +1 an attribute\n");
    return SendRequest(kIds[attribute - 1], request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendTemplateFlag(uint8_t flag)
{
    TraceSent("CLIENT:: Sent request to set template, FLAG=%u\n", flag);
    return SendRequest(0x2020, request::Byte(flag), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestStash(int32_t group)
{
    TraceSent("CLIENT:: Sent request for stash, GROUP=%d\n", group);
    return SendRequest(0x6003, request::Byte(static_cast<uint8_t>(group)), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendInventoryOpen(uint8_t flag, int32_t group, uint8_t getAll)
{
    TraceSent("CLIENT:: Sent open/close inventory, FLAG=%u GROUP=%d GETALL=%u\n", flag, group, getAll);
    ByteWriter w = request::Writer();
    w.U8(flag);
    // Sent one above the given group: group 0 goes as 1.
    w.U8(static_cast<uint8_t>(group + 1));
    w.U8(getAll);
    return SendRequest(0x6004, w, DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestSidePockets()
{
    TraceSent("CLIENT:: Sent request for side pockets\n");
    return SendRequest(0x6012, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestExitTutorial()
{
    TraceSent("CLIENT:: Sent request to exit tutorial\n");
    return SendRequest(0x6024, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestActivateItem(uint32_t item, uint32_t target, uint8_t loc)
{
    TraceSent("CLIENT:: Sent request to activate item, ITEM=%u LOC=%u TARGET=%u\n", item, loc, target);
    ByteWriter w = request::Writer();
    w.U32(item);
    w.U32(target);
    w.U8(loc);
    w.Zeros(3);
    return SendRequest(0x7002, w, DELIVERY_GUARANTEED);
}

int32_t CMVL_Game::RequestTrade()
{
    const uint32_t target = SelectedTarget();
    if (target == 0)
        return 0;
    TraceSent("CLIENT:: Sent trade request, TARGET=%u\n", target);
    return SendRequest(0x7007, request::Words({OwnId(), target}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendTradeAgree(uint8_t flag)
{
    TraceSent("CLIENT:: Sent trade agree, CHAR=%u FLAG=%u\n", OwnId(), flag);
    return SendRequest(0x700A, request::WordAndByte(OwnId(), flag), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestEvaluate(uint32_t id)
{
    int32_t result = 0;
    // With id 0 a pending item evaluation is sent and the pick cleared, and the selected target is
    // then evaluated too; with no target the item send's result is returned.
    if (id == 0) {
        if (m_evaluationPick.item != 0 && !m_evaluating) {
            TraceSent("CLIENT:: Sent evaluate item, ID=%u LOC=%u\n", m_evaluationPick.item, m_evaluationPick.loc);
            ByteWriter w = request::Writer();
            w.U32(m_evaluationPick.item);
            w.U8(m_evaluationPick.loc);
            w.Zeros(3);
            result = SendRequest(0x702A, w, DELIVERY_GUARANTEED_LOW);
            m_evaluationPick = EvaluationPick{};
        }
        id = SelectedTarget();
        if (id == 0)
            return result;
    }
    TraceSent("CLIENT:: Sent evaluate opponent, ID=%u\n", id);
    return SendRequest(0x9003, request::Words({id}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestCloseLoot()
{
    TraceSent("CLIENT:: Sent close loot\n");
    return SendRequest(0x703A, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestAuctionSell(uint32_t set, uint32_t gold)
{
    TraceSent("CLIENT:: Sent request to auction item, SET=%u GOLD=%u", set, gold);
    return SendRequest(0x7041, request::Words({set, gold}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestAuctionSearch(uint32_t set, uint32_t index, uint32_t item, uint32_t gold)
{
    // The list is emptied but keeps the set it shows, and an open auction window is refreshed to
    // show the empty list before the request goes.
    const uint32_t shownSet = m_data.m_auction.set;
    m_data.m_auction = MVL_AuctionList{};
    m_data.m_auction.set = shownSet;
    if (m_ui->IsAuctionWindowOpen())
        CallPort(m_world, &CMVL_WorldPort::RefreshAuctionWindow);
    TraceSent("CLIENT:: Sent request for auction list, ITEM=%u IDX=%u GOLD=%u SET=%u", item, index, gold, set);
    return SendRequest(0x7042, request::Words({set, index, item, gold}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestAuctionCollect(uint32_t set)
{
    TraceSent("CLIENT:: Sent request to collect auction item, SET=%u", set);
    return SendRequest(0x7043, request::Words({set}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestAuctionList(uint32_t set)
{
    // The list is emptied and takes the new set before the request goes.
    m_data.m_auction = MVL_AuctionList{};
    m_data.m_auction.set = set;
    TraceSent("CLIENT:: Sent request for auction list, SET=%u", set);
    return SendRequest(0xC028, request::Words({set}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestClickSlot(uint8_t loc, uint8_t flags)
{
    TraceSent("CLIENT:: Sent request to click slot, LOC=%u FLAGS=%u", loc, flags);
    ByteWriter w = request::Writer();
    w.U8(loc);
    w.U8(flags);
    return SendRequest(0x7048, w, DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestQuitTask()
{
    TraceSent("CLIENT:: Sent request to quit task\n");
    return SendRequest(0x801E, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestAction(uint8_t action)
{
    TraceSent("CLIENT:: Sent request to do action, ID=%u\n", action);
    ByteWriter w = request::Writer();
    w.U8(action);
    const int32_t result = SendRequest(0x801F, w, DELIVERY_GUARANTEED_LOW);
    // Any action other than 1 cancels a running exit countdown, sends leave world and shows text
    // 612, after the action request is sent.
    if (action != 1 && IsExitCountdownRunning()) {
        CancelExitCountdown();
        SendLeaveWorld(0);
        AddSystemText(612);
    }
    return result;
}

int32_t CMVL_Game::RequestBindSceneInfo()
{
    TraceSent("CLIENT:: Sent request bind scene info\n");
    return SendRequest(0x8055, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestSkillByNumber(uint32_t number, uint32_t target)
{
    uint16_t id = 0;
    // Only numbers 3, 4, 6, 7 and 8 map to a skill message; they share ids with the dedicated
    // skill requests below but always carry a target word.
    switch (number) {
    case 3: id = 0x9001; break;
    case 4: id = 0x9003; break;
    case 6: id = 0x9005; break;
    case 7: id = 0x9004; break;
    case 8: id = 0x9002; break;
    default:
        plat::OutputDebugStringA("Invalid skill ID; nothing to send\n");
        TraceSent("CLIENT:: Invalid Skill ID detected\n");
        return 0;
    }
    TraceSent("CLIENT:: Sent request to activate skill, SKILL=%u TARGET=%u\n", number, target);
    return SendRequest(id, request::Words({target}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestSkillDetectHidden()
{
    TraceSent("CLIENT:: Sent request skill detect hidden\n");
    return SendRequest(0x9001, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestSkillStealth()
{
    TraceSent("CLIENT:: Sent request skill stealth\n");
    return SendRequest(0x9002, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestSkillResuscitate(uint32_t target)
{
    if (target == 0)
        target = SelectedTarget();
    TraceSent("CLIENT:: Sent request skill resuscitate, TARGET_ID=%u\n", target);
    return SendRequest(0x9004, request::Words({target}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestSkillStealing(uint32_t target)
{
    if (target == 0)
        target = SelectedTarget();
    TraceSent("CLIENT:: Sent request skill stealing, TARGET_ID=%u\n", target);
    return SendRequest(0x9005, request::Words({target}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestSkillCraftMedicine()
{
    TraceSent("CLIENT:: Sent request skill craft medicine\n");
    return SendRequest(0x9006, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestSkillCraftWeapon()
{
    TraceSent("CLIENT:: Sent request skill craft weapon\n");
    return SendRequest(0x9007, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestSkillIdentify()
{
    TraceSent("CLIENT:: Sent request skill identify\n");
    return SendRequest(0x9008, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestSkillSprint()
{
    TraceSent("CLIENT:: Sent request skill sprint\n");
    return SendRequest(0x9009, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestSkillCraftWearable()
{
    TraceSent("CLIENT:: Sent request skill craft wearable\n");
    return SendRequest(0x9010, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestSkillCraftJewelry()
{
    TraceSent("CLIENT:: Sent request skill craft jewelry\n");
    return SendRequest(0x9011, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestRepair(uint8_t slot)
{
    TraceSent("CLIENT:: Sent request to repair, SLOT=%u\n", slot);
    return SendRequest(0x9016, request::Byte(slot), DELIVERY_GUARANTEED);
}

int32_t CMVL_Game::RequestSkillTaunt(uint32_t target)
{
    if (target == 0)
        target = SelectedTarget();
    TraceSent("CLIENT:: Sent request skill taunt, TARGET_ID=%u\n", target);
    return SendRequest(0x9018, request::Words({target}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestSkillGuard(uint32_t character)
{
    TraceSent("CLIENT:: Sent request skill guard, CHAR=%u\n", character);
    return SendRequest(0x9019, request::Words({character}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestCancelGuard()
{
    TraceSent("CLIENT:: Sent request cancel guard skill\n");
    return SendRequest(0x9020, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestQuestJournal()
{
    TraceSent("CLIENT:: Sent request for quest journal\n");
    return SendRequest(0xC00F, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendEmote(uint16_t emote)
{
    // Emotes are refused with string 1040 while the own record's state is nonzero.
    if (m_data.m_own.record.state != 0) {
        CallPort(m_world, &CMVL_WorldPort::ShowSystemString, 1040u, kSystemColour);
        return 0;
    }
    const uint32_t target = SelectedTarget();
    TraceSent("CLIENT:: Sent generic emote, CHAR_ID=%u TARGET=%u\n", OwnId(), target);
    ByteWriter w = request::Writer();
    w.U32(target);
    // The wire carries the emote plus 25: emote 0 goes as 25.
    w.U16(static_cast<uint16_t>(emote + 25));
    w.Zeros(2);
    return SendRequest(0xC019, w, DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestStoryQuestInfo(uint16_t id)
{
    TraceSent("CLIENT:: Sent request for story quest info, ID=%u\n", id);
    ByteWriter w = request::Writer();
    w.U16(id);
    const int32_t result = SendRequest(0xC01C, w, DELIVERY_GUARANTEED_LOW);
    // After the request, the info window is shown and the id is kept as the pending story quest.
    m_ui->ShowInfoWindow(0, 1, 0);
    m_data.m_own.pendingStoryQuest = id;
    return result;
}

int32_t CMVL_Game::RequestStoryQuest(int32_t index)
{
    if (index < 0) {
        // The last index is the in-world side's: without it there is no page to ask for.
        if (!m_world)
            return 0;
        // A negative index asks for the page the in-world side saw last.
        index = m_world->GetLastStoryQuestIndex();
    }
    TraceSent("CLIENT:: Sent request for story quest, INDEX=%d\n", index);
    return SendRequest(0xC01D, request::Half(static_cast<uint16_t>(index)), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::SendChat(const char16_t* text, int32_t length, uint32_t type, uint32_t param1, uint32_t param2)
{
    // A negative length sends nothing of the text rather than reading before it.
    const uint32_t count = (!text || length < 0) ? 0 : std::min<uint32_t>(static_cast<uint32_t>(length), kMaxChatChars);
    TraceSent("CLIENT:: Sent chat, LENGTH=%d TYPE=%u PARAM1=%u PARAM2=%u\n", static_cast<int32_t>(count), type,
              param1, param2);
    if (m_sendLogLevel != 0) {
        char narrow[kMaxChatChars] = {};
        // At most 79 low bytes are copied, so the log line always ends in the zero the buffer
        // starts with.
        for (uint32_t i = 0; i < count && i < kMaxChatChars - 1; ++i)
            narrow[i] = static_cast<char>(text[i] & 0xFF);
        TraceSent("CLIENT:: Message:: %s\n", narrow);
    }
    ByteWriter w = request::Writer();
    // The payload is 80 text units, then type, two parameters and eight zero bytes: 180 bytes in
    // all.
    for (uint32_t i = 0; i < kMaxChatChars; ++i)
        w.U16(i < count ? static_cast<uint16_t>(text[i]) : 0);
    w.U32(type);
    w.U32(param1);
    w.U32(param2);
    w.Zeros(8);
    return SendRequest(0xC020, w, DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestSturc()
{
    TraceSent("CLIENT:: Sent request sturc\n");
    return SendRequest(0xC024, request::Writer(), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestChatFilters(uint32_t tab)
{
    // A tab past the last sends nothing.
    if (tab >= kChatTabs)
        return 0;
    const uint32_t filter = m_data.m_chatTabMasks[tab];
    TraceSent("CLIENT:: Sent chat filters, FLT=%.8X\n", filter);
    return SendRequest(0xC029, request::Words({filter}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestGameFilters()
{
    TraceSent("CLIENT:: Sent Game Filters, %X\n", m_data.m_filterMasks[0]);
    return SendRequest(0xC02A, request::Words({m_data.m_filterMasks[0]}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestFriendlyFilters()
{
    TraceSent("CLIENT:: Sent Friendly Filters, %X\n", m_data.m_filterMasks[1]);
    return SendRequest(0xC02E, request::Words({m_data.m_filterMasks[1]}), DELIVERY_GUARANTEED_LOW);
}

int32_t CMVL_Game::RequestBugReport(uint32_t sessionHigh, uint32_t sessionLow)
{
    TraceSent("CLIENT:: Sending bug report, SESSIONID= %.8X %.8X\n", sessionHigh, sessionLow);
    // The session id goes as its high word, then its low word.
    return SendRequest(0xC052, request::Words({sessionHigh, sessionLow}), DELIVERY_GUARANTEED_LOW);
}
