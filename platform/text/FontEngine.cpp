/*
 * Turns a LOGFONTA into a font backed by a fontconfig-sorted list of faces, each opened with
 * FreeType only when a character first needs it. Create builds a pattern from the face name,
 * weight, slant and character-set language, and sorts the matches. It then moves the first face
 * supporting a Chinese set to the front and sizes the leading face to read ascent and descent.
 * Advance and Render check the font's own caches, then, under the shared font mutex, find the
 * first face holding the character and load its glyph, with synthetic bold or oblique where the
 * face lacks them. InstalledFamilies lists families with the character sets each covers.
 */
#include "platform/text/FontEngine.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H

#if defined(__SANITIZE_ADDRESS__)
#define MVL_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MVL_LEAK_CHECKED 1
#endif
#endif
#if defined(MVL_LEAK_CHECKED)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

namespace plat::textdetail {
namespace {

// FreeType's library object and fontconfig's configuration are shared. Never destroyed, so fonts that live
// until the process ends (the stock font) can still lock it.
std::mutex& FontMutex() {
    // Allocated and never freed, so the mutex outlives static destructors that still lock it.
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

FT_Library Library() {
    // Created once, on the first call, and released at static destruction; Create checks for a
    // null library.
    static struct Holder {
        FT_Library library = nullptr;
        Holder() { FT_Init_FreeType(&library); }
        ~Holder() { FT_Done_FreeType(library); }
    } holder;
    return holder.library;
}

bool LoadFontconfig() {
#if defined(MVL_LEAK_CHECKED)
    // Fontconfig's parser of its own configuration loses a few hundred bytes once per process; that is
    // not ours to report.
    __lsan_disable();
    const bool ready = FcInit() == FcTrue;
    __lsan_enable();
    return ready;
#else
    return FcInit() == FcTrue;
#endif
}

bool FontconfigReady() {
    // FcInit runs once per process; its result is cached in a static.
    static const bool ready = LoadFontconfig();
    return ready;
}

const char* LanguageOf(BYTE charSet) {
    switch (charSet) {
    case GB2312_CHARSET: return "zh-cn";
    case CHINESEBIG5_CHARSET: return "zh-tw";
    default: return nullptr;
    }
}

// For the Chinese sets, support means fontconfig reports the language; for any other set, the face
// must hold both 'A' and U+00E9.
bool Supports(FcPattern* font, BYTE charSet) {
    if (const char* lang = LanguageOf(charSet)) {
        FcLangSet* langs = nullptr;
        return FcPatternGetLangSet(font, FC_LANG, 0, &langs) == FcResultMatch &&
               FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(lang)) == FcLangEqual;
    }
    FcCharSet* chars = nullptr;
    return FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) == FcResultMatch && FcCharSetHasChar(chars, 'A') &&
           FcCharSetHasChar(chars, 0xE9);
}

} // namespace

struct RealizedFont::Impl {
    FcFontSet* set = nullptr;
    std::vector<FT_Face> faces;          // parallel to the set; null until first needed
    // Set once a face has been attempted, so a file that fails to open is not retried for every
    // character.
    std::vector<bool> tried;
    LONG height = 0;
    bool antialiased = true;
    bool embolden = false;
    bool italic = false;
    std::map<uint32_t, std::pair<int, FT_UInt>> glyphs;   // character -> face index, glyph index

    ~Impl() {
        for (FT_Face f : faces)
            if (f) FT_Done_Face(f);
        if (set) FcFontSetDestroy(set);
    }

    FT_Face Face(int i) {
        if (tried[static_cast<size_t>(i)]) return faces[static_cast<size_t>(i)];
        tried[static_cast<size_t>(i)] = true;
        FcPattern* p = set->fonts[i];
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
        FcPatternGetInteger(p, FC_INDEX, 0, &index);
        FT_Face face = nullptr;
        if (FT_New_Face(Library(), reinterpret_cast<const char*>(file), index, &face) != 0) return nullptr;
        FT_Size_RequestRec request{};
        // A positive height is the cell height and a negative one the nominal em size, in pixels
        // passed to FreeType as 26.6 units: -12 requests a 12-pixel em, that is 768.
        request.type = height > 0 ? FT_SIZE_REQUEST_TYPE_CELL : FT_SIZE_REQUEST_TYPE_NOMINAL;
        request.height = static_cast<FT_Long>(height > 0 ? height : -height) * 64;
        if (FT_Request_Size(face, &request) != 0) {
            FT_Done_Face(face);
            return nullptr;
        }
        faces[static_cast<size_t>(i)] = face;
        return face;
    }

