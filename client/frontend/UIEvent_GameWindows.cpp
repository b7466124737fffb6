/*
 * Opens and closes the game's HUD windows by GUI object id, with every window routed through
 * ShowGameWindow. ShowGameWindow resets the wheel scroll and refuses any change while the
 * interface is hidden. It records each window's open flag in m_state.windows, and on close it
 * saves the layout and clears the listed text boxes. The per-window wrappers choose the placement,
 * whether the window comes to the front and which boxes to clear, and they set up child controls
 * (tabs, rows, titles) only when the window was actually shown. Windows whose open state persists
 * copy their flag into the owner's window layout, but only when CanChangeWindow, checked
 * beforehand, said the change would happen.
 */
#include "client/frontend/UIEvent.h"

#include "client/app/MVL_Game.h"
#include "client/frontend/UIHost.h"
#include "gui/GUIButton.h"
#include "gui/GUIObject.h"
#include "gui/GUIScrollTextBox.h"
#include "gui/GUITextBox.h"

#include <algorithm>
#include <iterator>

namespace {

// Tab check boxes of the stash window. ShowStashWindow indexes them with a tab from 0 to 2.
constexpr uint32_t kStashTabs[] = {133, 134, 135};
// Nine row objects of the small party window. ShowPartyWindow hides every row from index rows to
// the end.
constexpr uint32_t kPartyRows[] = {1193, 1198, 1202, 1206, 1210, 1214, 1218, 1222, 1226};
constexpr uint32_t kAmountEntry = 106;
constexpr uint32_t kTradeTitle = 139;
constexpr uint32_t kFilterTitle = 799;
constexpr int32_t kFilterRows = 7;
constexpr uint32_t kFirstFilterLabel = 779, kFilterRowStep = 3;     // each row: its label, then its check box
constexpr uint32_t kMessageWindow = 66;
constexpr uint32_t kMessageBox = 68;
constexpr uint32_t kHotbarTabs[] = {8, 9, 10, 11};
// ShowGuildInfoWindow treats this sub page value the same as 0.
constexpr uint32_t kSubPageUnset = 0xF0000002u;

} // namespace

// FindAnyTextBox is asked with 1 and then with 0, and whichever boxes exist are cleared, so a box
// reachable either way ends up empty.
void CMVL_UIEvent::ClearBox(uint32_t id) {
    if (CGUITextBox* box = FindAnyTextBox(id, 1)) box->Clear();
    if (CGUITextBox* box = FindAnyTextBox(id, 0)) box->Clear();
}

// Returns the window only when it was shown. It returns nullptr when hiding, while the interface
// is hidden, or when the object is missing, so callers use the result to decide whether to set up
// child controls.
CGUIObject* CMVL_UIEvent::ShowGameWindow(uint32_t id, MVL_UIWindow flag, int32_t show, int32_t save,
                                         Placement placement, int32_t front, std::initializer_list<uint32_t> clears) {
    // Any window change returns the wheel to the camera.
    m_state.wheelScroll = 0;
    // While the interface is hidden, neither the window nor its open flag changes.
    if (m_state.interfaceHidden) return nullptr;
    CGUIObject* window = FindObject(id);
    if (!window) return nullptr;
    // This is a reference into the per-window flags, so the writes below update m_state directly.
    int32_t& open = m_state.windows[static_cast<size_t>(flag)];
    if (!show) {
        // Settings are saved only when the caller asks and the window is recorded as open. Hiding
        // an already closed window therefore does not overwrite its saved layout.
        if (save && open) UpdateUISettings(window);
        for (uint32_t box : clears) ClearBox(box);
        ShowEnabled(*window, 0);
        open = 0;
        return nullptr;
    }
    // Saved restores the stored canvas position and Centred centres the window. Any other
    // placement, such as Kept, leaves the window where it is.
    if (placement == Placement::Saved) SetCanvasPos(window);
    if (placement == Placement::Centred) CentreWindow(window);
    if (front) SetWindowOrder(id, 1);
    ShowEnabled(*window, 1);
    // The show value itself is stored, so any nonzero value counts as open.
    open = show;
    return window;
}

// Opening the stash first closes the loot window, so the two are never open together. Closing the
// stash leaves the loot window alone.
void CMVL_UIEvent::ShowStashWindow(int32_t show, int32_t tab, int32_t save) {
    if (show) ShowLootWindow(0, save);
    if (!ShowGameWindow(107, kWinContainer107, show, save, Placement::Saved, 0)) return;
    for (int32_t i = 0; i < 3; ++i) {
        const uint32_t box = kStashTabs[i];
        // A tab outside 0..2 hides all three tabs. Otherwise all three are shown and only the
        // chosen one is checked. For example, tab 1 leaves 133 unchecked, checks 134 and leaves
        // 135 unchecked.
        const int32_t shown = tab >= 0 && tab <= 2 ? 1 : 0;
        ShowEnabled(box, shown);
        if (shown) SetCheckBox(box, i == tab ? 1 : 0);
    }
}

