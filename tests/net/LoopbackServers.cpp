/*
 * Loopback authentication, world and zone servers and the harness that wires them to the client.
 * TcpServer accepts non-blocking connections, reads one length-prefixed request per connection,
 * answers it through the test's respond callback in one or more pieces and then closes. ZoneServer
 * reads hellos and game datagrams, applies the configured impairments, acknowledges and
 * deduplicates guaranteed packets, and resends its own guaranteed packets with a doubling time-out
 * until they are acknowledged. Nothing blocks: Harness::Serve runs each server's Service once, so
 * the test's step loops must keep calling it for any byte to move.
 */
#include "LoopbackServers.h"

#include "platform/window/MessageQueue.h"
#include "platform/window/Window.h"

#include <lzo/lzo1x.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

using namespace plat;

namespace loop {

// Little-endian: 0x1234 becomes {0x34, 0x12}.
Bytes U16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
Bytes U32(uint32_t v)
{
    return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
            static_cast<uint8_t>(v >> 24)};
}
// Fixed-width field, zero-padded and cut without a terminator when the text fills it: "tester" in
// 13 bytes is six letters and seven zeros.
Bytes Text(const std::string& s, size_t field)
{
    Bytes b(field, 0);
    std::copy_n(s.begin(), std::min(s.size(), field), b.begin());
    return b;
}
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
// A 2-byte count, then per world a 24-byte name, a 24-byte address and a 2-byte index; one world
// gives 2 + 50 = 52 bytes.
Bytes WorldListBody(int count, const std::string& address)
{
    Bytes body = U16(static_cast<uint16_t>(count));
    for (int i = 0; i < count; ++i)
        body = Cat({body, Text("World " + std::to_string(i + 1), 24), Text(address, 24), U16(static_cast<uint16_t>(i))});
    return body;
}

Bytes EncodeReply(const TcpReply& reply)
{
    // A non-negative announced length replaces the body's size, so a test can announce a length
    // the body does not match.
    const int length = reply.announced >= 0 ? reply.announced : static_cast<int>(reply.body.size());
    return Cat({{reply.type}, U16(static_cast<uint16_t>(length)), reply.body});
}

static sockaddr_in Address(const std::string& ip, uint16_t port)
{
    sockaddr_in a;
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = inet_addr(ip.c_str());
    return a;
}

static void NonBlocking(SOCKET s)
{
    uint32_t on = 1;
    ioctlsocket(s, FIONBIO, &on);
}

