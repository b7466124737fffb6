#pragma once
#include <cstdint>

// What the UI controller asks of the game around it: the screen, how far a window may be pushed past its
// edges, the pointer and the left button as the game's mouse handlers last saw them, the world-click and key
// blocks, the requests its toggles and windows send, the login flow, the dialog and amount replies, the shop,
// trade and auction actions, the option setters and the message and chat log files. The application object
// implements it.
class CMVL_UIHost {
public:
    virtual ~CMVL_UIHost() = default;

    virtual void GetScreenSize(int32_t& width, int32_t& height) const = 0;
    virtual void GetWindowMargins(int32_t& x, int32_t& y) const = 0;
    virtual void GetLastMousePos(int32_t& x, int32_t& y) const = 0;
    // The game's left-button-held flag, which drives window dragging.
    virtual int32_t IsLeftButtonHeld() const = 0;
    // Keeps the world click handler from acting on the current mouse release (the argument is not used); the
    // result of posting the block.
    virtual int32_t BlockWorldClick(int32_t ignored) = 0;
    // Keeps the key handlers from acting on the current key; the result of posting the block.
    virtual int32_t BlockGameKeys() = 0;
    virtual void PostQuit() = 0;
    // Clears the pending bit (0x80) of the prepared dialog replies: the question they answer is gone.
    virtual void ClearDialogReplyPending() = 0;
    // The quest page kept in the client data.
    virtual void StoreQuestPage(int32_t page) = 0;
    // A line of the system message window or of the chat box, for its log file (written only while open).
    virtual void WriteMessageLogLine(const char16_t* text, int32_t length) = 0;
    virtual void WriteChatLogLine(const char16_t* text, int32_t length) = 0;

    // ---- requests, as the game's request senders take them (0, or -1 when the message could not be sent) ----
    virtual int32_t RequestCharAttributes() = 0;
    virtual int32_t SendInventoryOpen(uint8_t flag, int32_t group, uint8_t getAll) = 0;
    virtual int32_t RequestSkillList(uint16_t index) = 0;
    virtual int32_t RequestStanceList(uint16_t index) = 0;
    virtual int32_t RequestPowerList(uint16_t index) = 0;
    virtual int32_t RequestPartyList() = 0;
    // A negative index asks for the last story quest the player looked at.
    virtual int32_t RequestStoryQuest(int32_t index) = 0;
    virtual int32_t RequestQuestJournal() = 0;
    virtual int32_t RequestWarDiary() = 0;
    virtual int32_t RequestSidePockets() = 0;
    virtual int32_t RequestChatFilters(uint32_t tab) = 0;
    virtual int32_t RequestRaiseAttribute(int32_t attribute) = 0;
    virtual int32_t RequestLeaveParty() = 0;
    virtual int32_t RequestStoryQuestInfo(uint16_t id) = 0;
    virtual int32_t RequestQuitTask() = 0;
    virtual int32_t RequestCancelGuard() = 0;
    virtual int32_t SendChat(const char16_t* text, int32_t length, uint32_t type) = 0;
    virtual int32_t SendDialogResponse(uint32_t response) = 0;

    // ---- the login flow ------------------------------------------------------------------------------------
    // False when either text holds a character a name may not hold.
    virtual bool IsValidName(const char* userName, const char* password) = 0;
    // The first try of the login exchange; negative when it cannot start.
    virtual int32_t Login(const char* userName, const char* password) = 0;
    virtual int32_t Logout(int32_t restart) = 0;
    // Negative when the connection to the chosen world cannot start.
    virtual int32_t SelectWorld() = 0;
    // The new-character row is selected (its index equals the character count).
    virtual bool IsNewCharacterRowSelected() const = 0;
    virtual int32_t RequestCharacterCreation() = 0;
    // Negative when the zone request cannot start.
    virtual int32_t RequestZoneInfo() = 0;
    virtual int32_t PrepareCharacterDelete() = 0;

