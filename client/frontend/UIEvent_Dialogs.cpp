/*
 * Event handlers for the small game windows: the amount and quantity dialogs, guild creation, bug
 * report, notice, ping indicator, chain power, tips and tutorial. Each takes an object id, the
 * event kind and its data. It returns nonzero when it consumed the event, which ends the dispatch,
 * or 0 so that later handlers are asked. Text-entry boxes send character events through
 * TypeLimited and read key codes with EventWord. Title bars drag their window through
 * TitleBarEvent, and BlockClick keeps a handled click from also reaching the world.
 */
#include "client/frontend/UIEvent.h"

#include "client/frontend/UIHost.h"
#include "gui/GUITextBox.h"

namespace {

constexpr int32_t kKeyBackspace = 8, kKeyTab = 9, kKeyEnter = 13, kKeyEscape = 27, kKeyDelete = 46;
constexpr uint32_t kAmountEntry = 106, kQuantityEntry = 772, kGuildNameEntry = 912, kBugLineEntry = 821,
                   kBugTextEntry = 824;
constexpr int32_t kGuildNameLimit = 19;
// INT32_MAX as a limit, so the length check in TypeLimited never stops typing.
constexpr int32_t kNoLimit = 0x7FFFFFFF;

// The chain-power grid: three rows of five cells, each row's cells two ids apart.
constexpr uint32_t kChainGridRows[] = {959, 972, 985};
// Each row's slot object, matched to kChainGridRows by index.
constexpr uint32_t kChainSlots[] = {957, 970, 983};

bool IsDigit(int32_t ch) { return ch >= u'0' && ch <= u'9'; }

} // namespace

// Always returns 1, so title-bar events end the dispatch. It uses m_host unchecked; DispatchEvent
// returns before any handler runs when m_host is null.
int32_t CMVL_UIEvent::TitleBarEvent(uint32_t window, int32_t kind, const void* data) {
    if (kind == kEvLeftDown) {
        SetWindowOrder(window, 1);
        m_host->BlockWorldClick(1);
    } else if (kind == kEvMove && m_host->IsLeftButtonHeld()) {
        // By the pointer's travel from where the game last saw it to where the event puts it.
        int32_t x = 0, y = 0;
        EventPointer(data, x, y);
        DragWindowById(window, x, y, 0, 0);
    }
    return 1;
}

// Left clicks always block the world click, and right clicks only when rightBlocks is set. Every
// other kind passes through but is still reported as handled.
int32_t CMVL_UIEvent::BlockClick(int32_t kind, bool rightBlocks) {
    if (kind == kEvClick || (kind == kEvRightClick && rightBlocks)) m_host->BlockWorldClick(1);
    return 1;
}

// Buttons 103, 102 and 101/104 send the first, second and third reply. In the entry box, Enter
// sends the selected amount and Escape sends the third reply, as 101 and 104 do. Every reply
// closes the dialog.
int32_t CMVL_UIEvent::OnAmountDialogEvent(uint32_t id, int32_t kind, const void* data) {
    // The reply the button or key chose goes, then the dialog closes.
    auto reply = [&](void (CMVL_UIHost::*send)()) {
        CallPort(m_world, &CMVL_UIWorldHost::PrepareAmountReplies);
        (m_host->*send)();
        ShowAmountDialog(0);
    };
    switch (id) {
    case 100: return TitleBarEvent(99, kind, data);
    case 101:
    case 104:
    case 102:
    case 103:
        // Non-click events on the buttons are consumed without acting.
        if (kind != kEvClick) return 1;
        reply(id == 103 ? &CMVL_UIHost::SendFirstAmountReply
                        : id == 102 ? &CMVL_UIHost::SendSecondAmountReply : &CMVL_UIHost::SendThirdAmountReply);
        m_host->BlockWorldClick(1);
        return 1;
    case kAmountEntry:
        // Only digits are typed; clicks in the box still block the world click.
        if (kind == kEvChar && IsDigit(EventWord(data))) TypeLimited(id, data, kNoLimit, false);
        if (kind == kEvClick) m_host->BlockWorldClick(1);
        if (kind != kEvKey) return 1;
        switch (EventWord(data)) {
        case kKeyBackspace:
        case kKeyDelete: EraseLast(id); break;
        case kKeyEnter: reply(&CMVL_UIHost::SendSelectedAmountReply); break;
        case kKeyEscape: reply(&CMVL_UIHost::SendThirdAmountReply); break;
        default: break;
        }
        return 1;
    default: return 0;
    }
}

// Enter and Escape in the entry box do what buttons 773 and 770 do, then drop the focus.
int32_t CMVL_UIEvent::OnQuantityDialogEvent(uint32_t id, int32_t kind, const void* data) {
    switch (id) {
    case 769: return TitleBarEvent(768, kind, data);
    case 770:
    case 774: return ClickAndBlock(kind, m_host, &CMVL_UIHost::CloseDialogWindow, false);
    case 773: return ClickAndBlock(kind, m_host, &CMVL_UIHost::OnAuctionPriceEntered, false);
    case kQuantityEntry:
        if (kind == kEvChar && IsDigit(EventWord(data))) TypeLimited(id, data, kNoLimit, false);
        if (kind != kEvKey) return 1;
        switch (EventWord(data)) {
        case kKeyBackspace:
        case kKeyDelete: EraseLast(id); break;
        case kKeyEnter: m_host->OnAuctionPriceEntered(); KillFocus(0); break;
        case kKeyEscape: m_host->CloseDialogWindow(); KillFocus(0); break;
        default: break;
        }
        return 1;
    default: return 0;
    }
}

