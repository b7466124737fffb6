/*
 * Routes GUI events to their handlers and runs the front-end login, world and character screens.
 * OnEvent hands every event to DispatchEvent, which needs a host and then splits by state family.
 * On menu screens an open message, question or wait box takes the event; otherwise the current
 * screen's handler gets it. In-game events go to each open window in the order of kWindowHandlers,
 * then to the HUD, then to the current page's handler. Handlers return nonzero to end the
 * dispatch. Login text is kept to printable ASCII within kMaxLoginText, both as typed and as
 * committed by an input method, so it narrows to bytes unchanged.
 */
#include "client/frontend/UIEvent.h"

#include "client/frontend/UIHost.h"
#include "gui/GUITextBox.h"

#include <cstring>
#include <string>

namespace {

// Row 1's entry; later entries follow every two ids.
constexpr uint32_t kPopupFirstEntry = 673;
constexpr uint32_t kLoginWindow = 8, kUserNameBox = 15, kPasswordBox = 17, kCreationNameBox = 114;
constexpr int32_t kCreationNameLimit = 19;
constexpr int32_t kKeyBackspace = 8, kKeyTab = 9, kKeyEnter = 13, kKeyEscape = 27, kKeyDelete = 46;
constexpr uint32_t kTextWaiting = 60, kTextCannotConnect = 75, kTextBadLoginCharacter = 153;

// The clicked objects of a screen whose controls call one front-end operation with one value.
struct ClickRow {
    uint32_t id;
    // Called through CallPort on m_frontEnd with value.
    void (CMVL_UIFrontEndHost::*action)(int32_t);
    int32_t value;
};

// Two objects per world row, rows 1 to 6; 40/41 are row 5 and 38/39 are row 6. 46 and 47 scroll
// with 1 and 0.
constexpr ClickRow kWorldListRows[] = {
    {30, &CMVL_UIFrontEndHost::SelectWorldRow, 1}, {31, &CMVL_UIFrontEndHost::SelectWorldRow, 1},
    {32, &CMVL_UIFrontEndHost::SelectWorldRow, 2}, {33, &CMVL_UIFrontEndHost::SelectWorldRow, 2},
    {34, &CMVL_UIFrontEndHost::SelectWorldRow, 3}, {35, &CMVL_UIFrontEndHost::SelectWorldRow, 3},
    {36, &CMVL_UIFrontEndHost::SelectWorldRow, 4}, {37, &CMVL_UIFrontEndHost::SelectWorldRow, 4},
    {40, &CMVL_UIFrontEndHost::SelectWorldRow, 5}, {41, &CMVL_UIFrontEndHost::SelectWorldRow, 5},
    {38, &CMVL_UIFrontEndHost::SelectWorldRow, 6}, {39, &CMVL_UIFrontEndHost::SelectWorldRow, 6},
    {46, &CMVL_UIFrontEndHost::ScrollWorldRows, 1}, {47, &CMVL_UIFrontEndHost::ScrollWorldRows, 0},
};

constexpr ClickRow kLineupRows[] = {
    {138, &CMVL_UIFrontEndHost::SetCreationPage, 0}, {141, &CMVL_UIFrontEndHost::RotateLineUp, 0},
    {142, &CMVL_UIFrontEndHost::RotateLineUp, 1},
};

constexpr ClickRow kLooksRows[] = {
    {178, &CMVL_UIFrontEndHost::CycleHairColour, 0}, {179, &CMVL_UIFrontEndHost::CycleHairColour, 1},
    {181, &CMVL_UIFrontEndHost::CycleFace, 0},       {182, &CMVL_UIFrontEndHost::CycleFace, 1},
    {184, &CMVL_UIFrontEndHost::CycleBodySkin, 0},   {185, &CMVL_UIFrontEndHost::CycleBodySkin, 1},
    {188, &CMVL_UIFrontEndHost::CycleHair, 0},       {189, &CMVL_UIFrontEndHost::CycleHair, 1},
    {191, &CMVL_UIFrontEndHost::SetCreationPage, 2}, {192, &CMVL_UIFrontEndHost::ResetCreationValues, 1},
};

// The character screen's attribute buttons: down, up, the value box and the attribute they change.
struct AttributeRow {
    uint32_t down, up, value;
    int32_t attribute;
};
// Attributes are not in id order: 90-92 change attribute 1, 94-96 attribute 3, and 98-100
// attribute 2.
constexpr AttributeRow kAttributeRows[] = {
    {90, 91, 92, 1}, {94, 95, 96, 3}, {98, 99, 100, 2}, {102, 103, 104, 5}, {106, 107, 108, 4},
};

// The creation list row of an object: rows 1-14 of the first layout (62, then 66-78), 1-7 of the second
// (118-124); 0 for another object.
int32_t CreationRow(uint32_t id) {
    if (id == 62) return 1;
    // Id 70 gives row 6 and 78 gives row 14.
    if (id >= 66 && id <= 78) return static_cast<int32_t>(id) - 64;
    if (id >= 118 && id <= 124) return static_cast<int32_t>(id) - 117;
    return 0;
}

// Linear search; the first row with the id wins, and null is returned when none has it.
const ClickRow* FindRow(const ClickRow* begin, const ClickRow* end, uint32_t id) {
    for (const ClickRow* row = begin; row != end; ++row)
        if (row->id == id) return row;
    return nullptr;
}

// The login texts as the login exchange takes them: bytes, within the limit, printable ASCII only.
bool IsLoginText(const std::u16string& text, int32_t limit) {
    // The limit counts UTF-16 units, and empty text passes. With every unit in 0x20..0x7E,
    // narrowing each unit to a char keeps its value.
    if (static_cast<int32_t>(text.size()) > limit) return false;
    for (char16_t unit : text)
        if (unit < 0x20 || unit > 0x7E) return false;
    return true;
}

// Zeroes a buffer that held a password; the stores are kept although the buffer dies after them.
void Wipe(char* buffer, size_t size) {
    volatile char* p = buffer;
    for (size_t i = 0; i < size; ++i) p[i] = 0;
}

} // namespace

