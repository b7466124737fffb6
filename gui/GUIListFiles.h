#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CZPH_LogWriter;

// The two small text lists a UI project reads: the font list ("FontList.dat") and the texture lists.

struct GUIFontEntry {
    uint32_t charSet = 0;
    int32_t faceLength = 0;   // 0: the entry names no face
    std::string face;         // at most kMaxFaceName characters

    bool operator==(const GUIFontEntry&) const = default;
};

constexpr size_t kMaxFaceName = 259;
constexpr size_t kMaxTextureListName = 259;

// Lines of "<character set> <face length> <face>": the face is the given number of bytes after one separator.
// A negative length or an entry that cannot be read whole ends the list.
std::vector<GUIFontEntry> ParseFontList(const uint8_t* data, size_t size);

// The list in the file, or, when it cannot be read, one entry of character set 0 naming defaultFace.
std::vector<GUIFontEntry> ReadFontList(const char* path, const std::string& defaultFace);

// A count, then that many names separated by white space. Names past limit are skipped with a log line; a
// negative count gives no names; the list ends early at the end of the text; names are cut at
// kMaxTextureListName characters.
std::vector<std::string> ParseTextureList(const uint8_t* data, size_t size, size_t limit, CZPH_LogWriter* log);
