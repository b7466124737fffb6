/*
 * Builds a slider on the shared range bar with a thumb part and a track part, and turns a dragged
 * pointer position into a rounded position.
 */
#include "gui/GUISlider.h"

#include "gui/GUIIntegers.h"

#include <cstdlib>

CGUISlider::CGUISlider(bool horizontal)
    : CGUIRangeBar(kTypeSlider, horizontal, kGUIEventSliderPos, 0, kThumbLength) {
    AppendPart(m_thumb, kPartThumb);
    AppendPart(m_track, kPartTrack);
}

void CGUISlider::Drag(int32_t pointer) {
    // A slider too short for travel has no thumb to drag.
    if (!m_dragging || m_max == m_min || !(Scale() > 0)) return;
    m_previous = m_pos;
    const float d = static_cast<float>(pointer) - AxisStart() + 1;
    const float s = static_cast<float>(Length()) / static_cast<float>(std::llabs(int64_t{m_max} - m_min));
    const int64_t q = GUITruncToInt(d / s);
    const float r = d - s * static_cast<float>(q);
    // Rounds to the nearest step, with ties going down: 100 pixels over a range of 10 make s 10,
    // so d 25 gives 2 and d 26 gives 3.
    const int64_t pos = r <= s / 2 ? q : q + 1;
    m_pos = static_cast<int32_t>(pos > INT32_MAX ? INT32_MAX : pos);
    Refresh(1);
}
