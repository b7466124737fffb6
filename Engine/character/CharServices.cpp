#include "Engine/character/CharServices.h"

#include <cstdio>

// Formats into a 1024-byte buffer, cutting longer text, and prints it on the engine console;
// without an engine it does nothing.
void PrintToEngine(CZPH_EngineContext* engine, const char* format, va_list args) {
    if (!engine) return;
    char line[1024];
    std::vsnprintf(line, sizeof line, format, args);
    engine->Print(line);
}
