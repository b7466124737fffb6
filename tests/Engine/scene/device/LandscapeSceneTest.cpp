/*
 * Tests how the landscape scene loads, refuses, streams and unloads terrain on a live renderer.
 * Each test starts from a fixture that wires a recording engine and world to the scene and writes
 * four 16 x 16 tile textures, a detail texture and a four-line tile-set list into the data folder.
 * A test then builds a terrain file and a scene image with the datagen writers and loads the image
 * through LoadScene. It checks the printed lines, texture reference counts, streamed chunks and
 * grid state. TearDown unloads the scene before the texture fixture ends, so every texture
 * reference the scene holds is dropped while the renderer still exists.
 */
#include "Engine/scene/LandscapeScene.h"
#include "tests/Engine/scene/LandscapeDoubles.h"
#include "renderer/Renderer.h"
#include "renderer/TextureManager.h"
#include "tests/Engine/scene/SceneDoubles.h"
#include "tests/renderer/device/TextureFixture.h"
#include "tools/datagen/SampleLandscape.h"
#include "tools/datagen/SceneFileWriter.h"
#include "tools/datagen/StageShaderWriter.h"
#include "tools/datagen/TerrainFileWriter.h"
#include "tools/datagen/TerrainTextureWriters.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace {

// The scene version SceneWith writes by default: the header test refuses 6 (below 7) and 16 (a
// differing version), while every load here at 15 succeeds.
constexpr uint32_t kVersion = 15;

class Landscape : public TextureTest {
protected:
    void SetUp() override {
        // Start comes after the base SetUp and before m_renderer is read, so the engine and scene
        // are wired to the renderer the fixture now holds.
        TextureTest::SetUp();
        Start();
        engine.renderer = m_renderer.get();
        scene.SetEngine(&engine);
        // The list gives a.tga to entry 0, b.tga to entry 1, c.tga to entry 2 and d.tga to entry
        // 3, which the tile-index checks in the first test rely on.
        for (const char* name : {"a.tga", "b.tga", "c.tga", "d.tga", "detail.tga"}) m_data.Write(name, Tga(16, 16));
        m_data.Write("land.tls", datagen::TileSetListText({{"a.tga", {0, 0, 0, 0}}, {"b.tga", {1, 0, 0, 0}},
                                                           {"c.tga", {2, 0, 0, 0}}, {"d.tga", {3, 0, 0, 0}}}));
    }
    void TearDown() override {
        // Unloading first drops the scene's texture references, so the refcount checks and the
        // base teardown see none still held.
        scene.Unload();
        TextureTest::TearDown();
    }
    // A 24 x 24 single-texture terrain on the plane y = x / 10, its tiles using entries 1 and 2 and one past
    // the list of four.
    static datagen::TerrainFileDesc Single() {
        datagen::TerrainFileDesc desc;
        desc.tilesPerSide = 24;
        // Ground height depends on x only: at x = 1234 the plane gives 123.4 whatever z is, which
        // the first test reads back through HeightAt.
        desc.height = [](float x, float) { return x * 0.1f; };
        // One record per tile: 24 * 24 = 576 tiles.
        desc.tiles.resize(24 * 24);
        // Tile t uses entry 1 + t % 2, so tile 0 gets 1 (b.tga) and tile 1 gets 2 (c.tga), except
        // tile 5, which gets 9, past the four entries.
        for (size_t t = 0; t < desc.tiles.size(); ++t) desc.tiles[t].textureIndex = t == 5 ? 9 : 1 + t % 2;
        desc.detailName = "detail.tga";
        desc.detailScale = 4.0f;
        return desc;
    }
    // Kind 0 is the landscape kind; the header test shows kind 1 refused as a portal scene. The
    // lights chunk comes before the terrain chunk, so a load shows whether the terrain read keeps
    // what was placed earlier.
    static std::vector<uint8_t> SceneWith(const std::vector<uint8_t>& terrainChunk, uint32_t version = kVersion,
                                          int32_t kind = 0) {
        datagen::SceneLightRecord light;
        light.range = 500.0f;
        return datagen::SceneFileBytes(version, kind,
                                       {{CZPH_Scene::kLights, datagen::SceneLightBody({light}, version)},
                                        {CZPH_LandscapeScene::kTerrainChunk, terrainChunk}});
    }
    // The path also decides which shadow file the load looks for: the shadow test finds second.sha
    // only for second.zsc.
    plat::HRESULT LoadScene(const std::vector<uint8_t>& image, const char* path = "land.zsc") {
        return scene.Load(path, image.data(), image.size());
    }
    // An unknown texture counts as 0, so a released texture and one never loaded read the same.
    int32_t Refs(const char* name) const {
        const CZPH_Texture* t = m_renderer->TextureManager().Find(name);
        return t ? t->refCount : 0;
    }

