/*
 * Turns one tile's look into a short list of draw items, each with a stage, an optional user
 * shader, textures in slot order, a texture matrix and a stack value. Items picks the
 * single-texture or the layered path. Both paths give a single fade item once the tile is past the
 * fade start. Otherwise they add detail, layer or shadow items, splitting the shadow into its own
 * item when the device takes too few textures at once. Items are written to the caller's out
 * array, and the return value is their count.
 */
#include "Engine/scene/TerrainTileItems.h"

#include <initializer_list>

namespace {

CZPH_TerrainTileItem Item(uint16_t stage, const CZPH_UserShader* shader, std::initializer_list<CZPH_Texture*> slots) {
    CZPH_TerrainTileItem item;
    item.stageShader = stage;
    item.userShader = shader;
    // Slots are filled in list order, and slotCount counts them.
    for (CZPH_Texture* t : slots) item.slots[item.slotCount++] = t;
    return item;
}

} // namespace

Matrix4 CZPH_TerrainTileItems::FadeMatrix(float viewDistance) {
    // u from the depth alone.
    Matrix4 m(true);
    m.m[0][0] = 0.0f;
    // With the fourth row as translation, u = 0.0005 × (z − (viewDistance − kFadeRamp)). It is 0
    // where z falls kFadeRamp short of the view distance and rises by 1 every 2000 units.
    m.m[2][0] = 0.0005f;
    m.m[3][0] = -0.0005f * (viewDistance - kFadeRamp);
    return m;
}

Matrix4 CZPH_TerrainTileItems::ScaleMatrix(float scale) {
    Matrix4 m(true);
    // Only the first two coordinates are scaled.
    m.m[0][0] = scale;
    m.m[1][1] = scale;
    return m;
}

CZPH_TerrainTileItem CZPH_TerrainTileItems::FadeItem(const CZPH_TerrainLook& look, CZPH_Texture* texture) {
    CZPH_TerrainTileItem item = Item(kFade, look.fadeShader, {texture, look.fade});
    item.stack = 1;
    item.matrix = look.fadeMatrix;
    return item;
}

uint32_t CZPH_TerrainTileItems::Items(const CZPH_TerrainLook& look, const CZPH_TileLook& tile, CZPH_TerrainTileItem* out) {
    return look.layered ? LayeredItems(look, tile, out) : SingleItems(look, tile, out);
}

uint32_t CZPH_TerrainTileItems::SingleItems(const CZPH_TerrainLook& look, const CZPH_TileLook& tile,
                                            CZPH_TerrainTileItem* out) {
    const auto& sh = look.shaders;
    // Near or far is chosen by depth along the view; the fade is chosen by distance from the
    // camera.
    if (tile.depth >= look.layerDistance) {
        if (tile.distance >= look.viewDistance - kFadeStart) {
            out[0] = FadeItem(look, tile.texture);
            return 1;
        }
        // The far item carries the shadow texture in slot 1 only when shadows are on.
        out[0] = look.shadows ? Item(kFar, sh[kShaderSH2Alpha], {tile.texture, tile.shadow}) : Item(kFar, nullptr, {tile.texture});
        out[0].stack = 1;
        return 1;
    }
    out[0] = Item(kNear, nullptr, {tile.texture, look.detail});
    out[0].stack = 1;
    out[0].matrix = look.detailMatrix;
    if (!look.shadows) return 1;
    // A device that cannot take the three textures in one go draws the shadow as a second item.
    if (look.simultaneousTextures < kManyTextures) {
        // The second item repeats the tile and detail textures with the shadow in slot 2, keeping
        // the item's default stack and matrix.
        out[1] = Item(kShadow, sh[kShaderSHAlpha], {tile.texture, look.detail, tile.shadow});
        return 2;
    }
    // Otherwise the first item takes the shadow as a third slot and stays the only item.
    out[0].userShader = sh[kShaderSH3Alpha];
    out[0].slots[2] = tile.shadow;
    out[0].slotCount = 3;
    return 1;
}

uint32_t CZPH_TerrainTileItems::LayeredItems(const CZPH_TerrainLook& look, const CZPH_TileLook& tile,
                                             CZPH_TerrainTileItem* out) {
    // With no first alpha texture, or when the tile is far away, it is drawn as one fade item over
    // layer texture 0.
    if (!tile.alpha[0] || tile.distance >= look.viewDistance - kFadeStart) {
        out[0] = FadeItem(look, look.layerTextures[0]);
        return 1;
    }
    const auto& sh = look.shaders;
    const bool few = look.simultaneousTextures < kFewTextures;
    uint32_t count = 0;
    for (uint32_t k = 0; k < 4; ++k) {
        // A layer number past the four ends the order as 0xFF does.
        const uint8_t layer = tile.layerOrder[k];
        if (layer > 3 || !tile.alpha[layer]) break;
        CZPH_TerrainTileItem& item = out[count];
        // In few-texture mode, the first layer has no user shader and later layers use shblend
        // with their alpha. Otherwise the first layer is drawn with the shadow and no alpha, and
        // later layers with both alpha and shadow.
        if (few)
            item = Item(kLayer, count ? sh[kShaderShblend] : nullptr, {look.layerTextures[layer], tile.alpha[layer]});
        else if (count == 0)
            item = Item(kLayer, sh[kShaderSH2Alpha], {look.layerTextures[layer], tile.shadow});
        else
            item = Item(kLayer, sh[kShaderSH5Alpha], {look.layerTextures[layer], tile.alpha[layer], tile.shadow});
        item.stack = 0;
        item.matrix = look.layerMatrices[layer];
        ++count;
    }
    // Copying the last layer item keeps its two textures and matrix, and the shadow goes in slot
    // 2. After four layers this writes out[4], so out must hold five items.
    if (few && look.shadows && count) {
        CZPH_TerrainTileItem& shadow = out[count];
        shadow = out[count - 1];
        shadow.pass = 2;
        shadow.stageShader = kShadow;
        shadow.userShader = sh[kShaderSH4Alpha];
        shadow.slots[2] = tile.shadow;
        shadow.slotCount = 3;
        shadow.stack = -1;
        ++count;
    }
    return count;
}
