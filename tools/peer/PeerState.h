#pragma once
#include "tools/peer/Peer.h"
#include "tools/peer/RequestDecoder.h"

#include "platform/net/Winsock.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

// The inside of Peer, shared by its lifecycle, TCP and zone parts.
namespace peer {

struct OutPacket {
    uint8_t type = 0;
    uint8_t cls = 0;
    Bytes payload;
    bool compress = true;
    uint8_t seq = 0;
    uint64_t order = 0;          // count of guaranteed packets sent before it in this session
    Bytes datagram;              // as first sent; resends repeat it
    uint32_t sendTick = 0;
    uint32_t timeout = 0;
};

struct Peer::State {
    explicit State(PeerConfig c) : config(std::move(c)) {}

    PeerConfig config;
    std::string lastError;
    Inbox inbox;
    std::atomic<bool> running{false};
    std::atomic<bool> stopping{false};
    bool winsock = false;

    plat::SOCKET authListen = plat::INVALID_SOCKET;
    plat::SOCKET worldListen = plat::INVALID_SOCKET;
    plat::SOCKET helloSocket = plat::INVALID_SOCKET;
    plat::SOCKET zoneSocket = plat::INVALID_SOCKET;
    plat::SOCKET foreignSocket = plat::INVALID_SOCKET;
    std::thread authThread, worldThread, helloThread, zoneThread, tickThread;
    // Set by each serving thread as it leaves its loop: auth, world, hello, zone.
    std::atomic<bool> done[4] = {false, false, false, false};

    // Script of the TCP servers, under scriptLock.
    std::mutex scriptLock;
    std::map<std::string, Account> accounts;
    std::vector<WorldEntry> worlds;
    std::optional<Lobby> lobby;       // none: lobby messages are only accepted
    ZoneData zone;
    std::string zoneAddress;
    std::map<std::pair<Server, uint8_t>, TcpAction> standing;
    std::map<std::pair<Server, uint8_t>, std::deque<TcpAction>> once;
    std::vector<plat::SOCKET> held;   // connections left open without a reply

    // The social script, under its own lock: both the TCP and the zone side answer from it.
    mutable std::mutex socialLock;
    std::optional<SocialScript> social;
    std::optional<EntityScript> entities;     // under socialLock too

    // The item script, under its own lock.
    mutable std::mutex itemLock;
    std::optional<ItemScript> items;

    // The scripted play, under zoneLock: its rules, its states and the replies waiting for their time, in
    // the order they are due.
    struct DueOutput {
        uint32_t due = 0;
        SessionOutput output;
    };
    std::optional<SessionRules> session;
    std::map<std::string, int32_t> sessionStates;
    std::deque<DueOutput> sessionDue;

    // The zone server, under zoneLock.
    std::mutex zoneLock;
    Answer helloAnswer = Answer::Accept;
    std::deque<Answer> helloOnce;
    Answer zoneChangeAnswer = Answer::Accept;
    Answer leaveAnswer = Answer::Accept;
    uint16_t acceptPort = 0;
    bool immediateAcks = true;
    size_t ackEvery = 1;
    uint32_t ackDelayMs = 0;
    size_t unacknowledged = 0;        // guaranteed packets received since the last acknowledgement packet
    uint32_t firstUnacknowledgedAt = 0;
    bool echo = false;
    bool clientKnown = false;
    plat::sockaddr_in client;
    std::deque<OutPacket> pending;
    std::deque<OutPacket> waiting;    // in the order first sent
    uint64_t nextOrder = 0;
    std::deque<uint8_t> ackRing;      // the last 10 sequence numbers to acknowledge, oldest first
    std::vector<uint8_t> duplicateRing;
    size_t duplicateCursor = 0;
    Impairment toClient{1};
    Impairment fromClient{2};
    FateFilter filterTo, filterFrom;
    ZoneStats stats;

    std::mutex tickLock;
    std::condition_variable tickWake;

    // PeerTcp.cpp
    void ServeTcp(Server server, plat::SOCKET listener, std::atomic<bool>& finished);
    void HandleConnection(Server server, plat::SOCKET connection);
    TcpAction Choose(Server server, const RequestRecord& request);

    // PeerZone.cpp, all with zoneLock held
    void ServeUdp(UdpPort port, plat::SOCKET socket, std::atomic<bool>& finished);
    void ReceiveLocked(UdpPort port, const Bytes& datagram, const plat::sockaddr_in& from);
    void HelloLocked(const Bytes& datagram, const plat::sockaddr_in& from);
    void ServeLocked(const Bytes& datagram);
    void ResetSessionLocked();
    Answer NextHelloAnswerLocked();
    int QueueLocked(uint16_t id, const Bytes& payload, uint8_t cls);
    void SendPacketLocked(uint8_t type, const Bytes& payload, uint8_t cls, bool compress);
    void FlushLocked();
    void SendAcksLocked();
    void AcknowledgeLocked(uint32_t arrivedAt);
    void RecordAckLocked(uint8_t seq);
    bool SeenLocked(uint8_t seq);
    void ReleaseLocked(const std::vector<uint8_t>& acks);
    void EmitLocked(const Bytes& datagram);      // from the zone port, through the impairment
    void SendToClientLocked(const Bytes& datagram, plat::SOCKET from);
    void StepLocked();
    void PlaySessionLocked(const DecodedRequest& request, uint32_t arrivedAt);
    void ReleaseSessionLocked(uint32_t now);
    void Tick();
};

} // namespace peer