    // ---- the question box's stored answer and the amount dialog's reply slots 1, 2, 3 and the chosen one ----
    virtual void AcceptDialog() = 0;
    virtual void DeclineDialog() = 0;
    virtual void SendFirstAmountReply() = 0;
    virtual void SendSecondAmountReply() = 0;
    virtual void SendThirdAmountReply() = 0;
    virtual void SendSelectedAmountReply() = 0;
    virtual void CloseDialogWindow() = 0;
    virtual void OnAuctionPriceEntered() = 0;

    // ---- merchant, clan upgrade, trade and auction actions -------------------------------------------------
    virtual int32_t SendEndTrade() = 0;
    virtual int32_t SendTradeAgree(uint8_t agreed) = 0;
    // flags 2: buy at once.
    virtual void SelectMerchantRow(int32_t row, int32_t flags) = 0;
    virtual int32_t BuySelected() = 0;
    virtual int32_t SendSell() = 0;
    virtual int32_t SendIdentify() = 0;
    virtual int32_t SendAppraise() = 0;
    virtual void ScrollMerchantList(int32_t up, int32_t rows) = 0;
    virtual void SelectClanUpgradeRow(int32_t row, int32_t flags) = 0;
    virtual int32_t BuyClanUpgrade() = 0;
    virtual void ScrollClanUpgradeList(int32_t up, int32_t rows) = 0;
    virtual void OnAuctionSelect(int32_t row) = 0;
    virtual void OnAuctionBid() = 0;
    virtual void OnAuctionSell() = 0;
    virtual void OnAuctionCollect() = 0;
    virtual void OnAuctionPage(int32_t previous, int32_t rows) = 0;

    // ---- what the options pages set (sliders pass their position cut as each setter takes it) ---------------
    virtual void SetDefaultGraphics() = 0;
    virtual void SetDefaultSoundOptions() = 0;
    virtual void SetDefaultInterfaceOptions() = 0;
    virtual void SetDefaultEffectOptions() = 0;
    virtual void SetGamma(int32_t value) = 0;
    virtual void SetCharacterDetail(int32_t value) = 0;
    virtual void SetShadowDetail(int32_t value) = 0;
    virtual void SetEnvironmentDetail(int32_t value) = 0;
    virtual void SetViewRange(int32_t value) = 0;
    virtual void SetGraphicsPreset(int32_t value) = 0;
    virtual void SetMusicVolume(int32_t value) = 0;
    virtual void SetSoundVolume(int32_t value) = 0;
    virtual void SetRepeatMusic(int32_t value) = 0;
    virtual void SetFeedbackMode(int32_t value) = 0;
    virtual void SetToolTipsEnabled(int32_t value) = 0;
    virtual void SetMouseSpeed(int32_t value) = 0;
    virtual void SetToolTipSpeed(int32_t value) = 0;
    virtual void SetCameraTurnSpeed(int32_t value) = 0;
    virtual void SetShowVFX(int32_t value) = 0;
    virtual void SetMessageFilterBit8(int32_t value) = 0;
    virtual void SetMessageFilterBit4(int32_t value) = 0;
    virtual void SetMessageFilterBit2(int32_t value) = 0;
    virtual void SetShowMotionBlur(int32_t value) = 0;
};

// What the UI controller asks of the in-world side: the pages and windows it fills when the controller opens
// them, what the item, list, party, quest, social, target, filter, map, chain-power, tip and tutorial windows
// start, the popup and context menus and the chat input.
class CMVL_UIWorldHost {
public:
    virtual ~CMVL_UIWorldHost() = default;

