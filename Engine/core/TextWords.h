#pragma once
#include "Engine/core/Tokenizer.h"

#include <cstddef>
#include <cstdint>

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
    // True when the word just read ran to the end of the data, with not even a blank after it.
    bool AtEnd() const { return m_offset >= m_size; }

private:
    const char* m_data;
    size_t m_size;
    size_t m_offset = 0;
};

// The leading integer of a word as atoi reads it ("7.9" is 7, "+-." is 0), held to the 32-bit range
// instead of overflowing.
int32_t LeadingInt(const char* word);

// The real of a word as atof reads it, a double, then stored in a float: rounded twice, so a value just
// past the midpoint of two floats can round differently from a direct float conversion.
float LeadingFloat(const char* word);
