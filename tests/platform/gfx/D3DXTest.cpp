/*
 * Tests image-file decoding (TGA, BMP, JPEG, DDS), the refusal of damaged files, texture and
 * surface loading through the D3DX entry points, the BMP save round trip, three matrix helpers and
 * the error-name lookup. The helpers in the unnamed namespace build files in memory with the
 * datagen writers, so no test reads a fixture from disk. Px reads one texel back from a decoded
 * image. The GfxTest cases need the device made by the fixture; the ImageFiles and D3DXMath cases
 * need no device.
 */
#include "GfxFixture.h"
#include "platform/gfx/D3DX.h"
#include "platform/gfx/ImageDecode.h"
#include "tools/datagen/ImageWriters.h"
#include "tools/datagen/JpegWriter.h"
#include <cstdio>

using namespace plat;
using namespace datagen;

namespace {

// Every texel gets the same colour and the quality is 95, but JPEG is lossy, so callers compare
// channels within a tolerance rather than exactly.
std::vector<uint8_t> Jpeg(uint32_t w, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> rgb;
    for (uint32_t i = 0; i < w * h; ++i) rgb.insert(rgb.end(), {r, g, b});
    return JpegBytes(w, h, rgb, 95);
}

// A TGA with an ID field and a colour map of two entries in front of its pixels.
std::vector<uint8_t> TgaWithIdAndMap(uint16_t w, uint16_t h, uint8_t bits, uint8_t descriptor, std::vector<uint8_t> pixels,
                                     uint8_t type = kTgaTrueColour) {
    // The decoder must skip the three-byte ID string and the six zero map bytes to reach the
    // pixels; any miscount shifts every texel.
    return TgaBytes({w, h, bits, descriptor, std::move(pixels), "id!", std::vector<uint8_t>(6, 0), type});
}

// blocks holds every level's 8-byte blocks back to back, largest level first; the writer does not
// check that the count matches mips.
std::vector<uint8_t> Dxt1(uint32_t w, uint32_t h, uint32_t mips, std::vector<uint8_t> blocks) {
    return DdsBytes({DdsPixelFormatOf(D3DFMT_DXT1), w, h, mips, std::move(blocks)});
}

// Level 0 is read as 4 bytes per texel, rows width texels apart, stored blue, green, red, alpha.
// Packing byte 0 lowest gives 0xAARRGGBB; for example bytes 00 00 FF FF give 0xFFFF0000, red.
uint32_t Px(const gfx::DecodedImage& img, uint32_t x, uint32_t y) {
    const uint8_t* p = &img.levels[0][(static_cast<size_t>(y) * img.width + x) * 4];
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

// topLeft is Px at (0, 0) and bottomRight is Px at (1, 1) after decoding, whatever row order the
// file used.
struct ReadCase {
    const char* what;
    std::vector<uint8_t> file;
    D3DFORMAT fileFormat;
    uint32_t topLeft, bottomRight;   // 0xAARRGGBB
};

// Descriptor 8 (bit 5 clear) stores the bottom row first: blue with alpha 0x80 and white, then red
// and green. Descriptor 0x20 stores the top row first. Each case must still come out red at
// top-left.
TEST(ImageFiles, ReadEveryKindWithItsOrientation) {
    // 2 x 2 images: top-left red, top-right green, bottom-left blue, bottom-right white.
    const std::vector<uint8_t> bottomUp32 = {0xFF, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0xFF, 0, 0xFF};
    // TGA rows are not padded: 2 texels × 3 bytes, so each row is 6 bytes.
    const std::vector<uint8_t> topDown24 = {0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF};
    // 0x81 has its high bit set, so it is a run of 0x01 + 1 = 2 copies of one colour. 0x01 is a
    // raw packet of 2 literal texels.
    const std::vector<uint8_t> rle24 = {0x81, 0, 0, 0xFF, 0x01, 0xFF, 0, 0, 0xFF, 0xFF, 0xFF};   // 2 red, then blue, white
    // BMP rows pad to 4 bytes: 6 bytes of texels plus 2 zero bytes. The bottom row comes first,
    // blue and white, then red and green.
    const std::vector<uint8_t> bmp24 = {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0};
    // Four blue, green, red, reserved entries: 0 red, 1 green, 2 blue, 3 white. Their reserved
    // bytes are 0, yet the cases expect alpha 0xFF.
    const std::vector<uint8_t> palette = {0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0};
    // Each row of two indices pads to 4 bytes. The bottom row (2, 3) comes first, then the top row
    // (0, 1).
    const std::vector<uint8_t> bmp8 = {2, 3, 0, 0, 0, 1, 0, 0};
    const ReadCase cases[] = {
        {"TGA 32-bit bottom-up with ID field and colour map", TgaWithIdAndMap(2, 2, 32, 8, bottomUp32), D3DFMT_A8R8G8B8, 0xFFFF0000, 0xFFFFFFFF},
        {"TGA 24-bit top-down", TgaBytes({2, 2, 24, 0x20, topDown24}), D3DFMT_R8G8B8, 0xFFFF0000, 0xFFFFFFFF},
        {"TGA run-length 24-bit top-down", TgaBytes({2, 2, 24, 0x20, rle24, "", {}, kTgaRunLengthTrueColour}), D3DFMT_R8G8B8, 0xFFFF0000, 0xFFFFFFFF},
        {"BMP 24-bit bottom-up with padded rows", BmpBytes({2, 2, 24, bmp24}), D3DFMT_R8G8B8, 0xFFFF0000, 0xFFFFFFFF},
        {"BMP 8-bit paletted", BmpBytes({2, 2, 8, bmp8, palette}), D3DFMT_P8, 0xFFFF0000, 0xFFFFFFFF},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        gfx::DecodedImage img;
        // ASSERT inside the loop ends the whole test on a failed decode, so later cases and the
        // JPEG check are skipped.
        ASSERT_TRUE(gfx::DecodeImageFile(c.file.data(), c.file.size(), &img));
        EXPECT_EQ(img.fileFormat, c.fileFormat);
        EXPECT_EQ(img.width, 2u);
        EXPECT_EQ(Px(img, 0, 0), c.topLeft);
        EXPECT_EQ(Px(img, 1, 1), c.bottomRight);
    }
    // JPEG is checked apart from the table because it is lossy. Red and blue at an interior texel
    // must stay within 4 of 200 and 50.
    const auto jpg = Jpeg(16, 8, 200, 100, 50);
    gfx::DecodedImage img;
    ASSERT_TRUE(gfx::DecodeImageFile(jpg.data(), jpg.size(), &img));
    EXPECT_EQ(img.type, gfx::ImageFileType::Jpg);
    EXPECT_EQ(img.width, 16u);
    EXPECT_NEAR(static_cast<int>((Px(img, 5, 5) >> 16) & 0xFF), 200, 4);
    EXPECT_NEAR(static_cast<int>(Px(img, 5, 5) & 0xFF), 50, 4);
}

struct BadCase { const char* what; std::vector<uint8_t> file; };

// Each file is cut, malformed or unsupported, and DecodeImageFile must return false for it rather
// than read past the buffer.
TEST(ImageFiles, RefuseShortAndMalformedFiles) {
    const std::vector<uint8_t> block(8, 0);
    // A 4 × 4 DXT1 level is exactly one 8-byte block.
    auto dxt1 = Dxt1(4, 4, 1, block);
    // The 8 × 8 first level takes 2 × 2 blocks = 32 bytes. The second, 4 × 4 level needs 8 more
    // bytes, which are absent.
    auto twoLevelsOneGiven = Dxt1(8, 8, 2, std::vector<uint8_t>(32, 0));
    auto bmp = BmpBytes({2, 2, 24, std::vector<uint8_t>(16, 0)});
    auto tga = TgaWithIdAndMap(2, 2, 32, 8, std::vector<uint8_t>(16, 0));
    // The 100-byte cut falls inside the DDS header, which with its four-byte magic runs to 128
    // bytes. In the run cases, 0x81 asks for 2 texels of a 1 × 1 image, and raw packet 0x01 asks
    // for 2 texels but supplies one.
    const BadCase cases[] = {
        {"DDS pixels cut short", std::vector<uint8_t>(dxt1.begin(), dxt1.end() - 1)},
        {"DDS second level missing", twoLevelsOneGiven},
        {"DDS header cut short", std::vector<uint8_t>(dxt1.begin(), dxt1.begin() + 100)},
        {"DDS unknown four-character code", DdsBytes({{kDdpfFourCc, MAKEFOURCC('A', 'T', 'I', '2'), 0, 0, 0, 0, 0}, 4, 4, 1,
                                                      std::vector<uint8_t>(16, 0)})},
        {"DDS zero width", Dxt1(0, 4, 1, block)},
        {"TGA pixels cut short", std::vector<uint8_t>(tga.begin(), tga.end() - 1)},
        {"TGA 8-bit colour", TgaWithIdAndMap(2, 2, 8, 0, std::vector<uint8_t>(4, 0))},
        {"TGA colour-mapped type", TgaWithIdAndMap(2, 2, 8, 0, std::vector<uint8_t>(4, 0), 1)},
        {"TGA run longer than the image", TgaBytes({1, 1, 24, 0, {0x81, 1, 2, 3}, "", {}, kTgaRunLengthTrueColour})},
        {"TGA run cut short", TgaBytes({2, 1, 24, 0, {0x01, 1, 2, 3}, "", {}, kTgaRunLengthTrueColour})},
        {"BMP rows cut short", std::vector<uint8_t>(bmp.begin(), bmp.end() - 1)},
        {"BMP negative width", BmpBytes({-2, 2, 24, std::vector<uint8_t>(16, 0)})},
        {"BMP compressed", BmpBytes({2, 2, 24, std::vector<uint8_t>(16, 0), {}, 1})},
        {"BMP palette past the end", BmpBytes({2, 2, 8, {}})},
        {"JPEG start marker only", {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10}},
        {"nothing", {}},
    };
    // EXPECT rather than ASSERT, so every case is checked even after one fails.
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.what);
        gfx::DecodedImage img;
        EXPECT_FALSE(gfx::DecodeImageFile(c.file.data(), c.file.size(), &img));
    }
}

