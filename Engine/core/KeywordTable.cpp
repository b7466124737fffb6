/*
 * Stores each keyword in the first free slot from its home, as lowered bytes plus a mask that
 * lifts an uppercase byte of a searched word onto the stored letter.
 */
#include "Engine/core/KeywordTable.h"

#include <cstring>

bool CZPH_KeywordTable::Add(const char* keyword, int32_t index) {
    const size_t length = std::strlen(keyword);
    if (m_count == kCapacity || length == 0 || length > kMaxLength || Find(keyword, length) >= 0) return false;
    size_t slot = Home(keyword, length);
    while (m_slots[slot].length != 0) slot = (slot + 1) & (kSlots - 1);
    Slot& s = m_slots[slot];
    s.length = static_cast<uint8_t>(length);
    s.index = index;
    for (size_t i = 0; i < length; ++i) {
        s.lowered[i] = Lower(keyword[i]);
        s.fold[i] = s.lowered[i] >= 'a' && s.lowered[i] <= 'z' ? 0x20 : 0;
    }
    ++m_count;
    return true;
}
