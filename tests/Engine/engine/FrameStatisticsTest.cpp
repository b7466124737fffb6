/*
 * Checks CZPH_FrameStatistics, which turns each CountFrame millisecond tick into instant, lowest
 * and highest frame rates and a per-second average. It also formats renderer, scene and timing
 * counters into positioned, coloured lines for the statistics display. Steady builds the state
 * after one second of frames at a given interval. It then sets the renderer counters, the
 * characters drawn and the four timings that the display reads.
 */
#include "Engine/engine/FrameStatistics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The statistics after a second of 50 frames at 20 ms each, rendered counters as given.
CZPH_FrameStatistics Steady(uint32_t frameMs, uint32_t renderPrims, uint32_t characters) {
    CZPH_FrameStatistics stats;
    uint32_t now = 10000;
    stats.CountFrame(now);
    stats.ResetRange();
    // Frames every frameMs up to 1000 ms: 20 ms gives 50 frames ending at 11000, an average of 50,
    // and 40 ms gives 25.
    for (uint32_t t = 0; t < 1000; t += frameMs) stats.CountFrame(now += frameMs);
    // The display shows the second and first values as V and P, the third as the render prim count
    // and the last as the draw prim count.
    stats.SetRendererCounters(3, 4, renderPrims, 20);
    stats.SetCharactersDrawn(characters);
    // Shown in the order first, second, fourth, third, as engine process, total rendering, game
    // process and game rendering time.
    stats.FrameTimings() = {0.001f, 0.002f, 0.003f, 0.004f};
    return stats;
}

std::vector<std::string> Texts(const std::vector<CZPH_StatisticsLine>& lines) {
    std::vector<std::string> texts;
    for (const auto& l : lines) texts.push_back(l.text);
    return texts;
}

} // namespace

TEST(FrameStatistics, CountsInstantAverageLowestAndHighest) {
    CZPH_FrameStatistics stats;
    stats.CountFrame(10000);
    // ResetRates clears the instant rate to 0 and the lowest to FLT_MAX.
    stats.ResetRates();
    EXPECT_EQ(stats.Instant(), 0.0f);
    EXPECT_EQ(stats.Lowest(), FLT_MAX);
    uint32_t now = 10000;
    for (int i = 0; i < 25; ++i) stats.CountFrame(now += 20);
    for (int i = 0; i < 8; ++i) stats.CountFrame(now += 50);
    // Rates come from single intervals: the last 50 ms gives 1000 / 50 = 20 fps, also the lowest,
    // and 20 ms gives the highest, 1000 / 20 = 50.
    EXPECT_FLOAT_EQ(stats.Instant(), 20.0f);
    EXPECT_FLOAT_EQ(stats.Lowest(), 20.0f);
    EXPECT_FLOAT_EQ(stats.Highest(), 50.0f);
    EXPECT_EQ(stats.Average(), 0.0f);                          // not a whole second yet
    for (int i = 0; i < 2; ++i) stats.CountFrame(now += 50);   // 35 frames in 1 s
    // 25 × 20 + 10 × 50 = 1000 ms holds 35 frames.
    EXPECT_FLOAT_EQ(stats.Average(), 35.0f);
    stats.CountFrame(now += 50);                               // a new second begins
    // The average keeps the last whole second's count until the next second completes.
    EXPECT_FLOAT_EQ(stats.Average(), 35.0f);

    stats.CountFrame(now);                                     // the same millisecond: no infinite rate
    EXPECT_FLOAT_EQ(stats.Instant(), 20.0f);
    EXPECT_FLOAT_EQ(stats.Highest(), 50.0f);

    // ResetRange also clears the average, the lowest and the highest.
    stats.ResetRange();
    EXPECT_EQ(stats.Average(), 0.0f);
    EXPECT_EQ(stats.Lowest(), FLT_MAX);
    EXPECT_EQ(stats.Highest(), 0.0f);
}

TEST(FrameStatistics, CountsAcrossTheClockWrap) {
    CZPH_FrameStatistics stats;
    stats.CountFrame(0xFFFFFFF0u);
    stats.CountFrame(0x10u);                                   // 32 ms later
    // Unsigned subtraction gives 32 ms, and 1000 / 32 = 31.25.
    EXPECT_FLOAT_EQ(stats.Instant(), 31.25f);
}

