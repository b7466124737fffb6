#include "platform/core/Files.h"
#include "platform/gfx/ImageDecode.h"
#include "tests/Engine/engine/device/EngineFixture.h"
#include "tools/datagen/SceneFileWriter.h"

#include <filesystem>

namespace {

constexpr uint32_t kShownColour = 0xFF204060u;
constexpr uint32_t kLaterColour = 0xFF608020u;

Rgb RgbOf(uint32_t colour) {
    return {static_cast<int>(colour >> 16 & 0xFF), static_cast<int>(colour >> 8 & 0xFF), static_cast<int>(colour & 0xFF)};
}

// The engine showing a recording indoor scene on the 64 by 48 window; the scene notes the device's state in
// the calls around a reset.
class EngineFrameTest : public EngineTest {
protected:
    void ShowScene() {
        Start();
        ASSERT_EQ(m_init, 0);
        const std::vector<uint8_t> file = datagen::SceneFileBytes(12, 1, {});
        ASSERT_EQ(m_engine->LoadScene("rooms.zsc", file.data(), static_cast<uint32_t>(file.size())), 0);
        m_portal.device = Device();
        ASSERT_EQ(m_engine->RenderFrame(nullptr, nullptr), 0);
        ASSERT_TRUE(Shows(kShownColour));
        Take();
    }
    plat::IDirect3DDevice9* Device() { return m_engine->RendererObject().Device(); }
    // The whole presented frame is the colour.
    bool Shows(uint32_t colour) {
        const FramePixels frame(m_engine->RendererObject());
        return frame.Ok() && !frame.Find(0, 0, 63, 47, [&](Rgb p) { return !Near(p, RgbOf(colour)); }).Found();
    }
};

const std::vector<std::string> kResetInOrder = {
    "portal.OnDeviceLost (device not reset)", "portal.Update (device ready)", "portal.OnDeviceReset (device ready)",
    "owner.OnDeviceReset"};
const std::vector<std::string> kDrawnFrame = {"portal.GetPasses", "portal.Cull 0", "portal.Update (device ready)",
                                              "portal.Render", "owner.Render 10"};

} // namespace

TEST_F(EngineFrameTest, ALostDeviceIsResetAroundTheSceneAndTheNextFrameDraws) {
    ShowScene();
    plat::gfx::LoseDevice(Device());
    EXPECT_EQ(m_engine->RenderFrame(nullptr, nullptr), plat::E_FAIL);
    EXPECT_EQ(m_engine->RenderFrame(nullptr, nullptr), plat::E_FAIL);
    EXPECT_EQ(Take(), std::vector<std::string>{}) << "nothing is released or drawn while the device is lost";
    EXPECT_FALSE(Logged("->D3D device need to be reset!"));

    // What the scene shows next is drawn in another colour, so a frame presented after the reset stands out.
    m_portal.clearColour = kLaterColour;
    plat::gfx::RestoreDevice(Device());
    EXPECT_EQ(m_engine->RenderFrame(nullptr, nullptr), plat::E_FAIL);
    // The scene lets go of its device objects before the reset, the projection (ending in the scene's
    // projection step) and the scene's restore follow it, and the owner hears last.
    EXPECT_EQ(Take(), kResetInOrder);
    EXPECT_TRUE(Logged("->D3D device need to be reset!"));
    EXPECT_EQ(Device()->TestCooperativeLevel(), plat::D3D_OK);

    EXPECT_EQ(m_engine->RenderFrame(nullptr, nullptr), 0);
    EXPECT_EQ(Take(), kDrawnFrame);
    EXPECT_TRUE(Shows(kLaterColour));
}

