/*
 * Exercises CMVL_UIEvent, the layer that finds GUI objects by event id and then sets their text,
 * values, tooltips, geometry and drawing. The first tests build small trees with Tree and step the
 * driven clock to check the lookup cache: which entry of a full bucket is replaced, and that
 * attaching, detaching or reloading leaves no pointer into a deleted tree. UICounts reads the
 * cache hit and miss counts back from the performance report. The later tests use the UIEventTest
 * fixture's loaded game project and fetch the real objects with Object<T>. Their table cases run
 * in order, so each case sees the state the earlier ones left.
 */
#include "client/frontend/UIEvent.h"

#include "diag/MVL_PerfMonitor.h"
#include "gui/GUIButton.h"
#include "gui/GUIGauge.h"
#include "gui/GUIIconSlot.h"
#include "gui/GUIScrollBar.h"
#include "gui/GUIScrollTextBox.h"
#include "gui/GUITextBox.h"
#include "platform/core/Clock.h"
#include "platform/core/DebugOutput.h"
#include "tests/support/LargestAllocation.h"
#include "TextTableFixture.h"
#include "tools/datagen/LocalizedTableWriter.h"
#include "UIEventFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

using Ids = datagen::GameUIIds;

namespace {

// An id that no attached tree holds, so lookups of it miss and every setter given it must leave
// all objects unchanged.
constexpr uint32_t kMissing = 4000;

// Ids 5, 261, 517 ... share bucket 5.
uint32_t InBucket5(uint32_t k) { return 5 + 256 * k; }

// A container root with one plain object per id.
std::unique_ptr<CGUIObject> Tree(const std::vector<uint32_t>& ids) {
    // Each child gets its parent set and is appended in the order of ids, so Tree({7, 8}) gives
    // one root with two plain children; the caller keeps the root alive while a CMVL_UIEvent is
    // attached to it.
    auto root = std::make_unique<CGUIObject>();
    root->SetContainer(1);
    for (uint32_t id : ids) {
        auto* o = new CGUIObject();
        o->SetEventId(id);
        o->SetParent(root.get());
        root->GetChildList().Append(o);
    }
    return root;
}

// "Cache Hits" and "Cache Misses" of the UI object category in a report written now.
std::pair<std::string, std::string> UICounts(TempFolder& folder) {
    g_PerfMonitor.WriteReport();
    const std::string report = folder.Read("PerfLog.txt");
    const size_t at = report.find("UI OBJECT ACCESS PERFORMANCE:");
    auto field = [&](const std::string& name) {
        // Searching from the header's position picks this category's fields over same-named fields
        // of categories listed earlier in the report; the value runs from after the tab to the
        // next CRLF, e.g. "13".
        const size_t start = report.find(name, at) + name.size();
        return report.substr(start, report.find("\r\n", start) - start);
    };
    return {field("Cache Hits:\t"), field("Cache Misses:\t")};
}

} // namespace

TEST(UIEventCache, LeastRecentlyUsedByTickWithinTheBucket) {
    WorkFolder folder;
    plat::DrivenClock clock(1000);
    std::vector<uint32_t> ids = {0};
    // Id 0 plus the eleven ids 5, 261, ..., 2565 (5 + 256 × 10), one more than bucket 5 holds, as
    // the last step shows.
    for (uint32_t k = 0; k <= 10; ++k) ids.push_back(InBucket5(k));
    auto tree = Tree(ids);
    CMVL_UIEvent ui;
    ui.AttachRoot(tree.get());
    g_PerfMonitor.Start();

    // Trace: 5, 261, ..., 2309 fill the bucket at ticks 1001 to 1010; the refresh of 5 moves it to
    // 1011, so 261 keeps the oldest tick (1002) and is replaced when 2565 arrives at 1012, while
    // 517 stays.
    const struct {
        const char* what;
        std::function<void()> act;
        std::vector<uint32_t> cached, gone;
    } steps[] = {
        {"id 0 matches a free entry, misses and is entered", [&] { EXPECT_EQ(ui.FindObject(0), tree->FindById(0)); },
         {0}, {}},
        {"ten ids fill bucket 5 at ticks 1001 to 1010",
         [&] { for (uint32_t k = 0; k < 10; ++k) { clock.Advance(1); ui.FindObject(InBucket5(k)); } },
         {}, {2565}},   // looking cached ids up would refresh them
        {"a lookup refreshes id 5", [&] { clock.Advance(1); ui.FindObject(5); }, {5}, {}},
        {"the eleventh id replaces the least recently used (261)",
         [&] { clock.Advance(1); EXPECT_EQ(ui.FindObject(2565), tree->FindById(2565)); }, {2565, 5, 517}, {261}},
    };
    // The steps share one cache, so their order matters; after each step its cached ids must
    // return the tree's own object and its gone ids null.
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what);
        st.act();
        for (uint32_t id : st.cached) EXPECT_EQ(ui.LookupCachedObject(id), tree->FindById(id)) << id;
        for (uint32_t id : st.gone) EXPECT_EQ(ui.LookupCachedObject(id), nullptr) << id;
    }
    EXPECT_EQ(ui.FindObject(kMissing), nullptr);
    // Misses: id 0, the ten fills, 2565 and kMissing make 13. The only FindObject of a cached id
    // is the refresh of 5, so the many LookupCachedObject checks above add no hits.
    const auto [hits, misses] = UICounts(folder);
    EXPECT_EQ(hits, "1");     // the refresh of 5
    EXPECT_EQ(misses, "13");
}

