#pragma once
#include "client/app/MVL_DataTypes.h"
#include "client/app/MVL_GamePorts.h"
#include "client/app/MVL_ShellPorts.h"
#include "client/app/PortCall.h"
#include "client/frontend/ChatHistory.h"
#include "gui/GUIEventHandler.h"
#include "renderer/DrawItems.h"
#include "renderer/RenderMesh.h"

#include <array>
#include <cstdint>
#include <initializer_list>

class CGUIIconSlot;
class CGUIObject;
class CGUIScrollTextBox;
class CGUITextBox;
class CMVL_Game;
class CMVL_UIFrontEndHost;
class CMVL_UIHost;
class CMVL_UIWorldHost;
class CZPH_Renderer;
struct GUIIconGroup;
struct Matrix4;
struct Vector3;

// The game windows that have an open flag, in the order of their flags. The number is the window's event id
// in the game project where it has one.
enum MVL_UIWindow : int32_t {
    kWinMenuMessageBox, kWinSystemMessage66, kWinInformation665, kWinChat, kWinContainer107, kWinLoot163,
    kWinQuestionBox, kWinAmount99, kWinMerchant339, kWinSidePocket176, kWinTrade136, kWinPopupMenu671,
    kWinMiniMap34, kWinSavedStub, kWinClan643, kWinBrother632, kWinFriend654, kWinHotbar6, kWinAuction695,
    kWinOptions, kWinConnection0, kWinWho746, kWinIgnore735, kWinClanBan757, kWinQuantity768, kWinFilter775,
    kWinBugReport816, kWinTarget880, kWinTellTab875, kWinLargeMap891, kWinMenuWaitBox, kWinGuildName911,
    kWinGuildList916, kWinGuildMember934, kWinClanInfo927, kWinChainPower947, kWinMerchant994,
    kWinClanUpgrade1074, kWinNotice1146, kWinGuardRange1152, kWinTip1160, kWinSmallParty1188,
    kWinGuildInfo1230, kWinTutorial1244,
    kWinCount
};

// The controller's settings and flags that the rest of the client reads and sets directly.
struct MVL_UIState {
    uint32_t uiState = 0;                          // 0 before the first screen; 0x1000 menu family, 0x2000 game
    std::array<int32_t, kWinCount> windows{};      // 0 closed, else open
    int32_t interfaceHidden = 0;
    int32_t chatChannel = 0;                       // 0-5
    int32_t hotbarPage = 0;                        // 0-3
    int32_t inventoryGroup = 0;                    // 0-2
    int32_t questPage = 0;                         // 0 story quests, 1 quest journal, 2 war diary
    int32_t optionsPage = 0;                       // 0 graphics, 1 sound, 2 interface, 3 chat
    int32_t filterTab = 0;
    int32_t chatLayout = 0;                        // 0-2
    int32_t wheelScroll = 0;                       // set: the wheel scrolls wheelScrollBox, not the camera
    uint32_t wheelScrollBox = 0;
    int32_t chatPrompt = 0;                        // the chat entry box shows its prompt text
};

struct MVL_UIRect {
    int32_t left, top, right, bottom;
};

// The one UI controller: handler of whichever UI project is loaded, and the only way the rest of the client
// changes what the player sees. Objects are named by event id; an object that is missing or of another type
// than an operation expects makes the operation do nothing, since the same calls run against either project.
// The protocol code reaches it through its UI port, the login flow and the auction actions through the shell's.
class CMVL_UIEvent : public CGUIEventHandler, public CMVL_UIPort, public CMVL_ShellUIPort {
public:
    static constexpr int32_t kCacheBuckets = 256;
    static constexpr int32_t kCacheWays = 10;
    static constexpr uint32_t kKeepColour = 0xFFFFFFFFu;   // -1: the box keeps its text colour
    static constexpr int32_t kMaxTooltipText = 1024;
    static constexpr int32_t kMaxNarrowText = 256;

    static constexpr int32_t kCursorSize = 24;
    static constexpr int32_t kCursorOffset = 12;

    CMVL_UIEvent();
    CMVL_UIEvent(const CMVL_UIEvent&) = delete;   // the labels' draw descriptions point into the object
    CMVL_UIEvent& operator=(const CMVL_UIEvent&) = delete;

    // Through the id cache; the tree is searched on a miss and the object cached.
    CGUIObject* FindObject(uint32_t id) override;
    // A commit into a login box is taken only when the whole text still obeys the login rule of SubmitLogin;
    // otherwise the box keeps what it held and the message box says why (text 153).
    int32_t CommitImeText(const char16_t* text, int32_t n) override;
    // A new tree: the cache and the highlights hold pointers into the old one, so both are emptied.
    void AttachRoot(CGUIObject* root) override;
    // Lays the tree out again: objects with layout flags are placed against the screen (after each load).
    void Relayout();
    void CacheObject(CGUIObject* object);
    CGUIObject* LookupCachedObject(uint32_t id);
    void ClearObjectCache();

