/*
 * Exercises the peer tool's zone server end to end over loopback UDP. Each test gives the server
 * its own 127.0.0.x address, plays the client through a UdpClient socket, and compares the exact
 * bytes that come back. The PeerZone fixture starts the server with autoStep off, so time moves
 * only when a test advances the driven clock and calls Step; resends, delayed acknowledgements and
 * held datagrams happen at exactly those points. The absence of a reply is shown by
 * ExpectNothingBefore's marker message arriving first. Peer::Received records every incoming
 * datagram and message, so a test can wait for them and then inspect them.
 */
#include "ByteTables.h"
#include "PeerTestSupport.h"

#include "platform/core/Clock.h"

using namespace peer;
using namespace peertest;

namespace {

// Byte i is character i % 26 of the 26-character phrase, so a buffer of any length is highly
// repetitive and compresses well.
Bytes Pattern(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>("a guaranteed line of chat "[i % 26]);
    return b;
}

// The 10-byte body lists the given sequence numbers, then zeros. Sequence numbers start at 1, so
// the zeros name no packet. Acks({1, 2}) is the header, then 1, 2 and eight zeros.
Bytes Acks(std::initializer_list<uint8_t> seqs)
{
    Bytes b(seqs);
    b.resize(10, 0);
    return Cat({{kPktAcks, 0, kQuick, 0}, b});
}

// A 4-byte quick header and a 13-byte body: four letters, then nine zeros. The server's record of
// each hello is checked for exactly that body size.
Bytes Hello() { return Cat({{kPktHello, 0, kQuick, 0}, Bytes{'h', 'e', 'r', 'o'}, Bytes(9, 0)}); }

// A zone server on its own address, time in the test's hands (no stepping thread), and a client socket
// that has said hello and been accepted.
class PeerZone : public ::testing::Test {
protected:
    // Starts a server with the given sequence window and completes the handshake from m_client.
    // The hello must get the default accept from the hello port, and the server must then know
    // this client, so later sends reach m_client. A failed ASSERT here only returns from Begin;
    // gtest still marks the test failed.
    void Begin(const char* ip, size_t window = 50)
    {
        PeerConfig c;
        c.address = ip;
        c.autoStep = false;
        c.window = window;
        m_peer = std::make_unique<Peer>(c);
        ASSERT_TRUE(m_peer->Start()) << m_peer->LastError();
        m_client.SendTo(ip, kHelloPort, Hello());
        uint16_t from = 0;
        // The accept's last two bytes name a port, low byte first. Naming 39999 (0x9C3F) gives
        // 0x3F 0x9C, so the default 0x40 0x9C names 40000.
        ASSERT_EQ(m_client.Receive(&from), (Bytes{kPktAccept, 0, kQuick, 0, 0x40, 0x9C}));
        EXPECT_EQ(from, kHelloPort);
        ASSERT_TRUE(m_peer->ClientKnown());
    }
    void ToZone(const Bytes& datagram) { m_client.SendTo(m_peer->Address(), kZonePort, datagram); }
    // A quick message sent after everything else, so the datagram received next shows that nothing
    // was sent before it.
    void ExpectNothingBefore(const char* what)
    {
        // A quick message carries no sequence number and goes out at once. If anything else were
        // queued or due, it would arrive first and the equality would fail. Id 0x0FFF with no
        // payload encodes as length 0 0, then 0xFF 0x0F, low byte first.
        m_peer->Send(0x0FFF, {}, kQuick);
        EXPECT_EQ(m_client.Receive(), (Bytes{kPktMessages, 0, kQuick, 0, 0, 0, 0xFF, 0x0F})) << what;
    }

    // Declared first, so Winsock is set up before the sockets below exist and torn down only after
    // the client and peer are destroyed.
    Winsock m_winsock;
    // The server's timers follow this clock, which moves only through Advance.
    plat::DrivenClock m_clock{1000};
    UdpClient m_client;
    std::unique_ptr<Peer> m_peer;
};

} // namespace

