// What the GUI pays per character: measuring one unit (done once per appended character) and drawing one
// unit opaque into the shared 512 by 512 bitmap (done per visible glyph on each redraw); and formatting a
// tagged chat template. Beside each, the plain way: FreeType called directly on the face fontconfig
// matches, each glyph rendered once and kept, and blended by a hand-written loop; the chat line put
// together by appending its pieces.
#include "bench/Beside.h"
#include "client/frontend/TextTable.h"
#include "platform/text/Gdi.h"

#include <benchmark/benchmark.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The platform layer's drawing target: a memory device context holding a 512 by 512, 32-bit bitmap
// section and a 14-high antialiased font, set to white text on black so that it matches what
// PlainFont::Draw is given.
struct Canvas {
    Canvas(plat::BYTE charSet, const char* face) {
        dc = plat::CreateCompatibleDC(nullptr);
        plat::BITMAPINFO info;
        info.bmiHeader.biWidth = 512;
        // A negative height makes the rows run from the top, so bits[y * 512 + x] is row y counted
        // down from the top, the same layout as the plain side's pixel vector.
        info.bmiHeader.biHeight = -512;
        info.bmiHeader.biBitCount = 32;
        void* pixels = nullptr;
        // The section's pixel memory comes back through pixels; keeping it in bits lets
        // DrawOneUnitAtATime read what ExtTextOutW wrote.
        dib = plat::CreateDIBSection(dc, &info, plat::DIB_RGB_COLORS, &pixels, nullptr, 0);
        bits = static_cast<const uint32_t*>(pixels);
        font = plat::CreateFontA(14, 0, 0, 0, plat::FW_NORMAL, 0, 0, 0, charSet, 0, 0, plat::ANTIALIASED_QUALITY,
                                 plat::VARIABLE_PITCH, face);
        plat::SelectObject(dc, dib);
        plat::SelectObject(dc, font);
        plat::SetTextColor(dc, plat::RGB(255, 255, 255));
        plat::SetBkColor(dc, plat::RGB(0, 0, 0));
    }
    ~Canvas() {
        plat::DeleteDC(dc);
        plat::DeleteObject(dib);
        plat::DeleteObject(font);
    }
    plat::HDC dc;
    plat::HBITMAP dib;
    plat::HFONT font;
    const uint32_t* bits = nullptr;     // the bitmap's 0x00RRGGBB pixels, rows from the top
};

const std::u16string kLatin = u"The quick brown fox jumps over the lazy dog.";
const std::u16string kChinese = u"欢迎来到游戏世界，祝你玩得愉快。";

