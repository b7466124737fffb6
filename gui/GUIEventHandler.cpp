#include "gui/GUIEventHandler.h"

#include "gui/GUIObject.h"
#include "platform/text/CodePage.h"
#include "platform/window/TextInput.h"

#include <cstdlib>

CGUIEventHandler::CGUIEventHandler() {
    char codePage[8] = {};
    const plat::HKL layout = plat::GetKeyboardLayout(0);
    if (plat::GetLocaleInfoA(static_cast<plat::LCID>(layout & 0xFFFF), plat::LOCALE_IDEFAULTANSICODEPAGE, codePage,
                             sizeof codePage) > 0)
        m_inputCodePage = static_cast<uint32_t>(std::strtoul(codePage, nullptr, 10));
}

CGUIObject* CGUIEventHandler::FindObject(uint32_t eventId) { return m_root ? m_root->FindById(eventId) : nullptr; }

void CGUIEventHandler::OnEvent(uint32_t, int32_t, void*, CGUIObject*) {}

void CGUIEventHandler::AttachRoot(CGUIObject* root) {
    m_focus = nullptr;
    m_tracked = nullptr;
    m_buttonState = 1;
    m_root = root;
    if (!root) return;
    root->SetHandler(this);
    root->AttachTooltip(m_tooltipBox, &m_tooltipOwner);
}

void CGUIEventHandler::ResetInput() {
    m_root = nullptr;
    m_focus = nullptr;
    m_tracked = nullptr;
    m_buttonState = 1;
}

int32_t CGUIEventHandler::OnPointerMove(int32_t x, int32_t y) {
    m_pointerX = x;
    m_pointerY = y;
    CGUIObject* hit = m_root ? m_root->HitTest(x, y) : nullptr;
    CGUIObject::RoutePointerMove(m_buttonState, hit, m_tracked, x, y);
    return hit ? 1 : 0;
}

int32_t CGUIEventHandler::OnLeftDown(int32_t x, int32_t y) {
    CGUIObject* hit = m_root ? m_root->HitTest(x, y) : nullptr;
    m_buttonState = 0;
    if (!hit) return 0;
    if (hit != m_focus) {
        hit->OnFocusGained();
        if (m_focus) m_focus->OnFocusLost();
    }
    hit->OnLeftDown(x, y);
    m_focus = hit;
    m_tracked = hit;
    return 1;
}

int32_t CGUIEventHandler::OnLeftUp(int32_t x, int32_t y) {
    m_buttonState = 1;
    if (m_focus) m_focus->OnLeftUp(x, y);
    m_tracked = nullptr;
    return m_root && m_root->HitTest(x, y) ? 1 : 0;
}

int32_t CGUIEventHandler::OnRightDown(int32_t x, int32_t y) {
    CGUIObject* hit = m_root ? m_root->HitTest(x, y) : nullptr;
    m_buttonState = 3;
    m_tracked = nullptr;
    if (!hit) return 0;
    hit->OnRightDown(x, y);
    m_focus = hit;
    return 1;
}

int32_t CGUIEventHandler::OnRightUp(int32_t x, int32_t y) {
    m_buttonState = 2;
    if (m_focus) m_focus->OnRightUp(x, y);
    m_tracked = nullptr;
    return m_root && m_root->HitTest(x, y) ? 1 : 0;
}

void CGUIEventHandler::SetFocus(uint32_t eventId) {
    CGUIObject* found = FindObject(eventId);
    if (!found || found == m_focus) return;
    found->OnFocusGained();
    if (m_focus) m_focus->OnFocusLost();
    m_focus = found;
}

void CGUIEventHandler::KillFocus(int32_t notify) {
    if (notify && m_focus) m_focus->OnFocusLost();
    m_focus = nullptr;
}

bool CGUIEventHandler::ConvertPair(uint8_t lead, uint8_t trail, uint32_t& out) const {
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    char16_t unit[2] = {};
    // A pair that is no character of the page gives nothing rather than a stand-in.
    const int n = plat::MultiByteToWideChar(m_inputCodePage, plat::MB_PRECOMPOSED | plat::MB_ERR_INVALID_CHARS, pair, 2,
                                            unit, 2);
    if (n != 1) return false;
    out = unit[0];
    return true;
}

bool CGUIEventHandler::Assemble(uint32_t code, int32_t asIs, uint32_t& out) {
    if (asIs) {
        out = code;
        return true;
    }
    if (code > 0xFF && code <= 0xFFFF)
        return ConvertPair(static_cast<uint8_t>(code >> 8), static_cast<uint8_t>(code), out);
    const uint8_t byte = static_cast<uint8_t>(code);
    if (m_pendingBytes == 0) {
        if (plat::IsDBCSLeadByteEx(m_inputCodePage, byte)) {
            m_leadByte = byte;
            m_pendingBytes = 1;
            return false;
        }
        out = code;
        return true;
    }
    m_pendingBytes = 0;
    return ConvertPair(m_leadByte, byte, out);
}

int32_t CGUIEventHandler::OnControlKey(uint32_t code, int32_t asIs) {
    uint32_t unit = 0;
    if (!m_focus || !Assemble(code, asIs, unit)) return 0;
    m_focus->OnKey(static_cast<int32_t>(unit));
    return 1;
}

int32_t CGUIEventHandler::OnCharacter(uint32_t code, int32_t asIs) {
    uint32_t unit = 0;
    if (!m_focus || !Assemble(code, asIs, unit)) return 0;
    m_focus->OnChar(static_cast<int32_t>(unit));
    return 1;
}

CGUIObjectNode* CGUIEventHandler::BringToFront(uint32_t eventId) {
    if (!m_root) return nullptr;
    CGUIObjectList& children = m_root->GetChildList();
    for (CGUIObjectNode* n = children.Head(); n; n = n->next) {
        if (n->object->GetEventId() == eventId) {
            children.MoveToTail(n);
            return n;
        }
    }
    return nullptr;
}
