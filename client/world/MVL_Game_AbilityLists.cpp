/*
 * Draws and drives the skill, power and stance list screens from one table of screen objects.
 * AbilityList gives a view onto the matching list in the player's own data. RefreshAbilityList
 * draws seven rows starting at the view's firstShown. PageAbilityList moves firstShown and either
 * redraws or asks the server for the missing page. RaiseAbility sends the shown entry's id.
 * OnAbilityListClick uses an entry, picks it up on the cursor or drops it into the first free
 * hotbar slot.
 */
#include "client/app/MVL_Game.h"

#include "platform/core/ByteIO.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int32_t kShownRows = 7;
constexpr int32_t kOutOfListIcon = 100;        // rows past what the list can hold
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int32_t kAltKey = 2;
constexpr int32_t kServerItemHeld = 1;
constexpr uint32_t kBarPageSlots = 10;

// A list screen: its rows' icon, name, level and raise objects, the points box, the item-table type of its
// entries, the raise request and, for skills and powers, the cursor mode and action-bar flags of a picked entry.
struct ListScreen {
    uint32_t rows[kShownRows][4];
    uint32_t points;
    uint32_t itemType;
    uint16_t raiseRequest;
    int32_t (CMVL_Game::*requestPage)(uint16_t);
    int32_t cursorMode;
    uint8_t barFlags;
};

// kScreens[kind] picks a row, so the rows follow the kind values: the first is the skill screen,
// the second the power screen and the third the stance screen. The stance row has cursor mode 0
// and no bar flags, and no stance click handler is defined here.
const ListScreen kScreens[] = {
    {{{431, 432, 433, 434}, {436, 437, 438, 439}, {441, 442, 443, 444}, {446, 447, 448, 449}, {451, 452, 453, 454},
      {462, 463, 464, 465}, {467, 468, 469, 470}},
     458, 3, 0x201E, &CMVL_Game::RequestSkillList, 2, 0x20},
    {{{480, 481, 482, 483}, {488, 485, 486, 487}, {493, 490, 491, 492}, {498, 495, 496, 497}, {503, 500, 501, 502},
      {509, 510, 511, 512}, {514, 515, 516, 517}},
     505, 2, 0x201F, &CMVL_Game::RequestPowerList, 3, 0x40},
    {{{386, 387, 388, 389}, {391, 392, 393, 394}, {396, 397, 398, 399}, {401, 402, 403, 404}, {406, 407, 408, 409},
      {415, 416, 417, 418}, {420, 421, 422, 423}},
     411, 1, 0x201D, &CMVL_Game::RequestStanceList, 0, 0},
};

// A negative snprintf result is passed on as an empty text instead of a negative length.
void PrintUnsigned(CMVL_UIEvent& ui, uint32_t object, uint32_t value, uint32_t colour) {
    char text[16];
    const int32_t n = std::snprintf(text, sizeof text, "%u", value);
    ui.SetObjectTextA(object, 0, text, std::max(n, 0), colour, 1, 0, 1);
}

template <uint32_t N>
CMVL_Game::AbilityListView ViewOf(MVL_AbilityList<N>& list) {
    return {list.entries, N, list.count, list.points, list.firstShown};
}

} // namespace

// SetListPage and PageAbilityList assign firstShown through the returned view. Built-in assignment
// to a member of a returned value only compiles if firstShown refers to the list's own field, so
// these writes change the stored list.
CMVL_Game::AbilityListView CMVL_Game::AbilityList(AbilityListKind kind) {
    MVL_OwnData& d = m_data.m_own.data;
    return kind == kSkillList ? ViewOf(d.skills) : kind == kPowerList ? ViewOf(d.powers) : ViewOf(d.stances);
}

// Loaded accepts any slot within the list's capacity that holds a non-zero id. Listed also
// requires the index to be below the server's count. A negative index fails both checks.
const MVL_AbilityEntry* CMVL_Game::AbilityListView::Loaded(int64_t index) const {
    if (index < 0 || index >= static_cast<int64_t>(capacity) || entries[index].id == 0) return nullptr;
    return &entries[index];
}

const MVL_AbilityEntry* CMVL_Game::AbilityListView::Listed(int64_t index) const {
    return index < static_cast<int64_t>(count) ? Loaded(index) : nullptr;
}

