/*
 * Checks the text box alone and inside a scrolling box, measuring glyphs with a real font. The
 * TextBox fixture owns a drawing canvas and a recording handler. Set gives each box its quad, the
 * canvas's context, pixels and font, 12-pixel characters, a left margin of 2, a top margin of 3
 * and no gap, then a character or line limit, and event id 7. The pointer helpers turn a visible
 * line number into a screen point, and TextEvents keeps only the events the tests compare.
 */
#include "gui/GUIScrollTextBox.h"
#include "gui/GUITextBox.h"

#include "GUITestObjects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace plat;

namespace {

constexpr int32_t kChar = 12;
constexpr int32_t kLeft = 2;
constexpr int32_t kTop = 3;
// Each line takes the character height plus the top margin: 12 + 3 = 15 pixels.
constexpr int32_t kStep = kChar + kTop;
constexpr float kX = 10, kY = 20;   // the boxes' top-left corner on the screen

// Text boxes measuring with the GUI's kind of font in a drawing context of their own, reporting to a
// recording handler under event id 7.
class TextBox : public testing::Test {
protected:
    // A box of width by height pixels in one of the two length modes, spaced by the constants above.
    void Set(CGUITextBox& box, int32_t width, int32_t height, int32_t maxLength, int32_t maxLines, bool editable) {
        // Rect's corners are inclusive, so subtracting 1 gives a box exactly width pixels wide.
        box.InitFromProject(nullptr, Rect(kX, kY, kX + static_cast<float>(width) - 1, kY + static_cast<float>(height) - 1));
        box.SetGdiContext(&m_dc, m_bits);
        box.SetFont(&m_font);
        box.SetCharSize(kChar);
        box.SetMetric(2, kLeft);
        box.SetMetric(1, kTop);
        box.SetMetric(0, 0);
        box.SetEditable(editable ? 1 : 0);
        // -1 selects the line-limited mode; any other value caps the number of characters.
        if (maxLength != -1)
            box.SetMaxLength(maxLength);
        else
            box.SetMaxLines(maxLines);
        box.SetHandler(&m_handler);
        box.SetEventId(7);
    }
    std::unique_ptr<CGUITextBox> Make(int32_t width, int32_t height, int32_t maxLength, int32_t maxLines, bool editable) {
        auto box = std::make_unique<CGUITextBox>();
        Set(*box, width, height, maxLength, maxLines, editable);
        return box;
    }
    // A screen point inside the first glyph of visible line n (0-based).
    static std::pair<int32_t, int32_t> OnLine(int32_t n) {
        return {static_cast<int32_t>(kX) + kLeft + 1, static_cast<int32_t>(kY) + kTop + n * kStep + 2};
    }
    // Moves the pointer to visible line n and presses or releases the left button there.
    static void Move(CGUIObject& o, int32_t line) { o.OnMouseMove(OnLine(line).first, OnLine(line).second); }
    static void Press(CGUIObject& o, int32_t line) {
        Move(o, line);
        o.OnLeftDown(OnLine(line).first, OnLine(line).second);
    }
    static void Release(CGUIObject& o, int32_t line) {
        Move(o, line);
        o.OnLeftUp(OnLine(line).first, OnLine(line).second);
    }
    // The handler's events other than the plain pointer ones.
    std::vector<std::string> TextEvents() {
        std::vector<std::string> out;
        for (const std::string& e : m_handler.Take())
            if (e.rfind("7:13", 0) == 0 || e.rfind("7:15", 0) == 0 || e.rfind("9:15", 0) == 0) out.push_back(e);
        return out;
    }

    GdiCanvas m_canvas;
    // Members initialize in declaration order, so the canvas exists before these references to its
    // handle, font and pixels are bound.
    HDC& m_dc = m_canvas.dc;
    HFONT& m_font = m_canvas.font;
    uint32_t*& m_bits = m_canvas.bits;
    RecordingHandler m_handler;
};

} // namespace

TEST_F(TextBox, ConstructionDefaults) {
    CGUITextBox box;
    EXPECT_EQ(box.GetType(), CGUIObject::kTypeTextBox);
    EXPECT_EQ(box.IsEditable(), 1);
    EXPECT_EQ(box.GetCharSize(), 16);
    EXPECT_EQ(box.GetHighlightedTag(), -1);
    EXPECT_EQ(box.GetFirstLine(), 1);
    EXPECT_EQ(box.GetLineCount(), 1);
    EXPECT_EQ(box.GetCaretX(), 1);   // the left margin
    std::array<float, 8> area{};
    EXPECT_EQ(box.GetTextureRect(area), nullptr);
    EXPECT_EQ(area[0], -1.0f);
    EXPECT_EQ(box.GetVertices()[0].u, -1.0f);
    EXPECT_EQ(box.AppendText(u"a", 1), 0);   // no glyph store until a length mode is set
}

