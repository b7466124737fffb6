/*
 * Decodes the combat, stat, offer and effect messages the server sends about the player and
 * applies each one to the game's records, the user interface and the world. The row table at the
 * top maps id ranges to the handlers below. Each handler first checks the received payload's size,
 * then reads its fields in wire order through a byte reader over the copy made when the message
 * arrived. Combat feedback fans out into record updates, sounds, a chat line that CombatLine
 * builds from the DealtLine and TakenLine cases, and floating numbers from FloatingNumber. Offers
 * store their accept and decline replies through SetOfferReplies before asking the question, and
 * stat handlers redraw the character window when it is open.
 */
#include "client/app/MVL_Game.h"
#include "client/protocol/MessageTable.h"

#include "diag/MVL_PerfMonitor.h"
#include "Engine/engine/RegistryEntry.h"
#include "platform/core/Clock.h"
#include "platform/core/DebugOutput.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// UI states compared against GetUIState to decide which open window or page needs refreshing after
// a stat change.
constexpr uint32_t kCharacterWindowState = 0x2001;
constexpr uint32_t kStancePageState = 0x2004;
constexpr uint32_t kSkillPageState = 0x2003;
constexpr uint32_t kPowerPageState = 0x2005;
constexpr uint32_t kLevelNoticeText = 963;
constexpr uint32_t kLevelNoticeOption = 4;       // the per-character message option that silences it
constexpr uint32_t kXpGainText = 80;
constexpr uint32_t kAvoidSound = 109;
constexpr uint32_t kItemInfoButton = 1187;
constexpr uint32_t kEffectMaskKind = 4;
// Feedback values below zero are outcomes rather than amounts: -1 is a miss and -2 an avoid, and
// positive values are shown as damage amounts.
constexpr int32_t kMiss = -1;
constexpr int32_t kAvoid = -2;
// Floating texts on one target are staggered 500 ms apart and each lasts 2000 ms; once a target
// has more than 10, ScheduleFloatingTexts is called for it.
constexpr uint32_t kFloatingSpacingMs = 500;
constexpr uint32_t kFloatingSpanMs = 2000;
constexpr int32_t kFloatingKeep = 10;
// The stat messages name the attributes STR, AGL, CON, MIN, PER; the record keeps them STR, PER, AGL, MIN, CON.
constexpr uint32_t kAttributeSlot[kOwnAttributes] = {0, 2, 4, 3, 1};

// Each row covers an inclusive id range, names it for traces, and gives the handler and its
// argument; kArgumentIsId makes RunMessageRow pass the message id itself, which is how shared
// handlers such as OnStatUpdate tell 0x2000 from 0x2014.
const MVL_MessageRow kRows[] = {
    {0x2000, 0x2004, "STAT_UPDATE", &CMVL_Game::OnStatUpdate, kArgumentIsId},
    {0x2005, 0x2005, "PRIMARY_STAT_UPDATE", &CMVL_Game::OnPrimaryStatUpdate, 0},
    {0x2006, 0x2007, "HITPOINT", &CMVL_Game::OnHitPoint, kArgumentIsId},
    {0x2008, 0x2009, "CHIPOINT", &CMVL_Game::OnChiPoint, kArgumentIsId},
    {0x200A, 0x200A, "DAMAGE_UPDATE", &CMVL_Game::OnDamageUpdate, 0},
    {0x200B, 0x2015, "STAT_UPDATE", &CMVL_Game::OnStatUpdate, kArgumentIsId},
    {0x2020, 0x2020, "TEMPLATE_UPDATE", &CMVL_Game::OnTemplateUpdate, 0},
    {0x202A, 0x202D, "STAT_UPDATE", &CMVL_Game::OnStatUpdate, kArgumentIsId},
    {0x202E, 0x202E, "LVL_GAUGE", &CMVL_Game::OnLvlGauge, 0},
    {0x5001, 0x5001, "ATTACK_MODE", &CMVL_Game::OnAttackMode, 0},
    {0x5002, 0x5002, "COMBAT_FEEDBACK", &CMVL_Game::OnCombatFeedback, 0},
    {0x5003, 0x5003, "STANCE", &CMVL_Game::OnStance, 0},
    {0x5004, 0x5004, "WEAPON", &CMVL_Game::OnWeapon, 0},
    {0x500A, 0x500A, "DUELCHALLENGE", &CMVL_Game::OnDuelChallenge, 0},
    {0x5029, 0x5029, "RDY_WEAPON", &CMVL_Game::OnRdyWeapon, 0},
    {0x502F, 0x502F, "TEAMCHALLENGE", &CMVL_Game::OnTeamChallenge, 0},
    {0x6005, 0x6005, "ADD_EFFECT_ICON", &CMVL_Game::OnAddEffectIcon, 0},
    {0x6006, 0x6006, "REMOVE_EFFECT_ICON", &CMVL_Game::OnRemoveEffectIcon, 0},
    {0x8001, 0x8001, "EFFECT", &CMVL_Game::OnEffect, 0},
    {0x9012, 0x9012, "RESUS_OFFER", &CMVL_Game::OnResusOffer, 0},
    {0x901A, 0x901A, "OFFER_GUARD", &CMVL_Game::OnOfferGuard, 0},
    {0x901B, 0x901B, "GUARD_RANGE", &CMVL_Game::OnGuardRange, 0},
};

