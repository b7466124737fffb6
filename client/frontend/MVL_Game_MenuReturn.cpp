/*
 * Takes the player out of the world and back to the title menus. ReturnToMainMenu always clears
 * the notice and queue state, but only does the rest when the player is in the world. It then
 * closes the world windows, saves the layout, player files and name cache, and calls ClearWorld,
 * which releases every character and object handle and removes the engine scene. After that it
 * loads the menu UI project, resets input and the list preview, logs out, posts a quit message if
 * asked to, and queues the menu music.
 */
#include "client/app/MVL_Game.h"
#include "client/app/PortCall.h"

#include "Engine/engine/Engine.h"
#include "Engine/engine/ObjectRegistry.h"
#include "platform/core/DebugOutput.h"
#include "platform/window/MessageQueue.h"

namespace {

constexpr uint32_t kMenuMusic = 0;
constexpr uint32_t kLoopingAtOnce = 3;
constexpr int32_t kRestart = 1;
// Only this return type posts the platform quit message.
constexpr uint32_t kQuitType = 3;

} // namespace

void CMVL_Game::ReturnToMainMenu(uint32_t type) {
    // Reset on every call, even when already out of the world; everything after the check needs a
    // world to leave.
    m_noticeTimer = CMVL_IntervalTimer{};
    m_noticeStartTick = 0;
    m_noticeParameter = 0;
    ClearNameWaitQueue();
    m_objectModelQueue.Clear();
    if (!m_inWorld) return;

    CallPort(m_world, &CMVL_WorldPort::CloseWorldWindows);
    CallPort(m_world, &CMVL_WorldPort::ClearMovementQueues);
    // Saves run here, before ClearWorld resets the character state and clears the entities.
    m_data.SaveWindowLayout(OwnId());
    CallPort(m_world, &CMVL_WorldPort::SavePlayerFiles, OwnId());
    m_data.SaveNameCache();
    m_data.ClearWhisperPartners();
    m_commandSettings.broadcastMode = 0;

    m_inWorld = false;
    m_worldReady = true;
    // A hold of the zone transfer belongs to the world left: the menus' music plays.
    m_holdFlag = false;
    m_sceneId = kNoScene;
    CallPort(m_world, &CMVL_WorldPort::ClearChatLog);
    ClearWorld();
    ClearBufferedMessages();
    ClearCooldowns();

    // Zero-filled so a failed lookup leaves an empty string; a failure only writes a debug line
    // and the return carries on.
    char project[256] = {};
    if (GetUIProjectFile(CMVL_UIEvent::kMenuFamily, project, sizeof project))
        LoadUIProject(project, CMVL_UIEvent::kStateTitle);
    else
        plat::OutputDebugStringA("CMVL_Game::ReturnToMainMenu() - Critical error cannot load UI project!\n");
    // Also frees the character-list preview, so the menus start with none.
    ResetPlayFlags();
    Logout(kRestart);
    // The menu UI and music are still reset after a quit is posted.
    if (type == kQuitType) plat::PostQuitMessage(0);
    m_uiEvent.ResetMenuUI();
    m_events.Post(kEventMusic, kMenuMusic, kLoopingAtOnce, 0);
}

// The registry's entries are the engine's: any left past the scene's removal would point at characters the
// next scene's manager hands out again.
void CMVL_Game::ClearWorld() {
    // Repeated here because ClearWorld also runs on its own.
    m_inWorld = false;
    CallPort(m_world, &CMVL_WorldPort::ReleaseWorldCamera);
    CZPH_ObjectRegistry* registry = Registry();
    // FirstCharacter rewinds the cursor that NextCharacter advances until it yields null.
    m_data.FirstCharacter();
    while (MVL_CharacterRecord* character = m_data.NextCharacter()) {
        // Without a registry the handle is still nulled and the labels freed, so no record keeps a
        // handle past the scene.
        if (character->engineHandle && registry) registry->Release(character->engineHandle);
        character->engineHandle = nullptr;
        m_frameUi->FreeLabel(character->labelSlot);
        m_frameUi->FreeLabel(character->secondLabelSlot);
        // -1 marks a record with no label slot.
        character->labelSlot = -1;
        character->secondLabelSlot = -1;
    }
    m_data.FirstGameObject();
    while (MVL_EntityRecord* object = m_data.NextGameObject()) {
        if (object->engineHandle && registry) registry->Release(object->engineHandle);
        object->engineHandle = nullptr;
        m_frameUi->FreeLabel(object->labelSlot);
        object->labelSlot = -1;
    }
    ReleaseAvatar();
    if (CZPH_Engine* engine = Engine()) engine->RemoveScene();
    m_data.ResetCharacterState();
    m_data.ClearEntities(1);
}

// Opens world clicks and keys again, drops the dialogue flag and frees the list preview.
void CMVL_Game::ResetPlayFlags() {
    m_input.worldClickBlock = 0;
    m_input.keyBlock = 0;
    m_dialogueShown = false;
    ReleaseCharacterPreview();
}
