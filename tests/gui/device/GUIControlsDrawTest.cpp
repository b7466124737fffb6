#include "gui/GUIButton.h"
#include "gui/GUIEventHandler.h"
#include "gui/GUIGauge.h"
#include "gui/GUIIconSlot.h"
#include "gui/GUIIconTable.h"
#include "gui/GUIInlineIcon.h"
#include "gui/GUIProject.h"
#include "gui/GUIScrollBar.h"
#include "gui/GUITextBox.h"
#include "platform/core/Clock.h"
#include "tests/gui/GUITestObjects.h"
#include "tests/gui/device/HiddenRenderer.h"
#include "tools/datagen/IconListWriters.h"
#include "tools/datagen/ProjectWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace plat;

namespace {

constexpr int kScreenWidth = 256, kScreenHeight = 160;

// The texture coordinates of icon cell n of texture 0, in file corner order: each cell has a colour of its own
// (datagen::IconCellColour), so a pixel on the screen tells which cell a quad shows.
datagen::PrjQuad Cell(uint16_t n) {
    CGUIIconTable table;
    const auto c = table.MakeCell(n).texCoords;
    return {c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]};
}

uint32_t Rgb(uint16_t cell) { return datagen::IconCellColour(cell) & 0xFFFFFF; }

// A project of controls over "icons0.dds", an icon table over the same texture, and a handler that draws
// them through stage shader 7, which shows the texels as they are.
class ControlsFrame : public HiddenRendererTest {
protected:
    void SetUp() override {
        StartRenderer(kScreenWidth, kScreenHeight, 1, 100);
        UseTexelShaders();

        m_folder.Write("icons0.dds", datagen::IconTextureDds(0));
        m_folder.Write("iconlist.dat", datagen::IconListText({"icons0.dds"}));
        m_folder.Write("viconlist.dat", datagen::VIconListText({{11, 12}, {9, 10}, {13}}));
        m_icons.SetFileLocator(&m_locator);
        ASSERT_EQ(m_icons.Load(m_renderer.get()), 1);
        m_project = std::make_unique<CGUIProject>();
        m_handler = std::make_unique<CGUIEventHandler>();

        datagen::PrjHeader h;
        h.version = 5;
        h.textures = {"icons0.dds"};
        const uint16_t styleCells[6] = {2, 2, 3, 3, 4, 5};   // arrows normal and pressed, thumb, track
        for (size_t i = 0; i < 6; ++i) h.styles[i].uv = Cell(styleCells[i]);
        datagen::PrjWriter w(h);
        w.Push();
        auto textured = [](datagen::PrjObject o) {
            o.textureKind = 0;
            o.texture = 0;
            return o;
        };
        w.Button(textured(datagen::PrjRect(40, 40, 79, 59, 1)), Cell(0), Cell(1));
        w.StyledOnly(4, datagen::PrjRect(100, 40, 115, 139, 2));
        w.HGauge(textured(datagen::PrjRect(130, 40, 229, 59, 3)), Cell(6), 0xFFFFFFFFu, Cell(7), 0, 0);
        // Its count box counts in the cell (0, 484) to (11, 495) of character space 1.
        w.IconSlot(textured(datagen::PrjRect(40, 80, 71, 111, 4)), Cell(8), 0xFFFFFFFFu, 2, 1,
                   {0, 484 / 511.0f, 11 / 511.0f, 484 / 511.0f, 11 / 511.0f, 495 / 511.0f, 0, 495 / 511.0f});
        // A text box over the top-left 100 by 32 texels of character space 0.
        auto text = datagen::PrjRect(130, 80, 229, 111, 5);
        text.textureKind = 3;
        text.colour = 0xFF000000u;
        datagen::PrjTextBox data;
        data.uv = {0, 0, 99 / 511.0f, 0, 99 / 511.0f, 31 / 511.0f, 0, 31 / 511.0f};
        w.TextBox(text, data);
        m_folder.Write("controls.prj", w.Bytes());
        m_project->SetCharSize(16);
        ASSERT_EQ(m_project->Load("controls.prj", m_renderer.get(), nullptr, 0), 1);
        m_handler->SetIconTable(&m_icons);
        m_handler->AttachProject(m_project.get());
    }
    void TearDown() override {
        CGUITextBox::SetRedrawTick(false);
        // Everything that holds the renderer's textures goes before it; the tree before its handler.
        m_project.reset();
        m_handler.reset();
        m_icons.Release();
        HiddenRendererTest::TearDown();
    }
    template <class T>
    T& Find(uint32_t id) {
        return *static_cast<T*>(m_project->GetRoot()->FindById(id));
    }
    void DrawFrame() {
        m_renderer->BeginFrame(0xFF000000u, D3DCLEAR_TARGET);
        m_handler->Render(0);
        m_renderer->EndFrame(0);
        ASSERT_EQ(m_renderer->Present(nullptr, nullptr, nullptr), D3D_OK);
        m_screen = m_renderer->CaptureScreen(&m_shotWidth, &m_shotHeight);
        ASSERT_EQ(m_shotWidth, static_cast<uint32_t>(kScreenWidth));
    }
    uint16_t SpaceTexel(int x, int y) {
        IDirect3DTexture9* texture = m_project->GetCharSpaceTexture(0)->Texture2D();
        D3DLOCKED_RECT lr;
        EXPECT_EQ(texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        const uint16_t texel = reinterpret_cast<const uint16_t*>(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch)[x];
        texture->UnlockRect(0);
        return texel;
    }
    uint32_t Pixel(int x, int y) const {
        const uint8_t* p = &m_screen[(static_cast<size_t>(y) * m_shotWidth + static_cast<size_t>(x)) * 4];
        return static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[0];
    }

    CGUIIconTable m_icons;
    std::unique_ptr<CGUIProject> m_project;
    std::unique_ptr<CGUIEventHandler> m_handler;
    std::vector<uint8_t> m_screen;
    uint32_t m_shotWidth = 0, m_shotHeight = 0;
};

} // namespace

