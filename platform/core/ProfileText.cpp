/*
 * Parses and edits INI text held in memory. SplitLines cuts the text into lines with byte offsets
 * and classifies each line as a header, a key or other. FindValue and SetValue scan that list for
 * the first section of a name and work on byte ranges, so SetValue copies every untouched byte
 * through. Document builds lookup tables once from the same lines for repeated queries. Names are
 * compared with ASCII-only case folding.
 */
#include "platform/core/ProfileText.h"

#include <vector>

namespace plat::profile {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

enum class LineKind { Other, Section, Key };

struct Line {
    size_t begin = 0;          // first byte of the line
    size_t end = 0;            // first byte of its line ending: carriage returns and the line feed
    size_t next = 0;           // first byte of the next line
    LineKind kind = LineKind::Other;
    std::string_view name;     // section or key name
    std::string_view value;    // a key's value, trimmed
};

std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        Line line;
        line.begin = pos;
        const size_t lf = text.find('\n', pos);
        line.next = lf == std::string_view::npos ? text.size() : lf + 1;
        line.end = lf == std::string_view::npos ? text.size() : lf;
        while (line.end > line.begin && text[line.end - 1] == '\r') --line.end;
        const std::string_view body = Trim(text.substr(line.begin, line.end - line.begin));
        if (!body.empty() && body.front() == '[') {
            const size_t close = body.find(']');
            line.kind = LineKind::Section;
            // A header without ']' takes the rest of the line as its name; "[ Main ]" gives Main.
            line.name = Trim(body.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        } else if (!body.empty() && body.front() != ';') {
            const size_t eq = body.find('=');
            if (eq != std::string_view::npos && !Trim(body.substr(0, eq)).empty()) {
                line.kind = LineKind::Key;
                line.name = Trim(body.substr(0, eq));
                line.value = Trim(body.substr(eq + 1));
            }
        }
        lines.push_back(line);
        pos = line.next;
    }
    return lines;
}

// Index range [first, last) of the lines of the first section of that name; first is the header.
bool FindSection(const std::vector<Line>& lines, std::string_view section, size_t& first, size_t& last) {
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].kind != LineKind::Section || !EqualNoCase(lines[i].name, section)) continue;
        first = i;
        last = i + 1;
        while (last < lines.size() && lines[last].kind != LineKind::Section) ++last;
        return true;
    }
    return false;
}

std::string_view Unquote(std::string_view v) {
    // Only one matching pair is stripped: 'x' gives x, while a mismatched pair or a single quote
    // character stays as it is.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

std::string LowerCopy(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Lower(c);
    return out;
}

} // namespace

std::optional<std::string> FindValue(std::string_view text, std::string_view section, std::string_view key) {
    const std::vector<Line> lines = SplitLines(text);
    size_t first = 0, last = 0;
    if (!FindSection(lines, section, first, last)) return std::nullopt;
    for (size_t i = first + 1; i < last; ++i) {
        if (lines[i].kind == LineKind::Key && EqualNoCase(lines[i].name, key)) return std::string(Unquote(lines[i].value));
    }
    return std::nullopt;
}

std::string SetValue(std::string_view text, std::string_view section, std::string_view key, std::string_view value) {
    const std::vector<Line> lines = SplitLines(text);
    size_t first = 0, last = 0;
    if (!FindSection(lines, section, first, last)) {
        std::string out(text);
        if (!out.empty() && out.back() != '\n') out += "\r\n";
        out.append("[").append(section).append("]\r\n").append(key).append("=").append(value).append("\r\n");
        return out;
    }
    size_t after = first;                           // the line a new key follows: the section's last key
    for (size_t i = first + 1; i < last; ++i) {
        if (lines[i].kind != LineKind::Key) continue;
        if (EqualNoCase(lines[i].name, key)) {
            // The line from its first byte to its line ending is rewritten, so indentation and
            // spacing around '=' are dropped while the original line ending is kept: "  Vol =
            // 3\r\n" becomes "Vol=5\r\n".
            std::string out(text.substr(0, lines[i].begin));
            out.append(lines[i].name).append("=").append(value).append(text.substr(lines[i].end));
            return out;
        }
        after = i;
    }
    // With no key in the section, after is still the header, so the new key becomes the section's
    // first line. Lines after the last key, such as comments before the next header, stay after
    // the new key.
    const Line& line = lines[after];
    std::string out(text.substr(0, line.next));
    if (line.next == 0 || text[line.next - 1] != '\n') out += "\r\n";   // the last line, without a line feed
    out.append(key).append("=").append(value).append("\r\n").append(text.substr(line.next));
    return out;
}

Document::Document(std::string_view text) {
    Section* current = nullptr;                                 // null before the first section and in repeats
    for (const Line& line : SplitLines(text)) {
        if (line.kind == LineKind::Section) {
            // A repeated section name sets current to null, so its keys are ignored and the first
            // section's values stand, as in FindValue.
            const auto [at, added] = m_sections.try_emplace(LowerCopy(line.name));
            current = added ? &at->second : nullptr;
        } else if (line.kind == LineKind::Key && current) {
            // The first key of a name wins; keys records its spelling from the file, in order of
            // first appearance.
            if (current->values.try_emplace(LowerCopy(line.name), Unquote(line.value)).second)
                current->keys.emplace_back(line.name);
        }
    }
}

const Document::Section* Document::SectionOf(std::string_view name) const {
    const auto at = m_sections.find(LowerCopy(name));
    return at == m_sections.end() ? nullptr : &at->second;
}

std::optional<std::string> Document::Find(std::string_view section, std::string_view key) const {
    const Section* s = SectionOf(section);
    if (!s) return std::nullopt;
    const auto at = s->values.find(LowerCopy(key));
    if (at == s->values.end()) return std::nullopt;
    return at->second;
}

const std::vector<std::string>& Document::Keys(std::string_view section) const {
    // A missing section yields this shared empty list, so the returned reference stays valid.
    static const std::vector<std::string> kNone;
    const Section* s = SectionOf(section);
    return s ? s->keys : kNone;
}

uint32_t ParseInt(std::string_view value) {
    size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    uint32_t result = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        result = result * 10u + static_cast<uint32_t>(value[i] - '0');
    // Digits accumulate modulo 2^32, so "4294967301" gives 5, and a minus sign negates in unsigned
    // arithmetic.
    return negative ? 0u - result : result;
}

} // namespace plat::profile
