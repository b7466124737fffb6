#include "gui/GUIProjectTree.h"

#include "Engine/core/LogWriter.h"
#include "gui/GUIMask.h"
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

datagen::PrjHeader Header() {
    datagen::PrjHeader h;
    h.version = 3;
    return h;
}

datagen::PrjObject Obj(uint32_t id) { return datagen::PrjRect(0, 0, 9, 9, id); }

GUIProjectFile Read(const datagen::PrjWriter& w) {
    GUIProjectFile file;
    EXPECT_EQ(file.Read(w.Bytes().data(), w.Bytes().size(), nullptr), GUIProjectReadResult::Read);
    return file;
}

// The tree as text: "id(children...)", with the orphans after a '|'.
std::string Shape(const CGUIObject& o) {
    std::string s = std::to_string(o.GetEventId());
    CGUIObjectNode* n = const_cast<CGUIObject&>(o).GetChildList().Head();
    if (!n) return s;
    s += "(";
    for (; n; n = n->next) s += Shape(*n->object) + (n->next ? " " : "");
    return s + ")";
}

std::string Shape(const GUIProjectTree& tree) {
    std::string s = Shape(*tree.root);
    for (const auto& o : tree.orphans) s += " |" + Shape(*o);
    return s;
}

} // namespace

TEST(GUIProjectTree, FollowsPushesAndPops) {
    using W = datagen::PrjWriter;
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
        {"the children of a skipped record belong to no tree",
         [](W& w) { w.Push(); w.IconSlot(Obj(1), {}, 0, 1, -1, {}); w.Push(); w.Image(Obj(2), {}); w.Pop(); w.Image(Obj(3), {}); },
         "0(3) |2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        W w(Header());
        c.write(w);
        const GUIProjectTree tree = BuildGUIProjectTree(Read(w), nullptr, {}, nullptr, nullptr);
        EXPECT_EQ(Shape(tree), c.shape);
        EXPECT_EQ(tree.root->IsContainer(), 1);
        EXPECT_EQ(tree.root->GetType(), CGUIObject::kTypeBase);
    }
}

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
    EXPECT_TRUE(sink.lines.empty());
}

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
        CZPH_Texture* texture = project;
        CGUIMask* m = mask;
        t.Resolve(c.kind, c.index, texture, m);
        EXPECT_EQ(texture, c.texture);
        EXPECT_EQ(m, c.mask);
    }
}

TEST(GUIProjectTree, LogsSkippedAndUnknownRecords) {
    datagen::PrjWriter w(Header());
    w.Push();
    datagen::PrjTextBox box;
    w.TextBox(Obj(1), box);
    w.Word(42);
    CollectingSink sink;
    CZPH_LogWriter log;
    log.SetSink(&sink);
    const GUIProjectTree tree = BuildGUIProjectTree(Read(w), nullptr, {}, nullptr, &log);
    EXPECT_EQ(sink.lines, (std::vector<std::string>{"GUIRunTime: record type 8 skipped",
                                                    "GUIRunTime: unknown record type 42"}));
    EXPECT_EQ(Shape(tree), "0");
}

TEST(GUIProjectTree, CornersOutsideTheIntegerRangeStayDefined) {
    datagen::PrjWriter w(Header());
    w.Push();
    auto wild = Obj(1);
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
    EXPECT_EQ(tree.root->HitTest(5, 5), nullptr);
    o->SetLayoutFlags(kGUILayoutCentre);
    o->SetQuad(nullptr, 1);   // no renderer: a screen of 0 by 0
    EXPECT_EQ(o->GetLayoutFlags(), 0u);
}
