#pragma once
#include "Engine/core/MathLib.h"

#include <cstdint>

class CHandle;

// What entering a world asks of the engine: the scene file loaded or removed, the player's own character made,
// placed, posed and released, and the camera put behind it. The engine object serves it unless a test
// attaches another.
class CMVL_ScenePort {
public:
    virtual ~CMVL_ScenePort() = default;

    // 0, or a negative code when the scene cannot be loaded.
    virtual int32_t LoadScene(const char* file) = 0;
    virtual void RemoveScene() = 0;
    // The own character of the appearance at the origin, in the scene; null when it cannot be loaded.
    virtual CHandle* LoadAvatar(uint32_t appearance) = 0;
    virtual void ReleaseAvatar(CHandle* avatar) = 0;
    // Drawn again, its own matrix the placement's position alone, the engine's the whole placement.
    virtual void PlaceAvatar(CHandle* avatar, const Matrix4& placement) = 0;
    // Idle (action 0) started again six seconds back, faded in.
    virtual void RestartIdle(CHandle* avatar) = 0;
    virtual void PlaceCamera(const Matrix4& placement, float turnFactor) = 0;
};
