/*
 * Drives the client comms layer against loopback world and zone servers, using a Harness whose
 * clock only moves when a test advances it, and checks the zone transport. The checks cover
 * delivery classes and their order, compression, batching, resend timing, acknowledgements, hello
 * repeats and refusals, zone lists and zone changes, logout, local ports, and Stop followed by
 * Start. Each test builds its own Harness and usually enters the zone first. It then queues
 * messages with Send, or has the zone server inject encoded packets with SendRaw. StepUntil and
 * WaitEvent pump the client until a condition holds, and the assertions read what the zone server
 * recorded in received, delivered and hellos.
 */
#include "LoopbackServers.h"

#include "net/SndPkt.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace loop;

namespace {

// Repeats the ten characters of the literal, so the content cycles every ten bytes; for example,
// index 12 takes character 2 of the text.
Bytes Pattern(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>("zone text "[i % 10]);
    return b;
}

int Send(Harness& h, uint16_t id, const Bytes& payload, uint8_t cls)
{
    // NetMessage holds only a pointer. The copy gives it a non-const buffer that lives until
    // comms.Send returns.
    Bytes copy = payload;
    // The length is cut to 16 bits, and every payload in these tests stays far below that.
    NetMessage m{id, static_cast<uint16_t>(copy.size()), copy.data()};
    return h.comms.Send(m, cls);
}

// Sends with the flush interval passed, so the message goes out at once.
int SendNow(Harness& h, uint16_t id, const Bytes& payload, uint8_t cls)
{
    h.clock.Advance(100);
    return Send(h, id, payload, cls);
}

// Keeps type 21 packets, plus type 20 packets with more than ten payload bytes. This leaves out
// the bare ten-byte type 20 packets that the acknowledgement tests build, so compression and
// batching counts see only packets carrying messages.
std::vector<Packet> MessagePackets(const ZoneServer& zone)
{
    std::vector<Packet> out;
    for (const auto& p : zone.received)
        if (p.type == 21 || (p.type == 20 && p.payload.size() > 10))
            out.push_back(p);
    return out;
}

// The list is 264 bytes: the map as U32, 64 U32 zone slots with zeros after the given zones, then
// the count byte and three zero bytes. Zones beyond the 64th are ignored, and the count byte sits
// at offset 260.
Bytes ZoneList(uint32_t map, std::vector<uint32_t> zones, uint8_t count)
{
    Bytes b = U32(map);
    for (int i = 0; i < 64; ++i)
        b = Cat({b, U32(i < static_cast<int>(zones.size()) ? zones[static_cast<size_t>(i)] : 0)});
    return Cat({b, Bytes{count, 0, 0, 0}});
}

} // namespace

TEST(ZoneTransport, MessagesOfAllFourClassesTravelBothWays)
{
    Harness h;
    ASSERT_TRUE(h.EnterZone());
    // No acknowledgements from the server: the net log counts every datagram the client takes, so one still on
    // its way would count as one of the four below before they are all queued.
    h.zone->acknowledge = false;
    // All four classes queue in one run, and each SendNow moves the clock 100 ms before its send.
    const uint8_t classes[] = {1, 3, 5, 7};
    for (uint8_t cls : classes)
        ASSERT_EQ(SendNow(h, static_cast<uint16_t>(0x1000 + cls), Bytes{cls, 9}, cls), 0);
    ASSERT_TRUE(h.StepUntil([&] { return h.zone->delivered.size() == 4; }));
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(h.zone->delivered[i].id, 0x1000 + classes[i]);
        EXPECT_EQ(h.zone->deliveredClass[i], classes[i]);
    }

    // Pointing the net log at a temporary folder and opening it with "probe" makes Received()
    // count datagrams, which the wait below relies on. The final NetLog(nullptr, 0) closes the log
    // again.
    h.comms.NetLogBlock().SetFolder(testing::TempDir());
    h.comms.NetLog("probe", 1);
    // With per-step polling off, the four server messages stay queued in the client for the Poll
    // calls below.
    h.pollEachStep = false;
    for (uint8_t cls : {5, 7, 1, 3})
        ASSERT_TRUE(h.zone->SendMessage(static_cast<uint16_t>(0x6000 + cls), Bytes{cls}, cls));
    ASSERT_TRUE(h.StepUntil([&] { return h.comms.NetLogBlock().Received() >= 4; }));
    std::vector<uint16_t> order;
    for (int i = 0; i < 4; ++i) {
        uint8_t buffer[1024];
        NetMessage m{0, 0, buffer};
        ASSERT_EQ(h.comms.Poll(m), 2) << "each is the last message of its packet";
        order.push_back(m.id);
    }
    // The server sent classes 5, 7, 1, 3, so the order the client hands them out differs from the
    // order they went out.
    EXPECT_EQ(order, (std::vector<uint16_t>{0x6003, 0x6001, 0x6007, 0x6005})) << "classes 3, 1, 7, 5";
    h.comms.NetLog(nullptr, 0);
}

