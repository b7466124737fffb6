/*
 * Checks how the texture manager resolves names, counts references, and turns TGA, DDS and
 * in-memory images into device textures. Every test calls Start() first, writes its image files
 * through m_data, and drives the manager through Manager(). The tests cover the level counts and
 * cube strips made from TGA files, and DXT files loaded as ARGB when compressed formats are off or
 * trimmed at the top when they are on. They also cover the log lines of failed loads, records
 * handed to CreateTexture, memory accounting, a device reset, and the renderer's white texture.
 */
#include "renderer/ImageFiles.h"
#include "tests/renderer/device/TextureFixture.h"
#include <algorithm>

using namespace plat;

namespace {

// The flags most loads pass; a loaded 2D texture reports exactly these back, while a cube swaps
// kTexture2D for kTextureCube.
constexpr uint32_t kFlags = kTexture2D | kTextureManaged;
// Pure red, green and blue in R5G6B5: five, six and five bits from the top.
constexpr uint16_t kRed565 = 0xF800, kGreen565 = 0x07E0, kBlue565 = 0x001F;

// A DXT5 file whose every block of level i is opaque and of colour colours[i] (the last colour for
// the levels beyond the list).
std::vector<uint8_t> Dxt5(uint32_t size, uint32_t levels, const std::vector<uint16_t>& colours) {
    // Levels are laid out one after another, the edge halving but never below 1. For size 16 with
    // 5 levels the edges are 16, 8, 4, 2 and 1, giving 16, 4, 1, 1 and 1 blocks, since a level
    // smaller than 4 still takes one 4 x 4 block.
    std::vector<uint8_t> data;
    for (uint32_t i = 0, s = size; i < levels; ++i, s = std::max(1u, s / 2)) {
        const uint16_t c = colours[std::min<size_t>(i, colours.size() - 1)];
        // A DXT5 block: both alpha endpoints 255 with all alpha indices 0 make it opaque, and
        // colour0 (little-endian at bytes 8 and 9) with all colour indices 0 gives every texel
        // that colour.
        const uint8_t block[16] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8), 0, 0, 0, 0, 0, 0};
        const uint32_t blocks = std::max(1u, s / 4) * std::max(1u, s / 4);
        for (uint32_t b = 0; b < blocks; ++b) data.insert(data.end(), block, block + 16);
    }
    return datagen::DdsBytes(datagen::DdsFile(datagen::DdsPixelFormatOf(D3DFMT_DXT5), size, size, levels, std::move(data)));
}

// Builds a heap record for CreateTexture, which the callers here hand over without deleting; the
// name must fit the record's name array, since it is copied with strcpy.
CZPH_Texture* Filled(const char* name, uint32_t flags, D3DFORMAT format, uint16_t width, uint16_t height, uint16_t levels) {
    auto* record = new CZPH_Texture;
    std::strcpy(record->name, name);
    record->flags = flags;
    record->format = format;
    record->width = width;
    record->height = height;
    record->mipLevels = levels;
    record->depth = 1;
    return record;
}

} // namespace

TEST_F(TextureTest, ABareNameAndAFolderPathShareOneRecord) {
    Start();
    m_data.Write("Stone.tga", Tga(4, 4));
    // A lookup keeps the file-name part with the case the caller used, so a later request for the
    // same file in another case and folder finds this record.
    CZPH_Texture* bare = Manager().GetTexture("stone.tga", kFlags, 1, 0, 0);
    ASSERT_NE(bare, nullptr);
    EXPECT_STREQ(bare->name, "stone.tga");   // the file-name part as the locator was asked for it
    EXPECT_EQ(Manager().GetTexture("Data\\TEX\\STONE.TGA", kFlags, 1, 0, 0), bare);
    EXPECT_EQ(bare->refCount, 2);
    // Find matches the file-name part whatever its folder or case, and unlike GetTexture it adds
    // no reference.
    EXPECT_EQ(Manager().Find("c:\\other\\STONE.tga"), bare);
    EXPECT_EQ(bare->refCount, 2);
    Manager().Release(bare);
    EXPECT_EQ(Manager().Find("stone.tga"), bare);
    Manager().Release(bare);
    // The second release brings the count to 0 and takes the record out of the lookup.
    EXPECT_EQ(Manager().Find("stone.tga"), nullptr);
    EXPECT_FALSE(Logged("unreference texture"));
    Manager().Release(bare);
    EXPECT_TRUE(Logged("ERROR::Trying to deallocate unreference texture!\n"));
}

