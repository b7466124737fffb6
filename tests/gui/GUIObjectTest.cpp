/*
 * Checks CGUIObject, the node of the GUI tree. The tests cover how it reports input to its
 * handler, routes pointer and keys to its parts, and finds objects by point and by id. They also
 * cover moving its subtree, tooltip ownership, hover timing, and settings passed down to children,
 * parts and decorations. Children hang from a CGUIObjectList, which deletes its items by default.
 * Recorded events read as id, code and, for pointer events, coordinates.
 */
#include "gui/GUIObject.h"

#include "gui/GUIEventHandler.h"
#include "platform/core/Clock.h"
#include "tests/gui/GUITestObjects.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Rect takes left, top, right and bottom with the far edges inclusive, so Rect(10, 20, 109, 69) is
// 100 by 50.
CGUIObject* Make(uint32_t id, float left, float top, float right, float bottom) {
    auto* o = new CGUIObject(CGUIObject::kTypeBase, nullptr, Rect(left, top, right, bottom));
    o->SetEventId(id);
    return o;
}

// Links the child both ways, as a parent pointer and a child-list entry, so the list deletes it
// along with the parent.
CGUIObject* Child(CGUIObject& parent, CGUIObject* child) {
    child->SetParent(&parent);
    parent.GetChildList().Append(child);
    return child;
}

using Events = std::vector<std::string>;

} // namespace

TEST(GUIObject, ReportsInputOnlyWhileEnabledAndFocusAlways) {
    RecordingHandler h;
    CGUIObject o(CGUIObject::kTypeBase, nullptr, Rect(0, 0, 9, 9));
    o.SetEventId(42);
    o.SetHandler(&h);
    EXPECT_EQ(o.OnKey(0x12345), 1);
    EXPECT_EQ(o.OnChar(0x4E2D), 1);
    o.OnMouseMove(3, 4);
    o.OnLeftDown(1, 2);
    o.OnLeftUp(1, 2);
    o.OnRightDown(5, 6);
    o.OnRightUp(5, 6);
    o.OnEnter();
    o.OnLeave();
    o.OnFocusGained();
    o.OnFocusLost();
    // Each call records one code: key 19, character 4, move 5, left down 0 and up 1, right down 3
    // and up 2, enter 7, leave 8, focus gained 17 and lost 18. The key 0x12345 is recorded as
    // 9029, which is 0x2345, its low 16 bits.
    EXPECT_EQ(h.Take(), (Events{"42:19:9029", "42:4:20013", "42:5:3,4", "42:0:1,2", "42:1:1,2", "42:3:5,6",
                                "42:2:5,6", "42:7", "42:8", "42:17", "42:18"}));

    // A disabled object drops every input call and answers 0, but focus changes still happen and
    // are still reported.
    o.SetEnabled(0);
    EXPECT_EQ(o.OnKey(1), 0);
    EXPECT_EQ(o.OnChar(1), 0);
    EXPECT_EQ(o.OnMouseMove(1, 1), 0);
    EXPECT_EQ(o.OnLeftDown(1, 1), 0);
    EXPECT_EQ(o.OnLeftUp(1, 1), 0);
    EXPECT_EQ(o.OnRightDown(1, 1), 0);
    EXPECT_EQ(o.OnRightUp(1, 1), 0);
    EXPECT_EQ(o.OnEnter(), 0);
    EXPECT_EQ(o.OnLeave(), 0);
    EXPECT_EQ(o.OnFocusGained(), 1);
    EXPECT_EQ(o.IsFocused(), 1);
    EXPECT_EQ(o.OnFocusLost(), 1);
    EXPECT_EQ(o.IsFocused(), 0);
    EXPECT_EQ(h.Take(), (Events{"42:17", "42:18"}));
    // This 3 comes from the move to (3, 4): the button calls at x 1 and 5 came later and did not
    // change it, and neither did the disabled move.
    EXPECT_EQ(o.GetLastPointerX(), 3);
}

