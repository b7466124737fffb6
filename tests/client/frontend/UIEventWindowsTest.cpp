/*
 * Tests how the UI controller places windows: the saved place for each screen-width column in the
 * window layout, clamping to the screen plus the host's margins, centring, dragging by the
 * pointer's travel, placing beside an anchor, and order in the root's child list. The fixture
 * attaches a recording host whose screen size, margins and pointer each test sets, and whose
 * recorded calls show which moves notify the host. Record reaches straight into the game's layout,
 * so tests can seed a saved place or read one back after a move. Places are read back from each
 * window's rect.
 */
#include "client/frontend/UIEvent.h"

#include "client/frontend/UIHost.h"
#include "platform/core/DebugOutput.h"
#include "tools/datagen/UserDataFileWriter.h"
#include "RecordingUIHost.h"
#include "UIEventFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

// The screen, margins and pointer the test sets, and the map notices the controller gives.
using RecordingHost = RecordingUIHost;

constexpr uint32_t kCharacter = 249, kInventory = 286;   // both kept in record 3
constexpr uint32_t kSystemMessage = 66;                  // record 0
// Its place is kept in record 16 of the layout, and moving it, unlike dragging it, makes one
// recorded host call.
constexpr uint32_t kLargeMap = 891;
// Its place is kept in record 15.
constexpr uint32_t kHotbar = 6;
constexpr int32_t kEdge = 160, kHeight = 120;            // every datagen window is 160 by 120

class UIEventWindowsTest : public UIEventTest {
protected:
    // The host is attached after the base SetUp has built m_ui, so the controller reads this
    // host's screen, margins and pointer. The expectations assume the host starts at 1024 by 768.
    void SetUp() override {
        UIEventTest::SetUp();
        m_host.AttachTo(m_ui);
    }
    // Column 0 serves 800-wide screens and column 1 serves 1024 and wider, as
    // SavedPlacesByScreenColumn shows. A reference is returned so tests can seed a record as well
    // as read it.
    MVL_WindowPosition& Record(int32_t column, int32_t record) {
        return m_game.m_data.m_windowLayout.positions[column][record];
    }
    CGUIObject& Window(uint32_t id) { return Object<CGUIObject>(id); }
    std::pair<int32_t, int32_t> At(uint32_t id) {
        const GUIRect r = Window(id).GetRect();
        return {r.x, r.y};
    }
    // The tail is the window drawn last, on top; the head is drawn first.
    uint32_t LastChild() { return m_project.GetRoot()->GetChildList().Tail()->object->GetEventId(); }
    uint32_t FirstChild() { return m_project.GetRoot()->GetChildList().Head()->object->GetEventId(); }

    RecordingHost m_host;
};

using Pos = std::pair<int32_t, int32_t>;

} // namespace