// A TGA load case: the size of the file, the levels requested, and the level count, kind and
// top-level width expected.
struct LevelCase {
    const char* what;
    uint16_t width, height;
    uint32_t requested;
    uint32_t levels;
    bool cube;
    uint16_t edge;
};

TEST_F(TextureTest, TgaLevelsAreCappedAndSixWideStripsBecomeCubes) {
    Start();
    // The chain stops once the longer edge reaches 2. For example 256 gives 256, 128 … 2, which is
    // 8 levels, and a 64-wide cube face gives 6. A strip six times wider than high becomes a cube
    // whose edge is its height.
    const LevelCase cases[] = {
        {"256 x 64 at 255 levels", 256, 64, 255, 8, false, 256},
        {"1 x 1", 1, 1, 255, 1, false, 1},
        {"one level whatever the size", 256, 64, 1, 1, false, 256},
        {"0 levels count as 1", 16, 16, 0, 1, false, 16},
        {"fewer than the cap", 256, 256, 3, 3, false, 256},
        {"256 x 256 stops at 2 x 2", 256, 256, 3000, 8, false, 256},
        {"384 x 64 strip: a cube of 64", 384, 64, 1, 1, true, 64},
        {"a cube's levels capped by its face", 384, 64, 255, 6, true, 64},
    };
    int n = 0;
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A name per case so that each case loads its own file.
        const std::string name = "level" + std::to_string(n++) + ".tga";
        m_data.Write(name, Tga(c.width, c.height));
        CZPH_Texture* t = Manager().GetTexture(name.c_str(), kFlags, c.requested, 0, 0);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->mipLevels, c.levels);
        EXPECT_EQ(t->texture->GetLevelCount(), c.levels);
        EXPECT_EQ(t->width, c.edge);
        EXPECT_EQ(t->texture->GetType(), c.cube ? D3DRTYPE_CUBETEXTURE : D3DRTYPE_TEXTURE);
        EXPECT_EQ(t->flags, c.cube ? (kTextureCube | kTextureManaged) : kFlags);
        EXPECT_EQ(t->format, static_cast<uint32_t>(D3DFMT_A8R8G8B8));
        Manager().Release(t);
    }
}

