/*
 * Drives scroll bars, sliders and gauges through a recording event handler, fed pointer input the
 * way the window procedure feeds it, and checks both geometry and the position events reported.
 * Screen places one widget with event id 50 under a container root and attaches the handler. Click
 * sends a left button down and up at one point, and Positions filters the recorded strings down to
 * the range events. Each test fixes a widget size so that the pixels per step are known, and the
 * expected thumb tops and positions in the tables follow from that scale.
 */
#include "gui/GUIGauge.h"
#include "gui/GUIScrollBar.h"
#include "gui/GUISlider.h"
#include "tests/gui/GUITestObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// Adds the position word to the range events.
class RangeRecorder : public RecordingHandler {
public:
    // The two position kinds carry an int32 position in data and are recorded as id:kind:position.
    // Every other kind is recorded as the base handler records it.
    void OnEvent(uint32_t eventId, int32_t kind, void* data, CGUIObject* object) override {
        if (kind == kGUIEventScrollBarPos || kind == kGUIEventSliderPos)
            events.push_back(std::to_string(eventId) + ":" + std::to_string(kind) + ":" +
                             std::to_string(*static_cast<const int32_t*>(data)));
        else
            RecordingHandler::OnEvent(eventId, kind, data, object);
    }
};

// A widget placed under a root and attached to a recording handler, driven the way the window procedure
// drives the handler.
template <class T>
struct Screen {
    // The rectangle is set by InitFromProject before the widget joins the root. The range is set
    // without notifying, and the handler is attached last, so setup leaves only the handler's own
    // attach events, which the tests clear with Take.
    Screen(float left, float top, float right, float bottom, int32_t max) : root(CGUIObject::kTypeBase) {
        root.SetContainer(1);
        widget = new T;
        widget->SetEventId(50);
        widget->InitFromProject(nullptr, Rect(left, top, right, bottom));
        widget->SetParent(&root);
        root.GetChildList().Append(widget);
        widget->SetMax(max, 0);
        handler.AttachRoot(&root);
    }
    void Click(int32_t x, int32_t y) {
        handler.OnLeftDown(x, y);
        handler.OnLeftUp(x, y);
    }
    // The range events only.
    Events Positions() {
        Events out;
        for (const std::string& e : handler.Take())
            if (e.rfind("50:11:", 0) == 0 || e.rfind("50:12:", 0) == 0) out.push_back(e);
        return out;
    }
    // Vertex 0 is the thumb's top and vertex 3 its bottom, 11 pixels lower for a 12-pixel thumb.
    int32_t ThumbTop() { return static_cast<int32_t>(widget->GetThumb().GetVertices()[0].y); }
    int32_t ThumbBottom() { return static_cast<int32_t>(widget->GetThumb().GetVertices()[3].y); }

    // The handler is declared before the root, so it is destroyed after it.
    RangeRecorder handler;
    CGUIObject root;
    T* widget;
};

// 100 pixels from y 100 to 199 at x 200 to 215, over 0 to 10: arrows 100..115 and 184..199, a scale of 5.8
// pixels per step, the thumb's top at 115 + trunc(5.8 x position).
using BarScreen = Screen<CGUIScrollBar>;
// A maximum of 10 gives the 5.8 scale; other maxima change it, e.g. 2 gives 29 pixels per step.
BarScreen Bar(int32_t max = 10) { return BarScreen(200, 100, 215, 199, max); }

} // namespace

