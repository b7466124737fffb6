/*
 * Shows and hides the popup menu, the four-page options window and the text boxes (message,
 * question, wait and notice), and records each window's open state in m_state.windows, which the
 * event dispatcher reads to choose which handlers to ask. The popup and options calls first clear
 * wheelScroll and do nothing while the interface is hidden. Every text box opens through ShowBox,
 * which places the window centred through ShowGameWindow and then fills its text object. The
 * wrappers pick the object ids and set their own buttons afterwards.
 */
#include "client/frontend/UIEvent.h"

#include "client/app/MVL_Game.h"
#include "client/frontend/UIHost.h"
#include "gui/GUIIntegers.h"
#include "gui/GUIObject.h"

#include <algorithm>

namespace {

constexpr uint32_t kPopupMenu = 671;
// Rows count from 1, so row 1 is 672 and its entry is 673, the first entry id the popup handler
// accepts.
constexpr uint32_t kPopupRowBase = 670;   // row k is 670 + 2k, its entry 671 + 2k

} // namespace

// Hiding only disables the menu and clears its open flag. Showing recomputes the height on every
// call, so an earlier, shorter menu's height is never carried over.
void CMVL_UIEvent::ShowPopupMenu(int32_t show, int32_t entries, int32_t x, int32_t y) {
    m_state.wheelScroll = 0;
    if (m_state.interfaceHidden) return;
    CGUIObject* menu = FindObject(kPopupMenu);
    if (!menu) return;
    int32_t& open = m_state.windows[kWinPopupMenu671];
    if (!show) {
        ShowEnabled(*menu, 0);
        open = 0;
        return;
    }
    ShowEnabled(*menu, 1);
    // Entry counts outside 0..kPopupRows are clamped, so a negative count hides every row.
    const int32_t n = std::clamp(entries, 0, kPopupRows);
    // The menu ends at its last shown row: below it, it would draw an empty panel and take the clicks meant
    // for what lies there. Each show starts again from the height the project gives it.
    const GUIQuad& full = menu->GetInitialQuad();
    // Inclusive pixel span between the y of quad points 1 and 3: y from 100 to 199 gives a height
    // of 100. The subtraction runs in 64 bits before it is clamped.
    menu->SetSize(menu->GetRect().width,
                  GUIClampToInt(int64_t{GUITruncToInt(full[3].y)} - GUITruncToInt(full[1].y) + 1));
    const GUIRect r = menu->GetRect();
    int64_t height = r.height;
    // Only rows after the n-th are touched; rows 1..n keep their current state. Each hidden row's
    // height comes off the total, but its entry's height does not.
    for (int32_t k = n + 1; k <= kPopupRows; ++k) {
        const auto row = static_cast<uint32_t>(kPopupRowBase + 2 * k);
        for (uint32_t id : {row, row + 1}) {
            CGUIObject* o = FindObject(id);
            if (!o) continue;
            ShowEnabled(*o, 0);
            if (id == row) height -= o->GetRect().height;
        }
    }
    // Never below 1, even when every row was removed.
    menu->SetSize(r.width, GUIClampToInt(std::max<int64_t>(height, 1)));
    // (-1, -1) reopens the menu where it already stands.
    if (x == -1 && y == -1) {
        x = r.x;
        y = r.y;
    }
    int32_t width = 0, screenHeight = 0;
    if (m_host) m_host->GetScreenSize(width, screenHeight);
    int64_t px = x, py = y;
    // One correction per axis: a menu 120 wide at x 750 on an 800-wide screen overflows (870 >
    // 800), so it opens at 630, to the left of the point.
    if (px + r.width > width)
        px -= r.width;
    else if (px < 0)
        px = 0;
    // Uses the reduced height, so a short menu near the bottom edge flips only if its visible rows
    // overflow.
    if (py + height > screenHeight)
        py -= height;
    else if (py < 0)
        py = 0;
    menu->MoveTo(static_cast<int32_t>(std::clamp<int64_t>(px, INT32_MIN, INT32_MAX)),
                 static_cast<int32_t>(std::clamp<int64_t>(py, INT32_MIN, INT32_MAX)));
    SetWindowOrder(kPopupMenu, 1);
    open = show;
}

