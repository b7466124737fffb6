#include "Engine/core/TextWords.h"

#include <cstdint>
#include <cstdlib>

int32_t LeadingInt(const char* word) {
    const long long v = std::strtoll(word, nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}