TEST_F(ControlsFrame, PressedButtonThumbGaugeFillIconLayersAndCursor) {
    Find<CGUIScrollBar>(2).SetMax(10, 0);
    Find<CGUIScrollBar>(2).SetPos(5, 0);   // thumb from 40 + 15 + trunc(5 x 5.8) = 84 to 95
    Find<CGUIIconSlot>(4).SetIcon(m_icons.GetGroup(1));
    ASSERT_EQ(Find<CGUIIconSlot>(4).SetCount(8), 1);
    CGUITextBox::SetRedrawTick(true);
    ASSERT_EQ(m_handler->OnLeftDown(60, 50), 1);
    DrawFrame();
    const std::filesystem::path shot = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "gui_controls.bmp";
    EXPECT_EQ(m_renderer->SaveScreenshot(shot.string().c_str()), D3D_OK);

    const struct {
        const char* what;
        int x, y;
        uint32_t rgb;
    } cases[] = {
        {"the pressed button's coordinates", 60, 50, Rgb(1)},
        {"the decrement arrow", 107, 47, Rgb(2)},
        {"the track between the arrow and the thumb", 107, 70, Rgb(5)},
        {"the thumb", 107, 89, Rgb(4)},
        {"the track below the thumb", 107, 110, Rgb(5)},
        {"the increment arrow", 107, 132, Rgb(3)},
        {"the gauge's fill, 4 of 5: to x 209", 150, 50, Rgb(7)},
        {"the gauge past its fill", 220, 50, Rgb(6)},
        {"the icon slot's upper layer", 56, 96, Rgb(10)},
        {"the icon slot's upper layer right of the count box", 53, 108, Rgb(10)},
        {"the count box's black at its left edge", 40, 108, 0},
        {"the cursor: the first group's upper layer", 16, 16, Rgb(12)},
        {"nothing", 245, 150, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Pixel(c.x, c.y), c.rgb);
    }
    // The count "8" in white ink, smoothed to greys, inside the 12 by 12 box at the slot's bottom-left corner
    // (40, 100), over black.
    int ink = 0, black = 0;
    for (int y = 100; y < 112; ++y)
        for (int x = 40; x < 52; ++x) {
            const uint32_t p = Pixel(x, y);
            const bool grey = p != 0 && (p >> 16) == (p & 0xFF) && ((p >> 8) & 0xFF) == (p & 0xFF);
            ink += grey ? 1 : 0;
            black += p == 0 ? 1 : 0;
        }
    EXPECT_GT(ink, 5);
    EXPECT_GT(black, 72);

    // Released: the normal look; a one-cell group leaves the slot's second layer undrawn.
    m_handler->OnLeftUp(60, 50);
    Find<CGUIIconSlot>(4).SetIcon(m_icons.GetGroup(2));
    Find<CGUIHGauge>(3).SetValue(2);     // to x 169
    DrawFrame();
    EXPECT_EQ(Pixel(60, 50), Rgb(0));
    EXPECT_EQ(Pixel(56, 96), Rgb(13));
    EXPECT_EQ(Pixel(165, 50), Rgb(7));
    EXPECT_EQ(Pixel(175, 50), Rgb(6));
}

