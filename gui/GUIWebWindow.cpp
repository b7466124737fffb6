/*
 * A scroll-bar position event from the owner's range bar scrolls the linked web panel vertically
 * to that position.
 */
#include "gui/GUIWebWindow.h"

#include "gui/GUIRangeBar.h"
#include "gui/GUIWebPanel.h"

void CGUIWebWindow::OnEvent(uint32_t eventId, int32_t kind, void*, CGUIObject*) {
    if (kind != kGUIEventScrollBarPos || !m_panel || !*m_panel || !m_owner) return;
    if (auto* bar = dynamic_cast<CGUIRangeBar*>(m_owner->FindObject(eventId))) (*m_panel)->ScrollTo(0, bar->GetPos());
}
