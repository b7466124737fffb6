#pragma once
#include "platform/core/Result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CZPH_FileLocator;
class CZPH_TextWords;

// A player-character body type of "PCList.txt": the parts it can be dressed with and its files.
struct PCType {
    using FileName = std::array<char, 64>;
    std::vector<FileName> hair;        // HAIR ( names )
    std::vector<FileName> head;        // HEAD ( names )
    std::vector<FileName> body;        // BODY ( names )
    std::vector<FileName> setup;       // SETUP ( names )
    char animation[64] = {};           // ANIMATION
    char animList[64] = {};            // ANIMLIST
    char actionList[64] = {};          // ACTIONLIST
    char itemList[64] = {};            // ITEMLIST
};

// The sixteen body-type slots: MALE, FEMALE, MALE2, FEMALE2, MALE3, FEMALE3, then up to ten TEMP entries
// in file order.
class CZPH_PCTypeList {
public:
    static constexpr uint32_t kSlotCount = 16;

    plat::HRESULT Load(const char* fileName, CZPH_FileLocator& locator);
    // 0, or E_FAIL at the first broken entry; the entries read before it stay.
    plat::HRESULT Parse(const char* data, size_t size);

    // Null for a slot at or past kSlotCount.
    const PCType* Entry(uint32_t slot) const { return slot < kSlotCount ? &m_entries[slot] : nullptr; }

private:
    std::array<PCType, kSlotCount> m_entries;
};