// A count box draws its black ground only under a digit: the slot's and the cursor's boxes without one show the
// layers beneath, shown as a window's showing shows them or never counted; a digit brings the box back.
TEST_F(ControlsFrame, ACountBoxWithoutADigitDrawsNothing) {
    CGUIIconSlot& slot = Find<CGUIIconSlot>(4);
    slot.SetIcon(m_icons.GetGroup(1));
    m_handler->OnPointerMove(100, 120);     // the cursor from (74, 94); its count box from (74, 114)
    CGUITextBox::SetRedrawTick(true);
    const struct {
        const char* what;
        std::function<void()> change;
        int x, y;
        uint32_t rgb;
    } steps[] = {
        {"the slot never counted", [] {}, 44, 104, Rgb(10)},
        {"the cursor never counted", [] {}, 78, 118, Rgb(12)},
        {"the tree shown again, which shows every count box", [&] { m_project->GetRoot()->Show(1); }, 44, 104, Rgb(10)},
        {"the slot counting 8: its box's black", [&] { slot.SetCount(8); }, 41, 101, 0},
        {"the count cleared", [&] { slot.ClearCount(); }, 41, 101, Rgb(10)},
        {"the cursor's box shown", [&] { m_handler->GetCursorObject()->ShowCount(1); }, 78, 118, Rgb(12)},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        DrawFrame();
        EXPECT_EQ(Pixel(s.x, s.y), s.rgb);
    }
}

namespace {

uint16_t A4R4G4B4(uint32_t argb) {
    return static_cast<uint16_t>((argb >> 28) << 12 | ((argb >> 20) & 0xF) << 8 | ((argb >> 12) & 0xF) << 4 |
                                 ((argb >> 4) & 0xF));
}

} // namespace

TEST_F(ControlsFrame, InlineIconsCopyTheirGroupsFirstCellIntoTheText) {
    auto& box = Find<CGUITextBox>(5);
    box.AppendText(u"a", 1);
    box.AppendIcon(1);    // group 1: cells 9 and 10; the first is drawn
    box.AppendIcon(7);    // no such group: nothing
    CGUITextBox::SetRedrawTick(true);
    DrawFrame();
    const int32_t x = box.Layout().At(1).x, y = box.Layout().At(1).y;
    const uint16_t cell = A4R4G4B4(datagen::IconCellColour(9));
    // A square of 15 pixels (character size 16 - 1) from the glyph's place.
    EXPECT_EQ(SpaceTexel(x, y), cell);
    EXPECT_EQ(SpaceTexel(x + 14, y + 14), cell);
    EXPECT_NE(SpaceTexel(x + 15, y + 7), cell);
    EXPECT_NE(SpaceTexel(x + 7, y + 15), cell);
    EXPECT_NE(SpaceTexel(box.Layout().At(2).x + 3, y + 3), cell);
    EXPECT_EQ(Pixel(130 + x + 7, 80 + y + 7), Rgb(9));
}