// The third argument is unused. Hiding disables all four page windows, whichever page was open.
void CMVL_UIEvent::ShowOptionsWindow(int32_t show, int32_t page, int32_t) {
    m_state.wheelScroll = 0;
    if (m_state.interfaceHidden) return;
    if (!show) {
        for (const OptionsPageObjects& p : kOptionsPageObjects) ShowEnabled(p.window, 0);
        m_state.windows[kWinOptions] = 0;
        return;
    }
    // An out-of-range page changes nothing, not even the open flag.
    if (page < 0 || page > 3) return;
    const OptionsPageObjects& shown = kOptionsPageObjects[page];
    CGUIObject* window = FindObject(shown.window);
    if (!window) return;
    SetCanvasPos(window);
    SetWindowOrder(shown.window, 1);
    ShowEnabled(*window, 1);
    // The four tabs act as one choice: only the tab of the shown page stays checked.
    for (int32_t i = 0; i < 4; ++i) SetCheckBox(shown.tabs[i], i == page ? 1 : 0);
    for (const OptionsPageObjects& p : kOptionsPageObjects)
        if (&p != &shown) ShowEnabled(p.window, 0);
    m_state.windows[kWinOptions] = show;
    m_state.optionsPage = page;
}

// Returns 0 and leaves the text alone when ShowGameWindow fails. Otherwise it formats textId with
// count values into a kMaxBoxText buffer; with no owner it writes empty text.
int32_t CMVL_UIEvent::ShowBox(uint32_t box, uint32_t textBox, MVL_UIWindow flag, int32_t show, uint32_t textId,
                              uint8_t count, const uint32_t* values) {
    if (!ShowGameWindow(box, flag, show, 0, Placement::Centred, 1)) return 0;
    char16_t text[kMaxBoxText];
    const int32_t n = m_owner ? m_owner->m_textTable.FormatText(textId, text, kMaxBoxText, count, values) : 0;
    SetObjectText(textBox, 1, text, std::max(n, 0), kKeepColour, 1, 0, 1);
    return 1;
}

void CMVL_UIEvent::ShowMessageBox(int32_t show, uint32_t textId, uint8_t count, const uint32_t* values,
                                  int32_t okShown) {
    if (!ShowBox(150, 152, kWinMenuMessageBox, show, textId, count, values)) return;
    ShowEnabled(153, okShown);
}

void CMVL_UIEvent::ShowMessage(int32_t show, uint32_t textId, uint32_t value1, uint32_t value2, int32_t okShown) {
    const uint32_t values[2] = {value1, value2};
    ShowMessageBox(show, textId, 2, values, okShown);
}

void CMVL_UIEvent::ShowQuestion(int32_t show, uint32_t textId, uint8_t count, const uint32_t* values) {
    // Menu screens use box 145. In-game the box is 1180: hiding it clears the host's pending
    // reply, and object 1187 is disabled each time. Other families show nothing.
    const uint32_t family = StateFamily(m_state.uiState);
    if (family == kMenuFamily) {
        ShowBox(145, 147, kWinQuestionBox, show, textId, count, values);
    } else if (family == kGameFamily) {
        if (!show && m_host) m_host->ClearDialogReplyPending();
        if (!ShowBox(1180, 1183, kWinQuestionBox, show, textId, count, values)) return;
        ShowEnabled(1187, 0);
    }
}

void CMVL_UIEvent::ShowWaitBox(int32_t show, uint32_t textId, uint8_t count, const uint32_t* values,
                               int32_t cancelEnabled) {
    // Only menu screens have a wait box; elsewhere the call is ignored.
    if (StateFamily(m_state.uiState) != kMenuFamily) return;
    if (ShowBox(160, 162, kWinMenuWaitBox, show, textId, count, values)) SetObjectEnabled(163, cancelEnabled);
}

void CMVL_UIEvent::ShowNoticeBox(int32_t show, uint32_t textId, uint8_t count, const uint32_t* values) {
    ShowBox(1146, 1149, kWinNotice1146, show, textId, count, values);
}

void CMVL_UIEvent::ShowNotice(int32_t show, uint32_t textId, uint32_t value1, uint32_t value2) {
    const uint32_t values[2] = {value1, value2};
    ShowNoticeBox(show, textId, 2, values);
}