// The clock is never advanced, so all eleven fills carry tick 2000; when 2565 arrives, 5, the
// entry filled first, is the one replaced, and 261 to 2565 remain.
TEST(UIEventCache, OfEqualTicksTheLowestEntryGoes) {
    plat::DrivenClock clock(2000);
    std::vector<uint32_t> ids;
    for (uint32_t k = 0; k <= 10; ++k) ids.push_back(InBucket5(k));
    auto tree = Tree(ids);
    CMVL_UIEvent ui;
    ui.AttachRoot(tree.get());
    for (uint32_t id : ids) ui.FindObject(id);
    EXPECT_EQ(ui.LookupCachedObject(5), nullptr);
    for (uint32_t k = 1; k <= 10; ++k) EXPECT_EQ(ui.LookupCachedObject(InBucket5(k)), tree->FindById(InBucket5(k)));
}

TEST(UIEventCache, AnAttachEmptiesTheCacheBeforeTheOldTreeGoes) {
    plat::DrivenClock clock(50);
    auto first = Tree({7, 8});
    CMVL_UIEvent ui;
    ui.AttachRoot(first.get());
    ASSERT_EQ(ui.FindObject(7), first->FindById(7));
    auto second = Tree({7});
    // Attaching the second tree must drop the entry for 7 that points into first, because first is
    // deleted on the next line.
    ui.AttachRoot(second.get());
    first.reset();   // ASan: nothing reads the deleted tree
    EXPECT_EQ(ui.LookupCachedObject(7), nullptr);
    // 7 is found afresh in the second tree, and 8, which only the first tree held, is not found at
    // all.
    EXPECT_EQ(ui.FindObject(7), second->FindById(7));
    EXPECT_EQ(ui.FindObject(8), nullptr);
    // Clearing a cache that is already empty leaves it empty.
    ui.ClearObjectCache();
    EXPECT_EQ(ui.LookupCachedObject(7), nullptr);
}

TEST(UIEventCache, DetachingLetsGoOfTheTreeBeforeItIsDeleted) {
    WorkFolder folder;
    folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
    folder.Write("game.prj", datagen::GameUIProject(800));
    plat::DrivenClock clock(100);
    CMVL_UIEvent ui;
    auto project = std::make_unique<CGUIProject>();
    // Load reports success with 1; the project has to load for the references below to point into
    // its tree.
    ASSERT_EQ(project->Load("game.prj", nullptr, nullptr, 2), 1);
    // Before detaching, the UI holds a cache entry for the gauge, one highlight and the focus on
    // 946, the chat entry box, so each kind of reference into the project is in place.
    ui.AttachProject(project.get());
    ASSERT_NE(ui.FindObject(Ids::kGauge), nullptr);
    ui.HighlightObject(Ids::kIconSlot, 1, 500, 0);
    ui.SetFocus(946);
    ASSERT_EQ(ui.GetHighlightCount(), 1);

    // Passing null detaches: root, focus, cache and highlights must all be dropped here, before
    // project.reset deletes the tree.
    ui.AttachProject(nullptr);
    project.reset();   // ASan: nothing below reads the deleted tree
    EXPECT_EQ(ui.GetRoot(), nullptr);
    EXPECT_EQ(ui.GetFocus(), nullptr);
    EXPECT_EQ(ui.LookupCachedObject(Ids::kGauge), nullptr);
    EXPECT_EQ(ui.FindObject(Ids::kGauge), nullptr);
    EXPECT_EQ(ui.GetHighlightCount(), 0);
    // These calls run with no root; none of them may create a highlight or reach the freed tree.
    clock.Advance(1000);
    ui.UpdateHighlights();
    ui.HighlightObject(Ids::kIconSlot, 0, 0, 0);
    ui.SetObjectText(946, 0, u"x", 1, CMVL_UIEvent::kKeepColour, 1, 0, 0);
    EXPECT_EQ(ui.GetHighlightCount(), 0);
}

