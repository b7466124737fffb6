/*
 * Fakes the UI port for dispatcher tests. Most overridden calls append one line, the name and its
 * arguments, to the shared call list through Record, so a test can compare the exact sequence.
 * Questions such as IsTradeWindowOpen or GetUIState answer from public fields that a test sets
 * beforehand. Calls that carry text also keep that text, narrowed to 8 bits, in lists kept per
 * kind. A few calls change the answers they feed: ShowTradeWindow sets the trade window flag and
 * SetInventoryGroup sets the group. Forget clears the recorded lists between dispatches.
 */
#pragma once
#include "tests/client/RecordingWorldPort.h"
#include "client/app/MVL_GamePorts.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// Ports of the UI controller and the in-world side that record every call, in order, as one line each,
// and answer their questions from plain fields a test sets.
class RecordingPorts : public CMVL_UIPort, public RecordingWorldPort {
public:
    // Item slots and item windows
    bool lootWindowOpen = false;
    // Answered by IsHotbarShown, as hotbarPage is by GetHotbarPage; nothing here changes either.
    bool hotbarShown = false;
    int32_t hotbarPage = 0;
    // Each entry is "id:colour:text" with the colour as eight hex digits: id 5 and colour
    // 0xFF00FF00 give "5:FF00FF00:" before the text.
    std::vector<std::string> slotTooltips;   // what SetSlotTooltip wrote: "object:colour:text"
    void SetCursorIcon(int32_t icon) override { Record("SetCursorIcon", icon); }
    void SetHeldIconCount(int32_t count) override { Record("SetHeldIconCount", count); }
    void SetSlotTooltip(uint32_t id, const char16_t* text, int32_t length, uint32_t colour) override {
        char head[32];
        std::snprintf(head, sizeof head, "%u:%08X:", id, colour);
        // A negative length is read as empty text rather than as a backwards range.
        slotTooltips.push_back(head + std::string(text, text + std::max(length, 0)));
        // The call line carries only the id and the length; the text itself is checked through
        // slotTooltips.
        Record("SetSlotTooltip", static_cast<int64_t>(id), length);
    }
    void SetTooltipTextId(uint32_t id, uint32_t textId) override {
        Record("SetTooltipTextId", static_cast<int64_t>(id), static_cast<int64_t>(textId));
    }
    void SetObjectTooltip(uint32_t id, const char16_t* text, int32_t length) override {
        // Records no call line, so only objectTooltips shows that it ran.
        objectTooltips.push_back(std::to_string(id) + ":" + std::string(text, text + std::max(length, 0)));
    }
    std::vector<std::string> objectTooltips;   // what SetObjectTooltip wrote: "object:text"
    bool IsLootWindowOpen() const override { return lootWindowOpen; }
    bool IsHotbarShown() const override { return hotbarShown; }
    int32_t GetHotbarPage() const override { return hotbarPage; }
    void CloseContainerWindows(int32_t save) override { Record("CloseContainerWindows", save); }
    void ToggleInventoryScreen(int32_t group) override { Record("ToggleInventoryScreen", group); }

    // Answers.
    bool whoWindowOpen = false;
    bool auctionWindowOpen = false;
    bool mapWindowOpen = false;
    std::vector<std::string> filterRows;     // what SetFilterRow wrote: "label:checked"
    // Replaced, not appended, on each SetChatTabLabel.
    std::u16string chatTabLabel;             // what SetChatTabLabel wrote last

    // What the message lines carried, as 8-bit text.
    std::vector<std::string> messageLines;
    // Runs parallel to messageLines: entry i is the colour of line i.
    std::vector<uint32_t> messageColours;

