/*
 * Fills the character window, the party window and the small party list from the own character's
 * data, addressing each UI object by a fixed id. Print formats at most 47 characters into a text
 * object and Clear empties one. The tables below map each attribute, damage kind, resistance,
 * party panel and small-list row to its object ids. RefreshPartyWindow draws five panels starting
 * at party.firstShown, which PagePartyMembers moves before redrawing, and fills the small list
 * with every member except the own character.
 */
#include "client/app/MVL_Game.h"

#include <algorithm>
#include <cstdio>

namespace {

// Attribute colours: red when the current value is below base, green when above, white when equal.
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;
constexpr uint32_t kGreen = 0xFF00FF00u;
constexpr uint32_t kEffectType = 5;             // the item table's effects
// Bit of characterFlags that TogglePartyDisplay flips.
constexpr uint32_t kPartyDisplayFlag = 0x10;
// Panels in the party window; each has kPanelIcons consecutive icon slots, and the small window
// has kSmallPartyRows rows.
constexpr uint32_t kPanels = 5;
constexpr uint32_t kPanelIcons = 10;
constexpr uint32_t kSmallPartyRows = 9;

// Character window objects, in the order the own attribute and damage records hold their values.
constexpr uint32_t kAttributeBoxes[kOwnAttributes] = {259, 262, 260, 263, 261};      // STR, PER, AGL, MIN, CON
constexpr uint32_t kDamageBoxes[kDamageKinds] = {267, 269, 271, 275, 273};           // physical, fire, cold, poison, lightning
constexpr uint32_t kResistanceBoxes[kResistances] = {270, 272, 276, 274, 268};       // fire, cold, poison, lightning, physical
constexpr uint32_t kShownValueBoxes[3] = {278, 279, 280};
// Enabled only while attributePoints is above zero.
constexpr uint32_t kPointButtons[] = {281, 282, 283, 284, 285};

// Object ids for one party panel: name text, health and chi gauges, and the first of its
// consecutive icon slots.
struct PartyPanel {
    uint32_t name, health, chi, firstIcon;
};
constexpr PartyPanel kPanelObjects[kPanels] = {
    {532, 529, 530, 533}, {559, 546, 547, 549}, {566, 563, 564, 567}, {593, 580, 581, 583}, {600, 597, 598, 601}};
// Each row holds a health gauge id, then a name text id.
constexpr uint32_t kSmallRows[kSmallPartyRows][2] = {{1195, 1197}, {1199, 1201}, {1203, 1205}, {1207, 1209}, {1211, 1213},
                                                     {1215, 1217}, {1219, 1221}, {1223, 1225}, {1227, 1229}};

void Print(CMVL_UIEvent& ui, uint32_t object, uint32_t colour, int32_t clear, const char* format, auto... values) {
    char text[48];
    // snprintf returns the untruncated length, or a negative value on error. The clamp keeps the
    // count inside the buffer, so a 60-character result shows 47 characters and an error shows
    // none.
    const int32_t n = std::snprintf(text, sizeof text, format, values...);
    ui.SetObjectTextA(object, 0, text, std::clamp(n, 0, static_cast<int32_t>(sizeof text) - 1), colour, clear, 0, 1);
}

void Clear(CMVL_UIEvent& ui, uint32_t object) {
    ui.SetObjectText(object, 0, nullptr, 0, CMVL_UIEvent::kKeepColour, 1, 0, 1);
}

} // namespace

void CMVL_Game::RefreshCharacterWindow() {
    const MVL_OwnCharacter& own = m_data.m_own;
    const MVL_OwnData& d = own.data;
    const MVL_OwnAttributes& a = d.attributes;
    CMVL_UIEvent& ui = m_uiEvent;
    // The stored name length is capped to the field size before display.
    const uint32_t nameLength = std::min<uint32_t>(own.record.displayNameLength, kNameFieldChars);
    ui.SetObjectText(254, 0, own.record.displayName, static_cast<int32_t>(nameLength), CMVL_UIEvent::kKeepColour, 1, 0, 1);
    Print(ui, 255, CMVL_UIEvent::kKeepColour, 1, "%u/%u", d.hitPoints, d.maxHitPoints);
    Print(ui, 256, CMVL_UIEvent::kKeepColour, 1, "%u/%u", d.chiPoints, d.maxChiPoints);
    Print(ui, 257, CMVL_UIEvent::kKeepColour, 1, "%u", a.level);
    // Negative experience is shown as 0.
    Print(ui, 258, CMVL_UIEvent::kKeepColour, 1, "%u", a.xp < 0 ? 0u : static_cast<uint32_t>(a.xp));
    for (uint32_t i = 0; i < kOwnAttributes; ++i) {
        const uint32_t current = a.current[i], base = a.base[i];
        // For example, current 12 and base 10 print a green "12" and then a white "/10" into the
        // same box with clear 0.
        const uint32_t colour = current < base ? kRed : current > base ? kGreen : kWhite;
        Print(ui, kAttributeBoxes[i], colour, 1, "%u", current);
        Print(ui, kAttributeBoxes[i], kWhite, 0, "/%u", base);
    }
    Print(ui, 264, CMVL_UIEvent::kKeepColour, 1, "%d", a.attributePoints);
    Print(ui, 265, CMVL_UIEvent::kKeepColour, 1, "%u", a.ar);
    Print(ui, 266, CMVL_UIEvent::kKeepColour, 1, "%u", a.dr);
    for (uint32_t k = 0; k < kDamageKinds; ++k)
        Print(ui, kDamageBoxes[k], CMVL_UIEvent::kKeepColour, 1, "%u-%u", a.damage[k][0], a.damage[k][1]);
    for (uint32_t k = 0; k < kResistances; ++k)
        Print(ui, kResistanceBoxes[k], CMVL_UIEvent::kKeepColour, 1, "%d", a.resistances[k]);
    Print(ui, 277, CMVL_UIEvent::kKeepColour, 1, "%u", a.statistic2013);
    for (uint32_t i = 0; i < 3; ++i) Print(ui, kShownValueBoxes[i], CMVL_UIEvent::kKeepColour, 1, "%u", a.shownValues[i]);
    // A negative point count disables the buttons just as zero does.
    for (uint32_t button : kPointButtons) ui.ShowEnabled(button, a.attributePoints > 0);
}

