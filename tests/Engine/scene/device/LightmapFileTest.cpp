/*
 * Tests reading lightmap files into renderer textures and writing them. The Lightmaps fixture
 * writes bytes as room.lmp, points a CZPH_LightmapFile at the renderer and reads it. Lightmap i is
 * registered in the texture manager under Name(i). Start() takes the path where stored DXT3 blobs
 * are uploaded as they are; Start(false) takes the path that yields 16-bit A1R5G5B5 textures,
 * which Texel16 checks texel by texel. TearDown releases the lightmaps before the texture fixture
 * ends, so every lightmap texture has been given back to the manager.
 */
#include "Engine/scene/LightmapFile.h"
#include "renderer/TextureManager.h"
#include "tests/renderer/device/TextureFixture.h"
#include "tools/datagen/LightmapWriter.h"

#include <gtest/gtest.h>
#include <squish.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using datagen::LightmapImage;

// A gradient that tells texels apart: red across, green down, blue and alpha fixed per image.
LightmapImage Gradient(uint32_t size, uint8_t blue) {
    LightmapImage image{size, {}};
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
            image.pixels.push_back(0xFF000000u | (x * 255 / (size - 1)) << 16 | (y * 255 / (size - 1)) << 8 | blue);
    return image;
}

// Three 8 x 8 images that differ only in blue, so each read texture can be told apart.
std::vector<LightmapImage> ThreeImages() { return {Gradient(8, 0), Gradient(8, 100), Gradient(8, 200)}; }

// The manager name of lightmap i, e.g. Name(2) for the third.
std::string Name(uint32_t i) { return "$$$Lightmap$$$" + std::to_string(i) + ".dds"; }

class Lightmaps : public TextureTest {
protected:
    // The renderer is set before every read, since Read registers textures with it. An ASSERT here
    // ends only this helper, not the calling test.
    void Read(const std::vector<uint8_t>& bytes, plat::HRESULT expected) {
        m_data.Write("room.lmp", bytes);
        lightmaps.SetRenderer(m_renderer.get());
        ASSERT_EQ(lightmaps.Read("room.lmp"), expected);
    }
    void TearDown() override {
        lightmaps.Release();
        TextureTest::TearDown();
    }

    // Reads level 0 of a 16-bit texture as a little-endian word, stepping rows by the lock's
    // pitch; a missing texture or a failed lock returns a sentinel, so the comparison fails
    // instead of reading nothing.
    uint16_t Texel16(const CZPH_Texture* texture, uint32_t x, uint32_t y) {
        plat::IDirect3DTexture9* t = texture->Texture2D();
        plat::D3DLOCKED_RECT lr;
        if (!t || plat::FAILED(t->LockRect(0, &lr, nullptr, plat::D3DLOCK_READONLY))) return 0xDEAD;
        const uint8_t* p = static_cast<const uint8_t*>(lr.pBits) + y * static_cast<uint32_t>(lr.Pitch) + x * 2;
        const auto v = static_cast<uint16_t>(p[0] | p[1] << 8);
        t->UnlockRect(0);
        return v;
    }

    CZPH_LightmapFile lightmaps;
};

TEST_F(Lightmaps, ReadsVersions100And101OnTheDxt3Path) {
    Start();
    for (uint32_t version : {100u, 101u}) {
        SCOPED_TRACE(version);
        // The header value passed to the writer must come back from HeaderValue.
        Read(datagen::LightmapFile(ThreeImages(), 0x1234, version), 0);
        ASSERT_EQ(lightmaps.Count(), 3u);
        EXPECT_EQ(lightmaps.HeaderValue(), 0x1234u);
        for (uint32_t i = 0; i < 3; ++i) {
            const CZPH_Texture* t = lightmaps.GetLightmap(i);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->name, Name(i));
            EXPECT_EQ(t->format, static_cast<uint32_t>(plat::D3DFMT_DXT3)) << "uploaded as stored";
            EXPECT_EQ(t->width, 8);
            EXPECT_EQ(t->flags, kTexture2D | kTextureManaged);
            EXPECT_EQ(Manager().Find(Name(i).c_str()), t);
        }
        // Valid indices run from 0 to Count() - 1.
        EXPECT_EQ(lightmaps.GetLightmap(3), nullptr) << "an index equal to the count";
    }
}

