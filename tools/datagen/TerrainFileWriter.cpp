/*
 * Builds terrain mesh files in memory. TerrainFileBytes writes the header, then the vertex blocks
 * chunk by chunk. TerrainVertexXZ places each vertex, and WriteVertex gives it a height and
 * normal. Next come the tile records and the trailer chosen by desc.trailer. TerrainChunkBody
 * separately builds the scene chunk that names the terrain and tile-set files.
 */
#include "tools/datagen/TerrainFileWriter.h"

#include "platform/core/ByteIO.h"

#include <cmath>

namespace datagen {

namespace {

// A tile spans 10 cells of 200 units, so its 11 x 11 vertices reach its edges. A chunk of 12 tiles
// spans the 24000 units used for the origin.
constexpr uint32_t kTilesPerChunk = 12;
constexpr float kTileEdge = 2000.0f;
constexpr float kCellEdge = 200.0f;

// Without a height function the ground is flat at 0, and every normal comes out (0, 1, 0).
float Height(const TerrainFileDesc& desc, float x, float z) { return desc.height ? desc.height(x, z) : 0.0f; }

void WriteVertex(plat::ByteWriter& w, const TerrainFileDesc& desc, float x, float z) {
    const float y = Height(desc, x, z);
    // The normal of the surface from central differences one cell either side.
    const float sx = (Height(desc, x + kCellEdge, z) - Height(desc, x - kCellEdge, z)) / (2 * kCellEdge);
    const float sz = (Height(desc, x, z + kCellEdge) - Height(desc, x, z - kCellEdge)) / (2 * kCellEdge);
    // The normal is (-sx, 1, -sz) scaled to unit length. A slope of 0.75 along x gives length 1.25
    // and normal (-0.6, 0.8, 0).
    const float length = std::sqrt(sx * sx + 1.0f + sz * sz);
    w.F32(x);
    w.F32(y);
    w.F32(z);
    w.F32(-sx / length);
    w.F32(1.0f / length);
    w.F32(-sz / length);
}

} // namespace

std::array<float, 2> TerrainVertexXZ(uint32_t tilesPerSide, uint32_t row, uint32_t column, uint32_t i, uint32_t j) {
    const uint32_t chunks = tilesPerSide / kTilesPerChunk;
    // Centres the whole chunks on 0: with 24 tiles per side, two chunks span 48000, so the origin
    // is -24000.
    const float origin = -static_cast<float>(chunks * 24000) / 2;
    // Row 0 starts at the largest z, and z falls 200 per vertex row. With 12 tiles per side, row 0
    // vertex row 0 sits at z 12000.
    return {origin + column * kTileEdge + j * kCellEdge,
            origin + (tilesPerSide - row) * kTileEdge - i * kCellEdge};
}

std::vector<uint8_t> TerrainFileBytes(const TerrainFileDesc& desc) {
    const uint32_t n = desc.tilesPerSide;
    const uint32_t chunks = n / kTilesPerChunk;
    const bool layered = desc.version == 101;
    plat::ByteWriter w;
    // Each chunk takes 144 tiles x 121 vertices x 24 bytes = 418176 bytes. The 24 bytes per tile
    // cover the larger, layered record.
    w.Data().reserve(16 + size_t{chunks} * chunks * 418176 + size_t{n} * n * 24 + 1100);
    w.U32(desc.firstWord);
    w.U32(desc.version);
    w.U32(desc.reserved);
    w.U32(n);
    // Only whole chunks are written, so 30 tiles per side yields 2 x 2 chunks. Chunks, tiles
    // within a chunk and vertices within a tile each go row by row.
    for (uint32_t chunk = 0; chunk < chunks * chunks; ++chunk)
        for (uint32_t tile = 0; tile < kTilesPerChunk * kTilesPerChunk; ++tile)
            for (uint32_t v = 0; v < 121; ++v) {
                // Chunk 3 of a 2 x 2 layout with tile 13 gives row 1*12+1 = 13 and column 1*12+1 =
                // 13.
                const uint32_t row = chunk / chunks * kTilesPerChunk + tile / kTilesPerChunk;
                const uint32_t column = chunk % chunks * kTilesPerChunk + tile % kTilesPerChunk;
                const auto xz = TerrainVertexXZ(n, row, column, v / 11, v % 11);
                WriteVertex(w, desc, xz[0], xz[1]);
            }
    // Tile records cover all n*n tiles in tile-index order, independent of the chunk loop. Missing
    // entries take TerrainTile defaults.
    for (size_t t = 0; t < size_t{n} * n; ++t) {
        const TerrainTile tile = t < desc.tiles.size() ? desc.tiles[t] : TerrainTile{};
        if (layered) {
            w.Bytes(tile.layerOrder.data(), tile.layerOrder.size());
        } else {
            w.U16(tile.orientation);
            w.U16(tile.textureIndex);
        }
        w.U32(tile.flags);
        for (float f : tile.halfExtents) w.F32(f);
        if (layered) w.Zeros(4);
    }
    if (desc.trailer == TerrainTrailer::kNone) return std::move(w.Data());
    if (layered) {
        // A non-negative layerCount is written in place of the real count, but every layer in
        // desc.layers is still written.
        w.U32(static_cast<uint32_t>(desc.layerCount < 0 ? desc.layers.size() : desc.layerCount));
        for (const TerrainLayer& layer : desc.layers) {
            w.FixedString(layer.name, 256);
            w.F32(layer.scale);
        }
    } else {
        w.FixedString(desc.detailName, 256);
        // kNoScale drops the scale only in this single-texture branch.
        if (desc.trailer == TerrainTrailer::kWhole) w.F32(desc.detailScale);
    }
    return std::move(w.Data());
}

std::vector<uint8_t> TerrainChunkBody(const std::string& terrainName, const std::string& tileSetName) {
    plat::ByteWriter w;
    w.FixedString(terrainName, 256);
    w.FixedString(tileSetName, 256);
    return std::move(w.Data());
}

} // namespace datagen
