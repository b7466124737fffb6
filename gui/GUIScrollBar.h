#pragma once
#include "gui/GUIButton.h"
#include "gui/GUIRangeBar.h"

// A scroll bar (type 4, vertical): arrows of 16 pixels at both ends step the position by one, the track pages
// to the point clicked and the 12-pixel thumb drags; the thumb travels the bar's length less 42 pixels.
// Reports 11 with the new position.
class CGUIScrollBar : public CGUIRangeBar {
public:
    static constexpr int32_t kTypeScrollBar = 4;
    static constexpr uint32_t kPartDecrement = 2;
    static constexpr uint32_t kPartIncrement = 3;
    // SetPartCoords: the arrows' normal and pressed coordinates.
    static constexpr uint32_t kCoordsDecrementNormal = 2;
    static constexpr uint32_t kCoordsDecrementPressed = 3;
    static constexpr uint32_t kCoordsIncrementNormal = 4;
    static constexpr uint32_t kCoordsIncrementPressed = 5;
    static constexpr int32_t kArrowLength = 16;

    CGUIScrollBar() : CGUIScrollBar(kTypeScrollBar, false) {}

    void SetPartCoords(uint32_t which, const float* uv) override;
    void SetPartColour(uint32_t which, uint32_t colour) override;

    CGUIButton& GetDecrement() { return *m_decrement; }
    CGUIButton& GetIncrement() { return *m_increment; }

protected:
    CGUIScrollBar(int32_t type, bool horizontal);

    void OnPartEvent(uint32_t part, int32_t kind, const int32_t* xy) override;
    void LayOutParts() override;
    void Drag(int32_t pointer) override;

private:
    CGUIButton* m_decrement;
    CGUIButton* m_increment;
};

// The horizontal scroll bar (type 5): the same along x from the left.
class CGUIHScrollBar : public CGUIScrollBar {
public:
    static constexpr int32_t kTypeHScrollBar = 5;

    CGUIHScrollBar() : CGUIScrollBar(kTypeHScrollBar, true) {}
};
