/*
 * Checks the reader for per-chunk terrain texture blocks against files that datagen builds from
 * texel functions, which lets every read texel be compared with the function that made it. Files
 * reach Open either from a temp folder by path or as bytes wrapped in MemoryTerrain. A table of
 * headers shows which magic, version, chunk count and word combinations open, and which chunks can
 * then be read. The static UnpackLayer and CopyShadowRows are tested directly on the first block,
 * taken at kHeaderSize past the file's start and written into rows at several pitches.
 */
#include "Engine/scene/TerrainBlockFile.h"
#include "tests/Engine/scene/TerrainDoubles.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/TerrainTextureWriters.h"

#include <gtest/gtest.h>

namespace {

using Block = CZPH_TerrainBlockFile;

// Four nibbles, one per layer weight: chunk, x, y, then (x + y), with layer n in bits 4n to 4n+3.
// For chunk 2, x 17, y 255 this gives 2 | 1 << 4 | 15 << 8 | (272 & 15 = 0) << 12 = 0x0F12.
uint16_t LayerTexel(uint32_t chunk, uint32_t x, uint32_t y) {
    return static_cast<uint16_t>((chunk & 0xF) | (x & 0xF) << 4 | (y & 0xF) << 8 | ((x + y) & 0xF) << 12);
}

// The chunk times 0x1000 plus x ^ y, so a block read back shows which chunk it came from. Texel 3
// of row 0 in chunk 1 is 0x1003.
uint16_t ShadowTexel(uint32_t chunk, uint32_t x, uint32_t y) {
    return static_cast<uint16_t>(chunk * 0x1000 + (x ^ y));
}

// blocks defaults to -1, the value the header table uses for files that are not cut short.
std::vector<uint8_t> Shadows(uint32_t chunksPerSide, uint32_t word, int64_t blocks = -1) {
    datagen::TerrainBlockHeader header;
    header.chunksPerSide = chunksPerSide;
    header.word = word;
    header.blocks = blocks;
    return datagen::ShadowBytes(header, ShadowTexel);
}

// The file takes ownership of the in-memory bytes, so header cases need no files on disk.
plat::HRESULT OpenBytes(Block& file, std::vector<uint8_t> bytes, const Block::Format& format, uint32_t chunks) {
    return file.Open(std::make_unique<MemoryTerrain>(std::move(bytes)), format, chunks);
}

// Texels are 16-bit little-endian, so texel t sits in bytes 2t and 2t + 1.
uint16_t At(const std::vector<uint8_t>& block, size_t texel) { return block[2 * texel] | block[2 * texel + 1] << 8; }

} // namespace

TEST(TerrainBlockFile, LayerFileRoundTrips) {
    TempFolder folder;
    datagen::TerrainBlockHeader header;
    header.chunksPerSide = 2;
    folder.Write("land.tla", datagen::LayerAlphaBytes(header, LayerTexel));
    Block file;
    // The file is written in lower case but opened by an upper-case Windows-style path, and Open
    // must still find it.
    ASSERT_EQ(file.Open(folder.Win("LAND.TLA").c_str(), Block::kLayers, 2), plat::S_OK) << file.Error();
    std::vector<uint8_t> block(Block::kLayers.blockSize);
    // With 2 chunks per side the terrain has chunks 0 to 3.
    for (uint32_t chunk = 0; chunk < 4; ++chunk) {
        SCOPED_TRACE(chunk);
        ASSERT_EQ(file.ReadBlock(chunk, block.data()), plat::S_OK);
        EXPECT_EQ(At(block, 0), LayerTexel(chunk, 0, 0));
        // Blocks are 256 texels wide, so index 255 * 256 + 17 is row 255, column 17.
        EXPECT_EQ(At(block, 255 * 256 + 17), LayerTexel(chunk, 17, 255));
    }
    // Chunk 4 is one past the last of a 2 x 2 terrain and is refused.
    EXPECT_EQ(file.ReadBlock(4, block.data()), plat::E_FAIL);
}

