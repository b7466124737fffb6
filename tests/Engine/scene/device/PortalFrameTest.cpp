#include "Engine/core/Frustum.h"
#include "Engine/scene/PortalScene.h"
#include "renderer/RenderMatrices.h"
#include "renderer/Renderer.h"
#include "tests/Engine/scene/OpenPortalScene.h"
#include "tests/Engine/scene/SceneDoubles.h"
#include "tests/renderer/device/TextureFixture.h"
#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/PortalSceneWriter.h"
#include "tools/datagen/SampleData.h"
#include "tools/datagen/UserShaderWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace datagen;

constexpr float kQuarterTurn = 3.14159265f / 2;
constexpr float kNear = 10.0f, kFar = 20000.0f;

// An entity that writes down what the cull and the drawing did to it.
struct RecordingEntity : CZPH_SceneEntity {
    std::vector<std::string>& calls;
    std::string name;
    RecordingEntity(std::vector<std::string>& c, std::string n, const Vector3& at) : calls(c), name(std::move(n)) {
        centre = at;
        radius = 10.0f;
    }
    void Update(float) override { calls.push_back("update " + name); }
    void Shown(CZPH_SceneEngineServices*, float d) override {
        calls.push_back("shown " + name + " " + std::to_string(static_cast<int>(d)));
    }
    void Render(CZPH_SceneEngineServices*, float) override { calls.push_back("render " + name); }
};

std::vector<uint8_t> SolidTga(uint32_t colour) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < 64; ++i)
        pixels.insert(pixels.end(), {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                                     static_cast<uint8_t>(colour >> 16), 0xFF});
    return TgaBytes(TgaFile(8, 8, 32, kTgaTopDown | 8, pixels));
}

struct Colour {
    int b, g, r;
};

// A solid texture's colour as the frame shows it, unlit.
Colour Shown(uint32_t argb) {
    return {static_cast<int>(argb & 0xFF), static_cast<int>((argb >> 8) & 0xFF), static_cast<int>((argb >> 16) & 0xFF)};
}

void ExpectColour(const Colour& seen, const Colour& expected) {
    EXPECT_NEAR(seen.b, expected.b, 4);
    EXPECT_NEAR(seen.g, expected.g, 4);
    EXPECT_NEAR(seen.r, expected.r, 4);
}