TEST(GUIObject, RoutesPointerAndKeysToItsParts) {
    // The widget and its parts report to separate handlers so the parts' events can be told apart;
    // the two parts span x 0 to 49 and 50 to 99.
    RecordingHandler outer, inner;
    CGUIObject widget(CGUIObject::kTypeBase, nullptr, Rect(0, 0, 99, 19));
    widget.SetEventId(1);
    widget.SetHandler(&outer);
    for (uint32_t id : {10u, 20u}) {
        CGUIObject* part = Make(id, id == 10 ? 0.0f : 50.0f, 0, id == 10 ? 49.0f : 99.0f, 19);
        part->SetHandler(&inner);
        widget.GetPartList().Append(part);
    }
    const struct {
        const char* what;
        std::function<void()> act;
        // A left down focuses the part under it and captures it, so moves and the left up go to
        // that part even off both parts. A right down makes a part active without focus events,
        // and while it is held moves reach no part. Keys go to the active part, which a left down
        // off the parts leaves unchanged.
        Events parts;
    } steps[] = {
        {"pointer into the first part", [&] { widget.OnMouseMove(5, 5); }, {"10:7", "10:5:5,5"}},
        {"pointer within it", [&] { widget.OnMouseMove(6, 5); }, {"10:5:6,5"}},
        {"pointer into the second part", [&] { widget.OnMouseMove(60, 5); }, {"20:7", "20:5:60,5", "10:8"}},
        {"pointer off both", [&] { widget.OnMouseMove(60, 50); }, {"20:8"}},
        {"left down on the first", [&] { widget.OnLeftDown(5, 5); }, {"10:17", "10:0:5,5"}},
        {"drag over the second", [&] { widget.OnMouseMove(60, 5); }, {"10:5:60,5"}},
        {"drag off both", [&] { widget.OnMouseMove(60, 50); }, {"10:5:60,50"}},
        {"left up goes to the pressed part", [&] { widget.OnLeftUp(60, 50); }, {"10:1:60,50"}},
        {"keys go to the active part", [&] { widget.OnKey(0x41); widget.OnChar(0x61); }, {"10:19:65", "10:4:97"}},
        {"left down on the second moves focus", [&] { widget.OnLeftDown(60, 5); },
         {"20:17", "10:18", "20:0:60,5"}},
        {"left down again keeps focus", [&] { widget.OnLeftDown(61, 5); }, {"20:0:61,5"}},
        {"left up", [&] { widget.OnLeftUp(61, 5); }, {"20:1:61,5"}},
        {"right down on the first: no focus events", [&] { widget.OnRightDown(5, 5); }, {"10:3:5,5"}},
        {"pointer moves while the right button is held", [&] { widget.OnMouseMove(60, 5); }, {}},
        {"right up goes to the active part", [&] { widget.OnRightUp(60, 5); }, {"10:2:60,5"}},
        {"pointer after right up enters afresh", [&] { widget.OnMouseMove(60, 5); }, {"20:7", "20:5:60,5"}},
        {"left down off the parts changes nothing", [&] { widget.OnLeftDown(60, 50); }, {}},
        {"keys still go to the active part", [&] { widget.OnKey(0x42); }, {"10:19:66"}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(inner.Take(), s.parts);
        EXPECT_FALSE(outer.Take().empty());   // the widget itself reports every step first
    }
}

TEST(GUIObject, HitTestFindsTheTopmostEnabledObject) {
    CGUIObject root;
    root.SetContainer(1);
    CGUIObject* a = Child(root, Make(1, 0, 0, 99, 99));
    CGUIObject* b = Child(root, Make(2, 50, 50, 149, 149));    // later: on top of a
    CGUIObject* inA = Child(*a, Make(3, 10, 10, 19, 19));
    CGUIObject* group = Child(root, new CGUIObject);           // a container of its own
    group->SetContainer(1);
    CGUIObject* inGroup = Child(*group, Make(4, 200, 200, 209, 209));
    CGUIObject* empty = Child(root, new CGUIObject);
    empty->SetContainer(1);
    const struct {
        const char* what;
        int32_t x, y;
        // Later children sit on top, far edges count as inside, and a container passes the point
        // to its children without being hit itself.
        CGUIObject* hit;
    } cases[] = {
        {"plain object", 5, 5, a},
        {"child inside it", 10, 19, inA},
        {"overlap: the later child", 60, 60, b},
        {"right and bottom edges are inside", 149, 149, b},
        {"just outside", 150, 149, nullptr},
        {"through a container", 205, 205, inGroup},
        {"nothing under the point", 300, 300, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(root.HitTest(c.x, c.y), c.hit);
    }
    // A container with no children hits nothing.
    EXPECT_EQ(empty->HitTest(5, 5), nullptr);

    // A disabled object is passed over, so the point falls through to a underneath.
    b->SetEnabled(0);
    EXPECT_EQ(root.HitTest(60, 60), a);
    b->SetEnabled(1);
    // A see-through object is passed over too, and a see-through a hides its whole subtree, child
    // included.
    b->SetSeeThrough(1);
    EXPECT_EQ(root.HitTest(60, 60), a);
    a->SetSeeThrough(1);
    EXPECT_EQ(root.HitTest(10, 19), nullptr);   // the whole subtree is hidden
    a->SetSeeThrough(0);
    a->Show(0);
    EXPECT_EQ(root.HitTest(10, 19), inA);       // hidden objects are still hit
    a->SetEnabled(0);
    EXPECT_EQ(root.HitTest(10, 19), nullptr);   // disabling reaches the children
    EXPECT_EQ(inA->IsEnabled(), 0);
    // The child also records that its enabled state changed.
    EXPECT_EQ(inA->EnabledChanged(), 1);
}

TEST(GUIObject, FindsByIdDepthFirst) {
    CGUIObject root;
    root.SetContainer(1);
    root.SetEventId(7);
    CGUIObject* group = Child(root, Make(5, 0, 0, 1, 1));
    group->SetContainer(1);
    CGUIObject* first = Child(*group, Make(5, 0, 0, 1, 1));
    CGUIObject* deep = Child(*first, Make(6, 0, 0, 1, 1));
    Child(root, Make(6, 0, 0, 1, 1));
    EXPECT_EQ(root.FindById(5), first);       // the container with the same id is skipped
    EXPECT_EQ(root.FindById(6), deep);        // depth first: inside the first child before the second
    EXPECT_EQ(root.FindById(7), nullptr);     // the object asked is not itself a candidate
    // FindNodeById returns the list node holding the match, here the node in first's child list.
    CGUIObjectNode* node = root.FindNodeById(6, nullptr);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->object, deep);
    // Asked with the node that holds it, a matching object answers with that node.
    EXPECT_EQ(first->FindNodeById(5, group->GetChildList().Head()), group->GetChildList().Head());
}

TEST(GUIObject, MoveToCarriesTheSubtree) {
    CGUIObject parent(CGUIObject::kTypeBase, nullptr, Rect(10, 20, 109, 69));
    CGUIObject* child = Child(parent, Make(1, 15, 25, 24, 34));
    CGUIObject* grandchild = Child(*child, Make(2, 16, 26, 17, 27));
    // MoveTo sets the top-left corner and shifts every descendant by the same offset, (190, 280)
    // here, keeping sizes, so the child at (15, 25) goes to (205, 305).
    parent.MoveTo(200, 300);
    EXPECT_EQ(parent.GetRect().x, 200);
    EXPECT_EQ(parent.GetRect().y, 300);
    EXPECT_EQ(parent.GetRect().width, 100);
    EXPECT_EQ(parent.GetRect().height, 50);
    const GUIRect c = child->GetRect();
    EXPECT_EQ(c.x, 205);
    EXPECT_EQ(c.y, 305);
    EXPECT_EQ(c.width, 10);
    EXPECT_EQ(c.height, 10);
    EXPECT_EQ(grandchild->GetRect().x, 206);
    EXPECT_EQ(grandchild->GetRect().y, 306);
    EXPECT_EQ(parent.GetInitialQuad()[0].x, 10);   // the initial quad stays as loaded
}

TEST(GUIObject, TooltipOwnership) {
    CGUIObject* owner = nullptr;
    CGUIObject root;
    CGUIObject* a = Child(root, Make(1, 0, 0, 9, 9));
    CGUIObject* b = Child(root, Make(2, 0, 0, 9, 9));
    // The root stores a pointer to owner, which objects in its tree read and reset to track which
    // of them holds the tooltip.
    root.AttachTooltip(nullptr, &owner);
    const char16_t text[] = u"Open the map";
    // The length, 12, is given in characters and excludes the terminating zero.
    a->SetTooltipText(text, 12);
    EXPECT_EQ(a->GetTooltipText(), u"Open the map");

    owner = a;
    a->OnEnter();
    b->Show(0);   // not the owner: a stays hovered
    EXPECT_EQ(a->IsHovered(), 1);
    // Hiding the owner ends its hover and clears its still-shown mark, and showing it again
    // restores the mark.
    a->Show(0);
    EXPECT_EQ(a->IsHovered(), 0);
    EXPECT_EQ(a->IsStillShown(), 0);
    a->Show(1);
    EXPECT_EQ(a->IsStillShown(), 1);

    owner = a;
    b->SetTooltipText(u"x", 1);   // a new text is shown afresh
    EXPECT_EQ(owner, nullptr);
    owner = b;
    // Clearing another object's tooltip leaves the owner alone; clearing the owner's own tooltip
    // resets it to null.
    a->ClearTooltip();
    EXPECT_EQ(owner, b);
    EXPECT_EQ(a->GetTooltipLength(), 0);
    b->ClearTooltip();
    EXPECT_EQ(owner, nullptr);

    owner = a;
    a->OnEnter();
    // Disabling the hovered object ends its hover as well.
    a->SetEnabled(0);
    EXPECT_EQ(a->IsHovered(), 0);
    {
        // A second tree shares the same owner variable, and its root, the owner, resets the
        // variable when destroyed.
        CGUIObject temporary;
        temporary.AttachTooltip(nullptr, &owner);
        owner = &temporary;
    }
    EXPECT_EQ(owner, nullptr);   // a destroyed owner does not linger
}

TEST(GUIObject, HoverStartsOnTheDrivenClock) {
    // The driven clock starts at 12500, and the hover start reads it as 12.5, a thousandth of
    // that; either button press ends the hover, as leaving does.
    plat::DrivenClock clock(12500);
    CGUIObject o;
    o.OnEnter();
    EXPECT_EQ(o.IsHovered(), 1);
    EXPECT_FLOAT_EQ(o.GetHoverStart(), 12.5f);
    o.OnLeftDown(0, 0);
    EXPECT_EQ(o.IsHovered(), 0);
    o.OnEnter();
    o.OnRightDown(0, 0);
    EXPECT_EQ(o.IsHovered(), 0);
    o.OnEnter();
    o.OnLeave();
    EXPECT_EQ(o.IsHovered(), 0);
}

TEST(GUIObject, SettingsReachTheWholeTree) {
    CGUIObject root;
    CGUIObject* child = Child(root, new CGUIObject);
    auto* part = new CGUIObject;
    auto* decoration = new CGUIObject;
    root.GetPartList().Append(part);
    root.GetDecorationList().Append(decoration);
    root.SetFlashColour(0xFF00FF00u);
    root.StartFlash();
    root.SetTooltipDelay(2.5f);
    // Flash colour, flashing and, below, hiding reach children, parts and decorations alike.
    for (CGUIObject* o : {&root, child, part, decoration}) {
        EXPECT_EQ(o->GetFlashColour(), 0xFF00FF00u);
        EXPECT_EQ(o->IsFlashing(), 1);
    }
    EXPECT_EQ(child->GetTooltipDelay(), 2.5f);
    EXPECT_EQ(part->GetTooltipDelay(), 1.0f);   // the delay goes to the children only
    root.StopFlash();
    EXPECT_EQ(decoration->IsFlashing(), 0);
    root.Show(0);
    EXPECT_EQ(part->IsShown(), 0);
    EXPECT_EQ(decoration->IsShown(), 0);

    // An icon slot passes its colour on to its layers but not to its count box.
    CGUIObject slot(CGUIObject::kTypeIconSlot);
    auto* layer = new CGUIObject(CGUIObject::kTypeImage);
    auto* countBox = new CGUIObject(CGUIObject::kTypeTextBox);
    slot.GetDecorationList().Append(layer);
    slot.GetDecorationList().Append(countBox);
    // An icon slot's SetColour goes to its image decorations but not to its text box.
    slot.SetColour(0x80FFFFFFu);
    EXPECT_EQ(layer->GetColour(), 0x80FFFFFFu);
    EXPECT_EQ(countBox->GetColour(), 0xFFFFFFFFu);
    // A plain object's SetColour does not reach its decorations, which keep 0xFFFFFFFF.
    root.SetColour(0x11223344u);
    EXPECT_EQ(decoration->GetColour(), 0xFFFFFFFFu);
}

TEST(GUIObject, QuadOutlineAndTextureCoordinates) {
    CGUIImage image;
    image.InitFromProject(nullptr, Rect(10, 20, 30, 40));
    const auto& outline = image.GetOutline();
    // The outline holds the quad's four edges as eight line endpoints, each edge's start then end,
    // going clockwise from the top-left, with u of -1 and a starting colour of 0xFFFFFFFF.
    const float ends[8][2] = {{10, 20}, {30, 20}, {30, 20}, {30, 40}, {30, 40}, {10, 40}, {10, 40}, {10, 20}};
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(outline[i].x, ends[i][0]);
        EXPECT_EQ(outline[i].y, ends[i][1]);
        EXPECT_EQ(outline[i].u, -1.0f);
        EXPECT_EQ(outline[i].colour, 0xFFFFFFFFu);
    }
    image.SetOutlineColour(0xFF00FF00u);
    EXPECT_EQ(image.GetOutline()[5].colour, 0xFF00FF00u);
    EXPECT_EQ(image.GetVertices()[0].u, -1.0f);   // nothing to draw until coordinates are given

    // File order: top-left, top-right, bottom-right, bottom-left; the strip swaps the last two.
    const float uv[8] = {0.0f, 0.1f, 1.0f, 0.1f, 1.0f, 0.9f, 0.0f, 0.9f};
    image.SetTexCoords(uv);
    const auto& q = image.GetVertices();
    EXPECT_EQ(q[2].u, 0.0f);
    EXPECT_EQ(q[2].v, 0.9f);
    EXPECT_EQ(q[3].u, 1.0f);
    EXPECT_EQ(q[3].v, 0.9f);
    EXPECT_EQ(q[1].u, 1.0f);
    EXPECT_EQ(q[1].v, 0.1f);

    // SetSize keeps the top-left corner and changes only the width and height.
    image.SetSize(5, 6);
    const GUIRect r = image.GetRect();
    EXPECT_EQ(r.x, 10);
    EXPECT_EQ(r.y, 20);
    EXPECT_EQ(r.width, 5);
    EXPECT_EQ(r.height, 6);
}

