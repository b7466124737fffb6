#pragma once
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/SampleMenuTheme.h"
#include "tools/datagen/ThemeCanvas.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// The interface theme's parts, written into a UI project and drawn into its page together, so that every
// object's coordinates name the cell drawn for it: windows with a border and a title bar, buttons, check
// boxes, labels, sunken fields, text boxes, lists, emblems. The menu and game themes build their screens
// from them.
namespace datagen {

struct ThemeBox {
    float x, y, w, h;
};

// Rows of a 512-texel character space, from `top` to `bottom` (not included), from column `left` on.
struct SpaceBand {
    uint32_t space;
    int32_t top = 0, bottom = 511, left = 0;
};

// Areas of character spaces, handed out row by row in each band: a box goes to the first band with room for it,
// so the narrow boxes after a wide one still fill what the wide one left.
class SpaceShelf {
public:
    explicit SpaceShelf(std::initializer_list<SpaceBand> bands);
    // The space of the last area handed out.
    uint32_t Space() const { return m_bands[m_at].band.space; }
    // The area for a box of that size; false when no band has room for it.
    bool Take(int32_t w, int32_t h, PrjQuad& area);

private:
    struct Filling {
        SpaceBand band;
        int32_t x, y, rowHeight = 0;
    };
    std::vector<Filling> m_bands;
    size_t m_at = 0;
};

class ThemeProjectBuilder {
public:
    const std::vector<uint8_t>& Project() const { return m_writer.Bytes(); }
    const ThemeCanvas& Page() const { return m_canvas; }
    const std::vector<ThemeCaption>& Captions() const { return m_captions; }
    // False when a cell or a text area found no room (the project would draw the wrong pixels), or a control
    // has no caption of its own.
    bool Fits() const { return m_fits; }

protected:
    // Without `paint` the cells are only placed: the project is the same for every language. The page is 1024
    // texels wide and `pageHeight` high.
    ThemeProjectBuilder(int32_t screenWidth, uint32_t language, bool paint, uint32_t kind, const std::string& page,
                        int32_t pageHeight = 1024);

    // Starts the project again for another screen width on the same page: the cells drawn so far keep their
    // places, so one page serves the projects of both widths.
    void Restart(int32_t screenWidth);

    PrjObject Object(const ThemeBox& b, uint32_t id, uint32_t layout = 0) const;
    uint32_t NextDecoration() { return m_decoration++; }

    // A cell drawn once and shared by every object that asks for the same look.
    template <typename Paint>
    ThemeCell Cell(const std::string& key, int32_t w, int32_t h, Paint paint) {
        const auto found = m_cells.find(key);
        if (found != m_cells.end()) return found->second;
        const ThemeCell cell = m_canvas.Reserve(w, h);
        if (cell.width > 0 && m_paint) paint(cell);
        m_fits = m_fits && cell.width > 0;
        m_cells.emplace(key, cell);
        return cell;
    }
    ThemeCell Solid(uint32_t argb);
    void Ink(const ThemeCell& c, uint32_t textId, int32_t height, int32_t margin);
    static std::string Key(const char* what, uint32_t textId, const ThemeBox& b);

    void Image(const ThemeBox& b, uint32_t id, const ThemeCell& cell, uint32_t shown = 1);
    // A window: its body, a border of two pixels and, with a title, a title bar along its top (the object
    // `titleBar`, or one of the theme's own); the caller writes its contents and closes it with End.
    void Window(uint32_t id, const ThemeBox& b, uint32_t title, uint32_t layout = 0, uint32_t shown = 1,
                uint32_t titleBar = 0);
    // A window whose body leaves a see-through hole: what is drawn under the GUI shows there.
    void WindowAround(uint32_t id, const ThemeBox& b, const ThemeBox& hole, uint32_t title, uint32_t shown = 1);
    void End() { m_writer.Pop(); }
    // The border and the title bar of a window whose body is written.
    void Frame(const ThemeBox& b, uint32_t title, uint32_t titleBar);
    void Button(uint32_t id, const ThemeBox& b, uint32_t text, uint32_t shown = 1);
    void CheckBox(uint32_t id, const ThemeBox& b, uint32_t text);
    // A check box drawn as a tab: raised while chosen, sunken otherwise.
    void Tab(uint32_t id, const ThemeBox& b, uint32_t text);
    void Label(const ThemeBox& b, uint32_t text);
    // A sunken field behind a text box.
    void Field(const ThemeBox& b);
    void TextBox(uint32_t id, const ThemeBox& b, int32_t maxLength, uint32_t editable, uint32_t password = 0);
    void Entry(uint32_t id, const ThemeBox& b, int32_t maxLength, uint32_t password = 0);
    // A scrolling text box; scrollBar 2 gives it a scroll bar on the right (0 none).
    void List(uint32_t id, const ThemeBox& b, uint32_t scrollBar = 0);
    // A small emblem: a bronze disc on the body colour.
    void Emblem(uint32_t id, const ThemeBox& b, uint32_t shown = 1);
    void Band(uint32_t id, const ThemeBox& b);

    bool m_paint;
    float m_width, m_height;
    uint32_t m_language;
    ThemeCanvas m_canvas;
    PrjWriter m_writer;
    std::vector<ThemeCaption> m_captions;
    bool m_fits = true;
    SpaceShelf m_lines{SpaceBand{1}};
    SpaceShelf m_lists{SpaceBand{3}};

private:
    static PrjHeader Header(uint32_t kind, const std::string& page);
    static float HeightFor(int32_t screenWidth);
    static bool Stretched(const ThemeBox& b, const ThemeCell& cell);
    void PaintButton(const ThemeCell& c, bool pressed, uint32_t text, int32_t size);
    bool TakeArea(SpaceShelf& shelf, const ThemeBox& b, PrjQuad& area);

    std::map<std::string, ThemeCell> m_cells;
    uint32_t m_decoration = kThemeDecorationIds;
    uint32_t m_kind;
    std::string m_pageName;
};

// The theme's colours.
struct ThemeColour {
    static constexpr uint32_t kBody = 0xFF182030u;   // opaque: a window in front hides the one behind
    static constexpr uint32_t kBorderLight = 0xFFC8A060u, kBorderDark = 0xFF6A4A20u;
    static constexpr uint32_t kTitleTop = 0xFF6A4C24u, kTitleBottom = 0xFF3A2812u;
    static constexpr uint32_t kButtonTop = 0xFF52648Au, kButtonBottom = 0xFF27324Au;
    static constexpr uint32_t kPressedTop = 0xFF1E2638u, kPressedBottom = 0xFF34425Eu;
    static constexpr uint32_t kBevelLight = 0xFF95A8CCu, kBevelDark = 0xFF0C1018u;
    static constexpr uint32_t kField = 0xFF0A0E16u;
    static constexpr uint32_t kRowBand = 0x60304060u;
    // A text box's own ground under its text, whatever lies behind the window: dark enough that the client's
    // white, red, green, yellow and magenta lines read on it.
    static constexpr uint32_t kTextBoxTint = 0xFF0A0E16u;
};

} // namespace datagen
