/*
 * Drives whole portal-scene loads through a test subclass over the sample data. Loads are checked
 * against a recording engine and world that capture printed lines, sun directions, sky and weather
 * calls. The fixture writes the data set, starts the renderer, builds the pass table and points
 * shader lookup at the sample folders. It records the hashed texture count so each test can check
 * that unloads give every texture back. Tests rebuild scene files from the sample chunks with
 * altered versions, kinds or chunk orders, then cover several areas. These are the loader's
 * refusals, lightmap lookup beside the scene path, device loss, the batch vertex limit, placing
 * objects into cells, the time-of-day sun and its light-box fade, the render pass state and the
 * clear colour.
 */
#include "Engine/scene/PortalScene.h"
#include "renderer/Renderer.h"
#include "tests/Engine/scene/OpenPortalScene.h"
#include "tests/Engine/scene/SceneDoubles.h"
#include "tests/renderer/device/TextureFixture.h"
#include "tools/datagen/PortalSceneWriter.h"
#include "tools/datagen/SampleData.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace datagen;


class PortalScene : public TextureTest {
protected:
    // The data is written before the renderer starts, and the pass table is built after Start
    // because it needs the renderer's stage shaders. The baseline is taken last, once setup has
    // created all the textures it will.
    void SetUp() override {
        TextureTest::SetUp();
        ASSERT_TRUE(WriteSampleData(m_data.Path()));
        Start();
        m_renderer->PassTable().Build(kPasses, m_renderer->StageShaders());
        for (const char* sub : {"Scenes", "Textures", "Shaders"}) m_locator.AddSearchDir(m_data.Unix(sub).c_str());
        m_renderer->UserShaders().SetFileLocator(&m_locator);
        engine.renderer = m_renderer.get();
        scene.SetEngine(&engine);
        baseline = Manager().HashedCount();
    }
    void TearDown() override {
        // The scene is unloaded before the base fixture's teardown, while the renderer it loaded
        // into still exists.
        scene.Unload();
        TextureTest::TearDown();
    }
    // The sample's chunks (brushes, cells, portals, collision grid) with the given ones, in a scene file.
    std::vector<uint8_t> File(std::vector<SceneChunk> chunks, uint32_t version = 15, int32_t kind = 2) {
        // The bounds match the sample's three rooms. Kind 1 makes an open-sky scene and kind 0 is
        // a landscape, which the portal loader refuses.
        return SceneFileBytes(version, kind, chunks, {0, 0, 0, 1200, 200, 400});
    }
    // Each load starts from an empty scene with the recorded lines and world calls cleared, so
    // every check sees only this load's output. The default path sits beside rooms.LMP.
    plat::HRESULT Load(const std::vector<uint8_t>& file, const char* path = "rooms.zsc") {
        scene.Unload();
        engine.lines.clear();
        world.calls.clear();
        return scene.Load(path, file.data(), file.size());
    }

    // Six passes go into the pass table, though a loaded scene reports 2 through GetPassCount.
    static constexpr int32_t kPasses = 6;
    const PortalSample sample = MakePortalSample();
    const std::vector<SceneChunk>& chunks = sample.chunks;
    RecordingWorld world;
    RecordingEngine engine{world};
    OpenPortalScene scene;
    int32_t baseline = 0;
};

