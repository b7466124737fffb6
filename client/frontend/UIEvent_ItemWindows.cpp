/*
 * Handles events from the item and list windows: stash, loot, the merchant-style windows, side
 * pocket, trade, hotbar, party, character, inventory, the skill, stance and power pages, the party
 * screen and quests. Object ids map to slots either through SlotRow tables or through arithmetic
 * over id ranges. OnMerchantRowsEvent and OnListPageEvent serve several windows from the
 * kMerchantObjects and kListPageObjects tables, whose member function pointers pick the host or
 * world call. SlotModifiers reads the Shift and Alt state when the event is handled and masks it
 * per control. Handlers return 1 when they own the id and 0 otherwise.
 */
#include "client/frontend/UIEvent.h"

#include "client/frontend/UIHost.h"
#include "platform/window/Input.h"
#include "platform/window/VirtualKeys.h"

namespace {

// Bit flags. Each control passes a mask of the modifiers it honours.
constexpr int32_t kModShift = 1, kModAlt = 2, kModBoth = kModShift | kModAlt;

// Object and the slot (or row, attribute, group) it stands for.
struct SlotRow {
    uint32_t id;
    int32_t slot;
};

// Equipment objects map to slot numbers that do not follow object order: 293 is slot 8 and 307 is
// slot 2.
constexpr SlotRow kEquipmentSlots[] = {{293, 8}, {295, 9}, {297, 5}, {299, 6}, {301, 3},
                                       {303, 4}, {305, 7}, {307, 2}, {309, 10}};
// Object 119 maps to slot 8 and object 120 to slot 7. All other objects follow in order.
constexpr SlotRow kContainerSlots[] = {{113, 1}, {114, 2}, {115, 3}, {116, 4},  {117, 5},  {118, 6},
                                       {119, 8}, {120, 7}, {121, 9}, {122, 10}, {123, 11}, {124, 12},
                                       {125, 13}, {126, 14}, {127, 15}, {128, 16}};
constexpr SlotRow kLootSlots[] = {{169, 1}, {170, 2}, {171, 3}, {172, 4}, {173, 5}, {174, 6}};
constexpr SlotRow kSidePocketSlots[] = {{181, 151}, {182, 152}, {183, 153}, {184, 154}, {185, 155}, {186, 156}};
// Trade uses the same slot numbers 151..156 as the side pocket, but objects 161 and 162 carry 156
// and 155.
constexpr SlotRow kTradeSlots[] = {{157, 151}, {158, 152}, {159, 153}, {160, 154}, {161, 156}, {162, 155}};
// The partner's offer: a click only blocks, a right click shows the item.
constexpr SlotRow kTradePartnerSlots[] = {{142, 163}, {143, 164}, {144, 165}, {145, 166}, {146, 167}, {147, 168}};
// The slot value is the attribute number passed to RequestRaiseAttribute.
constexpr SlotRow kAttributeButtons[] = {{281, 1}, {282, 3}, {283, 2}, {284, 4}, {285, 5}};
// The group index from 0 to 2 is passed to SelectStashGroup.
constexpr SlotRow kStashGroups[] = {{133, 0}, {134, 1}, {135, 2}};
constexpr SlotRow kInventoryGroups[] = {{336, 0}, {337, 1}, {338, 2}};
constexpr SlotRow kPartyScreenRows[] = {{532, 1}, {559, 2}, {566, 3}, {593, 4}, {600, 5}};

// Bag objects 311..326 map to slot inventoryGroup * 16 + 86 + offset. In group 1, object 313 gives
// 16 + 86 + 2 = 104.
constexpr uint32_t kFirstBagSlot = 311, kBagSlots = 16, kBagSlotBase = 86;
// Action objects 24..33 map to slot hotbarPage * 10 + 28 + offset. On page 2, object 27 gives 20 +
// 28 + 3 = 51.
constexpr uint32_t kFirstActionSlot = 24, kActionSlots = 10, kActionSlotBase = 28;
// Party rows are every fourth id from 1197 to 1229, for members 1..9. Object 1205 gives (1205 -
// 1197) / 4 + 1 = 3.
constexpr uint32_t kFirstPartyRow = 1197, kPartyRowStep = 4, kPartyRows = 9;

template <size_t N>
const SlotRow* FindSlot(const SlotRow (&rows)[N], uint32_t id) {
    for (const SlotRow& row : rows)
        if (row.id == id) return &row;
    return nullptr;
}

// The 1-based index of the id in the list, 0 when it is not there (0 entries are padding).
template <size_t N>
int32_t IndexOf(const uint32_t (&ids)[N], uint32_t id) {
    // Because zero entries are skipped, an empty list never matches any object.
    for (size_t i = 0; i < N; ++i)
        if (ids[i] && ids[i] == id) return static_cast<int32_t>(i) + 1;
    return 0;
}

} // namespace

