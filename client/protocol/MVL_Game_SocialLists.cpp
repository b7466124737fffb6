/*
 * Fills the shared list window from server list packets. The lists covered are friends, ignored
 * names, clan bar, game masters, who, brotherhood, member and officer lists, hall and guild lists,
 * arena scores and PK counts. Most handlers check the packet size, read fields at fixed offsets
 * through PayloadFields and open the page with BeginListPage. Each entry becomes an MVL_ListRow
 * with name, text and status columns, added with AddListWindowEntry and counted with EntryArrived.
 * EndListPage then asks m_world to fill the window. A character or guild name not yet cached
 * leaves its row pending while the name is requested. Heading rows use fixed sort keys from
 * 0x40001 to 0x40004.
 */
#include "client/app/MVL_Game.h"
#include "client/protocol/ListWindowRows.h"

#include <algorithm>

// The list window's pages: friends, ignored, members, officers, halls and guilds, scores.
namespace {

using namespace listwindow;

// At most ten entries are read from one page, even when the count byte claims more. Hall and guild
// lists allow up to 22.
constexpr uint32_t kPageEntries = 10;
constexpr uint32_t kGroupEntries = 22;

// Links a rank's text id to the sort key and colour its rows get.
struct Rank {
    uint32_t textId;
    uint32_t sortKey;
    uint32_t colour;
};
// Member ranks use text ids 1501 to 1505. For example, 1503 gets sort key 0x20000 and cyan.
constexpr Rank kMemberRanks[] = {
    {1501, 0x40000, msgcolour::kRed}, {1502, 0x30000, msgcolour::kYellow}, {1503, 0x20000, msgcolour::kCyan},
    {1504, 0x10000, msgcolour::kRankOrange}, {1505, 0, msgcolour::kWhite},
};
constexpr Rank kOfficerRanks[] = {
    {1501, 0x20000, msgcolour::kRed}, {1502, 0x10000, msgcolour::kYellow}, {1503, 0, msgcolour::kCyan},
};

// Searches the table by text id. An unknown id keeps its text but gets sort key 0 and white.
template <size_t N>
Rank FindRank(const Rank (&ranks)[N], uint32_t textId)
{
    for (const Rank& rank : ranks)
        if (rank.textId == textId)
            return rank;
    return {textId, 0, msgcolour::kWhite};
}

// Online gives 2 and offline 1. The value is ORed into the low bits of a sort key, so at equal
// rank an online row keys one higher.
uint32_t StatusKey(uint8_t online) { return online ? 2 : 1; }

} // namespace

// ---- list rows --------------------------------------------------------------------------------------

bool CMVL_Game::BeginListPage(int32_t kind, bool start, uint32_t total, const uint32_t* index)
{
    // A false start leaves m_data untouched and tells the caller to drop the packet. Most callers
    // pass total != 0, so an empty list stops before any row is built.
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
    // The window is refilled only when PageBroughtEntries reports that this page added entries.
    if (PageBroughtEntries(m_data) && m_world)
        m_world->FillSocialList(1, firstRow, rowLimit);
}

void CMVL_Game::NameColumn(MVL_ListRow& row, uint32_t id, uint32_t kind, uint32_t colour)
{
    // A cached name fills column 0, clipped to kNameFieldChars. Otherwise the column keeps only
    // its colour, the row is flagged pending and the name is requested.
    if (const MVL_NameRecord* name = m_data.FindGuildName(id, kind)) {
        SetColumn(row, 0, name->name, static_cast<int32_t>(std::min(name->length, kNameFieldChars)), colour);
        return;
    }
    row.columnColours[0] = colour;
    row.flags |= kRowPending;
    // Any kind other than kCharacterName is requested as a guild name.
    if (kind == kCharacterName)
        RequestCharName(id);
    else
        RequestGuildName(id);
}

int32_t CMVL_Game::TextColumn(MVL_ListRow& row, int32_t column, uint32_t textId, uint32_t colour, uint8_t count,
                              const uint32_t* values)
{
    char16_t text[CMVL_TextTable::kTextCapacity];
    // Formats the text id with up to count values into a kTextCapacity buffer. The length goes
    // into the column and is also returned.
    const int32_t length = FormatInto(textId, text, count, values);
    SetColumn(row, column, text, length, colour);
    return length;
}

void CMVL_Game::StatusColumn(MVL_ListRow& row, int32_t column, uint8_t online)
{
    // The status is ORed into the key, so a caller that sets sortKey afterwards must add StatusKey
    // itself, as the brotherhood leader row does.
    row.sortKey |= StatusKey(online);
    // Uses text 2118 in blue when online, and 2119 in red otherwise.
    TextColumn(row, column, online ? 2118 : 2119, online ? msgcolour::kBlue : msgcolour::kRed);
}

