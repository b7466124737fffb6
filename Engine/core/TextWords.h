#pragma once
#include "Engine/core/Tokenizer.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// A word in place in the loaded text, as much of it as a reader's token buffer would show: at most
// kTokenBufferSize - 1 bytes, and only up to a zero byte.
struct TextWord {
    const char* text = nullptr;
    size_t length = 0;

    bool Is(char c) const { return length == 1 && text[0] == c; }
};

// Walks the words of a loaded text file: the reader pattern of NextToken kept in one place, so every list
// reader advances its offset the same way.
class CZPH_TextWords {
public:
    CZPH_TextWords(const char* data, size_t size) : m_data(data), m_size(data ? size : 0) {}

    // The next word into token (kTokenBufferSize bytes); false when only whitespace and comments are left.
    bool Next(char* token) {
        if (m_offset >= m_size) return false;
        const size_t step = NextToken(m_data + m_offset, token, kTokenBufferSize, m_size - m_offset);
        if (step == 0) {
            m_offset = m_size;
            return false;
        }
        m_offset += step;
        return true;
    }
    // The next word where it lies, without a copy; false when only whitespace and comments are left. The
    // same words as NextToken finds, found through a bit per byte of the 64 bytes ahead. Defined below,
    // inline: the list readers call it for every word of a file.
    bool Next(TextWord& word);
    // True when the word just read ran to the end of the data, with not even a blank after it.
    bool AtEnd() const { return m_offset >= m_size; }

private:
    static constexpr size_t kBlockSize = 64;
    // Which of the 64 bytes from at are blanks and which zero bytes, a bit each (bit 0 for at).
    void LoadBlock(size_t at);
    bool InBlock(size_t at) const { return at >= m_block && at - m_block < kBlockSize; }
    // Loads the block from at when at is not in the loaded one; false when fewer than 64 bytes remain.
    bool BlockFor(size_t at) {
        if (InBlock(at)) return true;
        if (at + kBlockSize > m_size) return false;
        LoadBlock(at);
        return true;
    }

    const char* m_data;
    size_t m_size;
    size_t m_offset = 0;
    size_t m_block = SIZE_MAX;                 // where the loaded block starts; none yet
    uint64_t m_blanks = 0;
    uint64_t m_zeros = 0;
};

inline bool CZPH_TextWords::Next(TextWord& word) {
    using tokenizer_detail::ClassOf;
    using tokenizer_detail::kBlank;
    // Where 64 bytes remain, runs are read from the block's bits; the last bytes are walked one by one.
    size_t p = m_offset;
    for (;;) {
        while (p < m_size) {
            if (!BlockFor(p)) {
                while (p < m_size && ClassOf(m_data[p]) == kBlank) ++p;
                break;
            }
            const uint64_t others = ~m_blanks >> (p - m_block);
            if (others != 0) {
                p += static_cast<size_t>(__builtin_ctzll(others));
                break;
            }
            p = m_block + kBlockSize;
        }
        if (p >= m_size) {
            m_offset = m_size;
            return false;
        }
        if (m_data[p] != '/' || p + 1 >= m_size || m_data[p + 1] != '/') break;
        p = tokenizer_detail::PastLineEnd(m_data, p + 2, m_size);
    }
    const size_t start = p;
    while (p < m_size) {
        if (!BlockFor(p)) {
            while (p < m_size && ClassOf(m_data[p]) != kBlank) ++p;
            break;
        }
        const uint64_t blanks = m_blanks >> (p - m_block);
        if (blanks != 0) {
            p += static_cast<size_t>(__builtin_ctzll(blanks));
            break;
        }
        p = m_block + kBlockSize;
    }
    size_t length = p - start;
    if (InBlock(start) && InBlock(p - 1)) {
        // The whole word lies in the loaded block: its zero bytes are known.
        const uint64_t zeros = m_zeros >> (start - m_block);
        if (zeros != 0 && static_cast<size_t>(__builtin_ctzll(zeros)) < length) length = static_cast<size_t>(__builtin_ctzll(zeros));
    } else if (const void* zero = std::memchr(m_data + start, '\0', length < kTokenBufferSize ? length : kTokenBufferSize)) {
        length = static_cast<size_t>(static_cast<const char*>(zero) - (m_data + start));
    }
    word.text = m_data + start;
    word.length = length < kTokenBufferSize ? length : kTokenBufferSize - 1;
    m_offset = p;
    return true;
}

// The leading integer of a word as atoi reads it ("7.9" is 7, "+-." is 0), held to the 32-bit range
// instead of overflowing. The second form reads the length bytes of text.
int32_t LeadingInt(const char* word);
int32_t LeadingInt(const char* text, size_t length);

// The real of a word as atof reads it, a double, then stored in a float: rounded twice, so a value just
// past the midpoint of two floats can round differently from a direct float conversion. The second form
// reads the length bytes of text, at most kTokenBufferSize - 1 of them.
float LeadingFloat(const char* word);
float LeadingFloat(const char* text, size_t length);
