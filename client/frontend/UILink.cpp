/*
 * Answers the per-frame update, the render hook and the input handlers from the UI controller's
 * state, and turns their window and screen names into the controller's show and toggle calls. Open
 * queries look up the controller's window flags through a table indexed by the port's Window
 * value. Showing a window goes through a switch with one controller call per window. Where the
 * controller keeps a current hotbar page, options page, filter tab or inventory group, that stored
 * value is passed back so the window reopens where it was.
 */
#include "client/frontend/UILink.h"

#include "gui/GUIObject.h"

namespace {

// The controller's open flag of each window the keys name; kContainer asks both container windows.
constexpr MVL_UIWindow kOpenFlags[] = {
    kWinSavedStub,    kWinHotbar6,       kWinConnection0,   kWinMiniMap34,      kWinSystemMessage66,
    kWinChat,         kWinLargeMap891,   kWinPopupMenu671,  kWinQuantity768,    kWinAmount99,
    kWinTip1160,      kWinInformation665, kWinBrother632,   kWinFriend654,      kWinClan643,
    kWinGuildList916, kWinGuildMember934, kWinClanInfo927,  kWinGuildInfo1230,  kWinWho746,
    kWinIgnore735,    kWinClanBan757,    kWinChainPower947, kWinMerchant339,    kWinMerchant994,
    kWinClanUpgrade1074, kWinAuction695, kWinSidePocket176, kWinOptions,        kWinBugReport816,
    kWinSmallParty1188, kWinFilter775,   kWinContainer107,
};
// The check counts entries only, not their order. Each Window value reads the entry at its own
// position, so a new value must have its flag placed at the matching index, not merely appended.
static_assert(sizeof kOpenFlags / sizeof kOpenFlags[0] == CMVL_InputUIPort::kContainer + 1);

// All bits set is passed as the colour so that the box's own colour is kept.
constexpr uint32_t kKeepColour = 0xFFFFFFFFu;

} // namespace

// The automatic login retry runs while the wait box shows.
bool CMVL_UILink::IsLoginRetryOn() const { return m_ui.State().windows[kWinMenuWaitBox] != 0; }

// Both map checks read the controller's window flags directly: nonzero means shown.
bool CMVL_UILink::IsSmallMapShown() const { return m_ui.State().windows[kWinMiniMap34] != 0; }

bool CMVL_UILink::IsWorldMapShown() const { return m_ui.State().windows[kWinLargeMap891] != 0; }

void CMVL_UILink::PutObjectText(uint32_t id, const char16_t* text, int32_t length)
{
    // The fixed arguments after the colour are those the controller takes for a plain text box
    // written from the start.
    m_ui.SetObjectText(id, 0, text, length, kKeepColour, 1, 0, 0);
}

int32_t CMVL_UILink::IsTextEntryFocused() {
    const CGUIObject* focus = m_ui.GetFocus();
    // A null focus gives 0 without asking the controller. Otherwise the focused object's event id
    // decides whether a text entry is active.
    return focus && m_ui.IsTextEntryActive(focus->GetEventId()) ? 1 : 0;
}

int32_t CMVL_UILink::IsWindowOpen(Window window) {
    // The table's last entry is never read for kContainer: the controller is asked instead,
    // because two container windows answer for it.
    if (window == kContainer) return m_ui.IsContainerOpen();
    // window must lie between 0 and kContainer, since it indexes the table without a check.
    return m_ui.State().windows[kOpenFlags[window]] != 0 ? 1 : 0;
}

bool CMVL_UILink::GetWheelTarget(uint32_t& box) {
    // No wheel scroll pending gives false and leaves box as the caller passed it.
    if (!m_ui.State().wheelScroll) return false;
    box = m_ui.State().wheelScrollBox;
    return true;
}

