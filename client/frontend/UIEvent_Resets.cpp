/*
 * Resets the front end's GUI objects and state for the title menu (ResetMenuUI) or for the world
 * screen (ResetGameUI), and hides or shows the whole interface (ToggleInterface). ResetGameUI
 * reads the saved open states first and hides every screen and dialog. It then resets icon slots,
 * gauges and sliders from the id tables below, and at the end reopens the message, chat, mini-map,
 * stub, hotbar and connection windows as saved. ToggleInterface flips m_state.interfaceHidden over
 * the root's direct children. When it shows the interface with refresh set, it runs ResetGameUI
 * and asks the world host to refresh its HUD.
 */
#include "client/frontend/UIEvent.h"

#include "client/app/MVL_Game.h"
#include "client/frontend/UIHost.h"
#include "gui/GUIGauge.h"
#include "gui/GUIIconSlot.h"
#include "gui/GUIObject.h"
#include "gui/GUIRangeBar.h"

namespace {

constexpr uint32_t kMenuFrame = 3;
constexpr uint32_t kRestoreButton = 63;   // the one object shown while the interface is hidden

// The web panels' scroll bars keep their state through the interface's hiding.
bool IsWebScrollBar(uint32_t id) { return id >= 1033 && id <= 1035; }

// Hidden by ResetMenuUI. Id 0 is a real object here: CloseStateWindow hides it for the notice
// state.
constexpr uint32_t kMenuScreens[] = {8, 20, 48, 136, 0, 164, 154, 195};

// Every world screen that ResetGameUI hides; 136 is in the menu list too.
constexpr uint32_t kGameScreens[] = {286, 249, 381, 428, 475, 136, 522, 1180, 107, 163, 618,
                                     189, 233, 211, 1116, 665, 92};

// Reset to range 0..100 at value 0. An id whose object is missing or is not of type kTypeHGauge is
// skipped.
constexpr uint32_t kHGauges[] = {56,  57,  58,  328, 885, 529,  546,  563,  580,  597,  530,  547, 564,
                                 581, 598, 1156, 1195, 1199, 1203, 1207, 1211, 1215, 1219, 1223, 1227};

// One slider's starting range and position, applied to a CGUIRangeBar by ResetGameUI.
struct SliderRange {
    uint32_t id;
    int32_t min, max, pos;
};
// The option sliders before the options code fills them.
constexpr SliderRange kSliders[] = {{243, 0, 100, 100}, {244, 0, 100, 100}, {198, 0, 100, 50}, {202, 0, 3, 2},
                                    {203, 0, 2, 2},     {204, 0, 3, 2},     {205, 0, 4, 2},    {231, 0, 1000, 250},
                                    {232, 1, 4, 2},     {230, 1, 20, 10}};

// Made see-through by ResetGameUI; 692 is also hidden there just after.
constexpr uint32_t kSeeThrough[] = {692, 693, 694, 46, 35};

// Type codes compared with GetType(); icon slots use CGUIObject::kTypeIconSlot instead.
constexpr int32_t kTypeHScrollBar = 5;
constexpr int32_t kTypeHGauge = 7;

} // namespace

// The hidden flag is cleared directly, without ToggleInterface, so only the ShowEnabled calls
// below set what is visible.
void CMVL_UIEvent::ResetMenuUI() {
    ClearObjectCache();
    m_highlights = {};
    m_highlightCount = 0;
    m_state.interfaceHidden = 0;
    m_state.wheelScroll = 0;

    ShowEnabled(kMenuFrame, 1);
    for (uint32_t id : kMenuScreens) ShowEnabled(id, 0);

    // A first argument of 0 closes each of these dialogs, as the close paths elsewhere use it.
    ShowMessageBox(0, 0, 0, nullptr, 0);
    SetCursorIcon(1);
    SetHeldIconCount(0);
    SetHeldIcon(0);

    // uiState is set before the question and wait boxes are closed.
    m_state.uiState = kStateTitle;
    ShowQuestion(0, 0, 0, nullptr);
    ShowWaitBox(0, 0, 0, nullptr, 0);
}

