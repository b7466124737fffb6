/*
 * Fills and pages the social window's list box. Lists held by the server are paged by asking for a
 * start index through PageServerList, which raises kReset after each request it sends. Lists held
 * locally are scrolled by moving kPaging and redrawing with FillSocialList. FillSocialList walks
 * the list window's rows and writes numbered, coloured lines into the box picked by m_listKind.
 * All paging state sits in m_data's list window slots, read and written through At. Clicks on
 * entries, the context menu and the tell target label are handled here too.
 */
#include "client/app/MVL_Game.h"
#include "client/app/PortCall.h"
#include "client/protocol/ListWindowRows.h"

#include <algorithm>
#include <cstdio>

// The social window's list box, its pages and the tell target tab.
namespace {

using namespace listwindow;

constexpr int32_t kListKinds = 16;
constexpr int32_t kPartyFinder = 6;
// Indexed by m_listKind; several kinds share one box.
constexpr uint32_t kListBoxes[kListKinds] = {659, 648, 637, 750, 739, 760, 750, 750,
                                             921, 648, 938, 750, 1232, 1232, 1232, 648};

// Row flag bits read by FillSocialList: hidden rows are never written, and kNeverSkipped rows are
// written even inside the skipped leading rows.
constexpr uint8_t kNoNumber = 0x01, kBlankAfterColumns = 0x02, kEmptyLineAfter = 0x10, kNeverSkipped = 0x40,
                  kHidden = 0x80;
constexpr uint32_t kNumberColour = 0xFF7FFFFFu, kWhite = 0xFFFFFFFFu;

// kServerPage is the step between server pages; the other three are local scroll steps.
constexpr int64_t kServerPage = 22, kLargeScroll = 16, kSmallScroll = 8, kGuildMemberStep = 10;
constexpr int32_t kGuildListMenu = 9, kSocialListMenu = 34;
constexpr uint32_t kTellNameLabel = 879;

// The index the next or previous server page starts at; -1 when next would pass the total.
int64_t ServerPageIndex(CMVL_Data& data, int32_t previous)
{
    const int64_t first = At(data, kFirstIndex), total = At(data, kTotal);
    if (!previous)
        return first + kServerPage >= total ? -1 : first + kServerPage;
    return first < kServerPage + 1 ? 0 : first - kServerPage;
}

// A server list of that kind paged, or started from 0 when another list is shown; the list window starts
// anew with the page asked for.
template <class Request>
void PageServerList(CMVL_Data& data, int32_t kind, int32_t previous, Request request)
{
    // Switching to this kind empties the window and asks for page 0. The same kind pages from its
    // first index, and a next past the end sends nothing and leaves kReset alone.
    if (data.m_listKind != kind) {
        data.ClearListWindow();
        request(uint16_t{0});
    } else {
        const int64_t index = ServerPageIndex(data, previous);
        if (index < 0)
            return;
        request(static_cast<uint16_t>(index));
    }
    At(data, kReset) = 1;
}

} // namespace

void CMVL_Game::FillSocialList(int32_t clear, int32_t firstRow, int32_t rowLimit)
{
    const int32_t kind = m_data.m_listKind;
    // A kind outside the box table writes nothing and shows no page.
    if (kind < 0 || kind >= kListKinds)
        return;
    m_data.RewindListWindow();
    MVL_ListRow* row = m_data.NextListWindowEntry();
    // An empty list window writes nothing and shows no page.
    if (!row)
        return;
    CMVL_UIEvent& ui = m_uiEvent;
    const uint32_t box = kListBoxes[kind];
    if (clear)
        ui.AddScrollTextLine(box, u"", 0, kWhite, 0, 1, 0);
    auto endLine = [&] { ui.AddScrollTextLine(box, u"", 0, kWhite, 0, 0, 1); };
    // Numbering starts at the server's first index, and skipped rows still count. With first index
    // 22 and firstRow 2, the first row written shows "25) ". Empty or hidden rows are not counted
    // at all.
    int64_t number = At(m_data, kFirstIndex);
    int32_t skipped = 0, numbered = 0;
    for (; row; row = m_data.NextListWindowEntry()) {
        if (row->columnLengths[0] == 0 || (row->flags & kHidden))
            continue;
        if (!(row->flags & kNeverSkipped) && skipped < firstRow) {
            ++skipped;
            ++number;
            continue;
        }
        // Only numbered rows use up the limit; a limit of 0 or less writes every remaining row.
        if (rowLimit > 0 && numbered >= rowLimit)
            break;
        if (row->id != 0)
            ui.SetTextTag(box, static_cast<int32_t>(row->id));
        if (!(row->flags & kNoNumber)) {
            char digits[24];
            char16_t text[24];
            const int printed = std::snprintf(digits, sizeof digits, "%lld) ", static_cast<long long>(number + 1));
            std::copy(digits, digits + printed, text);
            ui.AddScrollTextLine(box, text, printed, kNumberColour, 0, 0, 0);
            ++number;
            ++numbered;
        }
        // Column 0 is never empty here because such rows were passed over; later columns are
        // written only when they hold text, each clipped to kListColumnChars.
        for (int32_t column = 0; column < 3; ++column) {
            const uint32_t length = std::min(row->columnLengths[column], kListColumnChars);
            if (column > 0 && length == 0)
                continue;
            ui.AddScrollTextLine(box, row->columns[column], static_cast<int32_t>(length), row->columnColours[column],
                                 0, 0, 0);
            if (row->flags & kBlankAfterColumns)
                ui.AddScrollTextLine(box, u" ", 1, kWhite, 0, 0, 0);
        }
        // The tag is dropped after each row so the next row's text is not tagged with this id.
        ui.ClearTextTag(box);
        endLine();
        if (row->flags & kEmptyLineAfter)
            endLine();
    }
    ui.SetTextBoxPos(box, 1, 1);
    ui.ShowSocialPage(static_cast<uint32_t>(kind));
}

