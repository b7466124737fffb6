/*
 * Recording implementations of the engine, world, quad batch and scene-kind interfaces for the
 * scene tests. RecordingEngine answers every query from a public field and appends every print,
 * progress report and setter call to vectors. RecordingWorld does the same for world services and
 * keeps one ordered calls log of sky, fog, sound and draw requests, which the batches it makes
 * also write into. RecordingScene is a scene kind whose chunk reader and insert hooks record what
 * they receive. The engine holds a reference to the world and hands it out through World(), so a
 * world must be built before its engine and must outlive it.
 */
#pragma once
#include "Engine/scene/Scene.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Recording stand-ins for the engine object, the world objects, their quad batches and a scene kind.

struct RecordingWorld;

// Every query returns the matching public field, so a test changes an answer by assigning the
// field before the call under test.
struct RecordingEngine : CZPH_SceneEngineServices {
    std::vector<std::string> lines;
    std::vector<std::string> progress; // "text step/steps percent"
    std::map<uint32_t, std::vector<CZPH_TrackKey>> tracks;
    std::vector<int32_t> downsampleLevels;
    int32_t audioEnvironment = -1;
    // At message level 1 count lines print; the error, downsampling and workaround switches all
    // start off.
    int32_t messageLevel = 1, continueOnError = 0, downsample = 0, disableDownsample = 0, useVbWorkaround = 0;
    // Effect start offsets are added to the engine time of 100; 43200 seconds is twelve hours,
    // which is noon.
    float time = 100.0f, step = 0.25f, timeOfDay = 43200.0f, viewDistance = 9000.0f, billboardDistance = 10.0f;
    plat::D3DCOLORVALUE skyTrack{0.5f, 0.25f, 1.0f, 0.75f};   // r, g, b, a
    CZPH_OrbitPoint orbits[2];
    Vector3 sunVector{0, 1, 0}, secondVector{0, 1, 0}, sunColour{1, 1, 1}, secondColour{1, 1, 1}, ambient{1, 1, 1};
    float rotation = 0.0f;
    plat::D3DCOLORVALUE clearColours[2] = {{1.0f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f, 0.5f}};
    std::vector<Vector3> sunDirections;
    std::vector<CZPH_SoundInstance*> soundsToCache;
    CZPH_Renderer* renderer = nullptr;
    uint32_t frame = 7;
    int32_t debugLevel = 0, viewValue = 0;
    Matrix4 cameraWorld{true};
    uint32_t environmentColours[6] = {0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004, 0xFF000005, 0xFF000006};
    // Held by reference, so the RecordingWorld must be constructed first and must outlive this
    // engine.
    RecordingWorld& world;

