#include "gui/GUIButton.h"

#include "gui/GUIEventHandler.h"
#include "tests/gui/GUITestObjects.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

constexpr GUIQuadCoords kNormal = {0.0f, 0.0f, 0.25f, 0.0f, 0.25f, 0.5f, 0.0f, 0.5f};
constexpr GUIQuadCoords kPressed = {0.5f, 0.5f, 0.75f, 0.5f, 0.75f, 1.0f, 0.5f, 1.0f};

template <class T>
T* Add(CGUIObject& parent, uint32_t id, float left, float top, float right, float bottom) {
    auto* o = new T(nullptr, Rect(left, top, right, bottom));
    o->SetEventId(id);
    o->SetParent(&parent);
    parent.GetChildList().Append(o);
    o->SetNormalCoords(kNormal.data());
    o->SetPressedCoords(kPressed.data());
    return o;
}

// The (u, v) of the top-left corner as "u,v".
std::string Look(CGUIButton& b) {
    b.Draw(nullptr);
    const GUIVertex& v = b.GetVertices()[0];
    char text[32];
    std::snprintf(text, sizeof text, "%.2f,%.2f", static_cast<double>(v.u), static_cast<double>(v.v));
    return text;
}

const std::string kNormalLook = "0.00,0.00";
const std::string kPressedLook = "0.50,0.50";

struct Screen {
    Screen() : root(CGUIObject::kTypeBase) { root.SetContainer(1); }
    void Attach() { handler.AttachRoot(&root); handler.Take(); }

    RecordingHandler handler;
    CGUIObject root;
};

} // namespace

