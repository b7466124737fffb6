/*
 * Writes RGB buffers with JpegWriteRGB into a temporary folder and reads them back with the
 * graphics layer's own decoder, comparing image sizes and pixel values within a small tolerance.
 * The fifth argument chooses colour (1) or grey (0) output, and the last is the quality. Failures
 * are checked two ways: bad arguments return 0 with no message box, while an error raised inside
 * the JPEG library returns 0 and shows exactly one error box.
 */
#include "diag/JpegWriter.h"
#include "platform/core/DebugOutput.h"
#include "platform/core/Files.h"
#include "platform/gfx/ImageDecode.h"
#include "tests/support/TempFolder.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <vector>

using namespace plat;

namespace {

// width x height pixels, each the colour of its quarter of the image: red, green, blue and white.
std::vector<uint8_t> Quarters(uint32_t width, uint32_t height) {
    std::vector<uint8_t> rgb;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // The halves split at width / 2 and height / 2, so a 16 x 16 image has 8 x 8 quarters,
            // each exactly one JPEG block.
            const bool right = x >= width / 2, bottom = y >= height / 2;
            if (!right && !bottom) rgb.insert(rgb.end(), {255, 0, 0});
            else if (right && !bottom) rgb.insert(rgb.end(), {0, 255, 0});
            else if (!right) rgb.insert(rgb.end(), {0, 0, 255});
            else rgb.insert(rgb.end(), {255, 255, 255});
        }
    return rgb;
}

// The file decoded by the graphics layer's own reader, as red, green, blue bytes.
std::vector<uint8_t> DecodedRgb(const std::vector<uint8_t>& file, uint32_t* width, uint32_t* height) {
    gfx::DecodedImage image;
    // An empty result, from a failed decode or from a file of another type, then fails the size
    // check in the caller.
    if (!gfx::DecodeImageFile(file.data(), file.size(), &image) || image.type != gfx::ImageFileType::Jpg) return {};
    *width = image.width;
    *height = image.height;
    std::vector<uint8_t> rgb;
    const std::vector<uint8_t>& bgra = image.levels[0];
    // The decoder's first level holds blue, green, red and alpha for each pixel. The alpha byte is
    // dropped and the order reversed.
    for (size_t i = 0; i + 3 < bgra.size(); i += 4) rgb.insert(rgb.end(), {bgra[i + 2], bgra[i + 1], bgra[i]});
    return rgb;
}

} // namespace

TEST(JpegWriter, WritesColourAndGreyImagesThatReadBack) {
    struct Case {
        const char* what;
        std::vector<uint8_t> rgb;
        uint32_t width, height;
        int32_t colour;
        std::vector<uint8_t> expected;   // red, green, blue per pixel after decoding
    };
    const std::vector<uint8_t> quarters = Quarters(16, 16);
    std::vector<uint8_t> greyQuarters;
    for (size_t i = 0; i < quarters.size(); i += 3) {
        // The standard luma weights, truncated: full red gives 76, full green 149, full blue 29.
        const auto g = static_cast<uint8_t>(0.299 * quarters[i] + 0.587 * quarters[i + 1] + 0.114 * quarters[i + 2]);
        greyQuarters.insert(greyQuarters.end(), {g, g, g});
    }
    const Case cases[] = {
        {"one red pixel in grey: 76", {255, 0, 0}, 1, 1, 0, {76, 76, 76}},
        {"one red pixel in colour", {255, 0, 0}, 1, 1, 1, {255, 0, 0}},
        {"four colours", quarters, 16, 16, 1, quarters},
        {"four colours in grey", quarters, 16, 16, 0, greyQuarters},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        ASSERT_EQ(JpegWriteRGB(folder.Unix("shot.jpg").c_str(), c.rgb.data(), c.width, c.height, c.colour, 100), 1);
        uint32_t width = 0, height = 0;
        const std::vector<uint8_t> back = DecodedRgb(folder.Bytes("shot.jpg"), &width, &height);
        ASSERT_EQ(back.size(), c.expected.size());
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        // Quality 100 leaves rounding; colour edges blur through the halved colour resolution, so only the
        // middle of each quarter is compared.
        int worst = 0;
        for (uint32_t y = 0; y < c.height; ++y)
            for (uint32_t x = 0; x < c.width; ++x) {
                // Only pixels 2 to 5 of each 8-pixel run, in both directions, are compared, which
                // is the middle 4 x 4 of each block. The one-pixel image is compared whole.
                if (c.width > 1 && (x % 8 < 2 || x % 8 > 5 || y % 8 < 2 || y % 8 > 5)) continue;
                for (size_t k = (y * c.width + x) * 3, e = k + 3; k < e; ++k)
                    worst = std::max(worst, std::abs(back[k] - c.expected[k]));
            }
        // A difference of 2 on any channel of any compared pixel is the most allowed.
        EXPECT_LE(worst, 2);
    }
}

TEST(JpegWriter, FailsWithoutAFileOrABox) {
    TempFolder folder;
    const uint8_t red[3] = {255, 0, 0};
    struct Case {
        const char* what;
        std::string path;
        const uint8_t* rgb;
        uint32_t width, height;
    };
    const Case cases[] = {
        {"no data", folder.Unix("a.jpg"), nullptr, 1, 1},
        {"width 0", folder.Unix("a.jpg"), red, 0, 1},
        {"height 0", folder.Unix("a.jpg"), red, 1, 0},
        {"a folder that does not exist", folder.Unix("none/a.jpg"), red, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MessageBoxCapture boxes;
        // Each case returns 0 with no box and leaves no a.jpg behind. In the last case the file
        // cannot even be created, because its folder is missing.
        EXPECT_EQ(JpegWriteRGB(c.path.c_str(), c.rgb, c.width, c.height, 1, 100), 0);
        EXPECT_TRUE(boxes.Shown().empty());
        EXPECT_FALSE(folder.Exists("a.jpg"));
    }
}

TEST(JpegWriter, ALibraryErrorIsShownAndFailsTheCall) {
    TempFolder folder;
    constexpr uint32_t kTooWide = 70000;   // past the library's largest side
    // One row of mid-grey is enough, since the width alone trips the library's check.
    const std::vector<uint8_t> row(size_t{kTooWide} * 3, 0x80);
    for (int32_t colour : {1, 0}) {
        SCOPED_TRACE(colour);
        MessageBoxCapture boxes;
        // Runs once with colour and once with grey, so that both output paths turn the library
        // error into a failed call.
        EXPECT_EQ(JpegWriteRGB(folder.Unix("wide.jpg").c_str(), row.data(), kTooWide, 1, colour, 90), 0);
        const std::vector<MessageBoxRecord> shown = boxes.Shown();
        ASSERT_EQ(shown.size(), 1u);
        // The box has this fixed caption, the error icon and no owner window. Its text carries the
        // library's own size limit of 65500.
        EXPECT_EQ(shown[0].caption, "JPEG Fatal Error");
        EXPECT_EQ(shown[0].type, MB_ICONERROR);
        EXPECT_EQ(shown[0].owner, nullptr);
        EXPECT_NE(shown[0].text.find("65500"), std::string::npos) << shown[0].text;
    }
}
