#include "Engine/core/DebugPrint.h"

#include <cstdarg>
#include <cstdio>

namespace {

void WriteToStderr(const char* text) { std::fputs(text, stderr); }

DebugOutputSink g_sink = WriteToStderr;

} // namespace

void DebugOutput(const char* text) { g_sink(text); }

DebugOutputSink SetDebugOutputSink(DebugOutputSink sink) {
    DebugOutputSink previous = g_sink;
    g_sink = sink ? sink : WriteToStderr;
    return previous;
}

void DebugPrint(const char* format, ...) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    DebugOutput(buffer);
}
