/*
 * Handlers for server messages about items: the held item, placed items, side pockets, trades and
 * wagers, merchant, vendor and clan upgrade lists, containers, auctions, item evaluation, identify
 * prices and break icons. Each handler checks the payload size with CheckSize or CheckAtLeast,
 * reads fields in wire order from ReceivedPayload, stores them in m_items, m_data or a shop list,
 * and then opens or refreshes the matching window through m_ui and m_world. The trade record in
 * m_items.trade is created by BEGIN_TRADE or BEGIN_WAGER, updated by TRADE_AGREE and TRADE_DATA
 * only while it exists, and reset by END_TRADE or END_WAGER. TRADE_SLOT, TRADE_GOLD and TRADE_FLAG
 * skip that record and write straight into trade window objects.
 */
#include "client/app/MVL_Game.h"
#include "client/protocol/MessageTable.h"

#include "platform/core/DebugOutput.h"

#include <algorithm>
#include <cstdio>

namespace {

// UI state values compared with GetUIState so that a screen already shown is not opened or toggled
// again.
constexpr uint32_t kInventoryState = 0x2002;
constexpr uint32_t kSkillState = 0x2003, kStanceState = 0x2004, kPowerState = 0x2005;
// Text box object that item evaluation fills and positions.
constexpr uint32_t kInfoBox = 670;
// How long, in milliseconds, a changed trade window object stays highlighted.
constexpr uint32_t kHighlightMs = 5000;
// Title text ids that BeginTrade passes to ShowTradeWindow for a trade and for a wager.
constexpr uint32_t kTradeTitle = 165, kWagerTitle = 638;
// Entries in a merchant list and the size of ReadShopList's scratch buffer, so its ids argument
// must not exceed this.
constexpr uint32_t kShopIds = 50;
// Entries in a VENDOR_LIST; its payload must hold this many ids and prices.
constexpr uint32_t kVendorIds = 6;
constexpr uint32_t kShopTail = 52;               // bytes after the prices the client does not read
// Effect icon codes for BREAK_ITEM_ICON, indexed by its type byte.
constexpr uint32_t kBreakCodes[] = {0xFEEEFEEEu, 0xFCCCFCCCu};

// True for any state in the 0x2000 block: 0x2003 passes and 0x3002 does not.
bool OnGameScreen(uint32_t state) { return (state & 0xF000) == 0x2000; }

// The trade window's slot objects: slots 1-6 the player's offer, 7-12 the partner's.
constexpr uint32_t kTradeSlotObjects[] = {157, 158, 159, 160, 162, 161, 142, 143, 144, 145, 146, 147};
// The gold text and agree box of each side: 0 the player, 1 the partner.
constexpr uint32_t kTradeGoldObjects[] = {154, 150};
// Indexed by TRADE_FLAG's side byte, as kTradeGoldObjects is indexed by TRADE_GOLD's; a side out
// of range is ignored.
constexpr uint32_t kTradeAgreeBoxes[] = {155, 151};

// The merchant pages each MERCHANT_INVENTORY id opens.
struct MerchantPage {
    uint16_t id;
    // Kind 4 opens the shop window; every other kind opens the merchant window.
    uint32_t kind;
    uint32_t page;                                // 0 inventory, 1 stances, 2 powers, 3 skills
};
// Ids 0x7011 to 0x7014 arrive through the range row in kRows, and 0x704E through its own row; an
// id missing from this table is dropped.
constexpr MerchantPage kMerchantPages[] = {
    {0x7011, 0, 0}, {0x7012, 1, 3}, {0x7013, 2, 2}, {0x7014, 3, 1}, {0x704E, 4, 0},
};

// Rows mapping message id ranges to handlers; the MERCHANT_INVENTORY rows carry kArgumentIsId
// because OnMerchantInventory looks its page up by the message id.
const MVL_MessageRow kRows[] = {
    {0x500D, 0x500D, "BEGIN_WAGER", &CMVL_Game::OnBeginWager, 0},
    {0x500E, 0x500E, "END_WAGER", &CMVL_Game::OnEndWager, 0},
    {0x601D, 0x601D, "TRADE_SLOT", &CMVL_Game::OnTradeSlot, 0},
    {0x601E, 0x601E, "TRADE_GOLD", &CMVL_Game::OnTradeGold, 0},
    {0x601F, 0x601F, "TRADE_FLAG", &CMVL_Game::OnTradeFlag, 0},
    {0x6021, 0x6021, "VENDOR_LIST", &CMVL_Game::OnVendorList, 0},
    {0x7007, 0x7007, "PCTRADE_REQ", &CMVL_Game::OnPCTradeReq, 0},
    {0x700A, 0x700A, "TRADE_AGREE", &CMVL_Game::OnTradeAgree, 0},
    {0x700B, 0x700B, "BEGIN_TRADE", &CMVL_Game::OnBeginTrade, 0},
    {0x700C, 0x700C, "END_TRADE", &CMVL_Game::OnEndTrade, 0},
    {0x7011, 0x7014, "MERCHANT_INVENTORY", &CMVL_Game::OnMerchantInventory, kArgumentIsId},
    {0x701B, 0x701B, "MOUSE_SLOT", &CMVL_Game::OnMouseSlot, 0},
    {0x701C, 0x701C, "LOOT_DATA", &CMVL_Game::OnLootData, 0},
    {0x701F, 0x701F, "STASH_DATA", &CMVL_Game::OnStashData, 0},
    {0x7020, 0x7020, "RELIC_DATA", &CMVL_Game::OnRelicData, 0},
    {0x702A, 0x702A, "ITEM_EVALUATED", &CMVL_Game::OnItemEvaluated, 0},
    {0x7034, 0x7034, "SIDEPOCKET_DATA", &CMVL_Game::OnSidePocketData, 0},
    {0x7035, 0x7035, "TRADE_DATA", &CMVL_Game::OnTradeData, 0},
    {0x7040, 0x7040, "AUCTION_LIST", &CMVL_Game::OnAuctionList, 0},
    {0x7046, 0x7046, "SET_ITEM", &CMVL_Game::OnSetItem, 0},
    {0x7047, 0x7047, "SET_ITEM2", &CMVL_Game::OnSetItem2, 0},
    {0x7049, 0x7049, "IDENT_PRICE", &CMVL_Game::OnIdentPrice, 0},
    {0x704C, 0x704C, "BREAK_ITEM_ICON", &CMVL_Game::OnBreakItemIcon, 0},
    {0x704E, 0x704E, "MERCHANT_INVENTORY", &CMVL_Game::OnMerchantInventory, kArgumentIsId},
    {0x7051, 0x7051, "CLANUPGR_INV", &CMVL_Game::OnClanUpgrInv, 0},
};

} // namespace