// One case of the chat line for a hit: the text to format, how many values it reads, their order,
// and an optional colour that replaces the side's default.
struct LineCase {
    uint32_t textId;             // 0: no line
    uint8_t values;              // 0, 1 (FEEDBACK) or 2 (as the order says)
    bool feedbackFirst;
    bool ownColour;              // the case's own colour rather than the side's default
    float colour[4];
};

// The line of a hit the player dealt (values: TAR and FEEDBACK) or took (ATT and FEEDBACK).
LineCase DealtLine(int32_t feedback, uint8_t kind)
{
    // Avoid and miss are tested before the hit kind, so they pick their own text whatever kind the
    // hit was.
    if (feedback == kAvoid) return {66, 2, false, false, {}};
    if (feedback == kMiss) return {65, 2, false, false, {}};
    switch (kind) {
    case 3: return {889, 2, false, true, {1.0f, 0.5f, 0.75f, 1.0f}};
    case 4: return {700, 2, true, true, {1.0f, 1.0f, 0.0f, 0.0f}};
    // Kind 5 passes a single value, and with feedbackFirst that value is the amount, so the target
    // is left out of the line.
    case 5: return {697, 1, true, false, {}};
    default: return {67, 2, false, false, {}};
    }
}

// Mirror of DealtLine for hits the player took; kind 5 returns text 0, which makes CombatLine
// write nothing.
LineCase TakenLine(int32_t feedback, uint8_t kind)
{
    if (feedback == kAvoid) return {63, 2, false, false, {}};
    if (feedback == kMiss) return {62, 2, false, false, {}};
    switch (kind) {
    case 1: return {294, 2, false, false, {}};
    case 3: return {890, 2, false, true, {1.0f, 1.0f, 0.5f, 0.5f}};
    // Kind 4 takes one value here, and with feedbackFirst it is the amount alone.
    case 4: return {699, 1, true, true, {1.0f, 0.0f, 0.5f, 1.0f}};
    case 5: return {0, 0, false, false, {}};
    default: return {64, 2, false, false, {}};
    }
}

// A character is named in a chat line only when it has an engine handle, is not being removed and
// has a non-empty display name; a null record fails.
bool Shown(const MVL_CharacterRecord* record)
{
    return record && record->engineHandle && !record->removing && record->displayNameLength > 0;
}

// Widened to 64 bits before llabs so the most negative int32 gives 2147483648 instead of
// overflowing; -5 gives 5.
uint32_t Magnitude(int32_t value)
{
    return static_cast<uint32_t>(std::llabs(static_cast<int64_t>(value)));
}

} // namespace

const MVL_MessageRowSet kCombatMessages(kRows);

// Offset from the player's own record to the entity, used to place sounds relative to the player
// and to test the guard range.
MVL_Vec3 CMVL_Game::FromPlayer(const MVL_EntityRecord& entity) const
{
    const MVL_CharacterRecord& own = m_data.m_own.record;
    return MVL_Vec3{entity.x - own.x, entity.y - own.y, entity.z - own.z};
}

// Redraws only when both ports exist and the character window is the current UI state, so the stat
// handlers can call it after every update.
void CMVL_Game::RedrawCharacterWindowIfShown()
{
    if (m_ui && m_world && m_ui->GetUIState() == kCharacterWindowState)
        m_world->RefreshCharacterWindow();
}

// ---- fighting ---------------------------------------------------------------------------------------------

void CMVL_Game::OnAttackMode(uint32_t)
{
    // The one message of the group whose wrong size is dropped without a corrupt line.
    if (m_received.length != 1)
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint8_t mode = r.U8();
    TraceReceived("CLIENT:: Received attack mode, MODE=%u", mode);
    // Stored one below the wire value, so mode 1 is kept as 0.
    m_data.m_own.data.attackMode = static_cast<uint8_t>(mode - 1);
}

