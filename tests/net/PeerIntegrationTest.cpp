// The client against the game servers of tools/peer, whose wire code is written on its own.
#include "PeerSession.h"

#include "tools/peer/PeerCodec.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <thread>

using peer::Bytes;

namespace {

Bytes Pattern(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>("abcdefgh"[i % 8]);
    return b;
}

int Send(PeerSession& s, uint16_t id, Bytes payload, uint8_t cls)
{
    return s.comms.Send(NetMessage{id, static_cast<uint16_t>(payload.size()), payload.data()}, cls);
}

Bytes WorldList(uint16_t count, size_t entries)
{
    Bytes body(2 + entries * 50, 0);
    body[0] = static_cast<uint8_t>(count);
    body[1] = static_cast<uint8_t>(count >> 8);
    return body;
}

} // namespace

TEST(AgainstPeer, LogsInAndEntersTheZone)
{
    PeerSession s;
    ASSERT_TRUE(s.EnterZone());
    EXPECT_EQ(s.comms.GetState(), STAT_PLAYING);
    const Bytes zoneData = s.events.back().payload;
    ASSERT_EQ(zoneData.size(), 32u);
    EXPECT_EQ(zoneData[0], 7);
    EXPECT_EQ(zoneData[4], 0x34);
}

struct PeerWorldCase {
    const char* what;
    Bytes body;
    bool accepted;
    uint16_t worlds;
};

TEST(AgainstPeer, WorldListsOfTheServer)
{
    std::vector<peer::WorldEntry> twenty;
    for (int i = 0; i < 20; ++i)
        twenty.push_back({"World" + std::to_string(i), "127.0.0.1", static_cast<uint16_t>(i)});
    const PeerWorldCase cases[] = {
        {"no world", peer::EncodeWorldList({}), true, 0},
        {"one world", peer::EncodeWorldList({{"Amber", "127.0.0.1", 1}}), true, 1},
        {"twenty worlds", peer::EncodeWorldList(twenty), true, 20},
        {"count of 501", WorldList(501, 2), false, 0},
        {"length does not match the count", WorldList(3, 2), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PeerSession s;
        s.InstallWorld();
        s.servers->SetReply(peer::Server::Auth, peer::kReqWorldList,
                            peer::TcpAction::Raw(peer::EncodeFrame(peer::kReplyWorldList, c.body)));
        ASSERT_EQ(s.comms.Login(s.ip.c_str(), "hero", "0123456789abcdef0123456789abcdef"), 0);
        ASSERT_TRUE(s.WaitEvent(netid::LOGGED_IN));
        s.comms.GetWorld(3, nullptr);
        ASSERT_TRUE(s.StepUntil([&] { return s.servers->Received().RequestCount() >= 2; }));
        s.StepUntil([&] { return s.Saw(netid::WORLD_LIST); }, 400);
        EXPECT_EQ(s.Saw(netid::WORLD_LIST), c.accepted);
        uint16_t count = 99;
        s.comms.GetWorld(1, &count);
        EXPECT_EQ(count, c.worlds);
    }
}

TEST(AgainstPeer, MessagesOfAllFourClassesBothWaysAndAKilobyteCompressed)
{
    PeerSession s;
    ASSERT_TRUE(s.EnterZone());
    const uint8_t classes[] = {1, 3, 5, 7};
    for (uint8_t cls : classes) {
        s.Advance(100);
        ASSERT_EQ(Send(s, static_cast<uint16_t>(0x1000 + cls), Bytes{cls}, cls), 0);
    }
    s.Advance(100);
    ASSERT_EQ(Send(s, 0x1100, Pattern(1024), 3), 0);
    ASSERT_TRUE(s.servers->Received().WaitMessages(5, 5000));
    const auto got = s.servers->Received().Messages();
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(got[i].id, 0x1000 + classes[i]);
        EXPECT_EQ(got[i].cls, classes[i]);
    }
    EXPECT_EQ(got[4].payload, Pattern(1024));
    bool compressed = false;
    for (const auto& d : s.servers->Received().Datagrams())
        compressed = compressed || (d.raw.size() > 3 && d.raw[3] == 1);
    EXPECT_TRUE(compressed) << "the kilobyte went compressed";

    for (uint8_t cls : classes)
        ASSERT_EQ(s.servers->Send(static_cast<uint16_t>(0x6000 + cls), Bytes{cls}, cls), 0);
    ASSERT_EQ(s.servers->Send(0x6100, Pattern(1024), 3), 0);
    for (uint16_t id : {0x6001, 0x6003, 0x6005, 0x6007, 0x6100})
        EXPECT_TRUE(s.WaitEvent(id)) << std::hex << id;
    for (const auto& e : s.events) {
        if (e.id == 0x6100) {
            EXPECT_EQ(e.payload, Pattern(1024));
        }
    }
}

