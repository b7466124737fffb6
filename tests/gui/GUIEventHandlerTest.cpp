/*
 * Drives a CGUIEventHandler, through a RecordingHandler, over a small tree of plain CGUIObjects
 * and checks each step's returned flag, recorded event strings and focus. Each string is an event
 * id, an event code and, for pointer events, the coordinates. The codes are the ones the GUIObject
 * tests pair with calls: 7 enter, 8 leave, 5 move, 0 and 1 left down and up, 3 and 2 right down
 * and up, 17 and 18 focus gained and lost, 4 character, 19 key. Further tests cover z-order
 * through BringToFront, double-byte text assembled in the keyboard's code page, and destroying a
 * handler and its tree in either order.
 */
#include "gui/GUIEventHandler.h"

#include "gui/GUIObject.h"
#include "tests/gui/GUITestObjects.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// Gives the child a box 50 pixels wide and tall, since right and bottom edges are inclusive, and
// links it both ways: as a parent pointer and as an entry in root's child list.
CGUIObject* Add(CGUIObject& root, uint32_t id, float left, float right) {
    auto* o = new CGUIObject(CGUIObject::kTypeBase, nullptr, Rect(left, 0, right, 49));
    o->SetEventId(id);
    o->SetParent(&root);
    root.GetChildList().Append(o);
    return o;
}

// Sets LC_ALL while it lives, so the keyboard layout names that language.
class ScopedLocale {
public:
    // Keeps any earlier LC_ALL so the destructor can restore it, or unset it if there was none,
    // leaving later tests in the process's own locale.
    explicit ScopedLocale(const char* locale) {
        if (const char* old = std::getenv("LC_ALL")) m_old = old;
        setenv("LC_ALL", locale, 1);
    }
    ~ScopedLocale() {
        if (m_old)
            setenv("LC_ALL", m_old->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }

private:
    std::optional<std::string> m_old;
};

// Objects 1 (x 0 to 49) and 2 (x 50 to 99) under a container root.
struct Screen {
    // The root is a container, so a point over neither child hits nothing, as the empty-screen
    // steps below need.
    Screen() {
        root.SetContainer(1);
        Add(root, 1, 0, 49);
        Add(root, 2, 50, 99);
        handler.AttachRoot(&root);
    }
    RecordingHandler handler;   // outlives the tree, whose objects point at its tooltip owner
    CGUIObject root;
};

} // namespace