    // Members initialise in declaration order, so world must stay declared before engine, which is
    // built from it.
    RecordingWorld world;
    RecordingEngine engine{world};
    TestLandscape scene;
};

TEST_F(Landscape, ASingleTextureTerrainLoadsItsUsedTilesDetailAndTheChunksAroundTheCamera) {
    m_data.Write("land.trn", datagen::TerrainFileBytes(Single()));
    // The chunk names the terrain file in capitals while it was written in lower case, and the
    // load still succeeds.
    ASSERT_EQ(LoadScene(SceneWith(datagen::TerrainChunkBody("LAND.TRN", "land.tls"))), plat::S_OK);
    EXPECT_EQ(scene.Loaded(), 1);
    EXPECT_EQ(scene.LoadStep(), 2) << "the lights and the terrain chunk";
    EXPECT_EQ(scene.Lights().size(), 1u) << "the terrain read keeps what the chunks before it placed";
    EXPECT_EQ(scene.Grid().TilesPerSide(), 24u);
    EXPECT_FALSE(scene.Layered());
    for (const char* line : {"Reading Terrain Chunk...\n", "\tReading Terrain mesh file...\n",
                             "\tDone reading terrain mesh file...\n", "\tLoading terrain textures...\n",
                             "\tCreating sky...\n", "ERROR::Error cannot find terrain shadow file\n"})
        EXPECT_TRUE(engine.Printed(line)) << line;
    // No land.sha exists, so shadows go off and an error line is printed, yet the load as a whole
    // still returns S_OK.
    EXPECT_TRUE(scene.ShadowsOff());
    EXPECT_EQ(world.skies, 1);

    // One entry per tile-set line. Only entries the tiles use are loaded, so entry 3 stays null
    // and d.tga is never referenced.
    ASSERT_EQ(scene.TileTextures().size(), 4u);
    EXPECT_EQ(scene.TileTextures()[3], nullptr) << "no tile uses entry 3";
    EXPECT_EQ(Refs("d.tga"), 0);
    ASSERT_NE(scene.TileTexture(5), nullptr);
    EXPECT_STREQ(scene.TileTexture(5)->name, "a.tga") << "an index past the list reads as entry 0";
    EXPECT_STREQ(scene.TileTexture(0)->name, "b.tga");
    EXPECT_STREQ(scene.TileTexture(1)->name, "c.tga");
    EXPECT_EQ(Refs("b.tga"), 1);
    ASSERT_NE(scene.DetailTexture(), nullptr);
    EXPECT_EQ(scene.DetailName(), "detail.tga");
    EXPECT_EQ(scene.DetailScale(), 4.0f);
    // A texel of the smallest mip level is read to see the fade applied across the detail chain.
    EXPECT_EQ(Texel(scene.DetailTexture()->Texture2D(), scene.DetailTexture()->mipLevels - 1u, 0, 0), 0xFFFFFFFFu)
        << "the last mip level has faded to white";
    EXPECT_NE(scene.FadeTexture(), nullptr);

    // The terrain has four chunks in all, as the view-distance test's cap shows.
    EXPECT_EQ(scene.Streamer().LoadedChunks().size(), 4u) << "the camera at 0, 0 touches all four chunks";
    int32_t tile = -1;
    // 1234 * 0.1 = 123.4; the -500 z has no effect on this plane, and tile receives the tile index
    // found.
    EXPECT_NEAR(scene.Grid().HeightAt(1234.0f, -500.0f, tile), 123.4f, 0.01f);

    // Unload must clear the grid and lights, drop every texture reference and close the terrain
    // file, so a later load starts empty.
    scene.Unload();
    EXPECT_EQ(scene.Grid().TilesPerSide(), 0u);
    EXPECT_TRUE(scene.Lights().empty());
    EXPECT_EQ(Refs("b.tga"), 0);
    EXPECT_EQ(Refs("detail.tga"), 0);
    EXPECT_FALSE(scene.TerrainFile().IsOpen());
}

