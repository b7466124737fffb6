#pragma once
#include "platform/gfx/D3D9.h"
#include <cstdint>

class CZPH_Renderer;

// The device state of one render pass, filled by the engine and applied at the start of the pass and again
// before its sorted items. Each setting has a mode: 0 leaves the device as it is, 1 sets, 2 switches off.
struct PassStateBlock {
    static constexpr int32_t kLights = 8;
    enum Mode : int32_t { kKeep = 0, kSet = 1, kOff = 2 };

    int32_t lightingMode = kKeep;
    int32_t lightModes[kLights] = {};
    plat::D3DLIGHT9 lights[kLights];
    int32_t ambientMode = kKeep;
    uint32_t ambient = 0;
    int32_t fillMode = kKeep;
    uint32_t fill = 0;
    int32_t shadeMode = kKeep;
    uint32_t shade = 0;
    int32_t cullMode = kKeep;
    uint32_t cull = 0;
    int32_t zMode = kKeep;
    int32_t zWriteMode = kKeep;
    int32_t zFuncMode = kKeep;
    uint32_t zFunc = 0;
    int32_t fogMode = kKeep;
    int32_t fogColourMode = kKeep;
    uint32_t fogColour = 0;
    int32_t fogRangeMode = kKeep;
    uint32_t fogVertexMode = 0;
    float fogStart = 0;
    float fogEnd = 0;
    float fogDistance = 0;                  // kept with the scene's fog; never sent
    int32_t specularMode = kKeep;
    int32_t stencilMode = kKeep;
    uint32_t stencilFail = 0, stencilZFail = 0, stencilPass = 0, stencilFunc = 0;
    uint32_t stencilRef = 0, stencilMask = 0, stencilWriteMask = 0;
    int32_t projectionLevel = 0;            // above 9, or negative, means 9
    int32_t vertexProcessingMode = kKeep;
    int32_t vertexBlendMode = kKeep;
    uint32_t vertexBlend = 0;
    int32_t indexedVertexBlendMode = kKeep;
    int32_t viewportMode = kKeep;
    plat::D3DVIEWPORT9 viewport;

    // Sends the block through the renderer's state cache, then makes the result the cache's base states.
    void Apply(CZPH_Renderer& renderer) const;
};