TEST(GUIEventHandler, PointerAndButtons) {
    Screen s;
    RecordingHandler& h = s.handler;
    CGUIObject* one = s.root.FindById(1);
    CGUIObject* two = s.root.FindById(2);
    // Each step runs one call and states its expected return, the events it records and the focus
    // after it; all steps share one handler, so their order matters.
    const struct {
        const char* what;
        // Wrapping each call lets one table mix pointer, button and focus calls; focus calls
        // return nothing, so their lambdas return 0.
        std::function<int32_t()> act;
        // 1 when the input reached some object and 0 when it reached none; a right up away from
        // every object still reaches the focused 2 yet answers 0.
        int32_t result;
        // Moving from 1 to 2 records 2's enter and move before 1's leave; while the left button is
        // held, moves and the release go to the pressed object wherever the pointer is, and while
        // the right is held, moves reach nothing.
        Events events;
        // A right down moves the focus without a gained event, yet the next left down on 1 still
        // reports 2 losing it; clicks over empty screen never change the focus.
        CGUIObject* focus;
    } steps[] = {
        {"pointer onto 1", [&] { return h.OnPointerMove(10, 10); }, 1, {"1:7", "1:5:10,10"}, nullptr},
        {"pointer onto 2", [&] { return h.OnPointerMove(60, 10); }, 1, {"2:7", "2:5:60,10", "1:8"}, nullptr},
        {"pointer off both", [&] { return h.OnPointerMove(60, 80); }, 0, {"2:8"}, nullptr},
        {"left click on empty screen", [&] { return h.OnLeftDown(200, 200); }, 0, {}, nullptr},
        {"left up on empty screen", [&] { return h.OnLeftUp(200, 200); }, 0, {}, nullptr},
        {"left down on 1", [&] { return h.OnLeftDown(10, 10); }, 1, {"1:17", "1:0:10,10"}, one},
        {"drag over 2", [&] { return h.OnPointerMove(60, 10); }, 1, {"1:5:60,10"}, one},
        {"released over 2", [&] { return h.OnLeftUp(60, 10); }, 1, {"1:1:60,10"}, one},
        {"left click on empty screen keeps the focus", [&] { return h.OnLeftDown(200, 200); }, 0, {}, one},
        {"its release reaches no object", [&] { return h.OnLeftUp(200, 200); }, 0, {}, one},
        {"right down on 2 moves focus silently", [&] { return h.OnRightDown(60, 10); }, 1, {"2:3:60,10"}, two},
        {"no moves while the right button is held", [&] { return h.OnPointerMove(10, 10); }, 1, {}, two},
        {"right up on empty screen", [&] { return h.OnRightUp(200, 10); }, 0, {"2:2:200,10"}, two},
        {"right down on empty screen keeps the focus", [&] { return h.OnRightDown(200, 10); }, 0, {}, two},
        {"its release reaches no object", [&] { return h.OnRightUp(200, 10); }, 0, {}, two},
        {"left down on 1 again", [&] { return h.OnLeftDown(10, 10); }, 1, {"1:17", "2:18", "1:0:10,10"}, one},
        {"left up", [&] { return h.OnLeftUp(10, 10); }, 1, {"1:1:10,10"}, one},
        {"set focus by id", [&] { h.SetFocus(2); return 0; }, 0, {"2:17", "1:18"}, two},
        {"set focus on the focus", [&] { h.SetFocus(2); return 0; }, 0, {}, two},
        {"set focus on an unknown id", [&] { h.SetFocus(99); return 0; }, 0, {}, two},
        {"kill focus with notice", [&] { h.KillFocus(1); return 0; }, 0, {"2:18"}, nullptr},
        {"kill focus without a focus", [&] { h.KillFocus(1); return 0; }, 0, {}, nullptr},
    };
    for (const auto& st : steps) {
        SCOPED_TRACE(st.what);
        EXPECT_EQ(st.act(), st.result);
        // Each step compares only its own events, so Take also empties the record.
        EXPECT_EQ(h.Take(), st.events);
        EXPECT_EQ(h.GetFocus(), st.focus);
    }
    EXPECT_EQ(h.GetPointerX(), 10);

    // ResetInput drops the attached root as well, so the handler has nothing to route input to and
    // every call answers 0.
    h.ResetInput();
    EXPECT_EQ(h.GetRoot(), nullptr);
    EXPECT_EQ(h.OnLeftDown(10, 10), 0);
    EXPECT_EQ(h.OnPointerMove(10, 10), 0);
}

// A later child is hit first, so moving a node to the tail of its parent's list raises it to the
// top; BringToFront returns that node, the same node when it is already last, and null for an id
// not in the tree.
TEST(GUIEventHandler, BringToFrontMakesTheObjectHitFirst) {
    Screen s;
    Add(s.root, 3, 0, 99);   // covers both
    EXPECT_EQ(s.root.HitTest(10, 10)->GetEventId(), 3u);
    CGUIObjectNode* node = s.handler.BringToFront(1);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->object->GetEventId(), 1u);
    EXPECT_EQ(s.root.GetChildList().Tail(), node);
    EXPECT_EQ(s.root.HitTest(10, 10)->GetEventId(), 1u);
    std::vector<uint32_t> order;
    s.root.GetChildList().ForEach([&](CGUIObject* o) { order.push_back(o->GetEventId()); });
    EXPECT_EQ(order, (std::vector<uint32_t>{2, 3, 1}));
    EXPECT_EQ(s.handler.BringToFront(1), node);   // already last
    // Object 1 was the head when it was moved, so this checks that the new head, 2, lost its back
    // link to it.
    EXPECT_EQ(s.root.GetChildList().Head()->prev, nullptr);
    EXPECT_EQ(s.handler.BringToFront(42), nullptr);
}

