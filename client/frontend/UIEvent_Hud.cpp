/*
 * Routes HUD events by object id to the context menu buttons, the controls and channel tabs of
 * each chat layout, the message and info windows, and the chat entry box. OnHudEvent returns 1 for
 * an id it owns and 0 otherwise, and it calls BlockWorldClick after handled clicks so they do not
 * also act on the world. Keys in the chat entry box drive SubmitChatLine and RecallChatLine, which
 * share m_chatHistory and move its cursor through the entries' prev and next links. AddChatLine
 * and AddInfoLine append text to the current layout's box and to the info box.
 */
#include "client/frontend/UIEvent.h"

#include "client/app/MVL_Game.h"
#include "client/frontend/UIHost.h"
#include "gui/GUITextBox.h"
#include "platform/core/DebugOutput.h"

#include <algorithm>

namespace {

// kInfoBox is the same box that ShowInfoWindow clears on close.
constexpr uint32_t kChatEntryBox = 946, kInfoWindow = 665, kInfoBox = 670, kMessageWindow = 66;
// Compared against EventWord(data) for kEvKey events on the chat entry box.
constexpr int32_t kKeyBackspace = 8, kKeyTab = 9, kKeyEnter = 13, kKeyEscape = 27, kKeyPageUp = 33,
                  kKeyPageDown = 34;

// The chat type of the request for each channel.
constexpr uint32_t kChannelChatTypes[CMVL_UIEvent::kChatChannels] = {1, 16, 32, 8, 512, 256};

// Per chat layout, the objects besides its window, box and tabs.
struct ChatLayoutControls {
    uint32_t titleBar, close, layoutButton;
};
// One entry per chat layout. OnHudEvent pairs each entry with kChatLayoutObjects at the same
// index.
constexpr ChatLayoutControls kChatLayoutControls[CMVL_UIEvent::kChatLayouts] = {
    {75, 77, 80}, {1050, 1040, 1052}, {1069, 1059, 1071},
};

// HUD buttons that open a context menu on a click.
struct ContextButton {
    uint32_t id;
    int32_t menu;
};
// Each entry pairs a button id with the menu number passed to BuildContextMenu. Both 49 and 65
// open menu 17.
constexpr ContextButton kContextButtons[] = {{44, 21}, {49, 17}, {65, 17}, {50, 27}, {51, 28}, {52, 29}, {53, 30}};

} // namespace

// Checks run in a fixed order: context buttons, then the chat layouts, then single ids, and last
// the chat entry box. Without a host, or for an unknown id, it returns 0.
int32_t CMVL_UIEvent::OnHudEvent(uint32_t id, int32_t kind, const void* data) {
    if (!m_host) return 0;
    const bool click = kind == kEvClick;
    // For any kind other than a click the helper reports the event as handled without acting. A
    // click runs the action and then blocks the world click.
    auto blockClick = [&](auto action) {
        if (!click) return 1;
        action();
        m_host->BlockWorldClick(1);
        return 1;
    };

    for (const ContextButton& b : kContextButtons)
        if (id == b.id) return blockClick([&] { CallPort(m_world, &CMVL_UIWorldHost::BuildContextMenu, b.menu, 1); });
    for (int32_t layout = 0; layout < kChatLayouts; ++layout) {
        const ChatLayout& objects = kChatLayoutObjects[layout];
        const ChatLayoutControls& controls = kChatLayoutControls[layout];
        if (id == controls.titleBar) return TitleBarEvent(objects.window, kind, data);
        if (id == controls.close) return blockClick([&] { ShowChatWindow(0, 1, 0); });
        if (id == controls.layoutButton) {
            if (click) CallPort(m_world, &CMVL_UIWorldHost::CycleChatLayout, 1);
            // A right click on the layout button does nothing but is still blocked.
            if (click || kind == kEvRightClick) m_host->BlockWorldClick(1);
            return 1;
        }
        // Every event on the layout's text box is swallowed.
        if (id == objects.box) return 1;
        for (int32_t channel = 0; channel < kChatChannels; ++channel) {
            if (id != objects.tabs[channel]) continue;
            if (click) {
                SelectChatChannel(channel, 1);
                CallPort(m_world, &CMVL_UIWorldHost::ShowChatTab, channel);
            } else if (kind == kEvRightClick) {
                CallPort(m_world, &CMVL_UIWorldHost::OpenChatTabSettings, channel);
            }
            if (click || kind == kEvRightClick) m_host->BlockWorldClick(1);
            return 1;
        }
    }
    switch (id) {
    case 48: return blockClick([&] { ToggleInterface(1); });
    case 54: return blockClick([&] { CallPort(m_world, &CMVL_UIWorldHost::ToggleHelpWindow, IsHelpShown() ? 0 : 1); });
    case 56:
    // Clicks on 56 and 57 are only blocked.
    case 57: return blockClick([] {});
    case 67: return blockClick([&] { ShowMessageWindow(0, 1, 0); });
    case 69: return TitleBarEvent(kMessageWindow, kind, data);
    case 666:
        return blockClick([&] {
            ShowInfoWindow(0, 1, 0);
            // After closing, the window-closed event with the info window's id is posted, but only
            // when there is an owner.
            if (m_owner) m_owner->m_events.Post(kEventWindowClosed, kInfoWindow, 0, 0);
        });
    case 668: return TitleBarEvent(kInfoWindow, kind, data);
    case kInfoBox:
        if (kind == kEvTaggedLine) {
            // Only the low 16 bits of the tagged line's event word are sent as the dialog
            // response, and the window then closes.
            m_host->SendDialogResponse(static_cast<uint32_t>(EventWord(data)) & 0xFFFF);
            ShowInfoWindow(0, 1, 0);
            m_host->BlockWorldClick(1);
        } else if (click) {
            m_host->BlockWorldClick(1);
        }
        return 1;
    // The chat entry box falls through to the switch on the event kind below.
    case kChatEntryBox: break;
    default: return 0;
    }

    // The box is told when it loses the focus, so that it stops drawing its caret.
    switch (kind) {
    case kEvClick:
        // A click activates chat input only while chatPrompt is set.
        if (m_state.chatPrompt) CallPort(m_world, &CMVL_UIWorldHost::ActivateChatInput, 0);
        break;
    case kEvRightClick:
        CallPort(m_world, &CMVL_UIWorldHost::BuildContextMenu, 24, 1);
        KillFocus(1);
        m_host->BlockWorldClick(1);
        break;
    // Typed characters are limited to kMaxChatEntry.
    case kEvChar: TypeLimited(kChatEntryBox, data, kMaxChatEntry, false); break;
    case kEvKey:
        switch (EventWord(data)) {
        case kKeyBackspace: EraseLast(kChatEntryBox); break;
        case kKeyTab: CallPort(m_world, &CMVL_UIWorldHost::TypeEntityNameIntoChat, 0, 0, 1); break;
        case kKeyEnter:
            SubmitChatLine();
            KillFocus(1);
            // Enter submits the line, drops the focus and blocks game keys.
            m_host->BlockGameKeys();
            break;
        case kKeyEscape:
            CallPort(m_world, &CMVL_UIWorldHost::ActivateChatInput, 1);
            // Escape resets the history cursor to the newest entry, so the next Page Up starts
            // from the latest line.
            m_chatHistory.SetCursor(m_chatHistory.Last());
            KillFocus(1);
            break;
        case kKeyPageUp: RecallChatLine(1); break;
        case kKeyPageDown: RecallChatLine(0); break;
        default: break;
        }
        break;
    default: break;
    }
    return 1;
}

