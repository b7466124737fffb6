/*
 * Computes the reflected CRC-32 using a 256-entry table built at compile time. Run performs the
 * byte-at-a-time update that both public paths share. Update starts from all ones and returns the
 * register uninverted. HashStream feeds a file through Run in pieces and stores the inverted
 * register for GetValue.
 */
#include "Engine/core/Crc32.h"

#include <array>

namespace {

constexpr uint32_t kPolynomial = 0x04C11DB7u;

// Mirrors the low bits of value and drops any bits above that width. For example,
// ReverseBits(0b001, 3) sets bit 2 and gives 0b100.
constexpr uint32_t ReverseBits(uint32_t value, int bits) {
    uint32_t out = 0;
    for (int i = 0; i < bits; ++i)
        if (value & (1u << i)) out |= 1u << (bits - 1 - i);
    return out;
}

// Built the long way round (reverse the byte, run the polynomial MSB first, reverse the result) so that
// the table is visibly the one of the published algorithm.
constexpr std::array<uint32_t, 256> BuildTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t value = ReverseBits(i, 8) << 24;
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x80000000u) ? (value << 1) ^ kPolynomial : value << 1;
        table[i] = ReverseBits(value, 32);
    }
    return table;
}

constexpr std::array<uint32_t, 256> kTable = BuildTable();
// Checks the generated table against a fixed entry at compile time, so a mistake in ReverseBits or
// the bit loop stops the build.
static_assert(kTable[1] == 0x77073096u);

uint32_t Run(uint32_t reg, const uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; ++i)
        reg = (reg >> 8) ^ kTable[(reg ^ bytes[i]) & 0xFFu];
    return reg;
}

} // namespace

uint32_t CCrc32::Update(const uint8_t* bytes, size_t length) const {
    return Run(0xFFFFFFFFu, bytes, length);
}

plat::HRESULT CCrc32::HashStream(std::FILE* stream) {
    uint8_t buffer[1024];
    uint32_t reg = 0xFFFFFFFFu;
    std::rewind(stream);
    for (;;) {
        const size_t got = std::fread(buffer, 1, sizeof buffer, stream);
        reg = Run(reg, buffer, got);
        // A short read ends the loop at end of file or on error. A file of exactly 1024·k bytes
        // needs one more empty read, which leaves reg unchanged.
        if (got < sizeof buffer) break;
    }
    const bool failed = std::ferror(stream) != 0;
    std::rewind(stream);
    if (failed) return plat::E_FAIL;
    m_register = ~reg;
    return plat::S_OK;
}
