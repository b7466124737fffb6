// The two packet sides on their own: what the receive side hands the game and in which order, what it
// writes to the debugger, and what the send side's acknowledgement packets carry.
#include "LoopbackServers.h"

#include "Engine/core/Crc32.h"
#include "net/RcvPkt.h"
#include "net/SndPkt.h"
#include "platform/core/Clock.h"
#include "platform/core/DebugOutput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <regex>

using namespace loop;

namespace {

Bytes Msg(uint16_t id, const Bytes& payload)
{
    return Cat({U16(static_cast<uint16_t>(payload.size())), U16(id), payload});
}

// Fills the receive side's current slot as a type 21 packet of the given class and number, queues
// it and writes out any quick-packet report at once. The tests read QueuePacket's result as 0 for
// queued, 1 for a duplicate and -1 for an unknown class; -1 also comes back when Current gives no
// slot.
int Queue(CRcvPkt& rcv, uint8_t cls, uint8_t seq, const Bytes& payload)
{
    InPacket* p = rcv.Current();
    if (!p)
        return -1;
    p->type = 21;
    p->seq = seq;
    p->cls = cls;
    std::copy(payload.begin(), payload.end(), p->payload);
    p->length = static_cast<int>(payload.size());
    const int queued = rcv.QueuePacket(0);
    CRcvPkt::WriteQuickReport(rcv.TakeQuickReport());
    return queued;
}

// A bad packet makes NextMessage return 0 once while it is dropped, so a few calls more than messages.
std::vector<uint16_t> Drain(CRcvPkt& rcv)
{
    std::vector<uint16_t> ids;
    uint8_t buffer[1024];
    // Twenty calls are well over the messages any test here queues, so every message gets read.
    for (int i = 0; i < 20; ++i) {
        NetMessage m{0, 0, buffer};
        if (rcv.NextMessage(m) > 0)
            ids.push_back(m.id);
    }
    return ids;
}

} // namespace

TEST(PacketSides, QueuedPacketsAreReadByClassThenArrivalDuplicatesOnce)
{
    auto rcv = std::make_unique<CRcvPkt>();
    EXPECT_EQ(Queue(*rcv, 5, 0, Msg(0x51, {})), 0);
    EXPECT_EQ(Queue(*rcv, 7, 4, Msg(0x71, {})), 0);
    EXPECT_EQ(Queue(*rcv, 1, 0, Msg(0x11, {})), 0);
    EXPECT_EQ(Queue(*rcv, 3, 9, Cat({Msg(0x31, {1}), Msg(0x32, {2, 3})})), 0);
    EXPECT_EQ(Queue(*rcv, 3, 9, Msg(0x39, {})), 1) << "a number the ring holds is a duplicate";
    EXPECT_EQ(Queue(*rcv, 7, 4, Msg(0x79, {})), 1);
    EXPECT_EQ(Queue(*rcv, 1, 0, Msg(0x12, {})), 0) << "quick packets carry no number to compare";
    EXPECT_EQ(Queue(*rcv, 0, 0, Msg(0x21, {})), -1) << "no queue for an unknown class";
    // Packets queued in class order 5, 7, 1, 3 come out as 3, 1, 7, 5, and each class gives its
    // messages in arrival order. The duplicates 0x39 and 0x79 are never read.
    EXPECT_EQ(Drain(*rcv), (std::vector<uint16_t>{0x31, 0x32, 0x11, 0x12, 0x71, 0x51}));
}

