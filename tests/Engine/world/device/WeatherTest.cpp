#include "Engine/world/Weather.h"

#include "Engine/world/Sky.h"
#include "Engine/world/WaterManager.h"
#include "tests/Engine/world/device/DecalTestCollision.h"
#include "tests/Engine/world/device/WaterFixture.h"
#include "tests/Engine/world/device/WorldFixture.h"
#include "tools/datagen/EnvironmentWriters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

// Ground at height 0 under every ray, an object when told; counts the rays.
class GroundRays final : public DecalTestCollision {
public:
    float RayDistance(const Vector3& origin, const Vector3&, float, int32_t* kind, int32_t, int32_t) override {
        ++rays;
        if (kind) *kind = objectHit ? 1 : 0;
        return origin.y - groundHeight;
    }
    float groundHeight = 0.0f;
    bool objectHit = false;
    int rays = 0;
};

// The weather on the renderer's batches with "a.tga" for rain, snow and splashes, its generator seeded, the
// camera 100 above the ground looking along +z, and a sky of its own; frames of 0.05 s.
class WeatherTest : public WorldDeviceTest {
protected:
    void SetUp() override {
        WorldDeviceTest::SetUp();
        datagen::WeatherIni ini;
        ini.rain = ini.snow = ini.rainSplash = "a.tga";
        m_data.Write("Weather.ini", datagen::WeatherIniText(ini));
        for (const char* name : {"opaque.ush", "AlphaNoZ.USH", "flash.ush"})
            m_data.Write(name, datagen::UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").Text());
        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(m_data.Path());
        const plat::HRESULT result = m_weather.Init(m_renderer.get(), nullptr);
        std::filesystem::current_path(previous);
        ASSERT_EQ(result, 0);
        m_weather.Seed(5);
        Matrix4 view(true);
        view.MakeTranslationXYZ(0.0f, -100.0f, 0.0f);
        ASSERT_EQ(m_renderer->SetViewMatrix(view), 0);
        m_sky.SetDetail(1);
    }
    void TearDown() override {
        m_weather.Release();
        WorldDeviceTest::TearDown();
    }
    void Frames(int count, CZPH_WaterManager* water = nullptr) {
        for (int i = 0; i < count; ++i) {
            m_now += 0.05f;
            m_weather.Update({{0.0f, 100.0f, 0.0f}, m_now, 0.05f, &m_sky, water, &m_ground});
        }
    }
    // The particles that are alive, slot by slot.
    int32_t AliveSlots() const {
        int32_t alive = 0;
        for (int32_t i = 0; i < CZPH_Weather::kParticles; ++i) alive += m_weather.ParticleAt(i).cycle != 0;
        return alive;
    }

    CZPH_Weather m_weather;
    CZPH_Sky m_sky;
    GroundRays m_ground;
    float m_now = 0.0f;
};

TEST_F(WeatherTest, HeavyRainWaitsForTheSkyToDarkenLightRainStartsAtOnce) {
    m_weather.StartRain(700, 0);
    Frames(1);
    EXPECT_FLOAT_EQ(m_weather.Light(), 0.9f);
    Frames(113);                                             // 5.7 s: light 0.335
    EXPECT_EQ(m_weather.Alive(), 0);
    EXPECT_EQ(m_ground.rays, 0);
    Frames(3);                                               // past 5.75 s the light reaches 0.325
    EXPECT_GT(m_weather.Alive(), 0);
    Frames(200);
    EXPECT_FLOAT_EQ(m_weather.Light(), 0.125f);
    EXPECT_FLOAT_EQ(m_sky.DayFactor(), 0.625f);

    CZPH_Weather noBatches;
    noBatches.StartRain(100, 0);
    EXPECT_FALSE(noBatches.Running());
}

TEST_F(WeatherTest, LightRainDropsAppearInTheFirstFrameTwoSpawnsAFrameAndSplashOnTheGround) {
    m_weather.StartRain(100, 0);
    Frames(1);
    EXPECT_EQ(m_weather.Alive(), 2);
    Frames(99);
    EXPECT_GT(m_weather.Alive(), 50);                       // drops that fell four times wait for a respawn
    EXPECT_GT(m_weather.ActiveSplashes(), 0);
    EXPECT_GT(m_weather.RainBatch()->Count(), 0u);
    const CZPH_Weather::Particle& p = m_weather.ParticleAt(99);
    EXPECT_EQ(p.landing, CZPH_Weather::kOnGround);
    EXPECT_GE(p.size, 17.0f);
    EXPECT_LE(p.size, 23.0f);
}

TEST_F(WeatherTest, SkyDetailTwoSpawnsFiveAFrameWithoutSplashes) {
    m_sky.SetDetail(2);
    m_weather.StartRain(100, 0);
    Frames(1);
    EXPECT_EQ(m_weather.Alive(), 5);
    Frames(100);
    EXPECT_EQ(m_weather.ActiveSplashes(), 0);
}

TEST_F(WeatherTest, ADropOnAModelLandsWithoutASplash) {
    m_ground.objectHit = true;
    m_weather.StartRain(100, 0);
    Frames(100);
    EXPECT_GT(m_weather.Alive(), 0);
    EXPECT_EQ(m_weather.ParticleAt(99).landing, CZPH_Weather::kOnObject);
    EXPECT_EQ(m_weather.ActiveSplashes(), 0);
}

TEST_F(WeatherTest, ThunderOnlyWithFiveHundredDropsOrMore) {
    struct Case { int32_t count; bool snow; bool flashes; };
    const Case cases[] = {{499, false, false}, {700, true, false}, {500, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        CZPH_Sky sky;
        m_weather.Clear();
        if (c.snow) m_weather.StartSnow(c.count, 1);
        else m_weather.StartRain(c.count, 1);
        bool flashed = false;
        for (int i = 0; i < 3000 && !flashed; ++i) {
            m_now += 0.05f;
            m_weather.Update({{0.0f, 100.0f, 0.0f}, m_now, 0.05f, &sky, nullptr, &m_ground});
            flashed = sky.FlashRecord(0).state != CZPH_Sky::kIdle;
        }
        EXPECT_EQ(flashed, c.flashes);
        if (flashed) {
            const Vector3& at = sky.FlashRecord(0).position;
            EXPECT_FLOAT_EQ(at.y, 1110.0f);
            EXPECT_NEAR(at.z, 4300.0f, 3000.0f);            // around 4300 ahead of the camera
        }
    }
}

TEST_F(WeatherTest, ASecondStartOnlyChangesTheCountAndIntensityIsHeldTo700) {
    m_weather.StartRain(100, 1);
    EXPECT_FLOAT_EQ(m_weather.Light(), 1.0f - 100 * 0.00125f);
    Frames(20);
    const int32_t alive = m_weather.Alive();
    m_weather.StartRain(300, 0);
    EXPECT_EQ(m_weather.ParticleCount(), 300);
    EXPECT_EQ(m_weather.Alive(), alive);
    m_weather.SetIntensity(900);
    EXPECT_EQ(m_weather.ParticleCount(), 700);
    Frames(5);                                               // walks all 700 slots and no further

    m_weather.Clear();
    m_weather.SetIntensity(50);                              // nothing runs: nothing changes
    EXPECT_EQ(m_weather.ParticleCount(), 700);
    EXPECT_FALSE(m_weather.Running());
}

TEST_F(WeatherTest, SnowStopsOnceFewerThan30FlakesAreLeft) {
    m_weather.StartSnow(200, 0);
    Frames(200);
    ASSERT_GT(m_weather.Alive(), 30);
    const CZPH_Weather::Particle& flake = m_weather.ParticleAt(199);
    EXPECT_GE(flake.size, 3.5f);
    EXPECT_EQ(flake.cycle >= 3, true);
    m_weather.Stop(m_now);
    EXPECT_EQ(m_weather.Stopping(), 1);
    int frames = 0;
    while (m_weather.Running() && frames < 2000) {
        Frames(1);
        ++frames;
        if (m_weather.Running()) {
            EXPECT_TRUE(m_weather.Alive() >= 30 || m_weather.Alive() == 0);
        }
    }
    EXPECT_FALSE(m_weather.Running());
    EXPECT_FLOAT_EQ(m_weather.Light(), 1.0f);
    EXPECT_EQ(m_weather.Stopping(), 0);
}

// The game lowers the count while it rains (heavy, then light) and stops the rain later: the drops alive
// above the lowered count are retired with it, so the rain still dies out, and the next rain falls again.
TEST_F(WeatherTest, ARainWhoseCountWasLoweredStillEndsAndTheNextRainFalls) {
    m_weather.StartRain(700, 0);
    Frames(400);
    ASSERT_GT(m_weather.Alive(), 60);
    m_weather.StartRain(250, 0);
    EXPECT_EQ(m_weather.ParticleCount(), 250);
    EXPECT_EQ(m_weather.Alive(), AliveSlots());
    for (int32_t i = 250; i < CZPH_Weather::kParticles; ++i) ASSERT_EQ(m_weather.ParticleAt(i).cycle, 0) << i;
    Frames(100);
    m_weather.SetIntensity(120);                             // the console's rain event while it rains
    EXPECT_EQ(m_weather.Alive(), AliveSlots());
    m_weather.Stop(m_now);
    Frames(4000);                                            // 200 s
    EXPECT_FALSE(m_weather.Running());
    EXPECT_EQ(m_weather.Alive(), 0);
    EXPECT_FLOAT_EQ(m_weather.Light(), 1.0f);

    m_weather.StartRain(250, 0);
    Frames(20);
    EXPECT_TRUE(m_weather.Raining());
    EXPECT_GT(m_weather.Alive(), 0);
}

// A rain or snow code that comes while the weather of that kind fades out starts it again at once: the
// stopping ends, the particles start afresh and keep falling.
TEST_F(WeatherTest, AStartWhileStoppingStartsTheWeatherAgain) {
    struct Case { const char* what; bool snow; };
    for (const Case& c : {Case{"rain", false}, Case{"snow", true}}) {
        SCOPED_TRACE(c.what);
        m_weather.Clear();
        const auto start = [&] { c.snow ? m_weather.StartSnow(100, 0) : m_weather.StartRain(100, 0); };
        start();
        Frames(100);
        ASSERT_GT(m_weather.Alive(), 30);
        m_weather.Stop(m_now);
        Frames(10);
        ASSERT_GT(m_weather.Stopping(), 0);
        ASSERT_TRUE(m_weather.Running());
        start();
        EXPECT_EQ(m_weather.Stopping(), 0);
        EXPECT_EQ(m_weather.Alive(), 0);
        EXPECT_EQ(AliveSlots(), 0);
        Frames(2000);                                        // 100 s
        EXPECT_EQ(c.snow, m_weather.Snowing());
        EXPECT_EQ(!c.snow, m_weather.Raining());
        EXPECT_GT(m_weather.Alive(), 30);
        EXPECT_EQ(m_weather.Alive(), AliveSlots());
    }
}

// Water 50 above the ground under the whole field: drops land on it, wherever the scene's ray found ground
// or a model below it, and ripple where they land instead of splashing. Water below the ground is not hit.
TEST_F(WeatherTest, DropsLandOnWaterAboveWhatTheSceneRayHitAndRipple) {
    struct Case { const char* what; bool object; float waterHeight; uint16_t landing; };
    const Case cases[] = {
        {"water over the ground", false, 50.0f, CZPH_Weather::kOnWater},
        {"water over a model", true, 50.0f, CZPH_Weather::kOnWater},
        {"water under the ground", false, -50.0f, CZPH_Weather::kOnGround},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_weather.Clear();
        m_ground.objectHit = c.object;
        CZPH_WaterManager water;
        ASSERT_EQ(water.Init(m_renderer.get()), 0);
        EntityScene scene;
        const CZPH_RenderMesh square = WaterSquare(3000.0f);
        ASSERT_EQ(water.AddSurface(square, Placed(0.0f, c.waterHeight, 0.0f), &scene), 0);
        scene.DrawAll();
        CZPH_WaterFrame frame;
        frame.now = m_now;
        water.Update(frame);
        ASSERT_NE(water.Nearest(), nullptr);
        m_weather.StartRain(100, 0);
        Frames(60, &water);
        EXPECT_EQ(m_weather.ParticleAt(99).landing, c.landing);
        const bool onWater = c.landing == CZPH_Weather::kOnWater;
        EXPECT_EQ(water.ActiveRipples() > 0, onWater);
        EXPECT_EQ(m_weather.ActiveSplashes() > 0, !onWater);
        water.Shutdown();
    }
}

} // namespace
