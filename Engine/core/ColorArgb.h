#pragma once
#include <cstdint>

// A 32-bit colour: blue, green, red, alpha from the lowest address, so 0xAARRGGBB as a number.
struct ColorArgb {
    uint32_t value = 0;

    // Each fraction times 255, truncated; fractions outside 0..1 are held to that range.
    ColorArgb& Set(float alpha, float red, float green, float blue);
};

// Each of the four bytes times factor, to the nearest byte value; results are held to 0..255.
ColorArgb ScaleColor(ColorArgb colour, float factor);