TEST_F(PeerZone, AnswersHellosAsScripted)
{
    // A standalone server instead of Begin, because each case needs a fresh client socket and a
    // hello that may go unanswered.
    Peer peer([] { PeerConfig c; c.address = "127.0.0.211"; c.autoStep = false; return c; }());
    ASSERT_TRUE(peer.Start()) << peer.LastError();
    struct Case { const char* what; void (*script)(Peer&); Bytes answer; };
    // Each scripted answer is used up by one hello. After Refuse or Ignore, the next hello gets
    // the default accept again.
    const Case cases[] = {
        {"refused", [](Peer& p) { p.QueueHelloAnswer(Answer::Refuse); }, {kPktRefuse, 0, kQuick, 0}},
        {"ignored, then accepted", [](Peer& p) { p.QueueHelloAnswer(Answer::Ignore); }, {}},
        {"accepted", [](Peer&) {}, {kPktAccept, 0, kQuick, 0, 0x40, 0x9C}},
        {"accepted naming port 39999", [](Peer& p) { p.SetAcceptPort(39999); }, {kPktAccept, 0, kQuick, 0, 0x3F, 0x9C}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        UdpClient client;
        c.script(peer);
        client.SendTo(peer.Address(), kHelloPort, Hello());
        // An empty answer marks the ignored case. The second hello must draw the accept; because
        // Receive returns the first datagram to arrive, this also shows the first hello got
        // nothing.
        if (c.answer.empty()) {
            client.SendTo(peer.Address(), kHelloPort, Hello());
            EXPECT_EQ(client.Receive(), (Bytes{kPktAccept, 0, kQuick, 0, 0x40, 0x9C})) << "only the second is answered";
            continue;
        }
        uint16_t from = 0;
        EXPECT_EQ(client.Receive(&from), c.answer);
        EXPECT_EQ(from, kHelloPort);
    }
    const auto datagrams = peer.Received().Datagrams();
    // Four cases plus the ignored case's second hello make five hellos.
    ASSERT_EQ(datagrams.size(), 5u);
    for (const auto& d : datagrams) {
        EXPECT_EQ(d.port, UdpPort::Hello);
        EXPECT_EQ(d.packet.type, kPktHello);
        EXPECT_EQ(d.packet.payload.size(), 13u);
    }
}

TEST_F(PeerZone, AcknowledgesGuaranteedPacketsAndDropsTheirRepeats)
{
    Begin("127.0.0.212");
    Bytes payload;
    // A message is a 2-byte length and a 2-byte id, both low byte first, then the payload. 0xC020
    // with 180 bytes takes 184.
    AppendMessage(payload, 0xC020, Bytes(180, 7));
    AppendMessage(payload, 0x4000, {1, 2});
    const Bytes packet = Cat({{kPktMessages, 1, kGuaranteedLow, 0}, payload});
    ToZone(packet);
    EXPECT_EQ(m_client.Receive(), Acks({1}));
    ToZone(packet);
    EXPECT_EQ(m_client.Receive(), Acks({1})) << "a repeat is acknowledged again";
    ToZone(Cat({{kPktMessages, 2, kGuaranteed, 0}, {0, 0, 0x01, 0x50}}));
    // Each acknowledgement lists all numbers acknowledged so far, so 1 comes back along with the
    // new 2.
    EXPECT_EQ(m_client.Receive(), Acks({1, 2}));
    ToZone(Cat({{kPktMessages, 0, kQuick, 0}, {0, 0, 0x02, 0x50}}));
    ToZone(Cat({{kPktMessages, 0, kQuick, 0}, {0, 0, 0x02, 0x50}}));
    ExpectNothingBefore("quick packets are not acknowledged");

    ASSERT_TRUE(m_peer->Received().WaitMessages(5, 5000));
    const auto messages = m_peer->Received().Messages();
    struct Want { uint16_t id; size_t size; uint8_t cls; uint8_t seq; };
    // Only two messages come from seq 1, so the repeated packet added none. cls is the class
    // number each packet was sent with; quick packets carry seq 0.
    const Want want[] = {{0xC020, 180, 7, 1}, {0x4000, 2, 7, 1}, {0x5001, 0, 3, 2}, {0x5002, 0, 1, 0}, {0x5002, 0, 1, 0}};
    ASSERT_EQ(messages.size(), std::size(want));
    for (size_t i = 0; i < messages.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(messages[i].id, want[i].id);
        EXPECT_EQ(messages[i].payload.size(), want[i].size);
        EXPECT_EQ(messages[i].cls, want[i].cls);
        EXPECT_EQ(messages[i].seq, want[i].seq);
    }
    EXPECT_EQ(m_peer->Stats().duplicates, 1u);
    const auto datagrams = m_peer->Received().Datagrams();
    ASSERT_EQ(datagrams.size(), 6u);   // the hello and five zone datagrams
    // Index 0 is the hello and 1 the first packet, so 2 is its repeat. It is flagged as a
    // duplicate even though it was acknowledged again.
    EXPECT_TRUE(datagrams[2].duplicate);
}

TEST_F(PeerZone, AcknowledgesEveryThirdPacketAndTheRestAfterTheirDelay)
{
    Begin("127.0.0.226");
    // Acknowledge after every third guaranteed packet, or once a packet has waited 50 ms.
    m_peer->SetAckEvery(3, 50);
    auto packet = [](uint8_t seq) { return Cat({{kPktMessages, seq, kGuaranteed, 0}, {0, 0, 0x01, 0x50}}); };
    ToZone(packet(1));
    ToZone(packet(2));
    // Waiting until both messages are recorded makes the probe meaningful: no acknowledgement then
    // means none was due, not that the datagrams were still unread.
    ASSERT_TRUE(m_peer->Received().WaitMessages(2, 5000));
    ExpectNothingBefore("two of three");
    ToZone(packet(3));
    // The third packet completes the count, so the acknowledgement goes out without any Step.
    EXPECT_EQ(m_client.Receive(), Acks({1, 2, 3}));
    ToZone(packet(4));
    ASSERT_TRUE(m_peer->Received().WaitMessages(4, 5000));
    // Packet 4 arrived at the current clock reading. 49 ms later it is still 1 ms short of the
    // delay.
    m_clock.Advance(49);
    m_peer->Step();
    ExpectNothingBefore("the fourth has waited 49 ms");
    m_clock.Advance(1);
    m_peer->Step();
    EXPECT_EQ(m_client.Receive(), Acks({1, 2, 3, 4}));
}

TEST_F(PeerZone, ResendsWithDoublingTimeOutsUntilAcknowledged)
{
    Begin("127.0.0.213");
    // Send returns 0 when it takes the message. The session's first guaranteed packet carries seq
    // 1.
    ASSERT_EQ(m_peer->Send(0x6010, Bytes(180, 3), kGuaranteed), 0);
    const Bytes first = m_client.Receive();
    // A 4-byte header plus a 184-byte message (4-byte message header and 180-byte payload). Byte 3
    // is 0, so it is not compressed.
    ASSERT_EQ(first.size(), 4u + 184u);
    EXPECT_EQ(Bytes(first.begin(), first.begin() + 4), (Bytes{kPktMessages, 1, kGuaranteed, 0}));

    struct Step { const char* what; uint32_t advance; bool resent; };
    // The timeout starts at 2000 ms and doubles after each resend: 2000, then 4000, then 8000.
    // Each row advances from the previous one, so 1999 + 1 reaches 2000 exactly and 3999 + 1
    // reaches 4000.
    const Step steps[] = {
        {"1999 ms", 1999, false}, {"2000 ms", 1, true}, {"another 3999 ms", 3999, false}, {"4000 ms", 1, true},
        {"8000 ms", 8000, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        m_clock.Advance(s.advance);
        m_peer->Step();
        // Each resend repeats the first send byte for byte, sequence number included.
        if (s.resent)
            EXPECT_EQ(m_client.Receive(), first);
        else
            ExpectNothingBefore("no resend yet");
    }
    EXPECT_EQ(m_peer->Stats().resent, 3u);
    ToZone(Acks({1}));
    // Two datagrams recorded (the hello and this acknowledgement) means the acknowledgement was
    // handled before the clock jumps.
    ASSERT_TRUE(m_peer->Received().WaitDatagrams(2, 5000));
    m_clock.Advance(100000);
    m_peer->Step();
    ExpectNothingBefore("acknowledged: never sent again");
    EXPECT_EQ(m_peer->Stats().waiting, 0u);
}

TEST_F(PeerZone, CompressesLargePayloadsBothWays)
{
    Begin("127.0.0.214");
    const Bytes kilobyte = Pattern(1024);
    // The compressed kilobyte has byte 3 set to 1 and is shorter than the 1032 bytes the plain
    // message would take with both headers.
    m_peer->Send(0x6010, kilobyte, kQuick);
    const Bytes got = m_client.Receive();
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(got[3], 1);
    EXPECT_LT(got.size(), 4u + 1028u);
    Packet p;
    ASSERT_EQ(DecodeDatagram(got.data(), got.size(), p), DecodeStatus::Ok);
    std::vector<GameMessage> messages;
    ASSERT_TRUE(SplitMessages(p.payload, 0, messages));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].payload, kilobyte);

    Bytes payload;
    AppendMessage(payload, 0xC020, kilobyte);
    // The reverse direction: a guaranteed packet from the client must be restored to the same
    // kilobyte on the server.
    ToZone(MakeDatagram(kPktMessages, 1, kGuaranteed, payload));
    ASSERT_TRUE(m_peer->Received().WaitMessages(1, 5000));
    EXPECT_EQ(m_peer->Received().Messages()[0].payload, kilobyte);
}

