/*
 * Runs a fixed pool of effect instances that move between the free list, the live lists (attached
 * or one-shot) and the name cache, with each instance's Place recording where it is. CreateByName
 * takes a cached instance by name hash, or fills the free list's head by copying a live twin or
 * loading the file. Start then either gives it to a character or files it in the active scene.
 * Release and Update's expiry move instances into the cache, and EvictOldest hands the oldest back
 * to the free list. The scene's RenderEntity calls fill the two render lists; RenderQueued and
 * RenderSecondList draw them, and Update clears them.
 */
#include "Engine/world/VFXManager.h"

#include "Engine/character/CharBase.h"
#include "Engine/core/TextUtils.h"
#include "Engine/core/UsageHistory.h"
#include "Engine/scene/Scene.h"
#include "Engine/world/VFXEngine.h"
#include "platform/core/Clock.h"
#include "renderer/Renderer.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// A character must not keep an effect that leaves it other than through its own RemoveEffect.
void TakeFromCharacter(CZPH_VFXInstance& instance) {
    CZPH_CharBase* owner = instance.Owner();
    // Without an owner there is nothing to detach; the loops drop every occurrence from both
    // lists, so a duplicate entry cannot survive.
    if (!owner) return;
    while (owner->VFXList.FindNode(&instance)) owner->VFXList.RemoveItem(&instance);
    while (owner->VFXDurationList.FindNode(&instance)) owner->VFXDurationList.RemoveItem(&instance);
    instance.SetOwner(nullptr);
}

} // namespace

CZPH_VFXManager::CZPH_VFXManager(CZPH_Renderer* renderer) : CZPH_VFXRenderer(renderer) {
    // The buckets index instances the pool holds, so they are set not to own them.
    for (InstanceList& bucket : m_hash) bucket.SetOwnsItems(false);
    // Instances are allocated once here, and their pool index becomes the scene handle.
    m_block.reserve(kInstances);
    for (int32_t i = 0; i < kInstances; ++i) {
        m_block.push_back(std::make_unique<CZPH_VFXInstance>(this, i));
        m_free.PushFront(m_block.back().get());            // the last instance is taken first
    }
    m_firstList.Reserve(kFirstListBudget);
    m_secondList.Reserve(kSecondListBudget);
}

CZPH_VFXManager::~CZPH_VFXManager() {
    m_engine = nullptr;                                    // the engine is going: nothing more to log
    // ClearCache still frees every instance's elements and releases the shaders before the pool's
    // unique_ptrs destroy the instances.
    ClearCache();
}

void CZPH_VFXManager::Log(const char* format, ...) const {
    if (!m_engine) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    // Text longer than 1023 characters is truncated; vsnprintf always terminates it.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_engine->Log(text);
}

void CZPH_VFXManager::Statistic(const char* what) const {
    if (!m_engine || !m_engine->ShowStatistics()) return;
    char text[256];
    // The tick count times 0.001 prints with three decimals: for example, 12345 becomes 12.345.
    std::snprintf(text, sizeof text, "Time = %.3f (%u), %s", plat::GetTickCount() * 0.001, m_engine->FrameCounter(),
                  what);
    m_engine->Print(text);
}

CZPH_VFXInstance* CZPH_VFXManager::PlayById(uint32_t id, const Matrix4& world, CZPH_CharBase* owner, float time) {
    // Ids index the name list; any id at or past its count is refused before the history is
    // touched.
    if (id >= m_names.Count()) {
        Log("ERROR: VFX ID out of range (%u) \n", id);
        return nullptr;
    }
    CZPH_UsageHistory* history = m_engine ? m_engine->EffectHistory() : nullptr;
    // Only ids below 2048 are counted for Precache's ranking; higher valid ids still play.
    if (id < kHistoryIds && history) history->MarkUsed(id);
    return CreateByName(m_names.Name(id), world, owner, time);
}

CZPH_VFXInstance* CZPH_VFXManager::TakeFromCache(const char* name, uint32_t hash) {
    InstanceList& bucket = Bucket(hash);
    for (bucket.MoveFirst(); CZPH_VFXInstance* instance = bucket.GetCursorItem(); bucket.MoveNext()) {
        // Both the hash and a case-insensitive name compare must match.
        if (instance->m_hash != hash || CompareNoCase(instance->Name(), name) != 0) continue;
        // The instance leaves both its bucket and the cache list, so the caller decides where it
        // goes next.
        bucket.RemoveCursor();
        m_cache.Remove(instance);
        return instance;
    }
    return nullptr;
}

