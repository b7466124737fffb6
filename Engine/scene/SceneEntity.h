#pragma once
#include "Engine/core/MathLib.h"

#include <cstdint>

class CZPH_SceneEngineServices;

inline constexpr uint32_t kEntitySkip = 0x4;               // the scene never culls the entity in
inline constexpr uint32_t kEntityLaterPass = 0x100;        // drawn two render passes after the scene's current one

// What every object a scene culls and draws shares: game objects, water, characters, effects, billboards.
// The scene calls Update for an entity it does not draw this frame but that lies near the camera, Render
// for each one it draws and Shown when it finds one visible.
class CZPH_SceneEntity {
public:
    CZPH_SceneEntity() { Reset(); }
    virtual ~CZPH_SceneEntity() = default;

    virtual void Update(float time);
    virtual void Render(CZPH_SceneEngineServices* engine, float distance) = 0;
    virtual void Shown(CZPH_SceneEngineServices* engine, float distance);

    // Zeros, the identity world matrix and no cells.
    void Reset();

    Vector3 centre;
    Vector3 halfExtents;
    void* link;                                            // the holder's own bookkeeping
    uint32_t drawn;                                        // set by the cull that lists the entity, cleared when drawn
    uint32_t queried;                                      // set while a ray trace has tested it, cleared at its end
    float radius;
    uint32_t flags;
    uint32_t flags2;
    void* user;                                            // the owner, such as the effect manager for effects
    float distance;                                        // sort key written by the cull
    Matrix4 world;
    uint32_t kind;                                         // 1 animated game object, 2 character, 3 effect
    int32_t cells[4];                                      // the range of cells the scene filed it under
};
