/*
 * Handles the server messages about the player's own character: PC data, attributes, inventory
 * groups, the skill, power and stance pages, chain powers, gold and carried weight. The row table
 * maps each message id to a handler, and the last value of a row is the argument the handler
 * receives, which is how the three ability lists share one handler. Each handler checks the
 * payload size and reads the fields in wire order from ReceivedPayload into m_data.m_own. It then
 * sets gauges and asks the UI (m_ui) or the in-world side (m_world) to refresh, only when that
 * side exists and, for several messages, only when the matching window state is showing. OnPCData
 * also marks the world ready, asks for the attributes and drives the message-of-the-day, tip and
 * tutorial flow.
 */
#include "client/app/MVL_Game.h"
#include "client/protocol/MessageTable.h"

#include <cmath>

namespace {

// UI state compared with GetUIState before the character window is refreshed.
constexpr uint32_t kCharacterWindowState = 0x2001;
// UI state in which OnCurWeight refreshes the inventory window.
constexpr uint32_t kInventoryWindowState = 0x2002;
// Inclusive range of UI states that OnGameScreen counts as the game screen.
constexpr uint32_t kGameStates = 0x2000, kGameStatesEnd = 0x2FFF;
// Bit of the own record's flags that makes ShowFactionEffect put the faction effect in its slot.
constexpr uint32_t kOwnFactionFlag = 0x8000;
// Bit of own.characterFlags: while it is clear the next PC_DATA counts as a first arrival, and
// OnPCData sets it at the end of every pass.
constexpr uint32_t kFirstArrivalOption = 1;
// Only the first eight of the ten attachment words in PC_DATA are applied to the model, as slots 1
// to 8.
constexpr uint32_t kAppliedAttachments = 8;

// Index into OnAbilityList's form table and selector of the list it fills, given as the last value
// of each list's row.
enum AbilityKind : uint32_t { kSkills = 0, kPowers = 1, kStances = 2 };

const MVL_MessageRow kRows[] = {
    {0xD011, 0xD011, "INVENTORY", &CMVL_Game::OnInventory, 0},
    {0xD012, 0xD012, "PC_DATA", &CMVL_Game::OnPCData, 0},
    {0xD013, 0xD013, "CHAR_ATTRIBUTES", &CMVL_Game::OnCharAttributes, 0},
    {0xD014, 0xD014, "SKILL_LIST", &CMVL_Game::OnAbilityList, kSkills},
    {0xD015, 0xD015, "POWER_LIST", &CMVL_Game::OnAbilityList, kPowers},
    {0xD016, 0xD016, "STANCE_LIST", &CMVL_Game::OnAbilityList, kStances},
    {0xD024, 0xD024, "CHAINPOW_LIST", &CMVL_Game::OnChainPowList, 0},
    {0x7006, 0x7006, "GOLD_UPDATE", &CMVL_Game::OnGoldUpdate, 0},
    {0x7038, 0x7038, "CUR_WEIGHT", &CMVL_Game::OnCurWeight, 0},
};

// The action-bar flag of an id: skill-like groups 11-14 and 111-114 in its upper half take 17.
uint8_t ActionBarFlag(uint32_t id)
{
    // Example: id 0x000C0005 has group 12 and gets 17; id 0x00050001 has group 5 and gets 9.
    const uint32_t group = id >> 16;
    return (group >= 11 && group <= 14) || (group >= 111 && group <= 114) ? 17 : 9;
}

bool OnGameScreen(uint32_t state) { return state >= kGameStates && state <= kGameStatesEnd; }

} // namespace

// Set built from the rows above, under which these handlers are reached by message id.
const MVL_MessageRowSet kOwnDataMessages(kRows);

// Works in double so that current * 100 cannot overflow 32 bits, and truncates: 45 of 180 gives
// 25, 1 of 3 gives 33; current above maximum gives more than 100.
int32_t CMVL_Game::GaugePercent(uint32_t current, uint32_t maximum)
{
    // A zero maximum gives an empty gauge rather than a division by zero.
    if (maximum == 0)
        return 0;
    return static_cast<int32_t>(static_cast<double>(current) * 100.0 / static_cast<double>(maximum));
}

