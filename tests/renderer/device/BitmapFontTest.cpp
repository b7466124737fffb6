/*
 * Tests CZPH_Font against .fnt files and glyph pages that the datagen writers put in the fixture's
 * data directory. It covers which font files Load refuses and what it logs, how a glyph rectangle
 * becomes texture coordinates, how a reload shares the page and shader, what the page holds, and
 * how BuildTextVertices lays out and limits its quads. FontTest writes the blending user shader
 * and binds its font to the renderer in SetUp, so each test only writes a font and page and calls
 * Load.
 */
#include "renderer/BitmapFont.h"
#include "tests/renderer/device/TextureFixture.h"
#include "tools/datagen/FontWriter.h"
#include "tools/datagen/UserShaderWriter.h"
#include <algorithm>
#include <cstring>
#include <filesystem>

using datagen::FontFile;
using plat::E_FAIL;

namespace {

// The renderer's back buffer is 64 pixels wide; pages are 256 x 256 unless a case says otherwise.
class FontTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        Start();
        m_data.Write("text.ush", datagen::UserShaderWriter().Blend("SRCALPHA", "INVSRCALPHA").Text());
        m_font.SetRenderer(m_renderer.get());
    }

    void WriteFont(const FontFile& font, uint16_t pageSize = 256) {
        m_data.Write("iarial.fnt", datagen::FntBytes(font));
        m_data.Write("iarial.tga", datagen::GlyphBoxPage(font, pageSize, pageSize));
    }
    plat::HRESULT Load() { return m_font.Load("Fonts\\iarial.fnt", "iarial.tga", "text.ush"); }

    CZPH_Font m_font;
};

// Takes the bytes by value, then truncates them or pads them with zeros to size, giving files just
// off a good file's length.
std::vector<uint8_t> Resized(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size, 0);
    return bytes;
}

// Glyph c of these fonts is 4 + c % 4 pixels wide at x = c, y = 2c.
FontFile Narrow(uint32_t lineHeight) {
    FontFile font;
    font.lineHeight = lineHeight;
    for (uint32_t c = 0; c < 256; ++c) font.glyphs[c] = {c, 2 * c, 4 + c % 4};
    return font;
}

} // namespace

// One refused load: the .fnt contents, the page size written next to it, and the exact line Load
// must log.
struct FontFileCase {
    const char* what;
    std::vector<uint8_t> bytes;    // empty: no file
    uint16_t pageSize;
    const char* logged;
};

TEST_F(FontTest, OnlyFilesOfExactlyTheirSizeWithALineThatFitsThePageAreTaken) {
    // Resized is applied to these bytes, so 3075 and 3077 are one byte under and one byte over
    // this file's length.
    const std::vector<uint8_t> good = datagen::FntBytes(Narrow(14));
    const FontFileCase cases[] = {
        {"no file", {}, 256, "ERROR: Cannot find font Fonts\\iarial.fnt !\n"},
        {"one byte short", Resized(good, 3075), 256, "ERROR: Font file size is invalid (Fonts\\iarial.fnt) !\n"},
        {"one byte over", Resized(good, 3077), 256, "ERROR: Font file size is invalid (Fonts\\iarial.fnt) !\n"},
        {"only the line height", Resized(good, 4), 256, "ERROR: Font file size is invalid (Fonts\\iarial.fnt) !\n"},
        {"line taller than its page", datagen::FntBytes(Narrow(17)), 16,
         "ERROR: Font line height is larger than its page (Fonts\\iarial.fnt) !\n"},
    };
    for (const FontFileCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The page is rewritten each case at the case's size, so only the .fnt bytes and the page
        // size vary between cases.
        m_data.Write("iarial.tga", datagen::GlyphBoxPage(Narrow(14), c.pageSize, c.pageSize));
        if (c.bytes.empty()) std::filesystem::remove(m_data.Unix("iarial.fnt"));
        else m_data.Write("iarial.fnt", c.bytes);
        // A fresh font for each case, so a refusal is seen from an empty font, not one holding an
        // earlier page.
        CZPH_Font font;
        font.SetRenderer(m_renderer.get());
        EXPECT_EQ(font.Load("Fonts\\iarial.fnt", "iarial.tga", "text.ush"), E_FAIL);
        EXPECT_TRUE(Logged(c.logged)) << Log();
        EXPECT_EQ(font.Texture(), nullptr);
        EXPECT_EQ(font.UserShader(), nullptr);
        EXPECT_EQ(Manager().Find("iarial.tga"), nullptr);   // nothing held on a refusal
    }

    // A 16-pixel line on a 16-pixel page passes, while the 17 on 16 case above is refused, so the
    // check is strictly greater than.
    WriteFont(Narrow(16), 16);   // a line as tall as its page is fine
    EXPECT_EQ(Load(), 0);
}