// ---- paged lists ------------------------------------------------------------------------------------

void CMVL_Game::OnFriendList(uint32_t)
{
    // Layout: one online byte per entry from offset 0, ids from offset 12, count at 52, then index
    // at 54 and total at 56.
    if (!CheckSize("FRIENDLIST", 60))
        return;
    const PayloadFields f = ReceivedFields();
    const uint8_t count = f.U8(52);
    const uint32_t index = f.U16(54), total = f.U16(56);
    TraceReceived("CLIENT:: Received friend list, COUNT=%u/%u\n", count, total);
    // A total of 0 shows nothing and leaves the window as it was.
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

// Serves the ignore and clan bar lists. Names are read as 40-byte text fields from offset 0, so no
// name lookups are made. Ids start at 400, and count, index and total sit at 440, 442 and 444.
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
    // Unlike the paged lists, every GM packet clears the window and starts it again. Remaining and
    // total are both set to the server total, and a caption row with text 55100 goes first.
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
    // The result is not checked and start is always true, so a who page opens even when the total
    // is 0.
    BeginListPage(kWho, true, total, &index);
    const bool gameMaster = IsGameMaster();
    for (uint32_t n = 0; n < count && n < kPageEntries; ++n) {
        // Levels are 16-bit values from offset 0 and ids 32-bit values from offset 20. Only a game
        // master gets the level as the sort key and in column 1, formatted with text 3.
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
    // Two sizes are accepted: 52 bytes, or 60 when a leader id follows at 52 and its online byte
    // at 56. Count and total are single bytes at 50 and 51.
    if (!CheckSizes("BROTHERHOOD", 60, 52))
        return;
    const PayloadFields f = ReceivedFields();
    const uint8_t count = f.U8(50);
    const uint32_t total = f.U8(51);
    const uint32_t leader = m_received.length == 60 ? f.U32(52) : 0;
    TraceReceived("CLIENT:: Received brotherlist, COUNT=%u/%u\n", count, total);
    // Opens if there are members or a leader, and records no first index.
    if (!BeginListPage(kBrothers, total != 0 || leader != 0, total, nullptr))
        return;
    // With a leader, the page gets a heading (text 150), the leader row in orange and, only if
    // members follow, a second heading (text 151).
    if (leader != 0) {
        MVL_ListRow heading = Row(0, 0x40004, 0x01);
        TextColumn(heading, 0, 150, msgcolour::kYellow);
        m_data.AddListWindowEntry(heading, kBrothers);
        const uint8_t online = f.U8(56);
        MVL_ListRow row = Row(leader, 0x40003, 0x13);
        NameColumn(row, leader, kCharacterName, msgcolour::kOrange);
        StatusColumn(row, 1, online);
        // Overwrites the key that StatusColumn ORed in. For example, an online leader gets 0x40003
        // + 2 = 0x40005.
        row.sortKey = 0x40003 + StatusKey(online);
        m_data.AddListWindowEntry(row, kBrothers);
        if (count != 0) {
            MVL_ListRow members = Row(0, 0x40002, 0x01);
            TextColumn(members, 0, 151, msgcolour::kYellow);
            m_data.AddListWindowEntry(members, kBrothers);
        }
    }
    for (uint32_t n = 0; n < count && n < kPageEntries; ++n) {
        // Member ids come from offset 0 and online bytes from 40. Every member row starts at sort
        // key 0x20000.
        MVL_ListRow row = Row(f.U32(4 * n), 0x20000, 2);
        NameColumn(row, row.id, kCharacterName, msgcolour::kGreen);
        StatusColumn(row, 1, f.U8(40 + n));
        m_data.AddListWindowEntry(row, kBrothers);
        EntryArrived(m_data);
    }
    // With a leader, the window is filled even if no member rows arrived; otherwise EndListPage's
    // check applies.
    if (leader != 0 && m_world)
        m_world->FillSocialList(1, -1, 0);
    else
        EndListPage(-1, 0);
}

void CMVL_Game::OnClanMemberList(uint32_t)
{
    // Accepts 476 bytes, or 484 when the clan's text id at 476 and its member count at 480 are
    // added.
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
        if (IsGameMaster())
            At(m_data, kGroupId) = clanText - kClanTextBase;
        MVL_ListRow name = Row(0, 0x40004, 0x21);
        TextColumn(name, 0, clanText, msgcolour::kGreen);
        m_data.AddListWindowEntry(name, kClanMembers);
        MVL_ListRow size = Row(0, 0x40003, 0x21);
        TextColumn(size, 0, 931, msgcolour::kWhite, 1, &members);
        m_data.AddListWindowEntry(size, kClanMembers);
    }
    for (uint32_t n = 0; n < count && n < kPageEntries; ++n) {
        // Per entry: rank text at 440 + 2n, name text at 40 + 40n, online byte at 460 + n and id
        // at 4n. Names come from the packet, not the cache.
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

// Serves the hall and guild member lists. A page is 76 bytes, or longSize when it also carries the
// guild id at 76 and, for halls only, a title text id at 80.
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
        // The title uses the hall title text, else a cached guild name. Failing both, the name is
        // requested and no title row is added for this page.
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
        // Rank text sits at 40 + 2n and the online byte at 60 + n.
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

// Accepts 140 bytes, or 152 with the group id at 140 and, for clans, a title text id at 144.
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
        // Clan officers of rank 1501 or 1502 get text 2299, formatted with the 16-bit value at 70
        // + 2n and prefixed by the characters backslash and n, instead of a status column. Their
        // online state still goes into the sort key.
        if (clan && (rankText == 1501 || rankText == 1502)) {
            row.sortKey |= StatusKey(f.U8(60 + n));
            char16_t text[CMVL_TextTable::kTextCapacity] = {u'\\', u'n'};
            const uint32_t value = f.U16(70 + 2 * n);
            const int32_t length = m_textTable.FormatText(2299, text + 2, CMVL_TextTable::kTextCapacity - 2, 1, &value);
            // A negative FormatText length counts as 0, which leaves only the two prefix
            // characters.
            SetColumn(row, 2, text, 2 + std::max(length, 0), msgcolour::kWhite);
        } else {
            StatusColumn(row, 2, f.U8(60 + n));
        }
        m_data.AddListWindowEntry(row, kind);
        EntryArrived(m_data);
    }
    // Fills from row 0, limited to 8 rows for clan officers and 16 for guild officers.
    EndListPage(0, clan ? 8 : 16);
}