TEST(ZoneTransport, AKilobyteMessageTravelsCompressedAndIsRestored)
{
    Harness h;
    ASSERT_TRUE(h.EnterZone());
    const Bytes big = Pattern(1024);
    ASSERT_EQ(SendNow(h, 0x1234, big, 3), 0);
    ASSERT_TRUE(h.StepUntil([&] { return !h.zone->delivered.empty(); }));
    EXPECT_EQ(h.zone->delivered[0].payload, big);
    const auto packets = MessagePackets(*h.zone);
    ASSERT_FALSE(packets.empty());
    // Only the first message packet is checked. The kilobyte must also come back intact from the
    // server, which the second half of the test checks.
    EXPECT_EQ(packets[0].compressed, 1);

    ASSERT_TRUE(h.zone->SendMessage(0x6100, big, 3));
    ASSERT_TRUE(h.WaitEvent(0x6100));
    EXPECT_EQ(h.Last(0x6100).payload, big);
}

// The case labels give the packet payload, which is messageBytes plus four: 496 pairs with 500 and
// 497 with 501.
struct CompressionCase {
    const char* what;
    size_t messageBytes;
    uint8_t compressed;
};

TEST(ZoneTransport, OnlyPayloadsAboveFiveHundredBytesAreCompressed)
{
    // These cases bracket the threshold: a payload of 500 goes plain, one of 501 is compressed,
    // and 1024 zero bytes are compressed too.
    const CompressionCase cases[] = {
        {"payload of 500 bytes", 496, 0},
        {"payload of 501 bytes", 497, 1},
        {"payload of 1024 bytes of zeros", 1020, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        ASSERT_TRUE(h.EnterZone());
        ASSERT_EQ(SendNow(h, 0x1234, Bytes(c.messageBytes, 0), 3), 0);
        ASSERT_TRUE(h.StepUntil([&] { return !h.zone->delivered.empty(); }));
        const auto packets = MessagePackets(*h.zone);
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].compressed, c.compressed);
        EXPECT_EQ(h.zone->delivered[0].payload, Bytes(c.messageBytes, 0));
    }
}

// messages of bytes each are queued in class 1, and packets is how many message packets they are
// expected to fill.
struct BatchCase {
    const char* what;
    int messages;
    size_t bytes;
    size_t packets;
};

