#pragma once
#include "Engine/core/MathLib.h"
#include "Engine/scene/SceneEntity.h"
#include "renderer/RenderMesh.h"
#include "tests/Engine/scene/QuietScene.h"

#include <algorithm>
#include <vector>

// A scene that keeps the entities put into it, so a test can draw them as its cull would.
class EntityScene : public QuietScene {
public:
    void InsertObject(CZPH_SceneEntity& e) override { entities.push_back(&e); }
    void RemoveObject(CZPH_SceneEntity& e) override { entities.erase(std::find(entities.begin(), entities.end(), &e)); }
    void DrawAll() {
        for (CZPH_SceneEntity* e : entities) e->Render(nullptr, 0.0f);
    }
    std::vector<CZPH_SceneEntity*> entities;
};

// A flat square in the x-z plane around its origin, its first triangle turned so the plane faces up.
inline CZPH_RenderMesh WaterSquare(float half = 100.0f, uint32_t colour = 0xFFFFFFFFu) {
    CZPH_RenderMesh mesh;
    const float corners[4][2] = {{-half, -half}, {half, -half}, {-half, half}, {half, half}};
    for (const auto& c : corners)
        mesh.plain.push_back(PlainVertex{{c[0], 0.0f, c[1]}, {0, 1, 0}, colour, {0, 0}, {0, 0}});
    mesh.indices = {0, 2, 1, 1, 2, 3};
    mesh.vertexCount = 4;
    mesh.indexCount = 6;
    mesh.SyncDescription();
    mesh.desc.indices = mesh.indices.data();
    mesh.desc.indexCount = 6;
    mesh.desc.primitiveCount = 2;
    return mesh;
}

inline Matrix4 Placed(float x, float y, float z) {
    Matrix4 m(true);
    m.MakeTranslationXYZ(x, y, z);
    return m;
}
