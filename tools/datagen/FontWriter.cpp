#include "tools/datagen/FontWriter.h"
#include "platform/core/ByteIO.h"
#include "tools/datagen/ImageWriters.h"
#include <utility>

namespace datagen {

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

} // namespace datagen
