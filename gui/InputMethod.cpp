/*
 * Turns typed characters into Chinese text through the phonetic table. Letters grow m_key, and
 * each change runs LookUp, which refills m_candidates and shows page 0 through ShowPage. Digits
 * and space pick a candidate through Choose, which appends it to the target box and then calls
 * Cancel. Comma and period turn pages while a key is being composed; otherwise they, like digits
 * and space, go straight to the target.
 */
#include "gui/InputMethod.h"

#include "gui/GUIEventHandler.h"
#include "gui/GUIScrollTextBox.h"
#include "gui/GUITextBox.h"

namespace {

CGUITextBox* AsTextBox(CGUIObject* o) {
    return o && o->GetType() == CGUIObject::kTypeTextBox ? static_cast<CGUITextBox*>(o) : nullptr;
}

} // namespace

int32_t CMVL_InputMethod::OnKey(char16_t ch, CGUIObject* target) {
    if (m_link && m_windowBound) m_link->BringToFront(m_windowId);
    m_target = target;
    // '<' and '>' are treated as ',' and '.', and capitals as lower case. Insert still receives
    // the character as typed.
    char16_t c = ch == u'<' ? u',' : ch == u'>' ? u'.' : ch;
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    const bool composing = !m_key.empty();
    if (c >= u'a' && c <= u'z') {
        // Letters past the key limit are taken but ignored.
        if (m_key.size() < kMaxKey) {
            m_key.push_back(c);
            LookUp();
        }
    } else if (c == u' ') {
        // Space picks the first candidate on the current page.
        if (composing) Choose(1);
        else Insert(ch);
    } else if (c == u',') {
        if (!composing) Insert(ch);
        else if (m_page > 0) {
            --m_page;
            ShowPage();
        }
    } else if (c == u'.') {
        if (!composing) Insert(ch);
        else if ((m_page + 1) * kPageSize < GetCandidateCount()) {
            ++m_page;
            ShowPage();
        }
    } else if (c >= u'0' && c <= u'9') {
        if (!composing) Insert(ch);
        else if (c >= u'1' && c <= u'8') Choose(c - u'0');
    } else {
        // Other characters are refused without a key. While composing, they are inserted and the
        // key is kept.
        if (!composing) return 0;
        Insert(ch);
    }
    return 1;
}

int32_t CMVL_InputMethod::Backspace() {
    if (m_key.empty()) return 0;
    m_key.pop_back();
    LookUp();
    return 1;
}

void CMVL_InputMethod::Cancel() {
    m_key.clear();
    m_candidates.clear();
    m_page = 0;
    m_target = nullptr;
    Show(m_keyBox, u"");
    Show(m_candidateBox, u"");
}

void CMVL_InputMethod::SetMode(int32_t, uint8_t mode) {
    Cancel();
    m_mode = mode;
}

void CMVL_InputMethod::BindBoxes(uint32_t windowId, uint32_t keyBoxId, uint32_t candidateBoxId) {
    if (!m_link) return;
    m_windowId = windowId;
    m_windowBound = m_link->FindObject(windowId) != nullptr;
    m_keyBox = AsTextBox(m_link->FindObject(keyBoxId));
    m_candidateBox = AsTextBox(m_link->FindObject(candidateBoxId));
}

void CMVL_InputMethod::Show(CGUITextBox* box, const std::u16string& text) {
    if (!box) return;
    box->Clear();
    if (!text.empty()) box->AppendText(text.data(), static_cast<int32_t>(text.size()));
}

void CMVL_InputMethod::LookUp() {
    Show(m_keyBox, m_table.DisplayKey(m_key));
    // Each char16_t of the collected string is one candidate.
    m_candidates = m_key.empty() ? std::u16string() : m_table.Collect(m_key, m_mode);
    m_page = 0;
    ShowPage();
}

void CMVL_InputMethod::ShowPage() {
    std::u16string text;
    if (m_page > 0) text += u'<';
    const int32_t first = m_page * kPageSize;
    // For example, with 19 candidates, page 2 shows indices 16 to 18, preceded by '<' and with no
    // '>'.
    const int32_t end = std::min(first + kPageSize, GetCandidateCount());
    for (int32_t i = first; i < end; ++i) {
        text += static_cast<char16_t>(u'1' + (i - first));
        text += u'.';
        text += m_candidates[static_cast<size_t>(i)];
        text += u' ';
    }
    if (end < GetCandidateCount()) text += u'>';
    Show(m_candidateBox, text);
}

void CMVL_InputMethod::Choose(int32_t d) {
    // For example, page 1 and digit 3 give index 8+3-1 = 10. An index past the candidates does
    // nothing.
    const int32_t index = m_page * kPageSize + d - 1;
    if (index >= GetCandidateCount()) return;
    Insert(m_candidates[static_cast<size_t>(index)]);
    Cancel();
}

void CMVL_InputMethod::Insert(char16_t ch) {
    // Insert works only on a text box or a scrolling text box. Any other target is ignored.
    if (!m_target) return;
    if (m_target->GetType() == CGUIObject::kTypeTextBox)
        static_cast<CGUITextBox*>(m_target)->AppendText(&ch, 1);
    else if (m_target->GetType() == CGUIObject::kTypeScrollTextBox)
        static_cast<CGUIScrollTextBox*>(m_target)->GetTextBox().AppendText(&ch, 1);
}
