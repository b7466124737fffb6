/*
 * Maps server ids to character handles or game-object records through 8192 buckets of intrusive
 * lists chosen by the id's low bits. Entries come from a free list threaded through fixed-size
 * blocks. The character paths take an entry before the load result is checked and return it when
 * the load gave null; the game-object path loads and places the object first. Each path links the
 * object and the entry and appends the entry to its bucket, and Release undoes this. Picking
 * builds a world ray from the cursor, the projection and the inverse view, asks the scene
 * container for the entity hit and maps it to its entry.
 */
#include "Engine/engine/ObjectRegistry.h"

#include "Engine/engine/InputListener.h"
#include "Engine/model/Model.h"
#include "Engine/scene/SceneCollision.h"
#include "Engine/world/GameObjectManager.h"
#include "platform/core/Result.h"
#include "renderer/Renderer.h"

#include <cstdio>

CZPH_ObjectRegistry::CZPH_ObjectRegistry(CZPH_RegistryEngine& engine)
    : m_buckets(new Bucket[kBuckets]), m_engine(engine) {
    // Entries live inside the pool's blocks, so no bucket may free them.
    for (uint32_t i = 0; i < kBuckets; ++i) m_buckets[i].SetOwnsItems(false);
}

CZPH_ObjectRegistry::~CZPH_ObjectRegistry() {
    // Every engine object is released through the engine before the blocks themselves go with the
    // vector, so the engine must still be alive here.
    Clear();
}

CZPH_RegistryEntry* CZPH_ObjectRegistry::TakeEntry() {
    if (!m_free) {
        // A new block is made only when the free list is empty; its entries are chained 0 to 199
        // and the last ends the list.
        auto block = std::make_unique<Block>();
        for (uint32_t i = 0; i < kBlockEntries; ++i)
            block->entries[i].m_poolNext = i + 1 < kBlockEntries ? &block->entries[i + 1] : nullptr;
        m_free = &block->entries[0];
        // The block goes to the front, which keeps the newest-first order that Clear relies on.
        m_blocks.insert(m_blocks.begin(), std::move(block));
        m_freeCount += kBlockEntries;
        m_totalCount += kBlockEntries;
    }
    CZPH_RegistryEntry* entry = m_free;
    m_free = entry->m_poolNext;
    entry->m_poolNext = nullptr;
    --m_freeCount;
    return entry;
}

void CZPH_ObjectRegistry::ReturnEntry(CZPH_RegistryEntry* entry) {
    // The list works as a stack, so the entry released last is the next one taken.
    entry->m_poolNext = m_free;
    m_free = entry;
    ++m_freeCount;
}

CZPH_RegistryEntry* CZPH_ObjectRegistry::Create(uint32_t id, uint32_t kind, CHandleBase* handle) {
    CZPH_RegistryEntry* entry = TakeEntry();
    entry->id = id;
    entry->kind = kind;
    // The entry was already taken; handing it straight back leaves the free count as it was before
    // the call.
    if (!handle) {
        ReturnEntry(entry);
        return nullptr;
    }
    m_engine.Characters().BindEntry(handle, entry, id);
    entry->object = handle;
    // PushBack appends, so of two entries with one id, Find meets the one created first.
    BucketOf(id).PushBack(entry);
    return entry;
}

CZPH_RegistryEntry* CZPH_ObjectRegistry::CreatePC(uint32_t id, uint32_t appearance, const Matrix4& world) {
    return Create(id, CZPH_RegistryEntry::kPlayerCharacter, m_engine.Characters().LoadPC(appearance, world, 1));
}

CZPH_RegistryEntry* CZPH_ObjectRegistry::CreateNPC(uint32_t id, uint32_t npcType, const Matrix4& world) {
    return Create(id, CZPH_RegistryEntry::kNonPlayerCharacter, m_engine.Characters().LoadNPC(npcType, world, 1));
}

