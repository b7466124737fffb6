/*
 * Parses the font list and the texture lists from raw bytes through TextScanner, a cursor that
 * checks for the end of the buffer before every read. For each entry, ParseFontList reads two
 * numbers, then one separator byte and exactly the counted face bytes. ParseTextureList reads a
 * count and then that many words. ReadFontList reads a whole file and falls back to one default
 * entry when it cannot.
 */
#include "gui/GUIListFiles.h"

#include "Engine/core/LogWriter.h"
#include "platform/core/Files.h"

#include <optional>

namespace {

// Reads numbers and words from a text the way the stream functions of the C library do, never past its end.
class TextScanner {
public:
    TextScanner(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool AtEnd() const { return m_pos >= m_size; }

    void SkipSpace() {
        while (!AtEnd() && IsSpace(m_data[m_pos])) ++m_pos;
    }

    // An optionally signed decimal number after white space; none when there are no digits or more than
    // fit in 32 bits.
    std::optional<int64_t> Number() {
        SkipSpace();
        bool negative = false;
        // A sign with no digits after it is still consumed, and Number then returns none.
        if (!AtEnd() && (m_data[m_pos] == '-' || m_data[m_pos] == '+')) negative = m_data[m_pos++] == '-';
        int64_t value = 0;
        size_t digits = 0;
        while (!AtEnd() && m_data[m_pos] >= '0' && m_data[m_pos] <= '9') {
            value = value * 10 + (m_data[m_pos++] - '0');
            // Values up to 4294967295 are accepted, so a negative result can reach -4294967295;
            // callers range-check what they need.
            if (value > 0xFFFFFFFFll) return std::nullopt;
            ++digits;
        }
        if (digits == 0) return std::nullopt;
        return negative ? -value : value;
    }

    // The next word after white space, cut at limit characters (the rest of it is passed over).
    std::optional<std::string> Word(size_t limit) {
        SkipSpace();
        if (AtEnd()) return std::nullopt;
        std::string word;
        for (; !AtEnd() && !IsSpace(m_data[m_pos]); ++m_pos)
            if (word.size() < limit) word.push_back(static_cast<char>(m_data[m_pos]));
        return word;
    }

    // Exactly n bytes, keeping the first limit; none when fewer remain.
    std::optional<std::string> Bytes(size_t n, size_t limit) {
        // Comparing n with what remains keeps m_pos + n from overflowing.
        if (n > m_size - m_pos) return std::nullopt;
        std::string out(reinterpret_cast<const char*>(m_data + m_pos), n < limit ? n : limit);
        m_pos += n;
        return out;
    }

    bool SkipOne() {
        if (AtEnd()) return false;
        ++m_pos;
        return true;
    }

    void SkipLineEnd() {
        if (!AtEnd() && m_data[m_pos] == '\r') ++m_pos;
        if (!AtEnd() && m_data[m_pos] == '\n') ++m_pos;
    }

private:
    // This is the C locale's white space: space, plus bytes 9 to 13 (tab, newline, vertical tab,
    // form feed and carriage return).
    static bool IsSpace(uint8_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

} // namespace

std::vector<GUIFontEntry> ParseFontList(const uint8_t* data, size_t size) {
    std::vector<GUIFontEntry> list;
    TextScanner in(data, size);
    for (in.SkipSpace(); !in.AtEnd(); in.SkipSpace()) {
        const auto charSet = in.Number();
        const auto length = in.Number();
        // The face length must fit in int32_t faceLength, so anything negative or above INT32_MAX
        // ends the list.
        if (!charSet || !length || *length < 0 || *length > INT32_MAX) break;
        GUIFontEntry entry;
        entry.charSet = static_cast<uint32_t>(*charSet);
        entry.faceLength = static_cast<int32_t>(*length);
        if (entry.faceLength != 0) {
            // Exactly one byte after the length is skipped, whatever it is. Example: "0 5 Arial"
            // skips the space and then takes the five bytes "Arial", so any further white space
            // belongs to the face.
            if (!in.SkipOne()) break;
            auto face = in.Bytes(static_cast<size_t>(entry.faceLength), kMaxFaceName);
            if (!face) break;
            entry.face = std::move(*face);
        }
        // Only one line end is taken here; any blank space after it is skipped by the loop's
        // SkipSpace.
        in.SkipLineEnd();
        list.push_back(std::move(entry));
    }
    return list;
}

std::vector<GUIFontEntry> ReadFontList(const char* path, const std::string& defaultFace) {
    std::vector<uint8_t> bytes;
    // faceLength is defaultFace's byte count, as a file entry would state it.
    if (!plat::ReadWholeFile(path, bytes)) return {GUIFontEntry{0, static_cast<int32_t>(defaultFace.size()), defaultFace}};
    return ParseFontList(bytes.data(), bytes.size());
}

std::vector<std::string> ParseTextureList(const uint8_t* data, size_t size, size_t limit, CZPH_LogWriter* log) {
    std::vector<std::string> names;
    TextScanner in(data, size);
    const auto count = in.Number();
    // A missing, zero or negative count yields no names and no log line.
    if (!count || *count <= 0) return names;
    for (int64_t i = 0; i < *count; ++i) {
        // Names past limit are still read so the scan walks through the whole count; only the
        // first limit are kept.
        auto name = in.Word(kMaxTextureListName);
        if (!name) break;
        if (names.size() < limit) names.push_back(std::move(*name));
    }
    // The log line compares the stated count, not the names found, so it appears even when the
    // text ends early.
    if (static_cast<uint64_t>(*count) > limit && log)
        log->WriteLine("GUIRunTime: texture list names %lld textures, the first %zu kept", static_cast<long long>(*count), limit);
    return names;
}
