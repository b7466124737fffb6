#include "gui/GUITextLayout.h"

#include "gui/GUIEventHandler.h"
#include "gui/GUIObject.h"
#include "platform/core/DebugOutput.h"

#include <algorithm>

namespace {

void SelectFont(plat::HDC dc, plat::HFONT font) {
    if (!plat::SelectObject(dc, font)) plat::OutputDebugStringA("Select Object returns NULL\n");
}

// Units per line: a spacing of 0 or less would divide by it, so it counts as one pixel.
int32_t PerLine(int32_t width, int32_t spacing) { return spacing > 0 ? width / spacing : width; }

}  // namespace

void GUITextLayout::SetShape(const GUITextBoxShape& shape) {
    m_shape = shape;
    int32_t perLine = std::max(PerLine(shape.areaWidth, LineStep()), 0);
    size_t capacity = 0;
    if (shape.maxLength != -1) {
        m_shape.maxLines = 1;
        capacity = static_cast<size_t>(std::min<int64_t>(int64_t{perLine} * 16, kMaxCapacity));
    } else {
        int64_t lines = std::max<int64_t>(shape.maxLines, 0) + 2;
        capacity = static_cast<size_t>(std::min<int64_t>(perLine * lines * 8, int64_t{kMaxCapacity}));
    }
    m_shape.maxLines = std::clamp<int32_t>(m_shape.maxLines, 1, static_cast<int32_t>(std::max<size_t>(capacity, 1)));
    m_glyphs.assign(capacity, GUIGlyph{});
    m_lines.clear();
    m_lines.reserve(static_cast<size_t>(m_shape.maxLines) + 2);
    SetVisibleFromSpacing(shape.areaHeight, LineStep());
    Clear();
}

void GUITextLayout::SetMetrics(const GUITextBoxShape& shape) {
    const int32_t maxLength = m_shape.maxLength;
    const int32_t maxLines = m_shape.maxLines;
    m_shape = shape;
    m_shape.maxLength = maxLength;
    m_shape.maxLines = maxLines;
    SetVisibleFromSpacing(shape.areaHeight, LineStep());
}

void GUITextLayout::SetVisibleFromSpacing(int32_t areaHeight, int32_t spacing) {
    m_visible = spacing > 0 ? areaHeight / spacing : 1;
}

int32_t GUITextLayout::UsableLength() const {
    int32_t capacity = static_cast<int32_t>(m_glyphs.size());
    return m_shape.maxLength != -1 ? std::min(m_shape.maxLength, capacity) : capacity - 1;
}

void GUITextLayout::Clear() {
    m_first = 0;
    m_count = 0;
    m_laidOut = 0;
    m_lines.clear();
    m_truncated = false;
    m_truncatedAt = 0;
    m_newLinePending = false;
    m_firstVisible = 1;
    m_widest = 0;
    m_totalHeight = 0;
    m_dirty = true;
}

int32_t GUITextLayout::AppendText(const char16_t* text, int32_t n, bool icon) {
    if (n <= 0 || !text) return 0;
    if (m_count >= UsableLength()) return 0;
    if (m_dc) SelectFont(m_dc, m_font);
    bool lastWasBreak = false;
    for (int32_t i = 0; i < n && !m_truncated; ++i) {
        char16_t unit = text[i];
        if (unit == u'\\' && i + 1 < n) {
            if (text[i + 1] == u'n') {
                // Two breaks in a row: the empty line between them holds a space.
                if (lastWasBreak && !LayOut(u' ', false)) break;
                m_newLinePending = true;
                lastWasBreak = true;
                ++i;
                continue;
            }
            if (!LayOut(u'\\', false)) break;
            lastWasBreak = false;
            continue;   // the unit after the backslash is laid out by the next round
        }
        lastWasBreak = false;
        if (!LayOut(unit, icon)) break;
    }
    m_dirty = true;
    return 1;
}

int32_t GUITextLayout::AppendIcon(int32_t index) {
    char16_t unit = static_cast<char16_t>(index);
    return AppendText(&unit, 1, true);
}

