/*
 * Drives the own character's body, the camera's follow and the click-to-move marker, builds and
 * removes engine models for world objects, turns weather codes into rain or snow, and answers
 * attack, target and window-state queries. Most methods fetch an engine service (AvatarBody,
 * Effects, Registry or m_engine) and return quietly when it is absent. MakeObjectModel is where a
 * game-data record gets tied to a registry entry: it fills the record's handle, kind, tick, label,
 * appearance and display name, and sets m_clockResync. RemoveSpawnPointMarkers undoes that tie for
 * spawn-point objects, freeing each label and model before the record itself is removed.
 */
#include "client/app/MVL_Game.h"
#include "client/app/GeometryMath.h"

#include "diag/MVL_PerfMonitor.h"
#include "Engine/character/CharHandle.h"
#include "Engine/engine/ObjectRegistry.h"
#include "platform/core/Clock.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

namespace {

// Bit in MVL_EntityRecord::flags that makes CanAttack refuse an entity, whatever its type or
// state.
constexpr uint32_t kPeacefulFlag = 0x01;
// State value that CanAttack treats as dead; it is checked only for character records.
constexpr uint8_t kStateDead = 1;
// Kind stamped on records by CreateWorldObject; RemoveSpawnPointMarkers looks for records of
// kSpawnPointKind instead.
constexpr uint8_t kCreatedObjectKind = 3;
constexpr uint8_t kSpawnPointKind = 5;
// As SetWeather reads them, the low nibble 1 to 3 picks the strength, and the high nibble 1 means
// rain and 2 means snow.
constexpr uint32_t kFirstRain = 0x11, kLastRain = 0x13, kFirstSnow = 0x21, kLastSnow = 0x23;

} // namespace

// ---- following and targets ------------------------------------------------------------------------------

bool CMVL_Game::IsFollowing() const { return m_worldEntry.followedId != 0; }

int32_t CMVL_Game::GetFollowMode() const { return m_targeting.followMode; }

// A peaceful entity is never attackable. Any other non-character record is attackable whatever its
// state, and a character is attackable unless its state is dead.
bool CMVL_Game::CanAttack(const MVL_EntityRecord& entity) const {
    if (entity.flags & kPeacefulFlag) return false;
    return entity.recordType != kRecordCharacter || entity.state != kStateDead;
}

void CMVL_Game::SetTargetHealthPercent(uint32_t percent) {
    // Past 100 the bar keeps what it shows; the cast must not turn a huge value into a small one.
    if (percent <= 100) m_targetHealthBar.SetPercent(static_cast<int32_t>(percent));
}

// ---- the own character ------------------------------------------------------------------------------------

void CMVL_Game::ClearActionFlags() {
    MVL_PendingAction& action = m_data.m_own.data.pendingAction;
    action.pending = false;
    action.started = false;
}

// Returns false, leaving both outputs untouched, when there is no avatar body; the heading comes
// from the body's matrix, not from the record's facing.
bool CMVL_Game::GetOwnModelPose(MVL_Vec3& position, float& heading) const {
    const CZPH_CharBase* body = AvatarBody();
    if (!body) return false;
    position = MVL_Vec3{body->Position.x, body->Position.y, body->Position.z};
    heading = GetHeadingFromMatrix(body->Matrix);
    return true;
}

void CMVL_Game::StopAutoRun() { m_worldEntry.autoRun = false; }

// Non-finite angles are dropped so a NaN never reaches the body's matrix; after the rotation the
// camera is re-aimed at the new placement right away.
void CMVL_Game::TurnAvatar(float radians) {
    CZPH_CharBase* body = AvatarBody();
    if (!body || !std::isfinite(radians)) return;
    body->RotateY(radians);
    FollowAvatar(body->Matrix);
}

// Uses the frame timer's step as the follow time, while ToggleCameraMode passes the engine time to
// the same Follow call.
void CMVL_Game::FollowAvatar(const Matrix4& placement) {
    m_engineObject.Camera().Follow(placement, m_engineObject.Timer().Step(), 1);
}

// Leaving orbit mode and dropping the click-to-move marker always happen together here.
void CMVL_Game::ReleaseWorldCamera() {
    m_engineObject.SetCameraOrbitMode(0);
    ReleaseMoveMarker();
}

// Without an effect service the pointer is still cleared, so the marker is forgotten without being
// released.
void CMVL_Game::ReleaseMoveMarker() {
    if (!m_movement.moveMarker) return;
    if (CZPH_CharEffectService* effects = Effects()) effects->Release(m_movement.moveMarker);
    m_movement.moveMarker = nullptr;
}

// An existing marker is kept while a move is under way and movingSecond is clear; otherwise the
// old marker is released and, if still moving, a new one is played at m_control.moveTarget.
void CMVL_Game::UpdateMoveMarker() {
    CZPH_CharEffect*& marker = m_movement.moveMarker;
    if (marker && m_control.moving && !m_control.movingSecond) return;
    CZPH_CharEffectService* effects = Effects();
    if (marker && effects) effects->Release(marker);
    marker = nullptr;
    if (!m_control.moving) return;
    // Identity matrix whose translation row is set to the destination.
    Matrix4 at(true);
    at.m[3][0] = m_control.moveTarget.x;
    at.m[3][1] = m_control.moveTarget.y;
    at.m[3][2] = m_control.moveTarget.z;
    if (effects) marker = effects->PlayById(kMoveMarkerEffect, at, nullptr, m_engineObject.EngineTime());
    // Clearing movingSecond makes the early return above keep this new marker on later calls until
    // movingSecond is set again.
    m_control.movingSecond = 0;
}

// ---- other characters and world objects -------------------------------------------------------------------

void CMVL_Game::ClearMovementQueues() { m_data.ClearMovementQueues(); }

