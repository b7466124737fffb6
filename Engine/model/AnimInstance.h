#pragma once
#include "Engine/core/EngineEvent.h"
#include "Engine/core/MathLib.h"
#include "Engine/model/AnimData.h"
#include "Engine/model/AnimPlayState.h"
#include "Engine/model/Model.h"
#include "platform/core/Result.h"
#include "renderer/RenderMesh.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CZPH_AnimSet;
class CZPH_FileLocator;
class CZPH_Renderer;

// A model that moves: a private copy of a shared model bound to a shared animation set, with its own
// playback state, its own animation data and one vertex buffer that skinning writes every frame. Key events
// of its animations reach its owner through OnEvent.
class CZPH_AnimInstance : public CZPH_Model, public CZPH_EventHandler {
public:
    // The flags an instance hands its owner with a key event.
    static constexpr uintptr_t kKeyEventFlags = 3;

    explicit CZPH_AnimInstance(CZPH_FileLocator* locator = nullptr, CZPH_Renderer* renderer = nullptr);
    ~CZPH_AnimInstance() override;

    // Attaches a shared set. The channels start afresh (they point at the old set's records) and animation
    // data read for other counts is dropped, since its positions and boxes would be read past their arrays.
    void SetAnimSet(CZPH_AnimSet* set);
    CZPH_AnimSet* AnimSet() const { return m_set; }

    // Poses the skeleton at time t, skins when skin is set, then moves the frames and attachment points.
    // 1 when channel 0's animation has ended. Without a set with animations and bones the root matrix
    // becomes the given one and the answer is 0.
    int32_t Update(float t, const Matrix4& root, int32_t skin, int32_t detail);
    // The same at a time from the start, with no loop or end handling; E_FAIL with nothing to animate.
    plat::HRESULT UpdateAt(float local, const Matrix4& root, int32_t skin, int32_t detail);
    // Skins at the detail and moves the frames and points with the pose the shared set already holds, as
    // Update does after posing: for models that share one skeleton with a body posed this frame.
    void SkinWithSharedPose(int32_t detail);
    // Sends the key events passed since the last call to the owner; 1 when ended, 0 without a set.
    int32_t HasFinished(float t);

    // Playback on the instance's own state; without a set nothing happens and the answer is 0.
    plat::HRESULT Play(int32_t n, float start, int32_t loop);
    plat::HRESULT CrossFade(int32_t a, int32_t b, float start, float blendLength, float offsetA, float offsetB,
                            int32_t loop);
    plat::HRESULT PlayOverlay(int32_t n, float start, int32_t loop);
    void StopOverlay();

    // Writes the skinned positions and normals of every skinned mesh: into the shared vertex buffer when it
    // is built, else into the meshes' own vertices. A detail outside 0..level count counts as 0.
    void Skin(int32_t detail);
    // The shared buffer in the instance's form: every mesh's vertices as plain 44-byte vertices, which
    // skinning later rewrites in place. 0, or E_FAIL without meshes, with mixed vertex formats or when the
    // renderer cannot make the buffers (the meshes are then drawn and skinned from their own arrays).
    plat::HRESULT BuildBuffers(int32_t stageShader) override;

    // The box of animation n from the animation data, or the model's box without one.
    void GetAnimBoundingBox(int32_t n, float centre[3], float half[3]) const;
    void GetCurrentAnimBox(float centre[3], float half[3]) const;
    // Where skinning writes mesh n.
    uint8_t* GetSkinOutput(int32_t n) const;

    // A key event of the playing animation: handed to the owner with the root matrix as its object.
    void OnEvent(CZPH_EngineEvent* event, float time, void* flags) override;
    void SetOwner(CZPH_EventHandler* owner) { m_owner = owner; }

    // Two screen items: a line from every bone to its parent and a point at every bone.
    void DrawSkeleton(uint32_t lineColour, uint32_t pointColour);

    // The "ZPAD" animation data of this model for the attached set; the channels take its bone positions
    // and bind matrices.
    plat::HRESULT ParseAnimData(const uint8_t* data, size_t size, int32_t readMatrices);
    plat::HRESULT LoadAnimData(const char* name, int32_t readMatrices);
    plat::HRESULT SaveAnimData(const char* path) const;
    const CZPH_AnimData& AnimData() const { return m_animData; }

    const Matrix4& RootMatrix() const { return m_root; }
    CZPH_AnimPlayState& PlayState() { return m_state; }
    const CZPH_AnimPlayState& PlayState() const { return m_state; }
    const std::vector<PlainVertex>& CombinedVertices() const { return m_combinedVertices; }
    const std::vector<uint16_t>& CombinedIndices() const { return m_combinedIndices; }

private:
    // Whether the set has bones for everything of the model that follows one.
    bool SkeletonFits() const;
    // The root takes bone 0's matrix; the meshes (when skin is set), frames and points follow the bones.
    void FollowSkeleton(int32_t skin, int32_t detail);
    void SkinMeshAt(int32_t i, uint8_t* output, int32_t detail);

    Matrix4 m_root{true};
    CZPH_AnimSet* m_set = nullptr;
    CZPH_AnimPlayState m_state;
    CZPH_AnimData m_animData;
    CZPH_EventHandler* m_owner = nullptr;
    std::vector<uint16_t> m_combinedIndices;
    std::vector<PlainVertex> m_combinedVertices;
    std::vector<uint32_t> m_firstVertex;                   // per mesh: its first vertex in the shared buffer
};
