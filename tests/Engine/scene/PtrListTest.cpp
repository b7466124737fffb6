/*
 * Checks CZPH_PtrList's growth rules. Push returns 1 when the item fits the current capacity, and
 * returns 0 when the list first had to grow by ten slots. Clear, Reserve and Free are checked for
 * the count and capacity each leaves.
 */
#include "Engine/scene/PtrList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Item { int id; };

// Pushes the same pointer n times and collects each Push result.
std::vector<int32_t> PushAll(CZPH_PtrList<Item>& list, Item* item, int n) {
    std::vector<int32_t> results;
    for (int i = 0; i < n; ++i)
        results.push_back(list.Push(item));
    return results;
}

} // namespace

TEST(PtrList, PushReportsTheExceededBudgetAndGrowsByTen) {
    struct Case { const char* what; uint32_t reserve; uint32_t fill; uint32_t capacityAfter; };
    const Case cases[] = {
        {"empty list", 0, 0, 10},
        {"reserved 5000, full", 5000, 5000, 5010},
        {"reserved 3, one free slot left", 3, 2, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_PtrList<Item> list;
        list.Reserve(c.reserve);
        Item item{7};
        PushAll(list, &item, static_cast<int>(c.fill));
        // An item fits only if fewer items than were reserved are already stored: with 3 reserved
        // and 2 filled, Push returns 1 and capacity stays 3.
        const int32_t fitted = c.fill < c.reserve ? 1 : 0;
        EXPECT_EQ(list.Push(&item), fitted);
        // Growth adds exactly ten slots: 0 becomes 10, and 5000 becomes 5010.
        EXPECT_EQ(list.Capacity(), c.capacityAfter);
        EXPECT_EQ(list.Count(), c.fill + 1);
        EXPECT_EQ(*list.SlotAt(c.fill), &item);
    }
}

TEST(PtrList, SlotsAfterGrowthFitUntilTheNextTen) {
    CZPH_PtrList<Item> list;
    list.Reserve(5000);
    std::vector<Item> items(5011);
    for (int i = 0; i < 5000; ++i)
        ASSERT_EQ(list.Push(&items[i]), 1);
    // The 5001st push grows the list to 5010 and reports 0; the next nine fit; the 5011th grows it
    // again to 5020.
    EXPECT_EQ(list.Push(&items[5000]), 0);
    for (int i = 5001; i < 5010; ++i)
        EXPECT_EQ(list.Push(&items[i]), 1) << i;
    EXPECT_EQ(list.Push(&items[5010]), 0);
    EXPECT_EQ(list.Capacity(), 5020u);
    for (uint32_t i = 0; i < list.Count(); ++i)
        ASSERT_EQ(*list.SlotAt(i), &items[i]) << "growth must keep the contents";
}

TEST(PtrList, ClearKeepsTheArrayReserveAndFreeDropIt) {
    CZPH_PtrList<Item> list;
    Item a{1}, b{2};
    list.Reserve(4);
    list.Push(&a);
    list.Push(&a);
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Push(&b), 1);
    EXPECT_EQ(*list.SlotAt(0), &b);
    EXPECT_EQ(list.Capacity(), 4u);

    // Reserve on an emptied list sets capacity to 8 and leaves the count at 0.
    list.Reserve(8);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Capacity(), 8u);

    list.Free();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Capacity(), 0u);
    // A second Free on an empty list is allowed, and the next Push grows from 0 to 10 and reports
    // 0.
    list.Free();
    EXPECT_EQ(list.Push(&a), 0);
    EXPECT_EQ(list.Capacity(), 10u);
}
