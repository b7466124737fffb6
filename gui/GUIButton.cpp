/*
 * Turns the tree's left presses and releases into button states and reports: Press marks and
 * reports the press, and Release reports a click or a release outside. Check boxes add a checked
 * flag and a shown look, and radio buttons keep their siblings under one parent exclusive,
 * remembering the previous choice so that a release outside restores it.
 */
#include "gui/GUIButton.h"

#include <algorithm>

void CGUIButton::SetNormalCoords(const float* uv) {
    std::copy(uv, uv + m_normal.size(), m_normal.begin());
    ApplyTexCoords(uv);
}

void CGUIButton::SetPressedCoords(const float* uv) { std::copy(uv, uv + m_pressed.size(), m_pressed.begin()); }

void CGUIButton::Draw(CZPH_UserShader* shader) {
    // ShowsPressedLook is virtual, so a check box draws its shown state instead of the press.
    if (IsShown()) ApplyTexCoords(ShowsPressedLook() ? m_pressed.data() : m_normal.data());
    CGUIObject::Draw(shader);
}

void CGUIButton::Press() {
    m_state = kStatePressed;
    Report(kGUIEventPressed, nullptr);
}

void CGUIButton::Release(int32_t x, int32_t y) {
    if (m_state != kStatePressed) return;
    if (x == kForcedRelease || Contains(x, y)) {
        Report(kGUIEventClicked, nullptr);
        m_state = kStateClicked;
    } else {
        Report(kGUIEventReleasedOutside, nullptr);
        m_state = kStateIdle;
    }
}

void CGUIButton::OnPreLeftDown(int32_t, int32_t) { Press(); }

void CGUIButton::OnPreLeftUp(int32_t x, int32_t y) { Release(x, y); }

void CGUICheckBox::OnPreLeftDown(int32_t, int32_t) {
    Press();
    // While held it shows the opposite of its checked state, the look a click would give.
    m_shownState = m_checked != 1 ? 1 : 0;
}

void CGUICheckBox::OnPreLeftUp(int32_t x, int32_t y) {
    // Only a release that ends a press toggles: the release of a click elsewhere also reaches the focus.
    if (m_state != kStatePressed) return;
    Release(x, y);
    // After Release the state is idle only for a release outside, which restores the look; a click
    // flips the flag.
    if (m_state == kStateIdle) {
        m_shownState = m_checked;
    } else {
        m_checked = m_checked != 1 ? 1 : 0;
        m_shownState = m_checked;
    }
}

void CGUICheckBox::SetChecked(int32_t flag) { m_checked = m_shownState = flag; }

void CGUICheckBox::ClearChecked() { m_checked = m_shownState = 0; }

template <class F>
void CGUIRadioButton::ForEachSibling(F&& f) {
    if (!GetParent()) return;
    GetParent()->GetChildList().ForEach([&](CGUIObject* o) {
        if (o != this && o->GetType() == kTypeRadioButton) f(static_cast<CGUIRadioButton*>(o));
    });
}

void CGUIRadioButton::OnPreLeftDown(int32_t, int32_t) {
    m_previous = nullptr;
    Press();
    // Pressing the one already checked leaves m_previous null, so a release outside restores
    // nothing.
    if (m_checked) return;
    ForEachSibling([this](CGUIRadioButton* r) {
        if (r->IsChecked()) m_previous = r;
    });
    SetChecked(1);
}

void CGUIRadioButton::OnPreLeftUp(int32_t x, int32_t y) {
    if (x == kForcedRelease) {
        Report(kGUIEventClicked, nullptr);
        m_state = kStateClicked;
        return;
    }
    if (m_state != kStatePressed) return;
    Release(x, y);
    // Rechecking the previous one also unchecks this one, since its SetChecked clears every
    // sibling.
    if (m_state == kStateIdle && m_previous) m_previous->SetChecked(1);
}

void CGUIRadioButton::SetChecked(int32_t flag) {
    m_checked = m_shownState = flag;
    if (flag) ForEachSibling([](CGUIRadioButton* r) { r->SetChecked(0); });
}

void CGUIRadioButton::ClearChecked() {
    CGUICheckBox::ClearChecked();
    m_previous = nullptr;
}
