/*
 * Keeps a page of ARGB pixels and a cursor that packs cells into rows with a one-pixel gap around
 * each. Fills, gradients, bevels and discs write the pixel vector directly; captions go through a
 * GDI pen built on first use, which draws white text on black into its own DIB, whose red channel
 * then serves as coverage for blending the caption colour onto the page.
 */
#include "tools/datagen/ThemeCanvas.h"

#include "platform/gfx/D3D9Types.h"
#include "platform/text/Gdi.h"
#include "tools/datagen/ImageWriters.h"

#include <algorithm>
#include <map>
#include <utility>

namespace datagen {

namespace {

constexpr int32_t kPenHeight = 128;   // the tallest caption cell

uint32_t Channel(uint32_t argb, int shift) { return argb >> shift & 0xFF; }

// Interpolates each 8-bit channel from a at t = 0 to b at t = range, with range at least 1, so a
// one-row gradient is just a. Example: channels 0 and 255 at t 1 of 3 give 85.
uint32_t Mix(uint32_t a, uint32_t b, int32_t t, int32_t range) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int32_t ca = static_cast<int32_t>(Channel(a, shift)), cb = static_cast<int32_t>(Channel(b, shift));
        out |= static_cast<uint32_t>(ca + (cb - ca) * t / std::max(range, 1)) << shift;
    }
    return out;
}

} // namespace

// A DIB as wide as the page with white text drawn on black, and the fonts made so far by size and script:
// the red channel of a pixel is the glyphs' coverage.
class ThemeCanvas::Pen {
public:
    // The negative height makes the DIB top-down, so Coverage finds row y at m_bits[y * width].
    Pen(int32_t width, int32_t height) : m_width(width), m_height(height) {
        m_dc = plat::CreateCompatibleDC(nullptr);
        plat::BITMAPINFO info;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biBitCount = 32;
        m_bitmap = plat::CreateDIBSection(m_dc, &info, plat::DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        if (m_bitmap) plat::SelectObject(m_dc, m_bitmap);
        plat::SetTextColor(m_dc, plat::RGB(255, 255, 255));
        plat::SetBkColor(m_dc, plat::RGB(0, 0, 0));
    }
    ~Pen() {
        plat::DeleteDC(m_dc);
        if (m_bitmap) plat::DeleteObject(m_bitmap);
        for (const auto& [key, font] : m_fonts) plat::DeleteObject(font);
    }
    Pen(const Pen&) = delete;
    Pen& operator=(const Pen&) = delete;

    bool Fits(int32_t width, int32_t height) const { return m_bits && width <= m_width && height <= m_height; }
    plat::SIZE Measure(int32_t height, ThemeScript script, const std::u16string& text) {
        const bool cjk = script == ThemeScript::Chinese;
        // Fonts are cached by height and script and freed in the destructor, since Caption tries
        // many sizes.
        plat::HFONT& font = m_fonts[{height, cjk}];
        if (!font)
            font = plat::CreateFontA(height, 0, 0, 0, plat::FW_BOLD, 0, 0, 0, cjk ? plat::GB2312_CHARSET : plat::ANSI_CHARSET,
                                     plat::OUT_DEFAULT_PRECIS, plat::CLIP_DEFAULT_PRECIS, plat::ANTIALIASED_QUALITY,
                                     plat::VARIABLE_PITCH, cjk ? "WenQuanYi Micro Hei" : "DejaVu Sans");
        plat::SelectObject(m_dc, font);
        plat::SIZE size;
        plat::GetTextExtentPointW(m_dc, text.data(), static_cast<int>(text.size()), &size);
        return size;
    }
    // Draws with the font measured last, into a cleared area of that size at the DIB's corner.
    void Draw(int32_t width, int32_t height, int32_t x, int32_t y, const std::u16string& text) {
        // Only the corner that Coverage will read is cleared.
        plat::PatBlt(m_dc, 0, 0, width, height, plat::BLACKNESS);
        plat::ExtTextOutW(m_dc, x, y, 0, nullptr, text.data(), static_cast<plat::UINT>(text.size()));
    }
    uint32_t Coverage(int32_t x, int32_t y) const { return m_bits[static_cast<size_t>(y) * m_width + x] >> 16 & 0xFF; }

private:
    int32_t m_width, m_height;
    plat::HDC m_dc = nullptr;
    plat::HBITMAP m_bitmap = nullptr;
    std::map<std::pair<int32_t, bool>, plat::HFONT> m_fonts;
    uint32_t* m_bits = nullptr;
};

ThemeCanvas::ThemeCanvas(int32_t width, int32_t height, bool withPixels)
    : m_width(width), m_height(height), m_pixels(withPixels ? static_cast<size_t>(width) * height : 0, 0) {}

ThemeCanvas::~ThemeCanvas() = default;

// Cells go left to right; when one plus its two gap pixels would pass the right edge, a new row
// starts below the tallest cell so far. Example on a 1024-wide page: after cells 500 and 400 wide,
// m_rowX is 904, and a 200-wide cell wraps since 904 + 202 > 1024.
ThemeCell ThemeCanvas::Reserve(int32_t width, int32_t height) {
    if (m_rowX + width + 2 > m_width) {
        m_rowX = 0;
        m_rowY += m_rowHeight;
        m_rowHeight = 0;
    }
    // A failed cell returns the zero cell, but a row wrap made just before it stays.
    if (width + 2 > m_width || m_rowY + height + 2 > m_height) return {};
    const ThemeCell cell{m_rowX + 1, m_rowY + 1, width, height};
    m_rowX += width + 2;
    m_rowHeight = std::max(m_rowHeight, height + 2);
    return cell;
}

// Source-over blending: coverage scales the source alpha a, colours move a/255 of the way to the
// source and alpha becomes a + dst·(255 − a)/255. Example: an opaque source at coverage 128 over
// transparent black gives alpha 128 and each colour channel at 128/255 of the source.
void ThemeCanvas::Blend(int32_t x, int32_t y, uint32_t argb, uint32_t coverage) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
    uint32_t& p = m_pixels[static_cast<size_t>(y) * m_width + x];
    const uint32_t a = Channel(argb, 24) * coverage / 255;
    const uint32_t rgb = Mix(p | 0xFF000000u, argb | 0xFF000000u, static_cast<int32_t>(a), 255) & 0xFFFFFF;
    const uint32_t alpha = a + Channel(p, 24) * (255 - a) / 255;
    p = alpha << 24 | rgb;
}

