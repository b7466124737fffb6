/*
 * Holds the routines both scene kinds share: the per-frame list budgets, the fade ramp, sun and
 * moon visibility, per-pass fog, drawing the culled lists, the quad batch cache and unloading.
 * Most of them do nothing or fail until SetEngine has supplied the engine and its renderer.
 * DrawVisible expects the kind's cull to have filled the visible lists, and it sorts them nearest
 * first before drawing. Batches are shared by texture file name and shader and count their users,
 * except a group's own batches, which Unload releases while the shared ones stay cached until the
 * destructor.
 */
#include "Engine/scene/Scene.h"

#include "Engine/core/ColorArgb.h"
#include "Engine/core/PathNames.h"
#include "Engine/core/TextUtils.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr char kFadeTextureName[] = "$ZPH$FadeOut";
constexpr char kFadeShaderName[] = "fadeout.ush";
constexpr uint32_t kOrdinaryTexture = 5;
constexpr int32_t kSun = 0;
constexpr int32_t kMoon = 1;
constexpr float kNoFogBoxDistance = 10000.0f;
constexpr float kFogStart = 2000.0f;
constexpr float kLowestFogStart = -300.0f;
constexpr float kWeatherFogDensity = 3000.0f;
constexpr float kViewDistanceMargin = 5000.0f;

// Exact, so that a body straight ahead gives a cosine of exactly 1.
Vector3 Normalised(const Vector3& v) {
    const float length = std::sqrt(v.LengthSq());
    return Vector3(v.x / length, v.y / length, v.z / length);
}

template <class T>
void SortByDistance(CZPH_PtrList<T>& list) {
    // Sorts ascending by distance; with an empty list the range is empty, so no element is read.
    T** first = list.SlotAt(0);
    std::sort(first, first + list.Count(), [](const T* a, const T* b) { return a->distance < b->distance; });
}

} // namespace

CZPH_Scene::CZPH_Scene() {
    // The lists start at their budgets; a Push past a budget still stores the pointer but reports
    // 0.
    m_visibleObjects.Reserve(kVisibleBudget);
    m_visibleBillboards.Reserve(kVisibleBudget);
    m_nearSounds.Reserve(kNearBudget);
    m_nearSpawners.Reserve(kNearBudget);
}

CZPH_Scene::~CZPH_Scene() {
    // Qualified so that the base's Unload runs here; ClearBatchCache then releases the shared
    // batches Unload kept.
    CZPH_Scene::Unload();
    ClearBatchCache();
}

void CZPH_Scene::SetEngine(CZPH_SceneEngineServices* engine) {
    m_engine = engine;
    m_renderer = engine ? engine->Renderer() : nullptr;
}

float CZPH_Scene::GetTimeOfDay() const { return m_engine ? m_engine->TimeOfDay() : 0.0f; }

void CZPH_Scene::OnDeviceLost() {}

void CZPH_Scene::OnDeviceReset() {}

void CZPH_Scene::ReleaseFade() {
    // Without a renderer nothing is given back, but both pointers are still dropped.
    if (m_renderer) {
        if (m_fadeTexture) m_renderer->TextureManager().Release(m_fadeTexture);
        if (m_fadeShader) m_renderer->UserShaders().Release(m_fadeShader);
    }
    m_fadeTexture = nullptr;
    m_fadeShader = nullptr;
}