TEST_F(TextureTest, TgaLevelsAndCubeFacesHoldTheDecimatedPixels) {
    Start();
    m_data.Write("grid.tga", Tga(8, 4));
    CZPH_Texture* t = Manager().GetTexture("grid.tga", kFlags, 255, 0, 0);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->mipLevels, 3);
    // Each level keeps the top-left pixel of each block it replaces: level 1 texel (3, 1) is
    // source pixel (6, 2), and level 2 texel (1, 0) is source (4, 0).
    EXPECT_EQ(Texel(t->Texture2D(), 0, 5, 3), TexelOf(5, 3));
    EXPECT_EQ(Texel(t->Texture2D(), 1, 3, 1), TexelOf(6, 2));   // the top-left pixel of each 2 x 2 block
    EXPECT_EQ(Texel(t->Texture2D(), 2, 1, 0), TexelOf(4, 0));

    // Four times wider than high: the height stops at 1 while the width goes on halving.
    m_data.Write("strip.tga", Tga(256, 64));
    CZPH_Texture* strip = Manager().GetTexture("strip.tga", kFlags, 255, 0, 0);
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->mipLevels, 8);
    // At level 6 the 256-wide strip is 4 wide, and texel 3 comes from source column 3 << 6 = 192;
    // level 7 is 2 wide.
    const struct { uint32_t level, x, width; } lastLevels[] = {{6, 3, 4}, {7, 1, 2}};
    for (const auto& l : lastLevels) {
        SCOPED_TRACE(l.level);
        D3DSURFACE_DESC d;
        strip->Texture2D()->GetLevelDesc(l.level, &d);
        EXPECT_EQ(d.Width, l.width);
        EXPECT_EQ(d.Height, 1u);
        EXPECT_EQ(Texel(strip->Texture2D(), l.level, 0, 0), TexelOf(0, 0));
        EXPECT_EQ(Texel(strip->Texture2D(), l.level, l.x, 0), TexelOf(l.x << l.level, 0));
    }

    m_data.Write("sky.tga", Tga(24, 4));
    // A 24 x 4 strip makes six 4 x 4 faces, face f taking columns 4f to 4f + 3; only 2 levels are
    // asked for.
    CZPH_Texture* cube = Manager().GetTexture("sky.tga", kFlags, 2, 0, 0);
    ASSERT_NE(cube, nullptr);
    auto* faces = static_cast<IDirect3DCubeTexture9*>(cube->texture);
    for (uint32_t face = 0; face < 6; ++face) {
        SCOPED_TRACE(face);
        for (uint32_t level = 0; level < 2; ++level) {
            D3DLOCKED_RECT lr;
            ASSERT_EQ(faces->LockRect(static_cast<D3DCUBEMAP_FACES>(face), level, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
            uint32_t v;
            // Row 1 starts one pitch in, and column 1 is 4 bytes further at 32 bits a texel.
            std::memcpy(&v, static_cast<uint8_t*>(lr.pBits) + lr.Pitch + 4, 4);   // texel (1, 1)
            faces->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), level);
            // On level 1, texel (1, 1) is the face's pixel (2, 2), which is column 4f + 2 of the
            // strip.
            EXPECT_EQ(v, level == 0 ? TexelOf(face * 4 + 1, 1) : TexelOf(face * 4 + 2, 2));
        }
    }

    // With sixteen-bit loading on, TGA files come out as A1R5G5B5 rather than A8R8G8B8.
    Manager().SetSixteenBit(true);
    m_data.Write("small.tga", Tga(2, 2));
    CZPH_Texture* sixteen = Manager().GetTexture("small.tga", kFlags, 1, 0, 0);
    ASSERT_NE(sixteen, nullptr);
    EXPECT_EQ(sixteen->format, static_cast<uint32_t>(D3DFMT_A1R5G5B5));
    D3DLOCKED_RECT lr;
    ASSERT_EQ(sixteen->Texture2D()->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    uint16_t v;
    std::memcpy(&v, static_cast<uint8_t*>(lr.pBits) + lr.Pitch, 2);   // texel (0, 1): green 1 of 255
    sixteen->Texture2D()->UnlockRect(0);
    // Green 1 of 255 truncates to 0 in five bits, so the value keeps only the alpha bit.
    EXPECT_EQ(v, 0x8000);
}

// A DXT5 load with compressed formats off: the file's size and levels, the downsample and
// no-downsample arguments, and the loaded edge and level count.
struct FallbackCase {
    const char* what;
    uint32_t size, levels;
    int32_t downsample, noDownsample;
    uint16_t loadedSize, loadedLevels;
};