// ---- server pages -------------------------------------------------------------------------------------

void CMVL_Game::PageFriendList(int32_t previous)
{
    PageServerList(m_data, kFriends, previous, [this](uint16_t index) { RequestFriendList(index, 1); });
}

void CMVL_Game::PageBrotherList(int32_t previous)
{
    PageServerList(m_data, kBrothers, previous, [this](uint16_t index) { RequestBrotherList(index, 1); });
}

void CMVL_Game::PageIgnoreList(int32_t previous)
{
    PageServerList(m_data, kIgnored, previous, [this](uint16_t index) { RequestIgnoreList(index, 1); });
}

void CMVL_Game::PageClanBanList(int32_t previous)
{
    PageServerList(m_data, kClanBar, previous, [this](uint16_t index) { RequestClanBanList(index, 1); });
}

void CMVL_Game::PageWhoLists(int32_t previous)
{
    // Party finder and game master lists page themselves only while shown; any other kind goes to
    // the who list, which then starts from 0 because the kind differs.
    switch (m_data.m_listKind) {
    case kPartyFinder:
        PageServerList(m_data, kPartyFinder, previous, [this](uint16_t index) { RequestPartyFinderList(index); });
        return;
    case kGameMasters:
        PageServerList(m_data, kGameMasters, previous, [this](uint16_t index) { RequestGMList(index); });
        return;
    default:
        PageServerList(m_data, kWho, previous, [this](uint16_t index) { RequestWho(index, 1); });
        return;
    }
}

void CMVL_Game::PageClanLists(int32_t previous)
{
    // The chosen hall or guild, or 0 while the groups themselves are listed.
    const uint32_t parent = At(m_data, kGroupId);
    // Hall and guild members page within their group; before the first page lie the groups themselves.
    auto pageMembers = [&](int32_t kind, auto members, auto groups) {
        // With no group chosen only previous has something to do, going back to the group list;
        // kReset is raised either way.
        if (parent == 0) {
            if (previous)
                groups();
            At(m_data, kReset) = 1;
            return;
        }
        const int64_t first = At(m_data, kFirstIndex);
        // Previous from index 0 leaves the members for the group list. From inside the first page
        // it asks for page 0 directly, without the list kind check that PageServerList makes.
        if (previous && first < kServerPage) {
            if (first <= 0)
                groups();
            else
                members(uint16_t{0});
            At(m_data, kReset) = 1;
            return;
        }
        PageServerList(m_data, kind, previous, members);
    };
    switch (m_data.m_listKind) {
    case kClanMembers:
        if (IsGameMaster() && parent != 0)
            PageServerList(m_data, kClanMembers, previous,
                           [&](uint16_t index) { SendAdminClanList(static_cast<uint16_t>(parent), index); });
        else
            PageServerList(m_data, kClanMembers, previous, [this](uint16_t index) { RequestClanMemberList(index, 1); });
        return;
    case kHallMembers:
        pageMembers(
            kHallMembers, [&](uint16_t index) { RequestHallMemberList(parent, index, 1); },
            [this] { RequestClanHallList(0, 1); });
        return;
    case kGuildMembers:
        pageMembers(
            kGuildMembers, [&](uint16_t index) { RequestGuildMemberList(parent, index, 1); },
            [this] { RequestGuildList(0, 1); });
        return;
    default:
        // Any other kind restarts at the first page of the guild list.
        m_data.ClearListWindow();
        RequestGuildList(0, 1);
        At(m_data, kReset) = 1;
        return;
    }
}