    void SetOwner(CMVL_Game* owner) { m_owner = owner; }
    // The game: without it the controller handles no event. The in-world side and the front end come with
    // later work; while one is not attached, what the controller asks of it is skipped.
    void SetHost(CMVL_UIHost* host) { m_host = host; }
    void SetWorldHost(CMVL_UIWorldHost* world) { m_world = world; }
    void SetFrontEndHost(CMVL_UIFrontEndHost* frontEnd) { m_frontEnd = frontEnd; }
    MVL_UIState& State() { return m_state; }
    const MVL_UIState& State() const { return m_state; }
    int32_t AreTooltipsEnabled() const { return m_tooltipsEnabled; }

    // ---- text ---------------------------------------------------------------------------------------
    void SetObjectText(uint32_t id, int32_t scrolling, const char16_t* text, int32_t count, uint32_t colour,
                       int32_t clear, int32_t tag, int32_t noLineEnd) override;
    void SetObjectTextA(uint32_t id, int32_t scrolling, const char* text, int32_t count, uint32_t colour,
                        int32_t clear, int32_t tag, int32_t noLineEnd);
    // Units copied (no terminator), -1 when there is no such box.
    int32_t GetObjectText(uint32_t id, int32_t scrolling, char16_t* buffer, int32_t size);
    // At most size - 1 characters cut to their low byte, then 0; nothing at all for size 0.
    void GetObjectTextA(uint32_t id, int32_t scrolling, char* buffer, int32_t size) override;
    // The scrolling form needs the scrolling box's scroll bar, which follows as line - 1.
    void SetTextBoxPos(uint32_t id, int32_t scrolling, int32_t line) override;
    void ScrollTextBox(uint32_t id, int32_t delta);
    void TypeCharacter(uint32_t id, int32_t scrolling, char16_t ch, int32_t clear);
    void AppendTextIcon(uint32_t id, int32_t scrolling, int32_t icon, int32_t clear, int32_t noLineEnd);
    void AddScrollTextLine(uint32_t id, const char16_t* text, int32_t length, uint32_t colour, int32_t tag,
                           int32_t clear, int32_t lineEnd);
    void SetTextTag(uint32_t id, int32_t tag);
    void ClearTextTag(uint32_t id);

    // ---- values -------------------------------------------------------------------------------------
    void SetScrollBarPos(uint32_t id, int32_t vertical, int32_t position);
    void SetGaugeValue(uint32_t id, int32_t vertical, int32_t value) override;
    int32_t GetGaugeValue(uint32_t id, int32_t vertical);
    void SetCheckBox(uint32_t id, int32_t state) override;
    int32_t GetCheckBox(uint32_t id);

    // ---- visibility, tooltips, geometry -------------------------------------------------------------
    void SetObjectShown(uint32_t id, int32_t shown) override;
    void SetObjectEnabled(uint32_t id, int32_t enabled) override;
    // Shown and enabled, or hidden and disabled: the hit test passes over disabled objects only, so a hidden
    // object left enabled would still take the clicks at its place.
    void ShowEnabled(uint32_t id, int32_t shown) override;
    void SetObjectTooltip(uint32_t id, const char16_t* text, int32_t length) override;
    void SetTooltipTextId(uint32_t id, uint32_t textId) override;
    void SetDefaultTooltips();
    void SetTooltipsEnabled(int32_t on) override;
    void SetTooltipDelay(uint32_t milliseconds) override;
    void SetFocus(uint32_t id) override { CGUIEventHandler::SetFocus(id); }
    int32_t GetObjectRect(uint32_t id, MVL_UIRect& out);
    void SetObjectExternalTexture(uint32_t id, DrawDesc* record);
    void RotateGUIObject(uint32_t id, float angle, int32_t negate);

    // ---- icon slots, cursor and held icon (icons are 1-based icon groups) ---------------------------------
    void SetCursorIcon(int32_t icon) override;
    // icon > 0 shows the held icon without a count; 0 hides it.
    void SetHeldIcon(int32_t icon) override;
    void SetHeldIconCount(int32_t count) override;
    // Opaque, empty, no outline, tooltip or count; then the icon when it is > 0.
    void ResetSlot(uint32_t id, int32_t icon) override;
    void SetSlotTooltip(uint32_t id, const char16_t* text, int32_t length, uint32_t colour) override;
    void SetSlotCount(uint32_t id, int32_t count) override;
    void SetSlotAlpha(uint32_t id, float alpha);

    int32_t IsTextEntryActive(uint32_t id);

    // ---- window placement (UIEvent_Windows.cpp) ------------------------------------------------------------
    static constexpr uint32_t kLargeMapWindow = 891;
    static constexpr int32_t kMapMoved = 4;   // the map code's event for a moved map window

    // Stores the window's place into its layout record, in the column of the screen width.
    void UpdateUISettings(CGUIObject* window);
    // Moves the window to its stored place; an unset x or y leaves it where the project put it.
    void SetCanvasPos(CGUIObject* window);
    // Unless told not to, keeps the window within the margins past the screen edges; the place is saved.
    void MoveWindow(CGUIObject* window, int32_t x, int32_t y, int32_t noClamp);
    // By the pointer's travel since the game last saw it; order 1 or 2 as SetWindowOrder.
    void DragWindow(CGUIObject* window, int32_t mouseX, int32_t mouseY, int32_t noClamp, int32_t order);
    void DragWindowById(uint32_t id, int32_t mouseX, int32_t mouseY, int32_t noClamp, int32_t order);
    void CentreWindow(CGUIObject* window);
    // Left of the anchor, else right of it; above it, else below it; else the window keeps that coordinate.
    void PlaceBeside(uint32_t windowId, uint32_t anchorId) override;
    // Order 1: the root's child drawn last (on top); order 2: drawn first.
    void SetWindowOrder(uint32_t id, int32_t order);

