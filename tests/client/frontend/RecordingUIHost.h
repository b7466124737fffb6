/*
 * Stands in for the game side of the UI controller in front-end tests: one object implements all
 * three host interfaces, and AttachTo hands it to the controller. Queries answer from public
 * fields the test sets. Request methods written with a game check forward to game when it is set
 * and otherwise become recorded lines. Most other actions append one line to calls through Record.
 * Record and Take both pull pending console output into calls first, so the trace and the calls
 * interleave in the order they happened; message-log and chat-log lines go to their own vectors
 * instead.
 */
#pragma once
#include "tests/client/CallLine.h"
#include "client/app/MVL_Game.h"
#include "client/frontend/UIEvent.h"
#include "client/frontend/UIHost.h"
#include "Engine/core/Console.h"

#include <string>
#include <string_view>
#include <vector>

// The game around the UI controller as a test sets it: a screen, margins and pointer from plain fields, and
// every call into the in-world side recorded in order as one line ("Name" or "Name a,b"). Requests go to the
// game's own senders when a game is given, else they are recorded like calls. With a console attached, the
// requests the game traced there since the last call are recorded first, each as its line, so requests and
// calls keep their order.
class RecordingUIHost : public CMVL_UIHost, public CMVL_UIWorldHost, public CMVL_UIFrontEndHost {
public:
    // The controller's game, in-world side and front end.
    void AttachTo(CMVL_UIEvent& ui) {
        // All three setters take this same object, so screen queries, in-world calls and front-end
        // calls all land in one calls vector, in one order.
        ui.SetHost(this);
        ui.SetWorldHost(this);
        ui.SetFrontEndHost(this);
    }
    // The three getters copy fields that the test can change between calls, so a new screen size
    // or pointer position takes effect on the controller's next query; nothing is recorded.
    void GetScreenSize(int32_t& width, int32_t& height) const override {
        width = screenWidth;
        height = screenHeight;
    }
    void GetWindowMargins(int32_t& x, int32_t& y) const override {
        x = marginX;
        y = marginY;
    }
    void GetLastMousePos(int32_t& x, int32_t& y) const override {
        x = mouseX;
        y = mouseY;
    }
    // With game set, the request reaches the game's own sender and its result comes back; without
    // it, the call is recorded and 0 is returned, because Record always returns 0. The other
    // methods written with this same check on game work the same way.
    int32_t RequestCharAttributes() override { return game ? game->RequestCharAttributes() : Record("RequestCharAttributes"); }
    int32_t SendInventoryOpen(uint8_t flag, int32_t group, uint8_t getAll) override {
        return game ? game->SendInventoryOpen(flag, group, getAll) : Record("SendInventoryOpen", flag, group, getAll);
    }
    int32_t RequestSkillList(uint16_t index) override { return game ? game->RequestSkillList(index) : Record("RequestSkillList", index); }
    int32_t RequestStanceList(uint16_t index) override {
        return game ? game->RequestStanceList(index) : Record("RequestStanceList", index);
    }
    int32_t RequestPowerList(uint16_t index) override { return game ? game->RequestPowerList(index) : Record("RequestPowerList", index); }
    int32_t RequestPartyList() override { return game ? game->RequestPartyList() : Record("RequestPartyList"); }
    int32_t RequestStoryQuest(int32_t index) override {
        return game ? game->RequestStoryQuest(index) : Record("RequestStoryQuest", index);
    }
    int32_t RequestQuestJournal() override { return game ? game->RequestQuestJournal() : Record("RequestQuestJournal"); }
    int32_t RequestWarDiary() override { return game ? game->RequestWarDiary() : Record("RequestWarDiary"); }
    int32_t RequestSidePockets() override { return game ? game->RequestSidePockets() : Record("RequestSidePockets"); }
    int32_t RequestChatFilters(uint32_t tab) override { return game ? game->RequestChatFilters(tab) : Record("RequestChatFilters", tab); }
    // From here, the in-world notifications only record a line with their arguments in parameter
    // order, so OnWorldMapPointer(1, 5, 6) becomes "OnWorldMapPointer 1,5,6".
    void OnWorldMapPointer(int32_t event, int32_t x, int32_t y) override { Record("OnWorldMapPointer", event, x, y); }
    void ClearDialogReplyPending() override { Record("ClearDialogReplyPending"); }
    void RefreshJournalWindow() override { Record("RefreshJournalWindow"); }
    void CloseMerchant() override { Record("CloseMerchant"); }
    void RefreshCharacterWindow() override { Record("RefreshCharacterWindow"); }
    void RefreshInventoryWindow() override { Record("RefreshInventoryWindow"); }
    void SetListPage(ListPage list, int32_t page) override { Record("SetListPage", list, page); }
    void RefreshSkillList() override { Record("RefreshSkillList"); }
    void RefreshStanceList() override { Record("RefreshStanceList"); }
    void RefreshPowerList() override { Record("RefreshPowerList"); }
    void RefreshPartyWindow() override { Record("RefreshPartyWindow"); }
    void RefreshSidePockets() override { Record("RefreshSidePockets"); }
    void ShowGraphicsOptions() override { Record("ShowGraphicsOptions"); }
    void ShowSoundOptions() override { Record("ShowSoundOptions"); }
    void ShowInterfaceOptions() override { Record("ShowInterfaceOptions"); }
    void ShowEffectOptions() override { Record("ShowEffectOptions"); }
    void ClearNpcMessageFlag() override { Record("ClearNpcMessageFlag"); }
    void UpdatePingIndicator() override { Record("UpdatePingIndicator"); }
    void RefreshActionBar() override { Record("RefreshActionBar"); }
    void RefreshEffectIcons() override { Record("RefreshEffectIcons"); }
    void UpdateHUDGauges(int32_t flag) override { Record("UpdateHUDGauges", flag); }
    void RefreshTellTargetLabel(int32_t flag) override { Record("RefreshTellTargetLabel", flag); }
    void RefreshTargetWindow(int32_t flag) override { Record("RefreshTargetWindow", flag); }
    // Message-log text is kept apart from calls, so a test can check what reached the log
    // regardless of call order; each unit is narrowed to one char.
    void WriteMessageLogLine(const char16_t* text, int32_t length) override { messageLog.push_back(Narrow(text, length)); }
    void PlaceMenuCamera(int32_t toggle, int32_t nearView) override { Record("PlaceMenuCamera", toggle, nearView); }
    // Returns the field as the test set it, and records nothing, so a held button leaves no line
    // in calls.
    int32_t IsLeftButtonHeld() const override { return leftButtonHeld; }
    // The argument is dropped: only the name is recorded, and 0 comes back.
    int32_t BlockWorldClick(int32_t) override { return Record("BlockWorldClick"); }
    void PostQuit() override { Record("PostQuit"); }
    // Accepts the pair unless either string holds a space, double quote, percent sign or
    // apostrophe; "ann" with "pa%s" gives false, while an empty string holds none of these and
    // passes.
    bool IsValidName(const char* userName, const char* password) override {
        const auto valid = [](std::string_view s) { return s.find_first_of(" \"%'") == std::string_view::npos; };
        return valid(userName) && valid(password);
    }
    // Builds its line by hand as "Login name,password" instead of through Record, and returns
    // loginResult, so the test picks the result the controller sees.
    int32_t Login(const char* userName, const char* password) override {
        calls.push_back(std::string("Login ") + userName + "," + password);
        return loginResult;
    }
    int32_t Logout(int32_t restart) override { return Record("Logout", restart); }
    void AbortConnect() override { Record("AbortConnect"); }
    void SelectWorldRow(int32_t row) override { Record("SelectWorldRow", row); }
    void ScrollWorldRows(int32_t up) override { Record("ScrollWorldRows", up); }
    // Records like Record but returns requestResult, which RequestCharacterCreation and
    // RequestZoneInfo also return, so one field sets what all three requests give back.
    int32_t SelectWorld() override {
        Record("SelectWorld");
        return requestResult;
    }
    // Answered from newCharacterRow and not recorded.
    bool IsNewCharacterRowSelected() const override { return newCharacterRow; }
    int32_t RequestCharacterCreation() override {
        Record("RequestCharacterCreation");
        return requestResult;
    }
    int32_t RequestZoneInfo() override {
        Record("RequestZoneInfo");
        return requestResult;
    }
    int32_t PrepareCharacterDelete() override { return Record("PrepareCharacterDelete"); }
    void ClickCreationEntry(int32_t row) override { Record("ClickCreationEntry", row); }
    void ShowEntryHelp(int32_t row) override { Record("ShowEntryHelp", row); }
    void ScrollCreationList(int32_t up) override { Record("ScrollCreationList", up); }
    void CreationNext(int32_t next) override { Record("CreationNext", next); }
    void ChangeAttribute(int32_t attribute, int32_t up) override { Record("ChangeAttribute", attribute, up); }
    void ShowAttributeHelp(int32_t attribute) override { Record("ShowAttributeHelp", attribute); }
    void ResetCreationValues(int32_t looks) override { Record("ResetCreationValues", looks); }
    void SetCreationPage(int32_t page) override { Record("SetCreationPage", page); }
    // The creation and line-up actions only record their name and arguments; no line-up or
    // creation state changes in this host.
    void TakeLineUpFigure() override { Record("TakeLineUpFigure"); }
    void RotateLineUp(int32_t direction) override { Record("RotateLineUp", direction); }
    void PickLineUpFigure(int32_t x, int32_t y) override { Record("PickLineUpFigure", x, y); }
    void CycleHairColour(int32_t next) override { Record("CycleHairColour", next); }
    void CycleFace(int32_t next) override { Record("CycleFace", next); }
    void CycleBodySkin(int32_t next) override { Record("CycleBodySkin", next); }
    void CycleHair(int32_t next) override { Record("CycleHair", next); }
    void BuildLineUp() override { Record("BuildLineUp"); }
    void AcceptDialog() override { Record("AcceptDialog"); }
    void DeclineDialog() override { Record("DeclineDialog"); }
    void ShowDialogItemInfo() override { Record("ShowDialogItemInfo"); }
    // Records the type and flag and returns 1, unlike the 0 from Record.
    int32_t BuildContextMenu(int32_t type, int32_t flag) override {
        Record("BuildContextMenu", type, flag);
        return 1;
    }
    void PrepareAmountReplies() override { Record("PrepareAmountReplies"); }
    void SendFirstAmountReply() override { Record("SendFirstAmountReply"); }
    void SendSecondAmountReply() override { Record("SendSecondAmountReply"); }
    void SendThirdAmountReply() override { Record("SendThirdAmountReply"); }
    void SendSelectedAmountReply() override { Record("SendSelectedAmountReply"); }
    void CloseDialogWindow() override { Record("CloseDialogWindow"); }
    void OnAuctionPriceEntered() override { Record("OnAuctionPriceEntered"); }
    void SubmitGuildCreation() override { Record("SubmitGuildCreation"); }
    // Records the step and returns 1 whatever the step is.
    int32_t RunBugReport(int32_t step) override {
        Record("RunBugReport", step);
        return 1;
    }
    void AnswerRespawnPrompt(int32_t yes) override { Record("AnswerRespawnPrompt", yes); }
    void ScrollChainPowerBar(int32_t next) override { Record("ScrollChainPowerBar", next); }
    void OnChainPowerSlot(int32_t slot, int32_t leftButton, int32_t flag) override {
        Record("OnChainPowerSlot", slot, leftButton, flag);
    }
    void OnChainPowerGridClick(int32_t row, int32_t column, int32_t leftButton) override {
        Record("OnChainPowerGridClick", row, column, leftButton);
    }
    void CloseTipWindow() override { Record("CloseTipWindow"); }
    void ShowNextTip() override { Record("ShowNextTip"); }
    void AnswerTutorialPrompt(int32_t yes) override { Record("AnswerTutorialPrompt", yes); }
    void OnItemSlotClick(int32_t slot, int32_t leftButton, int32_t x, int32_t y, int32_t modifiers) override {
        Record("OnItemSlotClick", slot, leftButton, x, y, modifiers);
    }
    void OnContainerSlotClick(int32_t slot, int32_t leftButton, int32_t x, int32_t y, int32_t shift) override {
        Record("OnContainerSlotClick", slot, leftButton, x, y, shift);
    }
    // These int32_t actions pass on the 0 from Record, so the controller always sees 0 from them
    // here.
    int32_t RequestRaiseAttribute(int32_t attribute) override { return Record("RequestRaiseAttribute", attribute); }
    void ShowGoldInfo() override { Record("ShowGoldInfo"); }
    void SelectInventoryGroup(int32_t group) override { Record("SelectInventoryGroup", group); }
    void CloseLootWindow() override { Record("CloseLootWindow"); }
    void OpenGoldEntryForTarget() override { Record("OpenGoldEntryForTarget"); }
    void TakeAllFromContainer() override { Record("TakeAllFromContainer"); }
    void SelectStashGroup(int32_t group) override { Record("SelectStashGroup", group); }
    int32_t SendEndTrade() override { return Record("SendEndTrade"); }
    void OpenGoldEntryForMerchant() override { Record("OpenGoldEntryForMerchant"); }
    int32_t SendTradeAgree(uint8_t agreed) override { return Record("SendTradeAgree", agreed); }
    void SelectMerchantRow(int32_t row, int32_t flags) override { Record("SelectMerchantRow", row, flags); }
    int32_t BuySelected() override { return Record("BuySelected"); }
    int32_t SendSell() override { return Record("SendSell"); }
    int32_t SendIdentify() override { return Record("SendIdentify"); }
    int32_t SendAppraise() override { return Record("SendAppraise"); }
    void ScrollMerchantList(int32_t up, int32_t rows) override { Record("ScrollMerchantList", up, rows); }
    void SelectClanUpgradeRow(int32_t row, int32_t flags) override { Record("SelectClanUpgradeRow", row, flags); }
    int32_t BuyClanUpgrade() override { return Record("BuyClanUpgrade"); }
    void ScrollClanUpgradeList(int32_t up, int32_t rows) override { Record("ScrollClanUpgradeList", up, rows); }
    void OnSkillListClick(int32_t row, int32_t leftButton, int32_t flag) override {
        Record("OnSkillListClick", row, leftButton, flag);
    }
    void OnPowerListClick(int32_t row, int32_t leftButton, int32_t flag) override {
        Record("OnPowerListClick", row, leftButton, flag);
    }
    void RaiseSkill(int32_t row) override { Record("RaiseSkill", row); }
    void RaiseStance(int32_t row) override { Record("RaiseStance", row); }
    void RaisePower(int32_t row) override { Record("RaisePower", row); }
    void PageSkillList(int32_t up, int32_t step) override { Record("PageSkillList", up, step); }
    void PageStanceList(int32_t up, int32_t step) override { Record("PageStanceList", up, step); }
    void PagePowerList(int32_t up, int32_t step) override { Record("PagePowerList", up, step); }
    void TargetPartyMember(int32_t row, int32_t flag) override { Record("TargetPartyMember", row, flag); }
    int32_t RequestLeaveParty() override { return Record("RequestLeaveParty"); }
    void PagePartyMembers(int32_t previous) override { Record("PagePartyMembers", previous); }
    void TogglePartyDisplay() override { Record("TogglePartyDisplay"); }
    void StoreQuestPage(int32_t page) override { Record("StoreQuestPage", page); }
    int32_t RequestStoryQuestInfo(uint16_t tag) override { return Record("RequestStoryQuestInfo", tag); }
    void ShowQuestStepDetails(int32_t tag) override { Record("ShowQuestStepDetails", tag); }
    int32_t RequestQuitTask() override { return Record("RequestQuitTask"); }
    void PageStoryQuests(int32_t next) override { Record("PageStoryQuests", next); }
    void SetDefaultGraphics() override { Record("SetDefaultGraphics"); }
    void SetDefaultSoundOptions() override { Record("SetDefaultSoundOptions"); }
    void SetDefaultInterfaceOptions() override { Record("SetDefaultInterfaceOptions"); }
    void SetDefaultEffectOptions() override { Record("SetDefaultEffectOptions"); }
    // Each option setter records the value the controller passes, so a test reads the value it
    // chose from the line.
    void SetGamma(int32_t value) override { Record("SetGamma", value); }
    void SetCharacterDetail(int32_t value) override { Record("SetCharacterDetail", value); }
    void SetShadowDetail(int32_t value) override { Record("SetShadowDetail", value); }
    void SetEnvironmentDetail(int32_t value) override { Record("SetEnvironmentDetail", value); }
    void SetViewRange(int32_t value) override { Record("SetViewRange", value); }
    void SetGraphicsPreset(int32_t value) override { Record("SetGraphicsPreset", value); }
    void SetMusicVolume(int32_t value) override { Record("SetMusicVolume", value); }
    void SetSoundVolume(int32_t value) override { Record("SetSoundVolume", value); }
    void SetRepeatMusic(int32_t value) override { Record("SetRepeatMusic", value); }
    void SetFeedbackMode(int32_t value) override { Record("SetFeedbackMode", value); }
    void SetToolTipsEnabled(int32_t value) override { Record("SetToolTipsEnabled", value); }
    void SetMouseSpeed(int32_t value) override { Record("SetMouseSpeed", value); }
    void SetToolTipSpeed(int32_t value) override { Record("SetToolTipSpeed", value); }
    void SetCameraTurnSpeed(int32_t value) override { Record("SetCameraTurnSpeed", value); }
    void SetShowVFX(int32_t value) override { Record("SetShowVFX", value); }
    void SetMessageFilterBit8(int32_t value) override { Record("SetMessageFilterBit8", value); }
    void SetMessageFilterBit4(int32_t value) override { Record("SetMessageFilterBit4", value); }
    void SetMessageFilterBit2(int32_t value) override { Record("SetMessageFilterBit2", value); }
    void SetShowMotionBlur(int32_t value) override { Record("SetShowMotionBlur", value); }
    void OnSocialListEntryClicked(int32_t tag) override { Record("OnSocialListEntryClicked", tag); }
    void OpenSocialListMenu() override { Record("OpenSocialListMenu"); }
    void PageFriendList(int32_t previous) override { Record("PageFriendList", previous); }
    void PageClanLists(int32_t previous) override { Record("PageClanLists", previous); }
    void PageBrotherList(int32_t previous) override { Record("PageBrotherList", previous); }
    void PageWhoLists(int32_t previous) override { Record("PageWhoLists", previous); }
    void PageIgnoreList(int32_t previous) override { Record("PageIgnoreList", previous); }
    void PageClanBanList(int32_t previous) override { Record("PageClanBanList", previous); }
    void ScrollLargeSocialList(int32_t previous) override { Record("ScrollLargeSocialList", previous); }
    void ScrollSmallSocialList(int32_t previous) override { Record("ScrollSmallSocialList", previous); }
    void PageGuildLists(int32_t previous) override { Record("PageGuildLists", previous); }
    void FaceTarget() override { Record("FaceTarget"); }
    void OpenTargetContextMenu() override { Record("OpenTargetContextMenu"); }
    void ClearTellTarget() override { Record("ClearTellTarget"); }
    void TargetTellName() override { Record("TargetTellName"); }
    // Forwards like the other checked requests: the game's answer when game is set, otherwise a
    // recorded line and 0.
    int32_t RequestCancelGuard() override { return game ? game->RequestCancelGuard() : Record("RequestCancelGuard"); }
    // Returns tracking without recording anything, so the test decides the answer.
    bool TargetTrackedEntity() override { return tracking; }
    void OnAuctionSelect(int32_t row) override { Record("OnAuctionSelect", row); }
    void OnAuctionBid() override { Record("OnAuctionBid"); }
    void OnAuctionSell() override { Record("OnAuctionSell"); }
    void OnAuctionCollect() override { Record("OnAuctionCollect"); }
    void OnAuctionPage(int32_t previous, int32_t rows) override { Record("OnAuctionPage", previous, rows); }
    void ToggleFilterOption(int32_t row) override { Record("ToggleFilterOption", row); }
    void PageFilterOptions(int32_t previous) override { Record("PageFilterOptions", previous); }
    void CancelFilterSettings() override { Record("CancelFilterSettings"); }
    void ApplyFilterSettings() override { Record("ApplyFilterSettings"); }
    void OnMinimapPointer(int32_t event, int32_t x, int32_t y) override { Record("OnMinimapPointer", event, x, y); }
    void ZoomMap(int32_t in) override { Record("ZoomMap", in); }
    void ExecuteMenuAction(int32_t entry) override { Record("ExecuteMenuAction", entry); }
    void ToggleHelpWindow(int32_t open) override { Record("ToggleHelpWindow", open); }
    void CycleChatLayout(int32_t step) override { Record("CycleChatLayout", step); }
    void ShowChatTab(int32_t channel) override { Record("ShowChatTab", channel); }
    void OpenChatTabSettings(int32_t channel) override { Record("OpenChatTabSettings", channel); }
    void ActivateChatInput(int32_t on) override { Record("ActivateChatInput", on); }
    void TypeEntityNameIntoChat(int32_t a, int32_t b, int32_t blank) override {
        Record("TypeEntityNameIntoChat", a, b, blank);
    }
    int32_t BlockGameKeys() override { return Record("BlockGameKeys"); }
    // Pushes its line with the narrowed text directly instead of using Record, and returns 1 for
    // every line.
    int32_t PreprocessChatLine(const char16_t* text, int32_t length) override {
        calls.push_back("PreprocessChatLine " + Narrow(text, length));
        return 1;
    }
    // With a game, the chat goes to the game's sender with 0 for its last two arguments; without
    // one, the line is the narrowed text and the type joined by a comma, and 0 is returned.
    int32_t SendChat(const char16_t* text, int32_t length, uint32_t type) override {
        if (game) return game->SendChat(text, length, type, 0, 0);
        calls.push_back("SendChat " + Narrow(text, length) + "," + std::to_string(type));
        return 0;
    }
    int32_t SendDialogResponse(uint32_t response) override {
        return game ? game->SendDialogResponse(response) : Record("SendDialogResponse", response);
    }
    // Chat-log lines are kept apart from calls, like message-log lines.
    void WriteChatLogLine(const char16_t* text, int32_t length) override { chatLog.push_back(Narrow(text, length)); }