TEST(FrameStatistics, DisplayShowsTheLevelsCountsAndWarnings) {
    CZPH_SceneCounters portal;
    portal.terrainBrush = 10;
    portal.objects = 30;
    portal.animated = 5;
    portal.billboardGroups = 2;
    portal.billboards = 7;
    portal.lights = 3;
    portal.kind = 1;
    CZPH_SceneCounters landscape = portal;
    landscape.kind = 0;
    CZPH_SceneCounters empty;

    // Level 2 adds the render counts, scene counts and timings below the two heading lines; a
    // ratio of 85/25 = 3.4 brings the 'a bit High' warning and the check line.
    const CZPH_FrameStatistics fast = Steady(20, 100, 5);
    EXPECT_EQ(Texts(fast.SceneDisplay(2, nullptr, 3725.0f, portal)),
              (std::vector<std::string>{
                  "** FPS = 50.00 (50.000000) (V = 4, P = 3) **",
                  " 1: 2. 5",
                  "--- Render Stat ---",
                  "   Total Render Count = 120 ",
                  "        - Render Prim Count = 100 ",
                  "        - Draw Prim Count = 20 ",
                  "   Terrain/ Brush = 10 ",
                  "   Object = 30 ",
                  "        - Animated = 5",
                  "        - Billboard Group = 2",
                  "        - Character = 5",
                  "   Billboard= 7",
                  "   Light Count= 3",
                  "Engine Process Time  = 0.00100",
                  "Total Rendering Time = 0.00200",
                  "Game Process Time    = 0.00400",
                  "Game Rendering Time  = 0.00300",
                  "DrawPrim to Object Ratio (85/25) = 3.400000 (Ratio is a bit High!)",
                  "Please check the Game Object!!!",
              }));

    // Each expected line carries its x, y, colour and text, and all four are compared.
    struct Case { const char* what; CZPH_FrameStatistics stats; uint32_t level; bool freeCamera;
                  CZPH_SceneCounters scene; std::vector<CZPH_StatisticsLine> lines; };
    // Level 1 shows only the headings and the ratio line, and a ratio of 2.2 draws no warning.
    // 1300 primitives at 25 fps add the check, primitive and frame-rate lines, the last shown
    // below 45 fps. A free camera swaps the average for the camera position, and no objects gives
    // a ratio of 0 with no division by zero.
    const Case cases[] = {
        {"level 1 in a landscape, ratio fine", Steady(20, 60, 5), 1, false, landscape,
         {{10, 10, 0xFFFF00FF, "** FPS = 50.00 (50.000000) (V = 4, P = 3) **"},
          {20, 25, 0xFF0F00FF, " 1: 2. 5"},
          {10, 320, 0xFF00FF00, "DrawPrim to Object Ratio (55/25) = 2.200000"}}},
        {"too many primitives at a low rate", Steady(40, 1300, 0), 1, false, landscape,
         {{10, 10, 0xFFFF00FF, "** FPS = 25.00 (25.000000) (V = 4, P = 3) **"},
          {20, 25, 0xFF0F00FF, " 1: 2. 5"},
          {10, 320, 0xFFFF0000, "DrawPrim to Object Ratio (1300/25) = 52.000000 (Ratio is too High!)"},
          {10, 350, 0xFFFF0000, "Please check the Game Object!!!"},
          {10, 390, 0xFFFF0000, "Render Prim is Too High (Possible Performance Problem!"},
          {10, 370, 0xFFFF0000, "Frame Rate is lower than 45fps!"}}},
        {"no objects: ratio 0, free camera", Steady(20, 85, 0), 1, true, empty,
         {{10, 10, 0xFFFF00FF, "** FPS = 50.00 (V=4, P=3) Cam=(1.500, -2.000, 3.250) **"},
          {20, 25, 0xFF0F00FF, " 1: 2. 5"},
          {10, 320, 0xFF00FF00, "DrawPrim to Object Ratio (85/0) = 0.000000"}}},
    };
    const Vector3 camera(1.5f, -2.0f, 3.25f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A null camera selects the heading without a position.
        const auto lines = c.stats.SceneDisplay(c.level, c.freeCamera ? &camera : nullptr, 3725.0f, c.scene);
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(lines[i].x, c.lines[i].x);
            EXPECT_EQ(lines[i].y, c.lines[i].y);
            EXPECT_EQ(lines[i].colour, c.lines[i].colour);
            EXPECT_EQ(lines[i].text, c.lines[i].text);
        }
    }

    // Without a scene a single heading line is made, showing the average with six decimals.
    const CZPH_StatisticsLine none = Steady(20, 0, 0).NoSceneLine();
    EXPECT_EQ(none.text, "** FPS = 50.000000 (V = 4, P = 3) **");
    EXPECT_EQ(none.colour, 0x00FF00FFu);
    EXPECT_EQ(none.x, 10);
    EXPECT_EQ(none.y, 10);
}
