#pragma once
#include "gui/GUIRangeBar.h"

// A slider (type 11, vertical): the track covers the whole slider and pages to the point clicked; the 12-pixel
// thumb travels the slider's length less its own and drags by where the pointer is. Reports 12 with the new
// position.
class CGUISlider : public CGUIRangeBar {
public:
    static constexpr int32_t kTypeSlider = 11;

    CGUISlider() : CGUISlider(false) {}

protected:
    explicit CGUISlider(bool horizontal);

    void Drag(int32_t pointer) override;
};

// The horizontal slider: the same along x from the left, with the vertical slider's type code.
class CGUIHSlider : public CGUISlider {
public:
    CGUIHSlider() : CGUISlider(true) {}
};
