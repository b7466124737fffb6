#include "platform/gfx/ImageDecode.h"
#include "tools/datagen/SampleLoadingPictures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

int ChannelGap(uint32_t a, uint32_t b) {
    int gap = 0;
    for (int shift = 0; shift < 24; shift += 8)
        gap = std::max(gap, std::abs(static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF)));
    return gap;
}

// Each picture's file holds the picture as drawn in a power-of-two texture with every mip level down to 1 x 1,
// so the screen, drawing it smaller, samples filled levels; the level below the top averages it.
TEST(SampleLoadingPictures, FilesHoldThePicturesWithEveryMipLevel) {
    for (uint32_t i = 0; i < datagen::kSampleLoadingPictureCount; ++i) {
        SCOPED_TRACE(i);
        const datagen::SamplePicture picture = datagen::SampleLoadingPicture(i);
        const std::vector<uint8_t> file = datagen::SampleLoadingPictureDds(i);
        plat::gfx::DecodedImage image;
        ASSERT_TRUE(plat::gfx::DecodeImageFile(file.data(), file.size(), &image));
        ASSERT_EQ(image.format, plat::D3DFMT_A8R8G8B8);
        ASSERT_EQ(image.width, static_cast<uint32_t>(picture.width));
        ASSERT_EQ(image.height, static_cast<uint32_t>(picture.height));
        EXPECT_EQ(image.width & (image.width - 1), 0u);
        EXPECT_EQ(image.height & (image.height - 1), 0u);
        ASSERT_EQ(image.levels.size(), 11u);   // 1024 x 512 to 1 x 1
        EXPECT_EQ(image.levels.back().size(), 4u);
        const auto texel = [&](size_t level, uint32_t x, uint32_t y) {
            const uint8_t* p = &image.levels[level][(static_cast<size_t>(y) * (image.width >> level) + x) * 4];
            return static_cast<uint32_t>(p[3]) << 24 | static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[1]) << 8 |
                   p[0];
        };
        int opaque = 0, same = 0;
        for (uint32_t y = 0; y < image.height; ++y)
            for (uint32_t x = 0; x < image.width; ++x) {
                same += texel(0, x, y) == picture.pixels[static_cast<size_t>(y) * image.width + x];
                opaque += texel(0, x, y) >> 24 == 0xFF;
            }
        EXPECT_EQ(same, picture.width * picture.height);
        EXPECT_EQ(opaque, picture.width * picture.height) << "the mask would show through";
        EXPECT_LE(ChannelGap(texel(1, 100, 60), picture.At(201.0 / 1024, 121.0 / 512)), 8);
    }
}

// The screen tests catch the loading screen by the colour at the picture's middle as it is drawn stretched
// and filtered: open sky around it (no edge within 24 texels, only the sky's gradient), each picture's its own.
TEST(SampleLoadingPictures, MiddlesAreOpenSkyOfTheirOwnColour) {
    const datagen::SamplePicture pictures[] = {datagen::SampleLoadingPicture(0), datagen::SampleLoadingPicture(1)};
    for (const datagen::SamplePicture& picture : pictures) {
        const auto at = [&](int dx, int dy) {
            return picture.pixels[static_cast<size_t>(picture.height / 2 + dy) * picture.width + picture.width / 2 + dx];
        };
        EXPECT_EQ(at(0, 0) & 0xFFFFFF, picture.At(0.5, 0.5));
        for (int dy = -24; dy <= 24; ++dy)
            for (int dx = -24; dx <= 24; ++dx) {
                ASSERT_LE(ChannelGap(at(dx, dy), at(dx - 1, dy)), 1) << dx << "," << dy;
                ASSERT_LE(ChannelGap(at(dx, dy), at(dx, dy - 1)), 2) << dx << "," << dy;
            }
        for (int d = -4; d <= 4; ++d) EXPECT_LE(ChannelGap(at(0, d), at(0, 0)), 4) << d;
    }
    EXPECT_GT(ChannelGap(pictures[0].At(0.5, 0.5), pictures[1].At(0.5, 0.5)), 64);
}

} // namespace
