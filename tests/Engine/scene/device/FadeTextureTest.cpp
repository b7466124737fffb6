/*
 * Drives a scene over a started texture-device renderer and checks its fade ramp.
 * CreateFadeTexture makes a 256 x 1 A8R8G8B8 texture registered as "$ZPH$FadeOut" and loads
 * "fadeout.ush" when that file exists. A second call replaces both, and Unload gives them back to
 * the texture manager and the user shader list.
 */
#include "Engine/scene/Scene.h"
#include "renderer/TextureManager.h"
#include "renderer/UserShader.h"
#include "tests/Engine/scene/SceneDoubles.h"
#include "tests/renderer/device/TextureFixture.h"
#include "tools/datagen/UserShaderWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class SceneFade : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        Start();
        // Shader files are found through the fixture's locator, so the fadeout.ush each test
        // writes into m_data is the one loaded.
        m_renderer->UserShaders().SetFileLocator(&m_locator);
        engine.renderer = m_renderer.get();
        scene.SetEngine(&engine);
    }
    void TearDown() override {
        // Runs before the base TearDown, so the scene gives back its ramp and shader first.
        scene.Unload();
        TextureTest::TearDown();
    }

    RecordingWorld world;
    RecordingEngine engine{world};
    RecordingScene scene;
};

TEST_F(SceneFade, TheRampIsWhiteWithAlphaFallingFrom255To0) {
    m_data.Write("fadeout.ush", datagen::UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").Text());
    ASSERT_EQ(scene.CreateFadeTexture(), plat::S_OK);
    const CZPH_Texture* fade = scene.FadeTexture();
    ASSERT_NE(fade, nullptr);
    EXPECT_STREQ(fade->name, "$ZPH$FadeOut");
    EXPECT_EQ(fade->width, 256);
    EXPECT_EQ(fade->height, 1);
    EXPECT_EQ(fade->mipLevels, 1);
    EXPECT_EQ(fade->format, static_cast<uint32_t>(plat::D3DFMT_A8R8G8B8));
    EXPECT_EQ(Manager().Find("$ZPH$FadeOut"), fade) << "registered with the texture manager";
    plat::IDirect3DTexture9* texture = fade->Texture2D();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(Texel(texture, 0, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Texel(texture, 0, 255, 0), 0x00FFFFFFu);
    // Texel i holds alpha 255 - i over white: i 0 gives 0xFFFFFFFF, i 128 gives 0x7FFFFFFF and i
    // 255 gives 0x00FFFFFF.
    for (uint32_t i = 0; i < 256; ++i) ASSERT_EQ(Texel(texture, 0, i, 0), (255u - i) << 24 | 0x00FFFFFFu) << i;
    ASSERT_NE(scene.FadeShader(), nullptr);
    EXPECT_EQ(scene.FadeShader()->fileName, "fadeout.ush");
}

TEST_F(SceneFade, EachLoadMakesTheRampAgainAndUnloadGivesItBack) {
    m_data.Write("fadeout.ush", datagen::UserShaderWriter().NoBlend().Text());
    ASSERT_EQ(scene.CreateFadeTexture(), plat::S_OK);
    // The second call must give back the first ramp and shader, which a texture refCount of 1 and
    // a shader count of 1 check.
    ASSERT_EQ(scene.CreateFadeTexture(), plat::S_OK);
    ASSERT_NE(scene.FadeTexture(), nullptr);
    EXPECT_EQ(scene.FadeTexture()->refCount, 1) << "the first ramp was given back";
    EXPECT_EQ(m_renderer->UserShaders().Count(), 1);
    EXPECT_EQ(scene.FadeShader()->refCount, 1);
    scene.Unload();
    EXPECT_EQ(scene.FadeTexture(), nullptr);
    EXPECT_EQ(scene.FadeShader(), nullptr);
    EXPECT_EQ(Manager().Find("$ZPH$FadeOut"), nullptr);
    EXPECT_EQ(m_renderer->UserShaders().Count(), 0);
}

// No fadeout.ush is written here: the ramp is still made and the call still succeeds, only without
// a shader.
TEST_F(SceneFade, WithoutItsShaderTheRampIsStillMade) {
    ASSERT_EQ(scene.CreateFadeTexture(), plat::S_OK);
    EXPECT_NE(scene.FadeTexture(), nullptr);
    EXPECT_EQ(scene.FadeShader(), nullptr);
}

} // namespace