void CMVL_Game::OnClanOfficerList(uint32_t) { OfficerListPage("CLAN_OFFICERLIST", kClanOfficers, true); }

void CMVL_Game::OnGuildOfficerList(uint32_t) { OfficerListPage("GUILD_OFFICERLIST", kGuildOfficers, false); }

// Serves the hall and guild lists: up to 22 ids from offset 0, with hall text ids at 88 + 2n.
// Unlike the others, a page opens only when it has entries (count != 0), and the trace passes
// count, index, total in that order.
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
    // The 160-byte form adds headings: the title text from 140, and rows for the values at 156
    // (text 2292) and 148 (text 2293) when they are non-zero. Last comes the member count from
    // 144, shown with text 931.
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
        // A hall with a text id uses it as both name and sort key. A guild always goes through
        // NameColumn, so its row may be left pending.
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
    // Reads all ten slots: ids at 4n and scores at 40 + 4n. The first zero id ends the list and
    // sets the total; for example, a zero at slot 6 gives a total of 6.
    for (uint32_t n = 0; n < kPageEntries; ++n) {
        const uint32_t id = f.U32(4 * n);
        if (id == 0) {
            At(m_data, kRemaining) = 0;
            At(m_data, kTotal) = n;
            break;
        }
        const uint32_t score = f.U32(40 + 4 * n);
        // The score also serves as the row's sort key.
        MVL_ListRow row = Row(id, score, 2);
        NameColumn(row, id, kCharacterName, msgcolour::kYellow);
        NumberColumn(row, 1, score, msgcolour::kGreen);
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
    // Remaining and total take the packet count at offset 80. Zero ids below are skipped, yet
    // still counted in both.
    At(m_data, kRemaining) = count;
    At(m_data, kTotal) = count;
    for (uint32_t n = 0; n < count && n < kPageEntries; ++n) {
        const uint32_t id = f.U32(4 * n);
        if (id == 0)
            continue;
        const uint32_t kills = f.U32(40 + 4 * n);
        // The kill count also serves as the row's sort key.
        MVL_ListRow row = Row(id, kills, 2);
        NameColumn(row, id, kCharacterName, msgcolour::kWhite);
        NumberColumn(row, 1, kills, msgcolour::kYellow);
        m_data.AddListWindowEntry(row, kPlayerKillers);
        EntryArrived(m_data);
    }
    // The window is filled directly, without EndListPage's check.
    if (m_world)
        m_world->FillSocialList(1, -1, 0);
}
