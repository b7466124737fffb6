#pragma once
#include "tools/datagen/SampleLoadingPictures.h"

#include <cstdint>
#include <cstdlib>

// The share of a width x height area's pixels, read through shown(x, y) as RGB, whose channels each lie
// within `within` of the picture's texel at the same place: near 1 where the picture is drawn stretched over
// the area (its edges and letters blur a little), far less for another picture or any other screen.
template <class Shown>
double PictureShare(const datagen::SamplePicture& picture, int32_t width, int32_t height, Shown shown, int within) {
    int64_t near = 0;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t got = shown(x, y), want = picture.At((x + 0.5) / width, (y + 0.5) / height);
            bool close = true;
            for (int shift = 0; shift < 24; shift += 8) {
                const int a = static_cast<int>(got >> shift & 0xFF), b = static_cast<int>(want >> shift & 0xFF);
                close = close && std::abs(a - b) <= within;
            }
            near += close;
        }
    return width > 0 && height > 0 ? static_cast<double>(near) / (static_cast<double>(width) * height) : 0.0;
}