TEST_F(PeerZone, RecordsBadAndForeignDatagramsWithoutServingThem)
{
    Begin("127.0.0.215");
    Bytes packed;
    // 3000 zero bytes pack into a small datagram that restores to far more than the 1532 bytes
    // left after the header of a 1536-byte datagram.
    ASSERT_TRUE(Compress(Bytes(3000, 0).data(), 3000, packed));
    struct Case { const char* what; Bytes datagram; DecodeStatus status; bool badMessages; };
    // The first four cases fail while decoding the datagram. The last two decode, but their
    // message lists are malformed: a length of 9 with one byte behind it, and an empty message
    // followed by one stray byte.
    const Case cases[] = {
        {"two bytes", {kPktMessages, 0}, DecodeStatus::Short, false},
        {"longer than 1536 bytes", Cat({{kPktMessages, 0, kQuick, 0}, Bytes(1600, 0)}), DecodeStatus::TooLong, false},
        {"bad compressed data", {kPktMessages, 0, kQuick, 1, 0xFF, 0xFF, 0xFF}, DecodeStatus::BadCompression, false},
        {"restores past 1532 bytes", Cat({{kPktMessages, 0, kQuick, 1}, packed}), DecodeStatus::BadCompression, false},
        {"message claims more than arrived", {kPktMessages, 0, kQuick, 0, 9, 0, 0x01, 0x50, 1}, DecodeStatus::Ok, true},
        {"stray bytes after a message", {kPktMessages, 0, kQuick, 0, 0, 0, 0x01, 0x50, 1}, DecodeStatus::Ok, true},
    };
    for (const auto& c : cases)
        ToZone(c.datagram);
    // A second socket is not the accepted client, so its datagram is recorded as foreign and its
    // message is not taken.
    UdpClient stranger;
    stranger.SendTo(m_peer->Address(), kZonePort, {kPktMessages, 0, kQuick, 0, 0, 0, 0x02, 0x50});
    // The hello, the six cases and the stranger.
    ASSERT_TRUE(m_peer->Received().WaitDatagrams(1 + std::size(cases) + 1, 5000));

    const auto datagrams = m_peer->Received().Datagrams();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        // Record 0 is the hello, so case i is at 1 + i.
        const DatagramRecord& d = datagrams[1 + i];
        EXPECT_EQ(d.status, cases[i].status);
        EXPECT_EQ(d.badMessages, cases[i].badMessages);
        EXPECT_FALSE(d.foreign);
        // Even the 1604-byte datagram is stored in at most 2048 bytes.
        EXPECT_LE(d.raw.size(), 2048u);
    }
    EXPECT_TRUE(datagrams.back().foreign);
    // Only the whole message before the stray bytes was taken; the stranger's was not.
    const auto messages = m_peer->Received().Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].id, 0x5001);
}

