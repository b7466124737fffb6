/*
 * Routes events from the social list windows through one table-driven handler. Each
 * kSocialPageObjects row names a window's object ids, its paging port, its context-menu type and
 * its show operation. Each On*Event handler passes its row to OnSocialPageEvent by fixed index, so
 * the handler indices must follow the table's row order.
 */
#include "client/frontend/UIEvent.h"

#include "client/frontend/UIHost.h"

// The social pages' objects: window flag, close, title bar, list, previous and next, the menu button and
// its context-menu type (0: the list's own menu).
const CMVL_UIEvent::SocialPage CMVL_UIEvent::kSocialPageObjects[] = {
    {654, 655, 657, 659, 660, 661, &CMVL_UIWorldHost::PageFriendList, 662, 20, &CMVL_UIEvent::ShowFriendWindow},
    {643, 644, 646, 648, 649, 653, &CMVL_UIWorldHost::PageClanLists, 650, 9, &CMVL_UIEvent::ShowClanWindow},
    {632, 633, 635, 637, 638, 639, &CMVL_UIWorldHost::PageBrotherList, 640, 8, &CMVL_UIEvent::ShowBrotherWindow},
    {746, 753, 748, 750, 754, 755, &CMVL_UIWorldHost::PageWhoLists, 756, 21, &CMVL_UIEvent::ShowWhoWindow},
    {735, 742, 737, 739, 743, 744, &CMVL_UIWorldHost::PageIgnoreList, 745, 21, &CMVL_UIEvent::ShowIgnoreWindow},
    {757, 764, 763, 760, 765, 766, &CMVL_UIWorldHost::PageClanBanList, 767, 26, &CMVL_UIEvent::ShowClanBanWindow},
    {916, 919, 918, 921, 924, 925, &CMVL_UIWorldHost::ScrollLargeSocialList, 926, 9,
     &CMVL_UIEvent::ShowGuildListWindow},
    {927, 932, 929, 931, 0, 0, nullptr, 933, 9, &CMVL_UIEvent::ShowClanInfoWindow},
    {934, 941, 936, 938, 942, 943, &CMVL_UIWorldHost::ScrollSmallSocialList, 944, 9,
     &CMVL_UIEvent::ShowGuildMemberWindow},
    {1230, 1240, 1239, 1232, 1241, 1242, &CMVL_UIWorldHost::PageGuildLists, 1243, 0, nullptr},
};

// Returns 0 when id is none of the page's objects, so the caller can try other handlers. The list
// always returns 1; every other matched object returns BlockClick's result.
int32_t CMVL_UIEvent::OnSocialPageEvent(const SocialPage& page, uint32_t id, int32_t kind, const void* data) {
    if (id == page.titleBar) return TitleBarEvent(page.window, kind, data);
    if (id == page.list) {
        // A tagged line sends its event word to the world host. It blocks the world click, as a
        // plain or right click on the list also does.
        if (kind == kEvTaggedLine) {
            CallPort(m_world, &CMVL_UIWorldHost::OnSocialListEntryClicked, EventWord(data));
            m_host->BlockWorldClick(1);
        } else if (kind == kEvClick || kind == kEvRightClick) {
            m_host->BlockWorldClick(1);
        }
        return 1;
    }
    // Paging counts only for rows with a page port. The clan-info row has a null port and previous
    // and next set to 0, so an id 0 never pages there.
    const bool paging = page.page && (id == page.previous || id == page.next);
    if (id != page.close && id != page.menu && !paging) return 0;
    // Only a click acts; other kinds on the close, menu or paging objects still go through
    // BlockClick.
    if (kind == kEvClick) {
        if (id == page.close) {
            // The last row has no show operation, so its close button hides the guild info window
            // instead.
            if (page.show) (this->*page.show)(0, 1);
            else ShowGuildInfoWindow(0, 1, 0);
        } else if (id == page.menu) {
            // A menu type of 0 (the last row) opens the list's own menu rather than a built
            // context menu.
            if (page.menuType) CallPort(m_world, &CMVL_UIWorldHost::BuildContextMenu, page.menuType, 1);
            else CallPort(m_world, &CMVL_UIWorldHost::OpenSocialListMenu);
        } else {
            // Previous passes 1, next passes 0.
            CallPort(m_world, page.page, id == page.previous ? 1 : 0);
        }
    }
    return BlockClick(kind, true);
}

// Indices 0 to 9 match the table rows in order: friends, clan, brothers, who, ignore, clan ban,
// guild list, clan info, guild members, guild info.
int32_t CMVL_UIEvent::OnFriendEvent(uint32_t id, int32_t kind, const void* data) {
    return OnSocialPageEvent(kSocialPageObjects[0], id, kind, data);
}
int32_t CMVL_UIEvent::OnClanEvent(uint32_t id, int32_t kind, const void* data) {
    return OnSocialPageEvent(kSocialPageObjects[1], id, kind, data);
}
int32_t CMVL_UIEvent::OnBrotherEvent(uint32_t id, int32_t kind, const void* data) {
    return OnSocialPageEvent(kSocialPageObjects[2], id, kind, data);
}
int32_t CMVL_UIEvent::OnWhoEvent(uint32_t id, int32_t kind, const void* data) {
    return OnSocialPageEvent(kSocialPageObjects[3], id, kind, data);
}
int32_t CMVL_UIEvent::OnIgnoreEvent(uint32_t id, int32_t kind, const void* data) {
    return OnSocialPageEvent(kSocialPageObjects[4], id, kind, data);
}
int32_t CMVL_UIEvent::OnClanBanEvent(uint32_t id, int32_t kind, const void* data) {
    return OnSocialPageEvent(kSocialPageObjects[5], id, kind, data);
}
int32_t CMVL_UIEvent::OnGuildListEvent(uint32_t id, int32_t kind, const void* data) {
    return OnSocialPageEvent(kSocialPageObjects[6], id, kind, data);
}
int32_t CMVL_UIEvent::OnClanInfoEvent(uint32_t id, int32_t kind, const void* data) {
    return OnSocialPageEvent(kSocialPageObjects[7], id, kind, data);
}
int32_t CMVL_UIEvent::OnGuildMemberEvent(uint32_t id, int32_t kind, const void* data) {
    return OnSocialPageEvent(kSocialPageObjects[8], id, kind, data);
}
int32_t CMVL_UIEvent::OnGuildInfoEvent(uint32_t id, int32_t kind, const void* data) {
    return OnSocialPageEvent(kSocialPageObjects[9], id, kind, data);
}