CZPH_VFXInstance* CZPH_VFXManager::FindLive(const char* name, uint32_t hash) {
    // Attached instances are searched before one-shots, and the first match wins.
    for (InstanceList* list : {&m_attached, &m_oneShots}) {
        for (list->MoveFirst(); CZPH_VFXInstance* instance = list->GetCursorItem(); list->MoveNext())
            if (instance->m_hash == hash && CompareNoCase(instance->Name(), name) == 0) return instance;
    }
    return nullptr;
}

bool CZPH_VFXManager::LoadInto(CZPH_VFXInstance& instance, const char* name) {
    const uint32_t hash = static_cast<uint32_t>(HashName(name));
    CZPH_VFXInstance* twin = FindLive(name, hash);
    // Copying from a live twin reads no file; if the copy fails, the file is loaded instead.
    if (twin && instance.m_vfx.CopyFrom(twin->m_vfx) == plat::S_OK) {
        instance.m_hash = twin->m_hash;
        Statistic("Copying VFX...");
        return true;
    }
    instance.m_hash = hash;
    CZPH_FileLocator* locator = m_engine ? m_engine->FileLocator() : nullptr;
    const CZPH_VFXSources sources{this, m_engine ? m_engine->ModelManager() : nullptr, &m_random};
    // Without a file locator no load is tried; on either failure the partly built elements are
    // freed.
    if (!locator || instance.m_vfx.Load(name, *locator, sources) != plat::S_OK) {
        instance.m_vfx.Free();
        Log("ERROR: Failed to load %s\n", name);
        return false;
    }
    Statistic("Loading VFX...");
    return true;
}

CZPH_VFXInstance* CZPH_VFXManager::CreateByName(const char* name, const Matrix4& world, CZPH_CharBase* owner,
                                                float time) {
    // A null or empty name yields null without a log entry.
    if (!name || !*name) return nullptr;
    // Such a name would not fit m_name, so it is refused as unloadable.
    if (std::strlen(name) > CZPH_VFXInstance::kMaxName) {
        Log("ERROR: Failed to load %s\n", name);
        return nullptr;
    }
    CZPH_VFXInstance* instance = TakeFromCache(name, static_cast<uint32_t>(HashName(name)));
    if (instance) {
        Statistic("Found from cache VFX...");
        // A cached effect keeps its elements; its entity starts afresh like a new one's.
        instance->m_entity.Reset();
        instance->m_entity.kind = 3;
    } else {
        // The head is only looked at and stays in the free list until loading succeeds, so a
        // failed load leaves the pool as it was.
        m_free.MoveFirst();
        instance = m_free.GetCursorItem();
        // An empty free list means every instance is live or cached.
        if (!instance) return nullptr;
        instance->m_entity.Reset();
        instance->m_entity.kind = 3;
        instance->SetName(name);
        if (!LoadInto(*instance, name)) return nullptr;
        m_free.RemoveItem(instance);
    }
    Start(*instance, world, owner, time);
    return instance;
}

void CZPH_VFXManager::Start(CZPH_VFXInstance& instance, const Matrix4& world, CZPH_CharBase* owner, float time) {
    CZPH_VFX& vfx = instance.m_vfx;
    CZPH_SceneEntity& entity = instance.m_entity;
    instance.m_owner = owner;
    instance.m_lod = 0;
    entity.world = world;
    // The radius is clamped: a file radius of 8000 gives an entity radius and half extents of
    // 5000.
    const float radius = vfx.Radius() <= kMaxRadius ? vfx.Radius() : kMaxRadius;
    entity.radius = radius;
    entity.halfExtents = Vector3(radius, radius, radius);
    vfx.SetWorld(world);
    // The centre is the translation held in the matrix's fourth row.
    entity.centre = Vector3(world.m[3][0], world.m[3][1], world.m[3][2]);
    entity.user = this;
    // Bone bindings and the event receiver left from an earlier play of a cached instance are
    // dropped.
    vfx.Unbind();
    vfx.SetOwner(nullptr);
    vfx.SetEventSink(m_engine ? m_engine->EventSink() : nullptr);
    // An attached effect is not filed in the scene. The character's timer is first advanced to
    // time, and its animation time becomes the start, so the effect runs on the character's clock.
    if (owner) {
        owner->AddEffect(&instance);
        owner->AnimTimer.Update(time);
        vfx.SetStartTime(owner->AnimTimer.time);
        m_attached.PushBack(&instance);
        instance.m_place = CZPH_VFXInstance::Place::kAttached;
        return;
    }
    vfx.SetStartTime(time);
    FileInScene(instance);
    // A looping world effect goes to the attached list, which Update never expires; only
    // non-looping ones end by themselves.
    const bool loops = vfx.Flags() & CZPH_VFX::kLoops;
    (loops ? m_attached : m_oneShots).PushBack(&instance);
    instance.m_place = loops ? CZPH_VFXInstance::Place::kAttached : CZPH_VFXInstance::Place::kOneShot;
}

