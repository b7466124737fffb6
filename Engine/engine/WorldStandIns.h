#pragma once
#include "Engine/engine/WorldObjectRows.h"
#include "Engine/scene/QuadBatch.h"
#include "Engine/scene/SceneLoadServices.h"
#include "Engine/world/VFXManager.h"

#include <cstdint>
#include <memory>

// The engine's answers while the environment managers (water, sky, fog, weather) are not its members: the
// sky has no level, no weather runs and water surfaces are only objects. Game objects, spawners, sounds,
// billboards and the shadow light go to the world-object rows; effects placed by scene files to the effect
// manager.
class CZPH_NoWorldObjects final : public CZPH_SceneWorldServices {
public:
    CZPH_NoWorldObjects(CZPH_VFXManager& effects, CZPH_WorldObjectRows& objects) : m_effects(effects), m_objects(objects) {}

    int32_t LoadGO(const char* model, const plat::D3DMATRIX& matrix) override { return m_objects.LoadGO(model, matrix); }
    int32_t LoadAnimatedGO(const char* model, const char* set, const plat::D3DMATRIX& matrix, uint32_t flags,
                           int32_t first, int32_t second) override {
        return m_objects.LoadAnimatedGO(model, set, matrix, flags, first, second);
    }
    void SetObjectEntity(int32_t object, int32_t index, uint32_t flags, const char* name, uint32_t flags2,
                         bool) override {
        m_objects.SetObjectEntity(object, index, flags, name, flags2);
    }
    void AddSurface(int32_t) override {}
    int32_t CreateByName(const char* name, const plat::D3DMATRIX& matrix, float startTime) override {
        return m_effects.CreateSceneEffect(name, matrix, startTime);
    }
    void SetEffectFlags(int32_t handle, uint32_t flags) override { m_effects.SetEffectFlags(handle, flags); }
    void CreateSky(const CZPH_SceneEnvironment&) override {}
    int32_t SkyLevel() const override { return 0; }
    void ReleaseSky() override {}
    void SelectFog(int32_t) override {}
    void SetFogTarget(const CZPH_FogValue&) override {}
    CZPH_FogValue BlendFog(float) override { return {}; }
    bool WeatherFog() const override { return false; }
    bool WeatherActive() const override { return false; }
    void SetWeatherSoundVolume(float) override {}
    float WeatherDarkness() const override { return 1.0f; }
    std::unique_ptr<CZPH_QuadBatch> NewQuadBatch(CZPH_Renderer* renderer) override {
        return m_objects.NewQuadBatch(renderer);
    }
    void RenderBillboard(CZPH_Billboard& billboard, float distanceSq, float limit) override {
        m_objects.RenderBillboard(billboard, distanceSq, limit);
    }
    void RenderBillboardGroup(CZPH_BillboardGroup& group, float) override { m_objects.RenderBillboardGroup(group); }
    bool SkyCreated() const override { return false; }
    void UpdateSky(const CZPH_SkyFrame&) override {}
    void RenderSky(const Vector3&, int32_t) override {}
    void RenderSkyModel(const Vector3&) override {}
    void RenderSunFlare(const Vector3&, float) override {}
    void UpdateSound(CZPH_SceneSound& sound) override { m_objects.UpdateSound(sound); }
    void StopSound(CZPH_SceneSound& sound) override { m_objects.StopSound(sound); }
    void Spawn(CZPH_AmbientSpawner& spawner) override { m_objects.Spawn(spawner); }
    void ClearBillboardBatches() override { m_objects.ClearBillboardBatches(); }
    void DrawBillboardBatches() override { m_objects.DrawBillboardBatches(); }
    int32_t WeatherLevel() const override { return 0; }
    void SetShadowLightDirection(const Vector3& direction) override { m_objects.SetShadowLightDirection(direction); }

private:
    CZPH_VFXManager& m_effects;
    CZPH_WorldObjectRows& m_objects;
};
