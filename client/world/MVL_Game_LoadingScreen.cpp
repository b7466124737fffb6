/*
 * Shows and hides the loading screen: a full-screen mask, one picture chosen from the progress-bar
 * data, and the bar with its frame, each loaded with the same shader and set to a rectangle from
 * PlaceByDisplayType. Turning it off releases all four and clears active. Turning it on does
 * nothing while active, so a new picture is chosen only after it has been turned off.
 */
#include "client/app/MVL_Game.h"

#include "Engine/engine/Engine.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

constexpr const char* kLoadingShader = "AlphaXZ.USH";
constexpr int32_t kFlatLevel = 0;
constexpr int32_t kRaisedLevel = 6;            // pixel and centred pictures stand in front of the mask

// Display kinds 2 and 3 draw in front of the mask; every other kind sits at the flat level.
int32_t RaisedLevelOf(int32_t kind) { return kind == 2 || kind == 3 ? kRaisedLevel : kFlatLevel; }

// Placement is computed in 64 bits and clamped back into int32 range.
int32_t Narrow(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

} // namespace

CMVL_Game::ScreenPlacement CMVL_Game::PlaceByDisplayType(int32_t kind, const MVL_Rect& rect) const {
    int32_t screenWidth = 0, screenHeight = 0;
    GetScreenSize(screenWidth, screenHeight);
    const int64_t sw = screenWidth, sh = screenHeight;
    const int64_t left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
    int64_t x = 1, y = 1, width = sw, height = sh;
    switch (kind) {
    case 1:
        // Kind 1 reads the rectangle as screen percentages: 1920 wide, left 10 and right 90 give x
        // 192 and width 1728 - 192 = 1536.
        x = sw * left / 100;
        y = sh * top / 100;
        width = sw * right / 100 - x;
        height = sh * bottom / 100 - y;
        break;
    case 2:
        // Kind 2 reads pixels, right and bottom as edges.
        x = left;
        y = top;
        width = right - left;
        height = bottom - top;
        break;
    case 3:
        // Halved with its sign: a picture larger than the screen overhangs both edges alike.
        x = left + (sw - right) / 2;
        y = top + (sh - bottom) / 2;
        // Kind 3 reads right and bottom as the size.
        width = right;
        height = bottom;
        break;
    default:
        break;
    }
    // Every result shifts back by one, so the default's 1, 1 becomes 0, 0 over the whole screen.
    return {Narrow(x - 1), Narrow(y - 1), Narrow(width), Narrow(height)};
}

void CMVL_Game::ShowLoadingScreen(int32_t on) {
    CMVL_LoadingScreen& screen = m_loadingScreen;
    if (!on) {
        if (!screen.active) return;
        screen.background.Release();
        screen.picture.Release();
        screen.barFrame.Release();
        screen.progressBar.Release();
        screen.active = 0;
        return;
    }
    MVL_ProgressBar& bar = m_data.m_progressBar;
    // Capped at the array size; no images means no loading screen.
    const uint32_t count = std::min(bar.imageCount, kProgressBarImages);
    if (screen.active || count == 0) return;

    int32_t shown = 0;
    // With two or more images it draws until the pick differs from the last shown; a single image
    // is always index 0.
    if (count >= 2) {
        do shown = std::rand() % static_cast<int32_t>(count);
        while (shown == bar.shownImage);
    }
    bar.shownImage = shown;

    CZPH_Renderer* renderer = Engine() ? Engine()->Renderer() : nullptr;
    int32_t screenWidth = 0, screenHeight = 0;
    GetScreenSize(screenWidth, screenHeight);
    // Each piece loads only when its texture is named; one that fails is left out, and the screen
    // still becomes active.
    if (!bar.maskTexture.empty() &&
        screen.background.Load(renderer, bar.maskTexture.c_str(), kLoadingShader, kFlatLevel, 0))
        screen.background.SetRectXYWH(0, 0, screenWidth, screenHeight);

    const MVL_ProgressBarImage& image = bar.images[shown];
    if (!image.texture.empty() &&
        screen.picture.Load(renderer, image.texture.c_str(), kLoadingShader, RaisedLevelOf(image.displayType), 0)) {
        const ScreenPlacement at = PlaceByDisplayType(image.displayType, image.rect);
        screen.picture.SetRectXYWH(at.x, at.y, at.width, at.height);
    }

    const ScreenPlacement barAt = PlaceByDisplayType(bar.displayType, bar.barRect);
    const int32_t barLevel = RaisedLevelOf(bar.displayType);
    if (!bar.barTexture.empty() && screen.progressBar.Load(renderer, bar.barTexture.c_str(), kLoadingShader, barLevel, 0))
        screen.progressBar.SetRectXYWH(barAt.x, barAt.y, barAt.width, barAt.height);
    if (!bar.barShadowTexture.empty() &&
        screen.barFrame.Load(renderer, bar.barShadowTexture.c_str(), kLoadingShader, barLevel, 0))
        screen.barFrame.SetRectXYWH(barAt.x, barAt.y, barAt.width, barAt.height);
    screen.active = 1;
}
