#include "Engine/engine/EngineScenes.h"

namespace {

// What both kinds' DrawVisible and light selection counted; the terrain/brush count is the kind's own.
CZPH_SceneCounters SharedCounters(const CZPH_Scene& scene, uint32_t terrainOrBrushes) {
    CZPH_SceneCounters counters;
    counters.terrainBrush = static_cast<int32_t>(terrainOrBrushes);
    counters.objects = static_cast<int32_t>(scene.DrawnObjects());
    counters.billboards = static_cast<int32_t>(scene.DrawnBillboards());
    counters.lights = scene.DynamicLightCount();
    return counters;
}

} // namespace

CZPH_SceneCounters CZPH_LandscapeSceneView::Counters() const {
    return SharedCounters(m_scene, m_scene.QueuedTiles());
}

// The landscape draws with the renderer it was loaded with.
void CZPH_LandscapeSceneView::DrawCollision(const Vector3& position, CZPH_Renderer&) {
    m_scene.DebugDrawObjects(position, kCollisionViewRadius);
}

CZPH_SceneCounters CZPH_PortalSceneView::Counters() const {
    return SharedCounters(m_scene, m_scene.DrawnBrushes());
}

void CZPH_PortalSceneView::DrawCollision(const Vector3& position, CZPH_Renderer& renderer) {
    m_scene.DrawSquare(position, &renderer);
}