void CMVL_Game::OnCombatFeedback(uint32_t)
{
    // Sixteen bytes: attacker, target and feedback as 32-bit fields, then a health percent and a
    // hit kind; the two bytes after them are not read.
    if (!CheckSize("COMBAT_FEEDBACK", 16))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t attacker = r.U32(), target = r.U32();
    const int32_t feedback = r.I32();
    const uint8_t health = r.U8(), hitKind = r.U8();
    // An id filter of 0 traces every feedback; otherwise only feedback in which the filtered id is
    // attacker or target is traced.
    if (m_idFilter == 0 || m_idFilter == attacker || m_idFilter == target)
        TraceReceived("CLIENT:: Received Combat Feedback ATT=%u TAR=%u FEEDBACK=%d\n", attacker, target, feedback);
    const uint32_t own = OwnId();
    // The player is never looked up as a character, so targetRecord stays null for hits on the
    // player.
    MVL_CharacterRecord* targetRecord = target == own ? nullptr : m_data.FindCharacter(target);
    if (target == own) {
        // A hit on the player remembers the attacker as the last target unless the attacker id is
        // 0.
        if (attacker != 0)
            m_worldEntry.lastTargetId = attacker;
    } else if (target != 0) {
        // A target missing from the records still ends following below, but has no health to
        // update.
        if (targetRecord) {
            targetRecord->healthPercent = health;
            if (SelectedTarget() == target)
                ShowTargetHealth(*targetRecord, health, false);
        }
        // Any hit on another entity ends following while the follow mode is 1.
        if (m_world && m_world->IsFollowing() && m_world->GetFollowMode() == 1)
            m_world->StopFollowing(kStopFollowingText);
    }
    // Only a positive amount plays hurt reactions, and among other targets only player characters
    // get the hurt action.
    if (feedback > 0 && m_world) {
        if (target == own) {
            m_world->PlayOwnHurtSound();
            m_world->PlayHurtAction(m_data.m_own.record);
        } else if (targetRecord && targetRecord->engineHandle &&
                   targetRecord->engineHandle->kind == CZPH_RegistryEntry::kPlayerCharacter) {
            m_world->PlayHurtAction(*targetRecord);
        }
    }
    // An avoid plays the target's hit action and then the avoid sound: at the origin for the
    // player, or at the entity's offset from the player when it has an engine handle.
    if (feedback == kAvoid)
        PlayEntityHitAction(target);
    if (feedback == kAvoid && m_world) {
        if (target == own) {
            m_world->QueueSoundAt(kAvoidSound, MVL_Vec3{});
        } else if (const MVL_EntityRecord* entity = m_data.FindEntity(target); entity && entity->engineHandle) {
            m_world->QueueSoundAt(kAvoidSound, FromPlayer(*entity));
        }
    }
    // FeedbackMode 0 shows nothing, any nonzero mode writes chat lines, and 2 or more also adds
    // floating numbers, except for hit kinds 4 and 5.
    if (m_data.m_settings.FeedbackMode != 0)
        CombatLine(m_data.FindCharacter(attacker), attacker, target, feedback, hitKind);
    if (m_data.m_settings.FeedbackMode >= 2 && hitKind != 4 && hitKind != 5)
        FloatingNumber(target, feedback, hitKind);
}

// Writes one chat line for a hit only when the player is the attacker or the target; hits between
// others return at once, and the attacker pointer is null when that character is not in the
// records.
void CMVL_Game::CombatLine(const MVL_CharacterRecord* attacker, uint32_t attackerId, uint32_t targetId,
                           int32_t feedback, uint8_t hitKind)
{
    const uint32_t own = OwnId();
    LineCase line{};
    uint32_t other = 0;
    uint32_t colour = 0;
    if (attackerId == own) {
        // Shown checks the target's record, so a hit on an unnamed or departing target writes
        // nothing.
        if (!Shown(m_data.FindCharacter(targetId)))
            return;
        line = DealtLine(feedback, hitKind);
        other = targetId;
        colour = msgcolour::Argb(1.0f, 0.0f, 0.5f, 1.0f);
    } else if (targetId == own) {
        colour = msgcolour::Argb(1.0f, 1.0f, 0.0f, 0.0f);
        if (!attacker) {
            // Whoever hit is not in view: the line names no one.
            if (feedback == kAvoid || feedback == kMiss) {
                // With no attacker record, avoid and miss use texts 128 and 127 with no values,
                // and a hit passes the amount as the first of two values.
                AddMessageTextId(feedback == kAvoid ? 128 : 127, colour);
            } else {
                const uint32_t values[2] = {static_cast<uint32_t>(feedback), 0};
                AddMessageTextId(129, colour, 2, values);
            }
            return;
        }
        if (!Shown(attacker))
            return;
        line = TakenLine(feedback, hitKind);
        other = attackerId;
    } else {
        return;
    }
    // Text 0 marks a case with no line, as TakenLine returns for kind 5.
    if (line.textId == 0)
        return;
    if (line.ownColour)
        colour = msgcolour::Argb(line.colour[0], line.colour[1], line.colour[2], line.colour[3]);
    // Example: dealing 12 with kind 4 gives text 700 with values {12, target}; dealing a miss
    // gives text 65 with {target, 0}, since misses and avoids pass no amount.
    const uint32_t amount = static_cast<uint32_t>(feedback);
    const bool withAmount = feedback != kAvoid && feedback != kMiss;
    uint32_t values[2] = {other, withAmount ? amount : 0};
    if (line.feedbackFirst) {
        values[0] = amount;
        values[1] = other;
    }
    // line.values limits how many of the two values the text reads, so the second slot is ignored
    // when it is 1.
    AddMessageTextId(line.textId, colour, line.values, values);
}

