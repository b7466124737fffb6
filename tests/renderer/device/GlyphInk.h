#pragma once
#include "renderer/BitmapFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The pixels of one character's quad that the text lights.
struct GlyphInk {
    int width = 0, height = 0;
    std::vector<bool> lit;
    bool operator==(const GlyphInk&) const = default;
    bool Any() const { return std::find(lit.begin(), lit.end(), true) != lit.end(); }
};

// A captured pixel: blue, green, red and alpha bytes.
using LitPixel = std::function<bool(const uint8_t* pixel)>;

// The ink of each character of a text the font drew with its top-left at (x, y) on a captured screen (4 bytes
// a pixel, rows of screenWidth), cut along the quads the font gives its characters: each as wide as its glyph
// and a line and one row high.
inline std::vector<GlyphInk> InkOfText(const std::vector<uint8_t>& screen, int screenWidth, const CZPH_Font& font, int x,
                                       int y, const std::string& text, const LitPixel& lit) {
    std::vector<GlyphInk> characters;
    const int screenHeight = static_cast<int>(screen.size() / 4) / screenWidth;
    for (char c : text) {
        GlyphInk ink;
        ink.width = static_cast<int>(font.Rect(static_cast<uint8_t>(c)).width);
        ink.height = static_cast<int>(font.LineHeight()) + 1;
        for (int py = y; py < y + ink.height; ++py)
            for (int px = x; px < x + ink.width; ++px) {
                const bool inside = px >= 0 && py >= 0 && px < screenWidth && py < screenHeight;
                ink.lit.push_back(inside && lit(&screen[(static_cast<size_t>(py) * screenWidth + static_cast<size_t>(px)) * 4]));
            }
        characters.push_back(ink);
        x += ink.width;
    }
    return characters;
}

// What a page of glyph boxes shows: ink as tall as the line with nothing lit more than two pixels inside the
// edges of its bounding box (the client's sampling may show an edge twice).
inline bool CellOutline(const GlyphInk& ink, int lineHeight) {
    int left = ink.width, right = -1, top = ink.height, bottom = -1;
    const auto at = [&](int x, int y) { return ink.lit[static_cast<size_t>(y * ink.width + x)]; };
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            if (at(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (bottom - top + 1 < lineHeight) return false;
    for (int y = top + 2; y <= bottom - 2; ++y)
        for (int x = left + 2; x <= right - 2; ++x)
            if (at(x, y)) return false;
    return true;
}

// A text reads: each character shows ink that is no empty cell's outline, the same character the same ink and
// different characters different ink.
inline void ExpectReads(const std::vector<GlyphInk>& characters, const std::string& text, int lineHeight) {
    ASSERT_EQ(characters.size(), text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        SCOPED_TRACE(std::string("'") + text[i] + "'");
        if (text[i] == ' ') {
            EXPECT_FALSE(characters[i].Any());
            continue;
        }
        EXPECT_TRUE(characters[i].Any());
        EXPECT_FALSE(CellOutline(characters[i], lineHeight)) << "the outline of an empty cell";
        for (size_t j = 0; j < i; ++j)
            EXPECT_EQ(characters[i] == characters[j], text[i] == text[j]) << "beside '" << text[j] << "'";
    }
}
