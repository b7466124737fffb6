/*
 * Fills the item windows from the client's item data: inventory, loot and container, side pockets,
 * trade, merchant and clan-upgrade lists, and the auction page. ShowItemInSlot is the shared step.
 * It looks the item's icon up in m_tables, sets the slot's icon and count, and adds the item
 * tooltip. It returns false for an empty or unknown item, so callers can put a placeholder text or
 * tooltip there instead. The refresh methods only read state held in m_data, m_items and the shop
 * lists, and draw nothing when m_ui is null. Some entry points also talk to the server:
 * SendInventoryOpen, RequestStash, SendEndTrade, RequestCloseLoot and the take-all requests.
 */
#include "client/app/MVL_Game.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

// Compared exactly with GetUIState; OnGameScreen below accepts both, since 0x2002 & 0xF000 and
// 0x200C & 0xF000 are both 0x2000.
constexpr uint32_t kInventoryState = 0x2002, kMerchantState = 0x200C;
constexpr uint32_t kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kDarkGrey = 0xFF111111u;
constexpr uint32_t kTypeItem = 0, kTypeClanUpgrade = 6;
// Rows past the end of a list get this icon, while listed rows without a valid item get icon 0, so
// the two cases look different.
constexpr int32_t kPastTheListIcon = 100;
constexpr uint32_t kMerchantRows = 7, kAuctionPageRows = 6;
// The set-part limit is 2 above the tooltip limit, which still fits the kTooltipLimit + 4 buffer
// that RefreshAuctionWindow builds.
constexpr int32_t kTooltipLimit = 1024, kSetPartLimit = 1026;

bool OnGameScreen(uint32_t state) { return (state & 0xF000) == 0x2000; }

// The inventory screen: the bag slots of the shown group, then the worn slots with their empty texts.
constexpr uint32_t kFirstBagObject = 311, kBagSlotText = 1567;
// loc is a 1-based equipment location, read as equipment[loc - 1]; emptyText is the text shown in
// the slot when nothing is worn there.
struct WornSlot {
    uint32_t loc, object, emptyText;
};
constexpr WornSlot kWornSlots[] = {{2, 307, 304}, {3, 301, 301}, {5, 297, 302}, {6, 299, 303}, {8, 293, 310},
                                   {9, 295, 310}, {4, 303, 320}, {7, 305, 318}, {10, 309, 327}};
constexpr uint32_t kWeaponLoc = 10, kWeaponObject = 309;
constexpr uint32_t kGoldText = 332, kWeightText = 330, kWeightGauge = 328;

constexpr uint32_t kLootObjects[] = {169, 170, 171, 172, 173, 174};
constexpr uint32_t kLootTitle = 166;
constexpr uint32_t kContainerObjects[] = {113, 114, 115, 116, 117, 118, 120, 119,
                                          121, 122, 123, 124, 125, 126, 127, 128};
constexpr uint32_t kContainerTitle = 111, kContainerGold = 130;

constexpr uint32_t kPocketObjects[] = {181, 182, 183, 184, 185, 186};
constexpr uint32_t kOwnOfferObjects[] = {157, 158, 159, 160, 162, 161};
constexpr uint32_t kPartnerOfferObjects[] = {142, 143, 144, 145, 146, 147};
constexpr uint32_t kOwnOfferText = 1572, kPartnerOfferText = 1570;
constexpr uint32_t kOwnGold = 154, kPartnerGold = 150, kOwnAgree = 155, kPartnerAgree = 151;
constexpr uint32_t kTradeTitle = 165;

constexpr uint32_t kGoldInfoObject = 331, kCarriedGoldText = 606, kStashGoldText = 607;

// Row 1 is used when the merchant list's kind equals kHeroItems, and row 0 for every other kind.
// Each entry holds the icon, name and price objects of one row.
constexpr CMVL_Game::ShopRowObjects kMerchantObjects[2][kMerchantRows] = {
    {{342, 343, 344}, {346, 347, 348}, {350, 351, 352}, {354, 355, 356}, {358, 359, 360}, {370, 371, 372},
     {374, 375, 376}},
    {{1000, 1001, 1002}, {1004, 1005, 1006}, {1008, 1009, 1010}, {1012, 1013, 1014}, {1016, 1017, 1018},
     {1020, 1021, 1022}, {1024, 1025, 1026}},
};
constexpr CMVL_Game::ShopRowObjects kClanUpgradeObjects[kMerchantRows] = {
    {1078, 1079, 1080}, {1082, 1083, 1084}, {1086, 1087, 1088}, {1090, 1091, 1092},
    {1094, 1095, 1096}, {1098, 1099, 1100}, {1102, 1103, 1104}};
