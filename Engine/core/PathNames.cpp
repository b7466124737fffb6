/*
 * Splits and edits path strings in caller buffers. Every copy goes through CopyCut, which keeps at
 * most outSize - 1 bytes, terminates them, and writes nothing when outSize is 0. For example,
 * "a/b\\c.txt" gives the name "c.txt" and the extension "txt".
 */
#include "Engine/core/PathNames.h"

#include <cstring>

namespace {

void CopyCut(const char* from, char* out, size_t outSize) {
    if (outSize == 0) return;
    size_t n = std::strlen(from);
    if (n >= outSize) n = outSize - 1;
    std::memcpy(out, from, n);
    out[n] = '\0';
}

// The last '.' after the first character, or null.
const char* LastDot(const char* path) {
    const char* dot = std::strrchr(path, '.');
    return dot && dot != path ? dot : nullptr;
}

} // namespace

int32_t GetFileName(const char* path, char* out, size_t outSize) {
    const char* name = path;
    // The scan starts at the second character, so a separator there is never counted; for ""
    // nothing is scanned.
    for (const char* p = path + (path[0] ? 1 : 0); *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') name = p + 1;
    CopyCut(name, out, outSize);
    return 1;
}

void GetFileExt(const char* path, char* out, size_t outSize) {
    if (const char* dot = LastDot(path)) CopyCut(dot + 1, out, outSize);
}

void SetFileExt(char* path, size_t pathSize, const char* ext) {
    const char* dot = LastDot(path);
    if (!dot) return;
    const size_t at = static_cast<size_t>(dot - path) + 1;
    // A dot at the last byte of the buffer leaves no room to write after it.
    if (at >= pathSize) return;
    CopyCut(ext, path + at, pathSize - at);
}
