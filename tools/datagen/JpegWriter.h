#pragma once
#include <cstdint>
#include <vector>

namespace datagen {

// A baseline JPEG (libjpeg) of width x height pixels given as red, green, blue bytes, rows from the top;
// quality 1 to 100. Empty when the sizes do not match the pixels or the library refuses them.
std::vector<uint8_t> JpegBytes(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb, int quality);

} // namespace datagen
