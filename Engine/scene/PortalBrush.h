#pragma once
#include "Engine/core/MathLib.h"
#include "renderer/RenderMesh.h"

#include <cstdint>

inline constexpr uint32_t kPortalBrushHidden = 0x2;

// One brush of a portal scene: light-mapped static geometry whose vertices and indices live in the scene's
// pools (the render mesh's description points into them). The fade description draws the same geometry
// with the scene's fade ramp.
struct PortalBrush : CZPH_RenderMesh {
    int32_t lightmap = 0;                                  // 1-based number into the lightmap set; 0 none
    uint32_t visible = 0;                                  // queued this frame
    Vector3 centre{0.0f, 0.0f, 0.0f};
    Vector3 half{0.0f, 0.0f, 0.0f};                        // of the brush's axis-aligned box
    float radius = 0.0f;                                   // the largest half extent x 1.7
    uint32_t flags = 0;                                    // kBrushNotCollidable, kPortalBrushHidden, passes
    float surface = 1.0f;                                  // scales a walker's slide on the brush
    DrawDesc fadeDesc;
};
