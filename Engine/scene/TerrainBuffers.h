#pragma once
#include "Engine/scene/TerrainGrid.h"
#include "platform/core/Result.h"
#include "renderer/GeometryBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

class CZPH_Renderer;

// The device buffers of the terrain in hardware mode: one index buffer holding the three levels of a tile
// back to back, shared by one vertex buffer a chunk mesh. Without them (software mode) tiles are drawn from
// their vertex arrays.
class CZPH_TerrainBuffers {
public:
    static constexpr uint32_t kIndexFlags = kGeometryNoVB | kGeometryManaged;          // 0x28
    static constexpr uint32_t kVertexFlags = kGeometryNoIB | kGeometrySystemMemory;    // 0x14

    CZPH_TerrainBuffers() = default;
    CZPH_TerrainBuffers(const CZPH_TerrainBuffers&) = delete;
    CZPH_TerrainBuffers& operator=(const CZPH_TerrainBuffers&) = delete;

    // The index buffer, then a vertex buffer of meshVertices vertices for each of the meshes, all listed with
    // the renderer and empty. Any failure releases what was made: E_FAIL, software mode.
    plat::HRESULT Create(CZPH_Renderer* renderer, uint32_t meshes, uint32_t meshVertices);
    // The three levels into the index buffer.
    plat::HRESULT FillIndices();
    // The vertex buffers first, each without the index buffer it shares, then the index buffer.
    void Release();
    // The whole vertex array of a mesh into its buffer.
    plat::HRESULT Fill(uint32_t mesh, const CZPH_TerrainRenderVertex* vertices);

    bool Hardware() const { return m_renderer != nullptr; }
    GeometryBuffer* Buffer(uint32_t mesh) const { return mesh < m_vertices.size() ? m_vertices[mesh].get() : nullptr; }
    uint32_t Count() const { return static_cast<uint32_t>(m_vertices.size()); }

private:
    void ReleaseVertexBuffers(CZPH_Renderer* renderer);

    CZPH_Renderer* m_renderer = nullptr;                                 // set in hardware mode
    GeometryBuffer m_indices;
    std::vector<std::unique_ptr<GeometryBuffer>> m_vertices;
};
