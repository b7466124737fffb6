#pragma once
#include "Engine/core/HandleBase.h"
#include <cstdint>

struct CZPH_GameObjectRecord;

// What the object registry hands the game for one server id: the engine object made for it and its kind.
// The entry is the node of its id bucket (the base's links) and, while free, of the registry's pool.
class CZPH_RegistryEntry : public CHandleBase {
public:
    static constexpr uint32_t kGameObject = 0;
    static constexpr uint32_t kPlayerCharacter = 2;
    static constexpr uint32_t kNonPlayerCharacter = 3;

    CZPH_RegistryEntry* m_poolNext = nullptr;   // the next free entry while in the pool, null while in use
    uint32_t id = 0;                            // the server's id
    uint32_t word = 0;                          // cleared on construction; the registry does not use it
    uint32_t kind = kGameObject;
    // The engine object: a character handle for kinds 2 and 3 (a CHandleBase underneath), a game object
    // for kind 0.
    CHandleBase* object = nullptr;
    CZPH_GameObjectRecord* gameObject = nullptr; // the game object of kind 0
};
