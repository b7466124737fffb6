#include "tests/Engine/scene/device/LandscapeFrameFixture.h"

namespace {

constexpr uint32_t kGreen = 0xFF00C000;

// A shadow file of the flat terrain's four chunks: white, with the corner of chunk 0 nearest the centre
// (world x -3000 to 0, z 0 to 3000) black.
std::vector<uint8_t> CornerShadow() {
    datagen::TerrainBlockHeader header;
    header.chunksPerSide = 2;
    return datagen::ShadowBytes(header, [](uint32_t chunk, uint32_t x, uint32_t y) -> uint16_t {
        return chunk == 0 && x >= 448 && y >= 448 ? 0x8000 : 0xFFFF;
    });
}

bool Near(const std::array<int, 3>& rgb, int r, int g, int b, int tolerance = 12) {
    return std::abs(rgb[0] - r) <= tolerance && std::abs(rgb[1] - g) <= tolerance && std::abs(rgb[2] - b) <= tolerance;
}

} // namespace

TEST_F(LandscapeFrame, TheGroundShowsItsShadowTexelsAndFadesOutBeforeTheViewDistance) {
    WriteFlatTerrain(kGreen);
    m_data.Write("flat.SHA", CornerShadow());
    ASSERT_EQ(LoadFlat(), plat::S_OK);
    ASSERT_FALSE(scene.ShadowsOff());
    const std::vector<uint8_t> pixels = DrawFrame();
    ASSERT_EQ(pixels.size(), size_t{160} * 120 * 4);
    EXPECT_EQ(scene.VisibleTiles().size(), 21u * 21u) << "the tiles within the view range and 2000 of the camera";
    EXPECT_EQ(scene.QueuedTiles(), 21u * 21u);

    struct Case { const char* what; float x, z; int g; };
    const Case cases[] = {
        {"the black shadow texels", -1500.0f, 1500.0f, 0},
        {"white shadow texels beside them", 1500.0f, 1500.0f, 0xC0},
        {"under the camera, the other side", -1500.0f, -1500.0f, 0xC0},
        // A tile 6900 units out or more fades: at the camera-space depth 10000 the ramp is half way, view
        // distance 11000 less 1000.
        {"a far tile, half faded", -9000.0f, 1000.0f, 0x60},
        {"another far tile", 9000.0f, -5000.0f, 0x60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto rgb = At(pixels, c.x, c.z);
        EXPECT_TRUE(Near(rgb, 0, c.g, 0)) << rgb[0] << " " << rgb[1] << " " << rgb[2];
    }
}

// The sample hills in both layouts under their baked shadows: the ground covers the frame, every visible tile
// carries its chunk's shadow texture holding the file's texels; the single-texture frame is kept as
// "landscape.bmp" for a person to look at.
TEST_F(LandscapeFrame, TheSampleLandscapeIsDrawnInBothLayoutsUnderItsShadows) {
    for (const auto& [name, bytes] : datagen::SampleLandscapeFiles()) m_data.Write(name, bytes);
    for (const char* terrain : {"hills_layered.trn", "hills.trn"}) {
        SCOPED_TRACE(terrain);
        const std::vector<uint8_t> image =
            datagen::SceneFileBytes(15, 0, {{CZPH_LandscapeScene::kTerrainChunk, datagen::TerrainChunkBody(terrain, "hills.tls")}});
        ASSERT_EQ(scene.Load("hills.zsc", image.data(), image.size()), plat::S_OK);
        ASSERT_FALSE(scene.ShadowsOff());
        const std::vector<uint8_t> pixels = DrawFrame();
        size_t ground = 0;
        for (size_t p = 0; p + 3 < pixels.size(); p += 4) ground += pixels[p] + pixels[p + 1] + pixels[p + 2] > 30;
        EXPECT_GT(ground, pixels.size() / 4 * 3 / 4) << "valleys deeper than 1000 fade out whole";
        EXPECT_EQ(scene.QueuedTiles(), 21u * 21u);
        for (const CZPH_VisibleTile& tile : scene.VisibleTiles()) ASSERT_NE(scene.TileLook(tile).shadow, nullptr) << tile.tile;

        // Texels of chunk 0 (x -24000 to 0, z 0 to 24000) at points in and out of the hills' shadows.
        CZPH_Texture* shadow = nullptr;
        for (const CZPH_VisibleTile& tile : scene.VisibleTiles())
            if (scene.Grid().ChunkOfTile(tile.tile) == 0) shadow = scene.TileLook(tile).shadow;
        ASSERT_NE(shadow, nullptr);
        size_t checked[2] = {};
        for (uint32_t y = 4; y < 512; y += 64)
            for (uint32_t x = 4; x < 512; x += 64) {
                const bool dark = datagen::SampleHillShadowed(-24000.0f + x * 24000.0f / 512, 24000.0f - y * 24000.0f / 512);
                EXPECT_EQ(ShadowTexel(shadow, x, y), dark ? 0xBDEFu : 0xFFFFu) << x << "," << y;
                ++checked[dark];
            }
        EXPECT_GT(checked[0], 0u);
        EXPECT_GT(checked[1], 0u);
    }
    EXPECT_EQ(m_renderer->SaveScreenshot("landscape.bmp"), 0);
}

TEST_F(LandscapeFrame, ChunkMeshesHaveVertexBuffersSharingOneIndexBufferAcrossDeviceResets) {
    WriteFlatTerrain(kGreen);
    m_data.Write("flat.SHA", CornerShadow());
    ASSERT_EQ(LoadFlat(), plat::S_OK);
    ASSERT_TRUE(scene.Buffers().Hardware());
    EXPECT_EQ(scene.Buffers().Count(), 12u);
    EXPECT_TRUE(engine.Printed("Terrain:: Filling IB... Done!\n"));
    EXPECT_EQ(std::count(engine.lines.begin(), engine.lines.end(), "Terrain:: Filling VB...Done\n"), 4)
        << "one fill a chunk read around the camera";
    const GeometryBuffer* first = scene.Buffers().Buffer(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->flags, 0x14u);
    EXPECT_EQ(first->vertexCount, 17424u);
    for (uint32_t k = 1; k < 12; ++k) EXPECT_EQ(scene.Buffers().Buffer(k)->indexBuffer, first->indexBuffer);

    scene.OnDeviceLost();
    EXPECT_FALSE(scene.Buffers().Hardware());
    EXPECT_TRUE(scene.Streamer().LoadedChunks().empty());
    scene.OnDeviceReset();
    EXPECT_TRUE(scene.Buffers().Hardware());
    EXPECT_EQ(scene.Streamer().LoadedChunks().size(), 4u);

    scene.SetViewDistance(24001.0f);
    EXPECT_EQ(scene.Buffers().Count(), 4u) << "the budget of 20, held to the terrain's four chunks";
    EXPECT_TRUE(scene.Buffers().Hardware());
    const std::vector<uint8_t> pixels = DrawFrame();
    EXPECT_TRUE(Near(At(pixels, 1500.0f, 1500.0f), 0, 0xC0, 0)) << "drawn from the buffers";
    EXPECT_TRUE(Near(At(pixels, -1500.0f, 1500.0f), 0, 0, 0));
}

// A renderer without a device makes no buffers: the terrain stays in software mode and its tiles are still
// culled and queued from their vertex arrays.
TEST_F(LandscapeFrame, WithoutBuffersTheTilesAreDrawnFromTheirArrays) {
    WriteFlatTerrain(kGreen);
    CZPH_Renderer bare;
    bare.SetFileLocator(&m_locator);
    engine.renderer = &bare;
    TestLandscape software;
    software.SetEngine(&engine);
    const std::vector<uint8_t> image = datagen::SceneFileBytes(
        15, 0, {{CZPH_LandscapeScene::kTerrainChunk, datagen::TerrainChunkBody("flat.trn", "flat.tls")}});
    ASSERT_EQ(software.Load("flat.zsc", image.data(), image.size()), plat::S_OK);
    EXPECT_FALSE(software.Buffers().Hardware());
    software.Cull(nullptr, &frustum, 0, nullptr);
    EXPECT_FALSE(software.Buffers().Hardware());
    EXPECT_FALSE(software.VisibleTiles().empty());
    software.Render();
    EXPECT_EQ(software.QueuedTiles(), software.VisibleTiles().size());
    software.Unload();
}