TEST_F(UIEventTest, ProjectLoadsMissTheCache) {
    plat::DrivenClock clock(10);
    CGUIObject* before = m_ui.FindObject(Ids::kGauge);
    ASSERT_NE(before, nullptr);
    Attach();   // the load deleted the tree the cache pointed into
    EXPECT_EQ(m_ui.LookupCachedObject(Ids::kGauge), nullptr);
    // A fresh FindObject must return the gauge of the newly loaded tree, not the pointer found
    // before the reload.
    EXPECT_EQ(m_ui.FindObject(Ids::kGauge), m_project.GetRoot()->FindById(Ids::kGauge));
}

TEST_F(UIEventTest, LookupsAllocateNothing) {
    plat::DrivenClock clock(10);
    std::vector<uint32_t> ids;
    // Every object named by any tooltip row, so the lookups span many buckets.
    for (const auto& row : datagen::GameUITooltips()) ids.insert(ids.end(), row.objects.begin(), row.objects.end());
    // LargestAllocation covers all three passes, including the first pass's misses that fill
    // entries, so no lookup may allocate at all; where the allocation hook isn't available the
    // size goes unchecked.
    LargestAllocation largest;
    for (int frame = 0; frame < 3; ++frame)
        for (uint32_t id : ids) ASSERT_NE(m_ui.FindObject(id), nullptr);
    if (LargestAllocation::Available()) {
        EXPECT_EQ(largest.Bytes(), 0u);
    }
}

TEST_F(UIEventTest, TextIntoBoxes) {
    const std::u16string longText = u"A line far too long for sixty pixels";
    const std::u16string huge(1500, u'w');
    auto& one = Object<CGUITextBox>(Ids::kOneLineBox);
    auto& scroll = Object<CGUIScrollTextBox>(Ids::kScrollBox);
    // The length is only an upper bound: "Hi" passed with 10 and "ab\0cd" with 5 both stop at the
    // first 0 unit. The 8-bit form maps each byte to the code unit of the same value, so 0xE9
    // becomes U+00E9.
    const struct {
        const char* what;
        std::function<void()> act;
        std::u16string text;   // shown whole, or cut when it is longText or huge
        std::u16string tooltip;
    } cases[] = {
        {"a short text", [&] { m_ui.SetObjectText(Ids::kOneLineBox, 0, u"Hi", 10, 0xFFFF0000u, 1, 0, 0); }, u"Hi", u""},
        {"a cut text gives its whole text as tooltip",
         [&] { m_ui.SetObjectText(Ids::kOneLineBox, 0, longText.c_str(), 99, CMVL_UIEvent::kKeepColour, 1, 0, 0); },
         longText, longText},
        {"the tooltip holds at most 1024 units",
         [&] { m_ui.SetObjectText(Ids::kOneLineBox, 0, huge.c_str(), 1500, CMVL_UIEvent::kKeepColour, 1, 0, 0); },
         huge, huge.substr(0, 1024)},
        {"tooltips off: no tooltip",
         [&] {
             m_ui.SetTooltipsEnabled(0);
             m_ui.SetObjectText(Ids::kOneLineBox, 0, longText.c_str(), 99, CMVL_UIEvent::kKeepColour, 1, 0, 0);
             // Switched back on so the later cases run with tooltips enabled.
             m_ui.SetTooltipsEnabled(1);
         },
         longText, u""},
        {"the text ends at its first 0", [&] { m_ui.SetObjectText(Ids::kOneLineBox, 0, u"ab\0cd", 5, CMVL_UIEvent::kKeepColour, 1, 0, 1); },
         u"ab", u""},
        {"8-bit text widened", [&] { m_ui.SetObjectTextA(Ids::kOneLineBox, 0, "\xE9t\xE9", 3, CMVL_UIEvent::kKeepColour, 1, 0, 1); },
         u"\u00E9t\u00E9", u""},
        {"a missing id changes nothing", [&] { m_ui.SetObjectText(kMissing, 0, u"x", 1, 0, 1, 0, 0); }, u"\u00E9t\u00E9", u""},
        {"the scrolling form skips a plain box", [&] { m_ui.SetObjectText(Ids::kOneLineBox, 1, u"x", 1, 0, 1, 0, 0); },
         u"\u00E9t\u00E9", u""},
    };
    // The cases run in order on one box, so the last three still expect the été left by the 8-bit
    // case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        if (c.text == longText || c.text == huge) {
            // A cut text must be flagged as truncated, be shorter than its input and be a prefix
            // of it.
            EXPECT_TRUE(one.IsTruncated());
            EXPECT_LT(one.GetText().size(), c.text.size());
            EXPECT_EQ(c.text.rfind(one.GetText(), 0), 0u);
        } else {
            EXPECT_EQ(one.GetText(), c.text);
        }
        EXPECT_EQ(one.GetTooltipText(), c.tooltip);
    }

    // Lines of a scrolling box, plain and tagged.
    for (int i = 0; i < 12; ++i) m_ui.SetObjectText(Ids::kScrollBox, 1, u"line", 4, CMVL_UIEvent::kKeepColour, 0, 0, 0);
    // Of the thirteen lines written to the scrolling box, only this one passes a nonzero seventh
    // argument (7), and exactly one tagged line results.
    m_ui.SetObjectText(Ids::kScrollBox, 1, u"tagged", 6, 0xFF00FF00u, 0, 7, 0);
    EXPECT_EQ(scroll.GetTextBox().CountTaggedLines(), 1);
    m_ui.SetObjectText(Ids::kGauge, 1, u"x", 1, 0, 1, 0, 0);   // wrong type
    char16_t buffer[8];
    // With size 4 the call returns the number of units written, 4, and the text "line"; a gauge or
    // a missing id returns -1.
    EXPECT_EQ(m_ui.GetObjectText(Ids::kScrollBox, 1, buffer, 4), 4);
    EXPECT_EQ(std::u16string(buffer, 4), u"line");
    EXPECT_EQ(m_ui.GetObjectText(Ids::kGauge, 1, buffer, 4), -1);
    EXPECT_EQ(m_ui.GetObjectText(kMissing, 0, buffer, 4), -1);
}

