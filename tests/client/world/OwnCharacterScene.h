#pragma once
#include "client/app/MVL_ScenePort.h"
#include "Engine/character/CharHandle.h"

// The engine as the world entry reaches it: the own character is a player's own engine character without a
// model (it turns, but its animations do not carry it), placed by its whole matrix.
class OwnCharacterScene final : public CMVL_ScenePort {
public:
    ~OwnCharacterScene() override { delete avatar; }

    int32_t LoadScene(const char*) override { return 0; }
    void RemoveScene() override {}
    CHandle* LoadAvatar(uint32_t) override {
        avatar = new CHandleMPC;
        return avatar;
    }
    void ReleaseAvatar(CHandle* handle) override {
        if (handle == avatar) avatar = nullptr;
        delete handle;
    }
    void PlaceAvatar(CHandle* handle, const Matrix4& placement) override { handle->character->SetWorldMatrix(placement); }
    void RestartIdle(CHandle*) override {}
    void PlaceCamera(const Matrix4&, float) override {}

    CHandle* avatar = nullptr;
};
