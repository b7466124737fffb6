#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The wire formats of the game servers, written on the servers' side: TCP request and reply frames, the
// records inside them, the 4-byte UDP packet header, messages inside a packet, acknowledgement bytes and
// LZO1X-1 compression. Nothing here is shared with the client's network code, so each side checks the
// other.
namespace peer {

using Bytes = std::vector<uint8_t>;

// TCP request types (client to server).
inline constexpr uint8_t kReqLogin = 1;
inline constexpr uint8_t kReqLeave = 2;
inline constexpr uint8_t kReqWorldList = 4;
inline constexpr uint8_t kReqSelectWorld = 10;
inline constexpr uint8_t kReqZoneInfo = 12;
inline constexpr uint8_t kReqZoneChange = 15;
inline constexpr uint8_t kReqLobbyMessage = 21;
inline constexpr uint8_t kReqFriend = 36;
inline constexpr uint8_t kReqMailSend = 39;
inline constexpr uint8_t kReqMotdList = 41;
inline constexpr uint8_t kReqMail = 42;
inline constexpr uint8_t kReqMotdVersion = 63;
inline constexpr uint8_t kReqMotdLine = 64;
// Group chat requests by chat type: 64, 32, 16, 8, 128, 256, 512.
inline constexpr uint8_t kReqChatGroup64 = 34;
inline constexpr uint8_t kReqChatGroup32 = 35;
inline constexpr uint8_t kReqChatGroup16 = 38;
inline constexpr uint8_t kReqChatGroup8 = 44;
inline constexpr uint8_t kReqChatGroup128 = 51;
inline constexpr uint8_t kReqChatGroup256 = 66;
inline constexpr uint8_t kReqChatGroup512 = 73;
bool IsGroupChatRequest(uint8_t type);

// TCP reply types (server to client).
inline constexpr uint8_t kReplyEnd = 2;
inline constexpr uint8_t kReplyLoggedIn = 3;
inline constexpr uint8_t kReplyWorldList = 5;
inline constexpr uint8_t kReplyAccept = 6;
inline constexpr uint8_t kReplyRefuse = 7;
inline constexpr uint8_t kReplyZoneInfo = 13;
inline constexpr uint8_t kReplyMessage = 21;
inline constexpr uint8_t kReplyCharDisabled = 49;
inline constexpr uint8_t kReplyInUse = 54;
inline constexpr uint8_t kReplyDisabled = 55;
inline constexpr uint8_t kReplyZoneRefused = 62;
inline constexpr uint8_t kReplyNoCredit = 68;
inline constexpr uint8_t kReplyBilling = 69;

// UDP packet types.
inline constexpr uint8_t kPktLeave = 2;
inline constexpr uint8_t kPktAccept = 6;
inline constexpr uint8_t kPktRefuse = 7;
inline constexpr uint8_t kPktHello = 10;
inline constexpr uint8_t kPktZoneList = 14;
inline constexpr uint8_t kPktZoneChange = 15;
inline constexpr uint8_t kPktText = 16;
inline constexpr uint8_t kPktAcks = 20;
inline constexpr uint8_t kPktMessages = 21;
inline constexpr uint8_t kPktCancelLeave = 52;
inline constexpr uint8_t kPktLoadProgress = 60;
inline constexpr uint8_t kPktA028 = 61;            // the packet of message 0xA028

// Delivery classes: bit 2 sequenced and acknowledged, bit 4 low priority.
inline constexpr uint8_t kQuick = 1;
inline constexpr uint8_t kGuaranteed = 3;
inline constexpr uint8_t kQuickLow = 5;
inline constexpr uint8_t kGuaranteedLow = 7;
constexpr bool IsGuaranteed(uint8_t cls) { return (cls & 2) != 0; }

inline constexpr size_t kAccountNameSize = 13;
inline constexpr size_t kLoginNameSize = 21;
inline constexpr size_t kPasswordHashSize = 33;
inline constexpr size_t kTextField = 24;               // world name, dotted addresses
inline constexpr size_t kWorldEntrySize = 50;
inline constexpr size_t kZoneDataSize = 32;
inline constexpr size_t kZoneInfoSize = 56;
inline constexpr size_t kMaxReplyBody = 1024;          // what the client takes
inline constexpr size_t kHeaderSize = 4;               // UDP packet header
inline constexpr size_t kMaxPayload = 1532;
inline constexpr size_t kMaxDatagram = kHeaderSize + kMaxPayload;
inline constexpr size_t kFillLimit = 1224;             // batching: payload bytes a packet may grow to
inline constexpr size_t kCompressAbove = 500;          // payloads longer than this go compressed
inline constexpr size_t kAckBytes = 10;
inline constexpr size_t kZoneListSize = 264;
inline constexpr size_t kMaxZoneListCount = 64;

// ---- TCP ------------------------------------------------------------------------------------------
// Both directions: 1 byte type, uint16 length of what follows, then that many bytes.
Bytes EncodeFrame(uint8_t type, const Bytes& body);

// A text in a fixed field: its bytes cut at the field, then zero bytes; a text as long as the field has
// no terminating zero (that is how the client sends a 13-character account name).
void PutField(Bytes& out, const std::string& text, size_t width);
std::string GetField(const uint8_t* field, size_t width);

struct WorldEntry {
    std::string name;          // 24-byte field
    std::string address;       // dotted address text, 24-byte field
    uint16_t status = 0;
};
// Reply 5: uint16 count, then 50 bytes per world.
Bytes EncodeWorldList(const std::vector<WorldEntry>& worlds);

struct ZoneData {
    uint32_t scene = 0;
    uint32_t characterId = 0;
    uint32_t model = 0;
    float x = 0, y = 0, z = 0;
    float facing = 0;
    uint32_t spare = 0;
};
Bytes EncodeZoneData(const ZoneData& zone);
// Reply 13: 32 bytes of zone data, then the zone server's dotted address in 24 bytes.
Bytes EncodeZoneInfo(const ZoneData& zone, const std::string& address);
// Reply 21 (and request 21 after the account name): uint16 id, uint16 length, payload.
Bytes EncodeGameMessage(uint16_t id, const Bytes& payload);

// Requests as the client builds them, for tests that play the client against the servers.
Bytes EncodeLoginRequest(const std::string& account, const std::string& passwordHash);
Bytes EncodeRequest(uint8_t type, const std::string& account, const Bytes& afterAccount);

// What a request carries. `ok` is false when the payload is shorter than its type needs.
struct LoginRequest {
    bool ok = false;
    std::string account;
    std::string passwordHash;
};
LoginRequest DecodeLoginRequest(const Bytes& payload);
// The 13-byte account name that begins every request but the log-in.
std::string RequestAccount(const Bytes& payload);

struct GameMessage {
    uint16_t id = 0;
    Bytes payload;
};
// Request 21 after the account name, or a reply 21 body. False when short or the length does not match.
bool DecodeGameMessage(const uint8_t* data, size_t size, GameMessage& out);

struct GroupChatRequest {
    bool ok = false;
    uint32_t param1 = 0;
    uint32_t reserved = 0;
    std::u16string text;       // up to the first zero character of the 160-byte field
};
GroupChatRequest DecodeGroupChat(const Bytes& payload);

struct MailRequest {
    bool ok = false;
    uint32_t recipientHash = 0;
    std::u16string text;
};
MailRequest DecodeMailSend(const Bytes& payload);

// ---- UDP ------------------------------------------------------------------------------------------
struct Packet {
    uint8_t type = 0;
    uint8_t seq = 0;
    uint8_t cls = 0;
    uint8_t compressed = 0;    // fourth header byte as received
    Bytes payload;             // decompressed
};

Bytes EncodeDatagram(uint8_t type, uint8_t seq, uint8_t cls, uint8_t compressed, const Bytes& payload);
// The datagram the servers send: the payload LZO1X-1 compressed when it is longer than compressAbove and
// the result is not longer; 0 for compressAbove leaves it uncompressed always.
Bytes MakeDatagram(uint8_t type, uint8_t seq, uint8_t cls, const Bytes& payload,
                   size_t compressAbove = kCompressAbove);

enum class DecodeStatus { Ok, Short, TooLong, BadCompression };
const char* DecodeStatusName(DecodeStatus status);
// A received datagram: at least the 4 header bytes, at most 1536 bytes; a payload marked compressed must
// decompress to at most `limit` bytes.
DecodeStatus DecodeDatagram(const uint8_t* data, size_t size, Packet& out, size_t limit = kMaxPayload);

// Messages inside a payload: uint16 length, uint16 id, payload, one after another.
void AppendMessage(Bytes& payload, uint16_t id, const Bytes& data);
// Every whole message from `offset` on; false when bytes are left that do not make a whole message.
bool SplitMessages(const Bytes& payload, size_t offset, std::vector<GameMessage>& out);

// Acknowledgement bytes: up to 10 sequence numbers packed to the front, zero bytes after them.
Bytes EncodeAcks(const std::vector<uint8_t>& seqs);
// The non-zero numbers of the first 10 bytes; missing bytes count as 0.
std::vector<uint8_t> DecodeAcks(const Bytes& payload);

// Zone list (packet 14): uint32 map, 64 uint32 zone ids, uint8 count, 3 zero bytes. The count byte is
// written as given, so a test can claim more zones than the list holds.
Bytes EncodeZoneList(uint32_t map, const std::vector<uint32_t>& zones, uint8_t count);

// LZO1X-1 through liblzo2.
bool Compress(const uint8_t* data, size_t size, Bytes& out);
// The safe decompressor; fails when the output would pass `limit` or the input is damaged.
bool Decompress(const uint8_t* data, size_t size, size_t limit, Bytes& out);

} // namespace peer
