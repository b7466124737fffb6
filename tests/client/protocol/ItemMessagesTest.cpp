// The item, trade, merchant, container and auction messages offline: each message dispatched as the receive
// loop does, payloads written by the peer's own encoder, the UI controller and in-world calls recorded.
#include "OfflineGame.h"
#include "TextFixture.h"

#include "tools/datagen/LocalizedTableWriter.h"
#include "tools/peer/PeerItems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// 0x00010005 is 65541 in decimal, the number the slot-icon and item-description calls below carry
// for this item.
constexpr uint32_t kIconItem = 0x00010005;    // in the item table with icon 33

using Calls = std::vector<std::string>;

// An offline game with a one-entry item table and a few texts; the tests feed it one message at a
// time and compare the in-world calls that message records.
struct Items : OfflineGame {
    Items() {
        datagen::ItemTableFile file;
        file.languages = {0};
        // The entry's fourth field is the icon 33 that the held-icon and trade-slot calls show,
        // and "Axe" is the name the evaluated lines begin with.
        file.entries = {{kIconItem, 0, 0, 33, 0, {{u"Axe", u"Sharp"}}, {}}};
        folder.Write("map.bin", datagen::ItemTableFileBytes(file));
        LoadTexts(*game, folder, {{77, u"Chest"}, {78, u"A very long chest name here"}, {1130, u"Unknown"},
                                  {50, u"(Worth %s) VAL"}, {51, u"(Weight %s) VAL"}, {52, u"Set part"}});
        // The item table is read from the file written above under language 0, the only language
        // the file lists; lookups that miss this table take the no-entry branches tested below.
        game->m_tables.LoadMap("map.bin", 0);
        // Drains the calls recorded while the fixture loaded, so each Send returns only what its
        // own message caused.
        ports.Take();
    }
    // Encodes the named form with the peer's encoder, stores it as the received message and runs
    // the game's dispatcher once, expecting 1; a nonzero id sends the same payload layout under
    // another message id, as the merchant cases do. Returns and clears the recorded calls.
    Calls Send(const char* form, const peer::MessageValues& v, uint16_t id = 0) {
        // The form is looked up for its default id, which is used only when no id is given.
        const peer::MessageForm* f = peer::FindItemMessageForm(form);
        const peer::Bytes payload = peer::EncodeItemMessage(form, v);
        game->SetReceived(id ? id : f->id, payload.data(), static_cast<uint16_t>(payload.size()));
        EXPECT_EQ(game->ProcessGameMessage(), 1);
        return ports.Take();
    }
    WorkFolder folder;
};

peer::MessageValues Values(std::map<std::string, uint32_t> values)
{
    peer::MessageValues v;
    v.values = std::move(values);
    return v;
}

} // namespace

// FLAGS is always sent as 1, so each expected type is 1 plus the item's kind bit: 17 = 1 + 16 for
// the 0x000B, 0x006F and 0x0072 items, 9 = 1 + 8 for the 0x0001 and 0x000F items, and item 0 gets
// no bit, leaving 1.
TEST(ItemMessages, SetItemAddsTheItemKindFlag)
{
    struct Case { uint32_t item; uint8_t flags; };
    const Case cases[] = {
        {0x000B0001, 17}, {0x00010001, 9}, {0x006F0000, 17}, {0x00720000, 17}, {0x000F0000, 9}, {0, 1},
    };
    Items g;
    // Every case writes location 40, so this one slot is overwritten and checked each time.
    const MVL_HotbarSlot& slot = g.game->m_data.m_own.hotbar[12];     // location 40
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        g.Send("SET_ITEM", Values({{"ITEM", c.item}, {"COUNT", 3}, {"LOC", 40}, {"FLAGS", 1}}));
        EXPECT_EQ(slot.id, c.item);
        EXPECT_EQ(slot.filled, 3);
        EXPECT_EQ(slot.type, c.flags);
    }
    // Two places swapped: the first item, then the second; a worn item keeps count 1 and its details flag.
    g.game->m_data.m_own.data.inventory[0][4] = {0x00010001, 7, 1};
    g.Send("SET_ITEM2", Values({{"ITEM1", 0x000B0001}, {"ITEM2", 0}, {"COUNT1", 5}, {"COUNT2", 2},
                                {"LOC1", 5}, {"LOC2", 90}, {"FLAGS1", 0}, {"FLAGS2", 4}}));
    const MVL_ItemEntry& bracer = g.game->m_data.m_own.data.equipment[4];
    const MVL_ItemEntry& bag = g.game->m_data.m_own.data.inventory[0][4];
    EXPECT_EQ((std::vector<uint32_t>{bracer.item, bracer.count, bracer.identified}), (std::vector<uint32_t>{0x000B0001, 1, 1}));
    EXPECT_EQ((std::vector<uint32_t>{bag.item, bag.count, bag.identified}), (std::vector<uint32_t>{0, 2, 4}));
}

