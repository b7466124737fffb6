#pragma once
#include "tools/peer/Impairment.h"
#include "tools/peer/PeerCodec.h"
#include "tools/peer/PeerInbox.h"
#include "tools/peer/PeerLobby.h"
#include "tools/peer/PeerEntities.h"
#include "tools/peer/PeerSocial.h"
#include "tools/peer/PeerOwnMovement.h"
#include "tools/peer/PeerItems.h"
#include "tools/peer/SessionRules.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The game servers on one loopback address, for tests and the demo: the authentication server (TCP 7778),
// a world server (TCP 8888) and the zone server (UDP 9999 for the hello, then the port its accept names).
// Each test gives its own address (127.0.0.2, 127.0.0.3, ...) so tests run in parallel on the same ports.
//
// Everything is scripted: accounts, worlds, zone information, the answer to each TCP request (a reply,
// raw bytes, silence or a closed connection), the answers to hello, zone change and leave, and the
// messages sent to the client in any delivery class. What the client sends is kept in the inbox. The
// zone server runs the servers' half of the reliable-UDP protocol: sequence numbers, acknowledgements,
// resends with doubling time-outs, duplicate detection, LZO1X-1 above 500 bytes. Both directions of the
// zone traffic can be impaired (drop, duplicate, reorder, delay) by a seeded generator.
//
// Time-outs (resends, delayed datagrams) follow plat::GetTickCount, so a test with a plat::DrivenClock
// decides when they run. With `autoStep` a thread of the peer calls Step about every millisecond of real
// time; without it only the test's own Step calls do.
//
//     peer::PeerConfig config;
//     config.address = "127.0.0.7";
//     peer::Peer servers(config);
//     servers.AddAccount({"hero", "<hash text>"});
//     servers.SetWorlds({{"Amber", "127.0.0.7", 1}});
//     servers.SetZoneInfo(zone, "127.0.0.7");
//     servers.Start();
//     ... the client logs in, selects the world, asks for the zone, says hello ...
//     servers.Send(0x6010, chatPayload, peer::kGuaranteed);
//     servers.Received().WaitMessages(1, 5000);
//     servers.Received().Messages()[0].id;        // what the client sent
namespace peer {

inline constexpr uint16_t kAuthPort = 7778;
inline constexpr uint16_t kWorldPort = 8888;
inline constexpr uint16_t kHelloPort = 9999;
inline constexpr uint16_t kZonePort = 40000;

struct PeerConfig {
    std::string address = "127.0.0.2";
    uint16_t authPort = kAuthPort;
    uint16_t worldPort = kWorldPort;
    uint16_t helloPort = kHelloPort;
    uint16_t zonePort = kZonePort;       // where the zone traffic goes after the hello; named in the accept
    bool autoStep = true;
    uint32_t firstTimeoutMs = 2000;      // first resend time-out; doubles with every resend
    uint32_t maxTimeoutMs = 16000;       // the time-out stops doubling here; a packet is never given up
    size_t window = 50;                  // guaranteed packets sent and not yet acknowledged, at most
    size_t duplicateRing = 100;          // sequence numbers remembered to drop repeated packets
};

struct Account {
    std::string name;                    // as the log-in request carries it
    std::string passwordHash;            // the password hash text the log-in request must carry
    uint8_t reply = kReplyLoggedIn;      // 3, or the refusal to give: 2, 7, 54, 55, 68, 69
    std::string returnedName;            // the account name of reply 3; empty: `name`
};

// The answer to one TCP request.
struct TcpAction {
    enum class Kind { Reply, Raw, Silent, Close };
    Kind kind = Kind::Reply;
    Bytes bytes;                         // the whole reply frame, or the raw bytes
    size_t splitAt = 0;                  // non-zero: write that many bytes, pause, then the rest
    uint32_t pauseMs = 20;

    static TcpAction Reply(uint8_t type, const Bytes& body = {});
    static TcpAction Message(uint16_t id, const Bytes& payload);   // reply 21 with one game message
    static TcpAction Raw(Bytes bytes);
    static TcpAction Silent();           // no reply; the connection stays open until the peer stops
    static TcpAction Close();            // close without a reply
    TcpAction Split(size_t at, uint32_t pause = 20) const;
};

enum class Answer { Accept, Refuse, Ignore };

enum class Direction { ToClient, FromClient };

// A per-datagram decision that overrides the generator, for constructed loss sequences.
enum class Fate { Random, Pass, Drop, Duplicate };
using FateFilter = std::function<Fate(const Packet& packet, const Bytes& datagram)>;

struct ZoneStats {
    uint64_t sent = 0;                   // datagrams handed to the network (after impairment)
    uint64_t resent = 0;                 // guaranteed packets sent again after their time-out
    uint64_t received = 0;               // datagrams from the client (before impairment)
    uint64_t duplicates = 0;             // guaranteed packets from the client dropped as repeats
    size_t waiting = 0;                  // guaranteed packets waiting for their acknowledgement
    size_t pending = 0;                  // packets queued and not yet sent
};

class Peer {
public:
    explicit Peer(PeerConfig config = {});
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Binds every port and starts the threads; false, with LastError, when a port cannot be bound.
    bool Start();
    // Ends the threads and closes every socket; returns within a bounded time. Start may follow again.
    void Stop();
    bool Running() const;
    const std::string& Address() const;
    const std::string& LastError() const;

