/*
 * Checks the blended-item depth sort, the fixed-capacity matrix stack and the default material
 * values. Items builds ScreenItems whose world pointers point into its own matrix array, and each
 * sort test then reads list order and sortDepth after SortBlendedItems runs on that list with a
 * chosen view. The stack test keeps a pointer taken before the stack filled, so it depends on
 * stored matrices never moving.
 */
#include "renderer/DrawItems.h"
#include <gtest/gtest.h>
#include <memory>

namespace {

Matrix4 Translation(float x, float y, float z) {
    Matrix4 m;
    m.MakeTranslationXYZ(x, y, z);
    return m;
}

struct Items {
    std::vector<std::unique_ptr<ScreenItem>> owned;
    // Sixteen world slots are reused in turn, so a 17th item would share and overwrite the first
    // item's world. Resizing after any Add would leave items pointing at freed storage.
    std::vector<Matrix4> worlds = std::vector<Matrix4>(16);
    std::vector<ScreenItem*> list;

    // An item whose world moves it by z and whose centre sits at (1, 2, centreZ) in its own space.
    ScreenItem* Add(float worldZ, float centreZ) {
        owned.push_back(std::make_unique<ScreenItem>());
        ScreenItem* item = owned.back().get();
        // The slot index is taken after push_back, so the first item uses slot 1 and the sixteenth
        // uses slot 0.
        worlds[owned.size() % worlds.size()] = Translation(0, 0, worldZ);
        item->world = &worlds[owned.size() % worlds.size()];
        item->desc.centre = Vector3(1, 2, centreZ);
        list.push_back(item);
        return item;
    }
};

} // namespace

TEST(SortBlendedItems, OrdersFarToNearByTheCentresViewDepth) {
    Items items;
    ScreenItem* nearItem = items.Add(1, 0);
    ScreenItem* farItem = items.Add(5, 2);
    ScreenItem* middle = items.Add(-3, 6.5f);
    ScreenItem* unplaced = items.Add(0, 3);
    unplaced->world = nullptr;   // queued before any frame began: the view alone places it
    Matrix4 view = Translation(0, 0, 10);
    // With centre y = 2, every item gains 1 from this term: far 18, middle 14.5, unplaced 14 and
    // near 12, which gives the asserted order from the largest depth down.
    view.m[1][2] = 0.5f;   // the view depth also takes half of y
    SortBlendedItems(items.list, view);
    ASSERT_EQ(items.list.size(), 4u);
    EXPECT_EQ(items.list[0], farItem);
    EXPECT_EQ(items.list[1], middle);
    EXPECT_EQ(items.list[2], unplaced);
    EXPECT_EQ(items.list[3], nearItem);
    EXPECT_FLOAT_EQ(unplaced->sortDepth, 3 + 10 + 1);
    // depth = centre z + world z + 10 + 0.5 x centre y
    EXPECT_FLOAT_EQ(farItem->sortDepth, 2 + 5 + 10 + 1);
    EXPECT_FLOAT_EQ(middle->sortDepth, 6.5f - 3 + 10 + 1);
    EXPECT_FLOAT_EQ(nearItem->sortDepth, 0 + 1 + 10 + 1);
}

TEST(SortBlendedItems, OnlyTheFirstTenThousandTakePart) {
    Items items;
    // Done before any Add. With one slot, k % 1 is always 0, so every item points at the same zero
    // translation.
    items.worlds.resize(1);
    for (int i = 0; i < 10000; ++i) items.Add(0, static_cast<float>(i % 7));
    // A depth of 100 would put this item first if it were sorted. Instead both late items stay at
    // indices 10000 and 10001 in queue order.
    ScreenItem* farthestButLate = items.Add(0, 100);
    ScreenItem* late = items.Add(0, -100);
    late->sortDepth = 42;
    SortBlendedItems(items.list, Matrix4(true));
    EXPECT_EQ(items.list[10000], farthestButLate);
    EXPECT_EQ(items.list[10001], late);
    EXPECT_FLOAT_EQ(late->sortDepth, 42);   // not measured
    for (size_t i = 1; i < 10000; ++i) ASSERT_GE(items.list[i - 1]->sortDepth, items.list[i]->sortDepth) << i;
}

TEST(MatrixStack, AFullStackKeepsItsLastMatrixAsTheTop) {
    MatrixStack stack;
    EXPECT_EQ(stack.Top(), nullptr);
    stack.Push(Translation(0, 0, 0));
    const Matrix4* first = stack.Top();
    for (uint32_t i = 1; i < MatrixStack::kCapacity; ++i) stack.Push(Translation(static_cast<float>(i), 0, 0));
    EXPECT_EQ(stack.Count(), MatrixStack::kCapacity);
    // The push past kCapacity is dropped, so the top keeps x = kCapacity - 1 rather than -1.
    stack.Push(Translation(-1, 0, 0));
    EXPECT_EQ(stack.Count(), MatrixStack::kCapacity);
    EXPECT_FLOAT_EQ(stack.Top()->m[3][0], static_cast<float>(MatrixStack::kCapacity - 1));
    EXPECT_FLOAT_EQ(first->m[3][0], 0);   // earlier pointers stay valid
    stack.Clear();
    EXPECT_EQ(stack.Top(), nullptr);
}

TEST(DrawItems, DefaultMaterial) {
    EXPECT_FLOAT_EQ(DefaultMaterial.Diffuse.r, 0.5f);
    EXPECT_FLOAT_EQ(DefaultMaterial.Diffuse.a, 1.0f);
    EXPECT_FLOAT_EQ(DefaultMaterial.Ambient.g, 1.0f);
    EXPECT_FLOAT_EQ(DefaultMaterial.Ambient.a, 0.0f);
    EXPECT_FLOAT_EQ(DefaultMaterial.Specular.b, 0.1f);
    EXPECT_FLOAT_EQ(DefaultMaterial.Emissive.r, 0.05f);
    EXPECT_FLOAT_EQ(DefaultMaterial.Power, 0.0f);
}
