/*
 * Wraps an inner text box and an optional vertical scroll bar; both are in the parts list and both
 * report to one parts handler. The handler tells them apart by object, not by event id. Scrolling
 * in the inner box sets the bar's maximum and position without a report, and the bar's position
 * event sets the inner box's first line. Every change of the quad re-splits it between the two.
 */
#include "gui/GUIScrollTextBox.h"

#include <algorithm>

CGUIScrollTextBox::CGUIScrollTextBox() : CGUIObject(kTypeScrollTextBox), m_inner(new CGUITextBox) {
    m_inner->SetEventId(kInnerEventId);
    m_inner->SetHandler(&m_partsHandler);
    GetPartList().Append(m_inner);
}

void CGUIScrollTextBox::LayOutParts() {
    if (!m_scrollBar) {
        m_inner->SetQuad(&m_quad, 1);
        return;
    }
    GUIQuad bar = m_quad, inner = m_quad;
    // The bar is 13 pixels wide and shares its inner edge column with the text. For example, a
    // quad from x 0 to 199 with a right bar gives bar 187 to 199 and text 0 to 187.
    const float edge = static_cast<float>(kScrollBarWidth - 1);
    if (m_scrollBarKind == kScrollBarLeft) {
        bar[1].x = bar[3].x = m_quad[0].x + edge;
        inner[0].x = inner[2].x = m_quad[0].x + edge;
    } else {
        bar[0].x = bar[2].x = m_quad[1].x - edge;
        inner[1].x = inner[3].x = m_quad[1].x - edge;
    }
    m_scrollBar->SetQuadAbsolute(bar);
    m_inner->SetQuad(&inner, 1);
}

void CGUIScrollTextBox::CreateScrollBar(uint32_t kind) {
    // Only an existing bar stops this call. An unknown kind is stored and lays the text over the
    // whole quad, and a later call can still create a bar.
    if (m_scrollBar) return;
    m_scrollBarKind = kind;
    if (kind != kScrollBarLeft && kind != kScrollBarRight) {
        LayOutParts();
        return;
    }
    m_scrollBar = new CGUIScrollBar;
    m_scrollBar->SetEventId(kScrollBarEventId);
    // The bar starts with the whole quad; LayOutParts then narrows it.
    m_scrollBar->InitFromProject(GetRenderer(), m_quad);
    m_scrollBar->SetUserShader(GetUserShader());
    m_scrollBar->SetHandler(&m_partsHandler);
    GetPartList().Append(m_scrollBar);
    LayOutParts();
}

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
    // Tag and length keep only their low 16 bits. The tag is cleared after the line, so later text
    // carries none.
    m_inner->SetTextTag(tag & 0xFFFF);
    m_inner->AppendText(text, n & 0xFFFF);
    m_inner->NewLine();
    m_inner->ClearTextTag();
}

void CGUIScrollTextBox::Render(int32_t force) {
    // This call draws only the inner box.
    if (IsShown()) m_inner->Render(force);
}

void CGUIScrollTextBox::PartsHandler::OnEvent(uint32_t, int32_t kind, void* data, CGUIObject* object) {
    CGUITextBox& inner = *m_box.m_inner;
    CGUIScrollBar* bar = m_box.m_scrollBar;
    if (object == &inner && kind == kGUIEventLineClicked) {
        m_box.Report(kGUIEventLineClicked, data);
    } else if (object == &inner && kind == kGUIEventScroll && bar) {
        bar->SetMax(std::max(0, inner.GetLineCount() - inner.GetVisibleLines()), 0);
        bar->SetPos(*static_cast<const int32_t*>(data) - 1, 0);
    } else if (bar && object == bar && kind == kGUIEventLeftDown) {
        // A press on the bar gives the inner box its focused look.
        inner.OnPreFocusGained();
    } else if (bar && object == bar && kind == kGUIEventScrollBarPos) {
        inner.SetFirstLine(*static_cast<const int32_t*>(data) + 1);
    }
}
