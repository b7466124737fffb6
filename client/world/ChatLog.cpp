/*
 * Keeps chat lines in a pooled list, oldest first. AddLine joins the prefix and text into one
 * fixed line and drops the oldest line past kMaxLines. Rewind, then repeated NextLine calls, read
 * the lines back in order.
 */
#include "client/world/ChatLog.h"

#include <algorithm>

void CMVL_ChatLog::AddLine(const char16_t* text, int32_t length, uint32_t kind, const char16_t* prefix,
                           int32_t prefixLength, uint32_t colour)
{
    if (length <= 0 || !text) return;
    ChatLogLine* line = m_lines.PushBack();
    if (!line) return;
    // A null prefix counts as empty. With a 10-character prefix, a 300-character text keeps its
    // first 246 characters.
    prefixLength = prefix ? std::clamp(prefixLength, 0, ChatLogLine::kChars) : 0;
    length = std::min(length, ChatLogLine::kChars - prefixLength);
    line->kind = kind;
    line->prefixLength = prefixLength;
    line->colour = colour;
    std::copy(prefix, prefix + prefixLength, line->text);
    std::copy(text, text + length, line->text + prefixLength);
    line->length = prefixLength + length;
    if (m_lines.Count() > kMaxLines) {
        m_lines.Rewind();
        m_lines.RemoveCurrent();
    }
}

void CMVL_ChatLog::Rewind() { m_lines.Rewind(); }

int32_t CMVL_ChatLog::NextLine(char16_t* buffer, int32_t maximum, uint32_t& kind, int32_t& prefixLength,
                               uint32_t& colour)
{
    const ChatLogLine* line = m_lines.Current();
    if (!line || !buffer || maximum <= 0) return 0;
    const int32_t n = std::min(line->length, maximum);
    // The copy is not terminated, so the caller must use the returned count.
    std::copy(line->text, line->text + n, buffer);
    kind = line->kind;
    prefixLength = line->prefixLength;
    colour = line->colour;
    // The cursor moves on only after a line is copied, so a call with no buffer leaves the same
    // line to be read next.
    m_lines.Next();
    return n;
}
