#pragma once
#include "platform/core/Handle.h"

#include <cstdint>

// A timed trace file, "debuglog.txt" in the working folder, made anew by each instance. Every entry is
// stamped with the seconds since the log was opened. Each write also stores the text's terminating zero
// byte, as the log's readers expect.
class CMVL_DebugLog {
public:
    CMVL_DebugLog();
    ~CMVL_DebugLog();
    CMVL_DebugLog(const CMVL_DebugLog&) = delete;
    CMVL_DebugLog& operator=(const CMVL_DebugLog&) = delete;

    void Write(const char* text);

private:
    void WriteText(const char* text);

    plat::HANDLE m_file;
    uint32_t m_startTick;
};
