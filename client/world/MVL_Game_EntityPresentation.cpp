/*
 * Shows stance changes, weapon and attachment meshes, flag-driven looping effects, played actions,
 * emotes and their chat texts for the own avatar and for other characters, and removes every
 * entity. A call for the own id works on the avatar, `m_worldEntry` and `m_data.m_own.record`.
 * Other ids go through `PresentableCharacter` or `m_data.FindCharacter`; when the record has no
 * engine character yet, entity data is requested instead. Effect slots hold effect pointers, and
 * an old effect is removed before a new one is stored. Forcing an action clears the record's
 * queued-action and jump flags, so the per-frame update does not resume them over it.
 */
#include "client/app/MVL_Game.h"

#include "client/app/GeometryMath.h"
#include "client/app/MovementQueue.h"
#include "diag/MVL_PerfMonitor.h"
#include "Engine/character/CharHandle.h"
#include "Engine/engine/Engine.h"

#include <cmath>

namespace {

// One slot per half of an item's list value: index 0 takes the model from the low 16 bits, index 1
// from the high 16 bits. Drawn and sheathed models use separate slot pairs, so one pair can be
// detached without touching the other.
constexpr int32_t kDrawnSlots[2] = {9, 10};
constexpr int32_t kSheathedSlots[2] = {11, 12};
// Actions 0 to `kLastIdle` count as idle for hit reactions and queued actions; actions above
// `kLastPlainAction` are cut back to idle when the stance changes.
constexpr int32_t kIdle = 0, kLastIdle = 2, kHitReaction = 24, kLastPlainAction = 24;
constexpr uint8_t kDead = 1, kSeated = 2, kFifth = 4;
constexpr uint32_t kItemTable = 0;
constexpr uint32_t kNormalCursor = 1, kCombatCursor = 2;
constexpr uint32_t kAttachmentTiming = 13;           // the performance monitor's category of attachments
constexpr uint32_t kMusicStepMs = 5000;
constexpr float kFacingEpsilon = 0.00001f;
constexpr uint32_t kEmoteColour = 0xFF7FFFFFu;

struct FlagEffect {
    int32_t slot;
    uint32_t flag;
    uint32_t effect;
};
// Each row ties one bit of `record.flags` to an effect slot and the effect kept in that slot while
// the bit is set.
constexpr FlagEffect kFlagEffects[] = {
    {1, 0x40, 490}, {2, 0x80, 491}, {4, 0x800, 331}, {8, 0x40000, 806}, {9, 0x80000, 807},
};
// Slot 7 is shared by two flags; when both are set, the first flag's effect wins.
constexpr int32_t kRestartedSlot = 7;
constexpr uint32_t kRestartedFirstFlag = 0x10000, kRestartedSecondFlag = 0x20000;
constexpr uint32_t kRestartedFirstEffect = 1503, kRestartedSecondEffect = 1502;

// Emotes 26 to 48: the base text and whether the emote has four texts (actor and target cases) or two.
struct EmoteTexts {
    uint32_t base;
    bool four;
};
constexpr uint32_t kFirstEmote = 26;
// Indexed by emote minus `kFirstEmote`; `ShowEmoteText` derives the other text ids as base-1,
// base-2 and base-3.
constexpr EmoteTexts kEmoteTexts[] = {
    {2047, true}, {2055, true}, {2043, true}, {2051, true}, {2089, false}, {2059, true}, {2039, true},
    {2091, false}, {2093, false}, {2063, true}, {2067, true}, {2071, true}, {2075, true}, {2079, true},
    {2083, true}, {2087, true}, {2151, false}, {2155, true}, {2159, true}, {2163, true}, {2167, true},
    {2169, false}, {2173, true},
};

} // namespace

// ---- stance and weapons ---------------------------------------------------------------------------------