CZPH_RegistryEntry* CZPH_ObjectRegistry::CreateGameObject(uint32_t id, uint32_t type, const Matrix4& world,
                                                          uint32_t tag) {
    CZPH_GameObjectManager& objects = m_engine.GameObjects();
    const GameObjType* kind = objects.TypeList().Entry(type);
    // An unknown type or an empty first mesh name fails before any entry is taken.
    if (!kind || !kind->mesh[0]) return nullptr;
    // The animation offset is one of 0.0, 0.1 … 0.9: a draw of 37 gives 7, so 0.7.
    const float offset = static_cast<float>(objects.Random().Next() % 10) * 0.1f;
    const uint32_t flags = kind->flags ? CZPH_GameObjectManager::kFirstPoseAtZero | kObjectRandomPlay
                                       : CZPH_GameObjectManager::kFirstPoseAtZero;
    // A non-empty first animation name picks the animated load, which uses the flags and offset;
    // the static load uses neither.
    CZPH_GameObjectRecord* record = kind->anim[0] ? objects.LoadAnimatedGO(kind->mesh, kind->anim, world, flags, 0, offset, tag)
                                                  : objects.LoadGO(kind->mesh, world, tag);
    if (!record) return nullptr;
    objects.PlaceObject(record);
    CZPH_RegistryEntry* entry = TakeEntry();
    entry->id = id;
    entry->kind = CZPH_RegistryEntry::kGameObject;
    entry->gameObject = record;
    // The record points back at its entry, so the object is linked with the registry both ways.
    record->handle = entry;
    BucketOf(id).PushBack(entry);
    return entry;
}

CZPH_RegistryEntry* CZPH_ObjectRegistry::Find(uint32_t id) const {
    // Only the bucket of id & 8191 is walked; ids 5 and 8197 share bucket 5, so the full id is
    // compared.
    for (CZPH_RegistryEntry* entry = BucketOf(id).Head(); entry; entry = Bucket::Next(entry))
        if (entry->id == id) return entry;
    return nullptr;
}

// A server id may name a game object; only character handles may be moved as characters.
void CZPH_ObjectRegistry::SetMatrix(CZPH_RegistryEntry* entry, const Matrix4& world) {
    if (!entry) return;
    if (entry->kind == CZPH_RegistryEntry::kPlayerCharacter || entry->kind == CZPH_RegistryEntry::kNonPlayerCharacter)
        m_engine.Characters().SetHandleMatrix(entry->object, world);
    else if (entry->kind == CZPH_RegistryEntry::kGameObject && entry->gameObject)
        m_engine.GameObjects().MoveObject(entry->gameObject, world);
}

// The entry must still be in the bucket of its id: the id is read again to find the bucket, so it
// may not change while the entry is live.
void CZPH_ObjectRegistry::Release(CZPH_RegistryEntry* entry) {
    if (!entry) return;
    if (entry->kind == CZPH_RegistryEntry::kPlayerCharacter || entry->kind == CZPH_RegistryEntry::kNonPlayerCharacter)
        m_engine.Characters().RemoveHandle(entry->object);
    else if (entry->kind == CZPH_RegistryEntry::kGameObject && entry->gameObject)
        m_engine.GameObjects().RemoveObject(entry->gameObject);
    entry->object = nullptr;
    entry->gameObject = nullptr;
    BucketOf(entry->id).Remove(entry);
    ReturnEntry(entry);
}

int32_t CZPH_ObjectRegistry::ReleaseById(uint32_t id) {
    CZPH_RegistryEntry* entry = Find(id);
    if (!entry) return plat::E_FAIL;
    Release(entry);
    return 0;
}

void CZPH_ObjectRegistry::Clear() {
    for (uint32_t i = 0; i < kBuckets; ++i)
        while (CZPH_RegistryEntry* head = m_buckets[i].Head()) Release(head);
    // The free list is rebuilt from every entry of every block, live or free. The oldest block is
    // pushed first and each block is pushed from its last entry, so the list starts at entry 0 of
    // the newest block, as TakeEntry would after fresh allocation. The blocks are kept, and the
    // total becomes 200 per block.
    m_free = nullptr;
    m_freeCount = m_totalCount = 0;
    for (auto it = m_blocks.rbegin(); it != m_blocks.rend(); ++it)
        for (uint32_t i = kBlockEntries; i-- > 0;) ReturnEntry(&(*it)->entries[i]);
    m_totalCount = m_freeCount;
}