// A negative page is stored as 0. Any page other than the skill and stance pages is treated as the
// power list.
void CMVL_Game::SetListPage(CMVL_UIWorldHost::ListPage list, int32_t page) {
    const AbilityListKind kind = list == CMVL_UIWorldHost::kSkillListPage    ? kSkillList
                                 : list == CMVL_UIWorldHost::kStanceListPage ? kStanceList
                                                                             : kPowerList;
    AbilityList(kind).firstShown = static_cast<uint32_t>(std::max(page, 0));
}

// Each of the seven rows shows entry firstShown + row. A listed entry with a non-zero icon gets
// its icon, name, level, raise button and tooltip. A failed name lookup leaves the name empty.
// Every other row is cleared.
void CMVL_Game::RefreshAbilityList(AbilityListKind kind) {
    const ListScreen& screen = kScreens[kind];
    const AbilityListView list = AbilityList(kind);
    for (int32_t r = 0; r < kShownRows; ++r) {
        const uint32_t* objects = screen.rows[r];
        const int64_t k = static_cast<int64_t>(list.firstShown) + r;
        bool filled = false;
        if (const MVL_AbilityEntry* entry = list.Listed(k)) {
            filled = true;
            const uint32_t icon = entry->values[1];
            if (icon != 0) {
                char16_t name[CMVL_TextTable::kTextCapacity];
                uint32_t length = CMVL_TextTable::kTextCapacity;
                if (!m_tables.GetItemName(entry->id, screen.itemType, name, &length)) length = 0;
                m_uiEvent.ResetSlot(objects[0], static_cast<int32_t>(icon));
                m_uiEvent.SetObjectText(objects[1], 0, name, static_cast<int32_t>(length), kWhite, 1, 0, 1);
                PrintUnsigned(m_uiEvent, objects[2], entry->level, kWhite);
                m_uiEvent.ShowEnabled(objects[3], list.points > 0);
                ShowSlotTooltip(entry->id, screen.itemType, 0, objects[0], 1, nullptr, 0);
                continue;
            }
        }
        // Rows past the list's capacity get icon 100. For example, with a capacity of 8 and
        // firstShown 5, rows 3 to 6 (entries 8 to 11) show it, while rows below the capacity show
        // nothing.
        m_uiEvent.ResetSlot(objects[0], k >= static_cast<int64_t>(list.capacity) ? kOutOfListIcon : 0);
        m_uiEvent.SetObjectText(objects[1], 0, nullptr, 0, CMVL_UIEvent::kKeepColour, 1, 0, 1);
        m_uiEvent.SetObjectText(objects[2], 0, nullptr, 0, CMVL_UIEvent::kKeepColour, 1, 0, 1);
        // A listed entry whose icon is 0 still gets a usable raise button while points remain.
        m_uiEvent.ShowEnabled(objects[3], filled && list.points > 0);
    }
    PrintUnsigned(m_uiEvent, screen.points, static_cast<uint32_t>(list.points), CMVL_UIEvent::kKeepColour);
    if (kind != kStanceList) CallPort(m_world, &CMVL_WorldPort::UpdateCooldowns);
}

// Up moves back by step and never goes below 0; at the top it does nothing. Down stops once the
// last server-counted entry is shown. For example, with count 20 and first 13, 13 + 7 reaches 20
// and nothing moves.
void CMVL_Game::PageAbilityList(AbilityListKind kind, int32_t up, int32_t step) {
    const ListScreen& screen = kScreens[kind];
    AbilityListView list = AbilityList(kind);
    const int64_t first = list.firstShown;
    if (up) {
        if (first == 0) return;
        list.firstShown = static_cast<uint32_t>(std::max<int64_t>(first - step, 0));
        RefreshAbilityList(kind);
        return;
    }
    if (first + kShownRows >= list.count) return;
    const int64_t next = std::max<int64_t>(first + step, 0);
    list.firstShown = static_cast<uint32_t>(next);
    // The new page is drawn locally only if its last row is already loaded. Otherwise the page
    // request goes out with firstShown already moved, its start cut to 16 bits.
    if (list.Loaded(next + kShownRows - 1))
        RefreshAbilityList(kind);
    else
        (this->*screen.requestPage)(static_cast<uint16_t>(next));
}

