/*
 * Maps numbered slot locations to the client's stored items: ground, cursor, equipment, relic
 * vault, action bar, bag, side pockets, trade offer, loot and stash. ItemSlot resolves a location
 * to a MVL_SlotRef. PlaceItem assigns server placements through that ref and refreshes whichever
 * window shows the location. Left clicks go to server requests, or to local action-bar edits that
 * use the cursor mode and held slot kept in m_control and m_mouseSlot. Right clicks use, draw or
 * open a menu for what a slot holds. Also checks targets and ranges for powers and skills, and
 * builds tooltips from name, extra-data lines and description pieces.
 */
#include "client/app/MVL_Game.h"

#include "Engine/engine/RegistryEntry.h"

#include <algorithm>

namespace {

// Location 0 is the ground, which has no stored slot, and 1 is the item on the cursor.
constexpr uint32_t kGround = 0, kCursor = 1;
// Equipment spans 2–10, and 10 is the weapon slot.
constexpr uint32_t kFirstEquipment = 2, kWeaponSlot = 10;
constexpr uint32_t kFirstRelic = 12, kLastRelic = 27;
// Forty action-bar locations, shown ten per hotbar page.
constexpr uint32_t kFirstActionSlot = 28, kLastActionSlot = 67;
constexpr uint32_t kFirstBagSlot = 86, kLastBagSlot = 133;
constexpr uint32_t kFirstPocket = 151, kLastPocket = 156;
constexpr uint32_t kFirstOffer = 163, kLastOffer = 168;
constexpr uint32_t kFirstLoot = 175, kLastLoot = 180;
constexpr uint32_t kFirstStash = 182, kLastStash = 229;
constexpr uint32_t kActionPageSlots = 10;
constexpr uint32_t kLootSlots = 6;

// Slot flag bits. Action-bar entries keep these in their type field.
constexpr uint8_t kDetailed = 0x01, kItemFlag = 0x08, kWeaponFlag = 0x10, kSkillFlag = 0x20, kPowerFlag = 0x40,
                  kChainFlag = 0x80;
constexpr uint8_t kHeldItemFlags = kItemFlag | kWeaponFlag;
constexpr uint8_t kAbilityFlags = kSkillFlag | kPowerFlag | kChainFlag;
constexpr int32_t kShiftKey = 1, kAltKey = 2;

constexpr uint32_t kInventoryState = 0x2002;
constexpr uint32_t kTypeItem = 0, kTypePower = 2, kTypeSkill = 3;
constexpr uint32_t kChainIconBase = 100;
constexpr uint32_t kNormalCursor = 1, kCombatCursor = 2;

constexpr uint32_t kDropQuestionText = 131, kNothingHeldText = 1040, kNoStanceText = 2125;
constexpr uint32_t kNoTargetText = 1105, kObjectTargetText = 1030, kNotInViewText = 1104, kTooFarText = 1059;
constexpr uint32_t kShortTooltipText = 1130;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr float kFarPowerRange = 3000.0f;
constexpr uint32_t kWeaponRangePower = 1, kFarPower = 2;
constexpr int32_t kExtraTextChars = 256;

// Tests bits 12–15 of the UI state for the value 2. kInventoryState passes this test.
bool OnGameScreen(uint32_t state) { return (state & 0xF000) == 0x2000; }

bool Between(uint32_t value, uint32_t low, uint32_t high) { return value >= low && value <= high; }

// Appends up to n units while capacity is left; false once it is used up.
bool Append(char16_t* out, int32_t capacity, int32_t& length, const char16_t* text, int32_t n)
{
    // A negative n appends nothing. Once length reaches capacity the call returns false, even when
    // the piece fit exactly, and that stops every later append.
    const int32_t taken = std::clamp(n, 0, capacity - length);
    std::copy(text, text + taken, out + length);
    length += taken;
    return length < capacity;
}

bool AppendPiece(char16_t* out, int32_t capacity, int32_t& length, const char16_t* text, int32_t n)
{
    static constexpr char16_t kLineBreak[] = {u'\\', u'n'};
    // The separator is a backslash followed by 'n', not a newline character. It is skipped when
    // the text itself filled the buffer.
    return Append(out, capacity, length, text, n) && Append(out, capacity, length, kLineBreak, 2);
}

} // namespace

