/*
 * Checks the code page conversions for GB2312 (936), Big5 (950) and Windows-1252: exact bytes and
 * round trips, strict and lenient handling of broken double-byte input, lead-byte tests, default
 * characters for unmappable text, terminator counting and error codes. Encode and Decode wrap the
 * usual two calls, a size query with no output buffer and then the conversion into a buffer of
 * that size.
 */
#include "platform/text/CodePage.h"

#include "platform/core/LastError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

std::string Encode(UINT cp, const std::u16string& text, BOOL* usedDefault = nullptr, const char* defaultChar = nullptr) {
    const int n = WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, defaultChar, usedDefault);
    std::string out(static_cast<size_t>(n), '\0');
    // A size of 0 gives an empty string and skips the second call.
    if (n > 0) {
        EXPECT_EQ(WideCharToMultiByte(cp, 0, text.data(), static_cast<int>(text.size()), out.data(), n, defaultChar, usedDefault), n);
    }
    return out;
}

std::u16string Decode(UINT cp, const std::string& bytes, DWORD flags = 0) {
    const int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string out(static_cast<size_t>(n), u'\0');
    if (n > 0) {
        EXPECT_EQ(MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n), n);
    }
    return out;
}

} // namespace

TEST(CodePage, RoundTripsChineseAndWesternText) {
    // An empty bytes field means only the round trip is checked, not the exact encoding.
    const struct { const char* what; UINT cp; std::u16string text; std::string bytes; } cases[] = {
        {"GB2312 two characters", 936, u"中文", "\xD6\xD0\xCE\xC4"},
        {"GB2312 mixed with ASCII", 936, u"ab中文12", "ab\xD6\xD0\xCE\xC4" "12"},
        {"GB2312 sentence", 936, u"欢迎来到游戏世界", ""},
        {"GB2312 full-width punctuation", 936, u"你好，世界！", ""},
        {"Big5 two characters", 950, u"中文", "\xA4\xA4\xA4\xE5"},
        {"Big5 traditional text", 950, u"繁體中文輸入", ""},
        {"Big5 trail byte in the ASCII range", 950, u"功", "\xA5\x5C"},
        {"system page accents", CP_ACP, u"café crème", "caf\xE9 cr\xE8me"},
        {"Windows-1252 euro and quotes", 1252, u"€ “x”", "\x80 \x93x\x94"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts TRUE so the expectation below shows the conversion cleared it.
        BOOL usedDefault = TRUE;
        const std::string bytes = Encode(c.cp, c.text, &usedDefault);
        EXPECT_EQ(usedDefault, FALSE);
        if (!c.bytes.empty()) {
            EXPECT_EQ(bytes, c.bytes);
        }
        EXPECT_EQ(Decode(c.cp, bytes, MB_ERR_INVALID_CHARS), c.text);
        EXPECT_EQ(Decode(c.cp, bytes, MB_PRECOMPOSED), c.text);
    }
}

TEST(CodePage, RefusesInvalidSequencesWithoutReadingPastTheInput) {
    // lenient is what flags 0 decodes to: the broken lead byte becomes '?' and the byte after it
    // is decoded on its own, as "\xD6\x0A" gives "?\n".
    const struct { const char* what; UINT cp; std::string bytes; std::u16string lenient; } cases[] = {
        {"GB2312 lead byte at the end", 936, "a\xD6", u"a?"},
        {"GB2312 lead byte before a control byte", 936, "\xD6\x0A", u"?\n"},
        {"Big5 lead byte before a space", 950, "\xA4 x", u"? x"},
        {"Big5 lead byte at the end", 950, "\xA4", u"?"},
        {"GB2312 byte 0xFF", 936, "\xFF", u"?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The input lives in a buffer of exactly its size, so a read past it is caught by the sanitizer.
        std::vector<char> exact(c.bytes.begin(), c.bytes.end());
        char16_t out[16] = {};
        EXPECT_EQ(MultiByteToWideChar(c.cp, MB_ERR_INVALID_CHARS, exact.data(), static_cast<int>(exact.size()), out, 16), 0);
        EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
        const int n = MultiByteToWideChar(c.cp, 0, exact.data(), static_cast<int>(exact.size()), out, 16);
        // A negative count is clamped so it yields an empty string rather than a huge size.
        EXPECT_EQ(std::u16string(out, static_cast<size_t>(std::max(n, 0))), c.lenient);
    }
    // A counted input that stops between the two bytes of a character does not take the second byte.
    const char pair[] = "\xD6\xD0";
    char16_t out[4] = {};
    // With a length of 1 only the lead byte is in the input, so the call fails although the trail
    // byte follows in memory; with 2 the pair decodes to one character.
    EXPECT_EQ(MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, pair, 1, out, 4), 0);
    EXPECT_EQ(MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, pair, 2, out, 4), 1);
    EXPECT_EQ(out[0], u'中');
}