TEST_F(UIEventTest, NarrowTextIntoSmallBuffers) {
    // Ł is U+0141 and a narrow copy keeps only its low byte, 0x41, so the box reads back as
    // "HejA".
    m_ui.SetObjectText(Ids::kOneLineBox, 0, u"Hej\u0141", 4, CMVL_UIEvent::kKeepColour, 1, 0, 1);
    // Size counts the terminator: size 3 gives two characters and a 0, size 1 only the 0, and size
    // 0 writes nothing.
    const struct {
        const char* what;
        uint32_t id;
        int32_t size;
        std::string expected;
    } cases[] = {
        {"size 0 writes nothing", Ids::kOneLineBox, 0, "#####"},
        {"size 1 gives an empty string", Ids::kOneLineBox, 1, std::string("\0####", 5)},
        {"size 3 cuts", Ids::kOneLineBox, 3, std::string("He\0##", 5)},
        {"low bytes", Ids::kOneLineBox, 5, std::string("Hej\x41\0", 5)},
        {"a missing box writes nothing", kMissing, 5, "#####"},
        {"a gauge writes nothing", Ids::kGauge, 5, "#####"},
        {"a scrolling box asked as a plain one writes nothing", Ids::kScrollBox, 5, "#####"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Prefilled with '#' so that any byte the call leaves untouched shows in the result.
        char buffer[6] = "#####";
        // Form 0 asks for a plain text box, so the scrolling box does not match it.
        m_ui.GetObjectTextA(c.id, 0, buffer, c.size);
        EXPECT_EQ(std::string(buffer, 5), c.expected);
    }
}

TEST_F(UIEventTest, ScrollingAndLinePositions) {
    auto& inner = Object<CGUIScrollTextBox>(Ids::kScrollBox).GetTextBox();
    for (int i = 0; i < 30; ++i) m_ui.AddScrollTextLine(Ids::kScrollBox, u"row", 3, 0xFFFFFF00u, 0, 0, 1);
    const int32_t lines = inner.GetLineCount();
    ASSERT_GE(lines, 30);
    auto& multi = Object<CGUITextBox>(Ids::kMultiLineBox);
    for (int i = 0; i < 6; ++i) m_ui.SetObjectText(Ids::kMultiLineBox, 0, u"l", 1, CMVL_UIEvent::kKeepColour, 0, 0, 0);
    const struct {
        const char* what;
        uint32_t id;
        int32_t start, delta, first;
    } cases[] = {
        {"-5 from line 3", Ids::kScrollBox, 3, -5, 1},
        {"+5 past the end", Ids::kScrollBox, lines - 2, 5, lines},
        {"delta 0 changes nothing", Ids::kScrollBox, 4, 0, 4},
        {"+2", Ids::kScrollBox, 4, 2, 6},
        {"a missing id changes nothing", kMissing, 4, 2, 4},
        {"a plain text box is no scrolling box", Ids::kMultiLineBox, 4, 2, 4},
    };
    // First lines start at 1: 3 − 5 stops at 1, and (lines − 2) + 5 stops at lines. multi is reset
    // to 1 in every case and must stay there, since ScrollTextBox acts only on scrolling boxes.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        inner.SetFirstLine(c.start);
        multi.SetFirstLine(1);
        m_ui.ScrollTextBox(c.id, c.delta);
        EXPECT_EQ(inner.GetFirstLine(), c.first);
        EXPECT_EQ(multi.GetFirstLine(), 1);
    }

    plat::DebugOutputCapture debug;
    // A position is taken only when it lies from 1 up to the box's line count: 2 is taken, 99 is
    // ignored without a message, and 0 is refused with the one debug line captured.
    m_ui.SetTextBoxPos(Ids::kMultiLineBox, 0, 2);
    EXPECT_EQ(multi.GetFirstLine(), 2);
    m_ui.SetTextBoxPos(Ids::kMultiLineBox, 0, 99);   // beyond the lines
    EXPECT_EQ(multi.GetFirstLine(), 2);
    m_ui.SetTextBoxPos(Ids::kMultiLineBox, 0, 0);
    EXPECT_EQ(multi.GetFirstLine(), 2);
    EXPECT_EQ(debug.Text(), "CMVL_UIEvent::SetTextBoxPos() - iPos must be > 0\n");
}

