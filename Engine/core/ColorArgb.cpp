/*
 * Packs fractional channels into 0xAARRGGBB and scales packed bytes, holding every result to
 * 0..255.
 */
#include "Engine/core/ColorArgb.h"

#include <cmath>

namespace {

uint32_t Channel(float fraction) {
    // A fraction of 0.5 gives 127.5, which is truncated to 127.
    const float scaled = fraction * 255.0f;
    if (!(scaled > 0.0f)) return 0;          // also NaN
    if (scaled >= 255.0f) return 255;
    return static_cast<uint32_t>(scaled);
}

} // namespace

ColorArgb& ColorArgb::Set(float alpha, float red, float green, float blue) {
    value = Channel(alpha) << 24 | Channel(red) << 16 | Channel(green) << 8 | Channel(blue);
    return *this;
}

// 0x80C80000 with factor 0.5 gives 0x40640000. A NaN factor fails both tests, so every byte
// becomes 0.
ColorArgb ScaleColor(ColorArgb colour, float factor) {
    ColorArgb out;
    for (uint32_t shift = 0; shift < 32; shift += 8) {
        const float scaled = static_cast<float>((colour.value >> shift) & 0xFFu) * factor;
        uint32_t byte = 0;
        if (scaled >= 255.0f)
            byte = 255;
        else if (scaled > 0.0f)
            byte = static_cast<uint32_t>(std::lround(scaled));
        out.value |= byte << shift;
    }
    return out;
}