class PortalFrame : public TextureTest {
protected:
    PortalFrame() {
        m_width = 160;
        m_height = 120;
    }
    void SetUp() override {
        TextureTest::SetUp();
        ASSERT_TRUE(WriteSampleData(m_data.Path()));
        Start(true, 0, kEngineDynamicVertices);
        for (const char* sub : {"Scenes", "Textures", "Shaders"}) m_locator.AddSearchDir(m_data.Unix(sub).c_str());
        ASSERT_EQ(m_renderer->LoadStageShaders(m_data.Unix("Shaders/shader.shd").c_str(), 0, nullptr), 0) << Log();
        m_renderer->PassTable().Build(kPasses, m_renderer->StageShaders());
        m_renderer->UserShaders().SetFileLocator(&m_locator);
        ASSERT_EQ(m_renderer->SetPerspective(kQuarterTurn, 1.0f, kNear, kFar), 0);
        engine.renderer = m_renderer.get();
        scene.SetEngine(&engine);
    }
    void TearDown() override {
        scene.Unload();
        TextureTest::TearDown();
    }
    plat::HRESULT Load(const std::vector<uint8_t>& file) {
        scene.Unload();
        const plat::HRESULT hr = scene.Load("rooms.zsc", file.data(), file.size());
        engine.lines.clear();
        world.calls.clear();
        return hr;
    }
    // One frame seen from eye towards target: the frame begun, the scene culled and queued. Cull only when
    // render is false.
    void Frame(const Vector3& eye, const Vector3& target, int32_t viewMode = 0, bool render = true) {
        Matrix4 lookAt;
        ASSERT_EQ(BuildLookAtMatrix(lookAt, eye, target, Vector3(0, 1, 0)), 0);
        Frame(lookAt, viewMode, render);
    }
    void Frame(const Matrix4& viewMatrix, int32_t viewMode = 0, bool render = true) {
        view = viewMatrix;
        m_renderer->SetViewMatrix(view);
        Matrix4 projection;
        const plat::D3DMATRIX& p = m_renderer->StateCache().Projection(0);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) projection.m[r][c] = p.m[r][c];
        frustum.Setup(90.0f, kNear, kFar);
        frustum.Update(view, projection);
        m_renderer->BeginFrame(0xFF000000, plat::D3DCLEAR_TARGET | plat::D3DCLEAR_ZBUFFER);
        scene.Cull(reinterpret_cast<CZPH_Camera*>(&view), &frustum, viewMode, nullptr);
        if (render) scene.Render();
    }
    size_t Meshes(int32_t pass) const { return m_renderer->PassTable().Meshes(static_cast<uint32_t>(pass)).size(); }
    // The world's calls less the fog set-up of the passes.
    std::vector<std::string> Calls() const {
        std::vector<std::string> kept;
        for (const std::string& c : world.calls)
            if (c.rfind("fog", 0) != 0 && c.rfind("target", 0) != 0 && c.rfind("blend", 0) != 0) kept.push_back(c);
        return kept;
    }
    std::vector<std::string> Lines(const std::string& text) const {
        std::vector<std::string> found;
        for (const std::string& l : engine.lines)
            if (l.find(text) != std::string::npos) found.push_back(l);
        return found;
    }

    // The frame drawn and shown; its pixels as blue, green, red.
    std::vector<Colour> Shot() {
        m_renderer->EndFrame(0);
        EXPECT_EQ(m_renderer->Present(nullptr, nullptr, nullptr), 0);
        const std::vector<uint8_t> pixels = m_renderer->CaptureScreen(&shotWidth, &shotHeight);
        EXPECT_EQ(pixels.size(), size_t{shotWidth} * shotHeight * 4);
        std::vector<Colour> colours;
        for (size_t i = 0; i + 3 < pixels.size(); i += 4) colours.push_back({pixels[i], pixels[i + 1], pixels[i + 2]});
        return colours;
    }
    Colour At(const std::vector<Colour>& shot, uint32_t x, uint32_t y) const { return shot[size_t{y} * shotWidth + x]; }

    static constexpr int32_t kPasses = 6;
    // The engine's own streaming buffer, which a brush too large for a batch is drawn through.
    static constexpr int32_t kEngineDynamicVertices = 10000;
    uint32_t shotWidth = 0, shotHeight = 0;
    const PortalSample sample = MakePortalSample();
    RecordingWorld world;
    RecordingEngine engine{world};
    OpenPortalScene scene;                                 // cells open for what the file does not place
    Matrix4 view;
    CZPH_Frustum frustum;
};

struct WalkCase {
    const char* what;
    Vector3 eye, target;
    std::vector<std::string> traces;                       // one line per start cell
    uint32_t listed;                                       // brushes listed by the walk
};

// The walk enters a room only through a doorway it can see, narrowed to that doorway, and never goes back
// along its own path.
TEST_F(PortalFrame, WalksThroughTheDoorwaysItSees) {
    ASSERT_EQ(Load(sample.scene), plat::S_OK);
    engine.debugLevel = CZPH_PortalScene::kTraceLevel;
    const WalkCase cases[] = {
        {"looking east along both doorways", {100, 100, 200}, {1100, 100, 200},
         {"         7 Traversing 0 <B=1 M=0> ( 1 <B=1 M=0> ( 2 <B=1 M=0> ()))\n"}, 3},
        {"from the last room through one doorway at a slant: the first room lies behind a wall", {1100, 100, 350},
         {800, 75, 200}, {"         7 Traversing 2 <B=1 M=0> ( 1 <B=1 M=0> ())\n"}, 2},
        {"looking west: no doorway in view", {300, 100, 200}, {0, 100, 200}, {"         7 Traversing 0 <B=1 M=0> ()\n"}, 1},
        // Both rooms hold the eye; the doorway it stands in lies across the near plane, so the walk passes
        // it whatever it faces, but never back into a cell on its path; the first start cell stays on the
        // path of the second walk.
        {"standing in the first doorway, looking north", {400, 75, 200}, {400, 75, 1000},
         {"         7 Traversing 0 <B=1 M=0> ( 1 <B=1 M=0> ())\n", "         7 Traversing 1 <B=0 M=0> ()\n"}, 2},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.what);
        engine.lines.clear();
        Frame(c.eye, c.target, 0, false);
        EXPECT_EQ(Lines("Traversing"), c.traces);
        EXPECT_EQ(scene.OpaqueBrushCount() + scene.BlendedBrushCount(), c.listed);
        scene.Render();
        EXPECT_EQ(Meshes(2), c.listed) << "texture and lightmap: pass + 2 with the brush's own shader";
        m_renderer->EndFrame(0);
    }
}