const MVL_MessageRowSet kItemMessages(kRows);

// Type is the top 16 bits of the item. Types 11 to 14 and 111 to 114 give 0x10, and any other
// nonzero item gives 0x08. For example, 0x000C0001 has type 12 and gets 0x10, while item 0 gets 0.
uint8_t CMVL_Game::ItemKindFlag(uint32_t item)
{
    if (item == 0)
        return 0;
    const uint32_t type = item >> 16;
    return (type >= 11 && type <= 14) || (type >= 111 && type <= 114) ? 0x10 : 0x08;
}

void CMVL_Game::OpenInventoryUnlessShown()
{
    if (m_ui && m_ui->GetUIState() != kInventoryState)
        m_ui->OpenInventoryScreen(m_ui->GetInventoryGroup());
}

// ---- item places ------------------------------------------------------------------------------------

void CMVL_Game::OnMouseSlot(uint32_t)
{
    if (!CheckSize("MOUSE_SLOT", 8))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t item = r.U32();
    const uint8_t count = r.U8(), identified = r.U8();
    TraceReceived("CLIENT:: Received mouse slot item, ITEM=%u COUNT=%u IDENTIFIED=%u\n", item, count, identified);
    // The held item is stored even when it is 0 and has no icon.
    m_mouseSlot = {item, count, static_cast<uint8_t>(identified != 0)};
    uint32_t icon = 0;
    // icon stays 0 for an empty hand, or when the item table gives no icon.
    if (item != 0)
        m_tables.GetItemValues(item, 0, nullptr, &icon, nullptr);
    // With an icon the cursor shows the held item. Otherwise the held icon is cleared and the
    // world's cursor mode is reset.
    if (icon != 0) {
        m_items.heldIcon = static_cast<int32_t>(icon);
        if (m_ui)
            m_ui->SetHeldIcon(m_items.heldIcon);
        return;
    }
    m_items.heldIcon = 0;
    if (m_world)
        m_world->ResetCursorMode();
}

void CMVL_Game::OnSetItem(uint32_t)
{
    if (!CheckSize("SET_ITEM", 8))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t item = r.U32();
    // Item word and three bytes; the eighth byte is unread.
    const uint8_t count = r.U8(), loc = r.U8(), flags = r.U8();
    TraceReceived("CLIENT:: Received set item, ITEM=%X COUNT=%d LOC=%u FLAGS=%u\n", item, count, loc, flags);
    // The bit from ItemKindFlag is ORed into the server's flags before the item is placed.
    PlaceItem(item, count, loc, static_cast<uint8_t>(flags | ItemKindFlag(item)));
}