TEST_F(PeerZone, BatchesMessagesToTheFillLimit)
{
    Begin("127.0.0.216");
    struct Case { const char* what; size_t size; int count; std::vector<size_t> packets; };
    // Each message costs its payload plus 4 header bytes. 11 x 104 = 1144 and 2 x 604 = 1208 fit
    // in one packet; 2 x 704 = 1408 does not, so those go one per packet.
    const Case cases[] = {
        {"eleven of 100 bytes share a packet", 100, 11, {1144}},
        {"two of 600 bytes share a packet", 600, 2, {1208}},
        {"two of 700 bytes do not", 700, 2, {704, 704}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int i = 0; i < c.count; ++i)
            ASSERT_EQ(m_peer->Queue(0x6010, Bytes(c.size, 0x55), kQuickLow), 0);
        // Queue only buffers messages; Flush packs them into packets and sends them.
        m_peer->Flush();
        for (size_t payload : c.packets) {
            const Bytes got = m_client.Receive();
            ASSERT_GE(got.size(), 4u);
            Packet p;
            ASSERT_EQ(DecodeDatagram(got.data(), got.size(), p), DecodeStatus::Ok);
            EXPECT_EQ(p.cls, kQuickLow);
            EXPECT_EQ(p.payload.size(), payload);
        }
    }
    // A single message may still fill a whole datagram: 4-byte packet header + 4-byte message
    // header + 1528 = 1536. One byte more is refused with -1.
    EXPECT_EQ(m_peer->Queue(0x6010, Bytes(1528, 0), kQuick), 0);
    EXPECT_EQ(m_peer->Queue(0x6010, Bytes(1529, 0), kQuick), -1) << "no packet holds it";
}

