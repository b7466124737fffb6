#pragma once
#include "Engine/scene/QuadBatch.h"
#include "Engine/scene/SceneRecords.h"
#include "platform/gfx/D3D9Types.h"

#include <cstdint>
#include <memory>
#include <vector>

class CZPH_Billboard;
class CZPH_BillboardGroup;
class CZPH_GameObjectManager;
struct CZPH_GameObjectRecord;
class CZPH_ModelEntity;
class CZPH_ModelLibrary;
class CZPH_Renderer;
class CZPH_Scene;
class CZPH_SceneEntities;
class CZPH_ShadowRenderer;
struct Vector3;

// The engine's answers to a scene about its game objects, ambient spawners, scene sounds, billboards and
// the shadow light. The objects a scene file places are known to the scene by their place in this list;
// the list empties with the objects when the scene is removed.
class CZPH_WorldObjectRows {
public:
    CZPH_WorldObjectRows(CZPH_GameObjectManager& objects, CZPH_ModelLibrary& library, CZPH_SceneEntities& entities,
                         CZPH_ShadowRenderer& shadows)
        : m_objects(objects), m_library(library), m_entities(entities), m_shadows(shadows) {}

    int32_t LoadGO(const char* model, const plat::D3DMATRIX& matrix);
    // first: the start animation (negative: random); second: the time offset's bits.
    int32_t LoadAnimatedGO(const char* model, const char* animationSet, const plat::D3DMATRIX& matrix, uint32_t flags,
                           int32_t first, int32_t second);
    void SetObjectEntity(int32_t object, int32_t recordIndex, uint32_t flags, const char* name, uint32_t flags2);
    // The entity of a placed object; null for a handle the list does not hold.
    CZPH_ModelEntity* Entity(int32_t object) const;
    // The scene the objects are placed in; null while none is loaded.
    CZPH_Scene* Scene() const;
    // The scene's objects are gone (all game objects were removed).
    void Forget() { m_sceneObjects.clear(); }

    void Spawn(CZPH_AmbientSpawner& spawner);
    void UpdateSound(CZPH_SceneSound& sound);
    void StopSound(CZPH_SceneSound& sound);
    std::unique_ptr<CZPH_QuadBatch> NewQuadBatch(CZPH_Renderer* renderer);
    void RenderBillboard(CZPH_Billboard& billboard, float distanceSq, float limit);
    void RenderBillboardGroup(CZPH_BillboardGroup& group);
    void ClearBillboardBatches();
    void DrawBillboardBatches();
    void SetShadowLightDirection(const Vector3& direction);

private:
    int32_t Keep(CZPH_GameObjectRecord* record);

    CZPH_GameObjectManager& m_objects;
    CZPH_ModelLibrary& m_library;
    CZPH_SceneEntities& m_entities;
    CZPH_ShadowRenderer& m_shadows;
    std::vector<CZPH_GameObjectRecord*> m_sceneObjects;
};
