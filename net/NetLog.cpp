/*
 * Keeps counters and the last network error for an on-demand report. Toggle starts a session,
 * keeping net.txt open and noting the start time, name and character. The next Toggle writes the
 * session to NetLog.txt and clears everything for the following one.
 */
#include "net/NetLog.h"

#include "net/NetTypes.h"
#include "platform/core/Files.h"

namespace {

const char* ErrorName(uint32_t code)
{
    // Names common Winsock error codes; any other code prints as empty.
    switch (code) {
    case 10014: return "WSAEFAULT\n";
    case 10035: return "WSAEWOULDBLOCK\n";
    case 10036: return "WSAEINPROGRESS\n";
    case 10038: return "WSAENOTSOCK\n";
    case 10050: return "WSAENETDOWN\n";
    case 10051: return "WSAENETUNREACH\n";
    case 10052: return "WSAENETRESET\n";
    case 10053: return "WSAECONNABORTED\n";
    case 10054: return "WSAECONNRESET\n";
    case 10055: return "WSAENOBUFS\n";
    case 10057: return "WSAENOTCONN\n";
    case 10058: return "WSAESHUTDOWN\n";
    case 10060: return "WSAETIMEDOUT\n";
    default: return "";
    }
}

const char* LocationName(uint32_t location)
{
    switch (location) {
    case LOC_UDP_SEND: return "UDP Send\n";
    case LOC_UDP_RECV: return "UDP Recv\n";
    case LOC_UDP_BIND: return "UDP Bind\n";
    case LOC_UDP_SOCKET: return "UDP Socket\n";
    case LOC_TCP_SOCKET: return "TCP Socket\n";
    case LOC_TCP_ASYNC: return "TCP Async\n";
    case LOC_TCP_SETSOCKOPT: return "TCP SetSocketOpt\n";
    case LOC_TCP_BIND: return "TCP Bind\n";
    case LOC_TCP_SEND: return "TCP Send\n";
    case LOC_TCP_RECV: return "TCP Recv\n";
    case LOC_TCP_CONNECT: return "TCP Connect\n";
    default: return "";
    }
}

// Indexed by state value, so the order must match the STAT_ numbering; each name carries its own
// newline.
const char* const kStateNames[kStateCount] = {
    "STAT_DISCONNECTED\n", "STAT_AUTHORIZING\n", "STAT_AUTHORIZED\n", "STAT_AUTHENTICATING_WORLD\n",
    "STAT_LOBBY\n", "STAT_GETTING_ZONE_INFO\n", "STAT_CONNECTING_TO_ZONE\n", "STAT_CONNECTED_TO_ZONE\n",
    "STAT_PLAYING\n", "STAT_ZONE_TRANSFER\n", "STAT_DISCONNECTING_AUTHWORLD\n", "STAT_DISCONNECTING_ZONE\n",
    "STAT_DISCONNECTED_ZONE\n", "STAT_SHUTDOWN\n", "STAT_RUNNING\n", "STAT_ZONING\n", "STAT_ZONE_SUCCESS\n",
    "STAT_ZONE_FAIL\n", "STAT_ZONING_W\n", "STAT_CONNECT_TO_ZONE\n",
};

// The kept name is at most 51 characters, one less than this field size.
constexpr size_t kNameField = 52;

} // namespace

CNetLog::~CNetLog()
{
    if (m_netTxt)
        std::fclose(m_netTxt);
}

std::string CNetLog::PathOf(const char* file) const
{
    // Without a folder, the bare file name is used, relative to the working directory.
    return m_folder.empty() ? std::string(file) : m_folder + "/" + file;
}

void CNetLog::RecordError(uint32_t wsaError, uint32_t location, int state)
{
    m_lastError = wsaError;
    m_location = location;
    m_state = state;
}

int CNetLog::Toggle(const char* name, uint32_t characterId)
{
    // A call while logging is on ends the session and ignores its arguments.
    if (m_on.load())
        return WriteReport();
    if (!m_netTxt)
        m_netTxt = plat::OpenFile(PathOf("net.txt").c_str(), "a+");
    m_start = std::time(nullptr);
    m_name = name ? std::string(name).substr(0, kNameField - 1) : std::string();
    m_characterId = characterId;
    m_on = true;
    return 0;
}

int CNetLog::WriteReport()
{
    const std::time_t end = std::time(nullptr);
    // If NetLog.txt cannot be opened, the session stays on and its counts are kept.
    std::FILE* f = plat::OpenFile(PathOf("NetLog.txt").c_str(), "a+");
    if (!f)
        return -1;
    std::tm utc{};
    // The date is UTC, and asctime's text ends with its own newline.
    gmtime_r(&end, &utc);
    char date[64] = {};
    asctime_r(&utc, date);
    std::fprintf(f, "Net log for %s and CharID %u\n", m_name.c_str(), m_characterId);
    std::fprintf(f, "Date: %s", date);
    std::fprintf(f, "----------------------------------------------\n");
    std::fprintf(f, "Number of packets sent is %d\n", static_cast<int>(m_sent.load()));
    std::fprintf(f, "Number of packets received is %d\n", static_cast<int>(m_received.load()));
    std::fprintf(f, "Number of packets re-sent(lost) %d\n", static_cast<int>(m_resent.load()));
    // The elapsed whole seconds since Toggle started the session.
    std::fprintf(f, "Period over %u seconds\n", static_cast<unsigned>(end - m_start));
    // The error block appears only when an error was recorded; an out-of-range state prints the
    // label with no name after it.
    if (m_lastError.load() != 0) {
        std::fprintf(f, "Last Comms Error(0x%x):%s", m_lastError.load(), ErrorName(m_lastError.load()));
        std::fprintf(f, "Error function location:%s", LocationName(m_location.load()));
        const int state = m_state.load();
        std::fprintf(f, "Program location is:");
        if (state >= 0 && state < kStateCount)
            std::fprintf(f, "%s", kStateNames[state]);
    }
    std::fclose(f);
    // Everything is reset, so the next session starts from zero.
    m_on = false;
    m_resent = 0;
    m_sent = 0;
    m_received = 0;
    m_start = 0;
    m_name.clear();
    m_characterId = 0;
    m_lastError = 0;
    m_location = 0;
    m_state = 0;
    return 0;
}
