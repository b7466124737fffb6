#pragma once
#include "Engine/character/RegistryCharacters.h"
#include "Engine/core/MathLib.h"
#include "platform/gfx/D3D9Types.h"
#include <cstdint>

class CHandleBase;
class CZPH_GameObjectManager;
class CZPH_InputListener;
class CZPH_Model;
class CZPH_RegistryEntry;
class CZPH_Renderer;
class CZPH_SceneCollision;
class CZPH_SceneEntity;

// What picking reads of a scene entity the entity ray hit.
struct CZPH_PickedEntity {
    CZPH_RegistryEntry* entry = nullptr;        // the entry the entity's owner holds; null without an owner
    uint32_t flags = 0;
    const CZPH_Model* model = nullptr;          // null when the entity has none
    const char* modelName = "";
    const char* meshFile = "";
};

// What the object registry reads of the engine: its members (renderer, input listener, character
// manager) and its state (current scene container, sub-viewport, statistics level), and its log.
class CZPH_RegistryEngine {
public:
    virtual CZPH_Renderer& Renderer() = 0;
    virtual CZPH_InputListener& InputListener() = 0;
    virtual CZPH_RegistryCharacters& Characters() = 0;
    virtual CZPH_GameObjectManager& GameObjects() = 0;
    // Null between scenes.
    virtual CZPH_SceneCollision* SceneContainer() = 0;
    // The sub-viewport record while it is on, else null.
    virtual const plat::D3DVIEWPORT9* SubViewport() = 0;
    virtual int32_t StatisticsLevel() = 0;
    // One line into the engine log.
    virtual void Log(const char* line) = 0;
    virtual CZPH_PickedEntity DescribeEntity(CZPH_SceneEntity* entity) = 0;

protected:
    ~CZPH_RegistryEngine() = default;
};