    explicit RecordingEngine(RecordingWorld& w) : world(w) {}
    void Print(const char* text) override { lines.emplace_back(text); }
    // The percent is truncated toward zero, so 99.9 prints as 99.
    void ReportLoadProgress(const char* text, int32_t step, int32_t steps, float percent) override {
        progress.push_back(std::string(text) + " " + std::to_string(step) + "/" + std::to_string(steps) + " " +
                           std::to_string(static_cast<int>(percent)));
    }
    int32_t MessageLevel() const override { return messageLevel; }
    int32_t ContinueOnError() const override { return continueOnError; }
    int32_t Downsample() const override { return downsample; }
    int32_t DisableDownsample() const override { return disableDownsample; }
    int32_t UseVbWorkaround() const override { return useVbWorkaround; }
    float EngineTime() const override { return time; }
    float FrameStep() const override { return step; }
    float TimeOfDay() const override { return timeOfDay; }
    float ViewDistance() const override { return viewDistance; }
    float BillboardDistance() const override { return billboardDistance; }
    void ReleaseSoundToCache(CZPH_SoundInstance* sound) override { soundsToCache.push_back(sound); }
    // Only the sky colour entry has a value; every other entry reads as an all-zero colour.
    plat::D3DCOLORVALUE TrackValue(uint32_t entry) const override {
        return entry == kSkyColourTrack ? skyTrack : plat::D3DCOLORVALUE{};
    }
    // Indexes the two-element array directly, so only bodies 0 and 1 are in range; ClearColour
    // likewise takes only 0 or 1.
    CZPH_OrbitPoint Orbit(int32_t body) const override { return orbits[body]; }
    Vector3 SunVector() const override { return sunVector; }
    Vector3 SecondLightVector() const override { return secondVector; }
    float EnvironmentRotation() const override { return rotation; }
    Vector3 SunColour() const override { return sunColour; }
    Vector3 SecondLightColour() const override { return secondColour; }
    Vector3 AmbientColour() const override { return ambient; }
    plat::D3DCOLORVALUE ClearColour(uint32_t which) const override { return clearColours[which]; }
    void SetSunDirection(const Vector3& direction) override { sunDirections.push_back(direction); }
    // Six colours, so indices 0 to 5 are the only valid ones.
    uint32_t EnvironmentColour(uint32_t index) const override { return environmentColours[index]; }
    uint32_t FrameNumber() const override { return frame; }
    int32_t DebugLevel() const override { return debugLevel; }
    int32_t ViewValue() const override { return viewValue; }
    // The camera a cull is handed is its view matrix.
    Matrix4 ViewOf(const CZPH_Camera& camera) const override { return reinterpret_cast<const Matrix4&>(camera); }
    Matrix4 CameraWorld() const override { return cameraWorld; }
    CZPH_Renderer* Renderer() override { return renderer; }
    // Defined after RecordingWorld, because converting the reference to its base needs the
    // complete type.
    CZPH_SceneWorldServices& World() override;
    void SetDownsampleLevel(int32_t level) override { downsampleLevels.push_back(level); }
    void SetAudioEnvironment(int32_t environment) override { audioEnvironment = environment; }
    // Replaces any keys already stored for the entry; entries the scene never sets keep whatever a
    // test put there.
    void SetTimeOfDayTrack(uint32_t entry, std::vector<CZPH_TrackKey> keys) override {
        tracks[entry] = std::move(keys);
    }
    // Matches a whole printed line exactly, including its trailing newline.
    bool Printed(const std::string& text) const {
        for (const std::string& l : lines)
            if (l == text) return true;
        return false;
    }
};

// A quad batch that writes down what it was made for; a texture the world misses cannot be created.
struct RecordingBatch : CZPH_QuadBatch {
    // One successful Create: the texture and shader asked for, whether the batch was shared, and
    // its quad capacity.
    struct Made {
        std::string texture, shader;
        bool shared;
        uint32_t quads;
    };
    // These three refer to the owning world's vectors, so a batch must not outlive the world that
    // made it.
    std::vector<Made>& made;
    std::vector<std::string>& released;
    const std::vector<std::string>& missing;
    std::string texture, shader;

    RecordingBatch(std::vector<Made>& m, std::vector<std::string>& r, const std::vector<std::string>& miss)
        : made(m), released(r), missing(miss) {}
    // Stores both names first, so TextureName and Release report them even after a failure; a null
    // shader becomes an empty name. A texture on the missing list returns E_FAIL and adds nothing
    // to made. The shared field records the negation of unshared as it stands when Create runs.
    plat::HRESULT Create(const char* t, const char* s, uint32_t, uint32_t quads) override {
        texture = t;
        shader = s ? s : "";
        if (std::find(missing.begin(), missing.end(), texture) != missing.end()) return plat::E_FAIL;
        made.push_back({texture, shader, !unshared, quads});
        return plat::S_OK;
    }
    // Release only logs the texture name into the world's released list.
    void Release() override { released.push_back(texture); }
    const char* TextureName() const override { return texture.c_str(); }
    const char* ShaderName() const override { return shader.c_str(); }
    // Draw and Clear write through calls, which stays null until NewQuadBatch points it at the
    // world's log.
    void Draw() override { calls->push_back("draw batch " + texture); }
    void Clear() override { calls->push_back("clear batch " + texture); }
    std::vector<std::string>* calls = nullptr;
};

