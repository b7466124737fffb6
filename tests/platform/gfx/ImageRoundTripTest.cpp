// Files written by the data generator and read back by the layer's image reader.
#include "platform/gfx/ImageDecode.h"
#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/JpegWriter.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <initializer_list>

using namespace plat;
using namespace datagen;

namespace {

// Bytes step by 13 from `start`, wrapping at 256 (start 1 gives 1, 14, 27), so neighbouring bytes
// differ and a shifted or swapped level shows up.
std::vector<uint8_t> Sequence(size_t n, uint8_t start) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(start + i * 13);
    return v;
}

// A 4 x 2 picture, B, G, R, A per pixel, rows from the top: red, red, green, blue over white, white, white and
// a transparent black. Channels are 0 or 255 so that every depth holds them exactly.
const uint8_t kPicture[8][4] = {
    {0, 0, 255, 255}, {0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255},
    {255, 255, 255, 255}, {255, 255, 255, 255}, {255, 255, 255, 255}, {0, 0, 0, 0},
};
constexpr uint32_t kW = 4, kH = 2;

// The picture as a file stores it: `bits` per pixel, rows from the top or from the bottom.
std::vector<uint8_t> Stored(uint32_t bits, bool topDown) {
    std::vector<uint8_t> out;
    for (uint32_t row = 0; row < kH; ++row) {
        // Bottom-up files store the last picture row first.
        const uint32_t y = topDown ? row : kH - 1 - row;
        for (uint32_t x = 0; x < kW; ++x) {
            const uint8_t* p = kPicture[y * kW + x];
            if (bits == 16) {
                // Keeps each channel's top five bits, red at bits 10 to 14, green at 5 to 9, blue
                // at 0 to 4, plus bit 15 when alpha is nonzero; red {0, 0, 255, 255} becomes
                // 0xFC00, stored low byte first. 255 >> 3 is 31, which expands back to 255.
                const uint32_t v = (p[3] ? 0x8000u : 0u) | (p[2] >> 3u) << 10 | (p[1] >> 3u) << 5 | p[0] >> 3u;
                out.push_back(static_cast<uint8_t>(v));
                out.push_back(static_cast<uint8_t>(v >> 8));
            } else {
                // 32 bits copy B, G, R, A; 24 bits drop the alpha byte.
                out.insert(out.end(), p, p + bits / 8);
            }
        }
    }
    return out;
}

// What the reader gives for the picture: alpha kept only where the depth has it.
std::vector<uint8_t> Expected(bool alpha) {
    std::vector<uint8_t> out;
    // Without alpha every pixel gets 255, the transparent black one included.
    for (const auto& p : kPicture) out.insert(out.end(), {p[0], p[1], p[2], alpha ? p[3] : uint8_t{255}});
    return out;
}

} // namespace

struct DdsRoundTripCase { D3DFORMAT format; uint32_t width, height; };

