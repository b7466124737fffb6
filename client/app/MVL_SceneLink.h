#pragma once
#include "client/app/MVL_ScenePort.h"

class CZPH_Engine;

// The scene port over the engine object: its scene load, its character manager and its camera.
class CMVL_SceneLink final : public CMVL_ScenePort {
public:
    explicit CMVL_SceneLink(CZPH_Engine& engine) : m_engine(engine) {}

    int32_t LoadScene(const char* file) override;
    void RemoveScene() override;
    CHandle* LoadAvatar(uint32_t appearance) override;
    void ReleaseAvatar(CHandle* avatar) override;
    void PlaceAvatar(CHandle* avatar, const Matrix4& placement) override;
    void RestartIdle(CHandle* avatar) override;
    void PlaceCamera(const Matrix4& placement, float turnFactor) override;

private:
    CZPH_Engine& m_engine;
};
