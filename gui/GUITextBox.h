#pragma once
#include "gui/GUIObject.h"
#include "gui/GUITextLayout.h"

#include <array>
#include <cstdint>
#include <string>

// The GUI's text widget (type 8): labels, edit fields, chat input and tooltips. Its text is laid out once
// into glyphs and drawn into the box's area of a character-space texture, which the box's quad shows. It can
// be editable (caret while focused), a password field, one line of limited length or several lines, and can
// highlight and report lines by tag.
class CGUITextBox : public CGUIObject {
public:
    static constexpr int32_t kHoverNoHighlight = 2;

    CGUITextBox();

    void OnPreMouseMove(int32_t x, int32_t y) override;
    void OnPreLeftUp(int32_t x, int32_t y) override;
    void OnPreLeftDown(int32_t x, int32_t y) override;
    void OnPreFocusGained() override;
    void OnPreFocusLost() override;
    void OnPreEnter() override;
    void OnPreLeave() override;
    void SetQuad(const GUIQuad* vertices, int32_t absolute) override;
    void InitFromProject(CZPH_Renderer* renderer, const GUIQuad& vertices) override;
    void MoveTo(int32_t x, int32_t y) override;
    // Renders the text when the box was just shown, its enabled state changed, or it is dirty on a redraw
    // tick; then draws the quad. Nothing without a drawing context.
    void Draw(CZPH_UserShader* shader) override;
    // Eight f32 in file corner order: the area's place in the texture, and the quad's coordinates.
    virtual void SetTexCoords(const float* uv);

    // Whether this frame is a redraw tick, on which dirty boxes render their text again.
    static void SetRedrawTick(bool on);

    int32_t AppendText(const char16_t* text, int32_t n);
    int32_t AppendIcon(int32_t index);
    void NewLine();
    void AppendLine(const char16_t* text, int32_t n, int32_t tag);
    // Appends a typed character unless the length limit is reached.
    void InputChar(char16_t ch);
    // Takes the last character back; reports the first visible line (event 13) when the view scrolls.
    void Backspace();
    // Empties the box and reports first visible line 1.
    void Clear();
    // The source codes of every glyph, in order.
    const std::u16string& GetText();
    // The drawn codes ('*' in a password box) with CR LF between lines.
    std::u16string CopyText() const;
    int32_t Equals(const char16_t* units, int32_t n) const;

    int32_t GetLength() const { return m_layout.Count(); }
    int32_t GetLineCount() const { return m_layout.LineCount() > 0 ? m_layout.LineCount() : 1; }
    int32_t GetFirstLine() const { return m_layout.FirstVisible(); }
    int32_t GetVisibleLines() const { return m_layout.VisibleLines(); }
    int32_t IsTruncated() const { return m_layout.Truncated() ? 1 : 0; }
    int32_t GetWidestLine() const { return m_layout.Widest(); }
    int32_t GetTextHeight() const { return m_layout.TotalHeight(); }
    int32_t GetCharSize() const { return m_shape.charSize; }
    int32_t GetHighlightedTag() const { return m_highlightedTag; }
    void SetFirstLine(int32_t line) { m_layout.SetFirstVisible(line); }

    void SetTextColour(uint32_t colour) { m_layout.SetColour(colour); }
    void ResetTextColour() { m_layout.SetColour(m_defaultTextColour); }
    // 0 default and current text colour, 1 caret, 3 highlight, 4 shadow.
    void SetColour(int32_t which, uint32_t colour);
    using CGUIObject::SetColour;
    // 0 character gap (the visible lines counted again with it), 1 top margin, 2 left margin.
    void SetMetric(int32_t which, int32_t n);
    // The length modes: one line of at most n units, or (length -1) up to n lines. Allocates the glyphs.
    void SetMaxLength(int32_t n);
    void SetMaxLines(int32_t n);
    void SetTextTag(int32_t tag) { m_layout.SetTag(tag); }
    void ClearTextTag() { m_layout.SetTag(-1); }
    void SetHighlightedTag(int32_t tag);
    // Removes the highlight when it is on that tag.
    void ClearHighlight(int32_t tag);

    void SetEditable(int32_t flag);
    void SetPassword(int32_t flag);
    void SetSelectable(int32_t flag) { m_selectable = flag; }
    void SetHoverMode(uint32_t mode) { m_hoverMode = mode; }
    void SetCentred(int32_t flag) { m_centred = flag; }
    void SetTwoPass(int32_t flag) { m_twoPass = flag; }
    // The project's handle fields: the box follows what they hold when it measures and draws.
    void SetFont(plat::HFONT* font) { m_font = font; }
    void SetGdiContext(plat::HDC* dc, uint32_t* dibBits);
    void SetCharSize(int32_t size);
    int32_t IsEditable() const { return m_shape.editable ? 1 : 0; }

    // The number of runs of equal tags among the glyphs; untagged glyphs count for none.
    int32_t CountTaggedLines() const;
    // The x after the last glyph, or the left margin in an empty box.
    int32_t GetCaretX() const;
    // The right edge at left + w and the right texture coordinate at w / 511.
    void SetWidth(int32_t w);
    void ResetQuad() { SetQuad(&m_initialQuad, 1); }
    // The texture and the area's coordinates, in file corner order.
    CZPH_Texture* GetTextureRect(std::array<float, 8>& coords) const;
    void RebaseLines() { m_layout.Rebase(); }
    // The tag of the line under the last pointer position, or -1.
    int32_t TagAtPointer();
    // Draws the text into the area: with the shadow flag the shadow first, then the text over it.
    void Render(int32_t force);
    // Sizes the box to its text from its top-left corner and holds it inside the screen.
    void FitToText();

    const GUITextLayout& Layout() const { return m_layout; }

private:
    void Measure();
    void RenderText(int32_t pass);
    void Apply() { m_layout.SetMetrics(m_shape); }
    void Touch() { m_dirty = true; }
    bool Drawable() const { return m_dc && *m_dc && m_dibBits; }

    GUITextLayout m_layout;
    GUITextBoxShape m_shape;
    plat::HDC* m_dc = nullptr;
    plat::HFONT* m_font = nullptr;
    uint32_t* m_dibBits = nullptr;
    std::u16string m_text;
    int32_t m_highlightedTag = -1;
    int32_t m_pressedTag = -1;
    int32_t m_savedTag = -1;
    int32_t m_selectable = 0;
    uint32_t m_hoverMode = kHoverNoHighlight;
    int32_t m_centred = 0;
    int32_t m_twoPass = 0;
    bool m_dirty = false;
    uint32_t m_shadowColour = 0xFF010101u;
    uint32_t m_caretColour = 0xFFFFFFFFu;
    uint32_t m_defaultTextColour = 0xFFFFFFFFu;
    uint32_t m_highlightColour = 0xFFFFFFFFu;
    std::array<float, 8> m_area{-1, -1, -1, -1, -1, -1, -1, -1};
};