void CMVL_Game::OnSetItem2(uint32_t)
{
    if (!CheckSize("SET_ITEM2", 16))
        return;
    plat::ByteReader r = ReceivedPayload();
    uint32_t items[2];
    uint8_t counts[2], locs[2], flags[2];
    for (uint32_t& item : items)
        item = r.U32();
    // The layout is field by field, not item by item: both item words, then both counts, both
    // locations and both flag bytes, with two bytes left unread.
    for (uint8_t* field : {counts, locs, flags})
        for (int i = 0; i < 2; ++i)
            field[i] = r.U8();
    TraceReceived("CLIENT:: Received set(1) item, ITEM=%X COUNT=%d LOC=%u FLAGS=%u\n", items[0], counts[0], locs[0],
                  flags[0]);
    TraceReceived("CLIENT:: Received set(2) item, ITEM=%X COUNT=%d LOC=%u FLAGS=%u\n", items[1], counts[1], locs[1],
                  flags[1]);
    for (int i = 0; i < 2; ++i)
        PlaceItem(items[i], counts[i], locs[i], static_cast<uint8_t>(flags[i] | ItemKindFlag(items[i])));
}

void CMVL_Game::OnSidePocketData(uint32_t)
{
    if (!CheckSize("SIDEPOCKET_DATA", 36))
        return;
    plat::ByteReader r = ReceivedPayload();
    TraceReceived("CLIENT:: Received side pocket contents\n");
    // The layout is column by column: every item word, then every count, then every identified
    // byte.
    for (MVL_ItemPlace& pocket : m_items.sidePockets)
        pocket.item = r.U32();
    for (MVL_ItemPlace& pocket : m_items.sidePockets)
        pocket.count = r.U8();
    for (uint32_t i = 0; i < kSidePockets; ++i) {
        MVL_ItemPlace& pocket = m_items.sidePockets[i];
        pocket.identified = r.U8();
        TraceReceived("CLIENT::    %u :: ITEM=%u QTTY=%u IDENT=%u\n", i, pocket.item, pocket.count, pocket.identified);
    }
    if (!m_ui)
        return;
    // During an open trade on a game screen only the trade window is refreshed, and the
    // side-pocket window is neither opened nor shown.
    if (m_ui->IsTradeWindowOpen() && OnGameScreen(m_ui->GetUIState())) {
        if (m_world)
            m_world->RefreshTradeWindow();
        return;
    }
    // The inventory is opened unless it is already the UI state or the side-pocket window is
    // already open.
    if (m_ui->GetUIState() != kInventoryState && !m_ui->IsSidePocketWindowOpen())
        m_ui->OpenInventoryScreen(m_ui->GetInventoryGroup());
    m_ui->ShowSidePocketWindow(1, 1, 567);
    if (m_world)
        m_world->RefreshSidePockets();
}

// ---- trades and wagers ------------------------------------------------------------------------------

void CMVL_Game::OnPCTradeReq(uint32_t)
{
    if (!CheckSize("PCTRADE_REQ", 8))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t source = r.U32(), destination = r.U32();
    TraceReceived("CLIENT:: Received trade request, SRC_CHAR=%u DEST_CHAR=%u\n", source, destination);
    // A request addressed to another character is logged and dropped.
    if (destination != OwnId()) {
        plat::OutputDebugStringA("Wrong target ID - not trading with me!!!\n");
        return;
    }
    // Both stored replies carry the same 8-byte body, own id then requester id. The accept reply
    // uses message 0x7008 and the decline reply 0x7009.
    ResetDialogReplies();
    plat::ByteWriter reply;
    reply.U32(OwnId());
    reply.U32(source);
    const uint16_t size = static_cast<uint16_t>(reply.Data().size());
    m_dialogReplies.SetReply(CMVL_DialogReplies::kAccept, 0x7008, size, reply.Data().data());
    m_dialogReplies.SetReply(CMVL_DialogReplies::kDecline, 0x7009, size, reply.Data().data());
    if (m_ui)
        m_ui->ShowQuestion(1, 100, 1, &source);
}

void CMVL_Game::OnBeginTrade(uint32_t)
{
    BeginTrade("CLIENT:: Received Begin Trade, SRC_CHAR=%u DEST_CHAR=%u\n", 0, kTradeTitle);
}

void CMVL_Game::OnBeginWager(uint32_t)
{
    BeginTrade("CLIENT:: Received Begin Wager, SRC_CHAR=%u DEST_CHAR=%u\n", 1, kWagerTitle);
}

