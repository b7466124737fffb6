/*
 * Builds and parses the servers' side of the wire: TCP frames and the fixed-width records inside
 * them, the 4-byte UDP header, length-prefixed messages packed into one payload, the 10-byte
 * acknowledgement list and LZO1X-1 payloads. The functions keep no state of their own apart from
 * the one-time LZO initialisation that Compress and Decompress share. Encoders return fresh byte
 * vectors. Decoders report failure through an `ok` flag, a bool or a DecodeStatus, and fixed-size
 * requests are read only when the payload has the size their type needs.
 */
#include "tools/peer/PeerCodec.h"

#include "platform/core/ByteIO.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace peer {
namespace {

// lzo_init runs once per process under call_once, so threads that compress at the same time share
// one result; a failed init makes every later Compress and Decompress return false.
bool LzoReady()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = lzo_init() == LZO_E_OK; });
    return ready;
}

// Reads all bytes/2 characters even after the first zero, so the reader ends past the whole field;
// only the characters before that zero are kept. Example: a 160-byte field holding "hi", a zero,
// then other bytes gives "hi" and advances 160 bytes.
std::u16string GetText16(plat::ByteReader& r, size_t bytes)
{
    std::u16string text;
    bool ended = false;
    for (size_t i = 0; i < bytes / 2; ++i) {
        char16_t c = static_cast<char16_t>(r.U16());
        if (c == 0)
            ended = true;
        if (!ended)
            text.push_back(c);
    }
    return text;
}

} // namespace

bool IsGroupChatRequest(uint8_t type)
{
    switch (type) {
    case kReqChatGroup64: case kReqChatGroup32: case kReqChatGroup16: case kReqChatGroup8:
    case kReqChatGroup128: case kReqChatGroup256: case kReqChatGroup512:
        return true;
    default:
        return false;
    }
}

Bytes EncodeFrame(uint8_t type, const Bytes& body)
{
    plat::ByteWriter w;
    w.U8(type);
    w.U16(static_cast<uint16_t>(body.size()));
    w.Bytes(body.data(), body.size());
    return std::move(w.Data());
}

// Example: "abc" in width 5 gives 'a','b','c',0,0; "abcdef" in width 5 gives 'a' to 'e' and no
// zero.
void PutField(Bytes& out, const std::string& text, size_t width)
{
    const size_t n = std::min(text.size(), width);
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    out.insert(out.end(), width - n, 0);
}

// strnlen stops at the width, so a field filled to its end without a zero still yields all its
// bytes; a null pointer or a zero width yields an empty text.
std::string GetField(const uint8_t* field, size_t width)
{
    if (field == nullptr || width == 0)
        return {};
    const char* p = reinterpret_cast<const char*>(field);
    return std::string(p, strnlen(p, width));
}

// Each entry is 24 + 24 + 2 = 50 bytes, so two worlds make 2 + 100 = 102 bytes.
Bytes EncodeWorldList(const std::vector<WorldEntry>& worlds)
{
    plat::ByteWriter w;
    w.U16(static_cast<uint16_t>(worlds.size()));
    for (const auto& world : worlds) {
        PutField(w.Data(), world.name, kTextField);
        PutField(w.Data(), world.address, kTextField);
        w.U16(world.status);
    }
    return std::move(w.Data());
}

// Eight 4-byte values make the 32 bytes of kZoneDataSize, in this order on the wire.
Bytes EncodeZoneData(const ZoneData& zone)
{
    plat::ByteWriter w;
    w.U32(zone.scene);
    w.U32(zone.characterId);
    w.U32(zone.model);
    w.F32(zone.x);
    w.F32(zone.y);
    w.F32(zone.z);
    w.F32(zone.facing);
    w.U32(zone.spare);
    return std::move(w.Data());
}

// 32 bytes of zone data plus the 24-byte address field give the 56 bytes of kZoneInfoSize.
Bytes EncodeZoneInfo(const ZoneData& zone, const std::string& address)
{
    Bytes body = EncodeZoneData(zone);
    PutField(body, address, kTextField);
    return body;
}

// The id comes before the length here, the reverse of the order AppendMessage writes inside UDP
// payloads.
Bytes EncodeGameMessage(uint16_t id, const Bytes& payload)
{
    plat::ByteWriter w;
    w.U16(id);
    w.U16(static_cast<uint16_t>(payload.size()));
    w.Bytes(payload.data(), payload.size());
    return std::move(w.Data());
}