// The open windows' handlers in the order they are asked; the first that handles an event ends the dispatch.
const CMVL_UIEvent::WindowHandler CMVL_UIEvent::kWindowHandlers[] = {
    {kWinNotice1146, &CMVL_UIEvent::OnNoticeEvent},
    {kWinContainer107, &CMVL_UIEvent::OnStashEvent},
    {kWinLoot163, &CMVL_UIEvent::OnLootEvent},
    {kWinQuestionBox, &CMVL_UIEvent::OnQuestionEvent},
    {kWinAmount99, &CMVL_UIEvent::OnAmountDialogEvent},
    {kWinMerchant339, &CMVL_UIEvent::OnMerchantEvent},
    {kWinSidePocket176, &CMVL_UIEvent::OnSidePocketEvent},
    {kWinTrade136, &CMVL_UIEvent::OnTradeEvent},
    {kWinPopupMenu671, &CMVL_UIEvent::OnPopupMenuEvent},
    {kWinBrother632, &CMVL_UIEvent::OnBrotherEvent},
    {kWinFriend654, &CMVL_UIEvent::OnFriendEvent},
    {kWinClan643, &CMVL_UIEvent::OnClanEvent},
    {kWinHotbar6, &CMVL_UIEvent::OnHotbarEvent},
    {kWinMiniMap34, &CMVL_UIEvent::OnMiniMapEvent},
    {kWinOptions, &CMVL_UIEvent::OnOptionsEvent},
    {kWinAuction695, &CMVL_UIEvent::OnAuctionEvent},
    {kWinConnection0, &CMVL_UIEvent::OnPingIndicatorEvent},
    {kWinWho746, &CMVL_UIEvent::OnWhoEvent},
    {kWinIgnore735, &CMVL_UIEvent::OnIgnoreEvent},
    {kWinClanBan757, &CMVL_UIEvent::OnClanBanEvent},
    {kWinQuantity768, &CMVL_UIEvent::OnQuantityDialogEvent},
    {kWinFilter775, &CMVL_UIEvent::OnFilterEvent},
    {kWinBugReport816, &CMVL_UIEvent::OnBugReportEvent},
    {kWinTarget880, &CMVL_UIEvent::OnTargetEvent},
    {kWinTellTab875, &CMVL_UIEvent::OnTellTargetEvent},
    {kWinGuardRange1152, &CMVL_UIEvent::OnGuardRangeEvent},
    {kWinLargeMap891, &CMVL_UIEvent::OnMapEvent},
    {kWinGuildName911, &CMVL_UIEvent::OnGuildCreateEvent},
    {kWinClanInfo927, &CMVL_UIEvent::OnClanInfoEvent},
    {kWinGuildList916, &CMVL_UIEvent::OnGuildListEvent},
    {kWinGuildMember934, &CMVL_UIEvent::OnGuildMemberEvent},
    {kWinChainPower947, &CMVL_UIEvent::OnChainPowerEvent},
    {kWinMerchant994, &CMVL_UIEvent::OnShopEvent},
    {kWinClanUpgrade1074, &CMVL_UIEvent::OnClanUpgradeEvent},
    {kWinTip1160, &CMVL_UIEvent::OnTipEvent},
    {kWinSmallParty1188, &CMVL_UIEvent::OnPartyWindowEvent},
    {kWinGuildInfo1230, &CMVL_UIEvent::OnGuildInfoEvent},
    {kWinTutorial1244, &CMVL_UIEvent::OnTutorialEvent},
};

