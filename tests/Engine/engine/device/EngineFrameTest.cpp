#include "tests/Engine/engine/device/EngineFixture.h"
#include "tools/datagen/SceneFileWriter.h"

namespace {

int g_resetWaits = 0;
void CountResetWait(plat::DWORD) { ++g_resetWaits; }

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
    m_engine->RendererObject().SetRetryWait(CountResetWait);
    // A default-pool buffer left alive makes every device reset fail, as Direct3D's rule has it.
    plat::IDirect3DVertexBuffer9* forgotten = nullptr;
    ASSERT_EQ(Device()->CreateVertexBuffer(64, 0, 0, plat::D3DPOOL_DEFAULT, &forgotten, nullptr), plat::D3D_OK);
    m_portal.clearColour = kLaterColour;
    plat::gfx::LoseDevice(Device());
    plat::gfx::RestoreDevice(Device());

    for (int frame = 0; frame < 2; ++frame) {
        SCOPED_TRACE(frame);
        g_resetWaits = 0;
        EXPECT_EQ(m_engine->RenderFrame(nullptr, nullptr), plat::E_FAIL);
        EXPECT_EQ(Take(), std::vector<std::string>{"portal.OnDeviceLost (device not reset)"})
            << "no projection, no restore, no owner hook";
        EXPECT_EQ(g_resetWaits, 499) << "the renderer gave up after its tries";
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
