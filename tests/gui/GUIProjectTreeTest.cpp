/*
 * Turns parsed project files into object trees with BuildGUIProjectTree and checks the result: how
 * push and pop records choose the parent of each later object, and how headers and texture tables
 * become object state. Further cases cover unknown records, corners beyond the integer range, deep
 * nesting and text boxes in each format version. Project bytes come from the data generator's
 * writer and are read back through GUIProjectFile before each build. Shape prints a tree as nested
 * event ids, with objects that ended up without a parent listed after '|', so a whole structure is
 * compared as one string.
 */
#include "gui/GUIProjectTree.h"

#include "Engine/core/LogWriter.h"
#include "gui/GUIMask.h"
#include "gui/GUIScrollTextBox.h"
#include "renderer/TextureManager.h"
#include "tests/gui/GUITestObjects.h"
#include "tools/datagen/ProjectWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace {

// Only the version is set, so there are no texture names; these tests depend on the records alone.
datagen::PrjHeader Header() {
    datagen::PrjHeader h;
    h.version = 3;
    return h;
}

// A 10 by 10 rectangle at the origin, so the point (5, 5) falls inside it for the hit tests.
datagen::PrjObject Obj(uint32_t id) { return datagen::PrjRect(0, 0, 9, 9, id); }

// Expects the read to succeed and returns the parsed file for BuildGUIProjectTree.
GUIProjectFile Read(const datagen::PrjWriter& w) {
    GUIProjectFile file;
    EXPECT_EQ(file.Read(w.Bytes().data(), w.Bytes().size(), nullptr), GUIProjectReadResult::Read);
    return file;
}

// The tree as text: "id(children...)", with the orphans after a '|'.
std::string Shape(const CGUIObject& o) {
    std::string s = std::to_string(o.GetEventId());
    // The child list is reached through a non-const reference; the walk only reads it.
    CGUIObjectNode* n = const_cast<CGUIObject&>(o).GetChildList().Head();
    if (!n) return s;
    s += "(";
    // Children are joined by spaces in list order, each printed recursively. For example, root 0
    // with child 1, which has child 2, and sibling 3 prints "0(1(2) 3)".
    for (; n; n = n->next) s += Shape(*n->object) + (n->next ? " " : "");
    return s + ")";
}

std::string Shape(const GUIProjectTree& tree) {
    std::string s = Shape(*tree.root);
    // Orphans follow the root in their list order, each with its own subtree.
    for (const auto& o : tree.orphans) s += " |" + Shape(*o);
    return s;
}

} // namespace