    virtual void OnWorldMapPointer(int32_t event, int32_t x, int32_t y) = 0;
    // The quest screen opened: its journal page filled for the stored quest page.
    virtual void RefreshJournalWindow() = 0;
    virtual void CloseMerchant() = 0;
    virtual void RefreshCharacterWindow() = 0;
    virtual void RefreshInventoryWindow() = 0;
    // The skill, stance and power lists start again from their first page.
    enum ListPage : int32_t { kSkillListPage, kStanceListPage, kPowerListPage };
    virtual void SetListPage(ListPage list, int32_t page) = 0;
    virtual void RefreshSkillList() = 0;
    virtual void RefreshStanceList() = 0;
    virtual void RefreshPowerList() = 0;
    virtual void RefreshPartyWindow() = 0;
    virtual void RefreshSidePockets() = 0;
    virtual void ShowGraphicsOptions() = 0;
    virtual void ShowSoundOptions() = 0;
    virtual void ShowInterfaceOptions() = 0;
    virtual void ShowEffectOptions() = 0;
    // The information window closed: the non-player character's message is no longer shown.
    virtual void ClearNpcMessageFlag() = 0;
    virtual void UpdatePingIndicator() = 0;
    // The interface shown again: what its windows show, refreshed.
    virtual void RefreshActionBar() = 0;
    virtual void RefreshEffectIcons() = 0;
    virtual void UpdateHUDGauges(int32_t flag) = 0;
    virtual void RefreshTellTargetLabel(int32_t flag) = 0;
    virtual void RefreshTargetWindow(int32_t flag) = 0;

    // ---- what the HUD, the dialogs and small windows start -------------------------------------------------
    virtual int32_t BuildContextMenu(int32_t type, int32_t flag) = 0;
    virtual void ShowDialogItemInfo() = 0;
    // The amount dialog's replies for its current type.
    virtual void PrepareAmountReplies() = 0;
    virtual void SubmitGuildCreation() = 0;
    // The bug report of the window's texts, sent (step 0); 1 when it went on past the address check.
    virtual int32_t RunBugReport(int32_t step) = 0;
    virtual void AnswerRespawnPrompt(int32_t yes) = 0;
    virtual void ScrollChainPowerBar(int32_t next) = 0;
    virtual void OnChainPowerSlot(int32_t slot, int32_t leftButton, int32_t flag) = 0;
    virtual void OnChainPowerGridClick(int32_t row, int32_t column, int32_t leftButton) = 0;
    virtual void CloseTipWindow() = 0;
    virtual void ShowNextTip() = 0;
    virtual void AnswerTutorialPrompt(int32_t yes) = 0;

    // ---- what the item, trade, merchant, page, party, quest and hotbar windows start ------------------------
    // The item-slot record: slot, left button (0: right click), the slot's place for right clicks, modifiers
    // (bit 0 Shift, bit 1 Alt).
    virtual void OnItemSlotClick(int32_t slot, int32_t leftButton, int32_t x, int32_t y, int32_t modifiers) = 0;
    // Container slots 1-16, mapped to item slots by the in-world side.
    virtual void OnContainerSlotClick(int32_t slot, int32_t leftButton, int32_t x, int32_t y, int32_t shift) = 0;
    virtual void ShowGoldInfo() = 0;
    virtual void SelectInventoryGroup(int32_t group) = 0;
    virtual void CloseLootWindow() = 0;
    virtual void OpenGoldEntryForTarget() = 0;
    virtual void TakeAllFromContainer() = 0;
    virtual void SelectStashGroup(int32_t group) = 0;
    virtual void OpenGoldEntryForMerchant() = 0;
    // Rows 1-7 of the shown list page; flag 2 with Alt held.
    virtual void OnSkillListClick(int32_t row, int32_t leftButton, int32_t flag) = 0;
    virtual void OnPowerListClick(int32_t row, int32_t leftButton, int32_t flag) = 0;
    virtual void RaiseSkill(int32_t row) = 0;
    virtual void RaiseStance(int32_t row) = 0;
    virtual void RaisePower(int32_t row) = 0;
    virtual void PageSkillList(int32_t up, int32_t step) = 0;
    virtual void PageStanceList(int32_t up, int32_t step) = 0;
    virtual void PagePowerList(int32_t up, int32_t step) = 0;
    virtual void TargetPartyMember(int32_t row, int32_t flag) = 0;
    virtual void PagePartyMembers(int32_t previous) = 0;
    virtual void TogglePartyDisplay() = 0;
    virtual void ShowQuestStepDetails(int32_t tag) = 0;
    virtual void PageStoryQuests(int32_t next) = 0;

