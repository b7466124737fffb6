/*
 * Handles the client's social server messages: character and guild names, join and alliance
 * offers, clan updates, war lists, clan and guild info pages, the prestige log, whois replies and
 * two dialog openers. kRows maps each message id span to one CMVL_Game handler, and
 * kSocialMessages exposes that table to the message dispatcher. Each payload handler first checks
 * the payload size with CheckSize, then reads fixed offsets through ReceivedFields and writes into
 * m_data, the info window or a UI object. Name messages fill the name store and then call
 * ReplayBufferedMessages, which matches the HoldReceivedMessage calls made by pages that needed a
 * guild name that had not yet arrived.
 */
#include "client/app/MVL_Game.h"
#include "client/protocol/ListWindowRows.h"
#include "client/protocol/MessageTable.h"

#include <algorithm>

namespace {

using namespace listwindow;

// Upper bound on the entries read from one war list or war declare payload, applied even when the
// payload's count byte is larger.
constexpr uint32_t kWarEntries = 20;
// UI state for which name and war diary updates refresh the journal window.
constexpr uint32_t kJournalState = 0x201A;
constexpr uint32_t kCharacterState = 249;
constexpr uint32_t kPartyScreen = 0x2015;
// UI object ids: the generic info box is repositioned by the prestige log, and the clan and guild
// boxes receive the lines of the info pages.
constexpr uint32_t kInfoBox = 670;
constexpr uint32_t kClanInfoBox = 931;
constexpr uint32_t kGuildInfoBox = 1232;

// Each row gives a low and a high message id, the name passed to size checks and traces, and the
// handler; some handlers serve several rows, such as OnHallList for 0xE022-0xE023 and
// 0xE03E-0xE03F.
const MVL_MessageRow kRows[] = {
    {0xD005, 0xD005, "CHAR_NAME", &CMVL_Game::OnCharName, 0},
    {0xD019, 0xD019, "BROTHERHOOD", &CMVL_Game::OnBrotherhood, 0},
    {0xD01E, 0xD01E, "IGNORELIST", &CMVL_Game::OnIgnoreList, 0},
    {0xD01F, 0xD01F, "FRIENDLIST", &CMVL_Game::OnFriendList, 0},
    {0xD020, 0xD020, "BROTHERHOOD", &CMVL_Game::OnBrotherhood, 0},
    {0xD021, 0xD021, "WHO", &CMVL_Game::OnWho, 0},
    {0xD023, 0xD023, "GM_LIST", &CMVL_Game::OnGMList, 0},
    {0xD025, 0xD025, "WAR_DIARY", &CMVL_Game::OnWarDiary, 0},
    {0xD026, 0xD026, "CLAN_INFO", &CMVL_Game::OnClanInfo, 0},
    {0xD027, 0xD027, "ARENA_SCORE", &CMVL_Game::OnArenaScore, 0},
    {0xD029, 0xD029, "WHOIS", &CMVL_Game::OnWhois, 0},
    {0xD02A, 0xD02A, "GUILD_INFO", &CMVL_Game::OnGuildInfo, 0},
    {0xE004, 0xE004, "OFFER_JOIN_BROTHER", &CMVL_Game::OnOfferJoinBrother, 0},
    {0xE008, 0xE008, "OFFER_JOIN_CLAN", &CMVL_Game::OnOfferJoinClan, 0},
    {0xE017, 0xE017, "CLAN_MEMBERLIST", &CMVL_Game::OnClanMemberList, 0},
    {0xE01E, 0xE01E, "CLANBARLIST", &CMVL_Game::OnClanBarList, 0},
    {0xE020, 0xE020, "CLAN_MEMBERLIST", &CMVL_Game::OnClanMemberList, 0},
    {0xE021, 0xE021, "CLAN_UPDATE", &CMVL_Game::OnClanUpdate, 0},
    {0xE022, 0xE023, "HALL_LIST", &CMVL_Game::OnHallList, 0},
    {0xE024, 0xE025, "GUILD_MEMBERLIST", &CMVL_Game::OnGuildMemberList, 0},
    {0xE026, 0xE026, "GUILD_NAME", &CMVL_Game::OnGuildName, 0},
    {0xE027, 0xE027, "GUILD_CREATE", &CMVL_Game::OnGuildCreate, 0},
    {0xE028, 0xE028, "OFFER_GUILD_ALLY", &CMVL_Game::OnOfferGuildAlly, 0},
    {0xE02F, 0xE030, "CLAN_OFFICERLIST", &CMVL_Game::OnClanOfficerList, 0},
    {0xE031, 0xE031, "GUILD_WAR_LIST", &CMVL_Game::OnGuildWarList, 0},
    {0xE032, 0xE032, "CLAN_WAR_LIST", &CMVL_Game::OnClanWarList, 0},
    {0xE033, 0xE033, "GUILD_WAR_DECLARE", &CMVL_Game::OnGuildWarDeclare, 0},
    {0xE034, 0xE034, "CLAN_WAR_DECLARE", &CMVL_Game::OnClanWarDeclare, 0},
    {0xE036, 0xE036, "CLAN_TREASURY", &CMVL_Game::OnClanTreasury, 0},
    {0xE037, 0xE037, "PK_LIST", &CMVL_Game::OnPKList, 0},
    {0xE038, 0xE038, "CLAN_PRESTIGE_LOG", &CMVL_Game::OnClanPrestigeLog, 0},
    {0xE03A, 0xE03B, "GUILD_LIST", &CMVL_Game::OnGuildList, 0},
    {0xE03C, 0xE03D, "HALL_MEMBERLIST", &CMVL_Game::OnHallMemberList, 0},
    {0xE03E, 0xE03F, "HALL_LIST", &CMVL_Game::OnHallList, 0},
    {0xE040, 0xE041, "GUILD_OFFICERLIST", &CMVL_Game::OnGuildOfficerList, 0},
    {0xE042, 0xE042, "OFFER_JOIN_GUILD", &CMVL_Game::OnOfferJoinGuild, 0},
};

} // namespace