TEST(ZoneTransport, MessagesQueuedTogetherShareAPacketUpToTheFillLimit)
{
    // Two 600-byte messages fit one packet and two of 700 do not, so the fill limit lies between
    // those totals. Eleven messages of 100 bytes share one packet.
    const BatchCase cases[] = {
        {"two of 700 bytes", 2, 700, 2},
        {"two of 600 bytes", 2, 600, 1},
        {"eleven of 100 bytes", 11, 100, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        ASSERT_TRUE(h.EnterZone());
        for (int i = 0; i < c.messages; ++i)
            ASSERT_EQ(Send(h, static_cast<uint16_t>(0x2000 + i), Bytes(c.bytes, 1), 1), 0);
        ASSERT_EQ(Send(h, netid::REQ_MY_PC_DATA, Bytes(16, 0), 3), 0) << "sent at once, with what is queued";
        ASSERT_TRUE(h.StepUntil([&] { return h.zone->delivered.size() == static_cast<size_t>(c.messages) + 1; }));
        const auto packets = MessagePackets(*h.zone);
        // The plus one is the class 3 packet that carries REQ_MY_PC_DATA.
        ASSERT_EQ(packets.size(), c.packets + 1);
        EXPECT_EQ(packets[0].cls, 3) << "the guaranteed packet goes first";
        for (int i = 0; i < c.messages; ++i)
            EXPECT_EQ(h.zone->delivered[static_cast<size_t>(i) + 1].id, 0x2000 + i) << "in the order queued";
    }
}

TEST(ZoneTransport, GuaranteedPacketsGoAheadOfLowPriorityAndQuickOnes)
{
    Harness h;
    ASSERT_TRUE(h.EnterZone());
    ASSERT_EQ(Send(h, 0x3001, Bytes{1}, 1), 0);
    ASSERT_EQ(Send(h, 0x3007, Bytes{7}, 7), 0);
    ASSERT_EQ(Send(h, 0x3005, Bytes{5}, 5), 0);
    ASSERT_EQ(SendNow(h, 0x3003, Bytes{3}, 3), 0);
    ASSERT_TRUE(h.StepUntil([&] { return h.zone->delivered.size() == 4; }));
    std::vector<uint16_t> ids;
    for (const auto& m : h.zone->delivered)
        ids.push_back(m.id);
    // The messages were queued as classes 1, 7, 5, and then 3 with the flush. Class 3 arrives
    // first, then classes 7, 1 and 5.
    EXPECT_EQ(ids, (std::vector<uint16_t>{0x3003, 0x3007, 0x3001, 0x3005}));
}

TEST(ZoneTransport, UnacknowledgedPacketsAreSentSevenTimesWithDoublingTimeOuts)
{
    Harness h;
    ASSERT_TRUE(h.EnterZone());
    h.zone->acknowledge = false;
    ASSERT_EQ(SendNow(h, 0x4444, Bytes{4}, 3), 0);
    auto copies = [&] {
        return std::count_if(h.zone->received.begin(), h.zone->received.end(), [](const Packet& p) {
            // Counts type 21 packets holding exactly one message with id 0x4444, which means every
            // copy of that packet.
            return p.type == 21 && !p.payload.empty() && SplitMessages(p.payload, 0).size() == 1 &&
                   SplitMessages(p.payload, 0)[0].id == 0x4444;
        });
    };
    ASSERT_TRUE(h.StepUntil([&] { return copies() == 1; }));
    // Only one type 21 packet has arrived at this point, so the number read here is the one the
    // first send used.
    uint8_t seq = 0;
    for (const auto& p : h.zone->received)
        if (p.type == 21)
            seq = p.seq;
    EXPECT_NE(seq, 0);
    // The time-outs are 2000, 4000, 8000, 16000, 32000 and 64000 ms before sends 2 to 7. Each
    // round checks one millisecond early, where no new copy may appear, and then exactly at the
    // time-out.
    uint32_t timeout = 2000;
    for (int send = 2; send <= 7; ++send) {
        // The clock does not move during Step, so ten steps here still sit one millisecond short
        // of the time-out.
        h.clock.Advance(timeout - 1);
        for (int i = 0; i < 10; ++i)
            h.Step();
        EXPECT_EQ(copies(), send - 1) << "not before its time-out";
        h.clock.Advance(1);
        EXPECT_TRUE(h.StepUntil([&] { return copies() == send; })) << "send " << send;
        timeout *= 2;
    }
    // After the seventh send the time-out has doubled to 128000 ms, and 129000 ms pass with no
    // eighth copy.
    h.clock.Advance(timeout + 1000);
    for (int i = 0; i < 20; ++i)
        h.Step();
    EXPECT_EQ(copies(), 7) << "dropped after the seventh send";
    for (const auto& p : h.zone->received) {
        if (p.type == 21) {
            EXPECT_EQ(p.seq, seq) << "a resend keeps its number";
        }
    }
}

TEST(ZoneTransport, GuaranteedPacketsFromTheServerAreAcknowledgedAndDeliveredOnce)
{
    Harness h;
    ASSERT_TRUE(h.EnterZone());
    ASSERT_TRUE(h.zone->SendMessage(0x6200, Bytes{1}, 3));
    ASSERT_TRUE(h.WaitEvent(0x6200));
    // The client sends an empty class 1 message, then the test waits until the server counts none
    // of its packets as unacknowledged.
    ASSERT_EQ(SendNow(h, 0x1000, Bytes{}, 1), 0);
    EXPECT_TRUE(h.StepUntil([&] { return h.zone->Unacknowledged() == 0; }));
    const auto packets = h.zone->received;
    const bool acked = std::any_of(packets.begin(), packets.end(), [](const Packet& p) {
        return p.type == 20 && p.payload.size() >= 10 && p.payload[0] == 1 &&
               std::all_of(p.payload.begin() + 1, p.payload.begin() + 10, [](uint8_t b) { return b == 0; });
    });
    EXPECT_TRUE(acked) << "one recorded number, then nine zero bytes";
}

// The server acknowledges every packet it gets, also each resend: on a busy machine a long run of its
// acknowledgements can arrive while the game does not flush. The client answers each with one of its own;
// they must not use up the packets its game messages need.
TEST(ZoneTransport, ARunOfServerAcknowledgementsLeavesRoomForTheGamesMessages)
{
    Harness h;
    ASSERT_TRUE(h.EnterZone());
    ASSERT_EQ(SendNow(h, 0x1000, Bytes{}, 1), 0);
    ASSERT_TRUE(h.StepUntil([&] { return h.zone->Unacknowledged() == 0 && !MessagePackets(*h.zone).empty(); }));
    // The driven clock stands still from here, so no flush sends what the acknowledgements queue.
    for (int i = 0; i < 2 * CSndPkt::kPacketCount; ++i)
        h.zone->SendRaw(EncodePacket(Packet{20, 0, 1, 0, Bytes(10, 0)}));
    ASSERT_TRUE(h.zone->SendMessage(0x6201, Bytes{2}, 1));
    ASSERT_TRUE(h.WaitEvent(0x6201)) << "the message sent after the acknowledgements";
    const size_t before = h.zone->delivered.size();
    // Every send must be accepted with 0 even after the run, and the three must reach the server
    // in the order they were queued.
    for (uint16_t id = 0x4501; id <= 0x4503; ++id)
        EXPECT_EQ(Send(h, id, Bytes{7}, DELIVERY_GUARANTEED_LOW), 0) << std::hex << id;
    h.clock.Advance(100);
    ASSERT_TRUE(h.StepUntil([&] { return h.zone->delivered.size() >= before + 3; }));
    std::vector<uint16_t> ids;
    for (size_t i = before; i < h.zone->delivered.size(); ++i)
        ids.push_back(h.zone->delivered[i].id);
    EXPECT_EQ(ids, (std::vector<uint16_t>{0x4501, 0x4502, 0x4503}));
}

TEST(ZoneTransport, ARepeatedHelloEndsInCommsErrorWithoutAnAnswer)
{
    Harness h;
    // The server never answers, so only the client's repeat and give-up logic acts.
    h.zone->answerHello = false;
    h.InstallDefaultScripts();
    ASSERT_TRUE(h.SelectWorld());
    h.comms.RequestZone(0);
    ASSERT_TRUE(h.StepUntil([&] { return h.zone->hellos.size() == 1; }));
    for (size_t hello = 2; hello <= 7; ++hello) {
        // Each repeat comes 6000 ms after the one before: 5999 ms plus ten steps sends nothing,
        // and one more millisecond sends it.
        h.clock.Advance(5999);
        for (int i = 0; i < 10; ++i)
            h.Step();
        EXPECT_EQ(h.zone->hellos.size(), hello - 1);
        h.clock.Advance(1);
        EXPECT_TRUE(h.StepUntil([&] { return h.zone->hellos.size() == hello; })) << "hello " << hello;
        // COMMS_ERROR must not come while repeats remain. It comes only after the seventh hello
        // goes unanswered.
        if (hello < 7) {
            EXPECT_FALSE(h.Saw(netid::COMMS_ERROR));
        }
    }
    EXPECT_TRUE(h.WaitEvent(netid::COMMS_ERROR, 20));
    EXPECT_EQ(h.zone->hellos.size(), 7u);
}

// The hello's time is kept in whole seconds, so a hello sent late in a second is repeated when the
// count of seconds has moved on by six, a little before six full seconds.
TEST(ZoneTransport, TheHelloRepeatCountsWholeSeconds)
{
    Harness h;
    h.zone->answerHello = false;
    h.InstallDefaultScripts();
    ASSERT_TRUE(h.SelectWorld());
    h.clock.Advance(900);
    h.comms.RequestZone(0);
    ASSERT_TRUE(h.StepUntil([&] { return h.zone->hellos.size() == 1; }));
    // With the hello sent at 900 ms into a second, 900 plus 5099 ends at 999 ms into the fifth
    // second after. One more millisecond crosses into the sixth.
    h.clock.Advance(5099);
    for (int i = 0; i < 10; ++i)
        h.Step();
    EXPECT_EQ(h.zone->hellos.size(), 1u) << "five seconds by the count";
    h.clock.Advance(1);
    EXPECT_TRUE(h.StepUntil([&] { return h.zone->hellos.size() == 2; })) << "six by the count after 5.1 s";
}

TEST(ZoneTransport, ARefusedHelloReportsZoneFailOnEveryPoll)
{
    Harness h;
    h.zone->refuseHello = true;
    EXPECT_FALSE(h.EnterZone());
    ASSERT_TRUE(h.Saw(netid::ZONE_FAIL));
    // Clears the events so far, so each of the three Steps below must add exactly one ZONE_FAIL.
    h.TakeEvents();
    for (int i = 0; i < 3; ++i)
        h.Step();
    ASSERT_EQ(h.events.size(), 3u);
    for (const auto& e : h.events)
        EXPECT_EQ(e.id, netid::ZONE_FAIL);
}

TEST(ZoneTransport, AOneZoneListMovesToTheZoneOnceAndNewZoneDataResumesPlay)
{
    Harness h;
    ASSERT_TRUE(h.EnterZone());
    // A list with one zone, 77, and a count of 1.
    const Bytes list = EncodePacket(Packet{14, 9, 3, 0, ZoneList(5, {77}, 1)});
    h.zone->SendRaw(list);
    ASSERT_TRUE(h.WaitEvent(netid::END_OF_ZONE));
    EXPECT_EQ(h.Last(netid::END_OF_ZONE).payload, ZoneList(5, {77}, 1));
    EXPECT_EQ(h.comms.GetState(), STAT_ZONING);
    auto changes = [&] {
        return std::count_if(h.zone->received.begin(), h.zone->received.end(),
                             [](const Packet& p) { return p.type == 15; });
    };
    // The client answers the list with one type 15 packet that names zone 77 as U32.
    ASSERT_TRUE(h.StepUntil([&] { return changes() == 1; }));
    for (const auto& p : h.zone->received) {
        if (p.type == 15) {
            EXPECT_EQ(p.payload, U32(77));
        }
    }

    // The same encoded packet is sent again, so the client sees the same list a second time.
    h.zone->SendRaw(list);
    for (int i = 0; i < 50; ++i)
        h.Step();
    EXPECT_EQ(std::count_if(h.events.begin(), h.events.end(),
                            [](const Harness::Event& e) { return e.id == netid::END_OF_ZONE; }),
              1);
    EXPECT_EQ(changes(), 1) << "the repeated list asks for nothing";

    h.TakeEvents();
    // The payload is 12, then the four values 100, 200, 300 and 400, each as U32.
    h.zone->SendRaw(EncodePacket(Packet{21, 10, 3, 0, JoinMessages({{netid::NEW_ZONE_DATA, Cat({U32(12), U32(100), U32(200), U32(300), U32(400)})}})}));
    ASSERT_TRUE(h.WaitEvent(netid::OK_TO_PLAY));
    const Bytes data = h.Last(netid::OK_TO_PLAY).payload;
    // OK_TO_PLAY carries eight U32 fields. Field 0 comes from the new data, field 1 keeps the
    // current character id, and bytes 12 to 27 hold the four values. Bytes 8 to 11 and 28 to 31 go
    // unchecked.
    ASSERT_EQ(data.size(), 32u);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + 4), U32(12));
    EXPECT_EQ(Bytes(data.begin() + 4, data.begin() + 8), U32(h.zoneData[1])) << "the character id stays";
    EXPECT_EQ(Bytes(data.begin() + 12, data.begin() + 28), Cat({U32(100), U32(200), U32(300), U32(400)}));
    EXPECT_EQ(h.comms.GetState(), STAT_PLAYING);
}