TEST_F(PortalScene, LoadsTheSampleWithItsLightmapsBuffersAndCollision) {
    ASSERT_EQ(Load(sample.scene), plat::S_OK);
    EXPECT_EQ(scene.Loaded(), 1);
    EXPECT_EQ(scene.Enclosed(), 1);
    // LoadStep counts only the chunks the loader accepted, here the four the sample holds.
    EXPECT_EQ(scene.LoadStep(), 4) << "brushes, cells, portals, collision";
    EXPECT_EQ(scene.Lightmaps().Count(), 3u) << "rooms.LMP beside the scene";
    EXPECT_NE(scene.LightmapShader(), nullptr);
    EXPECT_EQ(scene.Brushes().Count(), 3u);
    EXPECT_EQ(scene.Cells().Count(), 3u);
    EXPECT_EQ(scene.Cells()[1].portals.size(), 2u);
    EXPECT_GT(scene.CellGrid().SquareCount(), 0);
    ASSERT_EQ(engine.sunDirections.size(), 1u) << "the load runs the update once";
    // An enclosed scene's sun points straight down with z 0.1, the same overhead vector the
    // time-of-day test expects after 19:00.
    EXPECT_FLOAT_EQ(engine.sunDirections[0].z, 0.1f) << "an enclosed scene's sun stands overhead";
    EXPECT_EQ(scene.Brushes().BatchCount(), 1u);
    EXPECT_EQ(world.skies, 0) << "enclosed";
    EXPECT_TRUE(engine.Printed("Loading scene file...\n"));
    EXPECT_TRUE(engine.Printed("Reading collision data...\n"));
    EXPECT_EQ(scene.GetPassCount(), 2);
    EXPECT_FLOAT_EQ(scene.SunFade().current.x, 0.5f);
    EXPECT_FLOAT_EQ(scene.SecondLightFade().target.z, 0.5f);
    // A negative last time marks the fade as not yet timed, so the first update jumps straight to
    // its target.
    EXPECT_LT(scene.SunFade().lastTime, 0.0f) << "the first update snaps";

    // Slot 0 reaches the collision part: the floor of the middle room.
    EXPECT_EQ(scene.TestSegment(Vector3(600, 100, 200), Vector3(600, -50, 200), 1000), 1);
}

TEST_F(PortalScene, AnOpenSkySceneMakesItsSky) {
    ASSERT_EQ(Load(File(chunks, 15, 1)), plat::S_OK);
    EXPECT_EQ(scene.Enclosed(), 0);
    EXPECT_EQ(world.skies, 1);
    scene.Unload();
    EXPECT_EQ(scene.Enclosed(), 0);
    EXPECT_EQ(scene.Loaded(), 0);
}

struct LoadCase {
    const char* what;
    std::vector<uint8_t> file;
    plat::HRESULT result;
    const char* line;
    int32_t steps;
};

// Each row gives the expected result, the start of a line the load must print and the step count
// at that moment. Header refusals (magic, version 4, version 16, kind 0) stop at 0 steps. A
// repeated or out-of-order chunk stops at the number of chunks accepted before it. Chunk ids 14
// and 17 are skipped without counting, so brushes plus cells give 2. Id 1 only draws a warning and
// the next three chunks still count, giving 3.
TEST_F(PortalScene, LoadRefusesWhatIsNotAPortalSceneAndCountsItsChunks) {
    std::vector<uint8_t> badMagic = sample.scene;
    badMagic[0] = 'X';
    const SceneChunk brushes = chunks[0], cells = chunks[1], portals = chunks[2], grid = chunks[3];
    const LoadCase cases[] = {
        {"magic", badMagic, plat::E_FAIL, "ERROR::Magic no differ!\n", 0},
        {"version 4", File(chunks, 4), plat::E_FAIL,
         "ERROR::Scene Version is 4, Any scene below Version 5 is not supported!\n", 0},
        {"version 16", File(chunks, 16), plat::E_FAIL, "ERROR::Version no differ! Version is 16\n", 0},
        {"a landscape", File(chunks, 15, 0), plat::E_FAIL, "ERROR::Loading a landscape using portal system!\n", 0},
        {"version 5", File(chunks, 5), plat::S_OK, "Finish Reading Colllision Data! (", 4},
        {"a second brush chunk", File({brushes, brushes}), plat::E_FAIL, "\tERROR::Brush Chunk already Loaded!\n", 2},
        {"a second cell chunk", File({brushes, cells, cells}), plat::E_FAIL, "\tERROR::Cell Chunk already Loaded!\n", 3},
        {"cells before brushes", File({cells, brushes}), plat::E_FAIL, "\tERROR::Cell Chunk before Brush Chunk!\n", 1},
        {"collision before brushes", File({grid, brushes}), plat::E_FAIL,
         "\tERROR::Collision grid: read before the brushes\n", 1},
        {"14 and 17 pass silently", File({brushes, {14, {1, 2}}, {17, {3}}, cells}), plat::S_OK, "\tThere are 3 cell(s)\n", 2},
        {"1 is not a portal chunk", File({{1, {0}}, brushes, cells, portals}), plat::S_OK,
         "WARNING::Unidentified chunk found! (chunk id = 1)\n", 3},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Load(c.file), c.result);
        bool printed = false;
        // rfind(line, 0) == 0 is a prefix match. This lets rows such as "Finish Reading Colllision
        // Data! (" match lines that go on with counts.
        for (const std::string& l : engine.lines) printed = printed || l.rfind(c.line, 0) == 0;
        EXPECT_TRUE(printed) << c.line;
        EXPECT_EQ(scene.LoadStep(), c.steps);
        EXPECT_EQ(scene.Loaded(), c.result == plat::S_OK ? 1 : 0);
    }
    scene.Unload();
    // Checked once after every case, so each refused load must also have given back whatever
    // textures it had taken.
    EXPECT_EQ(Manager().HashedCount(), baseline) << "every texture given back after each refusal";
}

