/*
 * Tests CComms commands against the loopback servers of a Harness: Stop and Start states, the
 * priority setters, resetting the receive queue, a guaranteed packet that finds the queue full,
 * what the net log and debug output leave out, and the ping. Several tests turn pollEachStep off
 * and wait on the net log's Received count, so that received messages stay queued in the client
 * until the test polls them itself.
 */
#include "LoopbackServers.h"

#include "platform/core/DebugOutput.h"
#include "platform/core/Files.h"
#include "platform/core/Threads.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace loop;

TEST(CommsCommands, PollReportsNothingBeforeLogInAndDisconnectedAfterAnError)
{
    Harness h;
    uint8_t buffer[1024];
    NetMessage m{0, 0, buffer};
    // A fresh harness's client is running but not logged in, so Poll has nothing to report.
    EXPECT_EQ(h.comms.Poll(m), 0) << "running";
    h.comms.Stop();
    EXPECT_EQ(h.comms.GetState(), STAT_SHUTDOWN);
    EXPECT_EQ(h.comms.Poll(m), 0) << "shut down";
    EXPECT_EQ(h.comms.Stop(), 0) << "a second stop only sets the state";
    ASSERT_EQ(h.comms.Start(), 0);
    EXPECT_EQ(h.comms.Start(), -1) << "only from the shut-down state";

    h.InstallDefaultScripts();
    ASSERT_EQ(h.comms.Login(h.ip.c_str(), "tester", "hash"), 0);
    ASSERT_TRUE(h.WaitEvent(netid::LOGGED_IN));
    // After the failed SelectWorld, each of three polls returns DISCONNECTED: the report is
    // repeated rather than used up, until a stop and a new start.
    EXPECT_EQ(h.comms.SelectWorld(3), -1);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(h.comms.Poll(m), 1);
        EXPECT_EQ(m.id, netid::DISCONNECTED);
    }
    h.comms.Stop();
    ASSERT_EQ(h.comms.Start(), 0);
    EXPECT_EQ(h.comms.GetError(), 0) << "a new start clears the error";
    EXPECT_EQ(h.comms.Poll(m), 0);
}

TEST(CommsCommands, PrioritiesAreKeptAndAppliedToTheReceiveThread)
{
    Harness h;
    EXPECT_EQ(h.comms.SetNetPriority(3), 0);
    // A negative priority is rejected.
    EXPECT_EQ(h.comms.SetNetPriority(-1), -1);
    EXPECT_EQ(h.comms.SetRecvPriority(plat::THREAD_PRIORITY_HIGHEST), 0);
    h.comms.Stop();
    EXPECT_EQ(h.comms.SetRecvPriority(plat::THREAD_PRIORITY_HIGHEST), -1) << "no thread after a stop";
}

TEST(CommsCommands, ResettingTheReceiveQueueDropsWhatWaits)
{
    Harness h;
    ASSERT_TRUE(h.EnterZone());
    // Without the driver's own polling the message stays queued, so the wait watches the log's
    // received count instead of the driver's events.
    h.pollEachStep = false;
    h.comms.NetLogBlock().SetFolder(testing::TempDir());
    h.comms.NetLog("reset", 0);
    ASSERT_TRUE(h.zone->SendMessage(0x6010, Bytes{1}, 3));
    ASSERT_TRUE(h.StepUntil([&] { return h.comms.NetLogBlock().Received() >= 1; }));
    // Drops 0x6010 while it waits; only 0x6011, sent afterwards, can be polled.
    h.comms.ResetReceiveQueue();
    uint8_t buffer[1024];
    NetMessage m{0, 0, buffer};
    EXPECT_EQ(h.comms.Poll(m), 0);
    ASSERT_TRUE(h.zone->SendMessage(0x6011, Bytes{2}, 1));
    ASSERT_TRUE(h.StepUntil([&] { return h.comms.NetLogBlock().Received() >= 2; }));
    ASSERT_EQ(h.comms.Poll(m), 2);
    EXPECT_EQ(m.id, 0x6011);
    h.comms.NetLog(nullptr, 0);
}