// The compressed blob reaches the device unchanged and decodes close to the image it was made from: a
// gentle ramp (4 a texel in red across and green down), within one and a half 5-bit steps, and alpha in steps DXT3's four
// bits hold exactly.
TEST_F(Lightmaps, Dxt3BlobsDecodeCloseToTheirImage) {
    Start();
    LightmapImage image{16, {}};
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) image.pixels.push_back(x * 0x11u << 24 | (x * 4) << 16 | (y * 4) << 8 | 60);
    Read(datagen::LightmapFile({image}, 0), 0);
    plat::IDirect3DTexture9* texture = lightmaps.GetLightmap(0)->Texture2D();
    ASSERT_NE(texture, nullptr);
    plat::D3DLOCKED_RECT lr;
    ASSERT_EQ(texture->LockRect(0, &lr, nullptr, plat::D3DLOCK_READONLY), plat::D3D_OK);
    std::vector<uint8_t> rgba(16 * 16 * 4);
    // squish writes bytes as r, g, b, a, so the expected ARGB words are unpacked into that order.
    squish::DecompressImage(rgba.data(), 16, 16, lr.pBits, squish::kDxt3);
    texture->UnlockRect(0);
    for (uint32_t i = 0; i < 16 * 16; ++i) {
        const uint32_t p = image.pixels[i];
        const int expected[4] = {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF),
                                 static_cast<int>(p & 0xFF), static_cast<int>(p >> 24)};
        // 12 is one and a half 5-bit steps of about 8.2 each; the first texel out of range stops
        // the test.
        for (int c = 0; c < 4; ++c) ASSERT_LE(std::abs(rgba[i * 4 + c] - expected[c]), 12) << "texel " << i << " channel " << c;
    }
}

TEST_F(Lightmaps, WithoutDxt3BothVersionsGiveSixteenBitTextures) {
    Start(false);
    const std::vector<LightmapImage> images = ThreeImages();
    for (uint32_t version : {100u, 101u}) {
        SCOPED_TRACE(version);
        Read(datagen::LightmapFile(images, 7, version), 0);
        ASSERT_EQ(lightmaps.Count(), 3u);
        for (uint32_t i = 0; i < 3; ++i) {
            const CZPH_Texture* t = lightmaps.GetLightmap(i);
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->name, Name(i));
            EXPECT_EQ(t->format, static_cast<uint32_t>(plat::D3DFMT_A1R5G5B5));
            EXPECT_EQ(t->width, 8);
            EXPECT_EQ(t->height, 8);
            EXPECT_EQ(t->mipLevels, 1);
            // The expected texels come from datagen's own conversion, stored two bytes per texel
            // with the low byte first.
            const std::vector<uint8_t> texels = datagen::A1R5G5B5Texels(images[i]);
            for (uint32_t y = 0; y < 8; ++y)
                for (uint32_t x = 0; x < 8; ++x) {
                    const size_t at = (y * 8 + x) * 2;
                    ASSERT_EQ(Texel16(t, x, y), texels[at] | texels[at + 1] << 8) << x << "," << y;
                }
        }
    }
}

// By hand: 0xFFFF8000 (opaque, red 31, green 16, blue 0) is 0x8000 | 31 << 10 | 16 << 5.
TEST_F(Lightmaps, RawTexelsAreA1R5G5B5ByHand) {
    Start(false);
    Read(datagen::LightmapFile({datagen::SolidLightmap(4, 0xFFFF8000u)}, 0, 100), 0);
    ASSERT_NE(lightmaps.GetLightmap(0), nullptr);
    // Any texel of the solid 4 x 4 image will do; (3, 2) is away from the first row and column.
    EXPECT_EQ(Texel16(lightmaps.GetLightmap(0), 3, 2), 0x8000 | 31 << 10 | 16 << 5);
}

