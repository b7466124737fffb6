/*
 * Writes every sample landscape file into a temporary folder and reads each back through the
 * engine's terrain readers. The single-layer terrain and its tile-set list are opened, streamed
 * into a grid, and the grid's heights are compared with the generator's hill function. The layered
 * terrain is opened with its alpha block file, and the baked shadow file is checked texel by texel
 * against the generator's own shadow test.
 */
#include "Engine/scene/TerrainBlockFile.h"
#include "Engine/scene/TerrainChunkStreamer.h"
#include "Engine/scene/TerrainFile.h"
#include "Engine/scene/TileSetList.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/SampleLandscape.h"

#include <gtest/gtest.h>

TEST(SampleLandscape, EveryFileReadsAndTheGroundFollowsTheHills) {
    TempFolder folder;
    const auto files = datagen::SampleLandscapeFiles();
    for (const auto& [name, bytes] : files) folder.Write(name, bytes);

    CZPH_TerrainFile single;
    ASSERT_EQ(single.Open(folder.Unix("hills.trn").c_str()), plat::S_OK) << single.Error();
    EXPECT_EQ(single.TilesPerSide(), 24u);
    EXPECT_EQ(single.DetailName(), "detail.dds");
    CZPH_TileSetList list;
    const std::vector<uint8_t>& text = files.at("hills.tls");
    ASSERT_EQ(list.Parse(reinterpret_cast<const char*>(text.data()), text.size()), plat::S_OK);
    EXPECT_EQ(list.Count(), 4u);
    // Every tile's texture index must name one of the four tile-set entries.
    for (const CZPH_TerrainTileRecord& tile : single.Tiles()) EXPECT_LT(tile.textureIndex, list.Count());

    CZPH_TerrainGrid grid;
    // The grid is sized to the file's 24 tiles per side.
    grid.Reset(24);
    CZPH_TerrainChunkStreamer streamer(single, grid);
    streamer.BuildMeshes();
    streamer.StreamChunks(Vector3(0.0f, 0.0f, 0.0f));
    // Streaming around the origin is expected to load all four chunks of the sample.
    EXPECT_EQ(streamer.LoadedChunks().size(), 4u);
    for (float x : {-20000.0f, -777.0f, 0.0f, 15000.0f})
        for (float z : {-23000.0f, 100.0f, 9999.0f}) {
            int32_t tile = -1;
            // Within what a plane through 200-unit cells can miss of the curved hills.
            EXPECT_NEAR(grid.HeightAt(x, z, tile), datagen::SampleHillHeight(x, z), 25.0f) << x << "," << z;
        }

    CZPH_TerrainFile layered;
    ASSERT_EQ(layered.Open(folder.Unix("hills_layered.trn").c_str()), plat::S_OK) << layered.Error();
    EXPECT_TRUE(layered.Layered());
    EXPECT_EQ(layered.Layers().size(), 4u);
    CZPH_TerrainBlockFile alpha;
    ASSERT_EQ(alpha.Open(folder.Unix("hills_layered.TLA").c_str(), CZPH_TerrainBlockFile::kLayers,
                         layered.ChunksPerSide()),
              plat::S_OK);
    std::vector<uint8_t> block(CZPH_TerrainBlockFile::kLayers.blockSize);
    // Each of the four chunks' alpha blocks must read.
    for (uint32_t chunk = 0; chunk < 4; ++chunk) EXPECT_EQ(alpha.ReadBlock(chunk, block.data()), plat::S_OK);
}

// The baked shadows lie on the slopes turned from the western sun: each texel is its cell's verdict, and the
// sample has both lit and shadowed ground.
TEST(SampleLandscape, TheShadowFileHoldsTheHillsShadowsByChunkAndTexel) {
    TempFolder folder;
    for (const auto& [name, bytes] : datagen::SampleLandscapeFiles()) folder.Write(name, bytes);
    CZPH_TerrainBlockFile shadows;
    ASSERT_EQ(shadows.Open(folder.Unix("hills.SHA").c_str(), CZPH_TerrainBlockFile::kShadows, 2), plat::S_OK)
        << shadows.Error();
    std::vector<uint8_t> block(CZPH_TerrainBlockFile::kShadows.blockSize);
    uint32_t shadowed = 0, lit = 0;
    for (uint32_t chunk = 0; chunk < 4; ++chunk) {
        ASSERT_EQ(shadows.ReadBlock(chunk, block.data()), plat::S_OK);
        // Samples every eighth texel starting at 4, giving 64 by 64 samples per chunk.
        for (uint32_t y = 4; y < 512; y += 8)
            for (uint32_t x = 4; x < 512; x += 8) {
                // Texel (x, y) of chunk (column, row): row 0 at the chunk's largest z, texel 0 at its smallest x.
                const float worldX = -24000.0f + (chunk % 2) * 24000.0f + x * 24000.0f / 512;
                // For example, chunk 3 (column 1, row 1) at y = 4 gives 24000 - 24000 - 187.5 =
                // -187.5.
                const float worldZ = 24000.0f - (chunk / 2) * 24000.0f - y * 24000.0f / 512;
                // Each texel is two bytes, low byte first, in rows of 512 texels.
                const uint16_t texel = static_cast<uint16_t>(block[(y * 512 + x) * 2] | block[(y * 512 + x) * 2 + 1] << 8);
                const bool dark = datagen::SampleHillShadowed(worldX, worldZ);
                ASSERT_EQ(texel, dark ? 0xBDEF : 0xFFFF) << chunk << " " << x << "," << y;
                (dark ? shadowed : lit) += 1;
            }
    }
    // Over 16384 samples, more than 1638 must be shadowed and more than 8192 lit.
    EXPECT_GT(shadowed, 4u * 64 * 64 / 10);
    EXPECT_GT(lit, 4u * 64 * 64 / 2);
}
