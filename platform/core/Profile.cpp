#include "platform/core/Profile.h"

#include "platform/core/Files.h"
#include "platform/core/LastError.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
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
    size_t end = 0;            // first byte of its line ending (or of the next line when it has none)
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
        if (line.end > line.begin && text[line.end - 1] == '\r') --line.end;
        const std::string_view body = Trim(text.substr(line.begin, line.end - line.begin));
        if (!body.empty() && body.front() == '[') {
            const size_t close = body.find(']');
            line.kind = LineKind::Section;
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
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

// The key's value, or false when the file, the section or the key is missing.
bool LookUp(const char* section, const char* key, const char* fileName, std::string& value) {
    std::vector<uint8_t> bytes;
    if (!fileName || !ReadWholeFile(fileName, bytes)) return false;
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const std::vector<Line> lines = SplitLines(text);
    size_t first = 0, last = 0;
    if (!FindSection(lines, section, first, last)) return false;
    for (size_t i = first + 1; i < last; ++i) {
        if (lines[i].kind == LineKind::Key && EqualNoCase(lines[i].name, key)) {
            value = std::string(Unquote(lines[i].value));
            return true;
        }
    }
    return false;
}

} // namespace

DWORD GetPrivateProfileStringA(const char* section, const char* key, const char* defaultValue, char* out,
                               DWORD size, const char* fileName) {
    if (!out || size == 0) return 0;
    out[0] = '\0';
    if (!section || !key) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::string value;
    if (!LookUp(section, key, fileName, value)) {
        value = defaultValue ? defaultValue : "";
        while (!value.empty() && value.back() == ' ') value.pop_back();
        SetLastError(ERROR_FILE_NOT_FOUND);
    } else {
        SetLastError(ERROR_SUCCESS);
    }
    const size_t copied = value.size() < size - 1 ? value.size() : size - 1;
    std::memcpy(out, value.data(), copied);
    out[copied] = '\0';
    return static_cast<DWORD>(copied);
}

UINT GetPrivateProfileIntA(const char* section, const char* key, int32_t defaultValue, const char* fileName) {
    std::string value;
    if (!section || !key || !LookUp(section, key, fileName, value)) return static_cast<UINT>(defaultValue);
    size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    UINT result = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) result = result * 10u + static_cast<UINT>(value[i] - '0');
    return negative ? 0u - result : result;
}

BOOL WritePrivateProfileStringA(const char* section, const char* key, const char* value, const char* fileName) {
    if (!section || !key || !value || !fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::vector<uint8_t> bytes;
    ReadWholeFile(fileName, bytes);                // a missing file is written from nothing
    const std::string text(bytes.begin(), bytes.end());
    const std::vector<Line> lines = SplitLines(text);
    const std::string entry = std::string(key) + "=" + value;

    std::string out;
    size_t first = 0, last = 0;
    if (FindSection(lines, section, first, last)) {
        size_t keyLine = 0;
        bool found = false;
        size_t after = first;                       // the line the new key follows
        for (size_t i = first + 1; i < last && !found; ++i) {
            if (lines[i].kind != LineKind::Key) continue;
            after = i;
            if (EqualNoCase(lines[i].name, key)) {
                keyLine = i;
                found = true;
            }
        }
        if (found) {
            const Line& line = lines[keyLine];
            out = text.substr(0, line.begin) + std::string(line.name) + "=" + value + text.substr(line.end);
        } else {
            const Line& line = lines[after];
            const bool hasEnding = line.next > line.end;
            out = text.substr(0, line.next) + (hasEnding ? "" : "\r\n") + entry + "\r\n" + text.substr(line.next);
        }
    } else {
        out = text;
        if (!out.empty() && out.back() != '\n') out += "\r\n";
        out += "[" + std::string(section) + "]\r\n" + entry + "\r\n";
    }
    return WriteFileReplacing(fileName, out.data(), out.size()) ? TRUE : FALSE;
}

} // namespace plat