// Entries 0, 1 and 2 serve the merchant (339), the shop (994) and the clan upgrade window (1074).
// Each of the seven rows has two objects that both select that row.
const CMVL_UIEvent::MerchantObjects CMVL_UIEvent::kMerchantObjects[] = {
    {339, 366, 340, 361, 379, 380,
     {{342, 343}, {346, 347}, {350, 351}, {354, 355}, {358, 359}, {370, 371}, {374, 375}},
     &CMVL_UIHost::SelectMerchantRow, &CMVL_UIHost::BuySelected, &CMVL_UIHost::ScrollMerchantList},
    {994, 996, 1029, 1030, 1031, 1032,
     {{1000, 1001}, {1004, 1005}, {1008, 1009}, {1012, 1013}, {1016, 1017}, {1020, 1021}, {1024, 1025}},
     &CMVL_UIHost::SelectMerchantRow, &CMVL_UIHost::BuySelected, &CMVL_UIHost::ScrollMerchantList},
    {1074, 1076, 1109, 1110, 1111, 1112,
     {{1078, 1079}, {1082, 1083}, {1086, 1087}, {1090, 1091}, {1094, 1095}, {1098, 1099}, {1102, 1103}},
     &CMVL_UIHost::SelectClanUpgradeRow, &CMVL_UIHost::BuyClanUpgrade, &CMVL_UIHost::ScrollClanUpgradeList},
};

// Entries 0, 1 and 2 serve the skill, stance and power pages. The stance entry has an empty id
// list and a null first action, and since IndexOf never matches an empty list, that action is
// never called.
const CMVL_UIEvent::ListPageObjects CMVL_UIEvent::kListPageObjects[] = {
    {428, 429, 456, 473, 474,
     {431, 436, 441, 446, 451, 462, 467},
     {432, 437, 442, 447, 452, 463, 468},
     {434, 439, 444, 449, 454, 465, 470},
     &CMVL_UIWorldHost::OnSkillListClick, &CMVL_UIWorldHost::RaiseSkill, &CMVL_UIWorldHost::PageSkillList},
    {381, 382, 384, 426, 427,
     {},
     {386, 387, 391, 392, 396, 397, 401, 402, 406, 407, 415, 416, 420, 421},
     {389, 394, 399, 404, 409, 418, 423},
     nullptr, &CMVL_UIWorldHost::RaiseStance, &CMVL_UIWorldHost::PageStanceList},
    {475, 476, 478, 520, 521,
     {480, 488, 493, 498, 503, 509, 514},
     {481, 485, 490, 495, 500, 510, 515},
     {483, 487, 492, 497, 502, 512, 517},
     &CMVL_UIWorldHost::OnPowerListClick, &CMVL_UIWorldHost::RaisePower, &CMVL_UIWorldHost::PagePowerList},
};