TEST_F(ControlsFrame, InlineIconCopiesStayInsideTheTexturesAndNeedTwoPixels) {
    const GUIIconCell& cell = m_icons.GetGroup(1)->cells[0];
    IDirect3DTexture9* space = m_project->GetCharSpaceTexture(0)->Texture2D();
    const uint16_t icon = A4R4G4B4(datagen::IconCellColour(9));
    const uint16_t before = SpaceTexel(300, 300);
    DrawInlineIcon(cell, space, 300, 300, 1);
    DrawInlineIcon(cell, space, 300, 300, 0);
    DrawInlineIcon(cell, space, 300, 300, -5);
    EXPECT_EQ(SpaceTexel(300, 300), before);
    DrawInlineIcon(cell, space, 300, 300, 2);    // one pixel: the cell's far corner
    EXPECT_EQ(SpaceTexel(300, 300), icon);
    DrawInlineIcon(cell, space, 505, 505, 17);   // 16 pixels, cut at the texture's edge
    EXPECT_EQ(SpaceTexel(511, 511), icon);
    DrawInlineIcon(cell, space, -8, -8, 17);
    EXPECT_EQ(SpaceTexel(0, 0), icon);
    DrawInlineIcon(cell, space, INT32_MAX - 3, INT32_MIN, 17);
    // A cell at the source's edge: texels past it are not read.
    GUIIconCell edge = cell;
    edge.cellX = 500;
    edge.cellY = 500;
    DrawInlineIcon(edge, space, 200, 200, 33);
    EXPECT_EQ(SpaceTexel(200, 200), 0);   // the icon texture's empty strip: no alpha, nothing written
}

TEST_F(ControlsFrame, TooltipWithItsFrameFollowsItsOwner) {
    auto& button = Find<CGUIButton>(1);
    button.SetTooltipText(u"Tip", 3);
    button.SetTooltipDelay(0);
    m_handler->SetFrameShown(1);
    m_handler->OnPointerMove(60, 50);
    DrawFrame();
    ASSERT_EQ(m_handler->GetTooltipOwner(), &button);
    CGUITextBox& tip = *m_handler->GetTooltipBox();
    EXPECT_EQ(tip.GetText(), u"Tip");
    int32_t x = 0, y = 0;
    tip.GetPosition(x, y);
    EXPECT_EQ(x, 60 + 34);   // the pointer plus 34
    EXPECT_EQ(y, 50 + 34);
    const int32_t w = tip.GetWidestLine(), h = tip.GetTextHeight();
    ASSERT_GT(w, 0);
    const struct {
        const char* what;
        int32_t part;
        GUIRect rect;   // x, y, width, height: corners inclusive
    } frame[] = {
        {"top edge", 0, {x - 2, y - 2, w + 7, 3}},
        {"right edge", 1, {x + w + 2, y - 2, 3, h + 5}},
        {"bottom edge", 2, {x - 2, y + h, w + 7, 3}},
        {"left edge", 3, {x - 2, y - 2, 3, h + 5}},
        {"background piece", 4, {x + w, y, 3, h + 1}},
    };
    for (const auto& f : frame) {
        SCOPED_TRACE(f.what);
        const GUIRect r = m_handler->GetTooltipFrame(f.part)->GetRect();
        EXPECT_EQ(r.x, f.rect.x);
        EXPECT_EQ(r.y, f.rect.y);
        EXPECT_EQ(r.width, f.rect.width);
        EXPECT_EQ(r.height, f.rect.height);
    }
    // The tip's text drawn into character space 5, and the box on the screen over it.
    EXPECT_NE(Pixel(x + 1, y + h / 2), 0u);

    button.Show(0);
    DrawFrame();
    EXPECT_EQ(m_handler->GetTooltipOwner(), nullptr);
}

