/*
 * Checks where a scrolling text box puts its scroll bar and how the bar tracks the inner box's
 * lines. The Scrolling fixture builds a 200 by 40 box with 10-pixel characters and no top margin
 * or gap, so the inner box shows 4 lines. It then creates a bar of the given kind and reports to a
 * recording handler under event id 10. A last test builds the same kind of box from a written
 * project record and checks that the bar takes the record's styles.
 */
#include "gui/GUIProjectTree.h"
#include "gui/GUIScrollTextBox.h"
#include "tests/gui/GUITestObjects.h"
#include "tools/datagen/ProjectWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A box of 200 by 40 pixels whose inner box shows 4 lines of 10 pixels, with its scroll bar on a side.
struct Scrolling {
    explicit Scrolling(uint32_t kind) {
        box.InitFromProject(nullptr, Rect(0, 0, 199, 39));
        CGUITextBox& inner = box.GetTextBox();
        // Texture coordinates are pixels over 511, so this covers the same 200 by 40 area as the
        // quad.
        const float area[8] = {0, 0, 199.0f / 511, 0, 199.0f / 511, 39.0f / 511, 0, 39.0f / 511};
        inner.SetTexCoords(area);
        inner.SetCharSize(10);
        inner.SetMetric(1, 0);
        inner.SetMaxLines(20);
        inner.SetMetric(0, 0);
        box.CreateScrollBar(kind);
        box.SetEventId(10);
        box.SetHandler(&handler);
    }
    void Lines(int n) {
        for (int i = 0; i < n; ++i) box.AppendLine(u"line", 4, -1);
    }
    RecordingHandler handler;
    CGUIScrollTextBox box;
};

} // namespace

TEST(GUIScrollTextBoxBar, SitsOnTheChosenSide) {
    const struct {
        uint32_t kind;
        bool bar;
        int32_t barX, innerX, innerWidth;
    } cases[] = {{0, false, 0, 0, 200}, {1, true, 0, 12, 188}, {2, true, 187, 0, 188}, {3, false, 0, 0, 200}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        Scrolling s(c.kind);
        ASSERT_EQ(s.box.GetScrollBar() != nullptr, c.bar);
        if (c.bar) {
            EXPECT_EQ(s.box.GetScrollBar()->GetRect().x, c.barX);
            EXPECT_EQ(s.box.GetScrollBar()->GetRect().width, 13);
            EXPECT_EQ(s.box.GetScrollBar()->GetEventId(), CGUIScrollTextBox::kScrollBarEventId);
        }
        EXPECT_EQ(s.box.GetTextBox().GetRect().x, c.innerX);
        EXPECT_EQ(s.box.GetTextBox().GetRect().width, c.innerWidth);
        s.box.MoveTo(50, 60);
        if (c.bar) {
            EXPECT_EQ(s.box.GetScrollBar()->GetRect().x, c.barX + 50);
        }
        EXPECT_EQ(s.box.GetTextBox().GetRect().y, 60);
    }
}

TEST(GUIScrollTextBoxBar, FollowsTheFirstLineAndScrollsIt) {
    Scrolling s(2);
    CGUIScrollBar& bar = *s.box.GetScrollBar();
    s.Lines(6);
    ASSERT_EQ(s.box.GetTextBox().GetVisibleLines(), 4);
    const int32_t first = s.box.GetTextBox().GetFirstLine();
    // The range is how many lines can lie above the 4-line view, and the position is the 1-based
    // first line minus one.
    EXPECT_EQ(bar.GetMax(), s.box.GetTextBox().GetLineCount() - 4);
    EXPECT_EQ(bar.GetPos(), first - 1);
    s.handler.Take();

    s.box.SetScrollPos(0);
    EXPECT_EQ(s.box.GetTextBox().GetFirstLine(), 1);
    EXPECT_EQ(s.box.GetScrollPos(), 0);
    // The bar's own events stay inside the box.
    EXPECT_EQ(s.handler.Take(), (std::vector<std::string>{}));

    // A right bar spans x 187 to 199, so the point 195,37 lies near its bottom end.
    s.box.OnLeftDown(195, 37);   // the increment arrow
    EXPECT_EQ(s.box.GetScrollPos(), 1);
    EXPECT_EQ(s.box.GetTextBox().GetFirstLine(), 2);
    EXPECT_EQ(s.box.GetTextBox().IsFocused(), 1);   // the inner box looks focused while its bar is pressed
    s.box.OnLeftUp(195, 37);

    // Clearing the inner box directly still resets the bar's position and range.
    s.box.GetTextBox().Clear();
    EXPECT_EQ(s.box.GetScrollPos(), 0);
    EXPECT_EQ(bar.GetMax(), 0);
}

TEST(GUIScrollTextBoxBar, BuiltFromAProjectRecordWithTheScrollBarStyles) {
    datagen::PrjHeader header;
    header.styles[4].uv[0] = 0.25f;    // the thumb
    header.styles[0].colour = 0xFF0000FFu;
    datagen::PrjWriter w(header);
    w.Push();
    w.ScrollTextBox(datagen::PrjRect(0, 0, 199, 99, 10), datagen::PrjRect(0, 0, 199, 99, 11), datagen::PrjTextBox{}, 1);
    w.ScrollTextBox(datagen::PrjRect(0, 100, 199, 199, 12), datagen::PrjRect(0, 100, 199, 199, 13), datagen::PrjTextBox{}, 0);
    GUIProjectFile file;
    ASSERT_EQ(file.Read(w.Bytes().data(), w.Bytes().size(), nullptr), GUIProjectReadResult::Read);
    const GUIProjectTree tree = BuildGUIProjectTree(file, nullptr, {}, nullptr, nullptr);
    // Ids 10 and 12 belong to the outer records, so these lookups find the scrolling boxes
    // themselves.
    auto* with = static_cast<CGUIScrollTextBox*>(tree.root->FindById(10));
    auto* without = static_cast<CGUIScrollTextBox*>(tree.root->FindById(12));
    ASSERT_TRUE(with && without);
    ASSERT_NE(with->GetScrollBar(), nullptr);
    EXPECT_EQ(with->GetScrollBar()->GetRect().x, 0);
    EXPECT_EQ(with->GetTextBox().GetRect().x, 12);
    EXPECT_FLOAT_EQ(with->GetScrollBar()->GetThumb().GetVertices()[0].u, 0.25f);
    EXPECT_EQ(with->GetScrollBar()->GetDecrement().GetColour(), 0xFF0000FFu);
    EXPECT_EQ(without->GetScrollBar(), nullptr);
}