// Copies the first four bytes of the event data with memcpy, so no alignment is assumed; null data
// reads as 0.
int32_t CMVL_UIEvent::EventWord(const void* data) {
    int32_t word = 0;
    if (data) std::memcpy(&word, data, sizeof word);
    return word;
}

// Two words, x then y; null data gives (0, 0).
void CMVL_UIEvent::EventPointer(const void* data, int32_t& x, int32_t& y) {
    int32_t words[2] = {0, 0};
    if (data) std::memcpy(words, data, sizeof words);
    x = words[0];
    y = words[1];
}

// Both the dispatch result and the object are dropped.
void CMVL_UIEvent::OnEvent(uint32_t id, int32_t kind, void* data, CGUIObject*) {
    DispatchEvent(id, kind, data);
}

// Returns 0 without a host, so the handlers below need no check of their own. States of neither
// family also get 0.
int32_t CMVL_UIEvent::DispatchEvent(uint32_t id, int32_t kind, const void* data) {
    if (!m_host) return 0;
    if (StateFamily(m_state.uiState) == kGameFamily) return DispatchGameEvent(id, kind, data);
    if (StateFamily(m_state.uiState) != kMenuFamily) return 0;
    // The boxes are modal: while one is open no screen control reacts.
    if (m_state.windows[kWinMenuMessageBox]) return OnMessageBoxEvent(id, kind);
    // Only one box is asked: the message box before the question box, and the question box before
    // the wait box.
    if (m_state.windows[kWinQuestionBox]) return OnQuestionEvent(id, kind, data);
    if (m_state.windows[kWinMenuWaitBox]) return OnWaitBoxEvent(id, kind);
    switch (m_state.uiState) {
    case kStateTitle: return OnTitleEvent(id, kind);
    case kStateLogin: return OnLoginEvent(id, kind, data);
    case kStateWorldList: return OnWorldListEvent(id, kind);
    // The character list and creation screens share one handler.
    case kStateCharacterList:
    case kStateCreation: return OnCharacterScreenEvent(id, kind, data);
    case kStateNotice: return OnNoticeScreenEvent(id, kind);
    case kStateLineup: return OnLineupEvent(id, kind);
    case kStateLooks: return OnLooksEvent(id, kind);
    default: return 0;
    }
}