// ---- local scrolling ----------------------------------------------------------------------------------

namespace {

// The scroll offset moved by step within the total; false when it stays.
bool MoveScrollOffset(CMVL_Data& data, int64_t step, int32_t previous)
{
    // Step 16 with a total of 40: next from 16 gives 32, and next from 32 stays because 48 is not
    // below 40. Previous from 8 gives 0, and previous from 0 stays.
    uint32_t& offset = At(data, kPaging);
    if (!previous) {
        if (offset + step >= At(data, kTotal))
            return false;
        offset += static_cast<uint32_t>(step);
        return true;
    }
    if (offset == 0)
        return false;
    offset = offset > step ? offset - static_cast<uint32_t>(step) : 0;
    return true;
}

} // namespace

void CMVL_Game::ScrollLargeSocialList(int32_t previous)
{
    // The redraw skips rows up to the new offset and writes at most one step of numbered rows.
    if (MoveScrollOffset(m_data, kLargeScroll, previous))
        FillSocialList(1, static_cast<int32_t>(At(m_data, kPaging)), kLargeScroll);
}

void CMVL_Game::ScrollSmallSocialList(int32_t previous)
{
    if (MoveScrollOffset(m_data, kSmallScroll, previous))
        FillSocialList(1, static_cast<int32_t>(At(m_data, kPaging)), kSmallScroll);
}

void CMVL_Game::PageGuildLists(int32_t previous)
{
    switch (m_data.m_listKind) {
    case kGuilds:
    case kGuildOfficers: ScrollLargeSocialList(previous); return;
    case kGuildMembers: {
        // Previous at offset 0 with a clan of one's own goes back to the guild list instead of
        // re-asking for the members.
        if (previous && At(m_data, kPaging) == 0 && m_data.m_own.clanId != 0) {
            RequestGuildList(0, 1);
            return;
        }
        // Previous on the first page asks for it again.
        if (!MoveScrollOffset(m_data, kGuildMemberStep, previous) && !previous)
            return;
        RequestGuildMemberList(At(m_data, kGroupId), static_cast<uint16_t>(At(m_data, kPaging)), 0);
        return;
    }
    default: return;
    }
}

// ---- entries, menu and the tell target ----------------------------------------------------------------

void CMVL_Game::OnSocialListEntryClicked(int32_t tag)
{
    const uint32_t id = static_cast<uint32_t>(tag);
    // The clicked id is stored before any request, whatever the list kind.
    m_pendingListName = id;
    switch (m_data.m_listKind) {
    case kHalls: RequestHallMemberList(id, 0, 1); return;
    case kGuilds: RequestGuildMemberList(id, 0, 1); return;
    // Entries of other kinds start chat input instead of opening a sub-list.
    default: CallPort(m_world, &CMVL_WorldPort::StartChatWithPrefix, 0u); return;
    }
}

void CMVL_Game::OpenSocialListMenu()
{
    // The guild list has its own menu; every other kind shares one.
    BuildContextMenu(m_data.m_listKind == kGuilds ? kGuildListMenu : kSocialListMenu, 1);
}

void CMVL_Game::RefreshTellTargetLabel(int32_t show)
{
    const MVL_TellPartners& tell = m_data.m_tellPartners;
    const bool shown = m_uiEvent.State().windows[kWinTellTab875] != 0;
    // A reply target outside the partner slots hides the tab if shown and leaves the label as it
    // was.
    if (tell.replyTarget < 0 || tell.replyTarget >= static_cast<int32_t>(kTellPartnerSlots)) {
        if (shown)
            m_uiEvent.ShowTellTargetTab(0, 1);
        return;
    }
    const uint32_t partner = static_cast<uint32_t>(tell.replyTarget);
    // The name is clipped to kNameFieldChars, and the tab is shown only when hidden, so a repeated
    // call just rewrites the label.
    m_uiEvent.SetObjectText(kTellNameLabel, 0, tell.names[partner],
                            static_cast<int32_t>(std::min(tell.lengths[partner], kNameFieldChars)), kWhite, 1, 0, 1);
    if (!shown)
        m_uiEvent.ShowTellTargetTab(1, show);
}
