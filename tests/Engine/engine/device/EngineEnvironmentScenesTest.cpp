#include "tests/Engine/engine/device/SampleScenesEngine.h"
#include "tools/datagen/SampleWorld.h"

#include <cmath>
#include <vector>

namespace {

class EngineEnvironmentScenesTest : public SampleScenesEngine {
protected:
    void SetUp() override {
        WriteSampleScenes();
        StartEngine();
        ASSERT_EQ(m_engine->LoadScene(datagen::kSampleSceneFile, nullptr, 0), 0);
        Matrix4 camera(true);
        camera.MakeTranslationXYZ(200.0f, 100.0f, 50.0f);
        m_engine->Camera().SetWorldMatrix(camera);
    }
    void Execute(uint32_t type, uint32_t arg1, uint32_t arg2, const void* arg3) {
        m_event.type = type;
        m_event.arg1 = CZPH_EventArg::FromU32(arg1);
        m_event.arg2 = CZPH_EventArg::FromU32(arg2);
        m_event.arg3 = CZPH_EventArg::FromPtr(arg3);
        m_engine->ExecuteEvent(&m_event, kEventModeSet, nullptr);
    }
    CZPH_EngineEvent m_event;
};

// The sample world: the sample hills under their sky.
class EngineSkyTest : public SampleScenesEngine {
protected:
    void SetUp() override {
        WriteSampleScenes();
        StartEngine();
        ASSERT_EQ(m_engine->LoadScene(datagen::kSampleWorldSceneFile, nullptr, 0), 0);
        Matrix4 camera(true);
        camera.MakeTranslationXYZ(0.0f, 2000.0f, 0.0f);
        m_engine->Camera().SetWorldMatrix(camera);
    }
    // The game sets the clock as the server's time arrives: engine event 58 with the hours.
    void SetTimeOfDay(float hours) {
        CZPH_EngineEvent event;
        event.type = 58;
        event.arg1 = CZPH_EventArg::FromFloat(hours);
        m_engine->ExecuteEvent(&event, kEventModeSet, nullptr);
    }
};

} // namespace

// The sample rooms' floor takes the decals of events 384 and 385 placed as the engine's executor places them;
// the sample's first decal type lasts 5 s and its third 15, so frames 20 s on find them faded and kept.
TEST_F(EngineEnvironmentScenesTest, DecalEventsMarkTheFloorAroundTheMatrix) {
    CZPH_DecalManager& decals = m_engine->Environment().Decals();
    Matrix4 at(true);
    at.MakeTranslationXYZ(200.0f, 0.0f, 200.0f);
    Execute(384, 0x00000000u, 0, &at);                              // type 0, radius 0
    EXPECT_EQ(m_event.arg2.I32(), 1);
    ASSERT_EQ(decals.ActiveCount(), 1);
    // The floor's triangles come whole: the decal's box holds the point.
    EXPECT_LE(std::abs(decals.Active()->centre.x - 200.0f), decals.Active()->halfExtents.x);
    EXPECT_LE(std::abs(decals.Active()->centre.z - 200.0f), decals.Active()->halfExtents.z);
    Execute(385, 0x00000000u, 0xFFF6000Au, &at);                    // offset (10, 0, -10)
    ASSERT_EQ(decals.ActiveCount(), 2);
    Execute(385, 0x00050005u, 0, &at);                              // type 5: beyond the list
    EXPECT_EQ(decals.ActiveCount(), 2);
    Execute(385, 0x00020002u, 0, &at);                              // the splat: its 1 s means 15
    ASSERT_EQ(decals.ActiveCount(), 3);
    const CZPH_DecalManager::Decal* splat = CZPH_DecalManager::Next(CZPH_DecalManager::Next(decals.Active()));
    EXPECT_STREQ(splat->mesh.desc.textures.textures[0]->name, "splat.dds");
    EXPECT_FLOAT_EQ(splat->duration, 15.0f);

    ASSERT_EQ(m_engine->RenderFrame(nullptr, nullptr), 0);
    m_clock.Advance(20000);
    for (int i = 0; i < 400 && decals.ActiveCount() > 0; ++i) {
        m_clock.Advance(50);
        m_engine->Update();
    }
    EXPECT_EQ(decals.ActiveCount(), 0);
    EXPECT_EQ(decals.SpentCount(), 3);

    m_engine->RemoveScene();
    EXPECT_EQ(decals.SpentCount(), 0);
    EXPECT_EQ(decals.FreeCount(), static_cast<int32_t>(CZPH_DecalManager::kDecals));
}