// Position 5 puts the thumb at 115 + trunc(29.0) = 144 and position 10 at 173. MoveTo(0, 0) shifts
// everything by -100 in y: the thumb at 173 goes to 73 and the increment arrow from 184 to 84.
TEST(GUIScrollBar, LaysOutArrowsTrackAndThumb) {
    BarScreen s = Bar();
    CGUIScrollBar& b = *s.widget;
    EXPECT_EQ(b.GetDecrement().GetRect().y, 100);
    EXPECT_EQ(b.GetDecrement().GetRect().height, 16);
    EXPECT_EQ(b.GetIncrement().GetRect().y, 184);
    EXPECT_EQ(b.GetIncrement().GetRect().height, 16);
    EXPECT_EQ(b.GetTrack().GetRect().height, 100);
    EXPECT_EQ(s.ThumbTop(), 115);
    EXPECT_EQ(s.ThumbBottom(), 126);
    b.SetPos(5, 0);
    EXPECT_EQ(s.ThumbTop(), 144);
    b.SetPos(10, 0);
    EXPECT_EQ(s.ThumbTop(), 173);
    b.MoveTo(0, 0);
    EXPECT_EQ(s.ThumbTop(), 73);
    EXPECT_EQ(b.GetIncrement().GetRect().y, 84);
    EXPECT_EQ(b.GetThumb().GetRect().x, 0);
}

TEST(GUIScrollBar, ArrowsAndTrackClicks) {
    // With max 10, a track click at y 170 is 55 pixels past 115, i.e. 9.48 steps, and lands on 9;
    // a click at 130 is 15 pixels, 2.59 steps, and lands on 2. A click that leaves the position
    // unchanged still reports it, except on an empty range, which reports nothing.
    const struct {
        const char* what;
        int32_t max, from;
        int32_t x, y;
        int32_t to;
        Events events;
    } cases[] = {
        {"decrement at the minimum", 10, 0, 205, 105, 0, {}},
        {"increment at the maximum", 10, 10, 205, 190, 10, {}},
        {"decrement", 10, 4, 205, 100, 3, {"50:11:3"}},
        {"increment", 10, 4, 205, 199, 5, {"50:11:5"}},
        {"track below the thumb", 10, 5, 205, 170, 9, {"50:11:9"}},
        {"track past the thumb's end", 10, 9, 205, 180, 10, {"50:11:10"}},
        {"below the thumb, on the step it already has", 2, 1, 205, 160, 2, {"50:11:2"}},
        {"track on the thumb's top edge", 10, 5, 205, 144, 5, {"50:11:5"}},
        {"track above the thumb", 10, 5, 205, 130, 2, {"50:11:2"}},
        {"above, less than 12 pixels past a step", 2, 2, 205, 150, 1, {"50:11:1"}},
        {"above, more than 12 pixels past a step", 2, 2, 205, 160, 1, {"50:11:1"}},
        {"above, more than 12 pixels past a step, one below", 2, 1, 205, 130, 0, {"50:11:0"}},
        {"maximum equal to minimum: track", 0, 0, 205, 150, 0, {}},
        {"maximum equal to minimum: arrow", 0, 0, 205, 105, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        BarScreen s = Bar(c.max);
        s.widget->SetPos(c.from, 0);
        // Clears the events from setup so each case sees only its click.
        s.handler.Take();
        s.Click(c.x, c.y);
        EXPECT_EQ(s.widget->GetPos(), c.to);
        EXPECT_EQ(s.Positions(), c.events);
    }
}

TEST(GUIScrollBar, ThePressedArrowReportsAfterTheBarsOwnEvents) {
    BarScreen s = Bar();
    s.handler.Take();
    s.handler.OnLeftDown(205, 199);
    // Pressing the increment reports event 17 and the left-down with its coordinates before the
    // new position; the release reports kind 1.
    EXPECT_EQ(s.handler.Take(), (Events{"50:17", "50:0:205,199", "50:11:1"}));
    s.handler.OnLeftUp(205, 199);
    EXPECT_EQ(s.handler.Take(), (Events{"50:1:205,199"}));
    EXPECT_EQ(s.widget->GetIncrement().GetState(), CGUIButton::kStateClicked);
}

TEST(GUIScrollBar, DraggingPastBothEndsReportsEachEndOnce) {
    BarScreen s = Bar();
    s.widget->SetPos(5, 0);
    s.handler.Take();
    s.handler.OnLeftDown(205, 150);   // on the thumb, 144..155: grabbed 6 below its top
    EXPECT_EQ(s.widget->IsDragging(), 1);
    // During a drag the thumb follows the pointer less its grab offset, held between 115 and 173.
    // The position takes the nearest step to d / 5.8: 10 / 5.8 = 1.72 gives 2, and 4 / 5.8 = 0.69
    // gives 1. A move that keeps the position reports nothing.
    const struct {
        int32_t y;
        int32_t pos, thumbTop;
        Events events;
    } moves[] = {
        {130, 2, 124, {"50:11:2"}},        // top at 124: d = 10, 1 step and 4.2 past it
        {121, 0, 115, {"50:11:0"}},        // top at 115: d = 1
        {124, 1, 118, {"50:11:1"}},        // top at 118: d = 4, past half a step
        {400, 10, 173, {"50:11:10"}},
        {500, 10, 173, {}},
        {0, 0, 115, {"50:11:0"}},
        {-50, 0, 115, {}},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.y);
        s.handler.OnPointerMove(205, m.y);
        EXPECT_EQ(s.widget->GetPos(), m.pos);
        EXPECT_EQ(s.ThumbTop(), m.thumbTop);
        EXPECT_EQ(s.Positions(), m.events);
    }
    // Releasing far above reports nothing, because the last move did not change the position.
    s.handler.OnLeftUp(205, -50);
    EXPECT_EQ(s.widget->IsDragging(), 0);
    EXPECT_EQ(s.Positions(), Events{});

    // The release refreshes against the position before the last move, so a move that changed it is
    // reported once more; the thumb settles onto its step.
    s.handler.OnLeftDown(205, 120);
    s.handler.OnPointerMove(205, 123);     // grabbed 5 below the top: top at 118
    EXPECT_EQ(s.ThumbTop(), 118);
    EXPECT_EQ(s.Positions(), (Events{"50:11:1"}));
    s.handler.OnLeftUp(205, 123);
    EXPECT_EQ(s.ThumbTop(), 120);          // 115 + trunc(5.8)
    EXPECT_EQ(s.Positions(), (Events{"50:11:1"}));
}