// Defined outside the anonymous namespace so code elsewhere can register this table; it is built
// from kRows.
const MVL_MessageRowSet kSocialMessages(kRows);

// ---- names ------------------------------------------------------------------------------------------

void CMVL_Game::OnCharName(uint32_t)
{
    // The payload is a 4-byte character id followed by the name text at offset 4.
    if (!CheckSize("CHAR_NAME", 44))
        return;
    const PayloadFields f = ReceivedFields();
    const uint32_t id = f.U32(0);
    TraceReceived("CLIENT:: Received char name, ID=%u\n", id);
    char16_t name[kNameFieldChars];
    const uint32_t length = f.Text(4, kNameFieldChars, name);
    // Stores the name under the kCharacterName kind, so it shares the name store with guild names
    // but never matches a kGuildName lookup.
    m_data.SetGuildName(id, kCharacterName, name, length);
    const uint32_t uiState = m_ui ? m_ui->GetUIState() : 0;
    if (uiState == kJournalState && m_world)
        m_world->RefreshJournalWindow();
    const int32_t kind = m_data.m_listKind;
    // Hall and guild lists hold guild names, which are filled by OnGuildName instead; -1 means no
    // list window is active.
    if (kind != -1 && kind != kHalls && kind != kGuilds) {
        m_data.RewindListWindow();
        // Only the first row with this id is examined; the loop breaks there whether or not that
        // row was still waiting for its name.
        while (MVL_ListRow* row = m_data.NextListWindowEntry()) {
            if (row->id != id)
                continue;
            if (row->flags & kRowPending) {
                // A pending row's first column is filled with the name in its existing colour, and
                // clearing kRowPending stops a later duplicate message from rewriting it.
                SetColumn(*row, 0, name, static_cast<int32_t>(length), row->columnColours[0]);
                row->flags &= static_cast<uint8_t>(~kRowPending);
                // When the page now has its entries, the social list is refilled, passing 8 for
                // clan officer lists, 16 for guild officer lists and 0 for other kinds.
                if (PageBroughtEntries(m_data) && m_world)
                    m_world->FillSocialList(1, -1, kind == kClanOfficers ? 8 : kind == kGuildOfficers ? 16 : 0);
            }
            break;
        }
    }
    if (m_ui && (m_ui->IsSmallPartyWindowOpen() || uiState == kPartyScreen)) {
        MVL_PartyRecord& party = m_data.m_own.party;
        // memberCount comes from stored data and is clamped so a bad count cannot index past the
        // member array.
        const uint32_t members = std::min<uint32_t>(party.memberCount, kPartyMembers);
        for (uint32_t i = 0; i < members; ++i) {
            if (party.members[i].id != id)
                continue;
            // The copied name is not terminated; nameLength records how many characters are valid.
            std::copy(name, name + length, party.members[i].name);
            party.members[i].nameLength = length;
            if (m_world)
                m_world->RefreshPartyWindow();
            break;
        }
    }
    // The displayed name of a known character is updated too, and the target window is redrawn
    // only if that character is the current target.
    if (MVL_CharacterRecord* character = m_data.FindCharacter(id)) {
        std::copy(name, name + length, character->displayName);
        character->displayNameLength = length;
        if (m_world) {
            m_world->UpdateCharacterLabel(*character, 1);
            if (m_ui && m_ui->IsTargetWindowOpen() && SelectedTarget() == id)
                m_world->RefreshTargetWindow(0);
        }
    }
    // Re-runs any messages held until this character's name was known.
    if (m_world)
        m_world->ReplayBufferedMessages(id, kCharacterName);
}