// A 21-byte name plus a 33-byte hash make a 54-byte payload and a 57-byte frame.
Bytes EncodeLoginRequest(const std::string& account, const std::string& passwordHash)
{
    Bytes payload;
    PutField(payload, account, kLoginNameSize);
    PutField(payload, passwordHash, kPasswordHashSize);
    return EncodeFrame(kReqLogin, payload);
}

Bytes EncodeRequest(uint8_t type, const std::string& account, const Bytes& afterAccount)
{
    Bytes payload;
    PutField(payload, account, kAccountNameSize);
    payload.insert(payload.end(), afterAccount.begin(), afterAccount.end());
    return EncodeFrame(type, payload);
}

LoginRequest DecodeLoginRequest(const Bytes& payload)
{
    LoginRequest login;
    // Only a payload shorter than the two fields is refused; bytes beyond them are ignored.
    if (payload.size() < kLoginNameSize + kPasswordHashSize)
        return login;
    login.account = GetField(payload.data(), kLoginNameSize);
    login.passwordHash = GetField(payload.data() + kLoginNameSize, kPasswordHashSize);
    login.ok = true;
    return login;
}

std::string RequestAccount(const Bytes& payload)
{
    // The width is cut to the payload, so a short payload is read no further than it holds; an
    // empty one reaches GetField with width 0 and gives an empty name.
    return GetField(payload.data(), std::min(payload.size(), kAccountNameSize));
}

bool DecodeGameMessage(const uint8_t* data, size_t size, GameMessage& out)
{
    plat::ByteReader r(data, size);
    out.id = r.U16();
    const uint16_t length = r.U16();
    // The length must equal exactly what is left, so trailing bytes fail as well as a short body.
    if (!r.Ok() || r.Remaining() != length)
        return false;
    out.payload.assign(r.Here(), r.Here() + length);
    return true;
}

GroupChatRequest DecodeGroupChat(const Bytes& payload)
{
    GroupChatRequest chat;
    // Only the exact size 13 + 8 + 160 = 181 is decoded; any other size returns ok false.
    if (payload.size() != kAccountNameSize + 8 + 160)
        return chat;
    plat::ByteReader r(payload.data(), payload.size());
    r.Skip(kAccountNameSize);
    chat.param1 = r.U32();
    chat.reserved = r.U32();
    chat.text = GetText16(r, 160);
    chat.ok = r.Ok();
    return chat;
}

MailRequest DecodeMailSend(const Bytes& payload)
{
    MailRequest mail;
    // Only the exact size 13 + 4 + 160 = 177 is decoded.
    if (payload.size() != kAccountNameSize + 4 + 160)
        return mail;
    plat::ByteReader r(payload.data(), payload.size());
    r.Skip(kAccountNameSize);
    mail.recipientHash = r.U32();
    mail.text = GetText16(r, 160);
    mail.ok = r.Ok();
    return mail;
}

Bytes EncodeDatagram(uint8_t type, uint8_t seq, uint8_t cls, uint8_t compressed, const Bytes& payload)
{
    Bytes out(kHeaderSize + payload.size());
    out[0] = type;
    out[1] = seq;
    out[2] = cls;
    out[3] = compressed;
    std::copy(payload.begin(), payload.end(), out.begin() + kHeaderSize);
    return out;
}

Bytes MakeDatagram(uint8_t type, uint8_t seq, uint8_t cls, const Bytes& payload, size_t compressAbove)
{
    // Compressed output is used only when it is no longer than the input; otherwise, and at or
    // below the threshold, the payload goes raw with header byte 0. Example: 600 bytes packing to
    // 300 go compressed; 600 bytes that would grow to 620 go raw.
    if (compressAbove != 0 && payload.size() > compressAbove) {
        Bytes packed;
        if (Compress(payload.data(), payload.size(), packed) && packed.size() <= payload.size())
            return EncodeDatagram(type, seq, cls, 1, packed);
    }
    return EncodeDatagram(type, seq, cls, 0, payload);
}

const char* DecodeStatusName(DecodeStatus status)
{
    switch (status) {
    case DecodeStatus::Ok: return "ok";
    case DecodeStatus::Short: return "shorter than its header";
    case DecodeStatus::TooLong: return "longer than 1536 bytes";
    case DecodeStatus::BadCompression: return "bad compressed payload";
    }
    // Reached only for a value outside the four enumerators.
    return "?";
}