// IDENTIFIED arrives as 9 but is stored as 1; the held icon is set only when the item is found in
// the item table, otherwise the cursor mode is reset.
TEST(ItemMessages, MouseSlotShowsTheHeldIconOrResetsTheCursor)
{
    struct Case { uint32_t item; Calls calls; int32_t held; };
    const Case cases[] = {
        {kIconItem, {"SetHeldIcon 33"}, 1},
        {0x00010006, {"ResetCursorMode"}, 0},          // not in the item table
        {0, {"ResetCursorMode"}, 0},
    };
    Items g;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        EXPECT_EQ(g.Send("MOUSE_SLOT", Values({{"ITEM", c.item}, {"COUNT", 4}, {"IDENTIFIED", 9}})), c.calls);
        EXPECT_EQ(g.game->m_mouseSlot.item, c.item);
        EXPECT_EQ(g.game->m_mouseSlot.count, 4);
        EXPECT_EQ(g.game->m_mouseSlot.identified, 1);
        EXPECT_EQ(g.game->m_items.heldIcon != 0, c.held != 0);
    }
}

// The trade window's refresh replaces the pockets' own window only while the trade window is open
// and the state is 0x2000; the inventory screen is opened only when neither 0x2002 nor an already
// shown pocket window applies.
TEST(ItemMessages, SidePocketsRefreshTheTradeWindowOrOpenTheirOwn)
{
    struct Case { const char* what; bool tradeOpen; bool pocketsOpen; uint32_t state; Calls calls; };
    const Case cases[] = {
        {"trade window open", true, false, 0x2000, {"RefreshTradeWindow"}},
        {"trade window closed", false, false, 0x2000,
         {"OpenInventoryScreen 1", "ShowSidePocketWindow 1,1,567", "RefreshSidePockets"}},
        {"pockets already shown", false, true, 0x2000, {"ShowSidePocketWindow 1,1,567", "RefreshSidePockets"}},
        {"inventory shown", false, false, 0x2002, {"ShowSidePocketWindow 1,1,567", "RefreshSidePockets"}},
        {"trade window open off the game screens", true, false, 0x1000,
         {"OpenInventoryScreen 1", "ShowSidePocketWindow 1,1,567", "RefreshSidePockets"}},
    };
    Items g;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g.ports.tradeWindowOpen = c.tradeOpen;
        g.ports.sidePocketWindowOpen = c.pocketsOpen;
        g.ports.uiState = c.state;
        EXPECT_EQ(g.Send("SIDEPOCKET_DATA", Values({{"ITEM[5]", 900}, {"COUNT[5]", 2}, {"IDENT[5]", 1}})), c.calls);
        EXPECT_EQ(g.game->m_items.sidePockets[5].item, 900u);
        EXPECT_EQ(g.game->m_items.sidePockets[5].count, 2);
        // Only place 5 is in the message, so place 0 stays empty.
        EXPECT_EQ(g.game->m_items.sidePockets[0].item, 0u);
    }
}

