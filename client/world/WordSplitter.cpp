/*
 * Copies a line into a fixed buffer and records the index after each blank as a word start. Split
 * must run before GetWord and GetWordW, which share Span to find a word's characters.
 */
#include "client/world/WordSplitter.h"

#include <algorithm>
#include <cstring>

void CMVL_WordSplitter::Reset()
{
    std::memset(m_text, 0, sizeof m_text);
    std::memset(m_wordStarts, 0, sizeof m_wordStarts);
    m_length = 0;
    m_wordCount = 0;
}

void CMVL_WordSplitter::Split(const char16_t* text, int32_t length)
{
    // Negative lengths become 0 and longer ones 512; a null text gives an empty line.
    length = std::clamp(length, 0, kMaxChars);
    if (!text) length = 0;
    if (length > 0) std::memcpy(m_text, text, static_cast<size_t>(length) * sizeof(char16_t));
    // A shorter line must not end in the words of the one before it.
    std::fill(m_text + length, m_text + kMaxChars, u'\0');
    m_length = length;
    // Word 0 always exists, so on an empty line GetWord(0) returns 0 rather than -1.
    m_wordCount = 1;
    m_wordStarts[0] = 0;
    for (int32_t p = 1; m_wordCount < kMaxWords && p < kMaxChars; ++p) {
        if (m_text[p - 1] == 0) break;
        // Each blank starts a word at the next position: "a  b" gives starts 0, 2 and 3, with word
        // 1 empty. Indexing stops at the first NUL.
        if (m_text[p - 1] == u' ') m_wordStarts[m_wordCount++] = p;
    }
}

bool CMVL_WordSplitter::Span(int32_t index, int32_t maximum, bool toEnd, int32_t& start, int32_t& count) const
{
    if (index < 0 || index >= m_wordCount) return false;
    start = m_wordStarts[index];
    count = 0;
    // Stops at the line's length, a NUL, maximum characters, or, without toEnd, the next blank.
    for (int32_t p = start; p < m_length && count < maximum; ++p) {
        const char16_t c = m_text[p];
        if (c == 0 || (!toEnd && c == u' ')) break;
        ++count;
    }
    if (toEnd)
        while (count > 0 && m_text[start + count - 1] == u' ') --count;
    return true;
}

int32_t CMVL_WordSplitter::GetWord(int32_t index, char* buffer, int32_t maximum, bool toEnd) const
{
    int32_t start = 0, count = 0;
    if (!buffer || maximum < 1) return -1;
    buffer[0] = 0;
    if (!Span(index, maximum - 1, toEnd, start, count)) return -1;
    for (int32_t i = 0; i < count; ++i) buffer[i] = static_cast<char>(m_text[start + i] & 0xFF);
    buffer[count] = 0;
    return count;
}

int32_t CMVL_WordSplitter::GetWordW(int32_t index, char16_t* buffer, int32_t maximum, bool toEnd) const
{
    int32_t start = 0, count = 0;
    if (!buffer || maximum < 0) return -1;
    if (!Span(index, maximum, toEnd, start, count)) return -1;
    std::copy(m_text + start, m_text + start + count, buffer);
    return count;
}