// SetPos(7, 0) puts the thumb at 115 + trunc(40.6) = 155 with no event. SetPos(12, 1) clamps to 10
// and reports it. Raising the minimum to the maximum hides the thumb, reports no position, and
// lowering it again shows the thumb.
TEST(GUIScrollBar, SetPosWithoutNotifyMovesTheThumbSilently) {
    BarScreen s = Bar();
    s.handler.Take();
    s.widget->SetPos(7, 0);
    EXPECT_EQ(s.ThumbTop(), 155);
    s.widget->SetPos(12, 1);
    EXPECT_EQ(s.widget->GetPos(), 10);
    EXPECT_EQ(s.Positions(), (Events{"50:11:10"}));
    s.widget->SetMin(10, 1);
    EXPECT_FALSE(s.widget->GetThumb().IsShown());
    s.widget->SetMin(0, 0);
    EXPECT_TRUE(s.widget->GetThumb().IsShown());
    EXPECT_EQ(s.Positions(), Events{});
}

TEST(GUIScrollBar, TooShortForTravelOnlyStepsByTheArrows) {
    // 40 pixels: the arrows and thumb need 42, so the thumb cannot travel.
    BarScreen s(200, 100, 215, 139, 10);
    s.handler.Take();
    // y 120 is on the thumb, 115 to 126.
    s.handler.OnLeftDown(205, 120);  // the thumb
    s.handler.OnPointerMove(205, 135);
    EXPECT_EQ(s.ThumbTop(), 115);
    s.handler.OnLeftUp(205, 135);
    EXPECT_EQ(s.widget->GetPos(), 0);
    // y 139 is the last row of the increment arrow, which still steps the position.
    s.Click(205, 139);
    EXPECT_EQ(s.widget->GetPos(), 1);
    EXPECT_EQ(s.ThumbTop(), 115);
    EXPECT_EQ(s.Positions(), (Events{"50:11:1"}));
}

