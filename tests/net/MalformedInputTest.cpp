/*
 * Feeds the client datagrams that each break the wire format in one way, after it has entered a
 * zone, and checks that each bad datagram is dropped while the connection goes on. Each case gets
 * its own harness. A good marker packet follows the case's datagrams, and the events seen before
 * the marker show what, if anything, the client passed on from the bad input. Two more tests give
 * the world server's zone information a wrong length, or an address text that fills its whole
 * field.
 */
#include "LoopbackServers.h"

#include "platform/net/Winsock.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace loop;

namespace {

const uint16_t kMarker = 0x6010;

// A claimed length of zero or more replaces the real one, so a case can announce bytes that never
// came, such as 50 for a 10-byte payload.
Bytes Msg(uint16_t id, const Bytes& payload, int claimed = -1)
{
    const uint16_t length = static_cast<uint16_t>(claimed >= 0 ? claimed : static_cast<int>(payload.size()));
    return Cat({U16(length), U16(id), payload});
}

// The count sits at offset 260 of a 264-byte body that is then cut or padded to size, so a size of
// 200 cuts the count off.
Bytes ZoneList(uint8_t count, size_t size)
{
    Bytes b(264, 0);
    b[0] = 5;
    b[4] = 77;
    b[260] = count;
    b.resize(size);
    return b;
}

// Sends a datagram to the harness's client from a socket of another loopback address.
void SendFromStranger(Harness& h, const Bytes& datagram)
{
    using namespace plat;
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in local;
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = inet_addr("127.0.9.9");
    bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    sockaddr_in to;
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = inet_addr(h.ip.c_str());
    to.sin_port = htons(h.localPortBase);
    for (uint16_t offset = 0; offset < 3; ++offset) {
        to.sin_port = htons(static_cast<uint16_t>(h.localPortBase + offset));
        sendto(s, reinterpret_cast<const char*>(datagram.data()), static_cast<int>(datagram.size()), 0,
               reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    closesocket(s);
}

struct DatagramCase {
    const char* what;
    std::vector<Bytes> datagrams;
    std::vector<uint16_t> expected;        // messages before the marker
    bool fromHelloPort = false;
    bool fromStranger = false;
};

} // namespace

TEST(MalformedInput, BadDatagramsAreDroppedAndTheConnectionGoesOn)
{
    const Bytes good = Msg(0x6001, Bytes{1, 2});
    Bytes garbage(40, 0xEE);
    Bytes tooMuch = Compress(Bytes(3000, 0));
    const DatagramCase cases[] = {
        {"three bytes", {Bytes{21, 0, 1}}, {}},
        {"empty datagram", {Bytes{}}, {}},
        {"message claims more than was received", {EncodePacket({21, 0, 1, 0, Msg(0x6002, Bytes(10, 1), 50)})}, {}},
        {"second message claims more", {EncodePacket({21, 0, 1, 0, Cat({good, Msg(0x6003, Bytes(3, 1), 50)})})}, {0x6001}},
        {"message over 1024 bytes", {EncodePacket({21, 0, 1, 0, Cat({Msg(0x6004, Bytes(1100, 1)), good})})}, {}},
        {"message header cut short", {EncodePacket({21, 0, 1, 0, Cat({good, Bytes{5, 0, 1}})})}, {0x6001}},
        {"bad compressed data", {EncodePacket({21, 0, 1, 1, garbage})}, {}},
        {"decompresses past 1532 bytes", {EncodePacket({21, 0, 1, 1, tooMuch})}, {}},
        {"datagram over 1536 bytes", {EncodePacket({21, 0, 1, 0, Cat({good, Bytes(1600, 0)})})}, {}},
        {"unknown delivery class", {EncodePacket({21, 0, 9, 0, good})}, {}},
        {"acknowledgements shorter than ten bytes", {EncodePacket({20, 0, 1, 0, Bytes{3, 4, 5}})}, {}},
        {"acknowledgements then a message", {EncodePacket({20, 0, 1, 0, Cat({Bytes(10, 0), good})})}, {0x6001}},
        {"zone list shorter than 264 bytes", {EncodePacket({14, 40, 3, 0, ZoneList(1, 200)})}, {}},
        {"zone list with 65 locations", {EncodePacket({14, 41, 3, 0, ZoneList(65, 264)})}, {}},
        {"zone list compressed past 264 bytes", {EncodePacket({14, 42, 3, 1, Compress(Bytes(600, 0))})}, {}},
        {"guaranteed packet twice", {EncodePacket({21, 43, 3, 0, good}), EncodePacket({21, 43, 3, 0, good})}, {0x6001}},
        {"from the zone server's first port", {EncodePacket({21, 0, 1, 0, good})}, {}, true},
        {"from another address", {EncodePacket({21, 0, 1, 0, good})}, {}, false, true},
        {"unknown packet type", {EncodePacket({99, 0, 1, 0, good})}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        ASSERT_TRUE(h.EnterZone());
        // Clears what entering the zone produced, so the events list starts with this case's own.
        h.TakeEvents();
        for (const auto& d : c.datagrams) {
            if (c.fromStranger)
                SendFromStranger(h, d);
            else
                h.zone->SendRaw(d, !c.fromHelloPort);
        }
        // Waiting for the marker shows the connection still reads input, and anything the bad
        // datagrams let through shows up before it.
        h.zone->SendRaw(EncodePacket({21, 0, 1, 0, Msg(kMarker, Bytes{9})}));
        ASSERT_TRUE(h.WaitEvent(kMarker));
        std::vector<uint16_t> before;
        for (const auto& e : h.events) {
            if (e.id == kMarker)
                break;
            before.push_back(e.id);
        }
        EXPECT_EQ(before, c.expected);
        EXPECT_EQ(h.comms.GetState(), STAT_PLAYING);
    }
}

TEST(MalformedInput, ZoneInformationOfTheWrongLengthIsIgnored)
{
    Harness h;
    h.InstallDefaultScripts();
    ASSERT_TRUE(h.SelectWorld());
    // Every request gets a type 13 reply of 55 bytes. That is one fewer than the 32 bytes of
    // numbers plus the 24-byte text that the next test's reply carries.
    h.world->respond = [](const TcpRequest&) -> std::optional<TcpReply> { return TcpReply{13, Bytes(55, 1)}; };
    h.comms.RequestZone(0);
    ASSERT_TRUE(h.StepUntil([&] { return h.world->requests.size() == 2; }));
    for (int i = 0; i < 50; ++i)
        h.Step();
    EXPECT_EQ(h.comms.GetState(), STAT_GETTING_ZONE_INFO);
    EXPECT_TRUE(h.zone->hellos.empty());
}

TEST(MalformedInput, AddressTextsFillingTheirFieldAreCutAndTerminated)
{
    Harness h;
    h.InstallDefaultScripts();
    Bytes info;
    for (int i = 0; i < 8; ++i)
        info = Cat({info, U32(0)});
    h.world->respond = [&](const TcpRequest& r) -> std::optional<TcpReply> {
        if (r.type == 10)
            return TcpReply{6, {}};
        // 32 zero bytes, then 24 sevens with no terminator, so the text fills its whole field.
        return TcpReply{13, Cat({info, Bytes(24, '7')})};
    };
    ASSERT_TRUE(h.SelectWorld());
    h.comms.RequestZone(0);
    ASSERT_TRUE(h.StepUntil([&] { return h.comms.GetState() == STAT_CONNECTING_TO_ZONE; }));
    EXPECT_TRUE(h.zone->hellos.empty()) << "an address of 24 sevens names no server here";
}
