/*
 * Applies entity states (normal, dead, seated, translucent and `kFifth`) to the own avatar and to
 * other characters, fades out removed characters, and advances every character each frame. State
 * updates carry sequence numbers, and older ones are dropped. `RemoveEntity` drops game objects at
 * once but only marks characters; `UpdateEntity` then fades them and pushes their ids onto
 * `m_removalQueue` for release. Each frame, a record goes through the first case that applies:
 * removal fade, dead or seated placement, a running jump, then weapon restore, queued actions and
 * movement-queue advance or a stop-point jump.
 */
#include "client/app/MVL_Game.h"

#include "client/app/MovementQueue.h"
#include "Engine/audio/AudioManager.h"
#include "Engine/character/CharHandle.h"
#include "Engine/engine/Engine.h"
#include "platform/core/Clock.h"

namespace {

constexpr uint8_t kNormal = 0, kDead = 1, kSeated = 2, kTranslucent = 3, kFifth = 4;
constexpr uint32_t kSeatedEffect = 489, kFifthEffect = 330;
constexpr int32_t kSeatedSlot = 0, kFifthSlot = 3, kCarriedItemSlot = 5;
constexpr int32_t kIdle = 0, kLastIdle = 2, kNPCDeath = 23, kNPCSeated = 25;
constexpr uint32_t kDimFlag = 0x100000, kCarriesItemFlag = 0x8000;
constexpr float kDimAlpha = 0.33f, kHalfAlpha = 0.5f;
constexpr uint32_t kRemovalDelayMs = 5;
constexpr uint32_t kTextCancelLeave = 612, kTextDeathInfo = 784, kTextDeathNotice = 961;
constexpr uint32_t kDeathInfoFilterBit = 8;
constexpr uint32_t kNormalCursor = 1;

bool IsPlayerHandle(const MVL_CharacterRecord& r) {
    return r.engineHandle && r.engineHandle->kind == CZPH_RegistryEntry::kPlayerCharacter;
}

} // namespace

// ---- helpers of the entity code -------------------------------------------------------------------------

CZPH_CharEffectService* CMVL_Game::Effects() {
    // A set `m_effects` takes precedence over the engine's effect manager.
    if (m_effects) return m_effects;
    return Engine() ? Engine()->VFXManager() : nullptr;
}

CZPH_CharBase* CMVL_Game::RecordCharacter(const MVL_CharacterRecord& record) const {
    const CZPH_RegistryEntry* entry = record.engineHandle;
    if (!entry || !entry->object) return nullptr;
    // Only player and non-player entries carry a character handle; other kinds yield null.
    if (entry->kind != CZPH_RegistryEntry::kPlayerCharacter && entry->kind != CZPH_RegistryEntry::kNonPlayerCharacter)
        return nullptr;
    return static_cast<CHandle*>(entry->object)->character;
}

CZPH_CharBase* CMVL_Game::AvatarCharacter() const {
    return m_worldEntry.avatar ? m_worldEntry.avatar->character : nullptr;
}

// Returns null for an unknown or fading record. When the record exists without a character, it
// requests data and still hands the record back through `record`.
CZPH_CharBase* CMVL_Game::PresentableCharacter(uint32_t id, MVL_CharacterRecord*& record) {
    record = m_data.FindCharacter(id);
    if (!record || record->removing) return nullptr;
    CZPH_CharBase* character = RecordCharacter(*record);
    if (!character) RequestEntityData(id, 0, record);
    return character;
}

void CMVL_Game::PlaceCharacter(MVL_CharacterRecord& record, Matrix4 placement) {
    CZPH_ObjectRegistry* registry = Registry();
    if (!registry || !record.engineHandle) return;
    // Non-player characters are placed `kNPCDrop` lower; the matrix is a copy, so the caller's
    // stays unchanged.
    if (record.engineHandle->kind == CZPH_RegistryEntry::kNonPlayerCharacter) placement.m[3][1] -= kNPCDrop;
    registry->SetMatrix(record.engineHandle, placement);
}

void CMVL_Game::DeselectTarget(bool requestFirst) {
    // Whether the target request goes before or after clearing the selection depends on
    // `requestFirst`.
    if (requestFirst) RequestTarget(0);
    CallPort(m_world, &CMVL_WorldPort::SelectTarget, nullptr, 1);
    m_data.m_stateWords[CMVL_Data::kSelectedTarget] = 0;
    if (!requestFirst) RequestTarget(0);
}

