/*
 * Maps world points onto a square tile grid centred on the origin, and reads the ground from
 * per-tile vertex arrays that other code installs with SetTileVertices after Reset has sized the
 * table. CellAt turns x and z into a clamped column and a row counted from the edge of largest z.
 * TileAt, ChunkAt, TileIndexAt and the tile and chunk conversions all build on that layout.
 * HeightAt interpolates within one 200-unit cell using the same diagonal split by cell parity that
 * CollectTriangles uses when it copies cell triangles into a caller's array, so sampled heights
 * and collected triangles agree.
 */
#include "Engine/scene/TerrainGrid.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kBaseHeight = 128.0f;
constexpr int32_t kStepsPerTile = 40;                          // 50-unit steps
constexpr float kStep = 50.0f;

int32_t Clamp(int32_t v, int32_t low, int32_t high) { return v < low ? low : v > high ? high : v; }

int32_t FloorToInt(float v) {
    // Far outside the grid (or not a number) the float may not fit an int; such points clamp to an edge anyway.
    const float f = std::floor(v);
    if (!(f > -1.0e9f)) return -1000000000;
    return f > 1.0e9f ? 1000000000 : static_cast<int32_t>(f);
}

} // namespace

void CZPH_TerrainGrid::Reset(uint32_t tilesPerSide) {
    m_side = tilesPerSide;
    // The origin is the corner of smallest x and z, half the chunked width below zero. For 24
    // tiles: 2 chunks, width 48000, origin (-24000, 0, -24000). Only whole chunks count, so a side
    // that is not a multiple of 12 leaves the tiles off centre.
    const float half = -static_cast<float>(ChunksPerSide() * 24000) / 2;
    m_origin = Vector3(half, 0.0f, half);
    // Every tile starts unloaded; the table holds side × side pointers, indexed row × side +
    // column.
    m_vertices.assign(size_t{m_side} * m_side, nullptr);
}

void CZPH_TerrainGrid::SetTileVertices(uint32_t tile, const CZPH_TerrainRenderVertex* vertices) {
    // tile must be below TileCount() of the last Reset.
    m_vertices[tile] = vertices;
}

void CZPH_TerrainGrid::CellAt(const Vector3& p, float edge, int32_t count, int32_t& column, int32_t& row) const {
    column = Clamp(FloorToInt((p.x - m_origin.x) / edge), 0, count - 1);
    // Flipping the row makes row 0 the edge of largest z. With 24 tiles and origin z -24000, z =
    // 23999 gives floor(47999 / 2000) = 23 and so row 0. Any z beyond either edge clamps to row 0
    // or row 23.
    row = count - 1 - Clamp(FloorToInt((p.z - m_origin.z) / edge), 0, count - 1);
}

void CZPH_TerrainGrid::TileAt(const Vector3& p, int32_t& column, int32_t& row) const {
    CellAt(p, kTileEdge, static_cast<int32_t>(m_side), column, row);
}

void CZPH_TerrainGrid::ChunkAt(const Vector3& p, int32_t& column, int32_t& row) const {
    CellAt(p, kChunkEdge, static_cast<int32_t>(ChunksPerSide()), column, row);
}

uint32_t CZPH_TerrainGrid::TileIndexAt(const Vector3& p) const {
    int32_t column = 0, row = 0;
    TileAt(p, column, row);
    return static_cast<uint32_t>(row) * m_side + static_cast<uint32_t>(column);
}

Vector3 CZPH_TerrainGrid::TileCentre(uint32_t tile) const {
    const uint32_t row = tile / m_side, column = tile % m_side;
    // The z term flips the row back. For 24 tiles, tile 0 (row 0, column 0) has centre (-23000,
    // 128, 23000), the tile at smallest x and largest z.
    return Vector3(m_origin.x + (column + 0.5f) * kTileEdge, kBaseHeight,
                   m_origin.z + (m_side - row - 1 + 0.5f) * kTileEdge);
}

uint32_t CZPH_TerrainGrid::ChunkOfTile(uint32_t tile) const {
    const uint32_t row = tile / m_side, column = tile % m_side;
    // Integer division groups twelve rows and twelve columns into a chunk. For 24 tiles, tile 317
    // (row 13, column 5) lies in chunk 1 × 2 + 0 = 2.
    return row / kTilesPerChunk * ChunksPerSide() + column / kTilesPerChunk;
}

uint32_t CZPH_TerrainGrid::FirstTileOfChunk(uint32_t chunk) const {
    const uint32_t chunks = ChunksPerSide();
    // The inverse of ChunkOfTile's grouping. Chunk 2 of a 2-chunk side is chunk row 1, column 0,
    // so its first tile is 12 × 24 + 0 = 288, which is row 12, column 0.
    return chunk / chunks * kTilesPerChunk * m_side + chunk % chunks * kTilesPerChunk;
}