TEST_F(EngineFrameTest, AFailedResetRestoresNothingAndALaterFrameTriesAgain) {
    ShowScene();
    // A default-pool buffer left alive makes every device reset fail, as Direct3D's rule has it.
    plat::IDirect3DVertexBuffer9* forgotten = nullptr;
    ASSERT_EQ(Device()->CreateVertexBuffer(64, 0, 0, plat::D3DPOOL_DEFAULT, &forgotten, nullptr), plat::D3D_OK);
    m_portal.clearColour = kLaterColour;
    plat::gfx::LoseDevice(Device());
    plat::gfx::RestoreDevice(Device());

    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        s_resetWaits = 0;
        EXPECT_EQ(m_engine->RenderFrame(nullptr, nullptr), plat::E_FAIL);
        EXPECT_EQ(Take(), std::vector<std::string>{"portal.OnDeviceLost (device not reset)"})
            << "no projection, no restore, no owner hook";
        EXPECT_EQ(s_resetWaits, 499) << "the renderer gave up after its tries";
        EXPECT_EQ(Device()->TestCooperativeLevel(), plat::D3DERR_DEVICENOTRESET);
    }
    EXPECT_NE(m_folder.Read("ZPHLog.txt").find("\tFailed to Reset device: GIVING UP!"), std::string::npos);

    forgotten->Release();
    EXPECT_EQ(m_engine->RenderFrame(nullptr, nullptr), plat::E_FAIL);
    EXPECT_EQ(Take(), kResetInOrder);
    EXPECT_EQ(m_engine->RenderFrame(nullptr, nullptr), 0);
    EXPECT_EQ(Take(), kDrawnFrame);
    EXPECT_TRUE(Shows(kLaterColour));
}

// The frame with the render statistics is kept as "engine_frame.bmp" beside the test program for a person to
// look at; the file holds the frame whose pixels are checked here.
TEST_F(EngineTest, AFrameWithRenderStatisticsIsKeptAsAnImage) {
    datagen::EngineSettingIni settings;
    settings.width = 320;
    settings.height = 400;
    Start(settings);
    ASSERT_EQ(m_init, 0);
    const std::vector<uint8_t> file = datagen::SceneFileBytes(12, 1, {});
    ASSERT_EQ(m_engine->LoadScene("rooms.zsc", file.data(), static_cast<uint32_t>(file.size())), 0);
    CZPH_EngineEvent statistics;
    statistics.type = 11;
    statistics.arg1 = CZPH_EventArg::FromU32(2);
    m_engine->ExecuteEvent(&statistics, kEventModeSet, nullptr);
    m_clock.Advance(20);
    m_engine->Update();
    const FramePixels shown(m_engine->RendererObject());
    ASSERT_TRUE(shown.Ok());

    // Each group of lines in its colour, found where its first line begins (the glyph boxes' edges lie on texel
    // edges, so which of two pixels samples them may go either way); the scene's clear colour below.
    struct Case { const char* what; int top, bottom; uint32_t colour; int wantLeft, wantTop; };
    const Case cases[] = {
        {"frame rate", 0, 24, 0xFF00FF, 10, 10},
        {"time of day", 25, 45, 0x0F00FF, 20, 25},
        {"render counts", 46, 250, 0x00FF00, 10, 70},
        {"timings", 251, 315, 0x00FFFF, 10, 260},
        {"draw to object ratio", 316, 345, 0x00FF00, 10, 320},
        {"frame rate below 45", 346, 399, 0xFF0000, 10, 370},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PixelBox box = shown.Find(0, c.top, 319, c.bottom, [&](Rgb p) { return Near(p, RgbOf(c.colour)); });
        ASSERT_TRUE(box.Found());
        EXPECT_NEAR(box.left, c.wantLeft, 1);
        EXPECT_NEAR(box.top, c.wantTop, 1);
    }
    EXPECT_TRUE(Near(shown.At(300, 395), RgbOf(kShownColour)));

    const std::filesystem::path kept = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "engine_frame.bmp";
    ASSERT_EQ(m_engine->RendererObject().SaveScreenshot(kept.string().c_str()), 0);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(plat::ReadWholeFile(kept.string().c_str(), bytes));
    plat::gfx::DecodedImage image;
    ASSERT_TRUE(plat::gfx::DecodeImageFile(bytes.data(), bytes.size(), &image));
    ASSERT_EQ(image.width, 320u);
    ASSERT_EQ(image.height, 400u);
    const std::vector<uint8_t>& frame = shown.Bgra();
    ASSERT_EQ(image.levels[0].size(), frame.size());
    size_t differing = 0;
    for (size_t i = 0; i < frame.size(); ++i)
        if (i % 4 != 3 && image.levels[0][i] != frame[i]) ++differing;
    EXPECT_EQ(differing, 0u);
}
