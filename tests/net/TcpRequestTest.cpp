/*
 * Drives the client's TCP exchanges with the loopback auth and world servers through a Harness.
 * The tests check byte-exact request layouts, the consistency checks on world-list bodies, replies
 * split into pieces or cut short, and each log-in reply type with its event and state. They also
 * cover world selection, request time-outs, game messages carried through the lobby, and log-out.
 * Each case builds a fresh Harness and sets the server's respond function. It then steps until the
 * expected request or event appears, and bounds any wait whose event may never come.
 */
#include "LoopbackServers.h"

#include <gtest/gtest.h>

using namespace loop;

namespace {

// Logs in with the default scripts; the auth server then answers the world-list request with `list`.
bool LogIn(Harness& h)
{
    h.InstallDefaultScripts();
    // Login returning 0 only shows the request could start; the LOGGED_IN wait confirms that the
    // reply was accepted.
    return h.comms.Login(h.ip.c_str(), "tester", "hash") == 0 && h.WaitEvent(netid::LOGGED_IN);
}

} // namespace

TEST(TcpRequests, LoginRequestIsFiftySevenBytesOfPaddedTexts)
{
    Harness h;
    ASSERT_TRUE(LogIn(h));
    ASSERT_EQ(h.auth->rawRequests.size(), 1u);
    // Traced layout: type byte 1, a 16-bit length of 54 (21 + 33), then the account padded to 21
    // bytes and the hash padded to 33, so 1 + 2 + 54 = 57 bytes in all.
    const Bytes expected = Cat({{1}, U16(54), Text("tester", 21), Text("hash", 33)});
    EXPECT_EQ(h.auth->rawRequests[0], expected);
    EXPECT_EQ(h.comms.GetState(), STAT_AUTHORIZED);
    EXPECT_EQ(h.comms.Login(h.ip.c_str(), "tester", "hash"), -1) << "log-in only from the running state";
}

TEST(TcpRequests, AccountNameOfThirteenCharactersTravelsWithoutTerminator)
{
    Harness h;
    h.InstallDefaultScripts();
    // The log-in reply fills the 13-byte account field exactly and adds two trailing bytes; the
    // later request must reuse those 13 bytes with no terminator.
    h.auth->respond = [&](const TcpRequest& r) -> std::optional<TcpReply> {
        if (r.type == 1)
            return TcpReply{3, Cat({Text("thirteenchars", 13), Bytes{'x', 'y'}})};
        return TcpReply{5, WorldListBody(1, h.ip)};
    };
    ASSERT_EQ(h.comms.Login(h.ip.c_str(), "thirteenchars", "hash"), 0);
    ASSERT_TRUE(h.WaitEvent(netid::LOGGED_IN));
    h.comms.GetWorld(3, nullptr);
    ASSERT_TRUE(h.WaitEvent(netid::WORLD_LIST));
    ASSERT_EQ(h.auth->rawRequests.size(), 2u);
    // Type 4 with a length of 13: the world-list request carries only the account field.
    EXPECT_EQ(h.auth->rawRequests[1], Cat({{4}, U16(13), Text("thirteenchars", 13)}));
}

struct WorldListCase {
    const char* what;
    Bytes body;
    bool accepted;
    uint16_t worlds;
};

