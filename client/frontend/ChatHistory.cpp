/*
 * Keeps sent chat lines in a doubly linked list whose entries are recycled through a free list.
 * Append takes an entry, links it as the newest, drops the oldest entries beyond 255, and moves
 * the cursor to the new line.
 */
#include "client/frontend/ChatHistory.h"

#include <algorithm>
#include <new>
#include <utility>

CMVL_ChatHistory::Entry* CMVL_ChatHistory::Take() {
    if (!m_free) {
        std::unique_ptr<Entry[]> block(new (std::nothrow) Entry[kBlockEntries]);
        if (!block) return nullptr;
        // Kept first, linked after: a failed growth of the block list must not leave the free list pointing
        // into a block that is freed with it.
        m_blocks.push_back(std::move(block));
        Entry* kept = m_blocks.back().get();
        for (int32_t i = 0; i < kBlockEntries; ++i) {
            kept[i].next = m_free;
            m_free = &kept[i];
        }
    }
    Entry* entry = m_free;
    m_free = entry->next;
    return entry;
}

void CMVL_ChatHistory::RemoveFirst() {
    Entry* entry = m_first;
    m_first = entry->next;
    if (m_first) m_first->prev = nullptr;
    else m_last = nullptr;
    // A cursor on the dropped entry moves to the new oldest entry instead of pointing into the
    // free list.
    if (m_cursor == entry) m_cursor = m_first;
    entry->next = m_free;
    m_free = entry;
    --m_count;
}

bool CMVL_ChatHistory::Append(const char16_t* text, int32_t length) {
    Entry* entry = Take();
    if (!entry) return false;
    // A negative length stores an empty line; text must hold at least the clamped number of units.
    entry->length = std::clamp(length, 0, kMaxText);
    std::copy_n(text, entry->length, entry->text);
    entry->prev = m_last;
    entry->next = nullptr;
    if (m_last) m_last->next = entry;
    else m_first = entry;
    m_last = entry;
    ++m_count;
    while (m_count > kLimit) RemoveFirst();
    m_cursor = m_last;
    return true;
}
