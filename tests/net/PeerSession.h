#pragma once
#include "ClientDriver.h"
#include "net/Comms.h"
#include "platform/core/Clock.h"
#include "tools/peer/Peer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The client against the game servers of tools/peer (which serve on threads of their own) on one loopback
// address, with a driven clock unless a test asks for the real one.
class PeerSession : public ClientDriver {
public:
    explicit PeerSession(int subnet = 8, bool drivenClock = true, CComms* external = nullptr);
    ~PeerSession() override;

    // Account "hero", one world on this address, zone information naming this address.
    void InstallWorld();
    bool EnterZone();
    // The way into the zone on the servers as installed: log-in, world list, world, zone.
    bool LogInToZone();
    void Advance(uint32_t ms);

    std::unique_ptr<plat::DrivenClock> clock;
    std::unique_ptr<peer::Peer> servers;
};