TEST_F(GfxTest, TexturesFromFilesKeepTheirLevelsOrGetFilteredChains) {
    // A DXT1 file with three levels keeps its blocks and levels.
    std::vector<uint8_t> blocks;
    // 8 × 8 takes 4 blocks; 4 × 4 and 2 × 2 take one each, since a level under 4 texels still
    // fills a whole block. Both endpoints are 0xF800 with all indices 0.
    for (int i = 0; i < 4 + 1 + 1; ++i) { const uint8_t b[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0}; blocks.insert(blocks.end(), b, b + 8); }
    const auto dds = Dxt1(8, 8, 3, blocks);
    IDirect3DTexture9* tex = nullptr;
    D3DXIMAGE_INFO info;
    // D3DX_DEFAULT sizes and level count with D3DFMT_UNKNOWN keep the file's size, levels and
    // format.
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_dev, dds.data(), static_cast<UINT>(dds.size()), D3DX_DEFAULT, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                                  0, &info, nullptr, &tex), D3D_OK);
    EXPECT_EQ(info.Format, D3DFMT_DXT1);
    EXPECT_EQ(info.MipLevels, 3u);
    EXPECT_EQ(info.ImageFileFormat, D3DXIFF_DDS);
    EXPECT_EQ(tex->GetLevelCount(), 3u);
    tex->Release();

    // A 4 x 4 TGA gets a full chain whose last level is the average.
    std::vector<uint8_t> px;
    // The first byte, blue, alternates 100 and 200 along every row. Each 2 × 2 average is 150, so
    // the 2 × 2 and 1 × 1 levels are all 150.
    for (int i = 0; i < 16; ++i) { const uint8_t p[4] = {static_cast<uint8_t>(i % 2 ? 200 : 100), 0, 0, 255}; px.insert(px.end(), p, p + 4); }
    const auto tga = TgaWithIdAndMap(4, 4, 32, 8, px);
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_dev, tga.data(), static_cast<UINT>(tga.size()), D3DX_DEFAULT, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                                  0, &info, nullptr, &tex), D3D_OK);
    EXPECT_EQ(tex->GetLevelCount(), 3u);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex->LockRect(2, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<uint8_t*>(lr.pBits)[0], 150);
    tex->UnlockRect(2);
    tex->Release();

    // Default sizes round up to powers of two; the non-power-of-two default keeps the file's.
    const auto odd = TgaWithIdAndMap(3, 5, 32, 8, std::vector<uint8_t>(60, 0x80));
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_dev, odd.data(), static_cast<UINT>(odd.size()), D3DX_DEFAULT, D3DX_DEFAULT,
                                                  1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, &info,
                                                  nullptr, &tex), D3D_OK);
    D3DSURFACE_DESC desc;
    tex->GetLevelDesc(0, &desc);
    // Rounding up gives 3 → 4 and 5 → 8, while info keeps the file's width of 3.
    EXPECT_EQ(desc.Width, 4u);
    EXPECT_EQ(desc.Height, 8u);
    EXPECT_EQ(info.Width, 3u);
    tex->Release();
    ASSERT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_dev, odd.data(), static_cast<UINT>(odd.size()), D3DX_DEFAULT_NONPOW2,
                                                  D3DX_DEFAULT_NONPOW2, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT,
                                                  D3DX_DEFAULT, 0, &info, nullptr, &tex), D3D_OK);
    tex->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Width, 3u);
    tex->Release();

    const std::vector<uint8_t> junk(40, 7);
    // tex still holds the pointer released above, so expecting nullptr requires the call to clear
    // its output when it fails.
    EXPECT_EQ(D3DXCreateTextureFromFileInMemoryEx(m_dev, junk.data(), 40, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                                  D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                                  nullptr, &tex), D3DXERR_INVALIDDATA);
    EXPECT_EQ(tex, nullptr);
}