// Creates a floating text over the target and times it so that texts on one target show in turn; a
// text that finds no drawable entity is removed again at once.
void CMVL_Game::FloatingNumber(uint32_t targetId, int32_t feedback, uint8_t hitKind)
{
    MVL_FloatingText* text = m_data.CreateFloatingText();
    if (!text)
        return;
    text->hitKind = hitKind;
    MVL_EntityRecord* entity = nullptr;
    if (targetId == OwnId()) {
        entity = &m_data.m_own.record;
    } else if (MVL_EntityRecord* record = m_data.FindEntity(targetId); record && record->engineHandle) {
        const bool removing = record->recordType == kRecordCharacter &&
                              static_cast<MVL_CharacterRecord*>(record)->removing;
        if (!removing)
            entity = record;
    }
    if (!entity) {
        m_data.RemoveFloatingText(text);
        return;
    }
    text->entity = entity;
    const uint32_t now = plat::GetTickCount();
    // Example: a count of 3 starts the text 1000 ms after now and ends it 2000 ms later, at now +
    // 3000; counts of 0 or 1 start at once.
    const int32_t count = m_data.CountFloatingTexts(targetId);
    text->startTick = count > 1 ? now + static_cast<uint32_t>(count - 1) * kFloatingSpacingMs : now;
    text->endTick = text->startTick + kFloatingSpanMs;
    // Avoid and miss use stored texts; damage is written with a minus sign and kind 3 adds an
    // exclamation mark, so 12 becomes -12!.
    if (feedback == kAvoid)
        std::snprintf(text->text, sizeof text->text, "%s", m_data.m_avoidText.c_str());
    else if (feedback == kMiss)
        std::snprintf(text->text, sizeof text->text, "%s", m_data.m_missText.c_str());
    else
        std::snprintf(text->text, sizeof text->text, hitKind == 3 ? "-%d!" : "-%d", feedback);
    int32_t width = 0, height = 0;
    m_menuScene.GetTextWidth(text->text, &width, &height);
    // Shifting left by half the measured width centres the text: a width of 31 gives -15.
    text->xOffset = -(width / 2);
    if (count > kFloatingKeep)
        m_data.ScheduleFloatingTexts(targetId);
}

// ---- stances and weapons -------------------------------------------------------------------------------------

void CMVL_Game::OnStance(uint32_t)
{
    // Twenty bytes: a skipped 32-bit field, the id, the weapon, a 16-bit stance and range, then
    // the weapon slot.
    if (!CheckSize("STANCE", 20))
        return;
    plat::ByteReader r = ReceivedPayload();
    r.Skip(4);
    const uint32_t id = r.U32(), weapon = r.U32();
    const uint16_t stance = r.U16(), range = r.U16();
    const uint8_t slot = r.U8();
    TraceReceived("CLIENT:: Received set stance, CHAR=%u STANCE=%u WEAPON=%u WEAPONLOC=%u RANGE=%u\n", id, stance, weapon,
                  slot, range);
    SetEntityStance(id, stance);
    SetEntityWeapon(id, weapon, 1, 0);
    // The stance change reset the character's mode: a dead or resting character lies down again.
    MVL_CharacterRecord* record = nullptr;
    if (id == OwnId()) {
        MVL_OwnData& own = m_data.m_own.data;
        // An empty weapon (id 0) clears the stored range and slot instead of keeping the wire
        // values.
        own.weaponRange = weapon != 0 ? range : 0;
        own.weaponSlot = weapon != 0 ? slot : 0;
        if (m_world)
            m_world->RefreshInventoryIfShown();
        record = &m_data.m_own.record;
    } else if (MVL_CharacterRecord* other = m_data.FindCharacter(id); other && other->engineHandle && other->kind == 1) {
        record = other;
    }
    if (record && (record->state == 1 || record->state == 2) && m_world) {
        record->jumpRunning = 0;
        m_world->PoseCharacter(*record, record->state, 1);
    }
}

