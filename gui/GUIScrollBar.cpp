/*
 * Adds two arrow buttons to a range bar, one at each end, and each press steps the position by one
 * with a report. A drag moves the thumb with the pointer and rounds its place to the nearest step.
 * The arrows take the first and last 16 pixels of the axis, and the thumb travels between them.
 * Coordinates 2 to 5 and colours 2 and 3 go to the arrows; the rest go to the range bar.
 */
#include "gui/GUIScrollBar.h"

#include "gui/GUIIntegers.h"

#include <cstdlib>

namespace {

constexpr int32_t kThumbStart = 15;          // the thumb starts where the decrement arrow ends
constexpr int32_t kSpare = 42;               // the two arrows and the thumb, less the shared edges

} // namespace

CGUIScrollBar::CGUIScrollBar(int32_t type, bool horizontal)
    : CGUIRangeBar(type, horizontal, kGUIEventScrollBarPos, kThumbStart, kSpare), m_decrement(new CGUIButton),
      m_increment(new CGUIButton) {
    // Arrows first, so they are hit before the track they lie on; the track is drawn first.
    AppendPart(m_decrement, kPartDecrement);
    AppendPart(m_increment, kPartIncrement);
    AppendPart(m_thumb, kPartThumb);
    AppendPart(m_track, kPartTrack);
}

void CGUIScrollBar::LayOutParts() {
    // Arrows span 16 pixels counting both ends, so their far edge is 15 pixels from the bar's end.
    const float edge = static_cast<float>(kArrowLength - 1);
    m_decrement->SetVertexPositions(Span(AxisStart(), AxisStart() + edge));
    m_increment->SetVertexPositions(Span(AxisEnd() - edge, AxisEnd()));
    CGUIRangeBar::LayOutParts();
}

void CGUIScrollBar::OnPartEvent(uint32_t part, int32_t kind, const int32_t* xy) {
    // Stepping stops at the int32 limits instead of wrapping. SetPos's refresh then clamps into
    // the range and reports only a real change.
    if (kind == kGUIEventPressed && part == kPartDecrement)
        SetPos(m_pos == INT32_MIN ? m_pos : m_pos - 1, 1);
    else if (kind == kGUIEventPressed && part == kPartIncrement)
        SetPos(m_pos == INT32_MAX ? m_pos : m_pos + 1, 1);
    else
        CGUIRangeBar::OnPartEvent(part, kind, xy);
}

void CGUIScrollBar::Drag(int32_t pointer) {
    if (!m_dragging || m_max == m_min) return;
    const float scale = Scale();
    if (!(scale > 0)) return;
    m_previous = m_pos;
    // The thumb's new start keeps the grabbed point under the pointer. high is the last start the
    // thumb can reach, where the position equals max.
    const float start = static_cast<float>(pointer) + m_grab[0];
    const float low = TravelStart();
    const double range = static_cast<double>(std::llabs(int64_t{m_max} - m_min));
    const float high = low + static_cast<float>(GUITruncToInt(range * scale));
    if (start < low) {
        PlaceThumb(low);
        m_pos = m_min;
    } else if (start > high) {
        PlaceThumb(high);
        m_pos = m_max;
    } else {
        GUIQuad q = m_thumb->GetVertices();
        for (size_t i = 0; i < 4; ++i) OnAxis(q[i]) = static_cast<float>(pointer) + m_grab[i];
        m_thumb->SetVertexPositions(q);
        const float d = AxisStartOf(q) - low + 1;
        const int64_t steps = GUITruncToInt(d / scale);
        const float r = d - scale * static_cast<float>(steps);
        // Rounds to the nearest step. With scale 10 and travel start 15, a thumb start of 39 gives
        // d 25, 2 steps and remainder 5, so 2; at 40 the remainder is 6, so 3. The thumb stays
        // where it was dragged until a release refreshes it.
        const int64_t pos = r <= scale / 2 ? steps : steps + 1;
        m_pos = static_cast<int32_t>(pos > m_max ? m_max : pos < m_min ? m_min : pos);
    }
    // Compares with the position before this move only, so each step is reported once.
    if (m_pos != m_previous) Notify();
}

void CGUIScrollBar::SetPartCoords(uint32_t which, const float* uv) {
    switch (which) {
    case kCoordsDecrementNormal: m_decrement->SetNormalCoords(uv); break;
    case kCoordsDecrementPressed: m_decrement->SetPressedCoords(uv); break;
    case kCoordsIncrementNormal: m_increment->SetNormalCoords(uv); break;
    case kCoordsIncrementPressed: m_increment->SetPressedCoords(uv); break;
    default: CGUIRangeBar::SetPartCoords(which, uv); break;
    }
}

void CGUIScrollBar::SetPartColour(uint32_t which, uint32_t colour) {
    if (which == kPartDecrement) m_decrement->SetColour(colour);
    else if (which == kPartIncrement) m_increment->SetColour(colour);
    else CGUIRangeBar::SetPartColour(which, colour);
}
