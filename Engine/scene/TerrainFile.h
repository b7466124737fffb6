#pragma once
#include "Engine/core/MathLib.h"
#include "Engine/scene/TerrainGrid.h"
#include "platform/core/Result.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One tile record. The single-texture layout fills orientation and texture index, the layered layout the
// layer order (0xFF ends it); a layered record ends in four bytes no one reads.
struct CZPH_TerrainTileRecord {
    uint16_t orientation = 0;
    uint16_t textureIndex = 0;
    uint8_t layerOrder[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    uint32_t flags = 0;
    Vector3 halfExtents{1200.0f, 7680.0f, 1200.0f};
};

// A layer texture of the layered layout's trailer.
struct CZPH_TerrainLayerRecord {
    std::string name;
    float scale = 1.0f;
};

// Where a terrain file's bytes come from: the open file, or memory where a test or a fuzz target builds one.
class CZPH_TerrainSource {
public:
    virtual ~CZPH_TerrainSource() = default;
    virtual uint64_t Size() const = 0;
    // False when the range does not lie wholly inside the file or cannot be read.
    virtual bool ReadAt(uint64_t offset, void* out, size_t size) = 0;
};

// The file at the path opened for reading, or null when it does not open.
std::unique_ptr<CZPH_TerrainSource> OpenTerrainSource(const char* path);

// The terrain mesh file of a landscape. Opening reads the header, the tile records and the layout's trailer
// and keeps the file open: each chunk's vertex block is read when the chunk is streamed in.
class CZPH_TerrainFile {
public:
    static constexpr size_t kHeaderSize = 16;
    static constexpr uint32_t kLayeredVersion = 101;
    static constexpr uint32_t kTilesPerChunk = 12;                  // per side
    static constexpr uint32_t kVerticesPerTile = 121;
    static constexpr uint32_t kChunkVertices = kTilesPerChunk * kTilesPerChunk * kVerticesPerTile;   // 17424
    static constexpr size_t kVertexSize = 24;                        // position and normal
    static constexpr size_t kTileVertexBytes = kVerticesPerTile * kVertexSize;                           // 2904
    static constexpr size_t kChunkBlockSize = kTilesPerChunk * kTilesPerChunk * kTileVertexBytes;       // 418176
    static constexpr size_t kSingleTileRecordSize = 20;
    static constexpr size_t kLayeredTileRecordSize = 24;
    static constexpr size_t kNameSize = 256;
    static constexpr uint32_t kLayerSlots = 4;
    // A larger side would need a file of terabytes; refusing it keeps every size below in 64 bits.
    static constexpr uint32_t kMaxTilesPerSide = 65532;

    CZPH_TerrainFile() = default;
    ~CZPH_TerrainFile();
    CZPH_TerrainFile(const CZPH_TerrainFile&) = delete;
    CZPH_TerrainFile& operator=(const CZPH_TerrainFile&) = delete;

    // 0, or E_FAIL with Error() saying why: the file does not open, its side is 0, not a multiple of 12 or too
    // large, or it ends before its vertex blocks and tile records. Whatever was open before is closed first.
    plat::HRESULT Open(const char* path);
    plat::HRESULT Open(std::unique_ptr<CZPH_TerrainSource> source);
    void Close();
    bool IsOpen() const { return m_source != nullptr; }

    // Positions and normals of the 144 x 121 vertices of a chunk (tiles in row-major order) into out, whose
    // texture coordinates stay as they are; E_FAIL when the file is closed, the chunk is not on the grid or
    // its block cannot be read whole (out is then untouched).
    plat::HRESULT ReadChunkVertices(uint32_t chunk, CZPH_TerrainRenderVertex* out);

    const std::string& Error() const { return m_error; }
    // Lines the trailer left for the console (a layer count above four).
    const std::string& Warning() const { return m_warning; }
    uint32_t Version() const { return m_version; }
    uint32_t ReservedWord() const { return m_reserved; }
    bool Layered() const { return m_version == kLayeredVersion; }
    uint32_t TilesPerSide() const { return m_tilesPerSide; }
    uint32_t ChunksPerSide() const { return m_tilesPerSide / kTilesPerChunk; }
    const std::vector<CZPH_TerrainTileRecord>& Tiles() const { return m_tiles; }
    // Single-texture layout: whether the trailer held the detail name; the scale is 1.0 when it was cut off.
    bool HasDetail() const { return m_hasDetail; }
    const std::string& DetailName() const { return m_detailName; }
    float DetailScale() const { return m_detailScale; }
    // Layered layout: the count the trailer gave, and the layers read (at most four).
    uint32_t LayerCount() const { return m_layerCount; }
    const std::vector<CZPH_TerrainLayerRecord>& Layers() const { return m_layers; }

    static uint64_t BlocksSize(uint32_t tilesPerSide);

private:
    plat::HRESULT Fail(std::string error);
    void ReadSingleTrailer(const uint8_t* data, size_t size);
    void ReadLayeredTrailer(const uint8_t* data, size_t size);

    std::unique_ptr<CZPH_TerrainSource> m_source;
    std::string m_error;
    std::string m_warning;
    uint32_t m_version = 0;
    uint32_t m_reserved = 0;
    uint32_t m_tilesPerSide = 0;
    std::vector<CZPH_TerrainTileRecord> m_tiles;
    bool m_hasDetail = false;
    std::string m_detailName;
    float m_detailScale = 1.0f;
    uint32_t m_layerCount = 0;
    std::vector<CZPH_TerrainLayerRecord> m_layers;
    std::vector<uint8_t> m_block;
};
