#pragma once
#include <cstdint>
#include <memory>
#include <vector>

// The lines the player sent from the chat entry box, oldest first, with a cursor for recalling them.
// Entries come from blocks of 500 that are kept until the history goes, so sending chat allocates once per
// 500 lines kept; beyond the limit the oldest line is dropped.
class CMVL_ChatHistory {
public:
    static constexpr int32_t kMaxText = 256;
    static constexpr int32_t kBlockEntries = 500;
    static constexpr int32_t kLimit = 255;

    struct Entry {
        char16_t text[kMaxText];
        int32_t length;
        Entry* prev;   // older
        Entry* next;   // newer
    };

    // Keeps the first 256 units; the cursor goes to the newest entry. False when no entry could be had.
    bool Append(const char16_t* text, int32_t length);
    int32_t Count() const { return m_count; }
    Entry* First() const { return m_first; }
    Entry* Last() const { return m_last; }
    Entry* Cursor() const { return m_cursor; }
    void SetCursor(Entry* entry) { m_cursor = entry; }

private:
    Entry* Take();
    void RemoveFirst();

    std::vector<std::unique_ptr<Entry[]>> m_blocks;
    Entry* m_free = nullptr;   // linked through next
    Entry* m_first = nullptr;
    Entry* m_last = nullptr;
    Entry* m_cursor = nullptr;
    int32_t m_count = 0;
};
