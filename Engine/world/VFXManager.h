#pragma once
#include "Engine/character/CharServices.h"
#include "Engine/core/IdNameList.h"
#include "Engine/core/IntrusiveList.h"
#include "Engine/core/NodeList.h"
#include "Engine/core/RandomSource.h"
#include "Engine/scene/PtrList.h"
#include "Engine/world/VFXInstance.h"
#include "Engine/world/VFXRenderer.h"
#include "platform/gfx/D3D9Types.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CZPH_VFXEngine;

// Every visual effect of the client. Effects are named by file name or by their id in the effect list
// ("VFXList.txt") and come from a fixed pool of 500 instances. Finished effects wait in a cache of at most
// 149, found again by name through a hash, so a replayed effect reads no file; an effect played while a
// twin of the same name is live is copied from it. World effects are filed in the active scene, which
// draws them or fires their key events; a one-shot world effect expires by itself after its duration;
// effects on a character are placed, timed and drawn by the character. Drawing goes through two lists:
// the second is drawn in the scene's own pass, the first in pass 9 before the particles are flushed.
class CZPH_VFXManager final : public CZPH_VFXRenderer, public CZPH_CharEffectService {
public:
    static constexpr int32_t kInstances = 500;
    static constexpr int32_t kCacheLimit = 150;            // a cache this full gives its oldest back to the pool
    static constexpr uint32_t kHashBuckets = 1024;
    static constexpr uint32_t kFirstListBudget = 600;
    static constexpr uint32_t kSecondListBudget = 300;
    static constexpr float kMaxRadius = 5000.0f;
    static constexpr uint32_t kHistoryIds = 2048;          // ids the usage history counts
    static constexpr size_t kPrecacheLimit = 37;

    explicit CZPH_VFXManager(CZPH_Renderer* renderer);
    ~CZPH_VFXManager();

    // The engine hands itself over before the first effect is played.
    void SetEngine(CZPH_VFXEngine* engine) { m_engine = engine; }
    // The effect list; E_FAIL when it cannot be read (the table is then empty).
    plat::HRESULT LoadNames(const char* fileName, CZPH_FileLocator& locator) { return m_names.Load(fileName, locator); }
    const CZPH_IdNameList& Names() const { return m_names; }

    // Effect id of the list at the matrix; with an owner, attached to that character (started at its
    // animation time after its timer reached time), else filed in the active scene and started at time.
    // Null for an id outside the list (logged), an unnamed id, a full pool or a file that cannot be loaded.
    CZPH_VFXInstance* PlayById(uint32_t id, const Matrix4& world, CZPH_CharBase* owner, float time) override;
    // The same by effect file name; a name over 255 characters is refused as unloadable.
    CZPH_VFXInstance* CreateByName(const char* name, const Matrix4& world, CZPH_CharBase* owner, float time);
    // A live effect ends and waits in the cache; releasing one that is not live is logged and ignored.
    void Release(CZPH_VFXInstance* instance);
    // Every live effect ends: the attached and looping ones, then the one-shots.
    void ReleaseAll();
    // After the frame was presented: every particle batch empties, expired one-shots go to the cache and the
    // render lists empty.
    void Update(float time);
    void QueueRender(CZPH_VFXInstance* instance, int32_t lod);
    // The second list at detail 0, in the scene's own pass.
    void RenderSecondList();
    // The first list, each at its detail, then every particle batch.
    void RenderQueued();
    // Moves a world effect and files it in the scene again (null returned); an attached effect stays where
    // its character puts it and its owner is returned.
    CZPH_CharBase* PlaceEffect(CZPH_VFXInstance* instance, const Matrix4& world);
    // Plays and at once releases the effects the scene's usage history ranks first, so they wait in the cache.
    void Precache();
    // Every instance back in the pool with its elements freed; the effect shaders released.
    void ClearCache();
    void GetCounts(int32_t& attached, int32_t& oneShot, int32_t& cached) const;

    // Effects placed by scene files, known to the scene by a handle (the instance's number in the pool):
    // a world effect started at startTime, or -1.
    int32_t CreateSceneEffect(const char* name, const plat::D3DMATRIX& matrix, float startTime);
    // The scene entity's flag word of a live effect (4 keeps the scene from drawing it).
    void SetEffectFlags(int32_t handle, uint32_t flags);

private:
    friend class CZPH_VFXInstance;
    using InstanceList = CZPH_NodeList<CZPH_VFXInstance>;

    void QueueRender(CZPH_CharEffect* effect, int32_t lod) override {
        QueueRender(static_cast<CZPH_VFXInstance*>(effect), lod);
    }
    void Release(CZPH_CharEffect* effect) override { Release(static_cast<CZPH_VFXInstance*>(effect)); }

    // The scene drew the instance's entity this frame.
    void RenderEntity(CZPH_VFXInstance& instance);
    CZPH_VFXInstance* TakeFromCache(const char* name, uint32_t hash);
    CZPH_VFXInstance* FindLive(const char* name, uint32_t hash);
    bool LoadInto(CZPH_VFXInstance& instance, const char* name);
    void Start(CZPH_VFXInstance& instance, const Matrix4& world, CZPH_CharBase* owner, float time);
    void FileInScene(CZPH_VFXInstance& instance);
    void TakeFromScene(CZPH_VFXInstance& instance);
    void TakeFromLiveList(CZPH_VFXInstance& instance);
    void PutInCache(CZPH_VFXInstance& instance);
    // Above the limit the oldest cached instance goes back to the pool, its elements freed or kept.
    void EvictOldest(bool freeElements);
    InstanceList& Bucket(uint32_t hash) { return m_hash[hash & (kHashBuckets - 1)]; }
    void Log(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void Statistic(const char* what) const;

    CZPH_IdNameList m_names;
    std::vector<std::unique_ptr<CZPH_VFXInstance>> m_block;  // allocated once, in pool order
    CZPH_PtrList<CZPH_VFXInstance> m_firstList;
    CZPH_PtrList<CZPH_VFXInstance> m_secondList;
    InstanceList m_free{false};
    InstanceList m_attached{false};
    InstanceList m_oneShots{false};
    CIntrusiveList<CZPH_VFXInstance> m_cache{false};      // newest at the head
    std::array<InstanceList, kHashBuckets> m_hash;
    RandomSource m_random;                                 // every emitter draws from it
    CZPH_VFXEngine* m_engine = nullptr;
};