struct PeerServiceCase {
    const char* what;
    uint16_t id;
    Bytes payload;
    uint8_t request;
    uint16_t event;
};

TEST(AgainstPeer, GroupChatMailAndMessageOfTheDayGoToTheWorldServer)
{
    Bytes chat(180, 0);
    chat[0] = 'h';
    chat[160] = 16;                               // chat type 16
    Bytes mail(168, 0);
    mail[164] = 1;
    const PeerServiceCase cases[] = {
        {"group chat", 0xC020, chat, peer::kReqChatGroup16, 0},
        {"mail", 0x6017, mail, peer::kReqMailSend, netid::MAIL_SEND_OK},
        {"mail asked for", 0xA018, {}, peer::kReqMail, netid::MAIL_OK},
        {"message of the day list", 0xA019, {}, peer::kReqMotdList, 0},
        {"message of the day version", 0xA031, Bytes{4}, peer::kReqMotdVersion, 0},
        {"message of the day line", 0xA032, Bytes{4, 1}, peer::kReqMotdLine, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PeerSession s;
        ASSERT_TRUE(s.EnterZone());
        const size_t before = s.servers->Received().RequestCount();
        s.servers->SetReply(peer::Server::World, c.request, peer::TcpAction::Reply(peer::kReplyAccept));
        ASSERT_EQ(Send(s, c.id, c.payload, 7), 0);
        ASSERT_TRUE(s.StepUntil([&] { return s.servers->Received().RequestCount() >= before + 1; }));
        const auto requests = s.servers->Received().Requests();
        EXPECT_EQ(requests.back().type, c.request);
        EXPECT_TRUE(requests.back().complete);
        if (c.event != 0) {
            EXPECT_TRUE(s.WaitEvent(c.event));
        }
    }
}

TEST(AgainstPeer, TheTenSecondRequestTimeOutAndTheHelloRetries)
{
    {
        PeerSession s;
        s.InstallWorld();
        s.servers->SetReply(peer::Server::World, peer::kReqSelectWorld, peer::TcpAction::Silent());
        ASSERT_EQ(s.comms.Login(s.ip.c_str(), "hero", "0123456789abcdef0123456789abcdef"), 0);
        ASSERT_TRUE(s.WaitEvent(netid::LOGGED_IN));
        s.comms.GetWorld(3, nullptr);
        ASSERT_TRUE(s.WaitEvent(netid::WORLD_LIST));
        s.comms.SelectWorld(1);
        ASSERT_TRUE(s.StepUntil([&] { return s.servers->Received().RequestCount() >= 3; }));
        s.Advance(9999);
        for (int i = 0; i < 20; ++i)
            s.Step();
        EXPECT_FALSE(s.Saw(netid::WORLD_REFUSED));
        s.Advance(1);
        EXPECT_TRUE(s.WaitEvent(netid::WORLD_REFUSED, 20));
    }
    {
        PeerSession s;
        s.InstallWorld();
        s.servers->SetHelloAnswer(peer::Answer::Ignore);
        ASSERT_EQ(s.comms.Login(s.ip.c_str(), "hero", "0123456789abcdef0123456789abcdef"), 0);
        ASSERT_TRUE(s.WaitEvent(netid::LOGGED_IN));
        s.comms.GetWorld(3, nullptr);
        ASSERT_TRUE(s.WaitEvent(netid::WORLD_LIST));
        s.comms.SelectWorld(1);
        ASSERT_TRUE(s.WaitEvent(netid::WORLD_ACCEPTED));
        s.comms.RequestZone(0);
        ASSERT_TRUE(s.StepUntil([&] { return s.servers->Received().DatagramCount() >= 1; }));
        for (size_t hello = 2; hello <= 7; ++hello) {
            s.Advance(6000);
            EXPECT_TRUE(s.StepUntil([&] { return s.servers->Received().DatagramCount() >= hello; })) << "hello " << hello;
            s.Step();
        }
        EXPECT_TRUE(s.WaitEvent(netid::COMMS_ERROR, 50));
        EXPECT_EQ(s.servers->Received().DatagramCount(), 7u);
    }
}

// The zone server accepts the leave as soon as it arrives: the client takes that accept, however soon
// it comes, and is disconnected without waiting out the six seconds.
TEST(AgainstPeer, ALeaveAcceptedAtOnceEndsTheConnectionAtOnce)
{
    for (int attempt = 0; attempt < 10; ++attempt) {
        SCOPED_TRACE(attempt);
        PeerSession s;
        ASSERT_TRUE(s.EnterZone());
        s.servers->SetLeaveAnswer(peer::Answer::Accept);
        ASSERT_EQ(s.comms.Logout(), 0);
        EXPECT_TRUE(s.WaitEvent(netid::DISCONNECTED)) << "the clock has not moved";
    }
}

namespace {

// The clock moves on only once each side has taken every datagram the other sent, so a slow machine
// does not turn into time-outs that the network did not cause: it waits for the threads however slow they
// are. Counts from its making on, through the client's net log; the peer counts and serves a datagram under
// one lock, so a datagram counted is served.
class Settler {
public:
    explicit Settler(PeerSession& s) : m_s(s)
    {
        s.comms.NetLogBlock().SetFolder(testing::TempDir());
        s.comms.NetLog("loss", 0);
        m_serverBase = s.servers->Stats();
    }

    // False when the sides have not settled in ten seconds of real time, which only a datagram the
    // loopback lost explains; the counts then start again from there, so one lost datagram costs one wait.
    bool Wait()
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!Settled()) {
            if (std::chrono::steady_clock::now() > giveUp) {
                m_serverBase = m_s.servers->Stats();
                m_clientReceivedBase = m_s.comms.NetLogBlock().Received();
                m_clientSentBase = m_s.comms.NetLogBlock().Sent();
                return false;
            }
            std::this_thread::yield();
        }
        return true;
    }

private:
    bool Settled() const
    {
        const peer::ZoneStats now = m_s.servers->Stats();
        return m_s.comms.NetLogBlock().Received() - m_clientReceivedBase >= now.sent - m_serverBase.sent &&
               now.received - m_serverBase.received >= m_s.comms.NetLogBlock().Sent() - m_clientSentBase;
    }

    PeerSession& m_s;
    peer::ZoneStats m_serverBase;
    uint32_t m_clientReceivedBase = 0;
    uint32_t m_clientSentBase = 0;
};

} // namespace

