#pragma once
#include "Engine/character/CharHandle.h"
#include "Engine/character/RegistryCharacters.h"
#include "Engine/core/EntryTypeLists.h"
#include "Engine/core/IntrusiveList.h"
#include "Engine/core/PCTypeList.h"
#include "Engine/model/NodeHash.h"
#include "platform/core/Result.h"

#include <array>
#include <cstdint>

class CZPH_FileLocator;
class CZPH_Scene;
class CZPH_SceneCollision;

// Turns a character number from the game into a drawn, animated character in the scene and takes it back:
// other players (PC) from a packed appearance number, non-player characters (NPC) from an entry of the NPC
// list and the player's own character (MPC). Released PC and NPC handles are kept, fully loaded, in two
// caches of 30 so that characters walking in and out of view come back without loading.
class CZPH_CharacterManager : public CZPH_PCTypeList, public CZPH_RegistryCharacters {
public:
    static constexpr int32_t kCacheSize = 30;
    static constexpr uint32_t kHashBuckets = 1024;
    static constexpr uint32_t kItemLists = 17;             // one per PC type, then the NPC items
    static constexpr uint32_t kNpcItemList = 16;
    static constexpr uint32_t kHistoryIds = 2048;          // NPC numbers the usage history counts
    static constexpr size_t kPrecacheNpcs = 30;

    // The fields of a packed appearance number.
    static uint32_t Type(uint32_t n) { return n & 0xF; }
    static uint32_t HeadIndex(uint32_t n) { return (n >> 4) & 0x1F; }
    static uint32_t HeadSkin(uint32_t n) { return (n >> 9) & 0x1F; }
    static uint32_t BodyIndex(uint32_t n) { return (n >> 14) & 0x1F; }
    static uint32_t BodySkin(uint32_t n) { return (n >> 19) & 0x1F; }
    static uint32_t HairSkin(uint32_t n) { return (n >> 24) & 0x7; }
    static uint32_t HairIndex(uint32_t n) { return (n >> 27) & 0x1F; }

    CZPH_CharacterManager();
    ~CZPH_CharacterManager();
    CZPH_CharacterManager(const CZPH_CharacterManager&) = delete;
    CZPH_CharacterManager& operator=(const CZPH_CharacterManager&) = delete;

    void SetEngine(CZPH_CharManagerContext* engine) { m_engine = engine; }

    // A file of a PC type's lists, or null for an index not below the list's count.
    const char* GetHairFile(uint32_t type, uint32_t index) const;
    const char* GetHeadFile(uint32_t type, uint32_t index) const;
    const char* GetBodyFile(uint32_t type, uint32_t index) const;
    const char* GetSetupFile(uint32_t type, uint32_t index) const;

    // Loaders: a handle placed at the world matrix, started in idle and put into the scene in play when
    // asked, or null after a fatal file failure.
    CHandle* LoadPC(uint32_t appearance, const Matrix4& world, int32_t addToScene) override;
    CHandle* LoadNPC(uint32_t npcType, const Matrix4& world, int32_t addToScene) override;
    CHandle* LoadMPC(uint32_t appearance, const Matrix4& world, int32_t addToScene);
    // Reloads body, head, hair and setup of a PC or MPC for a new number; on failure the old files stay.
    // 0, or E_FAIL.
    plat::HRESULT ChangePCAppearance(CHandle* handle, uint32_t appearance);

    void SetHandleMatrix(CHandle* handle, const Matrix4& world);
    // Moves the character through the collision part and files its entity again.
    void MoveHandle(CHandle* handle, CZPH_SceneCollision& collision, const Vector3& v, const CZPH_FrameTime& time);
    // PC and NPC handles go into their cache, MPC handles are destroyed.
    void ReleaseHandle(CHandle* handle, int32_t removeFromScene);
    void RemoveHandle(CHandle* handle) { ReleaseHandle(handle, 1); }
    void RemoveAll();
    void DestroyAll(int32_t withCaches);

    void PrecachePC();
    void PrecacheNPC();
    // Each PC type's item list, then the NPC item list. Always 0; a list that fails is only reported.
    plat::HRESULT LoadItemLists(const char* npcItemList, CZPH_FileLocator& locator);

    CHandle* FindActiveNPC(uint32_t npcType) const;
    CHandle* FindActivePC(uint32_t appearance) const;
    CHandle* FindActivePCOfType(uint32_t type) const;
    // Active PCs, cached PCs, active NPCs, cached NPCs.
    void CountCharacters(int32_t& pcs, int32_t& pcCache, int32_t& npcs, int32_t& npcCache) const;

    void BindEntry(CHandleBase* handle, CZPH_RegistryEntry* entry, uint32_t id) override;
    void RemoveHandle(CHandleBase* handle) override;
    void SetHandleMatrix(CHandleBase* handle, const Matrix4& world) override;

    CZPH_NPCTypeList& NPCTypes() { return m_npcTypes; }
    const CZPH_ItemTypeList& ItemList(uint32_t n) const { return m_itemLists[n]; }

private:
    struct HandleKeys {
        static uint32_t Key(const CHandle& handle) { return handle.id; }
    };
    using HandleList = CIntrusiveList<CHandle>;
    using HandleHash = CZPH_NodeHash<CHandle, HandleKeys>;

    // Sets "chardownsample" while a loader runs and 0 when it returns.
    class DownsampleScope;

    // The cached handle of the id, taken out of its cache and hash, or null.
    static CHandle* TakeCached(HandleList& cache, HandleHash& hash, uint32_t id);
    // Unlinks from the active list without destroying.
    void Detach(CHandle* handle);
    // Destroys a half-built handle and answers null.
    static CHandle* Discard(CHandle* handle);
    void NewCharacter(CHandle& handle, uint32_t id) const;
    struct PartMessages;
    static const PartMessages kPCMessages;
    static const PartMessages kMPCMessages;
    // An index of a part list, or 0 with a line when it lies past the list.
    uint32_t PartIndex(const char* what, size_t count, uint32_t index);
    // Loads the parts of a PC or the own character from the type's files; the body index comes back as used.
    // False after a fatal failure (printed).
    bool LoadParts(CZPH_CharWithAttachments& pc, uint32_t appearance, uint32_t& bodyIndex, bool own);
    static void ApplySkins(CZPH_CharWithAttachments& pc, uint32_t appearance);
    plat::HRESULT RestoreAppearance(CHandle& handle, uint32_t old, bool headChanged);
    void ReportNotActive(const CHandleBase* handle) const;
    void AttachWeapon(CZPH_CharBase& npc, uint32_t npcType);
    // Appends to the active list and places the entity (reset, box, matrices and centre, doubled radius).
    void Activate(CHandle& handle, const Matrix4& world);
    // Back to idle: reset, the timer at engine time, mode 0 and action 0 unless only reset is asked.
    void Restart(CZPH_CharBase& character, bool startIdle) const;
    void AddToScene(CHandle& handle, int32_t addToScene);
    // The box size, radius and centre of the entity from the character's box and matrix.
    static void FitEntity(CHandle& handle, const Matrix4& world);
    void Done(const char* what, uint32_t number);
    CZPH_Scene* ActiveScene() const;
    CHandle* FindActive(const CHandleBase* handle) const;
    void Print(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    CZPH_NPCTypeList m_npcTypes;
    std::array<CZPH_ItemTypeList, kItemLists> m_itemLists;
    HandleList m_active{true};
    HandleList m_pcCache{true};
    HandleList m_npcCache{true};
    HandleHash m_pcHash;
    HandleHash m_npcHash;
    CZPH_CharManagerContext* m_engine = nullptr;
};
