/*
 * Keeps the game objects, static or animated model entities, together with the records that pair
 * each object with its collision boxes. Records and both object kinds come from block pools with
 * free lists. LoadGO and LoadAnimatedGO take a record and an object, load the model through the
 * library or the model manager, and on success Finish links the record into the tagged or untagged
 * list. PlaceObject, which needs SetScene first, puts the object into the scene and its boxes into
 * collision. Unload undoes the placement and gives back the model resources; RemoveObject and
 * RemoveAll also return the records. RecordOf maps a scene entity back to its record by searching
 * the pools.
 */
#include "Engine/world/GameObjectManager.h"

#include "Engine/model/AnimInstance.h"
#include "Engine/model/AnimSet.h"
#include "Engine/model/ModelManager.h"
#include "Engine/scene/Scene.h"
#include "Engine/scene/SceneCollision.h"
#include "Engine/world/ModelLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

template <class T>
T* GrowBlock(std::vector<std::unique_ptr<T[]>>& blocks, uint32_t& free) {
    // Each block is its own heap array, so items keep their addresses when the vector of blocks
    // grows. Pointers handed out stay valid until the manager is destroyed.
    blocks.push_back(std::make_unique<T[]>(CZPH_GameObjectManager::kBlock));
    T* block = blocks.back().get();
    // Links every item to the one after it. The caller takes the first item as the new head.
    for (uint32_t i = 0; i + 1 < CZPH_GameObjectManager::kBlock; ++i) block[i].nextFree = &block[i + 1];
    free += CZPH_GameObjectManager::kBlock;
    return block;
}

template <class T>
T* Take(std::vector<std::unique_ptr<T[]>>& blocks, T*& head, uint32_t& free) {
    // The pool grows only when the free list is empty.
    if (!head) head = GrowBlock(blocks, free);
    T* item = head;
    head = item->nextFree;
    item->nextFree = nullptr;
    --free;
    return item;
}

template <class T>
void Give(T* item, T*& head, uint32_t& free) {
    item->nextFree = head;
    head = item;
    ++free;
}

// Every item of every block free again, in block order.
template <class T>
void RebuildFree(std::vector<std::unique_ptr<T[]>>& blocks, T*& head, uint32_t& free) {
    // Drops the old free chain and pushes each item once, so the free count ends at exactly blocks
    // * kBlock. Walking backwards leaves block 0, item 0 at the head.
    head = nullptr;
    free = 0;
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
        for (uint32_t i = CZPH_GameObjectManager::kBlock; i-- > 0;) Give(&(*it)[i], head, free);
}

// The item of the blocks at that address, or null; addresses are compared by std::less, which orders
// pointers into different arrays too.
template <class T>
const T* ItemAt(const std::vector<std::unique_ptr<T[]>>& blocks, const void* address) {
    const std::less<const void*> before;
    for (const std::unique_ptr<T[]>& block : blocks) {
        const T* first = block.get();
        const T* end = first + CZPH_GameObjectManager::kBlock;
        // Blocks do not overlap, so an address inside one block's range cannot be in another
        // block.
        if (before(address, first) || !before(address, end)) continue;
        for (const T* item = first; item != end; ++item)
            if (static_cast<const void*>(static_cast<const CZPH_SceneEntity*>(item)) == address) return item;
        return nullptr;
    }
    return nullptr;
}

float Largest(const Vector3& half) { return std::max(half.x, std::max(half.y, half.z)); }

} // namespace

CZPH_GameObjectManager::CZPH_GameObjectManager() = default;

// Gives back every model, instance and set before the pools are freed.
CZPH_GameObjectManager::~CZPH_GameObjectManager() { RemoveAll(); }

void CZPH_GameObjectManager::SetServices(CZPH_GameObjectEngine* engine, CZPH_ModelManager* models,
                                         CZPH_ModelLibrary* library, CZPH_EventHandler* events) {
    m_engine = engine;
    m_models = models;
    m_library = library;
    m_events = events;
}

void CZPH_GameObjectManager::SetScene(CZPH_Scene* scene, CZPH_SceneCollision* collision) {
    m_scene = scene;
    m_collision = collision;
}

CZPH_GameObjectRecord* CZPH_GameObjectManager::TakeRecord() {
    CZPH_GameObjectRecord* record = Take(m_recordBlocks, m_recordFree, m_freeRecords);
    // Pooled records keep their values from their last use, so each field is reset here.
    record->handle = nullptr;
    record->object = nullptr;
    record->index = -1;
    record->tag = 0;
    record->boxEntries = nullptr;
    record->boxCount = 0;
    record->boxes.reset();
    record->animated = 0;
    return record;
}

