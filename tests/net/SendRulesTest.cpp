// The sending rules that keep guaranteed messages from being lost or repeated, each shown by a constructed
// sequence of sends, losses and acknowledgements between the client's send side and its receive side.
#include "LoopbackServers.h"

#include "net/NetLog.h"
#include "net/RcvPkt.h"
#include "net/SndPkt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

using namespace loop;

namespace {

struct Datagram {
    uint8_t type, seq, cls;
    Bytes payload;
};

// One send side wired to one receive side by hand: the test decides which datagrams arrive.
class Wire {
public:
    Wire() { snd->Reset(2000); }

    int Queue(uint16_t id, uint8_t cls = 3)
    {
        uint8_t body[2] = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8)};
        return snd->QueueMessage(NetMessage{id, 2, body}, cls);
    }
    std::vector<Datagram> Flush()
    {
        std::vector<Datagram> out;
        for (OutPacket* p = snd->Sendable(snd->QueueHead()); p;) {
            out.push_back(Datagram{p->type, p->seq, p->cls, Bytes(p->payload, p->payload + p->length)});
            OutPacket* next = p->next;
            snd->Sent(p);
            p = snd->Sendable(next);
        }
        return out;
    }
    void Deliver(const Datagram& d)
    {
        InPacket* p = rcv->Current();
        ASSERT_NE(p, nullptr);
        p->type = d.type;
        p->seq = d.seq;
        p->cls = d.cls;
        std::copy(d.payload.begin(), d.payload.end(), p->payload);
        p->length = static_cast<int>(d.payload.size());
        rcv->QueuePacket(0);
        uint8_t buffer[1024];
        NetMessage m{0, 0, buffer};
        while (rcv->NextMessage(m) > 0)
            ++count[m.id];
    }
    void Ack(uint8_t seq)
    {
        uint8_t acks[10] = {seq};
        snd->ProcessAcks(acks);
    }

    plat::DrivenClock clock{5000};
    std::unique_ptr<CSndPkt> snd = std::make_unique<CSndPkt>();
    std::unique_ptr<CRcvPkt> rcv = std::make_unique<CRcvPkt>();
    CNetLog log;
    std::map<uint16_t, int> count;           // deliveries per message id
};

struct LateResendCase {
    const char* what;
    bool firstCopyArrives;                   // its acknowledgement is what gets lost
    int sendsBeforeTheResend;                // how far the sender would run ahead without a bound
};

} // namespace

TEST(SendRules, SequenceNumbersStayWithinReachOfTheOldestUnacknowledgedPacket)
{
    const LateResendCase cases[] = {
        {"the resend would arrive after its number left the receiver's ring", true, 130},
        {"a number would come round while the receiver's ring still holds it", false, 199},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Wire w;
        ASSERT_EQ(w.Queue(0), 0);
        const Datagram first = w.Flush()[0];
        if (c.firstCopyArrives)
            w.Deliver(first);
        bool pending = true;
        bool held = false;
        const uint16_t total = 400;
        uint16_t next = 1;
        auto deliverAll = [&](const std::vector<Datagram>& sent) {
            for (const auto& d : sent) {
                w.Deliver(d);
                w.Ack(d.seq);
            }
        };
        for (int step = 0; step < 2000 && next < total; ++step) {
            if (pending && (held || next > c.sendsBeforeTheResend)) {
                w.Deliver(first);                    // the resend of the packet left behind
                w.Ack(first.seq);
                pending = false;
            }
            ASSERT_EQ(w.Queue(next), 0) << "queued while its packet waits for a number";
            ++next;
            const auto sent = w.Flush();
            held = held || sent.empty();
            deliverAll(sent);
        }
        deliverAll(w.Flush());
        EXPECT_TRUE(held) << "the sender waited for the oldest packet";
        ASSERT_EQ(next, total);
        for (uint16_t id = 0; id < total; ++id)
            EXPECT_EQ(w.count[id], 1) << "message " << id;
    }
}