// Lightmaps are looked up beside the scene path. With no LMP next to elsewhere.zsc the load still
// succeeds, with no lightmaps and all three brushes.
TEST_F(PortalScene, AScenePathWithoutItsLightmapFileLoadsWithoutLightmaps) {
    ASSERT_EQ(Load(sample.scene, "elsewhere.zsc"), plat::S_OK);
    EXPECT_EQ(scene.Lightmaps().Count(), 0u);
    EXPECT_EQ(scene.Brushes().Count(), 3u);
}

// Losing the device drops every batch, and the reset rebuilds them from the brush pools. With the
// engine's workaround flag set the rebuilt batch gets flags 3, and one batch still covers every
// vertex.
TEST_F(PortalScene, DeviceLossAndResetRebuildTheBuffersFromThePools) {
    ASSERT_EQ(Load(sample.scene), plat::S_OK);
    scene.OnDeviceLost();
    EXPECT_EQ(scene.Brushes().BatchCount(), 0u);
    engine.useVbWorkaround = 1;
    scene.OnDeviceReset();
    ASSERT_EQ(scene.Brushes().BatchCount(), 1u);
    EXPECT_EQ(scene.Brushes().Batch(0).flags, 3u) << "dynamic buffers for the workaround";
    EXPECT_EQ(scene.Brushes().Batch(0).vertexCount, scene.Brushes().VertexTotal());
}

struct BatchCase {
    const char* what;
    uint32_t vertices;
    uint32_t batches;
    bool warned;
};

// The limit falls between 6000 and 6001 vertices. At 6001 no batch is made and a warning is
// printed, yet the load still returns S_OK.
TEST_F(PortalScene, ABrushOverTheBatchLimitLoadsWithoutBuffers) {
    const BatchCase cases[] = {
        {"6000 vertices", 6000, 1, false},
        {"6001 vertices", 6001, 0, true},
    };
    for (const BatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        SceneBrushRecord big;
        big.vertices.resize(c.vertices);
        big.indices = {0, 1, 2};
        big.half = {1, 1, 1};
        const SceneChunk brushes{kSceneChunkBrushes, SceneBrushBody({-1, {{"big", {big}}}})};
        ASSERT_EQ(Load(File({brushes})), plat::S_OK);
        EXPECT_EQ(scene.Brushes().BatchCount(), c.batches);
        EXPECT_EQ(engine.Printed("WARNING::Failed to create VB for scene!\n"), c.warned);
    }
}

TEST_F(PortalScene, UnloadGivesEverythingBackAndALoadFollows) {
    ASSERT_EQ(Load(sample.scene), plat::S_OK);
    EXPECT_EQ(scene.Unload(), 0);
    EXPECT_EQ(scene.Loaded(), 0);
    EXPECT_EQ(scene.Brushes().Count(), 0u);
    EXPECT_EQ(scene.Cells().Count(), 0u);
    EXPECT_EQ(scene.Lightmaps().Count(), 0u);
    EXPECT_EQ(scene.LightmapShader(), nullptr);
    EXPECT_FALSE(scene.HasGrid());
    EXPECT_EQ(Manager().HashedCount(), baseline);
    ASSERT_EQ(Load(sample.scene), plat::S_OK) << "a second load of the same file";
    EXPECT_EQ(scene.Brushes().Count(), 3u);
}

// Which of the sample's three rooms (x 0-400, 400-800, 800-1200) list an item.
template <class T>
std::vector<int> CellsListing(const CZPH_PortalCells& cells, CZPH_NodeList<T> PortalCell::*list, const T& item) {
    // FindNode is given &item, so the match is by address and the caller must pass the same object
    // it inserted, not a copy.
    std::vector<int> in;
    for (uint32_t c = 0; c < cells.Count(); ++c)
        if ((cells[c].*list).FindNode(&item)) in.push_back(static_cast<int>(c));
    return in;
}