TEST(CodePage, LeadBytesDependOnThePage) {
    // The 936 cases probe both ends of its lead range, 0x81 and 0xFE, and the bytes just outside
    // it; the single-byte pages take none.
    const struct { UINT cp; BYTE b; BOOL lead; } cases[] = {
        {936, 0x81, TRUE}, {936, 0xD6, TRUE}, {936, 0xFE, TRUE}, {936, 0x80, FALSE}, {936, 0xFF, FALSE},
        {936, 0x41, FALSE}, {950, 0xA4, TRUE}, {950, 0x7F, FALSE}, {1252, 0xD6, FALSE}, {CP_ACP, 0xA4, FALSE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.cp << " byte " << int(c.b));
        EXPECT_EQ(IsDBCSLeadByteEx(c.cp, c.b), c.lead);
    }
    // The system page is 1252, so IsDBCSLeadByte, which tests against it, does not take 0xD6 as a
    // lead byte although 936 does.
    EXPECT_EQ(GetACP(), 1252u);
    EXPECT_EQ(IsDBCSLeadByte(0xD6), FALSE);
}

TEST(CodePage, UnmappableCharactersTakeTheDefaultCharacter) {
    // A surrogate pair is one unmappable character and becomes a single '?'; a lone surrogate of
    // either kind also becomes '?'.
    const struct { const char* what; UINT cp; std::u16string text; const char* defaultChar; std::string bytes; } cases[] = {
        {"Chinese in the western page", 1252, u"a中b", nullptr, "a?b"},
        {"own default character", 1252, u"中", "*", "*"},
        {"a surrogate pair is one character", 936, u"a\U0001F600b", nullptr, "a?b"},
        {"unpaired high surrogate", 936, std::u16string(1, char16_t(0xD800)) + u"x", nullptr, "?x"},
        {"unpaired low surrogate", 1252, std::u16string(1, char16_t(0xDC00)), nullptr, "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts FALSE so the expectation below shows the conversion set it.
        BOOL usedDefault = FALSE;
        const std::string bytes = Encode(c.cp, c.text, &usedDefault, c.defaultChar);
        EXPECT_EQ(usedDefault, TRUE);
        EXPECT_EQ(bytes, c.bytes);
    }
}

TEST(CodePage, CountsTerminatorsAndRefusesBadArguments) {
    char16_t wide[8] = {};
    EXPECT_EQ(MultiByteToWideChar(936, 0, "\xD6\xD0x", -1, wide, 8), 3);   // 中, x and the terminator
    EXPECT_EQ(wide[2], u'\0');
    char narrow[8] = {};
    // With length -1 the terminator is converted and counted: 中 takes two bytes in 950, plus one
    // for the terminator, gives 3.
    EXPECT_EQ(WideCharToMultiByte(950, 0, u"中", -1, narrow, 8, nullptr, nullptr), 3);
    EXPECT_EQ(std::string(narrow), "\xA4\xA4");

    EXPECT_EQ(MultiByteToWideChar(936, 0, "abc", 3, wide, 2), 0);          // does not fit
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // 中 needs two bytes in 936, one more than the buffer holds.
    EXPECT_EQ(WideCharToMultiByte(936, 0, u"中", 1, narrow, 1, nullptr, nullptr), 0);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_EQ(MultiByteToWideChar(12345, 0, "abc", 3, wide, 8), 0);        // unknown page
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    // An empty counted input and a null input both give 0.
    EXPECT_EQ(MultiByteToWideChar(936, 0, "abc", 0, wide, 8), 0);
    EXPECT_EQ(MultiByteToWideChar(936, 0, nullptr, 3, wide, 8), 0);
    EXPECT_EQ(WideCharToMultiByte(936, 0, nullptr, 3, narrow, 8, nullptr, nullptr), 0);
}