plat::HRESULT CZPH_Scene::CreateFadeTexture() {
    if (!m_engine || !m_renderer) return plat::E_FAIL;
    // Any earlier ramp is given back first, so a second call does not hold two.
    ReleaseFade();
    // A registered record belongs to the texture manager, which also frees it when creation fails.
    auto* record = new CZPH_Texture{};
    std::strcpy(record->name, kFadeTextureName);
    record->width = kFadeWidth;
    record->height = 1;
    record->mipLevels = 1;
    record->format = plat::D3DFMT_A8R8G8B8;
    record->flags = kOrdinaryTexture;
    CZPH_TextureManager& textures = m_renderer->TextureManager();
    if (textures.CreateTexture(record, 1) < 0) return plat::E_FAIL;
    plat::IDirect3DTexture9* texture = record->Texture2D();
    plat::D3DLOCKED_RECT locked;
    // The record is released here, since m_fadeTexture is not yet set and nothing else would free
    // it.
    if (!texture || plat::FAILED(texture->LockRect(0, &locked, nullptr, 0))) {
        textures.Release(record);
        return plat::E_FAIL;
    }
    auto* texels = static_cast<uint8_t*>(locked.pBits);
    for (uint32_t i = 0; i < kFadeWidth; ++i) {
        uint8_t* texel = texels + 4 * i;                 // blue, green, red, alpha
        texel[0] = texel[1] = texel[2] = 0xFF;
        // Alpha falls by one per texel: texel 0 gets 255, texel 128 gets 127 and texel 255 gets 0,
        // while the colour stays white.
        texel[3] = static_cast<uint8_t>(0xFF - i);
    }
    texture->UnlockRect(0);
    m_fadeTexture = record;
    m_fadeShader = m_renderer->UserShaders().Get(kFadeShaderName);
    return plat::S_OK;
}

void CZPH_Scene::CreateSky() {
    if (m_engine) m_engine->World().CreateSky(m_environment);
}

int32_t CZPH_Scene::IsBodyVisible(int32_t body, const Matrix4& camera, const Vector3& cameraPosition) {
    if (!m_engine) return 0;
    const CZPH_OrbitPoint orbit = m_engine->Orbit(body);
    // A body at height 0 or below, or with a height that is not a number, is never visible.
    if (!(orbit.height > 0.0f)) return 0;
    const Vector3 point(cameraPosition.x, cameraPosition.y + orbit.height, cameraPosition.z + orbit.depth);
    const Vector3 toBody = Normalised(Vector3(0.0f, orbit.height, orbit.depth));
    const Vector3 forward = Normalised(Vector3(camera.m[2][0], camera.m[2][1], camera.m[2][2]));
    const float c = toBody.x * forward.x + toBody.y * forward.y + toBody.z * forward.z;
    // A cosine of 0.8 is about 36.9 degrees off the forward axis; exactly straight ahead gives 1
    // and counts as not visible.
    if (!(c > 0.8f && c < 1.0f)) return 0;
    // The sun's segment starts a little towards it, clear of what stands at the camera.
    Vector3 start = cameraPosition;
    if (body == kSun) {
        start.x += 7.0f * toBody.x;
        start.y += 7.0f * toBody.y;
        start.z += 7.0f * toBody.z;
    }
    // A nonzero TestSegment means something blocks the view, so the answer is 0.
    return TestSegment(start, point, m_engine->ViewDistance()) ? 0 : 1;
}

int32_t CZPH_Scene::IsSunVisible(const Matrix4& camera, const Vector3& cameraPosition) {
    return IsBodyVisible(kSun, camera, cameraPosition);
}

int32_t CZPH_Scene::IsMoonVisible(const Matrix4& camera, const Vector3& cameraPosition) {
    return IsBodyVisible(kMoon, camera, cameraPosition);
}