void CZPH_ObjectRegistry::CursorRay(Vector3& origin, Vector3& dir) {
    CZPH_Renderer& renderer = m_engine.Renderer();
    const plat::D3DMATRIX& projection = renderer.StateCache().Projection(0);
    int32_t x = 0, y = 0;
    m_engine.InputListener().GetCursorPos(x, y);
    float width = static_cast<float>(renderer.BackBufferDesc().Width);
    float height = static_cast<float>(renderer.BackBufferDesc().Height);
    // With a sub-viewport the cursor is shifted to its corner and its size is used, so the ray
    // matches what is drawn there.
    if (const plat::D3DVIEWPORT9* sub = m_engine.SubViewport()) {
        x -= static_cast<int32_t>(sub->X);
        y -= static_cast<int32_t>(sub->Y);
        width = static_cast<float>(sub->Width);
        height = static_cast<float>(sub->Height);
    }
    // The cursor becomes −1 to 1 across the view, then a slope at view depth 1: at width 800, x
    // 600 gives 0.5 before dividing by the projection's x scale.
    const float vx = (2.0f * static_cast<float>(x) / width - 1.0f) / projection.m[0][0];
    // Screen y grows downward, so the sign is flipped to make up positive.
    const float vy = -(2.0f * static_cast<float>(y) / height - 1.0f) / projection.m[1][1];
    const Matrix4& camera = renderer.ViewInverse();
    // The inverse view's fourth row is the camera position in world space.
    origin = Vector3(camera.m[3][0], camera.m[3][1], camera.m[3][2]);
    // The ray is vx × the camera's right row plus vy × its up row plus its forward row.
    dir = Vector3(vx * camera.m[0][0] + vy * camera.m[1][0] + camera.m[2][0],
                  vx * camera.m[0][1] + vy * camera.m[1][1] + camera.m[2][1],
                  vx * camera.m[0][2] + vy * camera.m[1][2] + camera.m[2][2]);
}

void CZPH_ObjectRegistry::PickAtCursor(CZPH_RegistryEntry*& out) {
    // The result is cleared first, so every early return leaves it null.
    out = nullptr;
    CZPH_SceneCollision* container = m_engine.SceneContainer();
    if (!container) return;
    Vector3 origin, dir;
    CursorRay(origin, dir);
    CZPH_SceneEntity* entity = nullptr;
    container->PickObject(&entity, origin, dir, kPickDistance, 0);
    if (!entity) return;
    const CZPH_PickedEntity picked = m_engine.DescribeEntity(entity);
    out = picked.entry;
    // The model is logged only while statistics are shown, for an entity with flags 0 that has a
    // model.
    if (m_engine.StatisticsLevel() != 0 && picked.flags == 0 && picked.model) LogPickedModel(picked);
}

void CZPH_ObjectRegistry::LogPickedModel(const CZPH_PickedEntity& picked) {
    char line[1024];
    // Names longer than the 1024-byte line are cut off by snprintf.
    std::snprintf(line, sizeof line, "Model Name = '%s', mesh file = '%s'", picked.modelName, picked.meshFile);
    m_engine.Log(line);
    std::snprintf(line, sizeof line, "   mesh count=%u, material count=%u", static_cast<unsigned>(picked.model->MeshCount()),
                  static_cast<unsigned>(picked.model->MaterialsPerSet()));
    m_engine.Log(line);
    std::snprintf(line, sizeof line, "   face count = %u, vertex count = %u",
                  static_cast<unsigned>(picked.model->GetFaceCount()), static_cast<unsigned>(picked.model->GetVertexCount()));
    m_engine.Log(line);
}