void CMVL_Game::ReleaseCharacter(MVL_CharacterRecord& record) {
    if (CZPH_ObjectRegistry* registry = Registry()) registry->Release(record.engineHandle);
    record.engineHandle = nullptr;
    // Slots are nulled after the handle is released without `RemoveEffect`. The record itself is
    // removed at the end, so callers must not use it afterwards.
    std::fill(std::begin(record.effectSlots), std::end(record.effectSlots), nullptr);
    RemoveMapMarker(record.id);
    m_frameUi->FreeLabel(record.labelSlot);
    m_frameUi->FreeLabel(record.secondLabelSlot);
    m_data.RemoveFloatingTexts(record.id);
    m_data.RemoveCharacter(&record);
}

// ---- states ---------------------------------------------------------------------------------------------

void CMVL_Game::SetEntityState(uint32_t id, uint8_t state, uint32_t sequence) {
    if (id == OwnId()) {
        SetOwnEntityState(state, sequence);
        return;
    }
    MVL_CharacterRecord* record = m_data.FindCharacter(id);
    if (!record) return;
    if (!RecordCharacter(*record)) {
        RequestEntityData(id, 0, record);
        return;
    }
    SetOtherEntityState(*record, state, sequence);
}

void CMVL_Game::SetOwnEntityState(uint8_t state, uint32_t sequence) {
    MVL_CharacterRecord& own = m_data.m_own.record;
    // A stored sequence of 0 accepts anything; otherwise older sequences are dropped and equal
    // ones applied (stored 7: 5 is ignored, 7 is applied).
    if (own.stateSequence != 0 && own.stateSequence > sequence) return;
    own.stateSequence = sequence;
    MVL_WorldEntryState& w = m_worldEntry;
    const uint8_t old = own.state;
    CZPH_CharBase* avatar = AvatarCharacter();
    const float now = EngineTime();

    // These states stop following, movement and auto-run before anything else.
    if (state == kDead || state == kSeated || state == kTranslucent) {
        w.autoRun = false;
        if (m_world && m_world->IsFollowing()) m_world->StopFollowing(kStopFollowingText);
        m_control.moving = 0;
    }
    // Sitting keeps a running exit countdown, starting it if the notice timer is off; any other
    // state cancels the leave and tells the user.
    if (IsExitCountdownRunning()) {
        if (state == kSeated) {
            if (!m_noticeTimer.IsOn()) StartExitCountdown();
        } else {
            CancelExitCountdown();
            SendLeaveWorld(0);
            ShowSystemString(kTextCancelLeave, kSystemColour);
        }
    }
    // Leaving death or sitting restores the stance mode; leaving death also closes a death notice
    // that was shown.
    if ((old == kDead && state != kDead) || (old == kSeated && state != kSeated)) {
        if (avatar) avatar->SetMode(static_cast<int32_t>(w.stance), -1.0f);
        if (old == kDead && w.deathNoticeShown) {
            m_uiEvent.ShowNoticeBox(0, 0, 0, nullptr);
            w.deathNoticeShown = false;
        }
    }

    switch (state) {
    case kNormal:
        if (old != kNormal && avatar) {
            avatar->Alpha = 1.0f;
            avatar->PlayActionEx(kIdle, now, 0, 0, 0);
        }
        break;
    case kDead:
        if (old != kDead) {
            own.queuedActionsRunning = 0;
            own.jumpRunning = 0;
            m_data.RemoveFloatingTexts(own.id);
            m_inputUi->SetCursorIcon(kNormalCursor);
            if (avatar) {
                avatar->Jumping = avatar->Falling = 0;
                avatar->Alpha = 1.0f;
                // The last mode is the death pose and the one before it the seated pose.
                avatar->SetMode(avatar->ModeCount - 1, -1.0f);
                avatar->PlayAction(kIdle, now, 0);
            }
            if (w.deathSound != 0 && m_audio) m_audio->QueueSound(w.deathSound, now, Vector3(0.0f, 0.0f, 0.0f), 0);
            // With the filter bit set, the death goes to the info text and window; otherwise a
            // notice box is shown and remembered for closing later.
            if (m_data.m_own.characterFlags & kDeathInfoFilterBit) {
                AddInfoTextId(kTextDeathInfo, kSystemColour);
                if (m_ui) m_ui->ShowInfoWindow(1, 1, 1);
            } else {
                w.deathNoticeShown = true;
                m_uiEvent.ShowNoticeBox(1, kTextDeathNotice, 0, nullptr);
            }
        }
        // Every death message, a repeated one too: the dead deal with nobody.
        CloseDealingsAtDeath();
        break;
    case kSeated:
        if (old != kSeated) {
            own.queuedActionsRunning = 0;
            own.jumpRunning = 0;
            if (avatar) {
                avatar->Jumping = avatar->Falling = 0;
                avatar->Alpha = 1.0f;
                avatar->SetMode(avatar->ModeCount - 2, -1.0f);
                avatar->PlayAction(kIdle, now, 0);
            }
            // Added only when missing, so a repeated seated message does not restart the effect.
            if (!own.effectSlots[kSeatedSlot]) SetOwnEffectSlot(kSeatedSlot, kSeatedEffect);
        }
        break;
    case kTranslucent:
        if (old != kTranslucent && avatar) {
            avatar->Alpha = kHalfAlpha;
            w.alphaChange = -kHalfAlpha;
        }
        break;
    case kFifth:
        if (!own.effectSlots[kFifthSlot]) SetOwnEffectSlot(kFifthSlot, kFifthEffect);
        break;
    default:
        break;
    }

    // Any state other than its own drops the seated or `kFifth` effect, including a direct change
    // from seated to `kFifth`.
    if (own.effectSlots[kSeatedSlot] && state != kSeated) SetOwnEffectSlot(kSeatedSlot, kNoEffect);
    if (own.effectSlots[kFifthSlot] && state != kFifth) SetOwnEffectSlot(kFifthSlot, kNoEffect);
    // Stored last so the switch above compares against the old state.
    own.state = state;
    w.autoRun = false;
}