// Each load decides on terrain shadows afresh: a landscape without its shadow file turns them off for
// itself only.
TEST_F(Landscape, ALandscapeWithoutItsShadowFileLeavesTheNextOnesShadows) {
    // Only the second scene has a shadow file; both share one terrain file and one scene image.
    m_data.Write("land.trn", datagen::TerrainFileBytes(Single()));
    datagen::TerrainBlockHeader header;
    header.chunksPerSide = 2;
    // Every shadow sample is the same value; the test needs only that the file exists.
    m_data.Write("second.sha", datagen::ShadowBytes(header, [](uint32_t, uint32_t, uint32_t) { return uint16_t{0x8000}; }));
    const std::vector<uint8_t> image = SceneWith(datagen::TerrainChunkBody("LAND.TRN", "land.tls"));
    struct Case { const char* path; bool shadowsOff; };
    // The two paths alternate, so state left by either load would show in the next case whichever
    // order it leaked.
    const Case cases[] = {{"land.zsc", true}, {"second.zsc", false}, {"land.zsc", true}, {"second.zsc", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // Clearing the printed lines makes Printed see this load only.
        engine.lines.clear();
        ASSERT_EQ(LoadScene(image, c.path), plat::S_OK);
        EXPECT_EQ(scene.ShadowsOff(), c.shadowsOff);
        EXPECT_EQ(engine.Printed("ERROR::Error cannot find terrain shadow file\n"), c.shadowsOff);
        scene.Unload();
    }
}

TEST_F(Landscape, ALayeredTerrainLoadsItsLayersAndNoTileTextures) {
    datagen::TerrainFileDesc desc = Single();
    // Version 101 with a layer list gives the layered form; the fourth layer has no texture name
    // and so gets a null texture.
    desc.version = 101;
    desc.layers = {{"a.tga", 8.0f}, {"b.tga", 4.0f}, {"c.tga", 2.0f}, {"", 1.0f}};
    m_data.Write("land.trn", datagen::TerrainFileBytes(desc));
    datagen::TerrainBlockHeader header;
    header.chunksPerSide = 2;
    // The layer alpha file is found next to the terrain file even though its extension is written
    // in capitals.
    m_data.Write("land.TLA", datagen::LayerAlphaBytes(header, [](uint32_t, uint32_t, uint32_t) -> uint16_t { return 0xF000; }));
    ASSERT_EQ(LoadScene(SceneWith(datagen::TerrainChunkBody("land.trn", "land.tls"))), plat::S_OK);
    EXPECT_TRUE(scene.Layered());
    EXPECT_TRUE(scene.TileTextures().empty());
    EXPECT_EQ(scene.TileTexture(0), nullptr);
    // Single still names a detail texture, yet a layered terrain loads none.
    EXPECT_EQ(scene.DetailTexture(), nullptr);
    EXPECT_STREQ(scene.LayerAt(0).texture->name, "a.tga");
    EXPECT_EQ(scene.LayerAt(1).scale, 4.0f);
    EXPECT_EQ(scene.LayerAt(3).texture, nullptr);
    EXPECT_TRUE(scene.ChunkTextures().LayerFileOpen());
    EXPECT_FALSE(engine.Printed("ERROR::Error cannot find terrain layer file\n"));
    scene.Unload();
    EXPECT_EQ(Refs("a.tga"), 0);
    EXPECT_FALSE(scene.ChunkTextures().LayerFileOpen());
}

TEST_F(Landscape, AFileCutAfterItsTileRecordsLoadsWithoutDetail) {
    datagen::TerrainFileDesc desc = Single();
    // With no trailer the file ends after its tile records, so there is no detail texture to load.
    desc.trailer = datagen::TerrainTrailer::kNone;
    m_data.Write("land.trn", datagen::TerrainFileBytes(desc));
    // An empty tile-set name only warns; the terrain still streams its four chunks.
    ASSERT_EQ(LoadScene(SceneWith(datagen::TerrainChunkBody("land.trn", ""))), plat::S_OK);
    EXPECT_TRUE(engine.Printed("WARNING::Terrain Tile Set name is NULL\n"));
    EXPECT_EQ(scene.DetailTexture(), nullptr);
    EXPECT_TRUE(scene.TileTextures().empty());
    EXPECT_EQ(scene.Streamer().LoadedChunks().size(), 4u);
}

TEST_F(Landscape, RefusesBrokenTerrainChunksWithTheirLine) {
    datagen::TerrainFileDesc badSide = Single();
    // A side of 24 loads while 18 is refused as a terrain-file error.
    badSide.tilesPerSide = 18;
    std::vector<uint8_t> shortFile = datagen::TerrainFileBytes(Single());
    // Halving the bytes cuts the file inside its blocks.
    shortFile.resize(shortFile.size() / 2);
    m_data.Write("land.trn", datagen::TerrainFileBytes(Single()));
    m_data.Write("side.trn", datagen::TerrainFileBytes(badSide));
    m_data.Write("short.trn", shortFile);
    // The third field is not a number, so the list cannot be parsed.
    m_data.Write("bad.tls", std::string("a.tga 1 2 x 4\n"));
    // The terrain chunk body must be exactly the size TerrainChunkBody makes: one byte less or one
    // more is refused before any file is read.
    std::vector<uint8_t> body511 = datagen::TerrainChunkBody("land.trn", "land.tls");
    body511.pop_back();
    std::vector<uint8_t> body513 = datagen::TerrainChunkBody("land.trn", "land.tls");
    body513.push_back(0);
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
        const char* line;
    };
    const Case cases[] = {
        {"511 bytes", body511, nullptr},
        {"513 bytes", body513, nullptr},
        {"no terrain name", datagen::TerrainChunkBody("", "land.tls"), "ERROR::Terrain File Name is NULL\n"},
        {"no such file", datagen::TerrainChunkBody("none.trn", "land.tls"), "ERROR::Error cannot find terrain file\n"},
        {"side of 18", datagen::TerrainChunkBody("side.trn", "land.tls"), "ERROR::Error loading Terrain file\n"},
        {"cut in its blocks", datagen::TerrainChunkBody("short.trn", "land.tls"), "ERROR::Error loading Terrain file\n"},
        {"broken tile set", datagen::TerrainChunkBody("land.trn", "bad.tls"),
         "ERROR::Error loading texture tileset list\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.lines.clear();
        // Every case must fail the whole load and leave it marked not loaded.
        EXPECT_EQ(LoadScene(SceneWith(c.body)), plat::E_FAIL);
        EXPECT_EQ(scene.Loaded(), 0);
        if (c.line) {
            EXPECT_TRUE(engine.Printed(c.line));
        } else {
            EXPECT_FALSE(engine.Printed("Reading Terrain Chunk...\n")) << "refused before any file is read";
        }
        // Unloading between cases keeps one refused load from affecting the next.
        scene.Unload();
    }
}

TEST_F(Landscape, RefusesHeadersNotOfALandscape) {
    m_data.Write("land.trn", datagen::TerrainFileBytes(Single()));
    const std::vector<uint8_t> body = datagen::TerrainChunkBody("land.trn", "land.tls");
    struct Case {
        const char* what;
        uint32_t version;
        int32_t kind;
        const char* line;
    };
    const Case cases[] = {
        {"version 6", 6, 0, "ERROR::Scene Version is 6, Any Landscape Scene below Version 7 is not supported!\n"},
        {"version 16", 16, 0, "ERROR::Version no differ! Version is 16\n"},
        {"portal kind", kVersion, 1, "ERROR::Loading a landscape using portal system!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.lines.clear();
        EXPECT_EQ(LoadScene(SceneWith(body, c.version, c.kind)), plat::E_FAIL);
        EXPECT_TRUE(engine.Printed(c.line));
        // Refused headers stop the load before the grid gets any tiles.
        EXPECT_EQ(scene.Grid().TilesPerSide(), 0u);
    }
}

TEST_F(Landscape, TheViewDistanceSetsTheRingAndTheDeviceResetStreamsItBack) {
    m_data.Write("land.trn", datagen::TerrainFileBytes(Single()));
    ASSERT_EQ(LoadScene(SceneWith(datagen::TerrainChunkBody("land.trn", "land.tls"))), plat::S_OK);
    // 24000 is the largest distance that keeps the plain ring.
    scene.SetViewDistance(24000.0f);
    EXPECT_EQ(scene.Streamer().Budget(), 12u);
    // One unit more switches to the extended ring.
    scene.SetViewDistance(24001.0f);
    EXPECT_TRUE(scene.Streamer().ExtendedRing());
    EXPECT_EQ(scene.Streamer().Budget(), 4u) << "never more than the terrain's chunks";
    EXPECT_EQ(scene.Streamer().LoadedChunks().size(), 4u);
    // Losing the device drops every streamed chunk; the reset streams the same four back.
    scene.OnDeviceLost();
    EXPECT_TRUE(scene.Streamer().LoadedChunks().empty());
    scene.OnDeviceReset();
    EXPECT_EQ(scene.Streamer().LoadedChunks().size(), 4u);
}

// An entity with a no-op Render, so only its filing in tiles is exercised.
struct StillEntity : CZPH_SceneEntity {
    void Render(CZPH_SceneEngineServices*, float) override {}
};

// Identity rotation with the translation in row 3, the Direct3D row-vector layout; y stays 0 and
// the box is a cube of the given half size.
CZPH_SceneBox BoxAt(float x, float z, float half, uint32_t roles) {
    CZPH_SceneBox box;
    for (int i = 0; i < 4; ++i) box.matrix.m[i][i] = 1.0f;
    box.matrix.m[3][0] = x;
    box.matrix.m[3][2] = z;
    box.halfExtents = {half, half, half};
    box.roleFlags = roles;
    return box;
}

TEST_F(Landscape, ThingsAreFiledInTheirTilesAndSolidBoxesNearADrawnOnceEachInGreen) {
    m_data.Write("land.trn", datagen::TerrainFileBytes(Single()));
    ASSERT_EQ(LoadScene(SceneWith(datagen::TerrainChunkBody("land.trn", "land.tls"))), plat::S_OK);
    const CZPH_TerrainGrid& grid = scene.Grid();

    StillEntity entity;
    // Moving from x = 1000 to x = 5000 crosses into another tile, so the move must take the entity
    // out of its first tile's list.
    entity.centre = Vector3(1000.0f, 0.0f, 1000.0f);
    entity.radius = 10.0f;
    scene.InsertObject(entity);
    const uint32_t before = grid.TileIndexAt(entity.centre);
    EXPECT_EQ(scene.Objects().Tile(before).objects.GetCount(), 1);
    const Vector3 east(5000.0f, 0.0f, 1000.0f);
    scene.MoveObject(entity, east);
    EXPECT_EQ(scene.Objects().Tile(before).objects.GetCount(), 0);
    EXPECT_EQ(scene.Objects().Tile(grid.TileIndexAt(east)).objects.GetCount(), 1);
    scene.RemoveObject(entity);
    EXPECT_EQ(scene.Objects().Tile(grid.TileIndexAt(east)).objects.GetCount(), 0);

    // Two solid boxes within reach, the first spanning four tiles; a box without the solid role; a solid box
    // far away.
    CZPH_SceneBox near = BoxAt(0.0f, 0.0f, 500.0f, kBoxSolid);
    // Only the solid role matters for drawing: second has fog as well and is drawn, fog lacks
    // solid and is not, and far is out of reach.
    CZPH_SceneBox second = BoxAt(-3000.0f, -3000.0f, 100.0f, kBoxSolid | kBoxFog);
    CZPH_SceneBox fog = BoxAt(1000.0f, -1000.0f, 100.0f, kBoxFog);
    CZPH_SceneBox far = BoxAt(20000.0f, 20000.0f, 100.0f, kBoxSolid);
    for (CZPH_SceneBox* box : {&near, &second, &fog, &far}) scene.InsertCollisionBox(*box);
    // A box spanning the origin is filed in each tile it touches, including those on either side
    // of (0, 0).
    EXPECT_EQ(scene.Objects().Tile(grid.TileIndexAt(Vector3(-1.0f, 0.0f, -1.0f))).boxes.GetCount(), 1);
    EXPECT_EQ(scene.Objects().Tile(grid.TileIndexAt(Vector3(1.0f, 0.0f, 1.0f))).boxes.GetCount(), 1);

    // One stage shader and one pass, so what the drawing queues stays listed.
    m_data.Write("diffuse.shs", datagen::StageShaderWriter().Name("diffuse").Stage({{"colorop", "SELECTARG1"}, {"colorarg1", "DIFFUSE"}}).Text());
    m_data.Write("shader.shd", datagen::StageShaderListText({"diffuse.shs"}));
    // A return of 0 means the shader list loaded.
    ASSERT_EQ(m_renderer->LoadStageShaders(m_data.Unix("shader.shd").c_str(), 0, nullptr), 0);
    // One pass is built over the loaded stage shaders so the opaque queue can be read back.
    m_renderer->PassTable().Build(1, m_renderer->StageShaders());
    m_renderer->BeginFrame(0, 0);
    // Drawing looks from the origin with a reach of 4000; only solid boxes within it are queued.
    scene.DebugDrawObjects(Vector3(0.0f, 0.0f, 0.0f), 4000.0f);
    const auto& queued = m_renderer->PassTable().Opaque(0);
    ASSERT_EQ(queued.size(), 2u) << "each solid box near once";
    ASSERT_NE(queued[0]->world, nullptr);
    EXPECT_EQ(queued[0]->world->m[3][0], -3000.0f) << "the last collected (of the last row) first";
    EXPECT_EQ(queued[1]->world->m[3][0], 0.0f);
    // Marks set while collecting are cleared after drawing, so the four-tile box is queued once
    // here and can be queued again in a later frame.
    for (const CZPH_SceneBox* box : {&near, &second, &fog, &far}) EXPECT_EQ(box->collisionMark, 0);
    // The pass table's owned arrays are released before the scene is unloaded at teardown.
    m_renderer->PassTable().ReleaseOwnedArrays();

    // Removal has to reach every tile the box was filed in, including the tile just beyond the
    // origin.
    scene.RemoveCollisionBox(near);
    EXPECT_EQ(scene.Objects().Tile(grid.TileIndexAt(Vector3(1.0f, 0.0f, 1.0f))).boxes.GetCount(), 0);
}

} // namespace

// The sample hills bring the sample sky, nine day-long colour tracks (each closed at midnight with its first
// key), fog preset 1 and a lake placed as water over the valley, below the ground around it.
TEST_F(Landscape, TheSampleHillsBringTheirSkyTracksFogAndLake) {
    // Every sample file is written under its own name before the scene image is loaded.
    for (const auto& [name, bytes] : datagen::SampleLandscapeFiles()) m_data.Write(name, bytes);
    ASSERT_EQ(LoadScene(datagen::SampleHillsSceneBytes(), "hills.zsc"), 0);
    EXPECT_EQ(scene.Environment().names[0], "clouds.dds");
    EXPECT_EQ(scene.Environment().names[4], "skybox.zpm");
    EXPECT_EQ(scene.DefaultFogId(), 1);
    // The engine records one key track per colour track the sky brings.
    ASSERT_EQ(engine.tracks.size(), 9u);
    // Track 2 is the zenith colour; its six keys include one at noon (43200 s) and the closing key
    // at 86400 s.
    const std::vector<CZPH_TrackKey>& zenith = engine.tracks.at(2);
    ASSERT_EQ(zenith.size(), 6u);
    EXPECT_FLOAT_EQ(zenith[2].time, 43200.0f);
    // Track values are stored as float bit patterns, so the blue channel is read back through
    // bit_cast.
    const float noonBlue = std::bit_cast<float>(zenith[2].values[2]);
    EXPECT_FLOAT_EQ(noonBlue, 0xC0 / 255.0f);
    EXPECT_FLOAT_EQ(zenith.back().time, 86400.0f);

    ASSERT_EQ(world.objects.size(), 1u);
    EXPECT_EQ(world.objects[0].model, "lake.zpm");
    EXPECT_TRUE(world.objects[0].water);
    EXPECT_TRUE(world.objects[0].surface);
    // The lake height must lie above the hill surface at its centre and 600 units either side in
    // x.
    for (float dx : {-600.0f, 0.0f, 600.0f})
        EXPECT_LT(datagen::SampleHillHeight(datagen::kSampleLakeX + dx, datagen::kSampleLakeZ), datagen::kSampleLakeHeight)
            << dx;
}
