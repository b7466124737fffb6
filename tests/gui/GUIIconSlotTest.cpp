/*
 * Checks CGUIIconSlot, which shows an icon group's cells one per layer and a count in a
 * one-character text box, whether built by hand or from a project record. Groups cuts icon groups
 * from a CGUIIconTable; Slot builds a slot whose count box has a texture, coordinates, character
 * size and length limit. A bare slot reports no count box and refuses a count. The tests follow
 * how layers take cell coordinates, how the count is written, how layers and the box move and take
 * colour with the slot, and how CreateLayers limits its count.
 */
#include "gui/GUIIconSlot.h"

#include "gui/GUIIconTable.h"
#include "gui/GUIProjectTree.h"
#include "gui/GUITextBox.h"
#include "renderer/TextureManager.h"
#include "tests/gui/GUITestObjects.h"
#include "tools/datagen/ProjectWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A group of cells 0 and 16 of texture t0, and one of cells 1, 2 and 3.
struct Groups {
    Groups() {
        // Cells 0 and 16 sit at (1, 1) and (34, 34), one row and one column apart, and the
        // per-layer coordinates checked below rely on this.
        for (uint16_t n : {0, 16}) two.cells.push_back(table.MakeCell(n));
        for (uint16_t n : {1, 2, 3}) three.cells.push_back(table.MakeCell(n));
        // Only the two-cell group gets a texture; the three-cell group is used only where the slot
        // refuses it.
        for (GUIIconCell& c : two.cells) c.texture = &texture;
    }
    CGUIIconTable table;
    CZPH_Texture texture;
    GUIIconGroup two, three;
};

// A slot of `layers` layers at (100, 200) to (131, 231) whose count box draws into a texture.
struct Slot {
    explicit Slot(int32_t layers) {
        slot.InitFromProject(nullptr, Rect(100, 200, 131, 231));
        slot.CreateLayers(layers);
        // One 11 by 11 pixel cell in top-left, top-right, bottom-right, bottom-left order, with
        // coordinates over 511 as the icon table's are.
        static constexpr float kCell[8] = {0, 0, 11.0f / 511, 0, 11.0f / 511, 11.0f / 511, 0, 11.0f / 511};
        slot.GetCountBox().SetTexture(&space, nullptr);
        slot.GetCountBox().SetTexCoords(kCell);
        slot.GetCountBox().SetCharSize(10);
        slot.GetCountBox().SetMaxLength(1);
    }
    // Reads u of a layer's first vertex, where -1 marks a layer with nothing to draw.
    float U(int32_t layer) const { return slot.GetLayer(layer)->GetVertices()[0].u; }
    CZPH_Texture space;
    CGUIIconSlot slot;
};

} // namespace

TEST(GUIIconSlot, ShowsAGroupOnItsLayersAndKeepsItWhenTheGroupIsTooLarge) {
    Groups g;
    Slot s(4);
    EXPECT_EQ(s.slot.GetType(), CGUIObject::kTypeIconSlot);
    EXPECT_EQ(s.slot.GetLayerCount(), 4);
    EXPECT_EQ(s.slot.GetIcon(), nullptr);
    s.slot.SetIcon(&g.two);
    EXPECT_EQ(s.slot.HasIcon(), 1);
    EXPECT_EQ(s.slot.GetIcon(), &g.two);
    // Layer n shows cell n of the group: layer 0 takes cell 0, whose corner is at 1, and layer 1
    // takes cell 16, whose corner is at 34, both over 511.
    EXPECT_FLOAT_EQ(s.U(0), 1.0f / 511.0f);
    EXPECT_FLOAT_EQ(s.U(1), 34.0f / 511.0f);
    EXPECT_FLOAT_EQ(s.slot.GetLayer(1)->GetVertices()[3].v, 65.0f / 511.0f);   // bottom-right: 34 + 31
    EXPECT_EQ(s.slot.GetLayer(1)->GetTexture(), &g.texture);
    // A four-layer slot showing a two-cell group leaves layers 2 and 3 without coordinates or a
    // texture.
    EXPECT_EQ(s.U(2), -1.0f);
    EXPECT_EQ(s.U(3), -1.0f);
    EXPECT_EQ(s.slot.GetLayer(3)->GetTexture(), nullptr);

    Slot small(2);
    small.slot.SetIcon(&g.two);
    // The three-cell group does not fit two layers, so the slot keeps showing the two-cell group;
    // a null group is ignored the same way, and only ClearIcon empties the slot.
    small.slot.SetIcon(&g.three);
    EXPECT_EQ(small.slot.GetIcon(), &g.two);
    small.slot.SetIcon(nullptr);
    EXPECT_EQ(small.slot.GetIcon(), &g.two);
    small.slot.ClearIcon();
    EXPECT_EQ(small.slot.GetIcon(), nullptr);
    EXPECT_EQ(small.U(0), -1.0f);
    EXPECT_EQ(small.slot.GetLayer(0)->GetTexture(), nullptr);
}

