/*
 * Handles party messages: a join offer, the member list, periodic member updates and pages of the
 * party finder list. The member table holds at most kPartyMembers entries; OnPartyData fills ids
 * and names, and OnPartyUpdate matches its entries to stored members by id and asks for a new list
 * when the count differs. Windows are refreshed only while PartyShown holds, and the finder rows
 * are built through the listwindow helpers into list window kind 6.
 */
#include "client/app/MVL_Game.h"
#include "client/protocol/ListWindowRows.h"
#include "client/protocol/MessageTable.h"

#include <algorithm>

namespace {

// Exact payload sizes checked for each message; PARTY_DATA also accepts an empty payload.
constexpr uint32_t kOfferSize = 16;
constexpr uint32_t kPartyListSize = 44;
constexpr uint32_t kPartyUpdateSize = 144;
constexpr uint32_t kPartyFinderSize = 408;
// Rows per finder page; a larger count in the message is cut to this.
constexpr uint32_t kFinderRows = 8;
constexpr int32_t kPartyFinderKind = 6;
constexpr uint32_t kPartyScreen = 0x2015;
// Colour of the name column in finder rows; the next constant colours the text column.
constexpr uint32_t kNameColour = 0xFF7FFFFF;
constexpr uint32_t kTextColour = 0xFFFFFF00;

const MVL_MessageRow kRows[] = {
    {0xD018, 0xD018, "PARTY_DATA", &CMVL_Game::OnPartyData, 0},
    {0xD01C, 0xD01C, "PARTY_UPDATE", &CMVL_Game::OnPartyUpdate, 0},
    {0xD022, 0xD022, "PARTY_FINDER", &CMVL_Game::OnPartyFinder, 0},
    {0xE000, 0xE000, "OFFER_JOIN_PARTY", &CMVL_Game::OnOfferJoinParty, 0},
};

} // namespace

const MVL_MessageRowSet kPartyMessages(kRows);

// True when either the small party window or the full party screen is up.
bool CMVL_Game::PartyShown() const
{
    return m_ui && (m_ui->IsSmallPartyWindowOpen() || m_ui->GetUIState() == kPartyScreen);
}

void CMVL_Game::OnOfferJoinParty(uint32_t)
{
    if (!CheckSize("OFFER_JOIN_PARTY", kOfferSize))
        return;
    const PayloadFields f = ReceivedFields();
    const uint32_t source = f.U32(0);
    TraceReceived("CLIENT:: Received Party Offer, SRC_CHAR=%u DEST_CHAR=%u PARTY_ID=%u\n", source, f.U32(4), f.U32(8));
    // The offer is answered with 0xE001 or 0xE002, the ids SendDialogResponse sends for party
    // agree and reject.
    if (!PrepareOfferReplies(0xE001, 0xE002))
        return;
    if (m_ui)
        m_ui->ShowQuestion(1, 109, 1, &source);
}

void CMVL_Game::OnPartyData(uint32_t)
{
    if (!CheckSizes("PARTY_DATA", 0, kPartyListSize))
        return;
    MVL_PartyRecord& party = m_data.m_own.party;
    // An empty payload means the player is not in a party: the record is reset to its defaults.
    if (m_received.length == 0) {
        TraceReceived("CLIENT:: Received NOT IN PARTY\n");
        party = MVL_PartyRecord{};
        if (PartyShown() && m_world)
            m_world->RefreshPartyWindow();
        return;
    }
    const PayloadFields f = ReceivedFields();
    // Member ids sit as words from offset 0, and the count is the byte at 40.
    const uint8_t count = f.U8(40);
    TraceReceived("CLIENT:: Received party list, NUM_OF_MEMBERS=%u\n", count);
    party.firstShown = 0;
    // The table holds ten members; a larger count would walk past it.
    party.memberCount = static_cast<uint8_t>(std::min<uint32_t>(count, kPartyMembers));
    for (uint32_t i = 0; i < party.memberCount; ++i) {
        MVL_PartyMember& member = party.members[i];
        member.id = f.U32(4 * i);
        // A known name is copied, cut to the name field; an unknown one is requested and left
        // empty until it arrives.
        if (const MVL_NameRecord* name = m_data.FindGuildName(member.id, kCharacterName)) {
            member.nameLength = std::min(name->length, kNameFieldChars);
            std::copy(name->name, name->name + member.nameLength, member.name);
        } else {
            RequestCharName(member.id);
            member.nameLength = 0;
        }
    }
    // With no party window shown, nothing is refreshed and member updates are not asked for.
    if (!PartyShown())
        return;
    if (m_world)
        m_world->RefreshPartyWindow();
    RequestPartyMemberUpdates();
}