void CMVL_Game::CloseDealingsAtDeath() {
    using UI = CMVL_InputUIPort;
    if (!m_inputUi) return;
    if (m_inputUi->IsWindowOpen(UI::kContainer)) m_inputUi->ShowWindow(UI::kContainer, 0);
    CloseMerchant();
    for (UI::Window window : {UI::kMerchant, UI::kShop, UI::kClanUpgrade, UI::kAuction})
        if (m_inputUi->IsWindowOpen(window)) m_inputUi->ShowWindow(window, 0);
    // An open amount dialog is answered with the third reply rather than just closed.
    if (m_inputUi->IsWindowOpen(UI::kAmountDialog)) m_goldEntryReplies.SendThird();
}

// Expects a loaded character, as `SetEntityState` checks; sequences follow the same rule as for
// the own record.
void CMVL_Game::SetOtherEntityState(MVL_CharacterRecord& record, uint8_t state, uint32_t sequence) {
    if (record.stateSequence != 0 && record.stateSequence > sequence) return;
    record.stateSequence = sequence;
    CZPH_CharBase& character = *RecordCharacter(record);
    const bool player = IsPlayerHandle(record);
    const uint8_t old = record.state;
    const float now = EngineTime();

    if (player && ((old == kDead && state != kDead) || (old == kSeated && state != kSeated)))
        character.SetMode(static_cast<int32_t>(record.stance), -1.0f);

    // Fading records only take the new state and lose the seated effect.
    if (!record.removing) {
        switch (state) {
        case kNormal:
            if (old != kNormal) {
                character.Alpha = 1.0f;
                character.PlayActionEx(kIdle, now, 0, 0, 0);
            }
            break;
        case kDead: {
            // Floating texts go on every death message, repeated ones included.
            m_data.RemoveFloatingTexts(record.id);
            if (old == kDead) break;
            if (SelectedTarget() == record.id) DeselectTarget(false);
            Matrix4 latest;
            // The body is placed at the latest queued position before the death pose.
            if (record.movementQueue && record.movementQueue->GetLatestPosition(latest)) PlaceCharacter(record, latest);
            SetDeathPresentation(record.engineHandle);
            // The slots are emptied after looping effects restart, so the carried-item and flag
            // effects below are played fresh into free slots.
            std::fill(std::begin(record.effectSlots), std::end(record.effectSlots), nullptr);
            if (record.flags & kCarriesItemFlag)
                SetEntityEffectSlot(record, kCarriedItemSlot, GetCarriedItemEffect(record.faction));
            UpdateEntityFlagEffects(record, 0);
            break;
        }
        case kSeated:
            if (old == kSeated) break;
            if (player) {
                character.Jumping = character.Falling = 0;
                character.Alpha = 1.0f;
                character.SetMode(character.ModeCount - 2, -1.0f);
                character.PlayAction(kIdle, now, 0);
                if (!record.effectSlots[kSeatedSlot]) SetEntityEffectSlot(record, kSeatedSlot, kSeatedEffect);
            } else {
                character.Alpha = 1.0f;
                // Non-player characters use their own seated action; players switch to the seated
                // mode with an effect.
                character.PlayAction(kNPCSeated, now, 1);
            }
            record.queuedActionsRunning = 0;
            record.jumpRunning = 0;
            break;
        case kTranslucent:
            if (old != kTranslucent) character.Alpha = kHalfAlpha;
            break;
        default:
            break;
        }
    }

    // Only players carry the seated effect, so only they lose it here.
    if (player && record.effectSlots[kSeatedSlot] && state != kSeated) {
        character.RemoveEffect(record.effectSlots[kSeatedSlot]);
        record.effectSlots[kSeatedSlot] = nullptr;
    }
    record.state = state;
}

