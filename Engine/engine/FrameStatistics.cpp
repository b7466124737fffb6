/*
 * Keeps frame-rate figures from per-frame millisecond stamps and turns them, with the renderer
 * counters, character count, timings and scene counts it is handed, into placed, coloured text
 * lines for the statistics display. CountFrame must run once per frame for the instant, lowest,
 * highest and one-second average rates to hold. ResetRates and ResetRange clear those rates around
 * a scene load. The setters only store the last frame's numbers, which SceneDisplay and
 * NoSceneLine read without changing anything. Every line is formatted through one printf-style
 * helper.
 */
#include "Engine/engine/FrameStatistics.h"

#include "Engine/core/TextUtils.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace {

constexpr uint32_t kFrameRateColour = 0xFFFF00FF;
constexpr uint32_t kTimeColour = 0xFF0F00FF;
constexpr uint32_t kCountColour = 0xFF00FF00;
constexpr uint32_t kTimingColour = 0xFF00FFFF;
constexpr uint32_t kWarningColour = 0xFFFF0000;
constexpr uint32_t kNoSceneColour = 0x00FF00FF;                // alpha 0: as the engine has always drawn it

// The format attribute has GCC and Clang check each call's arguments against its format string,
// with the format as parameter 4 and the variable arguments from 5.
CZPH_StatisticsLine Line(int32_t x, int32_t y, uint32_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

CZPH_StatisticsLine Line(int32_t x, int32_t y, uint32_t colour, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    // Text longer than 255 characters is cut off and the buffer stays terminated, so a long line
    // is shortened rather than overrunning.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return {x, y, colour, text};
}

} // namespace

void CZPH_FrameStatistics::CountFrame(uint32_t nowMs) {
    ++m_framesCounted;
    // Unsigned subtraction keeps the difference right across a wrap of the millisecond clock:
    // previous 4294967290 and now 6 give 12. A 16 ms gap gives an instant rate of 62.5.
    const uint32_t elapsed = nowMs - m_previousMs;
    if (elapsed != 0) m_instant = 1000.0f / static_cast<float>(elapsed);
    m_previousMs = nowMs;
    // The range takes the instant rate even when the gap was 0 and the rate was left unchanged.
    m_lowest = std::min(m_lowest, m_instant);
    m_highest = std::max(m_highest, m_instant);
    const uint32_t sinceAverage = nowMs - m_averageStartMs;
    // The frame count includes this frame: 61 frames over 1016 ms give an average of about 60.04.
    // Until a full second has passed, the average keeps its old value, which is 0 after a reset.
    if (sinceAverage >= 1000) {
        m_average = static_cast<float>(m_framesCounted) * 1000.0f / static_cast<float>(sinceAverage);
        m_framesCounted = 0;
        m_averageStartMs = nowMs;
    }
}

void CZPH_FrameStatistics::ResetRates() {
    m_instant = 0.0f;
    ResetRange();
}

void CZPH_FrameStatistics::ResetRange() {
    m_average = 0.0f;
    // FLT_MAX makes the first counted rate the lowest.
    m_lowest = FLT_MAX;
    m_highest = 0.0f;
}

void CZPH_FrameStatistics::SetRendererCounters(uint32_t p, uint32_t v, uint32_t renderPrimitives,
                                               uint32_t drawPrimitives) {
    m_p = p;
    m_v = v;
    m_renderPrimitives = renderPrimitives;
    m_drawPrimitives = drawPrimitives;
}

// Shows the instant rate, not the average, because no scene has been running long enough for a
// second's average.
CZPH_StatisticsLine CZPH_FrameStatistics::NoSceneLine() const {
    return Line(10, 10, kNoSceneColour, "** FPS = %f (V = %i, P = %i) **", m_instant, static_cast<int>(m_v),
                static_cast<int>(m_p));
}

