#include "gui/GUIEventHandler.h"
#include "gui/GUIProject.h"
#include "gui/GUIScrollTextBox.h"
#include "gui/GUITextBox.h"
#include "platform/core/Clock.h"

#include "tests/gui/GUITestObjects.h"
#include "tests/gui/device/HiddenRenderer.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UserShaderWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace plat;

namespace {

constexpr int kScreenWidth = 256, kScreenHeight = 160;
constexpr int32_t kMargin = 2;
constexpr uint32_t kBackground = 0x80FF8000u;   // texel 0x7F70
constexpr uint32_t kInk = 0xFFFF0000u;          // texel 0xFF00

// Three projects of the same file but for where its boxes sit, loaded for character sets 0, 134 and 136, and
// drawn in one frame through stage shader 7, which shows the texels as they are (no blending).
class TextBoxFrame : public HiddenRendererTest {
protected:
    void SetUp() override {
        StartRenderer(kScreenWidth, kScreenHeight, 1, 100);
        UseTexelShaders();
        m_folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
    }
    void TearDown() override {
        CGUITextBox::SetRedrawTick(false);
        m_projects.clear();
        HiddenRendererTest::TearDown();
    }

    // A project whose text box (id 1) spans 240 by 40 pixels from (8, top) and shows the top-left of
    // character space 0; the Latin one also has a disabled box (id 2) showing the space from row 64.
    CGUIProject& Load(uint32_t charSet, float top, bool disabledBox,
                      const std::function<void(datagen::PrjWriter&)>& more = {}) {
        datagen::PrjHeader h;
        h.version = 5;
        datagen::PrjWriter w(h);
        w.Push();
        if (more) more(w);
        datagen::PrjTextBox text;
        text.text = kInk;
        text.leftMargin = kMargin;
        text.topMargin = kMargin;
        text.maxLines = 2;
        text.uv = {0, 0, 239 / 511.0f, 0, 239 / 511.0f, 39 / 511.0f, 0, 39 / 511.0f};
        auto box = datagen::PrjRect(8, top, 247, top + 39, 1);
        box.colour = kBackground;
        box.textureKind = 3;
        box.texture = 0;
        w.TextBox(box, text);
        if (disabledBox) {
            auto grey = datagen::PrjRect(8, 130, 127, 149, 2);
            grey.colour = 0xFF123456u;
            grey.enabled = 0;
            grey.textureKind = 3;
            grey.texture = 0;
            text.uv = {0, 64 / 511.0f, 119 / 511.0f, 64 / 511.0f, 119 / 511.0f, 83 / 511.0f, 0, 83 / 511.0f};
            w.TextBox(grey, text);
        }
        const std::string name = "cs" + std::to_string(charSet) + ".prj";
        m_folder.Write(name, w.Bytes());
        auto& project = m_projects.emplace_back(std::make_unique<CGUIProject>());
        project->SetCharSet(charSet);
        project->SetCharSize(16);
        EXPECT_EQ(project->Load(name.c_str(), m_renderer.get(), nullptr, 0), 1);
        return *project;
    }
    static CGUITextBox& Box(CGUIProject& project, uint32_t id) {
        auto* box = dynamic_cast<CGUITextBox*>(project.GetRoot()->FindById(id));
        EXPECT_NE(box, nullptr);
        return *box;
    }

