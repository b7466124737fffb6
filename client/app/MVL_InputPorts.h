#pragma once
#include "client/app/MVL_DataTypes.h"
#include "Engine/core/MathLib.h"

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

    virtual uint32_t UIState() const = 0;
    virtual int32_t IsInterfaceHidden() const = 0;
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
    virtual void TypeCharacter(uint32_t id, char16_t character) = 0;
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

// What the input handlers ask of the in-world side: targeting, following and fighting, movement and camera
// routines, the action bar and the chat input.
class CMVL_InputWorldPort {
public:
    virtual ~CMVL_InputWorldPort() = default;

    virtual void ShowSystemString(uint32_t textId, uint32_t colour) = 0;
    // Follows the target (mode 0 follow, 1 to attack, 2 to approach); true when following began.
    virtual bool FollowTarget(int32_t mode) = 0;
    virtual void AttackTarget(int32_t flag) = 0;
    virtual bool IsFollowing() const = 0;
    virtual void StopFollowing(uint32_t textId) = 0;
    virtual void FaceTarget() = 0;
    virtual void SelectTarget(uint32_t id) = 0;
    virtual void ReselectLastTarget() = 0;
    // 1 players, 2 non-players, 3 objects, 4 friendly, 5 hostile.
    virtual void CycleTarget(int32_t kind) = 0;
    // Whether the character or object may be attacked.
    virtual bool CanAttack(const MVL_EntityRecord& entity) const = 0;
    // The power's range; false when the power needs no range check.
    virtual bool GetPowerRange(uint32_t power, float& range) const = 0;
    virtual void OpenContextMenuFor(uint32_t handleKind, uint32_t flags) = 0;
    virtual void ResetCursorMode() = 0;

    virtual bool IsActiveState() const = 0;
    virtual void ToggleRunWalk() = 0;
    virtual void ToggleAutoRun() = 0;
    virtual void StopAutoRun() = 0;
    // Turns the own character about the vertical axis, the camera following it.
    virtual void TurnAvatar(float radians) = 0;
    virtual void FaceAvatarTowards(const Vector3& point, int32_t flag) = 0;
    virtual void TurnCameraBehindAvatar(int32_t flag) = 0;
    virtual void AdjustCameraPitch(float delta) = 0;
    virtual void ToggleCameraMode() = 0;

    virtual void UseActionSlot(int32_t slot) = 0;
    virtual void RefreshActionBar() = 0;
    virtual void ShowChatTab() = 0;
    virtual bool IsChatInputActive() const = 0;
    virtual void ActivateChatInput(int32_t on) = 0;
    // True when it typed the tell line.
    virtual bool StartTellToSelectedName() = 0;
    virtual bool IsBroadcastMode() const = 0;
    virtual bool CanTakeAllFromContainer() const = 0;
    virtual void TakeAllFromContainer() = 0;
    virtual void CloseLootWindow() = 0;
    virtual void CancelFilterSettings() = 0;
};
