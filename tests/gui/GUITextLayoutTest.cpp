/*
 * Tests GUITextLayout against a GDI memory DC holding a 512 by 512 top-down 32-bit bitmap and a
 * 12-pixel font, so expected positions come from the font's own measured widths. The fixture
 * builds text box shapes with small fixed margins, appends text, and reads back glyph positions,
 * line starts, capacities and scroll reports. Drawing tests call DrawIntoDib, then scan the bitmap
 * for the box of non-black pixels and the colours it reaches. Most tests give a layout its shape
 * and the fixture's DC and font before appending. The static texel tests call BackgroundTexel,
 * Texel and Upload without any DC.
 */
#include "gui/GUITextLayout.h"

#include "GUITestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace plat;

namespace {

constexpr int32_t kLeft = 2;
constexpr int32_t kTop = 3;
constexpr int32_t kGap = 1;
constexpr int32_t kChar = 12;
constexpr int32_t kStep = kChar + kTop;

// A measuring context with the GUI's kind of font, as the project sets it up.
class TextLayout : public testing::Test {
protected:
    void SetUp() override {
        dc = CreateCompatibleDC(nullptr);
        font = CreateFontA(kChar, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                           CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY, VARIABLE_PITCH, "Arial");
        ASSERT_NE(dc, nullptr);
        ASSERT_NE(font, nullptr);
        BITMAPINFO info;
        info.bmiHeader.biWidth = kEdge;
        // A negative height makes the bitmap top-down, so pixels[y * kEdge + x] is row y counted
        // from the top, the order Drawn scans in.
        info.bmiHeader.biHeight = -kEdge;
        info.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        ASSERT_NE(dib, nullptr);
        pixels = static_cast<uint32_t*>(bits);
        SelectObject(dc, dib);
        SelectObject(dc, font);
        SetBkColor(dc, 0);
        // Black is the empty colour: Drawn and Inks treat any non-zero pixel as ink, so the bitmap
        // has to start all black.
        PatBlt(dc, 0, 0, kEdge, kEdge, BLACKNESS);
    }
    void TearDown() override {
        // The DC goes first so the bitmap and font are no longer selected into it when they are
        // deleted.
        DeleteDC(dc);
        DeleteObject(dib);
        DeleteObject(font);
    }
    // The smallest box holding every pixel that is not black.
    struct Box {
        // The defaults are the empty box: left and top past the bitmap, right and bottom at -1.
        // Drawn returns it unchanged when nothing is drawn, so tests compare with Box{} for an
        // empty drawing and check right >= 0 for a non-empty one.
        int left = kEdge, top = kEdge, right = -1, bottom = -1;
        bool operator==(const Box&) const = default;
    };
    Box Drawn() const {
        Box b;
        for (int y = 0; y < kEdge; ++y)
            for (int x = 0; x < kEdge; ++x)
                if (pixels[y * kEdge + x] != 0) {
                    b.left = std::min(b.left, x);
                    b.top = std::min(b.top, y);
                    b.right = std::max(b.right, x);
                    b.bottom = std::max(b.bottom, y);
                }
        return b;
    }
    // The fullest ink of every colour drawn: each channel at its strongest, edges blended towards black.
    std::vector<uint32_t> Inks() const {
        std::vector<uint32_t> inks;
        uint32_t strongest = 0;
        // OR of all pixels: a channel has bits set here if any pixel carries that channel at all.
        for (int i = 0; i < kEdge * kEdge; ++i) strongest |= pixels[i];
        for (uint32_t mask : {0xFF0000u, 0x00FF00u, 0x0000FFu})
            if (strongest & mask) inks.push_back(mask);
        uint32_t full = 0;
        // The brightest pixel decides whether full strength was reached. With red text whose
        // brightest pixel is 0xC00000, Inks returns {0xFF0000, 0xC00000}, which fails a comparison
        // with {0xFF0000} alone.
        for (int i = 0; i < kEdge * kEdge; ++i) full = std::max(full, pixels[i]);
        if (inks.size() == 1 && full != inks[0]) inks.push_back(full);   // the full colour never reached
        return inks;
    }
    static constexpr int kEdge = 512;
    int32_t Width(char16_t unit) {
        SIZE s;
        // Advance width of one unit in the selected font; the expected positions below are sums of
        // these widths and kGap.
        EXPECT_TRUE(GetTextExtentPointW(dc, &unit, 1, &s));
        return s.cx;
    }
    // Area height 100 with kStep 15 leaves 6 whole lines, the VisibleLines value most
    // CapacityFollowsTheShape cases expect.
    GUITextBoxShape Shape(int32_t width, int32_t maxLines = 10, int32_t maxLength = -1) const {
        GUITextBoxShape s;
        s.areaWidth = width;
        s.areaHeight = 100;
        s.charSize = kChar;
        s.leftMargin = kLeft;
        s.topMargin = kTop;
        s.charGap = kGap;
        s.maxLength = maxLength;
        s.maxLines = maxLines;
        return s;
    }
    void Use(GUITextLayout& layout, const GUITextBoxShape& shape) {
        // Without SetDrawing the layout has no DC to measure with; RefusesEmptyAndMalformedAppends
        // shows its glyphs then advance by kGap alone.
        layout.SetShape(shape);
        layout.SetDrawing(dc, font);
    }
    static void Append(GUITextLayout& layout, const std::u16string& text) {
        layout.AppendText(text.data(), static_cast<int32_t>(text.size()), false);
    }
    // The appended units of every line, in order.
    static std::vector<std::u16string> Lines(const GUITextLayout& layout) {
        std::vector<std::u16string> lines;
        for (int32_t l = 0; l < layout.LineCount(); ++l) {
            // A line ends where the next begins, and the last line ends at Count, so every glyph
            // falls in exactly one line.
            int32_t end = l + 1 < layout.LineCount() ? layout.LineStart(l + 1) : layout.Count();
            std::u16string line;
            // Source units, not drawn ones, so a masked password line still reads as typed.
            for (int32_t i = layout.LineStart(l); i < end; ++i) line += layout.At(i).source;
            lines.push_back(line);
        }
        return lines;
    }