// The message id picks the kind and the page: 0x7011 gives 0, 0x7012 skills 1, 0x7013 powers 2,
// 0x7014 stances 3, 0x704E hero items 4. The count stops at the first zero item, so "third id 0"
// with 50 ids gives 2.
TEST(ItemMessages, MerchantListsOpenTheirPageAndWindow)
{
    struct Case { const char* what; uint16_t id; uint32_t ids; uint32_t zeroAt; Calls calls; uint32_t kind;
                  uint32_t count; };
    const Case cases[] = {
        {"skills", 0x7012, 50, 50, {"ToggleSkillScreen", "ShowMerchantWindow 1,1", "RefreshMerchantWindow"}, 1, 50},
        {"third id 0", 0x7011, 50, 2,
         {"OpenInventoryScreen 1", "ShowMerchantWindow 1,1", "RefreshMerchantWindow"}, 0, 2},
        {"powers", 0x7013, 3, 50, {"TogglePowerScreen", "ShowMerchantWindow 1,1", "RefreshMerchantWindow"}, 2, 3},
        {"stances", 0x7014, 1, 50, {"ToggleStanceScreen", "ShowMerchantWindow 1,1", "RefreshMerchantWindow"}, 3, 1},
        {"hero items", 0x704E, 4, 50, {"OpenInventoryScreen 1", "ShowShopWindow 1,1", "RefreshMerchantWindow"}, 4, 4},
    };
    Items g;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        peer::MessageValues v = Values({{"CHAR", 0x40000005}});
        for (uint32_t i = 0; i < c.ids; ++i) {
            // Item i is 1000 + i and its price 10 * i unless i is zeroAt; with zeroAt 50 no sent
            // item is zero, so the count is all ids sent.
            v.values["ITEM[" + std::to_string(i) + "]"] = i == c.zeroAt ? 0 : 1000 + i;
            v.values["PRICE[" + std::to_string(i) + "]"] = 10 * i;
        }
        EXPECT_EQ(g.Send("MERCHANT_INVENTORY", v, c.id), c.calls);
        ASSERT_TRUE(g.game->m_merchantList.has_value());
        const MVL_ShopList& list = *g.game->m_merchantList;
        EXPECT_EQ(list.merchantId, 0x40000005u);
        EXPECT_EQ(list.kind, c.kind);
        EXPECT_EQ(list.count, c.count);
        // For the skills case the last entry is 1049 at price 490, and entry 50, never sent, is
        // zero; for "third id 0" entry 2 is the zero item itself.
        EXPECT_EQ(list.entries[c.count - 1], 1000 + c.count - 1);
        EXPECT_EQ(list.prices[c.count - 1], 10 * (c.count - 1));
        EXPECT_EQ(list.entries[c.count], 0u);
        EXPECT_EQ(list.selected, -1);
    }
    // The skill page already shown is not toggled closed.
    g.ports.uiState = 0x2003;
    EXPECT_EQ(g.Send("MERCHANT_INVENTORY", Values({{"ITEM[0]", 5}}), 0x7012),
              (Calls{"ShowMerchantWindow 1,1", "RefreshMerchantWindow"}));

    // A vendor list: the special merchant, at most six goods.
    g.ports.uiState = 0x2000;
    EXPECT_EQ(g.Send("VENDOR_LIST", Values({{"ITEM[0]", 7}, {"ITEM[1]", 8}, {"PRICE[1]", 99}})),
              (Calls{"OpenInventoryScreen 1", "ShowShopWindow 0,1", "ShowMerchantWindow 1,1", "RefreshMerchantWindow"}));
    EXPECT_EQ(g.game->m_merchantList->merchantId, 0xFEEDFACEu);
    EXPECT_EQ(g.game->m_merchantList->count, 2u);
    EXPECT_EQ(g.game->m_merchantList->prices[1], 99u);
}

// TAB 3 is kept as the list's third value and KIND 2 as its kind; the show call carries the 3.
TEST(ItemMessages, ClanUpgradeListsKeepTheirTabAndKind)
{
    Items g;
    EXPECT_EQ(g.Send("CLANUPGR_INV", Values({{"CHAR", 9}, {"ITEM[0]", 70}, {"PRICE[0]", 5}, {"TAB", 3}, {"KIND", 2}})),
              (Calls{"ShowClanUpgradeWindow 1,3,1", "RefreshClanUpgradeWindow"}));
    ASSERT_TRUE(g.game->m_clanUpgradeList.has_value());
    EXPECT_EQ(g.game->m_clanUpgradeList->kind, 2u);
    EXPECT_EQ(g.game->m_clanUpgradeList->third, 3u);
    EXPECT_EQ(g.game->m_clanUpgradeList->count, 1u);
    // The upgrade bought names the kind and the tab.
    g.game->m_clanUpgradeList->selected = 0;
    g.game->BuyClanUpgrade();
    EXPECT_EQ(g.ports.Take(), Calls{"ShowClanUpgradeWindow 0,0,1"});
}