    // The calls (and traced requests) since the last take.
    std::vector<std::string> Take() {
        // Draining first brings in console lines traced since the last Record, even if no recorded
        // call came after them.
        DrainConsole();
        std::vector<std::string> out;
        // The swap hands over the lines and leaves calls empty, so each Take returns only what
        // came after the previous one.
        out.swap(calls);
        return out;
    }

    // By default the screen is 1024 by 768 with no margins and the pointer at 0,0; the getters
    // return whatever the test sets here.
    int32_t screenWidth = 1024, screenHeight = 768, marginX = 0, marginY = 0, mouseX = 0, mouseY = 0;
    int32_t leftButtonHeld = 0;
    int32_t loginResult = 0;     // what Login gives back
    int32_t requestResult = 0;   // what the world, creation and zone requests give back
    bool newCharacterRow = false;
    bool tracking = false;       // what TargetTrackedEntity gives back
    std::vector<std::string> calls;
    std::vector<std::string> messageLog;
    std::vector<std::string> chatLog;
    // While this is null, no console output is drained and only the calls themselves appear.
    CZPH_Console* console = nullptr;
    // While this is null, the checked requests record a line instead of reaching a game.
    CMVL_Game* game = nullptr;

private:
    // Casts each UTF-16 unit to one char and reads exactly length units, so the text needs no
    // terminator; ASCII text comes out as written.
    static std::string Narrow(const char16_t* text, int32_t length) {
        std::string line;
        for (int32_t i = 0; i < length; ++i) line.push_back(static_cast<char>(text[i]));
        return line;
    }
    template <class... Args>
    int32_t Record(const char* name, Args... args) {
        DrainConsole();
        calls.push_back(CallLine(name, args...));
        return 0;
    }
    // The console shows line feeds as blanks; they are trimmed.
    void DrainConsole() {
        // Without a console there is nothing to drain.
        if (!console) return;
        for (size_t i = 0; i < console->OutputCount(); ++i) {
            std::string line = console->OutputLine(i);
            while (!line.empty() && line.back() == ' ') line.pop_back();
            calls.push_back(line);
        }
        // Clearing after the copy keeps the next Record or Take from taking the same console lines
        // again.
        console->Clear();
    }
};
