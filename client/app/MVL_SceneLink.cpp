/*
 * Passes each scene port request to the engine object it holds by reference. The scene is loaded
 * and removed by the engine itself, the own character goes through the engine's character manager,
 * and the camera through the engine's camera.
 */
#include "client/app/MVL_SceneLink.h"

#include "Engine/character/CharBase.h"
#include "Engine/character/CharHandle.h"
#include "Engine/engine/Engine.h"

namespace {

constexpr float kIdleLeadSeconds = 6.0f;

} // namespace

int32_t CMVL_SceneLink::LoadScene(const char* file) { return m_engine.LoadScene(file, nullptr, 0); }

void CMVL_SceneLink::RemoveScene() { m_engine.RemoveScene(); }

CHandle* CMVL_SceneLink::LoadAvatar(uint32_t appearance) {
    // Made at the identity placement.
    return m_engine.Characters().LoadMPC(appearance, Matrix4(true), 1);
}

void CMVL_SceneLink::ReleaseAvatar(CHandle* avatar) { m_engine.Characters().RemoveHandle(avatar); }

void CMVL_SceneLink::PlaceAvatar(CHandle* avatar, const Matrix4& placement) {
    CZPH_CharBase& character = *avatar->character;
    character.DontRenderChar = 0;
    Matrix4 own(true);
    // The character's own matrix takes only the placement's translation row. The rotation reaches
    // the engine through the handle matrix set below.
    own.MakeTranslationXYZ(placement.m[3][0], placement.m[3][1], placement.m[3][2]);
    character.SetWorldMatrix(own);
    m_engine.Characters().SetHandleMatrix(avatar, placement);
}

void CMVL_SceneLink::RestartIdle(CHandle* avatar) {
    avatar->character->PlayActionEx(0, m_engine.EngineTime() - kIdleLeadSeconds, 1, 0, 0);
}

void CMVL_SceneLink::PlaceCamera(const Matrix4& placement, float turnFactor) {
    m_engine.Camera().SetTurnSpeedFactor(turnFactor);
    m_engine.Camera().SetWorldMatrix(placement);
}