// Reads the live key state through the high bit of GetAsyncKeyState, not a state stored with the
// event. With Shift and Alt held and a mask of kModShift, the result is 1.
int32_t CMVL_UIEvent::SlotModifiers(int32_t mask) {
    int32_t modifiers = 0;
    if (plat::GetAsyncKeyState(plat::VK_SHIFT) & 0x8000) modifiers |= kModShift;
    if (plat::GetAsyncKeyState(plat::VK_MENU) & 0x8000) modifiers |= kModAlt;
    return modifiers & mask;
}

// A click sends the slot with 1 and no position. A right click sends 0 and the object's top-left
// corner. Each kind uses its own modifier mask, and other kinds are swallowed.
int32_t CMVL_UIEvent::ItemSlotEvent(uint32_t object, int32_t slot, int32_t kind, int32_t clickMask,
                                    int32_t rightMask) {
    if (kind == kEvClick) {
        CallPort(m_world, &CMVL_UIWorldHost::OnItemSlotClick, slot, 1, 0, 0, SlotModifiers(clickMask));
        m_host->BlockWorldClick(1);
    } else if (kind == kEvRightClick) {
        MVL_UIRect rect{};
        GetObjectRect(object, rect);
        CallPort(m_world, &CMVL_UIWorldHost::OnItemSlotClick, slot, 0, rect.left, rect.top, SlotModifiers(rightMask));
        m_host->BlockWorldClick(1);
    }
    return 1;
}

// Same shape as ItemSlotEvent, but a click honours only Shift and a right click honours no
// modifier.
int32_t CMVL_UIEvent::ContainerSlotEvent(uint32_t object, int32_t slot, int32_t kind) {
    if (kind == kEvClick) {
        CallPort(m_world, &CMVL_UIWorldHost::OnContainerSlotClick, slot, 1, 0, 0, SlotModifiers(kModShift));
        m_host->BlockWorldClick(1);
    } else if (kind == kEvRightClick) {
        MVL_UIRect rect{};
        GetObjectRect(object, rect);
        CallPort(m_world, &CMVL_UIWorldHost::OnContainerSlotClick, slot, 0, rect.left, rect.top, 0);
        m_host->BlockWorldClick(1);
    }
    return 1;
}

int32_t CMVL_UIEvent::ClosePageEvent(int32_t kind) {
    if (kind == kEvClick) CloseScreen();
    return BlockClick(kind, false);
}

int32_t CMVL_UIEvent::OnStashEvent(uint32_t id, int32_t kind, const void* data) {
    // Slot ids are checked before the group tabs and the fixed controls.
    if (const SlotRow* slot = FindSlot(kContainerSlots, id)) return ContainerSlotEvent(id, slot->slot, kind);
    if (const SlotRow* group = FindSlot(kStashGroups, id)) {
        if (kind == kEvClick) CallPort(m_world, &CMVL_UIWorldHost::SelectStashGroup, group->slot);
        return BlockClick(kind, true);
    }
    switch (id) {
    case 108: return TitleBarEvent(107, kind, data);
    case 110: return ClickAndBlock(kind, m_world, &CMVL_UIWorldHost::CloseLootWindow, false);
    case 130:
    // Both 130 and 131 open gold entry for the target.
    case 131: return ClickAndBlock(kind, m_world, &CMVL_UIWorldHost::OpenGoldEntryForTarget, false);
    case 132: return ClickAndBlock(kind, m_world, &CMVL_UIWorldHost::TakeAllFromContainer, false);
    default: return 0;
    }
}

int32_t CMVL_UIEvent::OnLootEvent(uint32_t id, int32_t kind, const void* data) {
    if (const SlotRow* slot = FindSlot(kLootSlots, id)) return ContainerSlotEvent(id, slot->slot, kind);
    switch (id) {
    case 164: return TitleBarEvent(163, kind, data);
    case 167: return ClickAndBlock(kind, m_world, &CMVL_UIWorldHost::CloseLootWindow, false);
    case 175: return ClickAndBlock(kind, m_world, &CMVL_UIWorldHost::TakeAllFromContainer, false);
    default: return 0;
    }
}

