#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Half the inputs are taken as they come; the other half are laid over a well-formed file, so the
// readers are driven past their first checks into the chunks and pages behind them.
inline std::vector<uint8_t> FuzzedFile(const uint8_t* data, size_t size, const std::vector<uint8_t>& wellFormed) {
    if (size == 0 || data[0] % 2 == 0 || wellFormed.empty()) return std::vector<uint8_t>(data, data + size);
    std::vector<uint8_t> file = wellFormed;
    const size_t at = size > 1 ? (static_cast<size_t>(data[1]) * 8) % file.size() : 0;
    for (size_t i = 2; i < size; ++i) file[(at + i - 2) % file.size()] ^= data[i];
    if (size > 2 && data[2] % 4 == 0) file.resize((static_cast<size_t>(data[2]) * 37) % file.size());
    return file;
}
