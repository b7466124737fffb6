/*
 * Builds the icon table's text files and test textures. IconListText writes one name per line, and
 * VIconListText writes the group count and then one line per group. IconTextureDds paints a
 * 512-pixel grid in which each cell takes IconCellColour of its number across all textures, then
 * hands the pixels to the DDS writer.
 */
#include "tools/datagen/IconListWriters.h"

#include "tools/datagen/ImageWriters.h"

namespace datagen {

std::string IconListText(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += n + "\n";
    return text;
}

std::string VIconListText(const std::vector<std::vector<uint16_t>>& groups) {
    std::string text = std::to_string(groups.size()) + "\n";
    for (const auto& g : groups) {
        text += std::to_string(g.size());
        for (uint16_t cell : g) text += " " + std::to_string(cell);
        text += "\n";
    }
    return text;
}

uint32_t IconCellColour(uint32_t cell) {
    // Red comes from bits 0 to 3, green from bits 4 to 7 and blue from bits 8 to 10 plus 8, so
    // blue never falls below 136. For cell 300: r = 12 x 17 = 204, g = (18 % 16) x 17 = 34, b = (1
    // + 8) x 17 = 153.
    const uint32_t r = (cell % 16) * 17, g = (cell / 16 % 16) * 17, b = (cell / 256 % 8 + 8) * 17;
    return 0xFF000000u | r << 16 | g << 8 | b;
}

std::vector<uint8_t> IconTextureDds(uint32_t texture) {
    constexpr uint32_t kEdge = 512, kPitch = 33, kCells = 15;
    std::vector<uint8_t> pixels(kEdge * kEdge * 4, 0);
    for (uint32_t y = 0; y < kEdge; ++y) {
        for (uint32_t x = 0; x < kEdge; ++x) {
            // Columns and rows at multiples of 33 form the grid lines. Pixels 496 to 511 lie past
            // cell 14 (14 x 33 + 33 = 495), so they are skipped too and keep the zeroed value.
            if (x % kPitch == 0 || y % kPitch == 0 || x / kPitch >= kCells || y / kPitch >= kCells) continue;
            // The cell number is texture x 225 + row x 15 + column. For x = 40 and y = 70 that is
            // column 1 and row 2, giving texture x 225 + 31.
            const uint32_t argb = IconCellColour(texture * kCells * kCells + y / kPitch * kCells + x / kPitch);
            uint8_t* p = &pixels[(y * kEdge + x) * 4];
            // Bytes go out low first (blue, green, red, alpha), the memory order of A8R8G8B8.
            p[0] = static_cast<uint8_t>(argb);
            p[1] = static_cast<uint8_t>(argb >> 8);
            p[2] = static_cast<uint8_t>(argb >> 16);
            p[3] = static_cast<uint8_t>(argb >> 24);
        }
    }
    return DdsBytes(DdsFile(DdsPixelFormatOf(plat::D3DFMT_A8R8G8B8), kEdge, kEdge, 1, std::move(pixels)));
}

} // namespace datagen
