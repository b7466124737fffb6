#pragma once
#include "Engine/scene/SceneLoadServices.h"
#include "Engine/world/DecalManager.h"
#include "Engine/world/FogList.h"
#include "Engine/world/Sky.h"
#include "Engine/world/WaterManager.h"
#include "Engine/world/Weather.h"
#include "Engine/world/WorldObjectRows.h"

#include <cstdint>
#include <memory>

class CZPH_FileLocator;
class CZPH_VFXManager;

// The engine's world services: the sky, the fog list, the weather, the water and the decals are its own;
// game objects, batches, scene sounds, spawners and the shadow light go to the world-object rows, effects to
// the effect manager. A water surface is made from its placed object's model.
class CZPH_EngineWorld final : public CZPH_SceneWorldServices {
public:
    CZPH_EngineWorld(CZPH_WorldObjectRows& objects, CZPH_VFXManager& effects) : m_objects(objects), m_effects(effects) {}

    // The renderer and file locator the sky is built with.
    void Attach(CZPH_Renderer* renderer, CZPH_FileLocator* locator);

    CZPH_Sky& Sky() { return m_sky; }
    CZPH_FogList& Fog() { return m_fog; }
    CZPH_Weather& Weather() { return m_weather; }
    CZPH_WaterManager& Water() { return m_water; }
    CZPH_DecalManager& Decals() { return m_decals; }

    // The sky's rows.
    void CreateSky(const CZPH_SceneEnvironment& environment) override;
    int32_t SkyLevel() const override { return static_cast<int32_t>(m_sky.Detail()); }
    void ReleaseSky() override { m_sky.Release(); }
    bool SkyCreated() const override { return m_sky.Created(); }
    void UpdateSky(const CZPH_SkyFrame& frame) override;
    // View mode 1 is the water's reflection.
    void RenderSky(const Vector3& focus, int32_t viewMode) override { m_sky.RenderSky(focus, viewMode == 1 ? 1 : 0); }
    void RenderSkyModel(const Vector3& camera) override { m_sky.RenderHorizon(camera); }
    void RenderSunFlare(const Vector3& camera, float time) override { m_sky.RenderSunFlare(camera, time); }

    // The fog list's rows; an entry outside the list is no preset.
    void SelectFog(int32_t id) override;
    void SetFogTarget(const CZPH_FogValue& target) override { m_fog.SetTarget(ColorArgb{target.colour}, target.density); }
    CZPH_FogValue BlendFog(float factor) override;

    // The weather's rows.
    bool WeatherFog() const override { return m_weather.Running(); }
    bool WeatherActive() const override { return m_weather.Running(); }
    void SetWeatherSoundVolume(float factor) override { m_weather.SetSoundVolume(factor); }
    float WeatherDarkness() const override { return m_sky.DayFactor(); }
    int32_t WeatherLevel() const override { return m_weather.Running() ? m_weather.ParticleCount() : 0; }

    // The objects' rows.
    int32_t LoadGO(const char* model, const plat::D3DMATRIX& matrix) override { return m_objects.LoadGO(model, matrix); }
    int32_t LoadAnimatedGO(const char* model, const char* animationSet, const plat::D3DMATRIX& matrix, uint32_t flags,
                           int32_t first, int32_t second) override {
        return m_objects.LoadAnimatedGO(model, animationSet, matrix, flags, first, second);
    }
    void SetObjectEntity(int32_t object, int32_t recordIndex, uint32_t flags, const char* name, uint32_t flags2,
                         bool) override {
        m_objects.SetObjectEntity(object, recordIndex, flags, name, flags2);
    }
    void AddSurface(int32_t object) override;
    int32_t CreateByName(const char* effect, const plat::D3DMATRIX& matrix, float startTime) override;
    void SetEffectFlags(int32_t effect, uint32_t flags) override;
    void UpdateSound(CZPH_SceneSound& sound) override { m_objects.UpdateSound(sound); }
    void StopSound(CZPH_SceneSound& sound) override { m_objects.StopSound(sound); }
    void Spawn(CZPH_AmbientSpawner& spawner) override { m_objects.Spawn(spawner); }
    void ClearBillboardBatches() override { m_objects.ClearBillboardBatches(); }
    void DrawBillboardBatches() override { m_objects.DrawBillboardBatches(); }
    std::unique_ptr<CZPH_QuadBatch> NewQuadBatch(CZPH_Renderer* renderer) override { return m_objects.NewQuadBatch(renderer); }
    void RenderBillboard(CZPH_Billboard& billboard, float distanceSq, float limit) override {
        m_objects.RenderBillboard(billboard, distanceSq, limit);
    }
    void RenderBillboardGroup(CZPH_BillboardGroup& group, float) override { m_objects.RenderBillboardGroup(group); }
    void SetShadowLightDirection(const Vector3& direction) override { m_objects.SetShadowLightDirection(direction); }

private:
    CZPH_WorldObjectRows& m_objects;
    CZPH_VFXManager& m_effects;
    CZPH_Renderer* m_renderer = nullptr;
    CZPH_FileLocator* m_locator = nullptr;
    CZPH_Sky m_sky;
    CZPH_FogList m_fog;
    CZPH_Weather m_weather;
    CZPH_WaterManager m_water;
    CZPH_DecalManager m_decals;
};
