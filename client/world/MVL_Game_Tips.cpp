/*
 * Fills the tip window with tips, offers the tutorial, shows the message of the day in the info
 * window and opens or closes the help window. Tip state is shared through m_tips.current and two
 * bits of the character flags. While kWelcomeShownFlag is clear, the next tip showing lists every
 * welcome line. Once it is set, one random later tip is shown instead. OfferTutorial clears the
 * flag, so staying in the tutorial brings the welcome lines back, while leaving it sets the flag
 * again.
 */
#include "client/app/MVL_Game.h"

#include <cstdint>
#include <cstdlib>

namespace {

constexpr uint32_t kTipBox = 1176;
constexpr uint32_t kTipsOffBox = 1179;
constexpr uint32_t kTutorialBox = 1258;
constexpr uint32_t kTutorialText = 2668;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kMOTDColour = 0xFF00FF00u;
constexpr int32_t kScrolling = 1;

} // namespace

// Tip mode is on only for this one Format call and is switched off again before returning, so
// other Format calls are not affected. A result of 0 or less means nothing was formatted, and
// every caller then shows nothing.
int32_t CMVL_Game::FormatTip(int32_t index, char16_t* out) {
    m_textTable.SetTipMode(1);
    const int32_t n = m_textTable.Format(static_cast<uint32_t>(index), out, CMVL_TextTable::kTextCapacity, 0);
    m_textTable.SetTipMode(0);
    return n;
}

void CMVL_Game::ShowTipOfTheDay() {
    uint32_t& flags = m_data.m_own.characterFlags;
    if (flags & kTipsOffFlag) return;
    char16_t text[CMVL_TextTable::kTextCapacity];
    bool shown = false;
    if (flags & kWelcomeShownFlag) {
        const int32_t count = static_cast<int32_t>(m_tables.GetTipCount());
        // The random pick never lands on a welcome line. With 3 welcome lines and 10 tips, rand()
        // % 7 + 3 gives an index from 3 to 9. When there are no tips past the welcome lines, the
        // previous index is shown again.
        if (count > kWelcomeLines) m_tips.current = std::rand() % (count - kWelcomeLines) + kWelcomeLines;
        const int32_t n = FormatTip(m_tips.current, text);
        if (n > 0) {
            m_uiEvent.SetObjectText(kTipBox, kScrolling, text, n, kWhite, 1, 0, 0);
            shown = true;
        }
    } else {
        for (int32_t i = 0; i < kWelcomeLines; ++i) {
            const int32_t n = FormatTip(i, text);
            if (n <= 0) continue;
            // Only the first line that formats gets 1 in the sixth argument, the value the
            // single-tip calls also pass; every later line gets 0.
            m_uiEvent.SetObjectText(kTipBox, kScrolling, text, n, kWhite, shown ? 0 : 1, 0, 0);
            shown = true;
        }
        // Ending on the last welcome line makes the first ShowNextTip step to kWelcomeLines, the
        // first random tip.
        m_tips.current = kWelcomeLines - 1;
    }
    // When nothing formatted, the window stays closed and the welcome flag stays clear, so the
    // next call tries the welcome lines again.
    if (!shown) return;
    // The box is unchecked each time the window opens, and CloseTipWindow reads it back into
    // kTipsOffFlag.
    m_uiEvent.SetCheckBox(kTipsOffBox, 0);
    m_uiEvent.SetTextBoxPos(kTipBox, kScrolling, 1);
    m_uiEvent.ShowTipWindow(1);
    flags |= kWelcomeShownFlag;
    m_tips.tutorialLeft = false;
}

void CMVL_Game::ShowNextTip() {
    const int32_t last = static_cast<int32_t>(m_tables.GetTipCount()) - 1;
    // The index wraps from the last tip back to kWelcomeLines, never back to 0, so paging skips
    // the welcome lines. With 10 tips and 3 welcome lines, index 9 goes to 3.
    m_tips.current = m_tips.current >= last ? kWelcomeLines : m_tips.current + 1;
    char16_t text[CMVL_TextTable::kTextCapacity];
    const int32_t n = FormatTip(m_tips.current, text);
    if (n > 0) m_uiEvent.SetObjectText(kTipBox, kScrolling, text, n, kWhite, 1, 0, 0);
}

void CMVL_Game::CloseTipWindow() {
    uint32_t& flags = m_data.m_own.characterFlags;
    flags = m_uiEvent.GetCheckBox(kTipsOffBox) ? flags | kTipsOffFlag : flags & ~kTipsOffFlag;
    m_uiEvent.ShowTipWindow(0);
}

// The stored lines are pieces of one text: only the last one ends its line.
void CMVL_Game::ShowMOTD() {
    if (!m_ui) return;
    const MVL_MOTDRecord& motd = m_motd.record;
    // Both the line count and each line's length are clamped to the record's limits before
    // anything is read.
    const uint32_t count = motd.lineCount < kMOTDLines ? motd.lineCount : kMOTDLines;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t length = motd.lengths[i] < kMOTDLineChars ? motd.lengths[i] : kMOTDLineChars;
        m_ui->AddInfoLine(motd.lines[i], static_cast<int32_t>(length), kMOTDColour, 0, i == 0 ? 1 : 0,
                          i + 1 == count ? 1 : 0);
    }
    // An empty white line with the last argument set to 1 closes the message off from what
    // follows.
    m_ui->AddInfoLine(u"", 0, kWhite, 0, 0, 1);
    m_ui->ShowInfoWindow(1, 1, 1);
}

void CMVL_Game::OfferTutorial() {
    // The tip window is closed first when it is open.
    if (m_uiEvent.State().windows[kWinTip1160]) m_uiEvent.ShowTipWindow(0);
    char16_t text[CMVL_TextTable::kTextCapacity];
    const int32_t n = m_textTable.Format(kTutorialText, text, CMVL_TextTable::kTextCapacity, 0);
    if (n > 0) m_uiEvent.SetObjectText(kTutorialBox, kScrolling, text, n, kWhite, 1, 0, 0);
    m_uiEvent.ShowTutorialPrompt(1);
    m_tutorialPending = false;
    // Clearing the flag means that ShowTipOfTheDay, called from AnswerTutorialPrompt when the
    // player stays, lists the welcome lines again.
    m_data.m_own.characterFlags &= ~kWelcomeShownFlag;
}

void CMVL_Game::AnswerTutorialPrompt(int32_t stay) {
    m_uiEvent.ShowTutorialPrompt(0);
    if (stay) {
        ShowTipOfTheDay();
        return;
    }
    // On leaving, the welcome flag is set so that later tips are random ones. tutorialLeft stays
    // true until ShowTipOfTheDay next shows a tip.
    RequestExitTutorial();
    m_data.m_own.characterFlags |= kWelcomeShownFlag;
    m_tips.tutorialLeft = true;
}

void CMVL_Game::ToggleHelpWindow(int32_t open) {
    if (!open) {
        m_uiEvent.ShowHelpWindow(0, 0, m_mainWindow);
        return;
    }
    // Any open forum window is hidden before help opens in the language from the settings.
    if (m_uiEvent.IsForumShown()) m_uiEvent.ShowForumWindow(0, nullptr, nullptr, 0, nullptr, 0, m_mainWindow);
    m_uiEvent.ShowHelpWindow(1, static_cast<int32_t>(m_data.m_settings.Language), m_mainWindow);
}
