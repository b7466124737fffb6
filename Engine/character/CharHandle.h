#pragma once
#include "Engine/character/PlayerChar.h"
#include "Engine/core/HandleBase.h"
#include "Engine/scene/ModelEntity.h"

#include <cstdint>

class CZPH_CharManagerContext;
class CZPH_RegistryEntry;

// The scene entity of a character handle: what the scene does to it goes to the character.
class CZPH_CharEntity : public CZPH_ModelEntity {
public:
    static constexpr uint32_t kCharacterKind = 2;          // gives its own box to the collision queries

    // Near the camera but not drawn: the light update.
    void Update(float time) override;
    // Drawn: a candidate of the level-of-detail list at its camera distance.
    void Render(CZPH_SceneEngineServices* engine, float distance) override;
    // Found visible: offered as a shadow caster.
    void Shown(CZPH_SceneEngineServices* engine, float distance) override;
    // The character's box.
    void GetBoundingBox(Vector3& centre, Vector3& half) override;

    CZPH_CharBase* character = nullptr;
    CZPH_CharManagerContext* engine = nullptr;
};

// One character handed out by the character manager: its links in the manager's lists, its scene entity and
// the character itself, which the variants below carry as a second base. Deleting either the handle or the
// character deletes the whole object, so the lists that own handles and characters that own attached
// characters take the same path.
class CHandle : public CHandleBase {
public:
    enum Kind : uint32_t { kPC = 0, kNPC = 1, kMPC = 2 };
    static constexpr uint32_t kNoId = 0xFFFFFFFF;

    CZPH_CharEntity entity;
    CZPH_CharBase* character = nullptr;
    uint32_t kind;
    uint32_t id = kNoId;                                   // the appearance number (PC, MPC) or the NPC number
    CZPH_RegistryEntry* registryEntry = nullptr;           // the object registry's entry holding the handle
    uint32_t registryId = 0;                               // the server's id of that entry

protected:
    explicit CHandle(uint32_t handleKind) : kind(handleKind) {}
    void Bind(CZPH_CharBase* embedded) {
        character = embedded;
        entity.character = embedded;
    }
};

class CHandlePC final : public CHandle, public CZPH_CharWithAttachments {
public:
    CHandlePC() : CHandle(kPC) { Bind(this); }
};

class CHandleNPC final : public CHandle, public CZPH_CharBase {
public:
    CHandleNPC() : CHandle(kNPC) { Bind(this); }
};

class CHandleMPC final : public CHandle, public CZPH_PlayerChar {
public:
    CHandleMPC() : CHandle(kMPC) { Bind(this); }
};