int32_t CMVL_UIEvent::OnMerchantRowsEvent(const MerchantObjects& m, uint32_t id, int32_t kind, const void* data) {
    // Row numbers sent to the host are 1-based. Holding Alt sends mode 2 with the selection, and
    // otherwise mode 0.
    for (int32_t row = 0; row < 7; ++row) {
        if (id != m.rows[row][0] && id != m.rows[row][1]) continue;
        // Alt held at the click buys at once.
        if (kind == kEvClick) (m_host->*m.select)(row + 1, SlotModifiers(kModAlt) ? 2 : 0);
        return 1;
    }
    if (id == m.titleBar) return TitleBarEvent(m.window, kind, data);
    if (id == m.close) {
        if (kind == kEvClick) {
            // The close action is chosen by window id, because the table holds none. Any window
            // other than 339 and 994 closes through the clan upgrade wrapper.
            if (m.window == 339) ShowMerchantWindow(0, 1);
            else if (m.window == 994) ShowShopWindow(0, 1);
            else ShowClanUpgradeWindow(0, 0, 1);
        }
        return BlockClick(kind, false);
    }
    if (id == m.buy) return ClickAndBlock(kind, m_host, m.buyAction, false);
    if (id != m.up && id != m.down) return 0;
    // Up sends 1 and down sends 0, along with 7, the number of rows in the table.
    if (kind == kEvClick) (m_host->*m.scroll)(id == m.up ? 1 : 0, 7);
    return BlockClick(kind, false);
}

int32_t CMVL_UIEvent::OnMerchantEvent(uint32_t id, int32_t kind, const void* data) {
    switch (id) {
    case 362: return ClickAndBlock(kind, m_host, &CMVL_UIHost::SendSell, false);
    case 363: return ClickAndBlock(kind, m_host, &CMVL_UIHost::SendIdentify, false);
    case 364: return ClickAndBlock(kind, m_host, &CMVL_UIHost::SendAppraise, false);
    // Sell, identify and appraise exist only on the merchant window. Every other id goes to the
    // shared row handler.
    default: return OnMerchantRowsEvent(kMerchantObjects[0], id, kind, data);
    }
}

int32_t CMVL_UIEvent::OnShopEvent(uint32_t id, int32_t kind, const void* data) {
    return OnMerchantRowsEvent(kMerchantObjects[1], id, kind, data);
}

int32_t CMVL_UIEvent::OnClanUpgradeEvent(uint32_t id, int32_t kind, const void* data) {
    return OnMerchantRowsEvent(kMerchantObjects[2], id, kind, data);
}

int32_t CMVL_UIEvent::OnSidePocketEvent(uint32_t id, int32_t kind, const void* data) {
    // On side pocket slots a click honours Shift and a right click honours no modifier.
    if (const SlotRow* slot = FindSlot(kSidePocketSlots, id)) return ItemSlotEvent(id, slot->slot, kind, kModShift, 0);
    switch (id) {
    case 177: return TitleBarEvent(176, kind, data);
    case 179:
        if (kind == kEvClick) ShowSidePocketWindow(0, 1, 0);
        return BlockClick(kind, false);
    case 187:
        if (kind == kEvClick) CallPort(m_world, &CMVL_UIWorldHost::BuildContextMenu, 19, 1);
        return BlockClick(kind, false);
    default: return 0;
    }
}

