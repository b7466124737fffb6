/*
 * Tests the renderer's image helpers against byte-level fixtures: the pixel format table, ReadTGA
 * on accepted and refused TGA files, WriteTGA32 and WriteTGA16 read back through ReadTGA, ProbeDDS
 * on DDS headers, and the halving, flipping and A1R5G5B5 conversions. TGA fixtures come from
 * datagen::TgaBytes. Written files go to the working directory and are removed by ReadBack as soon
 * as their bytes are read. ReadTGA results are judged by pixels, formatIndex and allocated;
 * allocated tells whether pixels point into a new buffer or into the caller's bytes.
 */
#include "renderer/ImageFiles.h"
#include "tools/datagen/ImageWriters.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>

using namespace plat;

namespace {

// An uncompressed true-colour TGA, with an ID field and a colour map of 24-bit entries when asked.
std::vector<uint8_t> Tga(uint16_t w, uint16_t h, uint8_t bits, uint8_t descriptor, std::vector<uint8_t> pixels,
                         std::string id = "", uint16_t mapLength = 0) {
    // Colour map entries are three zero bytes each, so a mapLength of 4 adds 12 bytes that ReadTGA
    // must skip.
    return datagen::TgaBytes({w, h, bits, descriptor, std::move(pixels), std::move(id), std::vector<uint8_t>(mapLength * 3u, 0)});
}

std::vector<uint8_t> ReadBack(const char* path) {
    std::vector<uint8_t> out;
    if (std::FILE* f = std::fopen(path, "rb")) {
        uint8_t buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof(buf), f)) > 0) out.insert(out.end(), buf, buf + n);
        std::fclose(f);
    }
    // The file is removed even when it could not be opened, and an unopenable file gives an empty
    // result.
    std::remove(path);
    return out;
}

std::vector<uint8_t> Sequence(size_t n) {
    std::vector<uint8_t> v(n);
    // Byte i is i x 7 + 1, wrapping at 256, so neighbouring bytes always differ and a shifted row
    // shows up.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 1);
    return v;
}

} // namespace

TEST(PixelFormatTable, LooksUpByFormatAndByDepthAndAlpha) {
    EXPECT_EQ(FindPixelFormat(D3DFMT_A4R4G4B4)->alphaBits, 4u);
    EXPECT_EQ(FindPixelFormat(D3DFMT_DXT3)->bytesPerPixel, 4u);
    EXPECT_EQ(FindPixelFormat(D3DFMT_L8), nullptr);
    // The first argument is 4 or 2 and the second is the alpha bits. Only 8 or 0 with 4, and 0, 1
    // or 4 with 2, have an index here; 2 alpha bits has none.
    EXPECT_EQ(FindPixelFormatIndex(4, 8), 0u);
    EXPECT_EQ(FindPixelFormatIndex(4, 0), 1u);
    EXPECT_EQ(FindPixelFormatIndex(2, 0), 2u);
    EXPECT_EQ(FindPixelFormatIndex(2, 1), 3u);
    EXPECT_EQ(FindPixelFormatIndex(2, 4), 4u);
    EXPECT_EQ(FindPixelFormatIndex(2, 2), kNoPixelFormat);
}

struct TgaCase {
    const char* what;
    std::vector<uint8_t> file;
    bool accepted;
    uint32_t formatIndex;
    bool allocated;
    std::vector<uint8_t> firstPixelBytes;
};

