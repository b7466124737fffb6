/*
 * Runs the peer's TCP auth and world servers against a real client socket on loopback, using a new
 * connection for each request. Accounts, worlds, zone information and per-request actions are set
 * before Start. Each case sends one frame and reads until the server closes. Afterwards, every
 * request the peer recorded is checked in order against what was sent. The other tests cover three
 * situations: a request the client cuts short, a silent action that holds its connection open
 * until Stop, and restarting on one address while a second peer there fails to start.
 */
#include "ByteTables.h"
#include "PeerTestSupport.h"

using namespace peer;
using namespace peertest;

namespace {

class PeerTcp : public ::testing::Test {
protected:
    // Each test passes its own loopback address, so peers in different tests never contend for one
    // set of ports.
    static PeerConfig Config(const char* ip)
    {
        PeerConfig c;
        c.address = ip;
        return c;
    }
    Winsock m_winsock;
};

} // namespace

TEST_F(PeerTcp, AnswersEachRequestAsScripted)
{
    Peer peer(Config("127.0.0.201"));
    peer.AddAccount({"hero", "secret-hash", kReplyLoggedIn, "Hero-Of-Ages!"});
    peer.AddAccount({"busy", "h", kReplyInUse, ""});
    peer.SetWorlds({{"Amber", "127.0.0.201", 1}, {"Basalt", "127.0.0.202", 0}});
    peer.SetZoneInfo({3, 77, 5, 1.0f, 2.0f, 3.0f, 0.5f, 0}, "127.0.0.201");
    // A queued reply is used once. The first select-world case gets these raw bytes, whose length
    // field 0x01, 0x04 reads as 1025 little-endian although nothing follows. The next select-world
    // case falls back to the default accept {6, 0, 0}.
    peer.QueueReply(Server::World, kReqSelectWorld, TcpAction::Raw({6, 0x01, 0x04}));   // claims 1025 bytes
    peer.SetReply(Server::World, kReqMotdVersion, TcpAction::Message(0xA030, Bytes(12, 1)));
    // The queued world-list reply goes out in pieces, and the client still reads it whole as {5,
    // 2, 0, 0, 0}. The second world-list request gets the list built from SetWorlds.
    peer.QueueReply(Server::Auth, kReqWorldList, TcpAction::Reply(kReplyWorldList, {0, 0}).Split(1));
    ASSERT_TRUE(peer.Start()) << peer.LastError();

    // A reply frame starts with its type byte and a 16-bit little-endian length. For the world
    // list, 2 (the count) plus 2 × (24 + 24 + 2) gives 102. For zone information, seven 4-byte
    // values plus 24 bytes of address give 56.
    struct Case { const char* what; uint16_t port; Bytes request; Bytes reply; };
    const Case cases[] = {
        {"log-in accepted with the returned name", kAuthPort, EncodeLoginRequest("hero", "secret-hash"),
         Cat({{3, 13, 0}, Text("Hero-Of-Ages!", 13)})},
        {"wrong password hash", kAuthPort, EncodeLoginRequest("hero", "other"), {7, 0, 0}},
        {"unknown account", kAuthPort, EncodeLoginRequest("nobody", "secret-hash"), {7, 0, 0}},
        {"account in use", kAuthPort, EncodeLoginRequest("busy", "h"), {54, 0, 0}},
        {"log-in cut short", kAuthPort, EncodeFrame(kReqLogin, Bytes(20, 'x')), {7, 0, 0}},
        {"world list in two pieces", kAuthPort, EncodeRequest(kReqWorldList, "hero", {}), {5, 2, 0, 0, 0}},
        {"world list", kAuthPort, EncodeRequest(kReqWorldList, "hero", {}),
         Cat({{5, 102, 0, 2, 0}, Text("Amber", 24), Text("127.0.0.201", 24), {1, 0}, Text("Basalt", 24),
              Text("127.0.0.202", 24), {0, 0}})},
        {"leave", kAuthPort, EncodeRequest(kReqLeave, "hero", {}), {6, 0, 0}},
        {"raw reply, once", kWorldPort, EncodeRequest(kReqSelectWorld, "hero", {}), {6, 0x01, 0x04}},
        {"world accepts", kWorldPort, EncodeRequest(kReqSelectWorld, "hero", {}), {6, 0, 0}},
        {"zone information", kWorldPort, EncodeRequest(kReqZoneInfo, "hero", {0}),
         Cat({{13, 56, 0}, {3, 0, 0, 0, 77, 0, 0, 0, 5, 0, 0, 0}, {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40},
              {0, 0, 0, 0x3F, 0, 0, 0, 0}, Text("127.0.0.201", 24)})},
        {"group chat", kWorldPort, EncodeRequest(kReqChatGroup16, "hero", Bytes(168, 0)), {6, 0, 0}},
        {"message of the day version", kWorldPort, EncodeRequest(kReqMotdVersion, "hero", {4}),
         Cat({{21, 16, 0, 0x30, 0xA0, 12, 0}, Bytes(12, 1)})},
        {"unknown request", kWorldPort, EncodeRequest(99, "hero", {}), {7, 0, 0}},
    };
    // The server closes after each reply, so `closed` must be true for every case, including the
    // refusals.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TcpClient client(peer.Address(), c.port);
        ASSERT_TRUE(client.Connected());
        client.Send(c.request);
        bool closed = false;
        EXPECT_EQ(client.ReadToClose(&closed), c.reply);
        EXPECT_TRUE(closed);
    }

    const auto requests = peer.Received().Requests();
    // The peer records every request, refused or not, one per connection, in the order sent.
    ASSERT_EQ(requests.size(), std::size(cases));
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(requests[i].server, cases[i].port == kAuthPort ? Server::Auth : Server::World);
        EXPECT_EQ(requests[i].type, cases[i].request[0]);
        EXPECT_TRUE(requests[i].complete);
        // The recorded payload leaves out the three-byte header: the type byte and the two length
        // bytes.
        EXPECT_EQ(requests[i].payload, Bytes(cases[i].request.begin() + 3, cases[i].request.end()));
    }
}