// Slots 1 to 4 map to objects 157 to 160, slot 5 to 162 and slot 6 to 161, then slots 7 to 12 to
// 142 to 147; each filled slot is reset with the item's icon 33, given its count and highlighted
// for 5000.
TEST(ItemMessages, TradeSlotsFillTheirObjects)
{
    struct Case { uint32_t slot; uint32_t object; };
    const Case cases[] = {{1, 157}, {2, 158}, {3, 159}, {4, 160}, {5, 162}, {6, 161},
                          {7, 142}, {8, 143}, {9, 144}, {10, 145}, {11, 146}, {12, 147}};
    Items g;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        const std::string o = std::to_string(c.object);
        EXPECT_EQ(g.Send("TRADE_SLOT", Values({{"ITEM", kIconItem}, {"SLOT", c.slot}, {"COUNT", 4}})),
                  (Calls{"OpenTradeWindow 1,0", "ResetSlot " + o + ",33", "SetSlotCount " + o + ",4",
                         "SetSlotIcon 65541,0,0," + o + ",1,0,0", "HighlightObject " + o + ",1,5000,0"}));
    }
    // Slots 0 and 13 lie outside 1 to 12, so only the closed trade window is opened.
    for (uint32_t slot : {0u, 13u})
        EXPECT_EQ(g.Send("TRADE_SLOT", Values({{"ITEM", kIconItem}, {"SLOT", slot}})), Calls{"OpenTradeWindow 1,0"});
    // An item without an item-table entry leaves the slot as it was; an open window is not opened again.
    g.ports.tradeWindowOpen = true;
    // Without a table entry and with the window already open, nothing at all is recorded.
    EXPECT_EQ(g.Send("TRADE_SLOT", Values({{"ITEM", 0x00010006}, {"SLOT", 1}})), Calls{});
}

TEST(ItemMessages, TradeGoldAndFlagsGoToTheirSide)
{
    Items g;
    g.ports.tradeWindowOpen = true;
    // Side 0 writes object 154 and side 1 object 150; any other side records nothing.
    EXPECT_EQ(g.Send("TRADE_GOLD", Values({{"AMOUNT", 1234}, {"SIDE", 0}})),
              (Calls{"SetObjectText 154,1", "HighlightObject 154,1,5000,0"}));
    // 4000000000 is above the signed 32-bit range, and its text keeps the full unsigned value.
    EXPECT_EQ(g.Send("TRADE_GOLD", Values({{"AMOUNT", 4000000000u}, {"SIDE", 1}})),
              (Calls{"SetObjectText 150,1", "HighlightObject 150,1,5000,0"}));
    EXPECT_EQ(g.ports.objectTexts, (std::vector<std::string>{"154:1234", "150:4000000000"}));
    EXPECT_EQ(g.Send("TRADE_GOLD", Values({{"AMOUNT", 5}, {"SIDE", 2}})), Calls{});
    // Side 0's flag is checkbox 155 and side 1's is 151; any nonzero flag, here 7, checks the box.
    EXPECT_EQ(g.Send("TRADE_FLAG", Values({{"FLAG", 7}, {"SIDE", 0}})),
              (Calls{"SetCheckBox 155,1", "HighlightObject 155,1,5000,0"}));
    EXPECT_EQ(g.Send("TRADE_FLAG", Values({{"FLAG", 0}, {"SIDE", 1}})),
              (Calls{"SetCheckBox 151,0", "HighlightObject 151,1,5000,0"}));
    EXPECT_EQ(g.Send("TRADE_FLAG", Values({{"FLAG", 1}, {"SIDE", 9}})), Calls{});
    g.ports.tradeWindowOpen = false;
    // The closed window is opened even for side 9, before the side is rejected.
    EXPECT_EQ(g.Send("TRADE_FLAG", Values({{"FLAG", 1}, {"SIDE", 9}})), Calls{"OpenTradeWindow 1,0"});
}

