/*
 * Handles events for the target, tell-target, guard-range, auction and filter windows. Each
 * handler maps object ids to host or world-host calls and sends title bars to TitleBarEvent. It
 * returns 0 for an id it does not own, so the caller can try other handlers. Auction and filter
 * rows are matched by id ranges through RowOf before the fixed ids.
 */
#include "client/frontend/UIEvent.h"

#include "client/frontend/UIHost.h"

namespace {

// The auction rows 1-6, three objects each; the filter rows 1-7, two objects each.
constexpr uint32_t kAuctionRowStarts[] = {702, 706, 710, 714, 721, 725};
// With a width of 2, each filter row covers its start and the next id; for example, 782 and 783
// are row 2 and 784 is in no row.
constexpr uint32_t kFilterRowStarts[] = {779, 782, 785, 788, 791, 794, 797};

// The 1-based row whose objects start at one of the starts and run width ids; 0 for none.
template <size_t N>
int32_t RowOf(const uint32_t (&starts)[N], uint32_t width, uint32_t id) {
    // Linear scan; the first row that contains id wins. For example, auction id 707 lies in [706,
    // 709) and gives row 2, while 717 to 719 fall between rows and reach the switch.
    for (size_t i = 0; i < N; ++i)
        if (id >= starts[i] && id < starts[i] + width) return static_cast<int32_t>(i) + 1;
    return 0;
}

} // namespace

int32_t CMVL_UIEvent::OnTargetEvent(uint32_t id, int32_t kind, const void* data) {
    switch (id) {
    case 881: return TitleBarEvent(880, kind, data);
    case 883:
        if (kind == kEvClick) ShowTargetWindow(0, 1);
        return BlockClick(kind, false);
    case 884:
        if (kind == kEvRightClick) CallPort(m_world, &CMVL_UIWorldHost::OpenTargetContextMenu);
        return ClickAndBlock(kind, m_world, &CMVL_UIWorldHost::FaceTarget, true);
    default: return 0;
    }
}

int32_t CMVL_UIEvent::OnTellTargetEvent(uint32_t id, int32_t kind, const void* data) {
    switch (id) {
    case 877: return ClickAndBlock(kind, m_world, &CMVL_UIWorldHost::ClearTellTarget, false);
    case 878: return TitleBarEvent(875, kind, data);
    case 879:
        if (kind == kEvRightClick) CallPort(m_world, &CMVL_UIWorldHost::BuildContextMenu, 24, 1);
        return ClickAndBlock(kind, m_world, &CMVL_UIWorldHost::TargetTellName, true);
    default: return 0;
    }
}

int32_t CMVL_UIEvent::OnGuardRangeEvent(uint32_t id, int32_t kind, const void* data) {
    switch (id) {
    case 1153:
        if (kind == kEvClick) {
            ShowGuardRangeWindow(0, 1);
            m_host->RequestCancelGuard();
        }
        return BlockClick(kind, false);
    case 1154: return TitleBarEvent(1152, kind, data);
    case 1155:
        // The click or menu runs only when TargetTrackedEntity reports success; other kinds go
        // straight to BlockClick.
        if ((kind == kEvClick || kind == kEvRightClick) && CallPort(m_world, &CMVL_UIWorldHost::TargetTrackedEntity)) {
            if (kind == kEvClick) CallPort(m_world, &CMVL_UIWorldHost::FaceTarget);
            else CallPort(m_world, &CMVL_UIWorldHost::OpenTargetContextMenu);
        }
        return BlockClick(kind, true);
    default: return 0;
    }
}

int32_t CMVL_UIEvent::OnAuctionEvent(uint32_t id, int32_t kind, const void* data) {
    // Rows are tested before the fixed ids; a row click passes its 1-based row to the host.
    if (const int32_t row = RowOf(kAuctionRowStarts, 3, id)) {
        if (kind == kEvClick) m_host->OnAuctionSelect(row);
        return BlockClick(kind, false);
    }
    switch (id) {
    case 697: return TitleBarEvent(695, kind, data);
    case 698:
        if (kind == kEvClick) ShowAuctionWindow(0, 1);
        return BlockClick(kind, false);
    case 717: return ClickAndBlock(kind, m_host, &CMVL_UIHost::OnAuctionBid, false);
    case 718: return ClickAndBlock(kind, m_host, &CMVL_UIHost::OnAuctionSell, false);
    case 719: return ClickAndBlock(kind, m_host, &CMVL_UIHost::OnAuctionCollect, false);
    case 730:
    case 731:
        // 730 passes 1 and 731 passes 0.
        if (kind == kEvClick) m_host->OnAuctionPage(id == 730 ? 1 : 0, 6);
        return BlockClick(kind, false);
    case 734:
        if (kind == kEvClick) CallPort(m_world, &CMVL_UIWorldHost::BuildContextMenu, 31, 1);
        return BlockClick(kind, false);
    default: return 0;
    }
}

int32_t CMVL_UIEvent::OnFilterEvent(uint32_t id, int32_t kind, const void* data) {
    // A click toggles the option of rows 1 to 7.
    if (const int32_t row = RowOf(kFilterRowStarts, 2, id)) {
        if (kind == kEvClick) CallPort(m_world, &CMVL_UIWorldHost::ToggleFilterOption, row);
        return BlockClick(kind, true);
    }
    switch (id) {
    case 776: return TitleBarEvent(775, kind, data);
    case 801:
    case 802:
        // 801 passes 1 and 802 passes 0.
        if (kind == kEvClick) CallPort(m_world, &CMVL_UIWorldHost::PageFilterOptions, id == 801 ? 1 : 0);
        return BlockClick(kind, true);
    case 803: return ClickAndBlock(kind, m_world, &CMVL_UIWorldHost::CancelFilterSettings, true);
    case 804: return ClickAndBlock(kind, m_world, &CMVL_UIWorldHost::ApplyFilterSettings, true);
    default: return 0;
    }
}
