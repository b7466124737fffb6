/*
 * Hands out models, animation instances, animation sets and path sets by name, reusing loaded ones
 * and counting their holders. Names are cut to a stored length and hashed; models are found
 * through a hash table, the other kinds by walking a list and comparing hash then name without
 * regard to case. A model sits in the in-use list while held and in the idle list once its last
 * holder lets go; its entry is pushed to the idle front, and eviction takes from the tail, so the
 * longest-idle model is deleted first, while a lookup moves an idle model back into use. Each
 * instance copies a model it got through LoadModel and gives that model back when the instance is
 * released. Animation and path sets are deleted when their count drops to zero.
 */
#include "Engine/model/ModelManager.h"

#include "Engine/core/FileLocator.h"
#include "Engine/core/PathNames.h"
#include "Engine/core/TextUtils.h"

#include <memory>

using plat::FAILED;

namespace {

// Names are kept cut to their stored length and looked up the same way, so a long name finds its entry.
std::string StoredName(const char* name) {
    std::string s(name);
    if (s.size() > CZPH_CacheEntry::kNameKept) s.resize(CZPH_CacheEntry::kNameKept);
    return s;
}

// Hashes the already cut name, so two names equal after cutting get the same hash.
uint32_t NameHash(const std::string& name) { return static_cast<uint32_t>(HashName(name.c_str())); }

// Null and empty names both count as no name, and every lookup then returns null.
bool Named(const char* name) { return name && name[0]; }

} // namespace

CZPH_ModelManager::CZPH_ModelManager(CZPH_FileLocator* locator, CZPH_Renderer* renderer)
    : m_locator(locator), m_renderer(renderer) {
    m_models.Init(kBuckets);
    // The table is told it does not own its items; entries are deleted through the lists instead.
    m_models.SetOwnsItems(false);
}

CZPH_ModelManager::~CZPH_ModelManager() {
    // The table is emptied first, so it holds no pointers to the entries deleted below.
    m_models.ClearAll();
    DestroyAll(m_idle);
    DestroyAll(m_inUse);
    // Every model goes anyway, so the instances give none back.
    while (CZPH_CacheEntry* entry = m_instances.Head()) m_instances.Remove(entry);
    DestroyAll(m_animSets);
    DestroyAll(m_pathSets);
}

void CZPH_ModelManager::DestroyAll(EntryList& list) {
    // Always takes the head, since Remove changes what follows.
    while (CZPH_CacheEntry* entry = list.Head()) {
        list.Remove(entry);
        delete entry;
    }
}

// A hit on an idle model moves it back into use, and a count at or below zero is reset so the
// increment gives 1; on a miss, a failed parse deletes the fresh entry before it is listed
// anywhere.
template <class Parse>
CZPH_Model* CZPH_ModelManager::GetModel(const char* name, Parse parse) {
    if (!Named(name)) return nullptr;
    const std::string key = StoredName(name);
    const uint32_t hash = NameHash(key);
    if (auto* found = static_cast<ModelEntry*>(m_models.Find(key.c_str(), hash))) {
        if (found->count <= 0) {
            m_idle.Remove(found);
            m_inUse.PushBack(found);
            found->count = 0;
        }
        ++found->count;
        return &found->object;
    }
    auto entry = std::make_unique<ModelEntry>(m_locator, m_renderer);
    if (FAILED(parse(entry->object))) return nullptr;
    entry->name = key;
    entry->hash = hash;
    m_inUse.PushBack(entry.get());
    // The entry is both listed in use and hashed into the table; eviction takes it out of both.
    m_models.Insert(entry.get());
    return &entry.release()->object;
}

CZPH_Model* CZPH_ModelManager::LoadModel(const char* name) {
    // Loaded from a file, not a module, with level lists placed in the shared pools.
    return GetModel(name, [name](CZPH_Model& model) { return model.Load(name, 0, nullptr, 1); });
}

CZPH_Model* CZPH_ModelManager::LoadModelFromMemory(const char* name, const uint8_t* data, size_t size) {
    // Parse copies what it keeps, as Load shows by freeing its buffer right after, so data need
    // only live through this call.
    return GetModel(name, [data, size](CZPH_Model& model) { return model.Parse(data, size, 1); });
}

void CZPH_ModelManager::ReleaseModel(CZPH_Model* model) {
    // Only models in use are found; an idle or unknown pointer is ignored.
    ModelEntry* entry = EntryOf(m_inUse, model);
    if (!entry) return;
    if (--entry->count >= 1) return;
    m_inUse.Remove(entry);
    entry->count = 0;
    m_idle.PushFront(entry);
    // Keeping at least one idle model spares the one just released: with a limit of 2 and two
    // models already idle, the third release deletes the oldest.
    EvictIdleBeyond(m_unusedLimit, 1);
}