// A portal is tested further only while it faces along the view by more than -0.5 (its normal and the
// forward axis) and is entered only by the walk's front.
TEST_F(PortalFrame, PortalsFacingAwayByHalfOrMoreAreSkipped) {
    ASSERT_EQ(Load(MakePortalGrid(2, 1).scene), plat::S_OK);
    engine.debugLevel = CZPH_PortalScene::kTraceLevel;
    struct Case {
        const char* what;
        float normalZ;
        bool entered;
    };
    const Case cases[] = {
        {"f1 exactly -0.5", -0.5f, false},
        {"f1 just above -0.5", std::nextafter(-0.5f, 0.0f), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The view looks exactly along +z, so f1 is the normal's z; the portal in the east wall stays ahead.
        PortalLink& door = scene.m_cells[0].portals[0];
        door.normal = Vector3(std::sqrt(1.0f - c.normalZ * c.normalZ), 0.0f, c.normalZ);
        engine.lines.clear();
        Matrix4 ahead;
        ahead.MakeTranslationXYZ(-700, -150, -200);
        Frame(ahead, 0, false);
        ASSERT_EQ(Lines("Traversing").size(), 1u);
        EXPECT_EQ(Lines("Traversing")[0].find("( 1 ") != std::string::npos, c.entered) << Lines("Traversing")[0];
        m_renderer->EndFrame(0);
    }
}

// A corridor of 1002 cells seen end to end: the walk stops 1000 deep with one message for each attempt to go
// further, and the trace keeps to its 2048 characters. Brushes are listed only within the far distance.
TEST_F(PortalFrame, AWalkDeeperThanAThousandCellsStops) {
    ASSERT_EQ(Load(MakePortalGrid(1, 1002).scene), plat::S_OK);
    Frame({500, 150, 100}, {500, 150, 2000}, 0, false);
    EXPECT_EQ(Lines("ERROR:: Cell traverse count is bigger than 1000!").size(), 1u);
    EXPECT_EQ(scene.OpaqueBrushCount(), 80u) << "four brushes in each of the 20 cells before the far plane";
    m_renderer->EndFrame(0);

    engine.lines.clear();
    engine.debugLevel = CZPH_PortalScene::kTraceLevel;
    Frame({500, 150, 100}, {500, 150, 2000}, 0, false);
    EXPECT_EQ(scene.TraceText().size(), CZPH_TraceText::kCapacity);
    EXPECT_EQ(Lines("Traversing").size(), 1u);
    m_renderer->EndFrame(0);
}

struct BrushCase {
    const char* what;
    float distance, half, height;                          // along +z from the eye; half extents x and z, and y
    int32_t textures;
    uint32_t flags;
    bool blended;
    int32_t pass;                                          // -1 dropped; -2 drawn with the fade description
    bool lightmapShader;
};

// Small far brushes are dropped by the ratio of radius to distance; tall ones whose far edge nears the far
// distance draw once with the fade description; the flags choose the pass and the lightmap shader.
TEST_F(PortalFrame, BrushesDropFadeAndChooseTheirPass) {
    m_data.Write("Shaders/blend.ush", UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").Text());
    const BrushCase cases[] = {
        {"radius 79 at 6000 is drawn", 6000, 79 / 1.7f, 10, 1, 0, false, 2, false},
        {"radius 77 at 6000 is dropped (limit 78)", 6000, 77 / 1.7f, 10, 1, 0, false, -1, false},
        {"blended, radius 91 at 6000, drawn", 6000, 91 / 1.7f, 10, 1, 0, true, 2, false},
        {"blended, radius 89 at 6000, dropped (limit 90)", 6000, 89 / 1.7f, 10, 1, 0, true, -1, false},
        {"small but nearer than 5000", 4900, 1, 1, 1, 0, false, 2, false},
        {"tall, its far edge 4000 short of the far distance: fades", 3000, 1000, 500, 1, 0, false, -2, false},
        {"tall but well short of the far distance", 1000, 500, 500, 1, 0, false, 2, false},
        {"low: never fades", 3000, 1000, 499, 1, 0, false, 2, false},
        {"tall with a lightmap: never fades", 3000, 1000, 500, 2, 0, false, 2, false},
        {"flag 0x20: the top pass", 1000, 10, 10, 1, 0x20, false, 4, false},
        {"flag 8: pass + 1 with the lightmap shader", 1000, 10, 10, 1, 0x8, false, 1, true},
        {"flags 8 and 0x40: pass + 2 with the lightmap shader", 1000, 10, 10, 1, 0x48, false, 2, true},
        {"flag 4 and 0x20: the top pass, no lightmap shader", 1000, 10, 10, 1, 0x24, false, 4, false},
    };
    for (const BrushCase& c : cases) {
        SCOPED_TRACE(c.what);
        SceneBrushRecord brush = SceneBoxBrush({0, c.height, c.distance}, {c.half, c.height, c.half}, false, "stone.tga");
        if (c.textures > 1) brush.textures[1] = "wood.tga";
        brush.userShader = c.blended ? "blend.ush" : "";
        brush.flags = c.flags;
        std::vector<SceneCellRecord> cells = {{"hall", 0, {{{20000, 20000, 20000}, SceneIdentity()}}, {0}}};
        ASSERT_EQ(Load(SceneFileBytes(15, 2, {{kSceneChunkBrushes, SceneBrushBody({-1, {{"one", {brush}}}})},
                                              {kSceneChunkCells, SceneCellBody(cells)}},
                                      {-20000, -20000, -20000, 20000, 20000, 20000})),
                  plat::S_OK);
        Frame({0, c.height, 0}, {0, c.height, 1});
        EXPECT_EQ(scene.BlendedBrushCount(), c.blended ? 1u : 0u);
        EXPECT_EQ(scene.DrawnBrushes(), c.pass == -1 ? 0u : 1u);
        EXPECT_EQ(m_renderer->ScreenItemCount(), c.pass == -2 ? 1u : 0u) << "the fade draw is one screen item";
        for (int32_t pass = 0; pass < kPasses; ++pass) {
            SCOPED_TRACE(pass);
            EXPECT_EQ(Meshes(pass), pass == c.pass ? 1u : 0u);
            if (pass == c.pass) {
                EXPECT_EQ(m_renderer->PassTable().Meshes(static_cast<uint32_t>(pass))[0]->item.userShader,
                          c.lightmapShader ? scene.LightmapShader() : nullptr);
            }
        }
        EXPECT_EQ(m_renderer->Context().userShader, nullptr) << "the override ends with the brushes";
        EXPECT_EQ(scene.Brushes().Brushes()[0].visible, 0u) << "the render clears the mark";
        m_renderer->EndFrame(0);
    }
}

// Ten lights in a room: an enclosed scene lights the brushes' pass with 8 of them from slot 0, a scene
// under an open sky with 6 from slot 2, slots 0 and 1 keeping the sun and the second light.
TEST_F(PortalFrame, EightLightsEnclosedSixUnderAnOpenSky) {
    std::vector<CZPH_SceneLight> lights(10);
    for (size_t i = 0; i < lights.size(); ++i) {
        CZPH_SceneLight& l = lights[i];
        l.light.Type = plat::D3DLIGHT_POINT;
        l.light.Position = {600.0f + static_cast<float>(i), 100.0f, 200.0f};
        l.light.Range = 1000.0f;
        l.light.Diffuse = l.baseDiffuse = {1, 1, 1, 1};
    }
    lights[9].flags = 0x20;                                // not offered by the walk
    struct Case {
        const char* what;
        int32_t kind;
        int32_t first, count;
    };
    const Case cases[] = {{"enclosed", 2, 0, 8}, {"open sky", 1, 2, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Load(SceneFileBytes(15, c.kind, sample.chunks, {0, 0, 0, 1200, 200, 400})), plat::S_OK);
        for (CZPH_SceneLight& l : lights) {
            l.offered = 0;
            scene.m_cells[1].lights.PushBack(&l);
        }
        Frame({500, 100, 200}, {1100, 100, 200});
        const PassStateBlock& lit = m_renderer->PassTable().Block(2);
        int32_t set = 0;
        for (int32_t slot = c.first; slot < PassStateBlock::kLights; ++slot) set += lit.lightModes[slot] == PassStateBlock::kSet;
        EXPECT_EQ(set, c.count);
        EXPECT_EQ(lit.lights[c.first].Type, plat::D3DLIGHT_POINT);
        if (c.first == 2) {
            EXPECT_EQ(lit.lights[0].Type, plat::D3DLIGHT_DIRECTIONAL) << "the sun";
        }
        m_renderer->EndFrame(0);
        scene.Unload();
    }
}

// Sounds heard within 10000 units take their step and, when looping, join the playing list until a walk
// no longer meets them; spawners are met once a walk; entities in view are listed and told, those just out of
// view keep moving; a second view such as the water's meets no sounds and tells no entity.
TEST_F(PortalFrame, TheWalkMeetsSoundsSpawnersAndEntities) {
    ASSERT_EQ(Load(sample.scene), plat::S_OK);
    CZPH_SceneSound loop, far;
    loop.matrix = far.matrix = plat::D3DMATRIX{};
    loop.soundId = 1;
    loop.flags = 1;
    loop.matrix.m[3][0] = 600;
    far.soundId = 2;
    far.matrix.m[3][0] = 20000;
    CZPH_AmbientSpawner spawner;
    spawner.spawnName = "moths";
    std::vector<std::string> calls;
    RecordingEntity ahead(calls, "ahead", {700, 100, 200}), behind(calls, "behind", {0, 100, 200}),
        farBehind(calls, "far", {-6000, 100, 200}), skipped(calls, "skipped", {700, 100, 250});
    skipped.flags = kEntitySkip;
    PortalCell& room1 = scene.m_cells[1];
    room1.sounds.PushBack(&loop);
    room1.sounds.PushBack(&far);
    room1.spawners.PushBack(&spawner);
    for (RecordingEntity* e : {&ahead, &behind, &farBehind, &skipped}) room1.objects.PushBack(e);

    Frame({500, 100, 200}, {1100, 100, 200});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"sound 1", "spawn moths", "clear billboard batches", "draw billboard batches"}));
    EXPECT_EQ(calls, (std::vector<std::string>{"shown ahead 200", "update behind", "render ahead"}));
    EXPECT_EQ(ahead.drawn, 0u) << "drawing clears the mark";
    EXPECT_EQ(loop.flags, 0x201u) << "playing; met and heard cleared for the next walk";
    EXPECT_EQ(far.flags, 0u);
    EXPECT_EQ(spawner.flags, 0u);
    m_renderer->EndFrame(0);

    // Looking west from the first room the second is not entered: the looping sound gets its stop. Cell 0
    // counts as the outdoors, so the sky model is drawn even in an enclosed scene.
    world.calls.clear();
    calls.clear();
    Frame({300, 100, 200}, {0, 100, 200});
    EXPECT_EQ(Calls(), (std::vector<std::string>{"clear billboard batches", "stop 1", "sky model 300 100 200 0",
                                                 "draw billboard batches"}));
    EXPECT_EQ(loop.flags, 1u);
    EXPECT_TRUE(calls.empty());
    m_renderer->EndFrame(0);

    world.calls.clear();
    Frame({500, 100, 200}, {1100, 100, 200}, 1);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"clear billboard batches", "draw billboard batches"}))
        << "no sounds or spawners in a second view";
    EXPECT_EQ(calls, (std::vector<std::string>{"render ahead"}));
    EXPECT_EQ(ahead.distance, 200.0f);
    m_renderer->EndFrame(0);
}

