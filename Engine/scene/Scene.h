#pragma once
#include "Engine/core/MathLib.h"
#include "Engine/core/SmoothedFloat.h"
#include "Engine/scene/Billboard.h"
#include "Engine/scene/LightList.h"
#include "Engine/scene/PtrList.h"
#include "Engine/scene/QuadBatch.h"
#include "Engine/scene/SceneLight.h"
#include "Engine/scene/SceneLoadServices.h"
#include "Engine/scene/SceneRecords.h"
#include "platform/core/ByteIO.h"
#include "platform/core/Result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CZPH_Camera;
class CZPH_Frustum;
class CZPH_Renderer;
struct CZPH_Texture;
class CZPH_UserShader;
struct PassStateBlock;

// The abstract base of the two scene kinds (landscape and portal scene). Everything the engine, the
// characters and the world objects do to the active scene goes through its virtual slots, so none of them
// knows which kind is active. The base holds what both kinds share: what the common chunks of a "ZPSC" file
// place, the per-frame draw lists the kind's cull fills, the dynamic lights, the billboards' batch cache,
// the fog distance, the sky's environment and the fade ramp, and the routines both kinds' Load, Update and
// Render frames are made of.
class CZPH_Scene {
public:
    static constexpr uint32_t kMagic = 0x4353505A;                  // "ZPSC"
    static constexpr uint32_t kVersionLimit = 16;
    static constexpr size_t kHeaderSize = 104;
    static constexpr size_t kKindOffset = 96;
    static constexpr size_t kChunkHeaderSize = 8;
    static constexpr size_t kPathSize = 1024;
    static constexpr int32_t kFogPresets = 100;                     // preset ids 1 to 99; 0 is none
    static constexpr uint32_t kVisibleBudget = 6000;
    static constexpr uint32_t kNearBudget = 1000;
    static constexpr uint32_t kBillboardBatchQuads = 800;
    static constexpr uint32_t kFadeWidth = 256;

    enum ChunkId : int32_t {
        kEnvironment = 0, kLights = 2, kBoxes = 3, kModels = 6, kEffects = 9, kSounds = 10,
        kBillboards = 12, kSpawners = 13, kSkipped = 14, kBillboardGroups = 15,
    };
    // What a kind did with a chunk the common readers do not know.
    enum class KindChunk { kRead, kFailed, kSkipped, kNotMine };

    CZPH_Scene();
    virtual ~CZPH_Scene();
    CZPH_Scene(const CZPH_Scene&) = delete;
    CZPH_Scene& operator=(const CZPH_Scene&) = delete;

    // Nonzero when something lies between from and to within the distance limit.
    virtual int32_t TestSegment(const Vector3& from, const Vector3& to, float limit) = 0;
    // The role value of the first collision box that holds the matrix's last row and whose roles share a bit
    // with the mask, or 0.
    virtual int32_t FindObjectAt(const Matrix4& m, uint32_t roleMask) = 0;
    // The render pass that follows the scene's own passes.
    virtual int32_t GetPassCount() = 0;
    // The first render pass the scene draws into; its passes are counted from it.
    void SetPassBase(int32_t pass) { m_passBase = pass; }
    int32_t PassBase() const { return m_passBase; }
    // Empties the scene; a kind frees its own data and then calls this. Returns 0.
    virtual int32_t Unload();
    virtual void SetViewDistance(float distance) = 0;
    virtual void OnDeviceLost();
    virtual void OnDeviceReset();
    virtual void Update() = 0;
    virtual void GetPasses(uint32_t& clearColour, uint32_t& clearFlags) = 0;
    // focus null: the camera position.
    virtual void Cull(CZPH_Camera* view, CZPH_Frustum* frustum, int32_t viewMode, const Vector3* focus) = 0;
    virtual void Render() = 0;
    virtual plat::HRESULT Load(const char* path, const uint8_t* image, size_t size) = 0;
    virtual void PlaceLight(CZPH_SceneLight& light) = 0;
    virtual void InsertObject(CZPH_SceneEntity& entity) = 0;
    virtual void RemoveObject(CZPH_SceneEntity& entity) = 0;
    // The entity moves to a new centre; the kind refiles it before the entity stores the centre.
    virtual void MoveObject(CZPH_SceneEntity& entity, const Vector3& centre) = 0;
    virtual void InsertBillboard(CZPH_Billboard& billboard) = 0;
    virtual void InsertSound(CZPH_SceneSound& sound) = 0;
    virtual void InsertSpawner(CZPH_AmbientSpawner& spawner) = 0;
    virtual void InsertCollisionBox(CZPH_SceneBox& box) = 0;
    virtual void RemoveCollisionBox(CZPH_SceneBox& box) = 0;