void CZPH_Scene::SetupPassFog(int32_t pass, int32_t skipWeather) {
    if (!m_engine || !m_renderer) return;
    CZPH_PassTable& passes = m_renderer->PassTable();
    if (pass < 0 || static_cast<uint32_t>(pass) >= passes.PassCount()) return;
    PassStateBlock& block = passes.Block(static_cast<uint32_t>(pass));
    block.fogMode = block.fogColourMode = block.fogRangeMode = PassStateBlock::kSet;

    const plat::D3DCOLORVALUE track = m_engine->TrackValue(CZPH_SceneEngineServices::kSkyColourTrack);
    ColorArgb sky;
    sky.Set(track.a, track.r, track.g, track.b);
    CZPH_SceneWorldServices& world = m_engine->World();
    CZPH_FogValue fog;
    // The camera's position inside a fog box selects that box's fog: the role value found is used
    // as the fog id.
    const int32_t fogBox = FindObjectAt(m_renderer->ViewInverse(), kBoxFog);
    if (fogBox != 0) {
        world.SelectFog(fogBox);
        fog = world.BlendFog(m_engine->FrameStep());
        m_fogDistance.target = kNoFogBoxDistance;
        m_fogDistance.Update(m_engine->EngineTime());
        // Inside a fog box the fog distance aims at 10000 and fog starts at 2000 minus the
        // density, with no lower bound: a density of 500 starts it at 1500.
        block.fogStart = kFogStart - fog.density;
        block.fogColour = fog.colour;
    } else {
        // Weather fog, unless skipped, aims at the sky colour darkened by the weather with density
        // 3000; otherwise the scene's default preset is used, or else the plain sky colour with
        // density 0.
        if (world.WeatherFog() && !skipWeather)
            world.SetFogTarget({ScaleColor(sky, world.WeatherDarkness()).value, kWeatherFogDensity});
        else if (m_defaultFogId != 0)
            world.SelectFog(m_defaultFogId);
        else
            world.SetFogTarget({sky.value, 0.0f});
        fog = world.BlendFog(m_engine->FrameStep());
        // Outside a fog box the distance aims 5000 short of the view distance, so a view distance
        // of 20000 aims at 15000.
        m_fogDistance.target = m_engine->ViewDistance() - kViewDistanceMargin;
        m_fogDistance.Update(m_engine->EngineTime());
        // Clamped: a density of 3000 gives 2000 - 3000 = -1000, which is raised to -300.
        block.fogStart = std::max(kFogStart - fog.density, kLowestFogStart);
        // The alpha byte is cleared here, while a fog box's colour is kept whole.
        block.fogColour = fog.colour & 0x00FFFFFFu;
    }
    block.fogVertexMode = plat::D3DFOG_LINEAR;
    // Uses the smoothed value, not its target: with a settled 15000 and density 3000, the fog ends
    // at 9000.
    block.fogEnd = m_fogDistance.value - 2.0f * fog.density;
    block.fogDistance = fog.density;
}

void CZPH_Scene::DrawVisible() {
    m_drawnObjects = 0;
    m_drawnBillboards = 0;
    if (!m_engine || !m_renderer) return;
    const int32_t base = m_renderer->DrawLayer();
    SortByDistance(m_visibleObjects);
    for (uint32_t i = 0; i < m_visibleObjects.Count(); ++i) {
        CZPH_SceneEntity* entity = *m_visibleObjects.SlotAt(i);
        ++m_drawnObjects;
        entity->drawn = 0;
        // SetDrawLayer keeps the pass within the renderer's passes.
        const bool later = entity->flags & kEntityLaterPass;
        if (later) m_renderer->SetDrawLayer(base + 2);
        entity->Render(m_engine, entity->distance);
        if (later) m_renderer->SetDrawLayer(base);
    }

    const float reach = m_engine->BillboardDistance();
    SortByDistance(m_visibleBillboards);
    CZPH_SceneWorldServices& world = m_engine->World();
    for (uint32_t i = 0; i < m_visibleBillboards.Count(); ++i) {
        CZPH_Billboard* billboard = *m_visibleBillboards.SlotAt(i);
        billboard->drawn = 0;
        // Example: a reach of 100 and a height factor of 1.5 give 15000, so a billboard whose
        // distance is 20000 is skipped, though its drawn mark was still reset.
        const float limit = reach * reach * billboard->quad.heightFactor;
        if (billboard->distance > limit) continue;
        ++m_drawnBillboards;
        world.RenderBillboard(*billboard, billboard->distance, limit);
    }
}

