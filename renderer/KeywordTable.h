#pragma once
#include "Engine/core/TextUtils.h"
#include <cstddef>
#include <cstdint>

// A row of a keyword table of the text shader files: the word, compared without case, and its value.
struct ShaderKeyword {
    const char* word;
    int32_t value;
};

template <size_t N>
int32_t LookupKeyword(const ShaderKeyword (&table)[N], const char* word, int32_t missing) {
    for (const ShaderKeyword& k : table)
        if (CompareNoCase(k.word, word) == 0) return k.value;
    return missing;
}
