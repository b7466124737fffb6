#pragma once
#include <cstdint>

// What the protocol code of CMVL_Game asks of the UI controller: message, chat and information lines and windows, the
// pages of the social window and two open-window tests. The UI controller implements it.
class CMVL_UIPort {
public:
    virtual ~CMVL_UIPort() = default;

    virtual void AddMessageLine(const char16_t* text, int32_t length, uint32_t colour, int32_t newLine) = 0;
    virtual void AddChatLine(const char16_t* text, int32_t length, uint32_t colour, int32_t newLine, int32_t log) = 0;
    virtual void AddInfoLine(const char16_t* text, int32_t length, uint32_t colour, int32_t tag, int32_t clear,
                             int32_t newLine) = 0;
    virtual void ShowMessageWindow(int32_t show, int32_t save, int32_t raise) = 0;
    virtual void ShowInfoWindow(int32_t show, int32_t keepPosition, int32_t raise) = 0;

    // Pages of the social window: show 1 shows, 0 hides.
    virtual void ShowIgnoreWindow(int32_t show, int32_t keepPosition) = 0;
    virtual void ShowFriendWindow(int32_t show, int32_t keepPosition) = 0;
    virtual void ShowBrotherWindow(int32_t show, int32_t keepPosition) = 0;
    virtual void ShowWhoWindow(int32_t show, int32_t keepPosition) = 0;
    virtual void ShowClanWindow(int32_t show, int32_t keepPosition) = 0;
    virtual void ShowClanBanWindow(int32_t show, int32_t keepPosition) = 0;
    virtual void ShowHallListWindow(int32_t show, int32_t keepPosition) = 0;
    virtual void ShowClanInfoWindow(int32_t show, int32_t keepPosition) = 0;
    virtual void ShowClanOfficerWindow(int32_t show, int32_t keepPosition) = 0;
    virtual void ShowGuildInfoWindow(int32_t show, int32_t keepPosition, uint32_t subPage) = 0;

    // Tab 1-4; closing ignores it.
    virtual void ShowClanUpgradeWindow(int32_t show, int32_t tab, int32_t save) = 0;

    // What the slash commands open.
    virtual bool IsMapWindowOpen() const = 0;
    virtual void ShowMapWindow(int32_t show) = 0;
    virtual void ShowAuctionWindow(int32_t show, int32_t save) = 0;
    // The channel tab selected; request 1 also asks for its filters.
    virtual void SelectChatChannel(int32_t channel, int32_t request) = 0;
    virtual void ShowChatWindow(int32_t show, int32_t save, int32_t front) = 0;
    // The chat box of the current layout emptied; the label of the current layout's channel tabs written.
    virtual void ClearChatBox() = 0;
    virtual void SetChatTabLabel(const char16_t* text, int32_t length, uint32_t colour) = 0;
    // The filter option window: shown with its title and kind, or hidden; its rows' labels and boxes.
    virtual void ShowFilterWindow(int32_t show, int32_t save, uint32_t titleTextId, int32_t code, int32_t ignored) = 0;
    virtual void SetFilterRow(int32_t row, const char16_t* text, int32_t length, uint32_t colour, int32_t checked) = 0;

    virtual bool IsWhoWindowOpen() const = 0;
    virtual bool IsAuctionWindowOpen() const = 0;

    // ---- what the account, social, text and party messages ask of the controller -----------------------
    virtual void ShowQuestion(int32_t show, uint32_t textId, uint8_t count, const uint32_t* values) = 0;
    virtual void SetTextBoxPos(uint32_t id, int32_t scrolling, int32_t line) = 0;
    virtual void SetObjectText(uint32_t id, int32_t scrolling, const char16_t* text, int32_t count, uint32_t colour,
                               int32_t clear, int32_t tag, int32_t noLineEnd) = 0;
    // The one page of the social window for a list kind (or the clan and guild information pages).
    virtual void ShowSocialPage(uint32_t listKind) = 0;
    virtual void ShowGuildCreateDialog(int32_t show) = 0;
    virtual void SetFocus(uint32_t id) = 0;
    virtual void ShowAmountDialog(int32_t show) = 0;
    virtual void PlaceBeside(uint32_t windowId, uint32_t anchorId) = 0;
    virtual void FreeLabel(int32_t slot) = 0;
    virtual uint32_t GetUIState() const = 0;
    virtual bool IsInfoWindowOpen() const = 0;
    virtual bool IsSmallPartyWindowOpen() const = 0;
    virtual bool IsTargetWindowOpen() const = 0;
    virtual bool IsGuildNameDialogOpen() const = 0;