void ThemeCanvas::Fill(const ThemeCell& c, uint32_t argb) {
    for (int32_t y = c.y; y < c.y + c.height; ++y)
        for (int32_t x = c.x; x < c.x + c.width; ++x) m_pixels[static_cast<size_t>(y) * m_width + x] = argb;
}

void ThemeCanvas::Gradient(const ThemeCell& c, uint32_t topArgb, uint32_t bottomArgb) {
    for (int32_t y = 0; y < c.height; ++y)
        Fill({c.x, c.y + y, c.width, 1}, Mix(topArgb, bottomArgb, y, c.height - 1));
}

void ThemeCanvas::Bevel(const ThemeCell& c, int32_t thickness, uint32_t light, uint32_t dark) {
    // Each pass draws one ring inset by i; the dark edges go last, so they take the bottom-left
    // and top-right corners.
    for (int32_t i = 0; i < thickness; ++i) {
        Fill({c.x + i, c.y + i, c.width - 2 * i, 1}, light);
        Fill({c.x + i, c.y + i, 1, c.height - 2 * i}, light);
        Fill({c.x + i, c.y + c.height - 1 - i, c.width - 2 * i, 1}, dark);
        Fill({c.x + c.width - 1 - i, c.y + i, 1, c.height - 2 * i}, dark);
    }
}

bool ThemeCanvas::Caption(const ThemeCell& c, const std::u16string& text, uint32_t argb, int32_t height, int32_t margin,
                          ThemeScript script) {
    if (!m_pen) m_pen = std::make_unique<Pen>(m_width, kPenHeight);
    if (!m_pen->Fits(c.width, c.height) || text.empty()) return false;
    const int32_t roomX = c.width - 2 * margin, roomY = c.height - 2 * margin;
    // Sizes go from the requested height down to 8; the first whose extent fits the cell less a
    // margin on each side is drawn. Example: a 200 by 24 cell with margin 3 leaves 194 by 18.
    for (int32_t size = height; size >= 8; --size) {
        const plat::SIZE extent = m_pen->Measure(size, script, text);
        if (extent.cx > roomX || extent.cy > roomY) continue;
        // The text is centred in the whole cell; the margin only limits its size.
        m_pen->Draw(c.width, c.height, (c.width - extent.cx) / 2, (c.height - extent.cy) / 2, text);
        for (int32_t y = 0; y < c.height; ++y)
            for (int32_t x = 0; x < c.width; ++x)
                if (const uint32_t cover = m_pen->Coverage(x, y)) Blend(c.x + x, c.y + y, argb, cover);
        return true;
    }
    return false;
}

void ThemeCanvas::Disc(const ThemeCell& c, int32_t cx, int32_t cy, int32_t radius, uint32_t argb) {
    for (int32_t y = 0; y < c.height; ++y)
        for (int32_t x = 0; x < c.width; ++x) {
            const int32_t dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy <= radius * radius) Blend(c.x + x, c.y + y, argb);
        }
}

// Corners run top-left, top-right, bottom-right, bottom-left as fractions of the page, with right
// and bottom at x + width and y + height so whole texels are covered.
PrjQuad ThemeCanvas::Uv(const ThemeCell& c) const {
    const float w = static_cast<float>(m_width), h = static_cast<float>(m_height);
    const float left = static_cast<float>(c.x) / w, right = static_cast<float>(c.x + c.width) / w;
    const float top = static_cast<float>(c.y) / h, bottom = static_cast<float>(c.y + c.height) / h;
    return {left, top, right, top, right, bottom, left, bottom};
}

PrjQuad ThemeCanvas::UvStretched(const ThemeCell& c) const {
    return Uv({c.x + 1, c.y + 1, c.width - 2, c.height - 2});
}

std::vector<uint8_t> ThemeCanvas::DdsPage() const {
    std::vector<uint8_t> bytes(m_pixels.size() * 4);
    for (size_t i = 0; i < m_pixels.size(); ++i)
        for (size_t b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<uint8_t>(m_pixels[i] >> (8 * b));
    return DdsBytes(DdsFile(DdsPixelFormatOf(plat::D3DFMT_A8R8G8B8), static_cast<uint32_t>(m_width),
                            static_cast<uint32_t>(m_height), 1, std::move(bytes)));
}

} // namespace datagen