void CMVL_Game::OnWeapon(uint32_t)
{
    // Same layout as STANCE without the stance and range: a skipped field, the id, the weapon and
    // the slot.
    if (!CheckSize("WEAPON", 20))
        return;
    plat::ByteReader r = ReceivedPayload();
    r.Skip(4);
    const uint32_t id = r.U32(), weapon = r.U32();
    const uint8_t slot = r.U8();
    TraceReceived("CLIENT:: Received equip weapon, CHAR=%u WEAPON=%u WEAPONLOC=%u\n", id, weapon, slot);
    SetEntityWeapon(id, weapon, 1, 0);
}

void CMVL_Game::OnRdyWeapon(uint32_t)
{
    if (!CheckSize("RDY_WEAPON", 8))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t id = r.U32(), weapon = r.U32();
    TraceReceivedFor(id, "CLIENT:: Received ready weapon, CHAR=%u WEAPON=%u\n", id, weapon);
    // Differs from OnWeapon only in the last argument to SetEntityWeapon and in tracing only for
    // the filtered id.
    SetEntityWeapon(id, weapon, 1, 1);
}

// ---- offers ---------------------------------------------------------------------------------------------------

void CMVL_Game::SetOfferReplies(uint16_t acceptId, uint16_t declineId, const plat::ByteWriter& payload)
{
    // Both replies carry the same payload and differ only in message id, so the server gets the
    // same fields whichever the player picks; the size is cut to 16 bits.
    ResetDialogReplies();
    const uint16_t size = static_cast<uint16_t>(payload.Data().size());
    m_dialogReplies.SetReply(CMVL_DialogReplies::kAccept, acceptId, size, payload.Data().data());
    m_dialogReplies.SetReply(CMVL_DialogReplies::kDecline, declineId, size, payload.Data().data());
}

void CMVL_Game::OnDuelChallenge(uint32_t)
{
    if (!CheckSize("DUELCHALLENGE", 16))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t source = r.U32(), dest = r.U32(), relation = r.U32();
    TraceReceived("CLIENT:: Received Duel Challenge, SRC_CHAR=%u DEST_CHAR=%u REL_ID=%u\n", source, dest, relation);
    const uint32_t values[2] = {source, relation};
    // The challenger and relation become the two values of text 629, asked through OfferQuestion
    // with 0x500B and 0x500C.
    OfferQuestion(0x500B, 0x500C, 629, 2, values);
}

void CMVL_Game::OnTeamChallenge(uint32_t)
{
    if (!CheckSize("TEAMCHALLENGE", 16))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t source = r.U32(), dest = r.U32(), relation = r.U32();
    const uint8_t type = r.U8();
    TraceReceived("CLIENT:: Received Team Challenge, SRC_CHAR=%u DEST_CHAR=%u REL_ID=%u\n", source, dest, relation);
    // A challenge addressed to another character is dropped before any reply is stored.
    if (dest != OwnId()) {
        plat::OutputDebugStringA("Wrong target ID - not offering to me!!!\n");
        return;
    }
    // The reply payload is 16 bytes: the challenger, the player, the type widened to 32 bits, and
    // four zero bytes.
    plat::ByteWriter reply;
    reply.U32(source);
    reply.U32(OwnId());
    reply.U32(type);
    reply.Zeros(4);
    SetOfferReplies(0x5030, 0x5031, reply);
    m_dialogReplies.m_topicKind = 1;
    m_dialogReplies.m_topicValue = relation;
    // Types 1 and 2 pick texts 2529 and 2530 as the second value; any other type passes 0.
    const uint32_t values[2] = {source, type == 1 ? 2529u : type == 2 ? 2530u : 0u};
    // The replies and topic are already stored even when there is no UI port.
    if (!m_ui)
        return;
    m_ui->ShowQuestion(1, 1958, 2, values);
    m_ui->ShowEnabled(kItemInfoButton, 1);
}

void CMVL_Game::OnResusOffer(uint32_t)
{
    if (!CheckSize("RESUS_OFFER", 4))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t id = r.U32();
    TraceReceived("CLIENT:: Received resus offer, CHAR=%u\n", id);
    plat::ByteWriter reply;
    reply.U32(id);
    // The reply echoes the offering character's id.
    SetOfferReplies(0x9013, 0x9014, reply);
    if (m_ui)
        m_ui->ShowQuestion(1, 608, 1, &id);
}