void GUITextLayout::NewLine() {
    if (m_newLinePending || m_count == 0) {
        char16_t space = u' ';
        AppendText(&space, 1, false);
    }
    m_newLinePending = true;
    m_dirty = true;
}

void GUITextLayout::AppendLine(const char16_t* text, int32_t n, int32_t tag) {
    m_tag = tag;
    AppendText(text, n, false);
    NewLine();
    m_tag = -1;
    m_dirty = true;
}

// Lays out one glyph; false when the box is full or the loop over the units must end.
bool GUITextLayout::LayOut(char16_t unit, bool icon) {
    // Every unit is counted against the usable length, so no call writes past the glyph block.
    if (m_count >= UsableLength()) return false;
    int32_t oldLines = LineCount();
    // Built in its slot, the one after the last glyph, field by field (every field is set before it is read):
    // a glyph made aside and copied in is read back whole right after its fields were written one by one,
    // which stalls every unit. Dropping the first line below moves the ring's start and count together, so
    // the slot stays where it is; a glyph refused on the way is left in a free slot.
    GUIGlyph& g = Slot(m_count);
    g.source = unit;
    g.drawn = m_shape.password && !icon ? u'*' : unit;
    g.icon = icon ? 1 : 0;
    if (icon) {
        g.width = g.height = m_shape.charSize;
    } else {
        plat::SIZE size{0, 0};
        if (!m_dc || !plat::GetTextExtentPointW(m_dc, &g.drawn, 1, &size))
            plat::OutputDebugStringA("GetTextExtentPointW Failed\n");
        g.width = size.cx;
        g.height = size.cy;
    }
    if (m_count == 0) {
        g.x = m_shape.leftMargin;
        g.y = m_shape.topMargin;
        StartLine(0);
        m_newLinePending = false;
    } else if (m_newLinePending) {
        g.x = m_shape.leftMargin;
        g.y = At(m_count - 1).y + LineStep();
        StartLine(m_count);
        m_newLinePending = false;
        if (LineCount() > m_shape.maxLines) DropFirstLine();
    } else {
        const GUIGlyph& prev = At(m_count - 1);
        g.x = prev.x + prev.width + m_shape.charGap;
        g.y = prev.y;
    }
    g.laidOut = 1;
    if (g.x + g.width - 1 > m_shape.areaWidth - 1 && !Wrap(g)) return false;
    g.tag = m_tag;
    g.colour = m_colour;
    if (g.laidOut) ++m_laidOut;
    m_widest = std::min(std::max(m_widest, g.x + g.width + m_shape.charGap), kMaxWidest);
    m_totalHeight = std::min(std::max(m_totalHeight, g.y + g.height + m_shape.topMargin), kMaxHeight);
    ++m_count;
    if (LineCount() > m_shape.maxLines) {
        if (!m_shape.editable && m_shape.maxLines == 1) m_truncated = true;
        DropFirstLine();
    }
    if (m_count > 0 && At(m_count - 1).y > kRebaseLimit) Rebase();
    Scroll(oldLines);
    return true;
}

void GUITextLayout::Rebase() {
    if (m_count == 0) return;
    const int32_t shift = At(0).y - m_shape.topMargin;
    for (int32_t i = 0; i < m_count; ++i) Slot(i).y -= shift;
}

bool GUITextLayout::Backspace() {
    if (m_count == 0) return false;
    const int32_t oldLines = LineCount();
    --m_count;
    if (At(m_count).laidOut) --m_laidOut;
    if (!m_lines.empty() && m_lines.back() == m_count) m_lines.pop_back();
    Scroll(oldLines);
    m_dirty = true;
    return true;
}

void GUITextLayout::VisibleRange(int32_t& first, int32_t& end) {
    m_firstVisible = std::clamp(m_firstVisible, 1, std::max(LineCount(), 1));
    first = 0;
    end = m_count;
    if (LineCount() == 0) return;
    const int32_t line = m_truncated ? 0 : m_firstVisible - 1;
    first = m_lines[static_cast<size_t>(line)];
    const int32_t after = line + m_visible;
    if (m_shape.maxLines != 1 && m_visible < m_shape.maxLines && after < LineCount())
        end = m_lines[static_cast<size_t>(after)];
}

