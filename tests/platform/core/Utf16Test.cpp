/*
 * Checks plat::Utf16ToUtf8 against a table of UTF-16 inputs and their expected UTF-8 bytes. The
 * cases cover the first and last character of each encoded length, surrogate pairs, and each way a
 * surrogate half can stand unpaired, which must come out as the replacement bytes.
 */
#include "platform/core/Utf16.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Utf16Case {
    const char* what;
    std::u16string text;
    std::string utf8;
};

} // namespace

TEST(Utf16ToUtf8, EncodesEachCharacterAndReplacesEachUnpairedHalf) {
    const std::string replacement = "\xEF\xBF\xBD";
    // Each unpaired half yields exactly one replacement, and a high followed by another high is
    // replaced alone, so the second can still pair with the low after it; the zero-unit case
    // passes explicit lengths so the embedded zero is not taken as a terminator.
    const Utf16Case cases[] = {
        {"empty", u"", ""},
        {"ASCII", u"Aria 7!", "Aria 7!"},
        {"two bytes: the first and the last", u"\u0080\u00E9\u07FF", "\xC2\x80\xC3\xA9\xDF\xBF"},
        {"three bytes: the first, a Chinese character and the last", u"\u0800\u4E16\uFFFF",
         "\xE0\xA0\x80\xE4\xB8\x96\xEF\xBF\xBF"},
        {"a pair: the first and the last character past the plane", u"\U00010000\U0010FFFF",
         "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        {"a pair between letters", u"a\U0001F600b", "a\xF0\x9F\x98\x80" "b"},
        {"a lone high at the end", std::u16string(u"ab") + char16_t(0xD83D), "ab" + replacement},
        {"a high followed by a non-surrogate", std::u16string(1, char16_t(0xD83D)) + u"x", replacement + "x"},
        {"a lone low", std::u16string(u"a") + char16_t(0xDE00) + u"b", "a" + replacement + "b"},
        {"a low before its high", std::u16string{char16_t(0xDE00), char16_t(0xD83D)}, replacement + replacement},
        {"two highs in a row, the second paired",
         std::u16string{char16_t(0xD83D), char16_t(0xD83D), char16_t(0xDE00)}, replacement + "\xF0\x9F\x98\x80"},
        {"two highs in a row alone", std::u16string{char16_t(0xDBFF), char16_t(0xD800)}, replacement + replacement},
        {"a zero unit stays", std::u16string(u"a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Utf16Case& c : cases) {
        // Every case runs through one EXPECT_EQ, so the trace names the case that failed.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(plat::Utf16ToUtf8(c.text), c.utf8);
    }
}
