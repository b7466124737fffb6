/*
 * Starts the engine log on its file and writes each formatted message behind "->", flushed to the
 * file when it is open and echoed to any console it was given.
 */
#include "Engine/engine/EngineLog.h"

#include "Engine/core/Console.h"

#include <cstdarg>

void CZPH_EngineLog::Start() {
    SetToFile(1);
    Open(kFileName);
}

void CZPH_EngineLog::WriteLine(const char* format, ...) {
    char line[sizeof(m_buffer)] = "->";
    va_list args;
    va_start(args, format);
    std::vsnprintf(line + 2, sizeof(line) - 2, format, args);
    va_end(args);
    if (m_toFile && m_file) {
        std::fputs(line, m_file);
        std::fflush(m_file);
    }
    if (m_console) m_console->Print(line);
}
