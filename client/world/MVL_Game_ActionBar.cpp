/*
 * Draws the ten-slot action bar page and the chain-power grid from the player's own data, and
 * turns clicks on them into use, pick-up or placement requests. RefreshActionBar and
 * RefreshChainPowerBar both end with UpdateCooldowns, because ResetSlot redraws slots and the
 * fades must be applied again. UpdateCooldowns walks the cooldown records with the list's own
 * cursor. It works out each record's fade at most once for all the slots that show it, and
 * releases records whose fade has ended.
 */
#include "client/app/MVL_Game.h"
#include "client/app/PortCall.h"
#include "platform/core/Clock.h"

#include <algorithm>

namespace {

constexpr uint8_t kItemFlag = 0x08, kWeaponFlag = 0x10, kSkillFlag = 0x20, kPowerFlag = 0x40, kChainFlag = 0x80;
constexpr uint32_t kItemType = 0, kPowerType = 2, kSkillType = 3;
constexpr uint32_t kBareHands = 0x130001;
constexpr uint32_t kLockedIcon = 100;
constexpr uint32_t kChainIconBase = 100;       // chain number n shows icon 100 + n
constexpr int32_t kChains = static_cast<int32_t>(kChainRows);
constexpr int32_t kShownChains = 3;
constexpr int32_t kLastFirstChain = kChains - kShownChains;
constexpr int32_t kCells = static_cast<int32_t>(kChainRowIds);
constexpr uint32_t kChainHeads[kShownChains] = {957, 970, 983};
constexpr uint32_t kChainCells[kShownChains] = {959, 972, 985};   // then every second id
constexpr uint32_t kPowerRowObjects[] = {480, 488, 493, 498, 503, 509, 514};
constexpr uint32_t kSkillRowObjects[] = {431, 436, 441, 446, 451, 462, 467};
constexpr int32_t kListRows = 7;
constexpr int32_t kPickedChainMode = 4, kHeldPowerMode = 3, kServerItemMode = 1;
constexpr int32_t kAltKey = 0x02;
constexpr uint32_t kSystemMagenta = 0xFFFF00FFu;

// Kinds other than power, skill and chain power give 0, and such records are not matched against
// the action bar.
uint8_t KindFlag(uint8_t kind)
{
    switch (kind) {
    case MVL_Cooldown::kPower: return kPowerFlag;
    case MVL_Cooldown::kSkill: return kSkillFlag;
    case MVL_Cooldown::kChainPower: return kChainFlag;
    default: return 0;
    }
}

// For example, row 1, cell 3 is object 972 + 2 * 3 = 978.
uint32_t ChainCell(int32_t row, int32_t cell) { return kChainCells[row] + 2 * static_cast<uint32_t>(cell); }

// The fade of one record, worked out once: the first shown slot that matches asks for it.
struct CooldownValue {
    const MVL_Cooldown& record;
    uint32_t now;
    bool known = false;
    float alpha = 1.0f;

    float Get() {
        if (!known) {
            alpha = CMVL_Game::GetCooldownAlpha(record, now);
            known = true;
        }
        return alpha;
    }
};

// Rows of a list page showing the id: first shown entry + row, below both the server's count and the capacity.
template <uint32_t N>
void FadeListRows(CMVL_UIEvent& ui, const MVL_AbilityList<N>& list, const uint32_t (&objects)[kListRows], uint32_t id,
                  CooldownValue& value)
{
    // Only entries below both the server's count and the capacity are compared. The index is
    // widened to 64 bits so that firstShown + row cannot wrap.
    const uint32_t count = std::min<uint32_t>(list.count, N);
    for (int32_t row = 0; row < kListRows; ++row) {
        const uint64_t index = static_cast<uint64_t>(list.firstShown) + static_cast<uint32_t>(row);
        if (index < count && list.entries[index].id == id)
            ui.SetSlotAlpha(objects[row], value.Get());
    }
}

} // namespace