int32_t GUITextLayout::TagAt(int32_t x, int32_t y) {
    int32_t first = 0, end = 0;
    VisibleRange(first, end);
    if (first >= end) return -1;
    // Rows count from the top margin above the first visible line.
    const int64_t top = int64_t{At(first).y} - m_shape.topMargin;
    for (int32_t i = first; i < end; ++i) {
        const GUIGlyph& g = At(i);
        if (!g.laidOut || g.tag == -1) continue;
        const int64_t gy = g.y - top;
        if (x >= g.x && x <= int64_t{g.x} + g.width - 1 && y >= gy && y <= gy + g.height - 1) return g.tag;
    }
    return -1;
}

// The glyph does not fit on its line; false ends the append (a one-line display box is full).
bool GUITextLayout::Wrap(GUIGlyph& g) {
    // A glyph at the margin cannot go further left: it stays, wider than the line.
    if (g.x == m_shape.leftMargin) return true;
    if (g.source == u' ') {
        const GUIGlyph& prev = At(m_count - 1);
        g.x = prev.x;
        g.y = prev.y;
        g.width = prev.width;
        g.height = prev.height;
        g.laidOut = 0;
        return true;
    }
    if (!m_shape.editable && m_shape.maxLines == 1) {
        m_truncated = true;
        m_truncatedAt = m_laidOut;
        return false;
    }
    int32_t lineStart = m_lines.back();
    for (int32_t i = m_count - 1; i >= lineStart; --i) {
        const GUIGlyph& s = At(i);
        if (s.source != u' ') continue;
        if (s.y == g.y && i + 1 < m_count && At(i + 1).x != m_shape.leftMargin) {
            MoveWordDown(i + 1);
            const GUIGlyph& last = At(m_count - 1);
            g.x = last.x + last.width + m_shape.charGap;
            g.y = last.y;
            return true;
        }
        break;
    }
    g.x = m_shape.leftMargin;
    g.y += LineStep();
    StartLine(m_count);
    return true;
}

void GUITextLayout::MoveWordDown(int32_t from) {
    int32_t y = At(from).y + LineStep();
    int32_t x = m_shape.leftMargin;
    StartLine(from);
    for (int32_t i = from; i < m_count; ++i) {
        GUIGlyph& w = Slot(i);
        w.x = x;
        w.y = y;
        x += w.width + m_shape.charGap;
    }
}

void GUITextLayout::StartLine(int32_t index) { m_lines.push_back(index); }

void GUITextLayout::DropFirstLine() {
    if (m_lines.size() < 2) return;
    int32_t dropped = m_lines[1];
    for (int32_t i = 0; i < dropped; ++i)
        if (At(i).laidOut) --m_laidOut;
    m_first = Physical(dropped);
    m_count -= dropped;
    m_lines.erase(m_lines.begin());
    for (int32_t& start : m_lines) start -= dropped;
}

void GUITextLayout::Scroll(int32_t oldLines) {
    if (m_shape.maxLines <= m_visible) return;
    int32_t lines = std::max(LineCount(), 1);
    oldLines = std::max(oldLines, 1);
    if (m_shape.editable) {
        m_firstVisible = lines <= m_visible ? 1 : lines - m_visible + 1;
    } else {
        if (lines == oldLines) return;
        if (lines <= m_visible)
            m_firstVisible = 1;
        else if (m_firstVisible > lines || m_firstVisible == oldLines - m_visible + 1)
            m_firstVisible = lines - m_visible + 1;
        else
            m_firstVisible += lines > oldLines ? 1 : -1;
    }
    if (m_owner && m_owner->GetHandler())
        m_owner->GetHandler()->OnEvent(m_owner->GetEventId(), kGUIEventScroll, &m_firstVisible, m_owner);
}