int32_t CMVL_UIEvent::OnTradeEvent(uint32_t id, int32_t kind, const void* data) {
    if (const SlotRow* slot = FindSlot(kTradeSlots, id))
        return ItemSlotEvent(id, slot->slot, kind, kModShift, kModShift);
    if (const SlotRow* slot = FindSlot(kTradePartnerSlots, id)) {
        // A right click on a partner slot honours Shift. Every other kind is only blocked.
        if (kind == kEvRightClick) return ItemSlotEvent(id, slot->slot, kind, 0, kModShift);
        return BlockClick(kind, false);
    }
    switch (id) {
    case 137: return TitleBarEvent(136, kind, data);
    case 140:
        if (kind == kEvClick) {
            m_host->SendEndTrade();
            ShowTradeWindow(0, 1, 0);
        }
        return BlockClick(kind, false);
    case 150: return BlockClick(kind, false);
    // The check boxes have turned themselves before the click comes: 151 shows the partner's agreement,
    // 155 is the player's own, sent as it now stands.
    case 151: return BlockClick(kind, false);
    case 154: return ClickAndBlock(kind, m_world, &CMVL_UIWorldHost::OpenGoldEntryForMerchant, false);
    case 155:
        if (kind == kEvClick) m_host->SendTradeAgree(static_cast<uint8_t>(GetCheckBox(155)));
        return BlockClick(kind, false);
    default: return 0;
    }
}

int32_t CMVL_UIEvent::OnHotbarEvent(uint32_t id, int32_t kind, const void* data) {
    if (id >= kFirstActionSlot && id < kFirstActionSlot + kActionSlots) {
        const int32_t slot = m_state.hotbarPage * 10 + static_cast<int32_t>(id - kFirstActionSlot + kActionSlotBase);
        // Only clicks and right clicks reach the world. Other kinds are swallowed, and both kinds
        // honour Shift and Alt.
        if (kind != kEvClick && kind != kEvRightClick) return 1;
        MVL_UIRect rect{};
        GetObjectRect(id, rect);
        CallPort(m_world, &CMVL_UIWorldHost::OnItemSlotClick, slot, kind == kEvClick ? 1 : 0, rect.left, rect.top,
            SlotModifiers(kModBoth));
        m_host->BlockWorldClick(1);
        return 1;
    }
    switch (id) {
    case 7:
        // Hides the hotbar while keeping the current page.
        if (kind == kEvClick) ShowHotbar(0, m_state.hotbarPage, 1);
        return BlockClick(kind, true);
    case 8:
    case 9:
    case 10:
    case 11:
        if (kind == kEvClick) {
            // Tabs 8..11 select pages 0..3. ShowHotbar stores the page before the action bar is
            // refreshed.
            ShowHotbar(1, static_cast<int32_t>(id) - 8, 1);
            CallPort(m_world, &CMVL_UIWorldHost::RefreshActionBar);
        }
        return BlockClick(kind, true);
    case 22:
    case 23: return TitleBarEvent(6, kind, data);
    default: return 0;
    }
}

int32_t CMVL_UIEvent::OnPartyWindowEvent(uint32_t id, int32_t kind, const void* data) {
    // Both the range and the step must match. 1199 is in range but off the step, so it falls to
    // the switch and returns 0.
    if (id >= kFirstPartyRow && id < kFirstPartyRow + kPartyRows * kPartyRowStep && (id - kFirstPartyRow) % kPartyRowStep == 0) {
        if (kind == kEvClick)
            CallPort(m_world, &CMVL_UIWorldHost::TargetPartyMember,
                static_cast<int32_t>((id - kFirstPartyRow) / kPartyRowStep) + 1, 1);
        return BlockClick(kind, false);
    }
    switch (id) {
    case 1190:
        // With rows at -1, hiding the window touches no rows.
        if (kind == kEvClick) ShowPartyWindow(0, 1, -1);
        return BlockClick(kind, false);
    case 1191: return TitleBarEvent(1188, kind, data);
    case 1192: return ClickAndBlock(kind, m_world, &CMVL_UIWorldHost::TogglePartyDisplay, false);
    default: return 0;
    }
}