void CMVL_Game::OnGuildName(uint32_t)
{
    // Same layout as CHAR_NAME: a 4-byte guild id, then the name text at offset 4.
    if (!CheckSize("GUILD_NAME", 44))
        return;
    const PayloadFields f = ReceivedFields();
    const uint32_t id = f.U32(0);
    TraceReceived("CLIENT:: Received guild name, ID=%u\n", id);
    char16_t name[kNameFieldChars];
    const uint32_t length = f.Text(4, kNameFieldChars, name);
    m_data.SetGuildName(id, kGuildName, name, length);
    const int32_t kind = m_data.m_listKind;
    // Hall and guild lists show one guild per row, so the matching row is renamed, its pending
    // flag cleared unconditionally, and the page closed with EndListPage.
    if (kind == kHalls || kind == kGuilds) {
        m_data.RewindListWindow();
        while (MVL_ListRow* row = m_data.NextListWindowEntry()) {
            if (row->id != id)
                continue;
            SetColumn(*row, 0, name, static_cast<int32_t>(length), row->columnColours[0]);
            row->flags &= static_cast<uint8_t>(~kRowPending);
            EndListPage(-1, 0);
            break;
        }
    } else if ((kind == kHallMembers || kind == kGuildMembers) && At(m_data, kGroupId) == id) {
        MVL_ListRow title = Row(0, 0x40004, 0x21);
        SetColumn(title, 0, name, static_cast<int32_t>(length), msgcolour::kGreen);
        m_data.AddListWindowEntry(title, kind);
        EndListPage(-1, 0);
    }
    if (m_ui && m_ui->GetUIState() == kJournalState && m_world)
        m_world->RefreshJournalWindow();
    // This releases the pages held in WarDeclarePage and OnGuildInfo under the same id and
    // kGuildName kind.
    if (m_world)
        m_world->ReplayBufferedMessages(id, kGuildName);
}

// ---- offers -----------------------------------------------------------------------------------------

void CMVL_Game::OfferQuestion(uint16_t acceptId, uint16_t declineId, uint32_t textId, uint8_t count,
                              const uint32_t* values)
{
    // The question is shown only when PrepareOfferReplies succeeds; each caller passes the two ids
    // that follow its own message id, e.g. 0xE004 uses 0xE005 and 0xE006.
    if (PrepareOfferReplies(acceptId, declineId) && m_ui)
        m_ui->ShowQuestion(1, textId, count, values);
}

void CMVL_Game::OnOfferJoinBrother(uint32_t)
{
    // The payload holds three 4-byte ids (source, destination, brotherhood); only the source is
    // formatted into the question.
    if (!CheckSize("OFFER_JOIN_BROTHER", 16))
        return;
    const PayloadFields f = ReceivedFields();
    const uint32_t source = f.U32(0);
    TraceReceived("CLIENT:: Received Brotherhood Offer, SRC_CHAR=%u DEST_CHAR=%u BRO_ID=%u\n", source, f.U32(4),
                  f.U32(8));
    OfferQuestion(0xE005, 0xE006, 110, 1, &source);
}

void CMVL_Game::OnOfferJoinClan(uint32_t)
{
    if (!CheckSize("OFFER_JOIN_CLAN", 16))
        return;
    const PayloadFields f = ReceivedFields();
    const uint32_t source = f.U32(0);
    TraceReceived("CLIENT:: Received Clan Offer, SRC_CHAR=%u DEST_CHAR=%u CLAN_ID=%u\n", source, f.U32(4), f.U32(8));
    // The byte at offset 12 selects the question text: 1 gives 292, 2 gives 2190, and any other
    // value gives 111.
    const uint8_t kind = f.U8(12);
    OfferQuestion(0xE009, 0xE00A, kind == 1 ? 292 : kind == 2 ? 2190 : 111, 1, &source);
}

