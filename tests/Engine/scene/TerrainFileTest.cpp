/*
 * Checks the terrain file reader against files written by datagen: a single-texture layout
 * (version 100 or 0), a layered layout (version 101), per-chunk vertex reads, optional trailers
 * after the tile records, and refusals of bad sides and short files. Files reach Open by path in a
 * temp folder or as MemoryTerrain bytes. After a failed Open the tests expect an empty object: not
 * open, no tiles, side 0, and every chunk read failing, even when an earlier file had opened.
 */
#include "Engine/scene/TerrainFile.h"
#include "tests/Engine/scene/TerrainDoubles.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/TerrainFileWriter.h"

#include <gtest/gtest.h>

namespace {

// The header plus one chunk's vertex block: the smallest 12-tile file before its tile records.
constexpr uint64_t kOneChunk = CZPH_TerrainFile::kHeaderSize + CZPH_TerrainFile::kChunkBlockSize;

// A plane y = 0.25x - 0.5z + 300, whose normal is (-0.25, 1, 0.5) before normalising. At the
// origin it is 300.
float Hills(float x, float z) { return 0.25f * x - 0.5f * z + 300.0f; }

// The default 12 tiles per side make one chunk. The first and last tiles get distinct values, so
// misplaced fields show, and 60000 needs the full 16 bits of the texture index.
datagen::TerrainFileDesc Single() {
    datagen::TerrainFileDesc desc;
    desc.firstWord = 7;
    desc.reserved = 0xABCD;
    desc.height = Hills;
    desc.tiles.resize(144);
    desc.tiles[0] = {1, 3, {0xFF, 0xFF, 0xFF, 0xFF}, 0x101, {1000.0f, 900.0f, 1100.0f}};
    desc.tiles[143] = {0x181, 60000, {0xFF, 0xFF, 0xFF, 0xFF}, 2, {1200.0f, 7680.0f, 1200.0f}};
    desc.detailName = "Terrain\\detail.dds";
    desc.detailScale = 2.5f;
    return desc;
}

// Tile 5 fills two layer slots and leaves 0xFF in the rest, while tile 6 fills all four.
datagen::TerrainFileDesc Layered() {
    datagen::TerrainFileDesc desc;
    desc.version = 101;
    desc.tiles.resize(144);
    desc.tiles[5].layerOrder = {2, 0, 0xFF, 0xFF};
    desc.tiles[6].layerOrder = {3, 2, 1, 0};
    desc.layers = {{"grass.dds", 4.0f}, {"rock.dds", 8.0f}, {"sand.dds", 2.0f}, {"snow.dds", 1.5f}};
    return desc;
}

plat::HRESULT OpenBytes(CZPH_TerrainFile& file, std::vector<uint8_t> bytes) {
    return file.Open(std::make_unique<MemoryTerrain>(std::move(bytes)));
}

} // namespace

TEST(TerrainFile, SingleTextureLayoutRoundTrips) {
    TempFolder folder;
    folder.Write("land.trn", datagen::TerrainFileBytes(Single()));
    CZPH_TerrainFile file;
    // A lower-case file opened by an upper-case Windows-style path must still be found.
    ASSERT_EQ(file.Open(folder.Win("LAND.TRN").c_str()), plat::S_OK) << file.Error();
    EXPECT_FALSE(file.Layered());
    EXPECT_EQ(file.ReservedWord(), 0xABCDu);
    EXPECT_EQ(file.TilesPerSide(), 12u);
    // Chunks are 12 tiles on a side, so 12 tiles make one chunk.
    EXPECT_EQ(file.ChunksPerSide(), 1u);
    ASSERT_EQ(file.Tiles().size(), 144u);
    const CZPH_TerrainTileRecord& first = file.Tiles()[0];
    EXPECT_EQ(first.orientation, 1);
    EXPECT_EQ(first.textureIndex, 3);
    EXPECT_EQ(first.flags, 0x101u);
    EXPECT_FLOAT_EQ(first.halfExtents.x, 1000.0f);
    EXPECT_FLOAT_EQ(first.halfExtents.y, 900.0f);
    EXPECT_FLOAT_EQ(first.halfExtents.z, 1100.0f);
    // 0x181 and 60000 come back whole, so neither field is cut to a byte.
    EXPECT_EQ(file.Tiles()[143].orientation, 0x181);
    EXPECT_EQ(file.Tiles()[143].textureIndex, 60000);
    EXPECT_EQ(file.Tiles()[143].flags, 2u);
    EXPECT_TRUE(file.HasDetail());
    EXPECT_EQ(file.DetailName(), "Terrain\\detail.dds");
    EXPECT_FLOAT_EQ(file.DetailScale(), 2.5f);
    EXPECT_TRUE(file.Layers().empty());
    // A file with its whole trailer gives no warning.
    EXPECT_EQ(file.Warning(), "");
}

