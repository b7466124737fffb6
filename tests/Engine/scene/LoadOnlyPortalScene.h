#pragma once
#include "Engine/scene/PortalScene.h"

// The portal scene with its entity placement and entity trace doing nothing, for the tests of its load,
// unload, lights, frame and placement of what the scene file holds.
class LoadOnlyPortalScene : public CZPH_PortalScene {
public:
    using CZPH_PortalScene::m_dynamicLightCount;
    using CZPH_PortalScene::m_indoorLight;

    void InsertObject(CZPH_SceneEntity&) override {}
    void RemoveObject(CZPH_SceneEntity&) override {}
    void MoveObject(CZPH_SceneEntity&, const Vector3&) override {}

protected:
    int32_t TraceEntities(const Vector3&, const Vector3&, float, float&, CZPH_SceneEntity*&) override { return 0; }
};
