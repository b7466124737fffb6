/*
 * Keeps a text box's text in a GUITextLayout and passes the box's settings on to it. Margins, gap,
 * size and area go through Apply, which keeps the glyphs; the length modes go through SetShape,
 * which allocates the glyphs anew and empties the text. Each append first hands the layout the
 * current context and font. Edits and pointer handlers only call Touch, and Draw renders again on
 * the next redraw tick.
 */
#include "gui/GUITextBox.h"

#include "gui/InputMethod.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>

namespace {

// Set by the handler for the frames on which dirty text is drawn again.
bool g_redrawTick = false;

// A texture coordinate as a texel index; one that is not a number or far outside the texture lands outside
// it, where the upload clips it away.
int32_t TexelIndex(float f) {
    // A NaN fails both tests and goes to -512; inside the range, 0.5 gives lround(255.5) = 256.
    if (!(f >= -1.0f && f <= 2.0f)) return -GUITextLayout::kCanvasEdge;
    return static_cast<int32_t>(std::lround(f * 511.0f));
}

// Margins, gap and character size come from project files: held where every sum of them stays an int32.
int32_t Metric(int32_t n) { return std::clamp(n, -4096, 4096); }

// The text area: wider than any screen gains nothing, and the layout adds margins to it.
int32_t AreaEdge(int32_t n) { return std::clamp(n, 0, 65536); }

} // namespace

CGUITextBox::CGUITextBox() : CGUIObject(kTypeTextBox) {
    m_shape.leftMargin = 1;
    m_shape.topMargin = 1;
    m_shape.charGap = 1;
    m_shape.editable = true;
    m_shape.charSize = 16;
    // Only the metrics are set here. The glyph block stays empty until SetMaxLength or
    // SetMaxLines, and until then UsableLength is -1, so appends add nothing.
    Apply();
    m_layout.SetOwner(this);
}

void CGUITextBox::SetRedrawTick(bool on) { g_redrawTick = on; }

void CGUITextBox::Measure() {
    const GUIRect r = GetRect();
    // The area follows the on-screen rectangle, held to 0..65536 so that a negative or huge size
    // never reaches the layout's sums; Apply then counts the visible lines again.
    m_shape.areaWidth = AreaEdge(r.width);
    m_shape.areaHeight = AreaEdge(r.height);
    Apply();
}

void CGUITextBox::OnPreMouseMove(int32_t, int32_t) {
    // With hover mode kHoverNoHighlight, or in a selectable box, hovering changes nothing, so the
    // highlight moves only on clicks.
    if (m_hoverMode == kHoverNoHighlight || m_selectable) return;
    m_highlightedTag = TagAtPointer();
    Touch();
}

void CGUITextBox::OnPreLeftUp(int32_t, int32_t) {
    const int32_t tag = TagAtPointer();
    // A click counts only when press and release fall on the same tag; released elsewhere, a
    // selectable box goes back to the highlight saved at press.
    if (tag == m_pressedTag) {
        // The clicked line's tag: a box that highlights nothing under the pointer has none highlighted.
        if (tag != -1) {
            int32_t word = tag;
            Report(kGUIEventLineClicked, &word);
        }
    } else if (m_selectable) {
        m_highlightedTag = m_savedTag;
    }
    Touch();
}

void CGUITextBox::OnPreLeftDown(int32_t, int32_t) {
    m_savedTag = m_highlightedTag;
    m_pressedTag = TagAtPointer();
    if (m_selectable && m_pressedTag != -1) {
        m_highlightedTag = m_pressedTag;
        Touch();
    }
}

void CGUITextBox::OnPreFocusGained() {
    m_focused = 1;
    Touch();
}

void CGUITextBox::OnPreFocusLost() {
    m_focused = 0;
    Touch();
}

// Entering acts as a move at the last pointer position, so the hovered line lights up without
// waiting for motion.
void CGUITextBox::OnPreEnter() { OnPreMouseMove(GetLastPointerX(), GetLastPointerY()); }

void CGUITextBox::OnPreLeave() {
    if (m_selectable) return;
    m_highlightedTag = -1;
    Touch();
}

void CGUITextBox::SetQuad(const GUIQuad* vertices, int32_t absolute) {
    CGUIObject::SetQuad(vertices, absolute);
    Measure();
}

void CGUITextBox::InitFromProject(CZPH_Renderer* renderer, const GUIQuad& vertices) {
    CGUIObject::InitFromProject(renderer, vertices);
    Measure();
}

void CGUITextBox::MoveTo(int32_t x, int32_t y) {
    CGUIObject::MoveTo(x, y);
    Measure();
}

void CGUITextBox::Draw(CZPH_UserShader* shader) {
    if (!IsShown() || !Drawable()) return;
    // A hidden box neither renders nor draws; dirty text waits for a tick set through
    // SetRedrawTick, so several edits between ticks render once.
    if (IsStillShown() || EnabledChanged() || (g_redrawTick && (m_dirty || m_layout.Dirty()))) Render(0);
    CGUIObject::Draw(shader);
}

