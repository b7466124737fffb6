#pragma once
#include "gui/GUIObject.h"
#include "platform/gfx/D3D9.h"
#include "platform/text/Gdi.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CGUIIconTable;
class CGUIObject;

// One laid-out character of a text box.
struct GUIGlyph {
    char16_t drawn = 0;       // '*' in password boxes, the icon index for icon glyphs
    char16_t source = 0;      // the unit as appended
    int32_t x = 0, y = 0;     // top-left in the box's area; y grows as lines are added
    int32_t width = 0, height = 0;
    int32_t tag = -1;
    uint32_t colour = 0;      // ARGB
    uint8_t laidOut = 0;      // 0 for a space that wrapped: kept in the text, never drawn
    uint8_t icon = 0;
};

// The shape of a text box's area and how its text is spaced.
struct GUITextBoxShape {
    int32_t areaWidth = 0;    // right x - left x + 1
    int32_t areaHeight = 0;   // bottom y - top y + 1
    int32_t charSize = 12;    // line height in pixels
    int32_t leftMargin = 0;
    int32_t topMargin = 0;    // also the gap between lines
    int32_t charGap = 0;
    int32_t maxLength = -1;   // -1: a multi-line box
    int32_t maxLines = 1;
    bool editable = false;
    bool password = false;
};

// Where a text box's text goes: the shared DIB (the one the measuring context draws into) and the box's texture with the area's top-left in it.
struct GUITextCanvas {
    const uint32_t* dib = nullptr;               // 512 by 512, 0x00RRGGBB, rows from the top
    plat::IDirect3DTexture9* texture = nullptr;  // 512 by 512, A4R4G4B4
    int32_t row = 0, column = 0;                 // the area's top-left in the texture
};

// How a text box's text looks when drawn.
struct GUITextLook {
    uint32_t objectColour = 0;    // ARGB background of the box
    bool enabled = true;
    bool caret = false;           // editable, focused and enabled
    bool centring = false;
    int32_t highlightTag = -1;
    uint32_t highlightColour = 0;
    uint32_t shadowColour = 0xFF010101;
    uint32_t caretColour = 0xFFFFFFFF;
    const CGUIIconTable* icons = nullptr;   // the groups that icon glyphs name
};

// The glyph store and layout of one text box. Glyphs live in one block allocated when the shape is set and
// are recycled as a ring: dropping the first line hands its glyphs back to the free end, so appending to a
// full box allocates nothing.
class GUITextLayout {
public:
    static constexpr int32_t kRebaseLimit = 2000000000;
    static constexpr int32_t kMaxWidest = 256;
    static constexpr int32_t kMaxHeight = 512;
    static constexpr int32_t kCanvasEdge = 512;
    // A bound on what a loaded shape can ask for, far above what a full screen of lines needs: a project file
    // names hundreds of boxes, each of which would otherwise take as much as its corners claim.
    static constexpr size_t kMaxCapacity = 1u << 16;
    static constexpr size_t kMaxIconsPerDraw = 10;

    // Allocates the glyph block and the line table for the shape; the text starts empty.
    void SetShape(const GUITextBoxShape& shape);
    // Takes the area, spacing and flags of the shape but keeps the glyph block, its length mode and the text;
    // the visible lines follow the area and the line step.
    void SetMetrics(const GUITextBoxShape& shape);
    const GUITextBoxShape& Shape() const { return m_shape; }
    // Text is measured with this font in this context; scroll changes are reported through the owner.
    void SetDrawing(plat::HDC dc, plat::HFONT font) { m_dc = dc; m_font = font; }
    void SetOwner(CGUIObject* owner) { m_owner = owner; }
    void SetColour(uint32_t argb) { m_colour = argb; }
    void SetTag(int32_t tag) { m_tag = tag; }
    // The area's height changed (quad set, moved or loaded): visible lines = height / (char size + spacing).
    void SetVisibleFromSpacing(int32_t areaHeight, int32_t spacing);

    int32_t AppendText(const char16_t* text, int32_t n, bool icon);
    int32_t AppendIcon(int32_t index);
    void NewLine();
    void AppendLine(const char16_t* text, int32_t n, int32_t tag);
    void Clear();
    // Takes the last glyph back, its line with it when it was the line's first, and scrolls as an append
    // does; false in an empty box.
    bool Backspace();
    void SetFirstVisible(int32_t line) { m_firstVisible = line; m_dirty = true; }
    // Moves every glyph up by the first glyph's distance below the top margin.
    void Rebase();
    // The glyphs drawn: from the first glyph of the first visible line to before the first glyph of the line
    // after the visible ones, or to the end when the box holds one line, shows every line it can hold, or
    // has no further line. The view is held inside the text first.
    void VisibleRange(int32_t& first, int32_t& end);
    // The tag of the first laid-out, tagged glyph of the visible lines under (x, y), in the area's pixels;
    // -1 when there is none.
    int32_t TagAt(int32_t x, int32_t y);