void CMVL_Game::BeginTrade(const char* trace, uint32_t wager, uint32_t title)
{
    // Shared by BEGIN_TRADE and BEGIN_WAGER: wager picks the name for the size check and is stored
    // on the record, and title is the trade window's title text.
    if (!CheckSize(wager ? "BEGIN_WAGER" : "BEGIN_TRADE", 8))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t source = r.U32(), destination = r.U32();
    TraceReceived(trace, source, destination);
    // Either side may be the own character, and the partner is the other id: source 7 with the own
    // id as destination gives partner 7.
    if (source != OwnId() && destination != OwnId()) {
        plat::OutputDebugStringA("This trading session is not for me!!!\n");
        return;
    }
    MVL_TradeRecord trade;
    trade.wager = wager;
    trade.partner = source == OwnId() ? destination : source;
    // Replaces any earlier trade record with a fresh one, so offers and agree flags from a
    // previous session do not carry over.
    m_items.trade = trade;
    if (m_ui) {
        // An open side-pocket window on a game screen is closed before the trade window opens.
        if (m_ui->IsSidePocketWindowOpen() && OnGameScreen(m_ui->GetUIState()))
            m_ui->ShowSidePocketWindow(0, 1, 0);
        OpenInventoryUnlessShown();
        m_ui->ShowTradeWindow(1, 1, title);
    }
    if (m_world)
        m_world->RefreshTradeWindow();
}

void CMVL_Game::OnTradeAgree(uint32_t)
{
    if (!CheckSize("TRADE_AGREE", 8))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t character = r.U32();
    const uint8_t flag = r.U8();
    TraceReceived("CLIENT:: Received Trade Agree, CHAR=%u FLAG=%u\n", character, flag);
    // Outside a trade the message is logged and ignored.
    if (!m_items.trade) {
        plat::OutputDebugStringA("Not trading at the moment, ignoring message\n");
        return;
    }
    // Agree flags from ids other than the own character and the current partner change nothing.
    if (character == OwnId())
        m_items.trade->ownAgrees = flag != 0;
    else if (character == m_items.trade->partner)
        m_items.trade->partnerAgrees = flag != 0;
    if (m_world)
        m_world->RefreshTradeWindow();
}

void CMVL_Game::OnTradeData(uint32_t)
{
    if (!CheckSize("TRADE_DATA", 48))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t trader = r.U32();
    TraceReceived("CLIENT:: Received trade data\n");
    // Data is applied only while there is a trade record, a UI and an open trade window, and only
    // when it comes from the current partner.
    if (!m_items.trade || !m_ui || !m_ui->IsTradeWindowOpen()) {
        TraceReceived("CLIENT:: No client-side trading in progress; ignoring trade data\n");
        return;
    }
    MVL_TradeRecord& trade = *m_items.trade;
    if (trader != trade.partner) {
        TraceReceived("CLIENT:: Client not trading with CHAR %u; ignoring trade data\n", trader);
        return;
    }
    TraceReceived("CLIENT::    Trader ID = %u\n", trader);
    // Layout: offer item words, the partner's gold, offer counts, offer identified bytes with only
    // bit 0 kept, then the partner's agree byte.
    for (MVL_ItemPlace& offer : trade.offer)
        offer.item = r.U32();
    trade.partnerGold = r.U32();
    for (MVL_ItemPlace& offer : trade.offer)
        offer.count = r.U8();
    for (uint32_t i = 0; i < kTradeOffers; ++i) {
        MVL_ItemPlace& offer = trade.offer[i];
        offer.identified = r.U8() & 1;
        TraceReceived("CLIENT::    %u :: ITEM=%u QTTY=%u IDENT=%u\n", i, offer.item, offer.count, offer.identified);
    }
    // The raw agree byte is stored as read, without reducing it to 0 or 1.
    trade.partnerAgrees = r.U8();
    TraceReceived("CLIENT::    Trade Gold = %u\nTrade Agree = %u\n", trade.partnerGold, trade.partnerAgrees);
    // The window is only refreshed on a game screen, but the data is stored either way.
    if (OnGameScreen(m_ui->GetUIState()) && m_world)
        m_world->RefreshTradeWindow();
}

void CMVL_Game::OnEndTrade(uint32_t) { EndTrade("CLIENT:: Received END TRADE\n"); }

void CMVL_Game::OnEndWager(uint32_t) { EndTrade("CLIENT:: Received END WAGER\n"); }

// Drops the trade record and hides the trade window; both END messages end up here.
void CMVL_Game::EndTrade(const char* trace)
{
    TraceReceived("%s", trace);
    m_items.trade.reset();
    if (m_ui)
        m_ui->ShowTradeWindow(0, 1, 0);
}

// ---- the server-driven trade window -----------------------------------------------------------------

