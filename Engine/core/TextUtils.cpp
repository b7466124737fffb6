/*
 * Holds the case-insensitive name helpers, numeric checks and time formatting. Folding goes
 * through Lower, which changes only 'A'..'Z', so HashName, CompareNoCase and EqualNoCase agree on
 * which names are equal.
 */
#include "Engine/core/TextUtils.h"

#include <cmath>
#include <cstdio>

namespace {

unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + ('a' - 'A')) : c; }

} // namespace

int32_t HashName(const char* name) {
    if (!name) return 0;
    uint32_t h = 0;
    for (const char* p = name; *p; ++p) {
        // The lowered byte is read as signed: 0xE9 adds -23. For "Ab": h = 97, then 97 * 33 + 98 =
        // 3299.
        const auto lowered = static_cast<signed char>(Lower(static_cast<unsigned char>(*p)));
        h = h * 33u + static_cast<uint32_t>(static_cast<int32_t>(lowered));
    }
    return static_cast<int32_t>(h);
}

int32_t CompareNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int32_t ca = Lower(static_cast<unsigned char>(*a));
        const int32_t cb = Lower(static_cast<unsigned char>(*b));
        // This stops at the first difference or at the shared terminator; "ab" against "abc" gives
        // 0 - 99 = -99.
        if (ca != cb || ca == 0) return ca - cb;
    }
}

bool EqualNoCase(const char* text, size_t length, const char* word) {
    for (size_t i = 0; i < length; ++i)
        if (word[i] == '\0' || Lower(static_cast<unsigned char>(text[i])) != Lower(static_cast<unsigned char>(word[i])))
            return false;
    // Every length byte has matched here, so word must end exactly now; a longer word fails.
    return word[length] == '\0';
}

namespace {

bool IsNumericChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

} // namespace

int32_t IsNumeric(const char* text) {
    for (const char* p = text; *p; ++p)
        if (!IsNumericChar(*p)) return 0;
    return 1;
}

int32_t IsNumeric(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (!IsNumericChar(text[i])) return 0;
    return 1;
}

void FormatTime(char* out, size_t outSize, float seconds) {
    if (!std::isfinite(seconds)) seconds = 0.0f;     // keeps the conversions to int defined
    // For 3725.5 s: t = 3725.5 and u = 125.5, so hours 1, minutes 2 and seconds 5 give " 1: 2. 5".
    const float t = std::fmod(seconds, 86400.0f);
    const float u = std::fmod(t, 3600.0f);
    const int hours = static_cast<int>(t * 0.00027777778f);
    const int minutes = static_cast<int>(u * 0.016666668f);
    const int secs = static_cast<int>(std::fmod(u, 60.0f));
    std::snprintf(out, outSize, "%2d:%2d.%2d", hours, minutes, secs);
}