constexpr uint32_t kHeroItems = 4;

constexpr CMVL_Game::ShopRowObjects kAuctionObjects[kAuctionPageRows] = {
    {702, 703, 704}, {706, 707, 708}, {710, 711, 712}, {714, 715, 716}, {721, 722, 723}, {725, 726, 727}};
constexpr uint32_t kAuctionSetName = 733, kSetTextBase = 300, kSetPartsText = 620;

// The take-all request of each container type.
struct TakeAll {
    uint32_t type;
    uint16_t id;
};
// A container type missing from this table has no take-all. TakeAllFromContainer then sends
// nothing, and CanTakeAllFromContainer returns false.
constexpr TakeAll kTakeAll[] = {{0, 0x701E}, {3, 0x702F}, {4, 0x7030}, {5, 0x7031}};

// The two units backslash and n, not a newline character; every use appends exactly these 2 units
// as the line break in tooltip text.
constexpr char16_t kLineBreak[] = {u'\\', u'n'};

} // namespace

// ---- shared slot filling ----------------------------------------------------------------------------

bool CMVL_Game::ShowItemInSlot(uint32_t object, uint32_t item, uint8_t count, uint8_t flags)
{
    uint32_t icon = 0;
    // An item id of 0, or one the item table does not know, clears the slot to icon 0 and returns
    // false, so the caller can show its placeholder.
    if (item == 0 || !m_tables.GetItemValues(item, kTypeItem, nullptr, &icon, nullptr)) {
        if (m_ui)
            m_ui->ResetSlot(object, 0);
        return false;
    }
    if (m_ui) {
        m_ui->ResetSlot(object, static_cast<int32_t>(icon));
        m_ui->SetSlotCount(object, count);
    }
    // Only bit 0 of flags is passed on to the tooltip; for inventory and places, callers pass
    // their identified value here.
    ShowSlotTooltip(item, kTypeItem, 0, object, flags & 1, nullptr, 0);
    return true;
}

void CMVL_Game::ShowEmptySlotText(uint32_t object, uint32_t textId, uint32_t colour)
{
    char16_t text[CMVL_TextTable::kTextCapacity];
    // A negative length from FormatInto is shown as empty text.
    const int32_t length = FormatInto(textId, text);
    if (m_ui)
        m_ui->SetSlotTooltip(object, text, std::max(length, 0), colour);
}

void CMVL_Game::SetNumberText(uint32_t object, uint32_t colour, const char* format, uint32_t first, uint32_t second)
{
    char narrow[32];
    // snprintf returns the length it would have written. Clamping it to 31 keeps the copy inside
    // both 32-unit buffers, and an error result of -1 becomes an empty text. Example: "%u / %u"
    // with 120 and 500 gives "120 / 500", 9 units.
    const int length = std::snprintf(narrow, sizeof narrow, format, first, second);
    char16_t text[32];
    // Each byte is widened to one char16_t, which is enough for the ASCII that these number
    // formats produce.
    std::copy(narrow, narrow + std::clamp(length, 0, 31), text);
    if (m_ui)
        m_ui->SetObjectText(object, 0, text, std::clamp(length, 0, 31), colour, 1, 0, 0);
}

// ---- inventory --------------------------------------------------------------------------------------

