/*
 * Checks how game messages sent while playing are routed. Some become world-server requests with
 * the account put in front, and the server's reply of 6 or 7 picks the event raised. Group chat is
 * rewritten into a request of its own, zone chat goes only by UDP to the zone server, and friend
 * updates go both ways. A game message in a world-server reply reaches the player as its own
 * event.
 */
#include "LoopbackServers.h"

#include <gtest/gtest.h>

using namespace loop;

namespace {

// Up to 80 UTF-16 characters are stored low byte first in 160 bytes, followed by type, param1, a
// zero word and eight zero bytes: 180 bytes in all.
Bytes ChatPayload(const std::u16string& text, uint32_t type, uint32_t param1)
{
    Bytes b(160, 0);
    for (size_t i = 0; i < text.size() && i < 80; ++i) {
        b[2 * i] = static_cast<uint8_t>(text[i]);
        b[2 * i + 1] = static_cast<uint8_t>(text[i] >> 8);
    }
    return Cat({b, U32(type), U32(param1), U32(0), Bytes(8, 0)});
}

Bytes Account() { return Text("tester", 13); }

struct ServiceCase {
    const char* what;
    uint16_t id;
    Bytes payload;
    uint8_t reply;                 // the world server's answer
    Bytes request;                 // the request as it must arrive, header included
    uint16_t event;                // 0: none
    bool alsoOverUdp;
};

} // namespace

TEST(WorldServices, ZoneRequestsToTheWorldServerAndTheirResults)
{
    // A 32-bit value, 160 text bytes, a 16-bit value and two zero bytes; the mail request keeps
    // only the first two fields.
    Bytes mail = Cat({U32(0xABCD), Bytes(160, 'm'), U16(3), Bytes(2, 0)});
    // The expected request keeps only the first six text bytes and has the rest zeroed.
    Bytes mailText(160, 0);
    for (int i = 0; i < 6; ++i)
        mailText[static_cast<size_t>(i)] = 'm';
    const Bytes chat16 = ChatPayload(u"hello group", 16, 42);
    // Group chat (type 16) becomes request 38 with length 181 = 13 + 4 + 4 + 160, with param1 (42)
    // and a zero word placed ahead of the text. Mail requests are 13 + 4 + 160 = 177, and friend
    // updates are 13 + 4 = 17.
    const ServiceCase cases[] = {
        {"group chat", 0xC020, chat16, 6,
         Cat({{38}, U16(181), Account(), U32(42), U32(0), Bytes(chat16.begin(), chat16.begin() + 160)}), 0, false},
        {"mail sent", 0x6017, mail, 6, Cat({{39}, U16(177), Account(), U32(0xABCD), mailText}), netid::MAIL_SEND_OK, false},
        {"mail refused", 0x6017, mail, 7, Cat({{39}, U16(177), Account(), U32(0xABCD), mailText}), netid::MAIL_SEND_FAIL, false},
        {"mail asked for", 0xA018, {}, 6, Cat({{42}, U16(13), Account()}), netid::MAIL_OK, false},
        {"no mail", 0xA018, {}, 7, Cat({{42}, U16(13), Account()}), netid::MAIL_FAIL, false},
        {"message of the day list", 0xA019, {}, 6, Cat({{41}, U16(13), Account()}), 0, false},
        {"message of the day version", 0xA031, Bytes{9}, 6, Cat({{63}, U16(14), Account(), Bytes{9}}), 0, false},
        {"message of the day line", 0xA032, Bytes{9, 3}, 6, Cat({{64}, U16(15), Account(), Bytes{9, 3}}), 0, false},
        {"friend update", 0xC022, U32(77), 6, Cat({{36}, U16(17), Account(), U32(77)}), netid::FRIEND_UPDATE_ACCEPTED, true},
        {"friend update refused", 0xC022, U32(77), 7, Cat({{36}, U16(17), Account(), U32(77)}), netid::FRIEND_UPDATE_REFUSED, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        ASSERT_TRUE(h.EnterZone());
        // Clears the events from entering the zone, so only this case's event is checked.
        h.TakeEvents();
        const uint8_t reply = c.reply;
        h.world->respond = [reply](const TcpRequest&) -> std::optional<TcpReply> { return TcpReply{reply, {}}; };
        Bytes payload = c.payload;
        NetMessage m{c.id, static_cast<uint16_t>(payload.size()), payload.data()};
        h.clock.Advance(100);
        ASSERT_EQ(h.comms.Send(m, 7), 0);
        // Entering the zone made the first two world requests, so the third is the one this send
        // produced.
        ASSERT_TRUE(h.StepUntil([&] { return h.world->rawRequests.size() == 3; }));
        EXPECT_EQ(h.world->rawRequests[2], c.request);
        // Fifty steps give the reply and any UDP copy time to arrive; cases with no event must
        // have raised nothing at all.
        for (int i = 0; i < 50; ++i)
            h.Step();
        if (c.event != 0) {
            EXPECT_TRUE(h.Saw(c.event));
        } else {
            EXPECT_TRUE(h.events.empty());
        }
        EXPECT_EQ(!h.zone->delivered.empty(), c.alsoOverUdp);
    }
}

TEST(WorldServices, ChatOfTheZoneGoesOverUdp)
{
    Harness h;
    ASSERT_TRUE(h.EnterZone());
    Bytes chat = ChatPayload(u"hello zone", 2, 0);
    NetMessage m{0xC020, static_cast<uint16_t>(chat.size()), chat.data()};
    h.clock.Advance(100);
    ASSERT_EQ(h.comms.Send(m, 7), 0);
    ASSERT_TRUE(h.StepUntil([&] { return !h.zone->delivered.empty(); }));
    // Type 2 chat reaches the zone server byte for byte, with no world request besides the two
    // from entering.
    EXPECT_EQ(h.zone->delivered[0].payload, chat);
    EXPECT_EQ(h.world->requests.size(), 2u) << "no request to the world server";
}

TEST(WorldServices, AGameMessageFromTheWorldServerReachesThePlayer)
{
    Harness h;
    ASSERT_TRUE(h.EnterZone());
    h.world->respond = [](const TcpRequest&) -> std::optional<TcpReply> {
        // A type 21 reply wraps a game message, which the client raises as an event with that
        // message's id and payload.
        return TcpReply{21, Cat({U16(0xA016), U16(4), Bytes{1, 2, 3, 4}})};
    };
    uint8_t none = 0;
    NetMessage m{0xA019, 0, &none};
    ASSERT_EQ(h.comms.Send(m, 7), 0);
    ASSERT_TRUE(h.WaitEvent(0xA016));
    EXPECT_EQ(h.Last(0xA016).payload, (Bytes{1, 2, 3, 4}));
}
