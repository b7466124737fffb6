#include "Engine/model/AnimInstance.h"

#include "renderer/Renderer.h"

#include <memory>
#include <utility>
#include <vector>

using plat::E_FAIL;
using plat::HRESULT;

namespace {

// The triangles of a mesh at level l (0: all of them).
const uint16_t* LevelIndices(const CZPH_ModelMesh& mesh, int32_t l, uint32_t& count) {
    if (l == 0) {
        count = mesh.indexCount;
        return mesh.indices.data();
    }
    if (static_cast<size_t>(l) > mesh.levels.size()) {
        count = 0;
        return nullptr;
    }
    const CZPH_ModelLevel& level = mesh.levels[static_cast<size_t>(l - 1)];
    count = level.indexCount;
    return level.indices;
}

} // namespace

HRESULT CZPH_AnimInstance::BuildBuffers(int32_t stageShader) {
    const int32_t meshes = MeshCount();
    if (meshes == 0) return E_FAIL;
    if (m_buffersBuilt || m_buffer) return 0;
    for (int32_t i = 1; i < meshes; ++i)
        if (Mesh(i).tangentFlag != Mesh(0).tangentFlag) return E_FAIL;
    // Skinning rewrites plain vertices in place, so an instance holds nothing else.
    if (Mesh(0).tangentFlag)
        for (int32_t i = 0; i < meshes; ++i) MeshAt(i).ConvertToPlainVertices();
    SetLevel(0);

    // Indices level by level, mesh by mesh; without levels the full lists in mesh order.
    const int32_t levels = LevelCount();
    std::vector<uint16_t> indices;
    std::vector<uint32_t> firstIndex(static_cast<size_t>(meshes));
    m_levelStarts.clear();
    for (int32_t l = 0; l <= levels; ++l) {
        for (int32_t i = 0; i < meshes; ++i) {
            uint32_t count = 0;
            const uint16_t* list = LevelIndices(Mesh(i), l, count);
            if (l == 0) firstIndex[static_cast<size_t>(i)] = static_cast<uint32_t>(indices.size());
            if (levels > 0) m_levelStarts.push_back(static_cast<uint32_t>(indices.size()));
            if (count) indices.insert(indices.end(), list, list + count);
        }
    }

    std::vector<PlainVertex> vertices;
    m_firstVertex.assign(static_cast<size_t>(meshes), 0);
    for (int32_t i = 0; i < meshes; ++i) {
        const CZPH_ModelMesh& mesh = Mesh(i);
        m_firstVertex[static_cast<size_t>(i)] = static_cast<uint32_t>(vertices.size());
        vertices.insert(vertices.end(), mesh.plain.begin(), mesh.plain.begin() + mesh.vertexCount);
    }
    // Kept while the buffer lives: the renderer fills it from them again after a reset.
    m_combinedIndices = std::move(indices);
    m_combinedVertices = std::move(vertices);

    m_buffer = std::make_unique<GeometryBuffer>();
    m_buffer->flags = kGeometryManaged;
    m_buffer->vertexCount = static_cast<uint32_t>(m_combinedVertices.size());
    m_buffer->indexCount = static_cast<uint32_t>(m_combinedIndices.size());
    m_buffer->vertexData = m_combinedVertices.data();
    m_buffer->indexData = m_combinedIndices.data();
    m_buffer->fvf = PlainVertex::kFVF;
    m_buffer->stride = PlainVertex::kStride;

    for (int32_t i = 0; i < meshes; ++i) {
        CZPH_ModelMesh& mesh = MeshAt(i);
        DrawDesc& d = mesh.draw;
        d.primitiveType = plat::D3DPT_TRIANGLELIST;
        d.vertexCount = mesh.vertexCount;
        d.primitiveCount = mesh.secondCount;
        d.indexCount = mesh.indexCount;
        d.baseVertexIndex = static_cast<int32_t>(m_firstVertex[static_cast<size_t>(i)]);
        d.startIndex = firstIndex[static_cast<size_t>(i)];
        d.stride = PlainVertex::kStride;
        d.fvf = PlainVertex::kFVF;
        d.geometryBuffer = m_buffer.get();
    }

    if (!Renderer() || plat::FAILED(Renderer()->CreateBuffers(m_buffer.get(), true))) {
        m_buffer.reset();
        m_levelStarts.clear();
        ApplyMaterials();
        return E_FAIL;
    }
    m_buffersBuilt = 1;
    ApplyMaterials();
    // The materials' stage shaders unless one is given for all.
    if (stageShader >= 0)
        for (int32_t i = 0; i < meshes; ++i) MeshAt(i).draw.stageShader = static_cast<uint16_t>(stageShader);
    return 0;
}

void CZPH_AnimInstance::ReleaseSharedBuffer() {
    if (m_buffer && Renderer()) Renderer()->ReleaseBuffers(m_buffer.get());
    m_buffer.reset();
    m_levelStarts.clear();
    m_buffersBuilt = 0;
}
