#pragma once
#include "Engine/core/LogWriter.h"

class CZPH_Console;

// The engine log: every line begins with "->", goes to "ZPHEngineLog.txt" as it is (the engine's messages
// carry their own line ends) and is always echoed on the console.
class CZPH_EngineLog : public CZPH_LogWriter {
public:
    static constexpr const char* kFileName = "ZPHEngineLog.txt";

    explicit CZPH_EngineLog(CZPH_Console* console) : m_console(console) {}

    // Writing to file on and the file recreated in the working folder; when it cannot be opened the log
    // only reaches the console.
    void Start();
    // A message longer than the buffer is cut after 1021 characters, behind the "->".
    void WriteLine(const char* format, ...) override __attribute__((format(printf, 2, 3)));

private:
    CZPH_Console* m_console;
};