// With no active scene m_scene stays null, so a later TakeFromScene does nothing.
void CZPH_VFXManager::FileInScene(CZPH_VFXInstance& instance) {
    CZPH_Scene* scene = m_engine ? m_engine->ActiveScene() : nullptr;
    if (!scene) return;
    scene->InsertObject(instance.m_entity);
    instance.m_scene = scene;
}

void CZPH_VFXManager::TakeFromScene(CZPH_VFXInstance& instance) {
    if (!instance.m_scene) return;
    instance.m_scene->RemoveObject(instance.m_entity);
    instance.m_scene = nullptr;
}

void CZPH_VFXManager::TakeFromLiveList(CZPH_VFXInstance& instance) {
    // Place picks the list to leave; a free or cached instance is in neither.
    if (instance.m_place == CZPH_VFXInstance::Place::kAttached) m_attached.RemoveItem(&instance);
    else if (instance.m_place == CZPH_VFXInstance::Place::kOneShot) m_oneShots.RemoveItem(&instance);
}

void CZPH_VFXManager::PutInCache(CZPH_VFXInstance& instance) {
    // The hash is recomputed from the stored name, the same way CreateByName hashes the requested
    // name, so TakeFromCache finds it.
    instance.m_hash = static_cast<uint32_t>(HashName(instance.Name()));
    m_cache.PushFront(&instance);
    Bucket(instance.m_hash).PushFront(&instance);
    instance.m_place = CZPH_VFXInstance::Place::kCached;
}

void CZPH_VFXManager::EvictOldest(bool freeElements) {
    // This runs after each insertion, so the count never passes 150; reaching it hands back the
    // tail, leaving 149.
    if (m_cache.Count() < kCacheLimit) return;
    CZPH_VFXInstance* oldest = m_cache.Tail();
    Bucket(oldest->m_hash).RemoveItem(oldest);
    m_cache.Remove(oldest);
    if (freeElements) oldest->m_vfx.Free();
    oldest->m_entity.Reset();
    oldest->m_place = CZPH_VFXInstance::Place::kFree;
    // An evicted instance goes to the free list's head and is reused first.
    m_free.PushFront(oldest);
}

void CZPH_VFXManager::Release(CZPH_VFXInstance* instance) {
    if (!instance) return;
    // This refusal also stops a second release of the same instance from caching it twice.
    if (instance->m_manager != this || !instance->Live()) {
        Log("ERROR: VFX released while not playing (%s)\n", instance->Name());
        return;
    }
    TakeFromLiveList(*instance);
    TakeFromScene(*instance);
    TakeFromCharacter(*instance);
    // The model bindings are dropped so that a cached instance refers to no character's bones.
    instance->m_vfx.Unbind();
    PutInCache(*instance);
    // On release an evicted instance's elements are freed at once.
    EvictOldest(true);
}

void CZPH_VFXManager::ReleaseAll() {
    for (InstanceList* list : {&m_attached, &m_oneShots}) {
        list->MoveFirst();
        while (CZPH_VFXInstance* instance = list->GetCursorItem()) {
            Release(instance);
            // Release unlinks the instance from this list, so the cursor returns to the new head
            // instead of advancing.
            list->MoveFirst();
        }
    }
}

void CZPH_VFXManager::Update(float time) {
    ResetParticleCounts();
    for (m_oneShots.MoveFirst(); CZPH_VFXInstance* instance = m_oneShots.GetCursorItem();) {
        CZPH_VFX& vfx = instance->m_vfx;
        // For example, with start 10 and duration 2, the effect expires at time 12 or later.
        if (!(time - vfx.FirstStart() >= vfx.Duration())) {
            m_oneShots.MoveNext();
            continue;
        }
        TakeFromScene(*instance);
        m_oneShots.RemoveCursor();
        PutInCache(*instance);
        EvictOldest(false);                                // its elements go when the instance is next filled
    }
    // The lists are emptied after drawing, so queueing for the next frame starts empty.
    m_firstList.Clear();
    m_secondList.Clear();
}

