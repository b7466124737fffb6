#pragma once
#include "gui/GUIObject.h"

#include <cstdint>

// A vertical gauge (type 6): shows value - minimum of the range as a fill quad over its own, from the bottom
// up. The fill is a decoration, drawn after the gauge.
class CGUIGauge : public CGUIImage {
public:
    static constexpr int32_t kTypeGauge = 6;

    CGUIGauge() : CGUIGauge(kTypeGauge, false) {}

    // The fill keeps to the gauge wherever it moves.
    void SetQuad(const GUIQuad* vertices, int32_t absolute) override;

    void SetMax(int32_t n);
    void SetMin(int32_t n);
    void SetValue(int32_t n);
    int32_t GetMax() const { return m_max; }
    int32_t GetMin() const { return m_min; }
    int32_t GetValue() const { return m_value; }
    void SetFillColour(uint32_t colour) { m_fillColour = colour; }
    uint32_t GetFillColour() const { return m_fillColour; }
    float GetFillAmount() const { return m_fillAmount; }
    CGUIImage& GetFill() { return *m_fill; }
    // Shapes the fill to the value; with maximum equal to minimum, or no fill, the fill keeps its last shape.
    void Refresh();
    // The fill is drawn in its colour, or in none at all without a fill amount.
    void Draw(CZPH_UserShader* shader) override;

protected:
    CGUIGauge(int32_t type, bool horizontal);

private:
    CGUIImage* m_fill;
    int32_t m_max = 0;
    int32_t m_min = 0;
    int32_t m_value = 0;
    float m_fillAmount = 0;
    uint32_t m_fillColour = 0;
    const bool m_horizontal;
};

// The horizontal gauge (type 7): fills from the left to the right; its fill may have its own coordinates and
// texture.
class CGUIHGauge : public CGUIGauge {
public:
    static constexpr int32_t kTypeHGauge = 7;

    CGUIHGauge() : CGUIGauge(kTypeHGauge, true) {}
};