TEST_F(ControlsFrame, TheTooltipGoesWhenItsOwnerStopsQualifying) {
    const struct {
        const char* what;
        std::function<void(CGUIButton&)> change;
    } cases[] = {
        {"disabled", [](CGUIButton& b) { b.SetEnabled(0); }},
        {"its text gone", [](CGUIButton& b) { b.SetTooltipText(u"", 0); }},
        {"another object over it", [this](CGUIButton&) {
             Find<CGUIObject>(3).MoveTo(40, 40);
             m_handler->BringToFront(3);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& button = Find<CGUIButton>(1);
        button.SetTooltipText(u"Tip", 3);
        button.SetTooltipDelay(0);
        m_handler->OnPointerMove(60, 50);
        DrawFrame();
        ASSERT_EQ(m_handler->GetTooltipOwner(), &button);
        c.change(button);
        DrawFrame();
        EXPECT_EQ(m_handler->GetTooltipOwner(), nullptr);
        Find<CGUIObject>(3).MoveTo(130, 40);
        button.SetEnabled(1);
        m_handler->OnPointerMove(0, 0);
        DrawFrame();
    }
}

TEST_F(ControlsFrame, DirtyTextIsRedrawnOnTheTickAndTheCursorFollowsThePointer) {
    DrivenClock clock(1000);
    auto& box = Find<CGUITextBox>(5);
    m_handler->SetTickInterval(50);
    DrawFrame();                      // 1000 ms after the last tick: a tick
    box.AppendIcon(1);
    const uint16_t cell = A4R4G4B4(datagen::IconCellColour(9));
    const int32_t x = box.Layout().At(0).x, y = box.Layout().At(0).y;
    clock.Advance(50);
    DrawFrame();                      // not more than the interval: no tick
    EXPECT_NE(SpaceTexel(x + 3, y + 3), cell);
    clock.Advance(1);
    DrawFrame();
    EXPECT_EQ(SpaceTexel(x + 3, y + 3), cell);

    m_handler->OnPointerMove(100, 120);
    EXPECT_EQ(m_handler->GetCursorObject()->GetRect().x, 74);    // the pointer less the offset 26
    EXPECT_EQ(m_handler->GetDraggedIcon()->GetRect().y, 120);
    EXPECT_EQ(m_handler->GetPointerX(), 126);
    EXPECT_EQ(m_handler->GetCursorObject()->GetIcon(), m_icons.GetGroup(0));
    ASSERT_EQ(m_handler->GetCursorObject()->HasCountBox(), 1);
    EXPECT_EQ(m_handler->GetCursorObject()->SetCount(3), 1);
    EXPECT_EQ(m_handler->GetCursorObject()->GetCountBox().GetText(), u"3");
    EXPECT_EQ(m_handler->GetDraggedIcon()->HasCountBox(), 0);
}

TEST_F(ControlsFrame, TheCursorCountDrawsIntoTheContextOfTheProjectLoadedLast) {
    // The game loads its second project into the same project object and attaches it again.
    ASSERT_EQ(m_project->Load("controls.prj", m_renderer.get(), nullptr, 0), 1);
    m_handler->AttachProject(m_project.get());
    CGUIIconSlot& cursor = *m_handler->GetCursorObject();
    ASSERT_EQ(cursor.SetCount(7), 1);
    m_handler->OnPointerMove(100, 120);
    DrawFrame();
    EXPECT_EQ(cursor.GetCountBox().GetText(), u"7");
}

// The game attaches its world project while the pointer rests: the first frame of the new project draws the
// cursor where the pointer stands, and the pointer's stored place keeps the offset once.
TEST_F(ControlsFrame, AProjectAttachedAgainDrawsTheCursorAtThePointer) {
    m_handler->OnPointerMove(100, 120);
    ASSERT_EQ(m_project->Load("controls.prj", m_renderer.get(), nullptr, 0), 1);
    m_handler->AttachProject(m_project.get());
    EXPECT_EQ(m_handler->GetCursorObject()->GetRect().x, 74);
    EXPECT_EQ(m_handler->GetCursorObject()->GetRect().y, 94);
    EXPECT_EQ(m_handler->GetDraggedIcon()->GetRect().x, 100);
    EXPECT_EQ(m_handler->GetPointerX(), 126);
    EXPECT_EQ(m_handler->GetPointerY(), 146);
    m_handler->AttachProject(m_project.get());
    EXPECT_EQ(m_handler->GetCursorObject()->GetRect().x, 74) << "a second attach";
    EXPECT_EQ(m_handler->GetPointerX(), 126);
}

TEST_F(ControlsFrame, WebScrollBarsAreBoundHiddenAndDisabled) {
    m_handler->SetWebScrollBar1(2);
    m_handler->SetWebScrollBar2(999);
    EXPECT_EQ(m_handler->GetWebScrollBar(1), 2u);
    EXPECT_EQ(m_handler->GetWebScrollBar(2), 999u);
    EXPECT_EQ(Find<CGUIScrollBar>(2).IsShown(), 0);
    EXPECT_EQ(Find<CGUIScrollBar>(2).IsEnabled(), 0);
    EXPECT_EQ(Find<CGUIButton>(1).IsShown(), 1);
}
