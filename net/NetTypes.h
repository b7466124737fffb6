#pragma once
#include <cstdint>

// The record between the game and the network client, the delivery classes, the connection states, the
// network events that share the id space of game messages, and the sizes of the wire formats.

// On CComms::Send `data` points at the payload; on CComms::Poll at the caller's buffer of
// kMaxMessagePayload bytes, into which the payload is copied.
struct NetMessage {
    uint16_t id = 0;
    uint16_t length = 0;
    uint8_t* data = nullptr;
};

// The second argument of CComms::Send. The bit of value 2 asks for acknowledged, sequenced delivery; the
// bit of value 4 marks low priority.
enum DeliveryClass : uint8_t {
    DELIVERY_QUICK = 1,
    DELIVERY_GUARANTEED = 3,
    DELIVERY_QUICK_LOW = 5,
    DELIVERY_GUARANTEED_LOW = 7,
};
inline constexpr uint8_t kClassGuaranteedBit = 2;
inline constexpr bool IsGuaranteed(uint8_t cls) { return (cls & kClassGuaranteedBit) != 0; }

enum CommsState : int {
    STAT_DISCONNECTED = 0,
    STAT_AUTHORIZING = 1,
    STAT_AUTHORIZED = 2,
    STAT_AUTHENTICATING_WORLD = 3,
    STAT_LOBBY = 4,
    STAT_GETTING_ZONE_INFO = 5,
    STAT_CONNECTING_TO_ZONE = 6,
    STAT_CONNECTED_TO_ZONE = 7,
    STAT_PLAYING = 8,
    STAT_ZONE_TRANSFER = 9,
    STAT_DISCONNECTING_AUTHWORLD = 10,
    STAT_DISCONNECTING_ZONE = 11,
    STAT_DISCONNECTED_ZONE = 12,
    STAT_SHUTDOWN = 13,
    STAT_RUNNING = 14,
    STAT_ZONING = 15,
    STAT_ZONE_SUCCESS = 16,
    STAT_ZONE_FAIL = 17,
    STAT_ZONING_W = 18,
    STAT_CONNECT_TO_ZONE = 19,
};
inline constexpr int kStateCount = 20;

// The error member: any non-zero value makes the next CComms::Poll report DISCONNECTED.
enum CommsError : int {
    COMMS_ERR_NONE = 0,
    COMMS_ERR_STARTUP = 1,
    COMMS_ERR_SOCKET = 2,
    COMMS_ERR_UDP = 5,
    COMMS_ERR_HELLO = 6,
    COMMS_ERR_REPLY_TOO_LONG = 8,
    COMMS_ERR_NO_WORLDS = 9,
    COMMS_ERR_NO_SUCH_WORLD = 10,
};

// Where the last failure happened, kept in the last-error record.
enum CommsErrorLocation : uint32_t {
    LOC_UDP_SEND = 1,
    LOC_UDP_RECV = 2,
    LOC_UDP_BIND = 3,
    LOC_UDP_SOCKET = 4,
    LOC_TCP_SOCKET = 16,
    LOC_TCP_ASYNC = 17,
    LOC_TCP_SETSOCKOPT = 18,
    LOC_TCP_BIND = 19,
    LOC_TCP_SEND = 20,
    LOC_TCP_RECV = 21,
    LOC_TCP_CONNECT = 22,
};

