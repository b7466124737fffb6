#pragma once
#include "gui/GUIObject.h"

// Eight f32 as (u, v) of top-left, top-right, bottom-right, bottom-left, as files list the corners round the
// quad; the strip takes the bottom two the other way.
inline void ApplyFileCorners(GUIQuad& quad, const float* uv) {
    static constexpr size_t kCorner[4] = {0, 1, 3, 2};
    for (size_t i = 0; i < 4; ++i) {
        quad[kCorner[i]].u = uv[2 * i];
        quad[kCorner[i]].v = uv[2 * i + 1];
    }
}