int32_t CZPH_Scene::PassIndex(int32_t k) const {
    const int32_t last = static_cast<int32_t>(m_renderer->PassTable().PassCount()) - 1;
    // Example: base 3, k 2 and four passes give 5, clamped to 3; with no passes last is -1 and the
    // index is 0. A renderer must be set.
    return std::clamp(m_passBase + k, 0, std::max(last, 0));
}

PassStateBlock* CZPH_Scene::PassBlock(int32_t k) {
    CZPH_PassTable& passes = m_renderer->PassTable();
    return passes.PassCount() ? &passes.Block(static_cast<uint32_t>(PassIndex(k))) : nullptr;
}

void CZPH_Scene::DrawQuadBatches() {
    for (const auto& batch : m_batchCache) batch->Draw();
}

void CZPH_Scene::ClearQuadBatches() {
    for (const auto& batch : m_batchCache) batch->Clear();
}

CZPH_QuadBatch* CZPH_Scene::FindQuadBatch(const char* texture, const char* shader) {
    for (const auto& batch : m_batchCache) {
        if (batch->unshared) continue;
        char name[256];
        GetFileName(batch->TextureName(), name, sizeof name);
        // The cached texture name is cut to its file name before the case-blind compare; a null
        // shader matches a batch whose shader name is empty.
        if (CompareNoCase(name, texture) == 0 && CompareNoCase(batch->ShaderName(), shader ? shader : "") == 0)
            return batch.get();
    }
    return nullptr;
}

CZPH_QuadBatch* CZPH_Scene::GetQuadBatch(CZPH_Renderer* renderer, const char* texture, const char* shader,
                                         uint32_t flags, bool unshared, uint32_t quads) {
    char name[256];
    // Callers may pass a full path; only the file name identifies the batch and is handed to
    // Create.
    GetFileName(texture, name, sizeof name);
    if (!unshared) {
        if (CZPH_QuadBatch* found = FindQuadBatch(name, shader)) {
            // Each caller of a shared batch adds a user; a new batch starts with one.
            ++found->refCount;
            return found;
        }
    }
    if (!m_engine) return nullptr;
    std::unique_ptr<CZPH_QuadBatch> batch = m_engine->World().NewQuadBatch(renderer);
    if (!batch) return nullptr;
    batch->unshared = unshared;
    // A failed batch is released before the unique pointer destroys it, so it gives back whatever
    // it took.
    if (batch->Create(name, shader, flags, quads) < 0) {
        batch->Release();
        return nullptr;
    }
    CZPH_QuadBatch* made = batch.get();
    AddQuadBatch(std::move(batch));
    return made;
}

void CZPH_Scene::AddQuadBatch(std::unique_ptr<CZPH_QuadBatch> batch) { m_batchCache.push_back(std::move(batch)); }

void CZPH_Scene::ClearBatchCache() {
    for (const auto& batch : m_batchCache) batch->Release();
    m_batchCache.clear();
}

int32_t CZPH_Scene::Unload() {
    m_playingSounds.clear();
    m_lightList.Clear();
    if (m_engine) {
        m_engine->World().ReleaseSky();
        // Sounds still playing are handed back to the engine's cache, which needs an engine.
        for (CZPH_SceneSound& sound : m_sounds)
            if (sound.playing) m_engine->ReleaseSoundToCache(sound.playing);
    }
    ReleaseFade();
    // The per-frame lists point into the arrays freed below.
    m_visibleObjects.Clear();
    m_visibleBillboards.Clear();
    m_nearSounds.Clear();
    m_nearSpawners.Clear();
    // A group's batch is its own: the next load makes the group's batch again, so keeping it would grow the
    // cache with every load. Shared batches stay to be found again.
    std::erase_if(m_batchCache, [](const std::unique_ptr<CZPH_QuadBatch>& batch) {
        // Returns whether the batch was released, so exactly the released batches leave the cache.
        if (batch->unshared) batch->Release();
        return batch->unshared;
    });
    m_groups = {};
    m_billboards = {};
    m_sounds = {};
    m_spawners = {};
    m_boxes = {};
    m_lights = {};
    m_loaded = 0;
    return 0;
}
