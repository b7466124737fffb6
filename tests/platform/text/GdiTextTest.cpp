/*
 * Checks text measurement and drawing through the platform's GDI calls. The TextCanvas fixture
 * creates a memory context with a 32-bit top-down DIB, and tests measure with GetTextExtentPointW,
 * draw with ExtTextOutW, then read the DIB's pixels directly through the pointer CreateDIBSection
 * returned. Every font passed to Use is kept and deleted in TearDown after the context. Further
 * tests cover face fallback, family enumeration by character set, object selection rules, italics
 * and a BMP screenshot written for inspection.
 */
#include "platform/text/Gdi.h"

#include "platform/core/ByteIO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace plat;

namespace {

// Width and height of the canvas in pixels, and also the row length At uses.
constexpr int kSide = 512;

// An empty face leaves the choice to the character set, as MissingFaceFallsBackToAnInstalledOne
// shows for GB2312.
HFONT MakeFont(const char* face, LONG height, BYTE charSet = ANSI_CHARSET, LONG weight = FW_NORMAL,
               BYTE quality = ANTIALIASED_QUALITY) {
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfCharSet = charSet;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = VARIABLE_PITCH;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

// The GUI's drawing set-up: a memory context with a 512 by 512 top-down DIB, cleared black.
class TextCanvas : public testing::Test {
protected:
    void SetUp() override {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info;
        info.bmiHeader.biWidth = kSide;
        // A negative height makes the DIB top-down, so row 0 of pixels is the top line and At(x,
        // y) reads pixels[y * 512 + x].
        info.bmiHeader.biHeight = -kSide;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(dib, nullptr);
        pixels = static_cast<uint32_t*>(bits);
        SelectObject(dc, dib);
        // Clearing to black makes any non-zero pixel a drawn one, which Drawn relies on.
        PatBlt(dc, 0, 0, kSide, kSide, BLACKNESS);
    }
    void TearDown() override {
        // The context goes first so that the bitmap and fonts are no longer selected when deleted;
        // DeleteObject refuses a selected font, as ObjectsAndFillsFollowTheGdiRules shows.
        DeleteDC(dc);
        DeleteObject(dib);
        for (HFONT f : fonts) DeleteObject(f);
    }
    // Earlier fonts stay alive until TearDown, since the list only grows.
    HFONT Use(HFONT font) {
        EXPECT_NE(font, nullptr);
        fonts.push_back(font);
        SelectObject(dc, font);
        return font;
    }
    SIZE Extent(const std::u16string& text) {
        SIZE s;
        EXPECT_TRUE(GetTextExtentPointW(dc, text.data(), static_cast<int>(text.size()), &s));
        return s;
    }
    uint32_t At(int x, int y) const { return pixels[y * kSide + x]; }
    // The smallest box holding every pixel that is not black, and how many there are.
    struct Box { int left = kSide, top = kSide, right = -1, bottom = -1, count = 0; };
    // Scans the whole canvas; with nothing drawn it returns left and top of 512, right and bottom
    // of -1 and a count of 0.
    Box Drawn() const {
        Box b;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x)
                if (At(x, y) != 0) {
                    b.left = std::min(b.left, x); b.right = std::max(b.right, x);
                    b.top = std::min(b.top, y); b.bottom = std::max(b.bottom, y);
                    ++b.count;
                }
        return b;
    }
    std::string Face() {
        char name[LF_FACESIZE] = {};
        GetTextFaceA(dc, LF_FACESIZE, name);
        return name;
    }

    HDC dc = nullptr;
    HBITMAP dib = nullptr;
    uint32_t* pixels = nullptr;
    std::vector<HFONT> fonts;
};

struct Sample { const char* what; const char* face; BYTE charSet; std::u16string text; };
// The last sample mixes Chinese into text drawn with a Latin face.
const Sample kSamples[] = {
    {"Latin", "DejaVu Sans", ANSI_CHARSET, u"Welcome, traveller"},
    {"Cyrillic", "DejaVu Sans", ANSI_CHARSET, u"Добро пожаловать"},
    {"CJK simplified", "", GB2312_CHARSET, u"欢迎来到游戏世界"},
    {"CJK traditional", "", CHINESEBIG5_CHARSET, u"歡迎來到遊戲世界"},
    {"CJK through a Latin face", "DejaVu Sans", ANSI_CHARSET, u"中文 and Latin"},
};

} // namespace