CZPH_StaticGameObject* CZPH_GameObjectManager::TakeStatic() {
    CZPH_StaticGameObject* object = Take(m_staticBlocks, m_staticFree, m_freeStatic);
    object->Reset();
    object->entry = nullptr;
    object->library = m_library;
    return object;
}

CZPH_AnimatedGameObject* CZPH_GameObjectManager::TakeAnimated() {
    CZPH_AnimatedGameObject* object = Take(m_animatedBlocks, m_animatedFree, m_freeAnimated);
    object->Reset();
    object->player = CZPH_AnimPlayer{};
    object->instance = nullptr;
    object->animation = 0;
    object->startOffset = 0.0f;
    object->lastFrame = 0;
    object->updatedOnce = false;
    // The animated object keeps a pointer back to this manager.
    object->manager = this;
    return object;
}

void CZPH_GameObjectManager::GiveRecord(CZPH_GameObjectRecord* record) {
    // Frees the box array. Clearing the object also makes RecordOf reject the record's former
    // object.
    record->boxes.reset();
    record->object = nullptr;
    Give(record, m_recordFree, m_freeRecords);
}

void CZPH_GameObjectManager::GiveStatic(CZPH_StaticGameObject* object) { Give(object, m_staticFree, m_freeStatic); }

void CZPH_GameObjectManager::GiveAnimated(CZPH_AnimatedGameObject* object) {
    Give(object, m_animatedFree, m_freeAnimated);
}

void CZPH_GameObjectManager::Fail(CZPH_GameObjectRecord* record, CZPH_ModelEntity* object, bool animated,
                                  const char* format, const char* name, const char* set) {
    if (animated) GiveAnimated(static_cast<CZPH_AnimatedGameObject*>(object));
    else GiveStatic(static_cast<CZPH_StaticGameObject*>(object));
    GiveRecord(record);
    if (!m_engine) return;
    char line[640];
    // snprintf truncates to the 640-byte buffer. A null name or set prints as empty, and a format
    // with a single %s ignores the second argument.
    std::snprintf(line, sizeof line, format, name ? name : "", set ? set : "");
    m_engine->Log(line);
}

void CZPH_GameObjectManager::Finish(CZPH_GameObjectRecord* record, CZPH_ModelEntity* object, const Vector3& half,
                                    uint32_t tag) {
    object->halfExtents = half;
    // For example, half extents (1, 3, 2) give a radius of 3 * kRadiusFactor.
    object->radius = kRadiusFactor * Largest(half);
    record->tag = tag;
    (tag != 0 ? m_tagged : m_untagged).PushBack(record);
    record->object = object;
    object->owner = record;
    // boxEntries only points at the model's frames, while the box array itself is owned by the
    // record.
    if (record->boxCount > 0) record->boxes = std::make_unique<CZPH_SceneBox[]>(static_cast<size_t>(record->boxCount));
}

CZPH_GameObjectRecord* CZPH_GameObjectManager::LoadGO(const char* name, const Matrix4& world, uint32_t tag) {
    CZPH_GameObjectRecord* record = TakeRecord();
    CZPH_StaticGameObject* object = TakeStatic();
    object->SetName(name);
    const int32_t downsample = m_engine ? m_engine->Downsample() : 0;
    // The downsample level applies only while the library loads the model and is set back to 0
    // straight after.
    if (downsample) m_engine->SetDownsampleLevel(downsample);
    object->entry = m_library ? m_library->Get(name) : nullptr;
    if (downsample) m_engine->SetDownsampleLevel(0);
    if (!object->entry) {
        Fail(record, object, false, "ERROR:: Failed to load GO %s\n", name, nullptr);
        return nullptr;
    }
    object->kind = 0;
    object->SetWorldMatrix(world);
    const CZPH_ModelLibraryEntry& entry = *object->entry;
    // With no models, the object keeps half extents of zero, gets no model and has no boxes.
    for (int32_t i = 0; i < entry.modelCount; ++i) entry.models[i]->BuildBuffers(-1);
    Vector3 half(0.0f, 0.0f, 0.0f);
    if (entry.modelCount > 0) {
        object->model = entry.models[0];
        object->GetBoundingBox(object->centre, half);
        const std::vector<CZPH_ModelFrame>& frames = entry.models[0]->Frames();
        record->boxEntries = frames.data();
        record->boxCount = static_cast<int32_t>(frames.size());
    }
    Finish(record, object, half, tag);
    return record;
}