TEST_F(UIEventWindowsTest, SavedPlacesByScreenColumn) {
    const Pos project = At(kCharacter);
    const struct {
        const char* what;
        int32_t width, height;
        MVL_WindowPosition column0, column1;
        Pos at;
        const char* debug;
    } cases[] = {
        {"800 wide: column 0", 800, 600, {100, 50}, {200, 70}, {100, 50}, ""},
        {"1024 wide: column 1", 1024, 768, {100, 50}, {200, 70}, {200, 70}, ""},
        {"1280 wide: column 1", 1280, 1024, {100, 50}, {200, 70}, {200, 70}, ""},
        {"640 wide: no column", 640, 480, {100, 50}, {200, 70}, project,
         "CMVL_UIEvent::SetCanvasPos() - Could not get proper screen res!!!\n"},
        {"x unset", 1024, 768, {100, 50}, {kUnsetPosition, 70}, project, ""},
        {"y unset", 1024, 768, {100, 50}, {200, kUnsetPosition}, project, ""},
        {"pulled back within the screen", 800, 600, {790, 590}, {0, 0}, {800 - kEdge, 600 - kHeight}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from the project's place, so a case that leaves the window alone is
        // checked against that place and not the previous case's result.
        Window(kCharacter).MoveTo(project.first, project.second);
        m_host.screenWidth = c.width;
        m_host.screenHeight = c.height;
        Record(0, 3) = c.column0;
        Record(1, 3) = c.column1;
        // Only the 640-wide case, which matches neither column, is expected to write a message.
        plat::DebugOutputCapture debug;
        m_ui.SetCanvasPos(&Window(kCharacter));
        EXPECT_EQ(At(kCharacter), c.at);
        EXPECT_EQ(debug.Text(), c.debug);
    }
}

TEST_F(UIEventWindowsTest, WindowsOfOneRecordShareThePlace) {
    m_ui.MoveWindow(&Window(kInventory), 300, 200, 0);
    EXPECT_EQ(Record(1, 3).x, 300);
    EXPECT_EQ(Record(1, 3).y, 200);
    // kCharacter shares record 3 with kInventory, so it takes the place the inventory move saved.
    m_ui.SetCanvasPos(&Window(kCharacter));
    EXPECT_EQ(At(kCharacter), Pos(300, 200));

    // On an 800-wide screen the move is saved in column 0 only, and column 1 of record 0 stays
    // unset.
    m_host.screenWidth = 800;
    m_ui.MoveWindow(&Window(kSystemMessage), 10, 20, 0);
    EXPECT_EQ(Record(0, 0).x, 10);
    EXPECT_EQ(Record(0, 0).y, 20);
    EXPECT_EQ(Record(1, 0).x, kUnsetPosition);

    // At 640 wide no column matches, so the saved place keeps 10 and only the message shows.
    m_host.screenWidth = 640;
    plat::DebugOutputCapture debug;
    m_ui.MoveWindow(&Window(kSystemMessage), 30, 40, 0);
    EXPECT_EQ(Record(0, 0).x, 10);
    EXPECT_EQ(debug.Text(), "CMVL_UIEvent::UpdateUISettings() - Could not get proper screen res!!!\n");
}

TEST_F(UIEventWindowsTest, MovesKeepWithinTheMargins) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
    const struct {
        const char* what;
        int32_t marginX, marginY, x, y, noClamp;
        Pos at;
        // Only the 300-wide case overrides this. With it, the right clamp becomes 1024 - 300 =
        // 724.
        int32_t width = kEdge;
    } cases[] = {
        {"900 on a 1024 screen", 0, 0, 900, 10, 0, {1024 - kEdge, 10}},
        {"a 300-wide window at 900 on a 1024 screen", 0, 0, 900, 10, 0, {724, 10}, 300},
        {"-20", 0, 0, -20, -5, 0, {0, 0}},
        {"below the bottom", 0, 0, 10, 700, 0, {10, 768 - kHeight}},
        {"margins let it past the edges", 10, 20, -30, 700, 0, {-10, 768 + 20 - kHeight}},
        {"margins on the right", 10, 20, 900, -15, 0, {1024 + 10 - kEdge, -15}},
        {"not clamped when told", 0, 0, 900, -5, 1, {900, -5}},
        {"INT32 extremes", 0, 0, kMax, kMin, 0, {1024 - kEdge, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_host.marginX = c.marginX;
        m_host.marginY = c.marginY;
        // The size is set on every pass so the 300-wide case does not carry over into later cases.
        Window(kHotbar).SetSize(c.width, kHeight);
        m_ui.MoveWindow(&Window(kHotbar), c.x, c.y, c.noClamp);
        EXPECT_EQ(At(kHotbar), c.at);
        // The saved place is the clamped one, not the requested one. For example, margins 10 and
        // 20 turn (-30, 700) into (-10, 668).
        EXPECT_EQ(Record(1, 15).x, c.at.first);
        EXPECT_EQ(Record(1, 15).y, c.at.second);
    }
    // Hotbar moves never notify the host.
    EXPECT_TRUE(m_host.calls.empty());
}

TEST_F(UIEventWindowsTest, ExtremePlacesFromAWrittenLayoutFile) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max(), kMin = std::numeric_limits<int32_t>::min();
    datagen::WindowLayoutFile file;
    file.positions[1][3] = {kMax, kMax};    // slot 4: record 3
    file.positions[1][15] = {kMin, kMin};   // slot 16: record 15, the hotbar
    // The file name pairs the world key 7 with the 42 given to LoadWindowLayout.
    m_folder.Write("userdata/7_42.ui", datagen::WindowLayoutFileBytes(file));
    m_game.m_data.m_worldKey = 7;
    ASSERT_EQ(m_game.m_data.LoadWindowLayout(42), 1);
    ASSERT_EQ(Record(1, 3).x, kMax);
    m_host.marginX = 5;
    m_host.marginY = 6;
    // The saved INT32 extremes are clamped without overflow: x becomes 1024 + 5 - 160 = 869 and y
    // becomes 768 + 6 - 120 = 654.
    m_ui.SetCanvasPos(&Window(kInventory));
    EXPECT_EQ(At(kInventory), Pos(1024 + 5 - kEdge, 768 + 6 - kHeight));
    m_ui.SetCanvasPos(&Window(kHotbar));
    EXPECT_EQ(At(kHotbar), Pos(-5, -6));
    // SetCanvasPos writes the clamped place back into the record.
    EXPECT_EQ(Record(1, 15).x, -5);
    EXPECT_EQ(Record(1, 15).y, -6);
}

TEST_F(UIEventWindowsTest, CentringDraggingAndTheMapNotice) {
    m_ui.CentreWindow(&Window(kHotbar));
    // (1024 - 160) / 2 = 432 and (768 - 120) / 2 = 324.
    EXPECT_EQ(At(kHotbar), Pos((1024 - kEdge) / 2, (768 - kHeight) / 2));

    m_ui.MoveWindow(&Window(kLargeMap), 10, 10, 0);
    EXPECT_EQ(m_host.calls, std::vector<std::string>{"OnWorldMapPointer 4,0,0"});

    const struct {
        const char* what;
        int32_t mouseX, mouseY, noClamp, order;
        Pos at;
        uint32_t last;
    } drags[] = {
        {"by the pointer's travel, on top", 130, 90, 0, 1, {40, 0}, kLargeMap},
        {"clamped at the right", 2000, 100, 0, 0, {1024 - kEdge, 0}, kLargeMap},
        {"unclamped, drawn first", 2000, 100, 1, 2, {1024 - kEdge + 1900, 0}, kLargeMap},
    };
    for (const auto& d : drags) {
        SCOPED_TRACE(d.what);
        // The pointer is reset to (100, 100) so each drag moves by the distance to the given mouse
        // point. From (10, 10), a move to (130, 90) travels +30 and -10, giving (40, 0).
        m_host.mouseX = 100;
        m_host.mouseY = 100;
        m_ui.DragWindowById(kLargeMap, d.mouseX, d.mouseY, d.noClamp, d.order);
        EXPECT_EQ(At(kLargeMap), d.at);
        // Record 16 holds the large map's place, updated by every drag.
        EXPECT_EQ(Record(1, 16).x, d.at.first);
    }
    // The last drag, with order 2, left the map first in the list.
    EXPECT_EQ(FirstChild(), kLargeMap);
    EXPECT_EQ(m_host.calls.size(), 1u);   // dragging gives the map no notice

    const Pos gauge = At(datagen::GameUIIds::kGauge);
    m_ui.DragWindowById(datagen::GameUIIds::kGauge, 150, 150, 0, 1);   // not a window
    EXPECT_EQ(At(datagen::GameUIIds::kGauge), gauge);
}

TEST_F(UIEventWindowsTest, PlacedBesideAnAnchor) {
    const struct {
        const char* what;
        Pos anchor;
        int32_t anchorWidth;
        Pos at;
        int32_t anchorHeight = kHeight;
    } cases[] = {
        {"left of and above it", {500, 400}, kEdge, {500 - kEdge, 400 - kHeight}},
        {"at the left and top edges: right of and below it", {0, 0}, kEdge, {kEdge, kHeight}},
        {"no room on either side: the window keeps its x", {100, 300}, 1000, {777, 300 - kHeight}},
        {"no room above or below: the window keeps its y", {500, 50}, kEdge, {500 - kEdge, 5}, 700},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The hotbar is reset to (777, 5) so a coordinate it keeps is visible in the result. Left
        // of the 1000-wide anchor would be -60, and right of it would be 1100, past the screen.
        Window(kHotbar).MoveTo(777, 5);
        CGUIObject& anchor = Window(kSystemMessage);
        anchor.MoveTo(c.anchor.first, c.anchor.second);
        anchor.SetSize(c.anchorWidth, c.anchorHeight);
        // These confirm the anchor really took the size, since the case depends on it.
        ASSERT_EQ(anchor.GetRect().width, c.anchorWidth);
        ASSERT_EQ(anchor.GetRect().height, c.anchorHeight);
        m_ui.PlaceBeside(kHotbar, kSystemMessage);
        EXPECT_EQ(At(kHotbar), c.at);
    }
    Window(kHotbar).MoveTo(777, 5);
    m_ui.PlaceBeside(datagen::GameUIIds::kGauge, kSystemMessage);   // not a window
    m_ui.PlaceBeside(kHotbar, 4000);                                  // no anchor
    // Neither call with a bad id moved the hotbar.
    EXPECT_EQ(At(kHotbar), Pos(777, 5));
}

TEST_F(UIEventWindowsTest, WindowOrder) {
    // Order 1 puts the window last, and repeating it keeps it there. Order 2 puts it first.
    m_ui.SetWindowOrder(kHotbar, 1);
    EXPECT_EQ(LastChild(), kHotbar);
    m_ui.SetWindowOrder(kHotbar, 1);
    EXPECT_EQ(LastChild(), kHotbar);
    m_ui.SetWindowOrder(kHotbar, 2);
    EXPECT_EQ(FirstChild(), kHotbar);
    // Order 3 and the unknown id 4000 leave the list as it was.
    m_ui.SetWindowOrder(kSystemMessage, 3);
    m_ui.SetWindowOrder(4000, 1);
    EXPECT_EQ(FirstChild(), kHotbar);
    EXPECT_NE(LastChild(), kSystemMessage);
    // Both directions of the list still hold every child.
    const CGUIObjectList& children = m_project.GetRoot()->GetChildList();
    // Counting both ways checks that the next and prev links stayed consistent after the moves.
    size_t forward = 0, backward = 0;
    for (CGUIObjectNode* n = children.Head(); n; n = n->next) ++forward;
    for (CGUIObjectNode* n = children.Tail(); n; n = n->prev) ++backward;
    EXPECT_EQ(forward, children.Count());
    EXPECT_EQ(backward, children.Count());
}
