#include "tools/datagen/FontWriter.h"
#include "platform/core/ByteIO.h"
#include "platform/text/CodePage.h"
#include "platform/text/Gdi.h"
#include "tools/datagen/ImageWriters.h"
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace datagen {

namespace {

constexpr int32_t kPenMargin = 8;   // room left of the pen for ink that reaches back

// One character at a time drawn white on black into a bitmap one line high, the pen kPenMargin from its left
// edge: the red channel is the ink's coverage.
class GlyphPen {
public:
    GlyphPen(const char* face, int32_t weight, int32_t cellHeight) {
        plat::LOGFONTA logFont;
        logFont.lfHeight = cellHeight;
        logFont.lfWeight = weight;
        logFont.lfQuality = plat::ANTIALIASED_QUALITY;
        std::snprintf(logFont.lfFaceName, sizeof logFont.lfFaceName, "%s", face);
        m_font = plat::CreateFontIndirectA(&logFont);
        m_dc = plat::CreateCompatibleDC(nullptr);
        if (!m_font || !m_dc) return;
        plat::SelectObject(m_dc, m_font);
        plat::SIZE cell;
        plat::GetTextExtentPointW(m_dc, u" ", 1, &cell);
        m_height = cell.cy;
        m_width = 2 * kPenMargin + 4 * m_height;   // wider than any character of a code page
        plat::BITMAPINFO info;
        info.bmiHeader.biWidth = m_width;
        info.bmiHeader.biHeight = -m_height;
        info.bmiHeader.biBitCount = 32;
        m_bitmap = plat::CreateDIBSection(m_dc, &info, plat::DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        if (!m_bitmap) return;
        plat::SelectObject(m_dc, m_bitmap);
        plat::SetTextColor(m_dc, plat::RGB(255, 255, 255));
        plat::SetBkColor(m_dc, plat::RGB(0, 0, 0));
    }
    ~GlyphPen() {
        plat::DeleteDC(m_dc);
        if (m_bitmap) plat::DeleteObject(m_bitmap);
        if (m_font) plat::DeleteObject(m_font);
    }
    GlyphPen(const GlyphPen&) = delete;
    GlyphPen& operator=(const GlyphPen&) = delete;

    bool Ready() const { return m_bits != nullptr; }
    // The family of the installed face the font draws with.
    std::string Face() const {
        char face[plat::LF_FACESIZE] = {};
        plat::GetTextFaceA(m_dc, sizeof face, face);
        return face;
    }
    int32_t LineHeight() const { return m_height; }
    int32_t Width() const { return m_width; }
    // Draws the character alone and returns its advance.
    int32_t Draw(char16_t c) {
        plat::PatBlt(m_dc, 0, 0, m_width, m_height, plat::BLACKNESS);
        plat::ExtTextOutW(m_dc, kPenMargin, 0, 0, nullptr, &c, 1);
        plat::SIZE size;
        plat::GetTextExtentPointW(m_dc, &c, 1, &size);
        return size.cx;
    }
    uint8_t Coverage(int32_t x, int32_t y) const {
        return static_cast<uint8_t>(m_bits[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)] >> 16);
    }

private:
    plat::HFONT m_font = nullptr;
    plat::HDC m_dc = nullptr;
    plat::HBITMAP m_bitmap = nullptr;
    uint32_t* m_bits = nullptr;
    int32_t m_width = 0, m_height = 0;
};

// The character of a code-page byte, or 0 for a control character or a byte the page leaves undefined.
char16_t PrintableCharacter(uint8_t byte) {
    const char in = static_cast<char>(byte);
    char16_t unit = 0;
    if (plat::MultiByteToWideChar(plat::CP_ACP, plat::MB_ERR_INVALID_CHARS, &in, 1, &unit, 1) != 1) return 0;
    return unit < 0x20 || unit == 0x7F ? 0 : unit;
}

} // namespace

std::vector<uint8_t> FntBytes(const FontFile& font) {
    plat::ByteWriter w;
    w.U32(font.lineHeight);
    for (const FontGlyph& g : font.glyphs) {
        w.U32(g.x);
        w.U32(g.y);
        w.U32(g.width);
    }
    return std::move(w.Data());
}

FontFile GridFont(uint32_t lineHeight, uint32_t cellWidth) {
    FontFile font;
    font.lineHeight = lineHeight;
    for (uint32_t c = 0; c < font.glyphs.size(); ++c)
        font.glyphs[c] = {c % 16 * cellWidth, c / 16 * (lineHeight + 2), 2 + c % (cellWidth - 2)};
    return font;
}

std::vector<uint8_t> GlyphBoxPage(const FontFile& font, uint16_t width, uint16_t height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0);
    auto plot = [&](uint64_t x, uint64_t y) {
        if (x >= width || y >= height) return;
        for (size_t i = 0; i < 4; ++i) pixels[(y * width + x) * 4 + i] = 0xFF;
    };
    for (const FontGlyph& g : font.glyphs) {
        if (g.width == 0 || font.lineHeight == 0) continue;
        const uint64_t left = g.x, right = uint64_t{g.x} + g.width - 1, top = uint64_t{g.y} + 1,
                       bottom = uint64_t{g.y} + font.lineHeight;
        for (uint64_t x = left; x <= right && x < width; ++x) {
            plot(x, top);
            plot(x, bottom);
        }
        for (uint64_t y = top; y <= bottom && y < height; ++y) {
            plot(left, y);
            plot(right, y);
        }
    }
    return TgaBytes(TgaFile(width, height, 32, kTgaTopDown | 8, std::move(pixels)));
}

