/*
 * Keeps a minimum, maximum and value, and reshapes a fill image appended to the gauge's decoration
 * list to match them. Every setter and every new quad calls Refresh, which copies the gauge's quad
 * and pulls one edge in by the value's share of the length. Draw then gives the fill its colour,
 * or colour 0 when there is no fill amount.
 */
#include "gui/GUIGauge.h"

#include "gui/GUIIntegers.h"

#include <cstdlib>

CGUIGauge::CGUIGauge(int32_t type, bool horizontal) : m_fill(new CGUIImage), m_horizontal(horizontal) {
    SetType(type);
    static constexpr float kOnes[8] = {1, 1, 1, 1, 1, 1, 1, 1};
    m_fill->SetTexCoords(kOnes);
    GetDecorationList().Append(m_fill);
}

void CGUIGauge::SetQuad(const GUIQuad* vertices, int32_t absolute) {
    CGUIObject::SetQuad(vertices, absolute);
    Refresh();
}

void CGUIGauge::SetMax(int32_t n) {
    m_max = n;
    Refresh();
}

void CGUIGauge::SetMin(int32_t n) {
    m_min = n;
    Refresh();
}

void CGUIGauge::SetValue(int32_t n) {
    m_value = n;
    Refresh();
}

void CGUIGauge::Refresh() {
    m_fill->SetRenderer(GetRenderer());
    if (m_max == m_min) return;
    // Both sides are widened to 64 bits, so a value of INT32_MAX with a minimum of INT32_MIN
    // cannot overflow before the conversion to float.
    m_fillAmount = static_cast<float>(int64_t{m_value} - m_min);
    if (m_fillAmount == 0) return;
    // llabs keeps the range positive even when the maximum is below the minimum; the fill amount
    // keeps its own sign.
    const float range = static_cast<float>(std::llabs(int64_t{m_max} - m_min));
    GUIQuad q = m_quad;
    if (m_horizontal) {
        const float length = static_cast<float>(GUITruncToInt(q[1].x - q[0].x + 1));
        // Example: with corners at x 0 and 99 the length is 100. A range of 10 and a fill amount
        // of 4 put the right edge at 0 + 4 * 10 - 1 = 39, so the fill spans 40 pixels.
        q[1].x = q[3].x = q[0].x + m_fillAmount * (length / range) - 1;
    } else {
        const float length = static_cast<float>(GUITruncToInt(q[3].y - q[0].y + 1));
        // The bottom edge stays and the top moves. With q[3].y at 99 and the same numbers, the top
        // becomes 99 - 40 + 1 = 60.
        q[0].y = q[1].y = q[3].y - m_fillAmount * (length / range) + 1;
    }
    m_fill->SetVertexPositions(q);
}

void CGUIGauge::Draw(CZPH_UserShader* shader) {
    m_fill->SetColour(m_fillAmount == 0 ? 0 : m_fillColour);
    CGUIObject::Draw(shader);
}
