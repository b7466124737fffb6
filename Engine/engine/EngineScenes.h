#pragma once
#include "Engine/engine/EngineScene.h"
#include "Engine/scene/LandscapeScene.h"
#include "Engine/scene/PortalScene.h"

#include <cstdint>

// The engine's view of the landscape scene: its collision part is the terrain's, a load reports its eleven
// steps, the terrain/brush count is the tiles queued in the last frame, and the collision view draws the
// solid boxes within 200 units.
class CZPH_LandscapeSceneView final : public CZPH_EngineScene {
public:
    static constexpr float kCollisionViewRadius = 200.0f;

    explicit CZPH_LandscapeSceneView(CZPH_LandscapeScene& scene) : m_scene(scene) {}

    CZPH_Scene& Scene() override { return m_scene; }
    CZPH_SceneCollision& Collision() override { return m_scene; }
    int32_t ProgressSteps() const override { return CZPH_LandscapeScene::kLoadSteps; }
    CZPH_SceneCounters Counters() const override;
    void DrawCollision(const Vector3& position, CZPH_Renderer& renderer) override;

private:
    CZPH_LandscapeScene& m_scene;
};

// The engine's view of the portal scene: its collision part is the collision mesh, a load reports its
// fourteen steps, the terrain/brush count is the brushes drawn in the last frame, and the collision view
// draws the collision square under the position.
class CZPH_PortalSceneView final : public CZPH_EngineScene {
public:
    explicit CZPH_PortalSceneView(CZPH_PortalScene& scene) : m_scene(scene) {}

    CZPH_Scene& Scene() override { return m_scene; }
    CZPH_SceneCollision& Collision() override { return m_scene; }
    int32_t ProgressSteps() const override { return CZPH_PortalScene::kLoadSteps; }
    CZPH_SceneCounters Counters() const override;
    void DrawCollision(const Vector3& position, CZPH_Renderer& renderer) override;

private:
    CZPH_PortalScene& m_scene;
};

// The two scene kinds of the game and the engine's views of them. The application object holds it before
// its engine, which is built over Landscape() and Portal() and so is gone before the scenes are.
class CZPH_EngineScenes {
public:
    CZPH_EngineScenes() = default;
    CZPH_EngineScenes(const CZPH_EngineScenes&) = delete;
    CZPH_EngineScenes& operator=(const CZPH_EngineScenes&) = delete;

    CZPH_EngineScene& Landscape() { return m_landscapeView; }
    CZPH_EngineScene& Portal() { return m_portalView; }
    CZPH_LandscapeScene& LandscapeScene() { return m_landscape; }
    CZPH_PortalScene& PortalScene() { return m_portal; }

private:
    CZPH_LandscapeScene m_landscape;
    CZPH_PortalScene m_portal;
    CZPH_LandscapeSceneView m_landscapeView{m_landscape};
    CZPH_PortalSceneView m_portalView{m_portal};
};
