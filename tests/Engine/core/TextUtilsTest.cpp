/*
 * Tests text helpers for names, words and paths: a case-folding name hash, case-insensitive
 * comparisons, leading-number readers that must match the C library, a time-of-day formatter, and
 * file name and extension helpers that write into caller buffers of a given size.
 */
#include "Engine/core/PathNames.h"
#include "Engine/core/TextUtils.h"
#include "Engine/core/TextWords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

TEST(HashName, MultipliesBy33OverLoweredSignedBytes) {
    struct Case { const char* what; const char* name; int32_t hash; };
    // Each byte, with A to Z lowered, is read as signed and added to the hash times 33: "abc"
    // gives ((97 x 33) + 98) x 33 + 99 = 108966, and a byte of 0xFF adds -1. Null and empty both
    // give 0.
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
             // The expectation for twelve z's is built with the same multiply by 33 in unsigned
             // arithmetic, so it wraps modulo 2^32 as the hash must.
             uint32_t h = 0;
             for (int i = 0; i < 12; ++i) h = h * 33u + 'z';
             return h;
         }())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HashName(c.name), c.hash);
    }
    // Folding makes two spellings of one path hash alike.
    EXPECT_EQ(HashName("Textures\\Stone.TGA"), HashName("textures\\stone.tga"));
}

TEST(CompareNoCase, FoldsOnlyLetters) {
    struct Case { const char* a; const char* b; int sign; };
    // Only ASCII letters fold: '[' and '{' stay distinct and order by byte value, and bytes above
    // 0x7F are compared unfolded.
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
        // Only the sign of the result is checked, not its size.
        EXPECT_EQ((r > 0) - (r < 0), c.sign);
    }
}

TEST(EqualNoCase, ComparesTheGivenBytesWithAWholeWord) {
    struct Case { const char* text; size_t length; const char* word; bool equal; };
    // The first length bytes of text must equal the whole word, so "OBJECT" with length 3 matches
    // "OBJ", while a slice shorter than the word, or a word shorter than the slice, does not.
    const Case cases[] = {
        {"obj", 3, "OBJ", true},      {"ObJ", 3, "obj", true},   {"OBJECT", 3, "OBJ", true},
        {"OB", 2, "OBJ", false},      {"OBJ", 3, "OB", false},   {"", 0, "", true},
        {"", 0, "A", false},          {"[", 1, "{", false},      {"@", 1, "`", false},
        {"\xC0", 1, "\xE0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.length) + " / " + c.word);
        EXPECT_EQ(EqualNoCase(c.text, c.length, c.word), c.equal);
        // When the length covers the whole string, the answer must agree with CompareNoCase.
        if (std::strlen(c.text) == c.length) {
            EXPECT_EQ(EqualNoCase(c.text, c.length, c.word), CompareNoCase(c.text, c.word) == 0);
        }
    }
}

TEST(IsNumeric, AcceptsDigitsSignsAndDots) {
    struct Case { const char* text; int32_t numeric; };
    // Only digits, '+', '-' and '.' are accepted, in any order; the empty string counts as
    // numeric, and a letter or a blank makes the text not numeric.
    const Case cases[] = {
        {"-12.5", 1}, {"0", 1}, {"+-.", 1}, {"", 1}, {"12a", 0}, {"1e5", 0}, {" 1", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IsNumeric(c.text), c.numeric);
    }
}

namespace {

// What the list readers converted with before: the C library's own conversions.
int32_t LibraryInt(const char* word) {
    // Clamps the strtoll result to the 32-bit range, which is what LeadingInt must give for
    // out-of-range words.
    const long long v = std::strtoll(word, nullptr, 10);
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}
float LibraryFloat(const char* word) { return static_cast<float>(std::strtod(word, nullptr)); }

void ExpectSameFloat(float mine, float library) {
    if (std::isnan(library)) {
        EXPECT_TRUE(std::isnan(mine));
        return;
    }
    // Bit for bit: the sign of a zero counts too.
    uint32_t a = 0, b = 0;
    std::memcpy(&a, &mine, 4);
    std::memcpy(&b, &library, 4);
    EXPECT_EQ(a, b) << mine << " against " << library;
}

// Both forms, the word as a string and as bytes in place with more text behind them.
void ExpectSameNumbers(const std::string& word) {
    SCOPED_TRACE("'" + word + "'");
    EXPECT_EQ(LeadingInt(word.c_str()), LibraryInt(word.c_str()));
    ExpectSameFloat(LeadingFloat(word.c_str()), LibraryFloat(word.c_str()));
    // The length forms must stop at the given size, since the "5e3 7" behind the word would change
    // the number if they read on; the float form is compared with the library on at most the first
    // 255 characters of the word.
    const std::string inPlace = word + "5e3 7";
    const std::string cut = word.substr(0, 255);
    EXPECT_EQ(LeadingInt(inPlace.data(), word.size()), LibraryInt(word.c_str()));
    ExpectSameFloat(LeadingFloat(inPlace.data(), word.size()), LibraryFloat(cut.c_str()));
    // IsNumeric on the bytes in place must agree with the string form.
    EXPECT_EQ(IsNumeric(inPlace.data(), word.size()), IsNumeric(word.c_str()));
}

} // namespace

TEST(LeadingNumbers, ReadAsTheLibraryReads) {
    const std::string cases[] = {
        "7.9", "+-.", "-", "+", ".", "-0", "-0.0", "+5", "-.5", "5.", "1.5.3", "--1", "-+1", "2147483647",
        "2147483648", "-2147483648", "-2147483649", "99999999999999999999999", "1e5", "1E-3", "1e", "1e+",
        "0x1F", "0X10", "-0x8", "00x", ".e5", "inf", "-nan", " 12", "\t-3", "1e400", "-1e400", "1e-400",
        "4.9e-324", "3.4028235e38", "3.4028236e38", "1.0000000596046447753906251", "0.1", "123456789.123456789",
        std::string(300, '9'), "0." + std::string(350, '0') + "1", "-" + std::string(40, '1') + ".5",
    };
    for (const std::string& c : cases) ExpectSameNumbers(c);
    // Every word of up to five characters over digits, signs, dots and exponent letters.
    const char alphabet[] = {'0', '1', '5', '9', '.', '-', '+', 'e', 'x'};
    constexpr size_t kLetters = sizeof alphabet;
    // Nine letters over lengths 1 to 5 give 9 + 81 + 729 + 6561 + 59049 = 66429 words, each
    // checked in both forms; word n spells n in base nine over the alphabet, lowest digit first.
    for (size_t length = 1, combinations = kLetters; length <= 5; ++length, combinations *= kLetters) {
        for (size_t n = 0; n < combinations; ++n) {
            std::string word;
            for (size_t i = 0, rest = n; i < length; ++i, rest /= kLetters) word += alphabet[rest % kLetters];
            ExpectSameNumbers(word);
        }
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
    // With a buffer of 4 bytes only the first 3 characters and the terminator are written.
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
    // The name is cut to fit the 5-byte buffer, leaving "long".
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
    // Only an existing extension is replaced, and the size bounds the whole path, so "scene.dat"
    // with "longer" in 10 bytes becomes the 9 characters "scene.lon" plus the terminator.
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
        // The buffer was filled with '#' before the copy, so this checks that nothing was written
        // at the given size.
        EXPECT_EQ(path[c.size], '#');
    }
}
