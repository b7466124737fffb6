/*
 * Formats printf-style text into a 1024-byte stack buffer, which vsnprintf truncates and
 * terminates, then passes it to the debugger output.
 */
#include "Engine/core/DebugPrint.h"

#include "platform/core/DebugOutput.h"

#include <cstdarg>
#include <cstdio>

void DebugPrint(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    plat::OutputDebugStringA(buffer);
}