TEST(ReadTga, AcceptsTrueColourAndRefusesTheRest) {
    const std::vector<uint8_t> rows24 = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};   // 3 x 2
    // The descriptor's low bits give the alpha count, and 0x20 marks a top-down origin. In the 3 x
    // 2 bottom-up case the last stored row is the top one, so the first pixel read is 10, 11, 12
    // widened with 0. Files are refused with 2 alpha bits, 8 bits, 17 of 18 pixel bytes, a 10-byte
    // header, an ID longer than the data, or a zero side.
    const TgaCase cases[] = {
        {"24-bit bottom-up: widened with alpha 0, flipped", Tga(3, 2, 24, 0, rows24), true, 1, true, {10, 11, 12, 0}},
        {"16-bit with 4 alpha bits", Tga(1, 1, 16, 0x24, {0x34, 0x12}), true, 4, true, {0x34, 0x12}},
        {"16-bit with 1 alpha bit", Tga(1, 1, 16, 0x21, {0x00, 0x80}), true, 3, true, {0x00, 0x80}},
        {"16-bit without alpha", Tga(1, 1, 16, 0x20, {0x1F, 0x00}), true, 2, true, {0x1F, 0x00}},
        {"ID field and colour map skipped", Tga(1, 1, 24, 0x20, {9, 8, 7}, "hello", 4), true, 1, true, {9, 8, 7, 0}},
        {"16-bit with 2 alpha bits", Tga(1, 1, 16, 0x22, {0, 0}), false, 0, false, {}},
        {"8-bit", Tga(1, 1, 8, 0, {0}), false, 0, false, {}},
        {"pixels cut short", Tga(3, 2, 24, 0, std::vector<uint8_t>(17, 0)), false, 0, false, {}},
        {"header cut short", std::vector<uint8_t>(10, 0), false, 0, false, {}},
        {"ID field past the end", Tga(1, 1, 24, 0, {}, "much longer than the pixels"), false, 0, false, {}},
        {"no columns, 32-bit bottom-up", Tga(0, 4, 32, 0, {}), false, 0, false, {}},
        {"no columns, 16-bit", Tga(0, 4, 16, 0x21, {}), false, 0, false, {}},
        {"no rows, 24-bit", Tga(4, 0, 24, 0, {}), false, 0, false, {}},
    };
    for (const TgaCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = c.file;
        const TgaImage img = ReadTGA(bytes.data(), bytes.size());
        // A refused file is signalled only by null pixels, so no other field is checked for it.
        ASSERT_EQ(img.pixels != nullptr, c.accepted);
        if (!c.accepted) continue;
        EXPECT_EQ(img.formatIndex, c.formatIndex);
        // Every accepted case here allocates, including the 16-bit ones whose bytes come back
        // unchanged.
        EXPECT_EQ(img.allocated, c.allocated);
        EXPECT_EQ(std::vector<uint8_t>(img.pixels, img.pixels + c.firstPixelBytes.size()), c.firstPixelBytes);
    }
}

TEST(ReadTga, ThirtyTwoBitPixelsAreUsedInPlace) {
    const std::vector<uint8_t> px = Sequence(16);   // 2 x 2
    std::vector<uint8_t> topDown = Tga(2, 2, 32, 0x28, px);
    TgaImage img = ReadTGA(topDown.data(), topDown.size());
    // 18 is the TGA header size; with no ID or colour map, the 32-bit pixels are the file's own
    // bytes.
    EXPECT_EQ(img.pixels, topDown.data() + 18);
    EXPECT_FALSE(img.allocated);
    EXPECT_EQ(img.formatIndex, 0u);
    EXPECT_EQ(std::vector<uint8_t>(img.pixels, img.pixels + 16), px);

    std::vector<uint8_t> bottomUp = Tga(2, 2, 32, 8, px);
    img = ReadTGA(bottomUp.data(), bottomUp.size());
    // Rows of 2 x 4 = 8 bytes swap in place, so the first row now holds what was stored second.
    EXPECT_EQ(img.pixels, bottomUp.data() + 18);   // flipped in the caller's buffer
    EXPECT_EQ(img.pixels[0], px[8]);
    EXPECT_EQ(img.pixels[8], px[0]);
}

struct RoundTripCase { const char* what; uint32_t bits; uint32_t alphaBits; uint32_t formatIndex; };

TEST(WriteTga, EveryDepthReadsBackAsWritten) {
    const RoundTripCase cases[] = {
        {"32-bit", 32, 8, 0}, {"16-bit, 1 alpha bit", 16, 1, 3}, {"16-bit, 4 alpha bits", 16, 4, 4},
    };
    const char* path = "tga_roundtrip.tga";
    for (const RoundTripCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The writer must skip the two padding bytes per row, because the file holds just w x h x
        // bpp pixel bytes after the header.
        const uint32_t bpp = c.bits / 8, w = 3, h = 2, pitch = w * bpp + 2;   // a pitch wider than the row
        std::vector<uint8_t> px = Sequence(pitch * h);
        const int32_t r = c.bits == 32 ? WriteTGA32(path, px.data(), w, h, pitch)
                                       : WriteTGA16(path, px.data(), w, h, pitch, c.alphaBits);
        ASSERT_EQ(r, 0);
        std::vector<uint8_t> file = ReadBack(path);
        ASSERT_EQ(file.size(), 18 + w * h * bpp);
        // Byte 2 is the TGA image type, 2 for uncompressed true-colour. Byte 17 is the descriptor,
        // written as just the alpha count with no top-down bit, so ReadTGA flips the rows back
        // before they are compared with px.
        EXPECT_EQ(file[2], 2);
        EXPECT_EQ(file[16], c.bits);
        EXPECT_EQ(file[17], c.alphaBits);
        const TgaImage img = ReadTGA(file.data(), file.size());
        ASSERT_NE(img.pixels, nullptr);
        EXPECT_EQ(img.formatIndex, c.formatIndex);
        for (uint32_t y = 0; y < h; ++y)
            EXPECT_EQ(0, std::memcmp(img.pixels + y * w * bpp, px.data() + y * pitch, w * bpp)) << "row " << y;
    }
}