TEST_F(TextureTest, WithoutCompressedFormatsDxtFilesLoadAsSmallerArgbTextures) {
    // Passing false starts the renderer without compressed texture formats, so DXT data has to be
    // decoded into ARGB.
    Start(false);
    // As these cases show, the edge is halved once more than the downsample asks, with at most
    // three halvings in all (512 at 2 or 5 gives 64). An edge of 32 or less is kept, and a
    // negative downsample, the no-downsample flag or a single-level file loads full size. The
    // levels fall by the halvings but never below 1.
    const FallbackCase cases[] = {
        {"512 at downsample 0: halved once", 512, 10, 0, 0, 256, 9},
        {"512 at downsample 2", 512, 10, 2, 0, 64, 7},
        {"512 at downsample 5: shifted by 3 at most", 512, 10, 5, 0, 64, 7},
        {"64 square: halved", 64, 7, 0, 0, 32, 6},
        {"32 square: kept", 32, 6, 0, 0, 32, 6},
        {"no-downsample: full size", 512, 10, 2, 1, 512, 10},
        {"downsample -1: full size", 512, 10, -1, 0, 512, 10},
        {"one level: full size", 512, 1, 0, 0, 512, 1},
        {"a shift past the chain keeps one level", 512, 2, 2, 0, 64, 1},
    };
    int n = 0;
    for (const FallbackCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string name = "rock" + std::to_string(n++) + ".dds";
        m_data.Write(name, Dxt5(c.size, c.levels, {kRed565}));
        CZPH_Texture* t = Manager().GetTexture(name.c_str(), kFlags, 1, c.downsample, c.noDownsample);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->width, c.loadedSize);
        EXPECT_EQ(t->height, c.loadedSize);
        EXPECT_EQ(t->mipLevels, c.loadedLevels);
        EXPECT_EQ(t->format, static_cast<uint32_t>(D3DFMT_A8R8G8B8));
        ASSERT_EQ(t->texture->GetLevelCount(), c.loadedLevels);
        // Red 0xF800 decodes to opaque 0xFFFF0000 on the top level and the last level alike.
        EXPECT_EQ(Texel(t->Texture2D(), 0, 0, 0), 0xFFFF0000u);
        EXPECT_EQ(Texel(t->Texture2D(), c.loadedLevels - 1u, 0, 0), 0xFFFF0000u);
        Manager().Release(t);
    }
}

TEST_F(TextureTest, WithCompressedFormatsDownsampleSkipsTopLevels) {
    Start();
    // The file's levels are red, green, blue, blue, blue: levels past the list repeat its last
    // colour.
    m_data.Write("bark.dds", Dxt5(16, 5, {kRed565, kGreen565, kBlue565}));
    // With compressed formats on, a downsample of 2 drops the two top levels of the file (16 and
    // 8), leaving 4 wide with 3 levels, still DXT5.
    CZPH_Texture* t = Manager().GetTexture("bark.dds", kFlags, 1, 2, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 4);
    EXPECT_EQ(t->mipLevels, 3);
    EXPECT_EQ(t->format, static_cast<uint32_t>(D3DFMT_DXT5));
    D3DLOCKED_RECT lr;
    ASSERT_EQ(t->Texture2D()->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    // Byte 8 of the first block is colour0's low byte, so blue proves the loaded top level is the
    // file's third.
    EXPECT_EQ(static_cast<uint8_t*>(lr.pBits)[8], static_cast<uint8_t>(kBlue565));   // the third level's block
    t->Texture2D()->UnlockRect(0);
    Manager().Release(t);

    // The manager's default takes the place of 0; the no-downsample flag loads the whole file.
    Manager().SetDefaultDownsample(1);
    // A downsample of 0 takes the default of 1, which drops one level: 16 becomes 8.
    t = Manager().GetTexture("bark.dds", kFlags, 1, 0, 0);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 8);
    Manager().Release(t);
    t = Manager().GetTexture("bark.dds", kFlags, 1, 0, 1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->width, 16);
    EXPECT_EQ(t->mipLevels, 5);
    Manager().Release(t);
}

TEST_F(TextureTest, OtherImageFilesGoThroughTheImageLibrary) {
    Start();
    std::vector<uint8_t> argb(4 * 4 * 4, 0x80);
    m_data.Write("plain.dds", datagen::DdsBytes(datagen::DdsFile(datagen::DdsPixelFormatOf(D3DFMT_A8R8G8B8), 4, 4, 1, argb)));
    std::vector<uint8_t> noMipCount = Dxt5(8, 1, {kGreen565});
    noMipCount[28] = 0;   // the header's mip count
    m_data.Write("nomips.dds", noMipCount);
    // An uncompressed DDS keeps its ARGB format and size.
    CZPH_Texture* plain = Manager().GetTexture("plain.dds", kFlags, 1, 0, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->format, static_cast<uint32_t>(D3DFMT_A8R8G8B8));
    EXPECT_EQ(plain->width, 4);
    // A DXT5 header whose mip count is zero still loads with its 8-wide top level.
    CZPH_Texture* noMips = Manager().GetTexture("nomips.dds", kFlags, 1, 0, 0);
    ASSERT_NE(noMips, nullptr);
    EXPECT_EQ(noMips->width, 8);
    Manager().Release(plain);
    Manager().Release(noMips);
}