    // ---- game windows (UIEvent_GameWindows.cpp): show 1 opens, 0 closes; save keeps the place on closing --
    // Tab 0-2 shows and checks that tab's box; -1 shows none. Opening closes the loot window.
    void ShowStashWindow(int32_t show, int32_t tab, int32_t save) override;
    // Opening closes the container window.
    void ShowLootWindow(int32_t show, int32_t save) override;
    // Opens with "0" typed into its entry box, which takes the focus.
    void ShowAmountDialog(int32_t show) override;
    void ShowMerchantWindow(int32_t show, int32_t save) override;
    void ShowSidePocketWindow(int32_t show, int32_t save, int32_t ignored) override;
    void ShowClanWindow(int32_t show, int32_t save) override;
    void ShowFriendWindow(int32_t show, int32_t save) override;
    void ShowBrotherWindow(int32_t show, int32_t save) override;
    void ShowAuctionWindow(int32_t show, int32_t save) override;
    void ShowWhoWindow(int32_t show, int32_t save) override;
    void ShowIgnoreWindow(int32_t show, int32_t save) override;
    void ShowClanBanWindow(int32_t show, int32_t save) override;
    void ShowQuantityDialog(int32_t show) override;
    void ShowBugReportWindow(int32_t show, int32_t save);
    void ShowTargetWindow(int32_t show, int32_t save);
    void ShowTellTargetTab(int32_t show, int32_t save);
    // Opens at its saved place; closing saves nothing.
    void ShowGuildCreateDialog(int32_t show) override;
    void ShowMapWindow(int32_t show) override;
    void ShowGuildListWindow(int32_t show, int32_t save);
    void ShowClanInfoWindow(int32_t show, int32_t save) override;
    void ShowGuildMemberWindow(int32_t show, int32_t save);
    void ShowChainPowerWindow(int32_t show, int32_t save) override;
    void ShowShopWindow(int32_t show, int32_t save) override;
    // Tabs 1-4 each show their own objects.
    void ShowClanUpgradeWindow(int32_t show, int32_t tab, int32_t save) override;
    void ShowGuardRangeWindow(int32_t show, int32_t save) override;
    void ShowTipWindow(int32_t show);
    // rows 0-8 hides and disables the member rows past it; other values hide none.
    void ShowPartyWindow(int32_t show, int32_t save, int32_t rows);
    void ShowGuildInfoWindow(int32_t show, int32_t save, uint32_t subPage) override;
    void ShowTutorialPrompt(int32_t show);
    // A title text id other than 0 is formatted into the title box.
    void ShowTradeWindow(int32_t show, int32_t save, uint32_t titleTextId) override;
    // The windows whose open state the client data keeps for the next world entry: front 1 also brings the
    // window to the front.
    void ShowMessageWindow(int32_t show, int32_t save, int32_t front) override;
    // The chat window of the current layout, on its stored channel.
    void ShowChatWindow(int32_t show, int32_t save, int32_t front) override;
    // Closing empties its box and ends the non-player character's message.
    void ShowInfoWindow(int32_t show, int32_t save, int32_t front) override;
    void ShowMiniMapWindow(int32_t show);
    // The saved stub window has no window: only its open state is kept, here and in the client data.
    void ShowStubSavedWindow(int32_t show, int32_t save);
    // Page 0-3 (others are held to that range) checked and stored.
    void ShowHotbar(int32_t show, int32_t page, int32_t save);
    // Shown with refresh: the indicator is brought up to date.
    void ShowPingIndicator(int32_t show, int32_t refresh);
    // A title text id other than 0 goes into the title box (the whole title as its tooltip when it is cut);
    // the code is kept as the filter tab code.
    void ShowFilterWindow(int32_t show, int32_t save, uint32_t titleTextId, int32_t code, int32_t ignored) override;
    void SetFilterRow(int32_t row, const char16_t* text, int32_t length, uint32_t colour, int32_t checked) override;