// y 100 and z 200 put the light mid-height and mid-depth in the rooms, so only x decides which
// room it is in.
CZPH_SceneLight Light(float x, float range, uint32_t flags) {
    CZPH_SceneLight light;
    light.light.Position = {x, 100, 200};
    light.light.Range = range;
    light.flags = flags;
    return light;
}

struct LightPlaceCase {
    const char* what;
    CZPH_SceneLight light;
    std::vector<int> cells;
};

// With range 50 at x 600 the light covers 550-650, all within room 1. With range 250 it covers
// 350-850 and reaches rooms 0 and 2. Flag 0x10 ignores the range, yet a point at x 405, just past
// the 400 boundary, is still listed in rooms 0 and 1.
TEST_F(PortalScene, LightsJoinEveryCellTheirRangeReaches) {
    ASSERT_EQ(Load(sample.scene), plat::S_OK);
    LightPlaceCase cases[] = {
        {"within the middle room", Light(600, 50, 0), {1}},
        {"reaching all three rooms", Light(600, 250, 0), {0, 1, 2}},
        {"placed as a point whatever its range", Light(600, 250, 0x10), {1}},
        {"a point on the doorway", Light(405, 250, 0x10), {0, 1}},
        {"outside every room", Light(5000, 50, 0), {}},
    };
    // The cases are not const because PlaceLight takes the light object itself, and the lookup
    // then uses that same object's address.
    for (LightPlaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        scene.PlaceLight(c.light);
        EXPECT_EQ(CellsListing(scene.Cells(), &PortalCell::lights, c.light), c.cells);
    }
}

TEST_F(PortalScene, SoundsSpawnersAndBillboardsJoinTheCellsTheyAreIn) {
    ASSERT_EQ(Load(sample.scene), plat::S_OK);
    CZPH_SceneSound sound;
    // The sound's position is the translation row of its matrix, and x 1000 puts it in room 2.
    sound.matrix.m[3][0] = 1000;
    sound.matrix.m[3][1] = 100;
    sound.matrix.m[3][2] = 200;
    scene.InsertSound(sound);
    EXPECT_EQ(CellsListing(scene.Cells(), &PortalCell::sounds, sound), std::vector<int>{2});
    CZPH_AmbientSpawner spawner;
    spawner.position = {200, 100, 200};
    scene.InsertSpawner(spawner);
    EXPECT_EQ(CellsListing(scene.Cells(), &PortalCell::spawners, spawner), std::vector<int>{0});
    CZPH_Billboard billboard;
    // A billboard centred on the x 800 boundary with half-extent 1 spans 799-801, so it is listed
    // in both rooms 1 and 2.
    billboard.centre = Vector3(800, 100, 200);
    billboard.halfExtents = Vector3(1, 1, 1);
    scene.InsertBillboard(billboard);
    EXPECT_EQ(CellsListing(scene.Cells(), &PortalCell::billboards, billboard), (std::vector<int>{1, 2}));

    CZPH_AmbientSpawner far;
    far.position = {5000, 100, 200};
    scene.InsertSpawner(far);
    EXPECT_EQ(CellsListing(scene.Cells(), &PortalCell::spawners, far), std::vector<int>{});
}

TEST_F(PortalScene, TheLoadPlacesTheFileLightsIntoTheirCells) {
    SceneLightRecord lamp;
    lamp.position = {1000, 100, 200};
    lamp.range = 50;
    std::vector<SceneChunk> withLight = chunks;
    withLight.push_back({2, SceneLightBody({lamp}, 15)});
    ASSERT_EQ(Load(File(withLight)), plat::S_OK);
    ASSERT_EQ(scene.Lights().size(), 1u);
    EXPECT_EQ(CellsListing(scene.Cells(), &PortalCell::lights, scene.Lights()[0]), std::vector<int>{2});
}

// With only one cell, a spawner at x 5000 still goes into that cell, while the three-room scene
// leaves the same spawner in no cell.
TEST_F(PortalScene, AOneCellSceneTakesEverythingIntoItsCell) {
    const SceneCellRecord hall{"hall", 0, {{{200, 100, 200}, SceneIdentity(200, 100, 200)}}, {0, 1, 2}};
    ASSERT_EQ(Load(File({chunks[0], {kSceneChunkCells, SceneCellBody({hall})}})), plat::S_OK);
    ASSERT_EQ(scene.Cells().Count(), 1u);
    CZPH_AmbientSpawner far;
    far.position = {5000, 100, 200};
    scene.InsertSpawner(far);
    EXPECT_EQ(CellsListing(scene.Cells(), &PortalCell::spawners, far), std::vector<int>{0});
}

