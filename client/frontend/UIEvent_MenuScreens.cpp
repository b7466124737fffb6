/*
 * Switches the front-end menu between its screens and fills the text of the menu and
 * character-creation boxes. Each Open call closes the current state's window through
 * CloseStateWindow, shows its own objects and hint, and records the new uiState last. Text setters
 * clear a box before writing so no old text remains, and number setters print a single byte in
 * decimal.
 */
#include "client/frontend/UIEvent.h"

#include "client/app/MVL_Game.h"
#include "client/frontend/UIHost.h"
#include "gui/GUITextBox.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t kMenuFrame = 3;
constexpr uint32_t kTitleButtons[] = {5, 6, 7};
constexpr uint32_t kLoginWindow = 8;
constexpr uint32_t kUserNameBox = 15;
constexpr uint32_t kHintFrame = 195;
constexpr uint32_t kHintBox = 196;
constexpr uint32_t kInfoBox = 81;
constexpr uint32_t kPointsBox = 111;
constexpr uint32_t kStatBoxes[] = {92, 96, 100, 104, 108};
constexpr uint32_t kNameBox = 114;

} // namespace

void CMVL_UIEvent::ShowHint(uint32_t textId) {
    char16_t text[CMVL_TextTable::kTextCapacity];
    // With no owner, or a text id that formats to nothing, the hint box is hidden instead.
    const int32_t n = m_owner ? m_owner->m_textTable.Format(textId, text, CMVL_TextTable::kTextCapacity, 0) : 0;
    if (n > 0)
        SetScreenHint(text, n);
    else
        ShowEnabled(kHintBox, 0);
}

void CMVL_UIEvent::OpenLoginScreen() {
    ShowEnabled(kMenuFrame, 1);
    CloseStateWindow(kStateLogin);
    ShowEnabled(kLoginWindow, 1);
    SetObjectShown(12, 0);
    SetObjectShown(11, 0);
    SetFocus(kUserNameBox);
    m_state.uiState = kStateLogin;
}

void CMVL_UIEvent::OpenWorldListScreen() {
    CloseStateWindow(kStateWorldList);
    ShowEnabled(kMenuFrame, 0);
    ShowEnabled(20, 1);
    for (uint32_t id : {23u, 25u, 44u}) SetObjectShown(id, 0);
    ShowHint(1362);
    m_state.uiState = kStateWorldList;
}

void CMVL_UIEvent::OpenCharacterListScreen() {
    CloseStateWindow(kStateCharacterList);
    ShowEnabled(48, 1);
    ShowHint(1363);
    m_state.uiState = kStateCharacterList;
    CallPort(m_frontEnd, &CMVL_UIFrontEndHost::PlaceMenuCamera, 0, 0);   // the far camera over the line of characters
}

void CMVL_UIEvent::OpenNoticeScreen() {
    CloseStateWindow(kStateNotice);
    ShowEnabled(kMenuFrame, 0);
    ShowEnabled(0, 1);
    m_state.uiState = kStateNotice;
}

void CMVL_UIEvent::OpenCreationScreen() {
    CloseStateWindow(kStateCreation);
    ShowEnabled(kMenuFrame, 0);
    ShowEnabled(48, 1);
    m_state.uiState = kStateCreation;
}

void CMVL_UIEvent::OpenLineupScreen() {
    CloseStateWindow(kStateLineup);
    ShowEnabled(kMenuFrame, 0);
    ShowEnabled(136, 1);
    SetObjectShown(140, 0);
    ShowHint(1364);
    m_state.uiState = kStateLineup;
}

void CMVL_UIEvent::OpenLooksScreen() {
    CloseStateWindow(kStateLooks);
    ShowEnabled(164, 1);
    ShowHint(1365);
    m_state.uiState = kStateLooks;
}

void CMVL_UIEvent::ReturnToTitle() {
    ShowEnabled(kMenuFrame, 1);
    CloseStateWindow(kStateTitle);
    for (uint32_t id : kTitleButtons) ShowEnabled(id, 1);
    // StateFamily reads the state being left, so this must run before uiState is overwritten.
    // Leaving a menu-family screen while the interface is shown calls ShowWaitBox with all zero
    // arguments.
    if (!m_state.interfaceHidden && StateFamily(m_state.uiState) == kMenuFamily) ShowWaitBox(0, 0, 0, nullptr, 0);
    m_state.uiState = kStateTitle;
}