int32_t CMVL_UIEvent::OnCharacterWindowEvent(uint32_t id, int32_t kind, const void* data) {
    if (const SlotRow* attribute = FindSlot(kAttributeButtons, id)) {
        if (kind == kEvClick) {
            m_host->RequestRaiseAttribute(attribute->slot);
            // One raise per refresh: the page enables the button again when it is redrawn.
            SetObjectEnabled(id, 0);
        }
        return BlockClick(kind, false);
    }
    switch (id) {
    case 250: return ClosePageEvent(kind);
    case 252: return TitleBarEvent(249, kind, data);
    default: return 0;
    }
}

int32_t CMVL_UIEvent::OnInventoryEvent(uint32_t id, int32_t kind, const void* data) {
    if (id >= kFirstBagSlot && id < kFirstBagSlot + kBagSlots) {
        const int32_t slot = m_state.inventoryGroup * 16 + static_cast<int32_t>(id - kFirstBagSlot + kBagSlotBase);
        return ItemSlotEvent(id, slot, kind, kModBoth, 0);
    }
    // Equipment slots ignore modifiers for both kinds of click.
    if (const SlotRow* slot = FindSlot(kEquipmentSlots, id)) return ItemSlotEvent(id, slot->slot, kind, 0, 0);
    if (const SlotRow* group = FindSlot(kInventoryGroups, id)) {
        if (kind == kEvClick) CallPort(m_world, &CMVL_UIWorldHost::SelectInventoryGroup, group->slot);
        else if (kind == kEvRightClick) m_host->BlockWorldClick(1);
        return 1;
    }
    switch (id) {
    case 289: return TitleBarEvent(286, kind, data);
    case 290:
        if (kind == kEvClick) {
            CloseScreen();
            // The screen closes first, and then the inventory-open request is sent with 0, 0 and
            // 1.
            m_host->SendInventoryOpen(0, 0, 1);
        }
        return BlockClick(kind, false);
    case 331:
        // Object 331 acts only on hover.
        if (kind == kEvHover) CallPort(m_world, &CMVL_UIWorldHost::ShowGoldInfo);
        return 1;
    // Object 333 acts on a click only, sending slot 0. Every other kind is swallowed.
    case 333: return kind == kEvClick ? ItemSlotEvent(id, 0, kind, 0, 0) : 1;
    case 334:
        if (kind == kEvClick) ToggleSidePocketWindow();
        return BlockClick(kind, false);
    case 335:
        if (kind == kEvClick) CallPort(m_world, &CMVL_UIWorldHost::BuildContextMenu, 31, 1);
        return BlockClick(kind, false);
    default: return 0;
    }
}

int32_t CMVL_UIEvent::OnListPageEvent(const ListPageObjects& page, uint32_t id, int32_t kind, const void* data) {
    if (const int32_t row = IndexOf(page.use, id)) {
        // The row is IndexOf's 1-based position. A click with Alt held sends mode 2, and a right
        // click always sends 0 without modifiers.
        if (kind == kEvClick) CallPort(m_world, page.useAction, row, 1, SlotModifiers(kModAlt) ? 2 : 0);
        else if (kind == kEvRightClick) CallPort(m_world, page.useAction, row, 0, 0);
        return 1;
    }
    if (const int32_t row = IndexOf(page.raise, id)) {
        if (kind == kEvClick) {
            CallPort(m_world, page.raiseAction, row);
            // As with the attribute buttons, a raise button is disabled after each click.
            SetObjectEnabled(id, 0);
        }
        return BlockClick(kind, false);
    }
    // Ids in the third list swallow every event without blocking the world click.
    if (IndexOf(page.hook, id)) return 1;
    if (id == page.close) return ClosePageEvent(kind);
    if (id == page.titleBar) return TitleBarEvent(page.window, kind, data);
    if (id != page.up && id != page.down) return 0;
    if (kind == kEvClick) CallPort(m_world, page.page, id == page.up ? 1 : 0, 7);
    // Unlike the merchant scroll buttons, up and down return 1 here without BlockClick.
    return 1;
}