    // ---- the protocol's names of two social pages and its open-window tests --------------------------------
    // The guild list page.
    void ShowHallListWindow(int32_t show, int32_t save) override { ShowGuildListWindow(show, save); }
    // The guild member page.
    void ShowClanOfficerWindow(int32_t show, int32_t save) override { ShowGuildMemberWindow(show, save); }
    bool IsWhoWindowOpen() const override { return m_state.windows[kWinWho746] != 0; }
    bool IsAuctionWindowOpen() const override { return m_state.windows[kWinAuction695] != 0; }
    uint32_t GetUIState() const override { return m_state.uiState; }
    bool IsInfoWindowOpen() const override { return m_state.windows[kWinInformation665] != 0; }
    bool IsSmallPartyWindowOpen() const override { return m_state.windows[kWinSmallParty1188] != 0; }
    bool IsTargetWindowOpen() const override { return m_state.windows[kWinTarget880] != 0; }
    bool IsGuildNameDialogOpen() const override { return m_state.windows[kWinGuildName911] != 0; }
    bool IsMapWindowOpen() const override { return m_state.windows[kWinLargeMap891] != 0; }
    bool IsNoticeOpen() const override { return m_state.windows[kWinNotice1146] != 0; }
    // 1 while the container or the loot window is open.
    int32_t IsContainerOpen() const {
        return m_state.windows[kWinContainer107] != 0 || m_state.windows[kWinLoot163] != 0 ? 1 : 0;
    }
    // ---- the item, trade, container and world-state messages' open-window tests and journal tab ---------------
    bool IsSidePocketWindowOpen() const override { return m_state.windows[kWinSidePocket176] != 0; }
    bool IsTradeWindowOpen() const override { return m_state.windows[kWinTrade136] != 0; }
    bool IsContainerWindowOpen() const override { return m_state.windows[kWinContainer107] != 0; }
    int32_t GetInventoryGroup() const override { return m_state.inventoryGroup; }
    void SetInventoryGroup(int32_t group) override { m_state.inventoryGroup = group; }
    // Item slots and item windows
    bool IsLootWindowOpen() const override { return m_state.windows[kWinLoot163] != 0; }
    bool IsHotbarShown() const override { return m_state.windows[kWinHotbar6] != 0; }
    int32_t GetHotbarPage() const override { return m_state.hotbarPage; }
    void SetQuestPage(int32_t page) override { m_state.questPage = page; }
    // 1 while the help or the forum window is open.
    int32_t IsWebWindowOpen() const { return IsHelpShown() || IsForumShown() ? 1 : 0; }

    // ---- chat window (UIEvent_Chat.cpp) -------------------------------------------------------------------
    static constexpr int32_t kChatLayouts = 3;
    static constexpr int32_t kChatChannels = 6;
    // Checks the channel's tab of the current layout, the only one checked; with request the channel's chat
    // filters are asked for. Channels outside 0-5 change nothing.
    void SelectChatChannel(int32_t channel, int32_t request) override;
    // Layouts outside 0-2 change nothing. With reopen an open chat window moves to the new layout.
    void SetChatLayout(int32_t layout, int32_t reopen);
    void ClearChatBox() override;
    void SetChatTabLabel(const char16_t* text, int32_t length, uint32_t colour) override;
    // The system message window's box: the line in its colour, ended when asked; a line with text also goes
    // to the message log.
    void AddMessageLine(const char16_t* text, int32_t length, uint32_t colour, int32_t newLine) override;

    // ---- HUD, chat input and message lines (UIEvent_Hud.cpp) ---------------------------------------------------
    static constexpr int32_t kMaxChatEntry = 80;
    // The HUD's buttons, the message, chat and information windows and the chat entry box; non-zero for
    // the objects it knows.
    int32_t OnHudEvent(uint32_t id, int32_t kind, const void* data);
    // The entry box's line kept in the history, then a slash line to the command parser and any other as
    // chat on the stored channel; the prompt returns in every case.
    void SubmitChatLine();
    // older 1: page up, 0: page down.
    void RecallChatLine(int32_t older);
    // The chat box of the current layout; with log a line with text also goes to the chat log.
    void AddChatLine(const char16_t* text, int32_t length, uint32_t colour, int32_t newLine, int32_t log) override;
    // The information box: a tag other than 0 makes the text one tagged line, which answers the dialog.
    void AddInfoLine(const char16_t* text, int32_t length, uint32_t colour, int32_t tag, int32_t clear,
                     int32_t newLine) override;
    const CMVL_ChatHistory& ChatHistory() const { return m_chatHistory; }

    // ---- screens (UIEvent_States.cpp) ------------------------------------------------------------------------
    // The one page of the social window for a list kind, the other nine closed (saving where they were);
    // a kind no page shows changes nothing.
    void ShowSocialPage(uint32_t listKind) override;
    // A UI state's top hex digit is its family, which picks the UI project: the menu screens' or the game's.
    static constexpr uint32_t kFamilyMask = 0xF000, kMenuFamily = 0x1000, kGameFamily = 0x2000;
    static constexpr uint32_t StateFamily(uint32_t state) { return state & kFamilyMask; }
    static constexpr uint32_t kStateTitle = 0x1000, kStateWorld = 0x2000, kStateCharacter = 0x2001,
                              kStateInventory = 0x2002, kStateSkills = 0x2003, kStateStances = 0x2004,
                              kStatePowers = 0x2005, kStateParty = 0x2015, kStateQuests = 0x201A;

    // Closes the current state's window on the way to state next.
    void CloseStateWindow(uint32_t next);
    void OpenCharacterScreen();
    // Group 0-2 checks that group's tab; then the bag is filled, as a trade, a merchant or a container opens
    // it beside their windows without filling it themselves.
    void OpenInventoryScreen(int32_t group) override;
    void OpenSkillScreen();
    void OpenStanceScreen();
    void OpenPowerScreen();
    void OpenPartyScreen();
    // On the stored quest page, then the journal is filled.
    void OpenQuestScreen() override;
    // Back to the world view.
    void CloseScreen() override;
    // Closes the container and loot windows where open.
    void CloseContainerWindows(int32_t save) override;

