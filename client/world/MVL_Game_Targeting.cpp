/*
 * Picks, cycles, follows and shows targets for the own character. SelectTarget writes the selected
 * id into m_data's kSelectedTarget word. It updates the health bar, closes merchant and stash
 * windows when the target changes, and ends with RefreshTargetWindow. The other choosers find a
 * registry entry or a character record and call RequestTarget and SelectTarget with quiet 1: by
 * id, last target, cycling by kind, tell partner, tracked entity and party row.
 * RefreshTargetWindow fills name, clan or guild, relation text, health gauge and data markers from
 * the entity record. RefreshTrackedEntity keeps the guard range window in step with one tracked
 * record. FollowTarget stores the followed id and mode.
 */
#include "client/app/MVL_Game.h"

#include "Engine/core/ColorArgb.h"
#include "Engine/engine/Engine.h"
#include "Engine/engine/ObjectRegistry.h"
#include "Engine/engine/RegistryEntry.h"
#include "Engine/world/GameObjects.h"

#include <algorithm>

namespace {

constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kTextPlayerTargeted = 105, kTextOtherTargeted = 106, kTextNoCandidate = 139;
constexpr uint32_t kTextCannotFollowNow = 1040, kTextTooFarToApproach = 1059, kTextNoTarget = 1105;
constexpr uint32_t kTextFollowing = 2095, kTextTooFarToFollow = 2097;
constexpr uint32_t kFirstRelationText = 1584;     // relation n shows text 1584 + n
// Record flag bits 0 and 1 are these two; bits 2 to 4 hold the relation, read as (flags >> 2) & 7.
constexpr uint32_t kRecordFlagged = 0x01, kRecordPlayerLike = 0x02;
constexpr uint8_t kKindPlayer = 1, kKindNonPlayer = 2;
constexpr uint8_t kStateDead = 1, kStateSeated = 2;
constexpr uint32_t kTargetName = 884, kTargetHealth = 885, kTargetHealthFrame = 886, kTargetClan = 889,
                   kTargetRelation = 890;
constexpr uint32_t kTargetDataNone = 888, kTargetDataSome = 887, kTargetDataFull = 882;
constexpr uint32_t kGuardName = 1155, kGuardHealth = 1156, kGuardOutOfRange = 1158, kGuardInRange = 1159;

// The top four bits select game object ids: 0x20000010 gives 2. SelectTarget never requests target
// data for such ids.
bool IsGameObjectId(uint32_t id) { return (id >> 28) == 2 || (id >> 28) == 3; }

bool IsGameState(uint32_t state) {
    return (state & CMVL_UIEvent::kFamilyMask) == CMVL_UIEvent::kGameFamily;
}

Vector3 PositionOf(const MVL_EntityRecord& r) { return Vector3(r.x, r.y, r.z); }

float DistanceSq(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

CZPH_AnimatedGameObject* AnimatedObjectOf(const CZPH_RegistryEntry* entry) {
    if (!entry || entry->kind != CZPH_RegistryEntry::kGameObject || !entry->gameObject) return nullptr;
    return entry->gameObject->Animated();
}

uint32_t ColourOfRelation(uint32_t relation) {
    static const float kColours[8][3] = {{1.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.5f},  {0.0f, 1.0f, 0.0f},
                                         {0.5f, 0.75f, 1.0f}, {1.0f, 1.0f, 0.0f}, {1.0f, 0.5f, 0.25f},
                                         {1.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 1.0f}};
    // The relation is masked to 0..7, so any higher flag bits shifted along still land in the
    // table; the first Set argument is the same for every row.
    const float* c = kColours[relation & 7];
    return ColorArgb().Set(1.0f, c[0], c[1], c[2]).value;
}

} // namespace

uint32_t CMVL_Game::RelationColour(const MVL_EntityRecord& record) {
    // Flagged records use relation 0's colour whatever their relation bits: flags 0x0C give
    // relation 3, while 0x0D gives 0.
    return ColourOfRelation((record.flags & kRecordFlagged) ? 0 : (record.flags >> 2) & 7);
}

void CMVL_Game::SelectTarget(CZPH_RegistryEntry* entry, int32_t quiet) {
    const uint32_t newId = entry ? entry->id : 0;
    const uint32_t oldId = SelectedTarget();
    // The time is 0 without an engine; it is only used to start object animations.
    const float now = Engine() ? Engine()->EngineTime() : 0.0f;
    if (entry) {
        const MVL_EntityRecord* record = m_data.FindEntity(newId);
        // No record gives a full bar and a character record its health. Another record with an
        // animated game object plays its default animation while selected and a random one again
        // once deselected below.
        if (!record)
            m_targetHealthBar.SetPercent(100);
        else if (record->recordType == kRecordCharacter)
            m_targetHealthBar.SetPercent(static_cast<int16_t>(static_cast<const MVL_CharacterRecord*>(record)->healthPercent));
        else if (CZPH_AnimatedGameObject* object = AnimatedObjectOf(record->engineHandle))
            object->player.PlayDefault(now);
        // Only a quiet value of 0 posts the message; players and player-like records take one
        // text, everything else the other.
        if (quiet == 0) {
            const bool player = record && (record->kind == kKindPlayer || (record->flags & kRecordPlayerLike));
            AddMessageTextId(player ? kTextPlayerTargeted : kTextOtherTargeted, kGreen, 1, &newId);
        }
    } else {
        m_targetHealthBar.SetPercent(100);
    }
    // Window closing and the old object's animation run only on a real change of id, to or from 0
    // included, never for 0 to 0.
    if (entry || oldId != 0) {
        if (newId != oldId) {
            MVL_UIState& ui = m_uiEvent.State();
            if (IsGameState(ui.uiState)) {
                if (ui.windows[kWinMerchant339] || ui.windows[kWinMerchant994] ||
                    ui.windows[kWinClanUpgrade1074]) {
                    m_uiEvent.ShowMerchantWindow(0, 1);
                    m_uiEvent.ShowShopWindow(0, 1);
                    m_uiEvent.ShowClanUpgradeWindow(0, 0, 1);
                }
                const uint32_t container = m_items.container.type;
                if (ui.windows[kWinContainer107] && container >= 1 && container <= 5)
                    m_uiEvent.ShowStashWindow(0, -1, 1);
            }
            const MVL_EntityRecord* old = oldId ? m_data.FindEntity(oldId) : nullptr;
            if (CZPH_AnimatedGameObject* object = AnimatedObjectOf(old ? old->engineHandle : nullptr))
                object->player.PlayRandom(now);
            // With the follow camera on and mouse look not 1, a quiet change of target stops the
            // attack.
            if (m_control.followCamera && m_control.mouseLook != 1 && quiet == 1) RequestStopAttack();
        }
    }
    m_data.m_stateWords[CMVL_Data::kSelectedTarget] = newId;
    RefreshTargetWindow(1);
    // Target data is asked for only on quiet changes to a non-zero id that is not a game object.
    if (newId != 0 && quiet == 1 && !IsGameObjectId(newId)) RequestTargetData(newId);
}

void CMVL_Game::FaceTarget() {
    const MVL_EntityRecord* target = SelectedTarget() ? m_data.FindEntity(SelectedTarget()) : nullptr;
    if (!target) {
        ShowSystemString(kTextNoTarget, kGreen);
        return;
    }
    Vector3 position = PositionOf(*target);
    // The engine's position replaces the record's when the entity has a handle.
    if (target->engineHandle) GetEntityPosition(position, target->engineHandle);
    FaceAvatarTowards(position, 1);
}

int32_t CMVL_Game::TargetEntityById(uint32_t id) {
    CZPH_RegistryEntry* entry = Registry() ? Registry()->Find(id) : nullptr;
    if (!entry) return 0;
    // Already selected returns 1 without sending anything. The entry also needs a character record
    // that is not being removed, or nothing is selected.
    if (SelectedTarget() == id) return 1;
    const MVL_CharacterRecord* record = m_data.FindCharacter(id);
    if (!record || record->removing) return 0;
    RequestTarget(id);
    SelectTarget(entry, 1);
    return 1;
}

void CMVL_Game::ReselectLastTarget() {
    const uint32_t last = m_worldEntry.lastTargetId;
    if (last == 0 || last == SelectedTarget()) return;
    if (CZPH_RegistryEntry* entry = Registry() ? Registry()->Find(last) : nullptr) {
        // Out of range returns early and keeps lastTargetId for a later try.
        if (GetDistanceToEntity(entry, 1) > kTargetRangeSq) return;
        MVL_CharacterRecord* record = m_data.FindCharacter(last);
        if (record && !record->removing) {
            if (RecordCharacter(*record)) {
                SelectTarget(entry, 1);
                RequestTarget(last);
                FaceTarget();
            } else {
                // Without an engine character yet, only data is requested and the id is kept.
                RequestEntityData(last, 0, record);
            }
            return;
        }
    }
    // Reached when the entry or its character record is gone or being removed.
    m_worldEntry.lastTargetId = 0;
}

void CMVL_Game::CycleTarget(int32_t kind) {
    if (kind < 1 || kind > 5) return;
    // Kinds 1 to 5 pick, in order: living players, living unflagged non-players, flagged
    // non-players dead or alive, living players matching the friendly clan mask, and living
    // players or non-players not matching it.
    const uint32_t friendly = m_data.m_filterMasks[1];
    const auto candidate = [&](const MVL_CharacterRecord& r) {
        const bool living = r.state != kStateDead;
        const bool flagged = (r.flags & kRecordFlagged) != 0;
        switch (kind) {
        case 1: return living && r.kind == kKindPlayer;
        case 2: return living && r.kind == kKindNonPlayer && !flagged;
        case 3: return r.kind == kKindNonPlayer && flagged;
        case 4: return living && r.kind == kKindPlayer && MatchesClanMask(r, friendly);
        default:
            return living && (r.kind == kKindPlayer || r.kind == kKindNonPlayer) && !MatchesClanMask(r, friendly);
        }
    };
    Vector3 own;
    GetAvatarPosition(own);
    const uint32_t current = SelectedTarget();
    // Without a current target c is 0, so every candidate in range counts as farther and the
    // nearest one wins.
    float c = 0.0f;
    if (const MVL_EntityRecord* target = current ? m_data.FindEntity(current) : nullptr)
        c = DistanceSq(own, PositionOf(*target));
    MVL_CharacterRecord* farther = nullptr;
    MVL_CharacterRecord* nearer = nullptr;
    float fartherD = 0.0f, nearerD = 0.0f;
    m_data.FirstCharacter();
    while (MVL_CharacterRecord* r = m_data.NextCharacter()) {
        if (r->removing || r->id == current || !candidate(*r)) continue;
        // Records without an engine character are asked for data and left out of this round.
        if (!RecordCharacter(*r)) {
            RequestEntityData(r->id, 0, r);
            continue;
        }
        const float d = DistanceSq(own, PositionOf(*r));
        if (d > kTargetRangeSq) continue;
        // Strictly nearer only: between equal distances the record met first stays.
        if (d > c && (!farther || d < fartherD)) {
            farther = r;
            fartherD = d;
        } else if (d <= c && (!nearer || d < nearerD)) {
            nearer = r;
            nearerD = d;
        }
    }
    // With the current target at 25 and others at 16, 36 and 49, the next farther one, 36, wins.
    // With none beyond 25 the choice wraps to the nearest, 16.
    MVL_CharacterRecord* winner = farther ? farther : nearer;
    if (!winner) {
        ShowSystemString(kTextNoCandidate, kGreen);
        return;
    }
    RequestTarget(winner->id);
    SelectTarget(winner->engineHandle, 1);
}

int32_t CMVL_Game::FollowTarget(int32_t mode) {
    const MVL_EntityRecord* target = SelectedTarget() ? m_data.FindEntity(SelectedTarget()) : nullptr;
    if (!target) {
        ShowSystemString(kTextNoTarget, kSystemColour);
        return 0;
    }
    const uint8_t state = m_data.m_own.record.state;
    if (state == kStateDead || state == kStateSeated) {
        ShowSystemString(kTextCannotFollowNow, kSystemColour);
        return 0;
    }
    Vector3 own;
    GetAvatarPosition(own);
    Vector3 at = PositionOf(*target);
    if (target->engineHandle) GetEntityPosition(at, target->engineHandle);
    // The range check uses the engine position. Mode 0 follows and posts a message, while other
    // modes approach silently and get their own too-far text.
    if (DistanceSq(own, at) >= kFollowRangeSq) {
        ShowSystemString(mode == 0 ? kTextTooFarToFollow : kTextTooFarToApproach, kSystemColour);
        return 0;
    }
    m_worldEntry.followedId = target->id;
    m_targeting.followMode = static_cast<uint8_t>(mode);
    m_control.moving = 0;
    if (mode == 0) ShowSystemString(kTextFollowing, kSystemColour);
    m_worldEntry.autoRun = false;
    if (m_control.followCamera && m_control.mouseLook != 1) TurnCameraBehindAvatar(1);
    return 1;
}

void CMVL_Game::StopFollowing(uint32_t textId) {
    m_control.cameraTurn = 0;
    m_worldEntry.followedId = 0;
    // The followed id and camera turn are cleared; followMode itself is left as it was.
    if (m_targeting.followMode == MVL_TargetingState::kFollow) ShowSystemString(textId, kSystemColour);
}

void CMVL_Game::TargetTellName() {
    const MVL_TellPartners& partners = m_data.m_tellPartners;
    const int32_t slot = partners.replyTarget;
    if (slot < 0 || slot >= static_cast<int32_t>(kTellPartnerSlots)) return;
    const char16_t* name = partners.names[slot];
    const uint32_t n = std::min<uint32_t>(partners.lengths[slot], kNameFieldChars);
    if (n == 0) return;
    // The partner's own name first; only without it the first name that begins with it.
    MVL_CharacterRecord* exact = nullptr;
    MVL_CharacterRecord* prefix = nullptr;
    m_data.FirstCharacter();
    while (MVL_CharacterRecord* r = m_data.NextCharacter()) {
        // Names shorter than the partner's cannot match. With partner "ab", a record "ab" wins
        // over an earlier "abc", which would be taken only if no exact name exists.
        if (r->kind != kKindPlayer || r->displayNameLength == 0 || r->displayNameLength < n) continue;
        if (!std::equal(name, name + n, r->displayName)) continue;
        if (r->displayNameLength == n) {
            exact = r;
            break;
        }
        if (!prefix) prefix = r;
    }
    MVL_CharacterRecord* r = exact ? exact : prefix;
    // A match without an engine handle is not targeted.
    if (!r || !r->engineHandle) return;
    RequestTarget(r->id);
    SelectTarget(r->engineHandle, 1);
    FaceTarget();
}

bool CMVL_Game::TargetTrackedEntity() {
    return m_trackedEntity.id != 0 && TargetEntityById(m_trackedEntity.id) != 0;
}

void CMVL_Game::TargetPartyMember(int32_t row, int32_t skipOwn) {
    const MVL_PartyRecord& party = m_data.m_own.party;
    const uint32_t count = std::min<uint32_t>(party.memberCount, kPartyMembers);
    // Rows are counted from 1.
    if (row < 1) return;
    uint32_t index = 0;
    // With skipOwn, row counts only members other than the own character; among own, A and B, row
    // 2 picks B. If no such row exists the index ends at count and nothing is targeted.
    if (skipOwn) {
        int32_t seen = 0;
        for (index = 0; index < count; ++index)
            if (party.members[index].id != OwnId() && ++seen == row) break;
    } else {
        // Without skipOwn, the row is offset from the first member shown.
        index = party.firstShown + static_cast<uint32_t>(row) - 1;
    }
    if (index < count) TargetEntityById(party.members[index].id);
}

void CMVL_Game::RefreshTrackedEntity() {
    MVL_TrackedEntity& t = m_trackedEntity;
    const bool shown = m_uiEvent.State().windows[kWinGuardRange1152] != 0;
    // No tracked id hides the window if it is shown.
    if (t.id == 0) {
        if (shown) m_uiEvent.ShowGuardRangeWindow(0, 1);
        return;
    }
    if (!shown) m_uiEvent.ShowGuardRangeWindow(1, 0);
    MVL_CharacterRecord* record = m_data.FindCharacter(t.id);
    // A missing record, or one without an engine character, counts as out of range.
    const bool inRange = record && RecordCharacter(*record) &&
                         GetDistanceToEntity(record->engineHandle, 1) <= t.rangeSquared;
    if (record && !t.nameShown) {
        // The guarded entity's name takes the colour of its relation alone, a flagged record's too.
        m_uiEvent.SetObjectText(kGuardName, 0, record->displayName, static_cast<int32_t>(record->displayNameLength),
                                ColourOfRelation(record->flags >> 2), 1, 0, 1);
        m_uiEvent.SetGaugeValue(kGuardHealth, 0, static_cast<int16_t>(record->healthPercent));
        // Name and health gauge are written only the first time the record is found while
        // nameShown stays set.
        t.nameShown = 1;
    }
    // The two range markers are switched only when the range state changes.
    if (inRange != (t.inRange != 0)) {
        t.inRange = inRange ? 1 : 0;
        m_frameUi->SetObjectActive(kGuardInRange, inRange ? 1 : 0);
        m_frameUi->SetObjectActive(kGuardOutOfRange, inRange ? 0 : 1);
    }
}

void CMVL_Game::RefreshTargetWindow(int32_t savePosition) {
    CMVL_UIEvent& ui = m_uiEvent;
    const uint32_t id = SelectedTarget();
    // No target hides the window if it is open.
    if (id == 0) {
        if (ui.IsTargetWindowOpen()) ui.ShowTargetWindow(0, savePosition);
        return;
    }
    const MVL_EntityRecord* record = m_data.FindEntity(id);
    const MVL_CharacterRecord* character =
        record && record->recordType == kRecordCharacter ? static_cast<const MVL_CharacterRecord*>(record) : nullptr;
    if (record) {
        // Plain records are non-character or flagged records. They get a fixed colour and no
        // relation, clan, guild or health gauge.
        const bool plain = !character || (record->flags & kRecordFlagged);
        const uint32_t colour = plain ? ColorArgb().Set(1.0f, 1.0f, 1.0f, 0.0f).value : RelationColour(*record);
        const uint32_t relation = plain ? 0 : (record->flags >> 2) & 7;
        const uint32_t clanMark = plain ? 0 : character->faction;
        // A guild is shown only for player kinds and only when no clan mark is set.
        const uint32_t guild = !plain && record->kind == kKindPlayer ? character->guildId : 0;
        if (!plain) ui.SetGaugeValue(kTargetHealth, 0, static_cast<int16_t>(character->healthPercent));
        ui.SetObjectText(kTargetName, 0, record->displayName, static_cast<int32_t>(record->displayNameLength), colour,
                         1, 0, 1);
        char16_t text[CMVL_TextTable::kTextCapacity];
        if (clanMark != 0) {
            const int32_t n = FormatInto(clanMark, text);
            if (n > 0) {
                // The logo icon goes in before the clan text, which is then set with 0 instead of
                // 1 in its fifth argument.
                const uint32_t logo = GetClanLogoFor(clanMark);
                if (logo) ui.AppendTextIcon(kTargetClan, 0, static_cast<int32_t>(logo), 1, 1);
                ui.SetObjectText(kTargetClan, 0, text, n, colour, logo ? 0 : 1, 0, 1);
            } else {
                ui.SetObjectText(kTargetClan, 0, u"", 0, colour, 1, 0, 1);
            }
        } else if (guild != 0) {
            // A guild without a name record leaves the clan box as it was.
            if (const MVL_NameRecord* name = m_data.FindGuildName(guild, kGuildName))
                ui.SetObjectText(kTargetClan, 0, name->name, static_cast<int32_t>(name->length), colour, 1, 0, 1);
        } else {
            ui.SetObjectText(kTargetClan, 0, u"", 0, colour, 1, 0, 1);
        }
        // Relation 0, or text that fails to format, leaves the relation box empty.
        const int32_t n = relation != 0 ? FormatInto(kFirstRelationText + relation, text) : 0;
        ui.SetObjectText(kTargetRelation, 0, text, n > 0 ? n : 0, colour, 1, 0, 1);
    } else {
        // Without a record the three text boxes are emptied but keep their colour, and the window
        // is still shown.
        for (uint32_t box : {kTargetName, kTargetClan, kTargetRelation}) ui.SetObjectText(box, 0, u"", 0, CMVL_UIEvent::kKeepColour, 1, 0, 1);
    }
    if (!ui.IsTargetWindowOpen()) ui.ShowTargetWindow(1, savePosition);
    const bool gauge = character != nullptr && !(record->flags & kRecordFlagged);
    ui.SetObjectShown(kTargetHealth, gauge);
    ui.SetObjectShown(kTargetHealthFrame, gauge);
    // Data value 0, 1 or 2 shows its own marker. Without a record only the none marker shows, and
    // a record with any other value shows none of the three.
    const uint8_t data = record ? record->byte : 0;
    ui.SetObjectShown(kTargetDataNone, data == 0);
    ui.SetObjectShown(kTargetDataSome, record && data == 1);
    ui.SetObjectShown(kTargetDataFull, record && data == 2);
}