TEST(GUIHScrollBar, RunsAlongX) {
    // A horizontal bar along x from 100 to 199, with the vertical bar's numbers used along x:
    // position 5 puts the thumb at 144, and a click at x 170 is 55 pixels past 115, giving 9.
    Screen<CGUIHScrollBar> s(100, 200, 199, 215, 10);
    EXPECT_EQ(s.widget->GetType(), CGUIHScrollBar::kTypeHScrollBar);
    EXPECT_EQ(s.widget->GetDecrement().GetRect().width, 16);
    EXPECT_EQ(s.widget->GetIncrement().GetRect().x, 184);
    s.widget->SetPos(5, 0);
    EXPECT_EQ(s.widget->GetThumb().GetRect().x, 144);
    EXPECT_EQ(s.widget->GetThumb().GetRect().width, 12);
    EXPECT_EQ(s.widget->GetThumb().GetRect().height, 16);
    s.handler.Take();
    s.Click(170, 205);
    EXPECT_EQ(s.Positions(), (Events{"50:11:9"}));
}

// 112 pixels from y 0 to 111 over 0 to 10: the thumb travels 100 pixels, 10 a step; drags divide the
// pointer's distance from the top by 11.2.
TEST(GUISlider, DragsAndPages) {
    Screen<CGUISlider> s(0, 0, 15, 111, 10);
    EXPECT_EQ(s.widget->GetType(), CGUISlider::kTypeSlider);
    EXPECT_EQ(s.ThumbTop(), 0);
    EXPECT_EQ(s.ThumbBottom(), 11);
    EXPECT_EQ(s.widget->GetTrack().GetRect().height, 112);
    s.handler.Take();
    // The thumb covers 0 to 11, so this press grabs it.
    s.handler.OnLeftDown(5, 5);
    // Drags round d / 11.2 to the nearest step, and the thumb sits at 10 pixels per step. Clicks
    // off the thumb page by 10 pixels per step instead: d 81 gives 8, d 31 gives 3.
    const struct {
        int32_t y;
        int32_t pos, thumbTop;
        Events events;
    } moves[] = {
        {50, 5, 50, {"50:12:5"}},      // d = 51: 4 steps and 6.2, past half of 11.2
        {45, 4, 40, {"50:12:4"}},      // d = 46: 4 steps and 1.2
        {200, 10, 100, {"50:12:10"}},
        {300, 10, 100, {}},
        {-30, 0, 0, {"50:12:0"}},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.y);
        s.handler.OnPointerMove(5, m.y);
        EXPECT_EQ(s.widget->GetPos(), m.pos);
        EXPECT_EQ(s.ThumbTop(), m.thumbTop);
        EXPECT_EQ(s.Positions(), m.events);
    }
    s.handler.OnLeftUp(5, -30);        // refreshed against the position before the last move
    EXPECT_EQ(s.Positions(), (Events{"50:12:0"}));
    s.Click(5, 80);                    // below the thumb: d = 81, 8 steps
    EXPECT_EQ(s.widget->GetPos(), 8);
    s.Click(5, 30);                    // above it: d = 31, 3 steps and 1 pixel
    EXPECT_EQ(s.widget->GetPos(), 3);
    EXPECT_EQ(s.Positions(), (Events{"50:12:8", "50:12:3"}));
}

