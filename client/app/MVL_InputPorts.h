#pragma once
#include <cstdint>

// What the input handlers ask of the UI controller and of the GUI runtime under it: the screen the player
// is on, the windows the keys open and close, and the GUI's first look at every key, character and button.
class CMVL_InputUIPort {
public:
    // The windows the keys show and hide. kContainer is either container window.
    enum Window : int32_t {
        kStubSaved, kHotbar, kPingIndicator, kMiniMap, kMessageWindow, kChatWindow, kLargeMap, kPopupMenu,
        kQuantityDialog, kAmountDialog, kTipWindow, kInformationWindow, kBrotherWindow, kFriendWindow, kClanWindow,
        kGuildList, kGuildMember, kClanInfo, kGuildInfo, kWhoWindow, kIgnoreWindow, kClanBanWindow, kChainPower,
        kMerchant, kShop, kClanUpgrade, kAuction, kSidePocket, kOptions, kBugReport, kPartyWindow, kFilterWindow,
        kContainer
    };
    // The screens the bindings toggle: open with their request, or back to the world view.
    enum Screen : int32_t {
        kCharacterScreen, kInventoryScreen, kSkillScreen, kStanceScreen, kPowerScreen, kQuestScreen, kOptionsScreen
    };

    virtual ~CMVL_InputUIPort() = default;

    virtual uint32_t GetUIState() const = 0;
    virtual bool IsInterfaceHidden() const = 0;
    // The GUI's focus object is an active text entry box.
    virtual int32_t IsTextEntryFocused() = 0;
    virtual int32_t IsWindowOpen(Window window) = 0;
    // Shown or hidden with the save flag the controller's own calls use; the hotbar shows its current page.
    virtual void ShowWindow(Window window, int32_t show) = 0;
    virtual void ShowHotbarPage(int32_t page) = 0;
    // The inventory opens on its current item group.
    virtual void ToggleScreen(Screen screen) = 0;
    // screen 1: the party screen; 0: the small party window.
    virtual void TogglePartyScreen(int32_t screen) = 0;
    virtual void CloseScreen() = 0;
    virtual void HighlightObject(uint32_t id, int32_t on, uint32_t milliseconds, uint32_t colour) = 0;
    // clear: the box is emptied first (a line started afresh).
    virtual void TypeCharacter(uint32_t id, char16_t character, int32_t clear) = 0;
    virtual void SetFocus(uint32_t id) = 0;
    // The scrolling text box under the pointer that the wheel scrolls instead of the camera; false for none.
    virtual bool GetWheelTarget(uint32_t& box) = 0;
    virtual void ScrollTextBox(uint32_t id, int32_t lines) = 0;
    virtual void SetCursorIcon(int32_t icon) = 0;

    // The GUI runtime's handlers: non-zero when the GUI took the input.
    virtual int32_t OnControlKey(uint32_t key, int32_t asIs) = 0;
    virtual int32_t OnCharacter(uint32_t character, int32_t asIs) = 0;
    virtual void OnPointerMove(int32_t x, int32_t y) = 0;
    virtual int32_t OnLeftDown(int32_t x, int32_t y) = 0;
    virtual int32_t OnLeftUp(int32_t x, int32_t y) = 0;
    virtual int32_t OnRightDown(int32_t x, int32_t y) = 0;
    virtual int32_t OnRightUp(int32_t x, int32_t y) = 0;
    // The input-method composition dropped.
    virtual void CancelComposition() = 0;
};
