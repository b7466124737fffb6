#pragma once
#include "Engine/core/PooledList.h"

#include <cstdint>

// A filter or exception word.
struct ChatFilterWord {
    static constexpr int32_t kChars = 256;
    char16_t text[kChars];
    int32_t length;
    uint8_t kind;            // CMVL_ChatFilter::kSystemWord, kUserWord or kExceptionWord
    uint8_t flags;           // kAsciiWord: compared without regard to case
};

// Masks unwanted words in the chat lines shown: system words ("filters.dat") and the player's own
// ("userflt.dat", at most 64) are found anywhere in a line, even inside other words, unless an exception
// word ("ignore.dat") covers them. Each word file: magic, version, count, then per word a 16-bit length
// and its UTF-16 characters.
class CMVL_ChatFilter {
public:
    static constexpr uint32_t kMagic = 0x049B1A9Du;
    static constexpr uint32_t kVersion = 1;
    static constexpr int32_t kMaxUserWords = 64;
    static constexpr int32_t kMaxLine = 1024;
    static constexpr uint8_t kSystemWord = 0, kUserWord = 1, kExceptionWord = 2;
    static constexpr uint8_t kAsciiWord = 1;
    static constexpr const char* kSystemFile = "filters.dat";
    static constexpr const char* kUserFile = "userflt.dat";
    static constexpr const char* kExceptionFile = "ignore.dat";

    virtual ~CMVL_ChatFilter() = default;

    // Both lists emptied, then the three files loaded.
    void LoadFiles();
    // Appends the file's words of that kind. A file that does not start with the magic adds nothing; a
    // short or oversized entry ends the file, keeping the words before it.
    void LoadWordFile(const char* name, uint8_t kind);
    // Masks the first 1024 characters in place; the number of characters examined.
    int32_t FilterLine(char16_t* text, int32_t length);
    // 1 when added; 0 when an equal word is present, the word is empty or longer than a word holds, or no
    // node could be had. The 65th user word removes the oldest.
    int32_t AddUserWord(const char16_t* text, int32_t length);
    int32_t RemoveUserWord(const char16_t* text, int32_t length);
    int32_t ListUserWords(const char16_t** texts, int32_t* lengths, int32_t maximum);
    // Nothing is written while there never were user words; removing the last one writes a count of 0.
    void SaveUserWords();
    // -1 when a character of the text is not ASCII; else 0 when the low bytes match without regard to case,
    // 1 when not.
    static int32_t CompareWord(const char16_t* text, const char16_t* word, int32_t length);

    int32_t SystemWordCount() const { return m_systemCount; }
    int32_t UserWordCount() const { return m_userCount; }
    int32_t ExceptionWordCount() const { return m_exceptionCount; }

private:
    static bool Equal(const ChatFilterWord& word, const char16_t* text, int32_t length);
    static void SetText(ChatFilterWord& word, const char16_t* text, int32_t length, uint8_t kind);

    CPooledList<ChatFilterWord> m_words;
    CPooledList<ChatFilterWord> m_exceptions;
    int32_t m_systemCount = 0;
    int32_t m_userCount = 0;
    int32_t m_exceptionCount = 0;
    bool m_userWordsChanged = false;
    char16_t m_work[kMaxLine] = {};
};