    // ---- what the social pages start (previous 1: the page before, 0: the next) ----------------------------
    virtual void OnSocialListEntryClicked(int32_t tag) = 0;
    virtual void OpenSocialListMenu() = 0;
    virtual void PageFriendList(int32_t previous) = 0;
    virtual void PageClanLists(int32_t previous) = 0;
    virtual void PageBrotherList(int32_t previous) = 0;
    virtual void PageWhoLists(int32_t previous) = 0;
    virtual void PageIgnoreList(int32_t previous) = 0;
    virtual void PageClanBanList(int32_t previous) = 0;
    virtual void ScrollLargeSocialList(int32_t previous) = 0;
    virtual void ScrollSmallSocialList(int32_t previous) = 0;
    virtual void PageGuildLists(int32_t previous) = 0;

    // ---- what the target, tell, guard range, filter and map windows, the popup menu and the chat start -----
    virtual void FaceTarget() = 0;
    virtual void OpenTargetContextMenu() = 0;
    virtual void ClearTellTarget() = 0;
    virtual void TargetTellName() = 0;
    // The guarded entity made the target; false when there is none.
    virtual bool TargetTrackedEntity() = 0;
    virtual void ToggleFilterOption(int32_t row) = 0;
    virtual void PageFilterOptions(int32_t previous) = 0;
    virtual void CancelFilterSettings() = 0;
    virtual void ApplyFilterSettings() = 0;
    // The mini-map's pointer: 0 moved (x, y), 1 clicked, 2 right-clicked, 3 left the map.
    virtual void OnMinimapPointer(int32_t event, int32_t x, int32_t y) = 0;
    virtual void ZoomMap(int32_t in) = 0;
    // Entry 1-10 of the popup menu chosen.
    virtual void ExecuteMenuAction(int32_t entry) = 0;
    virtual void ToggleHelpWindow(int32_t open) = 0;
    virtual void CycleChatLayout(int32_t step) = 0;
    virtual void ShowChatTab(int32_t channel) = 0;
    virtual void OpenChatTabSettings(int32_t channel) = 0;
    // 1 puts the prompt text into the chat entry box (the prompt flag set); 0 empties it for typing.
    virtual void ActivateChatInput(int32_t on) = 0;
    virtual void TypeEntityNameIntoChat(int32_t a, int32_t b, int32_t blank) = 0;
    // A slash line: macros and slash commands.
    virtual int32_t PreprocessChatLine(const char16_t* text, int32_t length) = 0;
};

// What the UI controller asks of the front end: the menu camera, the world rows, the character creation
// pages, the line-up and the looks, and an abandoned connection.
class CMVL_UIFrontEndHost {
public:
    virtual ~CMVL_UIFrontEndHost() = default;

    virtual void PlaceMenuCamera(int32_t toggle, int32_t nearView) = 0;
    virtual void AbortConnect() = 0;
    virtual void SelectWorldRow(int32_t row) = 0;
    virtual void ScrollWorldRows(int32_t up) = 0;
    virtual void ClickCreationEntry(int32_t row) = 0;
    virtual void ShowEntryHelp(int32_t row) = 0;
    virtual void ScrollCreationList(int32_t up) = 0;
    virtual void CreationNext(int32_t next) = 0;
    virtual void ChangeAttribute(int32_t attribute, int32_t up) = 0;
    virtual void ShowAttributeHelp(int32_t attribute) = 0;
    virtual void ResetCreationValues(int32_t looks) = 0;
    virtual void SetCreationPage(int32_t page) = 0;
    virtual void TakeLineUpFigure() = 0;
    virtual void RotateLineUp(int32_t direction) = 0;
    virtual void PickLineUpFigure(int32_t x, int32_t y) = 0;
    virtual void CycleHairColour(int32_t next) = 0;
    virtual void CycleFace(int32_t next) = 0;
    virtual void CycleBodySkin(int32_t next) = 0;
    virtual void CycleHair(int32_t next) = 0;
    virtual void BuildLineUp() = 0;
};