TcpServer::TcpServer(const std::string& ip, uint16_t port)
{
    // SO_REUSEADDR lets a later harness bind the same port while connections of an earlier one
    // linger.
    m_listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    int on = 1;
    setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
    const sockaddr_in a = Address(ip, port);
    bind(m_listener, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    listen(m_listener, 8);
    NonBlocking(m_listener);
}

TcpServer::~TcpServer()
{
    for (auto& c : m_connections)
        closesocket(c.socket);
    closesocket(m_listener);
}

void TcpServer::Service()
{
    // Accepts every pending connection; a non-blocking accept returns INVALID_SOCKET once none is
    // waiting.
    for (;;) {
        SOCKET s = accept(m_listener, nullptr, nullptr);
        if (s == INVALID_SOCKET)
            break;
        NonBlocking(s);
        m_connections.push_back(Connection{s, {}, false, {}, false});
    }
    for (auto it = m_connections.begin(); it != m_connections.end();) {
        Connection& c = *it;
        bool closed = false;
        char buffer[2048];
        // Reads until recv returns 0 or less; only 0, an orderly close by the peer, marks the
        // connection closed, a negative result just means nothing more for now.
        for (;;) {
            const int r = recv(c.socket, buffer, sizeof buffer, 0);
            if (r > 0) {
                c.in.insert(c.in.end(), buffer, buffer + r);
                continue;
            }
            closed = r == 0;
            break;
        }
        // Only the first request of a connection is parsed: a type byte and a little-endian 16-bit
        // length, e.g. {1, 5, 0} waits until 8 bytes are in; later bytes pile up unread.
        if (!c.answered && c.in.size() >= 3) {
            const size_t length = static_cast<size_t>(c.in[1] | c.in[2] << 8);
            if (c.in.size() >= 3 + length) {
                c.answered = true;
                TcpRequest request{c.in[0], Bytes(c.in.begin() + 3, c.in.begin() + 3 + static_cast<long>(length))};
                requests.push_back(request);
                rawRequests.push_back(Bytes(c.in.begin(), c.in.begin() + 3 + static_cast<long>(length)));
                // With no respond, or a respond that returns nothing, the connection stays open
                // and silent.
                if (respond) {
                    if (auto reply = respond(request)) {
                        const Bytes all = EncodeReply(*reply);
                        const size_t pieces = static_cast<size_t>(std::max(1, reply->pieces));
                        // Pieces of ceiling size: a 55-byte reply in 3 pieces has step 19 and goes
                        // out as 19, 19 and 17 bytes; more pieces than bytes just yields one-byte
                        // pieces.
                        const size_t step = (all.size() + pieces - 1) / pieces;
                        for (size_t at = 0; at < all.size(); at += step)
                            c.out.push_back(Bytes(all.begin() + static_cast<long>(at),
                                                  all.begin() + static_cast<long>(std::min(all.size(), at + step))));
                        // Keeping only the first piece makes the client see a cut reply followed
                        // by the close.
                        if (reply->closeEarly && c.out.size() > 1)
                            c.out.resize(1);
                        c.closeAfterSend = true;
                    }
                }
            }
        }
        // One piece per Service call, so a reply in several pieces reaches the client over several
        // calls.
        if (!c.out.empty()) {
            const Bytes piece = c.out.front();
            c.out.pop_front();
            send(c.socket, reinterpret_cast<const char*>(piece.data()), static_cast<int>(piece.size()), 0);
        }
        // erase returns the next connection, so the iterator is advanced only when nothing was
        // erased.
        if ((c.closeAfterSend && c.out.empty()) || closed) {
            closesocket(c.socket);
            it = m_connections.erase(it);
        } else {
            ++it;
        }
    }
}

Bytes EncodePacket(const Packet& p)
{
    return Cat({{p.type, p.seq, p.cls, p.compressed}, p.payload});
}

// Anything shorter than the 4-byte header is rejected; the payload stays compressed if it was.
std::optional<Packet> DecodePacket(const uint8_t* data, size_t size)
{
    if (size < 4)
        return std::nullopt;
    return Packet{data[0], data[1], data[2], data[3], Bytes(data + 4, data + size)};
}

// Each message is a 2-byte length, a 2-byte id and its payload; a trailing message cut short ends
// the split without being returned.
std::vector<Message> SplitMessages(const Bytes& payload, size_t from)
{
    std::vector<Message> out;
    size_t at = from;
    while (at + 4 <= payload.size()) {
        const size_t length = static_cast<size_t>(payload[at] | payload[at + 1] << 8);
        const uint16_t id = static_cast<uint16_t>(payload[at + 2] | payload[at + 3] << 8);
        if (at + 4 + length > payload.size())
            break;
        out.push_back(Message{id, Bytes(payload.begin() + static_cast<long>(at + 4),
                                        payload.begin() + static_cast<long>(at + 4 + length))});
        at += 4 + length;
    }
    return out;
}

Bytes JoinMessages(const std::vector<Message>& messages)
{
    Bytes out;
    for (const auto& m : messages)
        out = Cat({out, U16(static_cast<uint16_t>(m.payload.size())), U16(m.id), m.payload});
    return out;
}

Bytes Compress(const Bytes& raw)
{
    // The LZO workspace is allocated once and reused by every call.
    static std::vector<uint8_t> work(LZO1X_1_MEM_COMPRESS);
    lzo_init();
    // Sized for LZO's worst-case growth of incompressible input, so the compressor cannot overrun
    // the buffer.
    Bytes out(raw.size() + raw.size() / 16 + 64 + 3);
    lzo_uint n = 0;
    lzo1x_1_compress(raw.data(), raw.size(), out.data(), &n, work.data());
    out.resize(n);
    return out;
}

std::optional<Bytes> Decompress(const Bytes& packed, size_t limit)
{
    // limit caps the output; corrupt input or output beyond limit gives nullopt.
    Bytes out(limit);
    lzo_uint n = limit;
    if (lzo1x_decompress_safe(packed.data(), packed.size(), out.data(), &n, nullptr) != LZO_E_OK)
        return std::nullopt;
    out.resize(n);
    return out;
}

ZoneServer::ZoneServer(const std::string& ip, uint16_t gamePort, uint32_t seed)
    : m_ip(ip), m_gamePort(gamePort), m_rng(seed)
{
    // The hello socket is always port 9999 and the game socket gamePort, both on the same address
    // and non-blocking.
    for (auto [s, port] : {std::pair<SOCKET*, uint16_t>{&m_hello, 9999}, {&m_game, gamePort}}) {
        *s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
        const sockaddr_in a = Address(ip, port);
        bind(*s, reinterpret_cast<const sockaddr*>(&a), sizeof a);
        NonBlocking(*s);
    }
}

ZoneServer::~ZoneServer()
{
    closesocket(m_hello);
    closesocket(m_game);
}

void ZoneServer::SendRawFrom(SOCKET socket, const Bytes& datagram)
{
    // Nothing can be sent before a hello on the hello port has recorded the client's address; only
    // game-port datagrams are counted.
    if (!m_haveClient)
        return;
    if (socket == m_game)
        ++m_transmitted;
    sendto(socket, reinterpret_cast<const char*>(datagram.data()), static_cast<int>(datagram.size()), 0,
           reinterpret_cast<const sockaddr*>(&m_client), sizeof m_client);
}

void ZoneServer::SendRaw(const Bytes& datagram, bool fromGamePort)
{
    SendRawFrom(fromGamePort ? m_game : m_hello, datagram);
}

void ZoneServer::Transmit(const Bytes& datagram) { SendRaw(datagram); }

// With maxDropsOfOne set, each distinct datagram is dropped at most that often: with a limit of 2
// and drop 1.0, the first two copies of a resend are lost and the third passes.
bool ZoneServer::Drops(const Impairment& net, std::map<std::string, uint32_t>& dropsOf, const Bytes& datagram)
{
    std::uniform_real_distribution<double> chance(0, 1);
    if (chance(m_rng) >= net.drop)
        return false;
    if (net.maxDropsOfOne == 0)
        return true;
    uint32_t& dropped = dropsOf[std::string(datagram.begin(), datagram.end())];
    if (dropped >= net.maxDropsOfOne)
        return false;
    ++dropped;
    return true;
}

void ZoneServer::Emit(const Bytes& datagram)
{
    std::uniform_real_distribution<double> chance(0, 1);
    if (Drops(toClient, m_dropsOut, datagram))
        return;
    // Duplication is rolled before reordering, but a held datagram is stored once, so it is never
    // duplicated; it leaves right after the next datagram that is sent.
    const int copies = chance(m_rng) < toClient.duplicate ? 2 : 1;
    if (chance(m_rng) < toClient.reorder && !m_heldOut) {
        m_heldOut = datagram;
        return;
    }
    for (int i = 0; i < copies; ++i)
        Transmit(datagram);
    if (m_heldOut) {
        Transmit(*m_heldOut);
        m_heldOut.reset();
    }
}

uint8_t ZoneServer::TakeSeq()
{
    if (!m_outstanding.empty()) {
        // Numbers run 1 to 255, 0 meaning none, and stay within 50 of the oldest unacknowledged
        // one: oldest 250 and next 44 give distance 49 and pass, next 45 gives 50 and is refused.
        const int distance = (m_nextSeq - m_outstanding.front().seq + 255) % 255;
        if (distance >= 50)
            return 0;
    }
    const uint8_t s = m_nextSeq;
    // Wraps from 255 to 1, never handing out 0.
    m_nextSeq = m_nextSeq == 255 ? 1 : static_cast<uint8_t>(m_nextSeq + 1);
    return s;
}

bool ZoneServer::SendMessage(uint16_t id, const Bytes& payload, uint8_t cls)
{
    Packet p{21, 0, cls, 0, JoinMessages({Message{id, payload}})};
    // Class bit 2 marks a guaranteed packet, which takes a sequence number and is kept for
    // resending.
    if (cls & 2) {
        p.seq = TakeSeq();
        if (p.seq == 0)
            return false;
    }
    // Payloads over 500 bytes are compressed, and the result is kept only when it is no larger.
    if (p.payload.size() > 500) {
        const Bytes packed = Compress(p.payload);
        if (packed.size() <= p.payload.size()) {
            p.payload = packed;
            p.compressed = 1;
        }
    }
    const Bytes datagram = EncodePacket(p);
    // Held with a 2000 ms time-out that Service doubles on each resend.
    if (cls & 2)
        m_outstanding.push_back(Outstanding{p.seq, datagram, GetTickCount(), 2000});
    Emit(datagram);
    return true;
}

void ZoneServer::Handle(const Packet& raw)
{
    Packet p = raw;
    if (p.compressed == 1) {
        // A payload that does not decompress within 1532 bytes is dropped without being recorded
        // in received.
        auto unpacked = Decompress(p.payload, 1532);
        if (!unpacked)
            return;
        p.payload = *unpacked;
    }
    received.push_back(p);
    bool fresh = true;
    if (p.cls & 2) {
        // A number seen among the last 100 is a duplicate: it is still acknowledged but its
        // messages are not delivered again.
        fresh = std::find(m_seenRing.begin(), m_seenRing.end(), p.seq) == m_seenRing.end();
        if (fresh) {
            m_seenRing.push_back(p.seq);
            if (m_seenRing.size() > 100)
                m_seenRing.pop_front();
        }
        if (acknowledge) {
            // A number already among the last nine to acknowledge is not queued again; the tenth
            // new number sends the acknowledgements at once.
            if (std::find(m_toAck.end() - std::min<long>(9, static_cast<long>(m_toAck.size())), m_toAck.end(), p.seq) ==
                m_toAck.end()) {
                m_toAck.push_back(p.seq);
                if (++m_unsentAcks == 10)
                    SendAcks();              // before the ring of ten pushes any of them out
            }
            if (m_toAck.size() > 10)
                m_toAck.pop_front();
        }
    }
    // A type 20 payload opens with ten acknowledgement slots, 0 marking an empty one; its messages
    // start at offset 10.
    if (p.type == 20 && p.payload.size() >= 1) {
        for (size_t i = 0; i < std::min<size_t>(10, p.payload.size()); ++i) {
            const uint8_t s = p.payload[i];
            if (s == 0)
                continue;
            m_outstanding.erase(std::remove_if(m_outstanding.begin(), m_outstanding.end(),
                                               [s](const Outstanding& o) { return o.seq == s; }),
                                m_outstanding.end());
        }
    }
    // Duplicates and packets of other types carry nothing to deliver.
    if (!fresh || (p.type != 20 && p.type != 21))
        return;
    for (auto& m : SplitMessages(p.payload, p.type == 20 ? 10 : 0)) {
        delivered.push_back(m);
        deliveredClass.push_back(p.cls);
    }
}

void ZoneServer::SendAcks()
{
    Bytes acks(10, 0);
    // The ten newest numbers, zero-padded, go out in a class 1 type 20 packet with no messages.
    const size_t skip = m_toAck.size() > 10 ? m_toAck.size() - 10 : 0;
    std::copy(m_toAck.begin() + static_cast<long>(skip), m_toAck.end(), acks.begin());
    Emit(EncodePacket(Packet{20, 0, 1, 0, acks}));
    m_lastAckSent = GetTickCount();
    m_unsentAcks = 0;
}

void ZoneServer::Service()
{
    uint8_t buffer[2048];
    sockaddr_in from;
    for (;;) {
        int length = sizeof from;
        const int r = recvfrom(m_hello, reinterpret_cast<char*>(buffer), sizeof buffer, 0,
                               reinterpret_cast<sockaddr*>(&from), &length);
        if (r < 0)
            break;
        auto p = DecodePacket(buffer, static_cast<size_t>(r));
        if (!p)
            continue;
        // A type 10 on the hello port records the client's address, which every later send needs;
        // other datagrams here are only recorded.
        if (p->type == 10) {
            hellos.push_back(*p);
            m_client = from;
            m_haveClient = true;
            if (refuseHello)
                SendRawFrom(m_hello, EncodePacket(Packet{7, 0, 1, 0, {}}));
            else if (answerHello)
                SendRawFrom(m_hello, EncodePacket(Packet{6, 0, 1, 0, U16(acceptPort ? acceptPort : m_gamePort)}));
        } else {
            received.push_back(*p);
        }
    }
    // The size and newest number are both compared after the loop because, once the list holds
    // ten, a new number leaves the size unchanged.
    const size_t before = m_toAck.size();
    const uint8_t newest = m_toAck.empty() ? 0 : m_toAck.back();
    std::uniform_real_distribution<double> chance(0, 1);
    for (;;) {
        int length = sizeof from;
        const int r = recvfrom(m_game, reinterpret_cast<char*>(buffer), sizeof buffer, 0,
                               reinterpret_cast<sockaddr*>(&from), &length);
        if (r < 0)
            break;
        auto p = DecodePacket(buffer, static_cast<size_t>(r));
        if (!p)
            continue;
        // A hello on the game port is answered but does not change the recorded client address.
        if (p->type == 10) {
            hellos.push_back(*p);
            if (answerHello)
                SendRawFrom(m_game, EncodePacket(Packet{6, 0, 1, 0, U16(acceptPort ? acceptPort : m_gamePort)}));
            continue;
        }
        if (Drops(fromClient, m_dropsIn, Bytes(buffer, buffer + r)))
            continue;
        const int copies = chance(m_rng) < fromClient.duplicate ? 2 : 1;
        // A held datagram is handled right after the next one, so the pair arrives swapped.
        if (chance(m_rng) < fromClient.reorder && !m_heldIn) {
            m_heldIn = EncodePacket(*p);
            continue;
        }
        for (int i = 0; i < copies; ++i)
            Handle(*p);
        if (m_heldIn) {
            Handle(*DecodePacket(m_heldIn->data(), m_heldIn->size()));
            m_heldIn.reset();
        }
    }
    const uint32_t now = GetTickCount();
    for (auto& o : m_outstanding) {
        // Unsigned subtraction keeps the comparison right across tick wraparound; a packet never
        // acknowledged is resent after 2000, 4000, 8000 ms and so on.
        if (now - o.sentAt >= o.timeout) {
            o.sentAt = now;
            o.timeout *= 2;
            Emit(o.datagram);
        }
    }
    const bool fresh = m_toAck.size() != before || (!m_toAck.empty() && m_toAck.back() != newest);
    // Acknowledgements leave when new numbers arrived in this call, or every 250 ms while any are
    // listed, repeating the same list.
    if (acknowledge && !m_toAck.empty() && (fresh || now - m_lastAckSent >= 250))
        SendAcks();
    // A datagram held for reordering is flushed here, so it is late by at most one Service call.
    if (m_heldOut) {
        Transmit(*m_heldOut);
        m_heldOut.reset();
    }
}

Harness::Harness(int subnet) : ClientDriver(subnet)
{
    // Authentication listens on 7778, world on 8888, zone on 9999 and 40000 + host, all on the
    // harness's address.
    auth = std::make_unique<TcpServer>(ip, 7778);
    world = std::make_unique<TcpServer>(ip, 8888);
    zone = std::make_unique<ZoneServer>(ip, static_cast<uint16_t>(40000 + host), static_cast<uint32_t>(host));
    localPortBase = static_cast<uint16_t>(20000 + 3 * host);
    comms.SetLocalPorts(localPortBase);
    comms.SetLocalAddress(ip.c_str());
    comms.Init(window);
}

Harness::~Harness()
{
    // The client stops before any server closes its sockets.
    comms.Stop();
    auth.reset();
    world.reset();
    zone.reset();
}

void Harness::Serve()
{
    auth->Service();
    world->Service();
    zone->Service();
}

void Harness::InstallDefaultScripts()
{
    const std::string address = ip;
    // Type 1 answers 3 with the name, 4 the one-world list, 2 type 6, anything else type 7.
    auth->respond = [address](const TcpRequest& r) -> std::optional<TcpReply> {
        switch (r.type) {
        case 1: return TcpReply{3, Text("tester", 13)};
        case 4: return TcpReply{5, WorldListBody(1, address)};
        case 2: return TcpReply{6, {}};
        default: return TcpReply{7, {}};
        }
    };
    // Types 12 and 15 answer 13 with the eight zoneData words, 32 bytes, then the 24-byte address;
    // other types get 6.
    world->respond = [this, address](const TcpRequest& r) -> std::optional<TcpReply> {
        switch (r.type) {
        case 10: return TcpReply{6, {}};
        case 12:
        case 15: {
            Bytes body;
            for (uint32_t w : zoneData)
                body = Cat({body, U32(w)});
            return TcpReply{13, Cat({body, Text(address, 24)})};
        }
        default: return TcpReply{6, {}};
        }
    };
}

bool Harness::SelectWorld()
{
    if (!auth->respond)
        InstallDefaultScripts();
    // Login returns 0 when the request was started; each stage then waits for its event within
    // kEnterBound.
    if (comms.Login(ip.c_str(), "tester", "0123456789abcdef0123456789abcdef") != 0)
        return false;
    if (!WaitEvent(netid::LOGGED_IN, kEnterBound))
        return false;
    comms.GetWorld(3, nullptr);
    if (!WaitEvent(netid::WORLD_LIST, kEnterBound))
        return false;
    comms.SelectWorld(1);
    return WaitEvent(netid::WORLD_ACCEPTED, kEnterBound);
}

bool Harness::EnterZone()
{
    if (!SelectWorld())
        return false;
    comms.RequestZone(0);
    return WaitEvent(netid::OK_TO_PLAY, kEnterBound);
}

} // namespace loop
