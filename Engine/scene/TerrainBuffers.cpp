/*
 * Creates, fills and releases the terrain's hardware buffers through the renderer. Create makes
 * the index buffer and then one vertex buffer per mesh, and each vertex buffer's record points at
 * that one index buffer. A non-null m_renderer is the hardware-mode flag: Create sets it only once
 * every buffer exists. FillIndices, Fill and Release act only after that. Release undoes Create,
 * vertex buffers before the index buffer they share.
 */
#include "Engine/scene/TerrainBuffers.h"

#include "Engine/scene/TerrainTileMesh.h"
#include "renderer/Renderer.h"

namespace {

constexpr uint32_t kFvf = 0x212;
constexpr uint32_t kStride = sizeof(CZPH_TerrainRenderVertex);

} // namespace

plat::HRESULT CZPH_TerrainBuffers::Create(CZPH_Renderer* renderer, uint32_t meshes, uint32_t meshVertices) {
    // A second Create while in hardware mode fails. Evicting the device's managed resources first
    // gives the new buffers room.
    if (Hardware() || !renderer) return plat::E_FAIL;
    if (plat::IDirect3DDevice9* device = renderer->Device()) device->EvictManagedResources();
    m_indices = GeometryBuffer{};
    m_indices.flags = kIndexFlags;
    m_indices.indexCount = CZPH_TerrainTileMesh::kTotalIndices;
    m_indices.fvf = kFvf;
    m_indices.stride = kStride;
    if (plat::FAILED(renderer->CreateBuffers(&m_indices, true))) return plat::E_FAIL;
    for (uint32_t k = 0; k < meshes; ++k) {
        auto buffer = std::make_unique<GeometryBuffer>();
        buffer->flags = kVertexFlags;
        buffer->vertexCount = meshVertices;
        buffer->fvf = kFvf;
        buffer->stride = kStride;
        if (plat::FAILED(renderer->CreateBuffers(buffer.get(), true))) {
            // m_renderer is still null here, so a failed Create leaves the object in software mode
            // with no buffers listed.
            ReleaseVertexBuffers(renderer);
            renderer->ReleaseBuffers(&m_indices);
            return plat::E_FAIL;
        }
        buffer->indexBuffer = m_indices.indexBuffer;
        m_vertices.push_back(std::move(buffer));
    }
    m_indices.indexData = CZPH_TerrainTileMesh::Level(0).indices;
    m_renderer = renderer;
    return plat::S_OK;
}

plat::HRESULT CZPH_TerrainBuffers::FillIndices() {
    if (!Hardware()) return plat::E_FAIL;
    // The size is in bytes, two for each 16-bit index, read from the array Create took from level
    // 0.
    return FillIB(m_indices.indexBuffer, m_indices.indexData, 0, m_indices.indexCount * 2, false);
}

void CZPH_TerrainBuffers::ReleaseVertexBuffers(CZPH_Renderer* renderer) {
    for (auto& buffer : m_vertices) {
        // The shared index buffer is cut from each vertex buffer's record before release. That way
        // it is released only once, through m_indices.
        buffer->indexBuffer = nullptr;
        renderer->ReleaseBuffers(buffer.get());
    }
    m_vertices.clear();
}

void CZPH_TerrainBuffers::Release() {
    if (!Hardware()) return;
    ReleaseVertexBuffers(m_renderer);
    m_renderer->ReleaseBuffers(&m_indices);
    m_renderer = nullptr;
}

plat::HRESULT CZPH_TerrainBuffers::Fill(uint32_t mesh, const CZPH_TerrainRenderVertex* vertices) {
    GeometryBuffer* buffer = Buffer(mesh);
    if (!buffer || !vertices) return plat::E_FAIL;
    return FillVB(buffer->vertexBuffer, vertices, 0, buffer->stride * buffer->vertexCount, false);
}
