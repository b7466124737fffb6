#include "gui/GUIScrollTextBox.h"

CGUIScrollTextBox::CGUIScrollTextBox() : CGUIObject(kTypeScrollTextBox), m_inner(new CGUITextBox) {
    m_inner->SetEventId(kInnerEventId);
    m_inner->SetHandler(&m_partsHandler);
    GetPartList().Append(m_inner);
}

void CGUIScrollTextBox::LayOutParts() { m_inner->SetQuad(&m_quad, 1); }

void CGUIScrollTextBox::SetQuad(const GUIQuad* vertices, int32_t absolute) {
    CGUIObject::SetQuad(vertices, absolute);
    LayOutParts();
}

void CGUIScrollTextBox::InitFromProject(CZPH_Renderer* renderer, const GUIQuad& vertices) {
    CGUIObject::InitFromProject(renderer, vertices);
    m_inner->InitFromProject(renderer, m_quad);
    LayOutParts();
}

void CGUIScrollTextBox::MoveTo(int32_t x, int32_t y) {
    CGUIObject::MoveTo(x, y);
    LayOutParts();
}

void CGUIScrollTextBox::AppendLine(const char16_t* text, int32_t n, int32_t tag) {
    m_inner->SetTextTag(tag & 0xFFFF);
    m_inner->AppendText(text, n & 0xFFFF);
    m_inner->NewLine();
    m_inner->ClearTextTag();
}

void CGUIScrollTextBox::Render(int32_t force) {
    if (IsShown()) m_inner->Render(force);
}

void CGUIScrollTextBox::PartsHandler::OnEvent(uint32_t, int32_t kind, void* data, CGUIObject* object) {
    if (object == m_box.m_inner && kind == kGUIEventLineClicked) m_box.Report(kGUIEventLineClicked, data);
}