// Objects and effects are stored as vector entries, and the index of each entry is the handle
// returned for it. Sky, fog, sound and drawing requests are logged in call order.
struct RecordingWorld : CZPH_SceneWorldServices {
    struct Object {
        std::string model, animationSet;
        uint32_t flags;
        int32_t first, second;
        int32_t record;
        std::string name;
        uint32_t flags2;
        bool water;
        bool surface;
    };
    struct Effect {
        std::string name;
        float start;
        uint32_t flags;
    };
    std::vector<Object> objects;
    std::vector<Effect> effects;
    std::vector<RecordingBatch::Made> batches;
    std::vector<std::string> releasedBatches;
    std::vector<std::string> missing; // model, effect or texture names that fail
    std::vector<std::string> calls;   // sky, fog and drawing calls in order
    int32_t skies = 0;
    int32_t skyLevel = 0;
    int32_t weatherLevel = 0;
    std::vector<Vector3> shadowDirections;
    bool weatherFog = false;
    bool weatherActive = false;
    std::vector<float> weatherVolumes;
    float darkness = 0.5f;
    // The fixed result every BlendFog call returns, whatever the factor.
    CZPH_FogValue blended{0x80102030u, 100.0f};

    bool Fails(const std::string& name) const {
        return std::find(missing.begin(), missing.end(), name) != missing.end();
    }
    // Returns -1 for a missing model and otherwise the new object's index; record stays -1 until
    // SetObjectEntity fills it.
    int32_t Add(const char* model, const char* set, uint32_t flags, int32_t first, int32_t second) {
        if (Fails(model)) return -1;
        objects.push_back({model, set, flags, first, second, -1, {}, 0, false, false});
        return static_cast<int32_t>(objects.size() - 1);
    }
    int32_t LoadGO(const char* model, const plat::D3DMATRIX&) override { return Add(model, "", 0, 0, 0); }
    int32_t LoadAnimatedGO(const char* model, const char* set, const plat::D3DMATRIX&, uint32_t flags, int32_t first,
                           int32_t second) override {
        return Add(model, set, flags, first, second);
    }
    void SetObjectEntity(int32_t object, int32_t record, uint32_t flags, const char* name, uint32_t flags2,
                         bool water) override {
        // at() throws std::out_of_range for a handle that was never returned, so a bad handle
        // fails the test loudly.
        Object& o = objects.at(static_cast<size_t>(object));
        o.record = record;
        o.flags = flags;
        o.name = name;
        o.flags2 = flags2;
        o.water = water;
    }
    void AddSurface(int32_t object) override { objects.at(static_cast<size_t>(object)).surface = true; }
    // Effects start with flags 0; SetEffectFlags overwrites them later through the returned index.
    int32_t CreateByName(const char* effect, const plat::D3DMATRIX&, float start) override {
        if (Fails(effect)) return -1;
        effects.push_back({effect, start, 0});
        return static_cast<int32_t>(effects.size() - 1);
    }
    void SetEffectFlags(int32_t effect, uint32_t flags) override {
        effects.at(static_cast<size_t>(effect)).flags = flags;
    }
    // Counts each creation and logs only the first environment name.
    void CreateSky(const CZPH_SceneEnvironment& environment) override {
        ++skies;
        calls.push_back("sky " + environment.names[0]);
    }
    int32_t SkyLevel() const override { return skyLevel; }
    void ReleaseSky() override { calls.push_back("release sky"); }
    void SelectFog(int32_t id) override { calls.push_back("fog " + std::to_string(id)); }
    void SetFogTarget(const CZPH_FogValue& target) override {
        char text[64];
        // Logs the colour as eight upper-case hex digits and the density in %g form, so the
        // blended default would read "target 80102030 100".
        std::snprintf(text, sizeof text, "target %08X %g", target.colour, target.density);
        calls.push_back(text);
    }
    CZPH_FogValue BlendFog(float factor) override {
        // std::to_string prints six decimals, so a factor of 0.5 logs as "blend 0.500000".
        calls.push_back("blend " + std::to_string(factor));
        return blended;
    }
    bool WeatherFog() const override { return weatherFog; }
    bool WeatherActive() const override { return weatherActive; }
    void SetWeatherSoundVolume(float factor) override { weatherVolumes.push_back(factor); }
    float WeatherDarkness() const override { return darkness; }
    // Each batch writes into this world's batches, releasedBatches and missing lists, and its
    // draws go into calls.
    std::unique_ptr<CZPH_QuadBatch> NewQuadBatch(CZPH_Renderer*) override {
        auto batch = std::make_unique<RecordingBatch>(batches, releasedBatches, missing);
        batch->calls = &calls;
        return batch;
    }
    bool skyCreated = false;
    std::vector<CZPH_SkyFrame> skyFrames;
    // Every sky frame is kept, so tests can inspect the values passed on each update.
    void UpdateSky(const CZPH_SkyFrame& frame) override { skyFrames.push_back(frame); }
    bool SkyCreated() const override { return skyCreated; }
    void RenderSky(const Vector3& focus, int32_t viewMode) override { calls.push_back(Where("sky", focus, viewMode)); }
    void RenderSkyModel(const Vector3& camera) override { calls.push_back(Where("sky model", camera, 0)); }
    void RenderSunFlare(const Vector3& camera, float time) override {
        calls.push_back(Where("sun flare", camera, static_cast<int32_t>(time)));
    }
    void UpdateSound(CZPH_SceneSound& sound) override { calls.push_back("sound " + std::to_string(sound.soundId)); }
    void StopSound(CZPH_SceneSound& sound) override { calls.push_back("stop " + std::to_string(sound.soundId)); }
    void Spawn(CZPH_AmbientSpawner& spawner) override { calls.push_back("spawn " + spawner.spawnName); }
    void ClearBillboardBatches() override { calls.push_back("clear billboard batches"); }
    void DrawBillboardBatches() override { calls.push_back("draw billboard batches"); }
    // Builds "what x y z value" with %g coordinates; the sun flare passes its time, truncated to
    // an int, as the value.
    static std::string Where(const char* what, const Vector3& at, int32_t value) {
        char text[128];
        std::snprintf(text, sizeof text, "%s %g %g %g %d", what, at.x, at.y, at.z, value);
        return text;
    }
    void RenderBillboard(CZPH_Billboard& billboard, float distanceSq, float limit) override {
        char text[128];
        std::snprintf(text, sizeof text, "billboard %s %g %g", billboard.look.name.c_str(), distanceSq, limit);
        calls.push_back(text);
    }
    void RenderBillboardGroup(CZPH_BillboardGroup& group, float distance) override {
        // The distance is truncated to an int in the log line.
        calls.push_back("group " + group.look.name + " " + std::to_string(static_cast<int>(distance)));
    }
    int32_t WeatherLevel() const override { return weatherLevel; }
    void SetShadowLightDirection(const Vector3& direction) override { shadowDirections.push_back(direction); }
};

