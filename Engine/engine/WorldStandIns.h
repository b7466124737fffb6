#pragma once
#include "Engine/scene/QuadBatch.h"
#include "Engine/scene/SceneLoadServices.h"

#include <cstdint>
#include <memory>

// The engine's answers while the world-object managers (game objects, effects, water, sky, fog, weather)
// are not its members: no object can be made, so a scene that needs one reports it as missing; nothing is
// drawn, the sky has no level and no weather runs.
class CZPH_NoWorldObjects final : public CZPH_SceneWorldServices {
public:
    static constexpr int32_t kNoObject = -1;

    int32_t LoadGO(const char*, const plat::D3DMATRIX&) override { return kNoObject; }
    int32_t LoadAnimatedGO(const char*, const char*, const plat::D3DMATRIX&, uint32_t, int32_t, int32_t) override {
        return kNoObject;
    }
    void SetObjectEntity(int32_t, int32_t, uint32_t, const char*, uint32_t, bool) override {}
    void AddSurface(int32_t) override {}
    int32_t CreateByName(const char*, const plat::D3DMATRIX&, float) override { return kNoObject; }
    void SetEffectFlags(int32_t, uint32_t) override {}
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
};
