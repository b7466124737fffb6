/*
 * Turns netprobe's command line into ProbeOptions, renders what CComms::Poll hands back as text
 * lines, and drives one session through CProbe. The caller runs Begin once to log in, then calls
 * Step repeatedly. Each Step polls once, prints what came and answers it: a log-in asks for
 * worlds, the world list is printed and a world selected, entry to a world either asks for a zone
 * or sends, and OK_TO_PLAY sends unless m_sent says that already happened. m_over makes later
 * Steps return false without polling.
 */
#include "tools/netprobe/Probe.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Since strtoul runs with base 0, this accepts decimal, 0x-prefixed hexadecimal or 0-prefixed
// octal, and fails on any trailing character or a value above max. For example, "0x1F" with max
// 0xFF gives 31, and "12a" fails at the 'a'.
bool ParseNumber(const std::string& text, unsigned long max, unsigned long& out)
{
    // Without this check an empty string would pass as 0, because strtoul stops at once and leaves
    // end on the terminator.
    if (text.empty())
        return false;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text.c_str(), &end, 0);
    if (*end != 0 || v > max)
        return false;
    out = v;
    return true;
}

// Reads pairs of digits into bytes, replacing out: "0A1B" gives {0x0A, 0x1B}, an odd length fails,
// and an empty string gives an empty payload and succeeds. The 0x prefix makes ParseNumber read
// each pair as hexadecimal.
bool ParseHex(const std::string& text, std::vector<uint8_t>& out)
{
    if (text.size() % 2 != 0)
        return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        unsigned long v = 0;
        if (!ParseNumber("0x" + text.substr(i, 2), 0xFF, v) || text[i] == '-' || text[i] == '+')
            return false;
        out.push_back(static_cast<uint8_t>(v));
    }
    return out.size() <= kMaxMessagePayload;
}

// ID:CLASS:HEX, the id in hexadecimal (with or without 0x), the class 1, 3, 5 or 7.
bool ParseSend(const std::string& text, ProbeSend& out)
{
    // Splits at the first two colons and takes everything after the second as payload, so
    // "1A2:5:0102" gives id 0x1A2, class 5 and payload {0x01, 0x02}.
    const size_t a = text.find(':');
    // With no first colon b stays npos as well, so the one check below rejects a missing first
    // colon and a missing second one alike.
    const size_t b = a == std::string::npos ? a : text.find(':', a + 1);
    if (b == std::string::npos)
        return false;
    unsigned long id = 0;
    unsigned long cls = 0;
    std::string idText = text.substr(0, a);
    if (idText.rfind("0x", 0) != 0)
        idText = "0x" + idText;
    if (!ParseNumber(idText, 0xFFFF, id) || !ParseNumber(text.substr(a + 1, b - a - 1), 7, cls) ||
        (cls != 1 && cls != 3 && cls != 5 && cls != 7))
        return false;
    out.id = static_cast<uint16_t>(id);
    out.cls = static_cast<uint8_t>(cls);
    return ParseHex(text.substr(b + 1), out.payload);
}

} // namespace

const char* ProbeUsage()
{
    return "usage: netprobe --auth HOST --account NAME --hash TEXT [--world N] [--slot N]\n"
           "                [--send ID:CLASS:HEX]... [--leave] [--local-address A] [--local-port P]\n"
           "                [--seconds S]\n";
}

// Walks the arguments in order, so a repeated option keeps its last value while each --send
// appends. Every option but --leave consumes the next argument, even when that value fails to
// parse. For example, "--world 600" is above 500, so the chain falls through to "bad argument
// --world 600".
bool ParseProbeArgs(const std::vector<std::string>& args, ProbeOptions& out, std::string& error)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--leave") {
            out.leave = true;
            continue;
        }
        if (i + 1 >= args.size()) {
            error = "missing value after " + a;
            return false;
        }
        const std::string& v = args[++i];
        unsigned long n = 0;
        if (a == "--auth") {
            out.auth = v;
        } else if (a == "--account") {
            out.account = v;
        } else if (a == "--hash") {
            out.passwordHash = v;
        } else if (a == "--world" && ParseNumber(v, 500, n)) {
            out.world = static_cast<int>(n);
        } else if (a == "--slot" && ParseNumber(v, 255, n)) {
            out.slot = static_cast<int>(n);
        } else if (a == "--local-address") {
            out.localAddress = v;
        } else if (a == "--local-port" && ParseNumber(v, 65533, n) && n > 0) {
            out.localPort = static_cast<uint16_t>(n);
        } else if (a == "--seconds" && ParseNumber(v, 86400, n)) {
            out.seconds = static_cast<uint32_t>(n);
        } else if (a == "--send") {
            ProbeSend send;
            if (!ParseSend(v, send)) {
                error = "bad message " + v + " (ID:CLASS:HEX)";
                return false;
            }
            out.sends.push_back(send);
        } else {
            error = "bad argument " + a + " " + v;
            return false;
        }
    }
    if (out.auth.empty() || out.account.empty() || out.passwordHash.empty()) {
        error = "--auth, --account and --hash are needed";
        return false;
    }
    return true;
}