void CMVL_Game::SetEntityStance(uint32_t id, uint32_t stance) {
    // One time value serves every `PlayAction` below.
    const float now = EngineTime();
    if (id == OwnId()) {
        MVL_CharacterRecord& own = m_data.m_own.record;
        if (CZPH_CharBase* avatar = AvatarCharacter()) {
            avatar->SetMode(static_cast<int32_t>(stance), -1.0f);
            // Actions above `kLastPlainAction` are dropped back to idle at normal rate with jump
            // state cleared, so the new stance mode shows; plain actions keep playing under the
            // new mode.
            if (avatar->CurrentAction > kLastPlainAction) {
                own.queuedActionsRunning = 0;
                own.jumpRunning = 0;
                avatar->Jumping = avatar->Falling = 0;
                avatar->AnimTimer.rate = 1.0f;
                avatar->PlayAction(kIdle, now, 0);
            }
        }
        // Cleared even without an avatar, so queued actions never resume after a stance change;
        // the stance is narrowed to 16 bits in the world entry.
        own.queuedActionCount = 0;
        m_worldEntry.stance = static_cast<uint16_t>(stance);
        return;
    }
    MVL_CharacterRecord* record = nullptr;
    CZPH_CharBase* character = PresentableCharacter(id, record);
    if (!character) return;
    character->SetMode(static_cast<int32_t>(stance), -1.0f);
    // Players keep a plain action that is already running; non-player characters are always reset
    // to idle.
    if (record->engineHandle->kind == CZPH_RegistryEntry::kPlayerCharacter) {
        if (character->CurrentAction > kLastPlainAction) {
            character->Jumping = character->Falling = 0;
            character->AnimTimer.rate = 1.0f;
            character->PlayAction(kIdle, now, 0);
        }
    } else {
        character->AnimTimer.rate = 1.0f;
        character->PlayAction(kIdle, now, 0);
    }
    record->queuedActionsRunning = 0;
    record->jumpRunning = 0;
    record->stance = stance;
    record->queuedActionCount = 0;
}

// Looks the item up in item table 0; `lists` packs two 1-based indexes into the character type's
// item list, and 0 means no model. Types from `kNpcItemList` up are refused. Sheathed models use
// the store attach, offset and rotation and get no effect. Drawn models use the normal ones and
// can carry an effect bound to the mesh.
void CMVL_Game::AttachItemModels(CZPH_CharBase& character, uint32_t characterType, uint32_t item, int32_t sheathed,
                                 bool withEffects) {
    uint32_t lists = 0, icon = 0, third = 0;
    CZPH_Engine* engine = Engine();
    if (!engine || characterType >= CZPH_CharacterManager::kNpcItemList ||
        !m_tables.GetItemValues(item, kItemTable, &lists, &icon, &third))
        return;
    const CZPH_ItemTypeList& items = engine->Characters().ItemList(characterType);
    // For example, `lists` 0x00030000 gives {0, 3}: half 0 is skipped, and entry 2 goes to slot 10
    // when drawn or slot 12 when sheathed.
    const uint32_t indexes[2] = {lists & 0xFFFFu, lists >> 16};
    for (int i = 0; i < 2; ++i) {
        const ItemType* entry = indexes[i] != 0 ? items.Entry(indexes[i] - 1) : nullptr;
        if (!entry) continue;
        if (sheathed) {
            character.AttachMesh(entry->mesh, entry->attachStore, kSheathedSlots[i], entry->scale, entry->attachOffset,
                                 entry->attachRotation, nullptr);
            continue;
        }
        CZPH_CharEffect* effect = nullptr;
        CZPH_CharEffectService* effects = Effects();
        // The effect is started before the mesh is attached so that `AttachMesh` can bind it to
        // that mesh.
        if (withEffects && entry->effectId != 0 && effects)
            effect = effects->PlayById(static_cast<uint32_t>(entry->effectId), Matrix4(true), &character, EngineTime());
        character.AttachMesh(entry->mesh, entry->attach, kDrawnSlots[i], entry->scale, entry->offset, entry->rotation,
                             effect);
    }
}

void CMVL_Game::SetEntityWeapon(uint32_t id, uint32_t item, int32_t store, int32_t sheathed) {
    // Only the chosen pair is cleared; sheathing leaves drawn models in place and the reverse.
    const int32_t* slots = sheathed ? kSheathedSlots : kDrawnSlots;
    if (id == OwnId()) {
        MVL_WorldEntryState& w = m_worldEntry;
        CZPH_CharBase* avatar = AvatarCharacter();
        if (!avatar) return;
        // The music timer restarts only when the drawn weapon flips between none and some: 0 to 5
        // starts it, 5 to 7 does not.
        if (!sheathed && ((item == 0) != (w.drawnWeapon == 0))) m_musicTimer.Start(kMusicStepMs);
        avatar->DetachSlot(slots[0]);
        avatar->DetachSlot(slots[1]);
        // No item and bare hands attach no models; only the cursor and, with `store`, the
        // remembered drawn weapon change.
        if (item == 0 || item == kBareHandedWeapon) {
            if (sheathed) return;
            if (item == kBareHandedWeapon) {
                // With `store` 0, as emotes call it, `drawnWeapon` keeps the old item so a later
                // weapon refresh can put it back.
                if (store) w.drawnWeapon = item;
                m_inputUi->SetCursorIcon(kCombatCursor);
                return;
            }
            if (store) w.drawnWeapon = 0;
            m_inputUi->SetCursorIcon(kNormalCursor);
            return;
        }
        AttachItemModels(*avatar, w.characterType, item, sheathed, true);
        if (sheathed) return;
        if (store) w.drawnWeapon = item;
        m_inputUi->SetCursorIcon(kCombatCursor);
        return;
    }
    MVL_CharacterRecord* record = nullptr;
    CZPH_CharBase* character = PresentableCharacter(id, record);
    // Only player characters show weapons.
    if (!character || record->engineHandle->kind != CZPH_RegistryEntry::kPlayerCharacter) return;
    character->DetachSlot(slots[0]);
    character->DetachSlot(slots[1]);
    if (item != kBareHandedWeapon) AttachItemModels(*character, record->characterType, item, sheathed, true);
    // Sheathed calls never change the remembered drawn weapon.
    if (!sheathed && store) record->drawnWeapon = item;
}