TEST(GUISlider, TwelvePixelsHaveNoTravel) {
    // A horizontal slider 12 pixels wide, as wide as its thumb, reports the slider type; with no
    // travel, a drag changes nothing.
    Screen<CGUIHSlider> s(0, 0, 11, 15, 10);
    EXPECT_EQ(s.widget->GetType(), CGUISlider::kTypeSlider);
    s.handler.Take();
    s.handler.OnLeftDown(5, 5);
    s.handler.OnPointerMove(11, 5);
    s.handler.OnLeftUp(11, 5);
    EXPECT_EQ(s.widget->GetPos(), 0);
    EXPECT_EQ(s.widget->GetThumb().GetRect().x, 0);
    EXPECT_EQ(s.Positions(), Events{});
}

// Vertical fills rise from the bottom and horizontal fills grow from the left, by (value - min) /
// (max - min) of the size. For 1 of 3: 100 / 3 = 33.33, so the top is 166.67, kept as 166 with
// height 34. For 8 in 5 to 15: 30 pixels, top 170.
TEST(GUIGauge, FillRows) {
    const struct {
        const char* what;
        bool horizontal;
        int32_t min, max, value;
        GUIRect fill;
        uint32_t colour;
    } cases[] = {
        // 100 by 100 at (100, 100).
        {"half of 0 to 10", false, 0, 10, 5, {100, 150, 100, 50}, 0xFF00FF00u},
        {"full", false, 0, 10, 10, {100, 100, 100, 100}, 0xFF00FF00u},
        {"one step of 3: top at 166.67", false, 0, 3, 1, {100, 166, 100, 34}, 0xFF00FF00u},
        {"from a minimum of 5", false, 5, 15, 8, {100, 170, 100, 30}, 0xFF00FF00u},
        {"value at the minimum keeps the last shape, drawn in no colour", false, 0, 10, 0, {100, 150, 100, 50}, 0},
        {"horizontal, 4 of 5", true, 0, 5, 4, {100, 100, 80, 100}, 0xFF00FF00u},
        {"horizontal, 1 of 4", true, 0, 4, 1, {100, 100, 25, 100}, 0xFF00FF00u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CGUIHGauge h;
        CGUIGauge v;
        CGUIGauge& g = c.horizontal ? h : v;
        g.InitFromProject(nullptr, Rect(100, 100, 199, 199));
        g.SetFillColour(0xFF00FF00u);
        // Every case first fills to 5 of 10, so the case with the value at the minimum has an
        // earlier shape to keep.
        g.SetMax(10);
        g.SetValue(5);
        g.SetMin(c.min);
        g.SetMax(c.max);
        g.SetValue(c.value);
        // Drawn with no renderer, before reading the fill's rectangle and colour.
        g.Draw(nullptr);
        const GUIRect r = g.GetFill().GetRect();
        EXPECT_EQ(r.x, c.fill.x);
        EXPECT_EQ(r.y, c.fill.y);
        EXPECT_EQ(r.width, c.fill.width);
        EXPECT_EQ(r.height, c.fill.height);
        EXPECT_EQ(g.GetFill().GetColour(), c.colour);
    }
}

TEST(GUIGauge, FillFollowsTheGaugeAndIgnoresAnEmptyRange) {
    CGUIGauge g;
    g.InitFromProject(nullptr, Rect(0, 0, 9, 99));
    g.SetMax(10);
    g.SetValue(5);
    // Half of 100 rows: the fill's top is 50 pixels down.
    EXPECT_EQ(g.GetFill().GetRect().y, 50);
    g.MoveTo(20, 100);
    // The fill moves with the gauge: MoveTo(20, 100) takes its top from 50 to 150 and its left to
    // 20.
    EXPECT_EQ(g.GetFill().GetRect().y, 150);
    EXPECT_EQ(g.GetFill().GetRect().x, 20);
    // A maximum equal to the minimum makes the range empty: SetValue(9) leaves the fill where it
    // was, and the fill amount stays at 5.
    g.SetMax(0);
    g.SetValue(9);
    EXPECT_EQ(g.GetFill().GetRect().y, 150);
    EXPECT_FLOAT_EQ(g.GetFillAmount(), 5.0f);
}
