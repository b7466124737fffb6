/*
 * Masks unwanted words in UTF-16 chat lines using word lists loaded from three files. LoadFiles
 * puts system and user words in one list and exception words in another. FilterLine blanks
 * exception matches in a work copy, overwrites filter-word matches with mask characters, and
 * copies back only the positions that were not blanked. AddUserWord, RemoveUserWord and
 * SaveUserWords change and store only the user words, which share their list with system words and
 * are told apart by their kind.
 */
#include "client/world/ChatFilter.h"

#include "platform/core/ByteIO.h"
#include "platform/core/Files.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Ten mask characters; FilterLine picks one for each masked character with rand() % 10.
constexpr char kMask[] = "!@#$%^&*()";

// Only A to Z are lowered; every other character, ASCII or not, stays as it is.
char16_t LowerAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

} // namespace

int32_t CMVL_ChatFilter::CompareWord(const char16_t* text, const char16_t* word, int32_t length)
{
    // Any character above 0x7F in the text returns -1 before a single character is compared.
    for (int32_t i = 0; i < length; ++i)
        if (text[i] > 0x7F) return -1;
    for (int32_t i = 0; i < length; ++i) {
        const char16_t a = LowerAscii(text[i] & 0xFF), b = LowerAscii(word[i] & 0xFF);
        if (a != b) return 1;
        // Both sides reached a 0 together, so the words count as equal even if length goes
        // further.
        if (a == 0) break;
    }
    return 0;
}

bool CMVL_ChatFilter::Equal(const ChatFilterWord& word, const char16_t* text, int32_t length)
{
    if (word.length != length) return false;
    if (word.flags & kAsciiWord) {
        // CompareWord in one pass: a mismatch of ASCII characters is a mismatch of the exact form too, and a
        // non-ASCII character of the text, left as it is, never meets the word's ASCII one.
        for (int32_t i = 0; i < length; ++i)
            if (LowerAscii(text[i]) != LowerAscii(word.text[i])) return false;
        return true;
    }
    // A word with any non-ASCII character must match exactly, case included.
    return std::equal(word.text, word.text + length, text);
}

void CMVL_ChatFilter::SetText(ChatFilterWord& word, const char16_t* text, int32_t length, uint8_t kind)
{
    // Zeroing first leaves the text 0-padded past length; callers hold length to at most kChars.
    std::memset(word.text, 0, sizeof word.text);
    std::copy(text, text + length, word.text);
    word.length = length;
    word.kind = kind;
    word.flags = std::all_of(text, text + length, [](char16_t c) { return c <= 0x7F; }) ? kAsciiWord : 0;
}

void CMVL_ChatFilter::LoadFiles()
{
    // Both lists are emptied first, so loading again does not duplicate words.
    m_words.Clear();
    m_exceptions.Clear();
    m_systemCount = m_userCount = m_exceptionCount = 0;
    m_userWordsChanged = false;
    LoadWordFile(kSystemFile, kSystemWord);
    LoadWordFile(kUserFile, kUserWord);
    LoadWordFile(kExceptionFile, kExceptionWord);
}

void CMVL_ChatFilter::LoadWordFile(const char* name, uint8_t kind)
{
    std::vector<uint8_t> bytes;
    if (!plat::ReadWholeFile(name, bytes)) return;
    plat::ByteReader r(bytes.data(), bytes.size());
    if (r.U32() != kMagic) return;
    // The version word is read past and not checked.
    r.U32();
    const uint32_t count = r.U32();
    if (!r.Ok()) return;
    CPooledList<ChatFilterWord>& list = kind == kExceptionWord ? m_exceptions : m_words;
    char16_t text[ChatFilterWord::kChars];
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t length = r.U16();
        // A bad entry stops the load but keeps the words already added; the Remaining test makes
        // sure all of the entry's characters are present before any is read.
        if (!r.Ok() || length > ChatFilterWord::kChars || r.Remaining() < size_t{length} * 2) return;
        for (uint16_t c = 0; c < length; ++c) text[c] = r.U16();
        ChatFilterWord* word = list.PushBack();
        if (!word) return;
        SetText(*word, text, length, kind);
        ++(kind == kExceptionWord ? m_exceptionCount : kind == kUserWord ? m_userCount : m_systemCount);
    }
}