    void DrawFrame() {
        m_renderer->BeginFrame(0xFF000000u, D3DCLEAR_TARGET);
        for (auto& project : m_projects) project->GetRoot()->Draw(nullptr);
        m_renderer->EndFrame(0);
        ASSERT_EQ(m_renderer->Present(nullptr, nullptr, nullptr), D3D_OK);
        m_screen = m_renderer->CaptureScreen(&m_shotWidth, &m_shotHeight);
        ASSERT_EQ(m_shotWidth, static_cast<uint32_t>(kScreenWidth));
    }
    uint32_t Pixel(int x, int y) const {
        const uint8_t* p = &m_screen[(static_cast<size_t>(y) * m_shotWidth + static_cast<size_t>(x)) * 4];
        return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }
    static std::vector<uint16_t> Texels(CGUIProject& project) {
        std::vector<uint16_t> texels(512 * 512);
        IDirect3DTexture9* texture = project.GetCharSpaceTexture(0)->Texture2D();
        D3DLOCKED_RECT lr;
        EXPECT_EQ(texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (int y = 0; y < 512; ++y) std::memcpy(&texels[y * 512], static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, 1024);
        texture->UnlockRect(0);
        return texels;
    }
    // The glyph's size in the project's main font.
    static SIZE Measure(CGUIProject& project, char16_t unit) {
        SelectObject(*project.GetDeviceContext(), *project.GetMainFont());
        SIZE size{0, 0};
        EXPECT_TRUE(GetTextExtentPointW(*project.GetDeviceContext(), &unit, 1, &size));
        return size;
    }

    std::vector<std::unique_ptr<CGUIProject>> m_projects;
    std::vector<uint8_t> m_screen;
    uint32_t m_shotWidth = 0, m_shotHeight = 0;
};

} // namespace

TEST_F(TextBoxFrame, LatinAndChineseBoxesDrawnIntoTheirTexturesAndOnTheScreen) {
    struct Case {
        uint32_t charSet;
        const char16_t* text;   // the block's ink marks the end of the text
    };
    const Case cases[] = {{0, u"Ab\u2588"}, {134, u"\u4E2D\u6587\u2588"}, {136, u"\u4E2D\u6587\u2588"}};
    float top = 0;
    for (const Case& c : cases) {
        CGUIProject& project = Load(c.charSet, top, c.charSet == 0);
        Box(project, 1).AppendText(c.text, 3);
        top += 45;
    }
    CGUITextBox::SetRedrawTick(true);
    DrawFrame();
    const std::filesystem::path shot = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gui_textboxes.bmp";
    EXPECT_EQ(m_renderer->SaveScreenshot(shot.string().c_str()), D3D_OK);

    for (size_t i = 0; i < m_projects.size(); ++i) {
        CGUIProject& project = *m_projects[i];
        SCOPED_TRACE(cases[i].charSet);
        const std::vector<uint16_t> texels = Texels(project);
        // Texels by hand: the background 0x80FF8000 keeps its alpha 8 x 15 / 255 = 7 and is 0x7F70; the red
        // block's ink is opaque 0xFF00.
        EXPECT_EQ(texels[39 * 512 + 239], 0x7F70);
        const SIZE first = Measure(project, cases[i].text[0]);
        const SIZE second = Measure(project, cases[i].text[1]);
        const SIZE block = Measure(project, u'\u2588');
        const int blockX = kMargin + first.cx + second.cx;   // no gap between glyphs
        const int blockY = kMargin + block.cy / 2;
        EXPECT_EQ(texels[blockY * 512 + blockX + block.cx / 2], 0xFF00);
        // The first two glyphs' ink lies inside their measured boxes (the block's smoothed edge reaches one
        // pixel to the left of it); right of the text only background.
        int ink = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < blockX - 1; ++x) {
                if (texels[y * 512 + x] == 0x7F70) continue;
                ++ink;
                const bool inFirst = x >= kMargin && x < kMargin + first.cx && y >= kMargin && y < kMargin + first.cy;
                const bool inSecond = x >= kMargin + first.cx && x < blockX && y >= kMargin && y < kMargin + second.cy;
                EXPECT_TRUE(inFirst || inSecond) << x << "," << y;
            }
        EXPECT_GT(ink, 10);
        for (int x = blockX + block.cx + 1; x < 240; ++x) EXPECT_EQ(texels[20 * 512 + x], 0x7F70) << x;

        // On the screen the texels expanded: 0x7F70 is orange 0xFF7700 and the block red.
        const int boxTop = static_cast<int>(i) * 45;
        EXPECT_EQ(Pixel(8 + 230, boxTop + 30), 0xFF7700u);
        EXPECT_EQ(Pixel(8 + blockX + block.cx / 2, boxTop + blockY), 0xFF0000u);
    }
    // The disabled box: the object's alpha with the grey 0x808080 is 0xF777, grey on the screen.
    EXPECT_EQ(Texels(*m_projects[0])[70 * 512 + 100], 0xF777);
    EXPECT_EQ(Pixel(100, 140), 0x777777u);
    EXPECT_EQ(Pixel(200, 140), 0u);   // nothing beside it
}

TEST_F(TextBoxFrame, TextIsRedrawnOnlyWhenShownEnabledChangedOrDirtyOnATick) {
    CGUIProject& project = Load(0, 0, false);
    CGUITextBox& box = Box(project, 1);
    auto inkAt = [&](int x) { return Texels(project)[(kMargin + 6) * 512 + x] == 0xFF00; };
    const int second = kMargin + Measure(project, u'\u2588').cx + 2;
    box.AppendText(u"\u2588", 1);
    DrawFrame();   // just shown: drawn without a tick
    EXPECT_TRUE(inkAt(kMargin + 2));
    box.AppendText(u"\u2588", 1);
    DrawFrame();
    EXPECT_FALSE(inkAt(second));   // dirty, but no tick
    CGUITextBox::SetRedrawTick(true);
    DrawFrame();
    EXPECT_TRUE(inkAt(second));
    CGUITextBox::SetRedrawTick(false);
    box.Backspace();
    box.SetEnabled(1);   // enabled state changed while shown
    DrawFrame();
    EXPECT_FALSE(inkAt(second));
    box.AppendText(u"\u2588", 1);
    box.Show(0);
    box.Show(1);
    DrawFrame();
    EXPECT_TRUE(inkAt(second));

    // Without a drawing context nothing of the box is drawn.
    box.SetGdiContext(nullptr, nullptr);
    DrawFrame();
    EXPECT_EQ(Pixel(100, 20), 0u);
}