// While the interface is hidden, only a left click on 49 or 65 is taken, and it shows the
// interface again; every other event is left unhandled.
int32_t CMVL_UIEvent::DispatchGameEvent(uint32_t id, int32_t kind, const void* data) {
    const bool click = kind == kEvClick || kind == kEvRightClick;
    if (m_state.interfaceHidden) {
        if (kind != kEvClick || (id != 49 && id != 65)) return 0;
        ToggleInterface(1);
        return 1;
    }
    // A click elsewhere takes the focus from a button, never from a box the player is typing into.
    if (click && GetFocus() && !IsTextEntryActive(GetFocus()->GetEventId())) KillFocus(1);
    for (const WindowHandler& w : kWindowHandlers) {
        if (!m_state.windows[w.window]) continue;
        // A window whose handler returns 0 lets the event on to the next open window.
        if (const int32_t handled = (this->*w.handler)(id, kind, data)) return handled;
        // The popup menu closes on a click anywhere but on its entries.
        if (w.window == kWinPopupMenu671 && click) ShowPopupMenu(0, 0, -1, -1);
    }
    // The HUD comes after every open window, and the current page's handler comes last.
    if (const int32_t handled = OnHudEvent(id, kind, data)) return handled;
    switch (m_state.uiState) {
    case kStateCharacter: return OnCharacterWindowEvent(id, kind, data);
    case kStateInventory: return OnInventoryEvent(id, kind, data);
    case kStateSkills: return OnSkillPageEvent(id, kind, data);
    case kStateStances: return OnStancePageEvent(id, kind, data);
    case kStatePowers: return OnPowerPageEvent(id, kind, data);
    case kStateParty: return OnPartyScreenEvent(id, kind, data);
    case kStateQuests: return OnQuestEvent(id, kind, data);
    default: return 0;
    }
}

int32_t CMVL_UIEvent::OnPopupMenuEvent(uint32_t id, int32_t kind, const void*) {
    // Entries are 673, 675 and so on up to the last row. 677 is offset 4, so it runs action 3.
    // Either button runs the action.
    if (id < kPopupFirstEntry || id > kPopupFirstEntry + 2 * (kPopupRows - 1) || (id - kPopupFirstEntry) % 2) return 0;
    if (kind != kEvClick && kind != kEvRightClick) return 0;
    CallPort(m_world, &CMVL_UIWorldHost::ExecuteMenuAction, static_cast<int32_t>(id - kPopupFirstEntry) / 2 + 1);
    m_host->BlockWorldClick(1);
    return 1;
}

// The limit applies to the length before insertion, so the box ends with at most limit units.
// asciiOnly drops anything outside printable ASCII.
void CMVL_UIEvent::TypeLimited(uint32_t id, const void* data, int32_t limit, bool asciiOnly) {
    CGUITextBox* box = FindAnyTextBox(id, 0);
    const int32_t ch = EventWord(data);
    if (!box || box->GetLength() >= limit) return;
    if (asciiOnly && (ch < 0x20 || ch > 0x7E)) return;
    box->InputChar(static_cast<char16_t>(ch));
}

void CMVL_UIEvent::EraseLast(uint32_t id) {
    if (CGUITextBox* box = FindAnyTextBox(id, 0)) box->Backspace();
}

// Logs out, returns to the title and shows the cannot-connect message with its OK button.
void CMVL_UIEvent::FailToTitle() {
    m_host->Logout(1);
    ReturnToTitle();
    ShowMessage(1, kTextCannotConnect, 0, 0, 1);
}

// 5 opens the login screen, 6 the notice screen, and 7 quits; only clicks count.
int32_t CMVL_UIEvent::OnTitleEvent(uint32_t id, int32_t kind) {
    if (kind != kEvClick) return 0;
    switch (id) {
    case 5: OpenLoginScreen(); break;
    case 6: OpenNoticeScreen(); break;
    case 7: m_host->PostQuit(); break;
    default: return 0;
    }
    m_host->BlockWorldClick(1);
    return 1;
}

int32_t CMVL_UIEvent::OnLoginEvent(uint32_t id, int32_t kind, const void* data) {
    // Every event on either login box is consumed. Tab toggles between the boxes, Enter submits,
    // and Escape returns to the title.
    if (id == kUserNameBox || id == kPasswordBox) {
        if (kind == kEvChar) {
            // The password box takes no more than the login sends: a longer password would be cut unseen.
            TypeLimited(id, data, kMaxLoginText, true);
        } else if (kind == kEvKey) {
            switch (EventWord(data)) {
            case kKeyBackspace: EraseLast(id); break;
            case kKeyTab: SetFocus(id == kUserNameBox ? kPasswordBox : kUserNameBox); break;
            case kKeyEnter: SubmitLogin(); break;
            case kKeyEscape: ReturnToTitle(); break;
            default: break;
            }
        }
        return 1;
    }
    if (kind != kEvClick) return 0;
    switch (id) {
    case 13: break;   // the check box only keeps its state
    case 18: SubmitLogin(); break;
    case 19: ReturnToTitle(); break;
    default: return 0;
    }
    m_host->BlockWorldClick(1);
    return 1;
}

