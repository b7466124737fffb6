#pragma once
#include "Engine/core/MathLib.h"

#include <cstdint>

class CHandleBase;
class CZPH_RegistryEntry;

// What the object registry asks of the character manager: character handles made from a number and a
// world matrix (null when the character cannot be loaded), moved and released.
class CZPH_RegistryCharacters {
public:
    virtual CHandleBase* LoadPC(uint32_t appearance, const Matrix4& world, int32_t addToScene) = 0;
    virtual CHandleBase* LoadNPC(uint32_t npcType, const Matrix4& world, int32_t addToScene) = 0;
    // The handle keeps its registry entry and id, through which the scene's entity leads back to the entry.
    virtual void BindEntry(CHandleBase* handle, CZPH_RegistryEntry* entry, uint32_t id) = 0;
    virtual void RemoveHandle(CHandleBase* handle) = 0;
    // Moves the character of a handle the manager handed out to the matrix.
    virtual void SetHandleMatrix(CHandleBase* handle, const Matrix4& world) = 0;

protected:
    ~CZPH_RegistryCharacters() = default;
};
