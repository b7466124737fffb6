// What the client queues leaves without help from later traffic, and what Send accepts arrives once.
#include "LoopbackServers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace loop;

namespace {

constexpr uint16_t kCounted = 0x1300;

Bytes Counted(uint32_t n, size_t size) { return Cat({U32(n), Bytes(size - 4, static_cast<uint8_t>(n))}); }

uint32_t CountOf(const Bytes& p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// Into the zone and past the server's PC_DATA, which ends the acknowledgement period of the way in, as
// the game plays.
bool Play(Harness& h)
{
    if (!h.EnterZone())
        return false;
    h.zone->SendMessage(netid::PC_DATA, Bytes(8, 0), 3);
    return h.WaitEvent(netid::PC_DATA);
}

// Copies of each counted message the server delivered; true when every one of `accepted` came once.
bool EachOnce(const Harness& h, uint32_t accepted, std::string& why)
{
    std::map<uint32_t, int> copies;
    for (const auto& m : h.zone->delivered)
        if (m.id == kCounted && m.payload.size() >= 4)
            ++copies[CountOf(m.payload)];
    for (uint32_t n = 0; n < accepted; ++n) {
        if (copies[n] != 1) {
            why = "message " + std::to_string(n) + " arrived " + std::to_string(copies[n]) + " times";
            return false;
        }
    }
    return copies.size() == accepted;
}

} // namespace

// A burst of guaranteed messages and nothing sent after it: the client's own polls send it all.
TEST(Delivery, ABurstLeavesWithoutLaterTraffic)
{
    Harness h;
    ASSERT_TRUE(Play(h));
    uint32_t accepted = 0;
    for (uint32_t n = 0; n < 2100; ++n)
        accepted += h.comms.Send(NetMessage{kCounted, 16, Counted(n, 16).data()}, 3) == 0 ? 1 : 0;
    EXPECT_EQ(accepted, 2100u) << "35 packets of 61 messages fit the pool";
    for (int i = 0; i < 400 && h.zone->delivered.size() < accepted; ++i) {
        h.clock.Advance(100);
        h.StepUntil([&] { return h.zone->delivered.size() >= accepted; }, 20);
    }
    std::string why;
    EXPECT_TRUE(EachOnce(h, accepted, why)) << why << "; delivered " << h.zone->delivered.size();
}

// Acknowledgements leave at the latest 500 ms after the packet they acknowledge, with no traffic of the
// client's own and after PC_DATA has ended the acknowledgement period.
TEST(Delivery, AnAcknowledgementLeavesWithinHalfASecondWithNoTrafficOfTheClient)
{
    Harness h;
    ASSERT_TRUE(Play(h));
    h.zone->acknowledge = false;                       // the server's acknowledgements would bring one
    h.events.clear();
    ASSERT_TRUE(h.zone->SendMessage(0x6001, Bytes{1, 2}, 3));
    ASSERT_TRUE(h.WaitEvent(0x6001));
    auto acknowledged = [&] { return h.zone->Unacknowledged() == 0; };
    ASSERT_FALSE(acknowledged());
    for (int waited = 0; waited < 500 && !acknowledged(); waited += 100) {
        h.clock.Advance(100);
        h.StepUntil(acknowledged, 20);
    }
    EXPECT_TRUE(acknowledged()) << "the server's packet is still waiting for its acknowledgement";
}

// Guaranteed messages sent as fast as Send takes them, before PC_DATA: when the packet pool runs full Send
// refuses, and every message it accepted arrives exactly once.
TEST(Delivery, EveryMessageSendAcceptedArrivesOnceThoughThePoolRunsFull)
{
    struct Case { const char* what; size_t size; uint32_t messages; };
    const Case cases[] = {
        {"16 bytes", 16, 6000},
        {"200 bytes", 200, 1500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        ASSERT_TRUE(h.EnterZone());
        h.pollEachStep = false;
        uint32_t accepted = 0;
        int refusals = 0;
        for (int step = 0; step < 200000 && accepted < c.messages; ++step) {
            if (h.comms.Send(NetMessage{kCounted, static_cast<uint16_t>(c.size), Counted(accepted, c.size).data()},
                             3) == 0) {
                ++accepted;
                continue;
            }
            ++refusals;
            h.Step();
            uint8_t buffer[1024];
            NetMessage m{0, 0, buffer};
            h.comms.Poll(m);
            if (refusals % 8 == 0)
                h.clock.Advance(10);
        }
        h.pollEachStep = true;
        for (int i = 0; i < 2000 && h.zone->delivered.size() < accepted; ++i) {
            h.clock.Advance(100);
            h.StepUntil([&] { return h.zone->delivered.size() >= accepted; }, 20);
        }
        EXPECT_GT(refusals, 0) << "the pool ran full";
        std::string why;
        EXPECT_TRUE(EachOnce(h, accepted, why)) << why << "; accepted " << accepted << ", delivered "
                                                << h.zone->delivered.size();
    }
}

// A guaranteed message whose packet is lost, and nothing sent after it: the client's polls send it again
// once its time-out has passed.
TEST(Delivery, ALostPacketIsSentAgainWithoutLaterTraffic)
{
    Harness h;
    ASSERT_TRUE(Play(h));
    h.zone->fromClient.drop = 1.0;
    ASSERT_EQ(h.comms.Send(NetMessage{kCounted, 16, Counted(0, 16).data()}, 3), 0);
    for (int i = 0; i < 3; ++i) {
        h.clock.Advance(100);
        h.StepUntil([&] { return h.zone->received.size() > 0; }, 20);
    }
    h.zone->fromClient.drop = 0;
    EXPECT_TRUE(h.zone->delivered.empty());
    for (int i = 0; i < 30 && h.zone->delivered.empty(); ++i) {
        h.clock.Advance(100);
        h.StepUntil([&] { return !h.zone->delivered.empty(); }, 20);
    }
    std::string why;
    EXPECT_TRUE(EachOnce(h, 1, why)) << why;
}
