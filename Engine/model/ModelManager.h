#pragma once
#include "Engine/core/IntrusiveList.h"
#include "Engine/model/AnimInstance.h"
#include "Engine/model/AnimSet.h"
#include "Engine/model/Model.h"
#include "Engine/model/NodeHash.h"
#include "Engine/model/PathSet.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

class CZPH_FileLocator;
class CZPH_Renderer;

// One cached object with its name and the number of holders counting on it.
struct CZPH_CacheEntry {
    static constexpr size_t kNameKept = 255;

    virtual ~CZPH_CacheEntry() = default;

    CZPH_CacheEntry* m_prev = nullptr;
    CZPH_CacheEntry* m_next = nullptr;
    std::string name;                                      // at most kNameKept characters
    uint32_t hash = 0;
    int32_t count = 1;
};

template <class T>
struct CZPH_CacheEntryOf : CZPH_CacheEntry {
    template <class... Args>
    explicit CZPH_CacheEntryOf(Args&&... args) : object(std::forward<Args>(args)...) {}
    T object;
};

// The cache of what characters share by name: models, animation sets and path sets, and the instances made
// from the models (each its own, never shared). Every holder gives
// back what it got; a model whose last holder lets go waits in the idle list (newest first, at most the
// unused limit) so that coming back to it reads no file.
class CZPH_ModelManager {
public:
    static constexpr uint32_t kBuckets = 16384;
    static constexpr int32_t kDefaultUnusedLimit = 37;

    CZPH_ModelManager(CZPH_FileLocator* locator, CZPH_Renderer* renderer);
    ~CZPH_ModelManager();
    CZPH_ModelManager(const CZPH_ModelManager&) = delete;
    CZPH_ModelManager& operator=(const CZPH_ModelManager&) = delete;

    // Null for a null or empty name or a file that is not a model.
    CZPH_Model* LoadModel(const char* name);
    CZPH_Model* LoadModelFromMemory(const char* name, const uint8_t* data, size_t size);
    // Unknown models are ignored.
    void ReleaseModel(CZPH_Model* model);

    // A new instance, a private copy of the named model with its shared buffer built; every call makes
    // another. The model counts one more holder until the instance is released. Null when the model is.
    CZPH_AnimInstance* CreateInstance(const char* name);
    CZPH_AnimInstance* CreateInstanceFromMemory(const char* name, const uint8_t* data, size_t size);
    // Unknown instances are ignored.
    void ReleaseInstance(CZPH_AnimInstance* instance);

    CZPH_AnimSet* LoadAnimSet(const char* name);
    CZPH_AnimSet* LoadAnimSetFromMemory(const char* name, const uint8_t* data, size_t size);
    void ReleaseAnimSet(CZPH_AnimSet* set);

    // Keyed by the file-name part of the path: the file is looked up by that part alone.
    CZPH_PathSet* LoadPathSet(const char* path);
    CZPH_PathSet* LoadPathSetFromMemory(const char* name, const uint8_t* data, size_t size);
    void ReleasePathSet(CZPH_PathSet* set);

    // Names of the entries holding the objects; null for objects the manager does not hold (a model only
    // while it is in use).
    const char* GetModelName(const CZPH_Model* model) const;
    const char* GetInstanceName(const CZPH_AnimInstance* instance) const;   // the model it was made from
    const char* GetAnimSetName(const CZPH_AnimSet* set) const;
    const char* GetPathSetName(const CZPH_PathSet* set) const;

    // Lookups that do not count as holding.
    CZPH_Model* FindModel(const char* name) const;
    CZPH_AnimSet* FindAnimSet(const char* name) const;
    CZPH_PathSet* FindPathSet(const char* name) const;

    // A negative limit becomes 2; the oldest idle models beyond the limit are destroyed. Returns the limit.
    int32_t SetUnusedLimit(int32_t limit);
    void GetCounts(int32_t& modelsInUse, int32_t& modelsIdle, int32_t& instances, int32_t& animSets,
                   int32_t& pathSets) const;

private:
    using ModelEntry = CZPH_CacheEntryOf<CZPH_Model>;
    using AnimSetEntry = CZPH_CacheEntryOf<CZPH_AnimSet>;
    using PathSetEntry = CZPH_CacheEntryOf<CZPH_PathSet>;
    // An instance remembers the model it copies, which it gives back when it goes.
    struct InstanceEntry : CZPH_CacheEntry {
        InstanceEntry(CZPH_FileLocator* locator, CZPH_Renderer* renderer) : object(locator, renderer) {}
        CZPH_Model* model = nullptr;
        CZPH_AnimInstance object;
    };
    using EntryList = CIntrusiveList<CZPH_CacheEntry>;

    struct EntryKeys {
        static uint32_t Key(const CZPH_CacheEntry& e) { return e.hash; }
        static const char* Name(const CZPH_CacheEntry& e) { return e.name.c_str(); }
    };

    template <class Parse>
    CZPH_Model* GetModel(const char* name, Parse parse);
    CZPH_AnimInstance* MakeInstance(const char* name, CZPH_Model* model);
    InstanceEntry* EntryOfInstance(const CZPH_AnimInstance* instance) const;
    // Destroys the oldest idle models while more than limit and more than keep are idle.
    void EvictIdleBeyond(int32_t limit, int32_t keep);
    static CZPH_CacheEntry* FindInList(const EntryList& list, const char* name);
    template <class T>
    static CZPH_CacheEntryOf<T>* EntryOf(const EntryList& list, const T* object);
    template <class T>
    static void Release(EntryList& list, const T* object);
    static void DestroyAll(EntryList& list);

    CZPH_NodeHash<CZPH_CacheEntry, EntryKeys> m_models;    // in use and idle
    EntryList m_idle{false};                                // newest at the head
    EntryList m_inUse{false};
    EntryList m_instances{true};                            // owns: removing an entry destroys it
    EntryList m_animSets{false};
    EntryList m_pathSets{false};
    int32_t m_unusedLimit = kDefaultUnusedLimit;
    CZPH_FileLocator* m_locator;
    CZPH_Renderer* m_renderer;
};