// The same font through FreeType and fontconfig directly: the best match for the family (and language),
// sized by its cell height as the layer sizes it.
class PlainFont {
public:
    // Asks fontconfig for the best file and face index for the family (plus language when given),
    // opens it with FreeType and sizes it by cell height, which is given in 26.6 fixed point (14 *
    // 64 is 14 pixels).
    PlainFont(const char* family, const char* lang) {
        FT_Init_FreeType(&m_library);
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
        if (lang) FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
        FcPatternAddInteger(pattern, FC_WEIGHT, FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcChar8* file = nullptr;
        int index = 0;
        // Without a matched file there is nothing to measure or draw, so the run stops here.
        if (!match || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch) std::abort();
        // The face index picks one face from a collection file; it stays 0 when the match has
        // none.
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        if (FT_New_Face(m_library, reinterpret_cast<const char*>(file), index, &m_face) != 0) std::abort();
        FcPatternDestroy(match);
        FcPatternDestroy(pattern);
        FT_Size_RequestRec request{};
        request.type = FT_SIZE_REQUEST_TYPE_CELL;
        request.height = 14 * 64;
        FT_Request_Size(m_face, &request);
        // Metrics are in 26.6 units, rounded up to whole pixels: an ascender of 717 gives (717 +
        // 63) >> 6 = 12.
        m_ascent = static_cast<int>((m_face->size->metrics.ascender + 63) >> 6);
        // FreeType's descender is negative, so it is negated before rounding; the cell is the
        // ascent plus the descent.
        m_cell = m_ascent + static_cast<int>((-m_face->size->metrics.descender + 63) >> 6);
    }
    ~PlainFont() {
        FT_Done_Face(m_face);
        FT_Done_FreeType(m_library);
    }

    struct Glyph {
        int advance, left, top, width, rows;
        std::vector<uint8_t> coverage;
    };
    // The first call for a code point loads and renders it, and later calls return the cached
    // copy. The returned reference stays valid because an unordered_map never moves its elements.
    const Glyph& Render(uint32_t codePoint) {
        auto it = m_glyphs.find(codePoint);
        if (it != m_glyphs.end()) return it->second;
        FT_Load_Char(m_face, codePoint, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL);
        const FT_GlyphSlot g = m_face->glyph;
        // The advance is rounded to the nearest pixel: 450 in 26.6 becomes (450 + 32) >> 6 = 7.
        Glyph glyph{static_cast<int>((g->advance.x + 32) >> 6), g->bitmap_left, g->bitmap_top, static_cast<int>(g->bitmap.width),
                    static_cast<int>(g->bitmap.rows), {}};
        // Rows are copied one at a time because a bitmap row's pitch can exceed its width;
        // coverage ends up packed as rows * width bytes.
        for (int r = 0; r < glyph.rows; ++r)
            glyph.coverage.insert(glyph.coverage.end(), g->bitmap.buffer + r * g->bitmap.pitch, g->bitmap.buffer + r * g->bitmap.pitch + glyph.width);
        return m_glyphs.emplace(codePoint, std::move(glyph)).first->second;
    }

    // One glyph opaque into a 512 by 512 bitmap of 0x00RRGGBB pixels: its cell in the background colour,
    // then the coverage blended towards the text colour.
    void Draw(std::vector<uint32_t>& pixels, int x, uint32_t text, uint32_t back, uint32_t codePoint) {
        // The background is filled first, across the glyph's advance and the font's cell height,
        // then the coverage is blended over it.
        const Glyph& g = Render(codePoint);
        // Clamping both ends to 0..512 makes the fill empty when the glyph lies wholly outside the
        // bitmap, for example when x is 520.
        for (int y = 0; y < m_cell && y < 512; ++y)
            std::fill_n(pixels.begin() + y * 512 + std::clamp(x, 0, 512), std::clamp(x + g.advance, 0, 512) - std::clamp(x, 0, 512), back);
        for (int r = 0; r < g.rows; ++r) {
            // bitmap_top is measured up from the baseline, and the baseline sits at m_ascent for
            // text drawn at y = 0, so row r lands at m_ascent - top + r.
            const int y = m_ascent - g.top + r;
            if (y < 0 || y >= 512) continue;
            for (int c = 0; c < g.width; ++c) {
                const int px = x + g.left + c;
                const unsigned cover = g.coverage[static_cast<size_t>(r * g.width + c)];
                // Zero coverage leaves the background already written in place.
                if (px < 0 || px >= 512 || cover == 0) continue;
                uint32_t& dst = pixels[static_cast<size_t>(y * 512 + px)];
                uint32_t out = 0;
                // Each of the three low bytes is blended on its own with rounding, and the top
                // byte stays zero. Text 255 over 0 at cover 128 gives (32640 + 127) / 255 = 128.
                for (int shift = 0; shift <= 16; shift += 8)
                    out |= ((((text >> shift) & 0xFF) * cover + ((dst >> shift) & 0xFF) * (255 - cover) + 127) / 255) << shift;
                dst = out;
            }
        }
    }
    // Measuring renders through the same cache, so after the first pass every lookup is a hash-map
    // hit.
    int Advance(uint32_t codePoint) { return Render(codePoint).advance; }
    int Cell() const { return m_cell; }

private:
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    int m_ascent = 0;
    int m_cell = 0;
    std::unordered_map<uint32_t, Glyph> m_glyphs;
};

// Each side goes over the text this many times per iteration: a glyph takes well under a microsecond, a
// measurement less still.
constexpr int kPasses = 64;
// Measuring runs over the text this many times per iteration, more passes than drawing because
// each measurement costs less.
constexpr int kMeasurePasses = 1024;

// Argument 0 selects the Latin line and 1 the Chinese one. For Chinese the platform side is given
// only the GB2312 character set and an empty face name, while the plain side asks fontconfig for
// sans-serif in zh-cn.
void MeasureOneUnitAtATime(benchmark::State& state) {
    const bool chinese = state.range(0) != 0;
    Canvas canvas(chinese ? plat::GB2312_CHARSET : plat::ANSI_CHARSET, chinese ? "" : "DejaVu Sans");
    PlainFont plain(chinese ? "sans-serif" : "DejaVu Sans", chinese ? "zh-cn" : nullptr);
    const std::u16string& text = chinese ? kChinese : kLatin;
    plat::SIZE size;
    TimeBeside(
        state,
        [&] {
            // Each call measures exactly one UTF-16 unit, the way one appended character is
            // measured.
            for (int pass = 0; pass < kMeasurePasses; ++pass)
                for (char16_t c : text) benchmark::DoNotOptimize(plat::GetTextExtentPointW(canvas.dc, &c, 1, &size));
        },
        [&] {
            for (int pass = 0; pass < kMeasurePasses; ++pass)
                for (char16_t c : text) {
                    // The plain side's size is the rounded advance and the font's fixed cell
                    // height.
                    size.cx = plain.Advance(c);
                    size.cy = plain.Cell();
                    benchmark::DoNotOptimize(size);
                }
        });
    // Units per iteration: the Latin line's 44 units give 44 * 1024 = 45056.
    state.counters["units"] = static_cast<double>(text.size() * kMeasurePasses);
}
BENCHMARK(MeasureOneUnitAtATime)->Arg(0)->Arg(1)->UseManualTime();

void DrawOneUnitAtATime(benchmark::State& state) {
    const bool chinese = state.range(0) != 0;
    Canvas canvas(chinese ? plat::GB2312_CHARSET : plat::ANSI_CHARSET, chinese ? "" : "DejaVu Sans");
    PlainFont plain(chinese ? "sans-serif" : "DejaVu Sans", chinese ? "zh-cn" : nullptr);
    std::vector<uint32_t> pixels(512 * 512);
    const std::u16string& text = chinese ? kChinese : kLatin;
    // Both sides step x by a fixed 10 pixels rather than by each glyph's advance, so their glyphs
    // start at the same places in the two pictures.
    auto drawLayer = [&] {
        int x = 0;
        for (char16_t c : text) {
            // ETO_OPAQUE fills each glyph's background with the black set in Canvas.
            plat::ExtTextOutW(canvas.dc, x, 0, plat::ETO_OPAQUE, nullptr, &c, 1);
            x += 10;
        }
    };
    auto drawPlain = [&] {
        int x = 0;
        for (char16_t c : text) {
            // White on black, the same colours that Canvas sets on its device context.
            plain.Draw(pixels, x, 0xFFFFFF, 0, c);
            x += 10;
        }
    };
    // The two sides' pictures, compared once: how many pixels differ by more than one step in a channel.
    drawLayer();
    // Each picture holds exactly one drawing of the line when the comparison runs. Drawing is
    // opaque, so the later timed passes paint over it.
    drawPlain();
    int differing = 0;
    // The break counts a pixel once however many of its channels differ.
    for (size_t i = 0; i < pixels.size(); ++i)
        for (int shift = 0; shift <= 16; shift += 8)
            if (std::abs(static_cast<int>((canvas.bits[i] >> shift) & 0xFF) - static_cast<int>((pixels[i] >> shift) & 0xFF)) > 1) {
                ++differing;
                break;
            }
    TimeBeside(
        state,
        [&] {
            for (int pass = 0; pass < kPasses; ++pass) drawLayer();
        },
        [&] {
            for (int pass = 0; pass < kPasses; ++pass) drawPlain();
        });
    state.counters["units"] = static_cast<double>(text.size() * kPasses);
    state.counters["pixels_differing"] = differing;
}
BENCHMARK(DrawOneUnitAtATime)->Arg(0)->Arg(1)->UseManualTime();

// Serves one fixed template for every string id and the fixed names Ann and Bob. Every other
// lookup reports nothing.
class OneTemplate : public CMVL_TextSource, public CMVL_NameSource {
public:
    // *length comes in as the caller's capacity and goes out as the units copied, cut to that
    // capacity.
    int32_t GetString(uint32_t, char16_t* out, uint32_t* length) override {
        static const std::u16string text = u"(%cFFFF00%s says to %s: %s [%5]) NAME,PLAYER,BUFFER,VAL";
        *length = static_cast<uint32_t>(std::min<size_t>(text.size(), *length));
        std::copy_n(text.begin(), *length, out);
        return 1;
    }
    int32_t GetTipString(uint32_t, char16_t*, uint32_t*) override { return 0; }
    int32_t GetItemName(uint32_t, uint32_t, char16_t*, uint32_t*) override { return 0; }
    uint32_t GetOwnCharacterId() const override { return 1; }
    std::u16string_view GetOwnCharacterName() const override { return u"Ann"; }
    const char16_t* FindEntityName(uint32_t) const override { return u"Bob"; }
    int32_t LookupEntityName(uint32_t, char16_t*, uint32_t*) override { return 0; }
    bool FindCharacterName(uint32_t, std::u16string_view&) const override { return false; }
    bool FindGuildName(uint32_t, uint32_t, std::u16string_view&) const override { return false; }
};

// The template's output is checked once against a snprintf line built from the same pieces, with
// 42 zero-padded to "00042", and timing runs only if the two lines match.
void FormatChatTemplate(benchmark::State& state) {
    OneTemplate source;
    CMVL_TextTable table;
    table.SetStringTable(&source);
    table.SetGameData(&source);
    table.SetBuffer(kLatin.data(), static_cast<int32_t>(kLatin.size()));
    const uint32_t values[] = {2, 1, 42};
    const std::string buffer(kLatin.begin(), kLatin.end());   // Latin letters only: the same in bytes
    char16_t out[256];
    char16_t plainOut[256];
    // The plain line: the C library formats the same pieces from a template, then the bytes are widened.
    auto plainLine = [&] {
        char line[256];
        const int n = std::snprintf(line, sizeof line, "%s says to %s: %s [%05u]", "Bob", "Ann", buffer.c_str(), values[2]);
        // Going through unsigned char keeps bytes above 127 from sign-extending when they are
        // widened.
        for (int i = 0; i < n; ++i) plainOut[i] = static_cast<unsigned char>(line[i]);
        return n;
    };
    const int32_t n = table.FormatText(500, out, 256, 3, values);
    // The lengths and every unit must match before any timing.
    if (n != plainLine() || !std::equal(out, out + n, plainOut)) {
        state.SkipWithError("the two sides made different lines");
        return;
    }
    // Lines formatted per iteration on each side, which the lines counter reports.
    constexpr int kLines = 256;
    TimeBeside(
        state,
        [&] {
            for (int i = 0; i < kLines; ++i) benchmark::DoNotOptimize(table.FormatText(500, out, 256, 3, values));
        },
        [&] {
            for (int i = 0; i < kLines; ++i) benchmark::DoNotOptimize(plainLine());
        });
    state.counters["lines"] = kLines;
}
BENCHMARK(FormatChatTemplate)->UseManualTime();

} // namespace
