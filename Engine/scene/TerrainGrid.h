#pragma once
#include "Engine/core/MathLib.h"

#include <cstdint>
#include <vector>

// A terrain render vertex (40 bytes): position, normal, the tile's own 0-1 grid and the vertex's place in its
// chunk, which the chunk's shadow and layer alpha textures use.
struct CZPH_TerrainRenderVertex {
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 normal{0.0f, 0.0f, 0.0f};
    float u0 = 0.0f, v0 = 0.0f;
    float u1 = 0.0f, v1 = 0.0f;
};

// The landscape's square grid: N x N tiles of 2000 units, each 11 x 11 vertices (cells of 200 units), in
// chunks of 12 x 12 tiles, centred on 0, 0. Tile and vertex rows are counted from the edge of largest z.
// It answers where a point falls and how high the ground is there, from the vertices of the tiles whose
// chunks are loaded.
class CZPH_TerrainGrid {
public:
    static constexpr float kTileEdge = 2000.0f;
    static constexpr float kChunkEdge = 24000.0f;
    static constexpr float kInvTileEdge = 1.0f / kTileEdge;
    static constexpr float kInvChunkEdge = 1.0f / kChunkEdge;
    static constexpr uint32_t kTilesPerChunk = 12;
    static constexpr uint32_t kVertexSide = 11;
    static constexpr uint32_t kCells = 10;
    static constexpr float kOutside = -1000.0f;              // HeightAt outside the terrain
    static constexpr uint32_t kCollectFloats = 11;           // 44-byte vertices, position first

    // A grid of the side (a multiple of 12) with no tile loaded; 0 empties it.
    void Reset(uint32_t tilesPerSide);
    // The tile's 121 vertices, or null while its chunk is not loaded. The grid does not own them.
    void SetTileVertices(uint32_t tile, const CZPH_TerrainRenderVertex* vertices);
    const CZPH_TerrainRenderVertex* TileVertices(uint32_t tile) const { return m_vertices[tile]; }

    uint32_t TilesPerSide() const { return m_side; }
    uint32_t TileCount() const { return m_side * m_side; }
    uint32_t ChunksPerSide() const { return m_side / kTilesPerChunk; }
    uint32_t ChunkCount() const { return ChunksPerSide() * ChunksPerSide(); }
    const Vector3& Origin() const { return m_origin; }

    // The tile or chunk under a point; points outside map to the nearest edge tile or chunk.
    void TileAt(const Vector3& p, int32_t& column, int32_t& row) const;
    void ChunkAt(const Vector3& p, int32_t& column, int32_t& row) const;
    uint32_t TileIndexAt(const Vector3& p) const;
    // Centre of a tile at y = 128, and the chunk that holds it.
    Vector3 TileCentre(uint32_t tile) const;
    uint32_t ChunkOfTile(uint32_t tile) const;
    // The first tile (row 12R, column 12C) of a chunk.
    uint32_t FirstTileOfChunk(uint32_t chunk) const;

    // The ground height at x, z on the triangle split of its cell; tile is the index under the point, or -1
    // outside the terrain (answer -1000). A tile whose vertices are not loaded answers 0.
    float HeightAt(float x, float z, int32_t& tile) const;
    // The ground triangles under the square centre +- halfSize in x and z: three corner positions each, one
    // per 44-byte vertex of the caller's array. Stops before a triangle pair would pass the capacity.
    void CollectTriangles(const Vector3& centre, float halfSize, float* vertices, uint32_t vertexCapacity,
                          uint32_t& triangleCount) const;

private:
    void CellAt(const Vector3& p, float edge, int32_t count, int32_t& column, int32_t& row) const;

    uint32_t m_side = 0;
    Vector3 m_origin{0.0f, 0.0f, 0.0f};
    std::vector<const CZPH_TerrainRenderVertex*> m_vertices;
};
