#pragma once
#include "Engine/audio/AudioManager.h"
#include "Engine/character/CharLodList.h"
#include "Engine/character/CharServices.h"
#include "Engine/character/CharacterManager.h"
#include "Engine/core/EngineEvent.h"
#include "Engine/core/EntryTypeLists.h"
#include "Engine/core/FileLocator.h"
#include "Engine/core/Frustum.h"
#include "Engine/core/IdNameList.h"
#include "Engine/core/RandomSource.h"
#include "Engine/engine/Application.h"
#include "Engine/engine/Camera.h"
#include "Engine/engine/DayClock.h"
#include "Engine/engine/EngineConfig.h"
#include "Engine/engine/EngineLog.h"
#include "Engine/engine/EngineScene.h"
#include "Engine/engine/FrameStatistics.h"
#include "Engine/engine/FrameTimer.h"
#include "Engine/engine/GammaRamps.h"
#include "Engine/engine/InputListener.h"
#include "Engine/engine/ObjectRegistry.h"
#include "Engine/engine/Orbit.h"
#include "Engine/engine/RegistryServices.h"
#include "Engine/engine/TimeOfDayTracks.h"
#include "Engine/engine/WindSway.h"
#include "Engine/model/ModelManager.h"
#include "Engine/scene/SceneHistories.h"
#include "Engine/scene/SceneLoadServices.h"
#include "Engine/world/EngineWorld.h"
#include "Engine/world/GameObjectManager.h"
#include "Engine/world/ModelLibrary.h"
#include "Engine/world/SceneEntities.h"
#include "Engine/world/ShadowRenderer.h"
#include "Engine/world/TimedObjectPool.h"
#include "Engine/world/WorldObjectRows.h"
#include "Engine/world/VFXEngine.h"
#include "Engine/world/VFXManager.h"
#include "renderer/ConsoleView.h"
#include "renderer/Renderer.h"

#include <cstddef>
#include <cstdint>

