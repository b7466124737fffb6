#pragma once
#include "net/Comms.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The client on one loopback address (127.0.<subnet>.N, N taken in turn) with a window for its socket
// notifications. Each step runs the message pump, then the test's servers, then one CComms::Poll (when
// pollEachStep), collecting what Poll returns, then yields briefly so the receive thread gets its turn.
class ClientDriver {
public:
    // Steps allowed for each stage of the way into a zone: generous, since a loaded machine (the whole test
    // suite in parallel) can keep the receive thread waiting for a while; a stage that works ends early.
    static constexpr int kEnterBound = 40000;

    struct Event {
        uint16_t id = 0;
        std::vector<uint8_t> payload;
        int result = 0;
    };

    // The driver's own network client, or one that a test's game object holds.
    explicit ClientDriver(int subnet, CComms* external = nullptr);
    virtual ~ClientDriver();
    ClientDriver(const ClientDriver&) = delete;
    ClientDriver& operator=(const ClientDriver&) = delete;

    void Step();
    // Steps until pred holds or the bound runs out; true when pred held.
    bool StepUntil(const std::function<bool()>& pred, int bound = 4000);
    bool WaitEvent(uint16_t id, int bound = 4000);
    bool Saw(uint16_t id) const;
    Event Last(uint16_t id) const;           // the latest event or message of that id (empty when none)
    std::vector<Event> TakeEvents();

    int host = 0;
    std::string ip;
    std::unique_ptr<CComms> ownComms;        // null when the client is external
    CComms& comms;
    std::vector<Event> events;
    bool pollEachStep = true;
    plat::HWND window = nullptr;

protected:
    // The servers' share of a step; servers with threads of their own need none.
    virtual void Serve() {}
};
