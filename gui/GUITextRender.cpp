/*
 * Draws a laid-out line of text into a GDI bitmap with the layout's device context, then copies it
 * into a locked texture as 16-bit texels. RenderText is the entry point: DrawIntoDib paints the
 * visible glyphs on a black field, records inline icons in m_icons, and adds the caret and an
 * ellipsis. Upload then converts every non-black pixel, and the inline icons are drawn over the
 * unlocked texture. Pass 2 draws a shadow one pixel down and to the right. Pass 1 leaves unpainted
 * texels alone, while the other passes fill them with the object's background.
 */
#include "gui/GUITextLayout.h"

#include "gui/GUIIconTable.h"
#include "gui/GUIInlineIcon.h"

#include "platform/core/DebugOutput.h"

#include <algorithm>

namespace {

constexpr uint32_t kDisabledGrey = 0xFF808080;

plat::COLORREF GdiColour(uint32_t argb) {
    return plat::RGB(static_cast<uint8_t>(argb >> 16), static_cast<uint8_t>(argb >> 8), static_cast<uint8_t>(argb));
}

void SetGdiColour(plat::HDC dc, uint32_t argb) {
    if (plat::SetTextColor(dc, GdiColour(argb)) == plat::CLR_INVALID) plat::OutputDebugStringA("SetTextColor Failed\n");
}

void DrawUnits(plat::HDC dc, int32_t x, int32_t y, const char16_t* text, uint32_t n) {
    if (!plat::ExtTextOutW(dc, x, y, plat::ETO_OPAQUE, nullptr, text, n)) plat::OutputDebugStringA("ExtTextOutW Failed\n");
}

}  // namespace

// Scales each 8-bit channel to 0..15 and packs the channels under an opaque top nibble. For
// example, 0xFF8000 gives r = 15, g = 128*15/255 = 7 and b = 0, so the result is 0xFF70.
uint16_t GUITextLayout::Texel(uint32_t rgb) {
    uint32_t r = (rgb >> 16 & 0xFF) * 15 / 255, g = (rgb >> 8 & 0xFF) * 15 / 255, b = (rgb & 0xFF) * 15 / 255;
    return static_cast<uint16_t>(0xF000 | r << 8 | g << 4 | b);
}

uint16_t GUITextLayout::BackgroundTexel(uint32_t argb, bool enabled) {
    // The 4-bit alpha replaces Texel's opaque top nibble. A disabled object swaps its colour for
    // grey but keeps its own alpha.
    uint32_t alpha = (argb >> 24) * 15 / 255;
    uint32_t colour = enabled ? argb : kDisabledGrey;
    return static_cast<uint16_t>(alpha << 12 | (Texel(colour) & 0x0FFF));
}

void GUITextLayout::Upload(const uint32_t* dib, int32_t width, int32_t height, uint8_t* texels, int32_t pitch,
                           int32_t row, int32_t column, int32_t background) {
    for (int32_t y = 0; y < height; ++y) {
        // Source rows past kCanvasEdge are skipped, and so are destination rows outside
        // 0..kCanvasEdge, so text that overhangs the canvas is clipped rather than wrapped.
        if (y >= kCanvasEdge || row + y < 0 || row + y >= kCanvasEdge) continue;
        auto* line = reinterpret_cast<uint16_t*>(texels + static_cast<ptrdiff_t>(row + y) * pitch);
        for (int32_t x = 0; x < width; ++x) {
            if (x >= kCanvasEdge || column + x < 0 || column + x >= kCanvasEdge) continue;
            // The DIB rows are kCanvasEdge pixels apart whatever the width. Black counts as empty
            // because DrawIntoDib starts from BLACKNESS, so only drawn pixels overwrite texels
            // unless a background is given.
            uint32_t pixel = dib[y * kCanvasEdge + x] & 0xFFFFFF;
            if (pixel != 0) line[column + x] = Texel(pixel);
            else if (background >= 0) line[column + x] = static_cast<uint16_t>(background);
        }
    }
}