void CMVL_Game::OnOfferJoinGuild(uint32_t)
{
    if (!CheckSize("OFFER_JOIN_GUILD", 16))
        return;
    const PayloadFields f = ReceivedFields();
    const uint32_t source = f.U32(0);
    TraceReceived("CLIENT:: Received Guild Offer, SRC_CHAR=%u DEST_CHAR=%u GUILD_ID=%u\n", source, f.U32(4),
                  f.U32(8));
    OfferQuestion(0xE043, 0xE044, 2189, 1, &source);
}

void CMVL_Game::OnOfferGuildAlly(uint32_t)
{
    if (!CheckSize("OFFER_GUILD_ALLY", 16))
        return;
    const PayloadFields f = ReceivedFields();
    // Two format values, the source character and the guild id at offset 8; the destination at
    // offset 4 is only traced.
    const uint32_t values[2] = {f.U32(0), f.U32(8)};
    TraceReceived("CLIENT:: Received Guild Ally Offer, SRC_CHAR=%u DEST_CHAR=%u GUILD_ID=%u\n", values[0], f.U32(4),
                  values[1]);
    OfferQuestion(0xE029, 0xE02A, 2000, 2, values);
}

// ---- clans, guilds and wars -------------------------------------------------------------------------

void CMVL_Game::OnClanUpdate(uint32_t)
{
    // Layout: character id at 0, guild id at 4, 16-bit clan at 8, 16-bit value at 10 and a flag
    // byte at 12.
    if (!CheckSize("CLAN_UPDATE", 16))
        return;
    const PayloadFields f = ReceivedFields();
    const uint32_t id = f.U32(0), guild = f.U32(4);
    const uint32_t clan = f.U16(8), value = f.U16(10);
    const uint8_t flag = f.U8(12);
    TraceReceived("CLIENT:: Received clan update msg, ID=%u FLAG=%.2X STR=%u\n", id, flag, clan);
    // For another character the change is stored silently; unknown or removing characters are
    // ignored.
    if (id != OwnId()) {
        MVL_CharacterRecord* character = m_data.FindCharacter(id);
        if (!character || character->removing)
            return;
        // Without an engine handle the record is not updated; entity data is requested instead and
        // this update is dropped.
        if (!character->engineHandle) {
            RequestEntityData(id, 0, character);
            return;
        }
        character->faction = clan;
        character->guildId = guild;
        // The second label is freed and its slot set to -1 so UpdateCharacterLabel builds it again
        // with the new clan and guild.
        if (m_ui)
            m_ui->FreeLabel(character->secondLabelSlot);
        character->secondLabelSlot = -1;
        if (m_world)
            m_world->UpdateCharacterLabel(*character, 1);
        return;
    }
    MVL_CharacterRecord& own = m_data.m_own.record;
    own.faction = clan;
    own.guildId = guild;
    if (m_ui && m_ui->GetUIState() == kCharacterState && m_world)
        m_world->RefreshCharacterWindow();
    uint32_t textId = 0;
    uint32_t values[2] = {value, clan};
    // Flag bits are tested in the order 0x01, 0x04, 0x02, 0x08, so only the first set bit counts;
    // e.g. flag 0x03 with value 5 gives text 1355 with {5, clan}.
    if (flag & 0x01) {
        textId = value != 0 ? 1355 : 0;
    } else if (flag & 0x04) {
        textId = 2012;
    } else if (flag & 0x02) {
        textId = value != 0 && guild != 0 ? 2633 : 0;
        values[1] = guild;
    } else if (flag & 0x08) {
        textId = 2187;
    } else if (value != 0 && guild > 1500) {
        textId = 2633;
        values[1] = guild;
    } else if (value != 0 && clan != 0) {
        textId = 1355;
    } else {
        textId = 2012;
    }
    // A text id of 0 means this combination produces no chat message.
    if (textId == 0)
        return;
    char16_t text[CMVL_TextTable::kTextCapacity];
    const int32_t length = FormatInto(textId, text, 2, values);
    // The message is dropped if formatting referred to a name that is not yet known.
    if (NameMissing() || length <= 0)
        return;
    AddMessageText(text, length, msgcolour::kOrange);
}

