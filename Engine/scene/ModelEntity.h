#pragma once
#include "Engine/scene/SceneEntity.h"

#include <cstddef>
#include <cstdint>

class CZPH_Model;

inline constexpr uint32_t kEntityNotPickable = 0x20;        // also marks the player's own character

// A scene entity drawn from a model: the game objects and the characters' entities. Beside its world matrix it
// keeps the inverse, with which the collision queries carry rays into the model's space, and the cells of a
// portal scene it is filed in.
class CZPH_ModelEntity : public CZPH_SceneEntity {
public:
    static constexpr int32_t kMaxCells = 10;
    static constexpr size_t kNameSize = 64;                // 63 characters and the end

    CZPH_ModelEntity() { Reset(); }

    // The box {centre, half extents} in the entity's own space: its model's box, zeros without a model.
    virtual void GetBoundingBox(Vector3& centre, Vector3& half);

    // The scene entity's reset, then the identity inverse, no model, owner or cells, and no name.
    void Reset();
    // The world matrix and its inverse.
    void SetWorldMatrix(const Matrix4& m);
    // Cut to 63 characters; null clears it.
    void SetName(const char* text);

    Matrix4 inverseWorld;
    CZPH_Model* model;                                     // drawn and tested by its mesh boxes; null: not pickable
    CZPH_Model* ownMeshes;                                 // an animated object's posed copy, tested instead
    void* owner;                                           // the record or handle that holds the entity
    int32_t cellList[kMaxCells];                           // from the front, -1 after the last when fewer than 10
    char name[kNameSize];
};