// Row is 1-based, so row 1 is entry firstShown. A row with no listed entry sends nothing.
void CMVL_Game::RaiseAbility(AbilityListKind kind, int32_t row) {
    const AbilityListView list = AbilityList(kind);
    const MVL_AbilityEntry* entry = list.Listed(static_cast<int64_t>(list.firstShown) + row - 1);
    if (!entry) return;
    plat::ByteWriter w;
    w.U32(entry->id);
    SendRequest(kScreens[kind].raiseRequest, w, DELIVERY_GUARANTEED_LOW);
}

// A non-left click uses the skill or power; a stance does nothing. A left click has three
// outcomes: it drops the entry if the cursor already holds it, picks it up otherwise, or, with Alt
// held, files it on the action bar.
void CMVL_Game::OnAbilityListClick(AbilityListKind kind, int32_t row, int32_t leftButton, int32_t keys) {
    const ListScreen& screen = kScreens[kind];
    const AbilityListView list = AbilityList(kind);
    const MVL_AbilityEntry* entry = list.Listed(static_cast<int64_t>(list.firstShown) + row - 1);
    if (!entry) return;
    if (!leftButton) {
        if (kind == kSkillList) UseSkill(entry->id);
        else if (kind == kPowerList) UsePower(entry->id);
        return;
    }
    const bool onCursor = m_control.cursorMode == screen.cursorMode && m_mouseSlot.item == entry->id;
    // With Alt held, the entry goes into the first slot with id 0 on the shown hotbar page. The
    // page is clamped to 0..3, and each page covers 10 slots of the hotbar array. The slot stores
    // count 1 and the screen's bar flags. If the page is full, nothing happens.
    if (keys & kAltKey) {
        const uint32_t page = static_cast<uint32_t>(std::clamp(m_uiEvent.State().hotbarPage, 0, 3));
        MVL_HotbarSlot* first = m_data.m_own.hotbar + page * kBarPageSlots;
        MVL_HotbarSlot* slot = std::find_if(first, first + kBarPageSlots, [](const MVL_HotbarSlot& s) { return s.id == 0; });
        if (slot == first + kBarPageSlots) return;
        *slot = MVL_HotbarSlot{entry->id, 1, screen.barFlags};
        if (onCursor) CallPort(m_world, &CMVL_WorldPort::ResetCursorMode);
        CallPort(m_world, &CMVL_WorldPort::RefreshActionBar);
        return;
    }
    // While a server item is held, clicking a list entry neither picks it up nor drops it.
    if (m_control.cursorMode == kServerItemHeld) return;
    if (onCursor) {
        CallPort(m_world, &CMVL_WorldPort::ResetCursorMode);
        return;
    }
    const int32_t icon = static_cast<int32_t>(entry->values[1]);
    m_mouseSlot = MVL_ItemPlace{entry->id, 0, 0};
    m_items.heldIcon = icon;
    m_control.cursorMode = screen.cursorMode;
    m_uiEvent.SetHeldIcon(icon);
}

void CMVL_Game::RefreshSkillList() { RefreshAbilityList(kSkillList); }
void CMVL_Game::RefreshPowerList() { RefreshAbilityList(kPowerList); }
void CMVL_Game::RefreshStanceList() { RefreshAbilityList(kStanceList); }
void CMVL_Game::PageSkillList(int32_t up, int32_t step) { PageAbilityList(kSkillList, up, step); }
void CMVL_Game::PagePowerList(int32_t up, int32_t step) { PageAbilityList(kPowerList, up, step); }
void CMVL_Game::PageStanceList(int32_t up, int32_t step) { PageAbilityList(kStanceList, up, step); }
void CMVL_Game::RaiseSkill(int32_t row) { RaiseAbility(kSkillList, row); }
void CMVL_Game::RaisePower(int32_t row) { RaiseAbility(kPowerList, row); }
void CMVL_Game::RaiseStance(int32_t row) { RaiseAbility(kStanceList, row); }
void CMVL_Game::OnSkillListClick(int32_t row, int32_t leftButton, int32_t keys) {
    OnAbilityListClick(kSkillList, row, leftButton, keys);
}
void CMVL_Game::OnPowerListClick(int32_t row, int32_t leftButton, int32_t keys) {
    OnAbilityListClick(kPowerList, row, leftButton, keys);
}
