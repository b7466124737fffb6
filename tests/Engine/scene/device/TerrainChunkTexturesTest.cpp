/*
 * Checks the per-chunk terrain textures against files made by the data generator. A layer file
 * gives each chunk four A4R4G4B4 textures, 256 texels wide, with white colour and one weight in
 * the alpha nibble. A shadow file gives each chunk one A1R5G5B5 texture whose 512 x 512 texels are
 * copied as they are. Each test calls Use to start the renderer and size the grid, writes a file,
 * and reads it with ReadLayerFile or ReadShadowFile. It then loads chunks by column and row and
 * reads texels back through ChunkAt.
 */
#include "Engine/scene/TerrainChunkTextures.h"
#include "renderer/TextureManager.h"
#include "tests/renderer/device/TextureFixture.h"
#include "tools/datagen/TerrainTextureWriters.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Packs four nibbles so that each layer gets its own weight: the chunk, x, y and (3x + y), each
// kept to 4 bits. For chunk 3 at (37, 100) this is 3 | 5 << 4 | 4 << 8 | 3 << 12 = 0x3453.
uint16_t LayerTexel(uint32_t chunk, uint32_t x, uint32_t y) {
    return static_cast<uint16_t>((chunk & 0xF) | (x & 0xF) << 4 | (y & 0xF) << 8 | ((x * 3 + y) & 0xF) << 12);
}

// Gives a different value for every chunk and texel of a 2 x 2 file. Chunk 2 at (511, 511) gives
// 0x4000 + 3577 + 511 = 20472, which still fits in 16 bits.
uint16_t ShadowTexel(uint32_t chunk, uint32_t x, uint32_t y) { return static_cast<uint16_t>(chunk * 0x2000 + x * 7 + y); }

class ChunkTextures : public TextureTest {
protected:
    // Start runs first because textures.Reset is handed m_renderer.get().
    void Use(uint32_t tilesPerSide) {
        Start();
        grid.Reset(tilesPerSide);
        textures.Reset(m_renderer.get());
    }
    // The chunk textures are given back before the base fixture's own teardown runs.
    void TearDown() override {
        textures.Unload();
        TextureTest::TearDown();
    }
    // blocks goes to the writer unchanged. The short-file test passes 3 for a 2 x 2 file, and then
    // only chunk 3 fails to load.
    void WriteLayers(uint32_t chunksPerSide, int64_t blocks = -1) {
        datagen::TerrainBlockHeader header;
        header.chunksPerSide = chunksPerSide;
        header.blocks = blocks;
        m_data.Write("land.tla", datagen::LayerAlphaBytes(header, LayerTexel));
    }
    // magic goes into the header unchanged, so a test can write a shadow file whose header the
    // reader refuses.
    void WriteShadows(uint32_t chunksPerSide, uint32_t magic = 0) {
        datagen::TerrainBlockHeader header;
        header.magic = magic;
        header.chunksPerSide = chunksPerSide;
        m_data.Write("land.sha", datagen::ShadowBytes(header, ShadowTexel));
    }
    // Reads one 16-bit texel from level 0, stepping rows by the locked Pitch rather than by the
    // width, since rows may be padded.
    static uint16_t Texel16(CZPH_Texture* texture, uint32_t x, uint32_t y) {
        plat::D3DLOCKED_RECT locked;
        EXPECT_EQ(texture->Texture2D()->LockRect(0, &locked, nullptr, 0), plat::S_OK);
        uint16_t v = 0;
        std::memcpy(&v, static_cast<const uint8_t*>(locked.pBits) + y * static_cast<uint32_t>(locked.Pitch) + 2 * x, 2);
        texture->Texture2D()->UnlockRect(0);
        return v;
    }

    CZPH_TerrainGrid grid;
    CZPH_TerrainChunkTextures textures{grid};
};

TEST_F(ChunkTextures, LayerTexturesAreWhiteWithTheChunksWeights) {
    Use(24);
    WriteLayers(2);
    // The file is written as land.tla and opened through an upper-case Windows path, so the read
    // must match names without regard to case.
    ASSERT_EQ(textures.ReadLayerFile(m_data.Win("LAND.TLA").c_str()), plat::S_OK) << textures.LayerError();
    // Column 1, row 1 of a 2 x 2 file is chunk index 1 * 2 + 1 = 3.
    ASSERT_EQ(textures.LoadChunkLayers(1, 1), plat::S_OK);
    const CZPH_TerrainChunkTextures::Chunk& chunk = textures.ChunkAt(3);
    for (uint32_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        CZPH_Texture* layer = chunk.layers[k];
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->format, static_cast<uint32_t>(plat::D3DFMT_A4R4G4B4));
        EXPECT_EQ(layer->width, 256);
        // Layer k expects nibble k of LayerTexel moved into alpha over white. At chunk 3, texel
        // (37, 100), layer 1 expects 5 << 12 | 0x0FFF = 0x5FFF.
        for (uint32_t y : {0u, 100u, 255u})
            for (uint32_t x : {0u, 37u, 255u})
                EXPECT_EQ(Texel16(layer, x, y), (LayerTexel(3, x, y) >> (4 * k) & 0xF) << 12 | 0x0FFF);
    }
    // Only the chunk that was asked for gets textures.
    EXPECT_EQ(textures.ChunkAt(0).layers[0], nullptr);
    // Loaded again while its entries are in use, nothing changes.
    EXPECT_EQ(textures.LoadChunkLayers(1, 1), plat::S_OK);
    // The pointer comparison shows that the second load kept the chunk's textures instead of
    // taking new ones.
    EXPECT_EQ(textures.ChunkAt(3).layers[2], chunk.layers[2]);
    // Column 2 lies past the two chunks on a side, so the load fails.
    EXPECT_EQ(textures.LoadChunkLayers(2, 0), plat::E_FAIL);
}