CZPH_AnimInstance* CZPH_ModelManager::MakeInstance(const char* name, CZPH_Model* model) {
    if (!model) return nullptr;
    auto entry = std::make_unique<InstanceEntry>(m_locator, m_renderer);
    entry->model = model;
    // The instance is built from its model's data; the model stays counted through LoadModel until
    // the instance is released.
    entry->object.CopyFrom(*model, 1);
    entry->object.BuildBuffers(-1);
    entry->name = StoredName(name);
    entry->hash = NameHash(entry->name);
    m_instances.PushBack(entry.get());
    return &entry.release()->object;
}

// Each instance holds one count on its model, so three instances of one name load the file once.
CZPH_AnimInstance* CZPH_ModelManager::CreateInstance(const char* name) { return MakeInstance(name, LoadModel(name)); }

CZPH_AnimInstance* CZPH_ModelManager::CreateInstanceFromMemory(const char* name, const uint8_t* data, size_t size) {
    return MakeInstance(name, LoadModelFromMemory(name, data, size));
}

CZPH_ModelManager::InstanceEntry* CZPH_ModelManager::EntryOfInstance(const CZPH_AnimInstance* instance) const {
    if (!instance) return nullptr;
    // Found by the address of the instance object, with a linear walk.
    for (CZPH_CacheEntry* e = m_instances.Head(); e; e = EntryList::Next(e)) {
        auto* entry = static_cast<InstanceEntry*>(e);
        if (&entry->object == instance) return entry;
    }
    return nullptr;
}

void CZPH_ModelManager::ReleaseInstance(CZPH_AnimInstance* instance) {
    InstanceEntry* entry = EntryOfInstance(instance);
    if (!entry || --entry->count > 0) return;
    // The model is given back only when the instance's last holder goes.
    ReleaseModel(entry->model);
    m_instances.Remove(entry);
}

// The oldest idle models go first.
void CZPH_ModelManager::EvictIdleBeyond(int32_t limit, int32_t keep) {
    // Stops once the idle list is at or below the limit or at or below keep.
    while (m_idle.Count() > limit && m_idle.Count() > keep) {
        CZPH_CacheEntry* oldest = m_idle.Tail();
        m_idle.Remove(oldest);
        m_models.Remove(oldest);
        delete oldest;
    }
}

int32_t CZPH_ModelManager::SetUnusedLimit(int32_t limit) {
    // A negative limit falls back to 2; with keep 0 a limit of 0 empties the idle list, and the
    // limit actually used is returned.
    if (limit < 0) limit = 2;
    m_unusedLimit = limit;
    EvictIdleBeyond(limit, 0);
    return limit;
}

CZPH_CacheEntry* CZPH_ModelManager::FindInList(const EntryList& list, const char* name) {
    if (!Named(name)) return nullptr;
    const std::string key = StoredName(name);
    const uint32_t hash = NameHash(key);
    for (CZPH_CacheEntry* e = list.Head(); e; e = EntryList::Next(e))
        if (e->hash == hash && CompareNoCase(e->name.c_str(), key.c_str()) == 0) return e;
    return nullptr;
}

template <class T>
CZPH_CacheEntryOf<T>* CZPH_ModelManager::EntryOf(const EntryList& list, const T* object) {
    if (!object) return nullptr;
    for (CZPH_CacheEntry* e = list.Head(); e; e = EntryList::Next(e)) {
        // Assumes every entry in the list holds a T.
        auto* typed = static_cast<CZPH_CacheEntryOf<T>*>(e);
        if (&typed->object == object) return typed;
    }
    return nullptr;
}

template <class T>
void CZPH_ModelManager::Release(EntryList& list, const T* object) {
    CZPH_CacheEntryOf<T>* entry = EntryOf(list, object);
    // The entry is deleted as soon as its count reaches zero or below.
    if (!entry || --entry->count > 0) return;
    list.Remove(entry);
    delete entry;
}

namespace {

// Counts one more holder of a listed object, or makes, fills and lists a new one; null when filling fails.
template <class T, class List, class Fill>
T* GetShared(List& list, CZPH_CacheEntry* found, const std::string& key, Fill fill) {
    if (found) {
        ++found->count;
        return &static_cast<CZPH_CacheEntryOf<T>*>(found)->object;
    }
    auto entry = std::make_unique<CZPH_CacheEntryOf<T>>();
    // A failed fill frees the new entry, so nothing is listed under that name.
    if (FAILED(fill(entry->object))) return nullptr;
    entry->name = key;
    entry->hash = NameHash(key);
    list.PushBack(entry.get());
    return &entry.release()->object;
}

} // namespace