TEST(WriteTga, R5G6B5BecomesA1R5G5B5WithAlphaSet) {
    std::vector<uint8_t> red = {0x00, 0xF8, 0x00, 0xF8};
    const char* path = "tga_565.tga";
    // alphaBits 0 with 16 bits takes the source as R5G6B5. 0xF800 becomes red 31 << 10 = 0x7C00,
    // plus the alpha bit 0x8000, giving 0xFC00 stored low byte first; the descriptor then records
    // one alpha bit.
    ASSERT_EQ(WriteTGA16(path, red.data(), 2, 1, 4, 0), 0);
    const std::vector<uint8_t> file = ReadBack(path);
    ASSERT_EQ(file.size(), 22u);
    EXPECT_EQ(file[17], 1);
    EXPECT_EQ(file[18], 0x00);
    EXPECT_EQ(file[19], 0xFC);
    EXPECT_EQ(red[1], 0xFC);   // converted in the caller's buffer
    // A folder that does not exist makes the open fail, which is reported as E_FAIL.
    EXPECT_EQ(WriteTGA32("no/such/folder/x.tga", red.data(), 1, 1, 4), E_FAIL);
}

struct ProbeCase { const char* what; uint32_t mips; uint32_t flags; uint32_t fourCc; size_t size; bool ok; };

TEST(ProbeDds, TakesOnlyDxtFilesWithMipCounts) {
    // Flag 4 is the DDS pixel format's four-character-code flag and 0x40 its RGB flag. 128 bytes
    // covers the magic plus the header, so 100 cuts it short. A zero mip-map count and the ATI1
    // code are also refused.
    const ProbeCase cases[] = {
        {"DXT5", 1, 4, D3DFMT_DXT5, 128, true},
        {"no mip-map count", 0, 4, D3DFMT_DXT1, 128, false},
        {"no four-character code flag", 1, 0x40, D3DFMT_DXT1, 128, false},
        {"another code", 1, 4, MAKEFOURCC('A', 'T', 'I', '1'), 128, false},
        {"header cut short", 1, 4, D3DFMT_DXT1, 100, false},
    };
    for (const ProbeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Height 0x20 and width 0x40 in the low words.
        std::vector<uint8_t> file = datagen::DdsBytes({{c.flags, c.fourCc, 0, 0, 0, 0, 0}, 0x30040, 0x10020, c.mips, {}});
        file.resize(c.size);
        DdsInfo info;
        ASSERT_EQ(ProbeDDS(file.data(), file.size(), &info) == 0, c.ok);
        if (!c.ok) continue;
        EXPECT_EQ(info.format, static_cast<D3DFORMAT>(c.fourCc));
        EXPECT_EQ(info.width, 0x40u);
        EXPECT_EQ(info.height, 0x20u);
        EXPECT_EQ(info.levels, 1u);
    }
}

TEST(PixelConversions, HalveFlipAndNarrow) {
    std::vector<uint8_t> px(16);
    for (int i = 0; i < 16; ++i) px[i] = static_cast<uint8_t>(i);   // 4 x 4, one byte each
    // HalveImage keeps the top-left pixel of each 2 x 2 block: bytes 0, 2, 8 and 10 of the 4 x 4
    // grid.
    EXPECT_EQ(HalveImage(px.data(), 4, 4, 1), (std::vector<uint8_t>{0, 2, 8, 10}));
    EXPECT_TRUE(HalveImage(px.data(), 0, 4, 1).empty());
    EXPECT_EQ(HalveImage(px.data(), 4, 1, 1), (std::vector<uint8_t>{0, 2}));   // a side of 1 stays 1
    // With width 1 the rows are bytes 0 to 3, and rows 0 and 2 are kept.
    EXPECT_EQ(HalveImage(px.data(), 1, 4, 1), (std::vector<uint8_t>{0, 2}));
    // A single pixel of two bytes is copied whole.
    EXPECT_EQ(HalveImage(px.data(), 1, 1, 2), (std::vector<uint8_t>{0, 1}));
    // Row 3 (bytes 12 to 15) and row 0 swap, so the first byte becomes 12 and the last becomes 3.
    FlipRows(px.data(), 4, 4, 1);
    EXPECT_EQ(px[0], 12);
    EXPECT_EQ(px[15], 3);

    const uint8_t colours[] = {0xFF, 0x80, 0x00, 0x01, 0x00, 0x00, 0xFF, 0x00};   // two B, G, R, A pixels
    // The first pixel has alpha 1 and keeps the alpha bit. The second has alpha 0 and red 255,
    // which gives just 31 in the red field.
    const std::vector<uint8_t> out = ConvertToA1R5G5B5(colours, 2, 1);
    EXPECT_EQ(out[0] | out[1] << 8, 0x8000 | 0 << 10 | 16 << 5 | 31);   // green 128 x 31/255 = 15.56 -> 16
    EXPECT_EQ(out[2] | out[3] << 8, 31 << 10);
}
