/*
 * Runs the game's update passes: the clock text, the ping lights, a periodic entity scan, music,
 * area names and the compass needle. The scan releases characters and released objects that are
 * stale or far from the avatar, re-requests data for the confirmed target and advances the
 * message-of-the-day states. The music, area and compass passes share m_worldEntry. areaMusic is
 * written by UpdateAreaMusic and read by UpdateMusic. UpdateCompassHeading sets compassTarget,
 * which RotateCompass then approaches step by step through compassShown.
 */
#include "client/app/MVL_Game.h"

#include "client/app/GeometryMath.h"
#include "Engine/audio/AudioManager.h"
#include "Engine/character/CharHandle.h"
#include "Engine/engine/Engine.h"
#include "Engine/scene/Scene.h"
#include "Engine/scene/SceneRecords.h"
#include "platform/core/Clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr uint32_t kClockBox = 37;
constexpr uint32_t kClockText = 112;
constexpr float kSecondsPerHour = 3600.0f;
constexpr uint32_t kPingGood = 300, kPingSlow = 750;
constexpr uint32_t kPingGoodLight = 3, kPingSlowLight = 5, kPingBadLight = 4;
constexpr uint8_t kReleasedObjectKind = 4;
constexpr uint32_t kPartyScreenState = 0x2015;
constexpr uint32_t kMOTDBox = 670;
constexpr uint32_t kFirstCombatMusic = 40, kCombatMusicTracks = 6;
constexpr uint32_t kMusicPlain = 0, kMusicLoop = 1, kMusicAtOnce = 2, kMusicLoopAtOnce = 3;
constexpr int kMusicChancePercent = 2;
constexpr uint32_t kTextEnteredArea = 786, kTextLeftArea = 787;
constexpr uint32_t kCompassNeedle = 46;
constexpr float kPi = 3.1415927f, kTwoPi = 6.2831855f, kQuarterTurn = 1.5708f;

} // namespace

void CMVL_Game::GetGameClock(uint32_t& hours, uint32_t& minutes) const
{
    // Time of day is in seconds, so 45900 gives 12.75, which is hours 12 and minutes 45. Both
    // values are truncated, not rounded.
    const float time = m_engineObject.TimeOfDay() / kSecondsPerHour;
    hours = static_cast<uint32_t>(time);
    minutes = static_cast<uint32_t>((time - static_cast<float>(hours)) * 60.0f);
}

void CMVL_Game::UpdateClockText()
{
    uint32_t hours = 0, minutes = 0;
    GetGameClock(hours, minutes);
    char text[16];
    // A precision of 2 on %u pads with zeros, so 9 and 5 print as "09:05".
    const int length = std::snprintf(text, sizeof text, "%.2u:%.2u", hours, minutes);
    char16_t wide[16];
    // The text is only digits and a colon, so each byte widens to the same UTF-16 unit.
    for (int i = 0; i < length; ++i) wide[i] = static_cast<unsigned char>(text[i]);
    m_frameUi->PutObjectText(kClockBox, wide, length);
}

void CMVL_Game::ShowGameClock()
{
    uint32_t values[2] = {};
    GetGameClock(values[0], values[1]);
    AddSystemText(kClockText, 2, values);
}

// ---- the connection indicator ---------------------------------------------------------------------------

void CMVL_Game::UpdatePingIndicator()
{
    // The lights are updated only while the UI state belongs to the game family.
    if (CMVL_UIEvent::StateFamily(m_frameUi->GetUIState()) != CMVL_UIEvent::kGameFamily) return;
    const uint32_t ping = m_netLink ? m_netLink->GetPing() : m_comms.GetPing();
    // Up to 300 is good, 301-750 is slow and above 750 is bad, so 500 gives level 1. Exactly one
    // of the three lights is active.
    const int32_t level = ping <= kPingGood ? 0 : ping <= kPingSlow ? 1 : 2;
    m_frameUi->SetObjectActive(kPingGoodLight, level == 0 ? 1 : 0);
    m_frameUi->SetObjectActive(kPingSlowLight, level == 1 ? 1 : 0);
    m_frameUi->SetObjectActive(kPingBadLight, level == 2 ? 1 : 0);
}

// ---- the 6000 ms pass -----------------------------------------------------------------------------------

