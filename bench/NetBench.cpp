// Guaranteed messages per second from the client in play (past PC_DATA) through the zone server of
// tools/peer on loopback, counted as the distinct messages the server took, beside the protocol's own
// bound computed from its rules; the same in the other direction, the messages the client takes from the
// zone server sending as fast as its window lets it; and a UDP echo of full-packet datagrams over the same
// loopback with as many in flight as the client's window, which shows how far the sockets are from being
// the limit.
//
// The bound of sending: a packet carries floor(1224 / (n + 4)) messages of n bytes; at most the 50 packets
// of the pool leave per 100 ms flush; the server acknowledges ten packets with one acknowledgement packet,
// and the client answers each of those with an acknowledgement packet of its own from the same pool.
// The bound of receiving: the server keeps at most 50 guaranteed packets unacknowledged, and the client's
// acknowledgements (one for every ten packets) leave with its flush, once every 100 ms.
#include "PeerSession.h"

#include "net/SndPkt.h"
#include "platform/net/Winsock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

using namespace plat;

namespace {

constexpr int kFlushMs = 100;
constexpr int kServerAckEvery = 10;           // numbers one acknowledgement packet carries

int MessagesPerPacket(int n) { return kFillLimit / (n + kMessageHeaderSize); }

// Data packets per flush: P with P + ceil(P / 10) acknowledgement packets within the pool.
int DataPacketsPerFlush()
{
    int p = CSndPkt::kPacketCount;
    while (p + (p + kServerAckEvery - 1) / kServerAckEvery > CSndPkt::kPacketCount)
        --p;
    return p;
}

double ProtocolBound(int n) { return MessagesPerPacket(n) * DataPacketsPerFlush() * 1000.0 / kFlushMs; }

double ReceiveBound(int n) { return MessagesPerPacket(n) * CSndPkt::kPacketCount * 1000.0 / kFlushMs; }

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void GuaranteedInPlay(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    PeerSession s(7, false);
    if (!s.EnterZone()) {
        state.SkipWithError("the client did not enter the zone");
        return;
    }
    s.servers->SetAckEvery(kServerAckEvery, 20);
    s.servers->Send(netid::PC_DATA, peer::Bytes(8, 0), 3);
    if (!s.WaitEvent(netid::PC_DATA)) {
        state.SkipWithError("no PC_DATA");
        return;
    }
    s.servers->Received().SetKeep(false);
    std::vector<uint8_t> payload(static_cast<size_t>(size), 0x5A);
    const size_t base = s.servers->Received().MessageCount();
    const size_t batch = static_cast<size_t>(MessagesPerPacket(size) * DataPacketsPerFlush());
    size_t target = 0;
    uint32_t counter = 0;
    uint8_t buffer[1024];
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        target += batch;
        while (s.servers->Received().MessageCount() - base < target) {
            for (;;) {
                for (int i = 0; i < 4 && i < size; ++i)
                    payload[static_cast<size_t>(i)] = static_cast<uint8_t>(counter >> (8 * i));
                if (s.comms.Send(NetMessage{0x1300, static_cast<uint16_t>(size), payload.data()}, 3) != 0)
                    break;
                ++counter;
            }
            NetMessage m{0, 0, buffer};
            while (s.comms.Poll(m) > 0) {}
            std::this_thread::yield();
        }
    }
    const double seconds = Seconds(start);
    const double delivered = static_cast<double>(s.servers->Received().MessageCount() - base);
    state.SetItemsProcessed(static_cast<int64_t>(delivered));
    const double rate = seconds > 0 ? delivered / seconds : 0;
    state.counters["msgs_per_s"] = rate;
    state.counters["bound_per_s"] = ProtocolBound(size);
    state.counters["of_bound"] = rate / ProtocolBound(size);
}

// The server keeps full packets waiting beyond its window, so it is never short of something to send; the
// client polls as the game's loop does, taking every message that has come.
void GuaranteedReceived(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    PeerSession s(7, false);
    if (!s.EnterZone()) {
        state.SkipWithError("the client did not enter the zone");
        return;
    }
    s.servers->Send(netid::PC_DATA, peer::Bytes(8, 0), 3);
    if (!s.WaitEvent(netid::PC_DATA)) {
        state.SkipWithError("no PC_DATA");
        return;
    }
    constexpr uint16_t kId = 0x1300;
    const peer::Bytes payload(static_cast<size_t>(size), 0x5A);
    const int perPacket = MessagesPerPacket(size);
    const size_t batch = static_cast<size_t>(perPacket * CSndPkt::kPacketCount);
    size_t target = 0;
    size_t taken = 0;
    std::vector<uint8_t> buffer(kMaxMessagePayload);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        target += batch;
        while (taken < target) {
            while (s.servers->Stats().pending < static_cast<size_t>(CSndPkt::kPacketCount)) {
                for (int i = 0; i < perPacket; ++i)
                    s.servers->Queue(kId, payload, peer::kGuaranteed);
                s.servers->Flush();
            }
            NetMessage m{0, 0, buffer.data()};
            while (s.comms.Poll(m) > 0)
                taken += m.id == kId;
            std::this_thread::yield();
        }
    }
    const double seconds = Seconds(start);
    state.SetItemsProcessed(static_cast<int64_t>(taken));
    const double rate = seconds > 0 ? static_cast<double>(taken) / seconds : 0;
    state.counters["msgs_per_s"] = rate;
    state.counters["bound_per_s"] = ReceiveBound(size);
    state.counters["of_bound"] = rate / ReceiveBound(size);
}

// Datagrams the size of a full packet of n-byte messages, echoed by the peer, 50 in flight at a time.
void UdpEchoWindow(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    PeerSession s(7, false);
    if (!s.EnterZone()) {
        state.SkipWithError("the client did not enter the zone");
        return;
    }
    s.servers->SetEcho(true);
    SOCKET sock = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in local;
    local.sin_family = AF_INET;
    local.sin_port = 0;
    local.sin_addr.s_addr = inet_addr(s.ip.c_str());
    bind(sock, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    uint32_t nonBlocking = 1;
    ioctlsocket(sock, FIONBIO, &nonBlocking);
    sockaddr_in to = local;
    to.sin_port = htons(peer::kZonePort);
    std::vector<char> datagram(static_cast<size_t>(kPacketHeaderSize + MessagesPerPacket(size) * (size + 4)), 0x5A);
    auto send = [&] {
        sendto(sock, datagram.data(), static_cast<int>(datagram.size()), 0, reinterpret_cast<const sockaddr*>(&to),
               sizeof to);
    };
    for (int i = 0; i < CSndPkt::kPacketCount; ++i)
        send();
    char back[2048];
    int64_t echoed = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            // A datagram lost on the way is replaced after a long empty spell, so the window stays full.
            int empty = 0;
            while (recvfrom(sock, back, sizeof back, 0, nullptr, nullptr) <= 0) {
                if (++empty == 1000000) {
                    send();
                    empty = 0;
                }
            }
            ++echoed;
            send();
        }
    }
    const double seconds = Seconds(start);
    closesocket(sock);
    state.SetItemsProcessed(echoed);
    const double rate = seconds > 0 ? static_cast<double>(echoed) / seconds : 0;
    state.counters["datagrams_per_s"] = rate;
    state.counters["msgs_per_s"] = rate * MessagesPerPacket(size);
    state.counters["bound_per_s"] = ProtocolBound(size);
}

} // namespace

BENCHMARK(GuaranteedInPlay)->Arg(16)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(GuaranteedReceived)->Arg(16)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(UdpEchoWindow)->Arg(16)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
