#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// Which of a fixed set of keywords a word is, compared as CompareNoCase compares ('A'..'Z' as 'a'..'z',
// no other byte folded): one look at the word's length and its first and last bytes picks the slot, so a
// reader pays one comparison per word instead of one per keyword.
class CZPH_KeywordTable {
public:
    static constexpr size_t kCapacity = 32;
    static constexpr size_t kMaxLength = 15;

    // False, and nothing added, when the table is full, the keyword is empty or longer than kMaxLength, or
    // the table already holds a keyword equal to it without case.
    bool Add(const char* keyword, int32_t index);
    // The index the keyword of the length bytes of word was added with, or -1.
    int32_t Find(const char* word, size_t length) const {
        if (length == 0 || length > kMaxLength) return -1;
        for (size_t slot = Home(word, length); m_slots[slot].length != 0; slot = (slot + 1) & (kSlots - 1))
            if (m_slots[slot].length == length && m_slots[slot].Matches(word)) return m_slots[slot].index;
        return -1;
    }

private:
    static constexpr size_t kSlots = kCapacity * 2;  // power of two: at most half full

    struct Slot {
        uint8_t length = 0;                           // 0 for a free slot
        int32_t index = -1;
        char lowered[kMaxLength] = {};
        uint8_t fold[kMaxLength] = {};                // 0x20 where lowered holds a letter: 'A' | 0x20 is 'a'

        bool Matches(const char* word) const {
            for (size_t i = 0; i < length; ++i)
                if (static_cast<char>(word[i] | fold[i]) != lowered[i]) return false;
            return true;
        }
    };

    static char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }
    static size_t Home(const char* word, size_t length) {
        const auto first = static_cast<unsigned char>(Lower(word[0]));
        const auto last = static_cast<unsigned char>(Lower(word[length - 1]));
        return (first * 31u + last * 7u + length) & (kSlots - 1);
    }

    std::array<Slot, kSlots> m_slots{};
    size_t m_count = 0;
};
