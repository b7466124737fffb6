#pragma once
#include "platform/text/Gdi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// A logical font realized over installed faces: the face fontconfig matches best, then the faces that
// cover what it lacks, each opened with FreeType when a character first needs it.
namespace plat::textdetail {

struct GlyphImage {
    int advance = 0;               // pixels the pen moves
    int left = 0;                  // from the pen to the image's left column
    int top = 0;                   // from the baseline up to the image's top row
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage; // one byte per pixel, rows from the top: 0 none, 255 full
};

class RealizedFont {
public:
    static std::unique_ptr<RealizedFont> Create(const LOGFONTA& logFont);
    ~RealizedFont();
    RealizedFont(const RealizedFont&) = delete;
    RealizedFont& operator=(const RealizedFont&) = delete;

    int Ascent() const { return m_ascent; }
    int Descent() const { return m_descent; }
    int CellHeight() const { return m_ascent + m_descent; }
    const std::string& Family() const { return m_family; }

    int Advance(uint32_t codePoint);
    // The rendered glyph, or null when it cannot be rendered. Rendered glyphs are kept, so redrawing the
    // same text costs only the copying; the pointer stays valid until the next call on this font.
    const GlyphImage* Render(uint32_t codePoint);

private:
    struct Impl;
    explicit RealizedFont(std::unique_ptr<Impl> impl);

    std::unique_ptr<Impl> m_impl;
    int m_ascent = 0;
    int m_descent = 0;
    std::string m_family;
    std::unordered_map<uint32_t, int> m_advances;
    std::unordered_map<uint32_t, GlyphImage> m_glyphs;
};

// The next character of UTF-16 text at index i: a surrogate pair counts as one; an unpaired surrogate is
// taken as it is (no face draws it).
uint32_t NextCodePoint(const char16_t* text, size_t count, size_t& i);

// Installed families with the character sets each supports, sorted by family name.
struct FamilyInfo {
    std::string family;
    std::vector<BYTE> charSets;
};
std::vector<FamilyInfo> InstalledFamilies();

} // namespace plat::textdetail