TEST_F(UIEventTest, TypedCharactersIconsAndTags) {
    auto& entry = Object<CGUITextBox>(946);
    // With 0 as the last argument each character is appended; with 1 it replaces the text, so "ab"
    // becomes "c".
    m_ui.TypeCharacter(946, 0, u'a', 0);
    m_ui.TypeCharacter(946, 0, u'b', 0);
    EXPECT_EQ(entry.GetText(), u"ab");
    m_ui.TypeCharacter(946, 0, u'c', 1);
    EXPECT_EQ(entry.GetText(), u"c");
    m_ui.TypeCharacter(946, 1, u'd', 1);   // not a scrolling box
    EXPECT_EQ(entry.GetText(), u"c");

    auto& inner = Object<CGUIScrollTextBox>(Ids::kScrollBox).GetTextBox();
    // The first icon call leaves the text empty; the second one adds exactly one unit.
    m_ui.AppendTextIcon(Ids::kScrollBox, 1, 0, 1, 0);
    EXPECT_EQ(inner.GetLength(), 0);
    m_ui.AppendTextIcon(Ids::kScrollBox, 1, 3, 0, 1);
    EXPECT_EQ(inner.GetLength(), 1);
    // Line x takes the tag set here, y gets none after ClearTextTag, and z passes its own tag 12,
    // so two lines are tagged.
    m_ui.SetTextTag(Ids::kScrollBox, 9);
    m_ui.AddScrollTextLine(Ids::kScrollBox, u"x", 1, 0xFF00FF00u, 0, 0, 1);
    m_ui.ClearTextTag(Ids::kScrollBox);
    m_ui.AddScrollTextLine(Ids::kScrollBox, u"y", 1, 0xFF00FF00u, 0, 0, 1);
    m_ui.AddScrollTextLine(Ids::kScrollBox, u"z", 1, 0xFF00FF00u, 12, 0, 1);
    EXPECT_EQ(inner.CountTaggedLines(), 2);
    // This call differs from the earlier lines in its last two arguments (1, 0 instead of 0, 1),
    // and afterwards the box holds only "w".
    m_ui.AddScrollTextLine(Ids::kScrollBox, u"w", 1, 0, 0, 1, 0);
    EXPECT_EQ(inner.GetText(), u"w");
}

