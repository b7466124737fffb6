#pragma once
#include <cstdint>

// The command line the slash-command interpreter reads: a copy of the line and where its blank-separated
// words start. Two blanks in a row make an empty word; there is no quoting. It is reused for every line.
class CMVL_WordSplitter {
public:
    static constexpr int32_t kMaxChars = 512;
    static constexpr int32_t kMaxWords = 64;

    CMVL_WordSplitter() { Reset(); }
    virtual ~CMVL_WordSplitter() { Reset(); }

    void Reset();
    // Copies up to 512 characters and indexes at most 64 words; the 64th word runs to the line's end.
    void Split(const char16_t* text, int32_t length);
    // Word index as 8-bit text (the low byte of each character), terminated; with toEnd the rest of the
    // line from that word without trailing blanks. The number of characters, 0 for an empty line, -1 when
    // there is no such word. At most maximum - 1 characters, so the terminator always fits.
    int32_t GetWord(int32_t index, char* buffer, int32_t maximum, bool toEnd) const;
    // The same in UTF-16, not terminated.
    int32_t GetWordW(int32_t index, char16_t* buffer, int32_t maximum, bool toEnd) const;

    int32_t WordCount() const { return m_wordCount; }
    int32_t Length() const { return m_length; }

private:
    // Where the word's characters lie in the line: start and count, or false when there is no such word.
    bool Span(int32_t index, int32_t maximum, bool toEnd, int32_t& start, int32_t& count) const;

    char16_t m_text[kMaxChars];
    int32_t m_wordStarts[kMaxWords];
    int32_t m_length;
    int32_t m_wordCount;
};