// Each format must come back with format and fileFormat unchanged and every level's bytes exactly
// as written, so the reader keeps compressed and packed data as stored.
TEST(ImageRoundTrip, DdsKeepsFormatAndEveryLevel) {
    const DdsRoundTripCase cases[] = {
        {D3DFMT_DXT1, 8, 8},     {D3DFMT_DXT2, 8, 4},     {D3DFMT_DXT3, 4, 8},     {D3DFMT_DXT4, 8, 8},
        {D3DFMT_DXT5, 16, 4},    {D3DFMT_A8R8G8B8, 4, 2}, {D3DFMT_X8R8G8B8, 4, 4}, {D3DFMT_R5G6B5, 2, 4},
        {D3DFMT_X1R5G5B5, 4, 4}, {D3DFMT_A1R5G5B5, 8, 2}, {D3DFMT_A4R4G4B4, 4, 4}, {D3DFMT_A8, 4, 4},
        {D3DFMT_L8, 8, 8},       {D3DFMT_A8L8, 4, 4},     {D3DFMT_V8U8, 2, 2},
    };
    for (const DdsRoundTripCase& c : cases) {
        SCOPED_TRACE(c.format);
        const uint32_t levels = 2;
        std::vector<std::vector<uint8_t>> written;
        std::vector<uint8_t> data;
        for (uint32_t l = 0; l < levels; ++l) {
            // Level l is the size shifted right by l with a floor of 1 (8 x 4 gives 4 x 2), filled
            // from start bytes 1 and 101.
            written.push_back(Sequence(DdsLevelBytes(c.format, std::max(1u, c.width >> l), std::max(1u, c.height >> l)),
                                       static_cast<uint8_t>(l * 100 + 1)));
            data.insert(data.end(), written.back().begin(), written.back().end());
        }
        // The levels follow one another in one data block, level 0 first.
        const std::vector<uint8_t> file = DdsBytes({DdsPixelFormatOf(c.format), c.width, c.height, levels, data});
        gfx::DecodedImage img;
        ASSERT_TRUE(gfx::DecodeImageFile(file.data(), file.size(), &img));
        EXPECT_EQ(img.type, gfx::ImageFileType::Dds);
        EXPECT_EQ(img.format, c.format);
        EXPECT_EQ(img.fileFormat, c.format);
        EXPECT_EQ(img.width, c.width);
        EXPECT_EQ(img.height, c.height);
        EXPECT_EQ(img.levels, written);
    }
}

TEST(ImageRoundTrip, DdsCubeMapsAndVolumesAreRefused) {
    for (const uint32_t caps2 : {kDdsCaps2CubeMap, kDdsCaps2Volume}) {
        SCOPED_TRACE(caps2);
        // 24 bytes hold six 2 x 2 L8 faces, so the refusal rests on the caps2 flag alone, not on
        // short data.
        DdsFile dds(DdsPixelFormatOf(D3DFMT_L8), 2, 2, 1, std::vector<uint8_t>(4 * 6, 9));
        dds.caps2 = caps2;
        const std::vector<uint8_t> file = DdsBytes(dds);
        gfx::DecodedImage img;
        EXPECT_FALSE(gfx::DecodeImageFile(file.data(), file.size(), &img));
    }
}

struct TgaRoundTripCase { const char* what; uint8_t bits; uint8_t alphaBits; bool runLength; bool topDown; D3DFORMAT fileFormat; };

TEST(ImageRoundTrip, TgaTrueColourAtEveryDepthRawAndRunLength) {
    const TgaRoundTripCase cases[] = {
        {"32-bit bottom-up", 32, 8, false, false, D3DFMT_A8R8G8B8},
        {"32-bit top-down run-length", 32, 8, true, true, D3DFMT_A8R8G8B8},
        {"24-bit bottom-up", 24, 0, false, false, D3DFMT_R8G8B8},
        {"24-bit bottom-up run-length", 24, 0, true, false, D3DFMT_R8G8B8},
        {"16-bit with an alpha bit, top-down", 16, 1, false, true, D3DFMT_A1R5G5B5},
        {"16-bit without alpha, run-length", 16, 0, true, false, D3DFMT_X1R5G5B5},
    };
    for (const TgaRoundTripCase& c : cases) {
        // Each case runs with and without an ID field and colour map, which the reader must skip
        // to reach the pixels.
        for (const bool withIdAndMap : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (withIdAndMap ? ", with ID field and colour map" : ""));
            std::vector<uint8_t> pixels = Stored(c.bits, c.topDown);
            // Packets group pixels of bits / 8 bytes each.
            if (c.runLength) pixels = TgaRunLengthPackets(pixels, c.bits / 8u);
            // alphaBits fills the descriptor's low bits, and the top-down flag is ORed in beside
            // them.
            const TgaFile tga(kW, kH, c.bits, static_cast<uint8_t>(c.alphaBits | (c.topDown ? kTgaTopDown : 0)), pixels,
                              withIdAndMap ? "fixture" : "", withIdAndMap ? std::vector<uint8_t>(3 * 5, 0x5A) : std::vector<uint8_t>{},
                              c.runLength ? kTgaRunLengthTrueColour : kTgaTrueColour);
            const std::vector<uint8_t> file = TgaBytes(tga);
            gfx::DecodedImage img;
            ASSERT_TRUE(gfx::DecodeImageFile(file.data(), file.size(), &img));
            EXPECT_EQ(img.fileFormat, c.fileFormat);
            EXPECT_EQ(img.width, kW);
            EXPECT_EQ(img.height, kH);
            ASSERT_EQ(img.levels.size(), 1u);
            // Alpha survives only where the file declares alpha bits; 24-bit files and 16-bit
            // files without them read 255.
            EXPECT_EQ(img.levels[0], Expected(c.alphaBits != 0));
        }
    }
}