TEST(ItemMessages, ContainersTakeTheirRecordAndWindow)
{
    // Label 0 leaves the name empty; a longer label text is cut to 20 characters, so "A very long
    // chest name here" becomes "A very long chest na". Stash gives type 3, relic 5, loot 0.
    struct Case { const char* what; const char* form; uint32_t label; uint8_t tab; bool popups; Calls calls;
                  std::u16string name; uint32_t type; };
    const Case cases[] = {
        {"loot without a label", "LOOT_DATA", 0, 0, false, {"ShowLootWindow 1,1", "RefreshContainerWindow"}, u"", 0},
        {"loot with pop-ups", "LOOT_DATA", 77, 0, true,
         {"OpenInventoryScreen 1", "ShowLootWindow 1,1", "RefreshContainerWindow"}, u"Chest", 0},
        {"stash tab 2", "STASH_DATA", 78, 2, false,
         {"OpenInventoryScreen 1", "ShowStashWindow 1,1,1", "RefreshContainerWindow"}, u"A very long chest na", 3},
        {"relic vault", "RELIC_DATA", 77, 0, false,
         {"ShowStashWindow 1,-1,1", "SetObjectEnabled 132,0", "SetObjectEnabled 131,0", "SetObjectEnabled 129,0",
          "RefreshContainerWindow"},
         u"Chest", 5},
    };
    Items g;
    g.game->m_data.m_own.record.x = 12.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loot opens the inventory screen only with loot pop-ups on; the stash opens it
        // regardless.
        g.game->m_commandSettings.lootPopups = c.popups;
        EXPECT_EQ(g.Send(c.form, Values({{"LABEL", c.label}, {"ITEM[15]", 44}, {"COUNT[15]", 3}, {"IDENT[15]", 2},
                                         {"BYTE", 6}, {"TAB", c.tab}, {"GOLD", 500}})),
                  c.calls);
        const MVL_ContainerRecord& container = g.game->m_items.container;
        EXPECT_EQ(std::u16string(container.name, container.nameLength), c.name);
        EXPECT_EQ(container.type, c.type);
        EXPECT_EQ(container.places[15].item, 44u);
        EXPECT_EQ(container.places[15].count, 3);
        // IDENT 2 arrives and 1 is stored.
        EXPECT_EQ(container.places[15].identified, 1);
        EXPECT_EQ(container.containerByte, 6);
        EXPECT_EQ(container.gold, 500u);
        // The opening position is taken from the own character's position, set to x 12 above.
        EXPECT_EQ(container.openedAt.x, 12.0f);
    }
    EXPECT_EQ(g.game->m_data.m_own.data.stashedGold, 500u);
    // The relic vault, the last case, leaves the shown tab at the -1 its show call passed.
    EXPECT_EQ(g.game->m_items.container.shownTab, -1);
}

// Type 0 shows icon 75 with value ON - 1 (ON 2 gives 1); type 1 with ON 1 shows icon 76, and any
// other ON removes the icon added beforehand, leaving id 0; type 2 changes nothing and refreshes
// nothing.
TEST(ItemMessages, BreakIconsByTypeAndValue)
{
    struct Case { uint8_t type; uint8_t on; uint32_t icon; uint32_t value; bool refreshed; };
    const Case cases[] = {
        {0, 1, 75, 0, true}, {0, 2, 75, 1, true}, {1, 1, 76, 0, true}, {1, 0, 0, 0, true}, {1, 3, 0, 0, true},
        {2, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "," + std::to_string(c.on));
        // A fresh fixture per case keeps icons from earlier cases out of the first place.
        Items g;
        if (c.type == 1 && c.on != 1)
            g.game->m_data.AddEffectIcons(0xFCCCFCCC, 0, 0);
        EXPECT_EQ(g.Send("BREAK_ITEM_ICON", Values({{"TYPE", c.type}, {"ON", c.on}})),
                  c.refreshed ? Calls{"RefreshEffectIcons"} : Calls{});
        // Only the first two icons are read; the first is the one each case checks.
        uint32_t ids[2] = {}, values[2] = {}, counts[2] = {};
        g.game->m_data.GetEffectIcons(ids, 2, values, counts);
        EXPECT_EQ(ids[0], c.icon);
        EXPECT_EQ(values[0], c.value);
    }
}

