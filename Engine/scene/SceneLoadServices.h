#pragma once
#include "Engine/core/MathLib.h"
#include "Engine/scene/SceneRecords.h"

#include <cstdint>
#include <memory>
#include <vector>

class CZPH_BillboardGroup;
class CZPH_Billboard;
class CZPH_Camera;
class CZPH_QuadBatch;
class CZPH_Renderer;
class CZPH_SceneWorldServices;

// Where the sun or the moon stands: its height above the camera and its offset along z.
struct CZPH_OrbitPoint {
    float height = 0.0f;
    float depth = 0.0f;
};

// What the sky is given each frame: whether the sun and the moon stand in view, their orbit points, the time
// of day and the environment's colours packed A8R8G8B8 (five for scene files before version 14, else six).
struct CZPH_SkyFrame {
    int32_t sunVisible = 0;
    int32_t moonVisible = 0;
    CZPH_OrbitPoint sun;
    CZPH_OrbitPoint moon;
    float timeOfDay = 0.0f;
    uint32_t colours[6] = {};
    uint32_t colourCount = 0;
    float time = 0.0f;                                             // engine time, seconds
};

// A fog colour (A8R8G8B8) and density.
struct CZPH_FogValue {
    uint32_t colour = 0;
    float density = 0.0f;
};

// What a scene asks of the engine object: its console, progress display, settings, clocks, renderer, audio
// manager, time-of-day tracks and orbits, and the world objects it owns.
class CZPH_SceneEngineServices {
public:
    static constexpr uint32_t kSkyColourTrack = 6;

    virtual ~CZPH_SceneEngineServices() = default;
    virtual void Print(const char* text) = 0;
    virtual void ReportLoadProgress(const char* text, int32_t step, int32_t steps, float percent) = 0;
    virtual int32_t MessageLevel() const = 0;
    virtual int32_t ContinueOnError() const = 0;
    virtual int32_t Downsample() const = 0;
    virtual int32_t DisableDownsample() const = 0;
    virtual int32_t UseVbWorkaround() const = 0;                     // nonzero: dynamic brush buffers
    virtual float EngineTime() const = 0;                            // seconds
    virtual float FrameStep() const = 0;                             // seconds the last frame took
    virtual float TimeOfDay() const = 0;                             // seconds since midnight
    virtual float ViewDistance() const = 0;
    virtual float BillboardDistance() const = 0;                     // how far billboards are drawn
    virtual void SetDownsampleLevel(int32_t level) = 0;
    virtual void SetAudioEnvironment(int32_t environment) = 0;
    // Gives a scene sound's playing sound back to the audio manager's cache of finished sounds.
    virtual void ReleaseSoundToCache(CZPH_SoundInstance* sound) = 0;
    // Replaces one entry (0 to 8) of the time-of-day track table; the last key wraps past midnight.
    virtual void SetTimeOfDayTrack(uint32_t entry, std::vector<CZPH_TrackKey> keys) = 0;
    // The current value of a track (red, green, blue, alpha for the colour tracks).
    virtual plat::D3DCOLORVALUE TrackValue(uint32_t entry) const = 0;
    // 0 the sun, 1 the moon.
    virtual CZPH_OrbitPoint Orbit(int32_t body) const = 0;
    // The environment's lights: the sun and second light vectors, the angle both turn by about z (radians),
    // and the sun, second light and ambient colours (red, green, blue from 0 to 1).
    virtual Vector3 SunVector() const = 0;
    virtual Vector3 SecondLightVector() const = 0;
    virtual float EnvironmentRotation() const = 0;
    virtual Vector3 SunColour() const = 0;
    virtual Vector3 SecondLightColour() const = 0;
    virtual Vector3 AmbientColour() const = 0;
    // The first (0) and second (1) clear colour of the environment.
    virtual plat::D3DCOLORVALUE ClearColour(uint32_t which) const = 0;
    // The direction the sunlight falls in this frame, written by the scene's update.
    virtual void SetSunDirection(const Vector3& direction) = 0;
    // The five environment colours (0 to 4) and the environment's own colour (5) the sky is drawn with.
    virtual uint32_t EnvironmentColour(uint32_t index) const = 0;
    virtual uint32_t FrameNumber() const = 0;
    // Set by engine event 11: 2 traces the portal walk, any non-zero value draws the debug outlines.
    virtual int32_t DebugLevel() const = 0;
    // Set by engine event 10: non-zero picks the frame's dynamic lights around the cull's own view rather
    // than around the engine's camera.
    virtual int32_t ViewValue() const = 0;
    // The view matrix of a camera handed to a cull; the world matrix of the engine's own camera.
    virtual Matrix4 ViewOf(const CZPH_Camera& camera) const = 0;
    virtual Matrix4 CameraWorld() const = 0;
    virtual CZPH_Renderer* Renderer() = 0;
    virtual CZPH_SceneWorldServices& World() = 0;
};

