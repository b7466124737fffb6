#include "platform/core/Files.h"
#include "platform/gfx/ImageDecode.h"
#include "platform/gfx/StandaloneWindow.h"
#include "tests/renderer/device/TextureFixture.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <string>

using namespace plat;

// The renderer's screenshot of a real window: run by CTest under Xvfb (SDL's x11 driver); skipped elsewhere.
// It leaves "renderer_frame.jpg" in the test's working folder for a person to look at.
TEST(RendererScreenshot, FrameInARealWindowIsWrittenAsJpeg) {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver || std::string(driver) != "x11" || !std::getenv("DISPLAY")) GTEST_SKIP() << "no X display";
    gfx::StandaloneWindow window(160, 120, true);
    ASSERT_TRUE(window.Ok());
    TempFolder logs;
    CZPH_Renderer renderer;
    ASSERT_EQ(renderer.Init(WindowedSettings(window.Handle(), 160, 120), logs.Unix("ZPHLog.txt").c_str()), 0);

    // Left half red, right half blue.
    const RECT halves[2] = {{0, 0, 80, 120}, {80, 0, 160, 120}};
    renderer.Device()->Clear(1, &halves[0], D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
    renderer.Device()->Clear(1, &halves[1], D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    ASSERT_EQ(renderer.Present(nullptr, nullptr, nullptr), D3D_OK);
    ASSERT_EQ(renderer.SaveScreenshot("renderer_frame.jpg"), 0);

    std::vector<uint8_t> file;
    ASSERT_TRUE(ReadWholeFile("renderer_frame.jpg", file));
    gfx::DecodedImage image;
    ASSERT_TRUE(gfx::DecodeImageFile(file.data(), file.size(), &image));
    ASSERT_EQ(image.width, 160u);
    ASSERT_EQ(image.height, 120u);
    const auto pixel = [&](uint32_t x, uint32_t y) { return &image.levels[0][(y * 160 + x) * 4]; };
    EXPECT_GE(pixel(40, 60)[2], 250);   // red
    EXPECT_LE(pixel(40, 60)[0], 5);
    EXPECT_GE(pixel(120, 60)[0], 250);  // blue
    EXPECT_LE(pixel(120, 60)[2], 5);
}