void CMVL_Game::OnPartyUpdate(uint32_t)
{
    if (!CheckSize("PARTY_UPDATE", kPartyUpdateSize))
        return;
    const PayloadFields f = ReceivedFields();
    // Ids are words from 0, hp gauges bytes from 40, chi gauges bytes from 50, effect bits word
    // pairs from 60, count at 140; for entry 2 that is hp 42, chi 52, bits 76 and 80.
    const uint8_t count = f.U8(140);
    TraceReceived("CLIENT:: Received party update, COUNT=%u\n", count);
    MVL_PartyRecord& party = m_data.m_own.party;
    // Compared as the table can hold it, or a party past ten would ask for its list at every update.
    const uint32_t entries = std::min<uint32_t>(count, kPartyMembers);
    // A count mismatch requests a new list, but the matching members are still updated from this
    // message.
    if (entries != party.memberCount)
        RequestPartyList();
    const uint32_t stored = std::min<uint32_t>(party.memberCount, kPartyMembers);
    for (uint32_t i = 0; i < entries; ++i) {
        const uint32_t id = f.U32(4 * i);
        // Members are found by id; an entry whose id is not stored is skipped.
        for (uint32_t m = 0; m < stored; ++m) {
            MVL_PartyMember& member = party.members[m];
            if (member.id != id)
                continue;
            member.hpGauge = f.U8(40 + i);
            member.chiGauge = f.U8(50 + i);
            member.effectBits[0] = f.U32(60 + 8 * i);
            member.effectBits[1] = f.U32(64 + 8 * i);
            break;
        }
    }
    if (PartyShown() && m_world)
        m_world->RefreshPartyWindow();
}

void CMVL_Game::OnPartyFinder(uint32_t)
{
    if (!CheckSize("PARTY_FINDER", kPartyFinderSize))
        return;
    const PayloadFields f = ReceivedFields();
    // Count at 400, index at 402, total at 404; per row the name is 40 bytes from 40 * i, the
    // level is at 320 + 2 * i, the id at 368 + 4 * i and two text ids at 336 and 352 + 2 * i.
    const uint8_t count = f.U8(400);
    const uint16_t index = f.U16(402), total = f.U16(404);
    TraceReceived("CLIENT:: Received party finder list, %u of %u, IDX=%u\n", count, total, index);
    listwindow::StartIfNew(m_data, kPartyFinderKind, total);
    listwindow::At(m_data, listwindow::kFirstIndex) = index;
    listwindow::TakeTotal(m_data, total);
    char16_t text[CMVL_TextTable::kTextCapacity];
    // A title row from text 863 is added before the page's rows.
    MVL_ListRow title = listwindow::Row(0, 0x40004, 0x31);
    listwindow::SetColumn(title, 0, text, FormatInto(863, text), msgcolour::kGreen);
    m_data.AddListWindowEntry(title, kPartyFinderKind);
    for (uint32_t i = 0; i < count && i < kFinderRows; ++i) {
        const uint16_t level = f.U16(320 + 2 * i);
        MVL_ListRow row = listwindow::Row(f.U32(368 + 4 * i), level, 2);
        const uint32_t nameLength = f.Text(40 * i, kNameFieldChars, text);
        listwindow::SetColumn(row, 0, text, static_cast<int32_t>(nameLength), kNameColour);
        const uint32_t levelValue = level;
        listwindow::SetColumn(row, 1, text, FormatInto(3, text, 1, &levelValue), msgcolour::kGreen);
        // A negative format result is taken as empty text.
        int32_t length = std::max(FormatInto(f.U16(336 + 2 * i), text), 0);
        const uint16_t second = f.U16(352 + 2 * i);
        if (second != 0) {
            char16_t more[CMVL_TextTable::kTextCapacity];
            const int32_t moreLength = std::max(FormatInto(second, more), 0);
            // The comma separator goes in only after nonempty text and only if two units still
            // fit.
            if (length > 0 && length + 2 <= static_cast<int32_t>(CMVL_TextTable::kTextCapacity)) {
                text[length++] = u',';
                text[length++] = u' ';
            }
            // The second text is cut to the room left; a first text that fills the buffer leaves
            // no room, and nothing is appended.
            const int32_t room = static_cast<int32_t>(CMVL_TextTable::kTextCapacity) - length;
            const int32_t taken = std::min(moreLength, room);
            std::copy(more, more + taken, text + length);
            length += taken;
        }
        listwindow::SetColumn(row, 2, text, length, kTextColour);
        m_data.AddListWindowEntry(row, kPartyFinderKind);
        listwindow::EntryArrived(m_data);
    }
    // The list is filled only when the page brought entries.
    if (listwindow::PageBroughtEntries(m_data) && m_world)
        m_world->FillSocialList(1, -1, 0);
}