    std::pair<int, FT_UInt> Find(uint32_t codePoint) {
        auto it = glyphs.find(codePoint);
        if (it != glyphs.end()) return it->second;
        // A character no face covers maps to glyph 0 of face 0, and that result is cached too, so
        // the search runs once per character.
        std::pair<int, FT_UInt> found{0, 0};
        for (int i = 0; i < set->nfont; ++i) {
            FcCharSet* chars = nullptr;
            // The charset check skips faces that cannot hold the character before any of them is
            // opened.
            if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &chars) != FcResultMatch ||
                !FcCharSetHasChar(chars, codePoint))
                continue;
            FT_Face face = Face(i);
            // A face that fails to open counts as lacking the glyph, and the search moves on.
            const FT_UInt glyph = face ? FT_Get_Char_Index(face, codePoint) : 0;
            if (glyph) {
                found = {i, glyph};
                break;
            }
        }
        glyphs.emplace(codePoint, found);
        return found;
    }

    FT_GlyphSlot Load(uint32_t codePoint) {
        const auto [faceIndex, glyph] = Find(codePoint);
        FT_Face face = Face(faceIndex);
        if (!face) return nullptr;
        // Non-antialiased fonts load with the monochrome hinting target.
        if (FT_Load_Glyph(face, glyph, antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO) != 0) return nullptr;
        // Synthesis changes the glyph slot before Advance or Render reads it.
        if (embolden) FT_GlyphSlot_Embolden(face->glyph);
        if (italic) FT_GlyphSlot_Oblique(face->glyph);
        return face->glyph;
    }
};

RealizedFont::RealizedFont(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}

RealizedFont::~RealizedFont() {
    // The faces and font set are released under the font mutex, since the FreeType library is
    // shared.
    std::lock_guard<std::mutex> lock(FontMutex());
    m_impl.reset();
}

std::unique_ptr<RealizedFont> RealizedFont::Create(const LOGFONTA& logFont) {
    std::lock_guard<std::mutex> lock(FontMutex());
    if (!FontconfigReady() || !Library()) return nullptr;
    // strnlen stops at LF_FACESIZE, so the name need not be zero-terminated.
    const std::string face(logFont.lfFaceName, strnlen(logFont.lfFaceName, LF_FACESIZE));
    // A zero or negative weight means FW_NORMAL.
    const LONG weight = logFont.lfWeight > 0 ? logFont.lfWeight : FW_NORMAL;

    FcPattern* pattern = FcPatternCreate();
    // An empty face name asks for sans-serif.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face.empty() ? "sans-serif" : face.c_str()));
    if (const char* lang = LanguageOf(logFont.lfCharSet))
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(static_cast<int>(weight)));
    FcPatternAddInteger(pattern, FC_SLANT, logFont.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Config and default substitutions fill in the pattern before FcFontSort; the trimmed sort
    // keeps only faces that add coverage.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcFontSet* set = FcFontSort(nullptr, pattern, FcTrue, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!set || set->nfont == 0) {
        if (set) FcFontSetDestroy(set);
        return nullptr;
    }
    // For a Chinese character set the first face that supports the language leads, so its metrics and
    // face name are the font's, as the system's default face for that set would be.
    if (LanguageOf(logFont.lfCharSet)) {
        for (int i = 0; i < set->nfont; ++i) {
            if (Supports(set->fonts[i], logFont.lfCharSet)) {
                // Moves face i to the front and shifts the faces before it down one, keeping their
                // order: with i = 2, [a, b, c] becomes [c, a, b].
                std::rotate(set->fonts, set->fonts + i, set->fonts + i + 1);
                break;
            }
        }
    }

    auto impl = std::make_unique<Impl>();
    impl->set = set;
    impl->faces.assign(static_cast<size_t>(set->nfont), nullptr);
    impl->tried.assign(static_cast<size_t>(set->nfont), false);
    // A zero height becomes 16, a 16-pixel cell.
    impl->height = logFont.lfHeight != 0 ? logFont.lfHeight : 16;
    impl->antialiased = logFont.lfQuality != NONANTIALIASED_QUALITY;
    int faceWeight = FC_WEIGHT_REGULAR, faceSlant = FC_SLANT_ROMAN;
    FcPatternGetInteger(set->fonts[0], FC_WEIGHT, 0, &faceWeight);
    FcPatternGetInteger(set->fonts[0], FC_SLANT, 0, &faceSlant);
    // Bold is synthesised only when 600 or more is asked for and the leading face is lighter than
    // demibold; italic only when the leading face is upright.
    impl->embolden = weight >= 600 && faceWeight < FC_WEIGHT_DEMIBOLD;
    impl->italic = logFont.lfItalic && faceSlant == FC_SLANT_ROMAN;

    FT_Face primary = impl->Face(0);
    // Without a usable leading face there are no metrics, so Create fails and impl frees the set
    // while the lock is still held.
    if (!primary) return nullptr;
    std::unique_ptr<RealizedFont> font(new RealizedFont(std::move(impl)));
    // The 26.6 values are rounded up to whole pixels: an ascender of 800 (12.5 px) gives 13.
    font->m_ascent = static_cast<int>((primary->size->metrics.ascender + 63) >> 6);
    // FreeType's descender is negative, so it is negated before rounding up.
    font->m_descent = static_cast<int>((-primary->size->metrics.descender + 63) >> 6);
    FcChar8* family = nullptr;
    if (FcPatternGetString(set->fonts[0], FC_FAMILY, 0, &family) == FcResultMatch)
        font->m_family = reinterpret_cast<const char*>(family);
    return font;
}

