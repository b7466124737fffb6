#pragma once
#include "Engine/core/MathLib.h"
#include "Engine/model/AnimPlayState.h"
#include "platform/core/Result.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CZPH_AnimSet;
class CZPH_FileLocator;

// A box that encloses a model throughout one animation.
struct CZPH_AnimBox {
    Vector3 centre;
    Vector3 halfExtents;
};

// What adapts a shared animation set to one model: bone positions that replace every animation's position
// keys, the model's own bind matrices, a box per animation and, only on request, a matrix per animation.
//
// Stored as "ZPAD" files: u32 version 100, u32 bone count, u32 animation count (both those of the set),
// then chunks {u32 type, u32 size with this head}: 0 bone positions (f32[3] each), 1 bind matrices
// (f32[16] each), 2 animation boxes (centre and half extents, f32[3] each), 3 per-animation matrices.
class CZPH_AnimData {
public:
    // Replaces everything held with the file's contents; E_FAIL, with the data unchanged, without a set,
    // for counts unlike the set's or for a malformed file.
    plat::HRESULT Parse(const CZPH_AnimSet* set, const uint8_t* data, size_t size, int32_t readMatrices);
    plat::HRESULT Load(const CZPH_AnimSet* set, const char* name, CZPH_FileLocator& locator, int32_t readMatrices);
    // Chunks 1, 0 and 2, then 3, each written when held; E_FAIL when nothing was ever read.
    plat::HRESULT Save(const char* path) const;
    // Channels 0 and 1 of the state take the bone positions and bind matrices, or none where not held.
    void ApplyTo(CZPH_AnimPlayState& state) const;

    // The counts of the set the data was read for; 0 when nothing was read.
    int32_t BoneCount() const { return m_boneCount; }
    int32_t AnimationCount() const { return m_animationCount; }
    const std::vector<Vector3>& BonePositions() const { return m_bonePositions; }
    const std::vector<Matrix4>& BindMatrices() const { return m_bindMatrices; }
    const std::vector<CZPH_AnimBox>& AnimBoxes() const { return m_boxes; }
    const std::vector<Matrix4>& Matrices() const { return m_matrices; }

private:
    int32_t m_boneCount = 0;
    int32_t m_animationCount = 0;
    std::vector<Vector3> m_bonePositions;
    std::vector<Matrix4> m_bindMatrices;                  // 16-byte aligned, as every heap block here
    std::vector<CZPH_AnimBox> m_boxes;
    std::vector<Matrix4> m_matrices;
};
