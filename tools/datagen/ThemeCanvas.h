#pragma once
#include "tools/datagen/ProjectWriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A texture page of the interface theme: cells reserved row by row, painted with fills, bevels and
// captions (drawn with the installed fonts), and the texture coordinates that map a cell onto an object
// texel for texel.
namespace datagen {

struct ThemeCell {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// The script a caption is drawn in: Latin faces, or the CJK face with the GB2312 character set.
enum class ThemeScript { Latin, Chinese };

class ThemeCanvas {
public:
    // Without pixels the canvas only places cells (nothing may be painted on it).
    ThemeCanvas(int32_t width, int32_t height, bool withPixels = true);
    ~ThemeCanvas();
    ThemeCanvas(const ThemeCanvas&) = delete;
    ThemeCanvas& operator=(const ThemeCanvas&) = delete;

    // The next free cell of that size, with a transparent pixel around it so that filtering never reads a
    // neighbour; a cell of no size when the page is full.
    ThemeCell Reserve(int32_t width, int32_t height);

    void Fill(const ThemeCell& c, uint32_t argb);
    void Gradient(const ThemeCell& c, uint32_t topArgb, uint32_t bottomArgb);
    // A frame of that thickness, light on the top and left edges, dark on the bottom and right.
    void Bevel(const ThemeCell& c, int32_t thickness, uint32_t light, uint32_t dark);
    // The text centred in the cell less the margin, in the largest size up to `height` pixels that fits;
    // false when even the smallest size does not fit or the cell is taller than 128 pixels.
    bool Caption(const ThemeCell& c, const std::u16string& text, uint32_t argb, int32_t height, int32_t margin,
                 ThemeScript script);
    void Disc(const ThemeCell& c, int32_t cx, int32_t cy, int32_t radius, uint32_t argb);
    // Blends one pixel over the page; points off the page are ignored.
    void Blend(int32_t x, int32_t y, uint32_t argb, uint32_t coverage = 255);

    PrjQuad Uv(const ThemeCell& c) const;
    // For a cell stretched over a larger object: one texel in from each edge, so that filtering never
    // reaches the transparent pixels around it.
    PrjQuad UvStretched(const ThemeCell& c) const;
    uint32_t At(int32_t x, int32_t y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    // An A8R8G8B8 DDS of the page.
    std::vector<uint8_t> DdsPage() const;

private:
    class Pen;
    std::unique_ptr<Pen> m_pen;   // made with the first caption
    int32_t m_width, m_height;
    int32_t m_rowX = 0, m_rowY = 0, m_rowHeight = 0;
    std::vector<uint32_t> m_pixels;   // ARGB, rows from the top
};

} // namespace datagen
