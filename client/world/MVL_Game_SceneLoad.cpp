/*
 * Moves the client into a scene. LoadScene saves what belongs to the scene being left, loads the
 * scene file and the avatar, and makes sure the game UI project is loaded. It then calls
 * EnterWorld, which resets the own character's per-scene state, places avatar and camera, restores
 * the per-character session and refreshes the world windows. Re-entering the scene already loaded
 * skips the file load and only resets the avatar's pose. Failures go through LeaveFailedScene,
 * which returns to the main menu when coming from the world and logs out otherwise, then shows a
 * message. The avatar handle lives in m_worldEntry.avatar and is created and dropped only through
 * LoadAvatar and ReleaseAvatar.
 */
#include "client/app/MVL_Game.h"

#include "client/app/GeometryMath.h"
#include "diag/MVL_PerfMonitor.h"
#include "platform/core/Clock.h"
#include "platform/core/DebugOutput.h"

#include <algorithm>

namespace {

constexpr uint32_t kSceneLoadTiming = 8;          // the performance monitor's category of scene loads
constexpr uint32_t kSceneFileChars = 260;
constexpr uint32_t kDefaultMoveMode = 2;          // run
constexpr uint8_t kStateDead = 1;
constexpr uint8_t kStateSeated = 2;
constexpr uint32_t kMusicFadesIn = 2;
// Character types 1, 3 and 5 have their own hurt and death sounds.
constexpr uint32_t kHurtSounds[2] = {110, 112};
constexpr uint32_t kDeathSounds[2] = {111, 113};
constexpr float kGammaUnit = 0.01f;

bool TakesSecondSounds(uint32_t type) { return type == 1 || type == 3 || type == 5; }

} // namespace

void CMVL_Game::LoadScene(const MVL_WorldEntryPoint* given) {
    // wasInWorld splits most later steps: a move between scenes saves and clears the old world,
    // while a first entry loads the window layout and macros for the entry character.
    const bool wasInWorld = m_inWorld;
    m_worldEntry.firstEntry = !wasInWorld;
    m_tutorialPending = false;
    // A message of the day still waiting belongs to the scene being left: the new one does not show it.
    if (wasInWorld) {
        m_motd.state = MVL_MOTDState::kShown;
    } else {
        m_motd.record = MVL_MOTDRecord{};
        m_motd.linesReceived = 0;
        m_motd.state = MVL_MOTDState::kNone;
    }
    MVL_WorldEntryPoint& entry = m_frontEnd.sceneEntry;
    // A null pointer, or the front end's own entry, reuses whatever sceneEntry already holds.
    if (given && given != &entry) entry = *given;

    m_holdFlag = false;
    // The new scene's own data is asked for at entry: until it comes, corrections and the tutorial wait.
    m_ownDataArrived = false;
    // Queued movement, buffered messages, the area id and any exit countdown are dropped before
    // either path, so the same-scene shortcut resets them too.
    m_data.ClearMovementQueues();
    ClearBufferedMessages();
    m_worldEntry.areaId = MVL_WorldEntryState::kNoArea;
    CancelExitCountdown();

    // Leaving writes the current character's session (hotbar page, chat channel, auction set),
    // window layout and name cache before anything is torn down. A first entry reads the layout of
    // the entering character and falls back to defaults when none loads.
    if (wasInWorld) {
        const MVL_PlayerSession session = CurrentPlayerSession();
        m_data.SavePlayerData(OwnId(), &session);
        m_data.SaveWindowLayout(OwnId());
        m_data.SaveNameCache();
    } else if (!m_data.LoadWindowLayout(entry.character)) {
        m_data.ResetWindowLayout();
    }
    ReleaseCharacterPreview();
    ReleaseMoveMarker();

    // Same scene while in the world: scene, avatar and object model queue stay as they are, and
    // only the pose and weapon are reset.
    if (wasInWorld && entry.scene == m_sceneId) {
        ResetPCState();
        EnterWorld(entry);
        return;
    }
    m_objectModelQueue.Clear();

    char sceneFile[kSceneFileChars] = {};
    // One less than the buffer is offered, so the zero-filled last char stays a terminator even
    // when the name fills the rest.
    if (!m_data.GetSceneFileName(entry.scene, sceneFile, kSceneFileChars - 1)) {
        m_worldReady = true;
        LeaveFailedScene(wasInWorld, kTextNoSceneFile);
        return;
    }
    // Every engine handle goes back before the engine hands its characters out again for the new scene.
    if (wasInWorld)
        ClearWorld();
    else
        m_macroList.LoadMacroFile(entry.character);
    ShowLoadingScreen(1);
    m_comms.ResetReceiveQueue();
    ConsoleLine("CLIENT:: Loading scene ID %u with Character %u (model %u)\n", entry.scene, entry.character,
                entry.model);

    g_PerfMonitor.Begin(kSceneLoadTiming);
    const int32_t loaded = m_scene->LoadScene(sceneFile);
    g_PerfMonitor.End(kSceneLoadTiming, 0);
    // A negative scene result and a failed avatar load are handled alike. The partly loaded scene
    // is removed and the loading screen taken down before leaving.
    if (loaded < 0 || !LoadAvatar(entry.model)) {
        m_scene->RemoveScene();
        m_worldReady = true;
        ConsoleLine("CLIENT:: Failed to load scene!");
        ShowLoadingScreen(0);
        LeaveFailedScene(wasInWorld, kTextSceneFailed);
        return;
    }

    // The game UI project is loaded only when the UI is in another state family; already in the
    // game family, only the highlights are cleared.
    if (CMVL_UIEvent::StateFamily(m_uiEvent.State().uiState) != CMVL_UIEvent::kGameFamily) {
        char project[256] = {};
        if (GetUIProjectFile(CMVL_UIEvent::kGameFamily, project, sizeof project))
            LoadUIProject(project, CMVL_UIEvent::kStateWorld);
        else
            plat::OutputDebugStringA("CMVL_Game::LoadScene() - Critical error, cannot load UI!!!\n");
    } else {
        m_uiEvent.ClearHighlights(1);
    }
    ShowLoadingScreen(0);

    // The chat layout comes from the saved window layout for the current screen width.
    m_uiEvent.SetChatLayout(static_cast<int32_t>(m_data.m_windowLayout.ChatLayoutFor(m_screenView.screenWidth)), 0);
    m_uiEvent.ResetGameUI();
    ApplyDetailSettings();
    EnterWorld(entry);

    // The low four bits of the model are the character type, as in EnterWorld. For example, model
    // 0x23 gives type 3, which takes index 1 of both sound tables. The sounds are chosen after
    // EnterWorld has run.
    const uint32_t second = TakesSecondSounds(entry.model & 15) ? 1 : 0;
    m_worldEntry.hurtSound = kHurtSounds[second];
    m_worldEntry.deathSound = kDeathSounds[second];
    m_data.ClearLandmarks();
    m_data.LoadLandmarks(entry.scene);
    ConsoleLine("CLIENT:: Successfully loaded scene!\n");
}