// Picks the item list by who is shown: the own character type, a player's type, or the non-player
// list. `index` is 1-based, and 0 only detaches.
void CMVL_Game::SetEntityAttachment(uint32_t id, uint32_t index, int32_t slot) {
    CZPH_CharBase* character = nullptr;
    uint32_t list = 0;
    if (id == OwnId()) {
        character = AvatarCharacter();
        list = m_worldEntry.characterType;
    } else {
        MVL_CharacterRecord* record = nullptr;
        character = PresentableCharacter(id, record);
        if (character)
            list = record->engineHandle->kind == CZPH_RegistryEntry::kPlayerCharacter ? record->characterType
                                                                                      : CZPH_CharacterManager::kNpcItemList;
    }
    CZPH_Engine* engine = Engine();
    if (!character || !engine) return;
    // The slot is emptied before any check, so an index without an entry still clears what was
    // there.
    character->DetachSlot(slot);
    if (list > CZPH_CharacterManager::kNpcItemList) return;
    const ItemType* entry = index != 0 ? engine->Characters().ItemList(list).Entry(index - 1) : nullptr;
    if (!entry) return;
    // The timing covers both starting the effect and attaching the mesh.
    g_PerfMonitor.Begin(kAttachmentTiming);
    CZPH_CharEffect* effect = nullptr;
    CZPH_CharEffectService* effects = Effects();
    if (entry->effectId != 0 && effects)
        effect = effects->PlayById(static_cast<uint32_t>(entry->effectId), Matrix4(true), character, EngineTime());
    character->AttachMesh(entry->mesh, entry->attach, slot, entry->scale, entry->offset, entry->rotation, effect);
    g_PerfMonitor.End(kAttachmentTiming, 0);
}

// ---- effect slots ---------------------------------------------------------------------------------------

void CMVL_Game::SetEntityEffectSlot(MVL_CharacterRecord& record, int32_t slot, uint32_t effect) {
    // Out-of-range slots are ignored.
    if (slot < 0 || slot >= MVL_CharacterRecord::kEffectSlots) return;
    CZPH_CharBase* character = RecordCharacter(record);
    if (!character) {
        // Without an engine character the slot is left untouched and data is requested.
        RequestEntityData(record.id, 0, &record);
        return;
    }
    if (record.kind != 1 && record.kind != 2) return;
    CZPH_CharEffect*& held = record.effectSlots[slot];
    // The old effect leaves the character before the new one starts, so a slot never holds two
    // effects; `kNoEffect` only clears the slot.
    if (held) character->RemoveEffect(held);
    held = nullptr;
    if (effect == kNoEffect) return;
    if (CZPH_CharEffectService* effects = Effects())
        held = effects->PlayById(effect, Matrix4(true), character, character->AnimTimer.time);
}

void CMVL_Game::PutFlagEffect(MVL_CharacterRecord& record, int32_t own, int32_t slot, uint32_t effect) {
    if (own)
        SetOwnEffectSlot(slot, effect);
    else
        SetEntityEffectSlot(record, slot, effect);
}

