#pragma once

// Debugger output. Text goes to the current sink, which writes to stderr unless a test installed its own.
using DebugOutputSink = void (*)(const char* text);

void DebugOutput(const char* text);
// Installs a sink (null restores stderr) and returns the previous one.
DebugOutputSink SetDebugOutputSink(DebugOutputSink sink);

// printf-style debug line; the text is cut to 1023 characters.
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