// Returns nullopt for the ground, unknown locations, a trade offer with no trade, or a container
// location whose open container is of a different type.
std::optional<MVL_SlotRef> CMVL_Game::ItemSlot(uint32_t loc)
{
    MVL_OwnData& own = m_data.m_own.data;
    MVL_ContainerRecord& container = m_items.container;
    auto ref = [](auto& place, uint8_t& flags) { return std::optional<MVL_SlotRef>(MVL_SlotRef{place.item, place.count, flags}); };
    if (loc == kCursor)
        return ref(m_mouseSlot, m_mouseSlot.identified);
    if (Between(loc, kFirstEquipment, kWeaponSlot)) {
        // Uses index loc - 1, so loc 2 is equipment[1], loc 10 is equipment[9], and equipment[0]
        // is never reached this way.
        MVL_ItemEntry& e = own.equipment[loc - 1];
        return ref(e, e.identified);
    }
    if (Between(loc, kFirstActionSlot, kLastActionSlot)) {
        MVL_HotbarSlot& h = m_data.m_own.hotbar[loc - kFirstActionSlot];
        // For the action bar, count carries the filled marker and flags carries the slot type.
        return MVL_SlotRef{h.id, h.filled, h.type};
    }
    if (Between(loc, kFirstBagSlot, kLastBagSlot)) {
        const uint32_t index = loc - kFirstBagSlot;
        // Bag location 86 + k is row k / kOwnInventorySlots, column k % kOwnInventorySlots.
        MVL_ItemEntry& e = own.inventory[index / kOwnInventorySlots][index % kOwnInventorySlots];
        return ref(e, e.identified);
    }
    if (Between(loc, kFirstPocket, kLastPocket)) {
        MVL_ItemPlace& p = m_items.sidePockets[loc - kFirstPocket];
        return ref(p, p.identified);
    }
    if (Between(loc, kFirstOffer, kLastOffer) && m_items.trade) {
        MVL_ItemPlace& p = m_items.trade->offer[loc - kFirstOffer];
        return ref(p, p.identified);
    }
    // kContainerPlaces acts as "no record" until a matching range sets a real index.
    uint32_t record = kContainerPlaces;
    if (Between(loc, kFirstLoot, kLastLoot) && container.type == MVL_ContainerRecord::kLoot)
        record = loc - kFirstLoot;
    else if (Between(loc, kFirstStash, kLastStash) && container.type == MVL_ContainerRecord::kStash)
        record = (loc - kFirstStash) % kContainerPlaces;     // only the shown tab is held
    else if (Between(loc, kFirstRelic, kLastRelic) && container.type == MVL_ContainerRecord::kRelicVault)
        record = loc - kFirstRelic;
    if (record < kContainerPlaces) {
        MVL_ItemPlace& p = container.places[record];
        return ref(p, p.identified);
    }
    return std::nullopt;
}

// ---- placement --------------------------------------------------------------------------------------

