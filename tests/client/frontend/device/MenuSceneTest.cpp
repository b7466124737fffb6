/*
 * Runs a menu scene against a renderer on a hidden window, with a driven clock and an owner that
 * records the scene's calls. Drew counts a frame as drawn when one Update makes the scene ask the
 * owner for its console view. SetUp gives the scene its renderer and owner before each test, and
 * TearDown destroys the scene before the renderer goes.
 */
#include "client/frontend/MenuScene.h"

#include "platform/core/Clock.h"
#include "tests/gui/device/HiddenRenderer.h"
#include "tools/datagen/FontWriter.h"
#include "tools/datagen/UserShaderWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace plat;

namespace {

// Records what the menu scene asks of its application; each drawn frame asks for the console once.
class RecordingOwner : public CMVL_MenuSceneOwner {
public:
    void OnDeviceLost() override { calls += "lost "; }
    void OnDeviceRestored() override { calls += "restored "; }
    // The tests detect a drawn frame by this count alone; returning no view does not stop the
    // frame from counting.
    CZPH_ConsoleView* OpenConsoleView() override {
        ++frames;
        return nullptr;
    }
    std::string calls;
    int frames = 0;
};

class MenuSceneTest : public HiddenRendererTest {
protected:
    void SetUp() override {
        // A 64 by 48 back buffer, the size the clear test expects from CaptureScreen.
        StartRenderer(64, 48, 2, 100);
        m_scene = std::make_unique<CMVL_MenuScene>();
        m_scene->SetRenderer(m_renderer.get());
        m_scene->SetOwner(&m_owner);
    }
    void TearDown() override {
        m_scene.reset();   // gives the font back while the renderer lives
        HiddenRendererTest::TearDown();
    }
    // Whether a call drew a frame.
    bool Drew() {
        const int before = m_owner.frames;
        m_scene->Update();
        return m_owner.frames != before;
    }

    // Tests move the scene's time forward with Advance, in the milliseconds the step names count.
    DrivenClock m_clock{1000};
    RecordingOwner m_owner;
    std::unique_ptr<CMVL_MenuScene> m_scene;
};

// Traced: the first call and calls 10 and 21 ms after the first frame give draw, skip, draw. A
// forced redraw draws 10 ms later and restarts the count, so 5 and 20 ms after it skip and 21 ms
// draws. RedrawCount reads 0 after each step, the forced one included.
TEST_F(MenuSceneTest, PacesItselfToOneFrameIn21msUnlessARedrawIsForced) {
    struct Step {
        const char* what;
        uint32_t advance;
        bool force;
        bool drawn;
    };
    const Step steps[] = {
        {"first call", 0, false, true},
        {"10 ms later", 10, false, false},
        {"21 ms after the last frame", 11, false, true},
        {"10 ms later, redraw forced", 10, true, true},
        {"5 ms after that frame", 5, false, false},
        {"20 ms after it", 15, false, false},
        {"21 ms after it", 1, false, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        m_clock.Advance(s.advance);
        if (s.force) m_scene->ForceRedraw();
        EXPECT_EQ(Drew(), s.drawn);
        EXPECT_EQ(m_scene->RedrawCount(), 0);
    }
}

TEST_F(MenuSceneTest, DrawsNothingWithoutOwnerOrRenderer) {
    m_scene->SetOwner(nullptr);
    m_scene->Update();
    // The owner goes back before the second Update, so a frame drawn without the renderer would
    // still be counted.
    m_scene->SetOwner(&m_owner);
    m_scene->SetRenderer(nullptr);
    m_scene->Update();
    EXPECT_EQ(m_owner.frames, 0);
}

TEST_F(MenuSceneTest, ALostDeviceIsSkippedThenReset) {
    ASSERT_TRUE(Drew());
    gfx::LoseDevice(m_renderer->Device());
    m_clock.Advance(21);
    // While the device is lost, the call neither draws nor tells the owner anything.
    EXPECT_FALSE(Drew());
    EXPECT_EQ(m_owner.calls, "");
    gfx::RestoreDevice(m_renderer->Device());
    m_clock.Advance(21);
    // After the restore, one call tells the owner of the loss and then of the restore, in that
    // order, resets the device and draws nothing.
    EXPECT_FALSE(Drew());
    EXPECT_EQ(m_owner.calls, "lost restored ");
    EXPECT_EQ(m_renderer->Device()->TestCooperativeLevel(), D3D_OK);
    // The reset frame drew nothing, so the next call draws at once.
    EXPECT_TRUE(Drew());
}

TEST_F(MenuSceneTest, AFrameIsClearedToBlackUnderTheMenuView) {
    // A frame cleared to blue first, so the black read back later comes from the scene's own clear
    // and not from an untouched buffer.
    m_renderer->BeginFrame(0xFF2040C0u, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    m_renderer->EndFrame(0);
    m_renderer->Present(nullptr, nullptr, nullptr);
    Matrix4 view(true);
    view.m[3][2] = 5.0f;
    m_scene->SetViewMatrix(view);
    ASSERT_TRUE(Drew());
    EXPECT_EQ(m_renderer->ViewMatrix().m[3][2], 5.0f);
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> pixels = m_renderer->CaptureScreen(&width, &height);
    ASSERT_EQ(pixels.size(), size_t(64 * 48 * 4));
    size_t lit = 0;
    // Adds the OR of each pixel's three colour bytes and skips the fourth, so any colour at all
    // makes the sum nonzero.
    for (size_t i = 0; i < pixels.size(); i += 4) lit += pixels[i] | pixels[i + 1] | pixels[i + 2];
    EXPECT_EQ(lit, 0u);
}

TEST_F(MenuSceneTest, MeasuresTextInItsBitmapFont) {
    const datagen::FontFile font = datagen::GridFont(14, 16);
    EXPECT_EQ(m_scene->LoadFont(), E_FAIL);   // no font file yet
    m_folder.Write("iarial.fnt", datagen::FntBytes(font));
    m_folder.Write("iarial.tga", datagen::GlyphBoxPage(font, 256, 256));
    m_folder.Write("TEXT.USH", datagen::UserShaderWriter().Text());
    ASSERT_EQ(m_scene->LoadFont(), 0);

    struct Case {
        const char* what;
        const char* text;
        int32_t width;
    };
    const Case cases[] = {
        {"empty", "", 0},
        {"two letters", "AB", int32_t(font.glyphs['A'].width + font.glyphs['B'].width)},
        {"bytes above 0x7F", "\xC4\xFF", int32_t(font.glyphs[0xC4].width + font.glyphs[0xFF].width)},
    };
    // The width is the sum of the glyphs' widths and the height is the 14 given to GridFont. The
    // bytes above 0x7F show the text is indexed as unsigned.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t width = -1, height = -1;
        EXPECT_EQ(m_scene->GetTextWidth(c.text, &width, &height), 1);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, 14);
    }
    int32_t width = -1, height = -1;
    // A null text returns 0 and leaves both outputs at their -1 marks.
    EXPECT_EQ(m_scene->GetTextWidth(nullptr, &width, &height), 0);
    EXPECT_EQ(width, -1);
    EXPECT_EQ(height, -1);
}

} // namespace
