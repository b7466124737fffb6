#pragma once
#include "ClientDriver.h"
#include "net/Comms.h"
#include "platform/core/Clock.h"
#include "platform/net/Winsock.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

// Loopback stand-ins for the authentication, world and zone servers, written from the wire formats on
// their own (they share no code with net/), so a fault on one side is not hidden by the same fault on the
// other. Everything is non-blocking and driven by Service() calls from the test's bounded loops.
namespace loop {

using Bytes = std::vector<uint8_t>;

// A TCP request as the server read it.
struct TcpRequest {
    uint8_t type = 0;
    Bytes payload;
};

// A reply: type, body length as announced (normally the body's size), body; `pieces` > 1 sends it in
// that many parts, one per Service call.
struct TcpReply {
    uint8_t type = 0;
    Bytes body;
    int announced = -1;
    int pieces = 1;
    bool closeEarly = false;           // close after the first piece
};
Bytes EncodeReply(const TcpReply& reply);

class TcpServer {
public:
    TcpServer(const std::string& ip, uint16_t port);
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    // Accepts, reads whole requests and answers them with `respond` (no answer: the connection stays
    // silent until it is closed by the client).
    void Service();
    std::function<std::optional<TcpReply>(const TcpRequest&)> respond;
    std::vector<TcpRequest> requests;
    std::vector<Bytes> rawRequests;     // each request as it came over the wire

private:
    struct Connection {
        plat::SOCKET socket;
        Bytes in;
        bool answered = false;
        std::deque<Bytes> out;
        bool closeAfterSend = false;
    };
    plat::SOCKET m_listener = plat::INVALID_SOCKET;
    std::vector<Connection> m_connections;
};

// A zone packet as the server reads or writes it.
struct Packet {
    uint8_t type = 0;
    uint8_t seq = 0;
    uint8_t cls = 0;
    uint8_t compressed = 0;
    Bytes payload;
};
Bytes EncodePacket(const Packet& p);
std::optional<Packet> DecodePacket(const uint8_t* data, size_t size);   // header only, payload raw
// The messages of a type 20 or 21 payload (after the acknowledgements of type 20).
struct Message {
    uint16_t id = 0;
    Bytes payload;
};
std::vector<Message> SplitMessages(const Bytes& payload, size_t from);
Bytes JoinMessages(const std::vector<Message>& messages);
Bytes Compress(const Bytes& raw);
std::optional<Bytes> Decompress(const Bytes& packed, size_t limit);

// Impairment of datagrams: drop, duplicate, or hold one back until after the next.
struct Impairment {
    double drop = 0;
    double duplicate = 0;
    double reorder = 0;
    uint32_t maxDropsOfOne = 0;          // the most times the same datagram (a resend) is dropped; 0: no limit
};

// The zone server on ip:9999 and ip:gamePort. It accepts the hello with gamePort, acknowledges the
// client's guaranteed packets, delivers their messages once each (a ring of the last 100 numbers, as the
// protocol's receiver keeps), and can send messages of every class with its own resends.
class ZoneServer {
public:
    ZoneServer(const std::string& ip, uint16_t gamePort, uint32_t seed = 1);
    ~ZoneServer();
    ZoneServer(const ZoneServer&) = delete;
    ZoneServer& operator=(const ZoneServer&) = delete;

    void Service();

    // Raw access.
    void SendRaw(const Bytes& datagram, bool fromGamePort = true);
    void SendRawFrom(plat::SOCKET socket, const Bytes& datagram);
    std::vector<Packet> received;        // every datagram from the client, in arrival order, decompressed
    std::vector<Packet> hellos;

    // Scripted behaviour.
    bool answerHello = true;
    bool refuseHello = false;
    uint16_t acceptPort = 0;             // the port named in the accept; gamePort when 0
    bool acknowledge = true;             // acknowledge the client's guaranteed packets
    Impairment toClient, fromClient;

    // Messages of the client's packets, delivered once each, in arrival order.
    std::vector<Message> delivered;
    std::vector<uint8_t> deliveredClass;

    // Sends a message in its own packet of class cls (guaranteed ones are resent until acknowledged).
    // false when no sequence number is free within the window.
    bool SendMessage(uint16_t id, const Bytes& payload, uint8_t cls);
    size_t Unacknowledged() const { return m_outstanding.size(); }

    uint16_t gamePort() const { return m_gamePort; }
    bool HasClient() const { return m_haveClient; }
    uint64_t Transmitted() const { return m_transmitted; }            // datagrams sent from the zone port
    uint16_t ClientPort() const { return plat::ntohs(m_client.sin_port); }   // of the last hello

private:
    struct Outstanding {
        uint8_t seq;
        Bytes datagram;
        uint32_t sentAt;
        uint32_t timeout;
    };
    void Handle(const Packet& p);
    void Transmit(const Bytes& datagram);
    void Emit(const Bytes& datagram);
    void SendAcks();
    uint8_t TakeSeq();
    bool Drops(const Impairment& net, std::map<std::string, uint32_t>& dropsOf, const Bytes& datagram);

    std::string m_ip;
    uint16_t m_gamePort;
    plat::SOCKET m_hello = plat::INVALID_SOCKET;
    plat::SOCKET m_game = plat::INVALID_SOCKET;
    bool m_haveClient = false;
    plat::sockaddr_in m_client;
    std::mt19937 m_rng;
    std::optional<Bytes> m_heldOut;
    std::optional<Bytes> m_heldIn;
    // Keyed by the datagram's bytes as a string: GCC 12 at -O3 misreads the vector compare's memcmp bound.
    std::map<std::string, uint32_t> m_dropsOut, m_dropsIn;   // kept only under a limit
    std::deque<uint8_t> m_toAck;         // newest last, at most 10
    std::deque<uint8_t> m_seenRing;      // last 100 accepted numbers
    std::vector<Outstanding> m_outstanding;
    uint8_t m_nextSeq = 1;
    uint32_t m_lastAckSent = 0;
    int m_unsentAcks = 0;
    uint64_t m_transmitted = 0;
};

// The client and the three servers on one loopback address; the client's local UDP ports are 20000 + 3N.
class Harness : public ClientDriver {
public:
    explicit Harness(int subnet = 5);
    ~Harness() override;

    // Log in, the world list with one world on this address, select it. Default scripts for the TCP
    // servers are installed unless the test has its own.
    bool SelectWorld();
    // The whole way in: SelectWorld, then zone information, hello, accept, OK_TO_PLAY.
    bool EnterZone();
    void InstallDefaultScripts();

    plat::DrivenClock clock{1000};
    std::unique_ptr<TcpServer> auth;
    std::unique_ptr<TcpServer> world;
    std::unique_ptr<ZoneServer> zone;
    uint16_t localPortBase = 0;
    std::array<uint32_t, 8> zoneData{7, 0x1234, 3, 0, 0, 0, 0, 0};

protected:
    void Serve() override;
};

Bytes U16(uint16_t v);
Bytes U32(uint32_t v);
Bytes Text(const std::string& s, size_t field);
Bytes Cat(std::initializer_list<Bytes> parts);
Bytes WorldListBody(int count, const std::string& address);

} // namespace loop