TEST_F(UIEventTest, ValuesClampedOnlyOnTheirOwnType) {
    auto& bar = Object<CGUIScrollBar>(Ids::kScrollBar);
    auto& hbar = Object<CGUIHScrollBar>(Ids::kHScrollBar);
    auto& gauge = Object<CGUIGauge>(Ids::kGauge);
    auto& hgauge = Object<CGUIHGauge>(Ids::kHGauge);
    auto& check = Object<CGUICheckBox>(Ids::kCheckBox);
    // Ranges: the vertical bar runs up to 10, the horizontal bar up to 20, the gauge up to 100
    // starting at 0, and the horizontal gauge 5 to 50 starting at 20.
    bar.SetMax(10, 0);
    hbar.SetMax(20, 0);
    gauge.SetMax(100);
    hgauge.SetMin(5);
    hgauge.SetMax(50);
    gauge.SetValue(0);
    hgauge.SetValue(20);
    const struct {
        const char* what;
        std::function<void()> act;
        int32_t barPos, hbarPos, gaugeValue, hgaugeValue, checked;
    } cases[] = {
        {"vertical bar above its maximum", [&] { m_ui.SetScrollBarPos(Ids::kScrollBar, 1, 15); }, 10, 0, 0, 20, 0},
        {"vertical bar below its minimum", [&] { m_ui.SetScrollBarPos(Ids::kScrollBar, 1, -3); }, 0, 0, 0, 20, 0},
        {"horizontal bar", [&] { m_ui.SetScrollBarPos(Ids::kHScrollBar, 0, 7); }, 0, 7, 0, 20, 0},
        {"the horizontal flag on a vertical bar", [&] { m_ui.SetScrollBarPos(Ids::kScrollBar, 0, 7); }, 0, 7, 0, 20, 0},
        {"gauge above its maximum", [&] { m_ui.SetGaugeValue(Ids::kGauge, 1, 150); }, 0, 7, 100, 20, 0},
        {"horizontal gauge below its minimum", [&] { m_ui.SetGaugeValue(Ids::kHGauge, 0, 1); }, 0, 7, 100, 5, 0},
        {"vertical flag on the horizontal gauge", [&] { m_ui.SetGaugeValue(Ids::kHGauge, 1, 30); }, 0, 7, 100, 5, 0},
        {"check", [&] { m_ui.SetCheckBox(Ids::kCheckBox, 1); }, 0, 7, 100, 5, 1},
        {"check a gauge", [&] { m_ui.SetCheckBox(Ids::kGauge, 0); }, 0, 7, 100, 5, 1},
        {"missing ids", [&] {
             m_ui.SetScrollBarPos(kMissing, 1, 1);
             m_ui.SetGaugeValue(kMissing, 1, 1);
             m_ui.SetCheckBox(kMissing, 0);
         }, 0, 7, 100, 5, 1},
    };
    // Flag 1 means vertical and 0 horizontal; a setter whose flag or type doesn't match leaves
    // every value as it was, so each row repeats the values left by the row before it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(bar.GetPos(), c.barPos);
        EXPECT_EQ(hbar.GetPos(), c.hbarPos);
        EXPECT_EQ(m_ui.GetGaugeValue(Ids::kGauge, 1), c.gaugeValue);
        EXPECT_EQ(m_ui.GetGaugeValue(Ids::kHGauge, 0), c.hgaugeValue);
        EXPECT_EQ(m_ui.GetCheckBox(Ids::kCheckBox), c.checked);
        EXPECT_EQ(check.IsChecked(), c.checked);
    }
    // Reading with the wrong orientation flag, or reading a missing id, returns -1; a gauge reads
    // as unchecked (0).
    EXPECT_EQ(m_ui.GetGaugeValue(Ids::kGauge, 0), -1);
    EXPECT_EQ(m_ui.GetGaugeValue(kMissing, 1), -1);
    EXPECT_EQ(m_ui.GetCheckBox(Ids::kGauge), 0);
}