TEST_F(TextBox, TypingRespectsTheLengthLimit) {
    auto box = Make(200, 20, 5, 1, true);
    for (char16_t c : std::u16string(u"abcdef")) box->InputChar(c);
    EXPECT_EQ(box->GetText(), u"abcde");
    EXPECT_EQ(box->GetLength(), 5);
    // Equals needs the same length as well as the same characters.
    EXPECT_EQ(box->Equals(u"abcde", 5), 1);
    EXPECT_EQ(box->Equals(u"abcdf", 5), 0);
    EXPECT_EQ(box->Equals(u"abcd", 4), 0);
    box->Backspace();
    box->InputChar(u'x');
    EXPECT_EQ(box->GetText(), u"abcdx");
}

TEST_F(TextBox, BackspaceAndClear) {
    struct Case {
        const char* what;
        bool editable;
        const char16_t* text;
        int32_t backspaces;
        std::u16string left;
        int32_t lines, first;
        std::vector<std::string> events;
    };
    // Four lines fit in the 3-line view of a box of 5 lines; the editable box reports every step that can
    // scroll, the display box only when the line count changes.
    const Case cases[] = {
        {"empty box: nothing happens, nothing is reported", true, u"", 1, u"", 1, 1, {}},
        {"last character of a line", true, u"ab", 1, u"a", 1, 1, {"7:13:1"}},
        {"the first glyph of the last line takes the line", true, u"a\\nb\\nc\\nd", 1, u"abc", 3, 1, {"7:13:1"}},
        {"display box, still four lines", false, u"a\\nb\\nc\\nde", 1, u"abcd", 4, 2, {}},
        {"display box, back to three lines", false, u"a\\nb\\nc\\nd", 1, u"abc", 3, 1, {"7:13:1"}},
        {"every character", false, u"a\\nb", 3, u"", 1, 1, {"7:13:1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto box = Make(200, 3 * kStep + 2, -1, 5, c.editable);
        box->AppendText(c.text, static_cast<int32_t>(std::u16string(c.text).size()));
        m_handler.Take();
        // For 'a' and 'b' on two lines, the first of three backspaces takes 'b' with its line,
        // reporting the change from 2 lines to 1. The second takes 'a', and the third finds the
        // box empty.
        for (int32_t i = 0; i < c.backspaces; ++i) box->Backspace();
        EXPECT_EQ(box->GetText(), c.left);
        EXPECT_EQ(box->GetLineCount(), c.lines);
        EXPECT_EQ(box->GetFirstLine(), c.first);
        EXPECT_EQ(TextEvents(), c.events);
    }
    auto box = Make(200, 3 * kStep + 2, -1, 5, false);
    box->AppendText(u"a\\nb\\nc\\nd", 10);
    m_handler.Take();
    box->Clear();
    EXPECT_EQ(TextEvents(), (std::vector<std::string>{"7:13:1"}));
    EXPECT_EQ(box->GetLength(), 0);
    EXPECT_EQ(box->GetLineCount(), 1);
    EXPECT_EQ(box->GetFirstLine(), 1);
    EXPECT_EQ(box->GetWidestLine(), 0);
    EXPECT_EQ(box->GetCaretX(), kLeft);
}

TEST_F(TextBox, CopyTextPutsLineEndsBetweenLines) {
    auto box = Make(200, 60, -1, 5, false);
    box->AppendText(u"ab\\ncd", 6);
    // The copy joins lines with a carriage return and line feed, while GetText joins them with
    // nothing.
    EXPECT_EQ(box->CopyText(), u"ab\r\ncd");
    EXPECT_EQ(box->GetText(), u"abcd");
    auto secret = Make(200, 20, 10, 1, true);
    secret->SetPassword(1);
    secret->AppendText(u"pw", 2);
    // A password box copies one asterisk per character but keeps the real text.
    EXPECT_EQ(secret->CopyText(), u"**");
    EXPECT_EQ(secret->GetText(), u"pw");
}

TEST_F(TextBox, TaggedLinesHighlightSelectAndReport) {
    struct Step { char action; int32_t line; };   // m move, d press, u release, l leave
    struct Case {
        const char* what;
        int32_t selectable;
        uint32_t hover;
        std::vector<Step> steps;
        int32_t highlighted;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"hover mode 2 never highlights under the pointer", 0, 2, {{'m', 1}}, -1, {}},
        {"other hover modes highlight the line under the pointer", 0, 0, {{'m', 1}}, 21, {}},
        {"leaving takes the highlight away", 0, 0, {{'m', 1}, {'l', 0}}, -1, {}},
        {"the untagged line has no tag", 0, 0, {{'m', 2}}, -1, {}},
        {"press and release on one line reports it", 0, 0, {{'d', 0}, {'u', 0}}, 20, {"7:15:20"}},
        {"selectable: press and release on one line selects and reports it", 1, 2, {{'d', 1}, {'u', 1}}, 21,
         {"7:15:21"}},
        {"selectable: released on another line keeps the earlier selection", 1, 2,
         {{'d', 0}, {'u', 0}, {'d', 1}, {'u', 0}}, 20, {"7:15:20"}},
        {"selectable: the selection stays when the pointer leaves", 1, 0, {{'d', 1}, {'u', 1}, {'l', 0}}, 21,
         {"7:15:21"}},
        {"release on the untagged line reports nothing", 0, 0, {{'d', 2}, {'u', 2}}, -1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto box = Make(200, 4 * kStep, -1, 5, false);
        box->AppendLine(u"first", 5, 20);
        box->AppendLine(u"second", 6, 21);
        box->AppendText(u"plain", 5);
        box->SetSelectable(c.selectable);
        box->SetHoverMode(c.hover);
        m_handler.Take();
        for (const Step& s : c.steps) {
            if (s.action == 'm') Move(*box, s.line);
            if (s.action == 'd') Press(*box, s.line);
            if (s.action == 'u') Release(*box, s.line);
            if (s.action == 'l') box->OnLeave();
        }
        EXPECT_EQ(box->GetHighlightedTag(), c.highlighted);
        EXPECT_EQ(TextEvents(), c.events);
    }
}

TEST_F(TextBox, TagAtPointerFollowsTheView) {
    auto box = Make(200, 2 * kStep, -1, 6, false);
    for (int32_t tag = 0; tag < 4; ++tag) box->AppendLine(u"line", 4, 100 + tag);
    // The view shows the last two lines of four.
    ASSERT_EQ(box->GetFirstLine(), 3);
    box->SetFirstLine(2);
    const struct { int32_t line; int32_t tag; } cases[] = {{0, 101}, {1, 102}, {2, -1}};
    for (const auto& c : cases) {
        Move(*box, c.line);
        EXPECT_EQ(box->TagAtPointer(), c.tag) << c.line;
    }
    box->OnMouseMove(static_cast<int32_t>(kX) + 150, OnLine(0).second);   // right of the text
    EXPECT_EQ(box->TagAtPointer(), -1);
    EXPECT_EQ(box->CountTaggedLines(), 4);
}

TEST_F(TextBox, AccessorsOfTheArea) {
    auto box = Make(100, 20, 10, 1, true);
    // The file's pairs run top-left, top-right, bottom-right, bottom-left; the quad's vertices run
    // top-left, top-right, bottom-left, bottom-right.
    const float uv[8] = {0.25f, 0.5f, 0.5f, 0.5f, 0.5f, 0.75f, 0.25f, 0.75f};
    box->SetTexCoords(uv);
    std::array<float, 8> area{};
    box->GetTextureRect(area);
    EXPECT_EQ(area[0], 0.25f);
    EXPECT_EQ(area[5], 0.75f);
    EXPECT_EQ(box->GetVertices()[3].u, 0.5f);   // bottom-right from the file's third pair
    EXPECT_EQ(box->GetVertices()[2].u, 0.25f);
    // SetWidth puts the right edge at 10 + 50 = 60 rather than the inclusive 59, and sets the
    // right u to 50/511; ResetQuad brings the edge back to 10 + 99.
    box->SetWidth(50);
    EXPECT_EQ(box->GetVertices()[1].x, kX + 50);
    EXPECT_EQ(box->GetVertices()[3].u, 50.0f / 511.0f);
    box->ResetQuad();
    EXPECT_EQ(box->GetVertices()[1].x, kX + 99);
    box->AppendText(u"ab", 2);
    SIZE a, b;
    SelectObject(m_dc, m_font);
    GetTextExtentPointW(m_dc, u"a", 1, &a);
    GetTextExtentPointW(m_dc, u"b", 1, &b);
    // Both glyphs are measured with the box's own context and font, so the caret sits at the left
    // margin plus both widths.
    EXPECT_EQ(box->GetCaretX(), kLeft + a.cx + b.cx);
    box->MoveTo(0, 0);
    EXPECT_EQ(box->GetRect().width, 100);
}

TEST_F(TextBox, DroppedLinesAndRebasing) {
    // 30 pixels show 2 lines of 15, and at most 2 lines are kept.
    auto box = Make(200, 2 * kStep, -1, 2, false);
    box->AppendText(u"one\\ntwo\\nthree", 15);
    EXPECT_EQ(box->GetText(), u"twothree");   // the first line left for the third
    // Glyph 0 is the 't' of 'two' and keeps the second line's y, 3 + 15 = 18, until RebaseLines
    // moves everything up a line; glyph 3 is the 't' of 'three'.
    EXPECT_EQ(box->Layout().At(0).y, kTop + kStep);
    EXPECT_EQ(box->GetTextHeight(), kTop + 2 * kStep + box->Layout().At(3).height + kTop);   // kept from before
    box->RebaseLines();
    EXPECT_EQ(box->Layout().At(0).y, kTop);
    EXPECT_EQ(box->Layout().At(3).y, kTop + kStep);

    // A 40-pixel single-line display box cannot fit all 12 characters, so it keeps fewer and stays
    // within the width.
    auto label = Make(40, kStep, -1, 1, false);   // one line, not editable: cut with "..."
    label->AppendText(u"a long label", 12);
    EXPECT_EQ(label->IsTruncated(), 1);
    EXPECT_LT(label->GetLength(), 12);
    EXPECT_LE(label->GetWidestLine(), 40);
}

TEST_F(TextBox, TheGapCountsTheVisibleLines) {
    auto box = Make(100, 60, -1, 10, false);
    box->SetMetric(0, 0);
    // Visible lines are the height over character size plus gap: 60 / 12 = 5, then 60 / 20 = 3.
    // After MoveTo the count is 60 / (12 + 3) = 4, using the top margin instead of the gap.
    EXPECT_EQ(box->GetVisibleLines(), 60 / kChar);
    box->SetMetric(0, 8);
    EXPECT_EQ(box->GetVisibleLines(), 60 / (kChar + 8));
    box->MoveTo(5, 5);   // measured again: character size and top margin
    EXPECT_EQ(box->GetVisibleLines(), 60 / kStep);
}

TEST_F(TextBox, ScrollingBoxPassesItsInnerBoxOn) {
    CGUIScrollTextBox scroll;
    // No bar is created here, so the inner box gets the full 200 pixels.
    scroll.InitFromProject(nullptr, Rect(kX, kY, kX + 199, kY + 4 * kStep - 1));
    scroll.SetEventId(9);
    scroll.SetHandler(&m_handler);
    CGUITextBox& inner = scroll.GetTextBox();
    EXPECT_EQ(scroll.GetType(), CGUIObject::kTypeScrollTextBox);
    EXPECT_EQ(inner.GetEventId(), CGUIScrollTextBox::kInnerEventId);
    EXPECT_EQ(inner.GetRect().width, 200);
    inner.SetGdiContext(&m_dc, m_bits);
    inner.SetFont(&m_font);
    inner.SetCharSize(kChar);
    inner.SetMetric(2, kLeft);
    inner.SetMetric(1, kTop);
    inner.SetEditable(0);
    inner.SetMaxLines(5);
    // Moving the inner box measures it again, so this call follows the size and margin calls.
    inner.MoveTo(static_cast<int32_t>(kX), static_cast<int32_t>(kY));

    scroll.AppendLine(u"one", 3, 0x12345);   // the tag keeps its low 16 bits
    inner.AppendText(u"two", 3);
    EXPECT_EQ(inner.CopyText(), u"one\r\ntwo");
    // 0x12345 keeps 0x2345, which is 9029, the value the click event carries.
    EXPECT_EQ(inner.Layout().At(0).tag, 0x2345);
    EXPECT_EQ(inner.Layout().At(3).tag, -1);

    // A click on the tagged line reaches the scrolling box's handler as the box's own event; the inner
    // box's scroll events stay with the parts.
    scroll.OnMouseMove(OnLine(0).first, OnLine(0).second);
    // Pointer events go to the scrolling box, and the line click comes out under its id 9.
    scroll.OnLeftDown(OnLine(0).first, OnLine(0).second);
    scroll.OnLeftUp(OnLine(0).first, OnLine(0).second);
    inner.Clear();
    EXPECT_EQ(TextEvents(), (std::vector<std::string>{"9:15:9029"}));

    // Focus passes to the inner box while the scrolling box stays unfocused.
    scroll.OnFocusGained();
    EXPECT_EQ(inner.IsFocused(), 1);
    EXPECT_EQ(scroll.IsFocused(), 0);
    scroll.OnFocusLost();
    EXPECT_EQ(inner.IsFocused(), 0);

    // The inner box follows to 100,200 and keeps the full 60-pixel height.
    scroll.MoveTo(100, 200);   // the inner box keeps the whole quad
    EXPECT_EQ(inner.GetRect().x, 100);
    EXPECT_EQ(inner.GetRect().y, 200);
    EXPECT_EQ(inner.GetRect().height, 4 * kStep);
}