// Header initialisers run magic, version, chunks per side, word and blocks written. A magic of 0
// leaves the writer's own, which the passing cases show opens.
struct HeaderCase {
    const char* what;
    bool layers;
    datagen::TerrainBlockHeader header;
    uint32_t terrainChunks;
    plat::HRESULT result;
    std::vector<bool> readable;          // by the terrain's chunk index
};

TEST(TerrainBlockFile, HeadersNeedTheirMagicVersionAndCount) {
    // Layer files need their chunk count to match the terrain's even with word 2. Shadow files
    // with word 2 may hold fewer chunks, and the missing ones are then unreadable, or more chunks
    // than the terrain has. With blocks 3 the fourth block is missing, yet the file still opens.
    const HeaderCase cases[] = {
        {"layers", true, {0, 100, 2, 0, -1}, 2, plat::S_OK, {true, true, true, true}},
        {"layers, wrong magic with version 100", true, {0x4853545A, 100, 2, 0, -1}, 2, plat::E_FAIL, {}},
        {"layers, version 101", true, {0, 101, 2, 0, -1}, 2, plat::E_FAIL, {}},
        {"layers, version 99", true, {0, 99, 2, 0, -1}, 2, plat::E_FAIL, {}},
        {"layers, counts differ with word 2", true, {0, 100, 1, 2, -1}, 2, plat::E_FAIL, {}},
        {"layers, last block cut", true, {0, 100, 2, 0, 3}, 2, plat::S_OK, {true, true, true, false}},
        {"shadows", false, {0, 100, 2, 0, -1}, 2, plat::S_OK, {true, true, true, true}},
        {"shadows, wrong magic with version 100", false, {0x414C545A, 100, 2, 0, -1}, 2, plat::E_FAIL, {}},
        {"shadows, counts differ", false, {0, 100, 1, 0, -1}, 2, plat::E_FAIL, {}},
        {"shadows, counts differ, word 1", false, {0, 100, 3, 1, -1}, 2, plat::E_FAIL, {}},
        {"shadows, fewer with word 2", false, {0, 100, 1, 2, -1}, 2, plat::S_OK, {true, false, false, false}},
        {"shadows, more with word 2", false, {0, 100, 3, 2, -1}, 2, plat::S_OK, {true, true, true, true}},
        {"shadows, none with word 2", false, {0, 100, 0, 2, -1}, 1, plat::S_OK, {false}},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Block::Format& format = c.layers ? Block::kLayers : Block::kShadows;
        std::vector<uint8_t> bytes = c.layers ? datagen::LayerAlphaBytes(c.header, LayerTexel)
                                              : datagen::ShadowBytes(c.header, ShadowTexel);
        Block file;
        EXPECT_EQ(OpenBytes(file, bytes, format, c.terrainChunks), c.result) << file.Error();
        // IsOpen and an empty Error both hold exactly when Open succeeded.
        EXPECT_EQ(file.IsOpen(), c.result == plat::S_OK);
        EXPECT_EQ(file.Error().empty(), c.result == plat::S_OK);
        std::vector<uint8_t> block(format.blockSize);
        for (uint32_t chunk = 0; chunk < c.readable.size(); ++chunk) {
            SCOPED_TRACE(chunk);
            EXPECT_EQ(file.ReadBlock(chunk, block.data()), c.readable[chunk] ? plat::S_OK : plat::E_FAIL);
            if (c.readable[chunk] && !c.layers) {
                // Only shadow blocks are checked for content: texel 3 of row 0 must be
                // ShadowTexel(chunk, 3, 0), even when the file holds more chunks than the terrain.
                EXPECT_EQ(At(block, 3), ShadowTexel(chunk, 3, 0));
            }
        }
        // The index terrainChunks squared is one past the last chunk and fails whether or not the
        // file opened.
        EXPECT_EQ(file.ReadBlock(c.terrainChunks * c.terrainChunks, block.data()), plat::E_FAIL);
    }
}