// Other records are handled only for kind 1 with a loaded character; the own record skips these
// checks.
void CMVL_Game::UpdateEntityFlagEffects(MVL_CharacterRecord& record, int32_t own) {
    if (!own) {
        if (record.kind != 1) return;
        if (!RecordCharacter(record)) {
            RequestEntityData(record.id, 0, &record);
            return;
        }
    }
    // An effect is played only when its flag is set and its slot is empty, and it is removed only
    // when the flag is clear and the slot is held, so repeated calls leave running effects alone.
    // For example, flags 0x840 fill slots 1 and 4.
    for (const FlagEffect& row : kFlagEffects) {
        const bool set = (record.flags & row.flag) != 0;
        if (set && !record.effectSlots[row.slot])
            PutFlagEffect(record, own, row.slot, row.effect);
        else if (!set && record.effectSlots[row.slot])
            PutFlagEffect(record, own, row.slot, kNoEffect);
    }
    // Replaced on every call, so it starts again.
    if (record.flags & kRestartedFirstFlag)
        PutFlagEffect(record, own, kRestartedSlot, kRestartedFirstEffect);
    else if (record.flags & kRestartedSecondFlag)
        PutFlagEffect(record, own, kRestartedSlot, kRestartedSecondEffect);
    else if (record.effectSlots[kRestartedSlot])
        PutFlagEffect(record, own, kRestartedSlot, kNoEffect);
}

// ---- actions and emotes ---------------------------------------------------------------------------------

void CMVL_Game::PlayEntityHitAction(uint32_t id) {
    const float now = EngineTime();
    if (id == OwnId()) {
        CZPH_CharBase* avatar = AvatarCharacter();
        // The avatar reacts only while its current action is idle (0 to 2).
        if (avatar && avatar->CurrentAction <= kLastIdle) avatar->PlayAction(kHitReaction, now, 0);
        return;
    }
    MVL_CharacterRecord* record = nullptr;
    CZPH_CharBase* character = PresentableCharacter(id, record);
    // Others are skipped while a queued action or jump runs. Marking the record as running keeps
    // movement animations from replacing the reaction until it returns to idle.
    if (!character || record->queuedActionsRunning || record->jumpRunning) return;
    character->PlayAction(kHitReaction, now, 0);
    record->queuedActionsRunning = 1;
}

void CMVL_Game::PlayEntityAction(uint32_t id, uint32_t action, uint32_t target, int32_t clearQueue) {
    MVL_CharacterRecord* record = m_data.FindCharacter(id);
    if (!record) return;
    // The queue is cleared even when the action is then refused.
    if (clearQueue) record->queuedActionCount = 0;
    // Dead, seated and fading characters play no action.
    if (record->state == kDead || record->state == kSeated || record->removing) return;
    CZPH_CharBase* character = RecordCharacter(*record);
    if (!character) {
        RequestEntityData(id, 0, record);
        return;
    }
    if (target != 0) {
        Vector3 at(0.0f, 0.0f, 0.0f);
        bool known = true;
        if (target == OwnId()) {
            GetAvatarPosition(at);
        } else {
            const MVL_EntityRecord* other = m_data.FindEntity(target);
            known = other && other->engineHandle;
            if (known) GetEntityPosition(at, other->engineHandle);
        }
        // From the record's position: the placed matrix of a non-player character stands lower.
        Vector3 forward(at.x - record->x, at.y - record->y, at.z - record->z);
        // The squared-length check keeps `Normalize` away from a zero vector when the target
        // stands on the record's position.
        if (known && forward.LengthSq() > kFacingEpsilon) {
            forward.Normalize();
            const Vector3 up(0.0f, 1.0f, 0.0f);
            // `side` is up × forward; a target at (3,0,4) from the origin gives forward
            // (0.6,0,0.8) and side (0.8,0,-0.6).
            const Vector3 side(up.y * forward.z - up.z * forward.y, up.z * forward.x - up.x * forward.z,
                               up.x * forward.y - up.y * forward.x);
            Matrix4 facing(true);
            facing.m[0][0] = side.x, facing.m[0][1] = side.y, facing.m[0][2] = side.z;
            facing.m[1][0] = up.x, facing.m[1][1] = up.y, facing.m[1][2] = up.z;
            facing.m[2][0] = forward.x, facing.m[2][1] = forward.y, facing.m[2][2] = forward.z;
            facing.m[3][0] = record->x, facing.m[3][1] = record->y, facing.m[3][2] = record->z;
            // The movement queue takes the same heading, so later movement does not turn the
            // character back.
            if (record->movementQueue) record->movementQueue->SetFacing(GetHeadingFromMatrix(facing));
            PlaceCharacter(*record, facing);
        }
    }
    // A running player jump is ended; otherwise `UpdateEntity` would keep updating the jump
    // instead of the action.
    if (record->engineHandle->kind == CZPH_RegistryEntry::kPlayerCharacter && record->jumpRunning) {
        character->Jumping = character->Falling = 0;
        record->jumpRunning = 0;
    }
    character->PlayAction(static_cast<int32_t>(action), EngineTime(), 0);
    record->queuedActionsRunning = 1;
}