void CMVL_Game::PlaceItem(uint32_t item, uint8_t count, uint8_t loc, uint8_t flags)
{
    // The state is read before any window closes, so the inventory test below sees the screen as
    // it was.
    const uint32_t state = m_ui ? m_ui->GetUIState() : 0;
    if (loc == kCursor) {
        // A bare-handed weapon never goes onto the cursor.
        if (item == kBareHandedWeapon)
            return;
        if (item == 0) {
            m_mouseSlot = ItemPlace{};
            ResetCursorMode();
            return;
        }
        m_mouseSlot = {item, count, flags};
        uint32_t icon = 0;
        // The cursor shows the item's table icon, and the held icon's count follows the placed
        // count.
        m_tables.GetItemValues(item, kTypeItem, nullptr, &icon, nullptr);
        m_cursor.icon = static_cast<int32_t>(icon);
        m_control.cursorMode = MVL_ItemCursor::kItem;
        if (m_ui) {
            m_ui->SetHeldIcon(m_cursor.icon);
            m_ui->SetHeldIconCount(count);
        }
        return;
    }
    std::optional<MVL_SlotRef> slot = ItemSlot(loc);
    // Trade-offer locations are never written here, and neither is any location that has no slot.
    if (!slot || Between(loc, kFirstOffer, kLastOffer))
        return;
    if (Between(loc, kFirstEquipment, kWeaponSlot)) {
        // Worn items always show their details; the server's count and flags are not kept.
        slot->item = item;
        slot->count = item != 0 ? 1 : 0;
        slot->flags = item != 0 ? kDetailed : 0;
    } else {
        slot->item = item;
        slot->count = count;
        slot->flags = flags;
    }
    // Equipment and bag share the inventory window.
    if (Between(loc, kFirstEquipment, kWeaponSlot) || Between(loc, kFirstBagSlot, kLastBagSlot)) {
        RefreshInventoryIfShown();
        return;
    }
    if (Between(loc, kFirstActionSlot, kLastActionSlot)) {
        RefreshActionBarFor(loc);
        return;
    }
    if (Between(loc, kFirstPocket, kLastPocket)) {
        if (!m_ui || !OnGameScreen(state))
            return;
        if (m_ui->IsTradeWindowOpen())
            RefreshTradeWindow();
        else if (m_ui->IsSidePocketWindowOpen())
            RefreshSidePockets();
        return;
    }
    // A container location of the open container.
    const MVL_ContainerRecord& container = m_items.container;
    const bool loot = container.type == MVL_ContainerRecord::kLoot;
    // Checked after the write above, so a place just set to count 0 counts as empty.
    const bool emptied = std::all_of(std::begin(container.places), std::end(container.places),
                                     [](const MVL_ItemPlace& p) { return p.count == 0; });
    // A container with a nonzero containerByte whose last item was removed closes. Loot also tells
    // the server. The inventory screen toggles only when it was the state before closing.
    if (container.containerByte != 0 && item == 0 && emptied) {
        if (loot) {
            RequestCloseLoot();
            if (m_ui)
                m_ui->ShowLootWindow(0, 1);
        } else if (m_ui) {
            m_ui->ShowStashWindow(0, -1, 1);
        }
        if (m_ui && state == kInventoryState)
            m_ui->ToggleInventoryScreen(m_ui->GetInventoryGroup());
    }
    // The UI state is read again because the windows closed above may have changed it.
    if (!m_ui || !OnGameScreen(m_ui->GetUIState()))
        return;
    if (m_ui->IsContainerWindowOpen() || (loot && m_ui->IsLootWindowOpen()))
        RefreshContainerWindow();
}

void CMVL_Game::RefreshActionBarFor(uint32_t loc)
{
    // The page is (loc - 28) / 10. For example, loc 45 is page 1, and the bar is redrawn only if
    // page 1 is showing.
    if (m_ui && m_world && m_ui->IsHotbarShown() &&
        static_cast<int32_t>((loc - kFirstActionSlot) / kActionPageSlots) == m_ui->GetHotbarPage())
        m_world->RefreshActionBar();
}

void CMVL_Game::ResetCursorMode()
{
    m_mouseSlot = ItemPlace{};
    m_control.cursorMode = MVL_ItemCursor::kNothing;
    // The cursor becomes the combat cursor while a weapon is drawn.
    m_cursor.icon = m_worldEntry.drawnWeapon != 0 ? kCombatCursor : kNormalCursor;
    if (m_ui) {
        m_ui->SetCursorIcon(m_cursor.icon);
        m_ui->SetHeldIcon(0);
    }
}

void CMVL_Game::PickOntoCursor(int32_t mode, uint32_t id, int32_t icon)
{
    m_control.cursorMode = mode;
    // The held count stays 0, so ClickActionBarSlot's branch for holding an item never fires for a
    // picked skill or power.
    m_mouseSlot = {id, 0, 0};
    m_cursor.icon = icon;
    if (m_ui)
        m_ui->SetHeldIcon(icon);
}

