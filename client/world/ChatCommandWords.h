#pragma once
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

// Small readers of command words shared by the slash-command interpreters.
namespace chatwords {

constexpr int32_t kWordChars = 256;             // a command word or line as the splitter reads it
constexpr int32_t kChatChars = 80;              // a chat line as sent
constexpr int32_t kNameChars = 20;              // a character name

inline char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Equal without regard to the case of ASCII letters.
inline bool Is(const char* word, const char* name) {
    for (; *word && *name; ++word, ++name)
        if (Lower(*word) != Lower(*name)) return false;
    return *word == *name;
}

// The word starts with the prefix, compared without regard to case.
inline bool StartsWith(const char* word, const char* prefix) {
    for (; *prefix; ++word, ++prefix)
        if (!*word || Lower(*word) != Lower(*prefix)) return false;
    return true;
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number with an optional sign, read as far as its digits go and held at the 32-bit limits;
// text that does not start with a number is 0.
inline int32_t Number(const char* text) {
    while (*text == ' ') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int64_t value = 0;
    for (; IsDigit(*text); ++text) {
        value = value * 10 + (*text - '0');
        if (value > int64_t{std::numeric_limits<int32_t>::max()} + 1) value = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    }
    if (negative) value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace chatwords