int32_t CMVL_UIEvent::OnGuildCreateEvent(uint32_t id, int32_t kind, const void* data) {
    switch (id) {
    case kGuildNameEntry:
        // Any character is typed, up to 19 units.
        if (kind == kEvChar) TypeLimited(id, data, kGuildNameLimit, false);
        if (kind != kEvKey) return 1;
        switch (EventWord(data)) {
        case kKeyBackspace:
        case kKeyDelete: EraseLast(id); break;
        case kKeyEscape: KillFocus(0); break;
        default: break;
        }
        return 1;
    // The buttons let their events on to the later handlers.
    case 913: ClickAndBlock(kind, m_world, &CMVL_UIWorldHost::SubmitGuildCreation, false); return 0;
    case 914:
        if (kind == kEvClick) ShowGuildCreateDialog(0);
        BlockClick(kind, false);
        return 0;
    default: return 0;
    }
}

// Tab swaps the focus between the two entry boxes, and Escape empties the focused box; only
// Backspace erases. Buttons 825 and 826 close the window and 827 runs the report; right clicks on
// them are blocked too.
int32_t CMVL_UIEvent::OnBugReportEvent(uint32_t id, int32_t kind, const void* data) {
    switch (id) {
    case 819: return TitleBarEvent(816, kind, data);
    case kBugLineEntry:
    case kBugTextEntry:
        if (kind == kEvChar) TypeLimited(id, data, kNoLimit, false);
        if (kind != kEvKey) return 1;
        switch (EventWord(data)) {
        case kKeyBackspace: EraseLast(id); break;
        case kKeyTab: SetFocus(id == kBugLineEntry ? kBugTextEntry : kBugLineEntry); break;
        case kKeyEnter: KillFocus(0); break;
        case kKeyEscape: ClearBox(id); KillFocus(0); break;
        default: break;
        }
        return 1;
    case 825:
    case 826:
        if (kind == kEvClick) ShowBugReportWindow(0, 1);
        return BlockClick(kind, true);
    case 827:
        if (kind == kEvClick) CallPort(m_world, &CMVL_UIWorldHost::RunBugReport, 0);
        return BlockClick(kind, true);
    default: return 0;
    }
}

int32_t CMVL_UIEvent::OnNoticeEvent(uint32_t id, int32_t kind, const void* data) {
    if (id == 1147) return TitleBarEvent(1146, kind, data);
    if (id != 1150 && id != 1151) return 0;
    if (kind != kEvClick) return 1;
    // 1151 answers the respawn prompt with 1 and 1150 with 0; either choice hides the notice.
    CallPort(m_world, &CMVL_UIWorldHost::AnswerRespawnPrompt, id == 1151 ? 1 : 0);
    ShowNotice(0, 0, 0, 0);
    m_host->BlockWorldClick(1);
    return 1;
}

// Ids 0 to 5 all belong to the indicator and are consumed; only a click on 2 closes it.
int32_t CMVL_UIEvent::OnPingIndicatorEvent(uint32_t id, int32_t kind, const void*) {
    if (id > 5) return 0;
    if (kind == kEvClick && id == 2) ShowPingIndicator(0, 1);
    return BlockClick(kind, false);
}

int32_t CMVL_UIEvent::OnChainPowerEvent(uint32_t id, int32_t kind, const void* data) {
    const bool click = kind == kEvClick;
    const int32_t button = click ? 1 : 0;
    if (id == 949) return TitleBarEvent(947, kind, data);
    if (id == 952) {
        if (click) ShowChainPowerWindow(0, 1);
        return BlockClick(kind, true);
    }
    if (id == 953 || id == 954) {
        if (click) CallPort(m_world, &CMVL_UIWorldHost::ScrollChainPowerBar, id == 954 ? 1 : 0);
        return BlockClick(kind, true);
    }
    // A cell lies at an even offset of up to 8 from its row base. Id 963 is offset 4 from 959, so
    // it is row 1, column 3. A left click passes button 1 and a right click button 0; other kinds
    // are consumed without acting.
    for (int32_t row = 0; row < 3; ++row) {
        const bool slot = id == kChainSlots[row];
        const bool cell = id >= kChainGridRows[row] && id <= kChainGridRows[row] + 8 && (id - kChainGridRows[row]) % 2 == 0;
        if (!slot && !cell) continue;
        if (!click && kind != kEvRightClick) return 1;
        if (slot) CallPort(m_world, &CMVL_UIWorldHost::OnChainPowerSlot, row + 1, button, 0);
        else CallPort(m_world, &CMVL_UIWorldHost::OnChainPowerGridClick, row + 1,
                 static_cast<int32_t>(id - kChainGridRows[row]) / 2 + 1, button);
        m_host->BlockWorldClick(1);
        return 1;
    }
    return 0;
}

int32_t CMVL_UIEvent::OnTipEvent(uint32_t id, int32_t kind, const void*) {
    switch (id) {
    case 1163: return ClickAndBlock(kind, m_world, &CMVL_UIWorldHost::CloseTipWindow, false);
    case 1167: return ClickAndBlock(kind, m_world, &CMVL_UIWorldHost::ShowNextTip, false);
    case 1179: return BlockClick(kind, false);   // the check box is read when the tips close
    default: return 0;
    }
}

int32_t CMVL_UIEvent::OnTutorialEvent(uint32_t id, int32_t kind, const void* data) {
    switch (id) {
    case 1245:
    case 1246: return TitleBarEvent(1244, kind, data);
    case 1260:
        // 1260 closes the prompt; 1261 answers it with 1 and 1262 with 0.
        if (kind == kEvClick) ShowTutorialPrompt(0);
        return BlockClick(kind, false);
    case 1261:
    case 1262:
        if (kind == kEvClick) CallPort(m_world, &CMVL_UIWorldHost::AnswerTutorialPrompt, id == 1261 ? 1 : 0);
        return BlockClick(kind, false);
    default: return 0;
    }
}