TEST(SendRules, NothingIsAddedToAPacketQueuedAgainForItsResend)
{
    Wire w;
    ASSERT_EQ(w.Queue(1), 0);
    const Datagram sent = w.Flush()[0];
    w.Deliver(sent);                                 // arrives; its acknowledgement is lost
    w.clock.Advance(2000);
    ASSERT_EQ(w.snd->CheckResend(w.log), 1);         // queued again for its resend
    ASSERT_EQ(w.Queue(2), 0);
    const auto datagrams = w.Flush();
    ASSERT_EQ(datagrams.size(), 2u);
    EXPECT_EQ(datagrams[0].payload, sent.payload) << "the resend carries exactly what was sent";
    for (const auto& d : datagrams)
        w.Deliver(d);
    EXPECT_EQ(w.count[1], 1);
    EXPECT_EQ(w.count[2], 1);
}

// A packet lost twice waits eight seconds for its next resend; one sent after it and lost once is sent
// again after its own two seconds, not held behind the older one.
TEST(SendRules, EveryPacketWhoseTimeOutPassedIsSentAgain)
{
    Wire w;
    ASSERT_EQ(w.Queue(1), 0);
    ASSERT_EQ(w.Flush().size(), 1u);                     // lost
    for (uint32_t timeout : {2000u, 4000u}) {
        w.clock.Advance(timeout);
        ASSERT_EQ(w.snd->CheckResend(w.log), 1);
        ASSERT_EQ(w.Flush().size(), 1u);                 // lost again; next time-out 8 s
    }
    ASSERT_EQ(w.Queue(2), 0);
    const auto second = w.Flush();                       // lost
    ASSERT_EQ(second.size(), 1u);
    w.clock.Advance(2000);
    ASSERT_EQ(w.snd->CheckResend(w.log), 1);
    const auto resent = w.Flush();
    ASSERT_EQ(resent.size(), 1u) << "the second packet's time-out has passed";
    EXPECT_EQ(resent[0].seq, second[0].seq);
    EXPECT_EQ(resent[0].payload, second[0].payload);
}

struct RefusalCase {
    const char* what;
    uint16_t id;
    uint8_t cls;
    bool timedFlush;
};

TEST(SendRules, SendReportsEveryMessageItCouldNotQueue)
{
    const RefusalCase cases[] = {
        {"queued for the next flush", 0x5003, 1, false},
        {"queued and flushed", 0x5003, 3, true},
        {"own data, sent at once", netid::REQ_MY_PC_DATA, 3, false},
        {"leave", netid::LEAVE_WORLD, 3, false},
        {"cancel the leave", netid::CANCEL_LEAVE, 3, false},
        {"loading progress", netid::LOAD_PROGRESS, 1, false},
        {"loading done", netid::LOAD_DONE, 3, false},
    };
    Harness h;
    ASSERT_TRUE(h.EnterZone());
    h.zone->acknowledge = false;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes filler(700, 1);
        int queued = 0;
        while (queued < 60 && h.comms.Send(NetMessage{0x7777, 700, filler.data()}, 1) == 0)
            ++queued;                                 // every packet of the pool waits to be sent
        EXPECT_EQ(queued, 50) << "one packet each, 50 in the pool";
        if (c.timedFlush)
            h.clock.Advance(100);
        Bytes payload(700, 2);
        EXPECT_EQ(h.comms.Send(NetMessage{c.id, 700, payload.data()}, c.cls), -1);
        h.clock.Advance(100);
        Bytes small{5};
        ASSERT_EQ(h.comms.Send(NetMessage{0x7778, 1, small.data()}, 1), 0);   // flushes the pool
        ASSERT_TRUE(h.StepUntil([&] { return h.zone->delivered.size() == static_cast<size_t>(queued) + 1; }));
        for (const auto& m : h.zone->delivered)
            EXPECT_NE(m.id, c.id);
        h.zone->delivered.clear();
    }

    Harness idle;
    Bytes payload{1};
    EXPECT_EQ(idle.comms.Send(NetMessage{0x5003, 1, payload.data()}, 3), -1) << "outside the lobby and the zone";
}