void CMVL_Game::RefreshInventoryWindow()
{
    // Draws only while the inventory screen itself is the UI state; on other screens nothing is
    // touched.
    if (!m_ui || m_ui->GetUIState() != kInventoryState)
        return;
    const MVL_OwnData& own = m_data.m_own.data;
    // The group is clamped so that an out-of-range value from the UI cannot index past
    // own.inventory.
    const int32_t group = std::clamp(m_ui->GetInventoryGroup(), 0, static_cast<int32_t>(kOwnInventoryGroups) - 1);
    for (uint32_t i = 0; i < kOwnInventorySlots; ++i) {
        const MVL_ItemEntry& entry = own.inventory[group][i];
        if (!ShowItemInSlot(kFirstBagObject + i, entry.item, entry.count, entry.identified))
            ShowEmptySlotText(kFirstBagObject + i, kBagSlotText, kDarkGrey);
    }
    for (const WornSlot& worn : kWornSlots) {
        // Worn locations start at 1, so location 2 reads equipment[1].
        const MVL_ItemEntry& entry = own.equipment[worn.loc - 1];
        if (ShowItemInSlot(worn.object, entry.item, entry.count, 1))
            continue;
        uint32_t icon = 0;
        // When the weapon location is empty and weaponSlot equals kWeaponLoc, the slot shows the
        // bare-handed weapon's icon instead of the empty text. It gets no count and no tooltip.
        if (worn.loc == kWeaponLoc && m_data.m_own.data.weaponSlot == kWeaponLoc &&
            m_tables.GetItemValues(kBareHandedWeapon, kTypeItem, nullptr, &icon, nullptr)) {
            m_ui->ResetSlot(kWeaponObject, static_cast<int32_t>(icon));
            continue;
        }
        ShowEmptySlotText(worn.object, worn.emptyText, kDarkGrey);
    }
    SetNumberText(kGoldText, kWhite, "%u", own.carriedGold);
    SetNumberText(kWeightText, kWhite, "%u / %u", own.weight, own.maxWeight);
    // The product is computed in 64 bits, so 100 * weight cannot overflow 32 bits. A maxWeight of
    // 0 shows 100. Example: weight 120 and maxWeight 500 give 12000 / 500 = 24.
    const uint64_t percent = own.maxWeight == 0 ? 100 : uint64_t{100} * own.weight / own.maxWeight;
    m_ui->SetGaugeValue(kWeightGauge, 0, static_cast<int32_t>(percent));
}

void CMVL_Game::RefreshInventoryIfShown() { RefreshInventoryWindow(); }

void CMVL_Game::SelectInventoryGroup(int32_t group)
{
    // An out-of-range group changes nothing and sends no request.
    if (group < 0 || group >= static_cast<int32_t>(kOwnInventoryGroups))
        return;
    if (m_ui) {
        m_ui->SetInventoryGroup(group);
        m_ui->OpenInventoryScreen(group);
    }
    // The window is redrawn from the data already held before SendInventoryOpen asks the server
    // for this group.
    RefreshInventoryWindow();
    SendInventoryOpen(1, group, 0);
}

// ---- containers -------------------------------------------------------------------------------------

void CMVL_Game::SelectStashGroup(int32_t group)
{
    // Only a stash has tabs, and only groups 0 to 2 are accepted.
    if (m_items.container.type != MVL_ContainerRecord::kStash || group < 0 || group > 2)
        return;
    // shownTab is stored before the redraw and the stash request.
    m_items.container.shownTab = group;
    if (m_ui)
        m_ui->ShowStashWindow(1, group, 1);
    RefreshContainerWindow();
    RequestStash(group);
}

void CMVL_Game::RefreshContainerWindow()
{
    // Any game-screen state is accepted, because loot and container windows can be open over
    // different screens.
    if (!m_ui || !OnGameScreen(m_ui->GetUIState()))
        return;
    const MVL_ContainerRecord& container = m_items.container;
    // The stored name length is clamped to kNameFieldChars before it is used to read
    // container.name.
    const int32_t nameLength = static_cast<int32_t>(std::min<uint32_t>(container.nameLength, kNameFieldChars));
    // An open loot window takes precedence: only its six places and its title are drawn, and the
    // container window is skipped.
    if (m_ui->IsLootWindowOpen()) {
        for (uint32_t k = 0; k < std::size(kLootObjects); ++k) {
            const MVL_ItemPlace& place = container.places[k];
            ShowItemInSlot(kLootObjects[k], place.item, place.count, place.identified);
        }
        m_ui->SetObjectText(kLootTitle, 0, container.name, nameLength, kWhite, 1, 0, 0);
        return;
    }
    if (!m_ui->IsContainerWindowOpen())
        return;
    // Places map to kContainerObjects in table order, so places 6 and 7 go to objects 120 and 119.
    for (uint32_t k = 0; k < kContainerPlaces; ++k) {
        const MVL_ItemPlace& place = container.places[k];
        ShowItemInSlot(kContainerObjects[k], place.item, place.count, place.identified);
    }
    SetNumberText(kContainerGold, kWhite, "%u", container.gold);
    m_ui->SetObjectText(kContainerTitle, 0, container.name, nameLength, kWhite, 1, 0, 0);
}

