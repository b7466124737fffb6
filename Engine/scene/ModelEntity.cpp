/*
 * Returns the entity's box from its model or zeros, puts every field back to an empty state, keeps
 * the inverse world matrix in step with the world matrix, and stores a name cut to fit.
 */
#include "Engine/scene/ModelEntity.h"

#include "Engine/model/Model.h"

#include <cstring>

void CZPH_ModelEntity::GetBoundingBox(Vector3& centre, Vector3& half) {
    if (!model) {
        centre = Vector3(0.0f, 0.0f, 0.0f);
        half = Vector3(0.0f, 0.0f, 0.0f);
        return;
    }
    const float* c = model->BoxCentre();
    const float* h = model->BoxHalf();
    centre = Vector3(c[0], c[1], c[2]);
    half = Vector3(h[0], h[1], h[2]);
}

void CZPH_ModelEntity::Reset() {
    CZPH_SceneEntity::Reset();
    inverseWorld.SetIdentity();
    model = nullptr;
    ownMeshes = nullptr;
    owner = nullptr;
    for (int32_t& cell : cellList) cell = -1;
    name[0] = '\0';
}

void CZPH_ModelEntity::SetWorldMatrix(const Matrix4& m) {
    world = m;
    m.Inverse(inverseWorld);
}

void CZPH_ModelEntity::SetName(const char* text) {
    // strnlen stops at 63, so a longer text is cut and name[63] is always left for the terminator.
    const size_t length = text ? strnlen(text, kNameSize - 1) : 0;
    if (length) std::memcpy(name, text, length);
    name[length] = '\0';
}
