// The merchant and clan upgrade lists' scroll and selection rules, on lists whose counts come from the
// server.
#include "client/app/MVL_Game.h"
#include "RecordingPorts.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// List fills every one of the kEntries places with 0x100 plus its index, so an entry's value names
// its place (place 99 holds 0x163). The count is set separately and may exceed the places, as the
// 150 cases do.
MVL_ShopList List(uint32_t count)
{
    MVL_ShopList list;
    for (size_t i = 0; i < MVL_ShopList::kEntries; ++i)
        list.entries[i] = 0x100 + static_cast<uint32_t>(i);
    list.count = count;
    return list;
}

} // namespace

// The list shows seven rows, so a scroll down only moves while firstShown is below count - 7. With
// 9 entries, 0 < 2 lets 0 + 3 = 3 through, but from 3 nothing moves. With 3 entries the bound is
// negative and nothing ever scrolls. Up clamps at 0, so 2 - 3 gives 0. The bound comes from the
// count rather than the places, so 150 entries still scroll from 100 to 103.
TEST(ShopList, ScrollsWhileRowsRemainBelowTheSevenShown)
{
    const struct {
        const char* what;
        uint32_t count;
        int32_t first;
        int32_t up, rows;
        int32_t expected;
    } cases[] = {
        {"9 entries down by 3", 9, 0, 0, 3, 3},
        {"then no further: 3 is not below 9 - 7", 9, 3, 0, 3, 3},
        {"3 entries never scroll", 3, 0, 0, 1, 0},
        {"up not below 0", 9, 2, 1, 3, 0},
        {"up from the top stays", 9, 0, 1, 3, 0},
        {"150 entries scroll on", 150, 100, 0, 3, 103},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MVL_ShopList list = List(c.count);
        list.firstShown = c.first;
        list.Scroll(c.up, c.rows);
        EXPECT_EQ(list.firstShown, c.expected);
    }
}

// Rows count from 1 past firstShown, so row 2 at first 0 is index 1, and row 3 at first 97 is
// index 99. Picking the selected row again without flags clears the selection. Flag 2 keeps or
// sets the selection and makes Select return true. An index at or past the count, or past the
// places (100 at first 97 with count 150), clears the selection.
TEST(ShopList, SelectsEntriesInsideTheCountAndThePlaces)
{
    const struct {
        const char* what;
        uint32_t count;
        int32_t first, selected;
        int32_t row, flags;
        int32_t expected;
        bool buy;
        uint32_t entry;
    } cases[] = {
        {"row 2 selected", 9, 0, -1, 2, 0, 1, false, 0x101},
        {"the same row again clears", 9, 0, 1, 2, 0, -1, false, 0},
        {"flag 2 selects and buys", 9, 0, 1, 2, 2, 1, true, 0x101},
        {"past the count clears", 3, 0, 1, 4, 0, -1, false, 0},
        {"a count of 150 is read only to 100", 150, 97, -1, 4, 0, -1, false, 0},
        {"the 100th place", 150, 97, -1, 3, 0, 99, false, 0x163},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MVL_ShopList list = List(c.count);
        list.firstShown = c.first;
        list.selected = c.selected;
        EXPECT_EQ(list.Select(c.row, c.flags), c.buy);
        EXPECT_EQ(list.selected, c.expected);
        EXPECT_EQ(list.SelectedEntry(), c.entry);
    }
    MVL_ShopList empty = List(5);
    // Place 1 is what row 2 reaches from first 0. A zero there leaves nothing to select.
    empty.entries[1] = 0;
    empty.Select(2, 0);
    EXPECT_EQ(empty.selected, -1) << "an empty place is not selected";
    empty.selected = 120;
    EXPECT_EQ(empty.SelectedEntry(), 0u) << "a selection past the places reads nothing";
}

TEST(ShopList, GameOperationsRefreshTheirWindows)
{
    CMVL_Game game;
    RecordingPorts ports;
    game.AttachPorts(&ports);
    game.AttachWorldPort(&ports);
    // No list has been assigned yet, so the scroll touches nothing and no window is refreshed.
    game.ScrollMerchantList(0, 3);
    EXPECT_TRUE(ports.calls.empty()) << "no merchant window, no list";
    game.m_merchantList = List(9);
    game.m_clanUpgradeList = List(9);
    game.ScrollMerchantList(0, 3);
    // After the scroll to 3, row 1 is index 3, the same rule as in Select.
    game.SelectMerchantRow(1, 0);
    game.ScrollClanUpgradeList(0, 3);
    game.SelectClanUpgradeRow(1, 0);
    EXPECT_EQ(game.m_merchantList->firstShown, 3);
    EXPECT_EQ(game.m_merchantList->selected, 3);
    EXPECT_EQ(game.m_clanUpgradeList->selected, 3);
    // Each of the four operations refreshes only its own window, once.
    EXPECT_EQ(ports.calls, (std::vector<std::string>{"RefreshMerchantWindow", "RefreshMerchantWindow",
                                                     "RefreshClanUpgradeWindow", "RefreshClanUpgradeWindow"}));
}