    // Draws the visible text into the DIB and converts the area into the texture: pass 0 plain, 2 the
    // shadow one pixel right and down, 1 the text over what pass 2 left. Then the first cells of the icon
    // glyphs' groups (at most 10) are copied in at their places.
    void RenderText(int32_t pass, const GUITextCanvas& canvas, const GUITextLook& look);
    // Draws the visible text into the measuring context's bitmap only, from its origin.
    void DrawIntoDib(int32_t pass, const GUITextLook& look);
    // The box's screen rectangle when sized to its text from (x, y) and held inside the screen.
    GUIRect FitToText(int32_t x, int32_t y, int32_t screenWidth, int32_t screenHeight) const;

    // A DIB colour as an opaque A4R4G4B4 texel, and the background texel of an ARGB object colour.
    static uint16_t Texel(uint32_t rgb);
    static uint16_t BackgroundTexel(uint32_t argb, bool enabled);
    // Converts the area of the DIB into texels from (row, column) on; both are clipped to 512 by 512. Black
    // becomes the background, or leaves the texel as it is when background is negative.
    static void Upload(const uint32_t* dib, int32_t width, int32_t height, uint8_t* texels, int32_t pitch,
                       int32_t row, int32_t column, int32_t background);

    size_t Capacity() const { return m_glyphs.size(); }
    int32_t UsableLength() const;
    int32_t Count() const { return m_count; }
    int32_t LaidOutCount() const { return m_laidOut; }
    const GUIGlyph& At(int32_t i) const { return m_glyphs[Physical(i)]; }   // i in 0 .. Count() - 1
    int32_t LineCount() const { return static_cast<int32_t>(m_lines.size()); }
    int32_t LineStart(int32_t line) const { return m_lines[static_cast<size_t>(line)]; }   // 0-based line
    int32_t VisibleLines() const { return m_visible; }
    int32_t FirstVisible() const { return m_firstVisible; }
    bool Truncated() const { return m_truncated; }
    int32_t TruncatedAt() const { return m_truncatedAt; }
    int32_t Widest() const { return m_widest; }
    int32_t TotalHeight() const { return m_totalHeight; }
    bool Dirty() const { return m_dirty; }
    void ClearDirty() { m_dirty = false; }

private:
    // i is below the capacity, so the ring wraps at most once.
    size_t Physical(int32_t i) const {
        size_t p = m_first + static_cast<size_t>(i);
        return p >= m_glyphs.size() ? p - m_glyphs.size() : p;
    }
    GUIGlyph& Slot(int32_t i) { return m_glyphs[Physical(i)]; }
    bool LayOut(char16_t unit, bool icon);
    bool Wrap(GUIGlyph& g);
    void StartLine(int32_t index);
    void MoveWordDown(int32_t from);
    void DropFirstLine();
    void Scroll(int32_t oldLines);
    int32_t LineStep() const { return m_shape.charSize + m_shape.topMargin; }

    struct PendingIcon {
        int32_t index, x, y;   // the icon group and the glyph's place in the area
    };

    GUITextBoxShape m_shape;
    std::array<PendingIcon, kMaxIconsPerDraw> m_icons{};
    size_t m_iconCount = 0;
    std::vector<GUIGlyph> m_glyphs;
    std::vector<int32_t> m_lines;       // first glyph of each line, counted from the first glyph
    size_t m_first = 0;                 // block index of the first glyph
    int32_t m_count = 0;
    int32_t m_laidOut = 0;
    bool m_truncated = false;
    int32_t m_truncatedAt = 0;
    bool m_newLinePending = false;
    int32_t m_visible = 1;
    int32_t m_firstVisible = 1;
    int32_t m_widest = 0;
    int32_t m_totalHeight = 0;
    int32_t m_tag = -1;
    uint32_t m_colour = 0xFFFFFFFF;
    bool m_dirty = false;
    plat::HDC m_dc = nullptr;
    plat::HFONT m_font = nullptr;
    CGUIObject* m_owner = nullptr;
};
