/*
 * Tests that the engine's weather, sky, water, fog and decals follow console events and start-up
 * data when the engine is started from a generated data folder. Each test starts the engine
 * through the fixture, checks that Init succeeded, then drives ExecuteEvent or the world services
 * and reads back console output and environment state. Here decal events have nothing to mark and
 * weather has no sprites, so both place or start nothing.
 */
#include "tests/Engine/engine/device/EngineFixture.h"

#include <string>
#include <vector>

namespace {

// Packs a type and three arguments into an event; the decal events take their placement matrix as
// the pointer in arg3, which defaults to nullptr.
CZPH_EngineEvent Event(uint32_t type, uint32_t arg1 = 0, uint32_t arg2 = 0, const void* arg3 = nullptr) {
    CZPH_EngineEvent e;
    e.type = type;
    e.arg1 = CZPH_EventArg::FromU32(arg1);
    e.arg2 = CZPH_EventArg::FromU32(arg2);
    e.arg3 = CZPH_EventArg::FromPtr(arg3);
    return e;
}

} // namespace

// The generated folder's "Weather.ini" names no textures: the weather can start nothing, but the console's
// ranges and the sky's and water's settings are the engine's own.
TEST_F(EngineTest, WeatherSkyAndWaterEventsKeepTheirRanges) {
    Start();
    ASSERT_EQ(m_init, 0);
    struct Case { const char* what; uint32_t type; uint32_t value; float mode; const char* line; uint32_t skyDetail; };
    const Case cases[] = {
        {"rain of 5", 55, 5, kEventModeSet, "->Parameter Range is (10-700)", 2},
        {"rain of 701", 55, 701, kEventModeSet, "->Parameter Range is (10-700)", 2},
        {"snow of 9", 56, 9, kEventModeSet, "->Parameter Range is (10-700)", 2},
        {"rain of 700", 55, 700, kEventModeSet, nullptr, 2},
        {"stop", 57, 0, kEventModeSet, nullptr, 2},
        {"sky detail 3", 84, 3, kEventModeSet, "->Parameter Range is (0-2)", 2},
        {"sky detail 0", 84, 0, kEventModeSet, nullptr, 0},
        {"sky detail asked", 84, 0, kEventModeQuery, "->Sky LOD = 0", 0},
        {"water 2", 88, 2, kEventModeSet, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Counting output lines first lets the cases with no expected line check that nothing at
        // all was printed, since Printed only looks for one match anywhere in the output.
        const size_t before = m_engine->Console().OutputCount();
        CZPH_EngineEvent e = Event(c.type, c.value);
        m_engine->ExecuteEvent(&e, c.mode, nullptr);
        if (c.line) {
            EXPECT_TRUE(Printed(c.line));
        } else {
            EXPECT_EQ(m_engine->Console().OutputCount(), before);
        }
        // A refused value keeps the previous setting: detail 3 is rejected so it stays 2 until
        // detail 0 is accepted, and the query then reports 0 without changing it.
        EXPECT_EQ(m_engine->Environment().Sky().Detail(), c.skyDetail);
    }
    EXPECT_FALSE(m_engine->Environment().Weather().Running());     // no rain sprites in this folder
    // Reflection mode 1 goes with the device reporting hardware transform and lighting, so the
    // check holds on either kind of device.
    EXPECT_EQ(m_engine->Environment().Water().ReflectionMode() == 1,
              (m_engine->RendererObject().Caps().DevCaps & plat::D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0);
}

TEST_F(EngineTest, StartUpReadsTheFogListAndSetsUpWaterDecalsAndWeather) {
    Start();
    ASSERT_EQ(m_init, 0);
    CZPH_EngineWorld& world = m_engine->Environment();
    EXPECT_EQ(world.Fog().Entry(1).colour.value, 0x0078828Cu);              // 120, 130, 140
    EXPECT_FLOAT_EQ(world.Fog().Entry(2).density, 1500.0f);
    EXPECT_EQ(world.Decals().Count(), 1u);
    EXPECT_EQ(world.Decals().Buffer().vertexCount, CZPH_DecalManager::kBufferVertices);
    EXPECT_NE(world.Decals().Buffer().vertexBuffer, nullptr);

    // The scene's fog rows reach the list: preset 2 becomes the target and the current fog moves to it.
    CZPH_SceneWorldServices& services = m_engine->World();
    services.SelectFog(2);
    services.SelectFog(100);                                        // no such preset: the target stays
    const CZPH_FogValue fog = services.BlendFog(1.0f);
    EXPECT_EQ(fog.colour, 0xFFC8C8D2u);
    EXPECT_FLOAT_EQ(fog.density, 750.0f);
}

TEST_F(EngineTest, DecalEventsWithoutASceneOrMatrixPlaceNothing) {
    Start();
    ASSERT_EQ(m_init, 0);
    Matrix4 at(true);
    CZPH_EngineEvent scatter = Event(384, 0x00000000u, 0, &at);
    m_engine->ExecuteEvent(&scatter, kEventModeSet, nullptr);
    EXPECT_EQ(scatter.arg2.I32(), 1);                               // the radius was raised to 1
    CZPH_EngineEvent placed = Event(385, 0, 0xFFF6000Au, nullptr);
    m_engine->ExecuteEvent(&placed, kEventModeSet, nullptr);
    // Neither event adds a decal: the scatter had no scene to mark and the placed one had no
    // matrix.
    EXPECT_EQ(m_engine->Environment().Decals().ActiveCount(), 0);
}