// The handler's input code page follows LC_ALL, which is read when the Screen is built inside the
// scoped locale; in both pages the lead and trail bytes assemble to 20013, which is 0x4E2D.
TEST(GUIEventHandler, AssemblesDoubleBytePairsOfTheKeyboardsCodePage) {
    const struct {
        const char* locale;
        uint32_t codePage;
        uint8_t lead, trail;   // U+4E2D in that page
    } pages[] = {
        {"zh_CN.GBK", 936, 0xD6, 0xD0},
        {"zh_TW.BIG5", 950, 0xA4, 0xA4},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.locale);
        ScopedLocale locale(p.locale);
        Screen s;
        RecordingHandler& h = s.handler;
        ASSERT_EQ(h.GetInputCodePage(), p.codePage);
        EXPECT_EQ(h.OnCharacter('a', 0), 0);   // no focus: nothing delivered, nothing kept
        EXPECT_EQ(h.OnCharacter(p.lead, 0), 0);
        h.SetFocus(1);
        // Drops the focus events from SetFocus so that each case sees only its own.
        h.Take();
        // asIs is passed with every code of a case; with 1, a lead byte is delivered alone rather
        // than held for its trail.
        const struct {
            const char* what;
            std::vector<uint32_t> codes;
            int32_t asIs;
            Events events;
        } cases[] = {
            {"both bytes in one code", {static_cast<uint32_t>(p.lead << 8 | p.trail)}, 0, {"1:4:20013"}},
            {"lead byte, then trail byte", {p.lead, p.trail}, 0, {"1:4:20013"}},
            {"two plain bytes", {'a', 'b'}, 0, {"1:4:97", "1:4:98"}},
            {"as is: a lead byte goes through", {p.lead}, 1, {"1:4:" + std::to_string(p.lead)}},
            {"pair that is no character", {0x81, 0x20}, 0, {}},
            {"the buffer is empty again", {'c'}, 0, {"1:4:99"}},
        };
        // The cases run in order on one handler: the pair 0x81 0x20 yields no event, and the
        // following single 'c' shows that no byte of that pair was left waiting.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            for (uint32_t code : c.codes) h.OnCharacter(code, c.asIs);
            EXPECT_EQ(h.Take(), c.events);
        }
        EXPECT_EQ(h.OnControlKey(p.lead, 0), 0);   // keys share the assembler
        // The trail completes the pair, so this call delivers the character as a key event and
        // answers 1.
        EXPECT_EQ(h.OnControlKey(p.trail, 0), 1);
        EXPECT_EQ(h.Take(), Events{"1:19:20013"});
        // With 1 as the second argument the byte goes through unassembled: 0x25, recorded as 37.
        EXPECT_EQ(h.OnControlKey(0x25, 1), 1);
        EXPECT_EQ(h.Take(), Events{"1:19:37"});
    }
}

// A handler and its tree may go in either order: the one left keeps no pointer into the one gone, so the
// sanitizer sees no read of freed memory either way.
TEST(GUIEventHandler, AHandlerAndItsTreeGoInEitherOrder) {
    // Each pass builds a fresh tree and handler, moves the pointer over the child, then destroys
    // the two in one order.
    for (bool handlerFirst : {true, false}) {
        SCOPED_TRACE(handlerFirst ? "handler first" : "tree first");
        auto root = std::make_unique<CGUIObject>(CGUIObject::kTypeBase, nullptr, Rect(0, 0, 99, 49));
        CGUIObject* child = Add(*root, 1, 0, 49);
        auto handler = std::make_unique<CGUIEventHandler>();
        handler->AttachRoot(root.get());
        handler->OnPointerMove(10, 10);
        if (handlerFirst) {
            handler.reset();
            // The destroyed handler left the child with no pointer to it.
            EXPECT_EQ(child->GetHandler(), nullptr);
            root.reset();
        } else {
            root.reset();
            // Destroying the root detached it from the handler, which then routes nothing and
            // answers 0.
            EXPECT_EQ(handler->GetRoot(), nullptr);
            EXPECT_EQ(handler->OnPointerMove(10, 10), 0);
            handler.reset();
        }
    }
}
