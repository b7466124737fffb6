// The item windows filled from the slot records and the lists: inventory, containers, side pockets, trade,
// merchant, clan upgrade and auction; their own requests read back by the peer's decoder.
#include "ItemRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Windows record many calls in an unchecked order, so the tests check single calls by membership.
bool Has(const Lines& lines, const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

} // namespace

// The refresh acts only in UI state 0x2002; the rig starts in 0x2000.
TEST(ItemWindows, InventoryOnlyOnItsScreen)
{
    SlotRig rig;
    MVL_OwnData& own = rig.game->m_data.m_own.data;
    own.inventory[1][0] = {kPotion, 5, 0};
    own.equipment[1] = {kSword, 1, 1};
    own.carriedGold = 1234;
    own.weight = 50;
    own.maxWeight = 200;
    rig.game->RefreshInventoryWindow();
    EXPECT_EQ(rig.Results(), Lines{}) << "outside 0x2002 nothing changes";

    rig.ports.uiState = 0x2002;
    // Group 1 is shown, so inventory[1][0] fills the first slot object 311.
    rig.ports.inventoryGroup = 1;
    // Draws the bare hand from the empty weapon slot 10.
    rig.Stance(1, kBare, 10, 0);
    rig.game->RefreshInventoryWindow();
    const Lines calls = rig.Results();
    EXPECT_TRUE(Has(calls, "ui: ResetSlot 311,33"));
    EXPECT_TRUE(Has(calls, "ui: SetSlotCount 311,5"));
    EXPECT_TRUE(Has(calls, "ui: ResetSlot 312,0"));
    EXPECT_TRUE(Has(calls, "ui: ResetSlot 307,44")) << "the armour";
    EXPECT_TRUE(Has(calls, "ui: ResetSlot 309,90")) << "the bare hand drawn from the empty weapon slot";
    // The gauge is weight·100/max: 50·100/200 = 25.
    EXPECT_TRUE(Has(calls, "ui: SetGaugeValue 328,0,25"));
    const std::vector<std::string>& tips = rig.ports.slotTooltips;
    // Unidentified items get colour FF0C0C0C, and empty slots get FF111111 with their empty text.
    EXPECT_NE(std::find(tips.begin(), tips.end(), "311:FF0C0C0C:Potion\\nUnidentified\\n"), tips.end());
    EXPECT_NE(std::find(tips.begin(), tips.end(), "312:FF111111:Empty bag"), tips.end());
    EXPECT_NE(std::find(tips.begin(), tips.end(), "295:FF111111:No ring"), tips.end());
    EXPECT_NE(std::find(tips.begin(), tips.end(), "307:FFFF0000:Sword\\nWorth 120-7\\nWeight 9\\nSharp blade\\n"),
              tips.end()) << "worn items always show their details";
    const std::vector<std::string>& texts = rig.ports.objectTexts;
    EXPECT_EQ(texts, (std::vector<std::string>{"332:1234", "330:50 / 200"}));

    // No maximum weight: the gauge is full.
    own.maxWeight = 0;
    rig.game->RefreshInventoryWindow();
    EXPECT_TRUE(Has(rig.Results(), "ui: SetGaugeValue 328,0,100"));
}

// The group chosen by its tab is remembered: the inventory window shows that group's items, then and at
// each later refresh.
TEST(ItemWindows, AChosenInventoryGroupIsShownAndKept)
{
    SlotRig rig;
    rig.game->m_data.m_own.data.inventory[2][0] = {kPotion, 5, 0};
    rig.ports.uiState = 0x2002;
    // Choosing a group also refreshes the window and stores the group in the ports, where the
    // later refresh reads it.
    rig.game->SelectInventoryGroup(2);
    EXPECT_TRUE(Has(rig.Results(), "ui: ResetSlot 311,33"));
    EXPECT_EQ(rig.ports.GetInventoryGroup(), 2);
    rig.game->RefreshInventoryWindow();
    EXPECT_TRUE(Has(rig.Results(), "ui: ResetSlot 311,33")) << "the refresh keeps the chosen group";
}

TEST(ItemWindows, GroupAndTabChoicesAskTheServer)
{
    SlotRig rig;
    // The request sends the group plus one, then opens screen 2.
    rig.game->SelectInventoryGroup(2);
    EXPECT_EQ(rig.Results(), (Lines{"INVENTORY_OPEN FLAG=1 GETALL=0 GROUP=3", "ui: OpenInventoryScreen 2"}));
    // A second choice, of group 3, records nothing.
    rig.game->SelectInventoryGroup(3);
    EXPECT_EQ(rig.Results(), Lines{});
    // The stash tab request needs an open stash, and then stores the tab as shownTab.
    rig.game->SelectStashGroup(1);
    EXPECT_EQ(rig.Results(), Lines{}) << "no stash open";
    rig.game->m_items.container.type = MVL_ContainerRecord::kStash;
    rig.game->SelectStashGroup(1);
    EXPECT_EQ(rig.Results(), (Lines{"REQ_STASH GROUP=1", "ui: ShowStashWindow 1,1,1"}));
    EXPECT_EQ(rig.game->m_items.container.shownTab, 1);
}

