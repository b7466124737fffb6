/*
 * Tracks the characters in play and the handles given back. Released PC and NPC handles move from
 * the active list to the front of their own cache, which a hash on the handle's id indexes and
 * which drops its oldest entry past 30. The loaders take handles back out through TakeCached. Each
 * active handle carries a scene entity whose box, centre and radius are fitted from the character,
 * and the entity is filed again in the scene when the character moves or is released. The lists
 * own their handles and the hashes only index them, so every removal drops the hash entry before
 * the list can destroy the handle.
 */
#include "Engine/character/CharacterManager.h"

#include "Engine/model/AnimInstance.h"
#include "Engine/scene/Scene.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

// The entity's radius as a multiple of the box's largest half size: a box of {1, 2, 0.5} gives 2 ×
// 1.7 = 3.4, and Activate doubles that to 6.8.
constexpr float kRadiusPerSize = 1.7f;
// A squared distance: a step of (1, 1, 1) has 3 and only turns the character, while a step of (1,
// 2, 0) has 5 and moves it.
constexpr float kStillDistanceSq = 5.0f;                    // closer moves only turn the character

// Reads one file name of a PC type through a pointer to one of its name lists; a missing type or
// an index at or past the list's size gives null.
const char* FileOf(const PCType* type, std::vector<PCType::FileName> PCType::*list, uint32_t index) {
    return type && index < (type->*list).size() ? (type->*list)[index].data() : nullptr;
}

float Largest(const float v[3]) { return std::max(v[0], std::max(v[1], v[2])); }

} // namespace

// The hashes only index handles that the caches own, so a hash removal never destroys one.
CZPH_CharacterManager::CZPH_CharacterManager() {
    m_pcHash.Init(kHashBuckets);
    m_pcHash.SetOwnsItems(false);
    m_npcHash.Init(kHashBuckets);
    m_npcHash.SetOwnsItems(false);
}

// The engine destroys everything while it still stands; by the time its members go it may not answer.
CZPH_CharacterManager::~CZPH_CharacterManager() {
    // With the engine cleared, ActiveScene answers null and DestroyAll skips the scene removal.
    m_engine = nullptr;
    DestroyAll(1);
}

void CZPH_CharacterManager::Print(const char* format, ...) const {
    va_list args;
    va_start(args, format);
    PrintToEngine(m_engine, format, args);
    va_end(args);
}

const char* CZPH_CharacterManager::GetHairFile(uint32_t type, uint32_t index) const {
    return FileOf(Entry(type), &PCType::hair, index);
}

const char* CZPH_CharacterManager::GetHeadFile(uint32_t type, uint32_t index) const {
    return FileOf(Entry(type), &PCType::head, index);
}

const char* CZPH_CharacterManager::GetBodyFile(uint32_t type, uint32_t index) const {
    return FileOf(Entry(type), &PCType::body, index);
}

const char* CZPH_CharacterManager::GetSetupFile(uint32_t type, uint32_t index) const {
    return FileOf(Entry(type), &PCType::setup, index);
}

// A character is filed only into a scene that is loaded: the events that load characters may come before
// any world.
CZPH_Scene* CZPH_CharacterManager::ActiveScene() const {
    CZPH_Scene* scene = m_engine ? m_engine->CurrentScene() : nullptr;
    return scene && scene->Loaded() ? scene : nullptr;
}

// Ownership is switched off around the list removal so the handle survives and passes to the
// caller, then switched back on so the cache still destroys what it evicts.
CHandle* CZPH_CharacterManager::TakeCached(HandleList& cache, HandleHash& hash, uint32_t id) {
    CHandle* handle = hash.FindById(id);
    if (!handle) return nullptr;
    hash.Remove(handle);
    cache.SetOwnsItems(false);
    cache.Remove(handle);
    cache.SetOwnsItems(true);
    return handle;
}

void CZPH_CharacterManager::Detach(CHandle* handle) {
    m_active.SetOwnsItems(false);
    m_active.Remove(handle);
    m_active.SetOwnsItems(true);
}

// Matches by address alone, so a pointer that is not listed is never dereferenced; it also maps
// the base pointer the registry passes to the manager's handle.
CHandle* CZPH_CharacterManager::FindActive(const CHandleBase* handle) const {
    for (CHandle* h = m_active.Head(); h; h = HandleList::Next(h))
        if (h == handle) return h;
    return nullptr;
}

// A handle that is not active may be one given back before, or no handle at all: its kind and number are
// read only from a record the caches still hold.
void CZPH_CharacterManager::ReportNotActive(const CHandleBase* handle) const {
    Print("ERROR:: Trying to delete pCHandle not in list!\n");
    const CHandle* held = nullptr;
    for (const HandleList* cache : {&m_pcCache, &m_npcCache})
        for (CHandle* h = cache->Head(); h && !held; h = HandleList::Next(h))
            if (h == handle) held = h;
    Print("ERROR:: \t Type = %u, ID = %u", held ? static_cast<uint32_t>(held->kind) : 0u, held ? held->id : 0u);
}

