/*
 * Checks CGUIMask, a bit mask read from a 16-byte header followed by rows of bits. Each pixel
 * takes one bit, the first pixel sits in a byte's top bit, and each row is padded to whole bytes.
 * The tests cover the bit layout, points outside the mask, refused files, loading through a file
 * locator, and Clear. A mask that holds nothing answers 0 to both IsSet and IsClear.
 */
#include "gui/GUIMask.h"

#include "Engine/core/FileLocator.h"
#include "tools/datagen/MaskWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

// A 9 by 3 mask: a diagonal plus the whole right column, so the ninth pixel of each row lives in a
// second byte.
bool Pattern(uint32_t x, uint32_t y) { return x == y || x == 8; }

// 9 pixels need 2 bytes per row, so the 3 rows take 6 bytes after the header.
std::vector<uint8_t> NineByThree() { return datagen::WriteMask(9, 3, Pattern); }

} // namespace

TEST(GUIMask, OddWidthUsesWholeBytesPerRow) {
    const auto file = NineByThree();
    ASSERT_EQ(file.size(), 16u + 2 * 3);
    EXPECT_EQ(file[16], 0x80);   // (0, 0): the top bit of the first byte
    EXPECT_EQ(file[17], 0x80);   // (8, 0): the top bit of the second byte

    CGUIMask mask;
    ASSERT_EQ(mask.LoadFromMemory(file.data(), file.size()), 1);
    EXPECT_EQ(mask.Stride(), 2u);
    EXPECT_EQ(mask.Width(), 9u);
    EXPECT_EQ(mask.Height(), 3u);
    for (uint32_t y = 0; y < 3; ++y) {
        for (uint32_t x = 0; x < 9; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << "," << y);
            // IsSet answers some nonzero value for a set bit and is compared as a flag, while
            // IsClear answers exactly 1 or 0.
            EXPECT_EQ(mask.IsSet(x, y) != 0, Pattern(x, y));
            EXPECT_EQ(mask.IsClear(x, y), Pattern(x, y) ? 0 : 1);
        }
    }
}

TEST(GUIMask, PointsOutsideAnswerNoForBothTests) {
    const auto file = NineByThree();
    CGUIMask mask;
    ASSERT_EQ(mask.LoadFromMemory(file.data(), file.size()), 1);
    // An x equal to the width or a y equal to the height is already outside.
    const struct { const char* what; uint32_t x, y; } cases[] = {
        {"x at the width", 9, 0},
        {"y at the height", 8, 3},
        {"far away", 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mask.IsSet(c.x, c.y), 0);
        EXPECT_EQ(mask.IsClear(c.x, c.y), 0);
    }
    CGUIMask empty;
    EXPECT_EQ(empty.IsSet(0, 0), 0);
    EXPECT_EQ(empty.IsClear(0, 0), 0);
}

TEST(GUIMask, RefusesMalformedFilesAndStaysEmpty) {
    const auto good = NineByThree();
    // Copies the good file with one byte changed.
    auto with = [&](size_t at, uint8_t value) { auto f = good; f[at] = value; return f; };
    // Keeps only the first n bytes of the good file.
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)); };
    auto huge = good;
    huge[8] = huge[9] = huge[10] = huge[11] = 0xFF;   // a width of 4 billion pixels over 6 bytes of bits
    // A file cut anywhere short of its last bit byte, a wrong magic in the first four bytes, a
    // different version at byte 4, or a size the bytes cannot cover is refused.
    const struct { const char* what; std::vector<uint8_t> file; } cases[] = {
        {"empty file", {}},
        {"magic cut short", cut(3)},
        {"header cut short", cut(15)},
        {"bits cut short by one byte", cut(good.size() - 1)},
        {"header only", cut(16)},
        {"wrong magic", with(0, 'm')},
        {"version 101", with(4, 101)},
        {"size larger than the file", huge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CGUIMask mask;
        // Each case starts from a loaded mask, so a refusal must also drop the earlier contents.
        ASSERT_EQ(mask.LoadFromMemory(good.data(), good.size()), 1);
        EXPECT_EQ(mask.LoadFromMemory(c.file.data(), c.file.size()), 0);
        EXPECT_EQ(mask.Width(), 0u);
        EXPECT_EQ(mask.Height(), 0u);
        EXPECT_EQ(mask.IsSet(0, 0), 0);
        EXPECT_EQ(mask.IsClear(1, 0), 0);
    }
}

TEST(GUIMask, LoadsThroughTheFileLocatorInAnyCase) {
    std::filesystem::create_directories("mask_data/ui");
    const auto file = NineByThree();
    FILE* f = std::fopen("mask_data/ui/button.msk", "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(file.data(), 1, file.size(), f), file.size());
    std::fclose(f);

    CZPH_FileLocator locator;
    // The search folder is written with a backslash and in a different case from the folder on
    // disk, and file names match regardless of case.
    locator.AddSearchDir("mask_data\\UI");
    CGUIMask mask;
    EXPECT_EQ(mask.Load("Button.MSK", locator), 1);             // found in a search folder
    EXPECT_NE(mask.IsSet(8, 2), 0);
    EXPECT_EQ(mask.Load(".\\mask_data\\ui\\BUTTON.msk", locator), 1);   // the name as given
    EXPECT_EQ(mask.Load("missing.msk", locator), 0);
    EXPECT_EQ(mask.Width(), 0u);
    std::filesystem::remove_all("mask_data");
}

TEST(GUIMask, ClearEmptiesTheMask) {
    const auto file = NineByThree();
    CGUIMask mask;
    ASSERT_EQ(mask.LoadFromMemory(file.data(), file.size()), 1);
    mask.Clear();
    EXPECT_EQ(mask.Width(), 0u);
    EXPECT_EQ(mask.Stride(), 0u);
    EXPECT_EQ(mask.IsSet(0, 0), 0);
}