struct RefusedCase {
    const char* what;
    std::vector<uint8_t> bytes;
};

TEST_F(Lightmaps, RefusesFilesThatAreNotLightmapsOfAKnownVersion) {
    Start();
    // A single version-101 record; the lambda varies only the header's magic, version and count
    // around it.
    const std::vector<std::vector<uint8_t>> one = {datagen::LightmapRecord101(datagen::Dxt3Dds(Gradient(4, 0)), {})};
    auto file = [&](uint32_t version, uint32_t count, const char* magic = "ZPLM") {
        datagen::LightmapHeader h;
        std::copy(magic, magic + 4, h.magic);
        h.version = version;
        h.count = count;
        h.size = 4;
        return datagen::LightmapFileBytes(h, one);
    };
    std::vector<uint8_t> header = file(101, 1);
    // The header is 28 bytes, as the writer test spells out, so 27 leaves it one byte short.
    header.resize(27);
    datagen::LightmapHeader huge;
    huge.version = 100;
    huge.count = 1;
    // With version 100 the records are raw texels, and a size of 0x10000 asks for an edge of
    // 65536.
    huge.size = 0x10000;
    const RefusedCase cases[] = {
        {"version 102", file(102, 1)},
        {"version 99", file(99, 1)},
        {"another magic", file(101, 1, "ZPLN")},
        {"a header cut at 27 bytes", header},
        {"more records than bytes for them", file(101, 0x20000000)},
        {"raw texels of a 65536 edge", datagen::LightmapFileBytes(huge, one)},
        {"an empty file", {}},
    };
    // A refused read must register no textures, so the manager's count must not move.
    const int32_t before = Manager().HashedCount();
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        Read(c.bytes, plat::E_FAIL);
        EXPECT_EQ(lightmaps.Count(), 0u);
        EXPECT_EQ(Manager().HashedCount(), before);
    }
    lightmaps.SetRenderer(m_renderer.get());
    // A file that does not exist is refused too.
    EXPECT_EQ(lightmaps.Read("missing.lmp"), plat::E_FAIL);
}

struct CutCase {
    const char* what;
    uint32_t version;
    size_t cutFromEnd;         // bytes taken off a file of three records
    uint32_t loaded;           // lightmaps that load, from the first
};

// A record cut off by the end ends the read: the ones before it stay, the rest are null.
TEST_F(Lightmaps, ARecordPastTheEndStopsTheReadWithTheEarlierOnesKept) {
    Start(false);
    // A version-100 record ends with its raw 8 * 8 * 2 = 128 bytes of texels.
    const size_t texels = 8 * 8 * 2;
    // Cutting this many bytes plus 2 removes the last record's second blob and reaches into the
    // length before it.
    const size_t secondBlob = datagen::A1R5G5B5Dds(Gradient(8, 0)).size();
    const CutCase cases[] = {
        {"101: nothing cut", 101, 0, 3},
        {"101: the last blob one byte short", 101, 1, 2},
        {"101: the last second length cut", 101, secondBlob + 2, 2},
        {"100: the last texels one byte short", 100, 1, 2},
        {"100: the last texels missing", 100, texels, 2},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = datagen::LightmapFile(ThreeImages(), 0, c.version);
        bytes.resize(bytes.size() - c.cutFromEnd);
        // A cut file still reads with 0; the count comes from the header and only the third entry
        // is null.
        Read(bytes, 0);
        EXPECT_EQ(lightmaps.Count(), 3u);
        for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(lightmaps.GetLightmap(i) != nullptr, i < c.loaded) << i;
        // The logged index is 2, the third record, the one the cut reaches.
        EXPECT_EQ(Logged("ERROR::Lightmap 2 runs past the end of 'room.lmp'"), c.loaded < 3);
    }
}