// Network events and the message ids the network client itself looks at.
namespace netid {
inline constexpr uint16_t LOGGED_IN = 0xA000;
inline constexpr uint16_t WORLD_ACCEPTED = 0xA001;
inline constexpr uint16_t OK_TO_PLAY = 0xA003;
inline constexpr uint16_t WORLD_LIST = 0xA005;
inline constexpr uint16_t END_OF_ZONE = 0xA007;
inline constexpr uint16_t NEW_ZONE_DATA = 0xA008;
inline constexpr uint16_t ZONE_FAIL = 0xA009;
inline constexpr uint16_t DISCONNECTED = 0xA00A;
inline constexpr uint16_t COMMS_ERROR = 0xA00F;
inline constexpr uint16_t MAIL_FAIL = 0xA020;
inline constexpr uint16_t MAIL_OK = 0xA021;
inline constexpr uint16_t CHAR_DISABLED = 0xA022;
inline constexpr uint16_t COMMS_IN_USE = 0xA025;
inline constexpr uint16_t COMMS_DISABLED = 0xA026;
inline constexpr uint16_t ZONE_REFUSED = 0xA029;
inline constexpr uint16_t NO_CREDIT = 0xA034;
inline constexpr uint16_t BILLING_ISSUE = 0xA035;
inline constexpr uint16_t WORLD_ACCEPTED_LOBBY = 0x800A;
inline constexpr uint16_t WORLD_REFUSED = 0x800B;
inline constexpr uint16_t REQUEST_ACCEPTED = 0x6013;
inline constexpr uint16_t REQUEST_REFUSED = 0x6014;
inline constexpr uint16_t FRIEND_UPDATE_ACCEPTED = 0x6015;
inline constexpr uint16_t FRIEND_UPDATE_REFUSED = 0x6016;
inline constexpr uint16_t MAIL_SEND = 0x6017;
inline constexpr uint16_t MAIL_SEND_OK = 0x6018;
inline constexpr uint16_t MAIL_SEND_FAIL = 0x6019;
inline constexpr uint16_t REQ_MAIL = 0xA018;
inline constexpr uint16_t REQ_MOTD_LIST = 0xA019;
inline constexpr uint16_t LEAVE_WORLD = 0xA023;
inline constexpr uint16_t CANCEL_LEAVE = 0xA024;
inline constexpr uint16_t LOAD_PROGRESS = 0xA027;
inline constexpr uint16_t LOAD_DONE = 0xA028;
inline constexpr uint16_t REQ_MOTD_VERSION = 0xA031;
inline constexpr uint16_t REQ_MOTD_LINE = 0xA032;
inline constexpr uint16_t REQ_MY_PC_DATA = 0xC008;
inline constexpr uint16_t REQ_CHAT = 0xC020;
inline constexpr uint16_t REQ_MODIFY_FRIEND = 0xC022;
inline constexpr uint16_t PC_DATA = 0xD012;
} // namespace netid

// UDP packet types.
namespace pkt {
inline constexpr uint8_t LEAVE = 2;
inline constexpr uint8_t ACCEPT = 6;
inline constexpr uint8_t REFUSE = 7;
inline constexpr uint8_t HELLO = 10;
inline constexpr uint8_t ZONE_LIST = 14;
inline constexpr uint8_t ZONE_CHANGE = 15;
inline constexpr uint8_t ACKS = 20;
inline constexpr uint8_t MESSAGES = 21;
inline constexpr uint8_t CANCEL_LEAVE = 52;
inline constexpr uint8_t LOAD_PROGRESS = 60;
inline constexpr uint8_t LOAD_DONE = 61;
} // namespace pkt

inline constexpr int kPacketHeaderSize = 4;
inline constexpr int kMaxPacketPayload = 1532;
inline constexpr int kMaxDatagram = kPacketHeaderSize + kMaxPacketPayload;
inline constexpr int kMaxMessagePayload = 1024;       // the caller's buffer of CComms::Poll
inline constexpr int kMessageHeaderSize = 4;           // length, id
inline constexpr int kFillLimit = 1224;
inline constexpr int kCompressAbove = 500;
inline constexpr int kAckBytes = 10;
inline constexpr int kZoneListSize = 264;
inline constexpr int kZoneListCountOffset = 260;
inline constexpr int kMaxZoneLocations = 64;
inline constexpr int kZoneDataSize = 32;
inline constexpr int kAccountNameSize = 13;
inline constexpr int kMaxReplyBody = 1024;
inline constexpr int kWorldEntrySize = 50;
inline constexpr int kWorldTextSize = 24;
inline constexpr int kMaxWorlds = 500;
inline constexpr uint16_t kAuthPort = 7778;
inline constexpr uint16_t kWorldPort = 8888;
inline constexpr uint16_t kZonePort = 9999;
inline constexpr uint16_t kDefaultLocalPort = 8989;

// One entry of the world list: the texts are cut at their 24-byte fields and always terminated.
struct WorldEntry {
    char name[kWorldTextSize + 1] = {};
    char address[kWorldTextSize + 1] = {};
    uint16_t status = 0;
};
