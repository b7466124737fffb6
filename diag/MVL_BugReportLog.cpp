/*
 * Appends timestamped lines to MVBugLog.txt. The file opens on the first write, or on an explicit
 * OpenLog, with a start banner. It stays open until CloseLog or destruction writes an end banner.
 * Warnings, errors and command results each become one line, and socket errors are logged by name.
 */
#include "diag/MVL_BugReportLog.h"

#include "platform/core/Files.h"

#include <cstdarg>
#include <ctime>

namespace {

struct SocketErrorName { int code; const char* name; };
// Socket error codes with readable names; any other code logs as UNKNOWN.
constexpr SocketErrorName kSocketErrors[] = {
    {plat::WSAEINTR, "WSAEINTR"},           {plat::WSAEACCES, "WSAEACCES"},
    {plat::WSAEFAULT, "WSAEFAULT"},         {plat::WSAEINVAL, "WSAEINVAL"},
    {plat::WSAEWOULDBLOCK, "WSAEWOULDBLOCK"}, {plat::WSAEINPROGRESS, "WSAEINPROGRESS"},
    {plat::WSAENOTSOCK, "WSAENOTSOCK"},     {plat::WSAEMSGSIZE, "WSAEMSGSIZE"},
    {plat::WSAEOPNOTSUPP, "WSAEOPNOTSUPP"}, {plat::WSAENETDOWN, "WSAENETDOWN"},
    {plat::WSAENETRESET, "WSAENETRESET"},   {plat::WSAECONNABORTED, "WSAECONNABORTED"},
    {plat::WSAECONNRESET, "WSAECONNRESET"}, {plat::WSAENOBUFS, "WSAENOBUFS"},
    {plat::WSAENOTCONN, "WSAENOTCONN"},     {plat::WSAESHUTDOWN, "WSAESHUTDOWN"},
    {plat::WSAETIMEDOUT, "WSAETIMEDOUT"},   {plat::WSAEHOSTUNREACH, "WSAEHOSTUNREACH"},
    {plat::WSANOTINITIALISED, "WSANOTINITIALISED"},
};

const char* SocketErrorText(int code) {
    for (const SocketErrorName& e : kSocketErrors)
        if (e.code == code) return e.name;
    return "UNKNOWN";
}

// The local date as MM/DD/YY and time as HH:MM:SS.
void Now(char date[16], char time[16]) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // MM/DD/YY and HH:MM:SS take 8 characters each, leaving room in the 16-byte buffers for the
    // terminator.
    std::strftime(date, 16, "%m/%d/%y", &local);
    std::strftime(time, 16, "%H:%M:%S", &local);
}

} // namespace

CMVL_BugReportLog::~CMVL_BugReportLog() { CloseLog(); }

int32_t CMVL_BugReportLog::OpenLog() {
    // Returns 1 at once if the file is already open, so repeated calls write a single banner.
    if (m_file) return 1;
    // Mode "a+" keeps earlier sessions and appends after them.
    m_file = plat::OpenFile("MVBugLog.txt", "a+");
    if (!m_file) return 0;
    char date[16], time[16];
    Now(date, time);
    std::fprintf(m_file, "\n-----===== LOG START %s %s =====-----\n", date, time);
    return 1;
}

void CMVL_BugReportLog::CloseLog() {
    if (!m_file) return;
    char date[16], time[16];
    Now(date, time);
    std::fprintf(m_file, "\n-----===== LOG END %s %s =====-----\n", date, time);
    std::fclose(m_file);
    m_file = nullptr;
}

void CMVL_BugReportLog::WriteLine(const char* format, ...) {
    // If the file cannot be opened, the line is dropped without notice.
    if (!m_file && !OpenLog()) return;
    char date[16], time[16];
    Now(date, time);
    // Only the date and time prefix is added, so the caller's format must end its own line.
    std::fprintf(m_file, "%s %s :: ", date, time);
    va_list args;
    va_start(args, format);
    std::vfprintf(m_file, format, args);
    va_end(args);
}

int CMVL_BugReportLog::OnWarning(int code, const char* reply) {
    WriteLine("Warn :: val= %d , str= \"%s\"\n", code, reply);
    return 0;
}

int CMVL_BugReportLog::OnError(int code, const char* reply) {
    // A code of -1 triggers a check of the socket layer's last error; if that error is 0, the
    // plain line with code and reply is written instead.
    const int socketError = code == -1 ? plat::WSAGetLastError() : 0;
    if (socketError != 0)
        WriteLine("SOCKET_ERROR :: val = %d , str= \"%s\"\n", socketError, SocketErrorText(socketError));
    else
        WriteLine("Err :: val= %d , str= \"%s\"\n", code, reply);
    return 0;
}

void CMVL_BugReportLog::OnCommandResult(const char*, int code, const char* reply) {
    WriteLine("CmdRes :: val= %d , str= \"%s\"\n", code, reply);
}

// Logs nothing and always returns 1.
int CMVL_BugReportLog::OnSendProgress(const char*, int, int) { return 1; }