// Does nothing while there is no UI, so handlers may call it before the UI exists.
void CMVL_Game::SetGauge(uint32_t gauge, int32_t value)
{
    if (m_ui)
        m_ui->SetGaugeValue(gauge, 0, value);
}

void CMVL_Game::OnPCData(uint32_t)
{
    // Both flags are set before the size check, so even a short PC_DATA releases what waited on
    // the world being ready.
    m_ownDataArrived = true;
    // The world is ready once the own character's data is here: input, position reports and the receive
    // tick's refresh waited for it since the play acknowledgement.
    m_worldReady = true;
    // Taken at entry, before the message-of-the-day requests below, for the tip decision at the
    // end.
    const bool motdWasNone = m_motd.state == MVL_MOTDState::kNone;
    if (!CheckSize("PC_DATA", 252))
        return;
    TraceReceived("CLIENT:: Received my PC Data\n");
    MVL_OwnCharacter& own = m_data.m_own;
    MVL_OwnData& d = own.data;
    // The reads below follow the message layout exactly; any change in order or width shifts every
    // later field.
    plat::ByteReader r = ReceivedPayload();
    d.hitPoints = r.U16();
    d.maxHitPoints = r.U16();
    d.chiPoints = r.U16();
    d.maxChiPoints = r.U16();
    const uint32_t flags = r.U32();
    const uint32_t held = r.U32();
    const uint32_t weapon = r.U32();
    uint32_t barIds[kHotbarSlots];
    for (uint32_t& id : barIds)
        id = r.U32();
    uint8_t barKinds[kHotbarSlots];
    for (uint8_t& kind : barKinds)
        kind = r.U8();
    uint16_t attachments[10];
    for (uint16_t& item : attachments)
        item = r.U16();
    const uint8_t heldCount = r.U8();
    const uint8_t heldIdentified = r.U8();
    const uint8_t attackMode = r.U8();
    const uint8_t moveMode = r.U8();
    const uint8_t weather = r.U8();
    d.levelGauge = r.U8();
    r.Skip(2);
    const float hours = r.F32();

    // Hit and chi gauges are percentages of the maximums just read, while the level gauge takes
    // the byte as sent.
    SetGauge(kHitPointGauge, GaugePercent(d.hitPoints, d.maxHitPoints));
    SetGauge(kChiPointGauge, GaugePercent(d.chiPoints, d.maxChiPoints));
    SetGauge(kLevelGauge, d.levelGauge);

    if (held != 0) {
        // The current held icon seeds the lookup, which is handed a pointer to fill.
        uint32_t icon = static_cast<uint32_t>(m_items.heldIcon);
        m_tables.GetItemValues(held, 0, nullptr, &icon, nullptr);
        // The identified byte is reduced to 0 or 1.
        m_mouseSlot = {held, heldCount, static_cast<uint8_t>(heldIdentified != 0 ? 1 : 0)};
        m_items.heldIcon = static_cast<int32_t>(icon);
        if (m_ui)
            m_ui->SetHeldIcon(m_items.heldIcon);
    } else {
        // No held item empties the mouse slot and clears the held icon.
        m_mouseSlot = {};
        m_items.heldIcon = 0;
        if (m_ui)
            m_ui->SetHeldIcon(0);
    }

    // Stored one lower than the wire value: a wire 1 becomes attack mode 0.
    d.attackMode = static_cast<uint8_t>(attackMode - 1);
    m_worldEntry.allowedMoveMode = moveMode;
    // The chosen movement mode is clamped to the one now allowed: own mode 3 with allowed 2
    // becomes 2; a lower mode stays.
    if (own.movementMode > moveMode)
        own.movementMode = moveMode;

    // Only slots with both a nonzero id and a nonzero kind are written; an empty slot on the wire
    // leaves the stored entry as it was.
    for (uint32_t i = 0; i < kHotbarSlots; ++i)
        if (barIds[i] != 0 && barKinds[i] != 0)
            own.hotbar[i] = {barIds[i], barKinds[i], ActionBarFlag(barIds[i])};
    if (m_world && m_world->IsActionBarShown())
        m_world->RefreshActionBar();

    const uint32_t ownId = OwnId();
    // Slot numbers run 1 to 8 while the array is read from index 0, and zero entries are skipped.
    for (uint32_t slot = 1; slot <= kAppliedAttachments; ++slot)
        if (attachments[slot - 1] != 0)
            SetEntityAttachment(ownId, attachments[slot - 1], static_cast<int32_t>(slot));
    // The weapon is set even when it is 0.
    SetEntityWeapon(ownId, weapon, 1, 1);
    // The flags go into the record first because UpdateEntityFlagEffects works from that record.
    own.record.flags = flags;
    UpdateEntityFlagEffects(own.record, 1);

    // A clock given as no number leaves the world's time where it was.
    if (std::isfinite(hours))
        SetGameTime(hours, -1.0f);
    if (m_world)
        m_world->SetWeather(weather);

    // After the clock resync flag is set, the attributes are requested; OnCharAttributes handles
    // the reply.
    m_clockResync = true;
    RequestCharAttributes();

    // A first arrival always asks for the MOTD version and never shows the tip; otherwise the
    // version is asked for only while the MOTD state is still none, and the list is asked for when
    // it is not.
    const bool firstArrival = (own.characterFlags & kFirstArrivalOption) == 0;
    if (firstArrival)
        m_motd.firstArrival = true;
    if (firstArrival || m_motd.state == MVL_MOTDState::kNone)
        RequestMOTDVersion();
    else
        RequestMOTDList();

    // A player who left the tutorial gets the tip in the zone the server moved them to.
    if ((motdWasNone || m_tips.tutorialLeft) && !firstArrival && !m_tutorialPending &&
        !m_uiEvent.State().windows[kWinTutorial1244])
        ShowTipOfTheDay();
    // Set after every decision above, so the next PC_DATA in this session is not a first arrival.
    own.characterFlags |= kFirstArrivalOption;
    if (m_tutorialPending)
        OfferTutorial();
}

