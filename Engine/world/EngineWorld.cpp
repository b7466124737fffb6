/*
 * Forwards the scene's world calls to the sky, the fog list, the water, the object rows and the
 * effect manager. UpdateSky turns a sky frame into the sky's own state: the sun and moon points
 * become angles, the first five colours fill zenith to horizon in order, and a sixth colour, when
 * the frame has one, becomes the cloud colour. Attach has to come before CreateSky, because the
 * sky is built with the renderer and locator that Attach stores.
 */
#include "Engine/world/EngineWorld.h"

#include "Engine/model/Model.h"
#include "Engine/scene/ModelEntity.h"
#include "Engine/world/VFXManager.h"

#include <cmath>

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr uint32_t kOldCloudColour = 0xFFE0E0E0u;

// The orbit's angle from its point: height = r cos(angle), depth = r sin(angle); 0 to 2 pi.
float AngleOf(const CZPH_OrbitPoint& point) {
    // atan2 gives -pi..pi. Adding 2 pi maps the negative half onto pi..2 pi. For example, height 0
    // and depth -1 gives -pi/2, which becomes about 4.712.
    float angle = std::atan2(point.depth, point.height);
    if (angle < 0.0f) angle += kTwoPi;
    return angle;
}

} // namespace

void CZPH_EngineWorld::Attach(CZPH_Renderer* renderer, CZPH_FileLocator* locator) {
    m_renderer = renderer;
    m_locator = locator;
}

void CZPH_EngineWorld::CreateSky(const CZPH_SceneEnvironment& environment) {
    m_sky.Create(environment, m_renderer, m_locator);
}

void CZPH_EngineWorld::UpdateSky(const CZPH_SkyFrame& frame) {
    CZPH_SkyState state;
    state.sunVisible = frame.sunVisible;
    state.moonVisible = frame.moonVisible;
    state.sunAngle = AngleOf(frame.sun);
    state.moonAngle = AngleOf(frame.moon);
    ColorArgb* colours[5] = {&state.zenith, &state.ring2, &state.ring3, &state.ring4, &state.horizon};
    for (uint32_t i = 0; i < 5; ++i) colours[i]->value = frame.colours[i];
    // A frame with five or fewer colours gets the fixed kOldCloudColour instead.
    state.cloud.value = frame.colourCount > 5 ? frame.colours[5] : kOldCloudColour;
    state.timeOfDay = frame.timeOfDay;
    state.now = frame.time;
    m_sky.Update(state);
}

void CZPH_EngineWorld::SelectFog(int32_t id) {
    // A negative id or one at or past kEntries leaves the current target as it is.
    if (id >= 0 && static_cast<uint32_t>(id) < CZPH_FogList::kEntries) m_fog.SetTargetByIndex(static_cast<uint32_t>(id));
}

CZPH_FogValue CZPH_EngineWorld::BlendFog(float factor) {
    const CZPH_FogEntry& current = m_fog.BlendTowards(factor);
    return {current.colour.value, current.density};
}

void CZPH_EngineWorld::AddSurface(int32_t object) {
    const CZPH_ModelEntity* entity = m_objects.Entity(object);
    // The object needs a model with at least one mesh, and only mesh 0 becomes the surface.
    if (!entity || !entity->model || entity->model->MeshCount() == 0) return;
    m_water.AddSurface(entity->model->Mesh(0), entity->world, m_objects.Scene());
}

int32_t CZPH_EngineWorld::CreateByName(const char* effect, const plat::D3DMATRIX& matrix, float startTime) {
    return m_effects.CreateSceneEffect(effect, matrix, startTime);
}

void CZPH_EngineWorld::SetEffectFlags(int32_t effect, uint32_t flags) { m_effects.SetEffectFlags(effect, flags); }
