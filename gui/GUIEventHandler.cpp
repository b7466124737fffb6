#include "gui/GUIEventHandler.h"

void CGUIEventHandler::OnEvent(uint32_t, int32_t, void*, CGUIObject*) {}
