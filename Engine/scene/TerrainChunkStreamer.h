#pragma once
#include "Engine/core/MathLib.h"
#include "Engine/scene/TerrainFile.h"
#include "Engine/scene/TerrainGrid.h"
#include "platform/core/Result.h"

#include <cstdint>
#include <vector>

// The pool of chunk meshes of a landscape and the streaming that keeps the chunks around the camera filled
// from the open terrain file: the 3 x 3 ring, or 5 x 5 with the extended ring a long view range asks for.
// A loaded chunk's tiles point into its mesh through the grid, so the grid's height and triangle queries
// see exactly the chunks that are loaded.
class CZPH_TerrainChunkStreamer {
public:
    static constexpr uint32_t kTileVertices = CZPH_TerrainFile::kVerticesPerTile;
    static constexpr uint32_t kMeshVertices = CZPH_TerrainFile::kChunkVertices;
    static constexpr uint32_t kNormalBudget = 12;
    static constexpr uint32_t kFarBudget = 20;
    static constexpr uint32_t kFarthestBudget = 35;
    static constexpr float kFarRange = 25000.0f;
    static constexpr float kFarthestRange = 35000.0f;

    struct Mesh {
        int32_t column = -1, row = -1, index = -1;                // the chunk it holds; -1 when free
        std::vector<CZPH_TerrainRenderVertex> vertices;
        std::vector<uint16_t> orientations;                       // of each tile's UV grid as last set
    };

    CZPH_TerrainChunkStreamer(CZPH_TerrainFile& file, CZPH_TerrainGrid& grid) : m_file(file), m_grid(grid) {}

    // Meshes of the budget (12 until SetViewDistance says otherwise), all free, every tile at orientation 0
    // with its chunk-wide coordinates, which depend only on the tile's place in its chunk.
    void BuildMeshes();
    // View range = distance + 1000; above 35000 the budget is 35 and above 25000 20 (neither past the
    // terrain's chunk count) with the extended ring, else 12 with the 3 x 3 ring. Releases the chunks and
    // rebuilds the pool when the ring changes; between 25000 and 35000 the pool keeps its size. True when
    // the pool was rebuilt.
    bool SetViewDistance(float distance);
    // Loads the ring's chunks that are missing when the camera has entered another chunk.
    void StreamChunks(const Vector3& camera);
    // Every loaded mesh back to the free list; the tiles lose their vertices; the camera chunk is forgotten.
    void ReleaseChunks();

    float ViewRange() const { return m_viewRange; }
    uint32_t Budget() const { return static_cast<uint32_t>(m_meshes.size()); }
    bool ExtendedRing() const { return m_extendedRing; }
    // Chunk indices of the loaded meshes, in the loaded list's order.
    std::vector<int32_t> LoadedChunks() const;
    size_t FreeCount() const { return m_free.size(); }
    uint32_t LoadCount() const { return m_loads; }          // chunks read since construction
    const Mesh& MeshAt(uint32_t mesh) const { return m_meshes[mesh]; }
    // The meshes the last StreamChunks filled, in loading order, each once.
    const std::vector<uint32_t>& JustLoaded() const { return m_justLoaded; }
    // The mesh that holds a chunk, or -1.
    int32_t MeshOfChunk(int32_t chunk) const;

private:
    // Fills a mesh taken off both lists with a chunk; on failure the mesh goes back to the free list.
    plat::HRESULT LoadChunk(int32_t column, int32_t row, uint32_t mesh);
    bool IsLoaded(int32_t index) const;
    // A mesh for the chunk: the last free one, else the loaded one farthest from it (the later on a tie).
    uint32_t TakeMesh(int32_t column, int32_t row);
    void Detach(const Mesh& mesh);
    void Resize(uint32_t budget);

    CZPH_TerrainFile& m_file;
    CZPH_TerrainGrid& m_grid;
    std::vector<Mesh> m_meshes;
    std::vector<uint32_t> m_loaded;                          // mesh numbers, oldest first
    std::vector<uint32_t> m_free;
    std::vector<uint32_t> m_justLoaded;
    float m_viewRange = 18000.0f;
    bool m_extendedRing = false;
    int32_t m_cameraColumn = -1, m_cameraRow = -1;
    uint32_t m_loads = 0;
};