// Reads the attribute message into the own attributes, the display name of the own record and the
// point maximums, then refreshes gauges, the character window and the faction effect.
void CMVL_Game::OnCharAttributes(uint32_t)
{
    if (!CheckSize("CHAR_ATTRIBUTES", 124))
        return;
    TraceReceived("CLIENT:: Received character attributes\n");
    MVL_OwnData& d = m_data.m_own.data;
    MVL_OwnAttributes& a = d.attributes;
    MVL_CharacterRecord& record = m_data.m_own.record;
    plat::ByteReader r = ReceivedPayload();
    a.xp = r.U32();
    for (int16_t& resistance : a.resistances)
        resistance = r.I16();
    char16_t name[kNameFieldChars];
    uint32_t length = 0;
    bool ended = false;
    // All kNameFieldChars units are read so that the reader stays aligned; length counts only the
    // units before the first zero, so "Ann", a zero, then "xyz" gives 3.
    for (char16_t& c : name) {
        c = static_cast<char16_t>(r.U16());
        if (c == 0)
            ended = true;
        if (!ended)
            ++length;
    }
    // Units past the length are written as zeros, which clears the tail of a longer earlier name.
    for (uint32_t i = 0; i < kNameFieldChars; ++i)
        record.displayName[i] = i < length ? name[i] : u'\0';
    record.displayNameLength = length;
    for (uint32_t i = 0; i < kOwnAttributes; ++i) {
        a.current[i] = r.U8();
        a.base[i] = r.U8();
    }
    // Maximums come before the current values here, the reverse of the PC_DATA order.
    d.maxChiPoints = r.U16();
    d.chiPoints = r.U16();
    d.maxHitPoints = r.U16();
    d.hitPoints = r.U16();
    for (auto& damage : a.damage) {
        damage[0] = r.U16();
        damage[1] = r.U16();
    }
    a.ar = r.U16();
    a.dr = r.U16();
    a.statistic2013 = r.U16();
    d.maxWeight = r.U16();
    a.level = r.U8();
    r.Skip(1);
    a.faction = r.U16();
    a.status = r.U16();
    a.attributePoints = r.U16();
    r.Skip(4);                               // the template flag, which only its own message shows, and padding
    for (uint32_t i = 0; i < 3; ++i)
        a.shownValues[i] = r.U32();
    // Only three shown values come on the wire; the fourth is zeroed every time.
    a.shownValues[3] = 0;

    SetGauge(kHitPointGauge, GaugePercent(d.hitPoints, d.maxHitPoints));
    SetGauge(kChiPointGauge, GaugePercent(d.chiPoints, d.maxChiPoints));
    if (m_world && m_ui && m_ui->GetUIState() == kCharacterWindowState)
        m_world->RefreshCharacterWindow();
    // Uses the flags set by PC_DATA and the faction just read.
    ShowFactionEffect();
}