TEST_F(TextBoxFrame, AttachProjectMakesTheLabelAndTooltipBoxes) {
    m_folder.Write("Browse.ush", datagen::UserShaderWriter().NoBlend().Text());
    CGUIProject& project = Load(0, 0, false);
    {
        CGUIEventHandler handler;
        EXPECT_EQ(handler.GetTooltipBox(), nullptr);
        EXPECT_EQ(handler.GetProjectKind(), 0u);
        handler.AttachProject(&project);
        EXPECT_EQ(handler.GetProjectKind(), 1u);
        EXPECT_NE(handler.GetBrowseShader(), nullptr);

        // Label boxes: 25 rows of two cells of 255 by 20 over character space 4, hidden, id 5.
        const struct { int32_t index; int32_t x, y; } cells[] = {{0, 0, 0}, {1, 255, 0}, {48, 0, 480}, {49, 255, 480}};
        for (const auto& c : cells) {
            SCOPED_TRACE(c.index);
            CGUITextBox* label = handler.GetLabelBox(c.index);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->GetRect().x, c.x);
            EXPECT_EQ(label->GetRect().y, c.y);
            EXPECT_EQ(label->GetRect().width, 255);
            EXPECT_EQ(label->GetRect().height, 20);
            EXPECT_EQ(label->GetTexture(), project.GetCharSpaceTexture(4));
            std::array<float, 8> area{};
            label->GetTextureRect(area);
            EXPECT_EQ(area[0], static_cast<float>(c.x) / 511);
            EXPECT_EQ(area[5], static_cast<float>(c.y + 19) / 511);
            EXPECT_EQ(label->IsShown(), 0);
            EXPECT_EQ(label->GetEventId(), 5u);
            EXPECT_EQ(label->GetColour(), 0u);
            EXPECT_EQ(label->GetCharSize(), 16);
            EXPECT_EQ(label->IsEditable(), 0);
            EXPECT_EQ(label->GetVisibleLines(), 20 / 16);
        }
        EXPECT_EQ(handler.GetLabelBox(50), nullptr);
        EXPECT_EQ(handler.GetLabelBox(-1), nullptr);

        CGUITextBox* tooltip = handler.GetTooltipBox();
        ASSERT_NE(tooltip, nullptr);
        EXPECT_EQ(tooltip->GetText(), u"hello");
        EXPECT_EQ(tooltip->GetEventId(), 0xFFFFFFFFu);
        EXPECT_EQ(tooltip->GetTexture(), project.GetCharSpaceTexture(5));
        EXPECT_EQ(tooltip->GetRect().width, 256);
        EXPECT_EQ(tooltip->GetRect().height, 512);
        EXPECT_EQ(tooltip->GetColour(), 0xFFFFFFFFu);
        EXPECT_EQ(tooltip->GetVertices()[3].u, 0.5f);
        EXPECT_EQ(tooltip->GetVertices()[3].v, 1.0f);
        EXPECT_EQ(tooltip->Layout().At(0).colour, 0xFF111111u);
        EXPECT_EQ(tooltip->GetCaretX(), 4 + tooltip->GetWidestLine() - 4);   // from the left margin of 4

        // The tree reports to the handler and shares its tooltip box; the frame draws with the renderer.
        CGUIObject* box = project.GetRoot()->FindById(1);
        EXPECT_EQ(box->GetHandler(), &handler);
        EXPECT_EQ(box->GetTooltipBox(), tooltip);
        EXPECT_EQ(handler.GetRoot(), project.GetRoot());
        for (int32_t i = 0; i < CGUIEventHandler::kFrameParts; ++i)
            EXPECT_EQ(handler.GetTooltipFrame(i)->GetRenderer(), m_renderer.get());
        EXPECT_EQ(handler.GetTooltipFrame(4)->GetColour(), 0xFFFFFFFFu);
        EXPECT_EQ(handler.GetTooltipFrame(0)->GetColour(), 0xFF000000u);
        EXPECT_EQ(handler.IsFrameShown(), 0);
        handler.SetFrameShown(1);
        EXPECT_EQ(handler.IsFrameShown(), 1);
        handler.SetTooltipEdgeColour(0xFF0000FFu);
        handler.SetTooltipBackground(0xFF00FF00u);
        handler.SetTooltipTextColour(0xFFFF0000u);
        EXPECT_EQ(handler.GetTooltipFrame(3)->GetColour(), 0xFF0000FFu);
        EXPECT_EQ(handler.GetTooltipFrame(4)->GetColour(), 0xFF00FF00u);
        tooltip->Clear();
        tooltip->AppendText(u"x", 1);
        EXPECT_EQ(tooltip->Layout().At(0).colour, 0xFFFF0000u);

        // A second attach makes the boxes afresh.
        handler.AttachProject(&project);
        EXPECT_NE(handler.GetTooltipBox(), nullptr);
        EXPECT_EQ(handler.GetTooltipBox()->GetText(), u"hello");
    }
}

