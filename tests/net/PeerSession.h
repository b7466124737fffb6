#pragma once
#include "net/Comms.h"
#include "platform/core/Clock.h"
#include "tools/peer/Peer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The client against the game servers of tools/peer on one loopback address (127.0.<subnet>.N), with a
// window for the client's socket notifications and a driven clock.
class PeerSession {
public:
    explicit PeerSession(int subnet = 8, bool drivenClock = true);
    ~PeerSession();
    PeerSession(const PeerSession&) = delete;
    PeerSession& operator=(const PeerSession&) = delete;

    struct Event {
        uint16_t id = 0;
        peer::Bytes payload;
        int result = 0;
    };

    // The message pump, then one CComms::Poll (when pollEachStep), then a short yield.
    void Step();
    bool StepUntil(const std::function<bool()>& pred, int bound = 4000);
    bool WaitEvent(uint16_t id, int bound = 4000);
    bool Saw(uint16_t id) const;
    // Account "hero", one world on this address, zone information naming this address.
    void InstallWorld();
    bool EnterZone();
    void Advance(uint32_t ms);

    std::string ip;
    std::unique_ptr<plat::DrivenClock> clock;
    std::unique_ptr<peer::Peer> servers;
    CComms comms;
    std::vector<Event> events;
    bool pollEachStep = true;
    plat::HWND window = nullptr;
};