// Empty fields are ignored silently. Both texts are checked again before narrowing. The host then
// validates and logs in with the byte copies, which are wiped before any outcome is shown.
void CMVL_UIEvent::SubmitLogin() {
    CGUITextBox* nameBox = FindAnyTextBox(kUserNameBox, 0);
    CGUITextBox* passwordBox = FindAnyTextBox(kPasswordBox, 0);
    if (!nameBox || !passwordBox || !m_host) return;
    const std::u16string& name = nameBox->GetText();
    const std::u16string& password = passwordBox->GetText();
    if (name.empty() || password.empty()) return;
    // A composition commit reaches the boxes without the typing test; cutting its units to bytes would
    // log in with another name or password.
    if (!IsLoginText(name, kMaxLoginText) || !IsLoginText(password, kMaxLoginText)) {
        ShowMessage(1, kTextBadLoginCharacter, 0, 0, 1);
        return;
    }
    // The buffers are zeroed and one byte longer than kMaxLoginText. The check above keeps each
    // text within the limit, so a 12-unit name leaves name8[12] as its terminator.
    char name8[kMaxLoginText + 1] = {};
    char password8[kMaxLoginText + 1] = {};
    for (size_t i = 0; i < name.size(); ++i) name8[i] = static_cast<char>(name[i]);
    for (size_t i = 0; i < password.size(); ++i) password8[i] = static_cast<char>(password[i]);
    const bool valid = m_host->IsValidName(name8, password8);
    // Login runs only for a valid pair. A result below 0 counts as failure; 0 or more counts as
    // started and hides the login window.
    const int32_t started = valid ? m_host->Login(name8, password8) : 0;
    Wipe(name8, sizeof name8);
    Wipe(password8, sizeof password8);
    if (!valid) {
        ShowMessage(1, kTextBadLoginCharacter, 0, 0, 1);
    } else if (started < 0) {
        FailToTitle();
    } else {
        ShowEnabled(kLoginWindow, 0);
    }
}

// Applies only while the login screen's name or password box has focus. The box's text joined with
// the commit must pass the login check, or the commit is refused with 0 and a message. For
// example, "abc" plus a 2-unit commit is tested as 5 units. Any other commit goes to the base
// handler.
int32_t CMVL_UIEvent::CommitImeText(const char16_t* text, int32_t n) {
    const CGUIObject* focus = GetFocus();
    const uint32_t id = focus ? focus->GetEventId() : 0;
    if (m_state.uiState == kStateLogin && (id == kUserNameBox || id == kPasswordBox) && text && n > 0) {
        // A commit passes the typing test: the box would cut it at its length or width, and the login would
        // cut its units to bytes, each time sending another name or password than the one entered.
        CGUITextBox* box = FindAnyTextBox(id, 0);
        std::u16string joined = box ? box->GetText() : std::u16string();
        joined.append(text, static_cast<size_t>(n));
        if (!IsLoginText(joined, kMaxLoginText)) {
            ShowMessage(1, kTextBadLoginCharacter, 0, 0, 1);
            return 0;
        }
    }
    return CGUIEventHandler::CommitImeText(text, n);
}

// Table rows select or scroll worlds; 42 logs out to the title and 43 submits the selected world.
int32_t CMVL_UIEvent::OnWorldListEvent(uint32_t id, int32_t kind) {
    if (kind != kEvClick) return 0;
    if (const ClickRow* row = FindRow(std::begin(kWorldListRows), std::end(kWorldListRows), id)) {
        CallPort(m_frontEnd, row->action, row->value);
    } else if (id == 42) {
        m_host->Logout(1);
        ReturnToTitle();
    } else if (id == 43) {
        SubmitWorld();
    } else {
        return 0;
    }
    m_host->BlockWorldClick(1);
    return 1;
}