TEST_F(GfxTest, SurfaceLoadsFromAFileAndSavesAsBmp) {
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(D3DXCreateTexture(m_dev, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
    IDirect3DSurface9* s = nullptr;
    tex->GetSurfaceLevel(0, &s);
    // 32-bit rows need no padding. The bottom row is blue and white, the top row red and green.
    // The fourth bytes are 0, but the saved file must read back opaque.
    const auto bmp = BmpBytes({2, 2, 32, {0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0, 0}});
    ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(s, nullptr, nullptr, bmp.data(), static_cast<UINT>(bmp.size()), nullptr,
                                              D3DX_DEFAULT, 0, nullptr), D3D_OK);
    const char* path = "d3dx_roundtrip.bmp";
    ASSERT_EQ(D3DXSaveSurfaceToFileA(path, D3DXIFF_BMP, s, nullptr, nullptr), D3D_OK);
    std::FILE* f = std::fopen(path, "rb");
    ASSERT_NE(f, nullptr);
    // A 2 × 2 BMP fits within 256 bytes; resizing keeps only what fread returned.
    std::vector<uint8_t> saved(256);
    saved.resize(std::fread(saved.data(), 1, saved.size(), f));
    std::fclose(f);
    std::remove(path);
    gfx::DecodedImage img;
    ASSERT_TRUE(gfx::DecodeImageFile(saved.data(), saved.size(), &img));
    EXPECT_EQ(Px(img, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(Px(img, 1, 0), 0xFF00FF00u);
    EXPECT_EQ(Px(img, 0, 1), 0xFF0000FFu);
    EXPECT_EQ(Px(img, 1, 1), 0xFFFFFFFFu);
    // Only BMP saving is accepted here; PNG must be refused with D3DERR_INVALIDCALL.
    EXPECT_EQ(D3DXSaveSurfaceToFileA(path, D3DXIFF_PNG, s, nullptr, nullptr), D3DERR_INVALIDCALL);
    s->Release();
    tex->Release();
}

TEST(D3DXMath, MultiplyOrthoAndReflect) {
    D3DXMATRIX a, b, r;
    // a[i][j] = 4i + j. b is 2 on the diagonal plus b[3][0] = 1, so row 1 of the product is
    // doubled and column 0 also gains a[1][3]: 4·2 + 7·1 = 15.
    for (int i = 0; i < 4; ++i) for (int j = 0; j < 4; ++j) { a.m[i][j] = static_cast<float>(i * 4 + j); b.m[i][j] = i == j ? 2.0f : 0.0f; }
    b.m[3][0] = 1;
    D3DXMatrixMultiply(&r, &a, &b);
    EXPECT_FLOAT_EQ(r.m[1][0], 4 * 2 + 7 * 1);
    EXPECT_FLOAT_EQ(r.m[2][3], 11 * 2);
    // The result must match the separate product, so the function cannot overwrite a row of a
    // before it has finished reading it.
    D3DXMatrixMultiply(&a, &a, &b);   // the output may be an input
    EXPECT_FLOAT_EQ(a.m[1][0], 15);

    // With near 1 and far 11: m[2][2] = 1 / (11 − 1) = 0.1 and m[3][2] = −1 / (11 − 1) = −0.1.
    D3DXMatrixOrthoLH(&r, 800, 600, 1, 11);
    EXPECT_FLOAT_EQ(r.m[0][0], 2.0f / 800);
    EXPECT_FLOAT_EQ(r.m[1][1], 2.0f / 600);
    EXPECT_FLOAT_EQ(r.m[2][2], 0.1f);
    EXPECT_FLOAT_EQ(r.m[3][2], -0.1f);
    EXPECT_FLOAT_EQ(r.m[3][3], 1);

    // 2y − 4 = 0 normalises to y − 2 = 0. The point at y = 5 lies 3 above the plane and reflects
    // to 2 − 3 = −1.
    const D3DXPLANE water{0, 2, 0, -4};   // y = 2, not normalised
    D3DXMatrixReflect(&r, &water);
    // The point (1, 5, 3) reflects to (1, -1, 3).
    const float p[4] = {1, 5, 3, 1};
    float q[3] = {};
    // Row vector times matrix, with w = 1 so row 3 adds the translation.
    for (int j = 0; j < 3; ++j) for (int i = 0; i < 4; ++i) q[j] += p[i] * r.m[i][j];
    EXPECT_FLOAT_EQ(q[0], 1);
    EXPECT_FLOAT_EQ(q[1], -1);
    EXPECT_FLOAT_EQ(q[2], 3);
}

TEST(D3DXMath, ErrorNamesForLogs) {
    EXPECT_STREQ(DXGetErrorString9A(D3DERR_DEVICELOST), "D3DERR_DEVICELOST");
    EXPECT_STREQ(DXGetErrorString9A(D3DERR_INVALIDCALL), "D3DERR_INVALIDCALL");
    EXPECT_STREQ(DXGetErrorString9A(E_FAIL), "E_FAIL");
    EXPECT_STREQ(DXGetErrorString9A(D3D_OK), "S_OK");
    // A code with no entry in the table comes back as "Unknown", not as an empty string or null.
    EXPECT_STREQ(DXGetErrorString9A(0x12345), "Unknown");
}

TEST_F(GfxTest, CompressedFileDecodesIntoAThirtyTwoBitSurface) {
    // The texture manager's path without compressed-format support: a DXT1 file into an A8R8G8B8 level,
    // smaller than the file, then a filtered chain.
    std::vector<uint8_t> blocks;
    for (int i = 0; i < 4; ++i) {
        // Endpoints 0xF800 (red) and 0x001F (blue) in 5:6:5. Each index byte is one row of four
        // 2-bit indices: 0x55 is index 1 (blue) throughout, 0x00 index 0 (red). So blocks 0 and 2
        // have a red top row.
        const uint8_t b[8] = {0x00, 0xF8, 0x1F, 0x00, static_cast<uint8_t>(i % 2 ? 0x55 : 0x00), 0x55, 0x55, 0x55};
        blocks.insert(blocks.end(), b, b + 8);
    }
    const auto dds = Dxt1(8, 8, 1, blocks);
    IDirect3DTexture9* tex = nullptr;
    // Three levels: 4 × 4, 2 × 2 and 1 × 1. Only level 0 is loaded from the 8 × 8 file;
    // D3DXFilterTexture then fills levels 1 and 2 from it.
    ASSERT_EQ(D3DXCreateTexture(m_dev, 4, 4, 3, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex), D3D_OK);
    IDirect3DSurface9* level = nullptr;
    tex->GetSurfaceLevel(0, &level);
    D3DXIMAGE_INFO info;
    ASSERT_EQ(D3DXLoadSurfaceFromFileInMemory(level, nullptr, nullptr, dds.data(), static_cast<UINT>(dds.size()), nullptr,
                                              D3DX_DEFAULT, 0, &info), D3D_OK);
    EXPECT_EQ(info.Format, D3DFMT_DXT1);
    EXPECT_EQ(info.Width, 8u);
    ASSERT_EQ(D3DXFilterTexture(tex, nullptr, 0, D3DX_DEFAULT), D3D_OK);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    uint32_t first, second;
    std::memcpy(&first, lr.pBits, 4);
    // Byte 8 is texel (2, 0) of the 4-texel row, which lies over the file's right-hand block.
    std::memcpy(&second, static_cast<uint8_t*>(lr.pBits) + 8, 4);
    tex->UnlockRect(0);
    EXPECT_EQ(first, 0xFFFF0000u);    // the left block's index 0: red
    EXPECT_EQ(second, 0xFF0000FFu);   // the right block's index 1: blue
    ASSERT_EQ(tex->LockRect(2, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::memcpy(&first, lr.pBits, 4);
    tex->UnlockRect(2);
    // The 1 x 1 level averages the 4 x 4 level: four red texels (the blocks' top rows) and twelve blue.
    EXPECT_EQ(first & 0xFF00FF00u, 0xFF000000u);
    // 4 of 16 texels are red: 255 × 4 / 16 = 63.75, about 64. Blue is 255 × 12 / 16 = 191.25,
    // about 191.
    EXPECT_NEAR(static_cast<int>((first >> 16) & 0xFF), 64, 1);
    EXPECT_NEAR(static_cast<int>(first & 0xFF), 191, 1);
    level->Release();
    tex->Release();
}
