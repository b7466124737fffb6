/*
 * Places GUI windows and keeps their positions in the owner's layout records. LayoutRecord picks
 * the record by screen width (800 or at least 1024) and the window's layout slot. UpdateUISettings
 * writes a window's position into it, and SetCanvasPos moves the window back there. MoveWindow and
 * DragWindow clamp to the screen plus margins, move the window and then save it, so every move is
 * recorded. CentreWindow and PlaceBeside compute a position and go through MoveWindow.
 * SetWindowOrder moves a root child to the tail or head of the root's child list.
 */
#include "client/frontend/UIEvent.h"

#include "client/app/MVL_Game.h"
#include "client/frontend/UIHost.h"
#include "gui/GUIObject.h"
#include "platform/core/DebugOutput.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

// One axis of the margin clamp, in 64 bits: a saved position comes from a per-character file and may be any
// value, so position + extent must not wrap.
int32_t ClampAxis(int32_t pos, int32_t extent, int32_t screen, int32_t margin) {
    // Only one edge is applied, the low edge first. Example: screen 800, margin 10, extent 200,
    // pos 700; 900 > 810, so p becomes 610.
    int64_t p = pos;
    if (p < -static_cast<int64_t>(margin))
        p = -static_cast<int64_t>(margin);
    else if (p + extent > static_cast<int64_t>(screen) + margin)
        p = static_cast<int64_t>(screen) + margin - extent;
    return static_cast<int32_t>(
        std::clamp<int64_t>(p, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

// Null without an owner or host, for widths that are neither 800 nor at least 1024 (900 is
// rejected and logged), or for a window with slot 0. Width 800 uses table 0, wider screens table
// 1, and slots are 1-based.
MVL_WindowPosition* CMVL_UIEvent::LayoutRecord(CGUIObject& window, const char* caller) {
    if (!m_owner || !m_host) return nullptr;
    int32_t width = 0, height = 0;
    m_host->GetScreenSize(width, height);
    if (width != 800 && width < 1024) {
        char line[128];
        std::snprintf(line, sizeof line, "CMVL_UIEvent::%s() - Could not get proper screen res!!!\n", caller);
        plat::OutputDebugStringA(line);
        return nullptr;
    }
    const uint32_t slot = CMVL_Data::GetWindowLayoutSlot(window.GetEventId());
    if (slot == 0) return nullptr;
    return &m_owner->m_data.m_windowLayout.positions[width == 800 ? 0 : 1][slot - 1];
}

void CMVL_UIEvent::UpdateUISettings(CGUIObject* window) {
    if (!window) return;
    if (MVL_WindowPosition* record = LayoutRecord(*window, "UpdateUISettings")) {
        const GUIRect r = window->GetRect();
        // Only x and y are stored; the size is not.
        record->x = r.x;
        record->y = r.y;
    }
}

void CMVL_UIEvent::SetCanvasPos(CGUIObject* window) {
    if (!window) return;
    const MVL_WindowPosition* record = LayoutRecord(*window, "SetCanvasPos");
    // An unset x or y leaves the window where it is.
    if (!record || record->x == kUnsetPosition || record->y == kUnsetPosition) return;
    // noClamp 0 clamps the saved values. MoveWindow then writes the clamped position back into the
    // record.
    MoveWindow(window, record->x, record->y, 0);
}

void CMVL_UIEvent::ClampToScreen(const CGUIObject& window, int32_t& x, int32_t& y) const {
    int32_t width = 0, height = 0, marginX = 0, marginY = 0;
    m_host->GetScreenSize(width, height);
    m_host->GetWindowMargins(marginX, marginY);
    const GUIRect r = window.GetRect();
    x = ClampAxis(x, r.width, width, marginX);
    y = ClampAxis(y, r.height, height, marginY);
}

void CMVL_UIEvent::MoveWindow(CGUIObject* window, int32_t x, int32_t y, int32_t noClamp) {
    if (!window || !m_host) return;
    if (!noClamp) ClampToScreen(*window, x, y);
    window->MoveTo(x, y);
    // The large map window also tells the world host that it moved.
    if (window->GetEventId() == kLargeMapWindow) CallPort(m_world, &CMVL_UIWorldHost::OnWorldMapPointer, kMapMoved, 0, 0);
    UpdateUISettings(window);
}

// The new position is the old one plus the mouse travel since the last position. Example: r.x 100,
// last 50, mouse 60 gives 110, computed in 64 bits and clamped to int32. Order 1 or 2 reorders the
// window; other values leave it.
void CMVL_UIEvent::DragWindow(CGUIObject* window, int32_t mouseX, int32_t mouseY, int32_t noClamp, int32_t order) {
    if (!window || !m_host) return;
    int32_t lastX = 0, lastY = 0;
    m_host->GetLastMousePos(lastX, lastY);
    const GUIRect r = window->GetRect();
    auto travel = [](int32_t from, int32_t to, int32_t last) {
        const int64_t p = static_cast<int64_t>(from) + to - last;
        return static_cast<int32_t>(
            std::clamp<int64_t>(p, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    };
    int32_t x = travel(r.x, mouseX, lastX);
    int32_t y = travel(r.y, mouseY, lastY);
    if (!noClamp) ClampToScreen(*window, x, y);
    window->MoveTo(x, y);
    if (order == 1 || order == 2) SetWindowOrder(window->GetEventId(), order);
    UpdateUISettings(window);
}

void CMVL_UIEvent::DragWindowById(uint32_t id, int32_t mouseX, int32_t mouseY, int32_t noClamp, int32_t order) {
    CGUIObject* window = FindObject(id);
    // Only image-type objects are dragged; anything else is ignored.
    if (window && window->GetType() == CGUIObject::kTypeImage) DragWindow(window, mouseX, mouseY, noClamp, order);
}

void CMVL_UIEvent::CentreWindow(CGUIObject* window) {
    if (!window || !m_host) return;
    int32_t width = 0, height = 0;
    m_host->GetScreenSize(width, height);
    const GUIRect r = window->GetRect();
    // Integer division. A window larger than the screen gives a negative start, which the clamp in
    // MoveWindow then adjusts.
    MoveWindow(window, (width - r.width) / 2, (height - r.height) / 2, 0);
}

void CMVL_UIEvent::PlaceBeside(uint32_t windowId, uint32_t anchorId) {
    CGUIObject* window = FindObject(windowId);
    CGUIObject* anchor = FindObject(anchorId);
    if (!window || window->GetType() != CGUIObject::kTypeImage || !anchor || !m_host) return;
    int32_t width = 0, height = 0;
    m_host->GetScreenSize(width, height);
    const GUIRect r = window->GetRect();
    const GUIRect s = anchor->GetRect();
    // One axis: before the anchor, else after it, else where the window is.
    auto beside = [](int64_t start, int64_t extent, int64_t ownExtent, int64_t screen, int32_t keep) {
        int64_t p = start - ownExtent;
        if (p < 0) {
            p = start + extent;
            if (p + ownExtent > screen) p = keep;
        }
        return static_cast<int32_t>(
            std::clamp<int64_t>(p, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    };
    MoveWindow(window, beside(s.x, s.width, r.width, width, r.x), beside(s.y, s.height, r.height, height, r.y), 0);
}

void CMVL_UIEvent::SetWindowOrder(uint32_t id, int32_t order) {
    CGUIObject* root = GetRoot();
    // Orders other than 1 and 2 do nothing.
    if (!root || (order != 1 && order != 2)) return;
    CGUIObjectList& children = root->GetChildList();
    // Only the first child with this id is moved; if none matches, the list is unchanged.
    for (CGUIObjectNode* n = children.Head(); n; n = n->next)
        if (n->object->GetEventId() == id) {
            if (order == 1)
                children.MoveToTail(n);
            else
                children.MoveToHead(n);
            return;
        }
}