TEST(PacketSides, MessagesRunningPastTheReceivedBytesEndTheirPacket)
{
    struct Case {
        const char* name;
        Bytes payload;
        std::vector<uint16_t> ids;
    };
    // In the second case the last header claims 5 bytes where 2 came. In the third, only 3 bytes
    // of a 4-byte header remain.
    const Case cases[] = {
        {"whole", Cat({Msg(1, {9}), Msg(2, {})}), {1, 2}},
        {"last claims more than came", Cat({Msg(1, {9}), U16(5), U16(2), Bytes{1, 2}}), {1}},
        {"three header bytes left", Cat({Msg(1, {}), Bytes{0, 0, 7}}), {1}},
        {"over 1024 bytes", Cat({U16(1025), U16(3), Bytes(1025, 0)}), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto rcv = std::make_unique<CRcvPkt>();
        ASSERT_EQ(Queue(*rcv, 3, 1, c.payload), 0);
        // A second packet with the next number shows that the bad one did not stall its class.
        ASSERT_EQ(Queue(*rcv, 3, 2, Msg(0x77, {})), 0);
        std::vector<uint16_t> expected = c.ids;
        expected.push_back(0x77);
        EXPECT_EQ(Drain(*rcv), expected) << "the next packet is still read";
    }
}

TEST(PacketSides, AQuickPacketIsReportedToTheDebuggerWithItsSizeAndChecksum)
{
    auto rcv = std::make_unique<CRcvPkt>();
    const Bytes payload = Msg(0x1234, {1, 2, 3, 4, 5});
    plat::DebugOutputCapture capture;
    ASSERT_EQ(Queue(*rcv, 3, 1, payload), 0);
    EXPECT_EQ(capture.Text(), "") << "only quick packets are reported";
    ASSERT_EQ(Queue(*rcv, 1, 0, payload), 0);
    // The report gives the payload size less the 4-byte header, 9 - 4 = 5 here, and the CRC of
    // that many bytes from the payload's start.
    const std::string crc = std::to_string(CCrc32().Update(payload.data(), payload.size() - 4));
    ASSERT_EQ(Queue(*rcv, 1, 0, Bytes{7, 7}), 0);
    // A 2-byte payload gives size 2 - 4 = -2, and the test expects the CRC of no bytes.
    const std::string empty = std::to_string(CCrc32().Update(payload.data(), 0));
    // Matches a timestamp made of weekday, month, space-padded day, time and four-digit year.
    const std::string when = "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}";
    const std::regex lines(when + " - CRcvPkt::QueuePacket\\(\\) - Queueing Quick UNGUAR packet size 5 CRC" + crc +
                           "\n" + when + " - CRcvPkt::QueuePacket\\(\\) - Queueing Quick UNGUAR packet size -2 CRC" +
                           empty + "\n");
    EXPECT_TRUE(std::regex_match(capture.Text(), lines)) << capture.Text();
}

TEST(PacketSides, AcknowledgementsCarryTheTenNumbersRecordedLast)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> recorded;
        Bytes acks;
    };
    const Case cases[] = {
        {"three numbers", {5, 6, 7}, {5, 6, 7, 0, 0, 0, 0, 0, 0, 0}},
        {"a repeat changes nothing", {5, 5, 6, 5}, {5, 6, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"twelve: the two oldest pushed out", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12},
         {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto snd = std::make_unique<CSndPkt>();
        for (uint8_t s : c.recorded)
            snd->RecordSeq(s);
        // BuildAck appends to the send queue, so the test walks to its last packet.
        ASSERT_EQ(snd->BuildAck(), 0);
        const OutPacket* p = snd->QueueHead();
        ASSERT_NE(p, nullptr);
        while (p->next)
            p = p->next;
        // An acknowledgement carries the last ten distinct numbers recorded, oldest first,
        // zero-filled when there are fewer.
        EXPECT_EQ(p->type, 20);
        EXPECT_EQ(p->seq, 0);
        EXPECT_EQ(p->cls, 1);
        EXPECT_EQ(Bytes(p->payload, p->payload + p->length), c.acks);
    }
}

// Ten numbers that no acknowledgement has carried yet get one at once: the ring holds only ten, so the
// next would push the oldest out before it was ever acknowledged.
TEST(PacketSides, TenNumbersNotYetAcknowledgedAreAcknowledgedBeforeTheRingMovesOn)
{
    auto snd = std::make_unique<CSndPkt>();
    std::vector<Bytes> acks;
    for (uint8_t s = 1; s <= 25; ++s)
        snd->RecordSeq(s);
    for (const OutPacket* p = snd->QueueHead(); p; p = p->next)
        acks.push_back(Bytes(p->payload, p->payload + p->length));
    EXPECT_EQ(acks, (std::vector<Bytes>{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}}));
    // Recording 25 again is a repeat and queues nothing.
    snd->RecordSeq(25);
    EXPECT_EQ(snd->AckOwedFor(plat::GetTickCount()) >= 0, true) << "21 to 25 still wait";
    ASSERT_EQ(snd->BuildAck(), 0);
    EXPECT_EQ(snd->AckOwedFor(plat::GetTickCount()), -1);
}