TEST_F(UIEventTest, IconSlotCountsAlphaAndTooltips) {
    auto& slot = Object<CGUIIconSlot>(Ids::kIconSlot);
    ASSERT_TRUE(slot.HasCountBox());
    // Alpha is the top byte of this colour; the alpha cases change only that byte.
    slot.SetColour(0x80123456u);
    const struct {
        const char* what;
        std::function<void()> act;
        int32_t shown;
        int32_t count;
        uint32_t colour;
    } cases[] = {
        {"count 5", [&] { m_ui.SetSlotCount(Ids::kIconSlot, 5); }, 1, 5, 0x80123456u},
        {"count 0 hides", [&] { m_ui.SetSlotCount(Ids::kIconSlot, 0); }, 0, 5, 0x80123456u},
        {"count 99", [&] { m_ui.SetSlotCount(Ids::kIconSlot, 99); }, 1, 99, 0x80123456u},
        {"count 100 changes nothing", [&] { m_ui.SetSlotCount(Ids::kIconSlot, 100); }, 1, 99, 0x80123456u},
        {"count 1 hides", [&] { m_ui.SetSlotCount(Ids::kIconSlot, 1); }, 0, 99, 0x80123456u},
        {"the low 8 bits count: 259 is 3", [&] { m_ui.SetSlotCount(Ids::kIconSlot, 259); }, 1, 3, 0x80123456u},
        {"alpha -0.5", [&] { m_ui.SetSlotAlpha(Ids::kIconSlot, -0.5f); }, 1, 3, 0x00123456u},
        {"alpha 2.0", [&] { m_ui.SetSlotAlpha(Ids::kIconSlot, 2.0f); }, 1, 3, 0xFF123456u},
        {"alpha 0.5 truncated", [&] { m_ui.SetSlotAlpha(Ids::kIconSlot, 0.5f); }, 1, 3, 0x7F123456u},
        {"alpha NaN", [&] { m_ui.SetSlotAlpha(Ids::kIconSlot, std::nanf("")); }, 1, 3, 0x00123456u},
        {"wrong type and missing id", [&] {
             m_ui.SetSlotCount(Ids::kGauge, 7);
             m_ui.SetSlotAlpha(kMissing, 1.0f);
         }, 1, 3, 0x00123456u},
    };
    // Counts are cut to their low 8 bits first (259 gives 3). Then 0 and 1 hide the count without
    // storing it, 5 and 99 are stored and shown, and 100 is ignored. Alpha is clamped to 0..1 and
    // scaled by 255 with truncation: 0.5 × 255 = 127.5 gives 0x7F, and NaN gives 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(slot.IsCountShown(), c.shown);
        EXPECT_EQ(slot.GetCount(), c.count);
        EXPECT_EQ(slot.GetColour(), c.colour);
    }
    m_ui.SetSlotTooltip(Ids::kIconSlot, u"Sword", 5, 0xFF00FFFFu);
    EXPECT_EQ(slot.GetTooltipText(), u"Sword");
    EXPECT_EQ(slot.GetTooltipColour(), 0xFF00FFFFu);
    // With tooltips off the text is cleared, but the colour is still stored.
    m_ui.SetTooltipsEnabled(0);
    m_ui.SetSlotTooltip(Ids::kIconSlot, u"Axe", 3, 0xFF0000FFu);
    EXPECT_EQ(slot.GetTooltipText(), u"");
    EXPECT_EQ(slot.GetTooltipColour(), 0xFF0000FFu);
}

TEST_F(UIEventTest, VisibilityGeometryAndEntryBoxes) {
    MVL_UIRect r{};
    // A found object returns 1 and fills r with its edges; kSeeThrough sits at (300, 300).
    EXPECT_EQ(m_ui.GetObjectRect(Ids::kSeeThrough, r), 1);
    EXPECT_EQ(r.left, 300);
    EXPECT_EQ(r.top, 300);
    EXPECT_EQ(r.right - r.left, Object<CGUIObject>(Ids::kSeeThrough).GetRect().width);
    EXPECT_EQ(m_ui.GetObjectRect(kMissing, r), 0);

    // An entry counts as active only while it is shown and enabled: 946 is hidden, then shown but
    // disabled, and it stays disabled; 106, the amount entry box, is still active.
    EXPECT_EQ(m_ui.IsTextEntryActive(946), 1);
    m_ui.SetObjectShown(946, 0);
    EXPECT_EQ(m_ui.IsTextEntryActive(946), 0);
    m_ui.SetObjectShown(946, 1);
    m_ui.SetObjectEnabled(946, 0);
    EXPECT_EQ(m_ui.IsTextEntryActive(946), 0);
    EXPECT_EQ(m_ui.IsTextEntryActive(Ids::kOneLineBox), 0);   // not an entry box
    EXPECT_EQ(m_ui.IsTextEntryActive(106), 1);

    m_ui.SetObjectTooltip(3, u"Bag", 3);
    EXPECT_EQ(Object<CGUIObject>(3).GetTooltipText(), u"Bag");
    m_ui.SetObjectTooltip(3, u"", 0);
    EXPECT_EQ(Object<CGUIObject>(3).GetTooltipText(), u"");
    // The delay is given in milliseconds and stored in seconds: 250 becomes 0.25.
    m_ui.SetTooltipDelay(250);
    EXPECT_FLOAT_EQ(Object<CGUIObject>(3).GetTooltipDelay(), 0.25f);
    CMVL_UIEvent detached;
    detached.SetTooltipsEnabled(0);   // no root yet: ignored
    EXPECT_EQ(detached.AreTooltipsEnabled(), 1);
}