float CMVL_Game::GetCooldownAlpha(const MVL_Cooldown& record, uint32_t now)
{
    // Elapsed ticks, so the end is found across the tick count's wrap; a span of nothing is over at once.
    const uint32_t span = record.endTick - record.startTick;
    const uint32_t elapsed = now - record.startTick;
    if (span == 0 || elapsed >= span)
        return 1.0f;
    // The fade rises from 0.25 to 0.5 over the span and jumps to 1.0 when it ends. For example,
    // with start 0xFFFFFF00 and end 0x100, the span is 512. At tick 0 the elapsed time is 256,
    // which gives an alpha of 0.375.
    const float alpha = 0.25f + 0.25f * static_cast<float>(elapsed) / static_cast<float>(span);
    return std::clamp(alpha, 0.25f, 0.5f);
}

// Draws nothing while the hotbar window is closed. The shown page is clamped to 0..3. For each
// slot, the flags pick the item table and type: item and weapon slots also show a count; chain
// slots show icon 100 + chain number with no tooltip or count; other slots are left empty.
void CMVL_Game::RefreshActionBar()
{
    const MVL_UIState& state = m_uiEvent.State();
    if (state.windows[kWinHotbar6] == 0)
        return;
    const uint32_t first = kFirstBarLocation + kBarSlots * static_cast<uint32_t>(std::clamp(state.hotbarPage, 0, 3));
    for (uint32_t i = 0; i < kBarSlots; ++i) {
        const uint32_t object = kFirstActionSlotObject + i;
        const MVL_HotbarSlot& slot = m_data.m_own.hotbar[first - kFirstBarLocation + i];
        int32_t icon = 0;
        bool counted = false, tooltip = false;
        uint32_t type = 0;
        if (slot.id != 0) {
            bool table = true;
            if (slot.type & (kItemFlag | kWeaponFlag)) {
                type = kItemType;
                counted = true;
            } else if (slot.type & kSkillFlag) {
                type = kSkillType;
            } else if (slot.type & kPowerFlag) {
                type = kPowerType;
            } else {
                table = false;
                if (slot.type & kChainFlag)
                    icon = static_cast<int32_t>(slot.id + kChainIconBase);
            }
            uint32_t value = 0;
            if (table && m_tables.GetItemValues(slot.id, type, nullptr, &value, nullptr)) {
                icon = static_cast<int32_t>(value);
                tooltip = true;
            } else if (table) {
                counted = false;
            }
        }
        m_uiEvent.ResetSlot(object, icon);
        if (counted)
            m_uiEvent.SetSlotCount(object, slot.filled);
        if (tooltip)
            ShowSlotTooltip(slot.id, type, 0, object, 1, nullptr, 0);
    }
    UpdateCooldowns();
}

// The location passed to requests is cut to 8 bits. An empty slot asks to change to bare hands.
// The weapon flag is checked before the item flag, so a slot with both flags set is treated as a
// weapon. A chain slot keeps the 1-based chain number, which the request takes 0-based.
void CMVL_Game::UseActionSlot(int32_t slot)
{
    if (slot < 0 || slot >= static_cast<int32_t>(kBarSlots))
        return;
    const int32_t page = std::clamp(m_uiEvent.State().hotbarPage, 0, 3);
    const uint32_t location = kFirstBarLocation + kBarSlots * static_cast<uint32_t>(page) + static_cast<uint32_t>(slot);
    const MVL_HotbarSlot& entry = m_data.m_own.hotbar[location - kFirstBarLocation];
    const uint8_t loc = static_cast<uint8_t>(location);
    if (entry.id == 0) {
        RequestWeaponChange(kBareHands, loc);
    } else if (entry.type & kWeaponFlag) {
        RequestWeaponChange(entry.id, loc);
    } else if (entry.type & kItemFlag) {
        RequestActivateItem(entry.id, OwnId(), loc);
    } else if (entry.type & kSkillFlag) {
        UseSkill(entry.id);
    } else if (entry.type & kPowerFlag) {
        UsePower(entry.id);
    } else if (entry.type & kChainFlag) {
        RequestActivateChainPower(0, entry.id - 1);
    }
}