TEST(GUIProjectTree, FollowsPushesAndPops) {
    using W = datagen::PrjWriter;
    // A push makes the most recently built object the parent of what follows; the root, id 0,
    // counts as built before any record. A pop goes back one level, but popping the only level
    // keeps the root current. A further pop of the empty stack leaves no parent, so later objects
    // are orphans until a push makes one of them a parent.
    const struct {
        const char* what;
        std::function<void(W&)> write;
        std::string shape;
    } cases[] = {
        {"objects before any push belong to no tree", [](W& w) { w.Image(Obj(1), {}); w.Image(Obj(2), {}); },
         "0 |1 |2"},
        {"push of the root", [](W& w) { w.Push(); w.Image(Obj(1), {}); w.Image(Obj(2), {}); }, "0(1 2)"},
        {"nested, pushes left open", [](W& w) { w.Push(); w.Image(Obj(1), {}); w.Push(); w.Image(Obj(2), {}); },
         "0(1(2))"},
        {"pop returns to the parent above",
         [](W& w) { w.Push(); w.Image(Obj(1), {}); w.Push(); w.Image(Obj(2), {}); w.Pop(); w.Image(Obj(3), {}); },
         "0(1(2) 3)"},
        {"popping the last keeps it current",
         [](W& w) { w.Push(); w.Image(Obj(1), {}); w.Pop(); w.Image(Obj(2), {}); }, "0(1 2)"},
        {"a pop of an empty stack leaves no parent",
         [](W& w) { w.Push(); w.Pop(); w.Pop(); w.Image(Obj(1), {}); w.Push(); w.Image(Obj(2), {}); },
         "0 |1(2)"},
        {"unknown type codes read nothing",
         [](W& w) { w.Push(); w.Word(9); w.Image(Obj(1), {}); w.Word(0xFFFFFFFFu); w.Image(Obj(2), {}); },
         "0(1 2)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        W w(Header());
        c.write(w);
        // No renderer, empty texture tables, no font source and no log.
        const GUIProjectTree tree = BuildGUIProjectTree(Read(w), nullptr, {}, nullptr, nullptr);
        EXPECT_EQ(Shape(tree), c.shape);
        // The root is a container of the base type in every case, including the ones where every
        // object is orphaned.
        EXPECT_EQ(tree.root->IsContainer(), 1);
        EXPECT_EQ(tree.root->GetType(), CGUIObject::kTypeBase);
    }
}

// The corners 10 to 109 give a width of 100, because width is right - left + 1.
TEST(GUIProjectTree, ImagesTakeTheirHeader) {
    auto o = datagen::PrjRect(10, 20, 109, 69, 77);
    o.layout = 0x10;
    o.colour = 0x80FF8000u;
    o.enabled = 0;
    o.shown = 0;
    o.texture = 1;
    o.textureKind = 0;
    datagen::PrjWriter w(Header());
    w.Push();
    w.Image(o, {0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.5f, 0.0f, 0.5f});
    CollectingSink sink;
    CZPH_LogWriter log;
    log.SetSink(&sink);
    GUITextureTables textures;
    CZPH_Texture texture;
    CGUIMask clickMask;
    CZPH_Texture* fake = &texture;
    CGUIMask* mask = &clickMask;
    // Texture kind 0 with index 1 picks both textures[1] and masks[1].
    textures.textures[1] = fake;
    textures.masks[1] = mask;
    const GUIProjectTree tree = BuildGUIProjectTree(Read(w), nullptr, textures, nullptr, &log);
    CGUIObject* image = tree.root->FindById(77);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetType(), CGUIObject::kTypeImage);
    EXPECT_EQ(image->GetParent(), tree.root.get());
    EXPECT_EQ(image->GetRect().x, 10);
    EXPECT_EQ(image->GetRect().width, 100);
    EXPECT_EQ(image->GetLayoutFlags(), 0x10u);
    EXPECT_EQ(image->GetColour(), 0x80FF8000u);
    EXPECT_EQ(image->IsEnabled(), 0);
    EXPECT_EQ(image->IsShown(), 0);
    EXPECT_EQ(image->GetTexture(), fake);
    EXPECT_EQ(image->GetMask(), mask);
    EXPECT_EQ(image->GetVertices()[3].u, 1.0f);   // bottom-right from the file's third pair
    EXPECT_EQ(image->GetVertices()[3].v, 0.5f);
    EXPECT_EQ(image->GetLogger(), &log);
    // A valid image writes nothing to the log.
    EXPECT_TRUE(sink.lines.empty());
}

// Resolve maps a texture kind and index to a texture and mask. Kind 0 uses the 20 project textures
// and their masks, 2 the 8 secondary textures and 3 the 7 character spaces, with no mask for kinds
// 2 and 3. Any other kind, or an index past its table, yields null for both.
TEST(GUIProjectTree, TextureKindsAndIndexes) {
    GUITextureTables t;
    CZPH_Texture textures[3];
    CGUIMask clickMask;
    CZPH_Texture* project = &textures[0];
    CGUIMask* mask = &clickMask;
    CZPH_Texture* secondary = &textures[1];
    CZPH_Texture* space = &textures[2];
    t.textures[19] = project;
    t.masks[19] = mask;
    t.secondary[7] = secondary;
    t.charSpaces[6] = space;
    const struct {
        const char* what;
        int32_t kind;
        uint32_t index;
        CZPH_Texture* texture;
        CGUIMask* mask;
    } cases[] = {
        {"project texture with its mask", 0, 19, project, mask},
        {"project index past the table", 0, 20, nullptr, nullptr},
        {"secondary", 2, 7, secondary, nullptr},
        {"secondary index past the table", 2, 8, nullptr, nullptr},
        {"character space", 3, 6, space, nullptr},
        {"character space past the seven", 3, 7, nullptr, nullptr},
        {"none", -1, 19, nullptr, nullptr},
        {"kind 1", 1, 19, nullptr, nullptr},
        {"huge index", 0, 0xFFFFFFFFu, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The outputs start non-null so that each case shows Resolve writes null instead of
        // leaving the old values.
        CZPH_Texture* texture = project;
        CGUIMask* m = mask;
        t.Resolve(c.kind, c.index, texture, m);
        EXPECT_EQ(texture, c.texture);
        EXPECT_EQ(m, c.mask);
    }
}

TEST(GUIProjectTree, LogsUnknownRecords) {
    datagen::PrjWriter w(Header());
    w.Push();
    w.Word(42);
    CollectingSink sink;
    CZPH_LogWriter log;
    log.SetSink(&sink);
    const GUIProjectTree tree = BuildGUIProjectTree(Read(w), nullptr, {}, nullptr, &log);
    // Unknown type codes are reported once each, with this prefix and the decimal code.
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"GUIRunTime: unknown record type 42"}));
    // The unknown record builds nothing, so only the root remains.
    EXPECT_EQ(Shape(tree), "0");
}