// The one engine object of the client, embedded in the game's application object. It owns the renderer,
// file locator, audio, console, models, the two scene kinds it is given, the character draw list, the
// object registry, input listener, camera and clocks; it starts them (Init), runs the frame (Update,
// RenderFrame), executes engine events and replaces the shown scene. Lower code reaches it through the
// interfaces it implements: characters through CZPH_EngineContext, scenes through CZPH_SceneEngineServices,
// the object registry through its own link.
class CZPH_Engine : public CZPH_InputHandler,
                    public CZPH_EventHandler,
                    public CZPH_CharManagerContext,
                    public CZPH_SceneEngineServices {
public:
    static constexpr uint32_t kBuild = 138;
    static constexpr float kMaxFrameStep = 0.075f;
    static constexpr float kOrbitRadius = 20000.0f;
    static constexpr int32_t kFirstScenePass = 2;           // both scenes draw from this render pass on
    static constexpr float kFieldOfView = 1.0472f;              // pi / 3
    static constexpr float kNearPlane = 5.0f;
    static constexpr int32_t kStatisticsStageShader = 6;
    static constexpr int32_t kGameLayer = 10;
    static constexpr int32_t kScreenPass = 12;

    // The landscape scene and the portal scene, which live as long as the engine.
    CZPH_Engine(CZPH_EngineScene& landscape, CZPH_EngineScene& portal);
    ~CZPH_Engine() override;

    // Start-up (Engine_Init.cpp).
    void SetSettingsPath(const char* path);
    plat::HRESULT ReadSettings();
    plat::HRESULT WriteSettings() const;
    // The owner gets the engine and registry pointers and becomes the input listener's target.
    void SetOwner(CZPH_Application* owner);
    plat::HRESULT Init(plat::HWND window);
    // The device check of start-up on the renderer's capabilities (or the ones given); the Direct3D object
    // answers the formats.
    plat::HRESULT CheckDevice() { return CheckDevice(m_renderer.Caps()); }
    plat::HRESULT CheckDevice(const plat::D3DCAPS9& caps);
    // Where the renderer and the device check take the Direct3D object from (tests make up a device).
    void SetDirect3DFactory(CZPH_Renderer::Direct3DFactory factory);
    void ReserveListNodes(uint32_t count);

    // The frame (Engine_Frame.cpp).
    void Update();
    plat::HRESULT RenderFrame(plat::HWND window, const plat::RECT* source);
    void ApplyProjection();
    void SetViewDistance(float distance);
    void SetSubViewport(int32_t on, int32_t x, int32_t y, int32_t width, int32_t height);
    void OnDeviceLost();
    void OnDeviceRestored();
    void Resize(int32_t width, int32_t height);
    plat::HRESULT RenderSceneToTarget(const Matrix4& view);
    plat::HRESULT TakeScreenshot(char* out, size_t size);
    void ResetGamma();
    int32_t SetGamma(float gamma);
    void UpdateDayClock();

    // Events (Engine_Events.cpp).
    void ExecuteEvent(CZPH_EngineEvent* event, float mode, void* object);
    void OnEvent(CZPH_EngineEvent* event, float mode, void* object) override { ExecuteEvent(event, mode, object); }

    // Scenes (Engine_Scene.cpp).
    plat::HRESULT LoadScene(const char* name, const uint8_t* data, uint32_t size);
    void RemoveScene();
    void ReportLoadProgress(const char* text, int32_t step, int32_t steps, float percent) override;

    // Input (Engine_Input.cpp).
    void OnMouseDown(CZPH_InputListener* sender, uint32_t button) override;
    void OnMouseMove(CZPH_InputListener* sender, int32_t x, int32_t y) override;
    void OnChar(CZPH_InputListener* sender, uint32_t character) override;
    void TurnFreeCamera(float pitch, float yaw, float roll);
    void SetFreeCamera(int32_t mode);
    void SetCameraOrbitMode(int32_t on);

    // What characters read (CZPH_CharManagerContext) and scenes read (CZPH_SceneEngineServices),
    // Engine_Services.cpp.
    void Print(const char* text) override;
    CZPH_FileLocator* FileLocator() override { return &m_locator; }
    CZPH_Renderer* Renderer() override { return m_renderer.Device() ? &m_renderer : nullptr; }
    uint32_t FrameCounter() const override { return m_timer.FrameCount(); }
    float EngineTime() const override { return m_timer.Time(); }
    void AddWaterRipple(const Vector3& at, float size, float strength) override;
    int32_t MessageLevel() const override { return m_sceneOption; }
    int32_t ContinueOnError() const override { return m_config.Read().continueOnError; }
    int32_t Downsample() const override { return m_config.Read().downsample; }
    int32_t DisableDownsample() const override { return m_config.Read().disableDownsample; }
    int32_t UseVbWorkaround() const override { return m_config.Read().useVbWorkaround; }
    float FrameStep() const override { return m_timer.Step(); }
    float TimeOfDay() const override { return static_cast<float>(m_dayClock.TimeOfDay()); }
    float ViewDistance() const override { return m_viewDistance; }
    float BillboardDistance() const override { return m_billboardDistance; }
    void SetDownsampleLevel(int32_t level) override;
    void SetAudioEnvironment(int32_t environment) override;
    void ReleaseSoundToCache(CZPH_SoundInstance* sound) override;
    void SetTimeOfDayTrack(uint32_t entry, std::vector<CZPH_TrackKey> keys) override;
    plat::D3DCOLORVALUE TrackValue(uint32_t entry) const override { return m_tracks.Value(entry); }
    CZPH_OrbitPoint Orbit(int32_t body) const override;
    Vector3 SunVector() const override;
    Vector3 SecondLightVector() const override;
    float EnvironmentRotation() const override { return m_lightAngle; }
    Vector3 SunColour() const override;
    Vector3 SecondLightColour() const override;
    Vector3 AmbientColour() const override;
    plat::D3DCOLORVALUE ClearColour(uint32_t which) const override;
    void SetSunDirection(const Vector3& direction) override { m_sunDirection = direction; }
    uint32_t EnvironmentColour(uint32_t index) const override;
    uint32_t FrameNumber() const override { return m_timer.FrameCount(); }
    int32_t DebugLevel() const override { return m_statisticsLevel; }
    int32_t ViewValue() const override { return m_collisionDebug; }
    Matrix4 ViewOf(const CZPH_Camera& camera) const override { return camera.ViewMatrix(); }
    Matrix4 CameraWorld() const override { return m_camera.WorldMatrix(); }
    CZPH_SceneWorldServices& World() override { return m_environment; }
    CZPH_ModelManager* MeshManager() override { return &m_models; }
    CZPH_CharEffectService* VFXManager() override { return &m_vfx; }
    CZPH_EventHandler* EventReceiver() override { return this; }
    CZPH_Scene* CurrentScene() override { return ActiveScene(); }
    CZPH_UsageHistory& NpcHistory() override { return m_histories.Npc(); }
    int32_t CharDownsample() const override { return m_config.Read().charDownsample; }
    int32_t LoadTiming() const override { return 0; }
    void Log(const char* line) override { m_log.WriteLine("%s", line); }
    CZPH_CharLodList& LodList() override { return m_charLod; }
    void AddShadowCaster(CZPH_CharBase* character, float distance) override { m_shadows.AddCaster(character, distance); }

    // Members and state words read by the game and by tests.
    CZPH_Renderer& RendererObject() { return m_renderer; }
    CZPH_ConsoleView& Console() { return m_console; }
    CZPH_FileLocator& Locator() { return m_locator; }
    CZPH_AudioManager& Audio() { return m_audio; }
    CZPH_ModelManager& Models() { return m_models; }
    CZPH_ObjectRegistry& Registry() { return m_registry; }
    CZPH_InputListener& InputListener() { return m_input; }
    CZPH_Camera& Camera() { return m_camera; }
    CZPH_EngineLog& EngineLog() { return m_log; }
    CZPH_Timer& Timer() { return m_timer; }
    CZPH_DayClock& DayClock() { return m_dayClock; }
    CZPH_WindSway& Sway() { return m_sway; }
    CZPH_FrameStatistics& Statistics() { return m_stats; }
    const CZPH_GammaRamps& Gamma() const { return m_gamma; }
    const CZPH_EngineConfig& Config() const { return m_config; }
    const CZPH_EngineSettings& DeviceSettings() const { return m_device; }
    CZPH_VFXManager& Effects() { return m_vfx; }
    const CZPH_IdNameList& VfxNames() const { return m_vfx.Names(); }
    CZPH_CharacterManager& Characters() { return m_characters; }
    CZPH_GameObjTypeList& GameObjTypes() { return m_objects.TypeList(); }
    CZPH_GameObjectManager& GameObjects() { return m_objects; }
    CZPH_ModelLibrary& ModelLibrary() { return m_library; }
    CZPH_TimedObjectPool& TimedObjects() { return m_timed; }
    CZPH_ShadowRenderer& Shadows() { return m_shadows; }
    CZPH_WorldObjectRows& WorldObjects() { return m_worldObjects; }
    CZPH_EngineWorld& Environment() { return m_environment; }
    CZPH_SceneHistories& Histories() { return m_histories; }
    CZPH_Application* Owner() const { return m_owner; }
    CZPH_Scene* ActiveScene() const { return m_activeScene ? &m_activeScene->Scene() : nullptr; }
    CZPH_SceneCollision* SceneContainer() const { return m_container; }
    uint32_t ActiveSceneKind() const { return m_activeKind; }
    const CZPH_Orbit& OrbitOf(int32_t body) const { return m_orbits[body & 1]; }
    const Matrix4& FreeCameraMatrix() const { return m_freeCamera; }
    const Vector3& FreeCameraPosition() const { return m_freeCameraPosition; }
    const Vector3& SunDirection() const { return m_sunDirection; }
    int32_t Loading() const { return m_loading; }
    int32_t FreeCameraMode() const { return m_freeCameraMode; }
    int32_t CollisionDebug() const { return m_collisionDebug; }
    int32_t StatisticsLevel() const { return m_statisticsLevel; }
    // What the statistics show of the shown scene's last frame: its own counts and kind, and the animated
    // objects and billboard groups the frame drew.
    CZPH_SceneCounters SceneCounters() const;
    int32_t Wireframe() const { return m_wireframe; }
    int32_t ConsoleMode() const { return m_consoleMode; }
    uint32_t SceneDetail() const { return m_sceneDetail; }
    float LightAngle() const { return m_lightAngle; }
    const plat::D3DVIEWPORT9* SubViewport() const { return m_subViewportOn ? &m_subViewport : nullptr; }

private:
    static Vector3 TranslationOf(const Matrix4& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }
    // Seconds since a GetTickCount reading.
    static float SecondsSince(uint32_t startMs);

    // What the object registry reads of the engine; the registry's Renderer() differs in type from the
    // characters' and scenes' one, so it is answered by this link.
    class RegistryLink final : public CZPH_RegistryEngine {
    public:
        explicit RegistryLink(CZPH_Engine& engine) : m_engine(engine) {}
        CZPH_Renderer& Renderer() override { return m_engine.m_renderer; }
        CZPH_InputListener& InputListener() override { return m_engine.m_input; }
        CZPH_RegistryCharacters& Characters() override { return m_engine.m_characters; }
        CZPH_GameObjectManager& GameObjects() override { return m_engine.m_objects; }
        CZPH_SceneCollision* SceneContainer() override { return m_engine.m_container; }
        const plat::D3DVIEWPORT9* SubViewport() override { return m_engine.SubViewport(); }
        int32_t StatisticsLevel() override { return m_engine.m_statisticsLevel; }
        void Log(const char* line) override { m_engine.m_log.WriteLine("%s", line); }
        CZPH_PickedEntity DescribeEntity(CZPH_SceneEntity* entity) override;

    private:
        CZPH_Engine& m_engine;
    };

    // What the effect manager reads of the engine, answered by this link for the same reason.
    class VFXLink final : public CZPH_VFXEngine {
    public:
        explicit VFXLink(CZPH_Engine& engine) : m_engine(engine) {}
        void Log(const char* text) override { m_engine.m_log.WriteLine("%s", text); }
        void Print(const char* text) override { m_engine.m_console.Print(text); }
        int32_t ShowStatistics() const override { return m_engine.m_statisticsLevel; }
        uint32_t FrameCounter() const override { return m_engine.m_timer.FrameCount(); }
        float EngineTime() const override { return m_engine.m_timer.Time(); }
        CZPH_FileLocator* FileLocator() override { return &m_engine.m_locator; }
        CZPH_ModelManager* ModelManager() override { return &m_engine.m_models; }
        CZPH_Scene* ActiveScene() override { return m_engine.ActiveScene(); }
        CZPH_UsageHistory* EffectHistory() override { return &m_engine.m_histories.Vfx(); }
        CZPH_EventHandler* EventSink() override { return &m_engine; }

    private:
        CZPH_Engine& m_engine;
    };

    // What the world-object members read of the engine (clocks, settings, wind, sounds, counters).
    class WorldObjectsLink final : public CZPH_GameObjectEngine,
                                   public CZPH_TimedObjectEngine,
                                   public CZPH_ShadowEngine,
                                   public CZPH_SceneEntityEngine {
    public:
        explicit WorldObjectsLink(CZPH_Engine& engine) : m_engine(engine) {}
        int32_t Downsample() const override { return m_engine.m_config.Read().downsample; }
        int32_t CharDownsample() const override { return m_engine.m_config.Read().charDownsample; }
        void SetDownsampleLevel(int32_t level) override { m_engine.SetDownsampleLevel(level); }
        void Log(const char* line) override { m_engine.m_log.WriteLine("%s", line); }
        void CountAnimatedDrawn() override { ++m_engine.m_animatedDrawn; }
        float EngineTime() const override { return m_engine.m_timer.Time(); }
        float TimeOfDay() const override { return static_cast<float>(m_engine.m_dayClock.TimeOfDay()); }
        int32_t SkyDetail() const override { return static_cast<int32_t>(m_engine.m_environment.Sky().Detail()); }
        float CharacterRange() const override { return m_engine.m_charLod.CutOffDistance; }
        int32_t BillboardDetail() const override { return static_cast<int32_t>(m_engine.m_sceneDetail); }
        float WindStrength() const override { return m_engine.m_sway.Factor(); }
        float WindPhase() const override { return m_engine.m_sway.Phase(); }
        CZPH_SoundInstance* PlaySoundOnObject(uint32_t id, float time, const Matrix4& object, uint32_t flags) override {
            return m_engine.m_audio.PlaySoundOnObject(id, time, &object, flags);
        }
        void StopSound(CZPH_SoundInstance* sound) override { m_engine.m_audio.StopSound(sound); }
        void ReleaseToCache(CZPH_SoundInstance* sound) override { m_engine.m_audio.ReleaseToCache(sound); }
        void CountBillboardGroup() override { ++m_engine.m_groupsDrawn; }

    private:
        CZPH_Engine& m_engine;
    };

    plat::HRESULT LoadDefinitionLists();
    // The world part of the frame while a scene is shown and not loading (step 8).
    void RenderWorld();
    // The water's reflection of the scene, drawn with the mirrored view.
    CZPH_WaterFrame WaterFrame();
    void DrawStatistics();
    // Both plane sets of the view frustum from the renderer's view and current projection.
    void RebuildFrustum();
    // Releases the active scene's device objects, resets the renderer (or resizes it) and rebuilds them.
    void ResetDevice(bool resize, int32_t width, int32_t height);
    void SetPassFill(uint32_t pass, uint32_t fill);
    void SetPassViewportFull(uint32_t pass);
    // Event helpers (Engine_Events.cpp).
    void PlaySoundEvent(const CZPH_EngineEvent& event, void* object);
    void PlayEffectEvent(const CZPH_EngineEvent& event, void* object);
    void PrintResourceReport();
    bool RefusedFromSender(const CZPH_EngineEvent& event);
    // Events 55 to 57, 84, 88, 384 and 385: the weather, the sky and water details and the decals.
    void EnvironmentEvent(CZPH_EngineEvent& event, bool query, void* object);

    char m_settingsPath[260] = "";
    CZPH_EngineSettings m_device;
    CZPH_EngineConfig m_config;
    CZPH_EngineLog m_log;
    CZPH_Timer m_timer{kMaxFrameStep};
    CZPH_Renderer m_renderer;
    CZPH_Renderer::Direct3DFactory m_direct3D;
    CZPH_FileLocator m_locator;
    CZPH_AudioManager m_audio;
    CZPH_ConsoleView m_console;
    CZPH_ModelManager m_models;
    CZPH_EngineScene* m_scenes[2];                         // landscape, portal
    CZPH_SceneCollision* m_container = nullptr;
    CZPH_CharacterManager m_characters;
    CZPH_VFXManager m_vfx{&m_renderer};
    CZPH_ModelLibrary m_library{m_models, &m_locator, &m_renderer};
    CZPH_GameObjectManager m_objects;
    CZPH_TimedObjectPool m_timed;
    CZPH_ShadowRenderer m_shadows;
    CZPH_SceneEntities m_sceneEntities;
    WorldObjectsLink m_worldLink{*this};
    CZPH_WorldObjectRows m_worldObjects{m_objects, m_library, m_sceneEntities, m_shadows};
    VFXLink m_vfxLink{*this};
    CZPH_CharLodList m_charLod;
    RegistryLink m_registryLink{*this};
    CZPH_ObjectRegistry m_registry{m_registryLink};
    CZPH_Application* m_owner = nullptr;
    CZPH_SceneHistories m_histories;
    CZPH_InputListener m_input;
    CZPH_EngineScene* m_activeScene = nullptr;
    uint32_t m_activeKind = 0;                             // the header's kind of the shown scene
    CZPH_Frustum m_frustum;
    CZPH_Font m_font;
    CZPH_FrameStatistics m_stats;
    CZPH_TimeOfDayTracks m_tracks;
    CZPH_Orbit m_orbits[2];
    CZPH_WindSway m_sway;
    Matrix4 m_freeCamera{true};
    Vector3 m_freeCameraPosition{0.0f, 0.0f, 0.0f};
    Vector3 m_freeCameraAngles{0.0f, 0.0f, 0.0f};
    CZPH_Camera m_camera;
    CZPH_EngineWorld m_environment{m_worldObjects, m_vfx};
    CZPH_DayClock m_dayClock;
    CZPH_GammaRamps m_gamma;
    RandomSource m_random;

    int32_t m_loading = 0;
    int32_t m_sceneOption = 1;
    int32_t m_freeCameraMode = 0;
    int32_t m_collisionDebug = 0;
    int32_t m_statisticsLevel = 0;
    int32_t m_wireframe = 0;
    int32_t m_consoleMode = 0;
    uint32_t m_sceneDetail = 2;
    int32_t m_animatedDrawn = 0;                           // this frame's counts for the statistics
    int32_t m_groupsDrawn = 0;
    float m_billboardDistance = 3500.0f;
    float m_viewDistance = 16000.0f;
    float m_lightAngle = 0.0f;
    Vector3 m_sunDirection{0.0f, -1.0f, 0.0f};
    int32_t m_subViewportOn = 0;
    plat::D3DVIEWPORT9 m_subViewport{};
    int32_t m_lastMouseX = 0;
    int32_t m_lastMouseY = 0;
};
