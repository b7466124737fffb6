#pragma once
#include "Engine/core/PooledList.h"

#include <cstdint>

// The most recent chat lines, so the chat box can be drawn again with only the lines of one channel tab.
// Each line keeps its chat type, its sender prefix and the text after it, and the text's colour.
struct ChatLogLine {
    static constexpr int32_t kChars = 256;
    uint32_t kind;
    int32_t length;          // prefix and text
    int32_t prefixLength;
    uint32_t colour;
    char16_t text[kChars];
};

class CMVL_ChatLog {
public:
    static constexpr int32_t kMaxLines = 192;

    virtual ~CMVL_ChatLog() = default;

    // Prefix and text together are cut to 256 characters; an empty text adds nothing. Beyond 192 lines the
    // oldest goes.
    void AddLine(const char16_t* text, int32_t length, uint32_t kind, const char16_t* prefix, int32_t prefixLength,
                 uint32_t colour);
    void Rewind();
    // The next line, oldest first: up to maximum characters copied, its number answered; 0 at the end.
    int32_t NextLine(char16_t* buffer, int32_t maximum, uint32_t& kind, int32_t& prefixLength, uint32_t& colour);
    void Clear() { m_lines.Clear(); }
    int32_t Count() const { return m_lines.Count(); }

private:
    CPooledList<ChatLogLine> m_lines;
};
