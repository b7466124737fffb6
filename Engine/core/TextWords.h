#pragma once
#include "Engine/core/Tokenizer.h"

#include <cstddef>
#include <cstdint>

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
    // The next word where it lies, without a copy; false when only whitespace and comments are left.
    bool Next(TextWord& word) {
        if (m_offset >= m_size) return false;
        size_t start = 0;
        size_t shown = 0;
        const size_t step = FindToken(m_data + m_offset, m_size - m_offset, &start, &shown);
        if (step == 0) {
            m_offset = m_size;
            return false;
        }
        word.text = m_data + m_offset + start;
        word.length = shown < kTokenBufferSize ? shown : kTokenBufferSize - 1;
        m_offset += step;
        return true;
    }
    // True when the word just read ran to the end of the data, with not even a blank after it.
    bool AtEnd() const { return m_offset >= m_size; }

private:
    const char* m_data;
    size_t m_size;
    size_t m_offset = 0;
};

// The leading integer of a word as atoi reads it ("7.9" is 7, "+-." is 0), held to the 32-bit range
// instead of overflowing. The second form reads the length bytes of text.
int32_t LeadingInt(const char* word);
int32_t LeadingInt(const char* text, size_t length);

// The real of a word as atof reads it, a double, then stored in a float: rounded twice, so a value just
// past the midpoint of two floats can round differently from a direct float conversion. The second form
// reads the length bytes of text, at most kTokenBufferSize - 1 of them.
float LeadingFloat(const char* word);
float LeadingFloat(const char* text, size_t length);
