/*
 * Tests how CMVL_UIEvent handles icons: the 24-pixel cursor and held-icon slots, setting their
 * icon groups, resetting an icon slot, and scroll-box positions. UIEventIconsTest writes an icon
 * list of four groups with one, two, one and five cells. It loads that list into m_table, gives
 * the table to m_ui and only then attaches. Icon numbers passed to the UI start at 1, while table
 * groups start at 0, so Group(n) turns an icon number into the group it should show. Tests built
 * on the plain UIEventTest fixture need no icon table.
 */
#include "client/frontend/UIEvent.h"

#include "gui/GUIIconSlot.h"
#include "gui/GUIIconTable.h"
#include "gui/GUIScrollTextBox.h"
#include "tools/datagen/IconListWriters.h"
#include "UIEventFixture.h"

#include <gtest/gtest.h>

#include <functional>

using Ids = datagen::GameUIIds;

namespace {

// No control has this id, so the ResetSlot case that uses it shows the slot is left alone.
constexpr uint32_t kMissing = 4000;

// The game project with an icon table of four groups: one cell, two cells, one cell, five cells.
class UIEventIconsTest : public UIEventTest {
protected:
    // The file must be written before Load reads it, and the table handed over before Attach.
    // AttachShowsTheFirstGroupOnTheCursorAndTheHeldIcon checks that both cursor slots show group 1
    // once attached.
    void SetUp() override {
        UIEventTest::SetUp();
        m_folder.Write("viconlist.dat", datagen::VIconListText({{0}, {1, 2}, {225}, {1, 2, 3, 4, 5}}));
        ASSERT_EQ(m_table.Load(nullptr), 1);
        m_ui.SetIconTable(&m_table);
        Attach();
    }
    void TearDown() override {
        UIEventTest::TearDown();
        m_ui.SetIconTable(nullptr);
    }
    // Icon 2 maps to group index 1, the group with two cells.
    const GUIIconGroup* Group(int32_t icon) const { return m_table.GetGroup(icon - 1); }

    CGUIIconTable m_table;
};

} // namespace

// Both slots are 24 by 24 and centred on the pointer: a move to (100, 50) puts the top-left corner
// at (100 - 12, 50 - 12) = (88, 38).
TEST_F(UIEventTest, CursorObjectsAre24PixelsAt12Pixels) {
    CGUIIconSlot* cursor = m_ui.GetCursorObject();
    CGUIIconSlot* held = m_ui.GetDraggedIcon();
    ASSERT_NE(cursor, nullptr);
    ASSERT_NE(held, nullptr);
    for (CGUIIconSlot* slot : {cursor, held}) {
        EXPECT_EQ(slot->GetRect().width, 24);
        EXPECT_EQ(slot->GetRect().height, 24);
    }
    m_ui.OnPointerMove(100, 50);
    EXPECT_EQ(cursor->GetRect().x, 88);
    EXPECT_EQ(cursor->GetRect().y, 38);
}

TEST_F(UIEventIconsTest, AttachShowsTheFirstGroupOnTheCursorAndTheHeldIcon) {
    EXPECT_EQ(m_ui.GetCursorObject()->GetIcon(), Group(1));
    EXPECT_EQ(m_ui.GetDraggedIcon()->GetIcon(), Group(1));
}