TEST(ItemMessages, AuctionListHoldsTwoRowsAMessage)
{
    Items g;
    MVL_AuctionList& list = g.game->m_data.m_auction;
    // The preset set 4 survives a message with SET 0.
    list.set = 4;
    auto row = [](uint32_t n, uint32_t item, uint32_t key) {
        const std::string k = "[" + std::to_string(n) + "]";
        return std::vector<std::pair<std::string, uint32_t>>{{"ITEM" + k, item}, {"KEY" + k, key},
                                                            {"PRICE" + k, 10 * key}};
    };
    peer::MessageValues v = Values({{"SET", 0}, {"COUNT", 200}, {"RESET", 1}, {"PART[0]", 5}, {"PART[1]", 6},
                                    {"PART[3]", 8}, {"VALUE_B[1]", 9}, {"VALUE[1]", 11}});
    for (auto [name, value] : row(0, 100, 1)) v.values[name] = value;
    for (auto [name, value] : row(1, 101, 2)) v.values[name] = value;
    v.texts["TEXT[1]"] = std::u16string(25, u'x');
    g.ports.auctionWindowOpen = true;
    EXPECT_EQ(g.Send("AUCTION_LIST", v), Calls{"RefreshAuctionWindow"});
    EXPECT_EQ(list.set, 4u);
    EXPECT_EQ(list.rows[0].itemId, 100u);
    // Parts 0 and 1 are counted and the count stops at the missing part 2, so part 3's 8 is not
    // stored.
    EXPECT_EQ(list.rows[0].setPartCount, 2u);
    EXPECT_EQ(list.rows[0].setParts[3], 0u);
    // A 25-character text is cut to 20.
    EXPECT_EQ(list.rows[1].textLength, 20u);
    EXPECT_EQ(list.rows[1].values[1], 9);
    EXPECT_EQ(list.rows[1].value, 11u);
    // One message fills two rows; row 2 stays empty.
    EXPECT_EQ(list.rows[2].itemId, 0u);
}

TEST(ItemMessages, EvaluatedItemLines)
{
    Items g;
    // With colours on, each recorded line ends in "|" and its colour.
    g.ports.coloursInLines = true;
    g.Send("ITEM_EVALUATED", Values({{"ITEM", kIconItem}, {"IDEN", 0}, {"TEXT_A", 50}, {"VALUE_A", 3},
                                     {"TEXT_B", 51}, {"VALUE_B", 7}, {"SET_ITEM", 40}, {"TEXT_C", 52}}));
    // The name comes first, then the unknown text 1130 for an unidentified item; the B line
    // (Weight 7) is shown before the A line (Worth 3), and SET_ITEM 40 brings the C text "Set
    // part".
    EXPECT_EQ(g.ports.infoLines,
              (std::vector<std::string>{"Axe|FF00FF00", "Unknown|FFFFFFFF", "  |FFFFFFFF", "Weight 7|FF00FF00",
                                        "Worth 3|FF00FF00", "  |FFFFFFFF", "  |FFFFFFFF", "Set part|FF00FF00",
                                        "  |FFFFFFFF"}));
    g.ports.infoLines.clear();
    // An identified item shows its description with COMP 2 and values 8 and 9; with the set item
    // unknown only a blank line is added before the info window opens.
    g.ports.setItemKnown = false;
    const Calls calls = g.Send("ITEM_EVALUATED", Values({{"ITEM", kIconItem}, {"IDEN", 1}, {"COMP", 2},
                                                         {"VALUE[0]", 8}, {"VALUE[4]", 9}, {"SET_ITEM", 40}}));
    EXPECT_EQ(calls.front(), "ShowItemDescription 670,65541,0,1,2,8,9,0");
    EXPECT_EQ(g.ports.infoLines, (std::vector<std::string>{"  |FFFFFFFF"}));
    EXPECT_EQ(calls.back(), "ShowInfoWindow 1,1,0");
    // Item 0 records no call.
    EXPECT_TRUE(g.Send("ITEM_EVALUATED", Values({{"ITEM", 0}, {"IDEN", 1}})).empty());
}
