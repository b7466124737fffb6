#include "client/app/MVL_Game.h"
#include "client/protocol/ListWindowRows.h"
#include "client/protocol/MessageTable.h"

#include <algorithm>
#include <cstdio>

namespace {

using namespace listwindow;

constexpr uint32_t kPageEntries = 10;
constexpr uint32_t kGroupEntries = 22;
constexpr uint32_t kWarEntries = 20;
constexpr uint32_t kClanTextBase = 55000;
constexpr uint32_t kGameMasterFlag = 0x8000;
constexpr uint32_t kJournalState = 0x201A;
constexpr uint32_t kCharacterState = 249;
constexpr uint32_t kPartyScreen = 0x2015;
constexpr uint32_t kInfoBox = 670;
constexpr uint32_t kClanInfoBox = 931;
constexpr uint32_t kGuildInfoBox = 1232;
constexpr uint8_t kRowPending = 0x80;

enum ListKind : int32_t {
    kFriends = 0, kClanMembers = 1, kBrothers = 2, kWho = 3, kIgnored = 4, kClanBar = 5, kGameMasters = 7,
    kHalls = 8, kHallMembers = 9, kClanOfficers = 10, kArena = 11, kGuilds = 12, kGuildMembers = 13,
    kGuildOfficers = 14, kPlayerKillers = 15
};

struct Rank {
    uint32_t textId;
    uint32_t sortKey;
    uint32_t colour;
};
constexpr Rank kMemberRanks[] = {
    {1501, 0x40000, msgcolour::kRed}, {1502, 0x30000, msgcolour::kYellow}, {1503, 0x20000, msgcolour::kCyan},
    {1504, 0x10000, msgcolour::kRankOrange}, {1505, 0, msgcolour::kWhite},
};
constexpr Rank kOfficerRanks[] = {
    {1501, 0x20000, msgcolour::kRed}, {1502, 0x10000, msgcolour::kYellow}, {1503, 0, msgcolour::kCyan},
};

template <size_t N>
Rank FindRank(const Rank (&ranks)[N], uint32_t textId)
{
    for (const Rank& rank : ranks)
        if (rank.textId == textId)
            return rank;
    return {textId, 0, msgcolour::kWhite};
}

uint32_t StatusKey(uint8_t online) { return online ? 2 : 1; }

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

const MVL_MessageRowSet kSocialMessages(kRows);

// ---- list rows --------------------------------------------------------------------------------------

bool CMVL_Game::BeginListPage(int32_t kind, bool start, uint32_t total, const uint32_t* index)
{
    if (!start)
        return false;
    StartIfNew(m_data, kind, total);
    if (index)
        At(m_data, kFirstIndex) = *index;
    TakeTotal(m_data, total);
    return true;
}

void CMVL_Game::EndListPage(int32_t firstRow, int32_t rowLimit)
{
    if (PageBroughtEntries(m_data) && m_world)
        m_world->FillSocialList(1, firstRow, rowLimit);
}

void CMVL_Game::NameColumn(MVL_ListRow& row, uint32_t id, uint32_t kind, uint32_t colour)
{
    if (const MVL_NameRecord* name = m_data.FindGuildName(id, kind)) {
        SetColumn(row, 0, name->name, static_cast<int32_t>(std::min(name->length, kNameFieldChars)), colour);
        return;
    }
    row.columnColours[0] = colour;
    row.flags |= kRowPending;
    if (kind == kCharacterName)
        RequestCharName(id);
    else
        RequestGuildName(id);
}

int32_t CMVL_Game::TextColumn(MVL_ListRow& row, int32_t column, uint32_t textId, uint32_t colour, uint8_t count,
                              const uint32_t* values)
{
    char16_t text[CMVL_TextTable::kTextCapacity];
    const int32_t length = FormatInto(textId, text, count, values);
    SetColumn(row, column, text, length, colour);
    return length;
}

void CMVL_Game::StatusColumn(MVL_ListRow& row, int32_t column, uint8_t online)
{
    row.sortKey |= StatusKey(online);
    TextColumn(row, column, online ? 2118 : 2119, online ? msgcolour::kBlue : msgcolour::kRed);
}

// ---- paged lists ------------------------------------------------------------------------------------

void CMVL_Game::OnFriendList(uint32_t)
{
    if (!CheckSize("FRIENDLIST", 60))
        return;
    const PayloadFields f = ReceivedFields();
    const uint8_t count = f.U8(52);
    const uint32_t index = f.U16(54), total = f.U16(56);
    TraceReceived("CLIENT:: Received friend list, COUNT=%u/%u\n", count, total);
    if (!BeginListPage(kFriends, total != 0, total, &index))
        return;
    for (uint32_t n = 0; n < count && n < kPageEntries; ++n) {
        MVL_ListRow row = Row(f.U32(12 + 4 * n), 0, 2);
        NameColumn(row, row.id, kCharacterName, msgcolour::kGreen);
        StatusColumn(row, 1, f.U8(n));
        m_data.AddListWindowEntry(row, kFriends);
        EntryArrived(m_data);
    }
    EndListPage(-1, 0);
}

void CMVL_Game::NameListPage(const char* name, const char* trace, int32_t kind, uint32_t colour)
{
    if (!CheckSize(name, 448))
        return;
    const PayloadFields f = ReceivedFields();
    const uint8_t count = f.U8(440);
    const uint32_t index = f.U16(442), total = f.U16(444);
    TraceReceived(trace, count, total, index);
    if (!BeginListPage(kind, total != 0, total, &index))
        return;
    for (uint32_t n = 0; n < count && n < kPageEntries; ++n) {
        MVL_ListRow row = Row(f.U32(400 + 4 * n), 0, 0);
        char16_t text[kNameFieldChars];
        SetColumn(row, 0, text, static_cast<int32_t>(f.Text(40 * n, kNameFieldChars, text)), colour);
        m_data.AddListWindowEntry(row, kind);
        EntryArrived(m_data);
    }
    EndListPage(-1, 0);
}

void CMVL_Game::OnIgnoreList(uint32_t)
{
    NameListPage("IGNORELIST", "CLIENT:: Received ignore list, COUNT=%u of %u, IDX=%u\n", kIgnored, msgcolour::kRed);
}

void CMVL_Game::OnClanBarList(uint32_t)
{
    NameListPage("CLANBARLIST", "CLIENT:: Received bar list, COUNT=%u/%u, IDX=%u\n", kClanBar, msgcolour::kLightRed);
}

void CMVL_Game::OnGMList(uint32_t)
{
    if (!CheckSize("GM_LIST", 448))
        return;
    const PayloadFields f = ReceivedFields();
    const uint8_t count = f.U8(440);
    const uint32_t index = f.U16(442), total = f.U16(444);
    TraceReceived("CLIENT:: Received GM list, %u of %u, IDX=%u\n", count, total, index);
    m_data.ClearListWindow();
    m_data.m_listKind = kGameMasters;
    At(m_data, kRemaining) = total;
    At(m_data, kTotal) = total;
    At(m_data, kFirstIndex) = index;
    MVL_ListRow caption = Row(0, 0x40004, 0x31);
    TextColumn(caption, 0, 55100, msgcolour::kGreen);
    m_data.AddListWindowEntry(caption, kGameMasters);
    for (uint32_t n = 0; n < count && n < kPageEntries; ++n) {
        MVL_ListRow row = Row(f.U32(400 + 4 * n), 0, 2);
        char16_t text[kNameFieldChars];
        SetColumn(row, 0, text, static_cast<int32_t>(f.Text(40 * n, kNameFieldChars, text)), msgcolour::kLightCyan);
        m_data.AddListWindowEntry(row, kGameMasters);
        EntryArrived(m_data);
    }
    EndListPage(-1, 0);
}

void CMVL_Game::OnWho(uint32_t)
{
    if (!CheckSize("WHO", 68))
        return;
    const PayloadFields f = ReceivedFields();
    const uint8_t count = f.U8(60);
    const uint32_t index = f.U16(62), total = f.U16(64);
    TraceReceived("CLIENT:: Received who list, %u of %u, IDX=%u\n", count, total, index);
    BeginListPage(kWho, true, total, &index);
    const bool gameMaster = (m_data.m_own.record.flags & kGameMasterFlag) != 0;
    for (uint32_t n = 0; n < count && n < kPageEntries; ++n) {
        const uint32_t level = f.U16(2 * n);
        MVL_ListRow row = Row(f.U32(20 + 4 * n), gameMaster ? level : 0, 2);
        NameColumn(row, row.id, kCharacterName, msgcolour::kLightCyan);
        if (gameMaster)
            TextColumn(row, 1, 3, msgcolour::kGreen, 1, &level);
        m_data.AddListWindowEntry(row, kWho);
        EntryArrived(m_data);
    }
    EndListPage(-1, 0);
}

void CMVL_Game::OnBrotherhood(uint32_t)
{
    if (!CheckSizes("BROTHERHOOD", 60, 52))
        return;
    const PayloadFields f = ReceivedFields();
    const uint8_t count = f.U8(50);
    const uint32_t total = f.U8(51);
    const uint32_t leader = m_received.length == 60 ? f.U32(52) : 0;
    TraceReceived("CLIENT:: Received brotherlist, COUNT=%u/%u\n", count, total);
    if (!BeginListPage(kBrothers, total != 0 || leader != 0, total, nullptr))
        return;
    if (leader != 0) {
        MVL_ListRow heading = Row(0, 0x40004, 0x01);
        TextColumn(heading, 0, 150, msgcolour::kYellow);
        m_data.AddListWindowEntry(heading, kBrothers);
        const uint8_t online = f.U8(56);
        MVL_ListRow row = Row(leader, 0x40003, 0x13);
        NameColumn(row, leader, kCharacterName, msgcolour::kOrange);
        StatusColumn(row, 1, online);
        row.sortKey = 0x40003 + StatusKey(online);
        m_data.AddListWindowEntry(row, kBrothers);
        if (count != 0) {
            MVL_ListRow members = Row(0, 0x40002, 0x01);
            TextColumn(members, 0, 151, msgcolour::kYellow);
            m_data.AddListWindowEntry(members, kBrothers);
        }
    }
    for (uint32_t n = 0; n < count && n < kPageEntries; ++n) {
        MVL_ListRow row = Row(f.U32(4 * n), 0x20000, 2);
        NameColumn(row, row.id, kCharacterName, msgcolour::kGreen);
        StatusColumn(row, 1, f.U8(40 + n));
        m_data.AddListWindowEntry(row, kBrothers);
        EntryArrived(m_data);
    }
    if (leader != 0 && m_world)
        m_world->FillSocialList(1, -1, 0);
    else
        EndListPage(-1, 0);
}

void CMVL_Game::OnClanMemberList(uint32_t)
{
    if (!CheckSizes("CLAN_MEMBERLIST", 476, 484))
        return;
    const PayloadFields f = ReceivedFields();
    const uint8_t count = f.U8(470);
    const uint32_t index = f.U16(472), total = f.U16(474);
    TraceReceived("CLIENT:: Received clan member list, COUNT=%u of %u at IDX=%u\n", count, total, index);
    if (!BeginListPage(kClanMembers, total != 0, total, &index))
        return;
    if (m_received.length == 484) {
        const uint32_t clanText = f.U16(476), members = f.U32(480);
        if (m_data.m_own.record.flags & kGameMasterFlag)
            At(m_data, kGroupId) = clanText - kClanTextBase;
        MVL_ListRow name = Row(0, 0x40004, 0x21);
        TextColumn(name, 0, clanText, msgcolour::kGreen);
        m_data.AddListWindowEntry(name, kClanMembers);
        MVL_ListRow size = Row(0, 0x40003, 0x21);
        TextColumn(size, 0, 931, msgcolour::kWhite, 1, &members);
        m_data.AddListWindowEntry(size, kClanMembers);
    }
    for (uint32_t n = 0; n < count && n < kPageEntries; ++n) {
        const Rank rank = FindRank(kMemberRanks, f.U16(440 + 2 * n));
        MVL_ListRow row = Row(f.U32(4 * n), rank.sortKey, 2);
        char16_t text[kNameFieldChars];
        SetColumn(row, 0, text, static_cast<int32_t>(f.Text(40 + 40 * n, kNameFieldChars, text)), rank.colour);
        TextColumn(row, 1, rank.textId, rank.colour);
        StatusColumn(row, 2, f.U8(460 + n));
        m_data.AddListWindowEntry(row, kClanMembers);
        EntryArrived(m_data);
    }
    EndListPage(-1, 0);
}

void CMVL_Game::MemberListPage(const char* name, const char* trace, int32_t kind, uint32_t longSize)
{
    if (!CheckSizes(name, 76, longSize))
        return;
    const PayloadFields f = ReceivedFields();
    const uint8_t count = f.U8(70);
    const uint32_t index = f.U16(72), total = f.U16(74);
    TraceReceived(trace, count, total, index);
    if (!BeginListPage(kind, total != 0, total, &index))
        return;
    if (m_received.length == longSize) {
        const uint32_t guild = f.U32(76);
        const uint32_t titleText = kind == kHallMembers ? f.U32(80) : 0;
        At(m_data, kGroupId) = guild;
        MVL_ListRow title = Row(0, 0x40004, 0x21);
        const MVL_NameRecord* guildName = m_data.FindGuildName(guild, kGuildName);
        if (titleText != 0)
            TextColumn(title, 0, titleText, msgcolour::kGreen);
        else if (guildName)
            SetColumn(title, 0, guildName->name, static_cast<int32_t>(std::min(guildName->length, kNameFieldChars)),
                      msgcolour::kGreen);
        else
            RequestGuildName(guild);
        if (titleText != 0 || guildName)
            m_data.AddListWindowEntry(title, kind);
    }
    for (uint32_t n = 0; n < count && n < kPageEntries; ++n) {
        const Rank rank = FindRank(kMemberRanks, f.U16(40 + 2 * n));
        MVL_ListRow row = Row(f.U32(4 * n), rank.sortKey, 2);
        NameColumn(row, row.id, kCharacterName, rank.colour);
        TextColumn(row, 1, rank.textId, rank.colour);
        StatusColumn(row, 2, f.U8(60 + n));
        m_data.AddListWindowEntry(row, kind);
        EntryArrived(m_data);
    }
    EndListPage(-1, 0);
}

void CMVL_Game::OnHallMemberList(uint32_t)
{
    MemberListPage("HALL_MEMBERLIST", "CLIENT:: Received hall member list, COUNT=%u of %u at IDX=%u\n", kHallMembers,
                   88);
}

void CMVL_Game::OnGuildMemberList(uint32_t)
{
    MemberListPage("GUILD_MEMBERLIST", "CLIENT:: Received guild member list, COUNT=%u of %u at IDX=%u\n",
                   kGuildMembers, 88);
}

void CMVL_Game::OfficerListPage(const char* name, int32_t kind, bool clan)
{
    if (!CheckSizes(name, 140, 152))
        return;
    const PayloadFields f = ReceivedFields();
    const uint8_t count = f.U8(132);
    const uint32_t index = f.U16(134), total = f.U16(136);
    TraceReceived("CLIENT:: Received officer member list, COUNT=%u of %u at IDX=%u\n", count, total, index);
    if (!BeginListPage(kind, total != 0, total, &index))
        return;
    if (m_received.length == 152) {
        const uint32_t group = f.U32(140);
        const uint32_t titleText = clan ? f.U16(144) : 0;
        At(m_data, kGroupId) = group;
        MVL_ListRow title = Row(0, 0x40004, 0x61);
        const MVL_NameRecord* guildName = m_data.FindGuildName(group, kGuildName);
        if (titleText != 0)
            TextColumn(title, 0, titleText, msgcolour::kGreen);
        else if (guildName)
            SetColumn(title, 0, guildName->name, static_cast<int32_t>(std::min(guildName->length, kNameFieldChars)),
                      msgcolour::kGreen);
        else
            RequestGuildName(group);
        if (titleText != 0 || guildName)
            m_data.AddListWindowEntry(title, kind);
    }
    for (uint32_t n = 0; n < count && n < kPageEntries; ++n) {
        const uint32_t rankText = f.U16(40 + 2 * n);
        const Rank rank = FindRank(kOfficerRanks, rankText);
        MVL_ListRow row = Row(f.U32(4 * n), rank.sortKey, 2);
        // Every rank carries the member's name, so officers below the two highest ranks show too.
        NameColumn(row, row.id, kCharacterName, rank.colour);
        TextColumn(row, 1, rank.textId, rank.colour);
        if (clan && (rankText == 1501 || rankText == 1502)) {
            row.sortKey |= StatusKey(f.U8(60 + n));
            char16_t text[CMVL_TextTable::kTextCapacity] = {u'\\', u'n'};
            const uint32_t value = f.U16(70 + 2 * n);
            const int32_t length = m_textTable.FormatText(2299, text + 2, CMVL_TextTable::kTextCapacity - 2, 1, &value);
            SetColumn(row, 2, text, 2 + std::max(length, 0), msgcolour::kWhite);
        } else {
            StatusColumn(row, 2, f.U8(60 + n));
        }
        m_data.AddListWindowEntry(row, kind);
        EntryArrived(m_data);
    }
    EndListPage(0, clan ? 8 : 16);
}

void CMVL_Game::OnClanOfficerList(uint32_t) { OfficerListPage("CLAN_OFFICERLIST", kClanOfficers, true); }

void CMVL_Game::OnGuildOfficerList(uint32_t) { OfficerListPage("GUILD_OFFICERLIST", kGuildOfficers, false); }

void CMVL_Game::GroupListPage(const char* name, const char* trace, int32_t kind, bool halls)
{
    if (!CheckSizes(name, 140, 160))
        return;
    const PayloadFields f = ReceivedFields();
    const uint8_t count = f.U8(132);
    const uint32_t index = f.U16(134), total = f.U16(136);
    TraceReceived(trace, count, index, total);
    if (!BeginListPage(kind, count != 0, total, &index))
        return;
    if (m_received.length == 160) {
        MVL_ListRow title = Row(0, 0x40004, 0x61);
        TextColumn(title, 0, f.U16(140), msgcolour::kGreen);
        m_data.AddListWindowEntry(title, kind);
        const uint32_t second = f.U16(156), third = f.U16(148), members = f.U32(144);
        if (second != 0) {
            MVL_ListRow row = Row(0, 0x40003, 0x61);
            TextColumn(row, 0, 2292, msgcolour::kGreen, 1, &second);
            m_data.AddListWindowEntry(row, kind);
        }
        if (third != 0) {
            MVL_ListRow row = Row(0, 0x40002, 0x61);
            TextColumn(row, 0, 2293, msgcolour::kGreen, 1, &third);
            m_data.AddListWindowEntry(row, kind);
        }
        MVL_ListRow last = Row(0, 0x40001, 0x71);
        TextColumn(last, 0, 931, msgcolour::kWhite, 1, &members);
        m_data.AddListWindowEntry(last, kind);
    }
    for (uint32_t n = 0; n < count && n < kGroupEntries; ++n) {
        const uint32_t id = f.U32(4 * n);
        const uint32_t textId = halls ? f.U16(88 + 2 * n) : 0;
        MVL_ListRow row = Row(id, textId, 0);
        if (textId != 0) {
            TextColumn(row, 0, textId, msgcolour::kWhite);
        } else if (!halls) {
            NameColumn(row, id, kGuildName, msgcolour::kWhite);
        } else if (const MVL_NameRecord* guildName = m_data.FindGuildName(id, kGuildName)) {
            SetColumn(row, 0, guildName->name, static_cast<int32_t>(std::min(guildName->length, kNameFieldChars)),
                      msgcolour::kWhite);
        } else {
            // A hall waiting for its guild's name shows with an empty column until GUILD_NAME fills it.
            row.columnColours[0] = msgcolour::kWhite;
            RequestGuildName(id);
        }
        m_data.AddListWindowEntry(row, kind);
        EntryArrived(m_data);
    }
    EndListPage(0, 16);
}

void CMVL_Game::OnHallList(uint32_t)
{
    GroupListPage("HALL_LIST", "CLIENT:: Received hall list, COUNT=%u IDX=%u TOTAL=%u\n", kHalls, true);
}

void CMVL_Game::OnGuildList(uint32_t)
{
    GroupListPage("GUILD_LIST", "CLIENT:: Received guild list, COUNT=%u IDX=%u TOTAL=%u\n", kGuilds, false);
}

void CMVL_Game::OnArenaScore(uint32_t)
{
    if (!CheckSize("ARENA_SCORE", 80))
        return;
    const PayloadFields f = ReceivedFields();
    TraceReceived("CLIENT:: Received arena score\n");
    m_data.ClearListWindow();
    m_data.m_listKind = kArena;
    At(m_data, kRemaining) = kPageEntries;
    At(m_data, kTotal) = kPageEntries;
    for (uint32_t n = 0; n < kPageEntries; ++n) {
        const uint32_t id = f.U32(4 * n);
        if (id == 0) {
            At(m_data, kRemaining) = 0;
            At(m_data, kTotal) = n;
            break;
        }
        const uint32_t score = f.U32(40 + 4 * n);
        MVL_ListRow row = Row(id, score, 2);
        NameColumn(row, id, kCharacterName, msgcolour::kYellow);
        char16_t text[16];
        char digits[16];
        const int printed = std::snprintf(digits, sizeof digits, "%u", score);
        for (int i = 0; i < printed; ++i)
            text[i] = static_cast<char16_t>(digits[i]);
        SetColumn(row, 1, text, printed, msgcolour::kGreen);
        m_data.AddListWindowEntry(row, kArena);
        EntryArrived(m_data);
    }
    if (m_world)
        m_world->FillSocialList(1, -1, 0);
}

void CMVL_Game::OnPKList(uint32_t)
{
    if (!CheckSize("PK_LIST", 84))
        return;
    const PayloadFields f = ReceivedFields();
    const uint8_t count = f.U8(80);
    TraceReceived("CLIENT:: Received PK list, COUNT=%u\n", count);
    m_data.ClearListWindow();
    m_data.m_listKind = kPlayerKillers;
    At(m_data, kRemaining) = count;
    At(m_data, kTotal) = count;
    for (uint32_t n = 0; n < count && n < kPageEntries; ++n) {
        const uint32_t id = f.U32(4 * n);
        if (id == 0)
            continue;
        const uint32_t kills = f.U32(40 + 4 * n);
        MVL_ListRow row = Row(id, kills, 2);
        NameColumn(row, id, kCharacterName, msgcolour::kWhite);
        char16_t text[16];
        char digits[16];
        const int printed = std::snprintf(digits, sizeof digits, "%u", kills);
        for (int i = 0; i < printed; ++i)
            text[i] = static_cast<char16_t>(digits[i]);
        SetColumn(row, 1, text, printed, msgcolour::kYellow);
        m_data.AddListWindowEntry(row, kPlayerKillers);
        EntryArrived(m_data);
    }
    if (m_world)
        m_world->FillSocialList(1, -1, 0);
}

// ---- names ------------------------------------------------------------------------------------------

void CMVL_Game::OnCharName(uint32_t)
{
    if (!CheckSize("CHAR_NAME", 44))
        return;
    const PayloadFields f = ReceivedFields();
    const uint32_t id = f.U32(0);
    TraceReceived("CLIENT:: Received char name, ID=%u\n", id);
    char16_t name[kNameFieldChars];
    const uint32_t length = f.Text(4, kNameFieldChars, name);
    m_data.SetGuildName(id, kCharacterName, name, length);
    const uint32_t uiState = m_ui ? m_ui->GetUIState() : 0;
    if (uiState == kJournalState && m_world)
        m_world->RefreshJournalWindow();
    const int32_t kind = m_data.m_listKind;
    if (kind != -1 && kind != kHalls && kind != kGuilds) {
        m_data.RewindListWindow();
        while (MVL_ListRow* row = m_data.NextListWindowEntry()) {
            if (row->id != id)
                continue;
            if (row->flags & kRowPending) {
                SetColumn(*row, 0, name, static_cast<int32_t>(length), row->columnColours[0]);
                row->flags &= static_cast<uint8_t>(~kRowPending);
                if (PageBroughtEntries(m_data) && m_world)
                    m_world->FillSocialList(1, -1, kind == kClanOfficers ? 8 : kind == kGuildOfficers ? 16 : 0);
            }
            break;
        }
    }
    if (m_ui && (m_ui->IsSmallPartyWindowOpen() || uiState == kPartyScreen)) {
        MVL_PartyRecord& party = m_data.m_own.party;
        const uint32_t members = std::min<uint32_t>(party.memberCount, kPartyMembers);
        for (uint32_t i = 0; i < members; ++i) {
            if (party.members[i].id != id)
                continue;
            std::copy(name, name + length, party.members[i].name);
            party.members[i].nameLength = length;
            if (m_world)
                m_world->RefreshPartyWindow();
            break;
        }
    }
    if (MVL_CharacterRecord* character = m_data.FindCharacter(id)) {
        std::copy(name, name + length, character->displayName);
        character->displayNameLength = length;
        if (m_world) {
            m_world->UpdateCharacterLabel(*character, 1);
            if (m_ui && m_ui->IsTargetWindowOpen() && SelectedTarget() == id)
                m_world->RefreshTargetWindow(0);
        }
    }
    if (m_world)
        m_world->ReplayBufferedMessages(id, kCharacterName);
}

void CMVL_Game::OnGuildName(uint32_t)
{
    if (!CheckSize("GUILD_NAME", 44))
        return;
    const PayloadFields f = ReceivedFields();
    const uint32_t id = f.U32(0);
    TraceReceived("CLIENT:: Received guild name, ID=%u\n", id);
    char16_t name[kNameFieldChars];
    const uint32_t length = f.Text(4, kNameFieldChars, name);
    m_data.SetGuildName(id, kGuildName, name, length);
    const int32_t kind = m_data.m_listKind;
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
    if (m_world)
        m_world->ReplayBufferedMessages(id, kGuildName);
}

// ---- offers -----------------------------------------------------------------------------------------

void CMVL_Game::OfferQuestion(uint16_t acceptId, uint16_t declineId, uint32_t textId, uint8_t count,
                              const uint32_t* values)
{
    if (PrepareOfferReplies(acceptId, declineId) && m_ui)
        m_ui->ShowQuestion(1, textId, count, values);
}

void CMVL_Game::OnOfferJoinBrother(uint32_t)
{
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
    const uint32_t values[2] = {f.U32(0), f.U32(8)};
    TraceReceived("CLIENT:: Received Guild Ally Offer, SRC_CHAR=%u DEST_CHAR=%u GUILD_ID=%u\n", values[0], f.U32(4),
                  values[1]);
    OfferQuestion(0xE029, 0xE02A, 2000, 2, values);
}

// ---- clans, guilds and wars -------------------------------------------------------------------------

void CMVL_Game::OnClanUpdate(uint32_t)
{
    if (!CheckSize("CLAN_UPDATE", 16))
        return;
    const PayloadFields f = ReceivedFields();
    const uint32_t id = f.U32(0), guild = f.U32(4);
    const uint32_t clan = f.U16(8), value = f.U16(10);
    const uint8_t flag = f.U8(12);
    TraceReceived("CLIENT:: Received clan update msg, ID=%u FLAG=%.2X STR=%u\n", id, flag, clan);
    if (id != OwnId()) {
        MVL_CharacterRecord* character = m_data.FindCharacter(id);
        if (!character || character->removing)
            return;
        if (!character->engineHandle) {
            RequestEntityData(id, character->kind, character);
            return;
        }
        character->faction = clan;
        character->guildId = guild;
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
    if (clan == 0)
        m_data.m_own.clanRank = 0;
    if (m_ui && m_ui->GetUIState() == kCharacterState && m_world)
        m_world->RefreshCharacterWindow();
    uint32_t textId = 0;
    uint32_t values[2] = {value, clan};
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
    if (textId == 0)
        return;
    char16_t text[CMVL_TextTable::kTextCapacity];
    const int32_t length = FormatInto(textId, text, 2, values);
    if (NameMissing() || length <= 0)
        return;
    AddMessageText(text, length, msgcolour::kOrange);
}

void CMVL_Game::WarListPage(const char* name, const char* trace, bool clans)
{
    if (!CheckSize(name, 348))
        return;
    const PayloadFields f = ReceivedFields();
    const uint32_t type = f.U16(340), data = f.U16(342);
    const uint8_t count = f.U8(344);
    TraceReceived(trace, count, type, data);
    const uint32_t ownClan = m_data.m_own.record.faction, ownGuild = m_data.m_own.record.guildId;
    int32_t clearNext = 1;
    int32_t headingLength = 0;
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
            const uint32_t firstClan = first + kClanTextBase, secondClan = second + kClanTextBase;
            if (kind >= 1 && kind <= 3) {
                static constexpr uint32_t kTexts[3][2] = {{2246, 2248}, {2250, 2251}, {2252, 2253}};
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
        if (NameMissing())
            return;
        if (length <= 0)
            continue;
        AddInfoText(text, length, msgcolour::kLightBlue, static_cast<int32_t>(f.U32(4 * n)));
        written = true;
    }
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
            const int32_t length = FormatInto(id + kClanTextBase, text);
            if (length > 0)
                AddInfoText(text, length, msgcolour::kLightBlue, static_cast<int32_t>(id + kClanTextBase));
            continue;
        }
        const MVL_NameRecord* guildName = m_data.FindGuildName(id, kGuildName);
        if (!guildName) {
            HoldReceivedMessage(id, kGuildName);
            return;
        }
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
    if (!CheckSize("WAR_DIARY", 148))
        return;
    const PayloadFields f = ReceivedFields();
    const uint8_t count = f.U8(0), flag = f.U8(144);
    TraceReceived("CLIENT:: Received Guild War Event List, COUNT=%u FLAG=%u\n", count, flag);
    m_warDiary = MVL_WarDiary{};
    for (uint32_t n = 0; n < count && n < kWarDiaryEntries; ++n) {
        MVL_WarDiaryEntry& entry = m_warDiary.entries[n];
        entry.values[0] = f.U32(4 + 4 * n);
        entry.values[1] = f.U32(44 + 4 * n);
        entry.values[2] = f.U32(84 + 4 * n);
        entry.bytes[0] = f.U8(124 + n);
        entry.bytes[1] = f.U8(134 + n);
        entry.flags = flag != 0 ? 1 : 0;
    }
    if (m_ui && m_ui->GetUIState() == kJournalState && m_world)
        m_world->RefreshJournalWindow();
}

void CMVL_Game::OnClanInfo(uint32_t)
{
    if (!CheckSize("CLAN_INFO", 372))
        return;
    const PayloadFields f = ReceivedFields();
    TraceReceived("CLIENT:: Received clan info");
    if (!m_ui)
        return;
    const uint32_t clan = f.U16(0), members = f.U32(4), value = f.U32(8);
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
    for (uint32_t i = 0; i < 20; ++i) {
        if (i + 1 == clan)
            continue;
        const uint8_t relation = f.U8(12 + i);
        if (relation == 255) {
            ended = true;
            break;
        }
        const uint32_t other = i + kClanTextBase + 1;
        if (relation == 1) {
            const uint32_t t1 = f.U32(132 + 4 * i), t2 = f.U32(292 + 4 * i);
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
    if (!CheckSize("GUILD_INFO", 12))
        return;
    const PayloadFields f = ReceivedFields();
    TraceReceived("CLIENT:: Received guild info");
    const uint32_t clan = f.U16(0), value = f.U32(4), guild = f.U32(8);
    const MVL_NameRecord* guildName = m_data.FindGuildName(guild, kGuildName);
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
    if (!CheckSize("CLAN_PRESTIGE_LOG", 344))
        return;
    const PayloadFields f = ReceivedFields();
    TraceReceived("CLIENT:: Received Clan Prestige Log\n");
    AddInfoTextId(966, msgcolour::kYellow, 0, nullptr, 1);
    bool held = false;
    for (uint32_t i = 0; i < 20; ++i) {
        const uint32_t textId = f.U16(84 + 2 * i), first = f.U32(164 + 4 * i);
        if (textId == 0 || first == 0)
            continue;
        const uint32_t second = f.U32(4 + 4 * i) + (f.U8(324 + i) == 1 ? kClanTextBase : 0);
        const uint32_t third = f.U32(244 + 4 * i);
        const uint32_t signedValue = static_cast<uint32_t>(static_cast<int32_t>(f.I16(124 + 2 * i)));
        uint32_t values[4] = {first, second, third, signedValue};
        uint8_t count = 4;
        if (third == 0) {
            values[2] = signedValue;
            count = 3;
        }
        m_textTable.ClearColourPending();
        char16_t text[CMVL_TextTable::kTextCapacity];
        const int32_t length = FormatInto(textId, text, count, values);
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
    if (!CheckSize("WHOIS", 16))
        return;
    const PayloadFields f = ReceivedFields();
    const uint32_t character = f.U32(0);
    TraceReceived("CLIENT:: Received whois for CharID %u\n", character);
    char16_t text[CMVL_TextTable::kTextCapacity];
    int32_t length = FormatInto(1, text, 1, &character);
    if (NameMissing())
        return;
    int32_t clear = 1;
    if (length > 0) {
        AddInfoText(text, length, msgcolour::kLightCyan, 0, clear);
        clear = 0;
    }
    const uint32_t title = f.U16(4), rank = f.U16(12), value = f.U32(8);
    if (title != 0 && AddInfoTextId(2613, msgcolour::kWhite, 1, &title, clear) > 0)
        clear = 0;
    const uint32_t rankText = rank + 1500;
    if (rank != 0 && AddInfoTextId(5, msgcolour::kWhite, 1, &rankText, clear) > 0)
        clear = 0;
    AddInfoTextId(2614, msgcolour::kWhite, 1, &value, clear);
    if (m_ui)
        m_ui->ShowInfoWindow(1, 1, 0);
}

void CMVL_Game::OnGuildCreate(uint32_t)
{
    TraceReceived("CLIENT:: Received guild create msg\n");
    if (!m_ui)
        return;
    if (m_ui->IsGuildNameDialogOpen())
        m_ui->ShowGuildCreateDialog(0);
    char16_t text[CMVL_TextTable::kTextCapacity];
    const int32_t length = FormatInto(2195, text);
    m_ui->SetObjectText(915, 0, text, std::max(length, 0), CMVL_UIEvent::kKeepColour, 1, 0, 0);
    m_ui->ShowGuildCreateDialog(1);
    m_ui->SetFocus(912);
    m_guildCreating = true;
}

void CMVL_Game::OnClanTreasury(uint32_t)
{
    TraceReceived("CLIENT:: Received clan treasury interface");
    if (!m_ui)
        return;
    m_ui->ShowAmountDialog(1);
    m_ui->PlaceBeside(99, 130);
    m_amountDialogType = 4;
    if (m_world)
        m_world->PrepareAmountReplies();
}