TEST(TerrainBlockFile, ShortHeadersAndMissingFilesAreRefused) {
    Block file;
    std::vector<uint8_t> bytes = Shadows(1, 0);
    // 15 bytes is short of the header.
    bytes.resize(15);
    EXPECT_EQ(OpenBytes(file, bytes, Block::kShadows, 1), plat::E_FAIL);
    EXPECT_EQ(file.Error(), "has no header");
    TempFolder folder;
    // The same object is reused, and after a missing file no block can be read.
    EXPECT_EQ(file.Open(folder.Unix("none.sha").c_str(), Block::kShadows, 1), plat::E_FAIL);
    EXPECT_FALSE(file.IsOpen());
    std::vector<uint8_t> block(Block::kShadows.blockSize);
    EXPECT_EQ(file.ReadBlock(0, block.data()), plat::E_FAIL);
}

TEST(TerrainBlockFile, LayerTexelsAreWhiteWithTheirWeightFollowingThePitch) {
    datagen::TerrainBlockHeader header;
    const std::vector<uint8_t> bytes = datagen::LayerAlphaBytes(header, LayerTexel);
    // A default header gives one chunk, and its block starts right after the header.
    const uint8_t* block = bytes.data() + Block::kHeaderSize;
    // 512 bytes is exactly 256 two-byte texels, while 640 leaves 128 bytes of padding at the end
    // of each row.
    for (size_t pitch : {size_t{512}, size_t{640}}) {
        for (uint32_t layer = 0; layer < 4; ++layer) {
            SCOPED_TRACE(testing::Message() << "pitch " << pitch << " layer " << layer);
            // The 0xAB fill shows any byte written outside the texels.
            std::vector<uint8_t> texels(pitch * 256, 0xAB);
            Block::UnpackLayer(block, layer, texels.data(), pitch);
            for (uint32_t y : {0u, 7u, 255u})
                for (uint32_t x : {0u, 9u, 255u}) {
                    const uint16_t weight = LayerTexel(0, x, y) >> (4 * layer) & 0xF;
                    const uint16_t texel = texels[y * pitch + 2 * x] | texels[y * pitch + 2 * x + 1] << 8;
                    // The weight fills the top four bits and 0x0FFF the rest. For layer 1 at x 9,
                    // y 7, LayerTexel gives 0x0790, the weight is 9, and the texel is 0x9FFF.
                    EXPECT_EQ(texel, weight << 12 | 0x0FFF) << x << "," << y;
                }
            // The pitch's padding is left as it was.
            if (pitch > 512) {
                // Byte 512 is the first padding byte of row 0.
                EXPECT_EQ(texels[512], 0xAB);
            }
            // The last byte of the last row is the texel's high byte, weight << 4 | 0x0F, so its
            // low nibble is 0x0F for any weight.
            EXPECT_EQ(texels[255 * pitch + 512 - 1] & 0x0F, 0x0F);
        }
    }
}

TEST(TerrainBlockFile, ShadowRowsGetExactly1024BytesAtAnyPitch) {
    const std::vector<uint8_t> bytes = Shadows(1, 0);
    const uint8_t* block = bytes.data() + Block::kHeaderSize;
    for (size_t pitch : {size_t{1024}, size_t{1100}}) {
        SCOPED_TRACE(pitch);
        // The destination has 512 rows, and 0xCD marks untouched bytes.
        std::vector<uint8_t> texels(pitch * 512, 0xCD);
        Block::CopyShadowRows(block, texels.data(), pitch);
        for (uint32_t y = 0; y < 512; ++y) {
            // The source block is packed at 1024 bytes a row, so row y starts at y * 1024 whatever
            // the destination pitch.
            ASSERT_EQ(0, memcmp(texels.data() + y * pitch, block + y * 1024, 1024)) << y;
            if (pitch > 1024) {
                // The first padding byte after each copied row stays 0xCD.
                ASSERT_EQ(texels[y * pitch + 1024], 0xCD) << y;
            }
        }
    }
}
