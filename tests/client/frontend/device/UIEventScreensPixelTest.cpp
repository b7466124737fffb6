#include "client/app/MVL_Game.h"
#include "client/frontend/UIEvent.h"

#include "gui/GUIProject.h"
#include "tests/client/frontend/RecordingUIHost.h"
#include "tests/gui/device/HiddenRenderer.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using namespace plat;

namespace {

constexpr int kWidth = 800, kHeight = 600;

uint32_t Rgb(uint32_t id) { return datagen::GameUIColour(id) & 0xFFFFFF; }

// The datagen projects on an 800 x 600 screen after the controller's resets, drawn through stage shaders
// that show each object's own colour, so a pixel tells which window lies there.
class UIEventScreens : public HiddenRendererTest {
protected:
    void SetUp() override {
        StartRenderer(kWidth, kHeight, 1, 100);
        UseTexelShaders("DIFFUSE");
        m_folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        m_folder.Write("menu.prj", datagen::MenuUIProject(kWidth));
        m_folder.Write("game.prj", datagen::GameUIProject(kWidth));
        m_host.screenWidth = kWidth;
        m_host.screenHeight = kHeight;
        m_ui.SetOwner(&m_game);
        m_host.AttachTo(m_ui);
    }
    void TearDown() override {
        m_ui.AttachProject(nullptr);
        m_project.reset();   // its textures before the renderer
        HiddenRendererTest::TearDown();
    }
    // The one project of the game, loaded again for each screen set.
    void Load(const char* name, uint32_t kind) {
        m_project->SetCharSize(16);
        ASSERT_EQ(m_project->Load(name, m_renderer.get(), nullptr, kind), 1);
        m_ui.AttachProject(m_project.get());
    }
    // One frame of the GUI, kept as a screenshot beside the test program.
    void DrawFrame(const char* shot) {
        m_renderer->BeginFrame(0xFF000000u, D3DCLEAR_TARGET);
        m_ui.Render(0);
        m_renderer->EndFrame(0);
        ASSERT_EQ(m_renderer->Present(nullptr, nullptr, nullptr), D3D_OK);
        m_screen = m_renderer->CaptureScreen(&m_shotWidth, &m_shotHeight);
        ASSERT_EQ(m_shotWidth, static_cast<uint32_t>(kWidth));
        const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe").parent_path() / shot;
        EXPECT_EQ(m_renderer->SaveScreenshot(path.string().c_str()), D3D_OK);
    }
    uint32_t Pixel(int x, int y) const {
        const uint8_t* p = &m_screen[(static_cast<size_t>(y) * m_shotWidth + static_cast<size_t>(x)) * 4];
        return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }

    CMVL_Game m_game;
    RecordingUIHost m_host;
    CMVL_UIEvent m_ui;   // outlives the trees, whose objects point at its tooltip box
    std::unique_ptr<CGUIProject> m_project = std::make_unique<CGUIProject>();
    std::vector<uint8_t> m_screen;
    uint32_t m_shotWidth = 0, m_shotHeight = 0;
};

struct Spot {
    const char* what;
    int x, y;
    uint32_t rgb;
};

} // namespace

TEST_F(UIEventScreens, TitleScreenAfterTheMenuReset) {
    Load("menu.prj", 1);
    // The login window is centred by its layout flags once the tree is laid out, one pixel up and left of
    // the place the file gives it.
    EXPECT_EQ(m_project->GetRoot()->FindById(8)->GetRect().x, 240);
    m_ui.Relayout();
    const GUIRect login = m_project->GetRoot()->FindById(8)->GetRect();
    EXPECT_EQ(std::make_pair(login.x, login.y), std::make_pair((kWidth - 320) / 2 - 1, (kHeight - 160) / 2 - 1));
    m_ui.ResetMenuUI();
    DrawFrame("ui_title.bmp");
    const Spot spots[] = {
        {"title button 5 in the frame's top-left corner", 38, 17, Rgb(5)},
        {"title button 6 beside it", 70, 12, Rgb(6)},
        {"the frame where the hidden login window lies", kWidth / 2, kHeight / 2, Rgb(3)},
        {"the frame where the hidden hint line lies", 400, kHeight - 30, Rgb(3)},
        {"the frame where the hidden message box lies", kWidth / 2 - 140, kHeight / 2 - 50, Rgb(3)},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(Pixel(s.x, s.y), s.rgb);
    }
}

TEST_F(UIEventScreens, GameScreenAfterTheWorldEntryReset) {
    Load("game.prj", 2);
    m_ui.ResetGameUI();
    DrawFrame("ui_game.bmp");
    // The windows stand five to a row of 120 pixels from (20, 320), each 160 x 120; the first row's top 20
    // pixels belong to it alone.
    const Spot spots[] = {
        {"connection indicator, open by its saved state", 30, 330, Rgb(0)},
        {"hotbar between its first two page tabs", 170, 335, Rgb(6)},
        {"message window right of its box", 500, 330, Rgb(66)},
        {"the closed information window: nothing", 600, 330, 0},
        {"the chat window of layout 0 below the indicator, right of its tabs", 100, 450, Rgb(71)},
        {"a chat tab of it: a check box of its own colour", 30, 444, Rgb(73)},
    };
    for (const Spot& s : spots) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(Pixel(s.x, s.y), s.rgb);
    }
}
