#pragma once
#include "net/Comms.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// What netprobe is asked to do, from its command line.
struct ProbeSend {
    uint16_t id = 0;
    uint8_t cls = 0;
    std::vector<uint8_t> payload;
};

struct ProbeOptions {
    std::string auth;                 // host name or dotted address of the authentication server
    std::string account;
    std::string passwordHash;
    int world = 0;                    // 1-based world to select; 0: only list the worlds
    int slot = -1;                    // character slot to ask the zone for; -1: stay in the lobby
    std::vector<ProbeSend> sends;     // sent in this order once in the zone (in the lobby without a slot)
    std::string localAddress = "0.0.0.0";
    uint16_t localPort = kDefaultLocalPort;
    uint32_t seconds = 10;            // how long to run at most
    bool leave = false;               // log out once everything is sent
};

// Fills `out` from the arguments after the program name; false with a one-line reason otherwise.
bool ParseProbeArgs(const std::vector<std::string>& args, ProbeOptions& out, std::string& error);
const char* ProbeUsage();

// One line for an event or a message as CComms::Poll gave it.
std::string FormatPolled(const NetMessage& message, int result);
// The name of a network event id, or null for a game message.
const char* NetEventName(uint16_t id);

// Drives a started CComms through the options: reacts to each polled event, prints every event and
// message with `print`. `pump` runs the message pump once; `now` is the tick count. Returns 0 when it
// ended by the clock or a leave, 1 on DISCONNECTED, COMMS_ERROR or ZONE_FAIL.
class CProbe {
public:
    CProbe(CComms& comms, const ProbeOptions& options, std::function<void(const std::string&)> print);
    int Begin();                       // the log-in; -1 when the name does not resolve
    // One step: poll once and react. False once the run is over (result in Result()).
    bool Step();
    int Result() const { return m_result; }

private:
    void SendAll();

    CComms& m_comms;
    ProbeOptions m_options;
    std::function<void(const std::string&)> m_print;
    bool m_sent = false;
    bool m_over = false;
    int m_result = 0;
    uint8_t m_buffer[kMaxMessagePayload] = {};
};