int RealizedFont::Advance(uint32_t codePoint) {
    // A cached advance returns without loading the glyph; a character with no loadable glyph
    // caches 0.
    auto it = m_advances.find(codePoint);
    if (it != m_advances.end()) return it->second;
    std::lock_guard<std::mutex> lock(FontMutex());
    FT_GlyphSlot slot = m_impl->Load(codePoint);
    // Rounded to the nearest pixel: 600 (9.375 px) gives 9.
    const int advance = slot ? static_cast<int>((slot->advance.x + 32) >> 6) : 0;
    m_advances.emplace(codePoint, advance);
    return advance;
}

const GlyphImage* RealizedFont::Render(uint32_t codePoint) {
    auto it = m_glyphs.find(codePoint);
    if (it != m_glyphs.end()) return &it->second;
    // Enough for every character a screen shows at once; a text that cycles through more starts over.
    constexpr size_t kKeptGlyphs = 4096;
    // Once 4096 images are kept, the whole cache is emptied before the new glyph is added.
    if (m_glyphs.size() >= kKeptGlyphs) m_glyphs.clear();

    std::lock_guard<std::mutex> lock(FontMutex());
    FT_GlyphSlot slot = m_impl->Load(codePoint);
    if (!slot) return nullptr;
    if (FT_Render_Glyph(slot, m_impl->antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) return nullptr;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Only 8-bit gray and 1-bit mono bitmaps are converted; any other pixel mode yields null.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && bitmap.pixel_mode != FT_PIXEL_MODE_MONO) return nullptr;
    GlyphImage image;
    image.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    image.left = slot->bitmap_left;
    image.top = slot->bitmap_top;
    image.width = static_cast<int>(bitmap.width);
    image.rows = static_cast<int>(bitmap.rows);
    image.coverage.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.rows));
    for (int r = 0; r < image.rows; ++r) {
        // The pitch is the byte count per row, so rows are located by it and not by the width.
        const uint8_t* row = bitmap.buffer + static_cast<long>(r) * bitmap.pitch;
        for (int c = 0; c < image.width; ++c)
            image.coverage[static_cast<size_t>(r) * static_cast<size_t>(image.width) + static_cast<size_t>(c)] =
                bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (((row[c / 8] >> (7 - c % 8)) & 1) ? 255 : 0) : row[c];
    }
    // The pointer refers into the map's node, which unordered_map keeps in place across later
    // insertions.
    return &m_glyphs.emplace(codePoint, std::move(image)).first->second;
}

uint32_t NextCodePoint(const char16_t* text, size_t count, size_t& i) {
    const uint32_t unit = text[i++];
    // A high surrogate pairs only with a following low one inside count: D801 DC37 gives 0x10437.
    if (unit >= 0xD800 && unit <= 0xDBFF && i < count && text[i] >= 0xDC00 && text[i] <= 0xDFFF)
        return 0x10000 + ((unit - 0xD800) << 10) + (text[i++] - 0xDC00u);
    return unit;
}

std::vector<FamilyInfo> InstalledFamilies() {
    std::lock_guard<std::mutex> lock(FontMutex());
    // The std::map keeps families sorted by name, and the result comes out in that order.
    std::map<std::string, std::vector<BYTE>> families;
    if (!FontconfigReady()) return {};
    FcPattern* pattern = FcPatternCreate();
    // Only family, language and charset are fetched, the properties Supports reads.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_LANG, FC_CHARSET, nullptr);
    FcFontSet* list = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!list) return {};
    for (int i = 0; i < list->nfont; ++i) {
        FcChar8* family = nullptr;
        if (FcPatternGetString(list->fonts[i], FC_FAMILY, 0, &family) != FcResultMatch) continue;
        // A family can appear several times in the list; its character sets are merged without
        // duplicates.
        auto& sets = families[reinterpret_cast<const char*>(family)];
        for (BYTE cs : {ANSI_CHARSET, GB2312_CHARSET, CHINESEBIG5_CHARSET})
            if (Supports(list->fonts[i], cs) && std::find(sets.begin(), sets.end(), cs) == sets.end()) sets.push_back(cs);
    }
    FcFontSetDestroy(list);
    std::vector<FamilyInfo> out;
    for (auto& [family, sets] : families) {
        // The sets are sorted by numeric value, not by the order in which they were found.
        std::sort(sets.begin(), sets.end());
        out.push_back({family, sets});
    }
    return out;
}

} // namespace plat::textdetail