TEST_F(TextCanvas, ExtentsArePlausibleAndGrowWithTheHeight) {
    for (const auto& s : kSamples) {
        SCOPED_TRACE(s.what);
        Use(MakeFont(s.face, 14, s.charSet));
        const SIZE small = Extent(s.text);
        Use(MakeFont(s.face, 28, s.charSet));
        const SIZE large = Extent(s.text);
        const long n = static_cast<long>(s.text.size());
        // For the 14-pixel font the line must be 13 to 17 pixels high and the average character
        // between 2.8 and 21 pixels wide; for the 18-character Latin sample that is 50 to 378
        // pixels.
        EXPECT_GE(small.cy, 13);
        EXPECT_LE(small.cy, 17);
        EXPECT_GT(small.cx, n * 14 / 5);       // no character is that narrow on average
        EXPECT_LT(small.cx, n * 14 * 3 / 2);
        // Doubling the height must add more than 10 pixels of line height and half again of width.
        EXPECT_GT(large.cy, small.cy + 10);
        EXPECT_GT(large.cx, small.cx * 3 / 2);
    }
}

TEST_F(TextCanvas, DrawnPixelsLieInsideTheMeasuredBox) {
    for (const auto& s : kSamples) {
        SCOPED_TRACE(s.what);
        // Cleared per sample so Drawn sees only this string.
        PatBlt(dc, 0, 0, kSide, kSide, BLACKNESS);
        Use(MakeFont(s.face, 20, s.charSet));
        SetTextColor(dc, RGB(255, 255, 255));
        const SIZE size = Extent(s.text);
        ASSERT_TRUE(ExtTextOutW(dc, 30, 40, 0, nullptr, s.text.data(), static_cast<UINT>(s.text.size())));
        const Box b = Drawn();
        EXPECT_GT(b.count, static_cast<int>(s.text.size()) * 8);
        // The text cell starts at (30, 40); one pixel of slack on the left and right allows for
        // glyphs overhanging the measured box.
        EXPECT_GE(b.left, 30 - 1);
        EXPECT_GE(b.top, 40);
        EXPECT_LT(b.right, 30 + size.cx + 1);
        EXPECT_LT(b.bottom, 40 + size.cy);
        EXPECT_GT(b.right - b.left, size.cx * 3 / 4);   // the text spans most of its measured width
    }
}

TEST_F(TextCanvas, RedrawingGivesTheSamePixelsEvenAfterManyOtherCharacters) {
    Use(MakeFont("", 16, GB2312_CHARSET));
    SetTextColor(dc, RGB(255, 255, 255));
    const std::u16string text = u"Ab 中文 Жж";
    auto snapshot = [&] {
        PatBlt(dc, 0, 0, kSide, kSide, BLACKNESS);
        ExtTextOutW(dc, 4, 4, 0, nullptr, text.data(), static_cast<UINT>(text.size()));
        // Only the top 32 rows are compared, which hold the 16-pixel text drawn at y 4 but not the
        // characters drawn at y 100 below.
        return std::vector<uint32_t>(pixels, pixels + kSide * 32);
    };
    const auto first = snapshot();
    EXPECT_EQ(snapshot(), first);
    // More distinct characters than the font keeps rendered.
    for (char16_t c = 0x4E00; c < 0x4E00 + 4200; ++c) ExtTextOutW(dc, 0, 100, 0, nullptr, &c, 1);
    EXPECT_EQ(snapshot(), first);
}

