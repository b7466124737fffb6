#include "Engine/core/ColorArgb.h"

namespace {

uint32_t Channel(float fraction) {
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
