/*
 * Tests how the draw items for one terrain tile are chosen from the terrain-wide look and the
 * tile's own look. Look supplies a 16000 view distance and gives each shader and texture slot a
 * distinct address. Tile supplies distance, depth, layer order and alpha count. Describe calls
 * Items, then turns each item into text by mapping the addresses back to short names, so each case
 * compares plain strings. Cases vary shadows, the device's simultaneous texture count, layering
 * and distance.
 */
#include "Engine/scene/TerrainTileItems.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Stand-ins: only their addresses are compared.
CZPH_Texture* const kTileTexture = reinterpret_cast<CZPH_Texture*>(0x10);
CZPH_Texture* const kDetail = reinterpret_cast<CZPH_Texture*>(0x20);
CZPH_Texture* const kShadow = reinterpret_cast<CZPH_Texture*>(0x30);
CZPH_Texture* const kFadeRamp = reinterpret_cast<CZPH_Texture*>(0x40);
// Addresses are 0x10 apart, so Slot can recover k: Alpha(2) = 0x220 gives (0x20) / 0x10 = 2,
// printed as "a2".
CZPH_Texture* Layer(int k) { return reinterpret_cast<CZPH_Texture*>(0x100 + 0x10 * k); }
CZPH_Texture* Alpha(int k) { return reinterpret_cast<CZPH_Texture*>(0x200 + 0x10 * k); }
const CZPH_UserShader* ShaderOf(int k) { return reinterpret_cast<const CZPH_UserShader*>(0x1000 + 0x10 * k); }
const CZPH_UserShader* const kFadeShader = reinterpret_cast<const CZPH_UserShader*>(0x2000);

std::string Name(const CZPH_UserShader* s) {
    if (!s) return "-";
    if (s == kFadeShader) return "fade";
    static const char* names[] = {"Alpha", "NoTex", "SH5", "shdmy", "shblend", "SHAlpha", "SH3", "SH2", "SH4"};
    // ShaderOf(k) minus 0x1000, divided by 0x10, gives back k. The names are listed in the order
    // Look fills look.shaders, so "SH3" stands for slot 6.
    return names[(reinterpret_cast<uintptr_t>(s) - 0x1000) / 0x10];
}

std::string Slot(const CZPH_Texture* t) {
    if (!t) return "0";
    if (t == kTileTexture) return "tile";
    if (t == kDetail) return "detail";
    if (t == kShadow) return "shadow";
    if (t == kFadeRamp) return "ramp";
    const uintptr_t v = reinterpret_cast<uintptr_t>(t);
    return (v >= 0x200 ? "a" : "L") + std::to_string((v & 0xFF) / 0x10);
}

// Each item as "pass stage shader slots stack", e.g. "1 10 SH3 tile,detail,shadow s1".
std::vector<std::string> Describe(const CZPH_TerrainLook& look, const CZPH_TileLook& tile) {
    // Items writes at most kMaxItems entries and returns how many it wrote.
    CZPH_TerrainTileItem items[CZPH_TerrainTileItems::kMaxItems];
    const uint32_t n = CZPH_TerrainTileItems::Items(look, tile, items);
    std::vector<std::string> out;
    for (uint32_t k = 0; k < n; ++k) {
        std::string s = std::to_string(items[k].pass) + " " + std::to_string(items[k].stageShader) + " " +
                        Name(items[k].userShader) + " ";
        for (uint16_t i = 0; i < items[k].slotCount; ++i) s += (i ? "," : "") + Slot(items[k].slots[i]);
        // A negative stack prints nothing, so only items that carry a stack show " sN".
        s += items[k].stack < 0 ? "" : " s" + std::to_string(items[k].stack);
        out.push_back(s);
    }
    return out;
}

CZPH_TerrainLook Look(bool layered, bool shadows, uint32_t textures) {
    CZPH_TerrainLook look;
    look.layered = layered;
    look.shadows = shadows;
    look.simultaneousTextures = textures;
    look.viewDistance = 16000.0f;
    look.detail = kDetail;
    look.fade = kFadeRamp;
    look.fadeShader = kFadeShader;
    for (uint32_t k = 0; k < kTerrainShaderCount; ++k) look.shaders[k] = ShaderOf(static_cast<int>(k));
    for (int k = 0; k < 4; ++k) look.layerTextures[k] = Layer(k);
    return look;
}

// Only the first `alphas` alpha slots are filled, and at most four order entries are copied. The
// default order starts with 0xFF.
CZPH_TileLook Tile(float distance, float depth, std::vector<uint8_t> order = {0xFF}, int alphas = 4) {
    CZPH_TileLook tile;
    tile.distance = distance;
    tile.depth = depth;
    tile.texture = kTileTexture;
    tile.shadow = kShadow;
    for (int k = 0; k < alphas; ++k) tile.alpha[k] = Alpha(k);
    for (size_t k = 0; k < order.size() && k < 4; ++k) tile.layerOrder[k] = order[k];
    return tile;
}

using Items = std::vector<std::string>;

} // namespace

