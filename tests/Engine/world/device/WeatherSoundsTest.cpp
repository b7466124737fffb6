// The weather's sounds on a real audio manager, heard through the driven output on the driven clock.
#include "Engine/world/Weather.h"

#include "Engine/world/Sky.h"
#include "tests/Engine/audio/AudioTestHarness.h"
#include "tests/Engine/world/device/DecalTestCollision.h"
#include "tests/Engine/world/device/WorldFixture.h"
#include "tools/datagen/EnvironmentWriters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using audiotest::Peak;

// Rain is the 2 s tone (id 60), snow and thunder are 0.2 s beeps (ids 1 and 2); the manager works in the
// audio folder, where the weather reads its "Weather.ini".
class WeatherSoundsTest : public WorldDeviceTest {
protected:
    static constexpr uint32_t kRainId = audiotest::kTone, kSnowId = 1, kThunderId = 2;

    void SetUp() override {
        WorldDeviceTest::SetUp();
        datagen::WeatherIni ini;
        ini.rain = ini.snow = ini.rainSplash = "a.tga";
        ini.rainSound = kRainId;
        ini.snowSound = kSnowId;
        ini.thunderSound = kThunderId;
        m_audio.folder.Write("Weather.ini", datagen::WeatherIniText(ini));
        for (const char* name : {"opaque.ush", "AlphaNoZ.USH", "flash.ush"})
            m_data.Write(name, datagen::UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").Text());
        ASSERT_EQ(m_weather.Init(m_renderer.get(), &m_audio.audio), 0);
        m_weather.Seed(5);
        // A sky of the fixture's textures, so that its flashes rise and fall.
        for (const char* name : {"a0.tga", "a1.tga"}) m_data.Write(name, Tga(4, 4));
        m_data.Write("moon.tga", Tga(256, 256));
        CZPH_SceneEnvironment environment;
        environment.names[0] = environment.names[3] = "a.tga";
        environment.names[1] = "b.tga";
        environment.names[2] = "moon.tga";
        ASSERT_EQ(m_sky.Create(environment, m_renderer.get(), &m_locator), 0);
        m_sky.SetDetail(1);
    }
    void TearDown() override {
        m_weather.Release();
        m_sky.Release();
        WorldDeviceTest::TearDown();
    }
    // The weather's frames over the next `seconds` in steps of 0.1 s, each heard: the loudest sample of the
    // left channel in the last step (a level change is smoothed over the step it comes in).
    float Listen(float seconds) {
        m_peaks.clear();
        for (int i = 0; i < static_cast<int>(seconds * 10.0f + 0.5f); ++i) {
            m_now += 0.1f;
            m_audio.Frame(m_now);
            CZPH_SkyState sky;
            sky.now = m_now;
            m_sky.Update(sky);
            m_weather.Update({{0.0f, 100.0f, 0.0f}, m_now, 0.1f, &m_sky, nullptr, &m_ground});
            m_peaks.push_back(Peak(m_audio.Render(100), 0, 0.0, 0.1));
        }
        return m_peaks.back();
    }
    // The loudest sample of the last Listen.
    float Loudest() const { return *std::max_element(m_peaks.begin(), m_peaks.end()); }

    audiotest::Audio m_audio;
    CZPH_Weather m_weather;
    CZPH_Sky m_sky;
    DecalTestCollision m_ground;
    float m_now = 0.0f;
    std::vector<float> m_peaks;
};

TEST_F(WeatherSoundsTest, TheSoundsAreLoadedSilentAndGivenBackAtRelease) {
    ASSERT_NE(m_weather.RainSound(), nullptr);
    ASSERT_NE(m_weather.ThunderSound(), nullptr);
    EXPECT_EQ(m_audio.Looping(), 3);                      // held by the weather, none playing
    EXPECT_EQ(Listen(0.5f), 0.0f);
    m_weather.Release();
    EXPECT_EQ(m_audio.Looping(), 0);
    EXPECT_EQ(m_audio.Cached(), 3);
}

// The rain rises over 11 s, its level climbing 10000/11 hundredths of a decibel a second; a second start only
// changes the count, so the rise goes on; a stop fades it out over 2 s.
TEST_F(WeatherSoundsTest, RainFadesInOverElevenSecondsAndOutOverTwo) {
    m_weather.StartRain(100, 0);
    std::vector<float> seconds;
    for (int s = 0; s < 13; ++s) {
        if (s == 5) m_weather.StartRain(300, 0);
        seconds.push_back(Listen(1.0f));
    }
    const float full = seconds[12];
    ASSERT_GT(full, 0.1f);
    EXPECT_NEAR(seconds[11], full, 0.01f);
    for (size_t s = 0; s < 10; ++s)                         // heard from s + 0.9 to s + 1 seconds
        EXPECT_NEAR(std::log10(seconds[s] / full), -5.0f * (1.0f - (s + 0.95f) / 11.0f), 0.1f) << s;

    m_weather.Stop(m_now);
    EXPECT_NEAR(std::log10(Listen(1.0f) / full), -5.0f * (0.9f / 2.0f), 0.1f);   // loudest as the step began
    Listen(1.0f);
    EXPECT_LT(Listen(0.5f), 1e-3f);
}

TEST_F(WeatherSoundsTest, SnowSilencesTheRainAndTheVolumeFactorScalesTheRain) {
    m_weather.StartRain(100, 1);                          // at once: no fade
    const float full = Listen(1.0f);
    ASSERT_GT(full, 0.1f);
    m_weather.SetSoundVolume(0.5f);                       // half of the range above silence
    EXPECT_NEAR(std::log10(Listen(1.0f) / full), -2.5f, 0.1f);

    m_weather.StartSnow(100, 1);
    EXPECT_FALSE(m_weather.RainSound()->Heard()->IsPlaying());
    const float snow = Listen(1.0f);
    EXPECT_GT(snow, 0.1f);                                // the beep, looping
    m_weather.SetSoundVolume(0.0f);
    EXPECT_LT(Listen(0.5f), 1e-3f);
}

// Thunder follows a flash by a quarter second and is heard once.
TEST_F(WeatherSoundsTest, HeavyRainThundersAfterAFlash) {
    m_weather.StartRain(700, 1);
    m_audio.audio.StopSound(m_weather.RainSound());       // only the thunder is heard
    for (int i = 0; i < 4000 && m_weather.StrikeStart() >= 0.0f; ++i) Listen(0.1f);
    ASSERT_EQ(m_weather.StrikeStart(), -1.0f);
    EXPECT_NE(m_sky.FlashRecord(0).state, CZPH_Sky::kIdle);
    Listen(0.3f);
    EXPECT_GT(Loudest(), 0.2f);                           // the beep
    EXPECT_LT(Listen(1.0f), 1e-3f);                       // once
    EXPECT_LT(Loudest(), 1e-3f);
}

} // namespace