    // ---- toggles (UIEvent_Toggles.cpp): open the page with its request, or close it again ----------------------
    void ToggleCharacterScreen();
    void ToggleInventoryScreen(int32_t group) override;
    void ToggleSkillScreen() override;
    void ToggleStanceScreen() override;
    void TogglePowerScreen() override;
    // screen 1: the party screen; 0: the small party window, which the party screen replaces.
    void TogglePartyScreen(int32_t screen);
    void ToggleQuestScreen();
    // On the stored options page, which is filled.
    void ToggleOptionsWindow();
    // Opens only while the trade window is closed.
    void ToggleSidePocketWindow();

    // ---- resets (UIEvent_Resets.cpp) ------------------------------------------------------------------------
    // The menu screens entered: the title screen over a new menu project.
    void ResetMenuUI();
    // A world entered: the game project's windows as the saved states and the stored settings have them.
    void ResetGameUI();
    // Hides every window but the restore button, or shows them again (with refresh, as at a world entry).
    void ToggleInterface(int32_t refresh);

    // ---- menu screens (UIEvent_MenuScreens.cpp) ----------------------------------------------------------------
    static constexpr uint32_t kStateLogin = 0x1001, kStateWorldList = 0x1002, kStateCharacterList = 0x1003,
                              kStateNotice = 0x1005, kStateCreation = 0x1006, kStateLineup = 0x1008,
                              kStateLooks = 0x1009;
    static constexpr uint32_t kCreationHighlight = 0xFFFF0000u;

    void OpenLoginScreen();
    void OpenWorldListScreen();
    void OpenCharacterListScreen();
    void OpenNoticeScreen();
    void OpenCreationScreen();
    void OpenLineupScreen();
    void OpenLooksScreen();
    void ReturnToTitle();
    // The hint line, its frame shown only with a text.
    void SetScreenHint(const char16_t* text, int32_t length);
    void SetMenuInfoText(const char16_t* text, int32_t length);
    // The low 8 bits of the value as a decimal number.
    void SetCreationPointsText(int32_t value);
    // Attribute values 0-4 in the boxes of attributes 1, 3, 2, 5 and 4; other numbers change nothing.
    void SetCreationStatText(int32_t stat, int32_t value);
    // The typed name: at most size - 1 units and a 0; nothing at all for size 0.
    void GetCreationName(char16_t* buffer, int32_t size);
    void SelectCreationTab(uint32_t id);
    void SelectCreationStep(uint32_t id);
    // Rows 1-14 of the option list and 1-7 of the second list; a highlighted row is red. Other rows: nothing.
    void SetCreationOptionText(int32_t row, const char16_t* text, int32_t length, int32_t highlighted);
    void SetCreationListText(int32_t row, const char16_t* text, int32_t length, int32_t highlighted);

    // ---- event dispatch and the menu screens' handlers (UIEvent_Dispatch.cpp) ------------------------------
    // Event kinds as the GUI objects report them.
    enum EventKind : int32_t {
        kEvLeftDown = 0, kEvClick = 1, kEvRightClick = 2, kEvRightDown = 3, kEvChar = 4, kEvMove = 5,
        kEvButtonClicked = 6, kEvHover = 7, kEvLeave = 8, kEvSliderMoved = 11, kEvTaggedLine = 15, kEvKey = 19
    };
    static constexpr int32_t kMaxLoginText = 20;

