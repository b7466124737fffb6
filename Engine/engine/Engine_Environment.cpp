/*
 * Handles the engine's weather, sky, water and decal events and gives the water what it needs each
 * frame. EnvironmentEvent is reached from the main event switch; the two decal types fall to its
 * default branch, where PlaceDecal decides whether the event yields a placement. WaterFrame packs
 * the current time, the camera matrix and two callbacks, one re-rendering the scene for a view and
 * one reapplying the projection, so the water can draw through the engine.
 */
#include "Engine/engine/DecalEvents.h"
#include "Engine/engine/Engine.h"

#include "Engine/scene/Scene.h"

namespace {

constexpr int32_t kFewestParticles = 10;
constexpr int32_t kMostParticles = 700;
constexpr uint32_t kMostSkyDetail = 2;

} // namespace

void CZPH_Engine::EnvironmentEvent(CZPH_EngineEvent& e, bool query, void*) {
    CZPH_Weather& weather = m_environment.Weather();
    switch (e.type) {
    case 55:
    case 56: {
        const int32_t count = e.arg1.I32();
        if (count < kFewestParticles || count > kMostParticles) {
            m_console.Print("->Parameter Range is (10-700)");
        } else if (e.type == 56) {
            weather.StartSnow(count, 0);
        } else if (weather.Running()) {
            weather.SetIntensity(count);
        } else {
            weather.StartRain(count, 0);
        }
        break;
    }
    case 57: weather.Stop(m_timer.Time()); break;
    case 84:
        if (query)
            m_console.Printf("->Sky LOD = %u", m_environment.Sky().Detail());
        else if (e.arg1.U32() > kMostSkyDetail)
            m_console.Print("->Parameter Range is (0-2)");
        else
            m_environment.Sky().SetDetail(e.arg1.U32());
        break;
    case 88: m_environment.Water().SetReflectionMode(e.arg1.I32()); break;
    default:
        if (const std::optional<CZPH_DecalPlacement> placed = PlaceDecal(e, m_random)) {
            CZPH_DecalManager::Site site;
            CZPH_Scene* scene = ActiveScene();
            // The decal gets the current scene container for collision only once the active scene
            // has loaded; otherwise it is added without one.
            site.collision = scene && scene->Loaded() ? m_container : nullptr;
            site.now = m_timer.Time();
            site.billboardDetail = static_cast<int32_t>(m_sceneDetail);
            m_environment.Decals().AddDecal(placed->world, placed->type, site);
        }
        break;
    }
}

CZPH_WaterFrame CZPH_Engine::WaterFrame() {
    CZPH_WaterFrame frame;
    frame.now = m_timer.Time();
    frame.cameraWorld = m_freeCameraMode != 0 ? m_freeCamera : m_camera.WorldMatrix();
    frame.renderScene = [this](const Matrix4& view) { RenderSceneToTarget(view); };
    frame.restoreProjection = [this] { ApplyProjection(); };
    return frame;
}

// The two float arguments are ignored; every ripple is added with the same size values at the
// current time.
void CZPH_Engine::AddWaterRipple(const Vector3& at, float, float) {
    m_environment.Water().AddRipple(at, 100.0f, 5.0f, m_timer.Time());
}
