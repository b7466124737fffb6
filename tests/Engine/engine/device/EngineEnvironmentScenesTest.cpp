#include "tests/Engine/engine/device/SampleScenesEngine.h"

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
