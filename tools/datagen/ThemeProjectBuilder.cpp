/*
 * Writes UI project objects and paints the page cells they show in the same call. Each look is
 * keyed by kind, text id and size, so Cell reserves and paints it once and later objects with the
 * same key reuse its coordinates; text boxes instead take areas of character spaces from a
 * SpaceShelf. Window writes a body, pushes it as the parent of what follows and draws the frame,
 * and the caller closes it with End. Captions pairs each object that shows text with its text id.
 */
#include "tools/datagen/ThemeProjectBuilder.h"

#include "tools/datagen/SampleTexts.h"

#include <algorithm>

namespace datagen {

namespace {

constexpr int32_t kPageEdge = 1024;
constexpr int32_t kSpaceEdge = 511;   // character spaces are addressed in 511ths of their edge
constexpr float kSpaceTexels = 512;

using C = ThemeColour;

// A text box's area in a character space, in the space's own coordinates. The runtime places the area at its
// coordinates times 511, rounded, and the renderer samples each pixel at its coordinates times 512: coordinates
// at the middles of the area's texels there put every pixel on a texel of its own, and the filter that mixes
// texels reads none of a neighbour's past the area's top or left edge.
PrjQuad SpaceArea(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Example: an area at x 10, 100 wide gets left 10.5/512 and right 109.5/512, the middles of
    // its first and last texels.
    const auto middle = [](int32_t texel) { return (static_cast<float>(texel) + 0.5f) / kSpaceTexels; };
    const float l = middle(x), t = middle(y), r = middle(x + w - 1), b = middle(y + h - 1);
    return {l, t, r, t, r, b, l, b};
}

} // namespace

SpaceShelf::SpaceShelf(std::initializer_list<SpaceBand> bands) {
    for (const SpaceBand& band : bands) m_bands.push_back({band, band.left, band.top});
}

// Bands are tried in order, each wrapping to its own left column when a box would pass column 511;
// only the band that takes the box moves its cursor, so a failed call changes nothing. Example: at
// x 400 with a 20-high row, a 200-wide box wraps since 400 + 200 > 511, landing at the left column
// 20 rows lower.
bool SpaceShelf::Take(int32_t w, int32_t h, PrjQuad& area) {
    for (size_t at = 0; at < m_bands.size(); ++at) {
        Filling& f = m_bands[at];
        int32_t x = f.x, y = f.y, rowHeight = f.rowHeight;
        if (x + w > kSpaceEdge) {
            x = f.band.left;
            y += rowHeight;
            rowHeight = 0;
        }
        if (x + w > kSpaceEdge || y + h > f.band.bottom) continue;
        area = SpaceArea(x, y, w, h);
        f.x = x + w;
        f.y = y;
        f.rowHeight = std::max(rowHeight, h);
        // Space reads this to name the space of the area just taken.
        m_at = at;
        return true;
    }
    return false;
}

ThemeProjectBuilder::ThemeProjectBuilder(int32_t screenWidth, uint32_t language, bool paint, uint32_t kind,
                                         const std::string& page, int32_t pageHeight)
    : m_paint(paint), m_width(static_cast<float>(screenWidth)), m_height(HeightFor(screenWidth)), m_language(language),
      m_canvas(kPageEdge, pageHeight, paint), m_writer(Header(kind, page)), m_kind(kind), m_pageName(page) {}

// Three quarters of the width in whole pixels: 1024 gives 768.
float ThemeProjectBuilder::HeightFor(int32_t screenWidth) {
    return static_cast<float>(screenWidth == 800 ? 600 : screenWidth * 3 / 4);
}

// The cell map and canvas are kept, so cells keyed alike come back at their places; the writer,
// captions and decoration ids start over.
void ThemeProjectBuilder::Restart(int32_t screenWidth) {
    m_width = static_cast<float>(screenWidth);
    m_height = HeightFor(screenWidth);
    m_writer = PrjWriter(Header(m_kind, m_pageName));
    m_captions.clear();
    m_decoration = kThemeDecorationIds;
}

PrjHeader ThemeProjectBuilder::Header(uint32_t kind, const std::string& page) {
    PrjHeader h;
    h.kind = kind;
    h.textures = {page};   // the English page, for a load without a texture list
    return h;
}

// Right and bottom are inclusive pixels: a box at x 10, 100 wide ends at 109.
PrjObject ThemeProjectBuilder::Object(const ThemeBox& b, uint32_t id, uint32_t layout) const {
    PrjObject o = PrjRect(b.x, b.y, b.x + b.w - 1, b.y + b.h - 1, id);
    o.layout = layout;
    o.textureKind = 0;
    o.texture = 0;
    return o;
}

ThemeCell ThemeProjectBuilder::Solid(uint32_t argb) {
    // Each colour has one 4x4 cell; a larger object stretches it through UvStretched, which reads
    // only its inner 2x2 texels.
    return Cell("solid" + std::to_string(argb), 4, 4, [&](const ThemeCell& c) { m_canvas.Fill(c, argb); });
}

void ThemeProjectBuilder::Ink(const ThemeCell& c, uint32_t textId, int32_t height, int32_t margin) {
    const ThemeScript script = m_language == kSampleChinese ? ThemeScript::Chinese : ThemeScript::Latin;
    m_canvas.Caption(c, SampleTextOf(textId, m_language), kThemeInk, height, margin, script);
}

std::string ThemeProjectBuilder::Key(const char* what, uint32_t textId, const ThemeBox& b) {
    return std::string(what) + std::to_string(textId) + "x" + std::to_string(static_cast<int>(b.w)) + "x" +
           std::to_string(static_cast<int>(b.h));
}

void ThemeProjectBuilder::Image(const ThemeBox& b, uint32_t id, const ThemeCell& cell, uint32_t shown) {
    PrjObject o = Object(b, id);
    o.shown = shown;
    // A box the size of its cell maps texel for pixel; any other size uses the inset quad so
    // filtering never reaches the gap pixels.
    m_writer.Image(o, Stretched(b, cell) ? m_canvas.UvStretched(cell) : m_canvas.Uv(cell));
}

bool ThemeProjectBuilder::Stretched(const ThemeBox& b, const ThemeCell& cell) {
    return static_cast<int32_t>(b.w) != cell.width || static_cast<int32_t>(b.h) != cell.height;
}

void ThemeProjectBuilder::Window(uint32_t id, const ThemeBox& b, uint32_t title, uint32_t layout, uint32_t shown,
                                 uint32_t titleBar) {
    PrjObject body = Object(b, id, layout);
    body.shown = shown;
    // The hit test passes over hidden objects only when they are disabled: a window written hidden is written
    // disabled, and the client enables it as it shows it.
    body.enabled = shown;
    m_writer.Image(body, m_canvas.UvStretched(Solid(C::kBody)));
    // Everything written until End, starting with the frame, goes under the body.
    m_writer.Push();
    Frame(b, title, titleBar);
}

void ThemeProjectBuilder::WindowAround(uint32_t id, const ThemeBox& b, const ThemeBox& hole, uint32_t title,
                                       uint32_t shown) {
    PrjObject body = Object(b, id);
    body.shown = shown;
    // The body's 4x4 cell is never painted and keeps the page's transparent pixels, so only the
    // four strips around the hole cover what is behind.
    m_writer.Image(body, m_canvas.UvStretched(Cell("clear", 4, 4, [](const ThemeCell&) {})));
    m_writer.Push();
    const ThemeCell solid = Solid(C::kBody);
    const float holeRight = hole.x + hole.w, holeBottom = hole.y + hole.h;
    // Strips above and below the hole span the full width, those beside it only the hole's height.
    // Example: a box at y 0, 300 high, with a hole from y 50, 200 high, gives 50-high strips above
    // and below.
    Image({b.x, b.y, b.w, hole.y - b.y}, NextDecoration(), solid);
    Image({b.x, holeBottom, b.w, b.y + b.h - holeBottom}, NextDecoration(), solid);
    Image({b.x, hole.y, hole.x - b.x, hole.h}, NextDecoration(), solid);
    Image({holeRight, hole.y, b.x + b.w - holeRight, hole.h}, NextDecoration(), solid);
    Frame(b, title, 0);
}

void ThemeProjectBuilder::Frame(const ThemeBox& b, uint32_t title, uint32_t titleBar) {
    const ThemeCell light = Solid(C::kBorderLight), dark = Solid(C::kBorderDark);
    // Each edge is 2 pixels; the dark bottom and right strips are written after the light ones.
    Image({b.x, b.y, b.w, 2}, NextDecoration(), light);
    Image({b.x, b.y, 2, b.h}, NextDecoration(), light);
    Image({b.x, b.y + b.h - 2, b.w, 2}, NextDecoration(), dark);
    Image({b.x + b.w - 2, b.y, 2, b.h}, NextDecoration(), dark);
    if (title) {
        // The bar sits inside the border, 4 pixels narrower than the window; windows of equal
        // width and title share its cell.
        const ThemeBox bar{b.x + 2, b.y + 2, b.w - 4, 24};
        const ThemeCell cell = Cell(Key("title", title, bar), static_cast<int32_t>(bar.w), 24, [&](const ThemeCell& c) {
            m_canvas.Gradient(c, C::kTitleTop, C::kTitleBottom);
            m_canvas.Fill({c.x, c.y + c.height - 1, c.width, 1}, C::kBorderDark);
            Ink(c, title, 17, 3);
        });
        // The caption is recorded against whichever object shows the bar: titleBar, or a fresh
        // decoration id.
        const uint32_t bearer = titleBar ? titleBar : NextDecoration();
        Image(bar, bearer, cell);
        m_captions.push_back({bearer, title});
    }
}

void ThemeProjectBuilder::PaintButton(const ThemeCell& c, bool pressed, uint32_t text, int32_t size) {
    m_canvas.Gradient(c, pressed ? C::kPressedTop : C::kButtonTop, pressed ? C::kPressedBottom : C::kButtonBottom);
    m_canvas.Bevel(c, 2, pressed ? C::kBevelDark : C::kBevelLight, pressed ? C::kBevelLight : C::kBevelDark);
    Ink(c, text, size, 4);
}

void ThemeProjectBuilder::Button(uint32_t id, const ThemeBox& b, uint32_t text, uint32_t shown) {
    const int32_t size = b.h >= 32 ? 20 : 15;
    const int32_t w = static_cast<int32_t>(b.w), h = static_cast<int32_t>(b.h);
    // Both keys include the box size, so one text on two button sizes is drawn twice.
    const ThemeCell normal = Cell(Key("button", text, b), w, h, [&](const ThemeCell& c) { PaintButton(c, false, text, size); });
    const ThemeCell pressed = Cell(Key("pressed", text, b), w, h, [&](const ThemeCell& c) { PaintButton(c, true, text, size); });
    PrjObject o = Object(b, id);
    o.shown = shown;
    o.enabled = shown;   // as a hidden window: the client enables the control as it shows it
    m_writer.Button(o, m_canvas.Uv(normal), m_canvas.Uv(pressed));
    m_captions.push_back({id, text});
}

void ThemeProjectBuilder::CheckBox(uint32_t id, const ThemeBox& b, uint32_t text) {
    const int32_t w = static_cast<int32_t>(b.w), h = static_cast<int32_t>(b.h);
    auto paint = [&](const ThemeCell& c, bool checked) {
        // A 14-pixel box 1 pixel in, centred vertically; the text starts at 18, 3 pixels past the
        // box.
        const ThemeCell box{c.x + 1, c.y + (c.height - 14) / 2, 14, 14};
        m_canvas.Fill(box, C::kField);
        m_canvas.Bevel(box, 1, C::kBevelDark, C::kBevelLight);
        if (checked) m_canvas.Fill({box.x + 3, box.y + 3, 8, 8}, C::kBorderLight);
        Ink({c.x + 18, c.y, c.width - 18, c.height}, text, 14, 1);
    };
    const ThemeCell off = Cell(Key("check", text, b), w, h, [&](const ThemeCell& c) { paint(c, false); });
    const ThemeCell on = Cell(Key("checked", text, b), w, h, [&](const ThemeCell& c) { paint(c, true); });
    m_writer.CheckBox(Object(b, id), m_canvas.Uv(off), m_canvas.Uv(on));
    m_captions.push_back({id, text});
}

void ThemeProjectBuilder::Tab(uint32_t id, const ThemeBox& b, uint32_t text) {
    const int32_t w = static_cast<int32_t>(b.w), h = static_cast<int32_t>(b.h);
    auto paint = [&](const ThemeCell& c, bool chosen) {
        m_canvas.Gradient(c, chosen ? C::kTitleTop : C::kPressedTop, chosen ? C::kTitleBottom : C::kPressedBottom);
        m_canvas.Bevel(c, 1, chosen ? C::kBorderLight : C::kBevelDark, chosen ? C::kBorderDark : C::kBevelLight);
        // At most 18 pixels and 5 less than the tab: 13 for an 18-high tab.
        Ink(c, text, std::min(c.height - 5, 18), 2);
    };
    const ThemeCell off = Cell(Key("tab", text, b), w, h, [&](const ThemeCell& c) { paint(c, false); });
    const ThemeCell on = Cell(Key("tabbed", text, b), w, h, [&](const ThemeCell& c) { paint(c, true); });
    m_writer.CheckBox(Object(b, id), m_canvas.Uv(off), m_canvas.Uv(on));
    m_captions.push_back({id, text});
}

void ThemeProjectBuilder::Label(const ThemeBox& b, uint32_t text) {
    const ThemeCell cell = Cell(Key("label", text, b), static_cast<int32_t>(b.w), static_cast<int32_t>(b.h),
                                [&](const ThemeCell& c) { Ink(c, text, 15, 1); });
    // A label takes a decoration id, and its caption is recorded against that id.
    const uint32_t deco = NextDecoration();
    Image(b, deco, cell);
    m_captions.push_back({deco, text});
}

void ThemeProjectBuilder::Field(const ThemeBox& b) {
    // Text id 0 in the key: every field of one size shares a cell.
    const ThemeCell cell = Cell(Key("field", 0, b), static_cast<int32_t>(b.w), static_cast<int32_t>(b.h), [&](const ThemeCell& c) {
        m_canvas.Fill(c, C::kField);
        m_canvas.Bevel(c, 1, C::kBevelDark, C::kBevelLight);
    });
    Image(b, NextDecoration(), cell);
}

bool ThemeProjectBuilder::TakeArea(SpaceShelf& shelf, const ThemeBox& b, PrjQuad& area) {
    const bool taken = shelf.Take(static_cast<int32_t>(b.w), static_cast<int32_t>(b.h), area);
    // One failed area clears m_fits for the rest of the build.
    m_fits = m_fits && taken;
    return taken;
}

void ThemeProjectBuilder::TextBox(uint32_t id, const ThemeBox& b, int32_t maxLength, uint32_t editable, uint32_t password) {
    PrjTextBox t;
    TakeArea(m_lines, b, t.uv);
    PrjObject o = Object(b, id);
    o.colour = C::kTextBoxTint;
    // The text box's texture is the character space the shelf just used, with kind 3 instead of
    // the kind 0 that Object gives image objects.
    o.textureKind = 3;
    o.texture = m_lines.Space();
    t.editable = editable;
    t.password = password;
    t.maxLength = maxLength;
    t.maxLines = 1;
    t.leftMargin = 4;
    t.topMargin = 3;
    m_writer.TextBox(o, t);
}

void ThemeProjectBuilder::Entry(uint32_t id, const ThemeBox& b, int32_t maxLength, uint32_t password) {
    Field(b);
    TextBox(id, b, maxLength, 1, password);
}

void ThemeProjectBuilder::List(uint32_t id, const ThemeBox& b, uint32_t scrollBar) {
    Field(b);
    PrjTextBox t;
    // The scroll bar takes the 12 pixels at the right; the text is drawn into what is left, texel for pixel.
    constexpr float kScrollBarWidth = 12;
    // Example: a 300-wide list with a scroll bar takes a 288-wide area.
    TakeArea(m_lists, {b.x, b.y, scrollBar ? b.w - kScrollBarWidth : b.w, b.h}, t.uv);
    PrjObject box = Object(b, id);
    box.colour = C::kTextBoxTint;
    box.textureKind = 3;
    box.texture = m_lists.Space();
    PrjObject inner = box;
    // The inner object copies the box except for its event id.
    inner.eventId = 2;
    t.maxLines = 50;
    t.leftMargin = 4;
    m_writer.ScrollTextBox(box, inner, t, scrollBar);
}

void ThemeProjectBuilder::Emblem(uint32_t id, const ThemeBox& b, uint32_t shown) {
    // One shared 16x16 cell: a dark disc of radius 7 under a light one of radius 5, leaving a
    // 2-pixel dark ring.
    const ThemeCell cell = Cell("emblem", 16, 16, [&](const ThemeCell& c) {
        m_canvas.Disc(c, 8, 8, 7, C::kBorderDark);
        m_canvas.Disc(c, 8, 8, 5, C::kBorderLight);
    });
    Image(b, id, cell, shown);
}

// The cell holds alpha 0x60 as written, since Fill copies rather than blends.
void ThemeProjectBuilder::Band(uint32_t id, const ThemeBox& b) { Image(b, id, Solid(C::kRowBand)); }

} // namespace datagen