void CMVL_UIEvent::ShowLootWindow(int32_t show, int32_t save) {
    // This calls ShowStashWindow with show 0, which does not call back here, so the mutual closing
    // cannot loop.
    if (show) ShowStashWindow(0, -1, save);
    ShowGameWindow(163, kWinLoot163, show, save, Placement::Saved, 0);
}

void CMVL_UIEvent::ShowAmountDialog(int32_t show) {
    // The dialog never saves its layout and keeps its position. Once shown, a '0' is typed into
    // the entry box and the box takes the focus.
    if (!ShowGameWindow(99, kWinAmount99, show, 0, Placement::Kept, 1)) return;
    TypeCharacter(kAmountEntry, 0, u'0', 1);
    SetFocus(kAmountEntry);
}

void CMVL_UIEvent::ShowMerchantWindow(int32_t show, int32_t save) {
    ShowGameWindow(339, kWinMerchant339, show, save, Placement::Saved, 1);
}

// The third argument is ignored.
void CMVL_UIEvent::ShowSidePocketWindow(int32_t show, int32_t save, int32_t) {
    ShowGameWindow(176, kWinSidePocket176, show, save, Placement::Saved, 1);
}

void CMVL_UIEvent::ShowClanWindow(int32_t show, int32_t save) {
    // The braced ids are text boxes cleared when the window closes. These wrappers pass the same
    // list pattern through unchanged.
    ShowGameWindow(643, kWinClan643, show, save, Placement::Saved, 1, {648});
}

void CMVL_UIEvent::ShowFriendWindow(int32_t show, int32_t save) {
    ShowGameWindow(654, kWinFriend654, show, save, Placement::Saved, 1, {659});
}

void CMVL_UIEvent::ShowBrotherWindow(int32_t show, int32_t save) {
    ShowGameWindow(632, kWinBrother632, show, save, Placement::Saved, 1, {637});
}

void CMVL_UIEvent::ShowAuctionWindow(int32_t show, int32_t save) {
    ShowGameWindow(695, kWinAuction695, show, save, Placement::Saved, 1);
}

void CMVL_UIEvent::ShowWhoWindow(int32_t show, int32_t save) {
    ShowGameWindow(746, kWinWho746, show, save, Placement::Saved, 1, {750});
}

void CMVL_UIEvent::ShowIgnoreWindow(int32_t show, int32_t save) {
    ShowGameWindow(735, kWinIgnore735, show, save, Placement::Saved, 1, {739});
}

void CMVL_UIEvent::ShowClanBanWindow(int32_t show, int32_t save) {
    ShowGameWindow(757, kWinClanBan757, show, save, Placement::Saved, 1, {760});
}

void CMVL_UIEvent::ShowQuantityDialog(int32_t show) {
    // The quantity dialog never saves its layout and is centred each time it opens.
    ShowGameWindow(768, kWinQuantity768, show, 0, Placement::Centred, 1, {772});
}

void CMVL_UIEvent::ShowBugReportWindow(int32_t show, int32_t save) {
    ShowGameWindow(816, kWinBugReport816, show, save, Placement::Saved, 1, {821, 824});
}

void CMVL_UIEvent::ShowTargetWindow(int32_t show, int32_t save) {
    ShowGameWindow(880, kWinTarget880, show, save, Placement::Saved, 1);
}

void CMVL_UIEvent::ShowTellTargetTab(int32_t show, int32_t save) {
    ShowGameWindow(875, kWinTellTab875, show, save, Placement::Saved, 1);
}

void CMVL_UIEvent::ShowMapWindow(int32_t show) {
    ShowGameWindow(kLargeMapWindow, kWinLargeMap891, show, 0, Placement::Saved, 1);
}

void CMVL_UIEvent::ShowGuildCreateDialog(int32_t show) {
    ShowGameWindow(911, kWinGuildName911, show, 0, Placement::Centred, 1, {912});
}

void CMVL_UIEvent::ShowGuildListWindow(int32_t show, int32_t save) {
    ShowGameWindow(916, kWinGuildList916, show, save, Placement::Saved, 1, {921});
}

void CMVL_UIEvent::ShowClanInfoWindow(int32_t show, int32_t save) {
    ShowGameWindow(927, kWinClanInfo927, show, save, Placement::Saved, 1, {931});
}

void CMVL_UIEvent::ShowGuildMemberWindow(int32_t show, int32_t save) {
    ShowGameWindow(934, kWinGuildMember934, show, save, Placement::Saved, 1, {938});
}