void CGUITextBox::SetTexCoords(const float* uv) {
    for (size_t i = 0; i < m_area.size(); ++i) m_area[i] = uv[i];
    ApplyTexCoords(uv);
}

void CGUITextBox::Render(int32_t force) {
    // force renders a hidden box, but never one without a context and DIB; Drawable also ensures
    // m_dc is not null for the dereference below.
    if ((!IsShown() && !force) || !Drawable()) return;
    m_layout.SetDrawing(*m_dc, m_font ? *m_font : nullptr);
    // Pass 2 draws the shadow and pass 1 then draws the text over what pass 2 left, so the order
    // matters.
    if (m_twoPass) {
        RenderText(2);
        RenderText(1);
    } else {
        RenderText(0);
    }
    m_dirty = false;
    m_layout.ClearDirty();
    ClearRedrawMarks();
}

void CGUITextBox::RenderText(int32_t pass) {
    CZPH_Texture* texture = GetTexture();
    GUITextCanvas canvas;
    canvas.dib = m_dibBits;
    canvas.texture = texture ? texture->Texture2D() : nullptr;
    // Only the first corner's u and v place the area: 0.5, 0.5 puts its top-left at column 256,
    // row 256.
    canvas.column = TexelIndex(m_area[0]);
    canvas.row = TexelIndex(m_area[1]);
    GUITextLook look;
    look.objectColour = GetColour();
    look.enabled = IsEnabled() != 0;
    look.caret = m_shape.editable && m_focused && IsEnabled();
    look.centring = m_centred != 0;
    look.highlightTag = m_highlightedTag;
    look.highlightColour = m_highlightColour;
    look.shadowColour = m_shadowColour;
    look.caretColour = m_caretColour;
    look.icons = GetIconTable();
    m_layout.RenderText(pass, canvas, look);
}

int32_t CGUITextBox::AppendText(const char16_t* text, int32_t n) {
    // Either handle field may be unset; null then reaches the layout, which measures each glyph as
    // 0 by 0 and logs the failure.
    m_layout.SetDrawing(m_dc ? *m_dc : nullptr, m_font ? *m_font : nullptr);
    return m_layout.AppendText(text, n, false);
}

int32_t CGUITextBox::AppendIcon(int32_t index) { return m_layout.AppendIcon(index); }

void CGUITextBox::NewLine() {
    m_layout.SetDrawing(m_dc ? *m_dc : nullptr, m_font ? *m_font : nullptr);
    m_layout.NewLine();
}

void CGUITextBox::AppendLine(const char16_t* text, int32_t n, int32_t tag) {
    m_layout.SetDrawing(m_dc ? *m_dc : nullptr, m_font ? *m_font : nullptr);
    m_layout.AppendLine(text, n & 0xFFFF, tag);
}

void CGUITextBox::InputChar(char16_t ch) {
    // Length -1 is the multi-line mode, limited only by the layout; with a length of 10, the
    // eleventh character is dropped and the box is not touched.
    if (m_shape.maxLength != -1 && m_layout.Count() >= m_shape.maxLength) return;
    CMVL_InputMethod* composer = GetInputMethod();
    // A switched-on composer that accepts the key keeps the unit from being appended here;
    // otherwise the unit goes straight in.
    if (!(composer && composer->IsOn() && composer->OnKey(ch, this))) AppendText(&ch, 1);
    Touch();
}

void CGUITextBox::Backspace() {
    // A switched-on composer takes back a letter of its key first.
    CMVL_InputMethod* composer = GetInputMethod();
    if (composer && composer->IsOn() && composer->Backspace()) return;
    m_layout.Backspace();
    Touch();
}

void CGUITextBox::Clear() {
    m_layout.Clear();
    int32_t first = 1;
    Report(kGUIEventScroll, &first);
    Touch();
}

const std::u16string& CGUITextBox::GetText() {
    // Rebuilt on each call into a member so that a reference can be returned; the next call
    // changes what it refers to.
    m_text.clear();
    for (int32_t i = 0; i < m_layout.Count(); ++i) m_text.push_back(m_layout.At(i).source);
    return m_text;
}

std::u16string CGUITextBox::CopyText() const {
    std::u16string out;
    for (int32_t i = 0; i < m_layout.Count(); ++i) {
        // A change of y starts a new line, wrapped lines included: glyphs a and b at y 1 and c at
        // y 18 give "ab\r\nc".
        if (i > 0 && m_layout.At(i).y != m_layout.At(i - 1).y) out += u"\r\n";
        out.push_back(m_layout.At(i).drawn);
    }
    return out;
}

int32_t CGUITextBox::Equals(const char16_t* units, int32_t n) const {
    if (n != m_layout.Count()) return 0;
    for (int32_t i = 0; i < n; ++i)
        if (m_layout.At(i).source != units[i]) return 0;
    return 1;
}

void CGUITextBox::SetColour(int32_t which, uint32_t colour) {
    switch (which) {
    case 0:
        m_defaultTextColour = colour;
        m_layout.SetColour(colour);
        break;
    case 1: m_caretColour = colour; break;
    case 3: m_highlightColour = colour; break;
    case 4: m_shadowColour = colour; break;
    default: break;
    }
}