float CZPH_TerrainGrid::HeightAt(float x, float z, int32_t& tile) const {
    const float fx = (x - m_origin.x) * kInvTileEdge;
    // fz measures from the edge of largest z, so its integer part is the row in TileAt's order.
    // Unlike TileAt, points off the grid are not clamped; they are answered as outside.
    const float fz = (m_side * kTileEdge - z + m_origin.z) * kInvTileEdge;
    const int32_t column = FloorToInt(fx), row = FloorToInt(fz);
    const int32_t side = static_cast<int32_t>(m_side);
    if (column < 0 || row < 0 || column >= side || row >= side) {
        tile = -1;
        return kOutside;
    }
    tile = row * side + column;
    const CZPH_TerrainRenderVertex* v = m_vertices[tile];
    if (!v) return 0.0f;
    const int32_t last = kCells - 1;
    // The min keeps a fraction that rounds up to exactly 10 inside the last cell (cx 9, dx 1).
    // This keeps the + 1 neighbours within the 11 × 11 vertices.
    const int32_t cx = std::min(FloorToInt((fx - column) * kCells), last);
    const int32_t cz = std::min(FloorToInt((fz - row) * kCells), last);
    const float dx = (fx - column) * kCells - cx;
    const float dz = (fz - row) * kCells - cz;
    const float h00 = v[cz * kVertexSide + cx].position.y;
    const float h01 = v[cz * kVertexSide + cx + 1].position.y;
    const float h10 = v[(cz + 1) * kVertexSide + cx].position.y;
    const float h11 = v[(cz + 1) * kVertexSide + cx + 1].position.y;
    // Cell parity picks the diagonal in a checkerboard pattern, the same rule CollectTriangles
    // uses. Worked case for an even cell: dx 0.25, dz 0.5, h00 0, h01 10, h10 20 gives 0 + 2.5 +
    // 10 = 12.5 on the h00-h01-h10 triangle.
    if ((cx + cz) & 1) {
        // Split along h00-h11.
        if (dx >= dz) return h00 + dx * (h01 - h00) + dz * (h11 - h01);
        return h00 + dz * (h10 - h00) + dx * (h11 - h10);
    }
    // Split along h01-h10.
    if (dx + dz <= 1.0f) return h00 + dx * (h01 - h00) + dz * (h10 - h00);
    // Past the diagonal, the plane is taken from h11, weighted by the distances to that far
    // corner.
    return h11 + (1.0f - dx) * (h10 - h11) + (1.0f - dz) * (h01 - h11);
}

void CZPH_TerrainGrid::CollectTriangles(const Vector3& centre, float halfSize, float* vertices,
                                        uint32_t vertexCapacity, uint32_t& triangleCount) const {
    triangleCount = 0;
    // An empty grid has no tile table to index, so it answers no triangles.
    if (m_side == 0) return;
    int32_t firstColumn = 0, lastRow = 0, lastColumn = 0, firstRow = 0;
    // The corner of smallest z lands in the last row and the corner of largest z in the first;
    // both are clamped to the grid.
    TileAt(Vector3(centre.x - halfSize, 0.0f, centre.z - halfSize), firstColumn, lastRow);
    TileAt(Vector3(centre.x + halfSize, 0.0f, centre.z + halfSize), lastColumn, firstRow);
    // Steps of 50 units from the edge of smallest x and from the edge of largest z.
    const int32_t half = (static_cast<int32_t>(m_side) * kStepsPerTile - 1) / 2;
    // x and z become positions in 50-unit steps: four steps to a 200-unit cell and 40 to a tile. z
    // is negated so that steps grow toward smaller z, in vertex-row order.
    const float xLow = half + (centre.x - halfSize) / kStep, xHigh = half + (centre.x + halfSize) / kStep;
    const float zLow = half - (centre.z + halfSize) / kStep, zHigh = half - (centre.z - halfSize) / kStep;
    // Corners (row, column) of a cell's two triangles, by the cell's parity.
    static const int32_t kOdd[6][2] = {{0, 0}, {0, 1}, {1, 1}, {0, 0}, {1, 1}, {1, 0}};
    static const int32_t kEven[6][2] = {{0, 0}, {0, 1}, {1, 0}, {0, 1}, {1, 1}, {1, 0}};
    uint32_t written = 0;
    for (int32_t row = firstRow; row <= lastRow; ++row)
        for (int32_t column = firstColumn; column <= lastColumn; ++column) {
            const CZPH_TerrainRenderVertex* v = m_vertices[row * m_side + column];
            const auto cells = [](float value, int32_t tileOffset, bool upper) {
                // Each tile's steps are clamped to its own 0-40 span, so a tile only partly under
                // the square yields only its covered cells. A value of 13 steps gives 3 as a lower
                // cell bound (floor 3.25) and 4 as an upper, exclusive bound (ceil 3.25).
                const float steps = std::clamp(value - tileOffset, 0.0f, static_cast<float>(kStepsPerTile));
                return upper ? std::min(static_cast<int32_t>(std::ceil(steps * 0.25f)), static_cast<int32_t>(kCells))
                             : static_cast<int32_t>(std::floor(steps * 0.25f));
            };
            const int32_t cx0 = cells(xLow, column * kStepsPerTile, false);
            const int32_t cx1 = cells(xHigh, column * kStepsPerTile, true);
            const int32_t cz0 = cells(zLow, row * kStepsPerTile, false);
            const int32_t cz1 = cells(zHigh, row * kStepsPerTile, true);
            // Unloaded tiles, and tiles whose clamped span holds no whole cell, give nothing.
            if (!v || cx0 >= cx1 || cz0 >= cz1) continue;
            for (int32_t cz = cz0; cz < cz1; ++cz)
                for (int32_t cx = cx0; cx < cx1; ++cx) {
                    // The whole pair is checked before writing, so the array never ends in a lone
                    // triangle. The return also ends the tile loops, leaving triangleCount equal
                    // to the triangles written.
                    if (written + 6 > vertexCapacity) return;
                    const int32_t(*corners)[2] = ((cx + cz) & 1) ? kOdd : kEven;
                    for (int32_t k = 0; k < 6; ++k) {
                        const Vector3& p = v[(cz + corners[k][0]) * kVertexSide + cx + corners[k][1]].position;
                        // Each vertex occupies kCollectFloats floats. Only the first three, the
                        // position, are written; the rest of the caller's vertex is left as it
                        // was.
                        float* out = vertices + size_t{written++} * kCollectFloats;
                        out[0] = p.x;
                        out[1] = p.y;
                        out[2] = p.z;
                    }
                    triangleCount += 2;
                }
        }
}
