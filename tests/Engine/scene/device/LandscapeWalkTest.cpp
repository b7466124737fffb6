/*
 * Tests one frame of walking a loaded flat landscape: culling, drawing, sounds, spawners,
 * billboards, passes and lights. The LandscapeFrame fixture supplies the scene, engine, recording
 * world, frustum and renderer; SetUp here writes a flat terrain and loads it. Cull clears the
 * world's calls and the entity log before calling scene.Cull, so each check sees a single cull.
 * View mode 0 is the main view. Mode 1 lists and draws without playing sounds, spawning, calling
 * entity callbacks or moving the sky.
 */
#include "Engine/core/ColorArgb.h"
#include "tests/Engine/scene/device/LandscapeFrameFixture.h"

namespace {

// An entity that writes down what the scene asks of it.
class RecordingEntity : public CZPH_SceneEntity {
public:
    // The entity keeps a reference to the log, so the log has to outlive it; the fixture's log
    // does. Each callback appends its verb and name, so one vector records the order across
    // entities.
    RecordingEntity(std::vector<std::string>& log, std::string name, const Vector3& at, float r) : m_log(log), m_name(std::move(name)) {
        centre = at;
        radius = r;
    }
    void Update(float) override { m_log.push_back("update " + m_name); }
    void Render(CZPH_SceneEngineServices*, float) override { m_log.push_back("render " + m_name); }
    void Shown(CZPH_SceneEngineServices*, float d) override {
        m_log.push_back("shown " + m_name);
        shownAt = d;
    }
    // Stays -1 until Shown passes a distance.
    float shownAt = -1.0f;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

// The matrix is zeroed and only the translation row is set, which gives the sound's position.
CZPH_SceneSound SoundAt(int32_t id, const Vector3& p) {
    CZPH_SceneSound sound;
    sound.soundId = id;
    sound.matrix = plat::D3DMATRIX{};
    sound.matrix.m[3][0] = p.x;
    sound.matrix.m[3][1] = p.y;
    sound.matrix.m[3][2] = p.z;
    return sound;
}

// The world's calls without those of the pass fog.
std::vector<std::string> Drawing(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    for (const std::string& c : calls)
        if (c.rfind("target", 0) != 0 && c.rfind("blend", 0) != 0) out.push_back(c);
    return out;
}

bool Has(const std::vector<std::string>& calls, const std::string& call) {
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

} // namespace

class LandscapeWalk : public LandscapeFrame {
protected:
    void SetUp() override {
        LandscapeFrame::SetUp();
        // A flat terrain, so heights and tiles are the same everywhere under the camera.
        WriteFlatTerrain(0xFF808080);
        ASSERT_EQ(LoadFlat(), plat::S_OK);
    }
    void Cull(int32_t viewMode = 0) {
        world.calls.clear();
        log.clear();
        // The first and last arguments are null; only the frustum and the view mode are passed.
        scene.Cull(nullptr, &frustum, viewMode, nullptr);
    }
    std::vector<std::string> log;
};

// The camera looks down from 10000; entities just above it are outside the frustum.
TEST_F(LandscapeWalk, SeenEntitiesAreListedAndNearUnseenOnesUpdated) {
    RecordingEntity seen(log, "seen", Vector3(1000.0f, 0.0f, 1000.0f), 50.0f);
    // Each in the middle of one tile, so that one tile lists it.
    RecordingEntity near(log, "3000 out", Vector3(3000.0f, 10100.0f, 1000.0f), 10.0f);
    RecordingEntity far(log, "7000 out", Vector3(7000.0f, 10100.0f, 1000.0f), 10.0f);
    RecordingEntity skipped(log, "skipped", Vector3(-1000.0f, 0.0f, 1000.0f), 50.0f);
    // A skipped entity gets no callback at all.
    skipped.flags = kEntitySkip;
    for (RecordingEntity* e : {&seen, &near, &far, &skipped}) scene.InsertObject(*e);

    Cull();
    EXPECT_EQ(log, (std::vector<std::string>{"shown seen", "update 3000 out"}));
    EXPECT_EQ(seen.drawn, 1u);
    // The distance key is the table root of the squared distance less the radius.
    const float d2 = 1000.0f * 1000.0f + 10000.0f * 10000.0f + 1000.0f * 1000.0f;
    EXPECT_NEAR(seen.shownAt, std::sqrt(d2 - 50.0f), 60.0f);
    EXPECT_EQ(seen.distance, seen.shownAt);

    scene.Render();
    EXPECT_EQ(log, (std::vector<std::string>{"shown seen", "update 3000 out", "render seen"}));
    // Cull sets the drawn mark and Render clears it, so the next cull starts from zero.
    EXPECT_EQ(seen.drawn, 0u) << "drawing clears the mark";

    // View 1 sets the mark again but logs no Shown or Update.
    Cull(1);
    EXPECT_TRUE(log.empty()) << "another view lists without calls";
    EXPECT_EQ(seen.drawn, 1u);
    scene.Render();
}

TEST_F(LandscapeWalk, SoundsWithin10000UnitsPlayAndStopOnceLeftBehind) {
    // With the camera at (0, 10000, 0), within lies 9999 units away and beyond 10001.
    CZPH_SceneSound within = SoundAt(1, Vector3(9999.0f, 10000.0f, 0.0f));
    CZPH_SceneSound beyond = SoundAt(2, Vector3(-10001.0f, 10000.0f, 0.0f));
    scene.InsertSound(within);
    scene.InsertSound(beyond);

    Cull();
    EXPECT_TRUE(Has(world.calls, "sound 1"));
    EXPECT_FALSE(Has(world.calls, "sound 2"));
    EXPECT_EQ(within.flags, 0x200u) << "playing, and no longer marked as touched";

    // From x = -2 the first sound is 10001 away, one unit past the limit, so it stops.
    LookFrom(Vector3(-2.0f, kHeight, 0.0f));
    Cull();
    EXPECT_FALSE(Has(world.calls, "sound 1"));
    EXPECT_TRUE(Has(world.calls, "stop 1"));
    EXPECT_EQ(within.flags, 0u);
    // Stopping also clears its flags, so a second cull issues no second stop.
    Cull();
    EXPECT_FALSE(Has(world.calls, "stop 1")) << "stopped once";

    Cull(1);
    EXPECT_TRUE(std::none_of(world.calls.begin(), world.calls.end(),
                             [](const std::string& c) { return c.find("sound") != std::string::npos; }))
        << "another view leaves the sounds alone";
}

TEST_F(LandscapeWalk, SpawnersSpawnOnceAFrameInTheMainViewOnly) {
    // The spawner's position and matrix translation are both (500, 0, 500).
    CZPH_AmbientSpawner spawner;
    spawner.spawnName = "birds";
    spawner.position = {500.0f, 0.0f, 500.0f};
    spawner.matrix = plat::D3DMATRIX{};
    spawner.matrix.m[3][0] = spawner.matrix.m[3][2] = 500.0f;
    scene.InsertSpawner(spawner);
    Cull();
    // Exactly one spawn per cull; the flags return to 0 afterwards.
    EXPECT_EQ(std::count(world.calls.begin(), world.calls.end(), "spawn birds"), 1);
    EXPECT_EQ(spawner.flags, 0u);
    Cull();
    EXPECT_EQ(std::count(world.calls.begin(), world.calls.end(), "spawn birds"), 1);
    // View 1 never spawns.
    Cull(1);
    EXPECT_FALSE(Has(world.calls, "spawn birds"));
}

TEST_F(LandscapeWalk, BillboardsAreListedOnlyFromTilesWithinTheBillboardDistance) {
    CZPH_Billboard billboard;
    billboard.look.name = "tree";
    billboard.centre = Vector3(0.0f, 0.0f, 0.0f);
    billboard.radius = 100.0f;
    billboard.quad.heightFactor = 1.0f;
    scene.InsertBillboard(billboard);
    // The first reach falls short of the tile holding the billboard and the second covers it.
    for (float reach : {9000.0f, 20000.0f}) {
        SCOPED_TRACE(reach);
        engine.billboardDistance = reach;
        Cull();
        scene.Render();
        const bool drawn = std::any_of(world.calls.begin(), world.calls.end(),
                                       [](const std::string& c) { return c.rfind("billboard tree", 0) == 0; });
        EXPECT_EQ(drawn, reach > 9871.0f) << "the tiles lie 9871 deep";
    }
}

TEST_F(LandscapeWalk, TheFrameDrawsTheSkyTheBatchesAndTheFlareInTheirOrder) {
    // The sky must be created for the sky calls to be made.
    world.skyCreated = true;
    Cull();
    // Culling only clears the billboard batches; all drawing happens in Render.
    EXPECT_EQ(world.calls, (std::vector<std::string>{"clear billboard batches"}));
    world.calls.clear();
    scene.Render();
    // The camera x and z print as -0; the last field of the sky call follows the view mode, 0 here
    // and 1 in view 1.
    EXPECT_EQ(Drawing(world.calls), (std::vector<std::string>{"sky -0 10000 -0 0", "sky model -0 10000 -0 0", "draw billboard batches",
                                                              "sun flare -0 10000 -0 100"}));
    ASSERT_EQ(world.skyFrames.size(), 1u);
    EXPECT_EQ(world.skyFrames[0].colourCount, 6u) << "a version 15 file";
    Cull(1);
    world.calls.clear();
    scene.Render();
    EXPECT_EQ(Drawing(world.calls), (std::vector<std::string>{"sky -0 10000 -0 1", "sky model -0 10000 -0 0", "draw billboard batches",
                                                              "sun flare -0 10000 -0 100"}))
        << "another view does not move the sky";
    // Only the main view records a sky frame, so the count stays at one.
    EXPECT_EQ(world.skyFrames.size(), 1u);
}

TEST_F(LandscapeWalk, PassesFollowTheWeatherTheLayoutAndTheTimeOfDay) {
    uint32_t colour = 0x12345678, flags = 0;
    // Without weather the flags come back as 2 and the colour is left as it was.
    scene.GetPasses(colour, flags);
    EXPECT_EQ(flags, 2u);
    EXPECT_EQ(colour, 0x12345678u) << "no weather leaves the colour";
    world.weatherLevel = 1;
    scene.GetPasses(colour, flags);
    // Weather level 1 adds a flag, giving 3, and replaces the colour.
    EXPECT_EQ(flags, 3u);
    EXPECT_EQ(colour, 0x7F0000FFu) << "the second clear colour";
    EXPECT_EQ(scene.GetPassCount(), 2);

    struct Case { const char* what; float time; Vector3 shadow; };
    // 21600 s is 6:00 and 64800 s is 18:00: within those bounds, inclusive, the shadow falls
    // straight down, and one second outside them it tilts to z = 0.1.
    const Case cases[] = {
        {"6:00", 21600.0f, Vector3(0.0f, -1.0f, 0.0f)},
        {"18:00", 64800.0f, Vector3(0.0f, -1.0f, 0.0f)},
        {"18:00 and a second", 64801.0f, Vector3(0.0f, -1.0f, 0.1f)},
        {"5:59", 21599.0f, Vector3(0.0f, -1.0f, 0.1f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.timeOfDay = c.time;
        world.shadowDirections.clear();
        // Each Update hands the world exactly one shadow direction.
        scene.Update();
        ASSERT_EQ(world.shadowDirections.size(), 1u);
        EXPECT_NEAR(world.shadowDirections[0].x, c.shadow.x, 1e-5f);
        EXPECT_NEAR(world.shadowDirections[0].y, c.shadow.y, 1e-5f);
        EXPECT_NEAR(world.shadowDirections[0].z, c.shadow.z, 1e-5f);
    }
    // Block 1 is the lit pass: lighting set, the sun in slot 0 pointing down.
    const PassStateBlock& lit = m_renderer->PassTable().Block(1);
    EXPECT_EQ(lit.lightingMode, PassStateBlock::kSet);
    EXPECT_EQ(lit.lights[0].Direction.y, -1.0f) << "the sun's vector (0, 1, 0) falls down";
    ColorArgb ambient;
    ambient.Set(0.0f, 1.0f, 1.0f, 1.0f);
    // The lit ambient is the given colour scaled by 0.3; block 3 shares it, and block 0 has
    // lighting off.
    EXPECT_EQ(lit.ambient, ScaleColor(ambient, 0.3f).value);
    EXPECT_EQ(m_renderer->PassTable().Block(3).ambient, lit.ambient);
    EXPECT_EQ(m_renderer->PassTable().Block(0).lightingMode, PassStateBlock::kOff);
}

// The walk offers the lights of the tiles it passes for selection, except those flagged 0x20. The chosen
// light takes the slot after the sun's and the second light's, which stay on in the lit pass and in the
// objects' pass copied from it, so the day still lights the ground and the objects beside a lamp.
TEST_F(LandscapeWalk, LightsFlagged0x20AreNeverSelectedAndTheChosenFollowTheSun) {
    // Two white point lights one unit apart, x = 1000 and 1001, so slot 2's position tells which
    // one was chosen.
    CZPH_SceneLight lights[2];
    for (int i = 0; i < 2; ++i) {
        CZPH_SceneLight& l = lights[i];
        l.light.Type = plat::D3DLIGHT_POINT;
        l.light.Position = {1000.0f + static_cast<float>(i), 100.0f, 1000.0f};
        l.light.Range = 1000.0f;
        l.light.Diffuse = l.baseDiffuse = {1, 1, 1, 1};
    }
    lights[0].flags = 0x20;
    for (CZPH_SceneLight& l : lights) scene.PlaceLight(l);

    Cull();
    scene.Render();
    // The flagged light is never offered, so one dynamic light remains.
    EXPECT_EQ(scene.DynamicLightCount(), 1);
    for (const uint32_t pass : {1u, 2u}) {
        SCOPED_TRACE(pass == 1 ? "the lit pass" : "the objects' pass");
        const PassStateBlock& lit = m_renderer->PassTable().Block(pass);
        for (int32_t slot : {0, 1}) {
            EXPECT_EQ(lit.lightModes[slot], PassStateBlock::kSet) << slot;
            EXPECT_EQ(lit.lights[slot].Type, plat::D3DLIGHT_DIRECTIONAL) << slot;
        }
        EXPECT_EQ(lit.lightModes[2], PassStateBlock::kSet);
        EXPECT_EQ(lit.lights[2].Position.x, 1001.0f) << "the unflagged light";
        // Every slot after the chosen light stays off.
        for (int32_t slot = 3; slot < PassStateBlock::kLights; ++slot) EXPECT_EQ(lit.lightModes[slot], PassStateBlock::kOff) << slot;
    }
    // Unload runs while the local lights still exist.
    scene.Unload();
}