std::vector<CZPH_StatisticsLine> CZPH_FrameStatistics::SceneDisplay(uint32_t level, const Vector3* freeCamera,
                                                                    float timeOfDay,
                                                                    const CZPH_SceneCounters& scene) const {
    std::vector<CZPH_StatisticsLine> lines;
    const int v = static_cast<int>(m_v);
    const int p = static_cast<int>(m_p);
    // With the free camera on, its position takes the place of the instant rate in the first line.
    if (freeCamera)
        lines.push_back(Line(10, 10, kFrameRateColour, "** FPS = %.2f (V=%i, P=%i) Cam=(%.3f, %.3f, %.3f) **",
                             m_average, v, p, freeCamera->x, freeCamera->y, freeCamera->z));
    else
        lines.push_back(Line(10, 10, kFrameRateColour, "** FPS = %.2f (%f) (V = %i, P = %i) **", m_average,
                             m_instant, v, p));
    char time[32];
    // FormatTime from TextUtils writes the time of day into the 32-byte buffer, which is used as
    // the text of the line as it stands.
    FormatTime(time, sizeof time, timeOfDay);
    lines.push_back({20, 25, kTimeColour, time});

    const int renderPrims = static_cast<int>(m_renderPrimitives);
    const int drawPrims = static_cast<int>(m_drawPrimitives);
    // Only from level 2 do the render counts (y 70 to 225) and the four timings (y 260 to 305)
    // appear; level 1 shows just the rate, the time and the warnings below.
    if (level > 1) {
        lines.push_back(Line(10, 70, kCountColour, "--- Render Stat ---"));
        lines.push_back(Line(10, 90, kCountColour, "   Total Render Count = %i ", drawPrims + renderPrims));
        lines.push_back(Line(10, 105, kCountColour, "        - Render Prim Count = %i ", renderPrims));
        lines.push_back(Line(10, 120, kCountColour, "        - Draw Prim Count = %i ", drawPrims));
        lines.push_back(Line(10, 135, kCountColour, "   Terrain/ Brush = %i ", scene.terrainBrush));
        lines.push_back(Line(10, 150, kCountColour, "   Object = %i ", scene.objects));
        lines.push_back(Line(10, 165, kCountColour, "        - Animated = %i", scene.animated));
        lines.push_back(Line(10, 180, kCountColour, "        - Billboard Group = %i", scene.billboardGroups));
        lines.push_back(Line(10, 195, kCountColour, "        - Character = %i", static_cast<int>(m_characters)));
        lines.push_back(Line(10, 210, kCountColour, "   Billboard= %i", scene.billboards));
        lines.push_back(Line(10, 225, kCountColour, "   Light Count= %i", scene.lights));
        lines.push_back(Line(10, 260, kTimingColour, "Engine Process Time  = %.5f", m_timings.engineProcess));
        lines.push_back(Line(10, 275, kTimingColour, "Total Rendering Time = %.5f", m_timings.totalRendering));
        lines.push_back(Line(10, 290, kTimingColour, "Game Process Time    = %.5f", m_timings.gameProcess));
        lines.push_back(Line(10, 305, kTimingColour, "Game Rendering Time  = %.5f", m_timings.gameRendering));
    }

    // Counted as the words they are printed as.
    uint32_t numerator = m_renderPrimitives - m_characters;
    // For any scene kind other than 0 (landscape), the terrain and brush count is also taken off
    // the numerator.
    if (scene.kind != 0) numerator -= static_cast<uint32_t>(scene.terrainBrush);
    // Objects minus animated objects is the denominator; when it is 0 the ratio is shown as 0.
    // Example: 900 render primitives, 20 characters, kind 1 with 80 terrain/brush gives 800; 300
    // objects with 100 animated gives 200; the ratio 4 is above 3, so the "a bit High" warning and
    // the check line appear.
    const uint32_t denominator = static_cast<uint32_t>(scene.objects - scene.animated);
    const float ratio = denominator != 0 ? static_cast<float>(numerator) / static_cast<float>(denominator) : 0.0f;
    // Above 3 the ratio line turns to the warning colour, and above 6 it reads "too High"; at 3 or
    // below it stays in the count colour.
    if (ratio > 3.0f) {
        lines.push_back(Line(10, 320, kWarningColour, ratio > 6.0f ? "DrawPrim to Object Ratio (%u/%u) = %f (Ratio is too High!)"
                                                                    : "DrawPrim to Object Ratio (%u/%u) = %f (Ratio is a bit High!)",
                             numerator, denominator, ratio));
        lines.push_back(Line(10, 350, kWarningColour, "Please check the Game Object!!!"));
    } else {
        lines.push_back(Line(10, 320, kCountColour, "DrawPrim to Object Ratio (%u/%u) = %f", numerator, denominator, ratio));
    }
    // The order of the lines in the vector is not their order on screen: this line sits at y 390,
    // below the frame-rate warning at 370 that follows it.
    if (m_renderPrimitives > 1200)
        lines.push_back(Line(10, 390, kWarningColour, "Render Prim is Too High (Possible Performance Problem!"));
    // An average of 0, as in the first second after a reset, also brings up this warning.
    if (m_average < 45.0f) lines.push_back(Line(10, 370, kWarningColour, "Frame Rate is lower than 45fps!"));
    return lines;
}