// Only types 0, 3, 4 and 5 have a take-all request, and only loot (type 0) sends a close request
// before the windows close.
TEST(ItemWindows, TakeAllAndCloseByContainerType)
{
    struct Case { uint32_t type; Lines takeAll; Lines close; };
    const Case cases[] = {
        {0, {"REQ_TAKE_ALL_LOOT"}, {"REQ_CLOSE_LOOT", "ui: CloseContainerWindows 1"}},
        {1, {}, {"ui: CloseContainerWindows 1"}},
        {2, {}, {"ui: CloseContainerWindows 1"}},
        {3, {"REQ_TAKE_ALL_STASH"}, {"ui: CloseContainerWindows 1"}},
        {4, {"REQ_TAKE_ALL_LEADER_STASH"}, {"ui: CloseContainerWindows 1"}},
        {5, {"REQ_TAKE_ALL_CLAN_RELIC"}, {"ui: CloseContainerWindows 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        SlotRig rig;
        rig.game->m_items.container.type = c.type;
        rig.game->TakeAllFromContainer();
        EXPECT_EQ(rig.Results(), c.takeAll);
        rig.game->CloseLootWindow();
        EXPECT_EQ(rig.Results(), c.close);
    }
}

TEST(ItemWindows, ContainersFillTheOpenWindow)
{
    SlotRig rig;
    MVL_ContainerRecord& container = rig.game->m_items.container;
    container.type = MVL_ContainerRecord::kStash;
    container.places[6] = {kPotion, 3, 0};
    container.places[7] = {kSword, 1, 1};
    container.gold = 77;
    container.name[0] = u'B';
    container.nameLength = 1;
    // Nothing is filled while neither window is open.
    rig.game->RefreshContainerWindow();
    EXPECT_EQ(rig.Results(), Lines{}) << "no window open";
    rig.ports.containerWindowOpen = true;
    rig.game->RefreshContainerWindow();
    const Lines calls = rig.Results();
    // Stash places fill objects downward: place 6 goes to 120 and 7 to 119. The gold goes to 130
    // and the name to 111.
    EXPECT_TRUE(Has(calls, "ui: ResetSlot 120,33")) << "record 6 in object 120";
    EXPECT_TRUE(Has(calls, "ui: ResetSlot 119,44")) << "record 7 in object 119";
    EXPECT_EQ(rig.ports.objectTexts, (std::vector<std::string>{"130:77", "111:B"}));
    // Texts are cleared so the next check sees only the loot window's.
    rig.ports.objectTexts.clear();
    // With the loot window open, place 0 fills object 169 and the name goes to 166, without gold.
    rig.ports.lootWindowOpen = true;
    container.places[0] = {kPotion, 2, 0};
    rig.game->RefreshContainerWindow();
    EXPECT_TRUE(Has(rig.Results(), "ui: ResetSlot 169,33"));
    EXPECT_EQ(rig.ports.objectTexts, (std::vector<std::string>{"166:B"}));
    // State 0x1001 is not a game screen, so nothing is filled.
    rig.ports.uiState = 0x1001;
    rig.game->RefreshContainerWindow();
    EXPECT_EQ(rig.Results(), Lines{}) << "only on a game screen";
}

TEST(ItemWindows, TradeWindowShowsBothOffers)
{
    SlotRig rig;
    // With no trade record the window is left alone.
    rig.game->RefreshTradeWindow();
    EXPECT_EQ(rig.Results(), Lines{}) << "no trade";
    MVL_TradeRecord trade;
    trade.partner = kCharacter;
    trade.offer[0] = {kSword, 1, 1};
    trade.partnerGold = 40;
    trade.ownGold = 7;
    trade.partnerAgrees = 1;
    rig.game->m_items.trade = trade;
    rig.game->m_items.sidePockets[4] = {kPotion, 9, 0};
    rig.game->RefreshTradeWindow();
    const Lines calls = rig.Results();
    // Side pocket 4 fills object 162 and the partner's offer[0] fills 142, each with its own
    // tooltip text id.
    EXPECT_TRUE(Has(calls, "ui: ResetSlot 162,33")) << "pocket 5 in object 162";
    EXPECT_TRUE(Has(calls, "ui: SetSlotCount 162,9"));
    EXPECT_TRUE(Has(calls, "ui: SetTooltipTextId 157,1572"));
    EXPECT_TRUE(Has(calls, "ui: ResetSlot 142,44"));
    EXPECT_TRUE(Has(calls, "ui: SetTooltipTextId 143,1570"));
    // Checkbox 155 shows the own agreement (0) and 151 the partner's (1); own gold goes to 154,
    // the partner's to 150.
    EXPECT_TRUE(Has(calls, "ui: SetCheckBox 155,0"));
    EXPECT_TRUE(Has(calls, "ui: SetCheckBox 151,1"));
    EXPECT_EQ(rig.ports.objectTexts, (std::vector<std::string>{"154:7", "150:40"}));
}

TEST(ItemWindows, OpeningTheTradeWindowEndsAnOpenSession)
{
    const std::string end = "END_TRADE OWN=" + std::to_string(SlotRig::kOwnId) + " PARTNER=" + std::to_string(kCharacter);
    SlotRig rig;
    // Without a session, opening shows the window with text 165 and clears the slots, checkboxes
    // and gold texts.
    rig.game->OpenTradeWindow(1, 1);
    const Lines calls = rig.Results();
    EXPECT_EQ(calls.front(), "ui: ShowTradeWindow 1,1,165");
    EXPECT_TRUE(Has(calls, "ui: ResetSlot 161,0"));
    EXPECT_TRUE(Has(calls, "ui: ResetSlot 147,0"));
    EXPECT_TRUE(Has(calls, "ui: SetCheckBox 151,0"));
    EXPECT_EQ(rig.ports.objectTexts, (std::vector<std::string>{"154:0", "150:0"}));

    MVL_TradeRecord trade;
    trade.partner = kCharacter;
    rig.game->m_items.trade = trade;
    // An open session is ended first: END_TRADE names both sides and the record is reset.
    rig.game->OpenTradeWindow(1, 0);
    EXPECT_EQ(rig.Results(), (Lines{end, "ui: ShowTradeWindow 1,1,165"}));
    EXPECT_FALSE(rig.game->m_items.trade.has_value());
    rig.game->m_items.trade = trade;
    rig.game->OpenTradeWindow(0, 0);
    EXPECT_EQ(rig.Results(), (Lines{end, "ui: ShowTradeWindow 0,1,0"}));
    // The session is gone, so a second opening sends no END_TRADE.
    rig.game->OpenTradeWindow(0, 0);
    EXPECT_EQ(rig.Results(), (Lines{"ui: ShowTradeWindow 0,1,0"}));
}

TEST(ItemWindows, MerchantRowsPastTheGoodsShowIcon100)
{
    SlotRig rig;
    rig.game->RefreshMerchantWindow();
    EXPECT_EQ(rig.Results(), Lines{}) << "no merchant";
    MVL_ShopList list;
    for (uint32_t i = 0; i < 10; ++i) {
        list.entries[i] = kPotion;
        list.prices[i] = 100 + i;
    }
    // An id not in the table shows icon 0 and an empty name and price.
    list.entries[8] = 0x00770000;             // not in the item table
    list.count = 10;
    // Rows start at object 342 in steps of 4 and show entries from firstShown: entries 7, 8 and 9.
    // Rows past the count show icon 100.
    list.firstShown = 7;                      // three goods remain
    // The selected entry 9 is in the third row, whose name and price take colour FFFF0000.
    list.selected = 9;
    rig.game->m_merchantList = list;
    // Each recorded text then ends in "|" and its colour.
    rig.ports.coloursInLines = true;
    rig.game->RefreshMerchantWindow();
    const Lines calls = rig.Results();
    EXPECT_TRUE(Has(calls, "ui: ResetSlot 342,33"));
    EXPECT_TRUE(Has(calls, "ui: ResetSlot 346,0")) << "an id not in the table";
    EXPECT_TRUE(Has(calls, "ui: ResetSlot 350,33"));
    for (const char* row : {"ui: ResetSlot 354,100", "ui: ResetSlot 358,100", "ui: ResetSlot 370,100", "ui: ResetSlot 374,100"})
        EXPECT_TRUE(Has(calls, row)) << row;
    const std::vector<std::string>& texts = rig.ports.objectTexts;
    EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 6),
              (std::vector<std::string>{"343:Potion|FFFFFFFF", "344:107|FFFFFFFF", "347:|FFFFFFFF", "348:|FFFFFFFF",
                                        "351:Potion|FFFF0000", "352:109|FFFF0000"}));

    // Hero items use the second set of objects; a count above the list's places reads none past them.
    list.kind = 4;
    list.count = 500;
    list.firstShown = 99;
    rig.game->m_merchantList = list;
    rig.game->RefreshMerchantWindow();
    const Lines hero = rig.Results();
    EXPECT_TRUE(Has(hero, "ui: ResetSlot 1000,0"));
    EXPECT_TRUE(Has(hero, "ui: ResetSlot 1004,100"));

    MVL_ShopList upgrades;
    upgrades.entries[0] = kPotion;
    upgrades.count = 1;
    // The clan list is looked up with type 6, so kPotion finds the "Wall" entry with icon 34.
    rig.game->m_clanUpgradeList = upgrades;
    rig.game->RefreshClanUpgradeWindow();
    const Lines clan = rig.Results();
    EXPECT_TRUE(Has(clan, "ui: ResetSlot 1078,34")) << "looked up with type 6";
    EXPECT_TRUE(Has(clan, "ui: ResetSlot 1082,100"));
}