TEST_F(TextCanvas, OpaqueDrawingFillsTheBackgroundColour) {
    Use(MakeFont("DejaVu Sans", 16));
    SetTextColor(dc, RGB(255, 255, 255));
    EXPECT_EQ(SetBkColor(dc, RGB(0, 0, 200)), RGB(255, 255, 255));   // white at creation
    const std::u16string text = u"Opaque";
    const SIZE size = Extent(text);
    ASSERT_TRUE(ExtTextOutW(dc, 10, 10, ETO_OPAQUE, nullptr, text.data(), static_cast<UINT>(text.size())));
    // RGB(0, 0, 200) lands in the DIB as 0x0000C8: a COLORREF keeps red in the low byte but a
    // pixel keeps blue there, as 0x0A141E for RGB(10, 20, 30) below also shows.
    const uint32_t blue = 0x0000C8;
    EXPECT_EQ(At(10, 10), blue);                                   // corners of the cell
    EXPECT_EQ(At(10 + size.cx - 1, 10 + size.cy - 1), blue);
    // The opaque fill covers exactly the cell of cx by cy pixels from (10, 10).
    EXPECT_EQ(At(10 + size.cx, 10), 0u);                           // just outside stays black
    EXPECT_EQ(At(9, 10), 0u);
    int white = 0;
    for (int y = 10; y < 10 + size.cy; ++y)
        for (int x = 10; x < 10 + size.cx; ++x) {
            // Every cell pixel is either background or text, and over 20 must be full white.
            EXPECT_NE(At(x, y), 0u);
            white += At(x, y) == 0xFFFFFF;
        }
    EXPECT_GT(white, 20);

    const RECT rect{100, 100, 140, 130};
    SetBkColor(dc, RGB(10, 20, 30));
    // With a rectangle and no text only the rectangle is filled; its right and bottom edges are
    // excluded, so column 140 stays black.
    ASSERT_TRUE(ExtTextOutW(dc, 100, 100, ETO_OPAQUE, &rect, u"", 0));
    EXPECT_EQ(At(100, 100), 0x0A141Eu);
    EXPECT_EQ(At(139, 129), 0x0A141Eu);
    EXPECT_EQ(At(140, 129), 0u);
}

TEST_F(TextCanvas, MissingFaceFallsBackToAnInstalledOne) {
    Use(MakeFont("No Such Face Anywhere", 16));
    const std::string face = Face();
    EXPECT_FALSE(face.empty());
    EXPECT_NE(face, "No Such Face Anywhere");
    EXPECT_GT(Extent(u"Hello").cx, 10);

    bool installed = false;
    LOGFONTA all;
    all.lfCharSet = DEFAULT_CHARSET;
    struct Search { std::string face; bool* found; } search{face, &installed};
    // The callback returns 1 to keep enumerating and marks found when a listed family matches the
    // face the context fell back to.
    EnumFontFamiliesExA(dc, &all, [](const LOGFONTA* lf, const TEXTMETRICA*, DWORD, LPARAM p) {
        auto* s = reinterpret_cast<Search*>(p);
        if (s->face == lf->lfFaceName) *s->found = true;
        return 1;
    }, reinterpret_cast<LPARAM>(&search), 0);
    EXPECT_TRUE(installed);

    Use(MakeFont("DejaVu Sans", 16));
    EXPECT_EQ(Face(), "DejaVu Sans");
    Use(MakeFont("", 16, GB2312_CHARSET));
    EXPECT_EQ(Face(), "WenQuanYi Micro Hei");     // the installed face for the Chinese character set

    char shortName[4] = {};
    // A 4-byte buffer takes three characters and the terminator and the call returns 3; with no
    // buffer it returns the full length plus one for the terminator, 20.
    EXPECT_EQ(GetTextFaceA(dc, 4, shortName), 3);
    EXPECT_STREQ(shortName, "Wen");
    EXPECT_EQ(GetTextFaceA(dc, 0, nullptr), static_cast<int>(std::strlen("WenQuanYi Micro Hei")) + 1);
}

TEST_F(TextCanvas, SurrogatePairsMeasureAsOneCharacter) {
    Use(MakeFont("DejaVu Sans", 16));
    const std::u16string pair = u"\U0001F600";
    ASSERT_EQ(pair.size(), 2u);
    const SIZE whole = Extent(pair);
    const SIZE high = Extent(pair.substr(0, 1));
    const SIZE low = Extent(pair.substr(1, 1));
    EXPECT_GT(whole.cx, 0);
    // Measured as one glyph, the pair is narrower than its two halves measured apart, and
    // appending it to "a" adds exactly its width.
    EXPECT_LT(whole.cx, high.cx + low.cx);
    EXPECT_EQ(Extent(u"a" + pair).cx, Extent(u"a").cx + whole.cx);
}

TEST_F(TextCanvas, WeightAndQualityChangeTheDrawing) {
    Use(MakeFont("DejaVu Sans", 20, ANSI_CHARSET, FW_NORMAL));
    const LONG normal = Extent(u"Weight").cx;
    Use(MakeFont("DejaVu Sans", 20, ANSI_CHARSET, FW_BOLD));
    EXPECT_GT(Extent(u"Weight").cx, normal);

    Use(MakeFont("DejaVu Sans", 20, ANSI_CHARSET, FW_NORMAL, NONANTIALIASED_QUALITY));
    SetTextColor(dc, RGB(255, 255, 255));
    ASSERT_TRUE(ExtTextOutW(dc, 5, 5, 0, nullptr, u"Sharp", 5));
    int grey = 0;
    // Counts pixels that are neither black nor white; without antialiasing there must be none.
    for (int i = 0; i < kSide * kSide; ++i) grey += pixels[i] != 0 && pixels[i] != 0xFFFFFF;
    EXPECT_EQ(grey, 0);
}

