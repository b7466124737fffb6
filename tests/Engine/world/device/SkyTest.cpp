/*
 * Tests the sky on the offscreen device. Create loads the dome model and the cloud, sun, moon and
 * star textures named by a scene environment, and returns E_FAIL when a needed one is missing.
 * Each test then feeds Update a state of clock time and time of day and reads back what it
 * derived: star fade, sun glare, flash state, and dome, horizon and cloud colours. The flare, glow
 * and flash textures come from a Weather.ini in the working folder and are checked on the queued
 * draws. Every test creates the sky before updating it, and TearDown releases it before the base
 * fixture.
 */
#include "Engine/world/Sky.h"

#include "tests/Engine/world/device/WorldFixture.h"
#include "tools/datagen/EnvironmentWriters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// A sky of the sample dome model over the fixture's textures: "a.tga" gives both cloud textures (a0.tga,
// a1.tga), the stars, the moon sheet (64 x 64 frames) and the sun.
class SkyTest : public WorldDeviceTest {
protected:
    void SetUp() override {
        WorldDeviceTest::SetUp();
        m_data.Write("a0.tga", Tga(4, 4));
        m_data.Write("a1.tga", Tga(4, 4));
        m_data.Write("moon.tga", Tga(256, 256));
        m_data.Write("skybox.zpm", datagen::WriteModelFile(datagen::MakeSkyDomeModel()));
        // As the Create cases show, names are the first cloud, the sun, the moon and the stars.
        // minViewDistance 20000 is the horizon's radius after Create.
        m_environment.names[0] = "a.tga";
        m_environment.names[1] = "b.tga";
        m_environment.names[2] = "moon.tga";
        m_environment.names[3] = "a.tga";
        m_environment.valueA = 2.0f;
        m_environment.valueB = std::bit_cast<int32_t>(3.0f);
        m_environment.minViewDistance = 20000.0f;
    }
    void TearDown() override {
        m_sky.Release();
        WorldDeviceTest::TearDown();
    }
    plat::HRESULT Create() { return m_sky.Create(m_environment, m_renderer.get(), &m_locator); }
    // Sets only clock time and time of day, noon by default, leaving every other field at its
    // default.
    CZPH_SkyState State(float now, float timeOfDay = 43200.0f) {
        CZPH_SkyState s;
        s.now = now;
        s.timeOfDay = timeOfDay;
        return s;
    }

    CZPH_SceneEnvironment m_environment;
    CZPH_Sky m_sky;
};

TEST_F(SkyTest, CreateNeedsTheCloudStarMoonAndSunTextures) {
    struct Case { const char* what; int name; const char* value; bool created; };
    const Case cases[] = {
        {"all present", -1, "", true},
        {"no first cloud texture", 0, "none.tga", false},
        {"cloud name without a dot", 0, "a", true},          // "a0", "a1": the locator finds neither
        {"no sun", 1, "none.tga", false},
        {"no moon", 2, "none.tga", false},
        {"no stars", 3, "none.tga", false},
    };
    m_data.Write("a0", Tga(4, 4));
    // Each case copies the fixture's environment and changes one name, with index -1 changing
    // none. The same m_sky is created again each time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_SceneEnvironment environment = m_environment;
        if (c.name >= 0) environment.names[c.name] = c.value;
        EXPECT_EQ(m_sky.Create(environment, m_renderer.get(), &m_locator), c.created ? 0 : plat::E_FAIL);
        EXPECT_EQ(m_sky.Created(), c.created);
    }
}

TEST_F(SkyTest, StarsFadeInAtDuskAndOutAtDawn) {
    ASSERT_EQ(Create(), 0);
    struct Case { float timeOfDay; float factor; uint32_t topAlpha; };
    const Case cases[] = {
        {16200.0f, 1.0f, 255}, {23400.0f, 0.0f, 255}, {68400.0f, 0.0f, 255},
        {72000.0f, 0.5f, 128}, {75600.0f, 1.0f, 255}, {86400.0f + 72000.0f, 0.5f, 128},
    };
    // The factor is 1 before 23400, when dawn's fade has ended, and 0 by day. It rises from 0 at
    // 68400 to 1 at 75600, so at 72000 it is 0.5 with alpha round(127.5) = 128. Time of day is
    // taken modulo 86400, so 158400 matches 72000.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeOfDay);
        m_sky.Update(State(1.0f, c.timeOfDay));
        EXPECT_FLOAT_EQ(m_sky.StarFactor(), c.factor);
        if (c.factor > 0.0f) {
            EXPECT_EQ(m_sky.StarVertex(0).diffuse >> 24, c.topAlpha);      // the top face
            EXPECT_EQ(m_sky.StarVertex(6).diffuse >> 24, 0u);              // a side's lower edge
        }
    }
}