// Reads the entry box text. An empty line sends nothing, but chat input is still reset at the end.
void CMVL_UIEvent::SubmitChatLine() {
    CGUITextBox* box = FindAnyTextBox(kChatEntryBox, 0);
    if (!box || !m_host) return;
    const std::u16string line = box->GetText();
    const int32_t n = static_cast<int32_t>(line.size());
    if (n > 0) {
        m_chatHistory.Append(line.data(), n);   // without an entry the line is still sent
        // A line that starts with '/' and has more text goes to PreprocessChatLine. A lone "/" is
        // sent as normal chat.
        if (line[0] == u'/' && n > 1) {
            CallPort(m_world, &CMVL_UIWorldHost::PreprocessChatLine, line.data(), n);
        } else {
            plat::OutputDebugStringA("Detected NORMAL CHAT message\n");
            // An out-of-range channel is clamped, so channel 9 becomes 5 and sends chat type 256.
            const int32_t channel = std::clamp(m_state.chatChannel, 0, kChatChannels - 1);
            m_host->SendChat(line.data(), n, kChannelChatTypes[channel]);
        }
    }
    CallPort(m_world, &CMVL_UIWorldHost::ActivateChatInput, 1);
}

void CMVL_UIEvent::RecallChatLine(int32_t older) {
    // For older lines, the entry at the cursor is shown and then the cursor steps back through
    // prev. With lines A, B, C and the cursor on C, Page Up shows C and moves to B, and Page Up
    // again shows B and moves to A.
    CMVL_ChatHistory::Entry* entry = m_chatHistory.Cursor();
    if (older) {
        if (!entry) return;
        SetObjectText(kChatEntryBox, 0, entry->text, entry->length, kKeepColour, 1, 0, 1);
        SetFocus(kChatEntryBox);
        m_chatHistory.SetCursor(entry->prev);
        return;
    }
    // Newer lines start from the entry after the cursor, or after the first entry when there is no
    // cursor. Once no entry follows, the cursor returns to the newest entry and the box is
    // emptied.
    if (!entry) entry = m_chatHistory.First();
    entry = entry ? entry->next : nullptr;
    if (entry) {
        m_chatHistory.SetCursor(entry);
        SetObjectText(kChatEntryBox, 0, entry->text, entry->length, kKeepColour, 1, 0, 1);
    } else {
        m_chatHistory.SetCursor(m_chatHistory.Last());
        SetObjectText(kChatEntryBox, 0, nullptr, 0, kKeepColour, 1, 0, 1);
    }
    SetFocus(kChatEntryBox);
}

void CMVL_UIEvent::AddChatLine(const char16_t* text, int32_t length, uint32_t colour, int32_t newLine, int32_t log) {
    const ChatLayout* layout = CurrentChatLayout();
    // Without a chat layout nothing is appended or logged. Only the count returned by
    // AppendBoxLine is written to the log.
    const int32_t n = layout ? AppendBoxLine(layout->box, text, length, colour, newLine) : 0;
    if (log && n > 0 && m_host) m_host->WriteChatLogLine(text, n);
}

void CMVL_UIEvent::AddInfoLine(const char16_t* text, int32_t length, uint32_t colour, int32_t tag, int32_t clear,
                               int32_t newLine) {
    // A null text counts as length 0, and a new line is requested only when there is text to
    // write.
    const int32_t n = text ? std::max(length, 0) : 0;
    AddScrollTextLine(kInfoBox, text, n, colour, tag, clear, newLine && n > 0);
}