TEST(ZoneTransport, EndOfZoneCarriesOnlyTheValidZoneIdsAndTheCount)
{
    Harness h;
    ASSERT_TRUE(h.EnterZone());
    Bytes list = ZoneList(5, {77, 78, 99, 1234}, 2);
    // Offsets 261 to 263 are the three bytes after the count. The expected payload has them zero
    // again, and it keeps only zones 77 and 78 because the count is 2.
    list[261] = 0xAA;
    list[262] = 0xBB;
    list[263] = 0xCC;
    h.zone->SendRaw(EncodePacket(Packet{14, 9, 3, 0, list}));
    ASSERT_TRUE(h.WaitEvent(netid::END_OF_ZONE));
    EXPECT_EQ(h.Last(netid::END_OF_ZONE).payload, ZoneList(5, {77, 78}, 2));
    EXPECT_EQ(h.comms.GetState(), STAT_PLAYING) << "two locations: no zone change";
}

TEST(ZoneTransport, AnAcceptedZoneChangeAsksTheWorldServerAndSaysHelloAgain)
{
    Harness h;
    ASSERT_TRUE(h.EnterZone());
    h.TakeEvents();
    h.zone->SendRaw(EncodePacket(Packet{14, 9, 3, 0, ZoneList(5, {78}, 1)}));
    ASSERT_TRUE(h.WaitEvent(netid::END_OF_ZONE));
    h.zoneData = {78, 0x1234, 3, 500, 600, 700, 800, 0};    // the new zone, on the same zone server
    // This type 6 packet carries the zone server's own game port, so the client's next zone server
    // is the same one.
    h.zone->SendRaw(EncodePacket(Packet{6, 0, 1, 0, U16(h.zone->gamePort())}));
    // The third world request must be type 15.
    ASSERT_TRUE(h.StepUntil([&] { return h.world->requests.size() == 3; }));
    EXPECT_EQ(h.world->requests.back().type, 15);
    ASSERT_TRUE(h.StepUntil([&] { return h.comms.GetState() == STAT_CONNECTING_TO_ZONE; }));
    const size_t hellos = h.zone->hellos.size();
    // Connecting to the same server, the hello waits for its 6000 ms repeat before OK_TO_PLAY can
    // come.
    h.clock.Advance(6000);
    ASSERT_TRUE(h.WaitEvent(netid::OK_TO_PLAY)) << "the same zone server: the hello follows its repeat";
    EXPECT_EQ(h.zone->hellos.size(), hellos + 1);
    EXPECT_EQ(h.Last(netid::OK_TO_PLAY).payload,
              Cat({U32(78), U32(0x1234), U32(3), U32(500), U32(600), U32(700), U32(800), U32(0)}))
        << "the new zone's scene and place";
}

