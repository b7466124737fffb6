// Files written by the data generator and read back by the renderer's own readers.
#include "renderer/ImageFiles.h"
#include "tools/datagen/ImageWriters.h"
#include <gtest/gtest.h>

using namespace plat;

namespace {

// 3 x 2 pixels of `bytesPerPixel` each, rows from the top, every byte different.
std::vector<uint8_t> Rows(uint32_t bytesPerPixel) {
    // Byte i is i x 11 + 3, wrapping at 256, so all of the at most 24 bytes differ and any
    // misplaced byte is caught.
    std::vector<uint8_t> v(3 * 2 * bytesPerPixel);
    for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 11 + 3);
    return v;
}

std::vector<uint8_t> BottomUp(const std::vector<uint8_t>& topDownRows) {
    // Swaps the two rows, giving the stored order of a bottom-up file.
    const size_t row = topDownRows.size() / 2;
    std::vector<uint8_t> out(topDownRows.begin() + static_cast<std::ptrdiff_t>(row), topDownRows.end());
    out.insert(out.end(), topDownRows.begin(), topDownRows.begin() + static_cast<std::ptrdiff_t>(row));
    return out;
}

} // namespace

struct TgaReadCase { const char* what; uint8_t bits; uint8_t alphaBits; bool topDown; uint32_t formatIndex; };

TEST(ImageRoundTrip, ReadTgaTakesEveryDepthItKnows) {
    const TgaReadCase cases[] = {
        {"32-bit bottom-up", 32, 8, false, 0},          {"32-bit top-down", 32, 8, true, 0},
        {"24-bit bottom-up", 24, 0, false, 1},          {"24-bit top-down", 24, 0, true, 1},
        {"16-bit X1R5G5B5", 16, 0, false, 2},           {"16-bit A1R5G5B5", 16, 1, true, 3},
        {"16-bit A4R4G4B4", 16, 4, false, 4},
    };
    for (const TgaReadCase& c : cases) {
        for (const bool withIdAndMap : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (withIdAndMap ? ", with ID field and colour map" : ""));
            const std::vector<uint8_t> topDown = Rows(c.bits / 8u);
            // The alpha count sits in the descriptor's low bits, with kTgaTopDown added for
            // top-down cases. The "fixture" ID and a four-entry 0xEE colour map must be skipped
            // without shifting the pixels.
            std::vector<uint8_t> file = datagen::TgaBytes(
                {3, 2, c.bits, static_cast<uint8_t>(c.alphaBits | (c.topDown ? datagen::kTgaTopDown : 0)),
                 c.topDown ? topDown : BottomUp(topDown), withIdAndMap ? "fixture" : "",
                 withIdAndMap ? std::vector<uint8_t>(3 * 4, 0xEE) : std::vector<uint8_t>{}});
            const TgaImage img = ReadTGA(file.data(), file.size());
            ASSERT_NE(img.pixels, nullptr);
            EXPECT_EQ(img.width, 3);
            EXPECT_EQ(img.height, 2);
            EXPECT_EQ(img.formatIndex, c.formatIndex);
            // Expected bytes are always in top-down order, so bottom-up files must come back
            // flipped.
            std::vector<uint8_t> expected = topDown;
            if (c.bits == 24) {   // widened to four bytes with alpha 0
                expected.clear();
                for (size_t i = 0; i < topDown.size(); i += 3) expected.insert(expected.end(), {topDown[i], topDown[i + 1], topDown[i + 2], 0});
            }
            EXPECT_EQ(std::vector<uint8_t>(img.pixels, img.pixels + expected.size()), expected);
        }
    }
}

TEST(ImageRoundTrip, ProbeDdsReadsEveryCompressedHeader) {
    for (const D3DFORMAT format : {D3DFMT_DXT1, D3DFMT_DXT2, D3DFMT_DXT3, D3DFMT_DXT4, D3DFMT_DXT5}) {
        SCOPED_TRACE(format);
        const std::vector<uint8_t> file = datagen::DdsBytes(
            {datagen::DdsPixelFormatOf(format), 16, 8, 4, std::vector<uint8_t>(datagen::DdsLevelBytes(format, 16, 8), 1)});
        DdsInfo info;
        ASSERT_EQ(ProbeDDS(file.data(), file.size(), &info), 0);
        EXPECT_EQ(info.format, format);
        EXPECT_EQ(info.width, 16u);
        EXPECT_EQ(info.height, 8u);
        EXPECT_EQ(info.levels, 4u);
    }
    const std::vector<uint8_t> plain = datagen::DdsBytes({datagen::DdsPixelFormatOf(D3DFMT_A8R8G8B8), 2, 2, 1, std::vector<uint8_t>(16)});
    DdsInfo info;
    EXPECT_EQ(ProbeDDS(plain.data(), plain.size(), &info), E_FAIL);   // the renderer loads only compressed files itself
}