// ---- clicks -----------------------------------------------------------------------------------------

void CMVL_Game::OnContainerSlotClick(int32_t slot, int32_t left, int32_t x, int32_t y, int32_t keys)
{
    const MVL_ContainerRecord& container = m_items.container;
    int32_t loc = 0;
    // Container slots are 1-based. Stash slots add one kContainerPlaces block per shown tab,
    // clamped to tabs 0–2. For example, tab 1 slot 3 becomes 184 + kContainerPlaces, and ItemSlot
    // maps that back to record 2.
    if (container.type == MVL_ContainerRecord::kLoot && slot >= 1 && slot <= static_cast<int32_t>(kLootSlots))
        loc = slot + static_cast<int32_t>(kFirstLoot) - 1;
    else if (container.type == MVL_ContainerRecord::kStash && slot >= 1 && slot <= static_cast<int32_t>(kContainerPlaces))
        loc = slot + static_cast<int32_t>(kFirstStash) - 1 + static_cast<int32_t>(kContainerPlaces) *
                                                                  std::clamp(container.shownTab, 0, 2);
    else if (container.type == MVL_ContainerRecord::kRelicVault && slot >= 1 &&
             slot <= static_cast<int32_t>(kContainerPlaces))
        loc = slot + static_cast<int32_t>(kFirstRelic) - 1;
    if (loc != 0)
        OnItemSlotClick(loc, left, x, y, left ? keys : 0);
}

void CMVL_Game::OnItemSlotClick(int32_t loc, int32_t left, int32_t, int32_t, int32_t keys)
{
    if (loc < 0 || loc >= static_cast<int32_t>(kSlotLocations))
        return;
    const uint32_t location = static_cast<uint32_t>(loc);
    if (!left) {
        RightClickSlot(location, keys);
        return;
    }
    const uint8_t shift = (keys & kShiftKey) ? 1 : 0;
    // Dropping is not sent right away. The payload {0, shift} is stored as the question's accept
    // reply and goes out only if the question is accepted.
    if (location == kGround) {
        if (m_mouseSlot.item == 0) {
            ShowSystemString(kNothingHeldText, kSystemColour);
            return;
        }
        const uint8_t reply[] = {0, shift};
        m_dialogReplies.Reset(DELIVERY_GUARANTEED_LOW);
        m_dialogReplies.SetReply(CMVL_DialogReplies::kAccept, 0x7048, sizeof reply, reply);
        if (m_ui)
            m_ui->ShowQuestion(1, kDropQuestionText, 0, nullptr);
        return;
    }
    if (Between(location, kFirstActionSlot, kLastActionSlot))
        ClickActionBarSlot(location, keys);
    else
        RequestClickSlot(static_cast<uint8_t>(location), shift);
}