    // Every event of either project: the menu family's boxes alone while one is open, else the screen's
    // handler. Returns the last handler's result (non-zero: handled).
    void OnEvent(uint32_t id, int32_t kind, void* data, CGUIObject* object) override;
    int32_t DispatchEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnTitleEvent(uint32_t id, int32_t kind);
    int32_t OnLoginEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnWorldListEvent(uint32_t id, int32_t kind);
    int32_t OnCharacterScreenEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnNoticeScreenEvent(uint32_t id, int32_t kind);
    int32_t OnLineupEvent(uint32_t id, int32_t kind);
    int32_t OnLooksEvent(uint32_t id, int32_t kind);
    int32_t OnMessageBoxEvent(uint32_t id, int32_t kind);
    int32_t OnWaitBoxEvent(uint32_t id, int32_t kind);
    int32_t OnQuestionEvent(uint32_t id, int32_t kind, const void* data);
    // The dialogs and small windows: amount (99), quantity (768), guild name (911), bug report (816), notice
    // (1146), connection indicator (0), chain power (947), tip (1160) and tutorial prompt (1244).
    int32_t OnAmountDialogEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnQuantityDialogEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnGuildCreateEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnBugReportEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnNoticeEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnPingIndicatorEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnChainPowerEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnTipEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnTutorialEvent(uint32_t id, int32_t kind, const void* data);
    // The social pages: a tagged list entry clicked goes to the social code; paging and menu buttons.
    int32_t OnFriendEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnClanEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnBrotherEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnWhoEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnIgnoreEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnClanBanEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnGuildListEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnClanInfoEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnGuildMemberEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnGuildInfoEvent(uint32_t id, int32_t kind, const void* data);
    // The target window (880), the tell target tab (875), the guard range window (1152), the auction (695)
    // and the filter window (775).
    int32_t OnTargetEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnTellTargetEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnGuardRangeEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnAuctionEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnFilterEvent(uint32_t id, int32_t kind, const void* data);
    // The mini-map (34) and the large map (891): the map areas tell the map code where the pointer is.
    int32_t OnMiniMapEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnMapEvent(uint32_t id, int32_t kind, const void* data);
    // The item, trade, merchant and hotbar windows (asked while open) and the page screens (as their
    // state's handler): non-zero for every event on their objects.
    int32_t OnStashEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnLootEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnMerchantEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnShopEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnClanUpgradeEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnSidePocketEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnTradeEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnHotbarEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnPartyWindowEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnCharacterWindowEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnInventoryEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnSkillPageEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnStancePageEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnPowerPageEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnPartyScreenEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnQuestEvent(uint32_t id, int32_t kind, const void* data);
    // The options pages, asked by the stored page: page tabs, close, sliders (a move passes the position)
    // and the setters' buttons.
    struct OptionControl {
        uint32_t id;
        void (CMVL_UIHost::*set)(int32_t value);   // none: the page's defaults button
        int32_t value;                             // a button's value; for a slider, the mask of its position
        bool slider;
    };
    int32_t OnGraphicsOptionsEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnSoundOptionsEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnInterfaceOptionsEvent(uint32_t id, int32_t kind, const void* data);
    int32_t OnChatOptionsEvent(uint32_t id, int32_t kind, const void* data);
    // Entries 1-10 (673, 675, ..., 691), clicked or right-clicked, run their menu action.
    int32_t OnPopupMenuEvent(uint32_t id, int32_t kind, const void* data);
    // The user name and password of the login boxes: at most 20 units each, each from 0x20 to 0x7E.
    void SubmitLogin();
    void SubmitWorld();
    void SubmitCharacter();

    // ---- popup menu, options pages and boxes (UIEvent_Boxes.cpp) ------------------------------------------
    static constexpr int32_t kPopupRows = 10;
    static constexpr int32_t kMaxBoxText = 256;

    // entries 0-10 rows shown; opens to the left of and above the point when it would pass the screen's
    // right or bottom edge. x and y both -1: the menu's own place is the point.
    void ShowPopupMenu(int32_t show, int32_t entries, int32_t x, int32_t y) override;
    // Pages 0-3: graphics, sound, interface, chat.
    void ShowOptionsWindow(int32_t show, int32_t page, int32_t ignored) override;
    // The boxes: centred and in front, with the text id formatted with its values into their text box.
    void ShowMessageBox(int32_t show, uint32_t textId, uint8_t count, const uint32_t* values, int32_t okShown);
    void ShowMessage(int32_t show, uint32_t textId, uint32_t value1, uint32_t value2, int32_t okShown) override;
    // The menu family's or the game family's question; in other states nothing.
    void ShowQuestion(int32_t show, uint32_t textId, uint8_t count, const uint32_t* values) override;
    // Menu family only.
    void ShowWaitBox(int32_t show, uint32_t textId, uint8_t count, const uint32_t* values,
                     int32_t cancelEnabled) override;
    void ShowNoticeBox(int32_t show, uint32_t textId, uint8_t count, const uint32_t* values);
    void ShowNotice(int32_t show, uint32_t textId, uint32_t value1, uint32_t value2) override;

    // ---- floating labels (UIEvent_Labels.cpp) ------------------------------------------------------------
    static constexpr int32_t kLabelSlots = kLabelBoxes;   // slot n draws through label box n
    static constexpr uint32_t kLabelColour = 0xC0FFFFFFu;
    static constexpr float kLabelWidth = 225.0f;
    static constexpr float kLabelHeight = 18.0f;
    static constexpr float kLabelLift = 35.0f;

    void CreateLabelShaders(CZPH_Renderer* renderer);
    void ReleaseLabelShaders(CZPH_Renderer* renderer);
    // The lowest free slot, or -1 when all 50 are taken.
    int32_t AllocLabel();
    void FreeLabel(int32_t slot) override;
    // colour 0 keeps the box's colour; icon 0 none, else the 1-based icon group drawn before the text.
    void SetLabelText(int32_t slot, const char16_t* text, int32_t length, uint32_t colour, int32_t icon);
    // A view-space quad 225 wide and 18 high, 35 - raise above the box of those half extents under world.
    void PlaceLabel(int32_t slot, int32_t visible, const Vector3& half, const Matrix4& world, float raise);
    // Queues the visible labels with the inverse view on the world stack, so they face the camera.
    void DrawLabels(CZPH_Renderer* renderer, const Matrix4& view);
    int32_t GetFreeLabelCount() const { return m_freeLabels; }
    const PlainVertex* GetLabelVertices(int32_t slot) const;
    const DrawDesc* GetLabelDesc(int32_t slot) const;

