#pragma once
#include <cmath>

// A looping time past its length starts again; a loop of no length stays at 0.
inline float WrapLoopTime(float u, float length) {
    return length > 0.0f ? std::fmod(u, length) : 0.0f;
}
