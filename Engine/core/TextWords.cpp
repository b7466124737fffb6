#include "Engine/core/TextWords.h"

#include <cstdint>
#include <cstdlib>

int32_t LeadingInt(const char* word) {
    const long long v = std::strtoll(word, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

float LeadingFloat(const char* word) {
    // An IEEE narrowing: a double past the float range rounds to an infinity of its sign.
    return static_cast<float>(std::strtod(word, nullptr));
}