void CMVL_UIEvent::ResetGameUI() {
    ClearObjectCache();
    m_highlights = {};
    m_highlightCount = 0;
    // The interface is shown first so the root's children are visible again before the per-screen
    // hides below. Refresh 0 matters: with 1, ToggleInterface would call back into ResetGameUI.
    if (m_state.interfaceHidden) {
        ToggleInterface(0);
        m_state.interfaceHidden = 0;
    }
    m_state.wheelScroll = 0;
    KillFocus(0);

    // Read here and used only at the end, to reopen these six windows as they were saved.
    const int32_t miniMap = SavedOpenState(kSavedMiniMap), message = SavedOpenState(kSavedMessage),
                  chat = SavedOpenState(kSavedChat), stub = SavedOpenState(kSavedStub),
                  hotbar = SavedOpenState(kSavedHotbar), connection = SavedOpenState(kSavedConnection);

    for (uint32_t id : kGameScreens) ShowEnabled(id, 0);
    // Hidden here without their show operations: their flags must not outlive the windows' last world.
    for (MVL_UIWindow flag : {kWinTrade136, kWinQuestionBox, kWinContainer107, kWinLoot163})
        m_state.windows[static_cast<size_t>(flag)] = 0;
    // Only the layout equal to m_state.chatLayout keeps its window shown; every other layout's
    // window is hidden.
    for (int32_t layout = 0; layout < kChatLayouts; ++layout) {
        const uint32_t window = kChatLayoutObjects[layout].window;
        ShowEnabled(window, layout == m_state.chatLayout);
    }
    for (uint32_t id : {1074u, kRestoreButton, 85u}) ShowEnabled(id, 0);

    // Ten slots, 24 to 33 inclusive; objects of another type are left alone.
    for (uint32_t id = 24; id <= 33; ++id)
        if (CGUIObject* o = FindObject(id); o && o->GetType() == CGUIObject::kTypeIconSlot) {
            auto& slot = static_cast<CGUIIconSlot&>(*o);
            slot.ClearIcon();
            slot.HideOutline();
        }
    for (uint32_t id : kHGauges)
        if (CGUIObject* o = FindObject(id); o && o->GetType() == kTypeHGauge) {
            auto& gauge = static_cast<CGUIGauge&>(*o);
            gauge.SetMin(0);
            gauge.SetMax(100);
            gauge.SetValue(0);
        }
    // Example: slider 232 gets range 1..4 at position 2; an object that is not a kTypeHScrollBar
    // is skipped.
    for (const SliderRange& s : kSliders)
        if (CGUIObject* o = FindObject(s.id); o && o->GetType() == kTypeHScrollBar) {
            auto& bar = static_cast<CGUIRangeBar&>(*o);
            bar.SetMin(s.min, 0);
            bar.SetMax(s.max, 0);
            bar.SetPos(s.pos, 0);
        }

    // Order 2 moves 805 to the head of the root's child list (see SetWindowOrder).
    SetWindowOrder(805, 2);
    for (uint32_t id : kSeeThrough)
        if (CGUIObject* o = FindObject(id)) o->SetSeeThrough(1);

    for (uint32_t id : {692u, 831u}) ShowEnabled(id, 0);
    ShowInfoWindow(0, 0, 0);
    ShowAmountDialog(0);
    ShowMerchantWindow(0, 0);
    ShowSidePocketWindow(0, 0, 0);
    ShowPopupMenu(0, 0, 0, 0);
    ShowAuctionWindow(0, 0);
    ShowOptionsWindow(0, 0, 0);
    ShowFriendWindow(0, 0);
    ShowClanWindow(0, 0);
    ShowBrotherWindow(0, 0);
    ShowWhoWindow(0, 0);
    ShowIgnoreWindow(0, 0);
    ShowClanBanWindow(0, 0);
    ShowQuantityDialog(0);
    ShowFilterWindow(0, 0, 0, 0, 0);
    ShowBugReportWindow(0, 0);
    ShowTargetWindow(0, 0);
    ShowTellTargetTab(0, 0);
    ShowMapWindow(0);
    ShowGuildCreateDialog(0);
    ShowClanInfoWindow(0, 0);
    ShowGuildListWindow(0, 0);
    ShowGuildMemberWindow(0, 0);
    ShowChainPowerWindow(0, 0);
    ShowShopWindow(0, 0);
    ShowNoticeBox(0, 0, 0, nullptr);
    ShowGuardRangeWindow(0, 0);
    ShowTipWindow(0);
    ShowPartyWindow(0, 1, -1);
    ShowGuildInfoWindow(0, 0, 0);
    ShowTutorialPrompt(0);

    // Each saved state chooses whether its window comes back open.
    ShowMessageWindow(message, 0, 0);
    ShowChatWindow(chat, 0, 0);
    ShowMiniMapWindow(miniMap);
    ShowStubSavedWindow(stub, 0);
    ShowHotbar(hotbar, m_state.hotbarPage, 0);
    ShowPingIndicator(connection, 0);

    SetDefaultTooltips();
    SetCursorIcon(1);
    SetHeldIconCount(0);
    SetHeldIcon(0);
    // Set last, after every window call has run.
    m_state.uiState = kStateWorld;
}

void CMVL_UIEvent::ToggleInterface(int32_t refresh) {
    m_state.wheelScroll = 0;
    // hide is 1 when the interface is currently shown, 0 when it is hidden.
    const int32_t hide = m_state.interfaceHidden ? 0 : 1;
    if (CGUIObject* root = GetRoot())
        for (CGUIObjectNode* n = root->GetChildList().Head(); n; n = n->next) {
            CGUIObject& child = *n->object;
            const uint32_t id = child.GetEventId();
            if (IsWebScrollBar(id)) continue;
            // Exactly one side is visible. Hiding shows only the restore button; showing shows
            // every other child and hides the button. The web scroll bars are skipped above.
            const int32_t shown = (id == kRestoreButton) == (hide == 1) ? 1 : 0;
            ShowEnabled(child, shown);
        }
    // The flag is written only after all children have been switched.
    m_state.interfaceHidden = hide;
    // The refresh runs only on showing with refresh nonzero; ResetGameUI then sees the flag
    // already 0 and does not toggle again.
    if (hide || !refresh) return;
    ResetGameUI();
    CallPort(m_world, &CMVL_UIWorldHost::RefreshActionBar);
    CallPort(m_world, &CMVL_UIWorldHost::RefreshEffectIcons);
    CallPort(m_world, &CMVL_UIWorldHost::UpdateHUDGauges, 0);
    CallPort(m_world, &CMVL_UIWorldHost::RefreshTellTargetLabel, 0);
    CallPort(m_world, &CMVL_UIWorldHost::RefreshTargetWindow, 0);
}