// A blob that is no image leaves its entry null; the others load.
std::vector<uint8_t> MiddleBlobIsNoImage() {
    const LightmapImage image = Gradient(8, 0);
    const std::vector<uint8_t> junk = {'n', 'o', 'p', 'e'};
    const std::vector<uint8_t> good = datagen::LightmapRecord101(datagen::Dxt3Dds(image), datagen::A1R5G5B5Dds(image));
    datagen::LightmapHeader h;
    // Three records of edge 8 with the middle one junk in both blobs, so each path meets an
    // undecodable blob between two good ones.
    h.count = 3;
    h.size = 8;
    return datagen::LightmapFileBytes(h, {good, datagen::LightmapRecord101(junk, junk), good});
}

TEST_F(Lightmaps, ABlobThatDoesNotLoadIsANullEntryOnTheDxt3Path) {
    Start();
    Read(MiddleBlobIsNoImage(), 0);
    EXPECT_NE(lightmaps.GetLightmap(0), nullptr);
    EXPECT_EQ(lightmaps.GetLightmap(1), nullptr);
    EXPECT_NE(lightmaps.GetLightmap(2), nullptr);
}

TEST_F(Lightmaps, ABlobThatDoesNotLoadIsANullEntryOnTheSixteenBitPath) {
    Start(false);
    Read(MiddleBlobIsNoImage(), 0);
    EXPECT_NE(lightmaps.GetLightmap(0), nullptr);
    EXPECT_EQ(lightmaps.GetLightmap(1), nullptr);
    EXPECT_NE(lightmaps.GetLightmap(2), nullptr);
}

TEST_F(Lightmaps, ReleaseAndASecondReadGiveEveryTextureBack) {
    Start();
    const int32_t before = Manager().HashedCount();
    Read(datagen::LightmapFile(ThreeImages(), 0), 0);
    // A second Read releases the first file's three textures before loading, so only the new one
    // is added to the manager.
    Read(datagen::LightmapFile({Gradient(8, 9)}, 5), 0);
    EXPECT_EQ(lightmaps.Count(), 1u);
    EXPECT_EQ(Manager().HashedCount(), before + 1) << "the first file's three were released";
    // The lightmap file holds the only reference.
    EXPECT_EQ(lightmaps.GetLightmap(0)->refCount, 1);
    lightmaps.Release();
    EXPECT_EQ(lightmaps.Count(), 0u);
    EXPECT_EQ(lightmaps.GetLightmap(0), nullptr);
    EXPECT_EQ(Manager().HashedCount(), before);
}

TEST(LightmapWriter, WritesVersion101OrRefuses) {
    TempFolder folder;
    const std::vector<LightmapImage> images = ThreeImages();
    // An empty image list and a folder that does not exist are both refused with -1.
    EXPECT_EQ(datagen::WriteLightmapFile({}, 1, folder.Unix("empty.lmp")), -1);
    EXPECT_EQ(datagen::WriteLightmapFile(images, 1, folder.Unix("no/such/folder/x.lmp")), -1);
    ASSERT_EQ(datagen::WriteLightmapFile(images, 0xABCD, folder.Unix("room.lmp")), 0);
    const std::string bytes = folder.Read("room.lmp");
    const std::vector<uint8_t> expected = datagen::LightmapFile(images, 0xABCD);
    // The writer's output must match LightmapFile byte for byte, which defaults to version 101.
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.end()), expected);
    // header: magic, 101, 3 lightmaps of 8, two zero words, the value
    const uint8_t head[28] = {'Z', 'P', 'L', 'M', 101, 0, 0, 0, 3, 0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xCD, 0xAB, 0, 0};
    // All header fields are little-endian words, so 0xABCD appears as 0xCD, 0xAB.
    EXPECT_EQ(std::vector<uint8_t>(expected.begin(), expected.begin() + 28), std::vector<uint8_t>(head, head + 28));
}

} // namespace
