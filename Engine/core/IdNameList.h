#pragma once
#include "platform/core/Result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CZPH_FileLocator;

// Names by number ("SndList.txt", "VFXList.txt"): pairs of an id and a name. The table has one slot per id
// up to the highest one read; ids that never appear have an empty name.
class CZPH_IdNameList {
public:
    static constexpr size_t kNameSize = 32;
    // Sound and effect ids travel in 16 bits of an engine event; a larger id could never be asked for.
    static constexpr int32_t kMaxId = 65535;

    plat::HRESULT Load(const char* fileName, CZPH_FileLocator& locator);
    // 0, or E_FAIL for an id without a name (the table is then empty). An id outside 0..kMaxId is left
    // out with a line in the debug log.
    plat::HRESULT Parse(const char* data, size_t size);

    uint32_t Count() const { return static_cast<uint32_t>(m_names.size()); }
    // Null for an id at or past the count.
    const char* Name(uint32_t id) const { return id < m_names.size() ? m_names[id].data() : nullptr; }

private:
    std::vector<std::array<char, kNameSize>> m_names;
};