void CMVL_Game::SetDeathPresentation(CZPH_RegistryEntry* handle) {
    if (!handle) return;
    MVL_CharacterRecord* record = m_data.FindCharacter(handle->id);
    // A stale handle that no longer belongs to the record is ignored.
    if (!record || record->engineHandle != handle) return;
    CZPH_CharBase* character = RecordCharacter(*record);
    if (!character) return;
    m_data.DropPendingFloatingTexts(record->id);
    const float now = EngineTime();
    character->Jumping = character->Falling = 0;
    if (handle->kind == CZPH_RegistryEntry::kPlayerCharacter) {
        character->SetMode(character->ModeCount - 1, -1.0f);
        character->PlayAction(kIdle, now, 0);
    } else {
        character->PlayAction(kNPCDeath, now, 1);
    }
    // Players get the death mode with idle, and others get the death action.
    character->RestartLoopingEffects();
    record->queuedActionsRunning = 0;
    record->jumpRunning = 0;
}

void CMVL_Game::SetOwnEffectSlot(int32_t slot, uint32_t effect) {
    if (slot < 0 || slot >= MVL_CharacterRecord::kEffectSlots) return;
    CZPH_CharBase* avatar = AvatarCharacter();
    if (!avatar) return;
    CZPH_CharEffect*& held = m_data.m_own.record.effectSlots[slot];
    if (held) avatar->RemoveEffect(held);
    held = nullptr;
    if (effect == kNoEffect) return;
    // Same slot rules as for other characters, but started at engine time.
    if (CZPH_CharEffectService* effects = Effects()) held = effects->PlayById(effect, Matrix4(true), avatar, EngineTime());
}

// ---- removal --------------------------------------------------------------------------------------------

void CMVL_Game::RemoveEntity(uint32_t id) {
    // A selected target is deselected for either kind.
    if (SelectedTarget() == id && id != 0) DeselectTarget(false);
    // Game objects are released at once.
    if (IsObjectId(id)) {
        MVL_EntityRecord* object = m_data.FindGameObject(id);
        if (!object) return;
        m_frameUi->FreeLabel(object->labelSlot);
        if (CZPH_ObjectRegistry* registry = Registry()) registry->ReleaseById(id);
        m_data.RemoveFloatingTexts(id);
        m_data.RemoveGameObjectById(id);
        return;
    }
    if (!IsCharacterId(id)) return;
    MVL_CharacterRecord* record = m_data.FindCharacter(id);
    if (!record) return;
    if (const CZPH_CharBase* character = RecordCharacter(*record)) {
        // The last shown position is kept so a dead body sinks from where it stood.
        record->x = character->Position.x;
        record->y = character->Position.y;
        record->z = character->Position.z;
    }
    record->removing = 1;
    // The fade starts 5 ms after removal; release happens later through the removal queue.
    record->fadeStartTick = plat::GetTickCount() + kRemovalDelayMs;
    m_data.RemoveFloatingTexts(id);
}

// ---- the per-frame pass ---------------------------------------------------------------------------------

void CMVL_Game::UpdateEntities() {
    const uint32_t now = plat::GetTickCount();
    const float engineTime = EngineTime();
    Vector3 own;
    // The avatar position is read once per frame for every record's markers.
    GetAvatarPosition(own);
    m_data.FirstCharacter();
    while (MVL_CharacterRecord* record = m_data.NextCharacter()) {
        CZPH_CharBase* character = RecordCharacter(*record);
        // Fading records and those without an engine character keep their labels as they are.
        const bool present = !record->removing && character;
        UpdateEntity(*record, character, now, engineTime);
        if (present) UpdateCharacterMarkers(*record, own);
    }
}

