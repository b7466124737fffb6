/*
 * Checks the peer's wire codec against byte tables written out from the protocol's layout. It
 * covers the TCP frames of the login and world servers, the fixed-width request bodies and how
 * they are read, datagram headers with acknowledgements and packed game messages, the refusal of
 * malformed or oversized datagrams, and compression of larger payloads. Each encoding is compared
 * whole, and each decoder is fed exact, short and overlong inputs.
 */
#include "ByteTables.h"
#include "tools/peer/PeerCodec.h"

#include <gtest/gtest.h>

#include <string>

using namespace peer;
using namespace peertest;

namespace {

// A phrase of 27 characters repeated, so longer patterns compress well.
Bytes Pattern(size_t n)
{
    Bytes b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = static_cast<uint8_t>("the zone server says hello "[i % 27]);
    return b;
}

// A linear congruential step that keeps the top byte. Output is fixed by the seed and barely
// compressible.
Bytes Noise(size_t n, uint32_t seed)
{
    Bytes b(n);
    for (auto& v : b) {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<uint8_t>(seed >> 24);
    }
    return b;
}

} // namespace

// Each frame is a type byte, a 16-bit little-endian body length, then the body. For the login
// request, 54 = 21 (account) + 33 (hash). For the zone information request, 14 = 13 (account) + 1.
// A world entry is a 24-byte name, a 24-byte address and a little-endian 16-bit status, so 0x0102
// is written 02 01.
TEST(PeerCodec, TcpFramesMatchTheLayout)
{
    struct Case { const char* what; Bytes got; Bytes want; };
    const Case cases[] = {
        {"body-less accept", EncodeFrame(kReplyAccept, {}), {6, 0, 0}},
        {"log-in accepted", EncodeFrame(kReplyLoggedIn, Text("hero", 13)), Cat({{3, 13, 0}, Text("hero", 13)})},
        {"log-in request is 57 bytes", EncodeLoginRequest("hero", "0123456789abcdef0123456789abcdef"),
         Cat({{1, 54, 0}, Text("hero", 21), Text("0123456789abcdef0123456789abcdef", 33)})},
        {"13-character account has no terminator", EncodeRequest(kReqWorldList, "thirteenchars", {}),
         Cat({{4, 13, 0}, Text("thirteenchars", 13)})},
        {"zone information request", EncodeRequest(kReqZoneInfo, "hero", {2}), Cat({{12, 14, 0}, Text("hero", 13), {2}})},
        {"empty world list", EncodeWorldList({}), {0, 0}},
        {"one world", EncodeWorldList({{"Amber", "127.0.0.2", 0x0102}}),
         Cat({{1, 0}, Text("Amber", 24), Text("127.0.0.2", 24), {0x02, 0x01}})},
        {"world name cut at its field", EncodeWorldList({{std::string(30, 'w'), "a", 0}}),
         Cat({{1, 0}, Bytes(24, 'w'), Text("a", 24), {0, 0}})},
        {"zone information", EncodeZoneInfo({7, 0x01020304, 9, 1.0f, -2.0f, 0.5f, 0.0f, 0}, "127.0.0.9"),
         Cat({{7, 0, 0, 0, 4, 3, 2, 1, 9, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0, 0, 0, 0, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0},
              Text("127.0.0.9", 24)})},
        {"game message", EncodeGameMessage(0xA030, {1, 2, 3}), {0x30, 0xA0, 3, 0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.got, c.want);
    }
    // The zone information keeps its fixed size even when every value is zero and the address is
    // one character long.
    EXPECT_EQ(EncodeZoneInfo({}, "x").size(), kZoneInfoSize);
}

TEST(PeerCodec, RequestsAreReadWithinTheirBytes)
{
    const Bytes login = Cat({Text("hero", 21), Text("hash", 33)});
    LoginRequest l = DecodeLoginRequest(login);
    EXPECT_TRUE(l.ok);
    EXPECT_EQ(l.account, "hero");
    EXPECT_EQ(l.passwordHash, "hash");
    // One byte short of the 54-byte body is refused.
    EXPECT_FALSE(DecodeLoginRequest(Bytes(login.begin(), login.end() - 1)).ok);
    // Fields filled to the brim are cut at the field, not read on into the next one.
    l = DecodeLoginRequest(Cat({Bytes(21, 'n'), Bytes(33, 'h')}));
    EXPECT_EQ(l.account, std::string(21, 'n'));
    EXPECT_EQ(l.passwordHash, std::string(33, 'h'));
    EXPECT_EQ(RequestAccount(Text("thirteenchars", 13)), "thirteenchars");
    // The account is read from at most 13 bytes. A body that is shorter yields what is there, and
    // an empty body yields an empty account.
    EXPECT_EQ(RequestAccount({'a', 'b'}), "ab");
    EXPECT_EQ(RequestAccount({}), "");

    // The body is a 13-byte account, 8 bytes holding param1 as a little-endian 32-bit value first,
    // and UTF-16LE text padded with zeros: 13 + 8 + 4 + 156 = 181 bytes. Dropping one byte makes
    // the decoder refuse it.
    Bytes chat = Cat({Text("hero", 13), {5, 0, 0, 0, 0, 0, 0, 0}, {'h', 0, 'i', 0}, Bytes(156, 0)});
    GroupChatRequest g = DecodeGroupChat(chat);
    EXPECT_TRUE(g.ok);
    EXPECT_EQ(g.param1, 5u);
    EXPECT_EQ(g.text, u"hi");
    chat.pop_back();
    EXPECT_FALSE(DecodeGroupChat(chat).ok);

    // After the account comes a little-endian 32-bit recipient hash, so bytes 78 56 34 12 read as
    // 0x12345678.
    const Bytes mail = Cat({Text("hero", 13), {0x78, 0x56, 0x34, 0x12}, {'o', 0, 'k', 0}, Bytes(156, 0)});
    MailRequest m = DecodeMailSend(mail);
    EXPECT_TRUE(m.ok);
    EXPECT_EQ(m.recipientHash, 0x12345678u);
    EXPECT_EQ(m.text, u"ok");

    // A game message body is a 16-bit id, a 16-bit length, then the payload. It is accepted only
    // when the length matches the remaining bytes exactly.
    struct Case { const char* what; Bytes body; bool ok; };
    const Case cases[] = {
        {"whole", {0x10, 0x60, 2, 0, 9, 9}, true},
        {"empty payload", {0x10, 0x60, 0, 0}, true},
        {"short header", {0x10, 0x60, 2}, false},
        {"length beyond the bytes", {0x10, 0x60, 3, 0, 9, 9}, false},
        {"bytes beyond the length", {0x10, 0x60, 1, 0, 9, 9}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameMessage msg;
        EXPECT_EQ(DecodeGameMessage(c.body.data(), c.body.size(), msg), c.ok);
    }
}

TEST(PeerCodec, DatagramHeaderAndMessages)
{
    Bytes payload;
    // Inside a datagram each message is written length first, then id, then payload. This is the
    // reverse of EncodeGameMessage, which puts the id first.
    AppendMessage(payload, 0x6010, {0xAA, 0xBB});
    AppendMessage(payload, 0xC008, {});
    EXPECT_EQ(payload, (Bytes{2, 0, 0x10, 0x60, 0xAA, 0xBB, 0, 0, 0x08, 0xC0}));
    // The datagram header is four bytes: type, sequence, delivery class and a compression flag,
    // where 0 means plain.
    EXPECT_EQ(EncodeDatagram(kPktMessages, 7, kGuaranteedLow, 0, payload),
              Cat({{21, 7, 7, 0}, payload}));
    // The acknowledgement block is always 10 bytes. Zero entries are skipped and the rest is
    // padded with zeros, so {3, 0, 9} becomes 3 9 followed by eight zeros. Eleven entries are cut
    // to ten, and decoding skips zeros and stops at ten.
    EXPECT_EQ(MakeDatagram(kPktAcks, 0, kQuick, EncodeAcks({3, 0, 9})), (Bytes{20, 0, 1, 0, 3, 9, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(EncodeAcks({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(DecodeAcks({4, 0, 6}), (std::vector<uint8_t>{4, 6}));
    EXPECT_EQ(DecodeAcks({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}).size(), 10u);

    // SplitMessages reports whether the bytes from the offset were used up exactly. Messages
    // parsed before a fault are still output, which is why the faulty cases count 2.
    struct Case { const char* what; Bytes payload; size_t offset; bool whole; size_t messages; };
    const Case cases[] = {
        {"two messages", payload, 0, true, 2},
        {"after ten acknowledgement bytes", Cat({Bytes(10, 1), payload}), 10, true, 2},
        {"nothing", {}, 0, true, 0},
        {"two stray bytes", Cat({payload, {1, 0}}), 0, false, 2},
        {"last message claims more than remains", Cat({payload, {9, 0, 1, 0, 1}}), 0, false, 2},
        {"offset past the end", payload, 11, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<GameMessage> out;
        EXPECT_EQ(SplitMessages(c.payload, c.offset, out), c.whole);
        EXPECT_EQ(out.size(), c.messages);
    }
}

TEST(PeerCodec, MalformedDatagramsAreRefused)
{
    Bytes packed;
    // 2000 zero bytes pack small but unpack past the 1532-byte payload limit, for the last case
    // below.
    ASSERT_TRUE(Compress(Bytes(2000, 0).data(), 2000, packed));
    struct Case { const char* what; Bytes datagram; DecodeStatus status; };
    // The header takes 4 bytes and the payload at most 1532, so 1536 bytes pass and 1537 bytes are
    // TooLong. With the flag at 1, an empty, garbled or oversized packed payload is
    // BadCompression.
    const Case cases[] = {
        {"empty", {}, DecodeStatus::Short},
        {"three header bytes", {21, 0, 1}, DecodeStatus::Short},
        {"header only", {21, 0, 1, 0}, DecodeStatus::Ok},
        {"largest", Cat({{21, 0, 1, 0}, Bytes(1532, 0)}), DecodeStatus::Ok},
        {"one byte too long", Cat({{21, 0, 1, 0}, Bytes(1533, 0)}), DecodeStatus::TooLong},
        {"compressed garbage", Cat({{21, 0, 1, 1}, Noise(40, 3)}), DecodeStatus::BadCompression},
        {"compressed, empty", {21, 0, 1, 1}, DecodeStatus::BadCompression},
        {"restores past 1532 bytes", Cat({{21, 0, 1, 1}, packed}), DecodeStatus::BadCompression},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Packet p;
        EXPECT_EQ(DecodeDatagram(c.datagram.data(), c.datagram.size(), p), c.status);
    }
}

TEST(PeerCodec, PayloadsAbove500BytesGoCompressedWhenThatIsShorter)
{
    // A payload is compressed only when it is above 500 bytes and the packed form is shorter. 500
    // zero bytes stay plain at the threshold, and noise stays plain because packing does not
    // shrink it.
    struct Case { const char* what; Bytes payload; uint8_t flag; };
    const Case cases[] = {
        {"500 zero bytes stay plain", Bytes(500, 0), 0},
        {"501 zero bytes go compressed", Bytes(501, 0), 1},
        {"1 KB of text goes compressed", Pattern(1024), 1},
        {"600 bytes of noise stay plain", Noise(600, 7), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes d = MakeDatagram(kPktMessages, 4, kGuaranteed, c.payload);
        ASSERT_GE(d.size(), 4u);
        EXPECT_EQ(d[0], kPktMessages);
        EXPECT_EQ(d[1], 4);
        EXPECT_EQ(d[2], kGuaranteed);
        EXPECT_EQ(d[3], c.flag);
        // Compression never makes a datagram longer than its plain form.
        EXPECT_LE(d.size(), 4 + c.payload.size());
        Packet p;
        ASSERT_EQ(DecodeDatagram(d.data(), d.size(), p), DecodeStatus::Ok);
        EXPECT_EQ(p.payload, c.payload);
    }
    // The last argument turns compression off, so even 900 zero bytes go plain.
    EXPECT_EQ(MakeDatagram(kPktMessages, 0, kQuick, Bytes(900, 0), 0)[3], 0) << "compression can be switched off";

    Bytes small;
    Bytes out;
    ASSERT_TRUE(Compress(Pattern(1500).data(), 1500, small));
    EXPECT_TRUE(Decompress(small.data(), small.size(), 1500, out));
    EXPECT_EQ(out, Pattern(1500));
    // Decompress refuses output beyond the given limit, so 1500 bytes do not fit a limit of 1499.
    EXPECT_FALSE(Decompress(small.data(), small.size(), 1499, out)) << "the output limit holds";
    EXPECT_FALSE(Decompress(small.data(), small.size() - 1, 1500, out)) << "truncated input";
}

TEST(PeerCodec, ZoneListLayout)
{
    // The zone list is a little-endian 32-bit id, then 32-bit entries up to offset 260 with zeros
    // after the given ones, then a 32-bit count at 260. That gives 264 bytes in all.
    const Bytes list = EncodeZoneList(0x11223344, {5, 6}, 2);
    ASSERT_EQ(list.size(), kZoneListSize);
    EXPECT_EQ(Bytes(list.begin(), list.begin() + 12), (Bytes{0x44, 0x33, 0x22, 0x11, 5, 0, 0, 0, 6, 0, 0, 0}));
    EXPECT_EQ(Bytes(list.begin() + 12, list.begin() + 260), Bytes(248, 0));
    EXPECT_EQ(Bytes(list.begin() + 260, list.end()), (Bytes{2, 0, 0, 0}));
    // The count is not checked against the entries or against the 64 slots between offsets 4 and
    // 260.
    EXPECT_EQ(EncodeZoneList(1, {}, 65)[260], 65) << "the count is written as given";
}