// The sky is drawn when the walk reached a cell open to the sky: updated, drawn round the focus and with its
// sun flare in the main view, its model after the brushes; from version 14 it takes the environment's own
// colour as its sixth. A walk that stays indoors sets the overhead sun instead.
TEST_F(PortalFrame, TheSkyFollowsTheWalkOutdoors) {
    world.skyCreated = true;
    for (uint32_t version : {13u, 15u}) {
        SCOPED_TRACE(version);
        ASSERT_EQ(Load(SceneFileBytes(version, 1, sample.chunks, {0, 0, 0, 1200, 200, 400})), plat::S_OK);
        world.skyFrames.clear();
        Frame({500, 100, 200}, {0, 100, 200});
        EXPECT_EQ(scene.OutdoorReached(), 1) << "cell 0 is the outdoors";
        ASSERT_EQ(world.skyFrames.size(), 1u);
        EXPECT_EQ(world.skyFrames[0].colours[4], 0xFF000005u);
        EXPECT_EQ(world.skyFrames[0].colours[5], version < 14 ? 0xFFE0E0E0u : 0xFF000006u);
        EXPECT_FLOAT_EQ(world.skyFrames[0].time, engine.time);
        const std::vector<std::string> expected = {"clear billboard batches", "sky 500 100 200 0", "sun flare 500 100 200 100",
                                                   "sky model 500 100 200 0", "draw billboard batches"};
        EXPECT_EQ(Calls(), expected);
        m_renderer->EndFrame(0);
    }
    world.calls.clear();
    engine.sunDirections.clear();
    Frame({500, 100, 200}, {1100, 100, 200});
    EXPECT_EQ(scene.OutdoorReached(), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"clear billboard batches", "draw billboard batches"}));
    ASSERT_FALSE(engine.sunDirections.empty());
    EXPECT_FLOAT_EQ(engine.sunDirections.back().z, 0.1f) << "the overhead sun";
    m_renderer->EndFrame(0);
}