TEST_F(FontTest, AMissingPageFailsTheLoad) {
    m_data.Write("iarial.fnt", datagen::FntBytes(Narrow(14)));
    // The .fnt is valid but no .tga was written, so only the page lookup can fail.
    EXPECT_EQ(Load(), E_FAIL);
    EXPECT_EQ(m_font.Texture(), nullptr);
}

struct GlyphCase {
    const char* what;
    datagen::FontGlyph glyph;
    uint32_t lineHeight;
    uint16_t pageSize;
    CZPH_Font::GlyphCoords coords;
};

// Traced from the first case: left is x / page = 10/256, top is (y + 1) / page = 21/256, right is
// (x + width - 1) / page = 17/256, and bottom is (y + lineHeight + 1) / page = 35/256.
TEST_F(FontTest, GlyphCoordinatesSpanTheRectangleBelowItsTopRow) {
    // The last case needs x + width - 1 and y + lineHeight + 1 worked out without 32-bit
    // wraparound, giving 2^32 / 8 rather than near zero.
    const GlyphCase cases[] = {
        {"x 10, y 20, width 8", {10, 20, 8}, 14, 256, {0.0390625f, 0.08203125f, 0.06640625f, 0.13671875f}},
        {"corner glyph of a small page", {0, 0, 1}, 6, 8, {0, 0.125f, 0, 0.875f}},
        {"width 0 ends left of its start", {0, 0, 0}, 6, 8, {0, 0.125f, -0.125f, 0.875f}},
        {"far rectangle does not wrap", {0xFFFFFFFFu, 0xFFFFFFFFu, 2}, 6, 8,
         {4294967295.0f / 8, 4294967296.0f / 8, 4294967296.0f / 8, 4294967302.0f / 8}},
    };
    for (const GlyphCase& c : cases) {
        SCOPED_TRACE(c.what);
        FontFile font;
        font.lineHeight = c.lineHeight;
        font.glyphs[200] = c.glyph;
        WriteFont(font, c.pageSize);
        CZPH_Font loaded;
        loaded.SetRenderer(m_renderer.get());
        ASSERT_EQ(loaded.Load("iarial.fnt", "iarial.tga", "text.ush"), 0);
        const CZPH_Font::GlyphCoords& t = loaded.Coords(200);
        EXPECT_FLOAT_EQ(t.left, c.coords.left);
        EXPECT_FLOAT_EQ(t.top, c.coords.top);
        EXPECT_FLOAT_EQ(t.right, c.coords.right);
        EXPECT_FLOAT_EQ(t.bottom, c.coords.bottom);
        EXPECT_EQ(loaded.LineHeight(), c.lineHeight);
        EXPECT_EQ(loaded.Rect(200).width, c.glyph.width);
        Manager().Release(loaded.Texture());
        m_renderer->UserShaders().Release(loaded.UserShader());
        Manager().ReleaseAll();   // the next case's page has the same name
    }
}

TEST_F(FontTest, ASecondLoadGivesBackThePageAndShaderOfTheFirst) {
    WriteFont(Narrow(14));
    ASSERT_EQ(Load(), 0);
    ASSERT_EQ(Load(), 0);
    ASSERT_NE(m_font.Texture(), nullptr);
    ASSERT_NE(m_font.UserShader(), nullptr);
    EXPECT_EQ(Manager().Find("iarial.tga"), m_font.Texture());
    // After two loads the page and shader each have a reference count of 1, so the second load
    // released what the first one held before taking them again.
    EXPECT_EQ(m_font.Texture()->refCount, 1);
    EXPECT_EQ(m_renderer->UserShaders().Count(), 1);
    EXPECT_EQ(m_font.UserShader()->refCount, 1);
}

TEST_F(FontTest, ThePageShowsEachGlyphAsABox) {
    WriteFont(datagen::GridFont(14, 16));
    ASSERT_EQ(Load(), 0);
    plat::IDirect3DTexture9* page = m_font.Texture()->Texture2D();
    ASSERT_NE(page, nullptr);
    const CZPH_Font::GlyphRect& g = m_font.Rect('A');   // column 1, row 4: x 16, y 64, width 2 + 65 % 14 = 11
    EXPECT_EQ(g.x, 16u);
    EXPECT_EQ(g.y, 64u);
    EXPECT_EQ(g.width, 11u);
    // The box's top edge is at y + 1 and its bottom at y + lineHeight (14), matching the rows that
    // the texture coordinates span.
    EXPECT_EQ(Texel(page, 0, g.x, g.y + 1), 0xFFFFFFFFu);                     // top-left corner
    EXPECT_EQ(Texel(page, 0, g.x + g.width - 1, g.y + 14), 0xFFFFFFFFu);      // bottom-right corner
    EXPECT_EQ(Texel(page, 0, g.x + 3, g.y + 7) >> 24, 0u);                    // inside: clear
    EXPECT_EQ(Texel(page, 0, g.x + 3, g.y) >> 24, 0u);                        // the row above: clear
}

