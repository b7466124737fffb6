/*
 * Drives GUITextLayout::RenderText directly on a 512 by 512 A4R4G4B4 texture and a 32-bit top-down
 * DIB. It draws a single red full-block glyph in a 40 by 20 area at row 100, column 200. SetUp
 * fills the texture with 0x1234 so any texel the render writes stands out, and CountTexels counts
 * one value inside the area and flags any change outside it. Each test sets a GUITextLook and a
 * pass number, renders, and reads the texels back.
 */
#include "gui/GUITextLayout.h"

#include "tests/gui/device/HiddenRenderer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace plat;

namespace {

constexpr int kEdge = 512;
constexpr int32_t kRow = 100, kColumn = 200;
constexpr int32_t kWidth = 40, kHeight = 20;

// A character-space texture and the shared drawing bitmap, as the project makes them.
class TextRender : public HiddenRendererTest {
protected:
    void SetUp() override {
        StartRenderer(64, 48);
        m_texture.mipLevels = 1;
        m_texture.width = kEdge;
        m_texture.height = kEdge;
        m_texture.flags = 5;
        m_texture.format = D3DFMT_A4R4G4B4;
        ASSERT_TRUE(SUCCEEDED(m_renderer->TextureManager().CreateTexture(&m_texture, 0)));
        ASSERT_NE(m_texture.Texture2D(), nullptr);
        m_dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info;
        info.bmiHeader.biWidth = kEdge;
        // A negative height makes the DIB top-down, so row 0 is the top, as in the texture.
        info.bmiHeader.biHeight = -kEdge;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        m_dib = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(m_dib, nullptr);
        m_canvas.dib = static_cast<uint32_t*>(bits);
        m_canvas.texture = m_texture.Texture2D();
        m_canvas.row = kRow;
        m_canvas.column = kColumn;
        m_font = CreateFontA(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             ANTIALIASED_QUALITY, VARIABLE_PITCH, "Arial");
        SelectObject(m_dc, m_dib);
        SetBkColor(m_dc, 0);
        // 0x1234 marks untouched texels; CountTexels and the clip test rely on it.
        Fill(0x1234);
        GUITextBoxShape shape;
        shape.areaWidth = kWidth;
        shape.areaHeight = kHeight;
        shape.charSize = 14;
        shape.leftMargin = 2;
        shape.topMargin = 2;
        m_layout.SetShape(shape);
        m_layout.SetDrawing(m_dc, m_font);
        m_layout.SetColour(0xFFFF0000);
        m_layout.AppendText(u"\u2588", 1, false);
    }
    void TearDown() override {
        if (m_texture.texture) m_texture.texture->Release();
        DeleteDC(m_dc);
        DeleteObject(m_dib);
        DeleteObject(m_font);
        HiddenRendererTest::TearDown();
    }
    // Writes the texel into every position, stepping rows by the byte pitch.
    void Fill(uint16_t texel) {
        D3DLOCKED_RECT lr;
        ASSERT_EQ(m_canvas.texture->LockRect(0, &lr, nullptr, 0), D3D_OK);
        for (int y = 0; y < kEdge; ++y)
            for (int x = 0; x < kEdge; ++x) std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 2, &texel, 2);
        m_canvas.texture->UnlockRect(0);
    }
    std::vector<uint16_t> Texels() {
        std::vector<uint16_t> texels(kEdge * kEdge);
        D3DLOCKED_RECT lr;
        EXPECT_EQ(m_canvas.texture->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
        for (int y = 0; y < kEdge; ++y) std::memcpy(&texels[y * kEdge], static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, kEdge * 2);
        m_canvas.texture->UnlockRect(0);
        return texels;
    }
    // The area's texels that hold the given value, and whether any texel outside the area changed.
    struct Count { int inside = 0; bool outsideTouched = false; };
    // Both counts scan the whole texture, so a write that strays anywhere outside the area is
    // caught.
    Count CountTexels(const std::vector<uint16_t>& texels, uint16_t value) const {
        Count c;
        for (int y = 0; y < kEdge; ++y)
            for (int x = 0; x < kEdge; ++x) {
                bool in = y >= kRow && y < kRow + kHeight && x >= kColumn && x < kColumn + kWidth;
                uint16_t t = texels[y * kEdge + x];
                if (in && t == value) ++c.inside;
                if (!in && t != 0x1234) c.outsideTouched = true;
            }
        return c;
    }

    CZPH_Texture m_texture;
    HDC m_dc = nullptr;
    HBITMAP m_dib = nullptr;
    HFONT m_font = nullptr;
    GUITextCanvas m_canvas;
    GUITextLayout m_layout;
};

// Channels scale by 15/255 and truncate: 0x80 gives 128 × 15 / 255 = 7, so 0x80FF8000 becomes
// 0x7F70 and opaque red becomes 0xFF00. Pass 0 paints the background over the whole area, corners
// included.
TEST_F(TextRender, PlainPassFillsTheAreaWithBackgroundAndInk) {
    GUITextLook look;
    look.objectColour = 0x80FF8000;
    m_layout.RenderText(0, m_canvas, look);
    std::vector<uint16_t> texels = Texels();
    EXPECT_EQ(texels[kRow * kEdge + kColumn], 0x7F70);                                   // top-left corner
    EXPECT_EQ(texels[(kRow + kHeight - 1) * kEdge + kColumn + kWidth - 1], 0x7F70);      // bottom-right corner
    EXPECT_GT(CountTexels(texels, 0xFF00).inside, 20);                                   // inside the red block
    EXPECT_FALSE(CountTexels(texels, 0xFF00).outsideTouched);
}

// Pass 2 runs before pass 1 here. The shadow colour 0xFF010101 converts to 0xF000, since 1 × 15 /
// 255 rounds down to 0.
TEST_F(TextRender, TwoPassesLeaveTheShadowBesideTheText) {
    GUITextLook look;
    look.objectColour = 0xFF000000;
    look.shadowColour = 0xFF010101;
    m_layout.RenderText(2, m_canvas, look);
    m_layout.RenderText(1, m_canvas, look);
    std::vector<uint16_t> texels = Texels();
    // The block's bottom-right ink texel has shadow one texel right and one down.
    int lastX = -1, lastY = -1;
    for (int y = kRow; y < kRow + kHeight; ++y)
        for (int x = kColumn; x < kColumn + kWidth; ++x)
            if (texels[y * kEdge + x] == 0xFF00) lastX = x, lastY = y;
    ASSERT_GE(lastX, 0);
    EXPECT_EQ(texels[(lastY + 1) * kEdge + lastX + 1], 0xF000);
    EXPECT_FALSE(CountTexels(texels, 0xF000).outsideTouched);
}

// A disabled look draws grey 0x808080 at the object's alpha: 128 × 15 / 255 = 7 per channel,
// giving 0xF777.
TEST_F(TextRender, DisabledBoxHasAGreyBackground) {
    GUITextLook look;
    look.objectColour = 0xFF123456;
    look.enabled = false;
    m_layout.RenderText(0, m_canvas, look);
    EXPECT_EQ(Texels()[kRow * kEdge + kColumn], 0xF777);
}

// The area starts 5 rows and 7 columns before the far edges, so only 5 × 7 = 35 texels fit. The
// rest is dropped, not wrapped, and the row just above the area stays untouched.
TEST_F(TextRender, AreaPastTheTextureEdgeIsClipped) {
    m_canvas.row = kEdge - 5;
    m_canvas.column = kEdge - 7;
    GUITextLook look;
    look.objectColour = 0xFFFFFFFF;
    m_layout.RenderText(0, m_canvas, look);
    std::vector<uint16_t> texels = Texels();
    EXPECT_EQ(texels[(kEdge - 5) * kEdge + kEdge - 7], 0xFFFF);   // the area's top-left corner
    int changed = 0;
    for (int y = 0; y < kEdge; ++y)
        for (int x = 0; x < kEdge; ++x)
            if (texels[y * kEdge + x] != 0x1234) {
                ++changed;
                EXPECT_TRUE(y >= kEdge - 5 && x >= kEdge - 7) << x << "," << y;
            }
    EXPECT_EQ(changed, 5 * 7);
    EXPECT_EQ(texels[(kEdge - 6) * kEdge + kEdge - 1], 0x1234);
}

// With no texture on the canvas, RenderText writes nothing; the texture is put back only to read
// the texels.
TEST_F(TextRender, WithoutATextureNothingIsDrawn) {
    m_canvas.texture = nullptr;
    m_layout.RenderText(0, m_canvas, GUITextLook{});
    m_canvas.texture = m_texture.Texture2D();
    EXPECT_EQ(Texels()[kRow * kEdge + kColumn], 0x1234);
}

}  // namespace