// What a scene asks of the world objects: game objects, effects, water surfaces, the sky, the fog list, the
// weather, quad batches and billboard drawing. Handles are the other side's; a negative handle is a failure.
class CZPH_SceneWorldServices {
public:
    virtual ~CZPH_SceneWorldServices() = default;
    virtual int32_t LoadGO(const char* model, const plat::D3DMATRIX& matrix) = 0;
    virtual int32_t LoadAnimatedGO(const char* model, const char* animationSet, const plat::D3DMATRIX& matrix,
                                   uint32_t flags, int32_t first, int32_t second) = 0;
    // The object's scene entity takes these from its record; water marks it as a surface.
    virtual void SetObjectEntity(int32_t object, int32_t recordIndex, uint32_t flags, const char* name,
                                 uint32_t flags2, bool water) = 0;
    virtual void AddSurface(int32_t object) = 0;
    virtual int32_t CreateByName(const char* effect, const plat::D3DMATRIX& matrix, float startTime) = 0;
    virtual void SetEffectFlags(int32_t effect, uint32_t flags) = 0;

    virtual void CreateSky(const CZPH_SceneEnvironment& environment) = 0;
    virtual int32_t SkyLevel() const = 0;                             // above 0: a third pass clears the frame
    virtual void ReleaseSky() = 0;
    virtual bool SkyCreated() const = 0;
    virtual void UpdateSky(const CZPH_SkyFrame& frame) = 0;
    virtual void RenderSky(const Vector3& focus, int32_t viewMode) = 0;
    virtual void RenderSkyModel(const Vector3& camera) = 0;
    virtual void RenderSunFlare(const Vector3& camera, float time) = 0;

    // A scene sound's step for a frame in which it is heard (time window, looping start, chance play), its
    // stop once it is not; a spawner's turn.
    virtual void UpdateSound(CZPH_SceneSound& sound) = 0;
    virtual void StopSound(CZPH_SceneSound& sound) = 0;
    virtual void Spawn(CZPH_AmbientSpawner& spawner) = 0;
    // The engine's billboard batches: emptied by a frame's cull, queued by the scene's render.
    virtual void ClearBillboardBatches() = 0;
    virtual void DrawBillboardBatches() = 0;

    // The fog list: an entry (1 to 99) or a colour and density becomes the target, and the current fog moves
    // towards it by a factor.
    virtual void SelectFog(int32_t id) = 0;
    virtual void SetFogTarget(const CZPH_FogValue& target) = 0;
    virtual CZPH_FogValue BlendFog(float factor) = 0;
    virtual bool WeatherFog() const = 0;
    virtual bool WeatherActive() const = 0;
    virtual void SetWeatherSoundVolume(float factor) = 0;
    virtual float WeatherDarkness() const = 0;                        // factor for the sky colour

    // An empty batch drawing through the renderer.
    virtual std::unique_ptr<CZPH_QuadBatch> NewQuadBatch(CZPH_Renderer* renderer) = 0;
    // One billboard quad into its batch, at a squared distance from the camera and the limit it is drawn to.
    virtual void RenderBillboard(CZPH_Billboard& billboard, float distanceSq, float limit) = 0;
    virtual void RenderBillboardGroup(CZPH_BillboardGroup& group, float distance) = 0;
    virtual int32_t WeatherLevel() const = 0;                         // 0: no weather
    // The direction the light of the projected character shadows falls in.
    virtual void SetShadowLightDirection(const Vector3& direction) = 0;
};
