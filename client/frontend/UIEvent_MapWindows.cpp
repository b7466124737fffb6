/*
 * Routes GUI events from the mini-map and large-map windows by object id. Pointer moves, clicks
 * and leaves over the map areas become OnMinimapPointer or OnWorldMapPointer calls on the world
 * host, while buttons close, zoom or toggle the windows. The map areas return 0, ids 35 and 37 and
 * the large map's area and title bar return 1, and buttons return what BlockClick gives.
 */
#include "client/frontend/UIEvent.h"

#include "client/frontend/UIHost.h"

namespace {

// Codes passed first to the map pointer callbacks; only moves carry coordinates, and the other
// codes send 0, 0.
constexpr int32_t kPointerMoved = 0, kPointerClicked = 1, kPointerRightClicked = 2, kPointerLeft = 3;

} // namespace

int32_t CMVL_UIEvent::OnMiniMapEvent(uint32_t id, int32_t kind, const void* data) {
    switch (id) {
    case 34:
    case 36: {
        // The map area and its name label tell the map code and still let the event on.
        int32_t x = 0, y = 0;
        if (kind == kEvMove) {
            EventPointer(data, x, y);
            CallPort(m_world, &CMVL_UIWorldHost::OnMinimapPointer, kPointerMoved, x, y);
        } else if (kind == kEvClick || kind == kEvRightClick) {
            // A click on the mini-map is reported and also stops the click from reaching the
            // world.
            CallPort(m_world, &CMVL_UIWorldHost::OnMinimapPointer, kind == kEvClick ? kPointerClicked : kPointerRightClicked,
                0, 0);
            m_host->BlockWorldClick(1);
        } else if (kind == kEvLeave) {
            CallPort(m_world, &CMVL_UIWorldHost::OnMinimapPointer, kPointerLeft, 0, 0);
        }
        return 0;
    }
    case 35:
    case 37: return 1;
    case 38:
        if (kind == kEvClick) ShowMiniMapWindow(0);
        return BlockClick(kind, false);
    case 39:
    case 40:
        // Id 40 zooms with 1 and id 39 with 0.
        if (kind == kEvClick) CallPort(m_world, &CMVL_UIWorldHost::ZoomMap, id == 40 ? 1 : 0);
        return BlockClick(kind, false);
    case 41:
        // Toggles the large map: it opens when its window is not shown and closes when it is.
        if (kind == kEvClick) ShowMapWindow(m_state.windows[kWinLargeMap891] ? 0 : 1);
        return BlockClick(kind, false);
    default: return 0;
    }
}

int32_t CMVL_UIEvent::OnMapEvent(uint32_t id, int32_t kind, const void* data) {
    switch (id) {
    case 892: {
        int32_t x = 0, y = 0;
        // A left click on the large map only blocks the world click and is not reported to the
        // world host.
        if (kind == kEvClick) {
            m_host->BlockWorldClick(1);
        } else if (kind == kEvRightClick) {
            CallPort(m_world, &CMVL_UIWorldHost::OnWorldMapPointer, kPointerRightClicked, 0, 0);
        } else if (kind == kEvMove) {
            EventPointer(data, x, y);
            CallPort(m_world, &CMVL_UIWorldHost::OnWorldMapPointer, kPointerMoved, x, y);
        } else if (kind == kEvLeave) {
            CallPort(m_world, &CMVL_UIWorldHost::OnWorldMapPointer, kPointerLeft, 0, 0);
        }
        return 1;
    }
    case 901:
        TitleBarEvent(kLargeMapWindow, kind, data);
        // Dragging the title bar with the left button held also reports kMapMoved.
        if (kind == kEvMove && m_host->IsLeftButtonHeld())
            CallPort(m_world, &CMVL_UIWorldHost::OnWorldMapPointer, kMapMoved, 0, 0);
        return 1;
    case 902:
        if (kind == kEvClick) ShowMapWindow(0);
        return BlockClick(kind, true);
    default: return 0;
    }
}
