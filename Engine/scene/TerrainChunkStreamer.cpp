/*
 * Keeps a pool of chunk meshes, each holding a whole chunk's vertices, and tracks them by number
 * in two lists: loaded, oldest first, and free. When the camera enters another chunk, StreamChunks
 * walks the 3 x 3 or 5 x 5 ring. For each missing chunk, TakeMesh supplies a free mesh or evicts
 * the farthest loaded one and detaches its tiles. LoadChunk then reads the chunk's vertices and
 * points the grid's 144 tiles at them. SetViewDistance and Resize drop every chunk before
 * reshaping the pool. ReleaseChunks also forgets the camera chunk, so the next StreamChunks
 * reloads the ring.
 */
#include "Engine/scene/TerrainChunkStreamer.h"

#include "Engine/scene/TerrainTileMesh.h"
#include "platform/core/DebugOutput.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct Offset {
    int32_t column, row;
};

// The 3 x 3 ring, then what the 5 x 5 block adds: row -2, column -2, column +2, row +2.
constexpr Offset kRing[25] = {
    {0, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1},
    {-2, -2}, {-1, -2}, {0, -2}, {1, -2}, {2, -2},
    {-2, -1}, {-2, 0}, {-2, 1},
    {2, -1}, {2, 0}, {2, 1},
    {-2, 2}, {-1, 2}, {0, 2}, {1, 2}, {2, 2},
};

} // namespace

// Before the first build Budget() is 0, giving 12. Later calls keep the current size, for example
// 20 after a long view distance.
void CZPH_TerrainChunkStreamer::BuildMeshes() { Resize(Budget() ? Budget() : kNormalBudget); }

void CZPH_TerrainChunkStreamer::Resize(uint32_t budget) {
    // Releasing first detaches every loaded chunk's tiles, so no grid tile keeps a pointer into
    // the vertex arrays reassigned below.
    ReleaseChunks();
    m_meshes.assign(budget, Mesh{});
    m_free.clear();
    for (uint32_t k = 0; k < budget; ++k) {
        Mesh& mesh = m_meshes[k];
        mesh.vertices.resize(kMeshVertices);
        // Each chunk has 12 x 12 tiles. Tile 13 gets chunk place (13 / 12, 13 % 12) = (1, 1), and
        // its recorded orientation 0 matches the UVs just set.
        mesh.orientations.assign(144, 0);
        for (uint32_t tile = 0; tile < 144; ++tile) {
            CZPH_TerrainTileMesh::SetTileUVs(mesh.vertices.data() + tile * kTileVertices, 0);
            CZPH_TerrainTileMesh::SetChunkUVs(mesh.vertices.data() + tile * kTileVertices, tile / 12, tile % 12);
        }
        m_free.push_back(k);
    }
}

bool CZPH_TerrainChunkStreamer::SetViewDistance(float distance) {
    m_viewRange = distance + 1000.0f;
    const uint32_t chunks = m_grid.ChunkCount();
    // Example: a distance of 30000 gives range 31000, above 25000, so the budget is 20, or 16 on a
    // 4 x 4 terrain. If the ring is already extended, the pool is not resized: 40000 after 30000
    // keeps 20 meshes.
    if (m_viewRange > kFarthestRange || m_viewRange > kFarRange) {
        const uint32_t budget = std::min(m_viewRange > kFarthestRange ? kFarthestBudget : kFarBudget, chunks);
        ReleaseChunks();
        const bool rebuild = !m_extendedRing;
        if (rebuild) Resize(budget);
        m_extendedRing = true;
        return rebuild;
    }
    ReleaseChunks();
    // Back to the short range, the pool is rebuilt when the ring was extended or its size is not
    // 12, as before any build, when it is 0.
    const bool rebuild = m_extendedRing || Budget() != kNormalBudget;
    if (rebuild) Resize(kNormalBudget);
    m_extendedRing = false;
    return rebuild;
}

int32_t CZPH_TerrainChunkStreamer::MeshOfChunk(int32_t chunk) const {
    for (uint32_t mesh : m_loaded)
        if (m_meshes[mesh].index == chunk) return static_cast<int32_t>(mesh);
    return -1;
}

bool CZPH_TerrainChunkStreamer::IsLoaded(int32_t index) const {
    return std::any_of(m_loaded.begin(), m_loaded.end(), [&](uint32_t k) { return m_meshes[k].index == index; });
}

void CZPH_TerrainChunkStreamer::StreamChunks(const Vector3& camera) {
    m_justLoaded.clear();
    int32_t column = 0, row = 0;
    m_grid.ChunkAt(camera, column, row);
    // m_justLoaded was already cleared, so a frame in the same chunk reports no new meshes.
    if (column == m_cameraColumn && row == m_cameraRow) return;
    m_cameraColumn = column;
    m_cameraRow = row;
    char line[48];
    snprintf(line, sizeof line, "X=%u, Y=%u\n", static_cast<uint32_t>(column), static_cast<uint32_t>(row));
    plat::OutputDebugStringA(line);
    const int32_t chunks = static_cast<int32_t>(m_grid.ChunksPerSide());
    const size_t visits = m_extendedRing ? 25 : 9;
    // The walk needs a built pool; with no meshes nothing is loaded.
    for (size_t k = 0; k < visits && !m_meshes.empty(); ++k) {
        const int32_t c = column + kRing[k].column, r = row + kRing[k].row;
        // Neighbours off the grid are skipped; c + r * chunks is the same index a mesh records.
        if (c < 0 || r < 0 || c >= chunks || r >= chunks || IsLoaded(c + r * chunks)) continue;
        LoadChunk(c, r, TakeMesh(c, r));
    }
}