void CMVL_Game::WarListPage(const char* name, const char* trace, bool clans)
{
    // Layout: 20 four-byte values at 0, 80, 160 and 240, 20 kind bytes at 320, then type at 340,
    // data at 342 and count at 344.
    if (!CheckSize(name, 348))
        return;
    const PayloadFields f = ReceivedFields();
    const uint32_t type = f.U16(340), data = f.U16(342);
    const uint8_t count = f.U8(344);
    TraceReceived(trace, count, type, data);
    const uint32_t ownClan = m_data.m_own.record.faction, ownGuild = m_data.m_own.record.guildId;
    int32_t clearNext = 1;
    int32_t headingLength = 0;
    // Types 99 and 100 add a heading; when a heading is written the following blank line appends
    // instead of clearing the window.
    if (type == 99) {
        const uint32_t one = 1;
        headingLength = AddInfoTextId(2281, msgcolour::kYellow, 1, &one, 1);
    } else if (type == 100) {
        headingLength = AddInfoTextId(2244, msgcolour::kYellow, 1, &data, 1);
    }
    if (headingLength > 0)
        clearNext = 0;
    AddInfoText(u"  ", 2, msgcolour::kWhite, 0, clearNext);
    bool written = false;
    for (uint32_t n = 0; n < count && n < kWarEntries; ++n) {
        const uint32_t first = f.U32(80 + 4 * n), second = f.U32(160 + 4 * n), value = f.U32(240 + 4 * n);
        const uint8_t kind = f.U8(320 + n);
        uint32_t textId = 0;
        uint32_t values[2] = {};
        uint8_t valueCount = 1;
        if (clans) {
            // Clan numbers in the entries are shifted by kClanTextBase before being compared with
            // the player's stored faction.
            const uint32_t firstClan = first + kClanTextBase, secondClan = second + kClanTextBase;
            // For kinds 1 to 3, column 0 of kTexts is used when the player's clan is the second
            // party and column 1 when it is the first; type 99 never shows the column 1 texts.
            if (kind >= 1 && kind <= 3) {
                static constexpr uint32_t kTexts[3][2] = {{2246, 2248}, {2250, 2251}, {2252, 2253}};
                // Kind 1 formats only the other clan; kinds 2 and 3 also pass the entry's value as
                // the second argument.
                valueCount = kind == 1 ? 1 : 2;
                values[1] = value;
                if (ownClan == secondClan) {
                    textId = kTexts[kind - 1][0];
                    values[0] = firstClan;
                } else if (ownClan == firstClan && type != 99) {
                    textId = kTexts[kind - 1][1];
                    values[0] = secondClan;
                }
            } else if (kind == 4) {
                if (OwnId() == second) {
                    textId = 2383;
                    values[0] = first;
                } else if (OwnId() == first && type != 99) {
                    textId = 2382;
                    values[0] = second;
                }
            }
        } else if (kind == 1) {
            if (second == ownGuild) {
                textId = 2247;
                values[0] = first;
            } else if (type != 99) {
                textId = 2249;
                values[0] = second;
            }
        }
        if (textId == 0)
            continue;
        char16_t text[CMVL_TextTable::kTextCapacity];
        const int32_t length = FormatInto(textId, text, valueCount, values);
        // A missing name aborts the whole page, so the window is not shown and the "no entries"
        // line is not added.
        if (NameMissing())
            return;
        if (length <= 0)
            continue;
        // The value at offset 4 * n is passed as the line's final argument.
        AddInfoText(text, length, msgcolour::kLightBlue, static_cast<int32_t>(f.U32(4 * n)));
        written = true;
    }
    // Text 2242 is added only when no entry produced a line.
    if (!written)
        AddInfoTextId(2242, msgcolour::kYellow, 0, nullptr, 1);
    if (m_ui)
        m_ui->ShowInfoWindow(1, 1, 0);
}

void CMVL_Game::OnClanWarList(uint32_t)
{
    WarListPage("CLAN_WAR_LIST", "CLIENT:: Received Clan War Event List, COUNT=%u TYPE=%u DATA=%u\n", true);
}

void CMVL_Game::OnGuildWarList(uint32_t)
{
    WarListPage("GUILD_WAR_LIST", "CLIENT:: Received Guild War Event List, COUNT=%u TYPE=%u DATA=%u\n", false);
}