    // ---- timed highlights (UIEvent_Labels.cpp) ------------------------------------------------------------
    static constexpr int32_t kHighlightSlots = 30;
    static constexpr uint32_t kHighlightColour = 0xFF00FF00u;

    // Blinks the object in colour (0: green) for duration ms (0: until switched off), or stops it.
    void HighlightObject(uint32_t id, int32_t on, uint32_t duration, uint32_t colour) override;
    void ClearHighlights(int32_t stopObjects);
    void UpdateHighlights();
    int32_t GetHighlightCount() const { return m_highlightCount; }

private:
    struct Label {
        int32_t inUse = 0;
        int32_t visible = 0;
        std::array<PlainVertex, 4> vertices{};   // top-left, top-right, bottom-right, bottom-left
        std::array<uint16_t, 6> indices{};
        DrawDesc desc;
    };
    struct Highlight {
        int32_t inUse;
        CGUIObject* object;
        uint32_t start;      // GetTickCount milliseconds
        uint32_t duration;   // 0: until switched off
    };

    void PrepareLabels();
    Label* LabelAt(int32_t slot);

    // One bucket's entries by field, so that a lookup scans ten adjacent ids. An entry with id 0 is free.
    struct CacheBucket {
        std::array<uint32_t, kCacheWays> ids;
        std::array<uint32_t, kCacheWays> ticks;   // last use, GetTickCount milliseconds
        std::array<CGUIObject*, kCacheWays> objects;
    };