void CMVL_Game::ClickActionBarSlot(uint32_t loc, int32_t keys)
{
    const uint8_t shift = (keys & kShiftKey) ? 1 : 0;
    MVL_HotbarSlot& slot = m_data.m_own.hotbar[loc - kFirstActionSlot];
    const int32_t mode = m_control.cursorMode;
    // Shift-clicking a skill, power or chain-power entry clears it locally, with no request.
    if (shift && (slot.type & kAbilityFlags)) {
        slot = MVL_HotbarSlot{};
        RefreshActionBarFor(loc);
        return;
    }
    if (m_mouseSlot.item != 0 && m_mouseSlot.count != 0 && mode == MVL_ItemCursor::kItem) {
        // A skill or power entry is cleared before the request, so the held item can take its
        // place.
        if (slot.type & (kSkillFlag | kPowerFlag))
            slot = MVL_HotbarSlot{};
        RequestClickSlot(static_cast<uint8_t>(loc), shift);
        return;
    }
    if (mode >= MVL_ItemCursor::kSkill && mode <= MVL_ItemCursor::kChainPower) {
        // An ability cannot be placed over an item, a weapon, or the location recorded as the
        // drawn weapon's; the click goes to the server instead.
        if ((slot.type & kHeldItemFlags) || loc == m_data.m_own.data.weaponSlot) {
            RequestClickSlot(static_cast<uint8_t>(loc), shift);
            return;
        }
        constexpr uint8_t kPickedFlags[] = {kSkillFlag, kPowerFlag, kChainFlag};
        // The flag comes from the mode's offset from kSkill, so the three cursor modes must be
        // consecutive, in the order skill, power, chain power.
        slot = {m_mouseSlot.item, 1, kPickedFlags[mode - MVL_ItemCursor::kSkill]};
        RefreshActionBarFor(loc);
        ResetCursorMode();
        return;
    }
    if (slot.id == 0) {
        RequestClickSlot(static_cast<uint8_t>(loc), shift);
        return;
    }
    // The hand counts as busy when it holds an item or is in any cursor mode.
    const bool holding = m_mouseSlot.item != 0 || mode != MVL_ItemCursor::kNothing;
    if (slot.type & (kSkillFlag | kPowerFlag)) {
        if (holding)
            return;
        const bool skill = (slot.type & kSkillFlag) != 0;
        uint32_t icon = 0;
        if (!m_tables.GetItemValues(slot.id, skill ? kTypeSkill : kTypePower, nullptr, &icon, nullptr))
            return;
        PickOntoCursor(skill ? MVL_ItemCursor::kSkill : MVL_ItemCursor::kPower, slot.id, static_cast<int32_t>(icon));
    } else if (slot.type & kChainFlag) {
        if (holding)
            return;
        // A chain power's icon is its id plus 100.
        PickOntoCursor(MVL_ItemCursor::kChainPower, slot.id, static_cast<int32_t>(slot.id + kChainIconBase));
    } else {
        RequestClickSlot(static_cast<uint8_t>(loc), shift);
        return;
    }
    // Picking moves the ability onto the cursor, so its action-bar entry is emptied.
    slot = MVL_HotbarSlot{};
    RefreshActionBarFor(loc);
}

void CMVL_Game::SendWeapon(uint32_t item, uint32_t loc) { RequestWeaponChange(item, static_cast<uint8_t>(loc)); }

void CMVL_Game::OpenItemMenu(uint32_t item, uint8_t count, uint32_t loc)
{
    m_evaluationPick.item = item;
    m_evaluationPick.count = count;
    m_evaluationPick.loc = static_cast<uint8_t>(loc);
    BuildContextMenu(5, 1);
}

void CMVL_Game::RightClickSlot(uint32_t loc, int32_t keys)
{
    const bool alt = (keys & kAltKey) != 0;
    std::optional<MVL_SlotRef> slot = ItemSlot(loc);
    // Equipment 2–9 only opens the item menu. The weapon slot 10 is handled separately below.
    if (Between(loc, kFirstEquipment, kWeaponSlot - 1)) {
        if (slot->item != 0)
            OpenItemMenu(slot->item, 1, loc);
        return;
    }
    if (loc == kWeaponSlot) {
        const uint8_t drawnAt = m_data.m_own.data.weaponSlot;
        // With an item in the weapon slot, Alt opens the menu; otherwise a click sheathes the
        // weapon if it is drawn from slot 10 and draws it if not. On an empty slot, a click
        // sheathes whatever is drawn, or draws bare hands when nothing is.
        if (slot->item != 0 && alt)
            OpenItemMenu(slot->item, 1, loc);
        else if (slot->item != 0)
            drawnAt == kWeaponSlot ? SendWeapon(0, 0) : SendWeapon(slot->item, loc);
        else
            drawnAt != 0 ? SendWeapon(0, 0) : SendWeapon(kBareHandedWeapon, loc);
        return;
    }
    if (Between(loc, kFirstActionSlot, kLastActionSlot)) {
        if (slot->item == 0) {
            if (!alt)
                SendWeapon(kBareHandedWeapon, loc);
            return;
        }
        const uint8_t flags = slot->flags;
        if (alt) {
            if (flags & kHeldItemFlags)
                OpenItemMenu(slot->item, slot->count, loc);
            return;
        }
        // The first matching flag in this order decides the action. Chain powers are sent with
        // index id - 1.
        if (flags & kSkillFlag)
            UseSkill(slot->item);
        else if (flags & kPowerFlag)
            UsePower(slot->item);
        else if (flags & kChainFlag)
            RequestActivateChainPower(0, slot->item - 1);
        else if (flags & kWeaponFlag)
            SendWeapon(slot->item, loc);
        else if (flags & kItemFlag)
            RequestActivateItem(slot->item, OwnId(), static_cast<uint8_t>(loc));
        return;
    }
    const bool itemPlace = Between(loc, kFirstRelic, kLastRelic) || Between(loc, kFirstBagSlot, kLastBagSlot) ||
                           Between(loc, kFirstPocket, kLastPocket) || Between(loc, kFirstOffer, kLastOffer) ||
                           Between(loc, kFirstLoot, kLastLoot) || Between(loc, kFirstStash, kLastStash);
    if (itemPlace && slot && slot->item != 0)
        OpenItemMenu(slot->item, slot->count, loc);
}