// Here firstBar indexes the hotbar array directly, without kFirstBarLocation. The list pages are
// faded only while their UI state is current, and the chain grid only while its window is open.
void CMVL_Game::UpdateCooldowns()
{
    if (m_cooldowns.Count() == 0)
        return;
    const uint32_t now = plat::GetTickCount();
    const MVL_UIState& state = m_uiEvent.State();
    const bool barShown = state.windows[kWinHotbar6] != 0;
    const bool chainsShown = state.windows[kWinChainPower947] != 0;
    const uint32_t firstBar = kBarSlots * static_cast<uint32_t>(std::clamp(state.hotbarPage, 0, 3));
    const MVL_OwnData& own = m_data.m_own.data;
    const MVL_ChainPowerTable& chains = own.chainPowers;

    MVL_Cooldown* record = m_cooldowns.First();
    while (record) {
        CooldownValue value{*record, now};
        // known becomes true only for finished records or after some shown slot asked for the
        // value. A record shown nowhere therefore stays in the list until it is shown or finished.
        value.known = (record->flags & MVL_Cooldown::kFinished) != 0;
        const uint8_t flag = KindFlag(record->kind);
        if (barShown && flag != 0) {
            for (uint32_t i = 0; i < kBarSlots; ++i) {
                const MVL_HotbarSlot& slot = m_data.m_own.hotbar[firstBar + i];
                if (slot.id == record->id && (slot.type & flag))
                    m_uiEvent.SetSlotAlpha(kFirstActionSlotObject + i, value.Get());
            }
        }
        if (record->kind == MVL_Cooldown::kPower && state.uiState == CMVL_UIEvent::kStatePowers)
            FadeListRows(m_uiEvent, own.powers, kPowerRowObjects, record->id, value);
        if (record->kind == MVL_Cooldown::kSkill && state.uiState == CMVL_UIEvent::kStateSkills)
            FadeListRows(m_uiEvent, own.skills, kSkillRowObjects, record->id, value);
        // A chain-power record fades the head of the row whose chain number (c + 1) equals its id.
        // A power record fades the first cell in each shown row that holds it.
        if (chainsShown && (record->kind == MVL_Cooldown::kPower || record->kind == MVL_Cooldown::kChainPower)) {
            for (int32_t row = 0; row < kShownChains; ++row) {
                const int32_t c = chains.firstShown + row;
                if (c < 0 || c >= kChains)
                    continue;
                if (record->kind == MVL_Cooldown::kChainPower) {
                    if (record->id == static_cast<uint32_t>(c + 1))
                        m_uiEvent.SetSlotAlpha(kChainHeads[row], value.Get());
                    continue;
                }
                const int32_t powers = std::min<int32_t>(chains.rowIds[c], kCells);
                for (int32_t j = 0; j < powers; ++j) {
                    if (chains.ids[c][j] == record->id) {
                        m_uiEvent.SetSlotAlpha(ChainCell(row, j), value.Get());
                        break;
                    }
                }
            }
        }
        // Records whose fade is over are released. Release advances the cursor itself, so
        // Following is called only for records that are kept.
        if (value.known && value.alpha >= 1.0f)
            m_cooldowns.Release(record);   // the cursor moves on to the next record
        else
            m_cooldowns.Following();
        record = m_cooldowns.Current();
    }
}

// Draws nothing while the chain window is closed. Rows outside 0..kChains - 1 show a blank head
// and locked cells. A valid row shows head icon 101 + c. Columns at or past chains.count are
// locked in every row; columns within the row's powers get the power's icon and tooltip; other
// columns stay empty.
void CMVL_Game::RefreshChainPowerBar()
{
    if (m_uiEvent.State().windows[kWinChainPower947] == 0)
        return;
    const MVL_ChainPowerTable& chains = m_data.m_own.data.chainPowers;
    const int32_t unlocked = chains.count;
    for (int32_t row = 0; row < kShownChains; ++row) {
        const int32_t c = chains.firstShown + row;
        if (c < 0 || c >= kChains) {
            m_uiEvent.ResetSlot(kChainHeads[row], 0);
            for (int32_t j = 0; j < kCells; ++j)
                m_uiEvent.ResetSlot(ChainCell(row, j), kLockedIcon);
            continue;
        }
        m_uiEvent.ResetSlot(kChainHeads[row], static_cast<int32_t>(kChainIconBase + 1 + static_cast<uint32_t>(c)));
        for (int32_t j = 0; j < kCells; ++j) {
            int32_t icon = 0;
            bool power = false;
            if (j >= unlocked) {
                icon = kLockedIcon;
            } else if (j < chains.rowIds[c]) {
                uint32_t value = 0;
                if (m_tables.GetItemValues(chains.ids[c][j], kPowerType, nullptr, &value, nullptr))
                    icon = static_cast<int32_t>(value);
                power = icon != 0;
            }
            m_uiEvent.ResetSlot(ChainCell(row, j), icon);
            if (power)
                ShowSlotTooltip(chains.ids[c][j], kPowerType, 0, ChainCell(row, j), 1, nullptr, 0);
        }
    }
    UpdateCooldowns();
}

