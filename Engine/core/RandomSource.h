#pragma once
#include <cstdint>

// A seedable stand-in for the C library's generator: the same range (0 to 32767), its own state, so that
// every user can be replayed from a seed without touching the process-wide one.
class RandomSource {
public:
    static constexpr int32_t kMax = 32767;

    explicit RandomSource(uint32_t seed = 1) : m_state(seed) {}
    void Seed(uint32_t seed) { m_state = seed; }
    int32_t Next();                                       // 0 .. kMax

private:
    uint32_t m_state;
};