void CMVL_Game::OnTradeSlot(uint32_t)
{
    // CheckAtLeast accepts longer payloads; only the first six bytes are read.
    if (!CheckAtLeast("TRADE_SLOT", 6))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t item = r.U32();
    const uint8_t slot = r.U8(), count = r.U8();
    // Each of these three messages opens the trade window through the world when the UI does not
    // already show one.
    if (m_world && (!m_ui || !m_ui->IsTradeWindowOpen()))
        m_world->OpenTradeWindow(1, 0);
    // Slot is 1-based: slot 1 maps to object 157 and slot 7 to object 142, while 0 or anything
    // above the table size is ignored.
    if (slot < 1 || slot > std::size(kTradeSlotObjects))
        return;
    const uint32_t object = kTradeSlotObjects[slot - 1];
    uint32_t icon = 0;
    // An item without table values leaves the slot unchanged.
    if (!m_tables.GetItemValues(item, 0, nullptr, &icon, nullptr))
        return;
    if (m_ui) {
        m_ui->ResetSlot(object, static_cast<int32_t>(icon));
        m_ui->SetSlotCount(object, count);
    }
    if (m_world)
        m_world->SetSlotIcon(item, 0, 0, object, 1, 0, 0);
    // Highlighting comes last, after the slot's icon and count are set.
    if (m_ui)
        m_ui->HighlightObject(object, 1, kHighlightMs, 0);
}

void CMVL_Game::OnTradeGold(uint32_t)
{
    if (!CheckAtLeast("TRADE_GOLD", 5))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t amount = r.U32();
    const uint8_t side = r.U8();
    if (m_world && (!m_ui || !m_ui->IsTradeWindowOpen()))
        m_world->OpenTradeWindow(1, 0);
    if (side >= std::size(kTradeGoldObjects) || !m_ui)
        return;
    char narrow[16];
    // The amount becomes decimal text and is widened one unit at a time to char16_t, e.g. 1500
    // gives four units and length 4. A 32-bit value has at most ten digits, so 16 units are
    // enough.
    const int length = std::snprintf(narrow, sizeof narrow, "%u", amount);
    char16_t text[16];
    for (int i = 0; i < length; ++i)
        text[i] = static_cast<char16_t>(narrow[i]);
    m_ui->SetObjectText(kTradeGoldObjects[side], 0, text, length, 0xFFFFFFFFu, 1, 0, 0);
    m_ui->HighlightObject(kTradeGoldObjects[side], 1, kHighlightMs, 0);
}

void CMVL_Game::OnTradeFlag(uint32_t)
{
    if (!CheckAtLeast("TRADE_FLAG", 2))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint8_t flag = r.U8(), side = r.U8();
    if (m_world && (!m_ui || !m_ui->IsTradeWindowOpen()))
        m_world->OpenTradeWindow(1, 0);
    if (side >= std::size(kTradeAgreeBoxes) || !m_ui)
        return;
    // Any nonzero flag checks the box.
    m_ui->SetCheckBox(kTradeAgreeBoxes[side], flag != 0);
    m_ui->HighlightObject(kTradeAgreeBoxes[side], 1, kHighlightMs, 0);
}

// ---- merchants --------------------------------------------------------------------------------------

MVL_ShopList CMVL_Game::ReadShopList(plat::ByteReader& r, uint32_t merchant, uint32_t kind, uint32_t page,
                                     uint32_t ids)
{
    // Reads ids item words and then ids price words, and keeps entries only up to the first zero
    // id. Ids 5, 9, 0, 4 keep the first two entries with count 2. All prices are still read, so
    // the reader ends after both blocks.
    MVL_ShopList list;
    list.merchantId = merchant;
    list.kind = kind;
    list.third = page;
    // Scratch buffer of kShopIds entries, so ids must not be larger than that.
    uint32_t read[kShopIds] = {};
    for (uint32_t i = 0; i < ids; ++i)
        read[i] = r.U32();
    bool copying = true;
    for (uint32_t i = 0; i < ids; ++i) {
        const uint32_t price = r.U32();
        copying = copying && read[i] != 0;
        if (!copying)
            continue;
        list.entries[i] = read[i];
        list.prices[i] = price;
        list.count = i + 1;
    }
    // A new list starts scrolled to the top with nothing selected (-1).
    list.firstShown = 0;
    list.selected = -1;
    return list;
}