TEST_F(PeerZone, KeepsNewSequenceNumbersWithinTheWindowOfTheOldestUnacknowledged)
{
    Begin("127.0.0.217", 3);
    // 700-byte messages never share a packet (see the batching test), so six messages need six
    // sequence numbers.
    for (int i = 0; i < 6; ++i)
        m_peer->Queue(0x6010, Bytes(700, static_cast<uint8_t>(i)), kGuaranteed);
    m_peer->Flush();
    auto nextSeq = [&] {
        const Bytes got = m_client.Receive();
        // A datagram shorter than the header yields 0, which no guaranteed packet carries, so the
        // check fails instead of reading past the end.
        return got.size() >= 4 ? got[1] : 0;
    };
    EXPECT_EQ(nextSeq(), 1);
    EXPECT_EQ(nextSeq(), 2);
    EXPECT_EQ(nextSeq(), 3);
    ExpectNothingBefore("window of 3 full");

    struct Step { const char* what; Bytes acks; std::vector<uint8_t> released; };
    // Ack 1 makes 2 the oldest outstanding, allowing 2..4, so 4 goes. Ack 3 leaves 2 outstanding,
    // so nothing moves. Ack 2 makes 4 the oldest, allowing 4..6.
    const Step steps[] = {
        {"oldest acknowledged: one more goes", Acks({1}), {4}},
        {"a newer one acknowledged: the oldest still holds the window", Acks({3}), {}},
        {"the oldest acknowledged: the window moves past both", Acks({2}), {5, 6}},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        ToZone(s.acks);
        for (uint8_t seq : s.released)
            EXPECT_EQ(nextSeq(), seq);
        ExpectNothingBefore("nothing further");
    }
}

TEST_F(PeerZone, SequenceNumbersRunFrom1To255AndWrap)
{
    Begin("127.0.0.218");
    for (int i = 0; i < 300; ++i) {
        SCOPED_TRACE(i);
        m_peer->Send(0x6010, {}, kGuaranteed);
        const Bytes got = m_client.Receive();
        ASSERT_EQ(got.size(), 8u);
        // Numbers run 1..255 and skip 0: i = 254 gives 255, and i = 255 gives 1 again.
        ASSERT_EQ(got[1], i % 255 + 1);
        // Each packet is acknowledged before the next send, so the window never fills across the
        // wrap.
        ToZone(Acks({got[1]}));
    }
    // The hello plus 300 acknowledgements.
    ASSERT_TRUE(m_peer->Received().WaitDatagrams(301, 5000));
    m_peer->Flush();
    EXPECT_EQ(m_peer->Stats().waiting, 0u);
}