// Changes the faction effect slot only on a transition: the flag set with the slot empty puts the
// faction's effect, the flag clear with the slot used puts kNoEffect, and otherwise nothing is
// touched, so repeated calls do not put the effect again.
void CMVL_Game::ShowFactionEffect()
{
    MVL_CharacterRecord& record = m_data.m_own.record;
    const bool used = record.effectSlots[kFactionEffectSlot] != nullptr;
    if ((record.flags & kOwnFactionFlag) != 0 && !used)
        PutFlagEffect(record, 1, kFactionEffectSlot, GetCarriedItemEffect(m_data.m_own.data.attributes.faction));
    else if ((record.flags & kOwnFactionFlag) == 0 && used)
        PutFlagEffect(record, 1, kFactionEffectSlot, kNoEffect);
}

void CMVL_Game::OnInventory(uint32_t)
{
    // Two sizes are accepted: the short form carries one group's slots, the long form adds
    // equipment, gold and weight.
    if (!CheckSizes("INVENTORY", 116, 164))
        return;
    TraceReceived("CLIENT:: Received inventory list\n");
    plat::ByteReader r = ReceivedPayload();
    const uint8_t group = r.U8();
    // Groups are numbered from 1 and index the inventory from 0; 0 or a group past
    // kOwnInventoryGroups is traced and dropped.
    if (group == 0 || group > kOwnInventoryGroups) {
        TraceReceived("CLIENT:: Invalid inventory group, VALUE=%u\n", group);
        return;
    }
    r.Skip(3);
    MVL_OwnData& d = m_data.m_own.data;
    MVL_ItemEntry (&slots)[kOwnInventorySlots] = d.inventory[group - 1];
    // Items, counts and identified bytes arrive as three arrays in a row, each covering every slot
    // of the group.
    for (MVL_ItemEntry& slot : slots)
        slot.item = r.U32();
    for (MVL_ItemEntry& slot : slots)
        slot.count = static_cast<uint8_t>(r.U16());
    for (MVL_ItemEntry& slot : slots)
        slot.identified = r.U8() != 0 ? 1 : 0;
    // Bytes left after the slot arrays mean the long form.
    if (r.Remaining() > 0) {
        // Armour, Amulet, Bracer, Footwear, Shoulder Pads, Mask, Ring 1, Ring 2 as the message orders them.
        constexpr uint32_t kWornOrder[] = {1, 2, 4, 5, 3, 6, 7, 8};
        // Indexed by equipment entry, so entry 0 stays unused; entry 9 is read later, after the
        // weights.
        uint32_t worn[kEquipmentEntries] = {};
        for (uint32_t entry : kWornOrder)
            worn[entry] = r.U32();
        d.carriedGold = r.U32();
        d.stashedGold = r.U32();
        d.weight = r.U16();
        d.maxWeight = r.U16();
        worn[9] = r.U32();
        for (uint32_t entry = 1; entry < kEquipmentEntries; ++entry) {
            d.equipment[entry].item = worn[entry];
            // A worn item is stored with count and identified both 1.
            if (worn[entry] != 0)
                d.equipment[entry].count = d.equipment[entry].identified = 1;
        }
    }
    if (m_world)
        m_world->RefreshInventoryIfShown();
}

