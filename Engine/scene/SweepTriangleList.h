#pragma once
#include "Engine/scene/SweepTriangle.h"

#include <cstdint>
#include <memory>

// The triangles one move is tested against. Made once with its collision part and refilled by every move;
// it never grows past its capacity: what does not fit is left out.
class CZPH_SweepTriangleList {
public:
    static constexpr uint32_t kDefaultCapacity = 1200;

    CZPH_SweepTriangleList() { Reserve(kDefaultCapacity); }

    void Reserve(uint32_t n) {                            // drops the contents
        m_items = std::make_unique<CZPH_SweepTriangle[]>(n);
        m_capacity = n;
        m_count = 0;
    }
    void Free() {
        m_items.reset();
        m_capacity = 0;
        m_count = 0;
    }
    // The next record, or null when the list is full.
    CZPH_SweepTriangle* Append() { return m_count < m_capacity ? &m_items[m_count++] : nullptr; }
    void Clear() { m_count = 0; }
    CZPH_SweepTriangle* Last() { return m_count ? &m_items[m_count - 1] : nullptr; }

    uint32_t Count() const { return m_count; }
    uint32_t Capacity() const { return m_capacity; }
    const CZPH_SweepTriangle& operator[](uint32_t i) const { return m_items[i]; }

private:
    std::unique_ptr<CZPH_SweepTriangle[]> m_items;
    uint32_t m_count = 0;
    uint32_t m_capacity = 0;
};
