#pragma once
#include "gui/GUIEventHandler.h"

class CGUIWebPanel;

// The event handler of a forum or help window's scroll bar: a position change scrolls the window's page.
class CGUIWebWindow : public CGUIEventHandler {
public:
    void OnEvent(uint32_t eventId, int32_t kind, void* data, CGUIObject* object) override;
    // The owner's slot of the panel, which is made and freed by the owner.
    void SetPanelLink(CGUIWebPanel* const* panel) { m_panel = panel; }
    void SetOwner(CGUIEventHandler* owner) { m_owner = owner; }

private:
    CGUIWebPanel* const* m_panel = nullptr;
    CGUIEventHandler* m_owner = nullptr;
};