void CMVL_Game::ScanEntities()
{
    const uint32_t now = plat::GetTickCount();
    Vector3 own;
    GetAvatarPosition(own);
    // Squared distances are compared, so no square root is needed.
    auto far = [&own](float x, float y, float z) {
        const float dx = x - own.x, dy = y - own.y, dz = z - own.z;
        return dx * dx + dy * dy + dz * dz > kFarDistanceSq;
    };

    m_data.FirstCharacter();
    while (MVL_CharacterRecord* record = m_data.NextCharacter()) {
        if (!record->engineHandle) continue;
        // Unsigned subtraction keeps the age right across a tick-counter wrap. A stale character
        // is released wherever it is and deselected with false. A fresh one is released only when
        // far, and deselected with true.
        if (now - record->lastUpdateTick > kStaleEntityMs) {
            if (SelectedTarget() == record->id) DeselectTarget(false);
        } else {
            Vector3 at(record->x, record->y, record->z);
            GetEntityPosition(at, record->engineHandle);
            if (!far(at.x, at.y, at.z)) continue;
            if (SelectedTarget() == record->id) DeselectTarget(true);
        }
        ReleaseCharacter(*record);
    }

    m_data.FirstGameObject();
    while (MVL_EntityRecord* object = m_data.NextGameObject()) {
        if (object->kind != kReleasedObjectKind || !object->engineHandle) continue;
        Vector3 at(object->x, object->y, object->z);
        GetEntityPosition(at, object->engineHandle);
        // Unlike characters, an object is removed only when it is both stale and far.
        if (now - object->lastUpdateTick <= kStaleEntityMs || !far(at.x, at.y, at.z)) continue;
        if (SelectedTarget() == object->id) DeselectTarget(true);
        if (CZPH_ObjectRegistry* registry = Registry()) registry->Release(object->engineHandle);
        // The handle is cleared, the map marker removed and the label slot freed before the record
        // itself goes.
        object->engineHandle = nullptr;
        RemoveMapMarker(object->id);
        m_frameUi->FreeLabel(object->labelSlot);
        m_data.RemoveGameObject(object);
    }

    // The server's TARGETING reply confirmed the target: its data is asked for again.
    const uint32_t target = SelectedTarget();
    const MVL_EntityRecord* selected = target != 0 ? m_data.FindEntity(target) : nullptr;
    // Only targets whose engine entry is not a game object are asked for again.
    if (selected && m_targetConfirmed && selected->engineHandle &&
        selected->engineHandle->kind != CZPH_RegistryEntry::kGameObject)
        RequestTargetData(target);
    if (PartyShown() || m_frameUi->GetUIState() == kPartyScreenState) RequestPartyMemberUpdates();

    MVL_MOTDState& motd = m_motd;
    // startTick is not reset, so after the delay one pass moves downloading to complete and
    // requests the list, and the next pass shows it. kShown is final.
    if (motd.state != MVL_MOTDState::kShown && now - motd.startTick > kMOTDDelayMs) {
        if (motd.state == MVL_MOTDState::kDownloading) {
            motd.state = MVL_MOTDState::kComplete;
            RequestMOTDList();
        } else if (motd.state == MVL_MOTDState::kComplete) {
            motd.state = MVL_MOTDState::kShown;
            ShowMOTD();
            m_uiEvent.SetTextBoxPos(kMOTDBox, 1, 1);
        }
    }
}

// ---- music and the area's name --------------------------------------------------------------------------

void CMVL_Game::UpdateAreaMusic()
{
    MVL_WorldEntryState& w = m_worldEntry;
    CZPH_Scene* scene = m_engineObject.ActiveScene();
    // A music box at the camera's position takes priority over the scene's own music. A result of
    // 0 means there is none.
    const int32_t placeMusic = scene ? scene->FindObjectAt(m_engineObject.Camera().WorldMatrix(), kBoxMusic) : 0;
    const uint32_t music = placeMusic != 0 ? static_cast<uint32_t>(placeMusic) : m_data.GetSceneMusic(m_sceneId);
    // areaMusic is recorded even while a weapon is drawn, but posted only when none is.
    // UpdateMusic plays it later.
    if (music == w.areaMusic) return;
    w.areaMusic = music;
    if (w.drawnWeapon == 0) m_events.Post(kEventMusic, music, kMusicPlain, 0);
}