// Stores one page of up to ten skill, power or stance entries, with the list's points and count,
// then refreshes that list's window if it is shown.
void CMVL_Game::OnAbilityList(uint32_t list)
{
    struct ListForm {
        const char* name;
        const char* trace;
        uint32_t valueKind;
        uint32_t shownState;
        // Member of the in-world side called when the list's window state is showing.
        void (CMVL_WorldPort::*refresh)();
    };
    static const ListForm kForms[] = {
        {"SKILL_LIST", "CLIENT:: Received skill list, INDEX=%u COUNT=%u\n", 3, 0x2003, &CMVL_WorldPort::RefreshSkillList},
        {"POWER_LIST", "CLIENT:: Received power list, INDEX=%u COUNT=%u\n", 2, 0x2005, &CMVL_WorldPort::RefreshPowerList},
        {"STANCE_LIST", "CLIENT:: Received stance list, INDEX=%u COUNT=%u\n", 1, 0x2004,
         &CMVL_WorldPort::RefreshStanceList},
    };
    // The handler's argument, the last value of the message row, picks the form: 0 skills, 1
    // powers, 2 stances.
    const ListForm& form = kForms[list];
    if (!CheckSize(form.name, 60))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint16_t count = r.U16();
    const uint16_t index = r.U16();
    const uint16_t points = r.U16();
    r.Skip(2);
    uint32_t ids[10];
    for (uint32_t& id : ids)
        id = r.U32();
    uint8_t levels[10];
    for (uint8_t& level : levels)
        level = r.U8();
    TraceReceived(form.trace, index, count);

    MVL_OwnData& d = m_data.m_own.data;
    MVL_AbilityEntry* entries = list == kSkills ? d.skills.entries : list == kPowers ? d.powers.entries : d.stances.entries;
    const uint32_t capacity = list == kSkills   ? d.skills.kCapacity
                              : list == kPowers ? d.powers.kCapacity
                                                : d.stances.kCapacity;
    // The page starts at index and stops at the first zero id or at the list's capacity: index 20
    // with capacity 25 stores five entries at most.
    for (uint32_t i = 0; i < 10 && ids[i] != 0; ++i) {
        const uint32_t at = index + i;
        if (at >= capacity)
            break;
        MVL_AbilityEntry& entry = entries[at];
        // The item values are looked up only when the slot gets a different id, so an unchanged
        // entry keeps the values it has.
        if (entry.id != ids[i])
            m_tables.GetItemValues(ids[i], form.valueKind, &entry.values[0], &entry.values[1], nullptr);
        entry.id = ids[i];
        entry.level = levels[i];
    }
    // Points and count replace the stored ones on every page, whatever its index.
    if (list == kSkills) {
        d.skills.points = points;
        d.skills.count = count;
    } else if (list == kPowers) {
        d.powers.points = points;
        d.powers.count = count;
    } else {
        d.stances.points = points;
        d.stances.count = count;
    }
    if (m_world && m_ui && m_ui->GetUIState() == form.shownState)
        (m_world->*form.refresh)();
}

