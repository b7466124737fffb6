#include "Engine/core/PathNames.h"
#include "Engine/core/TextUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(HashName, MultipliesBy33OverLoweredSignedBytes) {
    struct Case { const char* what; const char* name; int32_t hash; };
    const Case cases[] = {
        {"null", nullptr, 0},
        {"empty", "", 0},
        {"lower case", "abc", 108966},
        {"upper case folds", "ABC", 108966},
        {"mixed case", "aBc", 108966},
        {"high byte is negative", "\xFF", -1},
        {"high byte after a letter", "a\x80", 97 * 33 - 128},
        {"only A to Z fold", "[", '['},
        {"wraps at 32 bits", "zzzzzzzzzzzz", static_cast<int32_t>([] {
             uint32_t h = 0;
             for (int i = 0; i < 12; ++i) h = h * 33u + 'z';
             return h;
         }())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HashName(c.name), c.hash);
    }
    EXPECT_EQ(HashName("Textures\\Stone.TGA"), HashName("textures\\stone.tga"));
}

TEST(CompareNoCase, FoldsOnlyLetters) {
    struct Case { const char* a; const char* b; int sign; };
    const Case cases[] = {
        {"Stone.tga", "stone.TGA", 0},
        {"", "", 0},
        {"abc", "abd", -1},
        {"b", "A", 1},
        {"ab", "abc", -1},
        {"[", "{", -1},
        {"\xE9", "\xC9", 1},                 // bytes above 0x7F are not folded
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        const int32_t r = CompareNoCase(c.a, c.b);
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
}

TEST(IsNumeric, AcceptsDigitsSignsAndDots) {
    struct Case { const char* text; int32_t numeric; };
    const Case cases[] = {
        {"-12.5", 1}, {"0", 1}, {"+-.", 1}, {"", 1}, {"12a", 0}, {"1e5", 0}, {" 1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsNumeric(c.text), c.numeric);
    }
}

TEST(FormatTime, PrintsTheTimeOfDayPaddedWithBlanks) {
    struct Case { float seconds; const char* text; };
    const Case cases[] = {
        {0.0f, " 0: 0. 0"},
        {3725.5f, " 1: 2. 5"},
        {90061.0f, " 1: 1. 1"},
        {86399.0f, "23:59.59"},
        {43200.0f, "12: 0. 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char out[32];
        FormatTime(out, sizeof out, c.seconds);
        EXPECT_STREQ(out, c.text);
    }
    char small[4];
    FormatTime(small, sizeof small, 3725.5f);
    EXPECT_STREQ(small, " 1:");
}

TEST(PathNames, GetFileNameTakesThePartAfterTheLastSeparator) {
    struct Case { const char* path; const char* name; };
    const Case cases[] = {
        {"data\\tex/stone.tga", "stone.tga"},
        {"stone.tga", "stone.tga"},
        {"C:file", "file"},
        {"\\file", "\\file"},
        {"dir\\", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        char out[64] = "garbage";
        EXPECT_EQ(GetFileName(c.path, out, sizeof out), 1);
        EXPECT_STREQ(out, c.name);
    }
    char small[5];
    GetFileName("data\\longname.tga", small, sizeof small);
    EXPECT_STREQ(small, "long");
}

TEST(PathNames, GetFileExtLeavesTheOutputWithoutADot) {
    struct Case { const char* path; const char* ext; };
    const Case cases[] = {
        {"a.b.tga", "tga"},
        {".hidden", "(kept)"},
        {"noext", "(kept)"},
        {"dir.d\\file", "d\\file"},
        {"trailing.", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        char out[16] = "(kept)";
        GetFileExt(c.path, out, sizeof out);
        EXPECT_STREQ(out, c.ext);
    }
    char small[3];
    GetFileExt("x.jpeg", small, sizeof small);
    EXPECT_STREQ(small, "jp");
}

TEST(PathNames, SetFileExtReplacesAnExistingExtensionOnly) {
    struct Case { const char* path; const char* ext; size_t size; const char* result; };
    const Case cases[] = {
        {"scene.dat", "LMP", 32, "scene.LMP"},
        {"scene", "LMP", 32, "scene"},
        {"a.b.tga", "dds", 32, "a.b.dds"},
        {".hidden", "x", 32, ".hidden"},
        {"scene.d", "longer", 32, "scene.longer"},
        {"scene.dat", "longer", 10, "scene.lon"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        char path[40];
        std::memset(path, '#', sizeof path);
        std::strcpy(path, c.path);
        SetFileExt(path, c.size, c.ext);
        EXPECT_STREQ(path, c.result);
        EXPECT_EQ(path[c.size], '#');
    }
}