void CMVL_Game::TakeAllFromContainer()
{
    // Sends an empty guaranteed request whose id depends on the container type; a type that is not
    // listed sends nothing.
    for (const TakeAll& t : kTakeAll)
        if (t.type == m_items.container.type)
            SendRequest(t.id, plat::ByteWriter(), DELIVERY_GUARANTEED_LOW);
}

bool CMVL_Game::CanTakeAllFromContainer() const
{
    return std::any_of(std::begin(kTakeAll), std::end(kTakeAll),
                       [this](const TakeAll& t) { return t.type == m_items.container.type; });
}

void CMVL_Game::CloseLootWindow()
{
    // Only loot containers tell the server that they are closing; the UI closes its container
    // windows in every case.
    if (m_items.container.type == MVL_ContainerRecord::kLoot)
        RequestCloseLoot();
    if (m_ui)
        m_ui->CloseContainerWindows(1);
}

void CMVL_Game::ShowGoldInfo()
{
    // Room for two formatted texts plus the 2-unit line break between them.
    char16_t text[2 * CMVL_TextTable::kTextCapacity + 2];
    const MVL_OwnData& own = m_data.m_own.data;
    const uint32_t carried = own.carriedGold, stashed = own.stashedGold;
    // Builds carried gold, break, stashed gold. Example: if the first text takes 20 units, the
    // break sits at units 20 and 21, and the stash text starts at unit 22.
    int32_t length = std::max(FormatInto(kCarriedGoldText, text, 1, &carried), 0);
    std::copy(std::begin(kLineBreak), std::end(kLineBreak), text + length);
    length += 2;
    length += std::max(FormatInto(kStashGoldText, text + length, 1, &stashed), 0);
    if (m_ui)
        m_ui->SetObjectTooltip(kGoldInfoObject, text, length);
}

// ---- side pockets and trades ------------------------------------------------------------------------

void CMVL_Game::RefreshSidePockets()
{
    // Own side pockets take their slots in order; empty pockets are simply cleared by
    // ShowItemInSlot.
    for (uint32_t i = 0; i < kSidePockets; ++i) {
        const MVL_ItemPlace& pocket = m_items.sidePockets[i];
        ShowItemInSlot(kPocketObjects[i], pocket.item, pocket.count, pocket.identified);
    }
}

void CMVL_Game::RefreshTradeWindow()
{
    if (!m_items.trade || !m_ui)
        return;
    const MVL_TradeRecord& trade = *m_items.trade;
    // The own offer column is drawn from the side pockets, not from the trade record; only the
    // partner's offer comes from trade.offer.
    for (uint32_t i = 0; i < kSidePockets; ++i) {
        const MVL_ItemPlace& pocket = m_items.sidePockets[i];
        // An empty offer slot gets a hint tooltip by text id in place of an item.
        if (!ShowItemInSlot(kOwnOfferObjects[i], pocket.item, pocket.count, pocket.identified))
            m_ui->SetTooltipTextId(kOwnOfferObjects[i], kOwnOfferText);
    }
    for (uint32_t i = 0; i < kTradeOffers; ++i) {
        const MVL_ItemPlace& offer = trade.offer[i];
        if (!ShowItemInSlot(kPartnerOfferObjects[i], offer.item, offer.count, offer.identified))
            m_ui->SetTooltipTextId(kPartnerOfferObjects[i], kPartnerOfferText);
    }
    SetNumberText(kOwnGold, kWhite, "%u", trade.ownGold);
    SetNumberText(kPartnerGold, kWhite, "%u", trade.partnerGold);
    m_ui->SetCheckBox(kOwnAgree, trade.ownAgrees != 0);
    m_ui->SetCheckBox(kPartnerAgree, trade.partnerAgrees != 0);
}