// A result below 0 fails back to the title. Otherwise the waiting message shows without its OK
// button, since okShown is 0.
void CMVL_UIEvent::SubmitWorld() {
    if (!m_host) return;
    if (m_host->SelectWorld() < 0) {
        FailToTitle();
        return;
    }
    ShowMessage(1, kTextWaiting, 0, 0, 0);
}

// The new-character row requests creation and has no failure path. Any other row requests zone
// info and fails to the title below 0. Both cases then show the waiting message.
void CMVL_UIEvent::SubmitCharacter() {
    if (!m_host) return;
    if (m_host->IsNewCharacterRowSelected()) {
        m_host->RequestCharacterCreation();
    } else if (m_host->RequestZoneInfo() < 0) {
        FailToTitle();
        return;
    }
    ShowMessage(1, kTextWaiting, 0, 0, 0);
}

int32_t CMVL_UIEvent::OnCharacterScreenEvent(uint32_t id, int32_t kind, const void* data) {
    // The name box consumes all its events: typing is capped at 19 units, Enter and Escape call
    // CreationNext with 1 and 0, and Tab drops the focus.
    if (id == kCreationNameBox) {
        if (kind == kEvChar) {
            TypeLimited(id, data, kCreationNameLimit, false);
        } else if (kind == kEvKey) {
            switch (EventWord(data)) {
            case kKeyBackspace:
            case kKeyDelete: EraseLast(id); break;
            case kKeyTab: KillFocus(0); break;
            case kKeyEnter: CallPort(m_frontEnd, &CMVL_UIFrontEndHost::CreationNext, 1); break;
            case kKeyEscape: CallPort(m_frontEnd, &CMVL_UIFrontEndHost::CreationNext, 0); break;
            default: break;
            }
        }
        return 1;
    }
    // Hovering shows help for a creation row or for an attribute's controls; other hovers are not
    // handled.
    if (kind == kEvHover) {
        if (const int32_t row = CreationRow(id)) {
            CallPort(m_frontEnd, &CMVL_UIFrontEndHost::ShowEntryHelp, row);
            return 1;
        }
        for (const AttributeRow& a : kAttributeRows) {
            if (id == a.down || id == a.up || id == a.value) {
                CallPort(m_frontEnd, &CMVL_UIFrontEndHost::ShowAttributeHelp, a.attribute);
                return 1;
            }
        }
        return 0;
    }
    if (kind != kEvClick) return 0;
    bool acted = true;
    if (const int32_t row = CreationRow(id)) {
        CallPort(m_frontEnd, &CMVL_UIFrontEndHost::ClickCreationEntry, row);
    } else {
        switch (id) {
        case 64: CallPort(m_frontEnd, &CMVL_UIFrontEndHost::ScrollCreationList, 1); break;
        case 65: CallPort(m_frontEnd, &CMVL_UIFrontEndHost::ScrollCreationList, 0); break;
        // Consumed without an action.
        case 81: case 111: case 113: case 125: break;
        case 82: case 116: case 127: CallPort(m_frontEnd, &CMVL_UIFrontEndHost::CreationNext, 0); break;
        case 83: case 115: case 126: CallPort(m_frontEnd, &CMVL_UIFrontEndHost::CreationNext, 1); break;
        case 84: m_host->PrepareCharacterDelete(); break;
        case 135: CallPort(m_frontEnd, &CMVL_UIFrontEndHost::ResetCreationValues, 0); break;
        default: acted = false; break;
        }
        // Runs only when the switch found nothing. Id 95 is the up button of attribute 3, so it
        // calls ChangeAttribute(3, 1). A value-box id is consumed without change, and acted stops
        // the loop at the first match.
        for (const AttributeRow& a : kAttributeRows) {
            if (acted) break;
            if (id == a.down || id == a.up)
                CallPort(m_frontEnd, &CMVL_UIFrontEndHost::ChangeAttribute, a.attribute, id == a.up ? 1 : 0);
            acted = id == a.down || id == a.up || id == a.value;
        }
    }
    if (!acted) return 0;
    m_host->BlockWorldClick(1);
    return 1;
}