void CMVL_Game::LeaveFailedScene(bool wasInWorld, uint32_t textId) {
    if (wasInWorld)
        ReturnToMainMenu(1);
    else
        Logout(1);
    m_uiEvent.ReturnToTitle();
    m_uiEvent.ShowMessage(1, textId, 0, 0, 1);
}

void CMVL_Game::EnterWorld(const MVL_WorldEntryPoint& entry) {
    MVL_WorldEntryState& w = m_worldEntry;
    m_inWorld = true;
    w.workWindowOpen = false;
    m_sceneId = entry.scene;

    ResetAvatarSpeeds();
    MVL_OwnCharacter& own = m_data.m_own;
    MVL_CharacterRecord& record = own.record;
    record.id = entry.character;
    record.state = 0;
    w.allowedMoveMode = kDefaultMoveMode;
    own.movementMode = kDefaultMoveMode;
    m_control.pendingPower = 0;
    m_control.pendingSkill = 0;
    w.drawnWeapon = 0;
    own.data.weaponRange = 0;
    own.data.weaponSlot = 0;
    w.stance = 0;
    w.lastTargetId = 0;
    m_control.cursorMode = 0;
    const uint32_t now = plat::GetTickCount();
    record.lastUpdateTick = now;
    w.followedId = 0;
    w.moveFlags = 0;
    w.appearance = entry.model;
    w.characterType = static_cast<uint8_t>(entry.model & 15);
    w.autoRun = false;
    w.compassShown = w.compassTarget = 0.0f;
    m_data.m_stateWords[CMVL_Data::kSelectedTarget] = 0;

    // The facing is wrapped once, so the record and the placement rotation hold the same angle.
    const float facing = WrapAngle(entry.facing);
    record.x = entry.x;
    record.y = entry.y;
    record.z = entry.z;
    record.facing = facing;
    // Identity, then a rotation about the second axis by the facing, then the translation written
    // into the fourth row by hand; the camera gets the same placement.
    Matrix4 placement(true);
    placement.RotationEuler(0.0f, facing, 0.0f);
    placement.m[3][0] = entry.x;
    placement.m[3][1] = entry.y;
    placement.m[3][2] = entry.z;
    if (w.avatar) m_scene->PlaceAvatar(w.avatar, placement);
    m_scene->PlaceCamera(placement, m_data.GetCameraTurnFactor());

    m_shortTimer.Start(500);
    m_scanTimer.Start(6000);
    m_musicTimer.Start(5000);
    ResetPlayFlags();

    MVL_PlayerSession session;
    // Without saved data the character's data is reset and hotbar and chat start at 0; the auction
    // set is taken over only when data loaded.
    if (!m_data.LoadPlayerData(record.id, &session, 1)) {
        m_data.ResetPlayerData(record.id);
        session.slotGroup = 0;
        session.chatTab = 0;
    } else {
        m_data.m_auction.set = session.auctionSet;
    }
    m_uiEvent.ShowHotbar(1, static_cast<int32_t>(session.slotGroup), 0);
    m_uiEvent.SelectChatChannel(static_cast<int32_t>(session.chatTab), 0);
    CallPort(m_shellUi, &CMVL_ShellUIPort::SetTooltipDelay, static_cast<uint32_t>(m_data.m_settings.ToolTipSpeed));
    CallPort(m_shellUi, &CMVL_ShellUIPort::SetTooltipsEnabled, m_data.m_settings.EnableToolTip);

    // The name is cleared first, so a chosen row outside kMaxRows leaves an empty name. Otherwise
    // the row's name is copied, clipped to kNameUnits.
    std::fill(std::begin(record.displayName), std::end(record.displayName), u'\0');
    record.displayNameLength = 0;
    if (m_chosenRow < static_cast<uint32_t>(MVL_FrontEnd::kMaxRows)) {
        const MVL_CharacterRow& row = m_frontEnd.rows[m_chosenRow];
        const uint32_t length = std::min<uint32_t>(row.nameLength, MVL_CharacterRow::kNameUnits);
        std::copy(row.name, row.name + length, record.displayName);
        record.displayNameLength = length;
    }
    RequestMyPCData();
    m_lastReceiveTick = now;

    w.sceneMusic = m_data.GetSceneMusic(entry.scene);
    UpdateAreaMusic();
    // The scene music is posted with the fade-in argument after UpdateAreaMusic has run.
    m_events.Post(kEventMusic, w.sceneMusic, kMusicFadesIn, 0);

    // Logs are opened only when their setting is on and they are not already open, so re-entering
    // never toggles them shut.
    if (m_data.m_settings.ChatLogEnabled && !m_chatLog.IsOpen()) ToggleChatLog("1");
    if (m_data.m_settings.MessageLogEnabled && !m_messageLog.IsOpen()) ToggleMessageLog("1");

    UpdatePingIndicator();
    RefreshEffectIcons();
    RefreshTargetWindow(0);
    RefreshTellTargetLabel(0);
    RefreshChatTabLabel();
    EnterMapViews(entry);
    UpdateAreaName();
    ToggleCameraMode(m_camera.cameraMode != 0);
    CallPort(m_world, &CMVL_WorldPort::ActivateChatInput, 1);
    m_uiEvent.ShowQuantityDialog(0);
    m_uiEvent.ShowQuestion(0, 0, 0, nullptr);
    m_uiEvent.ShowGuildCreateDialog(0);
    m_uiEvent.ShowAmountDialog(0);
    m_uiEvent.ShowPopupMenu(0, 0, 0, 0);
    m_uiEvent.ShowNoticeBox(0, 0, 0, nullptr);
}

