#pragma once
#include "Engine/core/Console.h"
#include "Engine/core/LogWriter.h"

// The engine console as a log: each line is printed there and nothing goes to a file.
class CMVL_ConsoleLog final : public CZPH_LogWriter, private CZPH_LogSink {
public:
    explicit CMVL_ConsoleLog(CZPH_Console& console) : m_console(console) { SetSink(this); }

private:
    void Write(const char* text) override { m_console.Print(text); }

    CZPH_Console& m_console;
};
