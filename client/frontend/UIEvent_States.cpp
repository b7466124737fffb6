/*
 * Opens and closes the full-screen UI states and picks the visible social page. OpenGameScreen
 * first calls CloseStateWindow with the new state, which saves the old game screen's position and
 * hides it, or hides the current menu screen. It then restores the new window's saved position,
 * raises it, shows it and records m_state.uiState. The Open* wrappers add tab and page setup only
 * when a window was opened. CloseScreen returns to kStateWorld, and opening and closing are
 * refused while the interface is hidden.
 */
#include "client/frontend/UIEvent.h"

#include "client/app/MVL_Game.h"
#include "client/frontend/UIHost.h"
#include "gui/GUIObject.h"

namespace {

// Two kinds outside the numbered list kinds; SocialPageOf sends them to the guild info and clan
// info pages.
constexpr uint32_t kGuildSubPageUnset = 0xF0000002u;
constexpr uint32_t kClanInformation = 0xF0000001u;

// The pages of the social window in one order: index by SocialPageOf.
enum SocialPage : int32_t {
    // ShowSocialPage's switch follows this order; kSocialPages is the count of pages (10).
    kFriends, kClan, kBrothers, kWho, kIgnore, kClanBan, kGuildList, kGuildMembers, kGuildInfo, kClanInfo,
    kSocialPages, kNoPage = -1
};

// Several kinds share one page; for example 3, 6, 7 and 11 all give kWho. Any other kind gives
// kNoPage.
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
    // An unknown kind leaves every social window as it is.
    const int32_t shown = SocialPageOf(listKind);
    if (shown == kNoPage) return;
    // Every page is visited, so the chosen page opens and every other page is closed. Only the
    // guild info page receives listKind.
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
    // Each window is closed only if its flag is set; save is passed through unchanged.
    if (m_state.windows[kWinContainer107]) ShowStashWindow(0, -1, save);
    if (m_state.windows[kWinLoot163]) ShowLootWindow(0, save);
}

void CMVL_UIEvent::CloseStateWindow(uint32_t next) {
    const uint32_t state = m_state.uiState;
    // State 0 has nothing to close.
    if (state == 0) return;
    m_state.wheelScroll = 0;
    if (StateFamily(state) == kMenuFamily) {
        if (m_state.windows[kWinMenuMessageBox]) ShowMessageBox(0, 0, 0, nullptr, 0);
        ShowEnabled(195, 0);   // the hint frame
        switch (state) {
        case kStateTitle: for (uint32_t id : {5u, 6u, 7u}) ShowEnabled(id, 0); break;
        case kStateLogin:
            ClearBox(17);
            ShowEnabled(8, 0);
            // Leaving the login screen: the password text is not kept (the user name is, for the in-world
            // windows that name the player). Its own reopening keeps it for a retry.
            if (m_owner && next != kStateLogin) m_owner->ForgetPassword();
            break;
        case kStateWorldList: ShowEnabled(20, 0); break;
        case kStateCharacterList: case kStateCreation: ShowEnabled(48, 0); break;
        case kStateNotice: ShowEnabled(0, 0); break;
        case kStateLineup: ShowEnabled(136, 0); break;
        case kStateLooks: ShowEnabled(164, 0); break;
        default: break;
        }
        // Object 8 is hidden on the way to the title from any menu state, not only from login.
        if (next == kStateTitle) ShowEnabled(8, 0);
        return;
    }
    if (StateFamily(state) != kGameFamily) return;
    // Focus is dropped for every game-family state, even those below that have no window.
    KillFocus(0);
    uint32_t window = 0;
    switch (state) {
    case kStateCharacter: window = 249; break;
    case kStateInventory: window = 286; break;
    case kStateSkills: window = 428; break;
    case kStateStances: window = 381; break;
    case kStatePowers: window = 475; break;
    case kStateParty: window = 522; break;
    case kStateQuests: window = 618; break;
    // States without a screen window return here, before any position is saved.
    default: return;
    }
    CGUIObject* o = FindObject(window);
    if (!o) return;
    // The position is stored before hiding, so SetCanvasPos puts the window back there when it
    // opens again.
    UpdateUISettings(o);
    // Hidden and disabled: the hit test passes over disabled objects only, so a hidden screen in front would
    // take the clicks meant for what opens at its place after it.
    ShowEnabled(*o, 0);
    if (state == kStateQuests) ClearBox(623);
}

// Returns null while the interface is hidden, and then uiState is unchanged. It also returns null
// when the window object is missing, but uiState is still set to the new state. Callers test the
// result only to skip their tab setup.
CGUIObject* CMVL_UIEvent::OpenGameScreen(uint32_t window, uint32_t state) {
    m_state.wheelScroll = 0;
    if (m_state.interfaceHidden) return nullptr;
    // The new state is passed so the login case can tell a retry from leaving.
    CloseStateWindow(state);
    CGUIObject* o = FindObject(window);
    if (o) {
        SetCanvasPos(o);
        // Order 1 moves the window to the tail of the root's child list.
        SetWindowOrder(window, 1);
        ShowEnabled(*o, 1);
    }
    m_state.uiState = state;
    return o;
}

void CMVL_UIEvent::OpenCharacterScreen() { OpenGameScreen(249, kStateCharacter); }

void CMVL_UIEvent::OpenInventoryScreen(int32_t group) {
    if (!OpenGameScreen(286, kStateInventory)) return;
    const uint32_t tabs[] = {336, 337, 338};
    // Group 0, 1 or 2 checks one tab; any other value leaves all three unchecked.
    for (int32_t i = 0; i < 3; ++i) SetCheckBox(tabs[i], i == group ? 1 : 0);
    CallPort(m_world, &CMVL_UIWorldHost::RefreshInventoryWindow);
}

void CMVL_UIEvent::OpenSkillScreen() { OpenGameScreen(428, kStateSkills); }

void CMVL_UIEvent::OpenStanceScreen() { OpenGameScreen(381, kStateStances); }

void CMVL_UIEvent::OpenPowerScreen() { OpenGameScreen(475, kStatePowers); }

void CMVL_UIEvent::OpenPartyScreen() { OpenGameScreen(522, kStateParty); }

void CMVL_UIEvent::OpenQuestScreen() {
    if (!OpenGameScreen(618, kStateQuests)) return;
    // For example, page 1 checks 624, shows 626 and hides 627 to 630.
    const int32_t page = m_state.questPage;
    SetCheckBox(625, page == 0);
    SetCheckBox(624, page == 1);
    SetCheckBox(631, page == 2);
    // A page's buttons leave with their page: hidden, the abandon button would still take a click.
    ShowEnabled(626, page == 1);
    for (uint32_t id : {627u, 628u, 629u, 630u}) ShowEnabled(id, page == 0);
    CallPort(m_world, &CMVL_UIWorldHost::RefreshJournalWindow);
}

void CMVL_UIEvent::CloseScreen() {
    m_state.wheelScroll = 0;
    if (m_state.interfaceHidden) return;
    CloseStateWindow(kStateWorld);
    m_state.uiState = kStateWorld;
}