const char* NetEventName(uint16_t id)
{
    switch (id) {
    case netid::LOGGED_IN: return "LOGGED_IN";
    case netid::WORLD_LIST: return "WORLD_LIST";
    case netid::WORLD_ACCEPTED: return "WORLD_ACCEPTED";
    case netid::WORLD_ACCEPTED_LOBBY: return "WORLD_ACCEPTED_LOBBY";
    case netid::WORLD_REFUSED: return "WORLD_REFUSED";
    case netid::OK_TO_PLAY: return "OK_TO_PLAY";
    case netid::ZONE_FAIL: return "ZONE_FAIL";
    case netid::DISCONNECTED: return "DISCONNECTED";
    case netid::COMMS_ERROR: return "COMMS_ERROR";
    case netid::CHAR_DISABLED: return "CHAR_DISABLED";
    case netid::ZONE_REFUSED: return "ZONE_REFUSED";
    case netid::COMMS_IN_USE: return "COMMS_IN_USE";
    case netid::COMMS_DISABLED: return "COMMS_DISABLED";
    case netid::NO_CREDIT: return "NO_CREDIT";
    case netid::BILLING_ISSUE: return "BILLING_ISSUE";
    case netid::REQUEST_ACCEPTED: return "REQUEST_ACCEPTED";
    case netid::REQUEST_REFUSED: return "REQUEST_REFUSED";
    case netid::FRIEND_UPDATE_ACCEPTED: return "FRIEND_UPDATE_ACCEPTED";
    case netid::FRIEND_UPDATE_REFUSED: return "FRIEND_UPDATE_REFUSED";
    case netid::MAIL_SEND_OK: return "MAIL_SEND_OK";
    case netid::MAIL_SEND_FAIL: return "MAIL_SEND_FAIL";
    case netid::MAIL_OK: return "MAIL_OK";
    case netid::MAIL_FAIL: return "MAIL_FAIL";
    default: return nullptr;
    }
}

// Events other than OK_TO_PLAY get only their name and id. OK_TO_PLAY and game messages also get
// the length and, when data is present, every byte in hex, so id 0x0102 with bytes AB 01 gives
// "message 0x0102 len 2: AB 01". The " end" mark is added only to game messages, when Poll
// returned 2.
std::string FormatPolled(const NetMessage& message, int result)
{
    char head[64];
    const char* name = NetEventName(message.id);
    if (name && message.id != netid::OK_TO_PLAY) {
        std::snprintf(head, sizeof head, "event %s 0x%04X", name, message.id);
        return head;
    }
    if (name)
        std::snprintf(head, sizeof head, "event %s 0x%04X len %u", name, message.id, message.length);
    else
        std::snprintf(head, sizeof head, "message 0x%04X len %u%s", message.id, message.length,
                      result == 2 ? " end" : "");
    std::string line = head;
    if (message.length > 0 && message.data) {
        line += ":";
        char byte[4];
        for (uint16_t i = 0; i < message.length; ++i) {
            std::snprintf(byte, sizeof byte, " %02X", message.data[i]);
            line += byte;
        }
    }
    return line;
}

CProbe::CProbe(CComms& comms, const ProbeOptions& options, std::function<void(const std::string&)> print)
    : m_comms(comms), m_options(options), m_print(std::move(print))
{
}

int CProbe::Begin()
{
    const int r = m_comms.Login(m_options.auth.c_str(), m_options.account.c_str(), m_options.passwordHash.c_str());
    if (r != 0)
        m_print("log-in refused: " + m_options.auth + " does not resolve, or the client is not started");
    return r;
}

void CProbe::SendAll()
{
    m_sent = true;
    for (auto& s : m_options.sends) {
        // The message points into the payload held by m_options, which lives as long as the probe.
        // ParseHex kept the size within kMaxMessagePayload, so the cast to 16 bits loses nothing.
        NetMessage m{s.id, static_cast<uint16_t>(s.payload.size()), s.payload.data()};
        char line[64];
        std::snprintf(line, sizeof line, "sent 0x%04X class %u len %zu: %s", s.id, s.cls, s.payload.size(),
                      m_comms.Send(m, s.cls) == 0 ? "queued" : "refused");
        m_print(line);
    }
    if (m_options.leave)
        m_comms.Logout();
}

bool CProbe::Step()
{
    if (m_over)
        return false;
    NetMessage m{0, 0, m_buffer};
    const int r = m_comms.Poll(m);
    if (r == 0)
        return true;
    m_print(FormatPolled(m, r));
    switch (m.id) {
    case netid::LOGGED_IN:
        m_comms.GetWorld(3, nullptr);
        break;
    case netid::WORLD_LIST: {
        // GetWorld is called once with 1, then with 2 until it returns null, and each entry is
        // printed numbered from 1. A world option of 0 leaves the probe listing without selecting.
        m_comms.GetWorld(1, nullptr);
        int n = 0;
        while (const WorldEntry* w = m_comms.GetWorld(2, nullptr)) {
            char line[96];
            std::snprintf(line, sizeof line, "world %d: %s %s status %u", ++n, w->name, w->address, w->status);
            m_print(line);
        }
        if (m_options.world > 0)
            m_comms.SelectWorld(m_options.world);
        break;
    }
    case netid::WORLD_ACCEPTED:
        if (m_options.slot >= 0)
            m_comms.RequestZone(static_cast<uint8_t>(m_options.slot));
        else
            SendAll();
        break;
    case netid::OK_TO_PLAY:
        if (!m_sent)
            SendAll();
        break;
    case netid::DISCONNECTED:
    case netid::COMMS_ERROR:
    case netid::ZONE_FAIL:
        m_over = true;
        // Only a disconnect after an asked-for leave, with the messages sent, counts as success.
        // With --leave and sends done, DISCONNECTED gives 0, while ZONE_FAIL or COMMS_ERROR always
        // gives 1.
        m_result = m_options.leave && m.id == netid::DISCONNECTED && m_sent ? 0 : 1;
        return false;
    default:
        break;
    }
    return true;
}