void CMVL_UIEvent::SetScreenHint(const char16_t* text, int32_t length) {
    // The box is cleared first so a shorter hint leaves none of the old text; an empty hint hides
    // the whole frame.
    SetObjectText(kHintBox, 1, nullptr, 0, kKeepColour, 1, 0, 1);
    if (!text || length <= 0) {
        ShowEnabled(kHintFrame, 0);
        return;
    }
    SetObjectText(kHintBox, 1, text, length, kKeepColour, 0, 0, 1);
    SetTextBoxPos(kHintBox, 1, 1);
    ShowEnabled(kHintFrame, 1);
}

void CMVL_UIEvent::SetMenuInfoText(const char16_t* text, int32_t length) {
    // Cleared the same way as in SetScreenHint, but an empty text just leaves the box blank and
    // hides nothing.
    SetObjectText(kInfoBox, 1, nullptr, 0, kKeepColour, 1, 0, 1);
    if (!text || length <= 0) return;
    SetObjectText(kInfoBox, 1, text, length, kKeepColour, 0, 0, 1);
    SetTextBoxPos(kInfoBox, 1, 1);
}

void CMVL_UIEvent::SetCreationPointsText(int32_t value) {
    char digits[4];
    // Only the low byte is shown, at most three digits, which fit the four-byte buffer with its
    // terminator; 300 prints as 44.
    const int n = std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(value & 0xFF));
    SetObjectTextA(kPointsBox, 0, digits, n, kKeepColour, 1, 0, 1);
}

void CMVL_UIEvent::SetCreationStatText(int32_t stat, int32_t value) {
    // Stats 0-4 map to kStatBoxes in order; others are ignored.
    if (stat < 0 || stat >= static_cast<int32_t>(std::size(kStatBoxes))) return;
    char digits[4];
    const int n = std::snprintf(digits, sizeof digits, "%u", static_cast<unsigned>(value & 0xFF));
    SetObjectTextA(kStatBoxes[stat], 0, digits, n, kKeepColour, 1, 0, 1);
}

void CMVL_UIEvent::GetCreationName(char16_t* buffer, int32_t size) {
    if (size <= 0) return;   // no room even for the terminator
    // One place is kept for the terminator: size 16 reads at most 15 characters, and a negative
    // count leaves an empty string.
    const int32_t n = GetObjectText(kNameBox, 0, buffer, size - 1);
    buffer[std::max(n, 0)] = 0;
}

void CMVL_UIEvent::SelectCreationTab(uint32_t id) {
    // Shows only the tab matching id among 129-134; an id outside that range hides them all.
    for (uint32_t tab = 129; tab <= 134; ++tab) SetObjectShown(tab, tab == id);
}

void CMVL_UIEvent::SelectCreationStep(uint32_t id) {
    // Shows only the step matching id among 57-61; any other id hides them all.
    for (uint32_t step = 57; step <= 61; ++step) SetObjectShown(step, step == id);
}

void CMVL_UIEvent::SetCreationRowText(uint32_t box, const char16_t* text, int32_t length, int32_t highlighted) {
    // Cleared first, so a null or empty text leaves the row blank.
    SetObjectText(box, 0, nullptr, 0, kKeepColour, 1, 0, 1);
    if (!text || length < 1) return;
    SetObjectText(box, 0, text, length, highlighted ? kCreationHighlight : kKeepColour, 0, 0, 1);
}

void CMVL_UIEvent::SetCreationOptionText(int32_t row, const char16_t* text, int32_t length, int32_t highlighted) {
    if (row < 1 || row > 14) return;
    // Row 1 is box 62; rows 2-14 are boxes 66-78.
    SetCreationRowText(row == 1 ? 62u : static_cast<uint32_t>(64 + row), text, length, highlighted);
}

void CMVL_UIEvent::SetCreationListText(int32_t row, const char16_t* text, int32_t length, int32_t highlighted) {
    if (row < 1 || row > 7) return;
    // Row 1 is box 118 and row 7 is box 124.
    SetCreationRowText(static_cast<uint32_t>(117 + row), text, length, highlighted);
}
