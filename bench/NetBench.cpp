// Guaranteed messages per second from the client through the zone server of tools/peer on loopback, beside
// a plain UDP echo of datagrams of the same sizes to the same server socket; the echo benchmark prints
// the ratio of the two rates.
#include "PeerSession.h"

#include "platform/net/Winsock.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>

using namespace plat;

namespace {

constexpr int kBatch = 100;
std::map<int64_t, double> g_guaranteedRate;     // messages per second by payload size

void GuaranteedThroughPeer(benchmark::State& state)
{
    const auto size = static_cast<size_t>(state.range(0));
    PeerSession s(7, false);
    if (!s.EnterZone()) {
        state.SkipWithError("the client did not enter the zone");
        return;
    }
    s.servers->Received().SetKeep(false);
    s.pollEachStep = false;
    std::vector<uint8_t> payload(size, 0x5A);
    size_t sent = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kBatch;) {
            if (s.comms.Send(NetMessage{0x1300, static_cast<uint16_t>(size), payload.data()}, 3) == 0) {
                ++i;
                ++sent;
            } else {
                s.Step();
            }
            uint8_t buffer[1024];
            NetMessage m{0, 0, buffer};
            s.comms.Poll(m);
        }
        // Quick traffic flushes what waits, as the game's movement updates do.
        for (int look = 0; look < 100000 && s.servers->Received().MessageCount() < sent; ++look) {
            uint8_t tick = 0;
            s.comms.Send(NetMessage{0x1301, 1, &tick}, 1);
            uint8_t buffer[1024];
            NetMessage m{0, 0, buffer};
            s.comms.Poll(m);
            s.Step();
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (seconds > 0)
        g_guaranteedRate[state.range(0)] = static_cast<double>(sent) / seconds;
    state.SetItemsProcessed(static_cast<int64_t>(sent));
    state.counters["msgs_per_s"] = benchmark::Counter(static_cast<double>(sent), benchmark::Counter::kIsRate);
}

void PlainUdpEcho(benchmark::State& state)
{
    const auto size = static_cast<size_t>(state.range(0));
    PeerSession s(7, false);
    if (!s.EnterZone()) {
        state.SkipWithError("the client did not enter the zone");
        return;
    }
    s.servers->SetEcho(true);
    SOCKET sock = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in local;
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = inet_addr(s.ip.c_str());
    bind(sock, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    sockaddr_in to;
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = local.sin_addr.s_addr;
    to.sin_port = htons(peer::kZonePort);
    std::vector<char> datagram(4 + size + 4, 0x5A);
    char back[2048];
    int64_t echoed = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            sendto(sock, datagram.data(), static_cast<int>(datagram.size()), 0, reinterpret_cast<const sockaddr*>(&to),
                   sizeof to);
            if (recvfrom(sock, back, sizeof back, 0, nullptr, nullptr) > 0)
                ++echoed;
        }
    }
    closesocket(sock);
    state.SetItemsProcessed(echoed);
    state.counters["msgs_per_s"] = benchmark::Counter(static_cast<double>(echoed), benchmark::Counter::kIsRate);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto guaranteed = g_guaranteedRate.find(state.range(0));
    if (seconds > 0 && echoed > 0 && guaranteed != g_guaranteedRate.end())
        state.counters["guaranteed_per_echo"] = guaranteed->second / (static_cast<double>(echoed) / seconds);
}

} // namespace

BENCHMARK(GuaranteedThroughPeer)->Arg(16)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlainUdpEcho)->Arg(16)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();
