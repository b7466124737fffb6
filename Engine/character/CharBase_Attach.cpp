/*
 * Attaches static meshes, animated models, given models and other characters to the attach points
 * of the character's model, and places them each frame. NewAttachment builds the shared part of a
 * record, a local matrix from an Euler rotation in degrees, a uniform scale and an offset, and
 * refuses slots the model has no matrix for. Each Attach variant fills one kind of content into
 * that record and pushes it onto AttachmentList. Detach releases whatever the record holds and
 * removes it from the list. PlaceAttachments reads each slot's matrix and drives instances and
 * characters from it.
 */
#include "Engine/character/CharBase.h"

#include "Engine/model/AnimInstance.h"
#include "Engine/model/ModelManager.h"

#include <vector>

namespace {

// Degrees to radians: a rotation of 90 becomes about 1.5708.
constexpr float kRadiansPerDegree = 0.017453292f;

} // namespace

CZPH_Attachment* CZPH_CharBase::NewAttachment(int32_t slot, int32_t slotId, float scale, const float offset[3],
                                              const float rotation[3], CZPH_CharEffect* effect) const {
    Matrix4 point;
    // The matrix read here only proves that the slot exists; a null return is what every Attach
    // caller turns into E_FAIL.
    if (!Model || !Model->AttachPoints() || !Model->AttachPoints()->GetMatrix(slot, point)) return nullptr;
    auto* record = new CZPH_Attachment;
    record->slot = slot;
    record->slotId = slotId;
    // The rotation and the scale are set first, then the offset is written into the fourth row.
    record->local.RotationEuler(rotation[0] * kRadiansPerDegree, rotation[1] * kRadiansPerDegree,
                                rotation[2] * kRadiansPerDegree);
    record->local.ScaleRows(scale, scale, scale);
    record->local.m[3][0] = offset[0];
    record->local.m[3][1] = offset[1];
    record->local.m[3][2] = offset[2];
    // Only a looping effect is kept on the record, and Detach later removes it through
    // RemoveEffect; any other effect passed in is ignored here.
    if (effect && (effect->Flags() & CZPH_CharEffect::kLooping)) record->effect = effect;
    return record;
}

plat::HRESULT CZPH_CharBase::AttachMesh(const char* name, int32_t slot, int32_t slotId, float scale,
                                        const float offset[3], const float rotation[3], CZPH_CharEffect* effect) {
    CZPH_Attachment* record = NewAttachment(slot, slotId, scale, offset, rotation, effect);
    if (!record) return plat::E_FAIL;
    // Without a mesh manager the model stays null and takes the error path below.
    record->model = MeshManager ? MeshManager->LoadModel(name) : nullptr;
    if (!record->model) {
        Print("ERROR: Failed to load attachment mesh %s\r\n", name ? name : "");
        // The record is not yet in the list, so this delete is its only cleanup.
        delete record;
        return plat::E_FAIL;
    }
    AttachmentList.PushBack(record);
    return plat::S_OK;
}

plat::HRESULT CZPH_CharBase::AttachModel(const char* name, const char* animSet, int32_t slot, int32_t slotId,
                                         float scale, const float offset[3], const float rotation[3],
                                         CZPH_CharEffect* effect) {
    CZPH_Attachment* record = NewAttachment(slot, slotId, scale, offset, rotation, effect);
    if (!record) return plat::E_FAIL;
    record->instance = MeshManager ? MeshManager->CreateInstance(name) : nullptr;
    if (!record->instance) {
        Print("ERROR: Failed to load attachment model %s\r\n", name ? name : "");
        delete record;
        return plat::E_FAIL;
    }
    // Instance creation succeeded, so MeshManager is non-null from here on. The instance then
    // starts animation 0 at time 0 and is owned by this character.
    record->set = MeshManager->LoadAnimSet(animSet);
    record->instance->SetAnimSet(record->set);
    record->instance->Play(0, 0.0f, 1);
    record->instance->SetOwner(this);
    AttachmentList.PushBack(record);
    return plat::S_OK;
}

plat::HRESULT CZPH_CharBase::AttachObject(CZPH_Model* model, int32_t slot, int32_t slotId, float scale,
                                          const float offset[3], const float rotation[3], CZPH_CharEffect* effect) {
    // A null model is refused before any record is built.
    CZPH_Attachment* record = model ? NewAttachment(slot, slotId, scale, offset, rotation, effect) : nullptr;
    if (!record) return plat::E_FAIL;
    // Detach later calls ReleaseModel on this model, just as it does for meshes loaded by
    // AttachMesh.
    record->model = model;
    AttachmentList.PushBack(record);
    return plat::S_OK;
}

plat::HRESULT CZPH_CharBase::AttachCharacter(CZPH_CharBase* character, int32_t slot, int32_t slotId, float scale,
                                             const float offset[3], const float rotation[3], CZPH_CharEffect* effect) {
    // Self-attachment is refused because Detach deletes the attached character and
    // PlaceAttachments would drive this character from its own attach point.
    CZPH_Attachment* record = character && character != this ? NewAttachment(slot, slotId, scale, offset, rotation, effect)
                                                              : nullptr;
    if (!record) return plat::E_FAIL;
    record->character = character;
    AttachmentList.PushBack(record);
    return plat::S_OK;
}

void CZPH_CharBase::Detach(CZPH_Attachment* record) {
    // Deleting the attached character deletes its whole handle object. When the record holds no
    // character this is a delete of null and does nothing.
    delete record->character;
    if (MeshManager && record->instance) MeshManager->ReleaseInstance(record->instance);
    if (MeshManager && record->set) MeshManager->ReleaseAnimSet(record->set);
    if (MeshManager && record->model) MeshManager->ReleaseModel(record->model);
    if (record->effect) RemoveEffect(record->effect);
    AttachmentList.RemoveItem(record);                     // the list owns the record and frees it
}

void CZPH_CharBase::DetachSlot(int32_t slotId) {
    // The matching records are gathered first because Detach removes items from the list that the
    // cursor walks.
    std::vector<CZPH_Attachment*> leaving;
    for (AttachmentList.MoveFirst(); CZPH_Attachment* record = AttachmentList.GetCursorItem(); AttachmentList.MoveNext())
        if (record->slotId == slotId) leaving.push_back(record);
    for (CZPH_Attachment* record : leaving) Detach(record);
}

// Detach keeps removing the first record until GetAt(0) yields null.
void CZPH_CharBase::DetachAll() {
    while (CZPH_Attachment* record = AttachmentList.GetAt(0)) Detach(record);
}

void CZPH_CharBase::PlaceAttachments(float t) {
    for (AttachmentList.MoveFirst(); CZPH_Attachment* record = AttachmentList.GetCursorItem(); AttachmentList.MoveNext()) {
        // If the slot has no matrix, point keeps its constructed value.
        Matrix4 point(true);
        Model->AttachPoints()->GetMatrix(record->slot, point);
        // Instances and characters take the attach point itself as their world matrix.
        if (record->instance) record->instance->Update(t, point, 1, -1);
        if (CZPH_CharBase* character = record->character) {
            character->SetWorldMatrix(point);
            character->Update(t, -1);
        }
        // world is local times the attach point, and RenderAttachments draws plain models with it.
        MatrixMultiply(record->world, record->local, point);
    }
}