// Dead, seated and `kFifth` actors play no emote. The drawn weapon is hidden without storing, and
// `weaponRefresh` asks for it back once the action leaves the emote range.
void CMVL_Game::PlayEmoteAction(uint32_t actor, uint32_t action, uint32_t target) {
    if (actor == OwnId()) {
        MVL_CharacterRecord& own = m_data.m_own.record;
        if (own.state == kDead || own.state == kSeated || own.state == kFifth) return;
        own.weaponRefresh = 1;
        SetEntityWeapon(OwnId(), 0, 0, 0);
        if (CZPH_CharBase* avatar = AvatarCharacter()) avatar->PlayAction(static_cast<int32_t>(action), EngineTime(), 0);
        if (m_world && m_world->IsFollowing()) m_world->StopFollowing(kStopFollowingText);
        m_control.moving = 0;
        MVL_WorldEntryState& w = m_worldEntry;
        // Faces the selected target only when standing or auto-running; `autoRun` is read here
        // before it is cleared below.
        if (SelectedTarget() != 0 && target == SelectedTarget() && (w.moveFlags == 0 || w.autoRun))
            CallPort(m_world, &CMVL_WorldPort::FaceTarget);
        w.autoRun = false;
        return;
    }
    MVL_CharacterRecord* record = m_data.FindCharacter(actor);
    if (!record || record->state == kDead || record->state == kSeated || record->state == kFifth) return;
    record->weaponRefresh = 1;
    SetEntityWeapon(actor, 0, 0, 0);
    // Other actors drop any queued actions for the emote.
    PlayEntityAction(actor, action, target, 1);
}

void CMVL_Game::ShowEmoteText(uint32_t emote, uint32_t actor, uint32_t target) {
    // Only emotes 26 to 48 have texts.
    if (emote < kFirstEmote || emote >= kFirstEmote + std::size(kEmoteTexts)) return;
    const EmoteTexts& texts = kEmoteTexts[emote - kFirstEmote];
    const bool ownActor = actor == OwnId();
    uint32_t textId = texts.base;
    uint32_t values[2] = {0, 0};
    // Two-text emotes: the own actor gets base-1 with no value, and others get base with the
    // actor's id.
    if (!texts.four) {
        if (ownActor) textId = texts.base - 1;
        else values[0] = actor;
    } else if (ownActor) {
        // Four-text emotes, own actor: base-3 without a target and base-2 with one. For emote 26
        // (base 2047) with a target, that gives 2045.
        textId = target == 0 ? texts.base - 3 : texts.base - 2;
        values[0] = target;
    } else if (target == 0) {
        // Another actor's four-text emote without a target shows nothing.
        return;
    } else if (target == OwnId()) {
        textId = texts.base - 1;
        values[0] = actor;
    } else {
        values[0] = actor;
        values[1] = target;
    }
    char16_t text[CMVL_TextTable::kTextCapacity];
    const int32_t length = m_textTable.Format2(textId, values[0], values[1], text, CMVL_TextTable::kTextCapacity);
    // Nothing is shown for an empty result or when formatting reports a name error.
    if (length <= 0 || m_textTable.GetErrorCode() == CMVL_TextTable::kErrName) return;
    AddMessageText(text, length, kEmoteColour);
}

// ---- the cursor and removing everything ------------------------------------------------------------------

void CMVL_Game::RemoveAllEntities() {
    // Iteration restarts after each removal because `RemoveEntity` changes the game-object list.
    for (;;) {
        m_data.FirstGameObject();
        MVL_EntityRecord* object = m_data.NextGameObject();
        if (!object) break;
        const uint32_t id = object->id;
        RemoveEntity(id);
        if (m_data.FindGameObject(id) != object) continue;
        // An id outside the game objects' kinds: taken out here, or the loop would never end.
        if (CZPH_ObjectRegistry* registry = Registry()) registry->Release(object->engineHandle);
        m_frameUi->FreeLabel(object->labelSlot);
        m_data.RemoveGameObject(object);
    }
    // Characters are only marked for fading here, so the list does not change and one pass reaches
    // them all.
    m_data.FirstCharacter();
    while (MVL_CharacterRecord* record = m_data.NextCharacter()) RemoveEntity(record->id);
}