TEST_F(TextureTest, LoadFromMemoryFindsByNameUnlessToldToSkipTheLookup) {
    Start();
    std::vector<uint8_t> bytes = Tga(4, 4);
    CZPH_Texture* first = Manager().LoadFromMemory("maps\\light0.tga", bytes.data(), bytes.size(), kFlags, 1, 0, 0, 0);
    ASSERT_NE(first, nullptr);
    bytes = Tga(4, 4);
    // The lookup by name ignores folder and case here too, returning the first record with a
    // second reference.
    EXPECT_EQ(Manager().LoadFromMemory("LIGHT0.TGA", bytes.data(), bytes.size(), kFlags, 1, 0, 0, 0), first);
    EXPECT_EQ(first->refCount, 2);
    bytes = Tga(4, 4);
    // The argument after the downsample set to 1 skips the lookup, so the same name yields a
    // second record.
    CZPH_Texture* second = Manager().LoadFromMemory("light0.tga", bytes.data(), bytes.size(), kFlags, 1, 0, 1, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    Manager().Release(second);
    Manager().Release(first);
    // Two releases for the two references that first holds.
    Manager().Release(first);
}

// One failing load: the name asked for, the file written for it, and substrings that must appear
// in what the load adds to the log.
struct LoadFailureCase {
    const char* what;
    std::string name;
    std::vector<uint8_t> file;   // written under the name's file-name part when not empty
    std::vector<std::string> lines;
};

TEST_F(TextureTest, LoadFailuresLogTheirLinesAndYieldNothing) {
    Start();
    const std::vector<uint8_t> tga = Tga(4, 4);
    const std::vector<uint8_t> dds = Dxt5(16, 3, {kRed565});
    // 256 characters plus ".tga" makes a file-name part longer than 255.
    const std::string longName(256, 'n');
    const LoadFailureCase cases[] = {
        {"empty name", "", {}, {}},
        {"missing file", "none.tga", {}, {"ERROR:: Cannot find texture 'none.tga' \n"}},
        {"file-name part over 255 characters", "dir\\" + longName + ".tga", {}, {"ERROR:: Cannot find texture 'dir\\" + longName}},
        {"truncated TGA", "cut.tga", std::vector<uint8_t>(tga.begin(), tga.end() - 1),
         {"ERROR::Failed to load texture " + m_data.Path() + "\\cut.tga (Format=0)", "ERROR:: Failed to load texture 'cut.tga' \n"}},
        {"TGA header only", "head.tga", std::vector<uint8_t>(tga.begin(), tga.begin() + 18),
         {"(Format=0)", "ERROR:: Failed to load texture 'head.tga' \n"}},
        {"truncated DXT file", "cut.dds", std::vector<uint8_t>(dds.begin(), dds.end() - 1),
         {"ERROR:: Failed to load texture 'cut.dds' \n"}},
        {"DDS header cut", "head.dds", std::vector<uint8_t>(dds.begin(), dds.begin() + 100),
         {"ERROR:: Failed to load texture 'head.dds' \n"}},
        {"no image at all", "words.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'},
         {"ERROR:: Failed to load texture 'words.png' \n"}},
    };
    for (const LoadFailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.file.empty()) m_data.Write(c.name, c.file);
        // Only what this load adds to the log is searched, so lines from earlier cases cannot
        // satisfy it.
        const size_t before = Log().size();
        EXPECT_EQ(Manager().GetTexture(c.name.c_str(), kFlags, 255, 0, 0), nullptr);
        const std::string added = Log().substr(before);
        for (const std::string& line : c.lines) EXPECT_NE(added.find(line), std::string::npos) << line << "\nin\n" << added;
        if (c.lines.empty()) {
            // An empty name fails without logging anything.
            EXPECT_EQ(added, "");
        }
        EXPECT_EQ(Manager().HashedCount(), 1);   // only the renderer's white texture
    }
}