void CMVL_Game::RefreshPartyWindow() {
    const MVL_PartyRecord& party = m_data.m_own.party;
    const uint32_t count = party.memberCount;
    CMVL_UIEvent& ui = m_uiEvent;
    // The party state is rechecked before every panel, so the loop stops as soon as the UI leaves
    // it.
    for (uint32_t p = 0; p < kPanels && ui.State().uiState == CMVL_UIEvent::kStateParty; ++p) {
        const PartyPanel& panel = kPanelObjects[p];
        // A 64-bit sum means a firstShown near UINT32_MAX cannot wrap around into a valid index.
        const uint64_t m = static_cast<uint64_t>(party.firstShown) + p;
        uint32_t icons = 0;
        // A party of one shows nobody, and m must be below both the stated count and the array
        // size.
        if (count > 1 && m < count && m < kPartyMembers) {
            const MVL_PartyMember& member = party.members[m];
            const uint32_t nameLength = std::min<uint32_t>(member.nameLength, kNameFieldChars);
            ui.SetObjectText(panel.name, 0, member.name, static_cast<int32_t>(nameLength), CMVL_UIEvent::kKeepColour, 1, 0, 1);
            ui.SetGaugeValue(panel.health, 0, member.hpGauge);
            ui.SetGaugeValue(panel.chi, 0, member.chiGauge);
            // Walks bits 0 to 31, taking bit j of mask 0 and then of mask 1, until kPanelIcons
            // slots are filled. The map index is 32*mask+j, so bit 3 of mask 1 reads
            // m_iconMap[35].
            for (uint32_t j = 0; j < 32 && icons < kPanelIcons; ++j)
                for (uint32_t mask = 0; mask < 2 && icons < kPanelIcons; ++mask)
                    if (member.effectBits[mask] & (1u << j)) {
                        const int32_t effect = m_data.m_iconMap[32 * mask + j];
                        ui.ResetSlot(panel.firstIcon + icons, effect);
                        ShowSlotTooltip(static_cast<uint32_t>(effect), kEffectType, 0, panel.firstIcon + icons, 1,
                                        nullptr, 0);
                        ++icons;
                    }
        } else {
            Clear(ui, panel.name);
            ui.SetGaugeValue(panel.health, 0, 0);
            ui.SetGaugeValue(panel.chi, 0, 0);
        }
        // Unused slots are reset to 0, so icons from an earlier draw do not linger.
        for (; icons < kPanelIcons; ++icons) ui.ResetSlot(panel.firstIcon + icons, 0);
    }

    // The small list is filled only while its window is open.
    if (!ui.State().windows[kWinSmallParty1188]) return;
    const uint32_t ownId = m_data.m_own.record.id;
    uint32_t m = 0;
    for (const auto& row : kSmallRows) {
        while (m < count && m < kPartyMembers && party.members[m].id == ownId) ++m;
        if (count > 1 && m < count && m < kPartyMembers) {
            const MVL_PartyMember& member = party.members[m];
            const uint32_t nameLength = std::min<uint32_t>(member.nameLength, kNameFieldChars);
            ui.SetGaugeValue(row[0], 0, member.hpGauge);
            ui.SetObjectText(row[1], 0, member.name, static_cast<int32_t>(nameLength), CMVL_UIEvent::kKeepColour, 1, 0, 1);
            ++m;
        } else {
            ui.SetGaugeValue(row[0], 0, 0);
            Clear(ui, row[1]);
        }
    }
    // The last argument is count - 1, or -1 when there are fewer than two members.
    ui.ShowPartyWindow(1, 0, count < 2 ? -1 : static_cast<int32_t>(count) - 1);
}

// Keeps firstShown within 0 to memberCount-1 (0, 1 or 2 for three members) and redraws even when
// nothing moved.
void CMVL_Game::PagePartyMembers(int32_t up) {
    MVL_PartyRecord& party = m_data.m_own.party;
    if (party.memberCount == 0) return;
    if (up) {
        if (party.firstShown > 0) --party.firstShown;
    } else if (party.firstShown + 1 < party.memberCount) {
        ++party.firstShown;
    }
    RefreshPartyWindow();
}

void CMVL_Game::TogglePartyDisplay() {
    uint32_t& flags = m_data.m_own.characterFlags;
    // The UI is told the opposite of the current flag and then the flag flips, so the two
    // alternate together.
    m_uiEvent.TogglePartyScreen((flags & kPartyDisplayFlag) ? 0 : 1);
    flags ^= kPartyDisplayFlag;
}
