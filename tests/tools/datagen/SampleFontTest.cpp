// The sample set's bitmap font as the client reads it: a ".fnt" file of its one size and a page the image reader
// takes, each character's ink inside the part of its rectangle that the client shows.
#include "platform/core/ByteIO.h"
#include "platform/gfx/ImageDecode.h"
#include "platform/text/Gdi.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/FontWriter.h"
#include "tools/datagen/SampleData.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Rect {
    uint32_t x = 0, y = 0, width = 0;
};

// The family of the face fontconfig draws a font of that name and weight with.
std::string OfferedFace(const char* face, int32_t weight) {
    plat::LOGFONTA logFont;
    logFont.lfHeight = 14;
    logFont.lfWeight = weight;
    std::snprintf(logFont.lfFaceName, sizeof logFont.lfFaceName, "%s", face);
    const plat::HFONT font = plat::CreateFontIndirectA(&logFont);
    const plat::HDC dc = plat::CreateCompatibleDC(nullptr);
    plat::SelectObject(dc, font);
    char family[plat::LF_FACESIZE] = {};
    plat::GetTextFaceA(dc, sizeof family, family);
    plat::DeleteDC(dc);
    plat::DeleteObject(font);
    return family;
}

} // namespace

TEST(SampleFont, EachCharacterOfTheCodePageHasItsOwnInkWhereTheClientShowsIt) {
    TempFolder folder;
    std::string error;
    ASSERT_TRUE(datagen::WriteSampleFont(folder.Path(), &error)) << error;
    const std::vector<uint8_t> fnt = folder.Bytes("iarial.fnt"), tga = folder.Bytes("iarial.tga");
    ASSERT_EQ(fnt.size(), 3076u);
    plat::gfx::DecodedImage page;
    ASSERT_TRUE(plat::gfx::DecodeImageFile(tga.data(), tga.size(), &page));
    const uint32_t width = page.width, height = page.height;
    plat::ByteReader r(fnt.data(), fnt.size());
    const uint32_t line = r.U32();
    std::array<Rect, 256> rects;
    for (Rect& g : rects) g = {r.U32(), r.U32(), r.U32()};
    ASSERT_GT(line, 0u);
    ASSERT_LE(line, height);

    // The client draws columns x to x + width - 2 and rows y + 1 to y + line height of a glyph's rectangle.
    std::vector<int> owner(static_cast<size_t>(width) * height, -1);
    const auto alpha = [&](uint32_t x, uint32_t y) { return page.levels[0][(static_cast<size_t>(y) * width + x) * 4 + 3]; };
    std::array<std::vector<uint8_t>, 256> ink;
    for (uint32_t c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        const Rect& g = rects[c];
        if (g.width == 0) continue;
        ASSERT_LE(g.x + g.width, width);
        ASSERT_LE(g.y + line + 1, height);
        for (uint32_t y = g.y + 1; y <= g.y + line; ++y)
            for (uint32_t x = g.x; x + 1 < g.x + g.width; ++x) {
                int& o = owner[static_cast<size_t>(y) * width + x];
                EXPECT_EQ(o, -1) << "shared with " << o;
                o = static_cast<int>(c);
                ink[c].push_back(alpha(x, y));
            }
    }
    size_t stray = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) stray += alpha(x, y) != 0 && owner[static_cast<size_t>(y) * width + x] < 0;
    EXPECT_EQ(stray, 0u) << "ink the client never shows";

    const auto inked = [&](uint32_t c) {
        for (uint8_t a : ink[c])
            if (a >= 0x80) return true;
        return false;
    };
    // The control characters and the five codes the page leaves undefined take no room; every other character
    // but the spaces and the soft hyphen shows.
    for (uint32_t c = 0; c < 256; ++c) {
        SCOPED_TRACE(c);
        const bool control = c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
        const bool blank = c == 0x20 || c == 0xA0 || c == 0xAD;
        if (control) {
            EXPECT_EQ(rects[c].width, 0u);
        } else if (!blank) {
            EXPECT_TRUE(inked(c));
        }
    }
    EXPECT_GT(rects[' '].width, 1u) << "a space moves the pen";

    const std::string distinct = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-!%";
    for (size_t i = 0; i < distinct.size(); ++i)
        for (size_t j = 0; j < i; ++j) {
            const auto a = static_cast<uint8_t>(distinct[i]), b = static_cast<uint8_t>(distinct[j]);
            EXPECT_NE(ink[a], ink[b]) << distinct[i] << " and " << distinct[j];
        }
}

// Fontconfig answers any face name with some installed face; a page is drawn only with the face asked for, and
// without it the reason names that face and the one offered in its place.
TEST(SampleFont, DrawsOnlyWithTheFaceAskedFor) {
    const struct {
        const char* what;
        const char* face;
        int32_t weight;
        const char* named;   // in the reason, or null when the page is drawn
    } cases[] = {
        {"the sample's face", "DejaVu Sans", plat::FW_BOLD, nullptr},
        {"its name in another case", "dejavu sans", plat::FW_BOLD, nullptr},
        {"a bold face not installed", "Morvalen Missing Sans", plat::FW_BOLD, "the face Morvalen Missing Sans Bold is"},
        {"a regular face not installed", "Morvalen Missing Sans", plat::FW_NORMAL, "the face Morvalen Missing Sans is"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const datagen::DrawnFont drawn = datagen::DrawCodePageFont(c.face, c.weight, 14, 256, 256);
        if (!c.named) {
            EXPECT_FALSE(drawn.page.empty());
            EXPECT_EQ(drawn.error, "");
            continue;
        }
        const std::string offered = OfferedFace(c.face, c.weight);
        ASSERT_FALSE(offered.empty());
        EXPECT_TRUE(drawn.page.empty());
        EXPECT_NE(drawn.error.find(c.named), std::string::npos) << drawn.error;
        EXPECT_NE(drawn.error.find("fontconfig offers " + offered), std::string::npos) << drawn.error;
    }
}