void CMVL_Game::OnMerchantInventory(uint32_t id)
{
    // 456 bytes: the merchant word, 50 ids and 50 prices, then 52 tail bytes (4 + 400 + 52).
    if (!CheckSize("MERCHANT_INVENTORY", 456))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t merchant = r.U32();
    TraceReceived("CLIENT:: Received merchant inventory, CHAR=%u\n", merchant);
    // id is the message id; an id not in kMerchantPages drops the message.
    const MerchantPage* page = std::find_if(std::begin(kMerchantPages), std::end(kMerchantPages),
                                            [id](const MerchantPage& p) { return p.id == id; });
    if (page == std::end(kMerchantPages))
        return;
    m_merchantList = ReadShopList(r, merchant, page->kind, page->page, kShopIds);
    if (m_ui) {
        const uint32_t state = m_ui->GetUIState();
        // Pages 1, 2 and 3 toggle the stance, power and skill screens, but only when the UI is not
        // already in that state. Page 0 opens the inventory.
        switch (page->page) {
        case 1: if (state != kStanceState) m_ui->ToggleStanceScreen(); break;
        case 2: if (state != kPowerState) m_ui->TogglePowerScreen(); break;
        case 3: if (state != kSkillState) m_ui->ToggleSkillScreen(); break;
        default: OpenInventoryUnlessShown(); break;
        }
        if (page->kind == 4)
            m_ui->ShowShopWindow(1, 1);
        else
            m_ui->ShowMerchantWindow(1, 1);
    }
    if (m_world)
        m_world->RefreshMerchantWindow();
}

void CMVL_Game::OnVendorList(uint32_t)
{
    // At least 48 bytes: six id words and six price words.
    if (!CheckAtLeast("VENDOR_LIST", 8 * kVendorIds))
        return;
    plat::ByteReader r = ReceivedPayload();
    // The list is stored under kSpecialVendor, with kind and page 0.
    m_merchantList = ReadShopList(r, kSpecialVendor, 0, 0, kVendorIds);
    if (m_ui) {
        OpenInventoryUnlessShown();
        // The shop window is hidden and the merchant window shown, the reverse of a kind 4
        // merchant page.
        m_ui->ShowShopWindow(0, 1);
        m_ui->ShowMerchantWindow(1, 1);
    }
    if (m_world)
        m_world->RefreshMerchantWindow();
}

void CMVL_Game::OnClanUpgrInv(uint32_t)
{
    // 464 bytes: the 456-byte merchant layout plus tab and kind words at its end.
    if (!CheckSize("CLANUPGR_INV", 464))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t merchant = r.U32();
    TraceReceived("CLIENT:: Received clan upgrade inventory, CHAR=%u\n", merchant);
    // A copy of the reader jumps past the 50 ids, 50 prices and 52 tail bytes to reach tab and
    // kind, while r stays at the ids for ReadShopList.
    plat::ByteReader tail = r;
    tail.Skip(8 * kShopIds + kShopTail);
    const uint32_t tab = tail.U32(), kind = tail.U32();
    m_clanUpgradeList = ReadShopList(r, merchant, kind, tab, kShopIds);
    if (m_ui)
        m_ui->ShowClanUpgradeWindow(1, static_cast<int32_t>(tab), 1);
    if (m_world)
        m_world->RefreshClanUpgradeWindow();
}

// ---- containers -------------------------------------------------------------------------------------

bool CMVL_Game::TakeContainer(const char* name, const char* trace, uint32_t type, uint8_t& tab)
{
    // Shared by LOOT_DATA, STASH_DATA and RELIC_DATA. It replaces m_items.container with the
    // 108-byte payload, keeping only shownTab, hands the tab byte back through tab, and returns
    // false when the size check fails.
    if (!CheckSize(name, 108))
        return false;
    plat::ByteReader r = ReceivedPayload();
    TraceReceived("%s", trace);
    MVL_ContainerRecord& container = m_items.container;
    // shownTab survives the reset, so the tab last shown stays until a caller overwrites it.
    const int32_t shownTab = container.shownTab;
    container = MVL_ContainerRecord{};
    container.shownTab = shownTab;
    container.label = r.U16();
    r.Skip(2);
    // Columns are read whole: every item word, then every count, then every identified byte.
    for (MVL_ItemPlace& place : container.places)
        place.item = r.U32();
    for (MVL_ItemPlace& place : container.places)
        place.count = r.U8();
    for (MVL_ItemPlace& place : container.places)
        place.identified = r.U8() != 0;
    container.containerByte = r.U8();
    tab = r.U8();
    r.Skip(2);
    container.gold = r.U32();
    container.type = type;
    Vector3 position;
    // Records where the avatar stood when the container was received.
    GetAvatarPosition(position);
    container.openedAt = {position.x, position.y, position.z};
    if (container.label != 0) {
        char16_t text[CMVL_TextTable::kTextCapacity];
        const int32_t length = FormatInto(container.label, text);
        // The label text is clamped to 0..kNameFieldChars, so a negative format length gives an
        // empty name and a long one is cut.
        container.nameLength = static_cast<uint32_t>(std::clamp<int32_t>(length, 0, kNameFieldChars));
        std::copy(text, text + container.nameLength, container.name);
    }
    return true;
}

