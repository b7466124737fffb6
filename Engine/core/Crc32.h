#pragma once
#include "platform/core/Result.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

// CRC-32 of the zlib/PKZIP kind (reflected polynomial 0x04C11DB7). Its raw register, without the final
// inversion, is the name hash that requests carry.
class CCrc32 {
public:
    // The register after the bytes, starting from 0xFFFFFFFF, not inverted: the complement of the published
    // CRC-32. Always starts afresh, so one instance can hash any number of names.
    uint32_t Update(const uint8_t* bytes, size_t length) const;

    // The published CRC-32 of the whole stream, read from its start in 1024-byte pieces; the stream is
    // rewound before and after. S_OK, or E_FAIL when a read fails (the stored value is then left as it was).
    plat::HRESULT HashStream(std::FILE* stream);

    uint32_t GetValue() const { return m_register; }   // the result of the last HashStream

private:
    uint32_t m_register = 0xFFFFFFFFu;
};
