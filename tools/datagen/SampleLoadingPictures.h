#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The loading screen's pictures of the sample set: a valley by day and the same hills at dusk, each with the
// game's name and the loading line of the sample text table in both its languages (one picture serves every
// language). Drawn 1024 x 512 with their mip levels: the screen shows them at 84 per cent of its width.
namespace datagen {

// A picture as drawn: ARGB, rows from the top.
struct SamplePicture {
    int32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    // The RGB of the texel at that fraction of the width and the height (0 to 1).
    uint32_t At(double fx, double fy) const;
};

inline constexpr uint32_t kSampleLoadingPictureCount = 2;

// A rectangle in percent of the screen (the progress-bar file's placement kind 1).
struct PercentRect {
    int32_t left, right, top, bottom;
};
// The pictures 2:1 on a 4:3 screen, as drawn; the bar below them.
inline constexpr PercentRect kSampleLoadingPicturePlace{8, 92, 24, 80};
inline constexpr PercentRect kSampleLoadingBarPlace{30, 70, 90, 93};

// "loading1.dds", "loading2.dds".
std::string SampleLoadingPictureName(uint32_t index);
SamplePicture SampleLoadingPicture(uint32_t index);
// The picture as an A8R8G8B8 DDS with every mip level down to 1 x 1.
std::vector<uint8_t> SampleLoadingPictureDds(uint32_t index);

} // namespace datagen