TEST(TerrainFile, ChunkVerticesStandOnTheGrid) {
    datagen::TerrainFileDesc desc = Single();
    desc.tilesPerSide = 24;
    desc.tiles.clear();
    CZPH_TerrainFile file;
    ASSERT_EQ(OpenBytes(file, datagen::TerrainFileBytes(desc)), plat::S_OK) << file.Error();
    std::vector<CZPH_TerrainRenderVertex> vertices(CZPH_TerrainFile::kChunkVertices);
    // u1 is set before the read and checked after it, since ReadChunkVertices must leave u1 as it
    // was.
    vertices[7].u1 = 0.5f;
    // Chunk 3 is row 1, column 1: its first tile is tile row 12, column 12. The terrain spans -24000..24000.
    ASSERT_EQ(file.ReadChunkVertices(3, vertices.data()), plat::S_OK);
    EXPECT_EQ(vertices[7].u1, 0.5f);
    const CZPH_TerrainRenderVertex& corner = vertices[0];
    // Chunk 3's corner is at the terrain's centre, where Hills gives 300.
    EXPECT_FLOAT_EQ(corner.position.x, 0.0f);
    EXPECT_FLOAT_EQ(corner.position.z, 0.0f);
    EXPECT_FLOAT_EQ(corner.position.y, 300.0f);
    // Tile 13 of the chunk (row 1, column 1), vertex row 2, column 5.
    const CZPH_TerrainRenderVertex& inner = vertices[13 * 121 + 2 * 11 + 5];
    EXPECT_FLOAT_EQ(inner.position.x, 2000.0f + 1000.0f);
    EXPECT_FLOAT_EQ(inner.position.z, -2000.0f - 400.0f);
    EXPECT_FLOAT_EQ(inner.position.y, Hills(3000.0f, -2400.0f));
    // The plane's normal (-0.25, 1, 0.5) normalised.
    EXPECT_NEAR(inner.normal.x, -0.25f / 1.1456439f, 1e-5f);
    EXPECT_NEAR(inner.normal.y, 1.0f / 1.1456439f, 1e-5f);
    EXPECT_NEAR(inner.normal.z, 0.5f / 1.1456439f, 1e-5f);
    // Chunk 0 starts at the corner of smallest x and largest z.
    ASSERT_EQ(file.ReadChunkVertices(0, vertices.data()), plat::S_OK);
    EXPECT_FLOAT_EQ(vertices[0].position.x, -24000.0f);
    EXPECT_FLOAT_EQ(vertices[0].position.z, 24000.0f);
    // A failed read of chunk 4, one past a 2 x 2 terrain, leaves the buffer untouched.
    vertices[0].position.x = 5.0f;
    EXPECT_EQ(file.ReadChunkVertices(4, vertices.data()), plat::E_FAIL);
    EXPECT_EQ(vertices[0].position.x, 5.0f);
}

