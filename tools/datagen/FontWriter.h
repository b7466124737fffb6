#pragma once
#include <array>
#include <cstdint>
#include <vector>

// Writes ".fnt" bitmap-font files (the line height, then x, y and width of the 256 glyphs, little-endian)
// and a page texture to go with them whose every glyph is a visible box.
namespace datagen {

struct FontGlyph {
    uint32_t x = 0, y = 0, width = 0;
};

struct FontFile {
    uint32_t lineHeight = 0;
    std::array<FontGlyph, 256> glyphs{};
};

std::vector<uint8_t> FntBytes(const FontFile& font);

// Glyphs in a 16 x 16 grid of cells of cellWidth x (lineHeight + 2) pixels, glyph c at column c % 16 and row
// c / 16; glyph c is 2 + c % (cellWidth - 2) pixels wide, so neighbouring characters differ in width.
FontFile GridFont(uint32_t lineHeight, uint32_t cellWidth);

// A 32-bit top-down TGA page: transparent black, with the outline of each glyph's sampled area (columns x to
// x + width - 1, rows y + 1 to y + line height) in opaque white.
std::vector<uint8_t> GlyphBoxPage(const FontFile& font, uint16_t width, uint16_t height);

} // namespace datagen
