#pragma once
#include "Engine/scene/TerrainFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

// A terrain file in memory. A gap of zero bytes may stand at one offset, so a fuzz target can give a file
// its vertex blocks without carrying them in its input.
class MemoryTerrain : public CZPH_TerrainSource {
public:
    explicit MemoryTerrain(std::vector<uint8_t> bytes, uint64_t gapAt = 0, uint64_t gap = 0)
        : m_bytes(std::move(bytes)), m_gapAt(std::min<uint64_t>(gapAt, m_bytes.size())), m_gap(gap) {}

    uint64_t Size() const override { return m_bytes.size() + m_gap; }
    bool ReadAt(uint64_t offset, void* out, size_t size) override {
        if (offset > Size() || size > Size() - offset) return false;
        auto* to = static_cast<uint8_t*>(out);
        const uint64_t end = offset + size;
        // Three pieces: bytes before the gap, the gap, bytes after it.
        const uint64_t headEnd = std::min(end, m_gapAt);
        if (offset < headEnd) std::memcpy(to, m_bytes.data() + offset, headEnd - offset);
        const uint64_t gapFrom = std::max(offset, m_gapAt), gapEnd = std::min(end, m_gapAt + m_gap);
        if (gapFrom < gapEnd) std::memset(to + (gapFrom - offset), 0, gapEnd - gapFrom);
        const uint64_t tailFrom = std::max(offset, m_gapAt + m_gap);
        if (tailFrom < end) std::memcpy(to + (tailFrom - offset), m_bytes.data() + (tailFrom - m_gap), end - tailFrom);
        return true;
    }

private:
    std::vector<uint8_t> m_bytes;
    uint64_t m_gapAt;
    uint64_t m_gap;
};