TEST_F(TextureTest, CreateTextureRegistersOrLeavesTheRecordToItsCaller) {
    Start();
    CZPH_Texture* target = Filled("target", kTexture2D, D3DFMT_A8R8G8B8, 8, 8, 1);
    target->usage = D3DUSAGE_RENDERTARGET;
    // Passing 1 registers the record: it takes one reference and is found by name whatever the
    // case.
    ASSERT_EQ(Manager().CreateTexture(target, 1), 0);
    EXPECT_EQ(target->refCount, 1);
    EXPECT_EQ(Manager().Find("TARGET"), target);

    CZPH_Texture glyphs{};
    std::strcpy(glyphs.name, "glyphs");
    glyphs.flags = kFlags;
    glyphs.format = D3DFMT_A4R4G4B4;
    glyphs.width = glyphs.height = 16;
    glyphs.mipLevels = 1;
    // Passing 0 creates the device texture but leaves the record out of the lookup; its count
    // stays 0, so Release logs an error, and the caller frees the device texture itself.
    ASSERT_EQ(Manager().CreateTexture(&glyphs, 0), 0);
    EXPECT_EQ(Manager().Find("glyphs"), nullptr);
    Manager().Release(&glyphs);
    EXPECT_TRUE(Logged("ERROR::Trying to deallocate unreference texture!\n"));
    glyphs.texture->Release();

    const int32_t hashed = Manager().HashedCount();
    // D24S8 cannot be made as a texture here, so creation returns E_FAIL, logs the size, and
    // registers nothing.
    EXPECT_EQ(Manager().CreateTexture(Filled("bad", kTexture2D, D3DFMT_D24S8, 4, 2, 1), 1), E_FAIL);
    EXPECT_TRUE(Logged("ERROR:: Failed to create texture 'bad' width=4, height=2, depth=1\n"));
    EXPECT_EQ(Manager().Find("bad"), nullptr);
    EXPECT_EQ(Manager().HashedCount(), hashed);
    Manager().Release(target);
}

TEST_F(TextureTest, MemoryUsageCountsLevelsCompressionAndCubeFaces) {
    Start();
    // The white texture: 2 x 2 texels at 2 bytes.
    const uint32_t white = Manager().GetMemoryUsage();
    EXPECT_EQ(white, 2u * 2 * 2);
    struct UsageCase { const char* what; CZPH_Texture* record; uint32_t bytes; };
    // Bytes are the texels of every level times the format's size. For example, 8 x 8 with 4
    // levels is 256 + 64 + 16 + 4 = 340 at 4 bytes; DXT1 is half a byte a texel, an eighth of
    // ARGB; DXT5 is one byte; a cube counts six faces; and a format missing from the table counts
    // 0.
    const UsageCase cases[] = {
        {"one level", Filled("a", kFlags, D3DFMT_A8R8G8B8, 4, 4, 1), 64},
        {"four levels", Filled("b", kFlags, D3DFMT_A8R8G8B8, 8, 8, 4), 256 + 84},
        {"DXT1 an eighth", Filled("c", kFlags, D3DFMT_DXT1, 16, 16, 1), 128},
        {"DXT5 a quarter", Filled("d", kFlags, D3DFMT_DXT5, 16, 16, 1), 256},
        {"cube six faces", Filled("e", kTextureCube | kTextureManaged, D3DFMT_A8R8G8B8, 4, 4, 1), 384},
        {"format not in the table", Filled("f", kFlags, D3DFMT_L8, 4, 4, 1), 0},
    };
    for (const UsageCase& c : cases) {
        SCOPED_TRACE(c.what);
        const uint32_t before = Manager().GetMemoryUsage();
        ASSERT_EQ(Manager().CreateTexture(c.record, 1), 0);
        EXPECT_EQ(Manager().GetMemoryUsage() - before, c.bytes);
    }
    // ReleaseAll empties the lookup and the count, the white texture's included.
    Manager().ReleaseAll();
    EXPECT_EQ(Manager().GetMemoryUsage(), 0u);
    EXPECT_EQ(Manager().HashedCount(), 0);
}