    // The text box behind an id: the box itself, or the inner box of a scrolling one.
    CGUITextBox* FindAnyTextBox(uint32_t id, int32_t scrolling);
    template <class T>
    T* FindTyped(uint32_t id, int32_t type);
    const GUIIconGroup* IconGroup(int32_t icon) const;
    // The saved place of the window in the column of the screen width, or null (with the debug line
    // naming the caller when the width has no column).
    MVL_WindowPosition* LayoutRecord(CGUIObject& window, const char* caller);
    enum class Placement { Kept, Saved, Centred };
    // A title text formatted into a one-line box, the whole title as its tooltip when it is cut; 0: none.
    void SetTitleText(uint32_t box, uint32_t textId);
    // The objects of one chat layout: window, chat box and the six channel tabs.
    struct ChatLayout {
        uint32_t window;
        uint32_t box;
        uint32_t tabs[kChatChannels];
        uint32_t label;                      // the selected channel's name
    };
    static const ChatLayout kChatLayoutObjects[kChatLayouts];
    // The stored layout's objects; none for a layout outside 0-2.
    const ChatLayout* CurrentChatLayout() const;
    // The windows the client data keeps an open state for, in the order of its open flags.
    enum SavedWindow : int32_t { kSavedMiniMap, kSavedMessage, kSavedChat, kSavedStub, kSavedHotbar, kSavedConnection };
    // A window operation goes ahead: the interface is shown and the window is in the project.
    bool CanChangeWindow(uint32_t id);
    void SaveOpenState(SavedWindow saved, MVL_UIWindow flag);
    int32_t SavedOpenState(SavedWindow saved) const;
    // The game family: the hidden interface's restore button alone, the focus dropped by a click, the open
    // windows' handlers in their fixed order, then the HUD.
    int32_t DispatchGameEvent(uint32_t id, int32_t kind, const void* data);
    struct WindowHandler {
        MVL_UIWindow window;
        int32_t (CMVL_UIEvent::*handler)(uint32_t id, int32_t kind, const void* data);
    };
    static const WindowHandler kWindowHandlers[];
    struct SocialPage {
        uint32_t window, close, titleBar, list, previous, next;
        void (CMVL_UIWorldHost::*page)(int32_t previous);   // none: the page has no paging buttons
        uint32_t menu;
        int32_t menuType;                               // 0: the list's own menu
        void (CMVL_UIEvent::*show)(int32_t show, int32_t save);   // none: the guild information page
    };
    static const SocialPage kSocialPageObjects[];
    int32_t OnSocialPageEvent(const SocialPage& page, uint32_t id, int32_t kind, const void* data);
    // A window's title bar: pressed brings the window to the front, moved with the button held drags it.
    int32_t TitleBarEvent(uint32_t window, int32_t kind, const void* data);
    // A click runs the action and blocks; with rightBlocks a right click only blocks. 1.
    template <class Side, class R>
    int32_t ClickAndBlock(int32_t kind, Side* side, R (Side::*action)(), bool rightBlocks) {
        if (kind == kEvClick) CallPort(side, action);
        return BlockClick(kind, rightBlocks);
    }
    // A click blocks; with rightBlocks a right click too. 1.
    int32_t BlockClick(int32_t kind, bool rightBlocks);
    // Shift (bit 0) and Alt (bit 1) as held now, within the mask.
    static int32_t SlotModifiers(int32_t mask);
    // An item slot: a click passes the modifiers within clickMask, a right click the slot object's place
    // and those within rightMask; both block. 1.
    int32_t ItemSlotEvent(uint32_t object, int32_t slot, int32_t kind, int32_t clickMask, int32_t rightMask);
    int32_t ContainerSlotEvent(uint32_t object, int32_t slot, int32_t kind);
    struct MerchantObjects {
        uint32_t window, titleBar, close, buy, up, down;
        uint32_t rows[7][2];
        void (CMVL_UIHost::*select)(int32_t row, int32_t flags);
        int32_t (CMVL_UIHost::*buyAction)();
        void (CMVL_UIHost::*scroll)(int32_t up, int32_t rows);
    };
    static const MerchantObjects kMerchantObjects[];
    int32_t OnMerchantRowsEvent(const MerchantObjects& m, uint32_t id, int32_t kind, const void* data);
    struct ListPageObjects {
        uint32_t window, close, titleBar, up, down;
        uint32_t use[7], hook[14], raise[7];
        void (CMVL_UIWorldHost::*useAction)(int32_t row, int32_t leftButton, int32_t flag);   // none: no use rows
        void (CMVL_UIWorldHost::*raiseAction)(int32_t row);
        void (CMVL_UIWorldHost::*page)(int32_t up, int32_t step);
    };
    static const ListPageObjects kListPageObjects[];
    int32_t OnListPageEvent(const ListPageObjects& page, uint32_t id, int32_t kind, const void* data);
    // The page screen's close button: back to the world view, and block. 1.
    int32_t ClosePageEvent(int32_t kind);
    // The stored options page's handler.
    int32_t OnOptionsEvent(uint32_t id, int32_t kind, const void* data);
    struct OptionsPageObjects {
        uint32_t window, titleBar, close;
        uint32_t tabs[4];   // pages 0-3
        void (CMVL_UIHost::*defaults)();
        const OptionControl* controls;
        int32_t count;
    };
    static const OptionsPageObjects kOptionsPageObjects[4];   // pages 0-3
    int32_t OnOptionsPageEvent(const OptionsPageObjects& page, uint32_t id, int32_t kind, const void* data);
    // A request that could not start: logged out, back at the title, text 75 explains.
    void FailToTitle();
    // The character or key word of an event's data; 0 without data.
    static int32_t EventWord(const void* data);
    // The pointer position of a pointer event's data; 0, 0 without data.
    static void EventPointer(const void* data, int32_t& x, int32_t& y);
    // A typed character, a backspace (or delete) and the focus moves an entry box shares.
    void TypeLimited(uint32_t id, const void* data, int32_t limit, bool asciiOnly);
    void EraseLast(uint32_t id);
    // A line in its colour appended to a scrolling box and ended when asked; the units appended, 0 without
    // the box.
    int32_t AppendBoxLine(uint32_t id, const char16_t* text, int32_t length, uint32_t colour, int32_t newLine);
    // The menu screen's hint from a text id; an empty text hides the hint box.
    void ShowHint(uint32_t textId);
    // The text of a creation row, or nothing for a box of none.
    void SetCreationRowText(uint32_t box, const char16_t* text, int32_t length, int32_t highlighted);
    // ShowEnabled for an object in hand, whatever its id.
    static void ShowEnabled(CGUIObject& object, int32_t shown);
    // A toggle goes ahead: the interface is shown and the game is there to ask. Any toggle clears the wheel.
    bool BeginToggle();
    // The skill, stance or power page by its state.
    void ToggleListScreen(uint32_t state);
    // The show and hide every game window shares. On a show that went ahead, the window for its extras;
    // null otherwise. Closing clears the boxes named.
    CGUIObject* ShowGameWindow(uint32_t id, MVL_UIWindow flag, int32_t show, int32_t save, Placement placement,
                               int32_t front, std::initializer_list<uint32_t> clears = {});
    // The common part of the game screens; the window for its extras, or null when nothing opened.
    CGUIObject* OpenGameScreen(uint32_t window, uint32_t state);
    // A box opened with its text, or closed; 0 when it did not open.
    int32_t ShowBox(uint32_t box, uint32_t textBox, MVL_UIWindow flag, int32_t show, uint32_t textId, uint8_t count,
                    const uint32_t* values);
    // The list (scrolling) or entry box emptied.
    void ClearBox(uint32_t id);
    // Within the margins past the screen edges.
    void ClampToScreen(const CGUIObject& window, int32_t& x, int32_t& y) const;
    // The scroll bar's position becomes the first line - 1.
    static void FollowFirstLine(CGUIScrollTextBox& box);
    // Low 8 bits below 2 hide the count, else it is shown; the count is cleared first.
    static void ShowSlotCount(CGUIIconSlot& slot, int32_t count);

    MVL_UIState m_state;
    int32_t m_tooltipsEnabled = 1;
    CMVL_Game* m_owner = nullptr;
    CMVL_UIHost* m_host = nullptr;
    CMVL_UIWorldHost* m_world = nullptr;
    CMVL_UIFrontEndHost* m_frontEnd = nullptr;
    std::array<CacheBucket, kCacheBuckets> m_cache{};
    std::array<Highlight, kHighlightSlots> m_highlights{};
    int32_t m_highlightCount = 0;
    std::array<Label, kLabelSlots> m_labels;
    int32_t m_freeLabels = kLabelSlots;
    CMVL_ChatHistory m_chatHistory;   // kept across worlds
};