// A NaN corner becomes 0, and values beyond the int32 range clamp to INT32_MIN or INT32_MAX. The
// derived width and height clamp too, and later moves, hit tests and layout still work on the
// clamped values.
TEST(GUIProjectTree, CornersOutsideTheIntegerRangeStayDefined) {
    datagen::PrjWriter w(Header());
    w.Push();
    auto wild = Obj(1);
    // Slots 0, 1, 9 and 10 give the rectangle checked below: NaN left, -1e30 top, and 1e30 right
    // and bottom.
    wild.corners = {std::nanf(""), -1e30f, 0, 1e30f, -1e30f, 0, std::nanf(""), 1e30f, 0, 1e30f, 1e30f, 0};
    w.Image(wild, {});
    const GUIProjectTree tree = BuildGUIProjectTree(Read(w), nullptr, {}, nullptr, nullptr);
    CGUIObject* o = tree.root->FindById(1);
    ASSERT_NE(o, nullptr);
    const GUIRect r = o->GetRect();
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, INT32_MIN);
    EXPECT_EQ(r.width, INT32_MAX);    // right - left + 1, held within the integer range
    EXPECT_EQ(r.height, INT32_MAX);
    o->MoveTo(10, 20);
    EXPECT_EQ(o->GetRect().x, 10);
    EXPECT_EQ(o->GetRect().y, 20);
    // After the move to (10, 20), the point (5, 5) is outside the object, so nothing is hit.
    EXPECT_EQ(tree.root->HitTest(5, 5), nullptr);
    o->SetLayoutFlags(kGUILayoutCentre);
    o->SetQuad(nullptr, 1);   // no renderer: a screen of 0 by 0
    // Centring with no renderer clears the layout flags instead of placing the object.
    EXPECT_EQ(o->GetLayoutFlags(), 0u);
}

TEST(GUIProjectTree, DeepNestingStopsAtTheDepthBound) {
    // Every object pushed: a chain 30,000 deep unless the builder bounds it. The tree's walks and its
    // destruction are recursive, so the chain would overflow the stack.
    constexpr uint32_t kObjects = 30000;
    datagen::PrjWriter w(Header());
    w.Push();
    for (uint32_t i = 1; i <= kObjects; ++i) {
        w.Image(Obj(i), {});
        w.Push();
    }
    for (uint32_t i = 0; i < 10; ++i) w.Pop();
    w.Image(Obj(kObjects + 1), {});
    CollectingSink sink;
    CZPH_LogWriter log;
    log.SetSink(&sink);
    GUIProjectTree tree = BuildGUIProjectTree(Read(w), nullptr, {}, nullptr, &log);
    // The bound is kGUIMaxDepth, 256 levels, and it is logged once however many objects exceed it.
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"GUIRunTime: objects nested deeper than 256 levels join level 256"}));
    // Walk down the first children: levels 1 to 255 hold one object each, level 256 the rest in file order.
    CGUIObject* o = tree.root.get();
    for (uint32_t level = 1; level < kGUIMaxDepth; ++level) {
        ASSERT_EQ(o->GetChildList().Count(), 1u) << level;
        o = o->GetChildList().Head()->object;
        ASSERT_EQ(o->GetEventId(), level);
    }
    // Level 256 holds objects 256 to 30000 (29,745) plus object 30001 placed after the pops: 30000
    // - 256 + 2 = 29,746.
    ASSERT_EQ(o->GetChildList().Count(), kObjects - kGUIMaxDepth + 2);
    EXPECT_EQ(o->GetChildList().Head()->object->GetEventId(), kGUIMaxDepth);
    EXPECT_EQ(o->GetChildList().Tail()->object->GetEventId(), kObjects + 1);   // the pops stay at that level
    // Objects at the bound get no children, even though each one is followed by a push.
    EXPECT_EQ(o->GetChildList().Head()->object->GetChildList().Count(), 0u);
    EXPECT_EQ(tree.root->FindById(kObjects)->GetParent(), o);
    // Hit testing and moving walk the whole tree; with depth held at 256 they finish.
    EXPECT_NE(tree.root->HitTest(5, 5), nullptr);
    tree.root->MoveTo(3, 3);
    EXPECT_TRUE(tree.orphans.empty());
}