void CMVL_Game::OnOfferGuard(uint32_t)
{
    if (!CheckSize("OFFER_GUARD", 16))
        return;
    plat::ByteReader r = ReceivedPayload();
    // The six fields are widened to 32 bits because the question text takes 32-bit values:
    // character, level and rank, then the same three for the previous character.
    uint32_t values[6];
    values[0] = r.U32();
    values[1] = r.U16();
    values[2] = r.U16();
    values[3] = r.U32();
    values[4] = r.U16();
    values[5] = r.U16();
    TraceReceived("CLIENT:: Received Guard Offer, CHAR=%u LVL=%u RANK=%u, PREVCHAR=%u LVL=%u RANK=%u\n", values[0],
                  values[1], values[2], values[3], values[4], values[5]);
    plat::ByteWriter reply;
    // The reply names the offering character and the player.
    reply.U32(values[0]);
    reply.U32(OwnId());
    SetOfferReplies(0x901C, 0x901D, reply);
    if (m_ui)
        m_ui->ShowQuestion(1, 2500, 6, values);
}

void CMVL_Game::OnGuardRange(uint32_t)
{
    if (!CheckSize("GUARD_RANGE", 8))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t id = r.U32(), range = r.U32();
    TraceReceived("CLIENT:: Received Guard Range, CHAR=%u RANGE=%u\n", id, range);
    // Id 0 clears tracking and sends the window its 0 state; the stored range is left as it was.
    if (id == 0) {
        m_trackedEntity.id = 0;
        if (m_ui)
            m_ui->ShowGuardRangeWindow(0, 1);
        return;
    }
    m_trackedEntity.id = id;
    // Squared in 64 bits: a range above 65535 would wrap a 32-bit product.
    m_trackedEntity.rangeSquared = static_cast<float>(static_cast<uint64_t>(range) * range);
    m_trackedEntity.nameShown = 0;
    const MVL_CharacterRecord* record = m_data.FindCharacter(id);
    bool inRange = false;
    if (record && record->engineHandle) {
        const MVL_Vec3 d = FromPlayer(*record);
        // Comparing squared lengths avoids a square root: a range of 30 gives 900, and an offset
        // of (10, 20, 20) also has 900, which counts as in range because the test is inclusive; a
        // character without an engine handle counts as out of range.
        inRange = d.x * d.x + d.y * d.y + d.z * d.z <= m_trackedEntity.rangeSquared;
    }
    m_trackedEntity.inRange = inRange ? 1 : 0;
    if (m_ui)
        m_ui->ShowGuardRangeWindow(1, 1);
    if (m_world)
        m_world->RefreshTrackedEntity();
}

// ---- the player's own numbers ------------------------------------------------------------------------------------

void CMVL_Game::OnHitPoint(uint32_t messageId)
{
    if (!CheckSize("HITPOINT", 8))
        return;
    plat::ByteReader r = ReceivedPayload();
    const int32_t value = r.I32();
    MVL_OwnData& own = m_data.m_own.data;
    // Current and maximum share this handler and are told apart by message id; both store the
    // magnitude, so a negative wire value is kept as positive.
    if (messageId == 0x2006) {
        TraceReceived("CLIENT:: Received current hit points, VALUE=%u\n", static_cast<uint32_t>(value));
        own.hitPoints = Magnitude(value);
    } else {
        TraceReceived("CLIENT:: Received max hit points, VALUE=%u\n", static_cast<uint32_t>(value));
        own.maxHitPoints = Magnitude(value);
    }
    RedrawCharacterWindowIfShown();
}

void CMVL_Game::OnChiPoint(uint32_t messageId)
{
    if (!CheckSize("CHIPOINT", 8))
        return;
    plat::ByteReader r = ReceivedPayload();
    const int32_t value = r.I32();
    MVL_OwnData& own = m_data.m_own.data;
    if (messageId == 0x2008) {
        TraceReceived("CLIENT:: Received current chi points, VALUE=%u\n", static_cast<uint32_t>(value));
        own.chiPoints = Magnitude(value);
    } else {
        TraceReceived("CLIENT:: Received max chi points, VALUE=%u\n", static_cast<uint32_t>(value));
        own.maxChiPoints = Magnitude(value);
    }
    RedrawCharacterWindowIfShown();
}

