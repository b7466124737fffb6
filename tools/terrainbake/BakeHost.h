#pragma once
#include "Engine/model/Model.h"
#include "Engine/scene/ModelEntity.h"
#include "Engine/scene/SceneLoadServices.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CZPH_Scene;
class CZPH_Renderer;

// A game object the baker places: its model drawn under its world matrix.
class BakedObject : public CZPH_ModelEntity {
public:
    void Render(CZPH_SceneEngineServices* engine, float distance) override;

    CZPH_Renderer* renderer = nullptr;
};

// What a landscape asks of the engine and the world while the baker loads it and renders its chunks: the
// console goes to a list of lines, the scene's game objects (static and animated alike, at rest) are its
// models placed into the scene, and everything of the running game (sky, sounds, weather, effects) is
// absent.
class BakeHost : public CZPH_SceneEngineServices, public CZPH_SceneWorldServices {
public:
    // The host outlives the scene it serves, which calls it up to its destruction.
    explicit BakeHost(CZPH_Renderer& renderer) : m_renderer(renderer) {}
    // Where the game objects are placed; they stay filed there until the scene unloads.
    void SetScene(CZPH_Scene* scene) { m_scene = scene; }

    const std::vector<std::string>& Lines() const { return m_lines; }
    size_t ObjectCount() const { return m_objects.size(); }

    // Engine.
    void Print(const char* text) override { m_lines.emplace_back(text); }
    void ReportLoadProgress(const char*, int32_t, int32_t, float) override {}
    int32_t MessageLevel() const override { return 0; }
    // A model that does not load leaves its object out of the bake, not the whole scene.
    int32_t ContinueOnError() const override { return 1; }
    int32_t Downsample() const override { return 0; }
    int32_t DisableDownsample() const override { return 1; }
    int32_t UseVbWorkaround() const override { return 0; }
    float EngineTime() const override { return 0.0f; }
    float FrameStep() const override { return 0.0f; }
    float TimeOfDay() const override { return kNoon; }
    float ViewDistance() const override { return kViewDistance; }
    float BillboardDistance() const override { return 0.0f; }
    void SetDownsampleLevel(int32_t) override {}
    void SetAudioEnvironment(int32_t) override {}
    void ReleaseSoundToCache(CZPH_SoundInstance*) override {}
    void SetTimeOfDayTrack(uint32_t, std::vector<CZPH_TrackKey>) override {}
    plat::D3DCOLORVALUE TrackValue(uint32_t) const override { return kWhite; }
    CZPH_OrbitPoint Orbit(int32_t) const override { return {}; }
    Vector3 SunVector() const override { return Vector3(0.0f, 1.0f, 0.0f); }
    Vector3 SecondLightVector() const override { return Vector3(0.0f, 1.0f, 0.0f); }
    float EnvironmentRotation() const override { return 0.0f; }
    Vector3 SunColour() const override { return Vector3(1.0f, 1.0f, 1.0f); }
    Vector3 SecondLightColour() const override { return Vector3(0.0f, 0.0f, 0.0f); }
    Vector3 AmbientColour() const override { return Vector3(1.0f, 1.0f, 1.0f); }
    plat::D3DCOLORVALUE ClearColour(uint32_t) const override { return kWhite; }
    void SetSunDirection(const Vector3&) override {}
    uint32_t EnvironmentColour(uint32_t) const override { return 0xFFFFFFFFu; }
    uint32_t FrameNumber() const override { return 0; }
    int32_t DebugLevel() const override { return 0; }
    int32_t ViewValue() const override { return 0; }
    Matrix4 ViewOf(const CZPH_Camera&) const override { return Matrix4(true); }
    Matrix4 CameraWorld() const override { return Matrix4(true); }
    CZPH_Renderer* Renderer() override { return &m_renderer; }
    CZPH_SceneWorldServices& World() override { return *this; }

    // World: the models of game objects; nothing else.
    int32_t LoadGO(const char* model, const plat::D3DMATRIX& matrix) override;
    int32_t LoadAnimatedGO(const char* model, const char*, const plat::D3DMATRIX& matrix, uint32_t, int32_t,
                           int32_t) override {
        return LoadGO(model, matrix);
    }
    void SetObjectEntity(int32_t object, int32_t, uint32_t flags, const char* name, uint32_t flags2, bool) override;
    void AddSurface(int32_t) override {}
    int32_t CreateByName(const char*, const plat::D3DMATRIX&, float) override { return -1; }
    void SetEffectFlags(int32_t, uint32_t) override {}
    void CreateSky(const CZPH_SceneEnvironment&) override {}
    int32_t SkyLevel() const override { return 0; }
    void ReleaseSky() override {}
    void SelectFog(int32_t) override {}
    void SetFogTarget(const CZPH_FogValue&) override {}
    // A density far below zero puts the fog beyond anything the bake draws.
    CZPH_FogValue BlendFog(float) override { return {0, -kViewDistance}; }
    bool WeatherFog() const override { return false; }
    bool WeatherActive() const override { return false; }
    void SetWeatherSoundVolume(float) override {}
    float WeatherDarkness() const override { return 1.0f; }
    std::unique_ptr<CZPH_QuadBatch> NewQuadBatch(CZPH_Renderer*) override { return nullptr; }
    void RenderBillboard(CZPH_Billboard&, float, float) override {}
    void RenderBillboardGroup(CZPH_BillboardGroup&, float) override {}
    void DrawBillboardBatches() override {}
    void ClearBillboardBatches() override {}
    bool SkyCreated() const override { return false; }
    void UpdateSky(const CZPH_SkyFrame&) override {}
    void RenderSky(const Vector3&, int32_t) override {}
    void RenderSkyModel(const Vector3&) override {}
    void RenderSunFlare(const Vector3&, float) override {}
    int32_t WeatherLevel() const override { return 0; }
    void SetShadowLightDirection(const Vector3&) override {}
    void UpdateSound(CZPH_SceneSound&) override {}
    void StopSound(CZPH_SceneSound&) override {}
    void Spawn(CZPH_AmbientSpawner&) override {}

private:
    static constexpr float kNoon = 43200.0f;
    static constexpr float kViewDistance = 1.0e6f;
    static constexpr plat::D3DCOLORVALUE kWhite{1.0f, 1.0f, 1.0f, 1.0f};

    CZPH_Renderer& m_renderer;
    CZPH_Scene* m_scene = nullptr;
    std::vector<std::string> m_lines;
    std::map<std::string, std::unique_ptr<CZPH_Model>> m_models;     // by name as the scene file gives it
    std::vector<std::unique_ptr<BakedObject>> m_objects;
};