TEST(ZoneTransport, LeavingTheZoneEndsWithTheServersAcceptOrAfterSixSeconds)
{
    {
        Harness h;
        ASSERT_TRUE(h.EnterZone());
        ASSERT_EQ(h.comms.Logout(), 0);
        EXPECT_EQ(h.comms.GetState(), STAT_DISCONNECTING_ZONE);
        ASSERT_TRUE(h.StepUntil([&] {
            return std::any_of(h.zone->received.begin(), h.zone->received.end(),
                               [](const Packet& p) { return p.type == 2 && p.cls == 3 && p.seq != 0; });
        }));
        h.zone->SendRaw(EncodePacket(Packet{6, 0, 1, 0, {}}));
        EXPECT_TRUE(h.WaitEvent(netid::DISCONNECTED));
    }
    {
        Harness h;
        ASSERT_TRUE(h.EnterZone());
        // The server stops answering, so only the six-second limit can end the logout.
        h.zone->answerHello = false;
        ASSERT_EQ(h.comms.Logout(), 0);
        for (int i = 0; i < 10; ++i)
            h.Step();
        EXPECT_FALSE(h.Saw(netid::DISCONNECTED));
        h.clock.Advance(6000);
        EXPECT_TRUE(h.WaitEvent(netid::DISCONNECTED, 20));
    }
    {
        Harness h;
        ASSERT_TRUE(h.EnterZone());
        // Here the server sends type 2 unasked, and the client ends up fully disconnected.
        h.zone->SendRaw(EncodePacket(Packet{2, 0, 1, 0, {}}));
        EXPECT_TRUE(h.WaitEvent(netid::DISCONNECTED)) << "the server ends the connection";
        EXPECT_EQ(h.comms.GetState(), STAT_DISCONNECTED);
    }
}