// Unknown ids, records without a live character and non-finite rates are all ignored.
void CMVL_Game::SetEntityAnimationRate(uint32_t id, float rate) {
    const MVL_CharacterRecord* record = m_data.FindCharacter(id);
    CZPH_CharBase* character = record ? RecordCharacter(*record) : nullptr;
    if (character && std::isfinite(rate)) character->AnimTimer.rate = rate;
}

void CMVL_Game::PlaceWorldObject(CZPH_RegistryEntry* handle, const Matrix4& world) {
    CZPH_ObjectRegistry* registry = Registry();
    if (handle && registry) registry->SetMatrix(handle, world);
}

// Only a game object that is already known and has no engine model yet gets one. The stored record
// receives the result, while entry supplies only the model and the label. Returns 1 on success and
// 0 otherwise.
int32_t CMVL_Game::CreateWorldObject(MVL_EntityRecord& entry) {
    MVL_EntityRecord* record = m_data.FindGameObject(entry.id);
    if (!record || record->engineHandle) return 0;
    return MakeObjectModel(*record, entry.appearance, entry.label, kCreatedObjectKind);
}

// Builds the placement from the record's position and facing, and times the registry call with the
// performance monitor. The record is written only after the handle exists.
int32_t CMVL_Game::MakeObjectModel(MVL_EntityRecord& record, uint32_t model, uint32_t label, uint8_t kind) {
    CZPH_ObjectRegistry* registry = Registry();
    if (!registry) return 0;
    Matrix4 world(true);
    MakePlacement(world, record.x, record.y, record.z, record.facing);
    g_PerfMonitor.Begin(CMVL_PerfMonitor::kObjectModel);
    CZPH_RegistryEntry* handle = registry->CreateGameObject(record.id, model, world, label);
    g_PerfMonitor.End(CMVL_PerfMonitor::kObjectModel, 0);
    // On failure the record is left exactly as it was, so it still has no handle.
    if (!handle) return 0;
    record.kind = kind;
    record.lastUpdateTick = plat::GetTickCount();
    record.engineHandle = handle;
    record.label = label;
    record.appearance = model;
    char16_t name[CMVL_TextTable::kTextCapacity];
    // A negative FormatInto result becomes 0, and a longer one is cut to kNameFieldChars
    // characters.
    const int32_t length = std::clamp<int32_t>(FormatInto(label, name), 0, static_cast<int32_t>(kNameFieldChars));
    // Zero-filling first leaves the unused tail of displayName as terminators.
    std::fill(std::begin(record.displayName), std::end(record.displayName), u'\0');
    std::copy(name, name + length, record.displayName);
    record.displayNameLength = static_cast<uint32_t>(length);
    // Empty names are stored on the record but not cached.
    if (length > 0) m_data.CacheEntityName(record.id, record.displayName, length);
    // The next MOVEMENT re-bases the server clock: making the model may have taken a while.
    m_clockResync = true;
    return 1;
}

void CMVL_Game::RemoveSpawnPointMarkers() {
    // Ids first: taking the target away reaches code that may walk the objects itself.
    std::vector<uint32_t> markers;
    // FirstGameObject resets the walk that NextGameObject advances.
    m_data.FirstGameObject();
    while (const MVL_EntityRecord* object = m_data.NextGameObject())
        if (object->kind == kSpawnPointKind) markers.push_back(object->id);
    for (uint32_t id : markers) {
        // The selection is dropped before the object goes, so no selection is left pointing at a
        // removed id.
        if (SelectedTarget() == id) DeselectTarget(false);
        // Looked up again by id, because the deselect may have changed the object list since the
        // ids were gathered.
        MVL_EntityRecord* object = m_data.FindGameObject(id);
        if (!object) continue;
        // Label, engine model and floating texts are freed while the record is still valid;
        // RemoveGameObject comes last because object points into the list.
        m_frameUi->FreeLabel(object->labelSlot);
        if (CZPH_ObjectRegistry* registry = Registry(); registry && object->engineHandle)
            registry->Release(object->engineHandle);
        m_data.RemoveFloatingTexts(id);
        m_data.RemoveGameObject(object);
    }
}

// ---- the weather --------------------------------------------------------------------------------------------

void CMVL_Game::SetWeather(uint32_t weather) {
    if (!m_engine) return;
    const MVL_SystemSettings& s = m_data.m_settings;
    const uint32_t counts[] = {s.LightWeatherCount, s.MediumWeatherCount, s.HeavyWeatherCount};
    const bool rain = weather >= kFirstRain && weather <= kLastRain;
    const bool snow = weather >= kFirstSnow && weather <= kLastSnow;
    // Any code outside both ranges, 0 included, stops the weather.
    if (!rain && !snow) {
        m_engine->StopWeather();
        return;
    }
    // For example, 0x12 gives strength 1 and MediumWeatherCount. The range checks keep the index
    // within 0 to 2.
    const uint32_t strength = (weather & 0x0F) - 1;
    const uint32_t most = static_cast<uint32_t>(std::numeric_limits<int32_t>::max());
    // Counts above INT32_MAX are capped so the signed cast cannot turn negative.
    const int32_t count = static_cast<int32_t>(std::min(counts[strength], most));
    if (rain)
        m_engine->StartRain(count);
    else
        m_engine->StartSnow(count);
}

// ---- the windows' open flags, as the UI controller keeps them ---------------------------------------------

bool CMVL_Game::IsActionBarShown() const { return m_uiEvent.IsHotbarShown(); }

bool CMVL_Game::IsContainerWindowOpen() const { return m_uiEvent.IsContainerWindowOpen(); }

bool CMVL_Game::IsTradeWindowOpen() const { return m_uiEvent.IsTradeWindowOpen(); }
