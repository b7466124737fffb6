#include "Engine/world/Weather.h"

#include "Engine/world/Sky.h"
#include "tests/Engine/world/device/DecalTestCollision.h"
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
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            m_now += 0.05f;
            m_weather.Update({{0.0f, 100.0f, 0.0f}, m_now, 0.05f, &m_sky, nullptr, &m_ground});
        }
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

} // namespace