// The sample scene through the real renderer: from the first room looking east along both doorways. The
// textures are solid, so a pixel is the texture's colour times its room's lightmap (DXT3: 0x40 0x80 0xC0
// come back as 66 132 189 in red and blue, 65 130 190 in green).
TEST_F(PortalFrame, SampleSceneThroughTheRenderer) {
    m_data.Write("Textures/stone.tga", SolidTga(0xFFC08040u));
    m_data.Write("Textures/wood.tga", SolidTga(0xFF40C080u));
    ASSERT_EQ(Load(sample.scene), plat::S_OK);
    Frame({100, 100, 200}, {1100, 100, 200});
    const std::vector<Colour> shot = Shot();
    ASSERT_FALSE(shot.empty());
    EXPECT_EQ(m_renderer->SaveScreenshot("portal_scene.bmp"), 0);
    // A view ray through pixel (x, y) leaves the eye along (x + 0.5 - w/2) / (w/2) to the right (world -z) and
    // (h/2 - y - 0.5) / (h/2) up for each unit east.
    auto modulate = [](uint32_t texel, uint32_t lightmap) { return static_cast<int>(texel * lightmap / 255); };
    struct Probe {
        const char* what;
        uint32_t x, y;
        Colour expected;
    };
    const uint32_t cx = shotWidth / 2, cy = shotHeight / 2;
    const Probe probes[] = {
        {"centre: the last room's east wall through both doorways", cx, cy,
         {modulate(0x40, 189), modulate(0x80, 190), modulate(0xC0, 189)}},
        {"the middle room's east wall beside the second doorway", cx + cx * 12 / 100, cy,
         {modulate(0x80, 132), modulate(0xC0, 130), modulate(0x40, 132)}},
        {"the first room's ceiling", cx, 2, {modulate(0x40, 66), modulate(0x80, 65), modulate(0xC0, 66)}},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        ExpectColour(At(shot, p.x, p.y), p.expected);
    }
}

