#pragma once
#include "PeerSession.h"
#include "RecordingPorts.h"

#include "client/app/MVL_Game.h"
#include "Engine/core/Console.h"
#include "tools/peer/PeerCodec.h"
#include "tools/peer/RequestDecoder.h"

#include <array>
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

    // What the servers took from the client while the senders ran: the zone messages, and the TCP
    // requests to the world server (waiting for `tcpRequests` of them). The clock moves past the client's
    // batching interval before the senders and before each of two marker messages, so everything the
    // senders queued has left in an earlier flush than the second marker. Once that marker is in, so is
    // everything before it, unless the system dropped a datagram on the way (a loaded machine's loopback
    // may): so the run also waits until every guaranteed packet numbered up to the marker's has arrived,
    // a dropped one through the client's resend.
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
        // Each run's markers carry the run's number, so a late marker of an earlier run is never taken for one
        // of this run's.
        uint8_t run[1] = {++m_runs};
        for (int i = 0; i < 2; ++i) {
            session.Advance(200);
            game->m_comms.Send(NetMessage{kMarker, 1, run}, DELIVERY_GUARANTEED_LOW);
        }
        uint8_t last = 0;
        EXPECT_TRUE(session.StepUntil(
            [&] { return SecondMarker(before, run[0], last) && NoneMissing(m_datagramsFrom, m_nextSeq, last); },
            4 * ClientDriver::kEnterBound))
            << "the run's markers or a packet before them did not arrive";
        m_datagramsFrom = inbox.DatagramCount();
        m_nextSeq = static_cast<uint8_t>(last % 255 + 1);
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
    // True once both markers of the run are in; `seq` is the number of the packet that carried the second.
    bool SecondMarker(size_t from, uint8_t run, uint8_t& seq) {
        const auto all = session.servers->Received().Messages();
        size_t n = 0;
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].id == kMarker && all[i].payload.size() == 1 && all[i].payload[0] == run && ++n == 2) {
                seq = all[i].seq;
                return true;
            }
        return false;
    }
    // Whether the guaranteed packets numbered first to last (numbers run 1 to 255) have all arrived since the
    // datagram `from`; with no first yet (the session's first run) there is nothing to check.
    bool NoneMissing(size_t from, uint8_t first, uint8_t last) {
        if (first == 0) return true;
        std::array<bool, 256> seen{};
        const auto all = session.servers->Received().Datagrams();
        for (size_t i = from; i < all.size(); ++i)
            if (all[i].status == peer::DecodeStatus::Ok && peer::IsGuaranteed(all[i].packet.cls))
                seen[all[i].packet.seq] = true;
        for (uint8_t s = first;; s = static_cast<uint8_t>(s % 255 + 1)) {
            if (!seen[s]) return false;
            if (s == last) return true;
        }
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
    size_t m_datagramsFrom = 0;       // the datagrams since the last run's markers came in
    uint8_t m_nextSeq = 0;            // the number after the last run's second marker; 0 before the first run
};