void CMVL_Game::OnStatUpdate(uint32_t messageId)
{
    // Eight bytes: a value and a second field; only the attribute ids 0x2000 to 0x2004 use the
    // second one, as the base value.
    if (!CheckSize("STAT_UPDATE", 8))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t value = r.U32(), second = r.U32();
    TraceReceived("CLIENT:: Received a stat update, MESSAGE_ID=0x%X VALUE=(SIGNED=%d or UNSIGNED=%u)\n", messageId,
                  static_cast<int32_t>(value), value);
    MVL_OwnData& own = m_data.m_own.data;
    MVL_OwnAttributes& a = own.attributes;
    // Read once before the switch, so the page refreshes below compare against the state at the
    // time the message arrived.
    const uint32_t uiState = m_ui ? m_ui->GetUIState() : 0;
    switch (messageId) {
    case 0x2000: case 0x2001: case 0x2002: case 0x2003: case 0x2004:
        // Example: 0x2002 is CON, the third name in message order, and kAttributeSlot[2] puts it
        // in record slot 4.
        a.current[kAttributeSlot[messageId - 0x2000]] = static_cast<uint16_t>(value);
        a.base[kAttributeSlot[messageId - 0x2000]] = static_cast<uint16_t>(second);
        break;
    case 0x200B: a.ar = value; break;
    case 0x200C: a.dr = value; break;
    case 0x200D:
        // A new level resets the level gauge, both stored and shown, and opens the level notice
        // unless a notice is already open or the character's flags carry kLevelNoticeOption.
        a.level = static_cast<uint16_t>(value);
        own.levelGauge = 0;
        if (m_ui) {
            m_ui->SetGaugeValue(kLevelGauge, 0, 0);
            if (!m_ui->IsNoticeOpen() && !(m_data.m_own.characterFlags & kLevelNoticeOption)) {
                m_ui->ShowNotice(1, kLevelNoticeText, 0, 0);
            }
        }
        break;
    case 0x200E: case 0x200F: case 0x2010: case 0x2012:
        // 0x200E to 0x2010 fill slots 0 to 2 and 0x2012 fills slot 4; slot 3 belongs to 0x2011.
        a.resistances[messageId == 0x2012 ? 4 : messageId - 0x200E] = static_cast<int16_t>(value);
        break;
    case 0x2011:
        // This one row redraws the window before it stores its value.
        RedrawCharacterWindowIfShown();
        a.resistances[3] = static_cast<int16_t>(value);
        return;
    case 0x2013: a.statistic2013 = static_cast<uint16_t>(value); break;
    case 0x2014: {
        // Signed: a lower XP (a death's loss) announces nothing.
        const int64_t gain = a.xp >= 0 ? static_cast<int64_t>(value) - a.xp : 0;
        a.xp = value;
        if (gain > 0) {
            const uint32_t amount = static_cast<uint32_t>(gain);
            AddMessageTextId(kXpGainText, msgcolour::Argb(1.0f, 0.0f, 1.0f, 0.0f), 1, &amount);
        }
        break;
    }
    // 0x2015 is accepted but stores nothing and skips the redraw.
    case 0x2015: return;
    case 0x202A: a.attributePoints = value; break;
    case 0x202B:
        own.skills.points = static_cast<int32_t>(value);
        if (uiState == kSkillPageState && m_world)
            m_world->RefreshSkillList();
        break;
    case 0x202C:
        own.powers.points = static_cast<int32_t>(value);
        if (uiState == kPowerPageState && m_world)
            m_world->RefreshPowerList();
        break;
    // Of the ids this file's rows route here, only 0x202D reaches the default.
    default:
        own.stances.points = static_cast<int32_t>(value);
        if (uiState == kStancePageState && m_world)
            m_world->RefreshStanceList();
        break;
    }
    RedrawCharacterWindowIfShown();
}

void CMVL_Game::OnPrimaryStatUpdate(uint32_t)
{
    // Ten bytes: five 16-bit current values in message order STR, AGL, CON, MIN, PER, each placed
    // by kAttributeSlot; base values are left alone.
    if (!CheckSize("PRIMARY_STAT_UPDATE", 10))
        return;
    plat::ByteReader r = ReceivedPayload();
    uint16_t values[kOwnAttributes];
    for (uint32_t i = 0; i < kOwnAttributes; ++i) {
        values[i] = r.U16();
        m_data.m_own.data.attributes.current[kAttributeSlot[i]] = values[i];
    }
    TraceReceived("CLIENT:: Received primary attr, STR=%u CON=%u AGL=%u MIN=%u PER=%u\n", values[0], values[2], values[1],
                  values[3], values[4]);
    RedrawCharacterWindowIfShown();
}

void CMVL_Game::OnDamageUpdate(uint32_t)
{
    if (!CheckSize("DAMAGE_UPDATE", 4))
        return;
    plat::ByteReader r = ReceivedPayload();
    // Row 0 of the damage table takes the minimum, then the maximum.
    uint16_t* physical = m_data.m_own.data.attributes.damage[0];
    physical[0] = r.U16();
    physical[1] = r.U16();
    TraceReceived("CLIENT:: Received damage update, MIN_DMG=%u MAX_DMG=%u\n", physical[0], physical[1]);
    RedrawCharacterWindowIfShown();
}

