/*
 * Toggles the main screens and some windows open or closed from one command each. Every toggle
 * first passes BeginToggle, which refuses while the interface is hidden or there is no host. If
 * the target is already open it closes it; otherwise it opens it, asks the host for fresh data and
 * has the world host refill the window. The options toggle picks its page window and fill routine
 * from kOptionsFills by m_state.optionsPage.
 */
#include "client/frontend/UIEvent.h"

#include "client/frontend/UIHost.h"
#include "gui/GUIObject.h"

namespace {

// Pairs an options page window with the world-host member that fills it.
struct OptionsFill {
    uint32_t window;
    void (CMVL_UIWorldHost::*fill)();
};
// The options page windows by page, each with the in-world code that fills it.
constexpr OptionsFill kOptionsFills[] = {
    {189, &CMVL_UIWorldHost::ShowGraphicsOptions},
    {233, &CMVL_UIWorldHost::ShowSoundOptions},
    {211, &CMVL_UIWorldHost::ShowInterfaceOptions},
    {1116, &CMVL_UIWorldHost::ShowEffectOptions},
};

} // namespace

// The wheel scroll is reset even when the toggle is refused. A true result guarantees m_host is
// set for the caller's later host calls.
bool CMVL_UIEvent::BeginToggle() {
    m_state.wheelScroll = 0;
    if (m_state.interfaceHidden || !m_host) return false;
    return true;
}

void CMVL_UIEvent::ToggleCharacterScreen() {
    if (!BeginToggle()) return;
    // The merchant is closed before deciding, so it closes whether the screen opens or closes.
    CallPort(m_world, &CMVL_UIWorldHost::CloseMerchant);
    if (m_state.uiState == kStateCharacter) {
        CloseScreen();
        return;
    }
    OpenCharacterScreen();
    m_host->RequestCharAttributes();
    CallPort(m_world, &CMVL_UIWorldHost::RefreshCharacterWindow);
}

void CMVL_UIEvent::ToggleInventoryScreen(int32_t group) {
    if (!BeginToggle()) return;
    CallPort(m_world, &CMVL_UIWorldHost::CloseMerchant);
    if (m_state.uiState == kStateInventory) {
        CloseScreen();
        // Closing reports 0, 0, 1. Opening reports m_state.inventoryGroup, not the group argument.
        m_host->SendInventoryOpen(0, 0, 1);
        return;
    }
    OpenInventoryScreen(group);
    m_host->SendInventoryOpen(1, m_state.inventoryGroup, 1);
}

void CMVL_UIEvent::ToggleListScreen(uint32_t state) {
    if (!BeginToggle()) return;
    CallPort(m_world, &CMVL_UIWorldHost::CloseMerchant);
    if (m_state.uiState == state) {
        CloseScreen();
        return;
    }
    switch (state) {
    case kStateSkills:
        OpenSkillScreen();
        m_host->RequestSkillList(0);
        CallPort(m_world, &CMVL_UIWorldHost::SetListPage, CMVL_UIWorldHost::kSkillListPage, 0);
        CallPort(m_world, &CMVL_UIWorldHost::RefreshSkillList);
        break;
    case kStateStances:
        OpenStanceScreen();
        m_host->RequestStanceList(0);
        CallPort(m_world, &CMVL_UIWorldHost::SetListPage, CMVL_UIWorldHost::kStanceListPage, 0);
        CallPort(m_world, &CMVL_UIWorldHost::RefreshStanceList);
        break;
    // Any state other than skills or stances opens the power screen.
    default:
        OpenPowerScreen();
        m_host->RequestPowerList(0);
        CallPort(m_world, &CMVL_UIWorldHost::SetListPage, CMVL_UIWorldHost::kPowerListPage, 0);
        CallPort(m_world, &CMVL_UIWorldHost::RefreshPowerList);
        break;
    }
}

void CMVL_UIEvent::ToggleSkillScreen() { ToggleListScreen(kStateSkills); }

void CMVL_UIEvent::ToggleStanceScreen() { ToggleListScreen(kStateStances); }

void CMVL_UIEvent::TogglePowerScreen() { ToggleListScreen(kStatePowers); }

void CMVL_UIEvent::TogglePartyScreen(int32_t screen) {
    if (!BeginToggle()) return;
    // Sampled once, before any window changes.
    const bool smallOpen = m_state.windows[kWinSmallParty1188] != 0;
    // A nonzero screen toggles the full party screen and closes the small window before opening
    // it. Zero toggles the small window: if it is open, it closes and returns without a request.
    // Otherwise any full screen is closed and the small window opens.
    if (screen) {
        CallPort(m_world, &CMVL_UIWorldHost::CloseMerchant);
        if (m_state.uiState == kStateParty) {
            CloseScreen();
            return;
        }
        if (smallOpen) ShowPartyWindow(0, 1, -1);
        OpenPartyScreen();
    } else {
        if (smallOpen) {
            ShowPartyWindow(0, 1, -1);
            return;
        }
        if (m_state.uiState == kStateParty) CloseScreen();
        ShowPartyWindow(1, 1, -1);
    }
    m_host->RequestPartyList();
    CallPort(m_world, &CMVL_UIWorldHost::RefreshPartyWindow);
}

void CMVL_UIEvent::ToggleQuestScreen() {
    if (!BeginToggle()) return;
    if (m_state.uiState == kStateQuests) {
        CloseScreen();
        return;
    }
    OpenQuestScreen();
    // The request follows the page the quest screen opened on; any other page value sends none.
    switch (m_state.questPage) {
    case 0: m_host->RequestStoryQuest(-1); break;
    case 1: m_host->RequestQuestJournal(); break;
    case 2: m_host->RequestWarDiary(); break;
    default: break;
    }
}

void CMVL_UIEvent::ToggleOptionsWindow() {
    if (!BeginToggle()) return;
    const int32_t page = m_state.optionsPage;
    // Pages outside 0..3 do nothing, which keeps the kOptionsFills index in bounds.
    if (page < 0 || page > 3) return;
    const OptionsFill& options = kOptionsFills[page];
    if (m_state.windows[kWinOptions]) {
        // The page window's position is saved before closing; a missing window is ignored by
        // UpdateUISettings.
        UpdateUISettings(FindObject(options.window));
        ShowOptionsWindow(0, page, 0);
        return;
    }
    ShowOptionsWindow(1, page, 0);
    CallPort(m_world, options.fill);
}

void CMVL_UIEvent::ToggleSidePocketWindow() {
    if (!BeginToggle()) return;
    if (m_state.windows[kWinSidePocket176]) {
        ShowSidePocketWindow(0, 1, 0);
        return;
    }
    // The side pocket does not open while the trade window flag is set.
    if (m_state.windows[kWinTrade136]) return;
    ShowSidePocketWindow(1, 1, 0);
    m_host->RequestSidePockets();
    CallPort(m_world, &CMVL_UIWorldHost::RefreshSidePockets);
}