void CMVL_UIEvent::ShowChainPowerWindow(int32_t show, int32_t save) {
    ShowGameWindow(947, kWinChainPower947, show, save, Placement::Saved, 1);
}

void CMVL_UIEvent::ShowShopWindow(int32_t show, int32_t save) {
    ShowGameWindow(994, kWinMerchant994, show, save, Placement::Saved, 1);
}

void CMVL_UIEvent::ShowClanUpgradeWindow(int32_t show, int32_t tab, int32_t save) {
    // Each part is shown only when tab matches its number, so tab 3 shows only 1115. A tab outside
    // 1..4 hides all four parts.
    if (!ShowGameWindow(1074, kWinClanUpgrade1074, show, save, Placement::Saved, 1)) return;
    const struct {
        uint32_t object;
        int32_t tab;
    } parts[] = {{1114, 4}, {1115, 3}, {1113, 2}, {1075, 1}};
    for (const auto& p : parts) ShowEnabled(p.object, tab == p.tab);
}

void CMVL_UIEvent::ShowGuardRangeWindow(int32_t show, int32_t save) {
    ShowGameWindow(1152, kWinGuardRange1152, show, save, Placement::Saved, 1);
}

void CMVL_UIEvent::ShowTipWindow(int32_t show) {
    ShowGameWindow(1160, kWinTip1160, show, 0, Placement::Centred, 1);
}

void CMVL_UIEvent::ShowPartyWindow(int32_t show, int32_t save, int32_t rows) {
    if (!ShowGameWindow(1188, kWinSmallParty1188, show, save, Placement::Saved, 1)) return;
    // rows is the count of rows left as they are. A value outside 0..8 touches no rows. For
    // example, rows 3 hides the six rows from 1206 to 1226, and rows before that index are not
    // changed.
    if (rows < 0 || rows > 8) return;
    for (auto row = std::begin(kPartyRows) + rows; row != std::end(kPartyRows); ++row) ShowEnabled(*row, 0);
}

void CMVL_UIEvent::ShowGuildInfoWindow(int32_t show, int32_t save, uint32_t subPage) {
    if (!ShowGameWindow(1230, kWinGuildInfo1230, show, save, Placement::Saved, 1, {1232})) return;
    // At most one of the four sub page objects is shown: 1235 for 13, 1238 for 12, 1237 for 14,
    // and 1236 for 0 or kSubPageUnset. Any other value hides all four.
    SetObjectShown(1235, subPage == 13);
    SetObjectShown(1238, subPage == 12);
    SetObjectShown(1237, subPage == 14);
    SetObjectShown(1236, subPage == 0 || subPage == kSubPageUnset);
}

void CMVL_UIEvent::ShowTutorialPrompt(int32_t show) {
    ShowGameWindow(1244, kWinTutorial1244, show, 0, Placement::Centred, 1);
}

void CMVL_UIEvent::SetTitleText(uint32_t box, uint32_t textId) {
    // A text id of 0 or a missing owner leaves the box's current text untouched.
    if (textId == 0 || !m_owner) return;
    char16_t title[CMVL_TextTable::kTextCapacity];
    const int32_t n = m_owner->m_textTable.Format(textId, title, CMVL_TextTable::kTextCapacity, 0);
    // A negative length from Format is clamped to 0, so a failed lookup writes an empty title.
    SetObjectText(box, 0, title, std::max(n, 0), kKeepColour, 1, 0, 0);
}

void CMVL_UIEvent::ShowTradeWindow(int32_t show, int32_t save, uint32_t titleTextId) {
    // The title is written only when the window has been shown.
    if (ShowGameWindow(136, kWinTrade136, show, save, Placement::Saved, 1)) SetTitleText(kTradeTitle, titleTextId);
}

// Mirrors the early returns of ShowGameWindow, so callers can learn beforehand whether a show or
// hide will take effect.
bool CMVL_UIEvent::CanChangeWindow(uint32_t id) { return !m_state.interfaceHidden && FindObject(id) != nullptr; }

void CMVL_UIEvent::SaveOpenState(SavedWindow saved, MVL_UIWindow flag) {
    // The window flag is stored as 0 or 1. Without an owner nothing is saved.
    if (m_owner) m_owner->m_data.m_windowLayout.openFlags[saved] = m_state.windows[static_cast<size_t>(flag)] ? 1 : 0;
}

int32_t CMVL_UIEvent::SavedOpenState(SavedWindow saved) const {
    // Reads 0 when there is no owner.
    return m_owner && m_owner->m_data.m_windowLayout.openFlags[saved] ? 1 : 0;
}