void GUITextLayout::DrawIntoDib(int32_t pass, const GUITextLook& look) {
    plat::HDC dc = m_dc;
    if (!plat::SelectObject(dc, m_font)) plat::OutputDebugStringA("Select Object returns NULL\n");
    if (!plat::PatBlt(dc, 0, 0, m_shape.areaWidth, m_shape.areaHeight, plat::BLACKNESS))
        plat::OutputDebugStringA("PatBlt Failed\n");
    // Pass 2 is the shadow pass, drawn one pixel lower and to the right.
    const int32_t offset = pass == 2 ? 1 : 0;
    int32_t first = 0;
    int32_t end = 0;
    VisibleRange(first, end);
    // With no visible glyphs, only a caret at the margins is drawn.
    if (first >= end) {
        if (look.caret) {
            SetGdiColour(dc, pass == 2 ? look.shadowColour : look.caretColour);
            DrawUnits(dc, m_shape.leftMargin + offset, m_shape.topMargin + offset, u"|", 1);
        }
        return;
    }
    // Subtracting the first visible glyph's y scrolls the visible lines so the first one sits at
    // the top margin.
    const int32_t top = At(first).y - m_shape.topMargin;
    int32_t shift = 0;
    if (look.centring) {
        const GUIGlyph& last = At(end - 1);
        // Centring uses the last visible glyph's right edge. For example, areaWidth 100, last.x 60
        // and width 9 give shift = (100-1-9-60)/2 = 15.
        shift = (m_shape.areaWidth - 1 - last.width - last.x) / 2;
    }
    m_iconCount = 0;
    // A truncated line stops three glyphs before m_truncatedAt to leave room for "...". For
    // example, m_truncatedAt 10 draws 7 glyphs, and at least 1 is always drawn.
    int32_t limit = m_truncated ? std::max(m_truncatedAt - 3, 1) : end - first;
    int32_t lastDrawn = first;
    for (int32_t i = first; i < end && i - first < limit; ++i) {
        const GUIGlyph& g = At(i);
        lastDrawn = i;
        // Icons are recorded in every pass, but only up to m_icons' capacity. Extra icons are
        // dropped.
        if (g.laidOut && g.icon && m_iconCount < m_icons.size())
            m_icons[m_iconCount++] = {g.drawn, g.x + shift + offset, g.y - top + offset};
        if (!g.laidOut || g.icon) continue;
        uint32_t colour = pass == 2 ? look.shadowColour : g.colour;
        // The highlight colour is never applied in the shadow pass, so shadows stay in the shadow
        // colour.
        if (look.highlightTag != -1 && g.tag == look.highlightTag && pass != 2) colour = look.highlightColour;
        SetGdiColour(dc, colour);
        DrawUnits(dc, g.x + shift + offset, g.y - top + offset, &g.drawn, 1);
    }
    const GUIGlyph& last = At(lastDrawn);
    if (look.caret) {
        SetGdiColour(dc, pass == 2 ? look.shadowColour : look.caretColour);
        // The caret is drawn one pixel inside the right edge of the last drawn glyph.
        DrawUnits(dc, last.x + last.width - 1 + shift + offset, last.y - top + offset, u"|", 1);
    }
    if (m_truncated) DrawUnits(dc, last.x + last.width + shift + offset, last.y - top + offset, u"...", 3);
}

void GUITextLayout::RenderText(int32_t pass, const GUITextCanvas& canvas, const GUITextLook& look) {
    if (!canvas.texture || !canvas.dib || !m_dc) return;
    DrawIntoDib(pass, look);
    plat::D3DLOCKED_RECT locked;
    if (plat::FAILED(canvas.texture->LockRect(0, &locked, nullptr, 0))) {
        plat::OutputDebugStringA("LockRect Failed\n");
        return;
    }
    // Pass 1 passes -1, so Upload leaves unpainted texels as they are.
    const int32_t background = pass == 1 ? -1 : BackgroundTexel(look.objectColour, look.enabled);
    Upload(canvas.dib, m_shape.areaWidth, m_shape.areaHeight, static_cast<uint8_t*>(locked.pBits), locked.Pitch,
           canvas.row, canvas.column, background);
    if (plat::FAILED(canvas.texture->UnlockRect(0))) plat::OutputDebugStringA("UnlockRect Failed\n");
    // Icons are drawn after UnlockRect, each from the first cell of its group. Missing or empty
    // groups are skipped.
    for (size_t i = 0; i < m_iconCount && look.icons; ++i) {
        const GUIIconGroup* group = look.icons->GetGroup(m_icons[i].index);
        if (!group || group->cells.empty()) continue;
        DrawInlineIcon(group->cells[0], canvas.texture, canvas.column + m_icons[i].x, canvas.row + m_icons[i].y,
                       m_shape.charSize);
    }
}

GUIRect GUITextLayout::FitToText(int32_t x, int32_t y, int32_t screenWidth, int32_t screenHeight) const {
    // Pulls the box back inside the screen. For example, screenWidth 800, m_widest 200 and x 700
    // give 902 > 799, so x becomes 799-200-3 = 596.
    if (m_widest + x + 2 > screenWidth - 1) x = screenWidth - 1 - m_widest - 3;
    if (m_totalHeight + y + 2 > screenHeight - 1) y = screenHeight - 1 - m_totalHeight - 2;
    return GUIRect{x, y, m_widest, m_totalHeight};
}