// Reads the chain power table: a count byte, a padding byte, then kChainRows rows of kChainRowIds
// ids each; it then clamps the first shown row and shows the chain power window and bar.
void CMVL_Game::OnChainPowList(uint32_t)
{
    if (!CheckSize("CHAINPOW_LIST", 102))
        return;
    plat::ByteReader r = ReceivedPayload();
    MVL_ChainPowerTable& chain = m_data.m_own.data.chainPowers;
    chain.count = r.U8();
    TraceReceived("CLIENT:: Received Chain Power List, COUNT=%u\n", chain.count);
    r.Skip(1);
    for (uint32_t row = 0; row < kChainRows; ++row) {
        uint16_t ids[kChainRowIds];
        for (uint16_t& id : ids)
            id = r.U16();
        uint8_t n = 0;
        // A row's ids are taken up to its first zero; any ids after that zero are dropped.
        while (n < kChainRowIds && ids[n] != 0) {
            chain.ids[row][n] = ids[n];
            ++n;
        }
        chain.rowIds[row] = n;
        // A shorter row than the last one empties the cells past its end: none keeps a power the chain lost.
        for (uint8_t j = n; j < kChainRowIds; ++j)
            chain.ids[row][j] = 0;
    }
    // Signed, so an empty table shows its first row rather than wrapping past the end.
    if (chain.firstShown >= chain.count)
        chain.firstShown = static_cast<int32_t>(chain.count) - 1;
    if (chain.firstShown < 0)
        chain.firstShown = 0;
    // The chain power window is shown on every message, not only when it is already open.
    if (m_ui)
        m_ui->ShowChainPowerWindow(1, 1);
    if (m_world)
        m_world->RefreshChainPowerBar();
}

// Routes a gold value by location: 1 carried, 2 stashed, 3 trade offer; any other location is
// traced and ignored.
void CMVL_Game::OnGoldUpdate(uint32_t)
{
    if (!CheckSize("GOLD_UPDATE", 16))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t character = r.U32();
    r.Skip(4);
    const uint32_t value = r.U32();
    const uint8_t loc = r.U8();
    TraceReceivedFor(character, "CLIENT:: Received gold, CHAR=%u LOC=%u VALUE=%u\n", character, loc, value);
    // Without the in-world side nothing is stored, not even the own gold.
    if (!m_world)
        return;
    const bool gameScreen = m_ui && OnGameScreen(m_ui->GetUIState());
    // The trade counts as open only with a trade record, the game screen showing and the trade
    // window open.
    const bool tradeOpen = m_items.trade.has_value() && gameScreen && m_world->IsTradeWindowOpen();
    MVL_OwnData& d = m_data.m_own.data;
    if (character != OwnId()) {
        // For another character only a trade amount from the current trade partner is taken;
        // everything else is dropped.
        if (loc == 3 && tradeOpen && m_items.trade->partner == character) {
            m_items.trade->partnerGold = value;
            m_world->RefreshTradeWindow();
        }
        return;
    }
    switch (loc) {
    case 1:
        d.carriedGold = value;
        m_world->RefreshInventoryIfShown();
        break;
    case 2:
        d.stashedGold = value;
        // With the stash open as the container, its record gets the gold too, and the container
        // window is refreshed if open, otherwise the inventory.
        if (m_items.container.type == MVL_ContainerRecord::kStash) {
            m_items.container.gold = value;
            if (gameScreen && m_world->IsContainerWindowOpen())
                m_world->RefreshContainerWindow();
            else
                m_world->RefreshInventoryIfShown();
        } else {
            m_world->RefreshInventoryIfShown();
        }
        break;
    case 3:
        if (tradeOpen) {
            m_items.trade->ownGold = value;
            m_world->RefreshTradeWindow();
        }
        break;
    default:
        break;
    }
}

// Replaces carried and maximum weight, then refreshes whichever of the character and inventory
// windows is showing.
void CMVL_Game::OnCurWeight(uint32_t)
{
    if (!CheckSize("CUR_WEIGHT", 4))
        return;
    plat::ByteReader r = ReceivedPayload();
    MVL_OwnData& d = m_data.m_own.data;
    d.weight = r.U16();
    d.maxWeight = r.U16();
    TraceReceived("CLIENT:: Received current weight, WEIGHT=%u/%u\n", d.weight, d.maxWeight);
    if (!m_world || !m_ui)
        return;
    if (m_ui->GetUIState() == kCharacterWindowState)
        m_world->RefreshCharacterWindow();
    else if (m_ui->GetUIState() == kInventoryWindowState)
        m_world->RefreshInventoryWindow();
}