// The steps build on each other. Icon 0, icon 5 (past the four groups) and icon 4 (five cells) are
// all refused, so the cursor keeps icon 2. Held icon 0 only hides the slot, which keeps group 1
// until icon 3 replaces it.
TEST_F(UIEventIconsTest, CursorAndHeldIcon) {
    CGUIIconSlot& cursor = *m_ui.GetCursorObject();
    CGUIIconSlot& held = *m_ui.GetDraggedIcon();
    const struct {
        const char* what;
        std::function<void()> act;
        int32_t cursorIcon, heldIcon, heldShown;
    } steps[] = {
        {"cursor icon 2", [&] { m_ui.SetCursorIcon(2); }, 2, 1, 1},
        {"cursor icon 0, 5 and 4 (too many cells) keep it",
         [&] {
             m_ui.SetCursorIcon(0);
             m_ui.SetCursorIcon(5);
             m_ui.SetCursorIcon(4);
         },
         2, 1, 1},
        {"held icon 0 hides it", [&] { m_ui.SetHeldIcon(0); }, 2, 1, 0},
        {"held icon 3 shows it", [&] { m_ui.SetHeldIcon(3); }, 2, 3, 1},
        {"a negative held icon changes nothing", [&] { m_ui.SetHeldIcon(-1); }, 2, 3, 1},
        {"the held icon has no count box: its count changes nothing", [&] { m_ui.SetHeldIconCount(7); }, 2, 3, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(cursor.GetIcon(), Group(s.cursorIcon));
        EXPECT_EQ(held.GetIcon(), Group(s.heldIcon));
        EXPECT_EQ(held.IsShown(), s.heldShown);
        EXPECT_FALSE(held.HasCountBox());
    }
}

// dirty() sets colour, icon, outline, tooltip and count before every case, so each case starts
// from the same state. A reset forces the colour's alpha to FF and keeps the rest: 0x10203040
// becomes 0xFF203040. It also hides the outline and count and clears the tooltip. A gauge id or a
// missing id leaves every field as dirty() set it.
TEST_F(UIEventIconsTest, ResetSlot) {
    auto& slot = Object<CGUIIconSlot>(Ids::kIconSlot);
    ASSERT_TRUE(slot.HasCountBox());
    const auto dirty = [&] {
        slot.SetColour(0x10203040u);
        slot.SetIcon(Group(3));
        slot.ShowOutline();
        slot.SetTooltipText(u"Sword", 5);
        m_ui.SetSlotCount(Ids::kIconSlot, 5);
    };
    const struct {
        const char* what;
        uint32_t id;
        int32_t icon;
        const GUIIconGroup* shows;
        bool reset;
    } cases[] = {
        {"no icon", Ids::kIconSlot, 0, nullptr, true},
        {"icon 1", Ids::kIconSlot, 1, Group(1), true},
        {"icon 2 has more cells than the slot has layers", Ids::kIconSlot, 2, nullptr, true},
        {"wrong type", Ids::kGauge, 1, Group(3), false},
        {"missing id", kMissing, 1, Group(3), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dirty();
        m_ui.ResetSlot(c.id, c.icon);
        EXPECT_EQ(slot.GetIcon(), c.shows);
        EXPECT_EQ(slot.GetColour(), c.reset ? 0xFF203040u : 0x10203040u);
        EXPECT_EQ(slot.IsOutlineShown(), c.reset ? 0 : 1);
        EXPECT_EQ(slot.GetTooltipText(), c.reset ? u"" : u"Sword");
        EXPECT_EQ(slot.IsCountShown(), c.reset ? 0 : 1);
    }
}

TEST_F(UIEventTest, ScrollingBoxPositionsFollowTheScrollBar) {
    auto& box = Object<CGUIScrollTextBox>(Ids::kScrollBox);
    ASSERT_NE(box.GetScrollBar(), nullptr);
    for (int i = 0; i < 30; ++i) m_ui.AddScrollTextLine(Ids::kScrollBox, u"row", 3, 0xFFFFFF00u, 0, 0, 1);
    const int32_t lines = box.GetTextBox().GetLineCount();
    const struct {
        const char* what;
        std::function<void()> act;
        int32_t first;
    } steps[] = {
        {"line 5", [&] { m_ui.SetTextBoxPos(Ids::kScrollBox, 1, 5); }, 5},
        {"beyond the lines changes nothing", [&] { m_ui.SetTextBoxPos(Ids::kScrollBox, 1, lines + 1); }, 5},
        {"the one-line form on a scrolling box changes nothing", [&] { m_ui.SetTextBoxPos(Ids::kScrollBox, 0, 2); },
         5},
        {"the scrolling form on a plain box changes nothing", [&] { m_ui.SetTextBoxPos(Ids::kMultiLineBox, 1, 1); },
         5},
        {"-5 from line 5", [&] { m_ui.ScrollTextBox(Ids::kScrollBox, -5); }, 1},
        {"+3", [&] { m_ui.ScrollTextBox(Ids::kScrollBox, 3); }, 4},
        {"the last line", [&] { m_ui.SetTextBoxPos(Ids::kScrollBox, 1, lines); }, lines},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(box.GetTextBox().GetFirstLine(), s.first);
        EXPECT_EQ(box.GetScrollPos(), std::min(s.first - 1, box.GetScrollBar()->GetMax()));
    }
}