    // The engine, and the renderer inside it.
    void SetEngine(CZPH_SceneEngineServices* engine);
    float GetTimeOfDay() const;                                     // 0 without an engine
    // The 256 x 1 white ramp "$ZPH$FadeOut" whose alpha falls from 255 to 0, and "fadeout.ush". 0, or E_FAIL
    // without an engine or when the texture cannot be made or filled.
    plat::HRESULT CreateFadeTexture();
    // The preload check: magic and version; kind is the header's word for the scene kind.
    plat::HRESULT ReadHeader(const uint8_t* image, size_t size, int32_t& kind);
    void PlaceObjects();
    void CreateSky();
    // 1 when the body stands in front of the camera (cosine between 0.8 and 1, both excluded) and nothing
    // lies between; the camera matrix's third row is the forward axis.
    int32_t IsSunVisible(const Matrix4& camera, const Vector3& cameraPosition);
    int32_t IsMoonVisible(const Matrix4& camera, const Vector3& cameraPosition);
    // The fog of a render pass: a fog box's preset, else weather fog, the scene's default fog or the sky.
    void SetupPassFog(int32_t pass, int32_t skipWeather);
    // Draws the visible entities, then the visible billboards within the billboard distance, nearest first.
    void DrawVisible();

    // The shared batch of a texture's file name and a shader (both compared without case), or null.
    CZPH_QuadBatch* FindQuadBatch(const char* texture, const char* shader);
    // A shared batch found again (one user more) or a new one; null when it cannot be made.
    CZPH_QuadBatch* GetQuadBatch(CZPH_Renderer* renderer, const char* texture, const char* shader, uint32_t flags,
                                 bool unshared, uint32_t quads);
    void AddQuadBatch(std::unique_ptr<CZPH_QuadBatch> batch);
    void ClearBatchCache();
    // Every batch of the cache queued for this frame, or emptied for the next.
    void DrawQuadBatches();
    void ClearQuadBatches();
    size_t BatchCount() const { return m_batchCache.size(); }

    // The chunk readers, each given the chunk's body.
    plat::HRESULT ReadEnvironment(const uint8_t* body, size_t size, uint32_t version);
    plat::HRESULT ReadLights(const uint8_t* body, size_t size, uint32_t version);
    plat::HRESULT ReadBoxes(const uint8_t* body, size_t size);
    plat::HRESULT ReadModels(const uint8_t* body, size_t size, uint32_t version);
    plat::HRESULT ReadEffects(const uint8_t* body, size_t size);
    plat::HRESULT ReadSounds(const uint8_t* body, size_t size);
    plat::HRESULT ReadSpawners(const uint8_t* body, size_t size, uint32_t version);
    plat::HRESULT ReadBillboards(const uint8_t* body, size_t size);
    plat::HRESULT ReadBillboardGroups(const uint8_t* body, size_t size);

    CZPH_SceneEngineServices* Engine() const { return m_engine; }
    CZPH_Renderer* Renderer() const { return m_renderer; }
    const char* ScenePath() const { return m_scenePath.c_str(); }
    int32_t Loaded() const { return m_loaded; }
    int32_t LoadStep() const { return m_loadStep; }
    int32_t DefaultFogId() const { return m_defaultFogId; }
    const uint32_t* LegacyFog() const { return m_legacyFog; }
    const CZPH_SceneEnvironment& Environment() const { return m_environment; }
    const std::vector<CZPH_SceneLight>& Lights() const { return m_lights; }
    const std::vector<CZPH_SceneBox>& Boxes() const { return m_boxes; }
    const std::vector<CZPH_SceneSound>& Sounds() const { return m_sounds; }
    const std::vector<CZPH_AmbientSpawner>& Spawners() const { return m_spawners; }
    const std::vector<CZPH_Billboard>& Billboards() const { return m_billboards; }
    const std::vector<CZPH_BillboardGroup>& BillboardGroups() const { return m_groups; }
    CZPH_Texture* FadeTexture() const { return m_fadeTexture; }
    CZPH_UserShader* FadeShader() const { return m_fadeShader; }
    const CZPH_SmoothedFloat& FogDistance() const { return m_fogDistance; }
    uint32_t DrawnObjects() const { return m_drawnObjects; }
    uint32_t DrawnBillboards() const { return m_drawnBillboards; }
    // The lights the last light selection switched on.
    int32_t DynamicLightCount() const { return m_dynamicLightCount; }

protected:
    // Pass k after the scene's first, held to the renderer's passes; its block is null without passes.
    int32_t PassIndex(int32_t k) const;
    PassStateBlock* PassBlock(int32_t k);
    // The opening of both kinds' Load: progress from step 0 of loadSteps, the fade ramp, the first line.
    void BeginLoad(int32_t loadSteps);
    // Keeps a non-empty path, cut to 1023 characters.
    void SetScenePath(const char* path);
    // Walks the chunks from the end of the header; a reader's failure or a broken chunk header ends it.
    plat::HRESULT WalkChunks(const uint8_t* image, size_t size, uint32_t version);
    // The kind's own chunks; counts the chunk with CountChunk when it reads it. The base reads none.
    virtual KindChunk ReadKindChunk(int32_t id, const uint8_t* body, size_t size, uint32_t version);
    void CountChunk() { ++m_loadStep; }
    void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void Progress(const char* text, float percent);

