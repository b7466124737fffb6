/*
 * Implements the timed trace file. The constructor opens the log and writes a start banner, Write
 * stamps each line with the seconds since construction, and the destructor writes an end banner
 * before closing the handle. WriteText drops all output when the file could not be opened.
 */
#include "client/app/MVL_DebugLog.h"

#include "platform/core/Clock.h"
#include "platform/core/Files.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {

std::string CurrentTimeText() {
    const std::time_t now = std::time(nullptr);
    // ctime's text already ends in a newline; a null result gives an empty string.
    const char* text = std::ctime(&now);
    return text ? text : "";
}

} // namespace

// CREATE_ALWAYS truncates any earlier log, and the start tick is taken here so entries count from
// construction.
CMVL_DebugLog::CMVL_DebugLog()
    : m_file(plat::CreateFileA("debuglog.txt", plat::GENERIC_WRITE, plat::FILE_SHARE_READ, nullptr,
                               plat::CREATE_ALWAYS, plat::FILE_ATTRIBUTE_NORMAL, nullptr)),
      m_startTick(plat::GetTickCount()) {
    const std::string header = "Debug Log started at " + CurrentTimeText() +
                               "\r\n========================================\r\n\r\n";
    WriteText(header.c_str());
}

CMVL_DebugLog::~CMVL_DebugLog() {
    const std::string footer = "========================================\r\nDebug Log ended at " +
                               CurrentTimeText() + "\r\n\r\n";
    WriteText(footer.c_str());
    if (m_file != plat::INVALID_HANDLE_VALUE) plat::CloseHandle(m_file);
}

void CMVL_DebugLog::Write(const char* text) {
    char line[1100];
    // Unsigned subtraction stays right across a tick wrap; 12345 ms prints as " 12.3::", a tab and
    // the text, and text too long for the buffer is cut.
    const double seconds = static_cast<double>(plat::GetTickCount() - m_startTick) * 0.001;
    std::snprintf(line, sizeof line, "%5.1f::\t%s\r\n", seconds, text ? text : "");
    WriteText(line);
}

void CMVL_DebugLog::WriteText(const char* text) {
    if (m_file == plat::INVALID_HANDLE_VALUE) return;
    plat::DWORD written = 0;
    plat::WriteFile(m_file, text, static_cast<plat::DWORD>(std::strlen(text) + 1), &written, nullptr);
}