CHandle* CZPH_CharacterManager::FindActiveNPC(uint32_t npcType) const {
    for (CHandle* h = m_active.Head(); h; h = HandleList::Next(h))
        if (h->kind == CHandle::kNPC && h->id == npcType) return h;
    return nullptr;
}

// Any kind but NPC matches, so the own character counts as well.
CHandle* CZPH_CharacterManager::FindActivePC(uint32_t appearance) const {
    for (CHandle* h = m_active.Head(); h; h = HandleList::Next(h))
        if (h->kind != CHandle::kNPC && h->id == appearance) return h;
    return nullptr;
}

// Only the low four type bits of each appearance are compared.
CHandle* CZPH_CharacterManager::FindActivePCOfType(uint32_t type) const {
    for (CHandle* h = m_active.Head(); h; h = HandleList::Next(h))
        if (h->kind != CHandle::kNPC && Type(h->id) == type) return h;
    return nullptr;
}

void CZPH_CharacterManager::CountCharacters(int32_t& pcs, int32_t& pcCache, int32_t& npcs, int32_t& npcCache) const {
    pcs = npcs = 0;
    for (CHandle* h = m_active.Head(); h; h = HandleList::Next(h)) {
        if (h->kind == CHandle::kPC) ++pcs;
        else if (h->kind == CHandle::kNPC) ++npcs;
    }
    pcCache = m_pcCache.Count();
    npcCache = m_npcCache.Count();
}

// Unlike Activate, the radius here is not doubled: after the first move, a largest half size of 2
// shrinks the radius from 6.8 to 3.4.
void CZPH_CharacterManager::FitEntity(CHandle& handle, const Matrix4& world) {
    const CZPH_CharBox& box = handle.character->GetBoundingBox();
    CZPH_CharEntity& entity = handle.entity;
    entity.halfExtents = Vector3(box.size[0], box.size[1], box.size[2]);
    entity.radius = Largest(box.size) * kRadiusPerSize;
    Vector3TransformPoint(entity.centre, world, Vector3(box.centre[0], box.centre[1], box.centre[2]));
}

void CZPH_CharacterManager::Activate(CHandle& handle, const Matrix4& world) {
    m_active.PushBack(&handle);
    CZPH_CharBase& character = *handle.character;
    CZPH_CharEntity& entity = handle.entity;
    entity.Reset();
    entity.owner = &handle;
    entity.engine = m_engine;
    entity.kind = CZPH_CharEntity::kCharacterKind;
    // The scenes' ray queries pass over an entity without a model, and the pick's statistics name it: the
    // character is picked by its body.
    entity.model = character.Model;
    character.MessManager = m_engine->EventReceiver();
    // The box of the first moving animation, which a set of one animation lacks; without animations the
    // instance answers with the model's box.
    float centre[3], half[3];
    character.Model->GetAnimBoundingBox(character.AnimCount == 1 ? 0 : 1, centre, half);
    entity.halfExtents = Vector3(half[0], half[1], half[2]);
    const float* own = character.Model->BoxCentre();
    Vector3TransformPoint(entity.centre, world, Vector3(own[0], own[1], own[2]));
    entity.SetWorldMatrix(world);
    character.SetWorldMatrix(world);
    entity.radius = Largest(half) * kRadiusPerSize * 2.0f;
}

void CZPH_CharacterManager::Restart(CZPH_CharBase& character, bool startIdle) const {
    const float t = m_engine->EngineTime();
    character.Reset();
    character.AnimTimer.Update(t);
    if (!startIdle) return;
    character.SetMode(0, -1.0f);
    character.PlayActionEx(0, t, 0, 0, 0);
}

void CZPH_CharacterManager::AddToScene(CHandle& handle, int32_t addToScene) {
    if (!addToScene) return;
    if (CZPH_Scene* scene = ActiveScene()) scene->InsertObject(handle.entity);
}