TEST(TcpRequests, WorldListsAreAcceptedOnlyWhenConsistent)
{
    Bytes shortByOne = WorldListBody(2, "127.0.0.1");
    // Dropping the last byte leaves the body one byte shorter than its world count implies.
    shortByOne.pop_back();
    Bytes overlong = WorldListBody(2, "127.0.0.1");
    // Bytes 2 to 25 become 'N', filling the name field with no terminator; the name read back must
    // still stop at 24 characters.
    for (size_t i = 0; i < 24; ++i)
        overlong[2 + i] = 'N';                                  // a name filling its whole field
    const WorldListCase cases[] = {
        {"no world", WorldListBody(0, "127.0.0.1"), true, 0},
        {"one world", WorldListBody(1, "127.0.0.1"), true, 1},
        {"twenty worlds", WorldListBody(20, "127.0.0.1"), true, 20},
        {"a name filling its field", overlong, true, 2},
        {"count of 501", Cat({U16(501), Bytes(100, 0)}), false, 0},
        {"length does not match", Cat({WorldListBody(2, "127.0.0.1"), Bytes{0}}), false, 0},
        {"short by one byte", shortByOne, false, 0},
        {"empty body", Bytes{}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        ASSERT_TRUE(LogIn(h));
        // The reply is set after log-in, so only the world-list request receives the case's body.
        h.auth->respond = [&](const TcpRequest&) -> std::optional<TcpReply> { return TcpReply{5, c.body}; };
        h.comms.GetWorld(3, nullptr);
        ASSERT_TRUE(h.StepUntil([&] { return h.auth->requests.size() == 2; }));
        // The event gets a bounded 300 steps, because rejected bodies never produce it.
        h.StepUntil([&] { return h.Saw(netid::WORLD_LIST); }, 300);
        EXPECT_EQ(h.Saw(netid::WORLD_LIST), c.accepted);
        // Count starts at 99, so a rejected list must reset it to 0 rather than leave it
        // untouched.
        uint16_t count = 99;
        const WorldEntry* first = h.comms.GetWorld(1, &count);
        EXPECT_EQ(count, c.worlds);
        if (c.worlds > 0) {
            ASSERT_NE(first, nullptr);
            EXPECT_LE(std::string(first->name).size(), 24u);
            EXPECT_EQ(std::string(first->address), "127.0.0.1");
            int seen = 0;
            // The loop counts the non-null results of mode 2 and expects exactly the list's count.
            while (h.comms.GetWorld(2, nullptr))
                ++seen;
            EXPECT_EQ(seen, c.worlds);
        }
    }
}

TEST(TcpRequests, RepliesArrivingInPiecesAreJoinedInOrder)
{
    Harness h;
    ASSERT_TRUE(LogIn(h));
    h.auth->respond = [&](const TcpRequest&) -> std::optional<TcpReply> {
        // Three worlds at an address other than the harness's, so the parsed address can only come
        // from the joined body.
        TcpReply r{5, WorldListBody(3, "10.1.2.3")};
        r.pieces = 7;                                          // the header itself is split
        return r;
    };
    h.comms.GetWorld(3, nullptr);
    ASSERT_TRUE(h.WaitEvent(netid::WORLD_LIST));
    uint16_t count = 0;
    const WorldEntry* w = h.comms.GetWorld(1, &count);
    ASSERT_EQ(count, 3);
    EXPECT_STREQ(w->name, "World 1");
    EXPECT_STREQ(w->address, "10.1.2.3");
}

struct ReplyCase {
    const char* what;
    TcpReply reply;
    uint16_t event;          // 0: none
    int state;
};

TEST(TcpRequests, LoginRepliesGiveTheirEventsAndRefuseMalformedOnes)
{
    // 1025 bytes is one past the 1024 limit. announcesMore sends 10 bytes but claims 1025, and
    // cutShort splits its 13 bytes into three pieces and closes early.
    TcpReply tooLong{3, Bytes(1025, 1)};
    TcpReply announcesMore{3, Bytes(10, 1)};
    announcesMore.announced = 1025;
    TcpReply cutShort{3, Text("tester", 13)};
    cutShort.pieces = 3;
    cutShort.closeEarly = true;
    // A reply the client cannot finish leaves it authorizing with no event. Refusals and an
    // account in use return it to running, and the account and billing problems disconnect it.
    const ReplyCase cases[] = {
        {"accepted", TcpReply{3, Text("tester", 13)}, netid::LOGGED_IN, STAT_AUTHORIZED},
        {"account name shorter than its field", TcpReply{3, Bytes{'a', 'b'}}, 0, STAT_AUTHORIZING},
        {"refused", TcpReply{7, {}}, netid::WORLD_REFUSED, STAT_RUNNING},
        {"account in use", TcpReply{54, {}}, netid::COMMS_IN_USE, STAT_RUNNING},
        {"account disabled", TcpReply{55, {}}, netid::COMMS_DISABLED, STAT_DISCONNECTED},
        {"no credit", TcpReply{68, {}}, netid::NO_CREDIT, STAT_DISCONNECTED},
        {"billing issue", TcpReply{69, {}}, netid::BILLING_ISSUE, STAT_DISCONNECTED},
        {"server ends the exchange", TcpReply{2, {}}, netid::DISCONNECTED, STAT_DISCONNECTED},
        {"unknown reply type", TcpReply{99, Bytes{1, 2}}, 0, STAT_AUTHORIZING},
        {"body over 1024 bytes", tooLong, netid::DISCONNECTED, STAT_DISCONNECTED},
        {"announces more than 1024 bytes", announcesMore, netid::DISCONNECTED, STAT_DISCONNECTED},
        {"closed before the body is whole", cutShort, 0, STAT_AUTHORIZING},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        h.auth->respond = [&](const TcpRequest&) -> std::optional<TcpReply> { return c.reply; };
        ASSERT_EQ(h.comms.Login(h.ip.c_str(), "tester", "hash"), 0);
        ASSERT_TRUE(h.StepUntil([&] { return h.auth->requests.size() == 1; }));
        // Bounded to 300 steps, since several cases raise no event at all.
        h.StepUntil([&] { return !h.events.empty(); }, 300);
        if (c.event == 0) {
            EXPECT_TRUE(h.events.empty());
        } else {
            ASSERT_FALSE(h.events.empty());
            EXPECT_EQ(h.events[0].id, c.event);
        }
        EXPECT_EQ(h.comms.GetState(), c.state);
    }
}

TEST(TcpRequests, ARefusedLoginCanBeTriedAgain)
{
    Harness h;
    int tries = 0;
    h.auth->respond = [&](const TcpRequest&) -> std::optional<TcpReply> {
        // The first log-in is refused with type 7 and the second is accepted, which shows the
        // refusal left the client in a state that Login takes.
        return ++tries == 1 ? TcpReply{7, {}} : TcpReply{3, Text("tester", 13)};
    };
    ASSERT_EQ(h.comms.Login(h.ip.c_str(), "tester", "hash"), 0);
    ASSERT_TRUE(h.WaitEvent(netid::WORLD_REFUSED));
    ASSERT_EQ(h.comms.Login(h.ip.c_str(), "tester", "hash"), 0);
    EXPECT_TRUE(h.WaitEvent(netid::LOGGED_IN));
}

TEST(TcpRequests, SelectWorldCountsFromOneAndRefusesWorldsPastTheList)
{
    {
        Harness h;
        ASSERT_TRUE(LogIn(h));
        h.comms.GetWorld(3, nullptr);
        ASSERT_TRUE(h.WaitEvent(netid::WORLD_LIST));
        EXPECT_EQ(h.comms.SelectWorld(0), 0) << "0 is taken as the first world";
        EXPECT_TRUE(h.WaitEvent(netid::WORLD_ACCEPTED));
        ASSERT_EQ(h.world->rawRequests.size(), 1u);
        // The world request is type 10 with the 13-byte account as its whole body.
        EXPECT_EQ(h.world->rawRequests[0], Cat({{10}, U16(13), Text("tester", 13)}));
    }
    {
        Harness h;
        ASSERT_TRUE(LogIn(h));
        h.comms.GetWorld(3, nullptr);
        ASSERT_TRUE(h.WaitEvent(netid::WORLD_LIST));
        // An index past the default list fails at once, sets the error and disconnects the client.
        EXPECT_EQ(h.comms.SelectWorld(2), -1);
        EXPECT_EQ(h.comms.GetError(), COMMS_ERR_NO_SUCH_WORLD);
        EXPECT_TRUE(h.WaitEvent(netid::DISCONNECTED));
    }
    {
        Harness h;
        ASSERT_TRUE(LogIn(h));
        // No world list has been fetched yet, so any selection fails with the no-worlds error.
        EXPECT_EQ(h.comms.SelectWorld(1), -1);
        EXPECT_EQ(h.comms.GetError(), COMMS_ERR_NO_WORLDS);
    }
}

TEST(TcpRequests, ASilentWorldServerIsRefusedAfterTenSeconds)
{
    Harness h;
    ASSERT_TRUE(LogIn(h));
    h.comms.GetWorld(3, nullptr);
    ASSERT_TRUE(h.WaitEvent(netid::WORLD_LIST));
    // Returning nullopt keeps the world server silent, leaving the client's time-out as the only
    // way out.
    h.world->respond = [](const TcpRequest&) -> std::optional<TcpReply> { return std::nullopt; };
    h.comms.SelectWorld(1);
    ASSERT_TRUE(h.StepUntil([&] { return h.world->requests.size() == 1; }));
    // 9999 ms leaves the client one millisecond short of its limit, and 20 steps show no refusal
    // yet; the final millisecond makes it due.
    h.clock.Advance(9999);
    for (int i = 0; i < 20; ++i)
        h.Step();
    EXPECT_FALSE(h.Saw(netid::WORLD_REFUSED));
    h.clock.Advance(1);
    ASSERT_TRUE(h.WaitEvent(netid::WORLD_REFUSED, 20));
    // A refused world returns the client to the authorized state, not to disconnected.
    EXPECT_EQ(h.comms.GetState(), STAT_AUTHORIZED);
}

TEST(TcpRequests, TheLobbyCarriesGameMessagesAsRequestsAndReplies)
{
    Harness h;
    ASSERT_TRUE(LogIn(h));
    h.comms.GetWorld(3, nullptr);
    ASSERT_TRUE(h.WaitEvent(netid::WORLD_LIST));
    h.comms.SelectWorld(1);
    ASSERT_TRUE(h.WaitEvent(netid::WORLD_ACCEPTED));
    h.world->respond = [](const TcpRequest&) -> std::optional<TcpReply> {
        // A type 21 reply carries one game message: its id, a 16-bit length of 3, then the three
        // payload bytes.
        return TcpReply{21, Cat({U16(0xD005), U16(3), Bytes{7, 8, 9}})};
    };
    uint8_t payload[] = {1, 2, 3, 4, 5};
    NetMessage m{0xC031, 5, payload};
    ASSERT_EQ(h.comms.Send(m, 0), 0);
    ASSERT_TRUE(h.WaitEvent(0xD005));
    EXPECT_EQ(h.events.back().payload, (Bytes{7, 8, 9}));
    ASSERT_EQ(h.world->rawRequests.size(), 2u);
    // Length 22 = 13 account bytes + 2 for the id + 2 for the length + 5 payload bytes.
    EXPECT_EQ(h.world->rawRequests[1], Cat({{21}, U16(22), Text("tester", 13), U16(0xC031), U16(5), Bytes{1, 2, 3, 4, 5}}));

    // With the 17 bytes of account, id and length, this body would come to 1022 bytes, which Send
    // refuses.
    Bytes big(1005, 1);
    NetMessage tooBig{0xC031, static_cast<uint16_t>(big.size()), big.data()};
    EXPECT_EQ(h.comms.Send(tooBig, 0), -1) << "a lobby message must fit the request buffer";

    h.world->respond = [](const TcpRequest&) -> std::optional<TcpReply> {
        // The reply announces 40 payload bytes but carries only 3.
        return TcpReply{21, Cat({U16(0xD005), U16(40), Bytes{7, 8, 9}})};
    };
    h.comms.Send(m, 0);
    ASSERT_TRUE(h.StepUntil([&] { return h.world->requests.size() == 3; }));
    const size_t before = h.events.size();
    for (int i = 0; i < 50; ++i)
        h.Step();
    EXPECT_EQ(h.events.size(), before) << "a game message longer than its reply is dropped";

    h.world->respond = [](const TcpRequest&) -> std::optional<TcpReply> { return std::nullopt; };
    h.comms.Send(m, 0);
    ASSERT_TRUE(h.StepUntil([&] { return h.world->requests.size() == 4; }));
    // 10000 ms reaches the same ten-second request time-out that world selection uses.
    h.clock.Advance(10000);
    EXPECT_TRUE(h.WaitEvent(netid::WORLD_REFUSED, 20)) << "the lobby's request time-out";
}

TEST(TcpRequests, LogoutFromTheAuthorizedStateEndsWithDisconnected)
{
    Harness h;
    ASSERT_TRUE(LogIn(h));
    // Logout returns at once in the disconnecting state; the auth server then sees a type 2
    // request and the client ends disconnected.
    EXPECT_EQ(h.comms.Logout(), 0);
    EXPECT_EQ(h.comms.GetState(), STAT_DISCONNECTING_AUTHWORLD);
    ASSERT_TRUE(h.WaitEvent(netid::DISCONNECTED));
    EXPECT_EQ(h.auth->requests.back().type, 2);
    EXPECT_EQ(h.comms.GetState(), STAT_DISCONNECTED);
}
