#include "Engine/core/RandomSource.h"

int32_t RandomSource::Next() {
    // The classic linear congruential step; the high bits carry the better randomness.
    m_state = m_state * 214013u + 2531011u;
    return static_cast<int32_t>((m_state >> 16) & 0x7FFFu);
}