void CMVL_Game::OnTemplateUpdate(uint32_t)
{
    if (!CheckSize("TEMPLATE_UPDATE", 1))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint8_t flag = r.U8();
    TraceReceived("CLIENT:: Received set template, FLAG=%u\n", flag);
    AddMessageTextId(flag != 0 ? 569 : 570, kSystemColour);
    RedrawCharacterWindowIfShown();
}

void CMVL_Game::OnLvlGauge(uint32_t)
{
    if (!CheckSize("LVL_GAUGE", 1))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint8_t value = r.U8();
    TraceReceived("CLIENT:: Received level gauge, VAL=%u\n", value);
    // Stored without a redraw; a level change in OnStatUpdate sets it back to 0.
    m_data.m_own.data.levelGauge = value;
}

// ---- effects and effect icons -----------------------------------------------------------------------------------

void CMVL_Game::OnEffect(uint32_t)
{
    // Twenty bytes: the effect id, the target id, then an x, y, z position as floats.
    if (!CheckSize("EFFECT", 20))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t effect = r.U32(), target = r.U32();
    const MVL_Vec3 position{r.F32(), r.F32(), r.F32()};
    // A position that is no number would place the effect nowhere the renderer can draw.
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z)) {
        if (m_recvLogLevel != 0 && m_engineLog)
            m_engineLog->WriteLine("CLIENT:: Msg for %s invalid or corrupt!\n", "EFFECT");
        return;
    }
    TraceReceivedFor(target, "CLIENT:: Received SFX, SFXID=%u --- TARGET=%u OR POS= (%5.2f, %5.2f, %5.2f)---\n", effect,
                     target, position.x, position.y, position.z);
    // With effects turned off in the settings, the message is traced but nothing plays.
    if (!m_data.m_settings.ShowVFX || !m_world)
        return;
    // Target 0 means the effect plays at the position; otherwise the position is not used.
    if (target == 0) {
        m_world->PlayEffectAt(effect, position);
        return;
    }
    if (target == OwnId()) {
        // Characters in state 1 get no effect, the player included.
        if (m_data.m_own.record.state == 1)
            return;
        g_PerfMonitor.Begin(CMVL_PerfMonitor::kEntityEffect);
        m_world->PlayEffectOn(effect, m_data.m_own.record);
        g_PerfMonitor.End(CMVL_PerfMonitor::kEntityEffect, 0);
        return;
    }
    MVL_CharacterRecord* record = m_data.FindCharacter(target);
    if (!record || record->state == 1 || record->removing)
        return;
    // A known character without an engine handle triggers a request for its data, and this call
    // plays nothing.
    if (!record->engineHandle) {
        RequestEntityData(target, 0, record);
        return;
    }
    const uint32_t kind = record->engineHandle->kind;
    // Only player and non-player characters take effects on their body.
    if (kind != CZPH_RegistryEntry::kPlayerCharacter && kind != CZPH_RegistryEntry::kNonPlayerCharacter)
        return;
    g_PerfMonitor.Begin(CMVL_PerfMonitor::kEntityEffect);
    m_world->PlayEffectOn(effect, *record);
    g_PerfMonitor.End(CMVL_PerfMonitor::kEntityEffect, 0);
}

void CMVL_Game::OnAddEffectIcon(uint32_t)
{
    if (!CheckSize("ADD_EFFECT_ICON", 2))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint16_t effect = r.U16();
    TraceReceived("CLIENT:: Received add effect icon, EFFECTID=%u\n", effect);
    uint32_t masks[2] = {};
    // The effect's kind-4 table values give the two icon masks; an effect the table does not know
    // changes nothing.
    if (!m_tables.GetItemValues(effect, kEffectMaskKind, &masks[0], &masks[1], nullptr))
        return;
    m_data.AddEffectIcons(masks[0], masks[1], 0);
    if (m_world)
        m_world->RefreshEffectIcons();
}

void CMVL_Game::OnRemoveEffectIcon(uint32_t)
{
    if (!CheckSize("REMOVE_EFFECT_ICON", 2))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint16_t effect = r.U16();
    TraceReceived("CLIENT:: Received remove effect icon, EFFECTID=%u\n", effect);
    uint32_t masks[2] = {};
    if (!m_tables.GetItemValues(effect, kEffectMaskKind, &masks[0], &masks[1], nullptr))
        return;
    m_data.RemoveEffectIcons(masks[0], masks[1], 0);
    if (m_world)
        m_world->RefreshEffectIcons();
}
