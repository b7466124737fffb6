/*
 * Tests the image helpers of the renderer on the graphics fixture's device m_dev. DDS files are
 * built in memory with the data generator, with bytes that show their position, so tests can tell
 * which level was copied where. Other tests check mip fading toward a colour, conversion of
 * surface formats to 32-bit pixels, TGA saving of a 16-bit render target, and uploads and copies
 * bounded by the destination's size.
 */
#include "renderer/ImageFiles.h"
#include "tests/platform/gfx/GfxFixture.h"
#include "tools/datagen/ImageWriters.h"
#include <algorithm>
#include <cstdio>

using namespace plat;

namespace {

// A DXT file whose level bytes count up every 8 bytes, so a copied level shows where it came from.
std::vector<uint8_t> Dds(uint32_t w, uint32_t h, uint32_t mips, D3DFORMAT format, uint32_t linearSize, size_t dataBytes) {
    std::vector<uint8_t> data(dataBytes);
    // Byte i holds i / 8, so each 8-byte block carries its own index and a copied level's first
    // byte shows its offset in the data.
    for (size_t i = 0; i < dataBytes; ++i) data[i] = static_cast<uint8_t>(i / 8);
    datagen::DdsFile file(datagen::DdsPixelFormatOf(format), w, h, mips, std::move(data));
    // Overrides the header's linear size, so a test can give a value that does not match the
    // level.
    file.pitchOrLinearSize = linearSize;
    return datagen::DdsBytes(file);
}

} // namespace

class ImageDeviceTest : public GfxTest {};