TEST_F(TextBoxFrame, TooltipShowsAfterItsDelayAndFollowsThePointer) {
    plat::DrivenClock clock(10000);
    CGUIProject& project = Load(0, 0, false, [](datagen::PrjWriter& w) {
        w.Image(datagen::PrjRect(0, 100, 49, 149, 20), {});
        w.Image(datagen::PrjRect(60, 100, 109, 149, 21), {});
    });
    CGUIEventHandler handler;
    handler.AttachProject(&project);
    CGUIObject* a = project.GetRoot()->FindById(20);
    CGUIObject* b = project.GetRoot()->FindById(21);
    a->SetTooltipText(u"tip", 3);
    a->SetTooltipColour(0xFF0000FFu);
    b->SetTooltipText(u"other", 5);
    CGUITextBox* box = handler.GetTooltipBox();

    handler.OnPointerMove(5, 106);   // enters a
    clock.Advance(999);
    project.GetRoot()->Draw(nullptr);
    EXPECT_EQ(handler.GetTooltipOwner(), nullptr);   // not yet a second
    clock.Advance(1);
    project.GetRoot()->Draw(nullptr);
    ASSERT_EQ(handler.GetTooltipOwner(), a);
    EXPECT_EQ(box->GetText(), u"tip");
    EXPECT_EQ(box->GetRect().x, 5 + 34);
    EXPECT_EQ(box->GetRect().y, 106 + 34);
    EXPECT_EQ(box->GetRect().width, box->GetWidestLine() + 1);   // right = x + widest
    EXPECT_EQ(box->Layout().At(0).colour, 0xFF0000FFu);

    handler.OnPointerMove(20, 107);
    project.GetRoot()->Draw(nullptr);
    EXPECT_EQ(box->GetRect().x, 20 + 34);   // the owner's tooltip follows the pointer

    // Hidden, the owner lets go at once; the next hovered object with text shows its own, held inside the
    // screen near its bottom edge.
    handler.OnPointerMove(100, 145);
    a->Show(0);
    EXPECT_EQ(a->IsHovered(), 0);
    clock.Advance(1000);
    project.GetRoot()->Draw(nullptr);
    EXPECT_EQ(handler.GetTooltipOwner(), b);
    EXPECT_EQ(box->GetRect().x, 100 + 34);
    EXPECT_EQ(box->GetRect().y, kScreenHeight - 1 - box->GetTextHeight() - 2);
    EXPECT_EQ(box->GetText(), u"other");
}

TEST_F(TextBoxFrame, CommittedTextGoesToTheFocusedBox) {
    CGUIProject& project = Load(0, 0, false, [](datagen::PrjWriter& w) {
        w.Image(datagen::PrjRect(0, 100, 49, 149, 20), {});
        datagen::PrjTextBox small;
        small.editable = 1;
        small.maxLength = 10;
        small.leftMargin = 1;
        small.topMargin = 1;
        w.ScrollTextBox(datagen::PrjRect(60, 100, 249, 149, 30), datagen::PrjRect(60, 100, 249, 149, 31), small, 0);
    });
    CGUIEventHandler handler;
    handler.AttachProject(&project);
    CGUITextBox& box = Box(project, 1);
    auto& scroll = dynamic_cast<CGUIScrollTextBox&>(*project.GetRoot()->FindById(30));
    EXPECT_EQ(handler.CommitImeText(u"\u4F60\u597D", 2), 0);   // no focus
    handler.OnLeftDown(20, 20);
    EXPECT_EQ(handler.CommitImeText(u"\u4F60\u597D", 2), 1);
    EXPECT_EQ(box.GetText(), u"\u4F60\u597D");
    handler.OnLeftDown(20, 120);
    EXPECT_EQ(handler.CommitImeText(u"x", 1), 0);   // an image takes no text
    // A long commit into a box of at most 10 characters keeps the first ten.
    handler.OnLeftDown(100, 120);
    const std::u16string commit(200, u'\u4E2D');
    EXPECT_EQ(handler.CommitImeText(commit.data(), 200), 1);
    EXPECT_EQ(scroll.GetTextBox().GetText(), commit.substr(0, 10));
    EXPECT_EQ(handler.CommitImeText(u"y", 1), 0);   // full
}