constexpr uint32_t kWallColour = 0xFF20A040u, kBlockColour = 0xFFE02010u;

// A hall (x 0-1000, z 0-1000, 200 high) whose east wall has a doorway (z 450-550, 150 high) straight ahead of
// an eye at (100, 100, 500) looking east, and an annex beyond it, east of the hall with a wing north of it,
// whose red block fills the view through the doorway. The annex is always joined to the hall by a portal in
// the north wall beside the eye, out of its view; with doorwayPortal the doorway holds a second one, else it
// is a hole the walk knows nothing of.
std::vector<uint8_t> HallAndAnnex(bool doorwayPortal) {
    SceneBrushRecord hall = SceneRoomBrush({500, 100, 500}, {500, 100, 500}, {{true, 450, 550, 150}}, "wall.tga");
    SceneBrushRecord block = SceneBoxBrush({1500, 75, 500}, {10, 150, 150}, false, "block.tga");
    const std::vector<SceneCellRecord> cells = {
        {"hall", 0, {{{500, 100, 500}, SceneIdentity(500, 100, 500)}}, {0}},
        {"annex", 0, {{{500, 100, 500}, SceneIdentity(1500, 100, 500)}, {{500, 100, 250}, SceneIdentity(500, 100, 1250)}}, {1}},
    };
    // Each side's quadrilateral is wound so that its normal points on into the other cell.
    std::vector<ScenePortalRecord> portals = {
        {"north", 0, {{{200, 0, 1000}, {200, 150, 1000}, {400, 150, 1000}, {400, 0, 1000}}},
         1, {{{400, 0, 1000}, {400, 150, 1000}, {200, 150, 1000}, {200, 0, 1000}}}},
    };
    if (doorwayPortal)
        portals.push_back({"doorway", 0, {{{1000, 0, 550}, {1000, 150, 550}, {1000, 150, 450}, {1000, 0, 450}}},
                           1, {{{1000, 0, 450}, {1000, 150, 450}, {1000, 150, 550}, {1000, 0, 550}}}});
    return SceneFileBytes(15, 2,
                          {{kSceneChunkBrushes, SceneBrushBody({-1, {{"rooms", {hall, block}}}})},
                           {kSceneChunkCells, SceneCellBody(cells)},
                           {kSceneChunkPortals, ScenePortalBody(portals)}},
                          {0, 0, 0, 2000, 200, 1500});
}