TEST(GUIIconSlot, CountShowsADigitOrPlus) {
    const struct {
        int32_t n;
        std::u16string text;
        int32_t count;
    } cases[] = {{9, u"9", 9}, {10, u"+", 10}, {0, u"0", 0}, {255, u"+", 255}, {-1, u"", 7}};
    // Each case starts from a count of 7: 0 to 9 show as the digit and 10 and up as a plus, while
    // a negative number empties the text but leaves GetCount at 7, and SetCount still answers 1.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        Slot s(1);
        s.slot.SetCount(7);
        EXPECT_EQ(s.slot.SetCount(c.n), 1);
        EXPECT_EQ(s.slot.GetCountBox().GetText(), c.text);
        EXPECT_EQ(s.slot.GetCount(), c.count);
    }
    // This slot has layers but no count box texture, coordinates or size, so it reports no count
    // box and SetCount answers 0.
    CGUIIconSlot bare;
    bare.CreateLayers(1);
    EXPECT_EQ(bare.HasCountBox(), 0);
    EXPECT_EQ(bare.SetCount(3), 0);
    Slot s(1);
    s.slot.SetCount(5);
    // Hiding and clearing are separate: ShowCount(0) hides the box, and ClearCount empties its
    // text.
    s.slot.ShowCount(0);
    EXPECT_EQ(s.slot.IsCountShown(), 0);
    s.slot.ClearCount();
    EXPECT_EQ(s.slot.GetCountBox().GetText(), u"");
}

TEST(GUIIconSlot, LayersAndTheCountBoxFollowTheSlot) {
    Slot s(3);
    // The 12 by 12 count box sits at the slot's left edge, 20 below its top: at (100, 220) for a
    // slot at (100, 200).
    const GUIRect box = s.slot.GetCountBox().GetRect();
    EXPECT_EQ(box.x, 100);
    EXPECT_EQ(box.y, 220);
    EXPECT_EQ(box.width, 12);
    EXPECT_EQ(box.height, 12);
    // Layers move with the slot and keep its 32-pixel size, and the count box stays 20 below the
    // top, which puts it at y 40.
    s.slot.MoveTo(10, 20);
    EXPECT_EQ(s.slot.GetLayer(2)->GetRect().x, 10);
    EXPECT_EQ(s.slot.GetLayer(2)->GetRect().height, 32);
    EXPECT_EQ(s.slot.GetCountBox().GetRect().y, 40);
    EXPECT_EQ(s.slot.GetOutline()[1].x, 41.0f);   // top edge ends at the top-right corner
    // The decorations: three layers, then the count box.
    EXPECT_EQ(s.slot.GetDecorationList().Count(), 4u);
    EXPECT_EQ(s.slot.GetDecorationList().Tail()->object, &s.slot.GetCountBox());
    // The colour reaches the layers but not the count box, which keeps its own.
    s.slot.SetColour(0x80FFFFFFu);
    EXPECT_EQ(s.slot.GetLayer(0)->GetColour(), 0x80FFFFFFu);
    EXPECT_NE(s.slot.GetCountBox().GetColour(), 0x80FFFFFFu);
}

