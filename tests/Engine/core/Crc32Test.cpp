/*
 * Checks CCrc32 in two modes. Update runs over a byte buffer and returns the complement of the
 * standard CRC-32, restarting with each call. HashStream reads a whole FILE* from its start,
 * leaves the position at 0, and stores the standard CRC-32 for GetValue. A stream that cannot be
 * read gives E_FAIL and leaves the stored value as it was.
 */
#include "Engine/core/Crc32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Returns Update's result directly, which is the register before the final inversion of the
// published CRC-32.
uint32_t NameHash(const std::string& text) {
    CCrc32 crc;
    return crc.Update(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

} // namespace

TEST(Crc32, NameHashIsTheComplementOfThePublishedCrc) {
    struct Case { const char* text; uint32_t publishedCrc; };
    const Case cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"abc", 0x352441C2u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NameHash(c.text), ~c.publishedCrc);
    }
    // Stated once in hex: ~0x352441C2 is 0xCADBBE3D.
    EXPECT_EQ(NameHash("abc"), 0xCADBBE3Du);
}

TEST(Crc32, UpdateStartsAfreshEachTime) {
    CCrc32 crc;
    const uint8_t abc[] = {'a', 'b', 'c'};
    const uint32_t first = crc.Update(abc, 3);
    EXPECT_EQ(crc.Update(abc, 3), first);
}

TEST(Crc32, HashStreamGivesThePublishedCrcOfTheWholeFile) {
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    // Byte i is (i * 7 + 3) truncated to 8 bits, so the long file is not a run of a single value.
    std::vector<uint8_t> long_(3000);
    for (size_t i = 0; i < long_.size(); ++i) long_[i] = static_cast<uint8_t>(i * 7 + 3);
    const Case cases[] = {
        {"empty file", {}},
        {"check string", {'1', '2', '3', '4', '5', '6', '7', '8', '9'}},
        {"exactly one piece", std::vector<uint8_t>(1024, 0x5A)},
        {"several pieces and a tail", long_},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        // HashStream is given the stream at end of file, so it must seek to the start itself, and
        // the ftell check below shows it rewinds afterwards.
        if (!c.bytes.empty()) std::fwrite(c.bytes.data(), 1, c.bytes.size(), f);   // position left at the end
        CCrc32 crc;
        EXPECT_EQ(crc.HashStream(f), plat::S_OK);
        // Update is the reference here, so for every file size the stored value must be the
        // complement of the buffer result.
        EXPECT_EQ(crc.GetValue(), ~crc.Update(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(std::ftell(f), 0);
        std::fclose(f);
    }
    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs("123456789", f);
    CCrc32 crc;
    ASSERT_EQ(crc.HashStream(f), plat::S_OK);
    EXPECT_EQ(crc.GetValue(), 0xCBF43926u);
    std::fclose(f);
}

TEST(Crc32, HashStreamReportsAStreamThatCannotBeRead) {
    const char* path = "crc32_write_only.tmp";
    // Opened for writing only, so the read inside HashStream fails.
    std::FILE* f = std::fopen(path, "w");
    ASSERT_NE(f, nullptr);
    std::fputs("data", f);
    CCrc32 crc;
    const uint32_t before = crc.GetValue();
    EXPECT_EQ(crc.HashStream(f), plat::E_FAIL);
    EXPECT_EQ(crc.GetValue(), before);
    std::fclose(f);
    std::remove(path);
}