TEST(ItemWindows, AuctionRowsAndTheirTooltips)
{
    SlotRig rig;
    MVL_AuctionList& auction = rig.game->m_data.m_auction;
    // Set 302 shows text 602 ("Old set") in object 733.
    auction.set = 302;
    auction.rows[0] = {};
    auction.rows[0].itemId = kPotion;
    auction.rows[0].price = 500;
    auction.rows[1].itemId = kSword;
    auction.rows[1].price = 900;
    auction.rows[1].setParts[0] = kPotion;
    auction.rows[1].setParts[1] = kSword;
    auction.rows[1].setPartCount = 2;
    auction.rows[1].text[0] = u'Q';
    auction.rows[1].textLength = 1;
    // Rows are 4 objects apart from 702; the selected row 1 is coloured FFFF0000.
    auction.selectedRow = 1;
    auction.firstShown = 0;
    rig.ports.coloursInLines = true;
    rig.game->RefreshAuctionWindow();
    const Lines calls = rig.Results();
    EXPECT_TRUE(Has(calls, "ui: ResetSlot 702,33"));
    EXPECT_TRUE(Has(calls, "ui: ResetSlot 710,0")) << "an empty entry";
    EXPECT_EQ(std::vector<std::string>(rig.ports.objectTexts.begin(), rig.ports.objectTexts.begin() + 5),
              (std::vector<std::string>{"733:Old set|FFFFFFFF", "703:Potion|FFFFFFFF", "704:500|FFFFFFFF",
                                        "707:Sword|FFFF0000", "708:900|FFFF0000"}));
    const std::vector<std::string>& tips = rig.ports.slotTooltips;
    ASSERT_EQ(tips.size(), 2u);
    // A row with no set parts and no text still gets the empty separator lines. Row 1 adds "Set:",
    // its part names and its text.
    EXPECT_EQ(tips[0], "702:FF0C0C0C:Potion\\n\\n\\n") << "the extra text is one line break";
    EXPECT_EQ(tips[1], "706:FFFF0000:Sword\\nWorth 120-7\\nWeight 9\\n\\nSet:\\nPotion\\nSword\\n\\nQ\\n");

    // From 47 the fourth row (object 714) is entry 50, which shows icon 100.
    auction.firstShown = 47;
    rig.game->RefreshAuctionWindow();
    const Lines paged = rig.Results();
    EXPECT_TRUE(Has(paged, "ui: ResetSlot 714,100")) << "entry 50";
    EXPECT_TRUE(Has(paged, "ui: ResetSlot 725,100"));
}

TEST(ItemWindows, GoldInfoAndMerchantClose)
{
    SlotRig rig;
    rig.game->m_data.m_own.data.carriedGold = 12;
    rig.game->m_data.m_own.data.stashedGold = 34;
    // The tooltip on 331 joins texts 606 and 607 with the carried and stashed gold.
    rig.game->ShowGoldInfo();
    EXPECT_EQ(rig.ports.objectTooltips, std::vector<std::string>{"331:Carried 12\\nStashed 34"});
    MVL_TradeRecord trade;
    trade.partner = kCharacter;
    rig.game->m_items.trade = trade;
    // Closing the merchant acts only in state 0x200C, where it ends the open trade.
    rig.game->CloseMerchant();
    EXPECT_EQ(rig.Results(), Lines{}) << "only on the merchant screen";
    rig.ports.uiState = 0x200C;
    rig.game->CloseMerchant();
    EXPECT_EQ(rig.Results(), Lines{"END_TRADE OWN=" + std::to_string(SlotRig::kOwnId) + " PARTNER=" + std::to_string(kCharacter)});
}