TEST(GUIIconSlot, CreatesOneToFourLayersOnce) {
    const struct {
        int32_t n, layers;
        size_t decorations;
    } cases[] = {{0, 0, 0}, {1, 1, 2}, {4, 4, 5}, {5, 0, 0}, {-1, 0, 0}};
    // Only 1 to 4 layers are made, and each time one count box is added to the decorations after
    // them; 0, 5 and -1 make nothing. Once layers exist a second call changes nothing, but a slot
    // still without layers accepts it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        CGUIIconSlot slot;
        slot.CreateLayers(c.n);
        EXPECT_EQ(slot.GetLayerCount(), c.layers);
        EXPECT_EQ(slot.GetDecorationList().Count(), c.decorations);
        slot.CreateLayers(2);
        EXPECT_EQ(slot.GetLayerCount(), c.layers ? c.layers : 2);
    }
}

// Writes two icon-slot records into a project image, reads the image back and builds the tree,
// with charSpaces[2] as the only texture in the tables.
TEST(GUIIconSlot, BuiltFromAProjectRecord) {
    datagen::PrjHeader header;
    datagen::PrjWriter w(header);
    w.Push();
    const datagen::PrjQuad countUv = {0, 484.0f / 511, 11.0f / 511, 484.0f / 511, 11.0f / 511, 495.0f / 511, 0, 495.0f / 511};
    // Slot 13 has its own coordinates starting with u 0.5, an outline colour of 0xFF00FF00, and
    // the values 3 and 2, which give it three layers and a count box textured from charSpaces[2].
    w.IconSlot(datagen::PrjRect(0, 0, 31, 31, 13), {0.5f, 0, 0, 0, 0, 0, 0, 0}, 0xFF00FF00u, 3, 2, countUv);
    // Slot 14 passes 9 and -1 where slot 13 passes 3 and 2, and it gets neither layers nor a count
    // box.
    w.IconSlot(datagen::PrjRect(40, 0, 71, 31, 14), {}, 0, 9, -1, countUv);
    GUIProjectFile file;
    ASSERT_EQ(file.Read(w.Bytes().data(), w.Bytes().size(), nullptr), GUIProjectReadResult::Read);
    GUITextureTables textures;
    CZPH_Texture space;
    textures.charSpaces[2] = &space;
    const GUIProjectTree tree = BuildGUIProjectTree(file, nullptr, textures, nullptr, nullptr);
    auto* slot = static_cast<CGUIIconSlot*>(tree.root->FindById(13));
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->GetType(), CGUIObject::kTypeIconSlot);
    EXPECT_FLOAT_EQ(slot->GetVertices()[0].u, 0.5f);
    EXPECT_EQ(slot->GetOutline()[0].colour, 0xFF00FF00u);
    EXPECT_EQ(slot->GetLayerCount(), 3);
    EXPECT_EQ(slot->GetCountBox().GetTexture(), &space);
    // The count box built from the record gets colour 0xFF000000 and character size 10, and a
    // count of 12 shows as a plus.
    EXPECT_EQ(slot->GetCountBox().GetColour(), 0xFF000000u);
    EXPECT_EQ(slot->GetCountBox().GetCharSize(), 10);
    EXPECT_EQ(slot->SetCount(12), 1);
    EXPECT_EQ(slot->GetCountBox().GetText(), u"+");
    auto* none = static_cast<CGUIIconSlot*>(tree.root->FindById(14));
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->GetLayerCount(), 0);
    EXPECT_EQ(none->HasCountBox(), 0);
}
