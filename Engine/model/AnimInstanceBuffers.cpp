/*
 * Builds the one vertex and index buffer an animated instance draws from. Every mesh is turned
 * into plain vertices, their vertices and indices are joined end to end, and each mesh's draw
 * description is pointed at its slice. The first vertex recorded per mesh is what Skin uses to
 * find where each mesh is written in the locked buffer.
 */
#include "Engine/model/AnimInstance.h"

#include <utility>
#include <vector>

using plat::E_FAIL;
using plat::HRESULT;

HRESULT CZPH_AnimInstance::BuildBuffers(int32_t stageShader) {
    const int32_t meshes = MeshCount();
    if (meshes == 0) return E_FAIL;
    // When already built, a second call succeeds without rebuilding.
    if (BuffersBuilt() || SharedBuffer()) return 0;
    // All meshes must share one vertex form, since the buffer holds a single stride.
    for (int32_t i = 1; i < meshes; ++i)
        if (Mesh(i).tangentFlag != Mesh(0).tangentFlag) return E_FAIL;
    // Skinning rewrites plain vertices in place, so an instance holds nothing else.
    if (Mesh(0).tangentFlag)
        for (int32_t i = 0; i < meshes; ++i) MeshAt(i).ConvertToPlainVertices();
    SetLevel(0);

    std::vector<uint32_t> firstIndex;
    std::vector<uint16_t> indices = CombineIndices(firstIndex);
    std::vector<PlainVertex> vertices;
    m_firstVertex.assign(static_cast<size_t>(meshes), 0);
    for (int32_t i = 0; i < meshes; ++i) {
        CZPH_ModelMesh& mesh = MeshAt(i);
        // Example: meshes of 100 and 60 vertices start at 0 and 100, and mesh 1 draws with a base
        // vertex of 100.
        m_firstVertex[static_cast<size_t>(i)] = static_cast<uint32_t>(vertices.size());
        vertices.insert(vertices.end(), mesh.plain.begin(), mesh.plain.begin() + mesh.vertexCount);
        mesh.desc.baseVertexIndex = static_cast<int32_t>(m_firstVertex[static_cast<size_t>(i)]);
        mesh.desc.startIndex = firstIndex[static_cast<size_t>(i)];
    }
    // Kept while the buffer lives: the renderer fills it from them again after a reset.
    m_combinedIndices = std::move(indices);
    m_combinedVertices = std::move(vertices);
    if (plat::FAILED(CreateSharedBuffer(m_combinedVertices.data(), static_cast<uint32_t>(m_combinedVertices.size()),
                                        m_combinedIndices.data(), static_cast<uint32_t>(m_combinedIndices.size()),
                                        PlainVertex::kStride, PlainVertex::kFVF)))
        return E_FAIL;
    // A negative stageShader leaves each mesh's shader as it was.
    if (stageShader >= 0)
        for (int32_t i = 0; i < meshes; ++i) MeshAt(i).desc.stageShader = static_cast<uint16_t>(stageShader);
    return 0;
}