void CMVL_Game::OnLootData(uint32_t)
{
    uint8_t tab = 0;
    if (!TakeContainer("LOOT_DATA", "CLIENT:: Received loot\n", MVL_ContainerRecord::kLoot, tab))
        return;
    if (m_ui) {
        // The inventory is opened only when loot popups are enabled and it is not already shown.
        if (m_commandSettings.lootPopups && m_ui->GetUIState() != kInventoryState)
            m_ui->OpenInventoryScreen(m_ui->GetInventoryGroup());
        m_ui->ShowLootWindow(1, 1);
    }
    if (m_world)
        m_world->RefreshContainerWindow();
}

void CMVL_Game::OnStashData(uint32_t)
{
    uint8_t tab = 0;
    if (!TakeContainer("STASH_DATA", "CLIENT:: Received stash\n", MVL_ContainerRecord::kStash, tab))
        return;
    // The stash's gold is copied into the own character's data.
    m_data.m_own.data.stashedGold = m_items.container.gold;
    // The wire tab is 1-based: tab 3 shows index 2, and tab 0 gives -1.
    m_items.container.shownTab = static_cast<int32_t>(tab) - 1;
    if (m_ui) {
        if (m_ui->GetUIState() != kInventoryState && !m_ui->IsContainerWindowOpen())
            m_ui->OpenInventoryScreen(m_ui->GetInventoryGroup());
        m_ui->ShowStashWindow(1, m_items.container.shownTab, 1);
    }
    if (m_world)
        m_world->RefreshContainerWindow();
}

void CMVL_Game::OnRelicData(uint32_t)
{
    uint8_t tab = 0;
    if (!TakeContainer("RELIC_DATA", "CLIENT:: Received relic vault\n", MVL_ContainerRecord::kRelicVault, tab))
        return;
    // The relic vault always uses tab -1 and disables three window objects.
    m_items.container.shownTab = -1;
    if (m_ui) {
        m_ui->ShowStashWindow(1, -1, 1);
        for (uint32_t object : {132u, 131u, 129u})
            m_ui->SetObjectEnabled(object, 0);
    }
    if (m_world)
        m_world->RefreshContainerWindow();
}

// ---- auctions, evaluation, identification and break warnings ------------------------------------------

void CMVL_Game::OnAuctionList(uint32_t)
{
    // 168 bytes: a set word, count and reset bytes, one name text per row slot, two padding bytes,
    // then per-row columns of price, item id, set parts, key, two 16-bit values and a value word.
    if (!CheckSize("AUCTION_LIST", 168))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t set = r.U32();
    const uint8_t count = r.U8(), reset = r.U8();
    TraceReceived("CLIENT:: Received auction list, COUNT=%u\n", count);
    MVL_AuctionRow rows[kMaxAuctionRowsPerMessage];
    uint16_t texts[kMaxAuctionRowsPerMessage][kNameFieldChars];
    // Every column is read for every row slot whatever the count, so the reader stays aligned with
    // the layout.
    for (auto& text : texts)
        for (uint16_t& c : text)
            c = r.U16();
    r.Skip(2);
    for (MVL_AuctionRow& row : rows)
        row.price = r.U32();
    for (MVL_AuctionRow& row : rows)
        row.itemId = r.U32();
    for (MVL_AuctionRow& row : rows)
        for (uint32_t& part : row.setParts)
            part = r.U32();
    for (MVL_AuctionRow& row : rows)
        row.key = r.U32();
    for (int value = 0; value < 2; ++value)
        for (MVL_AuctionRow& row : rows)
            row.values[value] = r.U16();
    for (MVL_AuctionRow& row : rows)
        row.value = r.U32();

    MVL_AuctionList& list = m_data.m_auction;
    // A reset clears every stored row and the selection before new rows are placed.
    if (reset != 0) {
        std::fill(std::begin(list.rows), std::end(list.rows), MVL_AuctionRow{});
        list.selectedRow = -1;
    }
    // Set 0 keeps the current set.
    if (set != 0)
        list.set = set;
    // The message has room for two rows; a larger count would read past it.
    const uint32_t taken = std::min<uint32_t>(count, kMaxAuctionRowsPerMessage);
    for (uint32_t k = 0; k < taken; ++k) {
        MVL_AuctionRow row = rows[k];
        // Each row goes to the first stored row that is either empty (itemId 0) or has the same
        // key, in array order. So an empty slot before a matching key is the one filled, and with
        // neither the row is dropped.
        MVL_AuctionRow* place = std::find_if(std::begin(list.rows), std::end(list.rows), [&](const MVL_AuctionRow& at) {
            return at.itemId == 0 || at.key == row.key;
        });
        if (place == std::end(list.rows))
            continue;
        // setPartCount counts the leading nonzero parts, and everything after the first zero is
        // cleared: parts 4, 0, 9 give count 1 and become 4, 0, 0.
        while (row.setPartCount < std::size(row.setParts) && row.setParts[row.setPartCount] != 0)
            ++row.setPartCount;
        std::fill(row.setParts + row.setPartCount, std::end(row.setParts), 0u);
        // The text stops at a zero unit or after kNameFieldChars units.
        for (uint32_t c = 0; c < kNameFieldChars && texts[k][c] != 0; ++c) {
            row.text[c] = static_cast<char16_t>(texts[k][c]);
            row.textLength = c + 1;
        }
        *place = row;
    }
    if (m_ui && m_ui->IsAuctionWindowOpen() && m_world)
        m_world->RefreshAuctionWindow();
}