// The sample's "Weather.ini" names rain sprites: event 55 starts rain that the frames carry on and a
// scene removal clears.
TEST_F(EngineEnvironmentScenesTest, RainFromTheConsoleFallsInTheFramesAndEndsWithTheScene) {
    CZPH_Weather& weather = m_engine->Environment().Weather();
    Execute(55, 100, 0, nullptr);
    ASSERT_TRUE(weather.Raining());
    for (int i = 0; i < 20; ++i) {
        m_clock.Advance(50);
        m_engine->Update();
    }
    EXPECT_GT(weather.Alive(), 0);
    Execute(56, 200, 0, nullptr);
    EXPECT_TRUE(weather.Snowing());
    m_engine->RemoveScene();
    EXPECT_FALSE(weather.Running());
}

// Each frame turns the time of day into the orbits' angles (the sun's 0 at noon, the moon half a day
// behind) and hands them to the sky, which stands the sun at (0, 0, 13000) and the moon at (0, 0, 12000) of
// their matrices: overhead at angle 0, a quarter turn every six hours, down towards +z in the evening. The
// values are worked out by hand: a = 2 pi t / 86400 - pi puts the sun at 13000 (0, cos a, sin a) and the moon
// opposite at 12000 (0, -cos a, -sin a). The hours before noon wrap the sun's angle past 0 into 2 pi, the
// last seconds of the day bring the moon's up to 2 pi, and 24 hours is midnight again.
TEST_F(EngineSkyTest, TheFrameTurnsTheOrbitsIntoTheSunAndTheMoonOfTheSky) {
    struct Case { const char* what; float hours; float sunY, sunZ, moonY, moonZ; };
    const Case cases[] = {
        {"midnight, the orbits' start", 0.0f, -13000.0f, 0.0f, 12000.0f, 0.0f},
        {"three in the morning", 3.0f, -9192.388f, -9192.388f, 8485.281f, 8485.281f},
        {"six in the morning", 6.0f, 0.0f, -13000.0f, 0.0f, 12000.0f},
        {"nine in the morning", 9.0f, 9192.388f, -9192.388f, -8485.281f, 8485.281f},
        {"noon", 12.0f, 13000.0f, 0.0f, -12000.0f, 0.0f},
        {"half past two (37.5 degrees past noon)", 14.5f, 10313.593f, 7913.899f, -9520.240f, -7305.137f},
        {"six in the evening", 18.0f, 0.0f, 13000.0f, 0.0f, -12000.0f},
        {"nine in the evening", 21.0f, -9192.388f, 9192.388f, 8485.281f, -8485.281f},
        // 86396.484375 s: 3.515625 s before midnight is 0.00025566 rad short of the turn.
        {"3.5 s before midnight", 24.0f - 1.0f / 1024.0f, -13000.0f, 3.324f, 12000.0f, -3.068f},
        {"24 hours: midnight again", 24.0f, -13000.0f, 0.0f, 12000.0f, 0.0f},
    };
    const CZPH_Sky& sky = m_engine->Environment().Sky();
    ASSERT_TRUE(sky.Created());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_clock.Advance(50);
        SetTimeOfDay(c.hours);
        m_engine->Update();
        Vector3 sun, moon;
        Vector3TransformNormal(sun, sky.SunMatrix(), {0.0f, 0.0f, 13000.0f});
        Vector3TransformNormal(moon, sky.MoonMatrix(), {0.0f, 0.0f, 12000.0f});
        EXPECT_NEAR(sun.x, 0.0f, 0.05f);
        EXPECT_NEAR(sun.y, c.sunY, 0.05f);
        EXPECT_NEAR(sun.z, c.sunZ, 0.05f);
        EXPECT_NEAR(moon.x, 0.0f, 0.05f);
        EXPECT_NEAR(moon.y, c.moonY, 0.05f);
        EXPECT_NEAR(moon.z, c.moonZ, 0.05f);
    }
}
