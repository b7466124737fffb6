/*
 * Formats the chunk readers' console lines and progress reports for a scene load.
 */
#include "Engine/scene/PortalLoad.h"

#include "Engine/scene/SceneLoadServices.h"
#include "platform/core/Clock.h"

#include <cstdarg>
#include <cstdio>

void CZPH_PortalLoad::Printf(const char* format, ...) const {
    // vsnprintf cuts longer lines at 1023 characters.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    engine->Print(text);
}

void CZPH_PortalLoad::Progress(const char* text, float percent) const {
    engine->ReportLoadProgress(text, step, steps, percent);
}

void CZPH_PortalLoad::Finish(const char* text, float percent, const char* line, uint32_t start) const {
    Progress(text, percent);
    // Unsigned subtraction keeps the elapsed ticks right across a counter wrap. For example, 2500
    // ticks print as 2.5, passed as a double for the %f in the line.
    Printf(line, static_cast<double>(static_cast<float>(plat::GetTickCount() - start) * 0.001f));
}
