#include "LoopbackServers.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

using namespace loop;

namespace {

constexpr uint16_t kToServer = 0x1300;
constexpr uint16_t kToClient = 0x6300;
constexpr uint16_t kTick = 0x1301;
constexpr uint32_t kMessages = 2000;

// Four fit in a packet, so a burst needs more packets than may wait for acknowledgement at once.
Bytes Counted(uint32_t n) { return Cat({U32(n), Bytes(296, static_cast<uint8_t>(n))}); }

uint32_t CountOf(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

} // namespace

// The client gives a guaranteed packet up after its seventh send; one the network loses three times
// arrives with its fourth, 14 s on, once.
TEST(Loss, APacketLostThriceArrivesWithItsFourthSend)
{
    Harness h;
    ASSERT_TRUE(h.EnterZone());
    h.clock.Advance(1000);
    h.Step();
    h.clock.Advance(100);
    h.comms.NetLogBlock().SetFolder(testing::TempDir());
    h.comms.NetLog("loss", 0);
    const uint64_t base = h.zone->Transmitted();
    h.zone->fromClient = Impairment{1.0, 0, 0, 3};
    const size_t before = h.zone->delivered.size();
    Bytes payload = Counted(7);
    ASSERT_EQ(h.comms.Send(NetMessage{kToServer, static_cast<uint16_t>(payload.size()), payload.data()}, 3), 0);
    int arrivedAt = -1;
    for (int ms = 0; ms <= 300000; ms += 100) {
        h.Step();
        h.zone->Service();                   // takes what the step's poll sent
        for (int look = 0; look < 100000 && h.comms.NetLogBlock().Received() < h.zone->Transmitted() - base; ++look)
            std::this_thread::yield();
        if (arrivedAt < 0 && h.zone->delivered.size() > before)
            arrivedAt = ms;
        h.clock.Advance(100);
    }
    EXPECT_EQ(arrivedAt, 14000);
    EXPECT_EQ(h.zone->delivered.size(), before + 1);
    EXPECT_EQ(h.comms.NetLogBlock().Resent(), 3u);
}

// 20% loss, 5% duplication and 5% reordering in both directions; both sides send guaranteed messages as
// fast as they are accepted. Every one arrives exactly once; the messages of one packet stay in order.
// No datagram is lost more than three times: at 20% loss one of the client's 500 packets would now and
// then be lost on all seven sends, which the protocol gives up for good.
TEST(Loss, GuaranteedMessagesArriveExactlyOnceBothWays)
{
    Harness h;
    ASSERT_TRUE(h.EnterZone());
    h.pollEachStep = false;
    // The clock moves on only once the receive thread has taken every datagram sent to the client, so a
    // slow machine does not turn into time-outs that the network did not cause.
    h.comms.NetLogBlock().SetFolder(testing::TempDir());
    h.comms.NetLog("loss", 0);
    const uint64_t base = h.zone->Transmitted();
    auto settle = [&] {
        for (int look = 0; look < 100000 && h.comms.NetLogBlock().Received() < h.zone->Transmitted() - base; ++look)
            std::this_thread::yield();
    };
    h.zone->toClient = Impairment{0.20, 0.05, 0.05, 3};
    h.zone->fromClient = Impairment{0.20, 0.05, 0.05, 3};

    uint32_t clientSent = 0;
    uint32_t serverSent = 0;
    std::map<uint32_t, int> atClient;
    bool orderKept = true;
    int refusals = 0;
    for (int step = 0; step < 60000; ++step) {
        while (clientSent < kMessages) {
            Bytes payload = Counted(clientSent);
            if (h.comms.Send(NetMessage{kToServer, static_cast<uint16_t>(payload.size()), payload.data()}, 3) != 0) {
                ++refusals;
                break;
            }
            ++clientSent;
        }
        if (clientSent == kMessages) {
            uint8_t tick = 0;                        // the game's quick traffic keeps the queue flowing
            h.comms.Send(NetMessage{kTick, 1, &tick}, 1);
        }
        while (serverSent < kMessages && h.zone->SendMessage(kToClient, Counted(serverSent), 3))
            ++serverSent;
        h.Step();
        int64_t previous = -1;
        for (int i = 0; i < 200; ++i) {
            uint8_t buffer[1024];
            NetMessage m{0, 0, buffer};
            const int r = h.comms.Poll(m);
            if (r == 0)
                break;
            ASSERT_EQ(m.id, kToClient);
            const uint32_t n = CountOf(buffer);
            ++atClient[n];
            if (previous >= 0 && n != previous + 1) {
                orderKept = false;
                ADD_FAILURE() << "message " << n << " after " << previous << " in one packet";
            }
            previous = r == 2 ? int64_t{-1} : static_cast<int64_t>(n);
        }
        settle();
        h.clock.Advance(100);
        if (atClient.size() == kMessages && h.zone->delivered.size() >= kMessages && clientSent == kMessages &&
            h.zone->Unacknowledged() == 0)
            break;
    }
    ASSERT_EQ(h.comms.GetState(), STAT_PLAYING);
    EXPECT_GT(refusals, 0) << "the client waited while its window was full";
    EXPECT_EQ(atClient.size(), kMessages);
    for (const auto& [n, copies] : atClient)
        EXPECT_EQ(copies, 1) << "message " << n << " to the client";
    EXPECT_TRUE(orderKept);

    std::map<uint32_t, int> atServer;
    for (const auto& m : h.zone->delivered) {
        if (m.id == kTick)
            continue;
        ASSERT_EQ(m.id, kToServer);
        ASSERT_GE(m.payload.size(), 4u);
        ++atServer[CountOf(m.payload.data())];
    }
    EXPECT_EQ(atServer.size(), kMessages);
    for (const auto& [n, copies] : atServer)
        EXPECT_EQ(copies, 1) << "message " << n << " to the server";
}