TEST(ImageRoundTrip, TgaGreyRawAndRunLength) {
    const std::vector<uint8_t> grey = {10, 10, 10, 200, 30, 40, 40, 250};   // 4 x 2, rows from the bottom
    for (const bool runLength : {false, true}) {
        SCOPED_TRACE(runLength ? "run-length" : "raw");
        const std::vector<uint8_t> file = TgaBytes({kW, kH, 8, 0, runLength ? TgaRunLengthPackets(grey, 1) : grey, "", {},
                                                    runLength ? kTgaRunLengthGrey : kTgaGrey});
        gfx::DecodedImage img;
        ASSERT_TRUE(gfx::DecodeImageFile(file.data(), file.size(), &img));
        EXPECT_EQ(img.fileFormat, D3DFMT_L8);
        std::vector<uint8_t> expected;
        for (uint32_t y = 0; y < kH; ++y)
            for (uint32_t x = 0; x < kW; ++x) {
                // Rows are stored from the bottom, so output row 0 takes stored row 1, that is 30,
                // 40, 40, 250, each spread into B, G, R with alpha 255.
                const uint8_t g = grey[(kH - 1 - y) * kW + x];
                expected.insert(expected.end(), {g, g, g, 255});
            }
        EXPECT_EQ(img.levels[0], expected);
    }
}

struct RunLengthCase { const char* what; std::vector<uint8_t> pixels; std::vector<uint8_t> packets; };

// A packet header's top bit marks a run and its low seven bits hold the count minus one: 0x82 is a
// run of 3 and 0x01 two raw pixels, while 200 sevens need 0xFF (128) then 0xC7 (72).
TEST(ImageRoundTrip, RunLengthPacketsSplitRunsAndRawStretches) {
    std::vector<uint8_t> long200(200, 7);
    const RunLengthCase cases[] = {
        {"one pixel", {5}, {0x00, 5}},
        {"a run", {5, 5, 5}, {0x82, 5}},
        {"raw then run", {1, 2, 3, 3}, {0x01, 1, 2, 0x81, 3}},
        {"run then raw", {3, 3, 1, 2}, {0x81, 3, 0x01, 1, 2}},
        {"a run longer than a packet", long200, {0xFF, 7, 0xC7, 7}},
        {"nothing", {}, {}},
    };
    for (const RunLengthCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TgaRunLengthPackets(c.pixels, 1), c.packets);
    }
}

struct BmpRoundTripCase { const char* what; uint16_t bits; bool topDown; D3DFORMAT fileFormat; };

