/*
 * Reads the process's memory map line by line through a fixed buffer, without allocating, and
 * translates between an address and a position inside a file mapping. FindMapping turns an address
 * into the mapped file's path, the offset from that mapping's start, and the mapping's ordinal
 * among the same file's mappings. FindMappingStart goes the other way and gives the start of a
 * file's n-th mapping, so a position recorded in one process can be found in another.
 */
#include "platform/crash/ProcessMaps.h"

#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace plat {

namespace {

// The lines of the maps file, one at a time, through a fixed buffer; a line longer than it is cut.
class MapsReader {
public:
    MapsReader() : m_fd(open("/proc/self/maps", O_RDONLY | O_CLOEXEC)) {}
    ~MapsReader() {
        if (m_fd >= 0) close(m_fd);
    }
    MapsReader(const MapsReader&) = delete;
    MapsReader& operator=(const MapsReader&) = delete;

    bool Next(char* line, size_t size) {
        size_t length = 0;
        bool any = false;
        for (;;) {
            // Returns false only when no byte at all could be read, so a last line without a
            // newline is still returned. Bytes past the caller's buffer are consumed but dropped.
            if (m_pos == m_end && !Fill()) break;
            any = true;
            const char c = m_chunk[m_pos++];
            if (c == '\n') break;
            if (length + 1 < size) line[length++] = c;
        }
        line[length] = '\0';
        return any;
    }

private:
    bool Fill() {
        if (m_fd < 0) return false;
        const ssize_t got = read(m_fd, m_chunk, sizeof m_chunk);
        if (got <= 0) return false;
        m_pos = 0;
        m_end = static_cast<size_t>(got);
        return true;
    }

    int m_fd;
    char m_chunk[4096];
    size_t m_pos = 0;
    size_t m_end = 0;
};

struct MapsLine {
    uintptr_t start = 0;
    uintptr_t end = 0;
    const char* path = "";
};

const char* ReadHex(const char* p, uintptr_t& value) {
    value = 0;
    for (;; ++p) {
        const char c = *p;
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else return p;
        value = value * 16 + static_cast<uintptr_t>(digit);
    }
}

// "start-end perms offset device inode   path"
MapsLine Parse(const char* line) {
    MapsLine parsed;
    const char* p = ReadHex(line, parsed.start);
    // Skips the four fields between the range and the path; an anonymous mapping leaves the path
    // empty.
    if (*p == '-') p = ReadHex(p + 1, parsed.end);
    for (int field = 0; field < 4 && *p; ++field) {
        while (*p == ' ') ++p;
        while (*p && *p != ' ') ++p;
    }
    while (*p == ' ') ++p;
    parsed.path = p;
    return parsed;
}

} // namespace

bool FindMapping(uintptr_t address, MappingInfo& out) {
    out = MappingInfo{};
    // Leaves room for the leading fields ahead of a path as long as out.path; a longer line is
    // cut.
    char line[sizeof out.path + 128];
    size_t index = 0;
    bool found = false;
    {
        MapsReader maps;
        for (size_t i = 0; !found && maps.Next(line, sizeof line); ++i) {
            const MapsLine parsed = Parse(line);
            // Mappings without a path are skipped even when they hold the address.
            if (address < parsed.start || address >= parsed.end || !*parsed.path) continue;
            std::strncpy(out.path, parsed.path, sizeof out.path - 1);
            out.offset = address - parsed.start;
            index = i;
            found = true;
        }
    }
    if (!found) return false;
    // A second read from the start counts the lines, up to and including the found one, that have
    // the same path. With three mappings of one file and the address in the last, number is 3.
    MapsReader maps;
    for (size_t i = 0; i <= index && maps.Next(line, sizeof line); ++i)
        if (std::strcmp(Parse(line).path, out.path) == 0) ++out.number;
    return true;
}

bool FindMappingStart(const char* path, uint32_t number, uintptr_t& start) {
    char line[sizeof MappingInfo::path + 128];
    uint32_t seen = 0;
    MapsReader maps;
    // Number 0 matches nothing and returns false at once. Otherwise the number-th line with
    // exactly this path gives the start.
    while (number > 0 && maps.Next(line, sizeof line)) {
        const MapsLine parsed = Parse(line);
        if (std::strcmp(parsed.path, path) != 0 || ++seen != number) continue;
        start = parsed.start;
        return true;
    }
    return false;
}

} // namespace plat
