#pragma once
#include <cstdint>
#include <cstdlib>

// Whether a lit pixel (0xRRGGBB) shows the texture colour: the world's lights are near white, so they scale a
// texel's channels alike and keep its shares of red, green and blue. A pixel too dark for its shares to mean
// anything shows no colour.
inline bool ShowsHue(uint32_t pixel, uint32_t colour) {
    constexpr int kLeastSum = 24;
    constexpr double kTolerance = 0.07;
    const auto channel = [](uint32_t c, int i) { return static_cast<int>(c >> (16 - 8 * i) & 0xFF); };
    int pixelSum = 0, colourSum = 0;
    for (int i = 0; i < 3; ++i) {
        pixelSum += channel(pixel, i);
        colourSum += channel(colour, i);
    }
    if (pixelSum < kLeastSum || colourSum == 0) return false;
    for (int i = 0; i < 3; ++i)
        if (std::abs(static_cast<double>(channel(pixel, i)) / pixelSum - static_cast<double>(channel(colour, i)) / colourSum) >
            kTolerance)
            return false;
    return true;
}
