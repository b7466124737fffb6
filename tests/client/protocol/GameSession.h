#pragma once
#include "PeerSession.h"
#include "RecordingPorts.h"
#include "RunMarkers.h"

#include "client/app/MVL_Game.h"
#include "Engine/core/Console.h"
#include "tools/peer/PeerCodec.h"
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

    explicit GameSession(int subnet = kSubnet) : session(subnet, true, &game->m_comms) {
        game->AttachPorts(&ports);
        game->AttachWorldPort(&ports);
        game->AttachLogs(&console, nullptr);
        game->m_data.m_own.record.id = kOwnId;
        game->m_data.m_stateWords[CMVL_Data::kServerTimeOffset] = 5000;
    }

    bool EnterZone() { return session.EnterZone(); }

    // What the servers took from the client while the senders ran: the zone messages, and the TCP
    // requests to the world server (waiting for `tcpRequests` of them). The clock moves past the client's
    // batching interval before the senders; the run's markers then wait for everything the senders queued.
    struct Sent {
        std::vector<peer::MessageRecord> messages;
        std::vector<peer::RequestRecord> requests;
    };
    Sent Run(const std::function<void(CMVL_Game&)>& senders, size_t tcpRequests = 0) {
        peer::Inbox& inbox = session.servers->Received();
        const size_t before = inbox.MessageCount();
        const size_t requestsBefore = inbox.RequestCount();
        session.Advance(200);
        senders(*game);
        if (tcpRequests > 0)
            session.StepUntil([&] { return CompleteRequests(requestsBefore) >= tcpRequests; }, ClientDriver::kEnterBound);
        EXPECT_TRUE(SendMarkersAndWait(session, before, m_trail))
            << "the run's markers or a packet before them did not arrive";
        Sent out;
        const auto all = inbox.Messages();
        for (size_t i = before; i < all.size(); ++i)
            if (all[i].id != kRunMarker)
                out.messages.push_back(all[i]);
        const auto requests = inbox.Requests();
        for (size_t i = requestsBefore; i < requests.size(); ++i)
            out.requests.push_back(requests[i]);
        return out;
    }

    // Steps the session, dispatching every message the client receives, until done holds. The driven clock
    // moves on with each step, so what the handlers send leaves the client's batch.
    bool DispatchUntil(const std::function<bool()>& done) {
        return session.StepUntil(
            [&] {
                session.Advance(10);
                for (const ClientDriver::Event& e : session.TakeEvents()) {
                    game->SetReceived(e.id, e.payload.data(), static_cast<uint16_t>(e.payload.size()));
                    game->ProcessGameMessage();
                }
                return done();
            },
            ClientDriver::kEnterBound);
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

    std::unique_ptr<CMVL_Game> game = std::make_unique<CMVL_Game>();
    RecordingPorts ports;
    CZPH_Console console;
    PeerSession session;

private:
    size_t CompleteRequests(size_t from) {
        const auto all = session.servers->Received().Requests();
        size_t n = 0;
        for (size_t i = from; i < all.size(); ++i)
            n += all[i].complete;
        return n;
    }

    size_t m_consoleSeen = 0;
    MarkerTrail m_trail;
};
