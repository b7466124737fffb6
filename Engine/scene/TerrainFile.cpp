/*
 * Reads terrain mesh files laid out as a 16-byte header, one 418176-byte vertex block per chunk,
 * one record per tile and an optional trailer. Open checks the side and that the file holds every
 * block and record, then parses the records and trailer. It keeps the source open so
 * ReadChunkVertices can fetch a chunk's block later. Each failure in Open goes through Fail, which
 * closes and resets everything before storing the message. FileSource takes the file's size once,
 * and that size bounds every read.
 */
#include "Engine/scene/TerrainFile.h"

#include "platform/core/ByteIO.h"
#include "platform/core/Files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The terrain file kept open for the chunks streamed in later.
class FileSource : public CZPH_TerrainSource {
public:
    explicit FileSource(FILE* file) : m_file(file) {
        if (fseeko(m_file, 0, SEEK_END) == 0) {
            const off_t end = ftello(m_file);
            // A failed seek or a non-positive ftello leaves the size at 0, so every non-empty read
            // later fails.
            m_size = end > 0 ? static_cast<uint64_t>(end) : 0;
        }
    }
    ~FileSource() override { fclose(m_file); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    uint64_t Size() const override { return m_size; }
    bool ReadAt(uint64_t offset, void* out, size_t size) override {
        // Checking offset <= m_size first lets size be compared with m_size - offset without
        // underflow, so offset + size is never formed and cannot wrap; an empty read at the end
        // passes.
        if (offset > m_size || size > m_size - offset) return false;
        if (fseeko(m_file, static_cast<off_t>(offset), SEEK_SET) != 0) return false;
        // A short read counts as failure, so callers get the whole range or false.
        return fread(out, 1, size, m_file) == size;
    }

private:
    FILE* m_file;
    uint64_t m_size = 0;
};

// A little-endian f32 of bytes already taken through the bounded reader.
float LittleFloat(const uint8_t* p) {
    // The bytes are assembled in little-endian order whatever the host's; p[3] is widened first
    // because, promoted to int, a byte of 0x80 or more shifted by 24 would overflow.
    const uint32_t u = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

void ReadVector(plat::ByteReader& r, Vector3& v) {
    v.x = r.F32();
    v.y = r.F32();
    v.z = r.F32();
}

} // namespace

std::unique_ptr<CZPH_TerrainSource> OpenTerrainSource(const char* path) {
    FILE* file = plat::OpenFile(path, "rb");
    if (!file) return nullptr;
    return std::make_unique<FileSource>(file);
}

CZPH_TerrainFile::~CZPH_TerrainFile() { Close(); }

uint64_t CZPH_TerrainFile::BlocksSize(uint32_t tilesPerSide) {
    // Example: 24 tiles a side gives 2 chunks a side, 4 blocks, 1672704 bytes.
    const uint64_t chunks = tilesPerSide / kTilesPerChunk;
    return chunks * chunks * kChunkBlockSize;
}

plat::HRESULT CZPH_TerrainFile::Open(const char* path) {
    std::unique_ptr<CZPH_TerrainSource> source = OpenTerrainSource(path);
    if (!source) return Fail("ERROR::Terrain file does not open\n");
    return Open(std::move(source));
}

plat::HRESULT CZPH_TerrainFile::Open(std::unique_ptr<CZPH_TerrainSource> source) {
    Close();
    m_source = std::move(source);
    uint8_t header[kHeaderSize];
    if (!m_source->ReadAt(0, header, sizeof header)) return Fail("ERROR::Terrain file has no header\n");
    plat::ByteReader r(header, sizeof header);
    r.U32();
    m_version = r.U32();
    m_reserved = r.U32();
    const uint32_t side = r.U32();
    // Sides 12, 24, ... up to 65532 pass; 0, 13 and 65544 fail.
    if (side == 0 || side % kTilesPerChunk != 0 || side > kMaxTilesPerSide) {
        char line[96];
        snprintf(line, sizeof line, "ERROR::Terrain size %u is not a multiple of 12\n", side);
        return Fail(line);
    }
    const size_t recordSize = Layered() ? kLayeredTileRecordSize : kSingleTileRecordSize;
    const uint64_t tileCount = uint64_t{side} * side;
    // Example: a single-texture file of side 12 has its records at 16 + 418176 = 418192, taking
    // 144 x 20 = 2880 bytes.
    const uint64_t recordsAt = kHeaderSize + BlocksSize(side);
    const uint64_t fileSize = m_source->Size();
    if (fileSize < recordsAt || fileSize - recordsAt < tileCount * recordSize)
        return Fail("ERROR::Terrain file is too short for its vertex blocks and tile records\n");

    std::vector<uint8_t> records(tileCount * recordSize);
    if (!m_source->ReadAt(recordsAt, records.data(), records.size()))
        return Fail("ERROR::Terrain tile records do not read\n");
    m_tilesPerSide = side;
    m_tiles.resize(tileCount);
    plat::ByteReader tiles(records.data(), records.size());
    for (CZPH_TerrainTileRecord& tile : m_tiles) {
        // Both layouts take 20 bytes before the skip: layered 4 order bytes, 4 of flags and 12 of
        // extents; single 2 + 2 + 4 + 12.
        if (Layered()) {
            tiles.Bytes(tile.layerOrder, sizeof tile.layerOrder);
        } else {
            tile.orientation = tiles.U16();
            tile.textureIndex = tiles.U16();
        }
        tile.flags = tiles.U32();
        ReadVector(tiles, tile.halfExtents);
        if (Layered()) tiles.Skip(kLayeredTileRecordSize - kSingleTileRecordSize);
    }

    // The trailer is optional: it is read as far as the file holds it.
    const uint64_t trailerAt = recordsAt + records.size();
    const size_t trailerMost = Layered() ? 4 + kLayerSlots * (kNameSize + 4) : kNameSize + 4;
    // The earlier size check keeps trailerAt at or below fileSize, so this cannot wrap; at most
    // 1044 bytes (layered) or 260 (single). A file ending right after its records gives an empty
    // trailer and the trailer defaults.
    std::vector<uint8_t> trailer(static_cast<size_t>(std::min<uint64_t>(fileSize - trailerAt, trailerMost)));
    if (!m_source->ReadAt(trailerAt, trailer.data(), trailer.size()))
        return Fail("ERROR::Terrain trailer does not read\n");
    if (Layered())
        ReadLayeredTrailer(trailer.data(), trailer.size());
    else
        ReadSingleTrailer(trailer.data(), trailer.size());
    return plat::S_OK;
}

void CZPH_TerrainFile::ReadSingleTrailer(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    const std::string name = r.FixedString(kNameSize);
    // A name cut short sets nothing, so HasDetail stays false.
    if (!r.Ok()) return;
    m_hasDetail = true;
    m_detailName = name;
    const float scale = r.F32();
    if (r.Ok()) m_detailScale = scale;
}

void CZPH_TerrainFile::ReadLayeredTrailer(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    // The full count is kept even above four, though only four records are read.
    m_layerCount = r.U32();
    if (!r.Ok()) return;
    if (m_layerCount > kLayerSlots) {
        char line[96];
        snprintf(line, sizeof line, "WARNING::Terrain has %u layers, the first 4 are read\n", m_layerCount);
        m_warning = line;
    }
    // A record cut off by the end of the file ends the table.
    for (uint32_t i = 0; i < std::min(m_layerCount, kLayerSlots); ++i) {
        CZPH_TerrainLayerRecord layer;
        layer.name = r.FixedString(kNameSize);
        layer.scale = r.F32();
        if (!r.Ok()) return;
        m_layers.push_back(std::move(layer));
    }
}

plat::HRESULT CZPH_TerrainFile::ReadChunkVertices(uint32_t chunk, CZPH_TerrainRenderVertex* out) {
    const uint32_t chunks = ChunksPerSide();
    if (!m_source || chunk >= chunks * chunks) return plat::E_FAIL;
    // The block buffer is kept: a fresh one of this size would be mapped and faulted in for every chunk.
    m_block.resize(kChunkBlockSize);
    // Block n starts at 16 + n x 418176; nothing in out is written before this read succeeds.
    if (!m_source->ReadAt(kHeaderSize + uint64_t{chunk} * kChunkBlockSize, m_block.data(), m_block.size()))
        return plat::E_FAIL;
    plat::ByteReader r(m_block.data(), m_block.size());
    // 17424 vertices of 24 bytes fill the block exactly, so out must have room for 17424 vertices.
    for (uint32_t k = 0; k < kChunkVertices; ++k) {
        // One bounded read a vertex, then its six floats from the local copy.
        uint8_t raw[kVertexSize];
        r.Bytes(raw, sizeof raw);
        out[k].position = Vector3(LittleFloat(raw), LittleFloat(raw + 4), LittleFloat(raw + 8));
        out[k].normal = Vector3(LittleFloat(raw + 12), LittleFloat(raw + 16), LittleFloat(raw + 20));
    }
    return plat::S_OK;
}

void CZPH_TerrainFile::Close() {
    m_source.reset();
    // The error is cleared too; Fail stores its message after calling Close so the message
    // survives.
    m_error.clear();
    m_warning.clear();
    m_version = 0;
    m_reserved = 0;
    m_tilesPerSide = 0;
    m_tiles.clear();
    m_hasDetail = false;
    m_detailName.clear();
    m_detailScale = 1.0f;
    m_layerCount = 0;
    m_layers.clear();
}

plat::HRESULT CZPH_TerrainFile::Fail(std::string error) {
    Close();
    m_error = std::move(error);
    return plat::E_FAIL;
}
