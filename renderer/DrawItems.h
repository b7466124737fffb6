#pragma once
#include "Engine/core/MathLib.h"
#include "platform/gfx/D3D9.h"
#include "renderer/AnimatedTexture.h"
#include "renderer/ParameterRecord.h"
#include <cstddef>
#include <cstdint>
#include <vector>

class CZPH_UserShader;
struct CZPH_RenderMesh;
struct GeometryBuffer;

// The material of an item that names none.
extern const plat::D3DMATERIAL9 DefaultMaterial;

// One draw call as a producer describes it.
struct DrawDesc {
    const plat::D3DMATERIAL9* material = nullptr;     // null: DefaultMaterial
    GeometryBuffer* geometryBuffer = nullptr;         // null: the arrays below go through the dynamic buffers
    plat::D3DPRIMITIVETYPE primitiveType = plat::D3DPT_TRIANGLELIST;
    void* vertices = nullptr;
    uint16_t* indices = nullptr;                      // null: not indexed
    uint16_t freesArrays = 0;                         // both arrays come from malloc and the renderer frees them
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

// A queued mesh: the flush and the batch draw work on its ScreenItem part; the mesh is what the effects
// update rewrites.
class MeshItem {
public:
    virtual ~MeshItem() = default;

    CZPH_RenderMesh* mesh = nullptr;
    ScreenItem item;
};

// The matrix stacks and parameter lists that queued items point into: filled during a frame and never
// shortened, so the pointers stay valid until the next frame starts. A full one takes no more, its last
// entry staying the top.
template <typename T>
class FrameArray {
public:
    static constexpr uint32_t kCapacity = 3000;

    FrameArray() : m_entries(kCapacity) {}
    void Push(const T& entry) {
        if (m_count < kCapacity) m_entries[m_count++] = entry;
    }
    void Clear() { m_count = 0; }
    const T* Top() const { return m_count ? &m_entries[m_count - 1] : nullptr; }
    uint32_t Count() const { return m_count; }

private:
    std::vector<T> m_entries;
    uint32_t m_count = 0;
};

using MatrixStack = FrameArray<Matrix4>;
using ParameterList = FrameArray<ParameterRecord>;

// What a queued item takes from the renderer when it is queued; producers write it between queue calls.
struct DrawContext {
    const CZPH_UserShader* userShader = nullptr;
    uint32_t textureFactor = 0;
    uint16_t vertexShader = 0;                        // 0 fixed function, 1 skinning, 2 billboard
    uint16_t pixelEffect = 0;                         // 0 none, 1 blur
    const plat::D3DMATERIAL9* overrideMaterial = nullptr;
};

// Orders the first 10000 items far to near by the view depth of their centre, writing each item's sort
// depth; later items stay where they are.
void SortBlendedItems(std::vector<ScreenItem*>& items, const Matrix4& view);