// The same box data is read in every version; only flags and centring appear from versions 3 and
// 2.
TEST(GUIProjectTree, TextBoxesTakeTheirDataInEveryVersion) {
    // A box of 200 by 60 pixels: flags ask for the small font, centring is on.
    datagen::PrjTextBox data;
    data.editable = 0;
    data.uv = {0.0f, 0.5f, 0.25f, 0.5f, 0.25f, 0.75f, 0.0f, 0.75f};
    data.leftMargin = 4;
    data.gap = 2;
    data.topMargin = 3;
    data.maxLength = -1;
    data.maxLines = 9;
    data.password = 1;
    data.flags = 1;
    data.centring = 1;
    plat::HFONT mainFont = nullptr, smallFont = nullptr;
    GUITextDrawing drawing;
    drawing.mainFont = &mainFont;
    drawing.smallFont = &smallFont;
    // Main font size 14; the small font, chosen by flags from version 3, gives 12.
    drawing.charSize = 14;
    const struct {
        uint32_t version;
        int32_t charSize;
        int32_t visible;
    } cases[] = {
        {1, 14, 60 / (14 + 2)},   // no flags word: the main font and the file's spacing
        {2, 14, 60 / (14 + 2)},
        {3, 12, 60 / 12},         // the small font: size 12, gap 0
        {4, 12, 60 / 12},
        {5, 12, 60 / 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        datagen::PrjHeader h;
        h.version = c.version;
        datagen::PrjWriter w(h);
        w.Push();
        auto plain = datagen::PrjRect(10, 20, 209, 79, 8);
        // Kind 3 with index 4 resolves to charSpaces[4].
        plain.textureKind = 3;
        plain.texture = 4;
        w.TextBox(plain, data);
        auto outer = datagen::PrjRect(10, 100, 209, 159, 10);
        auto inner = datagen::PrjRect(0, 0, 99, 29, 11);
        // Scroll bar kind 0 lets the inner box take the outer box's whole size, whatever its own
        // rectangle says.
        w.ScrollTextBox(outer, inner, data, 0);
        GUITextureTables textures;
        CZPH_Texture spaces[7];
        for (size_t i = 0; i < 7; ++i) textures.charSpaces[i] = &spaces[i];
        const GUIProjectTree tree = BuildGUIProjectTree(Read(w), nullptr, textures, nullptr, nullptr, drawing);

        auto* box = dynamic_cast<CGUITextBox*>(tree.root->FindById(8));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetTexture(), &spaces[4]);
        EXPECT_EQ(box->GetCharSize(), c.charSize);
        EXPECT_EQ(box->GetVisibleLines(), c.visible);
        EXPECT_EQ(box->IsEditable(), 0);
        std::array<float, 8> area{};
        box->GetTextureRect(area);
        EXPECT_EQ(area[1], 0.5f);
        EXPECT_EQ(box->GetVertices()[3].v, 0.75f);
        // The caret starts at the left margin of 4 before version 3, and at 1 from version 3.
        EXPECT_EQ(box->GetCaretX(), c.version >= 3 ? 1 : 4);

        auto* scroll = dynamic_cast<CGUIScrollTextBox*>(tree.root->FindById(10));
        ASSERT_NE(scroll, nullptr);
        CGUITextBox& innerBox = scroll->GetTextBox();
        // The inner box is a part of the scroll text box, not a child. It has no parent, and
        // FindById from the root does not reach it.
        EXPECT_EQ(innerBox.GetParent(), nullptr);
        EXPECT_EQ(innerBox.GetEventId(), 11u);
        EXPECT_EQ(innerBox.GetRect().width, 200);              // kind 0: the inner box takes the whole box
        EXPECT_EQ(innerBox.GetCharSize(), 14);                 // no flags word: never the small font
        EXPECT_EQ(innerBox.GetVisibleLines(), 60 / (14 + 2));   // the whole box's 60 rows
        EXPECT_EQ(scroll->GetPartList().Count(), 1u);
        EXPECT_EQ(tree.root->FindById(11), nullptr);           // a part, not a child
    }
}