TEST_F(ImageDeviceTest, LoadDdsSkipsLevelsAndCopiesEachLevel) {
    // 256 x 256 DXT1, 9 levels, skip 2: a 64 x 64 texture of 7 levels from offset 128 + 32768 + 8192.
    size_t total = 0;
    // Each level is (s / 4)² blocks of 8 bytes, with at least one block: 32768 + 8192 + 2048 + 512
    // + 128 + 32 + 8 + 8 + 8 = 43704 bytes for 9 levels.
    for (uint32_t s = 256; s >= 1; s /= 2) total += std::max<size_t>(8, static_cast<size_t>(s / 4) * (s / 4) * 8);
    const auto big = Dds(256, 256, 9, D3DFMT_DXT1, 32768, total);
    IDirect3DTexture9* tex = nullptr;
    DdsInfo info;
    ASSERT_EQ(LoadDDS(m_dev, big.data(), big.size(), &tex, D3DPOOL_MANAGED, &info, 2), 0);
    EXPECT_EQ(info.width, 64u);
    EXPECT_EQ(info.levels, 7u);
    EXPECT_EQ(tex->GetLevelCount(), 7u);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(tex->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<uint8_t*>(lr.pBits)[0], static_cast<uint8_t>((32768 + 8192) / 8));
    tex->UnlockRect(0);
    tex->Release();

    // 4 x 4 DXT5 with 3 levels: 16 bytes into each level.
    const auto small = Dds(4, 4, 3, D3DFMT_DXT5, 16, 48);
    // Level 2 begins at byte 32, so its first byte is 32 / 8 = 4.
    ASSERT_EQ(LoadDDS(m_dev, small.data(), small.size(), &tex, D3DPOOL_MANAGED, &info, 0), 0);
    ASSERT_EQ(tex->LockRect(2, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<uint8_t*>(lr.pBits)[0], 4);   // bytes 32..47
    tex->UnlockRect(2);
    tex->Release();

    // A skip of -1 skips nothing; a skip past the chain keeps the smallest level.
    ASSERT_EQ(LoadDDS(m_dev, small.data(), small.size(), &tex, D3DPOOL_MANAGED, &info, -1), 0);
    EXPECT_EQ(info.levels, 3u);
    tex->Release();
    // Skipping 7 of 3 levels still gives one 1 x 1 level.
    ASSERT_EQ(LoadDDS(m_dev, small.data(), small.size(), &tex, D3DPOOL_MANAGED, &info, 7), 0);
    EXPECT_EQ(info.width, 1u);
    EXPECT_EQ(info.levels, 1u);
    tex->Release();

    // 8 x 4 DXT3, two levels of 2 x 1 blocks and 1 block.
    const auto wide = Dds(8, 4, 2, D3DFMT_DXT3, 32, 48);
    // The linear size 32 matches the first level: two 16-byte DXT3 blocks side by side.
    ASSERT_EQ(LoadDDS(m_dev, wide.data(), wide.size(), &tex, D3DPOOL_MANAGED, &info, 0), 0);
    tex->Release();

    // A truncated file is refused and gives no texture.
    const std::vector<uint8_t> cut(small.begin(), small.end() - 1);
    tex = nullptr;
    EXPECT_EQ(LoadDDS(m_dev, cut.data(), cut.size(), &tex, D3DPOOL_MANAGED, &info, 0), E_FAIL);
    EXPECT_EQ(tex, nullptr);
    // A linear size larger than the level is refused, not copied past the level.
    const auto lying = Dds(4, 4, 1, D3DFMT_DXT1, 4096, 4096);
    EXPECT_EQ(LoadDDS(m_dev, lying.data(), lying.size(), &tex, D3DPOOL_MANAGED, &info, 0), E_FAIL);
}

struct DdsLevelsCase { D3DFORMAT format; uint32_t width, height; };

TEST_F(ImageDeviceTest, LoadDdsKeepsEveryLevelOfEveryCompressedFormat) {
    // Square files go by the header's linear size, others by their block counts.
    const DdsLevelsCase cases[] = {
        {D3DFMT_DXT1, 8, 8}, {D3DFMT_DXT2, 16, 8}, {D3DFMT_DXT3, 8, 8}, {D3DFMT_DXT4, 8, 16}, {D3DFMT_DXT5, 16, 16},
    };
    for (const DdsLevelsCase& c : cases) {
        SCOPED_TRACE(c.format);
        std::vector<std::vector<uint8_t>> written;
        std::vector<uint8_t> data;
        uint32_t levels = 0;
        // Halves until either side reaches 0: 16 x 8 gives 16 x 8, 8 x 4, 4 x 2 and 2 x 1, four
        // levels.
        for (uint32_t w = c.width, h = c.height; w > 0 && h > 0; w /= 2, h /= 2, ++levels) {
            std::vector<uint8_t> level(datagen::DdsLevelBytes(c.format, w, h));
            // Each level starts 50 higher, so bytes copied into the wrong level would differ.
            for (size_t i = 0; i < level.size(); ++i) level[i] = static_cast<uint8_t>(levels * 50 + i);
            data.insert(data.end(), level.begin(), level.end());
            written.push_back(std::move(level));
        }
        const auto file = datagen::DdsBytes({datagen::DdsPixelFormatOf(c.format), c.width, c.height, levels, data});
        IDirect3DTexture9* tex = nullptr;
        DdsInfo info;
        ASSERT_EQ(LoadDDS(m_dev, file.data(), file.size(), &tex, D3DPOOL_MANAGED, &info, 0), 0);
        EXPECT_EQ(info.format, c.format);
        ASSERT_EQ(tex->GetLevelCount(), levels);
        for (uint32_t l = 0; l < levels; ++l) {
            SCOPED_TRACE(l);
            // Compressed rows are rows of 4-pixel blocks. DXT1 8 x 8 at level 0 has 32 bytes in 2
            // block rows of 16; each row is read at its locked pitch, which may be wider.
            const uint32_t blockRows = std::max(1u, (c.height >> l) / 4), rowBytes = static_cast<uint32_t>(written[l].size()) / blockRows;
            D3DLOCKED_RECT lr;
            ASSERT_EQ(tex->LockRect(l, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
            std::vector<uint8_t> read;
            for (uint32_t r = 0; r < blockRows; ++r) {
                const uint8_t* row = static_cast<const uint8_t*>(lr.pBits) + static_cast<size_t>(r) * lr.Pitch;
                read.insert(read.end(), row, row + rowBytes);
            }
            tex->UnlockRect(l);
            EXPECT_EQ(read, written[l]);
        }
        tex->Release();
    }
}

TEST_F(ImageDeviceTest, FadeMipLevelsBlendsTowardTheColour) {
    IDirect3DTexture9* tex = nullptr;
    ASSERT_EQ(m_dev->CreateTexture(16, 16, 5, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    for (UINT l = 0; l < 5; ++l) {
        D3DLOCKED_RECT lr;
        tex->LockRect(l, &lr, nullptr, 0);
        // Zeroes pitch × rows for each level's height, 16 >> l.
        std::memset(lr.pBits, 0, static_cast<size_t>(lr.Pitch) * (16 >> l));
        tex->UnlockRect(l);
    }
    ASSERT_EQ(FadeMipLevels(tex, 16, 16, 5, 0xC8C8C8C8), 0);
    // Level 0 is unchanged, the last level becomes the colour, and the ones between blend
    // linearly.
    const uint8_t expected[5] = {0, 50, 100, 150, 200};   // trunc(200 x i / 4)
    for (UINT l = 0; l < 5; ++l) {
        D3DLOCKED_RECT lr;
        tex->LockRect(l, &lr, nullptr, D3DLOCK_READONLY);
        EXPECT_EQ(static_cast<uint8_t*>(lr.pBits)[0], expected[l]) << "level " << l;
        tex->UnlockRect(l);
    }
    tex->Release();
    ASSERT_EQ(m_dev->CreateTexture(4, 4, 2, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    // A 16-bit format is refused with E_FAIL.
    EXPECT_EQ(FadeMipLevels(tex, 4, 4, 2, 0), E_FAIL);
    tex->Release();
}

struct CaptureCase { const char* what; D3DFORMAT format; std::vector<uint8_t> pixel; std::vector<uint8_t> bgra; };

TEST_F(ImageDeviceTest, SurfacesConvertToThirtyTwoBitPixels) {
    // Pixels are given as little-endian bytes. 0x001F is blue 31, widened to 255; 0x7C00 is red 31
    // with a clear alpha bit. 0x408F splits into alpha 4, red 0, green 8 and blue 15; each 4-bit
    // value becomes value × 17: 68, 0, 136, 255.
    const CaptureCase cases[] = {
        {"A8R8G8B8", D3DFMT_A8R8G8B8, {1, 2, 3, 4}, {1, 2, 3, 4}},
        {"X8R8G8B8 gets alpha 255", D3DFMT_X8R8G8B8, {1, 2, 3, 4}, {1, 2, 3, 255}},
        {"X1R5G5B5 widened", D3DFMT_X1R5G5B5, {0x1F, 0x00}, {255, 0, 0, 255}},
        {"A1R5G5B5 alpha from the top bit", D3DFMT_A1R5G5B5, {0x00, 0x7C}, {0, 0, 255, 0}},
        {"A4R4G4B4 widened with alpha", D3DFMT_A4R4G4B4, {0x8F, 0x40}, {255, 136, 0, 68}},
    };
    for (const CaptureCase& c : cases) {
        SCOPED_TRACE(c.what);
        IDirect3DSurface9* s = nullptr;
        ASSERT_EQ(m_dev->CreateOffscreenPlainSurface(1, 1, c.format, D3DPOOL_SYSTEMMEM, &s, nullptr), D3D_OK);
        D3DLOCKED_RECT lr;
        s->LockRect(&lr, nullptr, 0);
        std::memcpy(lr.pBits, c.pixel.data(), c.pixel.size());
        s->UnlockRect();
        std::vector<uint8_t> out;
        ASSERT_EQ(SurfaceToA8R8G8B8(s, out), 0);
        EXPECT_EQ(out, c.bgra);
        s->Release();
    }
    IDirect3DSurface9* s = nullptr;
    ASSERT_EQ(m_dev->CreateOffscreenPlainSurface(1, 1, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &s, nullptr), D3D_OK);
    std::vector<uint8_t> out;
    // R5G6B5 is not among the converted formats and is refused.
    EXPECT_EQ(SurfaceToA8R8G8B8(s, out), E_FAIL);
    s->Release();
}

TEST_F(ImageDeviceTest, SaveSurfaceTgaReadsRenderTargetsBack) {
    IDirect3DSurface9* rt = nullptr;
    ASSERT_EQ(m_dev->CreateRenderTarget(4, 2, D3DFMT_R5G6B5, D3DMULTISAMPLE_NONE, 0, FALSE, &rt, nullptr), D3D_OK);
    // 0xF800 is red 31 with green and blue 0 in 5-6-5.
    ASSERT_EQ(FillSurface(m_dev, rt, 0xF800, 2), 0);   // pure red
    const char* path = "surface_565.tga";
    ASSERT_EQ(SaveSurfaceTGA(m_dev, rt, path), 0);
    std::FILE* f = std::fopen(path, "rb");
    ASSERT_NE(f, nullptr);
    uint8_t file[18 + 16] = {};
    EXPECT_EQ(std::fread(file, 1, sizeof(file), f), sizeof(file));
    std::fclose(f);
    std::remove(path);
    // Byte 17 of the TGA header is the image descriptor; 1 means one attribute bit per pixel.
    EXPECT_EQ(file[17], 1);
    // The first pixel follows the 18-byte header: red 31 shifted to 0x7C00 plus the top bit 0x8000
    // gives 0xFC00.
    EXPECT_EQ(file[18] | file[19] << 8, 0xFC00);
    rt->Release();
}

TEST_F(ImageDeviceTest, UploadsIntoLevelsFacesAndCopies) {
    IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(m_dev->CreateCubeTexture(2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    std::vector<uint8_t> strip(12 * 2 * 4);
    // A strip of six 2 x 2 faces side by side; the first byte of each pixel holds its face number,
    // column / 2.
    for (size_t i = 0; i < strip.size(); i += 4) strip[i] = static_cast<uint8_t>((i / 4) % 12 / 2);   // face number
    ASSERT_EQ(UploadCubeLevel(cube, strip.data(), 12, 2, 0, 4), 0);
    D3DLOCKED_RECT lr;
    cube->LockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0, &lr, nullptr, D3DLOCK_READONLY);
    // Row 1, column 1 of face 5, the negative-Z face, must hold 5.
    EXPECT_EQ(static_cast<uint8_t*>(lr.pBits)[lr.Pitch + 4], 5);
    cube->UnlockRect(D3DCUBEMAP_FACE_NEGATIVE_Z, 0);
    cube->Release();

    IDirect3DTexture9* tex = nullptr;
    IDirect3DTexture9* sys = nullptr;
    ASSERT_EQ(m_dev->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &tex, nullptr), D3D_OK);
    ASSERT_EQ(m_dev->CreateTexture(2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &sys, nullptr), D3D_OK);
    const uint8_t px[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    ASSERT_EQ(UploadTextureLevel(tex, px, 2, 2, 0, 4), 0);
    EXPECT_EQ(UploadTextureLevel(tex, px, 4, 1, 0, 4), E_FAIL);   // wider than the level
    // Row 1, column 1 of the 2 x 2 upload is bytes 12..15, so the system-memory copy must show 13
    // there.
    ASSERT_EQ(CopyLevelToCopy(m_dev, sys, tex, 0), 0);
    sys->LockRect(0, &lr, nullptr, D3DLOCK_READONLY);
    EXPECT_EQ(static_cast<uint8_t*>(lr.pBits)[lr.Pitch + 4], 13);
    sys->UnlockRect(0);

    IDirect3DSurface9* level = nullptr;
    tex->GetSurfaceLevel(0, &level);
    const uint8_t image[4 * 3 * 4] = {};
    // A 1 x 1 rectangle at (1, 1) fits the 2 x 2 level; a 2 x 2 one would reach column and row 3.
    EXPECT_EQ(CopyRectToSurface(level, POINT{1, 1}, RECT{0, 0, 1, 1}, image, 4, 4), 0);
    EXPECT_EQ(CopyRectToSurface(level, POINT{1, 1}, RECT{0, 0, 2, 2}, image, 4, 4), E_FAIL);   // past the surface
    level->Release();
    tex->Release();
    sys->Release();
}