    // ---- own character data messages --------------------------------------------------------------------
    virtual void SetGaugeValue(uint32_t id, int32_t vertical, int32_t value) = 0;
    // Icon 0 hides the held icon.
    virtual void SetHeldIcon(int32_t icon) = 0;
    virtual void ShowChainPowerWindow(int32_t show, int32_t save) = 0;
    // ---- what the item, trade, container and world-state messages ask of the controller ----------------
    virtual bool IsSidePocketWindowOpen() const = 0;
    virtual bool IsTradeWindowOpen() const = 0;
    virtual bool IsContainerWindowOpen() const = 0;   // the stash and relic vault window
    virtual int32_t GetInventoryGroup() const = 0;
    // The item group (0-2) the inventory shows, remembered for its next opening.
    virtual void SetInventoryGroup(int32_t group) = 0;
    virtual void OpenInventoryScreen(int32_t group) = 0;
    virtual void ToggleSkillScreen() = 0;
    virtual void TogglePowerScreen() = 0;
    virtual void ToggleStanceScreen() = 0;
    virtual void OpenQuestScreen() = 0;
    virtual void CloseScreen() = 0;
    // The quest screen's tab: 0 story quests, 1 dynamic quests, 2 wars.
    virtual void SetQuestPage(int32_t page) = 0;
    virtual void ShowSidePocketWindow(int32_t show, int32_t save, int32_t title) = 0;
    virtual void ShowTradeWindow(int32_t show, int32_t save, uint32_t titleTextId) = 0;
    virtual void ShowMerchantWindow(int32_t show, int32_t save) = 0;
    virtual void ShowShopWindow(int32_t show, int32_t save) = 0;
    virtual void ShowLootWindow(int32_t show, int32_t save) = 0;
    virtual void ShowStashWindow(int32_t show, int32_t tab, int32_t save) = 0;
    virtual void SetObjectEnabled(uint32_t id, int32_t enabled) = 0;
    virtual void ResetSlot(uint32_t id, int32_t icon) = 0;
    virtual void SetSlotCount(uint32_t id, int32_t count) = 0;
    virtual void SetCheckBox(uint32_t id, int32_t state) = 0;
    virtual void HighlightObject(uint32_t id, int32_t on, uint32_t duration, uint32_t colour) = 0;
    // ---- what the entity presence, combat, stance and stat messages ask of the controller ----------------
    virtual void ShowGuardRangeWindow(int32_t show, int32_t save) = 0;
    virtual void ShowNotice(int32_t show, uint32_t textId, uint32_t value1, uint32_t value2) = 0;
    virtual bool IsNoticeOpen() const = 0;
    virtual void SetObjectShown(uint32_t id, int32_t shown) = 0;
    // Shown and enabled, or hidden and disabled.
    virtual void ShowEnabled(uint32_t id, int32_t shown) = 0;
    // ---- item slots, the cursor and the item windows ------------------------------------------------------
    virtual void SetCursorIcon(int32_t icon) = 0;
    virtual void SetHeldIconCount(int32_t count) = 0;
    virtual void SetSlotTooltip(uint32_t id, const char16_t* text, int32_t length, uint32_t colour) = 0;
    virtual void SetTooltipTextId(uint32_t id, uint32_t textId) = 0;
    virtual void SetObjectTooltip(uint32_t id, const char16_t* text, int32_t length) = 0;
    virtual bool IsLootWindowOpen() const = 0;
    virtual bool IsHotbarShown() const = 0;
    virtual int32_t GetHotbarPage() const = 0;
    virtual void CloseContainerWindows(int32_t save) = 0;
    virtual void ToggleInventoryScreen(int32_t group) = 0;
    // Context menus and menu actions
    // The ten-row menu window with that many rows at (x, y) (both -1: where it is), or hidden.
    virtual void ShowPopupMenu(int32_t show, int32_t entries, int32_t x, int32_t y) = 0;
    // The options window on page 0-3, or hidden.
    virtual void ShowOptionsWindow(int32_t show, int32_t page, int32_t ignored) = 0;
};