CZPH_GameObjectRecord* CZPH_GameObjectManager::LoadAnimatedGO(const char* name, const char* animationSet,
                                                              const Matrix4& world, uint32_t flags, int32_t index,
                                                              float timeOffset, uint32_t tag) {
    CZPH_GameObjectRecord* record = TakeRecord();
    CZPH_AnimatedGameObject* object = TakeAnimated();
    object->SetName(name);
    const int32_t downsample = m_engine ? m_engine->CharDownsample() : 0;
    if (downsample) m_engine->SetDownsampleLevel(downsample);
    CZPH_AnimInstance* instance = m_models ? m_models->CreateInstance(name) : nullptr;
    // The set is loaded only once an instance exists. The failure paths below release whatever was
    // acquired in reverse order before calling Fail.
    CZPH_AnimSet* set = instance ? m_models->LoadAnimSet(animationSet) : nullptr;
    if (downsample) m_engine->SetDownsampleLevel(0);
    if (!instance) {
        Fail(record, object, true, "ERROR:: Failed to load GO %s\n", name, nullptr);
        return nullptr;
    }
    if (!set) {
        m_models->ReleaseInstance(instance);
        Fail(record, object, true, "ERROR:: Failed to load GO %s animation %s\n", name, animationSet);
        return nullptr;
    }
    instance->SetAnimSet(set);
    const int32_t count = set->AnimationCount();
    if (count <= 0) {
        m_models->ReleaseAnimSet(set);
        m_models->ReleaseInstance(instance);
        Fail(record, object, true, "ERROR:: Failed to load GO %s animation %s, animation count = 0\n", name,
             animationSet);
        return nullptr;
    }
    object->instance = instance;
    object->player.Attach(instance);
    // A negative index means random play starting from animation 0. An index past the end is
    // clamped; for example, count 4 and index 7 give 3.
    if (index < 0) {
        object->player.ResetRandomRange();
        index = 0;
        flags |= kObjectRandomPlay;
    } else if (index >= count) {
        index = count - 1;
    }
    // An animation without length starts at its beginning: fmod by 0 has no value.
    const float duration = set->Animations()[static_cast<size_t>(index)].length;
    // For example, an offset of 25 into a 10-second animation gives t = 5, so playback starts at
    // -5.
    const float t = duration > 0.0f ? std::fmod(timeOffset, duration) : 0.0f;
    object->animation = index;
    object->startOffset = t;
    if (flags & kObjectRandomPlay) {
        object->player.SetRandom(1);
        instance->Play(0, -t, 0);
        object->player.PlayRandom(-t);
    } else {
        object->player.Play(index, -t);
        instance->Play(index, -t, 1);
    }
    instance->SetOwner(m_events);
    object->SetWorldMatrix(world);
    object->kind = 1;
    record->animated = 1;
    object->flags = flags;
    object->model = instance;
    object->ownMeshes = instance;
    Vector3 half;
    object->GetBoundingBox(object->centre, half);
    // With kFirstPoseAtZero the first pose is taken at time 0, otherwise at -t. This update runs
    // before the instance's frames are read for the boxes.
    instance->Update((flags & kFirstPoseAtZero) ? 0.0f : -t, world, 1, 0);
    const std::vector<CZPH_ModelFrame>& frames = instance->Frames();
    record->boxEntries = frames.data();
    record->boxCount = static_cast<int32_t>(frames.size());
    Finish(record, object, half, tag);
    return record;
}

void CZPH_GameObjectManager::InsertBoxes(CZPH_GameObjectRecord* record) {
    for (int32_t i = 0; i < record->boxCount; ++i) {
        CZPH_SceneBox& box = record->boxes[static_cast<size_t>(i)];
        const CZPH_ModelFrame& entry = record->boxEntries[i];
        // Adds kBoxSolid without clearing the box's other role flags.
        box.roleFlags |= kBoxSolid;
        Matrix4 m;
        // Each box's matrix is its frame's local matrix times the object's current world matrix,
        // so a move needs the boxes rebuilt.
        MatrixMultiply(m, entry.local, record->object->world);
        std::memcpy(&box.matrix, m.m, sizeof m.m);
        box.halfExtents = {entry.half[0], entry.half[1], entry.half[2]};
        box.owner = record->object;
        // m_collision must be set. Only PlaceObject calls this, and it checks for that first.
        m_collision->InsertBox(&box);
    }
}

void CZPH_GameObjectManager::RemoveBoxes(CZPH_GameObjectRecord* record) {
    // A record with boxCount 0 never gets a box array, so there is nothing to remove.
    if (!m_collision || !record->boxes) return;
    for (int32_t i = 0; i < record->boxCount; ++i) m_collision->RemoveBox(&record->boxes[static_cast<size_t>(i)]);
}

