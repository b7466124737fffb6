#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Writes the texture files of a landscape terrain: the tile-set list (text, five words an entry), the layer
// alpha file ("ZTLA") and the terrain shadow file ("ZTSH"), each a 16-byte header and one block per chunk.
namespace datagen {

struct TileSetEntry {
    std::string name;
    std::array<uint32_t, 4> values{};
};

// One entry a line, "%s %u %u %u %u".
std::string TileSetListText(const std::vector<TileSetEntry>& entries);

struct TerrainBlockHeader {
    uint32_t magic = 0;                 // 0: the file's own
    uint32_t version = 100;
    uint32_t chunksPerSide = 1;
    uint32_t word = 0;
    int64_t blocks = -1;                // blocks written; -1: chunks per side squared
};

// Layer weights: the texel (x, y) of a chunk's 256 x 256 block as four 4-bit weights (layer k in bits 4k).
using LayerTexel = std::function<uint16_t(uint32_t chunk, uint32_t x, uint32_t y)>;
std::vector<uint8_t> LayerAlphaBytes(const TerrainBlockHeader& header, const LayerTexel& texel);

// Shadow texels: the A1R5G5B5 texel (x, y) of a chunk's 512 x 512 block.
using ShadowTexel = std::function<uint16_t(uint32_t chunk, uint32_t x, uint32_t y)>;
std::vector<uint8_t> ShadowBytes(const TerrainBlockHeader& header, const ShadowTexel& texel);

} // namespace datagen