TEST(GUIButton, ReportsPressThenClickOrReleaseOutsideBeforeTheBaseEvents) {
    const struct {
        const char* what;
        int32_t upX, upY;
        Events events;
        int32_t state;
        bool gameSeesRelease;   // the handler's slot returns 0: nothing under the released button
    } cases[] = {
        {"released inside", 30, 25, {"7:17", "7:10", "7:0:20,20", "7:6", "7:1:30,25"}, CGUIButton::kStateClicked, false},
        {"released on the far corner", 49, 29, {"7:17", "7:10", "7:0:20,20", "7:6", "7:1:49,29"},
         CGUIButton::kStateClicked, false},
        {"released outside", 60, 60, {"7:17", "7:10", "7:0:20,20", "7:9", "7:1:60,60"}, CGUIButton::kStateIdle, true},
        {"released just past the edge", 50, 20, {"7:17", "7:10", "7:0:20,20", "7:9", "7:1:50,20"},
         CGUIButton::kStateIdle, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        CGUIButton* b = Add<CGUIButton>(s.root, 7, 10, 10, 49, 29);
        s.Attach();
        EXPECT_EQ(s.handler.OnLeftDown(20, 20), 1);
        EXPECT_EQ(b->GetState(), CGUIButton::kStatePressed);
        EXPECT_EQ(Look(*b), kPressedLook);
        EXPECT_EQ(s.handler.OnLeftUp(c.upX, c.upY), c.gameSeesRelease ? 0 : 1);
        EXPECT_EQ(s.handler.Take(), c.events);
        EXPECT_EQ(b->GetState(), c.state);
        EXPECT_EQ(Look(*b), kNormalLook);
    }
}

TEST(GUIButton, ReleasesOnlyAfterAPressAndClicksOnAForcedRelease) {
    RecordingHandler h;
    CGUIButton b(nullptr, Rect(0, 0, 9, 9));
    b.SetEventId(3);
    b.SetHandler(&h);
    b.OnLeftUp(5, 5);
    EXPECT_EQ(h.Take(), (Events{"3:1:5,5"}));
    b.OnLeftDown(5, 5);
    b.OnLeftUp(CGUIButton::kForcedRelease, 0);
    EXPECT_EQ(h.Take(), (Events{"3:10", "3:0:5,5", "3:6", "3:1:-1,0"}));
    b.OnLeftDown(5, 5);
    b.ResetState();
    b.OnLeftUp(5, 5);
    EXPECT_EQ(h.Take(), (Events{"3:10", "3:0:5,5", "3:1:5,5"}));
}

TEST(GUIButton, HiddenButtonKeepsItsCoordinates) {
    CGUIButton b(nullptr, Rect(0, 0, 9, 9));
    b.SetNormalCoords(kNormal.data());
    b.SetPressedCoords(kPressed.data());
    b.OnLeftDown(1, 1);
    b.Show(0);
    EXPECT_EQ(Look(b), kNormalLook);
    b.Show(1);
    EXPECT_EQ(Look(b), kPressedLook);
    // Corners in file order: the bottom-right pair lands on the strip's fourth vertex.
    EXPECT_FLOAT_EQ(b.GetVertices()[3].u, 0.75f);
    EXPECT_FLOAT_EQ(b.GetVertices()[2].u, 0.5f);
}

TEST(GUICheckBox, ShowsTheToggledLookDuringAPress) {
    const struct {
        const char* what;
        int32_t checkedBefore;
        int32_t upX;
        std::string lookPressed;
        int32_t checkedAfter;
        std::string lookAfter;
        std::string lastEvent;
    } cases[] = {
        {"unchecked, clicked", 0, 5, kPressedLook, 1, kPressedLook, "2:6"},
        {"checked, clicked", 1, 5, kNormalLook, 0, kNormalLook, "2:6"},
        {"unchecked, released outside", 0, 40, kPressedLook, 0, kNormalLook, "2:9"},
        {"checked, released outside", 1, 40, kNormalLook, 1, kPressedLook, "2:9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Screen s;
        CGUICheckBox* box = Add<CGUICheckBox>(s.root, 2, 0, 0, 9, 9);
        box->SetChecked(c.checkedBefore);
        s.Attach();
        s.handler.OnLeftDown(5, 5);
        EXPECT_EQ(Look(*box), c.lookPressed);
        EXPECT_EQ(box->IsChecked(), c.checkedBefore);
        s.handler.OnLeftUp(c.upX, 5);
        EXPECT_EQ(box->IsChecked(), c.checkedAfter);
        EXPECT_EQ(Look(*box), c.lookAfter);
        const Events events = s.handler.Take();
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(events[events.size() - 2], c.lastEvent);
    }
}

TEST(GUICheckBox, ReleaseAfterAClickOnEmptyScreenLeavesItAsItIs) {
    Screen s;
    CGUICheckBox* box = Add<CGUICheckBox>(s.root, 2, 0, 0, 9, 9);
    s.Attach();
    s.handler.OnLeftDown(5, 5);
    s.handler.OnLeftUp(5, 5);
    ASSERT_EQ(box->IsChecked(), 1);
    // The press misses every object: the box keeps the focus, and the release reaches nobody.
    EXPECT_EQ(s.handler.OnLeftDown(300, 300), 0);
    EXPECT_EQ(s.handler.OnLeftUp(300, 300), 0);
    EXPECT_EQ(box->IsChecked(), 1);
    EXPECT_EQ(Look(*box), kPressedLook);
    box->ClearChecked();
    EXPECT_EQ(box->IsChecked(), 0);
    EXPECT_EQ(Look(*box), kNormalLook);
}

namespace {

// Two groups of radio buttons under their own parents: 31 to 33 in a row under 30, 41 and 42 under 40.
struct RadioScreen : Screen {
    RadioScreen() {
        auto* a = new CGUIObject(CGUIObject::kTypeBase, nullptr, Rect(0, 0, 99, 9));
        a->SetEventId(30);
        root.GetChildList().Append(a);
        auto* b = new CGUIObject(CGUIObject::kTypeBase, nullptr, Rect(0, 20, 99, 29));
        b->SetEventId(40);
        root.GetChildList().Append(b);
        for (int i = 0; i < 3; ++i)
            radios[i] = Add<CGUIRadioButton>(*a, 31 + i, 10.0f * i, 0, 10.0f * i + 9, 9);
        for (int i = 0; i < 2; ++i)
            radios[3 + i] = Add<CGUIRadioButton>(*b, 41 + i, 10.0f * i, 20, 10.0f * i + 9, 29);
        Attach();
    }
    // Which buttons are checked: "1" or "0" for 31, 32, 33, then 41, 42.
    std::string Checked() const {
        std::string s;
        for (int i = 0; i < 5; ++i) {
            if (i == 3) s += ' ';
            s += radios[i]->IsChecked() ? '1' : '0';
        }
        return s;
    }
    CGUIRadioButton* radios[5] = {};
};

} // namespace

TEST(GUIRadioButton, SelectsAtOnceAndRestoresOnAReleaseOutside) {
    const struct {
        const char* what;
        int32_t downX, downY;
        std::string duringPress;
        int32_t upX, upY;
        std::string after;
        std::string clickEvent;
    } cases[] = {
        {"another button, released inside", 15, 5, "010 10", 15, 5, "010 10", "32:6"},
        {"another button, released outside", 15, 5, "010 10", 15, 50, "100 10", "32:9"},
        {"the selected button, released outside", 5, 5, "100 10", 5, 50, "100 10", "31:9"},
        {"the other group", 15, 25, "100 01", 15, 25, "100 01", "42:6"},
        {"the other group, released outside", 15, 25, "100 01", 15, 50, "100 10", "42:9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RadioScreen s;
        s.radios[0]->SetChecked(1);
        s.radios[3]->SetChecked(1);
        ASSERT_EQ(s.Checked(), "100 10");
        s.handler.OnLeftDown(c.downX, c.downY);
        EXPECT_EQ(s.Checked(), c.duringPress);
        s.handler.Take();
        s.handler.OnLeftUp(c.upX, c.upY);
        EXPECT_EQ(s.Checked(), c.after);
        EXPECT_EQ(s.handler.Take().front(), c.clickEvent);
    }
}

TEST(GUIRadioButton, SetCheckedClearsTheSiblingsAndAForcedReleaseClicksWithoutAPress) {
    RadioScreen s;
    s.radios[2]->SetChecked(1);
    s.radios[4]->SetChecked(1);
    s.radios[1]->SetChecked(1);
    EXPECT_EQ(s.Checked(), "010 01");
    s.radios[1]->SetChecked(0);
    EXPECT_EQ(s.Checked(), "000 01");
    EXPECT_EQ(Look(*s.radios[4]), kPressedLook);
    EXPECT_EQ(Look(*s.radios[3]), kNormalLook);

    s.radios[0]->OnLeftUp(CGUIButton::kForcedRelease, 0);
    EXPECT_EQ(s.handler.Take(), (Events{"31:6", "31:1:-1,0"}));
    s.radios[0]->OnLeftUp(5, 5);
    EXPECT_EQ(s.handler.Take(), (Events{"31:1:5,5"}));

    // Forgets the selection it would give back.
    s.radios[2]->SetChecked(1);
    s.handler.OnLeftDown(5, 5);
    s.radios[0]->ClearChecked();
    s.handler.OnLeftUp(5, 50);
    EXPECT_EQ(s.Checked(), "000 01");
}
