/*
 * Runs one modal checkbox window that edits a bit mask: a chat tab's mask, the game filters, the
 * friendly filter or the label filter. OpenFilterWindow snapshots the chosen mask, and each toggle
 * then edits that live mask in place, so the stored value is already current while the window is
 * open. ApplyFilterSettings keeps the edits and sends a request for the kinds that have one.
 * CancelFilterSettings writes the snapshot back. Both then close the window.
 */
#include "client/app/MVL_Game.h"
#include "client/app/PortCall.h"

#include <algorithm>

namespace {

// One checkbox row: the mask bit it flips and the text id of its label.
struct FilterEntry {
    uint32_t bit;
    uint32_t textId;
};
constexpr int32_t kEntriesPerKind = 9;
// The first index is the window kind, so kind must be 0–3. Rows with fewer than nine entries are
// zero-filled, and a {0, 0} entry shows as an empty row that cannot be toggled.
constexpr FilterEntry kFilterEntries[4][kEntriesPerKind] = {
    {{0x1, 554}, {0x2, 553}, {0x4, 552}, {0x8, 617}, {0x10, 618}, {0x20, 619}, {0x40, 551}, {0x200, 2609}, {0x100, 2610}},
    {{0x1, 857}, {0x2, 858}, {0x4, 859}, {0x8, 860}, {0x10, 861}, {0x20, 862}, {0x100, 863}},
    {{0x2, 55001}, {0x4, 55002}, {0x8, 55003}, {0x10, 55004}, {0x20, 55005}, {0x1, 876}},
    {{0x1, 886}, {0x2, 887}, {0x4, 888}, {0x8, 874}, {0x10, 875}},
};
// Both tables are indexed by chat tab 0–5. The titles are text ids.
constexpr uint32_t kTabTitles[6] = {616, 25, 152, 24, 2609, 2610};
// The bit a chat tab can set but never clear. Tab 0 holds 0, which never matches, because zero
// bits are rejected before this check.
constexpr uint32_t kTabOwnTypes[6] = {0, 0x10, 0x20, 0x8, 0x200, 0x100};
constexpr uint32_t kGameFilterTitle = 870, kLabelFilterTitle = 885;
constexpr uint32_t kFriendlyTitles[2] = {874, 875};
constexpr uint32_t kWhite = 0xFFFFFFFFu;

} // namespace

// Returns a reference, so the window's edits and Cancel's restore both write the stored mask
// directly. Every kind not named here, which includes the label filter, uses the third filter
// mask.
uint32_t& CMVL_Game::FilterWindowMask()
{
    switch (m_filterWindow.kind) {
    case MVL_FilterWindow::kChatTab: return m_data.m_chatTabMasks[m_filterWindow.tab];
    case MVL_FilterWindow::kGameFilters: return m_data.m_filterMasks[0];
    case MVL_FilterWindow::kFriendlyFilter: return m_data.m_filterMasks[1];
    default: return m_data.m_filterMasks[2];
    }
}

void CMVL_Game::OpenFilterWindow(int32_t kind, int32_t tab, int32_t view, uint32_t title)
{
    // Closing a still-open window first restores its own snapshot. Doing that after the fields
    // change would restore the wrong mask.
    if (m_filterWindow.open) CancelFilterSettings();
    m_filterWindow.kind = kind;
    m_filterWindow.tab = tab;
    m_filterWindow.view = view;
    m_filterWindow.page = 0;
    // Taken after kind and tab are set, so the snapshot belongs to the new window's mask.
    m_filterWindow.saved = FilterWindowMask();
    m_filterWindow.open = true;
    if (m_ui) m_ui->ShowFilterWindow(1, 1, title, kind, 0);
    RefreshFilterWindow();
}

void CMVL_Game::OpenChatTabSettings(int32_t tab)
{
    if (tab >= 0 && tab < 6) OpenFilterWindow(MVL_FilterWindow::kChatTab, tab, 0, kTabTitles[tab]);
}

void CMVL_Game::OpenTargetFilterSettings(int32_t view)
{
    if (view == 0 || view == 1) OpenFilterWindow(MVL_FilterWindow::kFriendlyFilter, 0, view, kFriendlyTitles[view]);
}

