#pragma once
#include <cstdint>
#include <functional>
#include <vector>

namespace datagen {

// A click-mask file: "MASK", version 100, width, height, then rows of ceil(width / 8) bytes from the top,
// the most significant bit of each byte the leftmost pixel.
std::vector<uint8_t> WriteMask(uint32_t width, uint32_t height, const std::function<bool(uint32_t x, uint32_t y)>& isSet);

} // namespace datagen