TEST_F(SkyTest, TheHorizonIsAtLeast10000UnitsAway) {
    ASSERT_EQ(Create(), 0);
    EXPECT_FLOAT_EQ(m_sky.HorizonVertex(0).position[2], 20000.0f);
    // Asked for 9000, vertex 0 still lies at radius 10000.
    m_sky.BuildHorizonRings(12000.0f - 3000.0f);                          // a view distance of 12000
    struct Case { uint32_t vertex; float radius; float height; uint32_t alpha; };
    const Case cases[] = {{0, 10000.0f, -7000.0f, 255}, {8, 11000.0f, -1000.0f, 251}, {16, 13000.0f, 0.0f, 0},
                          {24, 0.0f, -11000.0f, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertex);
        const PlainVertex& v = m_sky.HorizonVertex(c.vertex);
        EXPECT_FLOAT_EQ(v.position[2], c.radius);
        EXPECT_FLOAT_EQ(v.position[1], c.height);
        EXPECT_EQ(v.diffuse >> 24, c.alpha);
    }
}

TEST_F(SkyTest, SunGlareRisesIn03SecondsAndAClockGoingBackGivesNoNegativeStep) {
    ASSERT_EQ(Create(), 0);
    struct Step { float now; int32_t sun; float glare; };
    // While the sun shows, glare rises 3.3 per second and caps at 1, so 0.1 s gives 0.33. Going
    // back to 0.2 changes nothing but becomes the last time. Hiding the sun at 0.3 then falls 0.1
    // s to 0.67. The glow's alpha is round(glare x 255).
    const Step steps[] = {
        {0.0f, 0, 0.0f},
        {0.1f, 1, 0.33f}, {0.3f, 1, 0.99f}, {0.31f, 1, 1.0f},
        {0.2f, 1, 1.0f},                                   // back in time: no step
        {0.3f, 0, 0.67f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        CZPH_SkyState state = State(s.now);
        state.sunVisible = s.sun;
        m_sky.Update(state);
        EXPECT_NEAR(m_sky.SunGlare(), s.glare, 1e-4);
        EXPECT_EQ(m_sky.SunGlowVertex(0).diffuse >> 24, static_cast<uint32_t>(std::lround(s.glare * 255.0f)));
    }
}

TEST_F(SkyTest, AFlashRisesFallsRisesAgainAndRests) {
    ASSERT_EQ(Create(), 0);
    m_sky.StartFlash(0, {100.0f, 1110.0f, 200.0f}, 10.0f);
    struct Step { float now; int32_t state; float intensity; int32_t count; };
    // Started at 10, the flash reaches 0.5 at 0.04 s and 1 by 0.09 s, then falls over 0.25 s to
    // idle with count 1. It rises again at once, its second fall takes 0.5 s to count 2, and then
    // the count returns to 0 and it stays idle.
    const Step steps[] = {
        {10.04f, CZPH_Sky::kRising, 0.5f, 0},
        {10.09f, CZPH_Sky::kFalling, 1.0f, 0},
        {10.215f, CZPH_Sky::kFalling, 0.5f, 0},
        {10.34f, CZPH_Sky::kIdle, 0.0f, 1},                // fell in 0.25 s
        {10.35f, CZPH_Sky::kRising, 0.0f, 1},              // rises again at once
        {10.45f, CZPH_Sky::kFalling, 1.0f, 1},
        {10.70f, CZPH_Sky::kFalling, 0.5f, 1},
        {10.95f, CZPH_Sky::kIdle, 0.0f, 2},                // the second fall took 0.5 s
        {11.0f, CZPH_Sky::kIdle, 0.0f, 0},                 // and it rests
        {12.0f, CZPH_Sky::kIdle, 0.0f, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.now);
        m_sky.Update(State(s.now));
        const CZPH_Sky::Flash& f = m_sky.FlashRecord(0);
        EXPECT_EQ(f.state, s.state);
        EXPECT_NEAR(f.intensity, s.intensity, 1e-4);
        EXPECT_EQ(f.count, s.count);
    }

    m_sky.StartFlash(0, {0.0f, 1110.0f, 0.0f}, 20.0f);
    m_sky.Update(State(20.1f));
    m_sky.Update(State(20.2f));                            // falling
    m_sky.StartFlash(0, {0.0f, 1110.0f, 0.0f}, 20.2f);     // restarts from nothing
    EXPECT_EQ(m_sky.FlashRecord(0).state, CZPH_Sky::kRising);
    EXPECT_EQ(m_sky.FlashRecord(0).intensity, 0.0f);
    EXPECT_EQ(m_sky.FlashRecord(0).count, 0);
}

TEST_F(SkyTest, DomeAndCloudColoursFollowTheStateAndTheDayFactor) {
    ASSERT_EQ(Create(), 0);
    // A day factor of 0.625 scales all four bytes of the scaled rings: 0x40 x 0.625 = 0x28 and
    // alpha 255 x 0.625 = 159.4, or 0x9F. Ring 2 is kept as given. The horizon scales only its
    // colour, keeping alpha 0xFF at vertex 0 and 0 at vertex 16.
    m_sky.SetDayFactor(0.625f);
    CZPH_SkyState state = State(1.0f);
    state.zenith.value = 0xFF402010u;                      // brightest channel 64: clouds at 64/255 + 0.35
    state.ring2.value = 0xFF808080u;
    state.ring3.value = 0xFFC0C0C0u;
    state.ring4.value = 0xFF204060u;
    state.horizon.value = 0xFFFF8000u;
    state.cloud.value = 0xFFC8C8C8u;
    m_sky.Update(state);
    struct Case { uint32_t vertex; uint32_t colour; };
    const Case cases[] = {
        {0, 0x9F28140Au},                                  // zenith scaled, all four bytes
        {1, 0x9F28140Au}, {9, 0xFF808080u},                 // ring 2 is not scaled
        {17, 0x9F787878u}, {25, 0x9F14283Cu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.vertex);
        EXPECT_EQ(m_sky.DomeVertex(c.vertex).diffuse, c.colour);
    }
    EXPECT_EQ(m_sky.HorizonVertex(0).diffuse, 0xFF9F5000u);   // the horizon keeps its alphas
    EXPECT_EQ(m_sky.HorizonVertex(16).diffuse, 0x009F5000u);

    const CZPH_RenderMesh& clouds = m_sky.CloudLayer(0);
    ASSERT_GT(clouds.desc.vertexCount, 0u);
    const auto* vertices = static_cast<const PlainVertex*>(clouds.desc.vertices);
    // 64 / 255 + 0.35 = 0.601, and 200 x 0.601 = 120.2 rounds to 0x78 on each channel.
    EXPECT_EQ(vertices[0].diffuse, 0xFF787878u);            // round(200 x 0.601)
    EXPECT_EQ(vertices[clouds.desc.vertexCount - 1].diffuse, 0x00FFFFFFu);   // transparent edge untouched
    EXPECT_FLOAT_EQ(vertices[0].uv0[0], 0.5f * 2.0f);       // coordinates times the cloud tiling
    EXPECT_FLOAT_EQ(vertices[0].uv1[0], vertices[0].uv0[0]);
}

// "Weather.ini" [sky] in the working folder names the flare ring, the sun and moon glows and the flash: each
// named texture draws its piece, "none" in any case names none, and a named texture missing fails the sky.
TEST_F(SkyTest, TheFlareGlowAndFlashTexturesComeFromTheWeatherFile) {
    for (const char* name : {"ring.tga", "sunglow.tga", "moonglow.tga", "flash.tga"}) m_data.Write(name, Tga(4, 4));
    struct Case { const char* what; const char* ring; const char* flash; bool created; std::vector<std::string> drawn; };
    const Case cases[] = {
        {"all four", "ring.tga", "flash.tga", true, {"flash.tga", "moonglow.tga", "ring.tga", "sunglow.tga"}},
        {"none named in any case", "None", "NONE", true, {"moonglow.tga", "sunglow.tga"}},
        {"a missing ring", "gone.tga", "flash.tga", false, {}},
    };
    // The working folder changes only around Create, which reads Weather.ini there, and is set
    // back before any check.
    const std::filesystem::path previous = std::filesystem::current_path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        datagen::WeatherIni ini;
        ini.ring = c.ring;
        ini.sunFlare = "sunglow.tga";
        ini.moonFlare = "moonglow.tga";
        ini.flash = c.flash;
        m_data.Write("Weather.ini", datagen::WeatherIniText(ini));
        std::filesystem::current_path(m_data.Path());
        const plat::HRESULT created = Create();
        std::filesystem::current_path(previous);
        EXPECT_EQ(created, c.created ? 0 : plat::E_FAIL);
        EXPECT_EQ(m_sky.Created(), c.created);

        // Two updates with sun and moon shown raise both glares, then a flash starts, and the
        // textures of all queued draws are collected by name. A failed Create is still rendered
        // and must draw none of the four.
        CZPH_SkyState state = State(1.0f);
        state.sunVisible = state.moonVisible = 1;
        m_sky.Update(state);
        state.now = 2.0f;
        m_sky.Update(state);                                 // both glares up
        m_sky.StartFlash(0, {0.0f, 1110.0f, 0.0f}, 2.0f);
        m_renderer->BeginFrame(0xFF000000, 0);
        m_sky.RenderSky({0.0f, 0.0f, 0.0f}, 0);
        m_sky.RenderSunFlare({0.0f, 0.0f, 0.0f}, 2.0f);
        std::set<std::string> drawn;
        for (const ScreenItem* item : Queued())
            for (uint32_t t = 0; t < item->desc.textures.count; ++t)
                if (const CZPH_Texture* texture = item->desc.textures.textures[t]) drawn.insert(texture->name);
        m_renderer->EndFrame(2.0f);
        for (const char* name : {"ring.tga", "sunglow.tga", "moonglow.tga", "flash.tga"}) {
            const bool expected = std::find(c.drawn.begin(), c.drawn.end(), name) != c.drawn.end();
            EXPECT_EQ(drawn.count(name) == 1, expected) << name;
        }
        // Released between cases so each Create starts from nothing.
        m_sky.Release();
    }
}

} // namespace
