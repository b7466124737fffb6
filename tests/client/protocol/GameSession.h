#pragma once
#include "PeerSession.h"
#include "RecordingPorts.h"

#include "client/app/MVL_Game.h"
#include "Engine/core/Console.h"
#include "tools/peer/RequestDecoder.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The game object in a zone of the loopback servers: its network client is the one the session drives,
// its ports record, its console is real. Time is the session's driven clock.
class GameSession {
public:
    static constexpr uint32_t kOwnId = 0x10000021;
    static constexpr uint32_t kTarget = 0x40000055;
    static constexpr int kSubnet = 12;               // 127.0.12.N: no other test binary uses it

    GameSession() {
        game->AttachPorts(&ports, &ports);
        game->AttachLogs(&console, nullptr);
        game->m_data.m_own.record.id = kOwnId;
        game->m_data.m_stateWords[CMVL_Data::kServerTimeOffset] = 5000;
    }

    bool EnterZone() { return session.EnterZone(); }

    // What the servers took from the client while the senders ran: the zone messages (waiting for
    // `zoneMessages` of them), and the TCP requests to the world server (waiting for `tcpRequests`). The clock
    // moves past the client's batching interval before the senders and before each of two marker messages, so
    // everything the senders queued has left in an earlier flush than the second marker. Once that marker is
    // in, so is everything before it, unless the system dropped a datagram on the way (a loaded machine's
    // loopback may): the expected messages are then waited for through the client's resend.
    struct Sent {
        std::vector<peer::MessageRecord> messages;
        std::vector<peer::RequestRecord> requests;
    };
    Sent Run(const std::function<void(CMVL_Game&)>& senders, size_t tcpRequests = 0, size_t zoneMessages = 0) {
        peer::Inbox& inbox = session.servers->Received();
        const size_t before = inbox.MessageCount();
        const size_t requestsBefore = inbox.RequestCount();
        session.Advance(200);
        senders(*game);
        if (tcpRequests > 0)
            session.StepUntil([&] { return CompleteRequests(requestsBefore) >= tcpRequests; }, ClientDriver::kEnterBound);
        // Each run's markers carry the run's number, so a late marker of an earlier run is never taken for one
        // of this run's.
        uint8_t run[1] = {++m_runs};
        for (int i = 0; i < 2; ++i) {
            session.Advance(200);
            game->m_comms.Send(NetMessage{kMarker, 1, run}, DELIVERY_GUARANTEED_LOW);
        }
        EXPECT_TRUE(session.StepUntil(
            [&] { return Markers(before, run[0]) >= 2 && Others(before) >= zoneMessages; }, 4 * ClientDriver::kEnterBound))
            << "the run's markers or messages did not arrive";
        Sent out;
        const auto all = inbox.Messages();
        for (size_t i = before; i < all.size(); ++i)
            if (all[i].id != kMarker)
                out.messages.push_back(all[i]);
        const auto requests = inbox.Requests();
        for (size_t i = requestsBefore; i < requests.size(); ++i)
            out.requests.push_back(requests[i]);
        return out;
    }

    // The zone messages of a run.
    std::vector<peer::MessageRecord> Messages(const std::function<void(CMVL_Game&)>& senders) {
        return Run(senders).messages;
    }


    // Console lines since the last call, with the line feeds the console turns into blanks.
    std::vector<std::string> ConsoleLines() {
        std::vector<std::string> lines;
        for (size_t i = m_consoleSeen; i < console.OutputCount(); ++i)
            lines.push_back(console.OutputLine(i));
        m_consoleSeen = console.OutputCount();
        return lines;
    }

    // An id no sender uses.
    static constexpr uint16_t kMarker = 0xF0F0;

    std::unique_ptr<CMVL_Game> game = std::make_unique<CMVL_Game>();
    RecordingPorts ports;
    CZPH_Console console;
    PeerSession session{kSubnet, true, &game->m_comms};

private:
    size_t Markers(size_t from, uint8_t run) {
        const auto all = session.servers->Received().Messages();
        size_t n = 0;
        for (size_t i = from; i < all.size(); ++i)
            n += all[i].id == kMarker && all[i].payload.size() == 1 && all[i].payload[0] == run;
        return n;
    }
    size_t Others(size_t from) {
        const auto all = session.servers->Received().Messages();
        size_t n = 0;
        for (size_t i = from; i < all.size(); ++i)
            n += all[i].id != kMarker;
        return n;
    }
    size_t CompleteRequests(size_t from) {
        const auto all = session.servers->Received().Requests();
        size_t n = 0;
        for (size_t i = from; i < all.size(); ++i)
            n += all[i].complete;
        return n;
    }

    size_t m_consoleSeen = 0;
    uint8_t m_runs = 0;
};
