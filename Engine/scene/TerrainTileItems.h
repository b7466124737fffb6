#pragma once
#include "Engine/core/MathLib.h"

#include <cstdint>

struct CZPH_Texture;
class CZPH_UserShader;

// The nine terrain user shaders, in the order they are loaded.
enum CZPH_TerrainShader : uint32_t {
    kShaderAlpha, kShaderNoTex, kShaderSH5Alpha, kShaderShdmy, kShaderShblend, kShaderSHAlpha, kShaderSH3Alpha,
    kShaderSH2Alpha, kShaderSH4Alpha, kTerrainShaderCount,
};

// One draw item of a visible tile: the pass (counted from the scene's first), stage and user shader, texture
// slots, and the matrix it pushes onto texture stack 0 or 1 first (stack -1: none, it takes the top).
struct CZPH_TerrainTileItem {
    int32_t pass = 1;
    uint16_t stageShader = 0;
    const CZPH_UserShader* userShader = nullptr;
    CZPH_Texture* slots[3] = {};
    uint16_t slotCount = 0;
    int32_t stack = -1;
    Matrix4 matrix{true};
};

// What the whole terrain is drawn with this frame.
struct CZPH_TerrainLook {
    bool layered = false;
    bool shadows = false;                                  // shadows on
    uint32_t simultaneousTextures = 0;                     // the device's capability
    float layerDistance = 5200.0f;
    float viewDistance = 0.0f;                             // the engine's
    CZPH_Texture* detail = nullptr;
    CZPH_Texture* fade = nullptr;
    const CZPH_UserShader* fadeShader = nullptr;
    const CZPH_UserShader* shaders[kTerrainShaderCount] = {};
    Matrix4 detailMatrix{true};
    Matrix4 fadeMatrix{true};
    Matrix4 layerMatrices[4] = {Matrix4(true), Matrix4(true), Matrix4(true), Matrix4(true)};
    CZPH_Texture* layerTextures[4] = {};
};

// One visible tile's share of it.
struct CZPH_TileLook {
    float distance = 0.0f;
    float depth = 0.0f;
    CZPH_Texture* texture = nullptr;                       // single-texture layout
    CZPH_Texture* shadow = nullptr;                        // its chunk's
    CZPH_Texture* alpha[4] = {};                           // its chunk's layer weights
    uint8_t layerOrder[4] = {0xFF, 0xFF, 0xFF, 0xFF};
};

// Which items draw a tile, by distance, layout, shadows and the textures the device can take at once.
class CZPH_TerrainTileItems {
public:
    static constexpr uint32_t kMaxItems = 5;
    static constexpr float kFadeStart = 4100.0f;           // before the view distance
    static constexpr float kFadeRamp = 2000.0f;
    static constexpr uint32_t kManyTextures = 12;
    static constexpr uint32_t kFewTextures = 3;
    enum Stage : uint16_t { kFar = 8, kNear = 10, kFade = 14, kLayer = 16, kShadow = 17 };

    // The fade ramp over the last 2000 units before the view distance: u = 0.0005 x (z - (view distance - 2000)).
    static Matrix4 FadeMatrix(float viewDistance);
    // scale, scale, 1, 1 on the diagonal.
    static Matrix4 ScaleMatrix(float scale);
    // Fills out (kMaxItems) in queue order; returns how many.
    static uint32_t Items(const CZPH_TerrainLook& look, const CZPH_TileLook& tile, CZPH_TerrainTileItem* out);

private:
    static uint32_t SingleItems(const CZPH_TerrainLook& look, const CZPH_TileLook& tile, CZPH_TerrainTileItem* out);
    static uint32_t LayeredItems(const CZPH_TerrainLook& look, const CZPH_TileLook& tile, CZPH_TerrainTileItem* out);
    static CZPH_TerrainTileItem FadeItem(const CZPH_TerrainLook& look, CZPH_Texture* texture);
};