void CMVL_Game::OnItemEvaluated(uint32_t)
{
    if (!CheckSize("ITEM_EVALUATED", 48))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t item = r.U32();
    uint32_t values[5];
    for (uint32_t& value : values)
        value = r.U32();
    const uint16_t textA = r.U16(), textB = r.U16();
    const uint32_t valueA = r.U32(), valueB = r.U32();
    const uint8_t comp = r.U8(), identified = r.U8();
    r.Skip(2);
    const uint32_t setItem = r.U32();
    r.Skip(2);
    const uint16_t textC = r.U16();
    TraceReceived("CLIENT:: Received evaluated item, ITEM=%u IDEN=%u COMP=%u\n", item, identified, comp);
    // Item 0 shows nothing, but the whole payload has already been read.
    if (item == 0)
        return;
    // Identified items get the full description in the info box. Unidentified ones get their name
    // in green, when the table has one, followed by text 1130.
    if (identified != 0) {
        if (m_world)
            m_world->ShowItemDescription(kInfoBox, item, 0, 1, comp, values, 0);
    } else {
        char16_t name[CMVL_TextTable::kTextCapacity];
        uint32_t length = CMVL_TextTable::kTextCapacity;
        if (m_tables.GetItemName(item, 0, name, &length))
            AddInfoText(name, static_cast<int32_t>(length), msgcolour::kGreen, 0, 1);
        AddInfoTextId(1130, msgcolour::kWhite);
    }
    AddInfoBlank(msgcolour::kWhite);
    // Text B comes before text A, each with its value as argument. A zero text id is skipped, and
    // only A is followed by a blank line.
    if (textB != 0)
        AddInfoTextId(textB, msgcolour::kGreen, 1, &valueB);
    if (textA != 0) {
        AddInfoTextId(textA, msgcolour::kGreen, 1, &valueA);
        AddInfoBlank(msgcolour::kWhite);
    }
    // A blank line follows the set text only when ShowSetItemText reports that it showed some.
    if (setItem != 0 && m_world && m_world->ShowSetItemText(setItem))
        AddInfoBlank(msgcolour::kWhite);
    if (textC != 0) {
        AddInfoTextId(textC, msgcolour::kGreen);
        AddInfoBlank(msgcolour::kWhite);
    }
    if (m_ui) {
        // The box is positioned and the info window shown last, after every line has been added.
        m_ui->SetTextBoxPos(kInfoBox, 1, 1);
        m_ui->ShowInfoWindow(1, 1, 0);
    }
}

void CMVL_Game::OnIdentPrice(uint32_t)
{
    if (!CheckSize("IDENT_PRICE", 4))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t gold = r.U32();
    TraceReceived("CLIENT:: Received Identify Price, GOLD=%u\n", gold);
    // Only an accept reply is stored, as message 0x704A with an empty body; the question shows the
    // price as its argument.
    ResetDialogReplies();
    m_dialogReplies.SetReply(CMVL_DialogReplies::kAccept, 0x704A, 0, nullptr);
    if (m_ui)
        m_ui->ShowQuestion(1, 647, 1, &gold);
}

void CMVL_Game::OnBreakItemIcon(uint32_t)
{
    if (!CheckSize("BREAK_ITEM_ICON", 2))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint8_t type = r.U8(), on = r.U8();
    TraceReceived("CLIENT:: Received Item Break Icon, TYPE=%u ON=%u\n", type, on);
    // type indexes kBreakCodes; a larger type is ignored.
    if (type >= std::size(kBreakCodes))
        return;
    // on values 1 and 2 add the icons, with the third argument 1 only for 2. Any other value,
    // including 0, removes them.
    if (on == 1 || on == 2)
        m_data.AddEffectIcons(kBreakCodes[type], 0, on == 2 ? 1 : 0);
    else
        m_data.RemoveEffectIcons(kBreakCodes[type], 0, 0);
    if (m_world)
        m_world->RefreshEffectIcons();
}
