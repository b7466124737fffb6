#pragma once
#include "Engine/core/IntrusiveList.h"
#include "Engine/core/MathLib.h"
#include "Engine/engine/RegistryEntry.h"
#include "Engine/engine/RegistryServices.h"
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// Connects the server's ids with the engine objects made for them: creates a character for an id, finds,
// moves and releases it by its entry, and tells which entry lies under the mouse cursor. Entries come from
// a pool that grows by blocks of 200 and never shrinks while the registry lives; the buckets do not own them.
class CZPH_ObjectRegistry {
public:
    static constexpr uint32_t kBuckets = 8192;
    static constexpr uint32_t kBucketMask = kBuckets - 1;   // an id's bucket: its low 13 bits
    static constexpr uint32_t kBlockEntries = 200;
    static constexpr float kPickDistance = 10000.0f;

    explicit CZPH_ObjectRegistry(CZPH_RegistryEngine& engine);
    ~CZPH_ObjectRegistry();
    CZPH_ObjectRegistry(const CZPH_ObjectRegistry&) = delete;
    CZPH_ObjectRegistry& operator=(const CZPH_ObjectRegistry&) = delete;

    // A player character of the packed appearance, or null when it cannot be loaded (no entry is kept).
    CZPH_RegistryEntry* CreatePC(uint32_t id, uint32_t appearance, const Matrix4& world);
    // A non-player character of the type, or null.
    CZPH_RegistryEntry* CreateNPC(uint32_t id, uint32_t npcType, const Matrix4& world);
    // A game object of a "GameObjL.txt" type, placed at once; null for an unknown type, a type without a
    // model or one that cannot be loaded. A non-zero tag keeps it apart from the scene's objects.
    CZPH_RegistryEntry* CreateGameObject(uint32_t id, uint32_t type, const Matrix4& world, uint32_t tag);
    // Of two live entries with one id, the older.
    CZPH_RegistryEntry* Find(uint32_t id) const;
    // Moves the character or game object; an entry of another kind, or without its object, stays.
    void SetMatrix(CZPH_RegistryEntry* entry, const Matrix4& world);
    // Frees the entry's object and returns the entry to the pool; null does nothing.
    void Release(CZPH_RegistryEntry* entry);
    // 0, or E_FAIL when no entry has the id.
    int32_t ReleaseById(uint32_t id);
    // Releases every entry; all entries of every block are free afterwards.
    void Clear();
    // The entry of the character or object under the cursor, or null.
    void PickAtCursor(CZPH_RegistryEntry*& out);

    uint32_t FreeCount() const { return m_freeCount; }
    uint32_t TotalCount() const { return m_totalCount; }

private:
    struct Block {
        std::array<CZPH_RegistryEntry, kBlockEntries> entries;
    };
    using Bucket = CIntrusiveList<CZPH_RegistryEntry>;

    CZPH_RegistryEntry* Create(uint32_t id, uint32_t kind, CHandleBase* handle);
    CZPH_RegistryEntry* TakeEntry();
    void ReturnEntry(CZPH_RegistryEntry* entry);
    Bucket& BucketOf(uint32_t id) const { return m_buckets[id & kBucketMask]; }
    // The ray from the camera through the cursor, in world space; the direction is not normalised.
    void CursorRay(Vector3& origin, Vector3& dir);
    void LogPickedModel(const CZPH_PickedEntity& picked);

    std::unique_ptr<Bucket[]> m_buckets;
    CZPH_RegistryEngine& m_engine;
    std::vector<std::unique_ptr<Block>> m_blocks;   // newest first
    CZPH_RegistryEntry* m_free = nullptr;
    uint32_t m_freeCount = 0;
    uint32_t m_totalCount = 0;
};