int32_t CMVL_UIEvent::OnNoticeScreenEvent(uint32_t id, int32_t kind) {
    if (kind != kEvClick || id != 2) return 0;
    ReturnToTitle();
    m_host->BlockWorldClick(1);
    return 1;
}

// 139 takes the figure; 144 picks one at the host's last mouse position.
int32_t CMVL_UIEvent::OnLineupEvent(uint32_t id, int32_t kind) {
    if (kind != kEvClick) return 0;
    if (const ClickRow* row = FindRow(std::begin(kLineupRows), std::end(kLineupRows), id)) {
        CallPort(m_frontEnd, row->action, row->value);
    } else if (id == 139) {
        CallPort(m_frontEnd, &CMVL_UIFrontEndHost::TakeLineUpFigure);
    } else if (id == 144) {
        int32_t x = 0, y = 0;
        m_host->GetLastMousePos(x, y);
        CallPort(m_frontEnd, &CMVL_UIFrontEndHost::PickLineUpFigure, x, y);
    } else {
        return 0;
    }
    m_host->BlockWorldClick(1);
    return 1;
}

// 190 builds the line-up before opening its screen; 193 places the menu camera.
int32_t CMVL_UIEvent::OnLooksEvent(uint32_t id, int32_t kind) {
    if (kind != kEvClick) return 0;
    if (const ClickRow* row = FindRow(std::begin(kLooksRows), std::end(kLooksRows), id)) {
        CallPort(m_frontEnd, row->action, row->value);
    } else if (id == 190) {
        CallPort(m_frontEnd, &CMVL_UIFrontEndHost::BuildLineUp);
        OpenLineupScreen();
    } else if (id == 193) {
        CallPort(m_frontEnd, &CMVL_UIFrontEndHost::PlaceMenuCamera, 1, 0);
    } else {
        return 0;
    }
    m_host->BlockWorldClick(1);
    return 1;
}

// Text object 152 swallows every event, and 153 closes the box on a click. Other ids return 0, and
// DispatchEvent then asks no other handler.
int32_t CMVL_UIEvent::OnMessageBoxEvent(uint32_t id, int32_t kind) {
    if (id == 152) return 1;
    if (id != 153) return 0;
    if (kind == kEvClick) {
        ShowMessage(0, 0, 0, 0, 0);
        m_host->BlockWorldClick(1);
    }
    return 1;
}

// Cancel aborts the connection through the front end and hides the box.
int32_t CMVL_UIEvent::OnWaitBoxEvent(uint32_t id, int32_t kind) {
    if (id != 163) return 0;
    if (kind == kEvClick) {
        CallPort(m_frontEnd, &CMVL_UIFrontEndHost::AbortConnect);
        ShowWaitBox(0, 0, 0, nullptr, 0);
    }
    return 1;
}

// Ids depend on the family. Menus use 148 for yes and 149 for no. In-game, 1185 is yes, 1184 and
// 1186 are no, 1181 drags the box, and 1187 shows item info while leaving the box open. Accepting
// or declining closes the box.
int32_t CMVL_UIEvent::OnQuestionEvent(uint32_t id, int32_t kind, const void* data) {
    const bool menu = StateFamily(m_state.uiState) == kMenuFamily;
    const uint32_t text = menu ? 145 : 1180, frame = menu ? 147 : 1183;
    const uint32_t yes = menu ? 148 : 1185, no = menu ? 149 : 1184;
    if (id == text || id == frame) return 1;
    if (!menu && id == 1181) return TitleBarEvent(1180, kind, data);
    const bool accept = id == yes;
    const bool decline = id == no || (!menu && id == 1186);
    const bool itemInfo = !menu && id == 1187;
    if (!accept && !decline && !itemInfo) return 0;
    if (kind != kEvClick) return 1;
    if (itemInfo) {
        CallPort(m_world, &CMVL_UIWorldHost::ShowDialogItemInfo);
    } else {
        if (accept) m_host->AcceptDialog();
        else m_host->DeclineDialog();
        ShowQuestion(0, 0, 0, nullptr);
    }
    m_host->BlockWorldClick(1);
    return 1;
}