TEST_F(PeerZone, AnswersZoneChangeHelloAndLeaveAndSendsZoneLists)
{
    Begin("127.0.0.219");
    // A zone change with a four-byte body is answered like a hello, with the default accept.
    ToZone({kPktZoneChange, 0, kQuick, 0, 5, 0, 0, 0});
    EXPECT_EQ(m_client.Receive(), (Bytes{kPktAccept, 0, kQuick, 0, 0x40, 0x9C}));
    m_peer->SetZoneChangeAnswer(Answer::Refuse);
    ToZone({kPktZoneChange, 0, kQuick, 0, 5, 0, 0, 0});
    EXPECT_EQ(m_client.Receive(), (Bytes{kPktRefuse, 0, kQuick, 0}));
    m_peer->SetZoneChangeAnswer(Answer::Ignore);
    ToZone({kPktZoneChange, 0, kQuick, 0, 5, 0, 0, 0});
    ExpectNothingBefore("zone change ignored");

    // A hello on the zone port is answered too, and a queued hello answer applies to it as on the
    // hello port.
    ToZone(Hello());
    EXPECT_EQ(m_client.Receive(), (Bytes{kPktAccept, 0, kQuick, 0, 0x40, 0x9C})) << "hello again on the zone port";
    m_peer->QueueHelloAnswer(Answer::Refuse);
    ToZone(Hello());
    EXPECT_EQ(m_client.Receive(), (Bytes{kPktRefuse, 0, kQuick, 0}));

    // A guaranteed leave is answered with an accept first and only then acknowledged.
    ToZone({kPktLeave, 1, kGuaranteed, 0});
    EXPECT_EQ(m_client.Receive(), (Bytes{kPktAccept, 0, kQuick, 0, 0x40, 0x9C}));
    EXPECT_EQ(m_client.Receive(), Acks({1}));

    m_peer->SendZoneList(0x0A0B, {42});
    const Bytes list = m_client.Receive();
    // This is the server's first guaranteed packet of the session, so it carries seq 1.
    EXPECT_EQ(list, Cat({{kPktZoneList, 1, kGuaranteed, 0}, EncodeZoneList(0x0A0B, {42}, 1)}));
    m_peer->SendPacket(kPktLeave, {}, kQuick);
    EXPECT_EQ(m_client.Receive(), (Bytes{kPktLeave, 0, kQuick, 0}));
}

TEST_F(PeerZone, ImpairsTrafficByFilterAndByChance)
{
    Begin("127.0.0.220");
    int firstSends = 0;
    // Only the first guaranteed messages packet to the client is dropped. Every other packet is
    // left to chance.
    m_peer->SetFilter(Direction::ToClient, [&firstSends](const Packet& p, const Bytes&) {
        return p.type == kPktMessages && IsGuaranteed(p.cls) && firstSends++ == 0 ? Fate::Drop : Fate::Random;
    });
    m_peer->Send(0x6010, {9}, kGuaranteed);
    ExpectNothingBefore("the first send was lost");
    // The lost packet is resent once its first 2000 ms timeout passes. Its body is length 1, id
    // 0x6010, payload 9.
    m_clock.Advance(2000);
    m_peer->Step();
    EXPECT_EQ(m_client.Receive(), (Bytes{kPktMessages, 1, kGuaranteed, 0, 1, 0, 0x10, 0x60, 9}));

    m_peer->SetFilter(Direction::ToClient, nullptr);
    // The rates follow the order used below (loss, duplication, reordering, ...). A duplication
    // rate of 1.0 sends every packet twice.
    m_peer->SetImpairment(Direction::ToClient, {0, 1.0, 0, 0, 50, 50}, 7);
    m_peer->Send(0x6011, {}, kQuick);
    EXPECT_EQ(m_client.Receive(), (Bytes{kPktMessages, 0, kQuick, 0, 0, 0, 0x11, 0x60}));
    EXPECT_EQ(m_client.Receive(), (Bytes{kPktMessages, 0, kQuick, 0, 0, 0, 0x11, 0x60})) << "duplicated";

    m_peer->SetImpairment(Direction::ToClient, {}, 7);
    // Only the fourth rate is set, to 1.0, followed by 500: each incoming datagram is held for 500
    // ms.
    m_peer->SetImpairment(Direction::FromClient, {0, 0, 0, 1.0, 500, 50}, 7);
    ToZone({kPktMessages, 0, kQuick, 0, 0, 0, 0x03, 0x50});
    // Reception happens off the test thread, so this polls in 1 ms sleeps, up to kLooks times,
    // until the datagram has reached the impairment stage.
    for (int i = 0; i < kLooks && m_peer->Impaired(Direction::FromClient).offered == 0; ++i)
        plat::Sleep(1);
    EXPECT_EQ(m_peer->Impaired(Direction::FromClient).delayed, 1u);
    EXPECT_EQ(m_peer->Received().MessageCount(), 0u) << "held for 500 ms";
    // The held datagram is released only when the clock has moved 500 ms and Step runs.
    m_clock.Advance(500);
    m_peer->Step();
    ASSERT_EQ(m_peer->Received().MessageCount(), 1u);
    EXPECT_EQ(m_peer->Received().Messages()[0].id, 0x5003);
}