void CZPH_VFXManager::QueueRender(CZPH_VFXInstance* instance, int32_t lod) {
    if (!instance) return;
    // The detail is stored for RenderQueued; second-list instances are drawn at 0 whatever is
    // stored.
    instance->m_lod = lod;
    (instance->m_vfx.Flags() & CZPH_VFX::kSecondList ? m_secondList : m_firstList).Push(instance);
}

void CZPH_VFXManager::RenderEntity(CZPH_VFXInstance& instance) {
    instance.m_vfx.SetWorld(instance.m_entity.world);
    // Without an engine the effect updates at time 0.
    instance.m_vfx.Update(m_engine ? m_engine->EngineTime() : 0.0f);
    QueueRender(&instance, 0);
}

void CZPH_VFXManager::RenderSecondList() {
    for (uint32_t i = 0; i < m_secondList.Count(); ++i) (*m_secondList.SlotAt(i))->m_vfx.Render(0);
}

void CZPH_VFXManager::RenderQueued() {
    for (uint32_t i = 0; i < m_firstList.Count(); ++i) {
        CZPH_VFXInstance* instance = *m_firstList.SlotAt(i);
        instance->m_vfx.Render(instance->m_lod);
    }
    // Particles are flushed only once every first-list effect has rendered.
    FlushParticles();
}

CZPH_CharBase* CZPH_VFXManager::PlaceEffect(CZPH_VFXInstance* instance, const Matrix4& world) {
    if (!instance) return nullptr;
    // An attached effect is left where its character places it.
    if (instance->m_owner) return instance->m_owner;
    if (!instance->Live()) return nullptr;
    // The entity leaves the scene and is filed again, so the scene sees the new position.
    TakeFromScene(*instance);
    instance->m_entity.world = world;
    instance->m_vfx.SetWorld(world);
    instance->m_entity.centre = Vector3(world.m[3][0], world.m[3][1], world.m[3][2]);
    FileInScene(*instance);
    return nullptr;
}

void CZPH_VFXManager::Precache() {
    Log("***Precaching VFX...\n");
    CZPH_UsageHistory* history = m_engine ? m_engine->EffectHistory() : nullptr;
    const std::vector<uint16_t> ids = history ? history->TopIds(kPrecacheLimit) : std::vector<uint16_t>{};
    for (uint16_t id : ids) {
        // Each id plays with no owner at the identity matrix and is released at once, landing in
        // the cache.
        if (CZPH_VFXInstance* instance = PlayById(id, Matrix4(true), nullptr, 0.0f)) Release(instance);
    }
    Log("***Finish Precaching VFX (%d)...\n", static_cast<int>(ids.size()));
}

void CZPH_VFXManager::ClearCache() {
    // The buckets and the free list are emptied first, so each instance is pushed to the free list
    // exactly once.
    for (InstanceList& bucket : m_hash) bucket.Clear();
    m_free.Clear();
    Log("Clearing VFX cache...");
    // Every pool instance is visited whatever its place, so live, cached and free ones all end up
    // free, with handle 499 at the head.
    for (const auto& instance : m_block) {
        TakeFromScene(*instance);
        TakeFromCharacter(*instance);
        instance->m_vfx.Free();                            // evicted ones still holding elements too
        instance->m_entity.Reset();
        instance->m_place = CZPH_VFXInstance::Place::kFree;
        m_free.PushFront(instance.get());
    }
    // These lists are cleared afterwards because all of their members are now on the free list.
    m_cache.Clear();
    m_attached.Clear();
    m_oneShots.Clear();
    m_firstList.Clear();
    m_secondList.Clear();
    Log("Done!\n");
    ReleaseShaders();
}

void CZPH_VFXManager::GetCounts(int32_t& attached, int32_t& oneShot, int32_t& cached) const {
    attached = m_attached.GetCount();
    oneShot = m_oneShots.GetCount();
    cached = m_cache.Count();
}

int32_t CZPH_VFXManager::CreateSceneEffect(const char* name, const plat::D3DMATRIX& matrix, float startTime) {
    CZPH_VFXInstance* instance = CreateByName(name, FromD3D(matrix), nullptr, startTime);
    // The handle is the pool index, which SetEffectFlags accepts while the effect is live.
    return instance ? instance->m_handle : -1;
}

void CZPH_VFXManager::SetEffectFlags(int32_t handle, uint32_t flags) {
    // Handles outside 0 to 499, and those of instances that are not live, are ignored.
    if (handle < 0 || handle >= kInstances || !m_block[static_cast<size_t>(handle)]->Live()) return;
    m_block[static_cast<size_t>(handle)]->m_entity.flags = flags;
}
