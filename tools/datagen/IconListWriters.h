#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The icon table's files: "iconlist.dat" (texture names, one a line), "viconlist.dat" (the group count, then
// per group its cell count and cell numbers) and icon textures of 15 by 15 cells of 32 pixels on a 33-pixel
// pitch, each cell filled with a colour of its own.
namespace datagen {

std::string IconListText(const std::vector<std::string>& names);
std::string VIconListText(const std::vector<std::vector<uint16_t>>& groups);

// Opaque ARGB, different for every cell number below 2048, each channel a multiple of 17 so that it keeps
// its value in 4 bits.
uint32_t IconCellColour(uint32_t cell);
// A 512 by 512 A8R8G8B8 DDS holding cells texture x 225 to texture x 225 + 224; the one-pixel grid between
// cells and the strip past the last row and column are transparent black.
std::vector<uint8_t> IconTextureDds(uint32_t texture);

} // namespace datagen