// ---- powers and skills ------------------------------------------------------------------------------

void CMVL_Game::UsePower(uint32_t power)
{
    // A power cannot be used while an item is on the cursor, and every power needs a stance.
    if (m_control.cursorMode == MVL_ItemCursor::kItem)
        return;
    if (m_worldEntry.stance == 0) {
        ShowSystemString(kNoStanceText, kSystemColour);
        return;
    }
    uint32_t rules = 0;
    if (!m_tables.GetItemValues(power, kTypePower, &rules, nullptr, nullptr))
        return;
    // The high 16 bits give the power's kind, and any nonzero low 16 bits mean it needs a target.
    // Kind 0 is used on self, and kinds above 2 are ignored.
    const int32_t kind = static_cast<int32_t>(rules >> 16);
    const bool needsTarget = (rules & 0xFFFF) != 0;
    const MVL_Vec3 noPosition{};
    if (kind == 0) {
        RequestActivatePower(power, OwnId(), noPosition, 0, 0);
        return;
    }
    if (kind > 2)
        return;
    const uint32_t target = SelectedTarget();
    const MVL_EntityRecord* record = target ? m_data.FindEntity(target) : nullptr;
    const CZPH_RegistryEntry* handle = record ? record->engineHandle : nullptr;
    // With no selected entity, or a game object selected, a power that needs a target shows the
    // matching message; one that does not is used on self.
    if (!handle || handle->kind == CZPH_RegistryEntry::kGameObject) {
        if (needsTarget)
            ShowSystemString(handle ? kObjectTargetText : kNoTargetText, kGreen);
        else
            RequestActivatePower(power, OwnId(), noPosition, 0, 0);
        return;
    }
    float range = 0.0f;
    // Here the kind is 1 or 2, so GetPowerRange always sets range from the same rule lookup.
    GetPowerRange(power, range);
    if (!IsEntityInView(handle))
        ShowSystemString(kNotInViewText, kGreen);
    else if (GetDistanceToEntity(handle, 1) > range * range)
        ShowSystemString(kTooFarText, kGreen);
    else
        RequestActivatePower(power, target, noPosition, 0, 0);
}

// Returns false, leaving range unchanged, for unknown powers and for kinds other than 1 and 2.
bool CMVL_Game::GetPowerRange(uint32_t power, float& range) const
{
    uint32_t rules = 0;
    if (!m_tables.GetItemValues(power, kTypePower, &rules, nullptr, nullptr))
        return false;
    switch (rules >> 16) {
    case kWeaponRangePower:
        range = static_cast<float>(m_data.m_own.data.weaponRange);
        return true;
    case kFarPower:
        range = kFarPowerRange;
        return true;
    default:
        return false;
    }
}