void CGUITextBox::SetMetric(int32_t which, int32_t n) {
    n = Metric(n);
    switch (which) {
    case 0:
        m_shape.charGap = n;
        Apply();
        // The gap stands in for the top margin in the spacing: height 100, gap 1 and size 16 give
        // 100 / 17 = 5 lines.
        m_layout.SetVisibleFromSpacing(m_shape.areaHeight, n + m_shape.charSize);
        break;
    case 1:
        m_shape.topMargin = n;
        Apply();
        break;
    case 2:
        m_shape.leftMargin = n;
        Apply();
        break;
    default: break;
    }
}

void CGUITextBox::SetMaxLength(int32_t n) {
    m_shape.maxLength = n;
    // SetShape reallocates the glyphs and empties the text; any length other than -1 forces one
    // line.
    m_layout.SetShape(m_shape);
}

void CGUITextBox::SetMaxLines(int32_t n) {
    m_shape.maxLines = n;
    m_layout.SetShape(m_shape);
}

void CGUITextBox::SetHighlightedTag(int32_t tag) {
    m_highlightedTag = tag;
    Touch();
}

void CGUITextBox::ClearHighlight(int32_t tag) {
    if (m_highlightedTag == tag) m_highlightedTag = -1;
    Touch();
}

void CGUITextBox::SetEditable(int32_t flag) {
    m_shape.editable = flag != 0;
    Apply();
}

void CGUITextBox::SetPassword(int32_t flag) {
    m_shape.password = flag != 0;
    Apply();
}

void CGUITextBox::SetGdiContext(plat::HDC* dc, uint32_t* dibBits) {
    m_dc = dc;
    m_dibBits = dibBits;
}

void CGUITextBox::SetCharSize(int32_t size) {
    m_shape.charSize = Metric(size);
    Apply();
}

int32_t CGUITextBox::CountTaggedLines() const {
    int32_t runs = 0;
    int32_t previous = -1;
    for (int32_t i = 0; i < m_layout.Count(); ++i) {
        const int32_t tag = m_layout.At(i).tag;
        // Tags 3, 3, -1, 5, 5, 3 give three runs, since a -1 ends a run without starting one.
        if (tag != -1 && tag != previous) ++runs;
        previous = tag;
    }
    return runs;
}

int32_t CGUITextBox::GetCaretX() const {
    if (m_layout.Count() == 0) return m_shape.leftMargin;
    const GUIGlyph& last = m_layout.At(m_layout.Count() - 1);
    // A last glyph at x 1 with width 8 and gap 1 puts the caret at 10.
    return last.x + last.width + m_shape.charGap;
}

void CGUITextBox::SetWidth(int32_t w) {
    // Corners 1 and 3 are the right side in quad order; w 511 gives u 1.
    m_quad[1].x = m_quad[3].x = m_quad[0].x + static_cast<float>(w);
    m_quad[1].u = m_quad[3].u = static_cast<float>(w) / 511.0f;
}

CZPH_Texture* CGUITextBox::GetTextureRect(std::array<float, 8>& coords) const {
    coords = m_area;
    return GetTexture();
}

int32_t CGUITextBox::TagAtPointer() {
    int32_t left = 0, top = 0;
    GetPosition(left, top);
    // A box far off the screen puts the pointer beyond any glyph.
    const int64_t x = std::clamp<int64_t>(int64_t{GetLastPointerX()} - left, -65536, 65536);
    const int64_t y = std::clamp<int64_t>(int64_t{GetLastPointerY()} - top, -65536, 65536);
    return m_layout.TagAt(static_cast<int32_t>(x), static_cast<int32_t>(y));
}

void CGUITextBox::FitToText() {
    CZPH_Renderer* renderer = GetRenderer();
    const int32_t screenWidth = renderer ? static_cast<int32_t>(renderer->BackBufferDesc().Width) : 0;
    const int32_t screenHeight = renderer ? static_cast<int32_t>(renderer->BackBufferDesc().Height) : 0;
    int32_t x = 0, y = 0;
    GetPosition(x, y);
    const GUIRect r = m_layout.FitToText(x, y, screenWidth, screenHeight);
    const float left = static_cast<float>(r.x), top = static_cast<float>(r.y);
    // Right and bottom are summed in 64 bits, so a large rectangle cannot overflow before it
    // becomes a float.
    const float right = static_cast<float>(int64_t{r.x} + r.width);
    const float bottom = static_cast<float>(int64_t{r.y} + r.height);
    m_quad[0].x = m_quad[2].x = left;
    m_quad[1].x = m_quad[3].x = right;
    m_quad[0].y = m_quad[1].y = top;
    m_quad[2].y = m_quad[3].y = bottom;
    m_quad[1].u = m_quad[3].u = static_cast<float>(r.width) / 511.0f;
    m_quad[2].v = m_quad[3].v = static_cast<float>(r.height) / 511.0f;
}
