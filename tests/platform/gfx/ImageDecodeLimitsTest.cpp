#include "platform/gfx/ImageDecode.h"
#include "tests/support/LargestAllocation.h"
#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/JpegWriter.h"
#include <gtest/gtest.h>
#include <algorithm>

using namespace plat;
using namespace datagen;

namespace {

// A small JPEG whose frame header is made to declare another size: the file then holds far fewer
// pixels than it claims. `keep` cuts it to that many bytes.
std::vector<uint8_t> JpegDeclaring(uint16_t width, uint16_t height, size_t keep = SIZE_MAX) {
    std::vector<uint8_t> file = JpegBytes(16, 16, std::vector<uint8_t>(16 * 16 * 3, 0x80), 90);
    for (size_t i = 2; i + 9 < file.size(); ++i) {
        if (file[i] == 0xFF && file[i + 1] == 0xC0) {   // baseline frame: length, precision, height, width
            file[i + 5] = static_cast<uint8_t>(height >> 8);
            file[i + 6] = static_cast<uint8_t>(height);
            file[i + 7] = static_cast<uint8_t>(width >> 8);
            file[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    }
    file.resize(std::min(keep, file.size()));
    return file;
}

// The header of an uncompressed or run-length TGA declaring width x height, and `extra` bytes after it.
std::vector<uint8_t> TgaDeclaring(uint16_t width, uint16_t height, uint8_t type, size_t extra) {
    std::vector<uint8_t> file = TgaBytes({width, height, 24, 0, {}, "", {}, type});
    file.resize(file.size() + extra, 0x7F);
    return file;
}

} // namespace

struct LimitCase { const char* what; std::vector<uint8_t> file; };

// Files that declare far more pixels than they hold are refused before the pixels are made: the largest
// allocation stays near the file's own size.
TEST(ImageDecodeLimits, DeclaredSizesAreCheckedBeforeAllocating) {
    const std::vector<uint8_t> fullJpeg = JpegDeclaring(16, 16);
    const LimitCase cases[] = {
        {"TGA header declaring 16384 x 16384, one byte of pixels", TgaDeclaring(16384, 16384, kTgaTrueColour, 1)},
        {"run-length TGA declaring 16384 x 16384, one packet", TgaDeclaring(16384, 16384, kTgaRunLengthTrueColour, 4)},
        {"JPEG declaring 16384 x 16384, cut short", JpegDeclaring(16384, 16384, 600)},
        {"JPEG declaring 16384 x 16384, whole", JpegDeclaring(16384, 16384)},
        {"JPEG declaring 4096 x 4096: the data ends early", JpegDeclaring(4096, 4096)},
        {"JPEG declaring 8192 x 8192, past the pixel budget", JpegDeclaring(8192, 8192)},
        {"JPEG of 16 x 16 cut inside its data", JpegDeclaring(16, 16, fullJpeg.size() - 8)},
        {"JPEG of 16 x 16 without its end marker", JpegDeclaring(16, 16, fullJpeg.size() - 2)},
    };
    for (const LimitCase& c : cases) {
        SCOPED_TRACE(c.what);
        LargestAllocation largest;
        gfx::DecodedImage img;
        EXPECT_FALSE(gfx::DecodeImageFile(c.file.data(), c.file.size(), &img));
        if (LargestAllocation::Available()) {
            EXPECT_LT(largest.Bytes(), size_t{1} << 20);
        }
    }
    // The same JPEG whole, at the size it really has, still reads.
    gfx::DecodedImage img;
    ASSERT_TRUE(gfx::DecodeImageFile(fullJpeg.data(), fullJpeg.size(), &img));
    EXPECT_EQ(img.width, 16u);
    EXPECT_EQ(img.levels[0][0], 0x80);
}

// A run-length TGA may hold far more pixels than bytes, up to 128 pixels in each packet.
TEST(ImageDecodeLimits, RunLengthTgaStillReadsLongRuns) {
    std::vector<uint8_t> packets;
    for (int i = 0; i < 64; ++i) packets.insert(packets.end(), {0xFF, 1, 2, 3});   // 64 runs of 128 pixels
    const std::vector<uint8_t> file = TgaBytes({128, 64, 24, 0, packets, "", {}, kTgaRunLengthTrueColour});
    gfx::DecodedImage img;
    ASSERT_TRUE(gfx::DecodeImageFile(file.data(), file.size(), &img));
    EXPECT_EQ(img.levels[0].size(), 128u * 64 * 4);
    EXPECT_EQ(img.levels[0][0], 1);
    const std::vector<uint8_t> cut(file.begin(), file.end() - 1);
    EXPECT_FALSE(gfx::DecodeImageFile(cut.data(), cut.size(), &img));
}
