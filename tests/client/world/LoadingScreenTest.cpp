// Loading-screen pictures: where each placement kind puts a picture on the screen, and which picture the
// next loading screen shows; the menu screens' background square.
#include "client/app/MVL_Game.h"
#include "client/frontend/UIEvent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Copies the current view and changes only its width and height, so the view's other fields stay
// as the game had them.
void SetScreen(CMVL_Game& game, int32_t width, int32_t height) {
    CMVL_Game::ScreenView view = game.GetScreenView();
    view.screenWidth = width;
    view.screenHeight = height;
    game.SetScreenView(view);
}

} // namespace

TEST(LoadingScreen, PlacementKindsOnTheScreen) {
    struct Case {
        const char* what;
        int32_t width, height, kind;
        MVL_Rect rect;
        int32_t x, y, w, h;
    };
    // Kind 1 takes the rect as percents of the screen, each product truncated on its own: x =
    // 800*10/100 - 1 = 79 and width = 800*55/100 - 800*10/100 = 440 - 80 = 360. Kind 2 is pixels:
    // x = left - 1 and width = right - left. Kind 3 takes the last two fields as a size and the
    // first two as an offset: x = 1 + (1024 - 512)/2 - 1 = 256. A 2147483647-wide picture gives
    // (800 - 2147483647)/2 - 1 = -1073741424, with no wrap.
    const Case cases[] = {
        {"percent, truncated before the subtraction", 800, 600, 1, {10, 10, 55, 33}, 79, 59, 360, 138},
        {"pixel rectangle", 800, 600, 2, {100, 50, 300, 150}, 99, 49, 200, 100},
        {"centred 400 x 300", 800, 600, 3, {0, 0, 400, 300}, 199, 149, 400, 300},
        {"centred 512 square from (1, 1)", 1024, 768, 3, {1, 1, 512, 512}, 256, 128, 512, 512},
        {"centred, wider and taller than the screen", 800, 600, 3, {0, 0, 1000, 700}, -101, -51, 1000, 700},
        {"centred, far wider than the screen", 800, 600, 3, {0, 0, 2147483647, 600}, -1073741424, -1,
         2147483647, 600},
        {"percent of huge values stays in range", 1024, 768, 1, {2147483647, 0, 2147483647, 100}, 2147483647, -1,
         0, 768},
        {"any other kind covers the screen", 800, 600, 7, {5, 5, 5, 5}, 0, 0, 800, 600},
        {"kind 0 as well", 1024, 768, 0, {}, 0, 0, 1024, 768},
    };
    CMVL_Game game;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetScreen(game, c.width, c.height);
        // In the huge percent case, x is expected to be held at INT32_MAX and the width to be 0,
        // since left and right are the same value.
        const CMVL_Game::ScreenPlacement at = game.PlaceByDisplayType(c.kind, c.rect);
        EXPECT_EQ(at.x, c.x);
        EXPECT_EQ(at.y, c.y);
        EXPECT_EQ(at.width, c.w);
        EXPECT_EQ(at.height, c.h);
    }
}

// The background of the creation, line-up and looks screens is a 512 square centred on the screen.
TEST(MenuBackground, ASquareCentredOnTheScreen) {
    struct Case { int32_t width, height; float left, top; };
    // The expected corner is ((W - 512)/2, (H - 512)/2). On 800 x 600 that is (288/2, 88/2) =
    // (144, 44), and on a 512 screen it is (0, 0).
    const Case cases[] = {{1024, 768, 256, 128}, {800, 600, 144, 44}, {512, 512, 0, 0}};
    for (uint32_t state : {CMVL_UIEvent::kStateCreation, CMVL_UIEvent::kStateLineup, CMVL_UIEvent::kStateLooks}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(state) + " on " + std::to_string(c.width) + " x " + std::to_string(c.height));
            CMVL_Game game;
            SetScreen(game, c.width, c.height);
            game.ShowMenuBackground(state);
            const CMVL_ScreenImage::Vertex* v = game.m_menuBackground.Vertices();
            // The box is taken as the minimum and maximum over all four vertices, so the check
            // holds whatever order the vertices are stored in.
            float minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
            for (int i = 1; i < 4; ++i) {
                minX = std::min(minX, v[i].x);
                maxX = std::max(maxX, v[i].x);
                minY = std::min(minY, v[i].y);
                maxY = std::max(maxY, v[i].y);
            }
            EXPECT_EQ(minX, c.left);
            EXPECT_EQ(minY, c.top);
            EXPECT_EQ(maxX, c.left + 512);
            EXPECT_EQ(maxY, c.top + 512);
        }
    }
}

// With three pictures the one shown last is never shown again at once; one picture is always picture 0;
// no pictures, no loading screen.
TEST(LoadingScreen, TheNextPictureDiffersFromTheLastOne) {
    auto game = std::make_unique<CMVL_Game>();
    MVL_ProgressBar& bar = game->m_data.m_progressBar;
    bar.imageCount = 3;
    for (MVL_ProgressBarImage& image : bar.images) image.texture = "picture.dds";
    // A fixed seed for std::rand keeps the 60 rounds the same on every run.
    std::srand(7);
    // The last picture starts at a known value, so the first round's ASSERT_NE has something to
    // differ from.
    bar.shownImage = 1;
    int32_t seen[3] = {};
    // Each round must pick a picture in 0..2 other than the previous one. After 60 rounds, each of
    // the three must have come up at least once.
    for (int i = 0; i < 60; ++i) {
        const int32_t last = bar.shownImage;
        game->ShowLoadingScreen(1);
        ASSERT_EQ(game->m_loadingScreen.active, 1);
        ASSERT_NE(bar.shownImage, last);
        ASSERT_GE(bar.shownImage, 0);
        ASSERT_LT(bar.shownImage, 3);
        ++seen[bar.shownImage];
        const int32_t shown = bar.shownImage;
        game->ShowLoadingScreen(1);
        EXPECT_EQ(bar.shownImage, shown) << "switched on twice: the second does nothing";
        game->ShowLoadingScreen(0);
        ASSERT_EQ(game->m_loadingScreen.active, 0);
    }
    EXPECT_GT(seen[0], 0);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[2], 0);

    // With one picture there is nothing else to pick, so picture 0 is shown again.
    bar.imageCount = 1;
    bar.shownImage = 0;
    game->ShowLoadingScreen(1);
    EXPECT_EQ(bar.shownImage, 0);
    game->ShowLoadingScreen(0);

    // The screen was switched off just before, so active staying 0 shows that with no pictures the
    // screen never comes up.
    bar.imageCount = 0;
    game->ShowLoadingScreen(1);
    EXPECT_EQ(game->m_loadingScreen.active, 0);
}
