#pragma once
#include "Engine/core/MathLib.h"
#include "platform/gfx/D3D9.h"
#include "renderer/AnimatedTexture.h"
#include <cstddef>
#include <cstdint>
#include <vector>

class CZPH_UserShader;
class GeometryBuffer;

// The material of an item that names none.
extern const plat::D3DMATERIAL9 DefaultMaterial;

// One draw call as a producer describes it.
struct DrawDesc {
    const plat::D3DMATERIAL9* material = nullptr;     // null: DefaultMaterial
    GeometryBuffer* geometryBuffer = nullptr;         // null: the arrays below go through the dynamic buffers
    plat::D3DPRIMITIVETYPE primitiveType = plat::D3DPT_TRIANGLELIST;
    void* vertices = nullptr;
    uint16_t* indices = nullptr;                      // null: not indexed
    uint16_t freesArrays = 0;                         // the renderer frees both arrays after the frame
    uint16_t stageShader = 0;
    int32_t baseVertexIndex = 0;
    uint32_t startIndex = 0;
    uint32_t vertexCount = 0;
    uint32_t indexCount = 0;
    uint32_t primitiveCount = 0;
    uint32_t fvf = 0;                                 // 0: the plain vertex 0x252, stride 44
    uint32_t stride = 0;
    Vector3 centre{0, 0, 0};                          // in the item's own space: orders the sorted items
    MaterialTextures textures;
    const CZPH_UserShader* userShader = nullptr;
};

// What the shader objects read beside an item: five words whose meaning is the reader's.
struct ParameterRecord {
    uintptr_t words[5] = {};
};

// A queued draw call: the description and the drawing context when it was queued.
class ScreenItem {
public:
    virtual ~ScreenItem() = default;

    DrawDesc desc;
    uint16_t vertexShader = 0;                        // 0 fixed function, 1 skinning, 2 billboard
    uint16_t pixelEffect = 0;                         // 0 none, 1 blur
    uint32_t textureFactor = 0;
    float sortDepth = 0;                              // view depth of the centre, for the sorted lists
    const Matrix4* world = nullptr;
    const Matrix4* textureMatrices[4] = {};
    const ParameterRecord* vertexShaderParameters = nullptr;
    const ParameterRecord* effectParameters = nullptr;
    const CZPH_UserShader* userShader = nullptr;
};

// Matrices that queued items point into: never shortened during a frame, so the pointers stay valid until
// the next frame starts. A full stack keeps its last matrix as the top.
class MatrixStack {
public:
    static constexpr uint32_t kCapacity = 3000;

    MatrixStack() : m_matrices(kCapacity) {}
    void Push(const Matrix4& matrix) {
        if (m_count < kCapacity) m_matrices[m_count++] = matrix;
    }
    void Clear() { m_count = 0; }
    const Matrix4* Top() const { return m_count ? &m_matrices[m_count - 1] : nullptr; }
    uint32_t Count() const { return m_count; }

private:
    std::vector<Matrix4> m_matrices;
    uint32_t m_count = 0;
};

// Orders the first 10000 items far to near by the view depth of their centre, writing each item's sort
// depth; later items stay where they are.
void SortBlendedItems(std::vector<ScreenItem*>& items, const Matrix4& view);