// A guaranteed packet that finds no free packet is not acknowledged, so the server sends it again.
TEST(CommsCommands, AGuaranteedPacketDroppedForAFullQueueIsNotAcknowledged)
{
    Harness h;
    ASSERT_TRUE(h.EnterZone());
    h.pollEachStep = false;
    h.zone->acknowledge = false;
    h.comms.NetLogBlock().SetFolder(testing::TempDir());
    h.comms.NetLog("full", 0);
    // Quick packets for message 0x6001; after each 50 sent (i = 49, 99, ...) the test waits until
    // the log counts i + 1 received, 1000 in all.
    const Bytes quick = EncodePacket(Packet{21, 0, 1, 0, JoinMessages({{0x6001, Bytes{1}}})});
    for (uint32_t i = 0; i < 1000; ++i) {
        h.zone->SendRaw(quick);
        if (i % 50 == 49) {
            ASSERT_TRUE(h.StepUntil([&] { return h.comms.NetLogBlock().Received() >= i + 1; }));
        }
    }
    // The packet carries 77, the value the acknowledgement check looks for.
    const Bytes guaranteed = EncodePacket(Packet{21, 77, 3, 0, JoinMessages({{0x6002, Bytes{2}}})});
    h.zone->SendRaw(guaranteed);
    ASSERT_TRUE(h.StepUntil([&] { return h.comms.NetLogBlock().Received() >= 1001; }));
    h.clock.Advance(100);
    uint8_t tick = 0;
    ASSERT_EQ(h.comms.Send(NetMessage{0x1000, 1, &tick}, 1), 0);      // sends an acknowledgement packet
    ASSERT_TRUE(h.StepUntil([&] { return !h.zone->delivered.empty(); }));
    // True when the zone has received a type-20 packet with seq among its first ten payload bytes.
    auto acknowledged = [&](uint8_t seq) {
        return std::any_of(h.zone->received.begin(), h.zone->received.end(), [seq](const Packet& p) {
            return p.type == 20 && std::find(p.payload.begin(), p.payload.begin() + 10, seq) != p.payload.begin() + 10;
        });
    };
    EXPECT_FALSE(acknowledged(77));

    int quickMessages = 0;
    uint8_t buffer[1024];
    NetMessage m{0, 0, buffer};
    while (quickMessages < 2000 && h.comms.Poll(m) > 0)
        ++quickMessages;
    // Exactly 1000 quick messages come out before Poll reports nothing; the guaranteed one found
    // no room. The cap of 2000 only bounds the loop.
    EXPECT_EQ(quickMessages, 1000);
    // With the queue drained the resend finds room, and the log's count reaches 1002, counting
    // both deliveries.
    h.zone->SendRaw(guaranteed);                                     // the server's resend
    ASSERT_TRUE(h.StepUntil([&] { return h.comms.NetLogBlock().Received() >= 1002; }));
    ASSERT_EQ(h.comms.Poll(m), 2);
    EXPECT_EQ(m.id, 0x6002);
    h.clock.Advance(100);
    ASSERT_EQ(h.comms.Send(NetMessage{0x1000, 1, &tick}, 1), 0);
    EXPECT_TRUE(h.StepUntil([&] { return acknowledged(77); }));
    h.comms.NetLog(nullptr, 0);
}

TEST(CommsCommands, ThePasswordHashAndChatTextsAreNeverLogged)
{
    plat::DebugOutputCapture debug;
    std::string report;
    {
        Harness h;
        h.comms.NetLogBlock().SetFolder(testing::TempDir());
        h.comms.NetLog("hero", 1);
        ASSERT_TRUE(h.EnterZone());
        // The secret is written with one character in every second byte, so the checks below look
        // for its byte form "w\0h\0i" as well as the plain word.
        Bytes chat(180, 0);
        const std::string secret = "whisper-secret";
        for (size_t i = 0; i < secret.size(); ++i)
            chat[2 * i] = static_cast<uint8_t>(secret[i]);
        chat[160] = 1;
        h.clock.Advance(100);
        ASSERT_EQ(h.comms.Send(NetMessage{0xC020, 180, chat.data()}, 7), 0);
        ASSERT_TRUE(h.zone->SendMessage(0x6010, chat, 1));
        ASSERT_TRUE(h.WaitEvent(0x6010));
        h.comms.Stop();
    }
    std::vector<uint8_t> file;
    // Read after the harness's scope has closed, so the stop and the teardown have finished
    // writing the log.
    plat::ReadWholeFile((testing::TempDir() + "/NetLog.txt").c_str(), file);
    report.assign(file.begin(), file.end());
    // The same texts are searched for in both the captured debug output and the net log file.
    for (const std::string& text : {debug.Text(), report}) {
        EXPECT_EQ(text.find("0123456789abcdef"), std::string::npos);
        EXPECT_EQ(text.find(std::string("w\0h\0i", 5)), std::string::npos);
        EXPECT_EQ(text.find("whisper"), std::string::npos);
    }
}

TEST(CommsCommands, ThePingIsTheMeanOfTenAcknowledgementDelays)
{
    Harness h;
    ASSERT_TRUE(h.EnterZone());
    EXPECT_EQ(h.comms.GetPing(), 250u) << "until the first measurement";
    h.zone->acknowledge = false;
    h.comms.NetLogBlock().SetFolder(testing::TempDir());
    h.comms.NetLog("ping", 0);
    uint8_t one = 1;
    h.clock.Advance(100);
    ASSERT_EQ(h.comms.Send(NetMessage{0x1000, 1, &one}, 3), 0);
    ASSERT_TRUE(h.StepUntil([&] { return !h.zone->delivered.empty(); }));
    // The seq of the last type-21 packet the zone received from the client is the one to
    // acknowledge.
    uint8_t seq = 0;
    for (const auto& p : h.zone->received)
        if (p.type == 21)
            seq = p.seq;
    // 40 units pass before the acknowledgements, so each one measures a delay of 40.
    h.clock.Advance(40);
    Bytes acks(10, 0);
    acks[0] = seq;
    // Eleven identical acknowledgements, each handled before the next is sent; the ping stays at
    // 250 through the first ten and becomes 40 (ten delays of 40, summing to 400, divided by ten)
    // after the eleventh.
    for (uint32_t i = 1; i <= 11; ++i) {
        h.zone->SendRaw(EncodePacket(Packet{20, 0, 1, 0, acks}));
        ASSERT_TRUE(h.StepUntil([&] { return h.comms.NetLogBlock().Received() >= i; }));
        if (i < 11) {
            EXPECT_EQ(h.comms.GetPing(), 250u);
        }
    }
    EXPECT_EQ(h.comms.GetPing(), 40u) << "the last mean delay, gathered ten times and divided by ten";
    h.comms.NetLog(nullptr, 0);
}