int32_t CMVL_Game::LoadAvatar(uint32_t appearance) {
    // An existing avatar is released before the new one is loaded; the result is 1 only when the
    // scene returned a handle.
    if (m_worldEntry.avatar) ReleaseAvatar();
    m_worldEntry.avatar = m_scene->LoadAvatar(appearance);
    return m_worldEntry.avatar ? 1 : 0;
}

void CMVL_Game::ReleaseAvatar() {
    if (!m_worldEntry.avatar) return;
    m_scene->ReleaseAvatar(m_worldEntry.avatar);
    m_worldEntry.avatar = nullptr;
}

void CMVL_Game::ResetPCState() {
    // Without an avatar the state is left untouched; with one, only a dead or seated avatar needs
    // its idle restarted, and the state is cleared in every case.
    if (!m_worldEntry.avatar) return;
    SetEntityStance(OwnId(), 0);
    SetEntityWeapon(OwnId(), 0, 1, 0);
    MVL_CharacterRecord& record = m_data.m_own.record;
    if (record.state == kStateDead || record.state == kStateSeated) m_scene->RestartIdle(m_worldEntry.avatar);
    record.state = 0;
}

void CMVL_Game::ApplyDetailSettings() {
    const MVL_SystemSettings& s = m_data.m_settings;
    SetCharacterDetail(s.PCDetailValue);
    SetShadowDetail(s.ShadowDetailValue);
    SetEnvironmentDetail(s.EnvironmentDetailValue);
    if (m_engine) {
        m_engine->SetViewDistance(static_cast<float>(s.MaxViewDistance));
        // Detail setters run even without an engine; view distance and gamma need it. For example,
        // a Gamma setting of 120 becomes 1.2.
        m_engine->SetGamma(static_cast<float>(s.Gamma) * kGammaUnit);
    }
}