DecodeStatus DecodeDatagram(const uint8_t* data, size_t size, Packet& out, size_t limit)
{
    // The packet is reset first, so a Short or TooLong result leaves nothing from an earlier call.
    out = Packet{};
    if (size < kHeaderSize)
        return DecodeStatus::Short;
    // The size limit applies to the datagram as received, before any decompression.
    if (size > kMaxDatagram)
        return DecodeStatus::TooLong;
    out.type = data[0];
    out.seq = data[1];
    out.cls = data[2];
    out.compressed = data[3];
    // Only a fourth byte of exactly 1 means compressed; any other value is kept in `compressed`
    // and the payload is taken as raw.
    if (out.compressed == 1) {
        if (!Decompress(data + kHeaderSize, size - kHeaderSize, limit, out.payload))
            return DecodeStatus::BadCompression;
    } else {
        out.payload.assign(data + kHeaderSize, data + size);
    }
    return DecodeStatus::Ok;
}

void AppendMessage(Bytes& payload, uint16_t id, const Bytes& data)
{
    plat::ByteWriter w;
    w.U16(static_cast<uint16_t>(data.size()));
    w.U16(id);
    payload.insert(payload.end(), w.Data().begin(), w.Data().end());
    payload.insert(payload.end(), data.begin(), data.end());
}

bool SplitMessages(const Bytes& payload, size_t offset, std::vector<GameMessage>& out)
{
    // An offset equal to the size is accepted and yields no messages.
    if (offset > payload.size())
        return false;
    plat::ByteReader r(payload.data() + offset, payload.size() - offset);
    while (r.Remaining() > 0) {
        const uint16_t length = r.U16();
        const uint16_t id = r.U16();
        // A broken message ends the loop with false, but messages already appended to `out` stay
        // there. Example: three bytes left read a length, then fail on the id.
        if (!r.Ok() || r.Remaining() < length)
            return false;
        GameMessage m;
        m.id = id;
        m.payload.assign(r.Here(), r.Here() + length);
        r.Skip(length);
        out.push_back(std::move(m));
    }
    return true;
}

Bytes EncodeAcks(const std::vector<uint8_t>& seqs)
{
    Bytes out;
    for (uint8_t s : seqs) {
        // Zero marks an empty slot, so zero sequence numbers are skipped, and numbers past the
        // tenth non-zero one are dropped. Example: {5, 0, 7} gives 5, 7 and eight zeros.
        if (s != 0 && out.size() < kAckBytes)
            out.push_back(s);
    }
    out.resize(kAckBytes, 0);
    return out;
}

std::vector<uint8_t> DecodeAcks(const Bytes& payload)
{
    std::vector<uint8_t> seqs;
    for (size_t i = 0; i < kAckBytes && i < payload.size(); ++i) {
        if (payload[i] != 0)
            seqs.push_back(payload[i]);
    }
    return seqs;
}

Bytes EncodeZoneList(uint32_t map, const std::vector<uint32_t>& zones, uint8_t count)
{
    plat::ByteWriter w;
    w.U32(map);
    // There are always 64 slots: ids past the 64th are dropped and missing ones are written as 0,
    // giving 4 + 256 + 1 + 3 = 264 bytes.
    for (size_t i = 0; i < kMaxZoneListCount; ++i)
        w.U32(i < zones.size() ? zones[i] : 0);
    w.U8(count);
    w.Zeros(3);
    return std::move(w.Data());
}

bool Compress(const uint8_t* data, size_t size, Bytes& out)
{
    if (!LzoReady())
        return false;
    // The work memory is per thread, so concurrent compressions do not share it.
    thread_local std::vector<unsigned char> work(LZO1X_1_MEM_COMPRESS);
    // Leaves room for size + size/16 + 64 + 3 bytes, the LZO1X worst-case growth for input that
    // does not compress.
    out.resize(size + size / 16 + 64 + 3);
    lzo_uint packed = 0;
    if (lzo1x_1_compress(data, size, out.data(), &packed, work.data()) != LZO_E_OK)
        return false;
    out.resize(packed);
    return true;
}

bool Decompress(const uint8_t* data, size_t size, size_t limit, Bytes& out)
{
    if (!LzoReady())
        return false;
    // The buffer is sized to the limit, and `length` carries that capacity in and the produced
    // size out; on failure the output is emptied.
    out.resize(limit);
    lzo_uint length = limit;
    if (lzo1x_decompress_safe(data, size, out.data(), &length, nullptr) != LZO_E_OK) {
        out.clear();
        return false;
    }
    out.resize(length);
    return true;
}

} // namespace peer