void CMVL_Game::OpenGameFilterSettings() { OpenFilterWindow(MVL_FilterWindow::kGameFilters, 0, 0, kGameFilterTitle); }

void CMVL_Game::OpenLabelFilterSettings() { OpenFilterWindow(MVL_FilterWindow::kLabelFilter, 0, 0, kLabelFilterTitle); }

void CMVL_Game::RefreshFilterWindow()
{
    if (!m_ui || !m_filterWindow.open) return;
    uint32_t mask = FilterWindowMask();
    // View 1 of the friendly filter shows the mask inverted. Toggles still XOR the stored mask, so
    // a click still flips the box that is shown.
    if (m_filterWindow.kind == MVL_FilterWindow::kFriendlyFilter && m_filterWindow.view == 1) mask = ~mask;
    for (int32_t row = 0; row < MVL_FilterWindow::kRows; ++row) {
        // Display rows are 0-based. For example, row 2 on page 1 reads entry 2 + kRows; indexes of
        // 9 or more become empty rows.
        const int32_t e = row + MVL_FilterWindow::kRows * m_filterWindow.page;
        const FilterEntry entry = e < kEntriesPerKind ? kFilterEntries[m_filterWindow.kind][e] : FilterEntry{0, 0};
        char16_t text[CMVL_TextTable::kTextCapacity];
        const int32_t n = entry.textId ? m_textTable.Format(entry.textId, text, CMVL_TextTable::kTextCapacity, 0) : 0;
        // The box is checked only when the row has a label that formatted to a non-empty string.
        m_ui->SetFilterRow(row, text, std::max(n, 0), kWhite, entry.textId && n > 0 && (mask & entry.bit) ? 1 : 0);
    }
}

void CMVL_Game::ToggleFilterOption(int32_t row)
{
    // Rows here are 1-based, unlike RefreshFilterWindow, so row 1 maps to entry 0 on page 0.
    if (!m_filterWindow.open || row < 1 || row > MVL_FilterWindow::kRows) return;
    const int32_t e = row - 1 + MVL_FilterWindow::kRows * m_filterWindow.page;
    if (e >= kEntriesPerKind) return;
    const uint32_t bit = kFilterEntries[m_filterWindow.kind][e].bit;
    if (bit == 0) return;
    uint32_t& mask = FilterWindowMask();
    // A tab always shows its own chat type.
    if (m_filterWindow.kind == MVL_FilterWindow::kChatTab && bit == kTabOwnTypes[m_filterWindow.tab]) mask |= bit;
    else mask ^= bit;
    RefreshFilterWindow();
}

void CMVL_Game::PageFilterOptions(int32_t previous)
{
    if (!m_filterWindow.open || m_filterWindow.kind != MVL_FilterWindow::kChatTab) return;
    // Only chat-tab windows have two pages. A nonzero argument selects page 0, and zero selects
    // page 1.
    const int32_t page = previous ? 0 : 1;
    if (page == m_filterWindow.page) return;
    m_filterWindow.page = page;
    RefreshFilterWindow();
}

void CMVL_Game::ApplyFilterSettings()
{
    if (!m_filterWindow.open) return;
    switch (m_filterWindow.kind) {
    case MVL_FilterWindow::kChatTab:
        // A chat tab's filters are sent only when it is the active chat channel.
        if (m_filterWindow.tab == m_uiEvent.State().chatChannel) RequestChatFilters(static_cast<uint32_t>(m_filterWindow.tab));
        break;
    case MVL_FilterWindow::kGameFilters: RequestGameFilters(); break;
    case MVL_FilterWindow::kFriendlyFilter: RequestFriendlyFilters(); break;
    // The label filter sends nothing. Its edited mask simply stays in place.
    default: break;
    }
    m_filterWindow.open = false;
    if (m_ui) m_ui->ShowFilterWindow(0, 1, 0, m_filterWindow.kind, 0);
}

void CMVL_Game::CancelFilterSettings()
{
    if (!m_filterWindow.open) return;
    FilterWindowMask() = m_filterWindow.saved;
    m_filterWindow.open = false;
    if (m_ui) m_ui->ShowFilterWindow(0, 1, 0, m_filterWindow.kind, 0);
}