int32_t CMVL_UIEvent::OnSkillPageEvent(uint32_t id, int32_t kind, const void* data) {
    return OnListPageEvent(kListPageObjects[0], id, kind, data);
}

int32_t CMVL_UIEvent::OnStancePageEvent(uint32_t id, int32_t kind, const void* data) {
    return OnListPageEvent(kListPageObjects[1], id, kind, data);
}

int32_t CMVL_UIEvent::OnPowerPageEvent(uint32_t id, int32_t kind, const void* data) {
    return OnListPageEvent(kListPageObjects[2], id, kind, data);
}

int32_t CMVL_UIEvent::OnPartyScreenEvent(uint32_t id, int32_t kind, const void* data) {
    if (const SlotRow* row = FindSlot(kPartyScreenRows, id)) {
        // Party screen rows target members 1..5 and pass 0, where the small party window passes 1.
        if (kind == kEvClick) CallPort(m_world, &CMVL_UIWorldHost::TargetPartyMember, row->slot, 0);
        return BlockClick(kind, false);
    }
    switch (id) {
    case 523: return ClosePageEvent(kind);
    case 525: return TitleBarEvent(522, kind, data);
    case 611:
        if (kind == kEvClick) CallPort(m_world, &CMVL_UIWorldHost::BuildContextMenu, 7, 1);
        return BlockClick(kind, false);
    case 612:
        if (kind == kEvClick) {
            m_host->RequestLeaveParty();
            // After leaving, a fresh party list is requested.
            m_host->RequestPartyList();
        }
        return BlockClick(kind, false);
    case 615:
    case 616:
        if (kind == kEvClick) CallPort(m_world, &CMVL_UIWorldHost::PagePartyMembers, id == 615 ? 1 : 0);
        return BlockClick(kind, false);
    case 617: return ClickAndBlock(kind, m_world, &CMVL_UIWorldHost::TogglePartyDisplay, false);
    default: return 0;
    }
}

int32_t CMVL_UIEvent::OnQuestEvent(uint32_t id, int32_t kind, const void* data) {
    // A page button: the page stored here and in the client data, the screen opened on it, its request.
    auto openPage = [&](int32_t page) {
        m_state.questPage = page;
        m_host->StoreQuestPage(page);
        OpenQuestScreen();
    };
    switch (id) {
    case 619: return ClosePageEvent(kind);
    case 621: return TitleBarEvent(618, kind, data);
    case 623:
        // The journal page's lines carry no action: the world click goes on.
        if (kind != kEvTaggedLine || m_state.questPage == 1) return 1;
        // On the story page, the event word is cut to 16 bits for the quest info request. Other
        // pages pass the full word to ShowQuestStepDetails.
        if (m_state.questPage == 0) m_host->RequestStoryQuestInfo(static_cast<uint16_t>(EventWord(data)));
        else CallPort(m_world, &CMVL_UIWorldHost::ShowQuestStepDetails, EventWord(data));
        m_host->BlockWorldClick(1);
        return 1;
    case 625:
    case 624:
    case 631:
        if (kind == kEvClick) {
            if (id == 625) {
                openPage(0);
                // The story page requests quest -1 after opening.
                m_host->RequestStoryQuest(-1);
            } else if (id == 624) {
                openPage(1);
                m_host->RequestQuestJournal();
            } else {
                openPage(2);
                m_host->RequestWarDiary();
            }
        }
        return BlockClick(kind, false);
    case 626:
        if (kind == kEvClick) m_host->RequestQuitTask();
        return BlockClick(kind, false);
    case 629:
    case 630:
        // Button 629 sends 0 and button 630 sends 1.
        if (kind == kEvClick) CallPort(m_world, &CMVL_UIWorldHost::PageStoryQuests, id == 629 ? 0 : 1);
        return BlockClick(kind, false);
    default: return 0;
    }
}