CZPH_AnimSet* CZPH_ModelManager::LoadAnimSet(const char* name) {
    if (!Named(name)) return nullptr;
    return GetShared<CZPH_AnimSet>(m_animSets, FindInList(m_animSets, name), StoredName(name),
                                   [this, name](CZPH_AnimSet& set) {
                                       // Without a locator the fill fails and nothing is cached;
                                       // the full name goes to LoadList while the cut name is the
                                       // key.
                                       return m_locator ? set.LoadList(name, 0, *m_locator, 1) : plat::E_FAIL;
                                   });
}

CZPH_AnimSet* CZPH_ModelManager::LoadAnimSetFromMemory(const char* name, const uint8_t* data, size_t size) {
    if (!Named(name)) return nullptr;
    return GetShared<CZPH_AnimSet>(m_animSets, FindInList(m_animSets, name), StoredName(name),
                                   [data, size](CZPH_AnimSet& set) { return set.ParseAnimFile(data, size, 0, 1); });
}

void CZPH_ModelManager::ReleaseAnimSet(CZPH_AnimSet* set) { Release(m_animSets, set); }

CZPH_PathSet* CZPH_ModelManager::LoadPathSet(const char* path) {
    if (!Named(path)) return nullptr;
    // Path sets are keyed by the file part alone, so "maps/route.pth" and "other/route.pth" share
    // one entry; a path with no file part returns null.
    char file[CZPH_CacheEntry::kNameKept + 1] = {};
    GetFileName(path, file, sizeof file);
    if (!file[0]) return nullptr;
    return GetShared<CZPH_PathSet>(m_pathSets, FindInList(m_pathSets, file), StoredName(file),
                                   [this, &file](CZPH_PathSet& set) {
                                       return m_locator ? set.Load(file, *m_locator) : plat::E_FAIL;
                                   });
}

CZPH_PathSet* CZPH_ModelManager::LoadPathSetFromMemory(const char* name, const uint8_t* data, size_t size) {
    if (!Named(name)) return nullptr;
    return GetShared<CZPH_PathSet>(m_pathSets, FindInList(m_pathSets, name), StoredName(name),
                                   [data, size](CZPH_PathSet& set) { return set.Parse(data, size); });
}

void CZPH_ModelManager::ReleasePathSet(CZPH_PathSet* set) { Release(m_pathSets, set); }

const char* CZPH_ModelManager::GetModelName(const CZPH_Model* model) const {
    // Only models in use are searched, so an idle model has no name here.
    const ModelEntry* entry = EntryOf(m_inUse, model);
    return entry ? entry->name.c_str() : nullptr;
}

const char* CZPH_ModelManager::GetInstanceName(const CZPH_AnimInstance* instance) const {
    const InstanceEntry* entry = EntryOfInstance(instance);
    return entry ? entry->name.c_str() : nullptr;
}

const char* CZPH_ModelManager::GetAnimSetName(const CZPH_AnimSet* set) const {
    const AnimSetEntry* entry = EntryOf(m_animSets, set);
    return entry ? entry->name.c_str() : nullptr;
}

const char* CZPH_ModelManager::GetPathSetName(const CZPH_PathSet* set) const {
    const PathSetEntry* entry = EntryOf(m_pathSets, set);
    return entry ? entry->name.c_str() : nullptr;
}

// Does not change any count, and also finds idle models.
CZPH_Model* CZPH_ModelManager::FindModel(const char* name) const {
    if (!Named(name)) return nullptr;
    const std::string key = StoredName(name);
    auto* entry = static_cast<ModelEntry*>(m_models.Find(key.c_str(), NameHash(key)));
    return entry ? &entry->object : nullptr;
}

CZPH_AnimSet* CZPH_ModelManager::FindAnimSet(const char* name) const {
    CZPH_CacheEntry* entry = FindInList(m_animSets, name);
    return entry ? &static_cast<AnimSetEntry*>(entry)->object : nullptr;
}

CZPH_PathSet* CZPH_ModelManager::FindPathSet(const char* name) const {
    CZPH_CacheEntry* entry = FindInList(m_pathSets, name);
    return entry ? &static_cast<PathSetEntry*>(entry)->object : nullptr;
}

void CZPH_ModelManager::GetCounts(int32_t& modelsInUse, int32_t& modelsIdle, int32_t& instances, int32_t& animSets,
                                  int32_t& pathSets) const {
    // Reads the five list sizes at the moment of the call.
    modelsInUse = m_inUse.Count();
    modelsIdle = m_idle.Count();
    instances = m_instances.Count();
    animSets = m_animSets.Count();
    pathSets = m_pathSets.Count();
}