TEST_F(TextCanvas, ItalicFontsLeanRight) {
    const struct { const char* what; const char* face; BYTE charSet; std::u16string stroke; } cases[] = {
        {"installed oblique face", "DejaVu Sans", ANSI_CHARSET, u"l"},
        {"face without one, slanted when drawn", "", GB2312_CHARSET, u"丨"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (BYTE italic : {BYTE{0}, BYTE{1}}) {
            // Built here rather than through MakeFont so lfItalic can be set.
            LOGFONTA lf;
            lf.lfHeight = 48;
            lf.lfItalic = italic;
            lf.lfCharSet = c.charSet;
            std::strncpy(lf.lfFaceName, c.face, LF_FACESIZE - 1);
            Use(CreateFontIndirectA(&lf));
            PatBlt(dc, 0, 0, kSide, kSide, BLACKNESS);
            SetTextColor(dc, RGB(255, 255, 255));
            ASSERT_TRUE(ExtTextOutW(dc, 100, 100, 0, nullptr, c.stroke.data(), 1));
            const Box b = Drawn();
            ASSERT_GT(b.count, 20);
            // Mean x of the lit pixels in the top and the bottom quarter of the stroke.
            auto meanX = [&](int from, int to) {
                double sum = 0, n = 0;
                for (int y = from; y <= to; ++y)
                    for (int x = b.left; x <= b.right; ++x)
                        if (At(x, y)) { sum += x; ++n; }
                return n ? sum / n : 0;
            };
            // Lean is the top quarter's mean x minus the bottom quarter's, so a stroke leaning
            // right gives a positive value: italic must lean over 3 pixels and upright stay within
            // 1.5.
            const int quarter = (b.bottom - b.top) / 4;
            const double lean = meanX(b.top, b.top + quarter) - meanX(b.bottom - quarter, b.bottom);
            if (italic) EXPECT_GT(lean, 3.0);
            else EXPECT_LT(std::abs(lean), 1.5);
        }
    }
}

TEST_F(TextCanvas, EnumeratesFamiliesByCharacterSet) {
    // With stopAfter 0 the callback never stops; otherwise it returns 0 once that many entries are
    // in, which ends the enumeration and becomes EnumFontFamiliesExA's result, as the last check
    // expects.
    struct Seen { std::vector<std::pair<std::string, int>> entries; int stopAfter = 0; };
    auto collect = [](const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM p) {
        auto* seen = reinterpret_cast<Seen*>(p);
        EXPECT_EQ(type, TRUETYPE_FONTTYPE);
        EXPECT_EQ(tm->tmCharSet, lf->lfCharSet);
        seen->entries.push_back({lf->lfFaceName, lf->lfCharSet});
        return seen->stopAfter && static_cast<int>(seen->entries.size()) >= seen->stopAfter ? 0 : 1;
    };
    auto has = [](const Seen& s, const char* face, int cs) {
        for (const auto& e : s.entries)
            if (e.first == face && e.second == cs) return true;
        return false;
    };
    LOGFONTA lf;
    lf.lfCharSet = DEFAULT_CHARSET;
    Seen all;
    // With DEFAULT_CHARSET faces are listed with the character sets they support: the Chinese face
    // under both GB2312 and Big5, DejaVu Sans not under GB2312.
    EXPECT_EQ(EnumFontFamiliesExA(dc, &lf, collect, reinterpret_cast<LPARAM>(&all), 0), 1);
    EXPECT_TRUE(has(all, "DejaVu Sans", ANSI_CHARSET));
    EXPECT_TRUE(has(all, "WenQuanYi Micro Hei", GB2312_CHARSET));
    EXPECT_TRUE(has(all, "WenQuanYi Micro Hei", CHINESEBIG5_CHARSET));
    EXPECT_FALSE(has(all, "DejaVu Sans", GB2312_CHARSET));

    lf.lfCharSet = GB2312_CHARSET;
    Seen chinese;
    EnumFontFamiliesExA(dc, &lf, collect, reinterpret_cast<LPARAM>(&chinese), 0);
    for (const auto& e : chinese.entries) EXPECT_EQ(e.second, GB2312_CHARSET);
    EXPECT_TRUE(has(chinese, "WenQuanYi Micro Hei", GB2312_CHARSET));

    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    lf.lfCharSet = DEFAULT_CHARSET;
    Seen named;
    EnumFontFamiliesExA(dc, &lf, collect, reinterpret_cast<LPARAM>(&named), 0);
    // Naming a face with DEFAULT_CHARSET is expected to give a single entry for it.
    ASSERT_EQ(named.entries.size(), 1u);

    lf.lfFaceName[0] = '\0';
    Seen first;
    first.stopAfter = 1;
    EXPECT_EQ(EnumFontFamiliesExA(dc, &lf, collect, reinterpret_cast<LPARAM>(&first), 0), 0);
    EXPECT_EQ(first.entries.size(), 1u);
}

TEST_F(TextCanvas, ObjectsAndFillsFollowTheGdiRules) {
    HFONT a = Use(MakeFont("DejaVu Sans", 12));
    // Built from the same fields as MakeFont's 14-pixel font, so the two must measure alike; b
    // goes into fonts by hand because Use would select it.
    HFONT b = CreateFontA(14, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                          ANTIALIASED_QUALITY, VARIABLE_PITCH, "DejaVu Sans");
    ASSERT_NE(b, nullptr);
    fonts.push_back(b);
    EXPECT_EQ(SelectObject(dc, b), a);
    const SIZE fromFields = Extent(u"Fields");
    Use(MakeFont("DejaVu Sans", 14));
    EXPECT_EQ(Extent(u"Fields").cx, fromFields.cx);
    SelectObject(dc, b);
    // b stays in fonts, so TearDown deletes it once the context is gone.
    EXPECT_FALSE(DeleteObject(b));                  // still selected
    EXPECT_NE(SelectObject(dc, a), nullptr);
    EXPECT_EQ(SelectObject(dc, nullptr), nullptr);

    SetTextColor(dc, RGB(1, 2, 3));
    // Draws with ETO_OPAQUE and no rectangle; the over-sized black fill after it must then leave
    // no lit pixel anywhere.
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, nullptr, u"x", 1);
    EXPECT_TRUE(PatBlt(dc, -10, -10, 600, 600, BLACKNESS));   // clipped to the bitmap
    EXPECT_EQ(Drawn().count, 0);
    EXPECT_FALSE(PatBlt(dc, 0, 0, 4, 4, 0x00FF0062));         // only black fills exist

    // A new context starts with the stock 1 by 1 bitmap and the system font, as GDI's do.
    HDC fresh = CreateCompatibleDC(nullptr);
    SIZE s;
    EXPECT_TRUE(GetTextExtentPointW(fresh, u"xx", 2, &s));
    EXPECT_GT(s.cx, 4);
    EXPECT_EQ(s.cy, Extent(u"x").cy + 4);                      // the 16-pixel font beside our 12-pixel one
    EXPECT_TRUE(ExtTextOutW(fresh, 0, 0, ETO_OPAQUE, nullptr, u"x", 1));   // clipped to one pixel
    char face[LF_FACESIZE] = {};
    EXPECT_GT(GetTextFaceA(fresh, LF_FACESIZE, face), 0);
    // Selecting into the fresh context hands back its stock bitmap and font, which are put back
    // before DeleteDC.
    HBITMAP stockBitmap = SelectObject(fresh, dib);
    ASSERT_NE(stockBitmap, nullptr);
    HFONT stockFont = SelectObject(fresh, a);
    ASSERT_NE(stockFont, nullptr);
    EXPECT_TRUE(DeleteObject(stockFont));                      // harmless: stock objects stay
    // Deleting the stock font changed nothing, so it can be selected again and hands back a.
    EXPECT_EQ(SelectObject(fresh, stockFont), a);
    EXPECT_EQ(SelectObject(fresh, stockBitmap), dib);
    EXPECT_TRUE(GetTextExtentPointW(fresh, u"xx", 2, &s));
    EXPECT_TRUE(DeleteDC(fresh));

    BITMAPINFO bottomUp;
    bottomUp.bmiHeader.biWidth = 16;
    bottomUp.bmiHeader.biHeight = 16;
    bottomUp.bmiHeader.biBitCount = 32;
    // bits is preset to a non-null value so the check below shows a refused call nulls it; a
    // positive height, a bottom-up DIB, is refused, and so is 24 bits per pixel.
    void* bits = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateDIBSection(dc, &bottomUp, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
    EXPECT_EQ(bits, nullptr);
    BITMAPINFO rgb24 = bottomUp;
    rgb24.bmiHeader.biHeight = -16;
    rgb24.bmiHeader.biBitCount = 24;
    EXPECT_EQ(CreateDIBSection(dc, &rgb24, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

// The fonts a UI project makes: the main font of the character size and set (an empty face for a Chinese
// set), a 12-pixel small font and a 10-pixel mini font of the default face.
TEST_F(TextCanvas, MakesTheThreeFontsOfAProject) {
    const struct { const char* what; BYTE charSet; const char* mainFace; } cases[] = {
        {"western", ANSI_CHARSET, "DejaVu Sans"},
        {"simplified Chinese", GB2312_CHARSET, ""},
        {"traditional Chinese", CHINESEBIG5_CHARSET, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const struct { LONG height; BYTE charSet; const char* face; } fontsOfProject[] = {
            {14, c.charSet, c.mainFace}, {12, ANSI_CHARSET, "DejaVu Sans"}, {10, ANSI_CHARSET, "DejaVu Sans"},
        };
        // Starts high so the first font passes; each font's line height must drop below the
        // previous one while staying at least its own height of 14, 12 and 10.
        LONG previousHeight = 1000;
        for (const auto& f : fontsOfProject) {
            Use(MakeFont(f.face, f.height, f.charSet));
            EXPECT_FALSE(Face().empty());
            const SIZE size = Extent(u"9 Ab 中");
            EXPECT_LT(size.cy, previousHeight);
            EXPECT_GE(size.cy, f.height);
            previousHeight = size.cy;
        }
    }
}

// Writes the three scripts into the DIB and saves it as "text_screenshot.bmp" in the test's folder of the
// build tree, for people to look at.
TEST_F(TextCanvas, WritesAScreenshotOfTheThreeScripts) {
    const struct { const char* face; BYTE charSet; LONG height; COLORREF colour; std::u16string text; } lines[] = {
        {"DejaVu Sans", ANSI_CHARSET, 14, RGB(255, 255, 255), u"Latin: The quick brown fox jumps over the lazy dog."},
        {"DejaVu Sans", ANSI_CHARSET, 20, RGB(255, 220, 120), u"Кириллица: Съешь же ещё этих мягких булок."},
        {"", GB2312_CHARSET, 24, RGB(120, 255, 160), u"简体中文：欢迎来到游戏世界"},
        {"", CHINESEBIG5_CHARSET, 24, RGB(140, 180, 255), u"繁體中文：歡迎來到遊戲世界"},
        {"Arial", ANSI_CHARSET, 14, RGB(255, 255, 255), u"Mixed: Hello, Привет, 你好"},
    };
    int y = 8;
    for (const auto& l : lines) {
        Use(MakeFont(l.face, l.height, l.charSet));
        SetTextColor(dc, l.colour);
        ASSERT_TRUE(ExtTextOutW(dc, 8, y, 0, nullptr, l.text.data(), static_cast<UINT>(l.text.size())));
        // Each line goes 6 pixels below the previous one's measured height.
        y += Extent(l.text).cy + 6;
    }
    // Only the rows up to the last line plus 4 pixels are saved.
    const int height = y + 4;

    ByteWriter w;
    const uint32_t imageBytes = static_cast<uint32_t>(kSide * height * 4);
    w.Bytes("BM", 2);
    // File size: the 14-byte file header and the 40-byte info header make 54 bytes before the
    // pixels, which is also the pixel offset written two fields later.
    w.U32(54 + imageBytes);
    w.U32(0);
    w.U32(54);
    w.U32(40);
    w.I32(kSide);
    w.I32(-height);           // rows from the top, as in the DIB
    // One plane, 32 bits per pixel, then 0 for uncompressed.
    w.U16(1);
    w.U16(32);
    w.U32(0);
    w.U32(imageBytes);
    // Resolution in pixels per metre on each axis, then zero palette counts.
    w.I32(2835);
    w.I32(2835);
    w.U32(0);
    w.U32(0);
    // The DIB's pixels are written in order from the top row, matching the negative height.
    for (int i = 0; i < kSide * height; ++i) w.U32(pixels[i]);
    FILE* f = std::fopen("text_screenshot.bmp", "wb");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::fwrite(w.Data().data(), 1, w.Size(), f), w.Size());
    std::fclose(f);
    EXPECT_GT(Drawn().count, 2000);
}