TEST(GUIObjectList, OwnsAndClosedFlags) {
    int destroyed = 0;
    // Counts its own destructions, so the test can tell when a list deletes what it holds.
    struct Counted : CGUIObject {
        explicit Counted(int& n) : count(n) {}
        ~Counted() override { ++count; }
        int& count;
    };
    {
        // A list owns its items unless told otherwise, deleting each one when the list goes, and
        // it links nodes both ways.
        CGUIObjectList list;
        list.Append(new Counted(destroyed));
        list.Append(new Counted(destroyed));
        EXPECT_EQ(list.Count(), 2u);
        EXPECT_EQ(list.Head()->next, list.Tail());
        EXPECT_EQ(list.Tail()->prev, list.Head());
    }
    EXPECT_EQ(destroyed, 2);

    Counted kept(destroyed);
    {
        CGUIObjectList borrowed;
        // A borrowing list leaves kept, an object on the stack, alone.
        borrowed.SetOwnsItems(false);
        borrowed.Append(&kept);
    }
    EXPECT_EQ(destroyed, 2);

    CGUIObjectList closed;
    // A closed list takes no more items and deletes each one offered at once rather than holding
    // it.
    closed.Close();
    closed.Append(new Counted(destroyed));
    EXPECT_EQ(destroyed, 3);
    EXPECT_EQ(closed.Count(), 0u);
}
