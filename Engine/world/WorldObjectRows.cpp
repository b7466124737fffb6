/*
 * Forwards a scene's requests to the game object manager, model library, scene entities and shadow
 * renderer it was built with. It also keeps the records of placed game objects in a vector whose
 * positions are the handles the scene receives. LoadGO and LoadAnimatedGO push each loaded record
 * and return its index. Entity and SetObjectEntity look a handle up again and do nothing for one
 * out of range. Handles stay meaningful until Forget clears the vector.
 */
#include "Engine/world/WorldObjectRows.h"

#include "Engine/world/GameObjectManager.h"
#include "Engine/world/ModelLibrary.h"
#include "Engine/world/SceneEntities.h"
#include "Engine/world/ShadowRenderer.h"
#include "Engine/world/WorldQuadBatch.h"
#include "renderer/Renderer.h"

#include <bit>
#include <cmath>

// A null record gives -1 and is not stored, so handles stay contiguous. Otherwise the handle is
// the record's index, e.g. 0 for the first object after Forget.
int32_t CZPH_WorldObjectRows::Keep(CZPH_GameObjectRecord* record) {
    if (!record) return -1;
    m_sceneObjects.push_back(record);
    return static_cast<int32_t>(m_sceneObjects.size() - 1);
}

int32_t CZPH_WorldObjectRows::LoadGO(const char* model, const plat::D3DMATRIX& matrix) {
    return Keep(m_objects.LoadGO(model, FromD3D(matrix), 0));
}

int32_t CZPH_WorldObjectRows::LoadAnimatedGO(const char* model, const char* animationSet,
                                             const plat::D3DMATRIX& matrix, uint32_t flags, int32_t first,
                                             int32_t second) {
    // second carries the bit pattern of a float time offset; bit_cast reinterprets it without
    // numeric conversion, so 0x3F800000 becomes 1.0f. A NaN or infinite pattern is passed on as 0.
    const float offset = std::bit_cast<float>(second);
    return Keep(m_objects.LoadAnimatedGO(model, animationSet, FromD3D(matrix), flags, first,
                                         std::isfinite(offset) ? offset : 0.0f, 0));
}

CZPH_ModelEntity* CZPH_WorldObjectRows::Entity(int32_t object) const {
    // Negative and past-the-end handles give null instead of indexing the vector; otherwise the
    // record's stored object pointer is returned as it is.
    if (object < 0 || static_cast<size_t>(object) >= m_sceneObjects.size()) return nullptr;
    return m_sceneObjects[static_cast<size_t>(object)]->object;
}

CZPH_Scene* CZPH_WorldObjectRows::Scene() const { return m_objects.Scene(); }

void CZPH_WorldObjectRows::SetObjectEntity(int32_t object, int32_t recordIndex, uint32_t flags, const char* name,
                                           uint32_t flags2) {
    CZPH_ModelEntity* entity = Entity(object);
    if (!entity) return;
    // The record index and the entity's flags and name are only written for a handle that has an
    // entity.
    m_sceneObjects[static_cast<size_t>(object)]->index = recordIndex;
    entity->flags = flags;
    entity->flags2 = flags2;
    entity->SetName(name);
}

void CZPH_WorldObjectRows::Spawn(CZPH_AmbientSpawner& spawner) { m_entities.Spawn(spawner); }

void CZPH_WorldObjectRows::UpdateSound(CZPH_SceneSound& sound) { m_entities.UpdateSound(sound); }

void CZPH_WorldObjectRows::StopSound(CZPH_SceneSound& sound) { m_entities.StopSound(sound); }

// The batch gets the renderer before it is handed back through its base type; the caller owns it.
std::unique_ptr<CZPH_QuadBatch> CZPH_WorldObjectRows::NewQuadBatch(CZPH_Renderer* renderer) {
    auto batch = std::make_unique<CZPH_WorldQuadBatch>();
    batch->SetRenderer(renderer);
    return batch;
}

void CZPH_WorldObjectRows::RenderBillboard(CZPH_Billboard& billboard, float distanceSq, float limit) {
    m_entities.RenderBillboard(billboard, distanceSq, limit);
}

void CZPH_WorldObjectRows::RenderBillboardGroup(CZPH_BillboardGroup& group) { m_entities.RenderBillboardGroup(group); }

// Billboard batches here are the model library's imposters.
void CZPH_WorldObjectRows::ClearBillboardBatches() { m_library.ClearImposters(); }

void CZPH_WorldObjectRows::DrawBillboardBatches() { m_library.DrawImposters(); }

void CZPH_WorldObjectRows::SetShadowLightDirection(const Vector3& direction) { m_shadows.SetLightTarget(direction); }