int32_t CMVL_ChatFilter::FilterLine(char16_t* text, int32_t length)
{
    if (!text || length <= 0) return 0;
    // Characters past 1024 are neither examined nor changed.
    length = std::min(length, kMaxLine);
    std::copy(text, text + length, m_work);
    for (m_exceptions.Rewind(); const ChatFilterWord* w = m_exceptions.Current(); m_exceptions.Next()) {
        const int32_t n = w->length;
        if (n <= 0 || n > length) continue;
        for (int32_t p = 0; p <= length - n;) {
            if (Equal(*w, m_work + p, n)) {
                // Zeros mark exception spans in the work copy; the filter pass will not start a
                // match on them and the final copy leaves them as typed. Example: with exception
                // "class" and system word "ass", the line "class" has positions 0 to 4 zeroed, the
                // match of "ass" at position 2 is skipped, and the line comes back untouched.
                std::fill(m_work + p, m_work + p + n, u'\0');
                p += n;
            } else {
                ++p;
            }
        }
    }
    for (m_words.Rewind(); const ChatFilterWord* w = m_words.Current(); m_words.Next()) {
        const int32_t n = w->length;
        if (n <= 0 || n > length) continue;
        for (int32_t p = 0; p <= length - n;) {
            if (m_work[p] != 0 && Equal(*w, m_work + p, n)) {
                for (int32_t i = 0; i < n; ++i) m_work[p + i] = static_cast<char16_t>(kMask[std::rand() % 10]);
                // Jumping past a match keeps one word's matches from overlapping as it is searched
                // left to right.
                p += n;
            } else {
                ++p;
            }
        }
    }
    for (int32_t i = 0; i < length; ++i)
        if (m_work[i] != 0) text[i] = m_work[i];
    return length;
}

int32_t CMVL_ChatFilter::AddUserWord(const char16_t* text, int32_t length)
{
    if (!text || length <= 0 || length > ChatFilterWord::kChars) return 0;
    // The duplicate test covers system words too, so a word that equals a system word is refused.
    for (m_words.Rewind(); const ChatFilterWord* w = m_words.Current(); m_words.Next())
        if (Equal(*w, text, length)) return 0;
    ChatFilterWord* word = m_words.PushBack();
    if (!word) return 0;
    SetText(*word, text, length, kUserWord);
    m_userWordsChanged = true;
    if (++m_userCount > kMaxUserWords) {
        // The first user word met from the front of the list is removed, which brings the count
        // back to 64.
        for (m_words.Rewind(); ChatFilterWord* w = m_words.Current(); m_words.Next())
            if (w->kind == kUserWord) {
                m_words.Remove(w);
                --m_userCount;
                break;
            }
    }
    return 1;
}

int32_t CMVL_ChatFilter::RemoveUserWord(const char16_t* text, int32_t length)
{
    if (!text || length <= 0) return 0;
    for (m_words.Rewind(); ChatFilterWord* w = m_words.Current(); m_words.Next())
        if (w->kind == kUserWord && Equal(*w, text, length)) {
            m_words.Remove(w);
            --m_userCount;
            m_userWordsChanged = true;
            return 1;
        }
    return 0;
}

int32_t CMVL_ChatFilter::ListUserWords(const char16_t** texts, int32_t* lengths, int32_t maximum)
{
    int32_t n = 0;
    for (m_words.Rewind(); const ChatFilterWord* w = m_words.Current(); m_words.Next()) {
        if (n >= maximum) break;
        if (w->kind != kUserWord) continue;
        // These are pointers to the stored texts, not copies; each text is 0-padded past its
        // length when shorter than kChars.
        texts[n] = w->text;
        lengths[n] = w->length;
        ++n;
    }
    return n;
}

void CMVL_ChatFilter::SaveUserWords()
{
    // After a removal the changed flag forces a write even when no user words remain.
    if (m_userCount < 1 && !m_userWordsChanged) return;
    plat::ByteWriter w;
    w.U32(kMagic);
    w.U32(kVersion);
    // The layout is the one LoadWordFile reads, so the file loads back as user words.
    w.U32(static_cast<uint32_t>(m_userCount));
    for (m_words.Rewind(); const ChatFilterWord* word = m_words.Current(); m_words.Next()) {
        if (word->kind != kUserWord) continue;
        w.U16(static_cast<uint16_t>(word->length));
        for (int32_t c = 0; c < word->length; ++c) w.U16(word->text[c]);
    }
    plat::WriteFileReplacing(kUserFile, w.Data());
}