void CMVL_Game::UpdateEntity(MVL_CharacterRecord& record, CZPH_CharBase* character, uint32_t now, float engineTime) {
    if (record.removing) {
        if (!character) {
            // A fading record with no character is queued for release at once.
            if (RemovalEntry* entry = m_removalQueue.PushBack()) entry->entityId = record.id;
            return;
        }
        // Signed: the start lies 5 ms ahead of the removal, across the wrap too.
        const int32_t since = static_cast<int32_t>(now - record.fadeStartTick);
        if (since <= 0) return;
        // Halfway through `kFadeOutMs`, alpha is 0.5 and a dead body has sunk half its
        // bounding-box height below `record.y`.
        const float alpha = 1.0f - static_cast<float>(since) / static_cast<float>(kFadeOutMs);
        if (alpha > 0.0f) {
            character->CastShadow = 0;
            character->Alpha = alpha;
            if (record.state == kDead) {
                Matrix4 sunk = character->Matrix;
                sunk.m[3][1] = record.y - (1.0f - alpha) * character->GetBoundingBox().size[1];
                if (CZPH_ObjectRegistry* registry = Registry()) registry->SetMatrix(record.engineHandle, sunk);
            }
        } else if (RemovalEntry* entry = m_removalQueue.PushBack()) {
            entry->entityId = record.id;
        }
        return;
    }
    if (!character) return;

    const bool player = IsPlayerHandle(record);
    // Dimmed players are drawn at 0.33 alpha; otherwise full alpha is restored every frame.
    if (player) character->Alpha = (record.flags & kDimFlag) ? kDimAlpha : 1.0f;
    // The movement queue may turn the character only when no weapon refresh or queued action is
    // pending.
    const int32_t turning = record.weaponRefresh == 0 && record.queuedActionsRunning == 0 ? 1 : 0;
    CMVL_MovementQueue* queue = record.movementQueue;

    // Dead and seated characters are only held at the latest queued position.
    if (record.state == kDead || record.state == kSeated) {
        Matrix4 latest;
        if (queue && queue->GetLatestPosition(latest)) PlaceCharacter(record, latest);
        return;
    }
    if (record.jumpRunning) {
        CZPH_SceneCollision* scene = Engine() ? Engine()->SceneContainer() : nullptr;
        const CZPH_FrameTime time{engineTime, Engine() ? Engine()->FrameStep() : 0.0f};
        // Without a scene, or when `UpdateJump` reports the jump over, the jump ends and the queue
        // point that started it is dropped.
        if (!scene || !character->UpdateJump(time, *scene)) {
            record.jumpRunning = 0;
            if (queue) queue->PopPoint();
        }
        return;
    }
    // The drawn weapon comes back, without storing, once the current action lies outside 26 to 49.
    if (record.weaponRefresh && (character->CurrentAction < 26 || character->CurrentAction > 49)) {
        SetEntityWeapon(record.id, record.drawnWeapon, 0, 0);
        record.weaponRefresh = 0;
    }
    // The next queued action starts only when the current one has fallen back to idle. For a count
    // of 2, actions 0 and 1 play in turn, and at index 2 everything resets with normal rate.
    if (record.queuedActionsRunning && character->CurrentAction <= kLastIdle) {
        if (record.queuedActionCount <= 0) {
            record.queuedActionsRunning = 0;
        } else if (record.nextQueuedAction < record.queuedActionCount &&
                   record.nextQueuedAction < MVL_CharacterRecord::kQueuedActionSlots) {
            // `clearQueue` 0 keeps the queue; `PlayEntityAction` marks the record running again.
            PlayEntityAction(record.id, record.queuedActions[record.nextQueuedAction], 0, 0);
            character->AnimTimer.rate = record.queuedActionRate;
            ++record.nextQueuedAction;
        } else {
            record.queuedActionCount = 0;
            record.nextQueuedAction = 0;
            record.queuedActionsRunning = 0;
            character->AnimTimer.rate = 1.0f;
        }
    }
    if (!queue) return;
    Matrix4 placement;
    uint32_t action = 0;
    if (queue->Advance(placement, action, turning, now)) {
        record.x = placement.m[3][0];
        record.y = placement.m[3][1];
        record.z = placement.m[3][2];
        // Movement animations never replace a queued action; players also take the queue's
        // animation rate.
        if (!record.queuedActionsRunning && action != CMVL_MovementQueue::kKeepAction) {
            if (player) character->AnimTimer.rate = queue->AnimationRate();
            character->PlayAction(static_cast<int32_t>(action), engineTime, 0);
        }
        PlaceCharacter(record, placement);
        return;
    }
    float facing = 0.0f;
    // With no movement left, a stop point that carries an action turns, places and starts a jump,
    // which the jump branch updates on later frames.
    if (queue->GetStopPoint(action, placement, facing) && action != CMVL_MovementQueue::kKeepAction) {
        queue->SetFacing(facing);
        PlaceCharacter(record, placement);
        character->StartJump(action, CZPH_FrameTime{engineTime, Engine() ? Engine()->FrameStep() : 0.0f});
        record.jumpRunning = 1;
    }
}