    CZPH_SceneEngineServices* m_engine = nullptr;
    CZPH_Renderer* m_renderer = nullptr;
    CZPH_PtrList<CZPH_SceneEntity> m_visibleObjects;
    CZPH_PtrList<CZPH_Billboard> m_visibleBillboards;
    CZPH_PtrList<CZPH_SceneSound> m_nearSounds;
    CZPH_PtrList<CZPH_AmbientSpawner> m_nearSpawners;
    std::vector<CZPH_SceneSound*> m_playingSounds;                  // looping sounds started by the cull
    CZPH_LightList m_lightList;
    CZPH_SmoothedFloat m_fogDistance{10000.0f, 1.0f, 0.5f, 0.5f};
    Matrix4 m_cameraMatrix{true};
    Vector3 m_cameraPosition{0.0f, 0.0f, 0.0f};
    Vector3 m_referencePosition{0.0f, 0.0f, 0.0f};
    int32_t m_passBase = 0;
    int32_t m_loaded = 0;
    uint32_t m_version = 0;
    int32_t m_dynamicLightCount = 0;
    int32_t m_kind = 0;

private:
    plat::HRESULT ReadCommonChunk(int32_t id, const uint8_t* body, size_t size, uint32_t version);
    // Progress at 0 and the chunk's opening line; answers the tick count the closing line measures from.
    uint32_t OpenChunk(const char* progress, const char* line);
    void RecordDone(const char* progress, uint32_t done, uint32_t count, uint32_t every);
    plat::HRESULT CloseChunk(const char* progress, const char* line, uint32_t start);
    plat::HRESULT ShortChunk(size_t recordsThatFit);
    // The body holds a 32-bit count and then whole records of recordSize bytes for every one counted.
    plat::HRESULT ReadCount(plat::ByteReader& r, size_t recordSize, uint32_t& count);
    // The same with the count line at message level 1 and the short closing line of an empty chunk, which
    // answers S_FALSE.
    plat::HRESULT OpenArray(plat::ByteReader& r, size_t recordSize, const char* countLine, const char* emptyLine,
                            uint32_t& count);
    plat::HRESULT FinishQuadLook(CZPH_BillboardLook& look, bool group, uint32_t quads, uint32_t index);
    int32_t IsBodyVisible(int32_t body, const Matrix4& camera, const Vector3& cameraPosition);
    void ReleaseFade();

    std::string m_scenePath;
    std::vector<CZPH_BillboardGroup> m_groups;
    std::vector<CZPH_Billboard> m_billboards;
    std::vector<CZPH_SceneSound> m_sounds;
    std::vector<CZPH_AmbientSpawner> m_spawners;
    std::vector<CZPH_SceneBox> m_boxes;
    std::vector<CZPH_SceneLight> m_lights;
    CZPH_Texture* m_fadeTexture = nullptr;
    CZPH_UserShader* m_fadeShader = nullptr;
    std::vector<std::unique_ptr<CZPH_QuadBatch>> m_batchCache;
    uint32_t m_drawnObjects = 0;
    uint32_t m_drawnBillboards = 0;
    int32_t m_loadStep = 0;
    int32_t m_loadSteps = 0;
    CZPH_SceneEnvironment m_environment;
    uint32_t m_legacyFog[4] = {};
    int32_t m_defaultFogId = 0;
};