TEST_F(PeerZone, RawForeignAndEchoedDatagrams)
{
    Begin("127.0.0.221");
    uint16_t from = 0;
    // SendRaw sends the bytes as given, here a cut-short accept, from the hello port. Without a
    // port argument it uses the zone port.
    m_peer->SendRaw({kPktAccept, 0, kQuick, 0, 0x40}, UdpPort::Hello);
    EXPECT_EQ(m_client.Receive(&from), (Bytes{kPktAccept, 0, kQuick, 0, 0x40}));
    EXPECT_EQ(from, kHelloPort);
    m_peer->SendRaw({1, 2, 3});
    EXPECT_EQ(m_client.Receive(&from), (Bytes{1, 2, 3}));
    EXPECT_EQ(from, kZonePort);
    // SendForeign uses a socket other than both server ports.
    m_peer->SendForeign({kPktLeave, 0, kQuick, 0});
    EXPECT_EQ(m_client.Receive(&from), (Bytes{kPktLeave, 0, kQuick, 0}));
    EXPECT_NE(from, kZonePort);
    EXPECT_NE(from, kHelloPort);

    // With echo on, any datagram comes back unchanged, even one that is not a valid packet.
    m_peer->SetEcho(true);
    ToZone({5, 6, 7, 8, 9});
    EXPECT_EQ(m_client.Receive(), (Bytes{5, 6, 7, 8, 9}));
}

TEST_F(PeerZone, ItsOwnThreadResendsWhenTheDrivenClockMoves)
{
    // autoStep is not turned off here, and the test never calls Step.
    PeerConfig c;
    c.address = "127.0.0.222";
    Peer peer(c);
    ASSERT_TRUE(peer.Start()) << peer.LastError();
    m_client.SendTo(c.address, kHelloPort, Hello());
    ASSERT_EQ(m_client.Receive().size(), 6u);
    peer.Send(0x6010, {}, kGuaranteed);
    const Bytes first = m_client.Receive();
    ASSERT_EQ(first.size(), 8u);
    // Advancing the driven clock alone, with no Step, must trigger the 2000 ms resend.
    m_clock.Advance(2000);
    EXPECT_EQ(m_client.Receive(), first);
    peer.Stop();
    EXPECT_FALSE(peer.Running());
}

TEST_F(PeerZone, AHelloFromAnotherPortStartsANewSession)
{
    Begin("127.0.0.223");
    m_peer->Send(0x6010, {}, kGuaranteed);
    m_peer->Send(0x6011, {}, kGuaranteed);
    ASSERT_EQ(m_client.Receive().size(), 8u);
    ASSERT_EQ(m_client.Receive().size(), 8u);

    UdpClient next;
    // A hello from a new socket, and so from another source port, replaces the session.
    next.SendTo(m_peer->Address(), kHelloPort, Hello());
    ASSERT_EQ(next.Receive().size(), 6u);
    EXPECT_EQ(m_peer->Stats().waiting, 0u) << "the old client's packets are dropped";
    // If the old packets had survived, this Step would resend them to the new client, and next
    // would receive them before the new packet.
    m_clock.Advance(10000);
    m_peer->Step();
    m_peer->Send(0x6012, {}, kGuaranteed);
    EXPECT_EQ(next.Receive(), (Bytes{kPktMessages, 1, kGuaranteed, 0, 0, 0, 0x12, 0x60})) << "numbers from 1 again";

    m_client.SendTo(m_peer->Address(), kZonePort, {kPktMessages, 0, kQuick, 0, 0, 0, 0x01, 0x50});
    // The two hellos and this datagram.
    ASSERT_TRUE(m_peer->Received().WaitDatagrams(3, 5000));   // two hellos and this one
    EXPECT_TRUE(m_peer->Received().Datagrams().back().foreign) << "the old client is a stranger now";
}