TEST_F(PortalScene, NothingIsPlacedBeforeALoad) {
    CZPH_SceneLight light = Light(600, 50, 0);
    scene.PlaceLight(light);
    EXPECT_EQ(scene.Cells().Count(), 0u);
}

struct SunCase {
    const char* what;
    float timeOfDay;
    int32_t lightBox;                                      // -1: none over the camera
    int32_t indoorLight;
    Vector3 sunVector;
    float rotation;
    Vector3 direction;
    // Checked on the y component of the target, which equals 1 - box value / 100. A box value of
    // 40 gives 0.6, and 150 is held to 100 and gives 0.
    float target;                                          // of every component of the sun fade's target
    float volume;
};

// 43200 s is noon and 68400 s is 19:00. Up to 19:00 the sun points straight down, and one second
// later it switches to the overhead vector. A sun vector of (3, 0, 0) turned by pi/2 still gives
// down, so the vector is normalised.
TEST_F(PortalScene, TheSunFollowsTheTimeOfDayAndFadesUnderLightBoxes) {
    const Vector3 down(0, -1, 0), overhead(0, -1, 0.1f);
    const SunCase cases[] = {
        {"noon in the open", 43200, -1, 0, {0, 1, 0}, 0, down, 1.0f, 1.0f},
        {"19:00 is still day", 68400, -1, 0, {0, 1, 0}, 0, down, 1.0f, 1.0f},
        {"a second later the sun stands overhead", 68401, -1, 0, {0, 1, 0}, 0, overhead, 1.0f, 1.0f},
        {"a turned vector, normalised", 43200, -1, 0, {3, 0, 0}, 1.5707964f, down, 1.0f, 1.0f},
        {"a light box of 100 keeps the sun out", 43200, 100, 0, {0, 1, 0}, 0, down, 0.0f, 0.0f},
        {"a light box of 40 keeps 60%", 43200, 40, 1, {0, 1, 0}, 0, down, 0.6f, 0.6f},
        {"0 in an indoor-lit cell is dark", 43200, 0, 1, {0, 1, 0}, 0, down, 0.0f, 0.0f},
        {"0 outside one is the full sun", 43200, 0, 0, {0, 1, 0}, 0, down, 1.0f, 1.0f},
        {"over 100 is held to 100", 43200, 150, 0, {0, 1, 0}, 0, down, 0.0f, 0.0f},
    };
    for (const SunCase& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Load(File(chunks, 15, 1)), plat::S_OK);
        CZPH_SceneBox box;
        // The box sits at the origin with an identity matrix and half-extent 50. Role flag 0x8
        // makes its role value the light-box amount.
        for (int i = 0; i < 4; ++i) box.matrix.m[i][i] = 1.0f;
        box.halfExtents = {50, 50, 50};
        box.roleFlags = 0x8;
        box.roleValue = c.lightBox;
        // The box is inserted only for cases that have one and removed at the end, so no box
        // carries over into the next case's reload.
        if (c.lightBox >= 0) scene.InsertCollisionBox(box);
        engine.timeOfDay = c.timeOfDay;
        engine.sunVector = c.sunVector;
        engine.rotation = c.rotation;
        // The indoor-light flag is set on the scene directly. With it set, a light box of 0
        // darkens fully, while without it a 0 leaves the full sun.
        scene.m_indoorLight = c.indoorLight;
        // Cleared so that back() holds the weather volume from this update alone.
        world.weatherVolumes.clear();
        scene.Update();
        const Vector3& d = engine.sunDirections.back();
        EXPECT_NEAR(d.x, c.direction.x, 1e-6f);
        EXPECT_NEAR(d.y, c.direction.y, 1e-6f);
        EXPECT_NEAR(d.z, c.direction.z, 1e-6f);
        EXPECT_FLOAT_EQ(scene.SunFade().target.y, c.target);
        EXPECT_FLOAT_EQ(scene.SecondLightFade().target.y, c.target);
        ASSERT_FALSE(world.weatherVolumes.empty());
        EXPECT_FLOAT_EQ(world.weatherVolumes.back(), c.volume);
        if (c.lightBox >= 0) scene.RemoveCollisionBox(box);
    }
}

