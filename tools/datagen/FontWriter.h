#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Writes ".fnt" bitmap-font files (the line height, then x, y and width of the 256 glyphs, little-endian)
// and page textures to go with them: the characters drawn with an installed face, or a visible box for every
// glyph.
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

struct DrawnFont {
    FontFile font;
    std::vector<uint8_t> page;   // the TGA file; empty when the font could not be drawn
    std::string error;           // why there is no page, naming the face asked for
};

// The characters of the system code page drawn with the installed face of that name and weight, asked for
// cellHeight pixels high (the line height is the cell the text layer makes of it), packed row by row into a
// 32-bit top-down TGA page of width x height: white, the ink's coverage in alpha. Each glyph's ink fills the area the client samples (columns x to x + width - 2, rows
// y + 1 to y + line height); its width is its advance, widened where its ink reaches past the pen or the
// advance. Control characters and the codes the page leaves undefined are empty (width 0). No page when the
// face asked for is not installed (whatever fontconfig would put in its place) or the glyphs do not fit.
DrawnFont DrawCodePageFont(const char* face, int32_t weight, int32_t cellHeight, uint16_t width, uint16_t height);

} // namespace datagen