void CMVL_Game::UpdateMusic(int32_t forced)
{
    const MVL_WorldEntryState& w = m_worldEntry;
    const bool playing = m_audio && m_audio->IsMusicPlaying();
    // Track numbers from 40 upward count as combat music.
    const bool combatPlaying = playing && m_audio->GetCurrentMusic() >= static_cast<int32_t>(kFirstCombatMusic);
    if (w.drawnWeapon != 0) {
        if (!forced && combatPlaying) return;
        // The track is one of 40-45: a rand() of 13 gives 40 + 1 = 41. Forced requests use the
        // at-once variants.
        const uint32_t track = kFirstCombatMusic + static_cast<uint32_t>(std::rand()) % kCombatMusicTracks;
        m_events.Post(kEventMusic, track, forced ? kMusicLoopAtOnce : kMusicLoop, 0);
        return;
    }
    if (forced) {
        m_events.Post(kEventMusic, w.areaMusic, kMusicAtOnce, 0);
        return;
    }
    // When area music is already playing it is left alone. When combat music is still playing with
    // no weapon drawn, it is replaced by the area music.
    if (playing) {
        if (combatPlaying) m_events.Post(kEventMusic, w.areaMusic, kMusicPlain, 0);
        return;
    }
    // When nothing is playing, the area music restarts on every call with RepeatMusic, and
    // otherwise with a 2 percent chance per call.
    if (m_data.m_settings.RepeatMusic || std::rand() % 100 < kMusicChancePercent)
        m_events.Post(kEventMusic, w.areaMusic, kMusicPlain, 0);
}

void CMVL_Game::UpdateAreaName()
{
    MVL_WorldEntryState& w = m_worldEntry;
    if (m_holdFlag) {
        // Clearing the area while held makes the current area be announced again once the hold
        // ends.
        w.areaId = MVL_WorldEntryState::kNoArea;
        return;
    }
    const MVL_CharacterRecord& own = m_data.m_own.record;
    int32_t found = MVL_WorldEntryState::kNoArea;
    FindLandmark(own.x, own.z, found);
    // Moving straight from one landmark into another announces only the entry. A left message
    // needs a previous area in range with a nonzero text.
    if (found >= 0 && found != w.areaId) {
        const uint32_t name = m_data.m_landmarks.marks[found].textId;
        AddSystemText(kTextEnteredArea, 1, &name);
    } else if (found < 0 && w.areaId >= 0 && w.areaId < static_cast<int32_t>(kLandmarks)) {
        const uint32_t name = m_data.m_landmarks.marks[w.areaId].textId;
        if (name != 0) AddSystemText(kTextLeftArea, 1, &name);
    }
    w.areaId = found;
}

// ---- the compass ----------------------------------------------------------------------------------------

void CMVL_Game::UpdateCompassHeading()
{
    const CZPH_CharBase* avatar = AvatarCharacter();
    if (!avatar) return;
    // The target is the avatar's heading plus a quarter turn, wrapped.
    m_worldEntry.compassTarget = WrapAngle(GetHeadingFromMatrix(avatar->Matrix) + kQuarterTurn);
}

void CMVL_Game::RotateCompass()
{
    MVL_WorldEntryState& w = m_worldEntry;
    if (w.compassShown == w.compassTarget) return;
    float difference = w.compassTarget - w.compassShown;
    // The difference is brought into (-pi, pi] so the needle turns the short way. With a target of
    // 3.0 and a shown angle of -3.0, the difference is 6.0 - 6.283, which is -0.283.
    if (difference > kPi) difference -= kTwoPi;
    else if (difference <= -kPi) difference += kTwoPi;
    const float seconds = Engine() ? Engine()->FrameStep() : 0.0f;
    // The needle turns at most a quarter turn per second: a 0.016 s frame allows 0.025 rad.
    // Without an engine the step is 0 and the needle stays still.
    const float limit = seconds * kQuarterTurn;
    const float step = std::clamp(difference, -limit, limit);
    m_frameUi->RotateGUIObject(kCompassNeedle, step, 1);
    // compassShown follows exactly the rotation that was applied, so it reaches the target over
    // later calls.
    w.compassShown = WrapAngle(w.compassShown + step);
}