// Weather darkness 0.5 halves the sun's mid-grey diffuse. The ambient colour (1, 1, 1) is taken at
// 30%: 0.3 * 255 = 76.5, stored as 0x4D = 77 in each channel of the lit pass and of pass 3.
TEST_F(PortalScene, TheRenderPassesTakeTheLightsAndTheAmbientColour) {
    ASSERT_EQ(Load(File(chunks, 15, 1)), plat::S_OK);
    world.weatherActive = true;
    world.darkness = 0.5f;
    engine.ambient = Vector3(1, 1, 1);
    scene.Update();
    CZPH_PassTable& passes = m_renderer->PassTable();
    ASSERT_EQ(passes.PassCount(), static_cast<uint32_t>(kPasses));
    const PassStateBlock& lit = passes.Block(2);
    EXPECT_EQ(lit.lightingMode, PassStateBlock::kSet);
    EXPECT_EQ(lit.lightModes[0], PassStateBlock::kSet);
    EXPECT_EQ(lit.lights[0].Type, plat::D3DLIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(lit.lights[0].Diffuse.r, 64.0f / 255.0f) << "mid grey, darkened by half";
    EXPECT_FLOAT_EQ(lit.lights[0].Ambient.r, 19.0f / 255.0f) << "30% of the colour";
    EXPECT_FLOAT_EQ(lit.lights[0].Ambient.a, 0.0f);
    EXPECT_FLOAT_EQ(lit.lights[1].Range, 1000.0f);
    EXPECT_EQ(lit.ambient, 0x004D4D4Du);
    EXPECT_EQ(passes.Block(3).ambient, 0x004D4D4Du);
    EXPECT_EQ(passes.Block(3).lightModes[7], PassStateBlock::kOff);
    EXPECT_EQ(passes.Block(0).fill, plat::D3DFILL_SOLID);
    EXPECT_EQ(passes.Block(1).lightingMode, PassStateBlock::kOff);
    EXPECT_EQ(passes.Block(4).lightingMode, PassStateBlock::kOff);
    EXPECT_EQ(passes.Block(4).fogMode, PassStateBlock::kOff);
}

// Clearing uses the first colour with flags 2 until the world reports a sky level. Once it does,
// the second colour and flags 3 are used.
TEST_F(PortalScene, TheFrameClearsWithTheSecondColourOnlyUnderASkyLevel) {
    ASSERT_EQ(Load(sample.scene), plat::S_OK);
    uint32_t colour = 0, flags = 0;
    scene.GetPasses(colour, flags);
    EXPECT_EQ(colour, 0xFFFF0000u);
    EXPECT_EQ(flags, 2u);
    world.skyLevel = 1;
    scene.GetPasses(colour, flags);
    EXPECT_EQ(colour, 0x7F0000FFu);
    EXPECT_EQ(flags, 3u);
}

// An enclosed scene lights its brushes' pass when its file holds light records, whether or not any was
// placed into a cell or chosen this frame; without records the brushes are drawn unlit.
TEST_F(PortalScene, AnEnclosedSceneLightsItsBrushesOnlyWhenItsFileHasLights) {
    // Only the presence of light records decides the lighting. A record with placement 0 is never
    // placed into a cell, yet it still switches the brushes' pass to lit.
    SceneLightRecord placed, unplaced;
    placed.position = {600, 100, 200};
    placed.range = 50;
    unplaced.placement = 0;
    struct Case {
        const char* what;
        std::vector<SceneLightRecord> lights;
        int32_t lighting;
    };
    const Case cases[] = {
        {"no light records", {}, PassStateBlock::kOff},
        {"one placed light", {placed}, PassStateBlock::kSet},
        {"one light left unplaced, still counted", {unplaced}, PassStateBlock::kSet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SceneChunk> withLights = chunks;
        if (!c.lights.empty()) withLights.push_back({2, SceneLightBody(c.lights, 15)});
        ASSERT_EQ(Load(File(withLights)), plat::S_OK);
        const PassStateBlock& lit = m_renderer->PassTable().Block(2);
        EXPECT_EQ(lit.lightingMode, c.lighting);
        // The first light slot is left as it was, because an enclosed scene sets no sun light and
        // its sun direction stays straight down.
        EXPECT_EQ(lit.lightModes[0], PassStateBlock::kKeep) << "no sun in an enclosed scene";
        EXPECT_FLOAT_EQ(engine.sunDirections.back().y, -1.0f);
    }
}

} // namespace