void CZPH_CharacterManager::SetHandleMatrix(CHandle* handle, const Matrix4& world) {
    CZPH_Scene* scene = ActiveScene();
    if (!handle || !scene) return;
    CZPH_CharBase& character = *handle->character;
    // Rows 0 to 2 are copied on every call; the position row waits for the distance check.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) character.Matrix.m[r][c] = world.m[r][c];
    CZPH_CharEntity& entity = handle->entity;
    // The step is measured from the last position that was filed, so small steps add up: three
    // steps of 1 along x reach 9 on the third and move the character.
    const Vector3 step(world.m[3][0] - entity.world.m[3][0], world.m[3][1] - entity.world.m[3][1],
                       world.m[3][2] - entity.world.m[3][2]);
    if (step.LengthSq() < kStillDistanceSq) return;
    character.SetWorldMatrix(world);
    // The scene moves the entity while the entity still holds its old centre, and the new centre
    // is passed apart and stored afterwards.
    const Vector3 oldCentre = entity.centre;
    FitEntity(*handle, world);
    const Vector3 centre = entity.centre;
    entity.centre = oldCentre;
    scene->MoveObject(entity, centre);
    entity.centre = centre;
    entity.SetWorldMatrix(world);
}

void CZPH_CharacterManager::MoveHandle(CHandle* handle, CZPH_SceneCollision& collision, const Vector3& v,
                                       const CZPH_FrameTime& time) {
    CZPH_Scene* scene = ActiveScene();
    if (!handle || !scene) return;
    // The entity is out of the scene for the whole move and goes back in with a box fitted to the
    // matrix that the collision left.
    scene->RemoveObject(handle->entity);
    CZPH_CharBase& character = *handle->character;
    character.MoveWithCollision(collision, v, time);
    FitEntity(*handle, character.Matrix);
    handle->entity.SetWorldMatrix(character.Matrix);
    scene->InsertObject(handle->entity);
}

void CZPH_CharacterManager::ReleaseHandle(CHandle* handle, int32_t removeFromScene) {
    // A pointer that is not active is only reported, so releasing a handle twice does nothing
    // more.
    if (!FindActive(handle)) {
        ReportNotActive(handle);
        return;
    }
    if (removeFromScene)
        if (CZPH_Scene* scene = ActiveScene()) scene->RemoveObject(handle->entity);
    CZPH_CharBase& character = *handle->character;
    // Attachments, effects, fade and hiding are cleared so that a cached handle comes back as a
    // plain character; LoadNPC attaches the weapon again on each load.
    character.DetachAll();
    character.RemoveAllEffects(0);
    character.Alpha = 1.0f;
    character.DontRenderChar = 0;
    // A cached handle may next be handed to a caller without a registry entry; picking must not lead it
    // back to the entry released now.
    handle->registryEntry = nullptr;
    handle->registryId = 0;
    if (handle->kind == CHandle::kMPC) {
        // The active list owns its handles, so this removal destroys the own character instead of
        // caching it.
        m_active.Remove(handle);
        return;
    }
    HandleList& cache = handle->kind == CHandle::kNPC ? m_npcCache : m_pcCache;
    HandleHash& hash = handle->kind == CHandle::kNPC ? m_npcHash : m_pcHash;
    Detach(handle);
    // The newest handle goes to the front, so the tail is the one released longest ago.
    cache.PushFront(handle);
    hash.Insert(handle);
    if (cache.Count() > kCacheSize) {
        // The hash entry goes first because removal from the owning cache destroys the handle; the
        // 31st handle pushes out the oldest and 30 remain.
        CHandle* oldest = cache.Tail();
        hash.Remove(oldest);
        cache.Remove(oldest);
    }
}

// Each release takes the head off the active list, into a cache or destroyed, so the loop ends
// when the list is empty.
void CZPH_CharacterManager::RemoveAll() {
    while (CHandle* handle = m_active.Head()) ReleaseHandle(handle, 1);
}

// Nothing is cached here. The hashes are emptied before the caches they index, so no hash entry
// outlives its handle.
void CZPH_CharacterManager::DestroyAll(int32_t withCaches) {
    if (CZPH_Scene* scene = ActiveScene())
        for (CHandle* h = m_active.Head(); h; h = HandleList::Next(h)) scene->RemoveObject(h->entity);
    m_active.Clear();
    if (!withCaches) return;
    m_pcHash.ClearAll();
    m_npcHash.ClearAll();
    Print("Clearing characters cache...");
    m_pcCache.Clear();
    m_npcCache.Clear();
    Print("Done!\n");
}

void CZPH_CharacterManager::BindEntry(CHandleBase* handle, CZPH_RegistryEntry* entry, uint32_t id) {
    if (CHandle* h = FindActive(handle)) {
        h->registryEntry = entry;
        h->registryId = id;
    }
}

void CZPH_CharacterManager::RemoveHandle(CHandleBase* handle) {
    if (CHandle* active = FindActive(handle))
        ReleaseHandle(active, 1);
    else
        ReportNotActive(handle);
}

// A handle that is not active is ignored without a report, unlike in RemoveHandle.
void CZPH_CharacterManager::SetHandleMatrix(CHandleBase* handle, const Matrix4& world) {
    if (CHandle* h = FindActive(handle)) SetHandleMatrix(h, world);
}