TEST_F(PeerTcp, KeepsWhatArrivesOfBrokenRequests)
{
    Peer peer(Config("127.0.0.202"));
    peer.SetReply(Server::World, kReqZoneInfo, TcpAction::Silent());
    ASSERT_TRUE(peer.Start()) << peer.LastError();
    {
        TcpClient shortRequest(peer.Address(), kWorldPort);
        // The frame declares 20 bytes but carries 3. Leaving the scope closes the socket before
        // the rest arrives.
        shortRequest.Send({kReqZoneInfo, 20, 0, 'a', 'b', 'c'});
    }   // closed before the rest
    ASSERT_TRUE(peer.Received().WaitRequests(1, 5000));
    RequestRecord r = peer.Received().Requests()[0];
    EXPECT_EQ(r.server, Server::World);
    EXPECT_EQ(r.declaredLength, 20);
    EXPECT_EQ(r.payload, (Bytes{'a', 'b', 'c'}));
    EXPECT_FALSE(r.complete);

    // A silent answer keeps the connection open without a byte until the peer stops.
    TcpClient silent(peer.Address(), kWorldPort);
    silent.Send(EncodeRequest(kReqZoneInfo, "hero", {1}));
    ASSERT_TRUE(peer.Received().WaitRequests(2, 5000));
    EXPECT_TRUE(peer.Received().Requests()[1].complete);
    // Stop closes the silent connection, so the client sees a close with no bytes.
    peer.Stop();
    bool closed = false;
    EXPECT_TRUE(silent.ReadToClose(&closed).empty());
    EXPECT_TRUE(closed);
}

TEST_F(PeerTcp, StartsAgainAfterStopAndReportsPortsInUse)
{
    Peer first(Config("127.0.0.203"));
    ASSERT_TRUE(first.Start()) << first.LastError();
    Peer second(Config("127.0.0.203"));
    EXPECT_FALSE(second.Start());
    EXPECT_NE(second.LastError().find("7778"), std::string::npos) << second.LastError();
    EXPECT_FALSE(second.Running());

    // Three rounds of Stop and Start on one address show that each Stop frees the ports for the
    // next Start.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        first.Stop();
        EXPECT_FALSE(first.Running());
        ASSERT_TRUE(first.Start()) << first.LastError();
        TcpClient client(first.Address(), kAuthPort);
        client.Send(EncodeRequest(kReqLeave, "hero", {}));
        EXPECT_EQ(client.ReadToClose(), (Bytes{6, 0, 0}));
    }
}