// The client's receiving rules, played by the test: a ring of the last 100 sequence numbers drops
// repeats, and every acknowledgement packet repeats the last 10 numbers. Through 20% loss, 5%
// duplication and 5% reordering both ways, every guaranteed message arrives exactly once.
TEST_F(PeerZone, GuaranteedMessagesArriveOnceThroughABadNetwork)
{
    Begin("127.0.0.224");
    // 20% loss, 5% duplication and 5% reordering; the fourth rate is zero, so nothing is held.
    const ImpairmentRates bad{0.20, 0.05, 0.05, 0.0, 50, 50};
    m_peer->SetImpairment(Direction::ToClient, bad, 11);
    m_peer->SetImpairment(Direction::FromClient, bad, 12);
    constexpr uint32_t kMessages = 2000;
    uint32_t sent = 0;

    std::vector<int> seen(kMessages, 0);
    // ring holds the last 100 accepted numbers; its initial zeros match nothing because numbers
    // start at 1. acks is the history of numbers to acknowledge.
    std::vector<uint8_t> ring(100, 0), acks;
    size_t cursor = 0;
    uint32_t arrived = 0;
    // Runs until every message has arrived and nothing awaits acknowledgement, with 20000 steps as
    // a bound.
    for (int step = 0; step < 20000 && (arrived < kMessages || m_peer->Stats().waiting > 0); ++step) {
        // Bursts of 20 messages of 200 bytes: six to a packet, over 300 packets, so numbers wrap.
        for (int burst = 0; burst < 20 && sent < kMessages; ++burst, ++sent) {
            Bytes payload(200, 0x5A);
            // The message index goes in the first two payload bytes, low byte first, so repeats
            // and gaps can be counted.
            payload[0] = static_cast<uint8_t>(sent);
            payload[1] = static_cast<uint8_t>(sent >> 8);
            // Odd indices are sent guaranteed and even ones guaranteed low, so both classes are
            // exercised.
            ASSERT_EQ(m_peer->Send(0x6010, payload, sent % 2 ? kGuaranteed : kGuaranteedLow), 0);
        }
        // Each round moves time by 100 ms and steps, so lost packets are resent as their timeouts
        // expire.
        m_clock.Advance(100);
        m_peer->Step();
        Bytes datagram;
        bool any = false;
        while (m_client.TryReceive(datagram)) {
            Packet p;
            ASSERT_EQ(DecodeDatagram(datagram.data(), datagram.size(), p), DecodeStatus::Ok);
            if (!IsGuaranteed(p.cls))
                continue;
            any = true;
            // The number is appended unless it is among the last 9, so the 10 numbers sent below
            // stay distinct. A repeat still counts, which makes good a lost acknowledgement.
            if (std::find(acks.end() - std::min<ptrdiff_t>(9, acks.size()), acks.end(), p.seq) == acks.end())
                acks.push_back(p.seq);
            // A number already in the ring is a repeat: acknowledged above, but its messages are
            // not counted again.
            if (std::find(ring.begin(), ring.end(), p.seq) != ring.end())
                continue;
            ring[cursor] = p.seq;
            cursor = (cursor + 1) % ring.size();
            std::vector<GameMessage> messages;
            ASSERT_TRUE(SplitMessages(p.payload, 0, messages));
            for (const auto& m : messages) {
                const uint32_t index = m.payload[0] | m.payload[1] << 8;
                ASSERT_LT(index, kMessages);
                ++seen[index];
                ++arrived;
            }
        }
        if (any) {
            // Every round in which anything guaranteed arrived acknowledges up to the 10 most
            // recent numbers. A lost acknowledgement is therefore repeated by the next one.
            std::vector<uint8_t> last(acks.end() - std::min<ptrdiff_t>(10, acks.size()), acks.end());
            ToZone(Cat({{kPktAcks, 0, kQuick, 0}, EncodeAcks(last)}));
        }
    }
    EXPECT_EQ(arrived, kMessages);
    // About 2000 / 6 = 334 packets, more than 300, so the numbers wrap past 255.
    EXPECT_GT(m_peer->Stats().sent, 300u);
    for (uint32_t i = 0; i < kMessages; ++i)
        ASSERT_EQ(seen[i], 1) << "message " << i;
    EXPECT_GT(m_peer->Stats().resent, 0u);
    EXPECT_GT(m_peer->Impaired(Direction::ToClient).dropped, 0u);
}
