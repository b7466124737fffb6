/*
 * Gives entities do-nothing Update and Shown defaults; Reset, which the constructor calls, clears
 * every field, sets an identity world matrix and marks all four cells -1.
 */
#include "Engine/scene/SceneEntity.h"

void CZPH_SceneEntity::Update(float) {}

void CZPH_SceneEntity::Shown(CZPH_SceneEngineServices*, float) {}

void CZPH_SceneEntity::Reset() {
    centre = Vector3(0.0f, 0.0f, 0.0f);
    halfExtents = Vector3(0.0f, 0.0f, 0.0f);
    link = nullptr;
    drawn = 0;
    queried = 0;
    radius = 0.0f;
    flags = 0;
    flags2 = 0;
    user = nullptr;
    distance = 0.0f;
    world.SetIdentity();
    kind = 0;
    for (int32_t& cell : cells) cell = -1;
}
