/*
 * Runs the renderer on a small hidden 64 × 48 window and checks screenshots and gamma against the
 * real device. SetUp makes the window and starts the renderer with the default device settings
 * before any test draws. PresentHalves presents a known two-colour frame that the saved screenshot
 * is compared against. TakeScreenshot numbers its file after those already in the Screenshots
 * folder, reports through the console and returns E_FAIL when it cannot write. CZPH_GammaRamps
 * sends its ramp to the device, where GetGammaRamp reads it back.
 */
#include "Engine/core/Console.h"
#include "Engine/engine/EngineConfig.h"
#include "Engine/engine/GammaRamps.h"
#include "Engine/engine/Screenshot.h"
#include "platform/gfx/ImageDecode.h"
#include "platform/gfx/StandaloneWindow.h"
#include "renderer/Renderer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// The engine's device settings on a small hidden window, the renderer's log in the working folder.
class EngineDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_window = std::make_unique<plat::gfx::StandaloneWindow>(64, 48, false);
        ASSERT_TRUE(m_window->Ok());
        CZPH_EngineSettings settings = CZPH_EngineConfig::DefaultDeviceSettings();
        settings.width = 64;
        settings.height = 48;
        settings.window = m_window->Handle();
        // The renderer logs to ZPHLog.txt; Init must return 0, or every test stops here.
        ASSERT_EQ(m_renderer.Init(settings, "ZPHLog.txt"), 0);
    }

    // Left half red, right half blue, presented.
    void PresentHalves() {
        // Each rectangle clears half of the 64-pixel width, x 0 to 32 red and 32 to 64 blue, both
        // opaque.
        const plat::RECT halves[2] = {{0, 0, 32, 48}, {32, 0, 64, 48}};
        m_renderer.Device()->Clear(1, &halves[0], plat::D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0);
        m_renderer.Device()->Clear(1, &halves[1], plat::D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
        ASSERT_EQ(m_renderer.Present(nullptr, nullptr, nullptr), plat::D3D_OK);
    }

    WorkFolder m_folder;
    std::unique_ptr<plat::gfx::StandaloneWindow> m_window;
    CZPH_Renderer m_renderer;
    CZPH_Console m_console;
};

} // namespace

TEST_F(EngineDeviceTest, ScreenshotTakesTheNextNumberAndHoldsTheFrame) {
    // scr000 to scr004 already exist, so the next shot must take number 5.
    for (int n = 0; n < 5; ++n) m_folder.Write("Screenshots/scr00" + std::to_string(n) + ".jpg", "earlier");
    PresentHalves();
    uint32_t width = 0, height = 0;
    // The front buffer is read back at 4 bytes per pixel, the reference for the decoded file.
    const std::vector<uint8_t> front = m_renderer.CaptureScreen(&width, &height);
    ASSERT_EQ(front.size(), 64u * 48 * 4);

    char name[64] = "unchanged";
    ASSERT_EQ(TakeScreenshot(m_renderer, m_console, name, sizeof name), 0);
    EXPECT_STREQ(name, ".\\Screenshots\\scr005.jpg");
    ASSERT_EQ(m_console.OutputCount(), 1u);
    EXPECT_STREQ(m_console.OutputLine(0), "->Screenshot taken!");

    const std::vector<uint8_t> file = m_folder.Bytes("Screenshots/scr005.jpg");
    plat::gfx::DecodedImage image;
    ASSERT_TRUE(plat::gfx::DecodeImageFile(file.data(), file.size(), &image));
    ASSERT_EQ(image.width, 64u);
    ASSERT_EQ(image.height, 48u);
    // The decoder's chroma upsampling blends the colours next to the edge between the halves.
    int worst = 0;
    // Columns 28 to 35, four on each side of the edge at 32, are skipped; everywhere else, each of
    // the three colour channels may differ by at most 2.
    for (size_t i = 0; i < front.size(); i += 4) {
        const size_t x = (i / 4) % 64;
        if (x >= 28 && x < 36) continue;
        for (int k = 0; k < 3; ++k) worst = std::max(worst, std::abs(image.levels[0][i + k] - front[i + k]));
    }
    EXPECT_LE(worst, 2);

    // A buffer too small for the name keeps what it had; the shot is still taken.
    char small[8] = "kept";
    ASSERT_EQ(TakeScreenshot(m_renderer, m_console, small, sizeof small), 0);
    EXPECT_STREQ(small, "kept");
    EXPECT_TRUE(m_folder.Exists("Screenshots/scr006.jpg"));
    // A null buffer of size 0 is accepted as well, and the numbering goes on to 7.
    ASSERT_EQ(TakeScreenshot(m_renderer, m_console, nullptr, 0), 0);
    EXPECT_TRUE(m_folder.Exists("Screenshots/scr007.jpg"));
}

TEST_F(EngineDeviceTest, ScreenshotThatCannotBeWrittenFailsSilently) {
    // A file named Screenshots stands where the folder must go, so the shot returns E_FAIL, the
    // name buffer keeps its text and the console gets no line.
    m_folder.Write("Screenshots", "a file where the folder should be");
    PresentHalves();
    char name[64] = "unchanged";
    EXPECT_EQ(TakeScreenshot(m_renderer, m_console, name, sizeof name), plat::E_FAIL);
    EXPECT_STREQ(name, "unchanged");
    EXPECT_EQ(m_console.OutputCount(), 0u);
}

TEST_F(EngineDeviceTest, GammaReachesTheDevice) {
    struct Case { float gamma; uint16_t first, last; };
    // Gamma 4 gives 65535 at both ends, -3 gives 0 at both, and 0.5 spans 0 to 65535; in each case
    // the ramp on the device must equal Applied byte for byte.
    const Case cases[] = {{4.0f, 65535, 65535}, {-3.0f, 0, 0}, {0.5f, 0, 65535}};
    CZPH_GammaRamps gamma;
    gamma.Reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gamma);
        gamma.Set(c.gamma, m_renderer.Device(), m_console);
        plat::D3DGAMMARAMP sent;
        m_renderer.Device()->GetGammaRamp(0, &sent);
        EXPECT_EQ(std::memcmp(&sent, &gamma.Applied(), sizeof sent), 0);
        EXPECT_EQ(sent.green[0], c.first);
        EXPECT_EQ(sent.blue[255], c.last);
    }
}