void CZPH_GameObjectManager::PlaceObject(CZPH_GameObjectRecord* record) {
    if (!record || !m_scene || !m_collision) return;
    CZPH_ModelEntity* object = record->object;
    // Water-surface objects enter neither the scene nor collision.
    if (object->flags & kObjectWaterSurface) return;
    Vector3 centre, half;
    object->GetBoundingBox(centre, half);
    // The world-space centre and the inverse world matrix are refreshed from the current world
    // before the object is inserted.
    Vector3TransformPoint(object->centre, object->world, centre);
    object->world.Inverse(object->inverseWorld);
    m_scene->InsertObject(*object);
    InsertBoxes(record);
}

void CZPH_GameObjectManager::PlaceAll() {
    for (m_untagged.MoveFirst(); CZPH_GameObjectRecord* r = m_untagged.GetCursorItem(); m_untagged.MoveNext())
        if (!(r->object->flags & kObjectWaterSurface)) PlaceObject(r);
    for (m_tagged.MoveFirst(); CZPH_GameObjectRecord* r = m_tagged.GetCursorItem(); m_tagged.MoveNext()) PlaceObject(r);
}

void CZPH_GameObjectManager::MoveObject(CZPH_GameObjectRecord* record, const Matrix4& world) {
    if (!record || !m_scene || !m_collision) return;
    record->object->world = world;
    // The object is taken out under its old placement first, then PlaceObject reinserts it and
    // rebuilds its boxes from the new world matrix.
    if (!(record->object->flags & kObjectWaterSurface)) m_scene->RemoveObject(*record->object);
    RemoveBoxes(record);
    PlaceObject(record);
}

void CZPH_GameObjectManager::Unload(CZPH_GameObjectRecord* record) {
    // Boxes leave collision before their array is freed.
    RemoveBoxes(record);
    record->boxes.reset();
    CZPH_ModelEntity* object = record->object;
    if (m_scene && !(object->flags & kObjectWaterSurface)) m_scene->RemoveObject(*object);
    if (CZPH_AnimatedGameObject* animated = record->Animated()) {
        // The set is released before the instance that uses it.
        if (CZPH_AnimSet* set = animated->instance->AnimSet()) m_models->ReleaseAnimSet(set);
        m_models->ReleaseInstance(animated->instance);
        animated->instance = nullptr;
        GiveAnimated(animated);
    } else {
        CZPH_StaticGameObject* prop = record->Static();
        m_library->Release(prop->entry);
        prop->entry = nullptr;
        GiveStatic(prop);
    }
    record->object = nullptr;
}

void CZPH_GameObjectManager::RemoveObject(CZPH_GameObjectRecord* record) {
    // A null record, or one already unloaded, is ignored.
    if (!record || !record->object) return;
    Unload(record);
    (record->tag != 0 ? m_tagged : m_untagged).RemoveItem(record);
    GiveRecord(record);
}

void CZPH_GameObjectManager::RemoveAll() {
    for (CZPH_NodeList<CZPH_GameObjectRecord>* list : {&m_untagged, &m_tagged}) {
        // The cursor returns to the first record on each pass because RemoveCursor drops the
        // current one. The loop ends when the list is empty.
        for (list->MoveFirst(); CZPH_GameObjectRecord* r = list->GetCursorItem(); list->MoveFirst()) {
            Unload(r);
            list->RemoveCursor();
        }
    }
    // Records and objects are not given back one by one here; every pool item is made free at
    // once.
    RebuildFree(m_recordBlocks, m_recordFree, m_freeRecords);
    RebuildFree(m_staticBlocks, m_staticFree, m_freeStatic);
    RebuildFree(m_animatedBlocks, m_animatedFree, m_freeAnimated);
}

void CZPH_GameObjectManager::GetCounts(int32_t& untagged, int32_t& tagged) const {
    untagged = m_untagged.GetCount();
    tagged = m_tagged.GetCount();
}

CZPH_GameObjectRecord* CZPH_GameObjectManager::RecordOf(const CZPH_SceneEntity* entity) const {
    if (!entity) return nullptr;
    const CZPH_ModelEntity* object = ItemAt(m_staticBlocks, entity);
    if (!object) object = ItemAt(m_animatedBlocks, entity);
    auto* record = object ? static_cast<CZPH_GameObjectRecord*>(object->owner) : nullptr;
    // The owner must point back to a record that still holds this object. A pooled object that has
    // been unloaded fails this check, because Unload cleared that record's object.
    return record && record->object == object ? record : nullptr;
}
