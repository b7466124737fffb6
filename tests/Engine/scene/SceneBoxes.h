#pragma once
#include "Engine/scene/SceneRecords.h"
#include "Engine/core/MathLib.h"

// An unturned scene box at a centre with its half extents, roles and role value.
inline CZPH_SceneBox Box(const Vector3& centre, const Vector3& half, uint32_t roles, int32_t value = 0) {
    CZPH_SceneBox box;
    box.matrix = plat::D3DMATRIX{};
    for (int k = 0; k < 4; ++k) box.matrix.m[k][k] = 1.0f;
    box.matrix.m[3][0] = centre.x;
    box.matrix.m[3][1] = centre.y;
    box.matrix.m[3][2] = centre.z;
    box.halfExtents = {half.x, half.y, half.z};
    box.roleFlags = roles;
    box.roleValue = value;
    return box;
}
