/*
 * Keeps a range bar's position inside min to max and maps it to a thumb placed along the bar's
 * axis. Subclasses add their parts through AppendPart, which routes each part's events to the
 * embedded parts handler and on to OnPartEvent: a track click pages, a thumb press grabs, mouse
 * moves drag and a release refreshes. Each setter ends in Refresh, which clamps the position, may
 * report it with the widget's event kind, and places the thumb using Scale. Layout runs again
 * whenever the quad is set or loaded.
 */
#include "gui/GUIRangeBar.h"

#include "gui/GUIIntegers.h"

#include <cmath>
#include <cstdlib>

CGUIRangeBar::CGUIRangeBar(int32_t type, bool horizontal, int32_t eventKind, int32_t startOffset, int32_t spare)
    : CGUIObject(type), m_track(new CGUIImage), m_thumb(new CGUIImage), m_horizontal(horizontal),
      m_eventKind(eventKind), m_startOffset(startOffset), m_spare(spare), m_partsHandler(*this) {}

// The event id set here is the part number that OnPartEvent later receives.
void CGUIRangeBar::AppendPart(CGUIObject* part, uint32_t eventId) {
    part->SetEventId(eventId);
    part->SetHandler(&m_partsHandler);
    GetPartList().Append(part);
}

void CGUIRangeBar::SetQuad(const GUIQuad* vertices, int32_t absolute) {
    CGUIObject::SetQuad(vertices, absolute);
    LayOutParts();
}

void CGUIRangeBar::InitFromProject(CZPH_Renderer* renderer, const GUIQuad& vertices) {
    CGUIObject::InitFromProject(renderer, vertices);
    LayOutParts();
}

// Each part gets the current renderer, the track spans the whole quad, and Refresh(0) puts the
// thumb back without a report.
void CGUIRangeBar::LayOutParts() {
    GetPartList().ForEach([this](CGUIObject* part) { part->SetRenderer(GetRenderer()); });
    m_track->SetVertexPositions(m_quad);
    Refresh(0);
}

// Counts pixels inclusively, so a horizontal bar from x 0 to 99 is 100 long.
int32_t CGUIRangeBar::Length() const {
    const float length = m_horizontal ? m_quad[1].x - m_quad[0].x + 1 : m_quad[3].y - m_quad[0].y + 1;
    return GUITruncToInt(length);
}

GUIQuad CGUIRangeBar::Span(float start, float end) const {
    GUIQuad q = m_quad;
    if (m_horizontal) {
        q[0].x = q[2].x = start;
        q[1].x = q[3].x = end;
    } else {
        q[0].y = q[1].y = start;
        q[2].y = q[3].y = end;
    }
    return q;
}

// Travel pixels divided by the range size, computed in 64 bits so that max minus min cannot
// overflow. For example, length 142, spare 42 and a range of 0 to 10 give 10 pixels per step.
float CGUIRangeBar::Scale() const {
    const int64_t range = std::llabs(int64_t{m_max} - m_min);
    return static_cast<float>(int64_t{Length()} - m_spare) / static_cast<float>(range);
}

void CGUIRangeBar::PlaceThumb(float start) {
    // The thumb covers kThumbLength pixels, counting both ends.
    m_thumb->SetVertexPositions(Span(start, start + static_cast<float>(kThumbLength - 1)));
}

void CGUIRangeBar::Notify() {
    int32_t word = m_pos;
    Report(m_eventKind, &word);
}

void CGUIRangeBar::SetMax(int32_t n, int32_t notify) {
    m_max = n;
    Refresh(notify);
}

void CGUIRangeBar::SetMin(int32_t n, int32_t notify) {
    m_min = n;
    Refresh(notify);
}

void CGUIRangeBar::SetPos(int32_t n, int32_t notify) {
    m_previous = m_pos;
    m_pos = n;
    Refresh(notify);
}