void CMVL_UIEvent::ShowMessageWindow(int32_t show, int32_t save, int32_t front) {
    // Checked before the call, because ShowGameWindow also returns nullptr on a successful hide,
    // so its result cannot tell a hide from a refused change.
    const bool changes = CanChangeWindow(kMessageWindow);
    ShowGameWindow(kMessageWindow, kWinSystemMessage66, show, save, Placement::Saved, front, {kMessageBox});
    if (changes) SaveOpenState(kSavedMessage, kWinSystemMessage66);
}

void CMVL_UIEvent::ShowChatWindow(int32_t show, int32_t save, int32_t front) {
    const ChatLayout* layout = CurrentChatLayout();
    // Without a current chat layout nothing changes, not even the wheel scroll.
    if (!layout) return;
    const bool changes = CanChangeWindow(layout->window);
    if (ShowGameWindow(layout->window, kWinChat, show, save, Placement::Saved, front, {layout->box}))
        SelectChatChannel(m_state.chatChannel, 0);
    if (changes) SaveOpenState(kSavedChat, kWinChat);
}

void CMVL_UIEvent::ShowInfoWindow(int32_t show, int32_t save, int32_t front) {
    // Taken before the call, and true only for a close that will go through. Only then is the NPC
    // message flag cleared afterwards.
    const bool closes = !show && CanChangeWindow(665);
    ShowGameWindow(665, kWinInformation665, show, save, Placement::Saved, front, {670});
    if (closes) CallPort(m_world, &CMVL_UIWorldHost::ClearNpcMessageFlag);
}

void CMVL_UIEvent::ShowMiniMapWindow(int32_t show) {
    const bool changes = CanChangeWindow(34);
    ShowGameWindow(34, kWinMiniMap34, show, 0, Placement::Kept, 0);
    if (changes) SaveOpenState(kSavedMiniMap, kWinMiniMap34);
}

// This window has no GUI object, so only the flag is set and saved. It keeps the same wheel reset
// and hidden-interface rule as ShowGameWindow, and its second argument is ignored.
void CMVL_UIEvent::ShowStubSavedWindow(int32_t show, int32_t) {
    m_state.wheelScroll = 0;
    if (m_state.interfaceHidden) return;
    m_state.windows[kWinSavedStub] = show;
    SaveOpenState(kSavedStub, kWinSavedStub);
}

void CMVL_UIEvent::ShowHotbar(int32_t show, int32_t page, int32_t save) {
    const bool changes = CanChangeWindow(6);
    if (ShowGameWindow(6, kWinHotbar6, show, save, Placement::Saved, 0)) {
        // The page is clamped, so page 7 becomes 3 and only box 11 is checked. hotbarPage is
        // updated only when the hotbar was shown.
        const int32_t p = std::clamp(page, 0, 3);
        for (int32_t i = 0; i < 4; ++i) SetCheckBox(kHotbarTabs[i], i == p ? 1 : 0);
        m_state.hotbarPage = p;
    }
    if (changes) SaveOpenState(kSavedHotbar, kWinHotbar6);
}

void CMVL_UIEvent::ShowPingIndicator(int32_t show, int32_t refresh) {
    const bool changes = CanChangeWindow(0);
    // The ping indicator is refreshed only when it was shown and refresh is nonzero.
    if (ShowGameWindow(0, kWinConnection0, show, 0, Placement::Kept, 0) && refresh)
        CallPort(m_world, &CMVL_UIWorldHost::UpdatePingIndicator);
    if (changes) SaveOpenState(kSavedConnection, kWinConnection0);
}

void CMVL_UIEvent::ShowFilterWindow(int32_t show, int32_t save, uint32_t titleTextId, int32_t code, int32_t) {
    // A refused change still resets the wheel scroll, as ShowGameWindow would, and leaves
    // filterTab unchanged. The fifth argument is ignored.
    if (!CanChangeWindow(775)) {
        m_state.wheelScroll = 0;
        return;
    }
    m_state.filterTab = code;
    if (ShowGameWindow(775, kWinFilter775, show, save, Placement::Saved, 1)) SetTitleText(kFilterTitle, titleTextId);
}

void CMVL_UIEvent::SetFilterRow(int32_t row, const char16_t* text, int32_t length, uint32_t colour, int32_t checked) {
    // Rows outside 0..6 are ignored.
    if (row < 0 || row >= kFilterRows) return;
    // Row 2, for example, gives label 779 + 3 * 2 = 785, and its check box is 786.
    const uint32_t label = kFirstFilterLabel + kFilterRowStep * static_cast<uint32_t>(row);
    SetObjectText(label, 0, text, std::max(length, 0), colour, 1, 0, 0);
    SetCheckBox(label + 1, checked);
}
