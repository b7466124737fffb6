// The receive thread writes a debugger line for every quick packet. With standard error stuck, the
// client must go on as before and stop when asked.
#include "LoopbackServers.h"

#include "tests/platform/core/BlockedStandardError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace loop;

TEST(DebugOutputTraffic, AStuckStandardErrorHoldsUpNeitherTrafficNorStop)
{
    Harness h;
    ASSERT_TRUE(h.EnterZone());
    BlockedStandardError blocked;
    ASSERT_TRUE(blocked.Blocked());
    // With pollEachStep off, the client is polled only by the drain loop at the end of each round.
    h.pollEachStep = false;
    const uint64_t droppedBefore = plat::DebugOutputDropped();
    int received = 0;
    // Each round the zone sends three 200-byte messages of class 1 and the client sends one
    // one-byte message of class 1, so after 300 rounds the server should hold exactly 300
    // delivered messages.
    for (int round = 0; round < 300; ++round) {
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(h.zone->SendMessage(0x6001, Bytes(200, static_cast<uint8_t>(round)), 1));
        uint8_t tick = static_cast<uint8_t>(round);
        h.clock.Advance(100);
        h.comms.Send(NetMessage{0x1001, 1, &tick}, 1);
        h.Step();
        uint8_t buffer[1024];
        NetMessage m{0, 0, buffer};
        while (h.comms.Poll(m) > 0)
            received += m.id == 0x6001 ? 1 : 0;
    }
    EXPECT_TRUE(h.StepUntil([&] { return h.zone->delivered.size() == 300; }));
    EXPECT_GT(received, 0);
    EXPECT_GT(plat::DebugOutputDropped(), droppedBefore) << "the quick packets were reported";

    std::atomic<bool> stopped{false};
    // Stop runs on its own thread while the main thread yields a bounded number of times, so a
    // Stop stuck behind standard error fails the expectation instead of hanging the test.
    std::thread stopper([&] {
        h.comms.Stop();
        stopped = true;
    });
    for (int step = 0; step < 1000000 && !stopped; ++step)
        std::this_thread::yield();
    EXPECT_TRUE(stopped.load()) << "Stop waited on standard error";
    blocked.Release([&] { return stopped.load(); });
    stopper.join();
}