void CMVL_Game::OpenTradeWindow(int32_t show, int32_t clear)
{
    // Any running trade is ended first, whether the window is being shown or hidden.
    if (m_items.trade)
        SendEndTrade();
    // While the server's work window is open, the player's steps on the merchant screen keep the dealing.
    m_worldEntry.workWindowOpen = show != 0;
    if (!m_ui)
        return;
    // Hiding only calls ShowTradeWindow with 0 and leaves the slots as they were.
    if (!show) {
        m_ui->ShowTradeWindow(0, 1, 0);
        return;
    }
    m_ui->ShowTradeWindow(1, 1, kTradeTitle);
    // Without clear, the shown window keeps its old slots until RefreshTradeWindow redraws them.
    if (!clear)
        return;
    for (uint32_t object : kOwnOfferObjects)
        m_ui->ResetSlot(object, 0);
    for (uint32_t object : kPartnerOfferObjects)
        m_ui->ResetSlot(object, 0);
    SetNumberText(kOwnGold, kWhite, "%u", 0);
    SetNumberText(kPartnerGold, kWhite, "%u", 0);
    m_ui->SetCheckBox(kOwnAgree, 0);
    m_ui->SetCheckBox(kPartnerAgree, 0);
}

// ---- merchants --------------------------------------------------------------------------------------

void CMVL_Game::FillShopRows(const MVL_ShopList& list, uint32_t tableType, const ShopRowObjects (&rows)[7])
{
    if (!m_ui)
        return;
    // The count is clamped to kEntries, so entries and prices are never read past their arrays.
    const uint32_t count = std::min<uint32_t>(list.count, MVL_ShopList::kEntries);
    for (uint32_t r = 0; r < kMerchantRows; ++r) {
        const ShopRowObjects& row = rows[r];
        // k is the absolute list index, computed in 64 bits so that firstShown + r cannot
        // overflow. A negative firstShown leaves those rows unlisted.
        const int64_t k = int64_t{list.firstShown} + r;
        const bool listed = k >= 0 && k < count;
        const uint32_t id = listed ? list.entries[static_cast<size_t>(k)] : 0;
        uint32_t icon = 0;
        if (!listed || id == 0 || !m_tables.GetItemValues(id, tableType, nullptr, &icon, nullptr)) {
            // Example: with count 3 and firstShown 1, rows 0 and 1 show entries 1 and 2. Rows 2 to
            // 6 are past the list and get kPastTheListIcon with empty name and price.
            m_ui->ResetSlot(row.icon, listed ? 0 : kPastTheListIcon);
            m_ui->SetObjectText(row.name, 0, u"", 0, kWhite, 1, 0, 0);
            m_ui->SetObjectText(row.price, 0, u"", 0, kWhite, 1, 0, 0);
            continue;
        }
        // selected is compared with the absolute index k, not the row number, so the highlight
        // follows the entry as the list scrolls.
        const uint32_t colour = k == list.selected ? kRed : kWhite;
        m_ui->ResetSlot(row.icon, static_cast<int32_t>(icon));
        char16_t name[CMVL_TextTable::kTextCapacity];
        uint32_t length = CMVL_TextTable::kTextCapacity;
        if (!m_tables.GetItemName(id, tableType, name, &length))
            length = 0;
        m_ui->SetObjectText(row.name, 0, name, static_cast<int32_t>(length), colour, 1, 0, 0);
        // prices is indexed in parallel with entries.
        SetNumberText(row.price, colour, "%u", list.prices[static_cast<size_t>(k)]);
        ShowSlotTooltip(id, tableType, 0, row.icon, 1, nullptr, 0);
    }
}

void CMVL_Game::RefreshMerchantWindow()
{
    if (m_merchantList)
        FillShopRows(*m_merchantList, m_merchantList->third, kMerchantObjects[m_merchantList->kind == kHeroItems ? 1 : 0]);
}

void CMVL_Game::RefreshClanUpgradeWindow()
{
    if (m_clanUpgradeList)
        FillShopRows(*m_clanUpgradeList, kTypeClanUpgrade, kClanUpgradeObjects);
}

void CMVL_Game::CloseMerchant()
{
    // The end-trade request is sent only while the merchant screen is the UI state.
    if (m_ui && m_ui->GetUIState() == kMerchantState)
        SendEndTrade();
}

// ---- auctions ---------------------------------------------------------------------------------------