void CMVL_Game::UseSkill(uint32_t skill)
{
    uint32_t rules = 0;
    if (!m_tables.GetItemValues(skill, kTypeSkill, &rules, nullptr, nullptr))
        return;
    uint32_t target = 0;
    // Nonzero rules mean the skill needs a selected target. Skills that take no target still check
    // for one when their rules say so.
    if (rules != 0) {
        target = SelectedTarget();
        if (target == 0) {
            ShowSystemString(kNoTargetText, kGreen);
            return;
        }
    }
    // Unknown skill ids do nothing.
    switch (skill) {
    case 1: RequestSkillCraftMedicine(); break;
    case 2: RequestSkillCraftWeapon(); break;
    case 3: RequestSkillDetectHidden(); break;
    case 4: RequestEvaluate(target); break;
    case 5: RequestSkillIdentify(); break;
    case 6: RequestSkillStealing(target); break;
    case 7: RequestSkillResuscitate(target); break;
    case 8: RequestSkillStealth(); break;
    case 9: RequestSkillSprint(); break;
    case 10: RequestSkillCraftJewelry(); break;
    case 11: RequestSkillCraftWearable(); break;
    case 12: RequestSkillTaunt(target); break;
    case 13: RequestSkillGuard(target); break;
    default: break;
    }
}

// ---- tooltips ---------------------------------------------------------------------------------------

int32_t CMVL_Game::BuildItemTooltip(uint32_t id, uint32_t type, uint32_t tooltipFlags, int32_t detailed,
                                    const char16_t* extra, int32_t extraLength, char16_t* out, int32_t capacity)
{
    int32_t length = 0;
    // With no buffer or no capacity, nothing is written and 0 is returned.
    if (!out || capacity <= 0)
        return 0;
    char16_t piece[kTooltipChars];
    uint32_t n = kTooltipChars;
    if (!m_tables.GetItemName(id, type, piece, &n))
        n = 0;
    // Each piece is followed by a separator, and building stops with the length so far as soon as
    // the buffer fills. A failed name lookup still appends an empty piece.
    if (!AppendPiece(out, capacity, length, piece, static_cast<int32_t>(n)))
        return length;
    if (detailed) {
        uint16_t records[kTooltipChars];
        uint32_t units = kTooltipChars;
        if (!m_tables.GetItemExtData(id, type, records, &units))
            units = 0;
        for (uint32_t i = 0; i + 3 <= units; i += 3) {
            if (records[i] == 0)
                continue;
            const int32_t written = m_textTable.Format2(records[i], records[i + 1], records[i + 2], piece,
                                                        CMVL_TextTable::kTextCapacity);
            if (!AppendPiece(out, capacity, length, piece, written))
                return length;
        }
        // Tooltip flag bit 0 drops the description.
        if (!(tooltipFlags & 1)) {
            n = kTooltipChars;
            if (!m_tables.GetItemDescription(id, type, piece, &n))
                n = 0;
            if (!AppendPiece(out, capacity, length, piece, static_cast<int32_t>(n)))
                return length;
        }
    } else {
        // A tooltip that is not detailed holds only the name and one fixed short text.
        const int32_t written = m_textTable.Format(kShortTooltipText, piece, CMVL_TextTable::kTextCapacity, 0);
        if (!AppendPiece(out, capacity, length, piece, written))
            return length;
    }
    if (extra && extraLength > 0)
        AppendPiece(out, capacity, length, extra, std::min(extraLength, kExtraTextChars));
    return length;
}

void CMVL_Game::ShowSlotTooltip(uint32_t id, uint32_t type, uint32_t tooltipFlags, uint32_t object, int32_t detailed,
                                const char16_t* extra, int32_t extraLength)
{
    char16_t text[kTooltipChars];
    const int32_t length = BuildItemTooltip(id, type, tooltipFlags, detailed, extra, extraLength, text, kTooltipChars);
    if (m_ui)
        m_ui->SetSlotTooltip(object, text, length, m_tables.GetItemColour(id, type));
}