// At 3000 units the detail texture is added (stage 10); at 5200 and beyond it is dropped (stage
// 8). With 8 textures the shadow needs a second item; with 12 it fits in the same item. The fade
// item depends on depth as well as distance: distance 11900 fades at depth 6000 but not at depth
// 5000.
TEST(TerrainTileItems, ASingleTextureTileIsDrawnByDistanceShadowsAndTheDevicesTextures) {
    struct Case { const char* what; bool shadows; uint32_t textures; float distance, depth; Items items; };
    const Case cases[] = {
        {"near, shadows off", false, 8, 3000, 3000, {"1 10 - tile,detail s1"}},
        {"near, shadows on, 8 textures: a second item", true, 8, 3000, 3000,
         {"1 10 - tile,detail s1", "1 17 SHAlpha tile,detail,shadow"}},
        {"near, shadows on, 12 textures: one item", true, 12, 3000, 3000, {"1 10 SH3 tile,detail,shadow s1"}},
        {"at the layer distance, shadows off", false, 8, 5200, 5200, {"1 8 - tile s1"}},
        {"beyond it, shadows on", true, 8, 6000, 6000, {"1 8 SH2 tile,shadow s1"}},
        {"in the last 4100 units: the fade", true, 8, 11900, 6000, {"1 14 fade tile,ramp s1"}},
        {"far but not deep: no fade", true, 12, 11900, 5000, {"1 10 SH3 tile,detail,shadow s1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Describe(Look(false, c.shadows, c.textures), Tile(c.distance, c.depth)), c.items);
    }
}

// Sweeps texture counts and distances, checking that no item picks a shader whose name marks it as
// a shadow shader when shadows are off.
TEST(TerrainTileItems, WithShadowsOffNoSingleTextureItemTakesAShadowShader) {
    for (uint32_t textures : {2u, 8u, 12u})
        for (float d : {100.0f, 5200.0f, 9000.0f, 14000.0f})
            for (const std::string& item : Describe(Look(false, false, textures), Tile(d, d)))
                for (const char* shadowShader : {"SH2", "SH3", "SH4", "SH5", "SHAlpha"})
                    EXPECT_EQ(item.find(shadowShader), std::string::npos) << item;
}

// Layer 0 is drawn without its alpha, and each later layer is drawn with its own alpha. The order
// stops at 0xFF, at a layer number past 3, or at a layer whose alpha is missing. With only 2
// textures, the shadow moves into a pass-2 item. With no alpha at all, or within fade distance,
// one fade item drawn with layer 0 replaces the layers.
TEST(TerrainTileItems, ALayeredTileDrawsItsLayersInOrderUntilTheOrderOrItsAlphaEnds) {
    struct Case { const char* what; bool shadows; uint32_t textures; std::vector<uint8_t> order; int alphas; float distance;
                  Items items; };
    const Case cases[] = {
        {"three layers, 8 textures", true, 8, {0, 2, 3, 0xFF}, 4, 3000,
         {"1 16 SH2 L0,shadow s0", "1 16 SH5 L2,a2,shadow s0", "1 16 SH5 L3,a3,shadow s0"}},
        {"two layers, 2 textures, shadows on: the shadow in pass 2", true, 2, {0, 1, 0xFF}, 4, 3000,
         {"1 16 - L0,a0 s0", "1 16 shblend L1,a1 s0", "2 17 SH4 L1,a1,shadow"}},
        {"two layers, 2 textures, shadows off", false, 2, {0, 1, 0xFF}, 4, 3000,
         {"1 16 - L0,a0 s0", "1 16 shblend L1,a1 s0"}},
        {"a layer number past 3 ends the order", true, 8, {3, 7, 1, 0xFF}, 4, 3000, {"1 16 SH2 L3,shadow s0"}},
        {"a layer without its alpha ends the order", true, 8, {0, 1, 2, 3}, 2, 3000,
         {"1 16 SH2 L0,shadow s0", "1 16 SH5 L1,a1,shadow s0"}},
        {"no alpha for layer 0: the fade", true, 8, {0, 1, 0xFF}, 0, 3000, {"1 14 fade L0,ramp s1"}},
        {"in the last 4100 units: the fade", true, 8, {0, 1, 0xFF}, 4, 11900, {"1 14 fade L0,ramp s1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Describe(Look(true, c.shadows, c.textures), Tile(c.distance, c.distance, c.order, c.alphas)), c.items);
    }
}

TEST(TerrainTileItems, TheFadeRampCoversTheLast2000UnitsAndLayersRepeatByTheirScale) {
    const Matrix4 fade = CZPH_TerrainTileItems::FadeMatrix(16000.0f);
    // u comes from the first column, with a row vector times the matrix. The x and y terms use
    // arbitrary values to show they add nothing.
    const auto u = [&](float z) { return fade.m[0][0] * 1234.0f + fade.m[1][0] * 567.0f + fade.m[2][0] * z + fade.m[3][0]; };
    // With view distance 16000, u rises linearly from 0 at 14000 to 1 at 16000.
    EXPECT_NEAR(u(14000.0f), 0.0f, 1e-5f);
    EXPECT_NEAR(u(15000.0f), 0.5f, 1e-5f);
    EXPECT_NEAR(u(16000.0f), 1.0f, 1e-5f);
    // Layer repetition scales u and v by the factor and leaves z and w alone.
    const Matrix4 scale = CZPH_TerrainTileItems::ScaleMatrix(8.0f);
    EXPECT_EQ(scale.m[0][0], 8.0f);
    EXPECT_EQ(scale.m[1][1], 8.0f);
    EXPECT_EQ(scale.m[2][2], 1.0f);
    EXPECT_EQ(scale.m[3][3], 1.0f);
}
