#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Writes terrain mesh files: the 16-byte header, one vertex block per chunk (144 tiles of 11 x 11 vertices,
// position and normal), the tile records of the layout (version 101 layered, any other single-texture) and
// the layout's trailer, which may be cut short. A layered tile record ends in four zero bytes. Vertices stand on the grid centred on 0, 0 with tile rows
// counted from the edge of largest z; their height comes from a function of x and z.
namespace datagen {

struct TerrainTile {
    uint16_t orientation = 0;
    uint16_t textureIndex = 0;
    std::array<uint8_t, 4> layerOrder{0xFF, 0xFF, 0xFF, 0xFF};
    uint32_t flags = 0;
    std::array<float, 3> halfExtents{1200.0f, 7680.0f, 1200.0f};
};

struct TerrainLayer {
    std::string name;
    float scale = 1.0f;
};

enum class TerrainTrailer {
    kWhole,
    kNoScale,        // single-texture layout: the detail name without its scale
    kNone,           // the file ends after the tile records
};

struct TerrainFileDesc {
    uint32_t firstWord = 0;
    uint32_t version = 100;
    uint32_t reserved = 0;
    uint32_t tilesPerSide = 12;                              // written as given, also when not a multiple of 12
    std::function<float(float x, float z)> height;           // none: flat at 0
    std::vector<TerrainTile> tiles;                          // tile-index order; missing tiles are defaults
    std::string detailName;
    float detailScale = 1.0f;
    std::vector<TerrainLayer> layers;
    int64_t layerCount = -1;                                 // the count written; -1: the layers' number
    TerrainTrailer trailer = TerrainTrailer::kWhole;
};

// Where the vertex of tile (row, column) and vertex (row i, column j) stands in x and z.
std::array<float, 2> TerrainVertexXZ(uint32_t tilesPerSide, uint32_t row, uint32_t column, uint32_t i, uint32_t j);

std::vector<uint8_t> TerrainFileBytes(const TerrainFileDesc& desc);

// The body of a landscape scene file's terrain chunk (id 1): the terrain file name and the tile-set list name,
// 256 bytes each, zero-padded and cut at 255 characters.
std::vector<uint8_t> TerrainChunkBody(const std::string& terrainName, const std::string& tileSetName);

} // namespace datagen
