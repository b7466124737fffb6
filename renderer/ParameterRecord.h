#pragma once
#include <cstdint>

// Five words of per-item parameters that a producer hands to the object drawing the item. Words hold
// pointers or counts, so they are pointer-sized.
struct ParameterRecord {
    uintptr_t words[5] = {};
};
