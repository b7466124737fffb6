#pragma once
#include "Engine/scene/QuadBatch.h"
#include "Engine/scene/SceneLoadServices.h"
#include "Engine/world/VFXManager.h"

#include <cstdint>
#include <memory>

// The engine's answers while the world-object managers (game objects, water, sky, fog, weather) are not its
// members: no such object can be made, so a scene that needs one reports it as missing; nothing is drawn,
// the sky has no level and no weather runs. Effects placed by scene files go to the effect manager.
class CZPH_NoWorldObjects final : public CZPH_SceneWorldServices {
public:
    static constexpr int32_t kNoObject = -1;

    explicit CZPH_NoWorldObjects(CZPH_VFXManager& effects) : m_effects(effects) {}

    int32_t LoadGO(const char*, const plat::D3DMATRIX&) override { return kNoObject; }
    int32_t LoadAnimatedGO(const char*, const char*, const plat::D3DMATRIX&, uint32_t, int32_t, int32_t) override {
        return kNoObject;
    }
    void SetObjectEntity(int32_t, int32_t, uint32_t, const char*, uint32_t, bool) override {}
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
    std::unique_ptr<CZPH_QuadBatch> NewQuadBatch(CZPH_Renderer*) override { return nullptr; }
    void RenderBillboard(CZPH_Billboard&, float, float) override {}
    void RenderBillboardGroup(CZPH_BillboardGroup&, float) override {}
    bool SkyCreated() const override { return false; }
    void UpdateSky(const CZPH_SkyFrame&) override {}
    void RenderSky(const Vector3&, int32_t) override {}
    void RenderSkyModel(const Vector3&) override {}
    void RenderSunFlare(const Vector3&, float) override {}
    void UpdateSound(CZPH_SceneSound&) override {}
    void StopSound(CZPH_SceneSound&) override {}
    void Spawn(CZPH_AmbientSpawner&) override {}
    void ClearBillboardBatches() override {}
    void DrawBillboardBatches() override {}
    int32_t WeatherLevel() const override { return 0; }
    void SetShadowLightDirection(const Vector3&) override {}

private:
    CZPH_VFXManager& m_effects;
};