void CMVL_UILink::ShowWindow(Window window, int32_t show) {
    // Fetched once for the cases that reuse the stored hotbar page, options page and filter tab.
    MVL_UIState& state = m_ui.State();
    switch (window) {
    case kStubSaved: m_ui.ShowStubSavedWindow(show, 1); return;
    // Reopening uses the stored page, so hiding and showing the hotbar keeps the page the player
    // was on.
    case kHotbar: m_ui.ShowHotbar(show, state.hotbarPage, 1); return;
    case kPingIndicator: m_ui.ShowPingIndicator(show, 1); return;
    case kMiniMap: m_ui.ShowMiniMapWindow(show); return;
    case kMessageWindow: m_ui.ShowMessageWindow(show, 1, 0); return;
    case kChatWindow: m_ui.ShowChatWindow(show, 1, 0); return;
    case kLargeMap: m_ui.ShowMapWindow(show); return;
    case kPopupMenu: m_ui.ShowPopupMenu(show, 0, -1, -1); return;
    case kQuantityDialog: m_ui.ShowQuantityDialog(show); return;
    case kAmountDialog: m_ui.ShowAmountDialog(show); return;
    case kTipWindow: m_ui.ShowTipWindow(show); return;
    case kInformationWindow: m_ui.ShowInfoWindow(show, 1, 0); return;
    case kBrotherWindow: m_ui.ShowBrotherWindow(show, 1); return;
    case kFriendWindow: m_ui.ShowFriendWindow(show, 1); return;
    case kClanWindow: m_ui.ShowClanWindow(show, 1); return;
    case kGuildList: m_ui.ShowGuildListWindow(show, 1); return;
    case kGuildMember: m_ui.ShowGuildMemberWindow(show, 1); return;
    case kClanInfo: m_ui.ShowClanInfoWindow(show, 1); return;
    case kGuildInfo: m_ui.ShowGuildInfoWindow(show, 1, 0); return;
    case kWhoWindow: m_ui.ShowWhoWindow(show, 1); return;
    case kIgnoreWindow: m_ui.ShowIgnoreWindow(show, 1); return;
    case kClanBanWindow: m_ui.ShowClanBanWindow(show, 1); return;
    case kChainPower: m_ui.ShowChainPowerWindow(show, 1); return;
    case kMerchant: m_ui.ShowMerchantWindow(show, 1); return;
    case kShop: m_ui.ShowShopWindow(show, 1); return;
    case kClanUpgrade: m_ui.ShowClanUpgradeWindow(show, 1, 1); return;
    case kAuction: m_ui.ShowAuctionWindow(show, 1); return;
    case kSidePocket: m_ui.ShowSidePocketWindow(show, 1, 0); return;
    // Unlike most cases here, the options window passes 0 as its last argument, and it reopens on
    // the stored page.
    case kOptions: m_ui.ShowOptionsWindow(show, state.optionsPage, 0); return;
    case kBugReport: m_ui.ShowBugReportWindow(show, 1); return;
    case kPartyWindow: m_ui.ShowPartyWindow(show, 1, -1); return;
    case kFilterWindow: m_ui.ShowFilterWindow(show, 1, 0, state.filterTab, 0); return;
    // Every container window is closed whatever show says. There is no show path for kContainer.
    case kContainer: m_ui.CloseContainerWindows(1); return;
    }
}

void CMVL_UILink::ToggleScreen(Screen screen) {
    switch (screen) {
    case kCharacterScreen: m_ui.ToggleCharacterScreen(); return;
    // The inventory toggles on the group the controller last stored.
    case kInventoryScreen: m_ui.ToggleInventoryScreen(m_ui.State().inventoryGroup); return;
    case kSkillScreen: m_ui.ToggleSkillScreen(); return;
    case kStanceScreen: m_ui.ToggleStanceScreen(); return;
    case kPowerScreen: m_ui.TogglePowerScreen(); return;
    case kQuestScreen: m_ui.ToggleQuestScreen(); return;
    case kOptionsScreen: m_ui.ToggleOptionsWindow(); return;
    }
}