TEST(TerrainFile, LayeredLayoutRoundTrips) {
    CZPH_TerrainFile file;
    ASSERT_EQ(OpenBytes(file, datagen::TerrainFileBytes(Layered())), plat::S_OK) << file.Error();
    EXPECT_TRUE(file.Layered());
    const uint8_t two[4] = {2, 0, 0xFF, 0xFF};
    const uint8_t four[4] = {3, 2, 1, 0};
    EXPECT_EQ(0, memcmp(file.Tiles()[5].layerOrder, two, 4));
    EXPECT_EQ(0, memcmp(file.Tiles()[6].layerOrder, four, 4));
    EXPECT_EQ(file.Tiles()[6].textureIndex, 0);
    EXPECT_EQ(file.LayerCount(), 4u);
    ASSERT_EQ(file.Layers().size(), 4u);
    EXPECT_EQ(file.Layers()[1].name, "rock.dds");
    EXPECT_FLOAT_EQ(file.Layers()[3].scale, 1.5f);
    // The layered layout carries no detail texture.
    EXPECT_FALSE(file.HasDetail());
}

// A layerCount of -1 lets the writer write the true count, while 9 writes a count larger than the
// records that follow.
struct TrailerCase {
    const char* what;
    uint32_t version;
    datagen::TerrainTrailer trailer;
    size_t layersWritten;
    int64_t layerCount;
    size_t cut;                     // bytes taken off the end
    bool detail;
    float detailScale;
    size_t layersRead;
    bool warned;
};

// In the single layout the trailer is a detail name, then a scale: a missing scale reads as 1.0,
// and a cut name gives no detail. Version 0 reads as single. In the layered layout only whole
// records are read. Six records keep four, with a warning, as does a count larger than the
// records; a cut last record drops it silently.
TEST(TerrainFile, TrailersAreReadAsFarAsTheFileHoldsThem) {
    using datagen::TerrainTrailer;
    const TrailerCase cases[] = {
        {"single, whole", 100, TerrainTrailer::kWhole, 0, -1, 0, true, 2.5f, 0, false},
        {"single, version 0", 0, TerrainTrailer::kWhole, 0, -1, 0, true, 2.5f, 0, false},
        {"single, no scale", 100, TerrainTrailer::kNoScale, 0, -1, 0, true, 1.0f, 0, false},
        {"single, scale cut", 100, TerrainTrailer::kWhole, 0, -1, 1, true, 1.0f, 0, false},
        {"single, name cut", 100, TerrainTrailer::kNoScale, 0, -1, 1, false, 1.0f, 0, false},
        {"single, none", 100, TerrainTrailer::kNone, 0, -1, 0, false, 1.0f, 0, false},
        {"layered, none", 101, TerrainTrailer::kNone, 0, -1, 0, false, 1.0f, 0, false},
        {"layered, count cut", 101, TerrainTrailer::kWhole, 0, -1, 1, false, 1.0f, 0, false},
        {"layered, two", 101, TerrainTrailer::kWhole, 2, -1, 0, false, 1.0f, 2, false},
        {"layered, last record cut", 101, TerrainTrailer::kWhole, 3, -1, 1, false, 1.0f, 2, false},
        {"layered, six of six", 101, TerrainTrailer::kWhole, 6, -1, 0, false, 1.0f, 4, true},
        {"layered, count 9 over 2", 101, TerrainTrailer::kWhole, 2, 9, 0, false, 1.0f, 2, true},
    };
    for (const TrailerCase& c : cases) {
        SCOPED_TRACE(c.what);
        datagen::TerrainFileDesc desc = Single();
        desc.version = c.version;
        desc.trailer = c.trailer;
        desc.layerCount = c.layerCount;
        for (size_t i = 0; i < c.layersWritten; ++i) desc.layers.push_back({"layer" + std::to_string(i), 1.0f + i});
        std::vector<uint8_t> bytes = datagen::TerrainFileBytes(desc);
        bytes.resize(bytes.size() - c.cut);
        CZPH_TerrainFile file;
        // Every trailer case opens, since a short trailer only reduces what is read.
        ASSERT_EQ(OpenBytes(file, bytes), plat::S_OK) << file.Error();
        EXPECT_EQ(file.HasDetail(), c.detail);
        EXPECT_EQ(file.DetailName(), c.detail ? "Terrain\\detail.dds" : "");
        EXPECT_FLOAT_EQ(file.DetailScale(), c.detailScale);
        ASSERT_EQ(file.Layers().size(), c.layersRead);
        for (size_t i = 0; i < c.layersRead; ++i) EXPECT_EQ(file.Layers()[i].name, "layer" + std::to_string(i));
        EXPECT_EQ(!file.Warning().empty(), c.warned) << file.Warning();
        // The tile records come before the trailer and are never affected by it.
        EXPECT_EQ(file.Tiles().size(), 144u);
    }
}