// A room seen through no portal in view is not drawn, though its block lies in the view: through the
// doorway without a portal the frame keeps its clear colour, while the doorway's portal lets the walk in and
// the block shows there. The hall's wall beside the doorway is drawn either way.
TEST_F(PortalFrame, ARoomBehindAPortalOutOfViewIsNotDrawn) {
    m_data.Write("Textures/wall.tga", SolidTga(kWallColour));
    m_data.Write("Textures/block.tga", SolidTga(kBlockColour));
    struct Case {
        const char* what;
        bool doorwayPortal;
        uint32_t drawn;                                    // brushes drawn
        Colour doorway;
    };
    const Case cases[] = {
        {"only the north portal, out of view", false, 1, {0, 0, 0}},
        {"a portal in the doorway, in view", true, 2, Shown(kBlockColour)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Load(HallAndAnnex(c.doorwayPortal)), plat::S_OK);
        Frame({100, 100, 500}, {1100, 100, 500});
        EXPECT_EQ(scene.DrawnBrushes(), c.drawn);
        const std::vector<Colour> shot = Shot();
        ASSERT_FALSE(shot.empty());
        // A view ray through pixel (x, y) goes (x + 0.5 - 80) / 80 to the right (world -z) and
        // (60 - y - 0.5) / 60 up for each unit east: pixel (80, 62) meets the doorway 900 units away at
        // (z 499, y 62) and the block behind it; pixel (100, 62) the east wall at (z 269, y 62).
        SCOPED_TRACE("through the doorway");
        ExpectColour(At(shot, 80, 62), c.doorway);
        SCOPED_TRACE("the east wall beside it");
        ExpectColour(At(shot, 100, 62), Shown(kWallColour));
    }
}