void CMVL_Game::RefreshAuctionWindow()
{
    if (!m_ui)
        return;
    const MVL_AuctionList& auction = m_data.m_auction;
    char16_t text[CMVL_TextTable::kTextCapacity];
    // Set names are texts at set + 300; set 0 shows an empty name.
    const int32_t setLength = auction.set != 0 ? std::max(FormatInto(auction.set + kSetTextBase, text), 0) : 0;
    m_ui->SetObjectText(kAuctionSetName, 0, text, setLength, kWhite, 1, 0, 0);
    for (uint32_t r = 0; r < kAuctionPageRows; ++r) {
        const ShopRowObjects& row = kAuctionObjects[r];
        // k is the absolute row. Rows at or past kAuctionRows show the past-the-list icon, and
        // empty listed rows show icon 0.
        const uint32_t k = auction.firstShown + r;
        if (k >= kAuctionRows || auction.rows[k].itemId == 0) {
            m_ui->ResetSlot(row.icon, k >= kAuctionRows ? kPastTheListIcon : 0);
            m_ui->SetObjectText(row.name, 0, u"", 0, kWhite, 1, 0, 0);
            m_ui->SetObjectText(row.price, 0, u"", 0, kWhite, 1, 0, 0);
            continue;
        }
        const MVL_AuctionRow& entry = auction.rows[k];
        const uint32_t colour = static_cast<int32_t>(k) == auction.selectedRow ? kRed : kWhite;
        uint32_t icon = 0;
        // The lookup result is not checked; icon stays 0 if the item is unknown.
        m_tables.GetItemValues(entry.itemId, kTypeItem, nullptr, &icon, nullptr);
        m_ui->ResetSlot(row.icon, static_cast<int32_t>(icon));
        uint32_t length = CMVL_TextTable::kTextCapacity;
        if (!m_tables.GetItemName(entry.itemId, kTypeItem, text, &length))
            length = 0;
        m_ui->SetObjectText(row.name, 0, text, static_cast<int32_t>(length), colour, 1, 0, 0);
        SetNumberText(row.price, colour, "%u", entry.price);

        char16_t extra[kTooltipLimit + 4];
        int32_t extraLength = 0;
        // append adds nothing and returns false if n is negative or if the text would pass limit,
        // so a piece is either added whole or not at all.
        auto append = [&](const char16_t* piece, int32_t n, int32_t limit) {
            if (n < 0 || extraLength + n > limit)
                return false;
            std::copy(piece, piece + n, extra + extraLength);
            extraLength += n;
            return true;
        };
        // The extra tooltip text always starts with a line break, which separates it from the
        // standard item tooltip.
        append(kLineBreak, 2, kTooltipLimit);
        const uint32_t parts = std::min<uint32_t>(entry.setPartCount, std::size(entry.setParts));
        if (parts > 0) {
            // The header's line break is added only when the header itself fit.
            append(text, FormatInto(kSetPartsText, text), kTooltipLimit) && append(kLineBreak, 2, kTooltipLimit);
            for (uint32_t p = 0; p < parts; ++p) {
                uint32_t nameLength = CMVL_TextTable::kTextCapacity;
                if (!m_tables.GetItemName(entry.setParts[p], kTypeItem, text, &nameLength))
                    nameLength = 0;
                // Each set part goes in as name plus break or not at all: if either append fails,
                // extraLength is rolled back to before.
                const int32_t before = extraLength;
                if (!append(text, static_cast<int32_t>(nameLength), kSetPartLimit) ||
                    !append(kLineBreak, 2, kSetPartLimit))
                    extraLength = before;
            }
        }
        const int32_t textLength = static_cast<int32_t>(std::min<uint32_t>(entry.textLength, kNameFieldChars));
        const int32_t breakLength = parts > 0 ? 2 : 0;
        // The listing text is added only when it fits entirely below kTooltipLimit. It gets a
        // separating break only after set parts, since the opening break already ends the tooltip.
        if (textLength > 0 && extraLength + breakLength + textLength < kTooltipLimit) {
            append(kLineBreak, breakLength, kTooltipLimit);
            append(entry.text, textLength, kTooltipLimit);
        }
        ShowSlotTooltip(entry.itemId, kTypeItem, 1, row.icon, 1, extra, extraLength);
    }
}