// Moves three chains at a time. Down is capped at kChains - 3. Up goes to 0 from any first below
// 4, so 3 becomes 0 and 5 becomes 2.
void CMVL_Game::ScrollChainPowerBar(int32_t down)
{
    int32_t& first = m_data.m_own.data.chainPowers.firstShown;
    if (down)
        first = std::min(first + kShownChains, kLastFirstChain);
    else
        first = first < kShownChains + 1 ? 0 : first - kShownChains;
    RefreshChainPowerBar();
}

// Row is 1..3 and c is the 0-based chain, so chains with no powers are ignored. A non-left click
// activates the chain. A left click drops the chain if the cursor already holds it, and otherwise
// picks it up in cursor mode 4 as number c + 1 with icon 100 + number. RefreshActionBar and
// UseActionSlot expect the same numbering.
void CMVL_Game::OnChainPowerSlot(int32_t row, int32_t left, int32_t keys)
{
    const MVL_ChainPowerTable& chains = m_data.m_own.data.chainPowers;
    if (row < 1 || row > kShownChains)
        return;
    const int32_t c = chains.firstShown + row - 1;
    if (c < 0 || c >= kChains || chains.rowIds[c] == 0)
        return;
    if (!left) {
        RequestActivateChainPower(0, static_cast<uint32_t>(c));
        return;
    }
    if ((keys & kAltKey) || m_control.cursorMode == kServerItemMode)
        return;
    const uint32_t number = static_cast<uint32_t>(c) + 1;
    if (m_control.cursorMode == kPickedChainMode && m_mouseSlot.item == number) {
        CallPort(m_world, &CMVL_WorldPort::ResetCursorMode);
        return;
    }
    const int32_t icon = static_cast<int32_t>(kChainIconBase + number);
    m_mouseSlot = {number, 0, 0};
    m_items.heldIcon = icon;
    m_uiEvent.SetHeldIcon(icon);
    m_control.cursorMode = kPickedChainMode;
}

// Row and cell are 1-based. A non-left click uses the cell's power when the cell lies within the
// unlocked columns or within the row's powers.
void CMVL_Game::OnChainPowerGridClick(int32_t row, int32_t cell, int32_t left)
{
    const MVL_ChainPowerTable& chains = m_data.m_own.data.chainPowers;
    if (row < 1 || row > kShownChains || cell < 1 || cell > kCells)
        return;
    const int32_t c = chains.firstShown + row - 1;
    const int32_t powers = c >= 0 && c < kChains ? chains.rowIds[c] : 0;
    if (!left) {
        if (c >= 0 && c < kChains && (cell <= chains.count || cell <= powers))
            UsePower(chains.ids[c][cell - 1]);
        return;
    }
    // The chain goes in the high 16 bits and the 0-based cell in the low bits. For example, chain
    // 2, cell 4 gives 0x00020003.
    const uint32_t key = static_cast<uint32_t>(c) << 16 | static_cast<uint32_t>(cell - 1);
    if (m_mouseSlot.item == 0) {
        RequestChainPowerSlot(key, 0);
        return;
    }
    // While something other than a power is held, the message is shown and the cursor keeps what
    // it holds. A held power is placed or refused, and in both cases the cursor is cleared
    // afterwards.
    if (m_control.cursorMode != kHeldPowerMode) {
        ShowSystemString(kCellFullText, kSystemMagenta);
        return;
    }
    if (cell > chains.count && cell > powers)
        ShowSystemString(kCellFullText, kSystemMagenta);
    else
        RequestChainPowerSlot(key, m_mouseSlot.item);
    m_mouseSlot = {};
    CallPort(m_world, &CMVL_WorldPort::ResetCursorMode);
}