// Returns the world reference given to the constructor.
inline CZPH_SceneWorldServices& RecordingEngine::World() { return world; }

// A kind that reads chunk 5 itself, passes 17 over and places objects by writing down what it was given. Its
// collision part is a table of answers.
class RecordingScene : public CZPH_Scene {
public:
    // One line per object the placement hooks received, in the order they were inserted.
    std::vector<std::string> placed;
    std::vector<size_t> kindChunkSizes;
    bool ownsChunks = true;                                      // false: a kind that reads none of its own
    int32_t fogBox = 0;                                          // FindObjectAt's answer for mask 4
    int32_t obstacle = 0;                                        // TestSegment's answer
    // One line per TestSegment call, giving both ends and the limit in %g form.
    std::vector<std::string> segments;

    using CZPH_Scene::BeginLoad;
    using CZPH_Scene::SetScenePath;
    using CZPH_Scene::WalkChunks;

    // Pushes straight into the base's visible lists, so Render can be tested without a cull.
    void Show(CZPH_SceneEntity& entity) { m_visibleObjects.Push(&entity); }
    void Show(CZPH_Billboard& billboard) { m_visibleBillboards.Push(&billboard); }

    int32_t TestSegment(const Vector3& from, const Vector3& to, float limit) override {
        char text[128];
        std::snprintf(text, sizeof text, "%g %g %g - %g %g %g within %g", from.x, from.y, from.z, to.x, to.y, to.z,
                      limit);
        segments.push_back(text);
        return obstacle;
    }
    // Only the fog-box mask gets an answer; any other mask reports 0.
    int32_t FindObjectAt(const Matrix4&, uint32_t mask) override { return mask == kBoxFog ? fogBox : 0; }
    // Two passes beyond the base count.
    int32_t GetPassCount() override { return m_passBase + 2; }
    void SetViewDistance(float) override {}
    void Update() override {}
    void GetPasses(uint32_t& colour, uint32_t& flags) override {
        colour = 0;
        flags = 3;
    }
    void Cull(CZPH_Camera*, CZPH_Frustum*, int32_t, const Vector3*) override {}
    void Render() override { DrawVisible(); }
    // Runs in a fixed order: starts progress at 11 steps, stores the path, checks the header,
    // walks the chunks as version 15, then places objects. The first failure returns E_FAIL, and
    // the loaded flag is set only when every step succeeded.
    plat::HRESULT Load(const char* path, const uint8_t* image, size_t size) override {
        BeginLoad(11);
        SetScenePath(path);
        int32_t kind = 0;
        if (ReadHeader(image, size, kind) != plat::S_OK) return plat::E_FAIL;
        if (WalkChunks(image, size, 15) != plat::S_OK) return plat::E_FAIL;
        PlaceObjects();
        m_loaded = 1;
        return plat::S_OK;
    }
    void RemoveObject(CZPH_SceneEntity&) override {}
    void MoveObject(CZPH_SceneEntity&, const Vector3&) override {}
    void RemoveCollisionBox(CZPH_SceneBox&) override {}

protected:
    // With ownsChunks false every id goes to the base reader. Otherwise id 17 is skipped, ids
    // other than 5 are reported as not this kind's, and chunk 5 counts a load step and records its
    // size before failing when its first byte is 0xFF.
    KindChunk ReadKindChunk(int32_t id, const uint8_t* body, size_t size, uint32_t version) override {
        if (!ownsChunks) return CZPH_Scene::ReadKindChunk(id, body, size, version);
        if (id == 17) return KindChunk::kSkipped;
        if (id != 5) return KindChunk::kNotMine;
        CountChunk();
        kindChunkSizes.push_back(size);
        return size > 0 && body[0] == 0xFF ? KindChunk::kFailed : KindChunk::kRead;
    }
    void InsertSound(CZPH_SceneSound& s) override { placed.push_back("sound " + std::to_string(s.soundId)); }
    void InsertSpawner(CZPH_AmbientSpawner& s) override { placed.push_back("spawner " + s.spawnName); }
    void InsertBillboard(CZPH_Billboard& b) override { placed.push_back("billboard " + b.look.name); }
    void InsertObject(CZPH_SceneEntity& e) override {
        // Entities reaching this hook are taken to be billboard groups and are logged by their
        // look name.
        placed.push_back("group " + static_cast<CZPH_BillboardGroup&>(e).look.name);
    }
    void PlaceLight(CZPH_SceneLight& l) override { placed.push_back("light " + std::to_string(l.lightId)); }
    void InsertCollisionBox(CZPH_SceneBox& b) override { placed.push_back("box " + std::to_string(b.type)); }
};