TEST(ImageRoundTrip, BmpAtEveryDepthBothWaysUp) {
    const BmpRoundTripCase cases[] = {
        {"32-bit bottom-up", 32, false, D3DFMT_X8R8G8B8}, {"32-bit top-down", 32, true, D3DFMT_X8R8G8B8},
        {"24-bit bottom-up", 24, false, D3DFMT_R8G8B8},   {"24-bit top-down", 24, true, D3DFMT_R8G8B8},
        {"8-bit bottom-up", 8, false, D3DFMT_P8},         {"8-bit top-down", 8, true, D3DFMT_P8},
    };
    // Three-pixel rows, so 24-bit and 8-bit rows are padded.
    constexpr uint32_t w = 3, h = 2;
    const uint8_t colours[w * h][3] = {{0, 0, 255}, {0, 255, 0}, {255, 0, 0}, {255, 255, 255}, {0, 0, 0}, {10, 20, 30}};
    // Pixel i stores index 5 - i, so a reader that skipped the palette would not recover the
    // colours.
    std::vector<uint8_t> palette;   // entry i is colour 5 - i
    // Each entry is B, G, R and a zero byte.
    for (int i = 5; i >= 0; --i) palette.insert(palette.end(), {colours[i][0], colours[i][1], colours[i][2], 0});
    std::vector<uint8_t> expected;
    for (const auto& c : colours) expected.insert(expected.end(), {c[0], c[1], c[2], 255});
    for (const BmpRoundTripCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> packed;
        for (uint32_t row = 0; row < h; ++row) {
            // Bottom-up files start with the last row.
            const uint32_t y = c.topDown ? row : h - 1 - row;
            for (uint32_t x = 0; x < w; ++x) {
                const uint32_t i = y * w + x;
                if (c.bits == 8) packed.push_back(static_cast<uint8_t>(5 - i));
                else packed.insert(packed.end(), {colours[i][0], colours[i][1], colours[i][2]});
                // The fourth byte of 32-bit pixels is zero, yet the expected alpha is 255, so the
                // reader must ignore it.
                if (c.bits == 32) packed.push_back(0);
            }
        }
        // A negative height marks rows stored from the top.
        const int32_t height = c.topDown ? -static_cast<int32_t>(h) : static_cast<int32_t>(h);
        // BMP rows are padded to 4-byte multiples: a 3-pixel 24-bit row is 9 bytes plus 3, and an
        // 8-bit row 3 plus 1.
        const std::vector<uint8_t> file = BmpBytes({static_cast<int32_t>(w), height, c.bits, BmpPaddedRows(packed, w, h, c.bits / 8u),
                                                    c.bits == 8 ? palette : std::vector<uint8_t>{}});
        gfx::DecodedImage img;
        ASSERT_TRUE(gfx::DecodeImageFile(file.data(), file.size(), &img));
        EXPECT_EQ(img.fileFormat, c.fileFormat);
        EXPECT_EQ(img.width, w);
        EXPECT_EQ(img.height, h);
        EXPECT_EQ(img.levels[0], expected);
    }
}

TEST(ImageRoundTrip, JpegKeepsSizeAndColoursWithinItsLoss) {
    // Two 8 x 8 blocks, so each colour fills whole blocks and only the compression's loss remains.
    constexpr uint32_t w = 16, h = 8;
    std::vector<uint8_t> rgb;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) rgb.insert(rgb.end(), x < 8 ? std::initializer_list<uint8_t>{200, 40, 90} : std::initializer_list<uint8_t>{20, 160, 240});
    const std::vector<uint8_t> file = JpegBytes(w, h, rgb, 95);
    gfx::DecodedImage img;
    ASSERT_TRUE(gfx::DecodeImageFile(file.data(), file.size(), &img));
    EXPECT_EQ(img.type, gfx::ImageFileType::Jpg);
    EXPECT_EQ(img.width, w);
    EXPECT_EQ(img.height, h);
    // Columns 2 and 13 of row 4 sit inside each block, away from the boundary at column 8.
    for (const uint32_t x : {2u, 13u}) {
        SCOPED_TRACE(x);
        // The output is B, G, R, A at 4 bytes a pixel and the source R, G, B at 3, hence the
        // crossed indices; 6 steps allow for the compression's loss.
        const uint8_t* px = &img.levels[0][(4 * w + x) * 4];
        const uint8_t* src = &rgb[(4 * w + x) * 3];
        EXPECT_NEAR(px[2], src[0], 6);
        EXPECT_NEAR(px[1], src[1], 6);
        EXPECT_NEAR(px[0], src[2], 6);
        EXPECT_EQ(px[3], 255);
    }
    // 11 bytes are one short of a 2 x 2 RGB picture's 12, and a zero width gives nothing to
    // encode; both calls must return an empty file.
    EXPECT_TRUE(JpegBytes(2, 2, std::vector<uint8_t>(11), 90).empty());
    EXPECT_TRUE(JpegBytes(0, 2, {}, 90).empty());
}