    HDC dc = nullptr;
    HFONT font = nullptr;
    HBITMAP dib = nullptr;
    uint32_t* pixels = nullptr;
};

TEST_F(TextLayout, EscapesMakeLinesAndOtherwiseShowBothUnits) {
    struct Case { const char* what; std::u16string text; std::vector<std::u16string> lines; };
    // The texts are C++ literals, so the first case holds four units: a, backslash, n, b. A
    // backslash followed by n ends the line and leaves no glyphs, while a backslash before
    // anything else stays as both units. In the last case the first of two backslashes stays on
    // the line and the second, with n, makes the break.
    const Case cases[] = {
        {"one break",                  u"a\\nb",     {u"a", u"b"}},
        {"two breaks hold a space",    u"a\\n\\nb",  {u"a", u" ", u"b"}},
        {"backslash before a letter",  u"a\\xb",     {u"a\\xb"}},
        {"a lone backslash",           u"\\",        {u"\\"}},
        {"backslash as the last unit", u"ab\\",      {u"ab\\"}},
        {"closing break",              u"ab\\n",     {u"ab"}},
        {"backslash before a break",   u"a\\\\nb",   {u"a\\", u"b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GUITextLayout layout;
        Use(layout, Shape(300));
        Append(layout, c.text);
        EXPECT_EQ(Lines(layout), c.lines);
        for (int32_t l = 0; l < layout.LineCount(); ++l) {
            EXPECT_EQ(layout.At(layout.LineStart(l)).x, kLeft);
            EXPECT_EQ(layout.At(layout.LineStart(l)).y, kTop + l * kStep);
        }
    }
}

TEST_F(TextLayout, GlyphsAdvanceByWidthAndGapAndCarryTagAndColour) {
    GUITextLayout layout;
    Use(layout, Shape(300));
    layout.SetColour(0xFF00FF00);
    // AppendLine ends its line after the text, so the plain append of c goes to the second line
    // with tag -1.
    layout.AppendLine(u"ab", 2, 7);
    Append(layout, u"c");
    ASSERT_EQ(layout.Count(), 3);
    EXPECT_EQ(layout.At(0).x, kLeft);
    EXPECT_EQ(layout.At(1).x, kLeft + Width(u'a') + kGap);
    EXPECT_EQ(layout.At(1).width, Width(u'b'));
    EXPECT_EQ(layout.At(1).tag, 7);
    EXPECT_EQ(layout.At(1).colour, 0xFF00FF00u);
    EXPECT_EQ(layout.At(2).tag, -1);
    EXPECT_EQ(layout.At(2).y, kTop + kStep);
    // The widest line counts the gap after its last glyph as well as the gap between glyphs.
    EXPECT_EQ(layout.Widest(), kLeft + Width(u'a') + kGap + Width(u'b') + kGap);
    // Total height is the last line's top, kTop + kStep = 18, plus that line's glyph height, plus
    // kTop once more below it.
    EXPECT_EQ(layout.TotalHeight(), kTop + kStep + layout.At(2).height + kTop);
}

TEST_F(TextLayout, WrapsWordsSpacesAndLongWords) {
    // Advances include the gap, since each glyph is placed its predecessor's width plus kGap
    // further on.
    const int32_t a = Width(u'a') + kGap;
    const int32_t space = Width(u' ') + kGap;
    const int32_t fourA = kLeft + 4 * a;   // room for exactly four 'a'
    struct Case { const char* what; int32_t width; std::u16string text; std::vector<std::u16string> lines; };
    // In the second case the width leaves a + 1 pixels after "aa ", too few for "aaa". That word
    // fits a fresh line, so it moves whole instead of breaking. In the third case the space after
    // four 'a' stays on the full first line.
    const Case cases[] = {
        {"a long word breaks where it no longer fits", fourA,                     u"aaaaaa", {u"aaaa", u"aa"}},
        {"a shorter word moves whole",                 kLeft + 3 * a + space + 1, u"aa aaa", {u"aa ", u"aaa"}},
        {"a space ending a full line stays behind",    fourA,                     u"aaaa b", {u"aaaa ", u"b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GUITextLayout layout;
        Use(layout, Shape(c.width));
        Append(layout, c.text);
        EXPECT_EQ(Lines(layout), c.lines);
        // Each case has a second line, and its first glyph sits at the left margin one kStep down.
        const GUIGlyph& second = layout.At(layout.LineStart(1));
        EXPECT_EQ(second.x, kLeft);
        EXPECT_EQ(second.y, kTop + kStep);
    }
    GUITextLayout layout;
    Use(layout, Shape(fourA));
    Append(layout, u"aaaa b");
    // The space that overflowed the full line is not laid out. It takes the x of the 'a' before
    // it, and LaidOutCount leaves it out, counting 5 of the 6 glyphs.
    EXPECT_EQ(layout.At(4).laidOut, 0);
    EXPECT_EQ(layout.At(4).x, layout.At(3).x);
    EXPECT_EQ(layout.LaidOutCount(), 5);
}

TEST_F(TextLayout, OneLineDisplayBoxTruncatesWhatDoesNotFit) {
    const int32_t fourA = kLeft + 4 * (Width(u'a') + kGap);
    GUITextLayout layout;
    // One line and at most 50 units. The width fits four 'a', so the fifth is cut and TruncatedAt
    // records index 4.
    Use(layout, Shape(fourA, 1, 50));
    Append(layout, u"aaaaaa");
    EXPECT_TRUE(layout.Truncated());
    EXPECT_EQ(layout.TruncatedAt(), 4);
    EXPECT_EQ(layout.Count(), 4);
    // Once the box is truncated, further appends add nothing.
    Append(layout, u"a");
    EXPECT_EQ(layout.Count(), 4);
}

TEST_F(TextLayout, FullBoxDropsItsFirstLineAndRecyclesItsGlyphs) {
    GUITextLayout layout;
    // At most three lines: each append past them drops the oldest line, and the unchanged Capacity
    // shows the glyph block is reused rather than grown.
    Use(layout, Shape(300, 3));
    const size_t capacity = layout.Capacity();
    for (int round = 0; round < 50; ++round) {
        // Round r appends "line" followed by the digit r % 10, tagged r; the last three rounds, 47
        // to 49, give line7 to line9.
        const std::u16string line = u"line" + std::u16string(1, static_cast<char16_t>(u'0' + round % 10));
        layout.AppendLine(line.data(), static_cast<int32_t>(line.size()), round);
    }
    EXPECT_EQ(Lines(layout), (std::vector<std::u16string>{u"line7", u"line8", u"line9"}));
    EXPECT_EQ(layout.At(0).tag, 47);
    EXPECT_EQ(layout.Capacity(), capacity);
    // Lines kept after dropping stay one kStep apart.
    EXPECT_EQ(layout.At(0).y + 2 * kStep, layout.At(layout.LineStart(2)).y);
}

TEST_F(TextLayout, CapacityFollowsTheShape) {
    // Width 60 holds 60 / (12 + 3) = 4 characters a line.
    struct Case { const char* what; GUITextBoxShape shape; size_t capacity; int32_t visible; };
    GUITextBoxShape flat = Shape(60, 5, 10);
    // Zero charSize and topMargin give a zero line height, and negative charSize gives a negative
    // one; the cases expect both to count as one pixel.
    flat.charSize = 0;
    flat.topMargin = 0;
    GUITextBoxShape negative = Shape(60, 2);
    negative.charSize = -20;
    // Width 10 is less than one 15-pixel character, so no glyph fits a line.
    GUITextBoxShape narrow = Shape(10, 2);
    const Case cases[] = {
        {"one-line box",                          Shape(60, 1, 10),          64,   6},
        {"multi-line box",                        Shape(60, 2),              128,  6},
        {"no line height counts one pixel",       flat,                      960,  1},
        {"negative line height counts one pixel", negative,                  1920, 1},
        {"narrower than one character",           narrow,                    0,    6},
        {"line count beyond any need",            Shape(512, 2000000000),    GUITextLayout::kMaxCapacity, 6},
        {"no lines counts one",                   Shape(60, 0),              64,   6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GUITextLayout layout;
        Use(layout, c.shape);
        EXPECT_EQ(layout.Capacity(), c.capacity);
        EXPECT_EQ(layout.VisibleLines(), c.visible);
        Append(layout, u"abc");
        // Whatever the shape, an append never keeps more glyphs than Capacity; with the narrow
        // box's capacity of 0, nothing is kept.
        EXPECT_LE(static_cast<size_t>(layout.Count()), layout.Capacity());
    }
}

TEST_F(TextLayout, LongCommitsStopAtTheUsableLength) {
    // A gap of minus one width keeps every glyph on the first line, so only the glyph block bounds them.
    struct Case { const char* what; GUITextBoxShape shape; int32_t gap; int32_t kept; };
    const Case cases[] = {
        {"length limit of a one-line box",         Shape(300, 1, 10),  kGap, 10},
        {"length limit above the glyph block",     Shape(60, 1, 500),  -1,   64},
        {"multi-line box keeps one glyph free",    Shape(60, 2),       -1,   127},
    };
    const std::u16string commit(200, u'i');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GUITextLayout layout;
        GUITextBoxShape shape = c.shape;
        shape.editable = true;
        // -1 in the table stands for a gap of minus the 'i' width, so each 'i' advances zero
        // pixels and width never ends the line.
        shape.charGap = c.gap == -1 ? -Width(u'i') : c.gap;
        Use(layout, shape);
        Append(layout, commit);
        // Kept: 10 from maxLength; 64, the one-line glyph block; and 127, one below the 128
        // CapacityFollowsTheShape expects for the same multi-line shape.
        EXPECT_EQ(layout.Count(), c.kept);
        // A full box refuses a further unit: AppendText returns 0 and Count stays.
        EXPECT_EQ(layout.AppendText(u"i", 1, false), 0);
        EXPECT_EQ(layout.Count(), c.kept);
    }
}

TEST_F(TextLayout, RefusesEmptyAndMalformedAppends) {
    GUITextLayout layout;
    Use(layout, Shape(300));
    // Zero or negative lengths and a null text are refused with 0 and add no glyph.
    EXPECT_EQ(layout.AppendText(u"a", 0, false), 0);
    EXPECT_EQ(layout.AppendText(u"a", -5, false), 0);
    EXPECT_EQ(layout.AppendText(nullptr, 3, false), 0);
    EXPECT_EQ(layout.Count(), 0);
    GUITextLayout unmeasured;
    unmeasured.SetShape(Shape(300));
    // A layout never given a DC still appends; its glyphs measure zero wide, so the second sits at
    // kLeft + kGap.
    EXPECT_EQ(unmeasured.AppendText(u"ab", 2, false), 1);
    EXPECT_EQ(unmeasured.At(1).x, kLeft + kGap);
}

TEST_F(TextLayout, PasswordAndIconGlyphs) {
    GUITextLayout layout;
    GUITextBoxShape shape = Shape(300);
    // A password box keeps each typed unit as source but draws and measures '*'.
    shape.password = true;
    Use(layout, shape);
    Append(layout, u"pw");
    // An icon glyph draws the icon number 9, carries icon 1 and is a kChar square, 12 by 12.
    layout.AppendIcon(9);
    EXPECT_EQ(layout.At(0).drawn, u'*');
    EXPECT_EQ(layout.At(1).source, u'w');
    EXPECT_EQ(layout.At(1).width, Width(u'*'));
    EXPECT_EQ(layout.At(2).drawn, 9);
    EXPECT_EQ(layout.At(2).icon, 1);
    EXPECT_EQ(layout.At(2).width, kChar);
    EXPECT_EQ(layout.At(2).height, kChar);
}

TEST_F(TextLayout, NewLineOnAnEmptyBoxOrTwiceHoldsASpace) {
    GUITextLayout layout;
    Use(layout, Shape(300));
    // NewLine on an empty line puts a space there, so two calls give two lines holding a space
    // before x.
    layout.NewLine();
    layout.NewLine();
    Append(layout, u"x");
    EXPECT_EQ(Lines(layout), (std::vector<std::u16string>{u" ", u" ", u"x"}));
}

TEST_F(TextLayout, ScrollingReportsTheFirstVisibleLine) {
    struct Case { const char* what; bool editable; std::vector<std::string> events; int32_t first; };
    const Case cases[] = {
        {"display box reports when the line count changes (an empty box counts one line)", false,
         {"5:13:1", "5:13:2", "5:13:3"}, 3},
        {"editable box reports every unit", true,
         {"5:13:1", "5:13:1", "5:13:1", "5:13:1", "5:13:2", "5:13:2", "5:13:3", "5:13:3"}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingHandler handler;
        CGUIObject owner;
        owner.SetHandler(&handler);
        owner.SetEventId(5);
        GUITextLayout layout;
        GUITextBoxShape shape = Shape(300);
        // 35 pixels hold two whole 15-pixel lines.
        shape.areaHeight = 2 * kStep + 5;
        shape.editable = c.editable;
        Use(layout, shape);
        layout.SetOwner(&owner);
        // Each event is id 5, kind 13 and the first visible line. The display box reports only
        // when the line count changes; the editable one reports after each of the 8 units.
        for (int i = 0; i < 4; ++i) layout.AppendLine(u"ab", 2, -1);
        EXPECT_EQ(handler.Take(), c.events);
        EXPECT_EQ(layout.FirstVisible(), c.first);
    }
}

TEST_F(TextLayout, DisplayBoxScrolledBackKeepsItsDistanceFromTheEnd) {
    RecordingHandler handler;
    CGUIObject owner;
    owner.SetHandler(&handler);
    GUITextLayout layout;
    GUITextBoxShape shape = Shape(300, 3);
    shape.areaHeight = kStep;   // one visible line
    Use(layout, shape);
    layout.SetOwner(&owner);
    layout.AppendLine(u"a", 1, -1);
    layout.AppendLine(u"b", 1, -1);
    EXPECT_EQ(layout.FirstVisible(), 2);
    layout.AppendLine(u"c", 1, -1);
    layout.AppendLine(u"d", 1, -1);
    // Three lines kept: the line count no longer changes, so the view stays.
    EXPECT_EQ(layout.LineCount(), 3);
    EXPECT_EQ(layout.FirstVisible(), 3);
}

TEST(TextTexels, ConvertColoursToFourBitsAChannel) {
    struct Case { const char* what; uint16_t texel; uint16_t expected; };
    // The expected values put alpha in the top four bits, then red, green and blue. 0x80 becomes 7
    // where a shift by four would give 8. Disabled backgrounds keep only their alpha and turn grey
    // 0x777, and ink texels are opaque even for near-black 0x010101.
    const Case cases[] = {
        {"half-transparent orange background", GUITextLayout::BackgroundTexel(0x80FF8000, true),  0x7F70},
        {"opaque disabled background",         GUITextLayout::BackgroundTexel(0xFF123456, false), 0xF777},
        {"clear disabled background",          GUITextLayout::BackgroundTexel(0x00FFFFFF, false), 0x0777},
        {"red ink",                            GUITextLayout::Texel(0xFF0000),                    0xFF00},
        {"near-black shadow ink",              GUITextLayout::Texel(0x010101),                    0xF000},
        {"white ink",                          GUITextLayout::Texel(0xFFFFFF),                    0xFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.texel, c.expected);
    }
}

TEST(TextTexels, UploadWritesOnlyTheAreaInsideTheTexture) {
    struct Case { const char* what; int32_t width, height, row, column; int32_t background; size_t written; };
    // Written counts are the clipped area. A 4 by 3 area at row 508, column 509 keeps rows 508 to
    // 511 and columns 509 to 511: 4 * 3 = 12. At row -2, column -3, a 4 by 4 area keeps rows 0 to
    // 1 and column 0: 2 texels. With background -1, only the one non-black source pixel is
    // written.
    const Case cases[] = {
        {"inside",                     4,   3,   10,  20,  0x1234, 12},
        {"past the right and bottom",  8,   8,   508, 509, 0x1234, 12},
        {"before the top and left",    4,   4,   -2,  -3,  0x1234, 2},
        {"wider than the bitmap",      600, 1,   0,   0,   0x1234, 512},
        {"text over a shadow",         4,   3,   10,  20,  -1,     1},
    };
    std::vector<uint32_t> dibPixels(512 * 512, 0);
    // Source row 0, column 1 lands one column right of the target column: texel 10 * 512 + 21 in
    // the row-10 cases.
    dibPixels[1] = 0xFF0000;   // one red pixel in the first row
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // 0xABCD marks untouched texels; the pitch of 1024 bytes passed below is one row of 512
        // 16-bit texels.
        std::vector<uint16_t> texels(512 * 512, 0xABCD);
        GUITextLayout::Upload(dibPixels.data(), c.width, c.height, reinterpret_cast<uint8_t*>(texels.data()), 1024,
                              c.row, c.column, c.background);
        size_t written = static_cast<size_t>(std::count_if(texels.begin(), texels.end(), [](uint16_t t) {
            return t != 0xABCD;
        }));
        EXPECT_EQ(written, c.written);
        // Both row-10 cases hold the red pixel at column 21, and 0xFF00 is Texel(0xFF0000).
        if (c.row == 10) {
            EXPECT_EQ(texels[10 * 512 + 21], 0xFF00);
        }
    }
}

TEST_F(TextLayout, EmptyFocusedEditableBoxShowsOnlyTheCaret) {
    GUITextLayout layout;
    GUITextBoxShape shape = Shape(100);
    shape.editable = true;
    Use(layout, shape);
    GUITextLook look;
    look.caret = true;
    // With the caret on and no text, everything drawn lies inside the first character cell and is
    // narrower than '|'.
    layout.DrawIntoDib(0, look);
    Box box = Drawn();
    EXPECT_GE(box.left, kLeft);
    EXPECT_LT(box.right, kLeft + Width(u'|'));
    EXPECT_GE(box.top, kTop);
    EXPECT_LT(box.bottom, kTop + kChar);
    look.caret = false;
    layout.DrawIntoDib(0, look);
    // Drawing again without the caret leaves no non-black pixel, so nothing from the earlier draw
    // remains.
    EXPECT_EQ(Drawn(), Box{});
}

TEST_F(TextLayout, ShadowPassDrawsOnePixelRightAndDownInTheShadowColour) {
    GUITextLayout layout;
    Use(layout, Shape(100));
    layout.SetColour(0xFFFF0000);
    // U+2588 is a full block, so the glyph gives solid pixels at the full colour for Inks to find.
    Append(layout, u"\u2588");
    layout.AppendText(u"\u2588", 1, false);
    GUITextLook look;
    look.shadowColour = 0xFF0000FF;
    layout.DrawIntoDib(0, look);
    Box plain = Drawn();
    ASSERT_GE(plain.right, 0);
    // Pass 0 draws in the text colour only, red at full strength.
    EXPECT_EQ(Inks(), (std::vector<uint32_t>{0xFF0000}));
    // Pass 2 draws the same glyphs one pixel right and down in the shadow colour, with no red
    // left.
    layout.DrawIntoDib(2, look);
    Box shadow = Drawn();
    EXPECT_EQ(shadow.left, plain.left + 1);
    EXPECT_EQ(shadow.top, plain.top + 1);
    EXPECT_EQ(Inks(), (std::vector<uint32_t>{0x0000FF}));
}

TEST_F(TextLayout, DrawsTheVisibleLinesFromTheTopMargin) {
    GUITextLayout layout;
    GUITextBoxShape shape = Shape(100, 5);
    shape.areaHeight = kStep + 5;   // one visible line
    Use(layout, shape);
    layout.SetColour(0xFFFFFFFF);
    layout.AppendLine(u"\u2588", 1, 1);
    layout.AppendLine(u"\u2588\u2588", 2, 2);
    ASSERT_EQ(layout.FirstVisible(), 2);
    GUITextLook look;
    // Glyphs tagged 2 draw in the highlight colour instead of white, so green-only ink shows the
    // drawn line is the second one.
    look.highlightTag = 2;
    look.highlightColour = 0xFF00FF00;
    layout.DrawIntoDib(0, look);
    Box box = Drawn();
    // The first visible line is drawn at the top margin, not at its own layout y.
    EXPECT_GE(box.top, kTop);
    EXPECT_LT(box.bottom, kTop + layout.At(0).height);
    EXPECT_GT(box.right - box.left, Width(u'\u2588'));   // the second line, two blocks wide
    EXPECT_EQ(Inks(), (std::vector<uint32_t>{0x00FF00}));
}

TEST_F(TextLayout, CentringShiftsTheTextAndTheCaretFollowsIt) {
    GUITextLayout layout;
    GUITextBoxShape shape = Shape(100);
    shape.editable = true;
    Use(layout, shape);
    Append(layout, u"W");
    GUITextLook look;
    layout.DrawIntoDib(0, look);
    const Box plain = Drawn();
    look.centring = true;
    layout.DrawIntoDib(0, look);
    const Box centred = Drawn();
    // Centring moves the text right by half the unused width: for a 'W' 11 pixels wide that is
    // (100 - 1 - 11 - 2) / 2 = 43.
    EXPECT_EQ(centred.left - plain.left, (100 - 1 - Width(u'W') - kLeft) / 2);
    look.caret = true;
    layout.DrawIntoDib(0, look);
    const Box withCaret = Drawn();
    // The caret is drawn after the centred text, so it widens the box to the right only, by less
    // than one '|'.
    EXPECT_EQ(withCaret.left, centred.left);
    EXPECT_GT(withCaret.right, centred.right);
    EXPECT_LT(withCaret.right, centred.left + Width(u'W') + Width(u'|'));
}

TEST_F(TextLayout, TruncatedBoxEndsWithDots) {
    const int32_t a = Width(u'a') + kGap;
    GUITextLayout layout;
    Use(layout, Shape(kLeft + 8 * a, 1, 50));
    // Twelve 'a' into room for eight truncates the one-line box.
    Append(layout, u"aaaaaaaaaaaa");
    ASSERT_TRUE(layout.Truncated());
    layout.DrawIntoDib(0, GUITextLook{});
    Box truncated = Drawn();
    // Five of the eight 'a' and the dots after them.
    EXPECT_GT(truncated.right, kLeft + 5 * a);
}

TEST_F(TextLayout, FitToTextHoldsTheBoxInsideTheScreen) {
    GUITextLayout layout;
    Use(layout, Shape(300));
    Append(layout, u"hello");
    const int32_t w = layout.Widest(), h = layout.TotalHeight();
    struct Case { const char* what; int32_t x, y; GUIRect rect; };
    // Against a 1024 by 768 screen, a box at x 1020 moves left to 1023 - w - 3, and one at y 760
    // moves up to 767 - h - 2. For w 40 that x is 980. Width and height stay the text's.
    const Case cases[] = {
        {"room enough",        10,   10,  {10, 10, w, h}},
        {"past the right",     1020, 10,  {1023 - w - 3, 10, w, h}},
        {"past the bottom",    10,   760, {10, 767 - h - 2, w, h}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GUIRect r = layout.FitToText(c.x, c.y, 1024, 768);
        EXPECT_EQ(r.x, c.rect.x);
        EXPECT_EQ(r.y, c.rect.y);
        EXPECT_EQ(r.width, c.rect.width);
        EXPECT_EQ(r.height, c.rect.height);
    }
}

}  // namespace
