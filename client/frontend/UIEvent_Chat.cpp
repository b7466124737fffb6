/*
 * Manages the chat window's three object layouts and appends lines to the message box.
 * m_state.chatLayout indexes kChatLayoutObjects through CurrentChatLayout, which yields null when
 * the index is out of range, so the tab, label and clear calls then do nothing. Changing the
 * layout while the window is open closes and reopens it so that the new layout's objects appear.
 * Lines written to the message box are also passed to the host's log.
 */
#include "client/frontend/UIEvent.h"

#include "client/frontend/UIHost.h"
#include "gui/GUITextBox.h"

#include <algorithm>

const CMVL_UIEvent::ChatLayout CMVL_UIEvent::kChatLayoutObjects[kChatLayouts] = {
    {71, 78, {74, 72, 73, 79, 81, 82}, 84},
    {1036, 1049, {1041, 1043, 1042, 1044, 1045, 1046}, 1054},
    {1055, 1068, {1060, 1062, 1061, 1063, 1064, 1065}, 1073},
};

namespace {

constexpr uint32_t kMessageBox = 68;

} // namespace

const CMVL_UIEvent::ChatLayout* CMVL_UIEvent::CurrentChatLayout() const {
    const int32_t layout = m_state.chatLayout;
    return layout >= 0 && layout < kChatLayouts ? &kChatLayoutObjects[layout] : nullptr;
}

// The channel is stored, and filters are requested, even with no valid layout; only the tab check
// boxes need one.
void CMVL_UIEvent::SelectChatChannel(int32_t channel, int32_t request) {
    if (channel < 0 || channel >= kChatChannels) return;
    if (const ChatLayout* layout = CurrentChatLayout())
        for (int32_t i = 0; i < kChatChannels; ++i) SetCheckBox(layout->tabs[i], i == channel ? 1 : 0);
    if (request && m_host) m_host->RequestChatFilters(static_cast<uint32_t>(channel));
    m_state.chatChannel = channel;
}

void CMVL_UIEvent::SetChatLayout(int32_t layout, int32_t reopen) {
    if (layout < 0 || layout >= kChatLayouts) return;
    if (!reopen) {
        m_state.chatLayout = layout;
        return;
    }
    const int32_t wasOpen = m_state.windows[kWinChat];
    // Closes the window while the old layout is still current, and reopens it with the new layout
    // only if it was open.
    ShowChatWindow(0, 1, 0);
    m_state.chatLayout = layout;
    if (wasOpen) ShowChatWindow(1, 1, 0);
}

void CMVL_UIEvent::ClearChatBox() {
    if (const ChatLayout* layout = CurrentChatLayout())
        if (CGUITextBox* box = FindAnyTextBox(layout->box, 1)) box->Clear();
}

void CMVL_UIEvent::SetChatTabLabel(const char16_t* text, int32_t length, uint32_t colour) {
    if (const ChatLayout* layout = CurrentChatLayout()) SetObjectText(layout->label, 0, text, std::max(length, 0), colour, 1, 0, 0);
}

// A null text appends nothing. The colour applies only to this append, and a newline is added even
// when no text was. Returns the number of units appended.
int32_t CMVL_UIEvent::AppendBoxLine(uint32_t id, const char16_t* text, int32_t length, uint32_t colour,
                                    int32_t newLine) {
    CGUITextBox* inner = FindAnyTextBox(id, 1);
    if (!inner) return 0;
    const int32_t n = text ? std::max(length, 0) : 0;
    inner->SetTextColour(colour);
    if (n > 0) inner->AppendText(text, n);
    if (newLine) inner->NewLine();
    inner->ResetTextColour();
    return n;
}

void CMVL_UIEvent::AddMessageLine(const char16_t* text, int32_t length, uint32_t colour, int32_t newLine) {
    const int32_t n = AppendBoxLine(kMessageBox, text, length, colour, newLine);
    // Only appended text reaches the host's log; a call that adds only a newline writes nothing
    // there.
    if (n > 0 && m_host) m_host->WriteMessageLogLine(text, n);
}
