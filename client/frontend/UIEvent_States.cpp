#include "client/frontend/UIEvent.h"

namespace {

constexpr uint32_t kGuildSubPageUnset = 0xF0000002u;
constexpr uint32_t kClanInformation = 0xF0000001u;

// The pages of the social window in one order: index by SocialPageOf.
enum SocialPage : int32_t {
    kFriends, kClan, kBrothers, kWho, kIgnore, kClanBan, kGuildList, kGuildMembers, kGuildInfo, kClanInfo,
    kSocialPages, kNoPage = -1
};

int32_t SocialPageOf(uint32_t kind) {
    switch (kind) {
    case 0: return kFriends;
    case 1: case 9: case 15: return kClan;
    case 2: return kBrothers;
    case 3: case 6: case 7: case 11: return kWho;
    case 4: return kIgnore;
    case 5: return kClanBan;
    case 8: return kGuildList;
    case 10: return kGuildMembers;
    case 12: case 13: case 14: case kGuildSubPageUnset: return kGuildInfo;
    case kClanInformation: return kClanInfo;
    default: return kNoPage;
    }
}

} // namespace

void CMVL_UIEvent::ShowSocialPage(uint32_t listKind) {
    const int32_t shown = SocialPageOf(listKind);
    if (shown == kNoPage) return;
    for (int32_t page = 0; page < kSocialPages; ++page) {
        const int32_t show = page == shown ? 1 : 0;
        switch (page) {
        case kFriends: ShowFriendWindow(show, 1); break;
        case kClan: ShowClanWindow(show, 1); break;
        case kBrothers: ShowBrotherWindow(show, 1); break;
        case kWho: ShowWhoWindow(show, 1); break;
        case kIgnore: ShowIgnoreWindow(show, 1); break;
        case kClanBan: ShowClanBanWindow(show, 1); break;
        case kGuildList: ShowGuildListWindow(show, 1); break;
        case kGuildMembers: ShowGuildMemberWindow(show, 1); break;
        case kGuildInfo: ShowGuildInfoWindow(show, 1, listKind); break;
        default: ShowClanInfoWindow(show, 1); break;
        }
    }
}

void CMVL_UIEvent::CloseContainerWindows(int32_t save) {
    if (m_state.windows[kWinContainer107]) ShowStashWindow(0, -1, save);
    if (m_state.windows[kWinLoot163]) ShowLootWindow(0, save);
}