    void AddMessageLine(const char16_t* text, int32_t length, uint32_t colour, int32_t newLine) override {
        std::string line;
        // Each UTF-16 unit is cut to its low byte, so units above 0xFF come out altered; colours
        // never go into these lines.
        for (int32_t i = 0; i < length; ++i) line.push_back(static_cast<char>(text[i]));
        messageLines.push_back(line);
        messageColours.push_back(colour);
        // The call line keeps only the new-line flag; the text and the colour sit in the two
        // lists.
        Record("AddMessageLine", newLine);
    }
    void AddChatLine(const char16_t* text, int32_t length, uint32_t colour, int32_t newLine, int32_t log) override {
        // Narrow appends the colour only when coloursInLines is set.
        chatLines.push_back(Narrow(text, length, colour));
        Record("AddChatLine", length, newLine, log);
    }
    void AddInfoLine(const char16_t* text, int32_t length, uint32_t colour, int32_t tag, int32_t clear,
                     int32_t newLine) override {
        infoLines.push_back(Narrow(text, length, colour));
        Record("AddInfoLine", length, tag, clear, newLine);
    }
    void ShowClanUpgradeWindow(int32_t show, int32_t tab, int32_t save) override {
        Record("ShowClanUpgradeWindow", show, tab, save);
    }
    void ShowMessageWindow(int32_t show, int32_t save, int32_t raise) override { Record("ShowMessageWindow", show, save, raise); }
    void ShowInfoWindow(int32_t show, int32_t keep, int32_t raise) override { Record("ShowInfoWindow", show, keep, raise); }
    void ShowIgnoreWindow(int32_t show, int32_t keep) override { Record("ShowIgnoreWindow", show, keep); }
    void ShowFriendWindow(int32_t show, int32_t keep) override { Record("ShowFriendWindow", show, keep); }
    void ShowBrotherWindow(int32_t show, int32_t keep) override { Record("ShowBrotherWindow", show, keep); }
    void ShowWhoWindow(int32_t show, int32_t keep) override { Record("ShowWhoWindow", show, keep); }
    void ShowClanWindow(int32_t show, int32_t keep) override { Record("ShowClanWindow", show, keep); }
    void ShowClanBanWindow(int32_t show, int32_t keep) override { Record("ShowClanBanWindow", show, keep); }
    void ShowHallListWindow(int32_t show, int32_t keep) override { Record("ShowHallListWindow", show, keep); }
    void ShowClanInfoWindow(int32_t show, int32_t keep) override { Record("ShowClanInfoWindow", show, keep); }
    void ShowClanOfficerWindow(int32_t show, int32_t keep) override { Record("ShowClanOfficerWindow", show, keep); }
    void ShowGuildInfoWindow(int32_t show, int32_t keep, uint32_t sub) override {
        Record("ShowGuildInfoWindow", show, keep, static_cast<int64_t>(sub));
    }
    bool IsMapWindowOpen() const override { return mapWindowOpen; }
    void ShowMapWindow(int32_t show) override { Record("ShowMapWindow", show); }
    void ShowAuctionWindow(int32_t show, int32_t save) override { Record("ShowAuctionWindow", show, save); }
    void SelectChatChannel(int32_t channel, int32_t request) override { Record("SelectChatChannel", channel, request); }
    void ShowChatWindow(int32_t show, int32_t save, int32_t front) override { Record("ShowChatWindow", show, save, front); }
    void ClearChatBox() override { Record("ClearChatBox"); }
    void ShowFilterWindow(int32_t show, int32_t save, uint32_t title, int32_t code, int32_t ignored) override {
        Record("ShowFilterWindow", show, save, title, code, ignored);
    }
    void SetFilterRow(int32_t row, const char16_t* text, int32_t length, uint32_t, int32_t checked) override {
        // The text is copied unit by unit into an 8-bit string, one "label:checked" entry per row;
        // the unnamed argument is not kept.
        filterRows.push_back(std::string(text, text + length) + ":" + std::to_string(checked));
        Record("SetFilterRow", row, checked);
    }
    void SetChatTabLabel(const char16_t* text, int32_t length, uint32_t colour) override {
        // Units are copied into the UTF-16 label unchanged.
        chatTabLabel.assign(text, text + length);
        Record("SetChatTabLabel", colour);
    }
    bool IsWhoWindowOpen() const override { return whoWindowOpen; }
    bool IsAuctionWindowOpen() const override { return auctionWindowOpen; }