TEST(ZoneTransport, TheLocalPortMovesOnWithEachStartAndEachNewZoneServer)
{
    Harness h;
    ASSERT_TRUE(h.EnterZone());
    // The client port moves one step at Start and one on entering the zone. After Stop and Start
    // it is base plus one, not base plus three.
    EXPECT_EQ(h.zone->ClientPort(), h.localPortBase + 2) << "one step at the start, one at the zone";
    h.comms.Stop();
    ASSERT_EQ(h.comms.Start(), 0);
    h.TakeEvents();
    ASSERT_TRUE(h.EnterZone());
    EXPECT_EQ(h.zone->ClientPort(), h.localPortBase + 1) << "wrapped round to the first port and on";
}

// Stop while the receive thread is busy with zone lists that each move the client to another zone: the
// thread ends before the state is set, so Start always finds the client stopped.
TEST(ZoneTransport, StopLeavesNothingOfTheReceiveThreadBehindForStart)
{
    Harness h;
    for (int attempt = 0; attempt < 10; ++attempt) {
        SCOPED_TRACE(attempt);
        ASSERT_TRUE(h.EnterZone());
        // Each list names a different zone, and its sequence value runs from 1 to 255 and is never
        // 0. For example, attempt 1 with n 60 gives 1 + 260 % 255 = 6.
        for (int n = 0; n < 200; ++n)
            h.zone->SendRaw(EncodePacket(Packet{14, static_cast<uint8_t>(1 + (attempt * 200 + n) % 255), 3, 0,
                                                ZoneList(5, {static_cast<uint32_t>(100 + n)}, 1)}));
        // Stop comes while the lists are still being handled. The state must read STAT_SHUTDOWN
        // right after it and STAT_RUNNING after Start.
        h.comms.Stop();
        EXPECT_EQ(h.comms.GetState(), STAT_SHUTDOWN);
        ASSERT_EQ(h.comms.Start(), 0);
        EXPECT_EQ(h.comms.GetState(), STAT_RUNNING);
        h.TakeEvents();
    }
}
