/*
 * Small helpers used by the game's handlers: state checks for the own character, the effect for a
 * carried item, a clan logo lookup and sending a guild creation. All but SubmitGuildCreation only
 * read constants or m_data; it reads the name field and closes the dialog in every case.
 */
#include "client/app/MVL_Game.h"

namespace {

constexpr uint8_t kStateDead = 1, kStateSeated = 2;
constexpr uint32_t kClanMarkBase = 55000;

struct CarriedItemRow {
    uint32_t item;
    uint32_t effect;
};
constexpr CarriedItemRow kCarriedItems[] = {{55100, 323}, {55101, 320}, {55102, 324}, {55103, 325}};
constexpr uint32_t kOtherCarriedEffect = 326;

} // namespace

void CMVL_Game::AttackTarget(int32_t flag) { RequestAttack(static_cast<uint8_t>(flag)); }

// Dead and seated are the only inactive states; any other value counts as active.
int32_t CMVL_Game::IsActiveState(uint8_t state) { return state == kStateDead || state == kStateSeated ? 0 : 1; }

bool CMVL_Game::IsActiveState() const { return IsActiveState(m_data.m_own.record.state) != 0; }

uint32_t CMVL_Game::GetCarriedItemEffect(uint32_t item)
{
    for (const CarriedItemRow& row : kCarriedItems)
        if (row.item == item) return row.effect;
    // An item not in the table still gets an effect, kOtherCarriedEffect, never zero.
    return kOtherCarriedEffect;
}

uint32_t CMVL_Game::GetClanLogoFor(uint32_t clan) const
{
    // Marks at or above the base are offset by it: 55007 and 7 look up the same logo, while 0 and
    // exactly 55000 give 0 without a lookup.
    if (clan >= kClanMarkBase) clan -= kClanMarkBase;
    return clan == 0 ? 0 : m_data.GetClanLogo(clan);
}

void CMVL_Game::SubmitGuildCreation()
{
    constexpr uint32_t kGuildNameEntry = 912;
    constexpr int32_t kGuildNameChars = 20;
    if (m_guildCreating) {
        char16_t name[kGuildNameChars];
        const int32_t length = m_uiEvent.GetObjectText(kGuildNameEntry, 0, name, kGuildNameChars);
        // Nothing is sent for an empty name, and nothing when no creation is pending.
        if (length > 0) RequestCreateGuild(name, length);
    }
    m_uiEvent.ShowGuildCreateDialog(0);
}