// The network loses every datagram from the client, each at most as often as the limit allows. The
// protocol sends a guaranteed packet seven times (time-outs of 2, 4, 8 ... 128 s) and then gives it up:
// a packet lost three times arrives with its fourth send, 14 s on, once; one lost on every send never
// arrives, and its seventh time-out is counted as a resend too.
TEST(AgainstPeer, APacketLostThriceArrivesAndOneLostOnEverySendIsGivenUp)
{
    struct Case {
        const char* what;
        uint32_t limit;
        int arrivesAtMs;                     // -1: never
        uint32_t resends;
    };
    const Case cases[] = {
        {"lost three times", 3, 14000, 3},
        {"lost on every send", 0, -1, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PeerSession s;
        ASSERT_TRUE(s.EnterZone());
        s.pollEachStep = true;
        s.Advance(1000);                     // what the way in left to acknowledge goes now
        s.Step();
        s.Advance(100);                      // and the message goes at once, with nothing else
        Settler settler(s);
        peer::ImpairmentRates lossy;
        lossy.drop = 1.0;
        lossy.maxDropsOfOne = c.limit;
        s.servers->SetImpairment(peer::Direction::FromClient, lossy, 1);
        const size_t before = s.servers->Received().MessageCount();
        ASSERT_EQ(Send(s, 0x1300, Pattern(300), 3), 0);
        int arrivedAt = -1;
        for (int ms = 0; ms <= 300000; ms += 100) {
            s.Step();
            ASSERT_TRUE(settler.Wait()) << "at " << ms << " ms";
            if (arrivedAt < 0 && s.servers->Received().MessageCount() > before)
                arrivedAt = ms;
            s.Advance(100);
        }
        EXPECT_EQ(arrivedAt, c.arrivesAtMs);
        EXPECT_EQ(s.servers->Received().MessageCount(), before + (c.arrivesAtMs < 0 ? 0 : 1));
        EXPECT_EQ(s.comms.NetLogBlock().Resent(), c.resends);
        EXPECT_EQ(s.comms.GetState(), STAT_PLAYING);
    }
}

namespace {

// 2,000 guaranteed messages each way, both sides sending as fast as they are accepted, on the driven
// clock: what arrived, and how long it took.
struct Transfer {
    uint32_t ms = 0;                         // driven time until both sides had every message
    uint32_t clientSent = 0;
    std::map<uint32_t, int> atClient, atServer;
    bool orderKept = true;
    int state = 0;
};

constexpr uint32_t kTransferMessages = 2000;

struct TransferShape {
    uint32_t messageBytes;
    uint32_t stepMs;
    uint32_t boundMs;                        // driven time the transfer may take
};

Transfer RunTransfer(const peer::ImpairmentRates& rates, bool afterPcData, const TransferShape& shape)
{
    Transfer t;
    PeerSession s;
    if (!s.EnterZone())
        return t;
    if (afterPcData) {                       // as the game plays: the acknowledgement period has ended
        s.servers->Send(netid::PC_DATA, Bytes(8, 0), 3);
        if (!s.WaitEvent(netid::PC_DATA))
            return t;
    }
    s.pollEachStep = false;
    s.servers->Received().SetKeep(true);
    Settler settler(s);
    auto settle = [&] { settler.Wait(); };
    s.servers->SetImpairment(peer::Direction::ToClient, rates, 11);
    s.servers->SetImpairment(peer::Direction::FromClient, rates, 12);
    auto counted = [&](uint32_t n) {
        Bytes b(shape.messageBytes, static_cast<uint8_t>(n));
        b[0] = static_cast<uint8_t>(n);
        b[1] = static_cast<uint8_t>(n >> 8);
        return b;
    };
    for (uint32_t n = 0; n < kTransferMessages; ++n)
        s.servers->Queue(0x6300, counted(n), 3);
    s.servers->Flush();
    size_t toServer = 0;
    for (uint32_t step = 0; step < shape.boundMs / shape.stepMs; ++step) {
        while (t.clientSent < kTransferMessages && Send(s, 0x1300, counted(t.clientSent), 3) == 0)
            ++t.clientSent;
        s.Step();
        int previous = -1;
        for (int i = 0; i < 200; ++i) {
            uint8_t buffer[1024];
            NetMessage m{0, 0, buffer};
            const int r = s.comms.Poll(m);
            if (r == 0)
                break;
            if (m.id != 0x6300) {
                ADD_FAILURE() << "message " << m.id;
                continue;
            }
            const int n = buffer[0] | buffer[1] << 8;
            ++t.atClient[static_cast<uint32_t>(n)];
            if (previous >= 0 && n != previous + 1)
                t.orderKept = false;
            previous = r == 2 ? -1 : n;
        }
        settle();
        toServer = s.servers->Received().MessageCount();
        if (t.atClient.size() == kTransferMessages && toServer >= kTransferMessages)
            break;
        s.Advance(shape.stepMs);
        t.ms += shape.stepMs;
    }
    for (const auto& m : s.servers->Received().Messages())
        if (m.id == 0x1300)
            ++t.atServer[static_cast<uint32_t>(m.payload[0] | m.payload[1] << 8)];
    t.state = s.comms.GetState();
    return t;
}

void ExpectEachOnce(const Transfer& t)
{
    EXPECT_EQ(t.state, STAT_PLAYING);
    EXPECT_EQ(t.clientSent, kTransferMessages);
    EXPECT_EQ(t.atClient.size(), kTransferMessages);
    for (const auto& [n, copies] : t.atClient)
        EXPECT_EQ(copies, 1) << "message " << n << " to the client";
    EXPECT_TRUE(t.orderKept);
    EXPECT_EQ(t.atServer.size(), kTransferMessages);
    for (const auto& [n, copies] : t.atServer)
        EXPECT_EQ(copies, 1) << "message " << n << " to the server";
}

} // namespace

// 20% loss, 5% duplication and 5% reordering in both directions, bursts as fast as each side accepts them.
// No datagram is lost more than three times: at 20% loss one of the client's 500 packets would now and
// then be lost on all seven sends, which the protocol gives up for good. The bound leaves room for a
// packet lost several times over while resend time-outs double up to two minutes (a loaded machine that
// cannot take every datagram before the clock moves adds time-outs); the transfer ends as soon as
// everything is in.
TEST(AgainstPeer, GuaranteedMessagesArriveExactlyOnceUnderLoss)
{
    ExpectEachOnce(RunTransfer(peer::ImpairmentRates{0.20, 0.05, 0.05, 0, 50, 50, 3}, false, {300, 100, 1500000}));
}

// The same transfer in play, with 20% loss each way against none, on the driven clock. The figure is
// printed; the protocol's own rules keep it well above the loss-free time: a first time-out of two
// seconds, and no new number while the oldest unacknowledged packet is 50 back. A packet whose resends or
// acknowledgements are lost a few times running waits through doubling time-outs (2, 4, 8 ... 128 s) and
// holds every later number meanwhile, so the bound is the protocol's own: a packet is given up after its
// seventh send, about 254 s on. No datagram is lost more than three times, so that a packet lost on all
// seven sends, which the protocol gives up for good (at 20% loss 1 in 78,000), stays out of the run.
TEST(AgainstPeer, GoodputUnderLossAgainstTheLossFreeTime)
{
    const TransferShape shape{40, 20, 1200000};
    const Transfer clean = RunTransfer(peer::ImpairmentRates{}, true, shape);
    ExpectEachOnce(clean);
    const Transfer lossy = RunTransfer(peer::ImpairmentRates{0.20, 0, 0, 0, 50, 50, 3}, true, shape);
    ExpectEachOnce(lossy);
    ASSERT_GT(clean.ms, 0u);
    std::printf("2000 guaranteed messages of 40 bytes each way: %u ms without loss, %u ms with 20%% loss each way: %.2f x\n",
                clean.ms, lossy.ms, static_cast<double>(lossy.ms) / clean.ms);
}