    // ---- authentication and world servers ------------------------------------------------------
    // Log-in: an unknown name or a wrong password hash is refused with reply 7.
    void AddAccount(const Account& account);
    void SetWorlds(const std::vector<WorldEntry>& worlds);
    // The character lobby that answers the world server's game messages (request 21) with reply 21; the
    // lobby as the client's requests left it.
    void SetLobby(const Lobby& lobby);
    Lobby GetLobby() const;
    // The message of the day, the mailbox, the names and the party the world and zone servers answer
    // from; the script as the requests left it (mail taken out).
    void SetSocialScript(const SocialScript& script);
    SocialScript GetSocialScript() const;
    // The entity infos, the character's attributes and the lists the zone server answers requests with.
    void SetEntityScript(const EntityScript& script);

    // The trade partner, the containers, the auction pages, the journal and the game-master answers the
    // zone server gives to the client's item and world-state requests.
    void SetItemScript(const ItemScript& script);
    // The scripted play of the zone server: each request of the client (and its leave packet, as
    // LEAVE_WORLD) answered by the first rule that matches it, each reply after its delay as the clock
    // moves; the states start over.
    void SetSessionRules(const SessionRules& rules);
    // Reply 13 to zone-information (12) and zone-change (15) requests of the world server.
    void SetZoneInfo(const ZoneData& zone, const std::string& zoneAddress);
    // The standing answer to a request type (replacing the built-in one), and one-shot answers used
    // first, in the order queued.
    void SetReply(Server server, uint8_t requestType, const TcpAction& action);
    void QueueReply(Server server, uint8_t requestType, const TcpAction& action);

    // ---- zone server ---------------------------------------------------------------------------
    // Answers to the hello, to a zone change (packet 15) and to the client's leave (packet 2): the
    // standing answer, and one-shot answers used first. A hello is answered on the port it came to: the
    // hello port, or the zone port when the client says hello again to the zone server it uses. Messages
    // queued before the hello go right after the accept, while the client may still be reopening its
    // socket: quick ones among them can be lost.
    void SetHelloAnswer(Answer answer);
    void QueueHelloAnswer(Answer answer);
    void SetZoneChangeAnswer(Answer answer);
    void SetLeaveAnswer(Answer answer);
    // The port named by accepts; the zone port unless set.
    void SetAcceptPort(uint16_t port);
    // Acknowledge each guaranteed packet of the client at once (default), or only on SendAcks.
    void SetImmediateAcks(bool immediate);
    // With immediate acknowledgements: one acknowledgement packet for every `packets` new guaranteed
    // packets (1, the default: each at once; at most 10, the numbers one carries), and the numbers left
    // over once they have waited `delayMs`.
    void SetAckEvery(size_t packets, uint32_t delayMs);
    // Send every datagram from the client straight back, as a plain echo, instead of serving it.
    void SetEcho(bool echo);
    // True once a hello was accepted. A hello from another address or port starts a new session: sequence
    // numbers from 1, and the packets still waiting for the old client's acknowledgement dropped.
    bool ClientKnown() const;

    // Messages to the client. Queue appends to the last unsent packet of the class while it stays
    // within 1224 payload bytes; -1 when the message cannot go in a packet (more than 1528 bytes).
    int Queue(uint16_t id, const Bytes& payload, uint8_t cls);
    void Flush();
    int Send(uint16_t id, const Bytes& payload, uint8_t cls);
    // A packet of any type; sequenced, acknowledged and resent when the class asks for it. Compressed as
    // the client does unless `compress` is false.
    void SendPacket(uint8_t type, const Bytes& payload, uint8_t cls, bool compress = true);
    void SendZoneList(uint32_t map, const std::vector<uint32_t>& zones);
    // An acknowledgement packet of the last 10 sequence numbers received, now.
    void SendAcks();
    // Datagrams as given, past the impairment: from the zone or the hello port, or from a port of the
    // same address that is not the zone server's.
    void SendRaw(const Bytes& datagram, UdpPort from = UdpPort::Zone);
    void SendForeign(const Bytes& datagram);

    // ---- impairment and time -------------------------------------------------------------------
    // The zone port's traffic in each direction; the hello and its answer always pass, so a lost hello
    // is scripted with QueueHelloAnswer(Answer::Ignore). A filter runs on the peer's threads with its
    // lock held: it decides, and must not call the peer.
    void SetImpairment(Direction direction, const ImpairmentRates& rates, uint32_t seed);
    void SetFilter(Direction direction, FateFilter filter);
    ImpairmentCounts Impaired(Direction direction) const;
    // Resends what is due, sends what waits for the window, lets go of delayed datagrams.
    void Step();
    ZoneStats Stats() const;

    Inbox& Received();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace peer