// A brush of 6001 vertices gets no batch and is drawn from the pools through the renderer's streaming
// buffer, like one of 6000 from its batch. Its one quad (x -400 to 400, y -300 to 500, 990 ahead of the eye,
// facing it) is made of its last four vertices, so a draw that stopped short of the end would lose its
// lower right triangle.
TEST_F(PortalFrame, ABrushOverTheBatchLimitIsStillDrawn) {
    m_data.Write("Textures/block.tga", SolidTga(kBlockColour));
    struct Case {
        const char* what;
        uint16_t vertices;
        uint32_t batches;
    };
    const Case cases[] = {{"6000 vertices, from its batch", 6000, 1}, {"6001 vertices, from the pools", 6001, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneBrushRecord brush;
        brush.textures[0] = "block.tga";
        brush.centre = {0, 100, 990};
        brush.half = {400, 400, 1};
        brush.vertices.resize(c.vertices - 4u);
        for (SceneVec3 corner : {SceneVec3{-400, -300, 990}, SceneVec3{-400, 500, 990}, SceneVec3{400, 500, 990},
                                 SceneVec3{400, -300, 990}})
            brush.vertices.push_back({corner, {0, 0, -1}});
        const uint16_t first = static_cast<uint16_t>(c.vertices - 4u);
        // Clockwise as the eye sees them: lower left, upper left, upper right; lower left, upper right, lower right.
        for (int corner : {0, 1, 2, 0, 2, 3}) brush.indices.push_back(static_cast<uint16_t>(first + corner));
        const std::vector<SceneCellRecord> cells = {{"hall", 0, {{{20000, 20000, 20000}, SceneIdentity()}}, {0}}};
        ASSERT_EQ(Load(SceneFileBytes(15, 2, {{kSceneChunkBrushes, SceneBrushBody({-1, {{"big", {brush}}}})},
                                              {kSceneChunkCells, SceneCellBody(cells)}},
                                      {-20000, -20000, -20000, 20000, 20000, 20000})),
                  plat::S_OK);
        EXPECT_EQ(scene.Brushes().BatchCount(), c.batches);
        Frame({0, 100, 0}, {0, 100, 1});
        EXPECT_EQ(scene.DrawnBrushes(), 1u);
        const std::vector<Colour> shot = Shot();
        ASSERT_FALSE(shot.empty());
        // Pixel (x, y) looks (x + 0.5 - 80) / 80 right and (60 - y - 0.5) / 60 up for each unit ahead.
        SCOPED_TRACE("pixel (100, 80): the quad's lower right triangle at (254, -238)");
        ExpectColour(At(shot, 100, 80), Shown(kBlockColour));
        SCOPED_TRACE("pixel (60, 40): its upper left triangle at (-241, 422)");
        ExpectColour(At(shot, 60, 40), Shown(kBlockColour));
        SCOPED_TRACE("pixel (2, 2): beside the quad, the clear colour");
        ExpectColour(At(shot, 2, 2), {0, 0, 0});
    }
}

// The lights the walk chose are the ones the device has on while the brushes' pass is drawn: ten lights in
// the middle room, the brighter eight (enclosed) or six (open sky) chosen, brightest first; then a walk
// that stays in the first room chooses its three lights and the slots no longer chosen go off on the device.
// The pass after the brushes' switches every light off, so here it leaves them as they are and the device
// keeps what the brushes' pass sent.
TEST_F(PortalFrame, TheChosenLightsAreTheOnesOnTheDevice) {
    std::vector<SceneLightRecord> lights;
    // With ranges far past the rooms the selection scores each light its brightness times ten, rounded:
    // 2, 4, ... 20 in the middle room (x 560 to 632), 1, 2, 3 in the first (x 100 to 140).
    for (int i = 0; i < 10; ++i) {
        SceneLightRecord l;
        l.position = {560.0f + 8.0f * static_cast<float>(i), 100, 200};
        l.diffuse = {0.2f * static_cast<float>(i + 1), 0, 0};
        l.range = 5000;
        l.flags = 0x10;                                    // placed as a point: one room only
        lights.push_back(l);
    }
    for (int i = 0; i < 3; ++i) {
        SceneLightRecord l = lights[0];
        l.position = {100.0f + 20.0f * static_cast<float>(i), 100, 200};
        l.diffuse = {0, 0, 0.1f * static_cast<float>(i + 1)};
        lights.push_back(l);
    }
    std::vector<SceneChunk> chunks = sample.chunks;
    chunks.push_back({2, SceneLightBody(lights, 15)});
    struct Case {
        const char* what;
        int32_t kind;
        uint32_t first;                                    // the first slot of the chosen lights
    };
    const Case cases[] = {{"enclosed", 2, 0}, {"open sky", 1, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Load(SceneFileBytes(15, c.kind, chunks, {0, 0, 0, 1200, 200, 400})), plat::S_OK);
        struct Walk {
            const char* what;
            Vector3 eye, target;
            std::vector<float> chosen;                     // x of the light on in each slot from the first
        };
        std::vector<float> brightest;
        for (uint32_t slot = c.first; slot < 8; ++slot) brightest.push_back(632.0f - 8.0f * static_cast<float>(slot - c.first));
        const Walk walks[] = {
            {"east through both doorways", {100, 100, 200}, {1100, 100, 200}, brightest},
            {"west, the first room only", {300, 100, 200}, {0, 100, 200}, {140, 120, 100}},
        };
        for (const Walk& w : walks) {
            SCOPED_TRACE(w.what);
            Frame(w.eye, w.target);
            m_renderer->PassTable().Block(3).lightingMode = PassStateBlock::kOff;
            m_renderer->EndFrame(0);
            plat::IDirect3DDevice9* device = m_renderer->Device();
            for (uint32_t slot = 0; slot < 8; ++slot) {
                SCOPED_TRACE(slot);
                plat::BOOL on = plat::FALSE;
                plat::D3DLIGHT9 light{};
                ASSERT_EQ(device->GetLightEnable(slot, &on), plat::D3D_OK);
                ASSERT_EQ(device->GetLight(slot, &light), plat::D3D_OK);
                if (slot < c.first) {
                    EXPECT_TRUE(on);
                    EXPECT_EQ(light.Type, plat::D3DLIGHT_DIRECTIONAL) << "the sun and the second light";
                    continue;
                }
                const size_t k = slot - c.first;
                EXPECT_EQ(on != plat::FALSE, k < w.chosen.size());
                if (k < w.chosen.size()) {
                    EXPECT_EQ(light.Type, plat::D3DLIGHT_POINT);
                    EXPECT_FLOAT_EQ(light.Position.x, w.chosen[k]);
                }
            }
            EXPECT_EQ(scene.DynamicLightCount(), static_cast<int32_t>(w.chosen.size()));
        }
    }
}

} // namespace