    // Answers and texts of the account, social, text and party messages.
    uint32_t uiState = 0x2000;
    bool infoWindowOpen = false;
    bool smallPartyWindowOpen = false;
    bool targetWindowOpen = false;
    bool guildNameDialogOpen = false;
    std::vector<std::string> infoLines;       // as 8-bit text, with "|<colour hex>" when asked for
    std::vector<std::string> chatLines;
    std::vector<std::string> objectTexts;     // "<box>:<text>"
    // When true, Narrow appends "|" and the colour as eight hex digits to each info, chat and
    // object text.
    bool coloursInLines = false;

    // Builds its line itself instead of going through Record, so the values follow textId, joined
    // by commas: show 1, text 7 and values {3, 4} give "ShowQuestion 1,7,3,4". Exactly count
    // values are read from the pointer.
    void ShowQuestion(int32_t show, uint32_t textId, uint8_t count, const uint32_t* values) override {
        std::string line = "ShowQuestion " + std::to_string(show) + "," + std::to_string(textId);
        for (uint8_t i = 0; i < count; ++i) line += "," + std::to_string(values[i]);
        calls.push_back(line);
    }
    void SetTextBoxPos(uint32_t id, int32_t scrolling, int32_t line) override { Record("SetTextBoxPos", id, scrolling, line); }
    void SetObjectText(uint32_t id, int32_t, const char16_t* text, int32_t count, uint32_t colour, int32_t clear,
                       int32_t, int32_t) override {
        objectTexts.push_back(std::to_string(id) + ":" + Narrow(text, count, colour));
        // Only the id and the clear flag reach the call line; the unnamed arguments are dropped.
        Record("SetObjectText", id, clear);
    }
    void ShowSocialPage(uint32_t kind) override { Record("ShowSocialPage", static_cast<int64_t>(kind)); }
    void ShowGuildCreateDialog(int32_t show) override { Record("ShowGuildCreateDialog", show); }
    void SetFocus(uint32_t id) override { Record("SetFocus", id); }
    void ShowAmountDialog(int32_t show) override { Record("ShowAmountDialog", show); }
    void PlaceBeside(uint32_t window, uint32_t anchor) override { Record("PlaceBeside", window, anchor); }
    void FreeLabel(int32_t slot) override { Record("FreeLabel", slot); }
    // Answers from uiState, which is 0x2000 unless a test sets it; the own-data tests use values
    // from 0x2001 to 0x2005 to choose which window a message redraws.
    uint32_t GetUIState() const override { return uiState; }
    bool IsInfoWindowOpen() const override { return infoWindowOpen; }
    bool IsSmallPartyWindowOpen() const override { return smallPartyWindowOpen; }
    bool IsTargetWindowOpen() const override { return targetWindowOpen; }
    bool IsGuildNameDialogOpen() const override { return guildNameDialogOpen; }