void CMVL_Game::WarDeclarePage(const char* name, const char* trace, bool clans)
{
    // Layout: 20 four-byte ids at offset 0, a data byte at 80 and the count byte at 81.
    if (!CheckSize(name, 84))
        return;
    const PayloadFields f = ReceivedFields();
    const uint8_t data = f.U8(80), count = f.U8(81);
    TraceReceived(trace, count, data);
    AddInfoTextId(clans ? 2217 : 2216, msgcolour::kYellow, 0, nullptr, 1);
    for (uint32_t n = 0; n < count && n < kWarEntries; ++n) {
        const uint32_t id = f.U32(4 * n);
        if (clans) {
            char16_t text[CMVL_TextTable::kTextCapacity];
            // Clan entries need no lookup: the clan id shifted by kClanTextBase is itself the text
            // id to format.
            const int32_t length = FormatInto(id + kClanTextBase, text);
            if (length > 0)
                AddInfoText(text, length, msgcolour::kLightBlue, static_cast<int32_t>(id + kClanTextBase));
            continue;
        }
        const MVL_NameRecord* guildName = m_data.FindGuildName(id, kGuildName);
        // An unknown guild name holds the message and stops, leaving the page partly built and
        // unshown; OnGuildName replays it when the name arrives.
        if (!guildName) {
            HoldReceivedMessage(id, kGuildName);
            return;
        }
        // Stored name lengths are clamped to kNameFieldChars before being shown.
        AddInfoText(guildName->name, static_cast<int32_t>(std::min(guildName->length, kNameFieldChars)),
                    msgcolour::kLightBlue, static_cast<int32_t>(id));
    }
    if (m_ui)
        m_ui->ShowInfoWindow(1, 1, 0);
}

void CMVL_Game::OnClanWarDeclare(uint32_t)
{
    WarDeclarePage("CLAN_WAR_DECLARE", "CLIENT:: Received Clan War Declare List, COUNT=%u DATA=%u\n", true);
}

void CMVL_Game::OnGuildWarDeclare(uint32_t)
{
    WarDeclarePage("GUILD_WAR_DECLARE", "CLIENT:: Received Guild War Declare List, COUNT=%u DATA=%u\n", false);
}

void CMVL_Game::OnWarDiary(uint32_t)
{
    // Layout: count byte at 0, three 4-byte arrays at 4, 44 and 84, byte arrays at 124 and 134,
    // and a flag byte at 144.
    if (!CheckSize("WAR_DIARY", 148))
        return;
    const PayloadFields f = ReceivedFields();
    const uint8_t count = f.U8(0), flag = f.U8(144);
    TraceReceived("CLIENT:: Received Guild War Event List, COUNT=%u FLAG=%u\n", count, flag);
    // Resetting the diary first leaves every entry past count zeroed.
    m_warDiary = MVL_WarDiary{};
    for (uint32_t n = 0; n < count && n < kWarDiaryEntries; ++n) {
        MVL_WarDiaryEntry& entry = m_warDiary.entries[n];
        entry.values[0] = f.U32(4 + 4 * n);
        entry.values[1] = f.U32(44 + 4 * n);
        entry.values[2] = f.U32(84 + 4 * n);
        entry.bytes[0] = f.U8(124 + n);
        entry.bytes[1] = f.U8(134 + n);
        // The single flag byte applies to every entry, stored as 0 or 1.
        entry.flags = flag != 0 ? 1 : 0;
    }
    if (m_ui && m_ui->GetUIState() == kJournalState && m_world)
        m_world->RefreshJournalWindow();
}