// A keep of 1 stands for an empty file, and 16 for a header alone with its side patched in.
struct RefusedCase {
    const char* what;
    uint32_t tilesPerSide;
    uint32_t version;
    uint64_t keep;                  // bytes kept of the file; 0 keeps it whole
    const char* error;
};

TEST(TerrainFile, RefusesBadSidesAndShortFiles) {
    const char* const kSide = "is not a multiple of 12";
    const char* const kShort = "too short for its vertex blocks and tile records";
    // 65544 is 12 x 5462, a multiple of 12, yet it is refused with the same message as a bad side.
    // Records are 20 bytes in the single layout and 24 in the layered one, so 144 single records
    // are too short when read as layered.
    const RefusedCase cases[] = {
        {"empty", 12, 100, 1, "no header"},
        {"header cut", 12, 100, 15, "no header"},
        {"side 0", 0, 100, 16, kSide},
        {"side 11", 11, 100, 0, kSide},
        {"side 13", 13, 100, 0, kSide},
        {"side 18", 18, 101, 0, kSide},
        {"side past the limit", 65544, 100, 16, kSide},
        {"header only", 12, 100, 16, kShort},
        {"vertex block cut", 12, 100, kOneChunk - 1, kShort},
        {"no tile records", 12, 100, kOneChunk, kShort},
        {"single records cut", 12, 100, kOneChunk + 144 * 20 - 1, kShort},
        {"layered records cut", 12, 101, kOneChunk + 144 * 24 - 1, kShort},
        {"single records read as layered", 12, 101, kOneChunk + 144 * 20, kShort},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        datagen::TerrainFileDesc desc;
        desc.tilesPerSide = c.tilesPerSide;
        desc.version = c.version;
        // A side past the limit is given by its header alone.
        if (c.keep == 16) desc.tilesPerSide = 0;
        std::vector<uint8_t> bytes = datagen::TerrainFileBytes(desc);
        // Bytes 12 to 14 take the low three bytes of the wanted side, little-endian: 65544 gives
        // 0x08, 0x00, 0x01.
        if (c.keep == 16) bytes[12] = c.tilesPerSide & 0xFF, bytes[13] = c.tilesPerSide >> 8 & 0xFF,
                          bytes[14] = c.tilesPerSide >> 16 & 0xFF;
        // The value 1 clears the file completely. Any other nonzero value cuts it to that many
        // bytes.
        if (c.keep == 1) bytes.clear();
        else if (c.keep) bytes.resize(c.keep);
        CZPH_TerrainFile file;
        EXPECT_EQ(OpenBytes(file, bytes), plat::E_FAIL);
        EXPECT_NE(file.Error().find(c.error), std::string::npos) << file.Error();
        EXPECT_FALSE(file.IsOpen());
        EXPECT_TRUE(file.Tiles().empty());
        EXPECT_EQ(file.TilesPerSide(), 0u);
        std::vector<CZPH_TerrainRenderVertex> vertices(CZPH_TerrainFile::kChunkVertices);
        EXPECT_EQ(file.ReadChunkVertices(0, vertices.data()), plat::E_FAIL);
    }
}

TEST(TerrainFile, AMissingFileDoesNotOpenAndAFailedOpenDropsTheOldFile) {
    TempFolder folder;
    folder.Write("land.trn", datagen::TerrainFileBytes(Single()));
    CZPH_TerrainFile file;
    ASSERT_EQ(file.Open(folder.Unix("land.trn").c_str()), plat::S_OK);
    // A failed Open on an open object drops the earlier file's tiles and detail, and sets an
    // error.
    EXPECT_EQ(file.Open(folder.Unix("none.trn").c_str()), plat::E_FAIL);
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.Tiles().empty());
    EXPECT_FALSE(file.HasDetail());
    EXPECT_NE(file.Error(), "");
}
