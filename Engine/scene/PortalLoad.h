#pragma once
#include <cstdint>

class CZPH_SceneEngineServices;

// Where a portal scene's load stands, for the chunk readers' lines on the engine console and their
// progress reports.
struct CZPH_PortalLoad {
    CZPH_SceneEngineServices* engine;
    int32_t step;
    int32_t steps;

    void Printf(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    void Progress(const char* text, float percent) const;
    // The closing line of a chunk with the seconds since the tick count start.
    void Finish(const char* text, float percent, const char* line, uint32_t start) const;
};