TEST_F(FontTest, EachCharacterIsSixVerticesOfItsGlyphStartingAtTheLastRightEdge) {
    WriteFont(Narrow(14));
    ASSERT_EQ(Load(), 0);
    TextVertex v[18];
    // The string's bytes 1, 200 and 2 are widths 5, 4 and 6 in the Narrow font, so starting from x
    // 3 the quads run 3 to 8, 8 to 12 and 12 to 18, each starting at the previous right edge.
    ASSERT_EQ(m_font.BuildTextVertices(3, 5, "\x01\xC8\x02", 0x80FF0000u, v, 18), 18u);
    const struct { uint8_t c; float left, right; } quads[] = {{1, 3, 8}, {200, 8, 12}, {2, 12, 18}};
    for (int q = 0; q < 3; ++q) {
        SCOPED_TRACE(q);
        const CZPH_Font::GlyphCoords& t = m_font.Coords(quads[q].c);
        const float l = quads[q].left, r = quads[q].right;
        // Two triangles per quad: bottom-right, bottom-left, top-left, then top-left, top-right,
        // bottom-right. The bottom is at y + lineHeight + 1, 5 + 14 + 1 = 20, and every vertex
        // carries the text colour.
        const TextVertex expected[6] = {
            {r, 20, 0, 1, 0x80FF0000u, t.right, t.bottom}, {l, 20, 0, 1, 0x80FF0000u, t.left, t.bottom},
            {l, 5, 0, 1, 0x80FF0000u, t.left, t.top},      {l, 5, 0, 1, 0x80FF0000u, t.left, t.top},
            {r, 5, 0, 1, 0x80FF0000u, t.right, t.top},     {r, 20, 0, 1, 0x80FF0000u, t.right, t.bottom},
        };
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            const TextVertex& a = v[q * 6 + i];
            const TextVertex& e = expected[i];
            EXPECT_EQ(a.x, e.x);
            EXPECT_EQ(a.y, e.y);
            EXPECT_EQ(a.z, 0.0f);
            EXPECT_EQ(a.rhw, 1.0f);
            EXPECT_EQ(a.colour, e.colour);
            EXPECT_EQ(a.u, e.u);
            EXPECT_EQ(a.v, e.v);
        }
    }
    EXPECT_FLOAT_EQ(m_font.Coords(200).left, 200.0f / 256);   // code 200 is glyph 200, not a negative one
}

struct BuildCase {
    const char* what;
    int32_t x;
    const char* text;
    uint32_t capacity;
    uint32_t written;
    // Before writing, BuildTextVertices zeroes min(capacity, 6 x text length) vertices, as with
    // capacity 13 and three characters, where 12 are written and 13 zeroed.
    uint32_t cleared;     // vertices zeroed or written from the start of the buffer
};

TEST_F(FontTest, BuildingStopsAtCapacityOrPastTheScreensRightEdge) {
    WriteFont(Narrow(14));   // glyph 'A' (65) is 5 wide
    ASSERT_EQ(Load(), 0);
    // On the 64-pixel buffer with 5-wide glyphs, x 44 gives right edges 49, 54, 59, 64 and then
    // 69. The fifth quad crosses the edge and is the last one written (30 vertices). At x 45 the
    // fourth quad ends at 65 (24 vertices). A quad is also dropped whole when all six of its
    // vertices do not fit.
    const BuildCase cases[] = {
        {"all fit", 0, "AAA", 100, 18, 18},
        {"capacity of two characters and one vertex", 0, "AAA", 13, 12, 13},
        {"capacity below one character", 0, "AAA", 5, 0, 5},
        {"empty text", 0, "", 100, 0, 0},
        {"right edge at the width is still inside", 44, "AAAAAA", 100, 30, 36},
        {"first character past the edge is the last", 45, "AAAAAA", 100, 24, 36},
        {"already past the edge: one character", 70, "AAA", 100, 6, 18},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.what);
        TextVertex v[101];
        // Filling with 0xAB lets the checks tell zeroed vertices from untouched ones past the
        // cleared count.
        std::memset(v, 0xAB, sizeof v);
        EXPECT_EQ(m_font.BuildTextVertices(c.x, 0, c.text, 0xFFFFFFFFu, v, c.capacity), c.written);
        for (uint32_t i = c.written; i < c.cleared; ++i) EXPECT_EQ(v[i].colour, 0u) << i;
        for (uint32_t i = c.cleared; i < 101; ++i) EXPECT_EQ(v[i].colour, 0xABABABABu) << i;
    }
}