void CMVL_Game::OnClanInfo(uint32_t)
{
    // Layout: 16-bit clan at 0, member count at 4 and a value at 8, relation bytes at 12, alliance
    // bytes at 32, and four arrays of 20 four-byte values at 52, 132, 212 and 292.
    if (!CheckSize("CLAN_INFO", 372))
        return;
    const PayloadFields f = ReceivedFields();
    TraceReceived("CLIENT:: Received clan info");
    if (!m_ui)
        return;
    const uint32_t clan = f.U16(0), members = f.U32(4), value = f.U32(8);
    // Writes one formatted line to the clan info box and reports whether anything was written;
    // only the first call passes clear = 1.
    auto line = [&](uint32_t textId, uint32_t colour, int32_t clear, uint8_t count, const uint32_t* values) {
        char16_t text[CMVL_TextTable::kTextCapacity];
        const int32_t length = FormatInto(textId, text, count, values);
        if (length > 0)
            m_ui->SetObjectText(kClanInfoBox, 1, text, length, colour, clear, 0, 0);
        return length > 0;
    };
    auto blank = [&] { m_ui->SetObjectText(kClanInfoBox, 1, u"  ", 2, msgcolour::kWhite, 0, 0, 0); };
    line(clan + kClanTextBase, msgcolour::kYellow, 1, 0, nullptr);
    blank();
    line(931, msgcolour::kWhite, 0, 1, &members);
    line(2298, msgcolour::kWhite, 0, 1, &value);
    blank();
    bool warLine = false, allianceLine = false, ended = false;
    // Clans are numbered from 1, so slot i describes clan i + 1 and the player's own clan is
    // skipped.
    for (uint32_t i = 0; i < 20; ++i) {
        if (i + 1 == clan)
            continue;
        const uint8_t relation = f.U8(12 + i);
        // A relation byte of 255 ends the list early, and the "no wars" line is then not added.
        if (relation == 255) {
            ended = true;
            break;
        }
        const uint32_t other = i + kClanTextBase + 1;
        if (relation == 1) {
            const uint32_t t1 = f.U32(132 + 4 * i), t2 = f.U32(292 + 4 * i);
            // A nonzero value at 132 takes precedence over the one at 292; values up to 60 are
            // shown directly, larger ones are replaced by the matching value at 52 (or 212) with a
            // different text, e.g. 45 gives 2439 with {other, 45}, 90 gives 2438.
            if (t1 != 0) {
                const uint32_t values[2] = {other, t1 <= 60 ? t1 : f.U32(52 + 4 * i)};
                warLine |= line(t1 <= 60 ? 2439 : 2438, msgcolour::kYellow, 0, 2, values);
            } else if (t2 != 0) {
                const uint32_t values[2] = {other, t2 <= 60 ? t2 : f.U32(212 + 4 * i)};
                warLine |= line(t2 <= 60 ? 2441 : 2440, msgcolour::kLightRed, 0, 2, values);
            }
        } else if (relation == 2 && f.U8(32 + i) != 0) {
            allianceLine |= line(2576, msgcolour::kGreen, 0, 1, &other);
        }
    }
    blank();
    if (!warLine && !ended)
        line(2579, msgcolour::kWhite, 0, 0, nullptr);
    if (!allianceLine)
        line(2578, msgcolour::kWhite, 0, 0, nullptr);
    m_ui->ShowSocialPage(0xF0000001);
}

void CMVL_Game::OnGuildInfo(uint32_t)
{
    // Layout: 16-bit clan at 0, a value at 4 and the guild id at 8.
    if (!CheckSize("GUILD_INFO", 12))
        return;
    const PayloadFields f = ReceivedFields();
    TraceReceived("CLIENT:: Received guild info");
    const uint32_t clan = f.U16(0), value = f.U32(4), guild = f.U32(8);
    const MVL_NameRecord* guildName = m_data.FindGuildName(guild, kGuildName);
    // The name check happens before the UI check, so the message is held even when there is no UI;
    // OnGuildName replays it.
    if (!guildName) {
        HoldReceivedMessage(guild, kGuildName);
        return;
    }
    if (!m_ui)
        return;
    m_ui->SetObjectText(kGuildInfoBox, 1, guildName->name,
                        static_cast<int32_t>(std::min(guildName->length, kNameFieldChars)), msgcolour::kYellow, 1, 0, 0);
    m_ui->SetObjectText(kGuildInfoBox, 1, u"  ", 2, msgcolour::kWhite, 0, 0, 0);
    char16_t text[CMVL_TextTable::kTextCapacity];
    int32_t length = FormatInto(2604, text, 1, &value);
    if (length > 0)
        m_ui->SetObjectText(kGuildInfoBox, 1, text, length, msgcolour::kWhite, 0, 0, 0);
    // A clan of 0 omits the clan line.
    if (clan != 0) {
        const uint32_t clanText = clan + kClanTextBase;
        length = FormatInto(2603, text, 1, &clanText);
        if (length > 0)
            m_ui->SetObjectText(kGuildInfoBox, 1, text, length, msgcolour::kWhite, 0, 0, 0);
    }
    m_ui->ShowSocialPage(0xF0000002);
}