DrawnFont DrawCodePageFont(const char* face, int32_t weight, int32_t cellHeight, uint16_t width, uint16_t height) {
    const std::string asked = std::string(face) + (weight >= plat::FW_BOLD ? " Bold" : "");
    GlyphPen pen(face, weight, cellHeight);
    DrawnFont drawn;
    if (!pen.Ready()) {
        drawn.error = "cannot draw with " + asked;
        return drawn;
    }
    // Fontconfig answers a name it lacks with another face; a page drawn with that would differ from machine
    // to machine without a word.
    const std::string given = pen.Face();
    if (strcasecmp(given.c_str(), face) != 0) {
        drawn.error = "the face " + asked + " is not installed (fontconfig offers " + given + " in its place)";
        return drawn;
    }
    const int32_t line = pen.LineHeight();
    drawn.font.lineHeight = static_cast<uint32_t>(line);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4, 0xFF);
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0;
    // The next cell's top-left; rows of cells are a line and a clear row above and below it apart.
    int32_t cellX = 0, cellY = 0;
    for (uint32_t c = 0; c < drawn.font.glyphs.size(); ++c) {
        const char16_t character = PrintableCharacter(static_cast<uint8_t>(c));
        if (!character) continue;
        const int32_t advance = pen.Draw(character);
        // The client shows one column less than a glyph's width: the last column stays clear.
        int32_t left = kPenMargin, right = kPenMargin + advance;
        for (int32_t y = 0; y < line; ++y)
            for (int32_t x = 0; x < pen.Width(); ++x)
                if (pen.Coverage(x, y)) {
                    left = std::min(left, x);
                    right = std::max(right, x + 2);
                }
        const int32_t glyphWidth = right - left;
        if (cellX + glyphWidth > width) {
            cellX = 0;
            cellY += line + 2;
        }
        if (glyphWidth > width || cellY + line + 1 > height) {
            drawn = {};
            drawn.error = "the characters of " + asked + " do not fit a page of " + std::to_string(width) + " x " +
                          std::to_string(height);
            return drawn;
        }
        for (int32_t y = 0; y < line; ++y)
            for (int32_t x = 0; x < glyphWidth && left + x < pen.Width(); ++x)
                pixels[(static_cast<size_t>(cellY + 1 + y) * width + static_cast<size_t>(cellX + x)) * 4 + 3] =
                    pen.Coverage(left + x, y);
        drawn.font.glyphs[c] = {static_cast<uint32_t>(cellX), static_cast<uint32_t>(cellY), static_cast<uint32_t>(glyphWidth)};
        cellX += glyphWidth + 1;
    }
    drawn.page = TgaBytes(TgaFile(width, height, 32, kTgaTopDown | 8, std::move(pixels)));
    return drawn;
}

} // namespace datagen