uint32_t CZPH_TerrainChunkStreamer::TakeMesh(int32_t column, int32_t row) {
    if (!m_free.empty()) {
        const uint32_t mesh = m_free.back();
        m_free.pop_back();
        return mesh;
    }
    // The Manhattan distance is in chunks. best starts at -1 and >= lets a tie go to the later
    // entry. Loading (5, 5) with (3, 5) at 2 and (5, 8) at 3 loaded, (5, 8)'s mesh is taken.
    size_t farthest = 0;
    int32_t best = -1;
    for (size_t k = 0; k < m_loaded.size(); ++k) {
        const Mesh& mesh = m_meshes[m_loaded[k]];
        const int32_t distance = std::abs(mesh.column - column) + std::abs(mesh.row - row);
        if (distance >= best) {
            best = distance;
            farthest = k;
        }
    }
    const uint32_t mesh = m_loaded[farthest];
    m_loaded.erase(m_loaded.begin() + static_cast<ptrdiff_t>(farthest));
    // The evicted chunk's tiles lose their pointers before the mesh's vertices are overwritten.
    Detach(m_meshes[mesh]);
    return mesh;
}

void CZPH_TerrainChunkStreamer::Detach(const Mesh& mesh) {
    // A free mesh, with index -1, has no tiles in the grid to clear.
    if (mesh.index < 0) return;
    const uint32_t first = m_grid.FirstTileOfChunk(static_cast<uint32_t>(mesh.index));
    for (uint32_t i = 0; i < 12; ++i)
        for (uint32_t j = 0; j < 12; ++j) m_grid.SetTileVertices(first + i * m_grid.TilesPerSide() + j, nullptr);
}

plat::HRESULT CZPH_TerrainChunkStreamer::LoadChunk(int32_t column, int32_t row, uint32_t mesh) {
    Mesh& m = m_meshes[mesh];
    const int32_t chunks = static_cast<int32_t>(m_grid.ChunksPerSide());
    const bool onTerrain = column >= 0 && row >= 0 && column < chunks && row < chunks;
    // A chunk off the terrain or read short leaves the mesh free and its tiles without vertices.
    if (!m_file.IsOpen() || !onTerrain ||
        m_file.ReadChunkVertices(static_cast<uint32_t>(column + row * chunks), m.vertices.data()) != plat::S_OK) {
        // TakeMesh already took the mesh off both lists, so on failure this push puts it back on
        // the free list only.
        m.column = m.row = m.index = -1;
        m_free.push_back(mesh);
        return plat::E_FAIL;
    }
    ++m_loads;
    // In the extended ring one pass can evict a mesh it filled earlier, since 25 chunks can share
    // 20 meshes. The find keeps each mesh listed once.
    if (std::find(m_justLoaded.begin(), m_justLoaded.end(), mesh) == m_justLoaded.end()) m_justLoaded.push_back(mesh);
    m.column = column;
    m.row = row;
    m.index = column + row * chunks;
    m_loaded.push_back(mesh);
    const uint32_t first = m_grid.FirstTileOfChunk(static_cast<uint32_t>(m.index));
    for (uint32_t i = 0; i < 12; ++i)
        for (uint32_t j = 0; j < 12; ++j) {
            const uint32_t tile = first + i * m_grid.TilesPerSide() + j;
            CZPH_TerrainRenderVertex* vertices = m.vertices.data() + (i * 12 + j) * kTileVertices;
            // Reading the block leaves the UVs alone: a grid already in this orientation stays.
            const uint16_t orientation = m_file.Tiles()[tile].orientation;
            // The UV grid is rewritten only when the file's orientation for this grid tile differs
            // from what the mesh last set.
            if (m.orientations[i * 12 + j] != orientation) {
                CZPH_TerrainTileMesh::SetTileUVs(vertices, orientation);
                m.orientations[i * 12 + j] = orientation;
            }
            m_grid.SetTileVertices(tile, vertices);
        }
    return plat::S_OK;
}

void CZPH_TerrainChunkStreamer::ReleaseChunks() {
    for (uint32_t mesh : m_loaded) {
        Detach(m_meshes[mesh]);
        // Marking the mesh free keeps later Detach and IsLoaded calls from seeing the old chunk.
        m_meshes[mesh].column = m_meshes[mesh].row = m_meshes[mesh].index = -1;
        m_free.push_back(mesh);
    }
    m_loaded.clear();
    // With the camera chunk forgotten, the next StreamChunks walks its ring even if the camera has
    // not moved.
    m_cameraColumn = m_cameraRow = -1;
}

std::vector<int32_t> CZPH_TerrainChunkStreamer::LoadedChunks() const {
    std::vector<int32_t> chunks;
    for (uint32_t mesh : m_loaded) chunks.push_back(m_meshes[mesh].index);
    return chunks;
}