TEST_F(UIEventTest, ExternalDrawRecords) {
    DrawDesc mapView;
    CGUIObject& image = Object<CGUIObject>(Ids::kSeeThrough);
    const struct {
        const char* what;
        uint32_t id;
        DrawDesc* record;
        DrawDesc* drawn;
    } cases[] = {
        {"the record drawn instead of the quad", Ids::kSeeThrough, &mapView, &mapView},
        {"a missing id changes nothing", kMissing, nullptr, &mapView},
        {"null returns the object to its quad", Ids::kSeeThrough, nullptr, nullptr},
    };
    // The cases run in order: the missing id keeps the record set by the first case, and null then
    // clears it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_ui.SetObjectExternalTexture(c.id, c.record);
        EXPECT_EQ(image.GetDrawRecord(), c.drawn);
    }
}

TEST_F(UIEventTest, RotationAboutTheCentre) {
    auto& image = Object<CGUIObject>(Ids::kSeeThrough);
    const GUIQuad start = image.GetVertices();
    // The centre is the midpoint of vertices 0 and 3.
    const float cx = (start[0].x + start[3].x) / 2, cy = (start[0].y + start[3].y) / 2;
    const struct {
        const char* what;
        int32_t seeThrough;
        int32_t negate;
        float sign;   // of the turn: x' - cx = sign (y - cy), y' - cy = -sign (x - cx)
        const char* debug;
    } cases[] = {
        {"see-through, quarter turn", 1, 0, 1, ""},
        {"negated", 1, 1, -1, ""},
        {"not see-through warns", 0, 0, 1,
         "CMVL_UIEvent::RotateGUIObject() - Warning! Rotating non-see-through object ID 2009 may cause problems!\n"},
    };
    // Each case restores the start quad first, so turns don't add up. A quarter turn moves a
    // corner at offset (dx, dy) from the centre to (sign·dy, −sign·dx), e.g. (10, 0) to (0, −10)
    // for sign 1. The object that isn't see-through warns yet still turns.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        image.SetVertexPositions(start);
        image.SetSeeThrough(c.seeThrough);
        plat::DebugOutputCapture debug;
        m_ui.RotateGUIObject(Ids::kSeeThrough, std::numbers::pi_v<float> / 2, c.negate);
        EXPECT_EQ(debug.Text(), c.debug);
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(image.GetVertices()[i].x, cx + c.sign * (start[i].y - cy), 1e-3f) << i;
            EXPECT_NEAR(image.GetVertices()[i].y, cy - c.sign * (start[i].x - cx), 1e-3f) << i;
        }
    }
    // A missing id is ignored; there is nothing to check afterwards.
    m_ui.RotateGUIObject(kMissing, 1.0f, 0);
}

TEST_F(UIEventTest, DefaultTooltipsFromTheStringTable) {
    std::vector<datagen::TextTableEntry> entries;
    for (const auto& row : datagen::GameUITooltips()) {
        std::u16string text = u"T";
        // Each row's text is "T" followed by the digits of its text id, e.g. 1391 gives "T1391",
        // so every tooltip shows which row set it.
        for (char ch : std::to_string(row.textId)) text += static_cast<char16_t>(ch);
        entries.push_back({row.textId, {text}});
    }
    FixtureTables tables;
    // The string table holds those entries and the tip table holds none.
    ASSERT_TRUE(tables.Load(datagen::TextTableFileBytes({datagen::kStringTableFormat, {0}, entries}),
                            datagen::TextTableFileBytes({datagen::kTipTableFormat, {0}, {}})));
    m_game.m_textTable.SetStringTable(&tables);
    m_ui.SetDefaultTooltips();
    size_t objects = 0;
    for (size_t i = 0; i < datagen::GameUITooltips().size(); ++i) {
        const auto& row = datagen::GameUITooltips()[i];
        for (uint32_t id : row.objects) {
            SCOPED_TRACE(id);
            EXPECT_EQ(Object<CGUIObject>(id).GetTooltipText(), entries[i].strings[0]);
            ++objects;
        }
    }
    // The sum of the object ids over all tooltip rows.
    EXPECT_EQ(objects, 123u);

    // Object 3 belongs to the row with text id 1391. With tooltips off SetTooltipTextId leaves
    // that tooltip alone; with them on, an id with no string clears it.
    m_ui.SetTooltipsEnabled(0);
    m_ui.SetTooltipTextId(3, 530);   // tooltips off: untouched
    EXPECT_EQ(Object<CGUIObject>(3).GetTooltipText(), u"T1391");
    m_ui.SetTooltipsEnabled(1);
    m_ui.SetTooltipTextId(3, 9999);  // no such text: cleared
    EXPECT_EQ(Object<CGUIObject>(3).GetTooltipText(), u"");
}