TEST_F(TextureTest, AResetLeavesManagedTexturesAndRecreatesTheOthers) {
    Start();
    m_data.Write("wall.tga", Tga(4, 4));
    CZPH_Texture* managed = Manager().GetTexture("wall.tga", kFlags, 1, 0, 0);
    ASSERT_NE(managed, nullptr);
    IDirect3DBaseTexture9* managedTexture = managed->texture;
    CZPH_Texture* target = Filled("shadow", kTexture2D, D3DFMT_A8R8G8B8, 16, 8, 1);
    target->usage = D3DUSAGE_RENDERTARGET;
    ASSERT_EQ(Manager().CreateTexture(target, 1), 0);
    // A name lookup finds a record registered by CreateTexture, adding a second reference.
    EXPECT_EQ(Manager().GetTexture("shadow", kFlags, 1, 0, 0), target);
    ASSERT_EQ(target->refCount, 2);

    // Losing and restoring the device forces the reset that follows.
    gfx::LoseDevice(m_renderer->Device());
    gfx::RestoreDevice(m_renderer->Device());
    ASSERT_EQ(m_renderer->Reset(), 0);   // the device refuses to reset while default-pool textures live
    // The managed texture survives the reset as the same object with its texels intact; the render
    // target is made again at its size and usage, and both counts are unchanged.
    EXPECT_EQ(managed->texture, managedTexture);
    EXPECT_EQ(Texel(managed->Texture2D(), 0, 3, 2), TexelOf(3, 2));
    ASSERT_NE(target->texture, nullptr);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(target->Texture2D()->GetLevelDesc(0, &desc), D3D_OK);
    EXPECT_EQ(desc.Width, 16u);
    EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
    EXPECT_EQ(target->refCount, 2);
    EXPECT_EQ(managed->refCount, 1);

    // A texture that cannot be made again keeps its record and count without a device texture; the next
    // reset tries again.
    target->format = D3DFMT_D24S8;
    ASSERT_EQ(m_renderer->Reset(), 0);
    EXPECT_EQ(target->texture, nullptr);
    EXPECT_EQ(target->refCount, 2);
    EXPECT_EQ(Manager().Find("shadow"), target);
    EXPECT_TRUE(Logged("ERROR:: Failed to create texture 'shadow' width=16, height=8, depth=1\n"));
    target->format = D3DFMT_A8R8G8B8;
    ASSERT_EQ(m_renderer->Reset(), 0);
    EXPECT_NE(target->texture, nullptr);
}

TEST_F(TextureTest, TheRendererKeepsAWhiteTextureUntilItIsReleased) {
    Start();
    CZPH_Texture* white = m_renderer->WhiteTexture();
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(white->format, static_cast<uint32_t>(D3DFMT_R5G6B5));
    // The white texture carries the same flags as the loads, in R5G6B5, with every texel set to
    // 0xFFFF.
    EXPECT_EQ(white->flags, kFlags);
    D3DLOCKED_RECT lr;
    ASSERT_EQ(white->Texture2D()->LockRect(0, &lr, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            uint16_t v;
            std::memcpy(&v, static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch + x * 2, 2);
            EXPECT_EQ(v, 0xFFFF);
        }
    white->Texture2D()->UnlockRect(0);

    m_data.Write("kept.tga", Tga(2, 2));
    ASSERT_NE(Manager().GetTexture("kept.tga", kFlags, 1, 0, 0), nullptr);
    ASSERT_NE(Manager().GetTexture("kept.tga", kFlags, 1, 0, 0), nullptr);
    // Releasing the renderer empties the lookup even of records that still hold references:
    // kept.tga had two.
    m_renderer->Release();
    EXPECT_EQ(m_renderer->WhiteTexture(), nullptr);
    EXPECT_EQ(Manager().HashedCount(), 0);
    EXPECT_EQ(Manager().Find("kept.tga"), nullptr);
}
