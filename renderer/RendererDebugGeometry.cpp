#include "renderer/RenderMesh.h"
#include "renderer/Renderer.h"
#include <cstdlib>
#include <cstring>

namespace {

constexpr uint32_t kEdges = 12;

// Queues the twelve edges of the box centre +- half as a line list whose array the renderer frees.
void QueueBoxEdges(CZPH_Renderer& renderer, const float centre[3], const float half[3], uint32_t colour) {
    auto* vertices = static_cast<PlainVertex*>(std::calloc(kEdges * 2, sizeof(PlainVertex)));
    if (!vertices) return;
    // Corner c has bit 0 for +x, bit 1 for +y, bit 2 for +z; an edge joins two corners one bit apart.
    uint32_t v = 0;
    for (uint32_t corner = 0; corner < 8; ++corner) {
        for (uint32_t bit = 1; bit < 8; bit <<= 1) {
            if (corner & bit) continue;
            for (uint32_t end : {corner, corner | bit}) {
                PlainVertex& out = vertices[v++];
                for (int a = 0; a < 3; ++a) out.position[a] = centre[a] + ((end >> a) & 1 ? half[a] : -half[a]);
                out.diffuse = colour;
            }
        }
    }
    DrawDesc desc;
    desc.primitiveType = plat::D3DPT_LINELIST;
    desc.vertices = vertices;
    desc.freesArrays = 1;
    desc.stageShader = 0;
    desc.vertexCount = kEdges * 2;
    desc.primitiveCount = kEdges;
    desc.fvf = PlainVertex::kFVF;
    desc.stride = PlainVertex::kStride;
    renderer.QueueScreenItem(&desc);
}

} // namespace

void CZPH_Renderer::DrawDebugAABB(const float box[6], uint32_t colour) {
    QueueBoxEdges(*this, box, box + 3, colour);
}

void CZPH_Renderer::DrawDebugBox(const Matrix4& matrix, const float halfExtents[3], uint32_t colour) {
    const float origin[3] = {0, 0, 0};
    m_worldStack.Push(matrix);
    QueueBoxEdges(*this, origin, halfExtents, colour);
    m_worldStack.Push(Matrix4(true));
}