TEST_F(ChunkTextures, ShadowTexturesCopyTheChunksBlock) {
    Use(24);
    WriteShadows(2);
    ASSERT_EQ(textures.ReadShadowFile(m_data.Unix("land.sha").c_str()), plat::S_OK) << textures.ShadowError();
    // Column 0, row 1 is chunk 1 * 2 + 0 = 2.
    ASSERT_EQ(textures.LoadChunkShadow(0, 1), plat::S_OK);
    CZPH_Texture* shadow = textures.ChunkAt(2).shadow;
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->format, static_cast<uint32_t>(plat::D3DFMT_A1R5G5B5));
    for (uint32_t y : {0u, 1u, 300u, 511u})
        for (uint32_t x : {0u, 5u, 511u}) EXPECT_EQ(Texel16(shadow, x, y), ShadowTexel(2, x, y)) << x << "," << y;
}

TEST_F(ChunkTextures, RefusedOrMissingFilesLeaveChunksWithoutTextures) {
    Use(24);
    // The header carries a magic value the reader refuses, so the read fails and no shadow file
    // stays open.
    WriteShadows(2, 0x414C545A);
    EXPECT_EQ(textures.ReadShadowFile(m_data.Unix("land.sha").c_str()), plat::E_FAIL);
    EXPECT_FALSE(textures.ShadowFileOpen());
    EXPECT_EQ(textures.LoadChunkShadow(0, 0), plat::E_FAIL);
    // A missing file fails too, and layer loads keep failing.
    EXPECT_EQ(textures.ReadLayerFile(m_data.Unix("none.tla").c_str()), plat::E_FAIL);
    EXPECT_EQ(textures.LoadChunkLayers(0, 0), plat::E_FAIL);
    // A block cut short: the chunk keeps no half-filled textures, the others load.
    WriteLayers(2, 3);
    // A read after the failed ones still succeeds.
    ASSERT_EQ(textures.ReadLayerFile(m_data.Unix("land.tla").c_str()), plat::S_OK);
    EXPECT_EQ(textures.LoadChunkLayers(1, 1), plat::E_FAIL);
    EXPECT_EQ(textures.ChunkAt(3).layers[0], nullptr);
    // Chunk 2 comes before the short block, so all four of its layers load.
    EXPECT_EQ(textures.LoadChunkLayers(0, 1), plat::S_OK);
    EXPECT_NE(textures.ChunkAt(2).layers[3], nullptr);
}

TEST_F(ChunkTextures, AWalkOverTwentyFiveChunksKeepsTexturesAroundTheCamera) {
    Use(60);
    WriteLayers(5);
    ASSERT_EQ(textures.ReadLayerFile(m_data.Unix("land.tla").c_str()), plat::S_OK);
    // Row by row over the 5 x 5 chunks: the 17th chunk visited is served once the first has left the reach.
    for (int32_t row = 0; row < 5; ++row)
        for (int32_t column = 0; column < 5; ++column) {
            SCOPED_TRACE(testing::Message() << column << "," << row);
            // Puts the camera at chunk centres on a 120000-unit square, 24000 units to a chunk. z
            // falls as the row rises, so column 0, row 0 puts the camera at (-48000, 0, 48000).
            const Vector3 camera(-60000.0f + (column + 0.5f) * 24000.0f, 0.0f, -60000.0f + (5 - row - 0.5f) * 24000.0f);
            textures.Refresh(camera, false, true);
            uint32_t held = 0;
            for (uint32_t chunk = 0; chunk < 25; ++chunk) held += textures.ChunkAt(chunk).layers[0] != nullptr;
            // However the camera moves, at most nine chunks hold layer 0 at once.
            EXPECT_LE(held, 9u);
            const CZPH_Texture* here = textures.ChunkAt(static_cast<uint32_t>(row * 5 + column)).layers[0];
            ASSERT_NE(here, nullptr);
            // Texel (0, 0) of layer 0 carries chunk & 0xF in its alpha. Index 16 therefore expects
            // 0x0FFF and index 17 expects 0x1FFF.
            EXPECT_EQ(Texel16(const_cast<CZPH_Texture*>(here), 0, 0), 0x0FFF | (row * 5 + column) % 16 << 12);
        }
}

} // namespace