    // Own character data messages.
    void SetGaugeValue(uint32_t id, int32_t vertical, int32_t value) override { Record("SetGaugeValue", id, vertical, value); }
    void SetHeldIcon(int32_t icon) override { Record("SetHeldIcon", icon); }
    void ShowChainPowerWindow(int32_t show, int32_t save) override { Record("ShowChainPowerWindow", show, save); }
    // Answers and calls of the item, trade, container and world-state messages.
    bool sidePocketWindowOpen = false;
    bool tradeWindowOpen = false;
    bool containerWindowOpen = false;
    // The group that GetInventoryGroup answers: 1 until a test or SetInventoryGroup changes it.
    int32_t inventoryGroup = 1;
    bool IsSidePocketWindowOpen() const override { return sidePocketWindowOpen; }
    bool IsTradeWindowOpen() const override { return tradeWindowOpen; }
    bool IsContainerWindowOpen() const override { return containerWindowOpen; }
    int32_t GetInventoryGroup() const override { return inventoryGroup; }
    // Stores the group and records no call line, so a later GetInventoryGroup sees it.
    void SetInventoryGroup(int32_t group) override { inventoryGroup = group; }
    void OpenInventoryScreen(int32_t group) override { Record("OpenInventoryScreen", group); }
    void ToggleSkillScreen() override { Record("ToggleSkillScreen"); }
    void TogglePowerScreen() override { Record("TogglePowerScreen"); }
    void ToggleStanceScreen() override { Record("ToggleStanceScreen"); }
    void OpenQuestScreen() override { Record("OpenQuestScreen"); }
    void CloseScreen() override { Record("CloseScreen"); }
    void SetQuestPage(int32_t page) override { Record("SetQuestPage", page); }
    void ShowSidePocketWindow(int32_t show, int32_t save, int32_t title) override {
        Record("ShowSidePocketWindow", show, save, title);
    }
    void ShowTradeWindow(int32_t show, int32_t save, uint32_t title) override {
        // Keeps IsTradeWindowOpen in step with what the game showed or hid; any non-zero show
        // counts as open.
        tradeWindowOpen = show != 0;
        Record("ShowTradeWindow", show, save, title);
    }
    void ShowMerchantWindow(int32_t show, int32_t save) override { Record("ShowMerchantWindow", show, save); }
    void ShowShopWindow(int32_t show, int32_t save) override { Record("ShowShopWindow", show, save); }
    void ShowLootWindow(int32_t show, int32_t save) override { Record("ShowLootWindow", show, save); }
    void ShowStashWindow(int32_t show, int32_t tab, int32_t save) override { Record("ShowStashWindow", show, tab, save); }
    void SetObjectEnabled(uint32_t id, int32_t enabled) override { Record("SetObjectEnabled", id, enabled); }
    void ResetSlot(uint32_t id, int32_t icon) override { Record("ResetSlot", id, icon); }
    void SetSlotCount(uint32_t id, int32_t count) override { Record("SetSlotCount", id, count); }
    void SetCheckBox(uint32_t id, int32_t state) override { Record("SetCheckBox", id, state); }
    void HighlightObject(uint32_t id, int32_t on, uint32_t duration, uint32_t colour) override {
        Record("HighlightObject", id, on, duration, colour);
    }
    // Entity presence, combat, stance and stat messages.
    bool noticeOpen = false;
    void ShowGuardRangeWindow(int32_t show, int32_t save) override { Record("ShowGuardRangeWindow", show, save); }
    void ShowNotice(int32_t show, uint32_t textId, uint32_t value1, uint32_t value2) override {
        Record("ShowNotice", show, textId, value1, value2);
    }
    bool IsNoticeOpen() const override { return noticeOpen; }
    void SetObjectShown(uint32_t id, int32_t shown) override { Record("SetObjectShown", id, shown); }
    void ShowEnabled(uint32_t id, int32_t shown) override { Record("ShowEnabled", id, shown); }
    // Context menus and menu actions.
    void ShowPopupMenu(int32_t show, int32_t entries, int32_t x, int32_t y) override {
        Record("ShowPopupMenu", show, entries, x, y);
    }
    void ShowOptionsWindow(int32_t show, int32_t page, int32_t ignored) override {
        Record("ShowOptionsWindow", show, page, ignored);
    }

    // Everything recorded so far forgotten, for callers that dispatch without end.
    void Forget() {
        calls.clear();
        messageLines.clear();
        messageColours.clear();
        infoLines.clear();
        chatLines.clear();
        objectTexts.clear();
        announcements.clear();
        chatLog.clear();
    }

    // Cuts each UTF-16 unit to its low byte; with coloursInLines set, a colour of 0x00FF0000
    // appends "|00FF0000".
    std::string Narrow(const char16_t* text, int32_t length, uint32_t colour) const {
        std::string line;
        for (int32_t i = 0; i < length; ++i) line.push_back(static_cast<char>(text[i]));
        if (coloursInLines) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "|%08X", colour);
            line += hex;
        }
        return line;
    }
};