void CMVL_Game::OnClanPrestigeLog(uint32_t)
{
    // Twenty entries: values at 4, 16-bit text ids at 84, signed 16-bit values at 124, values at
    // 164 and 244, and flag bytes at 324.
    if (!CheckSize("CLAN_PRESTIGE_LOG", 344))
        return;
    const PayloadFields f = ReceivedFields();
    TraceReceived("CLIENT:: Received Clan Prestige Log\n");
    AddInfoTextId(966, msgcolour::kYellow, 0, nullptr, 1);
    bool held = false;
    for (uint32_t i = 0; i < 20; ++i) {
        const uint32_t textId = f.U16(84 + 2 * i), first = f.U32(164 + 4 * i);
        // Entries with a zero text id or a zero first value are unused slots.
        if (textId == 0 || first == 0)
            continue;
        // A flag byte of 1 shifts the second value into the clan text range.
        const uint32_t second = f.U32(4 + 4 * i) + (f.U8(324 + i) == 1 ? kClanTextBase : 0);
        const uint32_t third = f.U32(244 + 4 * i);
        // Sign extension keeps a negative 16-bit value negative when it is read back as int32_t.
        const uint32_t signedValue = static_cast<uint32_t>(static_cast<int32_t>(f.I16(124 + 2 * i)));
        uint32_t values[4] = {first, second, third, signedValue};
        uint8_t count = 4;
        // With no third value the signed value moves into slot 2 and only three values are
        // formatted; e.g. third 0 and -5 gives {first, second, -5}.
        if (third == 0) {
            values[2] = signedValue;
            count = 3;
        }
        // Clearing the pending colour per entry keeps a colour picked up while formatting one
        // entry from leaking into the next.
        m_textTable.ClearColourPending();
        char16_t text[CMVL_TextTable::kTextCapacity];
        const int32_t length = FormatInto(textId, text, count, values);
        // Only the first entry with a missing name is skipped; once held is set, later entries are
        // not checked and are still added.
        if (!held && NameMissing()) {
            held = true;
            continue;
        }
        if (length <= 0)
            continue;
        AddInfoText(text, length, m_textTable.IsColourPending() ? m_textTable.GetColour() : msgcolour::kWhite);
    }
    if (!m_ui)
        return;
    m_ui->SetTextBoxPos(kInfoBox, 1, 1);
    m_ui->ShowInfoWindow(1, 1, 0);
}

void CMVL_Game::OnWhois(uint32_t)
{
    // Layout: character id at 0, 16-bit title at 4, a value at 8 and a 16-bit rank at 12.
    if (!CheckSize("WHOIS", 16))
        return;
    const PayloadFields f = ReceivedFields();
    const uint32_t character = f.U32(0);
    TraceReceived("CLIENT:: Received whois for CharID %u\n", character);
    char16_t text[CMVL_TextTable::kTextCapacity];
    int32_t length = FormatInto(1, text, 1, &character);
    // A missing character name aborts the whole reply before anything is added.
    if (NameMissing())
        return;
    // The first line that is actually written clears the info window; every later line appends.
    int32_t clear = 1;
    if (length > 0) {
        AddInfoText(text, length, msgcolour::kLightCyan, 0, clear);
        clear = 0;
    }
    const uint32_t title = f.U16(4), rank = f.U16(12), value = f.U32(8);
    if (title != 0 && AddInfoTextId(2613, msgcolour::kWhite, 1, &title, clear) > 0)
        clear = 0;
    // The rank is shifted by 1500 to form the text id passed as the format value.
    const uint32_t rankText = rank + 1500;
    if (rank != 0 && AddInfoTextId(5, msgcolour::kWhite, 1, &rankText, clear) > 0)
        clear = 0;
    // The final line is always attempted, even when the title and rank are 0.
    AddInfoTextId(2614, msgcolour::kWhite, 1, &value, clear);
    if (m_ui)
        m_ui->ShowInfoWindow(1, 1, 0);
}

void CMVL_Game::OnGuildCreate(uint32_t)
{
    // This message is not size-checked and reads no payload.
    TraceReceived("CLIENT:: Received guild create msg\n");
    if (!m_ui)
        return;
    // An open guild name dialog is closed first, then the guild create dialog is shown again with
    // fresh text.
    if (m_ui->IsGuildNameDialogOpen())
        m_ui->ShowGuildCreateDialog(0);
    char16_t text[CMVL_TextTable::kTextCapacity];
    const int32_t length = FormatInto(2195, text);
    // A failed format gives a negative length, which is clamped to 0 so the object is set to empty
    // text.
    m_ui->SetObjectText(915, 0, text, std::max(length, 0), CMVL_UIEvent::kKeepColour, 1, 0, 0);
    m_ui->ShowGuildCreateDialog(1);
    m_ui->SetFocus(912);
    // m_guildCreating stays set after the dialog is shown; nothing in these handlers resets it.
    m_guildCreating = true;
}

void CMVL_Game::OnClanTreasury(uint32_t)
{
    TraceReceived("CLIENT:: Received clan treasury interface");
    if (!m_ui)
        return;
    m_ui->ShowAmountDialog(1);
    m_ui->PlaceBeside(99, 130);
    // The dialog type is set before PrepareAmountReplies so the amount replies are prepared for
    // type 4.
    m_goldEntryReplies.m_dialogType = 4;
    if (m_world)
        m_world->PrepareAmountReplies();
}
