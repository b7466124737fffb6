#pragma once
#include "Engine/core/MathLib.h"

#include <cfloat>
#include <cstdint>
#include <string>
#include <vector>

// One line of the on-screen statistics, drawn with the engine's text font.
struct CZPH_StatisticsLine {
    int32_t x;
    int32_t y;
    uint32_t colour;
    std::string text;
};

// What the active scene counted in its last frame, and its kind word (0 landscape).
struct CZPH_SceneCounters {
    int32_t terrainBrush = 0;
    int32_t objects = 0;
    int32_t animated = 0;
    int32_t billboardGroups = 0;
    int32_t billboards = 0;
    int32_t lights = 0;
    uint32_t kind = 0;
};

// The engine's frame statistics: frames per second (instant, a one-second average, lowest and highest since
// the last scene load), the renderer's counters of the last frame, the characters drawn and four timings,
// and the text the statistics display shows of them.
class CZPH_FrameStatistics {
public:
    struct Timings {
        float engineProcess = 0.0f;                            // seconds
        float totalRendering = 0.0f;
        float gameRendering = 0.0f;
        float gameProcess = 0.0f;
    };

    // Once per frame with timeGetTime. Two frames within the same millisecond leave the instant rate as it
    // was rather than making it infinite.
    void CountFrame(uint32_t nowMs);
    // A scene load begins: no rates, the range forgotten.
    void ResetRates();
    // A scene load ends: the average and the range start again with the frames of the new scene.
    void ResetRange();
    // P and V are the renderer's first and second counters.
    void SetRendererCounters(uint32_t p, uint32_t v, uint32_t renderPrimitives, uint32_t drawPrimitives);
    void SetCharactersDrawn(uint32_t count) { m_characters = count; }
    Timings& FrameTimings() { return m_timings; }

    // The display while a scene is shown (statistics level not 0): the frame-rate line (with the free
    // camera's position when it is on), the time of day, the render statistics from level 2, then the
    // warnings about the draw-call ratio, the primitive count and a low frame rate.
    std::vector<CZPH_StatisticsLine> SceneDisplay(uint32_t level, const Vector3* freeCamera, float timeOfDay,
                                                  const CZPH_SceneCounters& scene) const;
    // The one line shown without a scene or while loading.
    CZPH_StatisticsLine NoSceneLine() const;

    float Instant() const { return m_instant; }
    float Average() const { return m_average; }
    float Lowest() const { return m_lowest; }
    float Highest() const { return m_highest; }
    uint32_t CharactersDrawn() const { return m_characters; }

private:
    float m_instant = 0.0f;
    float m_average = 0.0f;
    float m_lowest = FLT_MAX;
    float m_highest = 0.0f;
    uint32_t m_p = 0;
    uint32_t m_v = 0;
    uint32_t m_renderPrimitives = 0;
    uint32_t m_drawPrimitives = 0;
    uint32_t m_characters = 0;
    Timings m_timings;
    uint32_t m_previousMs = 0;
    uint32_t m_averageStartMs = 0;
    uint32_t m_framesCounted = 0;
};