void CGUIRangeBar::Refresh(int32_t notify) {
    if (m_max == m_min) {
        // Nothing to show; the arrows must still not step the position out of the range.
        m_pos = m_min;
        m_thumb->Show(0);
        return;
    }
    if (m_pos > m_max) m_pos = m_max;
    if (m_pos < m_min) m_pos = m_min;
    // SetMax and SetMin leave m_previous alone, so a report they trigger compares against the
    // position before the last SetPos, Page or Drag.
    if (notify == 1 && m_pos != m_previous) Notify();
    // A widget too short for travel keeps its thumb at the start.
    const float scale = std::fmax(Scale(), 0.0f);
    // For example, min 0, pos 3, scale 10 and a travel start of 15 put the thumb at 45 to 56.
    const double offset = static_cast<double>(std::llabs(int64_t{m_pos} - m_min)) * scale;
    PlaceThumb(TravelStart() + static_cast<float>(GUITruncToInt(offset)));
    m_thumb->Show(1);
}

void CGUIRangeBar::Grab(int32_t flag, int32_t pointer) {
    // Flag 0 ends a drag and snaps the thumb to the position with a report. Otherwise each
    // vertex's offset from the pointer is kept, so that Drag moves the thumb without jumping.
    m_dragging = flag;
    if (flag == 0) {
        Refresh(1);
        return;
    }
    GUIQuad thumb = m_thumb->GetVertices();
    for (size_t i = 0; i < 4; ++i) m_grab[i] = OnAxis(thumb[i]) - static_cast<float>(pointer);
}

void CGUIRangeBar::Page(int32_t pointer) {
    if (m_max == m_min) return;
    const float scale = Scale();
    if (!(scale > 0)) return;
    m_previous = m_pos;
    // d counts pixels from the travel start and q counts whole steps. Before the thumb, a
    // remainder of up to one thumb length picks q, and a larger one picks q + 1, or q when the
    // position is already q + 1. At or after the thumb, the result is q, or q + 1 when the
    // position is already q. For example, scale 10, travel start 15 and pointer 40 give d 26, q 2
    // and remainder 6, so the position becomes 2.
    const float d = static_cast<float>(pointer) - TravelStart() + 1;
    const int64_t q = GUITruncToInt(d / scale);
    if (static_cast<float>(pointer) < AxisStartOf(m_thumb->GetVertices())) {
        const float r = (d - scale * static_cast<float>(q)) / 12.0f;
        if (r >= 0 && r <= 1)
            m_pos = GUIClampToInt(q);
        else
            m_pos = GUIClampToInt(m_pos == q + 1 ? q : q + 1);
    } else {
        m_pos = GUIClampToInt(m_pos == q ? q + 1 : q);
    }
    Refresh(1);
}

void CGUIRangeBar::OnPartEvent(uint32_t part, int32_t kind, const int32_t* xy) {
    // xy is the pointer; only its coordinate on the bar's axis is used.
    if (part == kPartTrack && kind == kGUIEventLeftDown) {
        Page(AxisOf(xy));
    } else if (part == kPartThumb && kind == kGUIEventLeftDown) {
        Grab(1, AxisOf(xy));
    } else if (part == kPartThumb && kind == kGUIEventLeftUp) {
        m_dragging = 0;
        Refresh(1);
    } else if (part == kPartThumb && kind == kGUIEventMouseMove) {
        Drag(AxisOf(xy));
    }
}

void CGUIRangeBar::SetPartCoords(uint32_t which, const float* uv) {
    if (which == kPartTrack) m_track->SetTexCoords(uv);
    if (which == kPartThumb) m_thumb->SetTexCoords(uv);
}

void CGUIRangeBar::SetPartColour(uint32_t which, uint32_t colour) {
    if (which == kPartTrack) m_track->SetColour(colour);
    if (which == kPartThumb) m_thumb->SetColour(colour);
}

void CGUIRangeBar::SetPartTexture(CZPH_Texture* texture) {
    // Reaches every appended part, including the arrows that a subclass adds.
    GetPartList().ForEach([texture](CGUIObject* part) { part->SetTexture(texture, nullptr); });
}
