/*
 * Acts as the servers a client talks to on one address: TCP listeners for auth and world, UDP
 * sockets for hello and zone, and one more UDP socket on a system-chosen port. Start opens these
 * in that order and gives each serving socket its own thread, plus a tick thread when autoStep is
 * set. All threads share one State, held by pointer so its address stays fixed. Setters fill State
 * under scriptLock, zoneLock, socialLock or itemLock. Zone calls take zoneLock and run the
 * matching Locked method of State, so no two of them overlap.
 */
#include "tools/peer/PeerState.h"

#include "platform/core/Threads.h"

#include <chrono>

namespace peer {
namespace {

// inet_addr reads only a dotted address; a host name is not resolved here.
plat::sockaddr_in MakeAddress(const std::string& ip, uint16_t port)
{
    plat::sockaddr_in a;
    a.sin_family = plat::AF_INET;
    a.sin_port = plat::htons(port);
    a.sin_addr.s_addr = plat::inet_addr(ip.c_str());
    return a;
}

const plat::sockaddr* As(const plat::sockaddr_in& a)
{
    return reinterpret_cast<const plat::sockaddr*>(&a);
}

// Binds the socket to ip and port, and for TCP also listens with a backlog of 16. On failure it
// closes what it created, writes the reason and the socket error code into error, and returns
// INVALID_SOCKET.
plat::SOCKET Open(int type, const std::string& ip, uint16_t port, std::string& error)
{
    plat::SOCKET s = plat::socket(plat::AF_INET, type, 0);
    if (s == plat::INVALID_SOCKET) {
        error = "cannot create a socket (" + std::to_string(plat::WSAGetLastError()) + ")";
        return s;
    }
    // Connections the servers closed linger in TIME_WAIT; the next peer on the same address must still bind.
    const int reuse = 1;
    if (type == plat::SOCK_STREAM)
        plat::setsockopt(s, plat::SOL_SOCKET, plat::SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof reuse);
    plat::sockaddr_in a = MakeAddress(ip, port);
    if (plat::bind(s, As(a), sizeof a) != 0 || (type == plat::SOCK_STREAM && plat::listen(s, 16) != 0)) {
        error = "cannot bind " + ip + ":" + std::to_string(port) + " (" + std::to_string(plat::WSAGetLastError()) + ")";
        plat::closesocket(s);
        return plat::INVALID_SOCKET;
    }
    return s;
}

// Resets the handle after closing, so a second Close of the same variable does nothing.
void Close(plat::SOCKET& s)
{
    if (s != plat::INVALID_SOCKET) {
        plat::closesocket(s);
        s = plat::INVALID_SOCKET;
    }
}

} // namespace

// The frame is built at once, so the action carries finished bytes; Message wraps a game message
// in a kReplyMessage frame the same way.
TcpAction TcpAction::Reply(uint8_t type, const Bytes& body)
{
    TcpAction a;
    a.kind = Kind::Reply;
    a.bytes = EncodeFrame(type, body);
    return a;
}

TcpAction TcpAction::Message(uint16_t id, const Bytes& payload)
{
    return Reply(kReplyMessage, EncodeGameMessage(id, payload));
}

TcpAction TcpAction::Raw(Bytes bytes)
{
    TcpAction a;
    a.kind = Kind::Raw;
    a.bytes = std::move(bytes);
    return a;
}

TcpAction TcpAction::Silent()
{
    TcpAction a;
    a.kind = Kind::Silent;
    return a;
}

TcpAction TcpAction::Close()
{
    TcpAction a;
    a.kind = Kind::Close;
    return a;
}

// Returns a copy that carries the split point and pause and leaves this action unchanged, so one
// scripted reply can be used both split and whole.
TcpAction TcpAction::Split(size_t at, uint32_t pause) const
{
    TcpAction a = *this;
    a.splitAt = at;
    a.pauseMs = pause;
    return a;
}

Peer::Peer(PeerConfig config) : m_state(std::make_unique<State>(std::move(config)))
{
    // The accept port starts as the zone port until SetAcceptPort changes it, and the duplicate
    // ring gets config.duplicateRing zeroed entries.
    m_state->acceptPort = m_state->config.zonePort;
    m_state->duplicateRing.assign(m_state->config.duplicateRing, 0);
}

Peer::~Peer()
{
    // Joins the threads before the State they reference is freed.
    Stop();
}

bool Peer::Start()
{
    State& s = *m_state;
    if (s.running)
        return true;
    plat::WSADATA data;
    if (plat::WSAStartup(plat::MAKEWORD(2, 2), &data) != 0) {
        s.lastError = "cannot start the sockets";
        return false;
    }
    s.winsock = true;
    s.stopping = false;
    // The done flags are cleared so that Stop waits on this run's threads rather than on flags
    // left by the last run.
    for (auto& d : s.done)
        d = false;
    const std::string& ip = s.config.address;
    // Each socket is opened only if the one before it succeeded, so lastError holds the first
    // failure, and the last socket in the chain is the one tested below.
    s.authListen = Open(plat::SOCK_STREAM, ip, s.config.authPort, s.lastError);
    if (s.authListen != plat::INVALID_SOCKET)
        s.worldListen = Open(plat::SOCK_STREAM, ip, s.config.worldPort, s.lastError);
    if (s.worldListen != plat::INVALID_SOCKET)
        s.helloSocket = Open(plat::SOCK_DGRAM, ip, s.config.helloPort, s.lastError);
    if (s.helloSocket != plat::INVALID_SOCKET)
        s.zoneSocket = Open(plat::SOCK_DGRAM, ip, s.config.zonePort, s.lastError);
    if (s.zoneSocket != plat::INVALID_SOCKET)
        s.foreignSocket = Open(plat::SOCK_DGRAM, ip, 0, s.lastError);
    if (s.foreignSocket == plat::INVALID_SOCKET) {
        s.running = true;   // let Stop close what was opened
        Stop();
        return false;
    }
    s.running = true;
    // The lambdas capture State by reference; Stop joins the threads before State can go.
    s.authThread = std::thread([&s] { s.ServeTcp(Server::Auth, s.authListen, s.done[0]); });
    s.worldThread = std::thread([&s] { s.ServeTcp(Server::World, s.worldListen, s.done[1]); });
    s.helloThread = std::thread([&s] { s.ServeUdp(UdpPort::Hello, s.helloSocket, s.done[2]); });
    s.zoneThread = std::thread([&s] { s.ServeUdp(UdpPort::Zone, s.zoneSocket, s.done[3]); });
    if (s.config.autoStep)
        s.tickThread = std::thread([&s] { s.Tick(); });
    return true;
}

// Each serving thread waits in a blocking call; a connection or a datagram of our own wakes it, so it
// notices the stop without its socket being closed under it. Only when that fails (the wake cannot
// reach it) is the socket closed, which ends the wait too.
void Peer::Stop()
{
    State& s = *m_state;
    if (!s.running)
        return;
    // stopping is set before any wake-up so that woken threads find the stop, and tickWake
    // releases the tick thread.
    s.stopping = true;
    s.tickWake.notify_all();
    // A wake-up waits in the socket until taken, so one is enough; another follows every 100 ms in case
    // one went missing, for at most two seconds.
    const bool serving = s.authThread.joinable();
    // serving is false when Start failed before any thread began. In that case the wake rounds and
    // the forced close are skipped, and only the handles are closed.
    const plat::SOCKET sockets[4] = {s.authListen, s.worldListen, s.helloSocket, s.zoneSocket};
    const uint16_t ports[4] = {s.config.authPort, s.config.worldPort, s.config.helloPort, s.config.zonePort};
    auto allDone = [&s] { return s.done[0] && s.done[1] && s.done[2] && s.done[3]; };
    for (int round = 0; serving && round < 20 && !allDone(); ++round) {
        for (int i = 0; i < 4; ++i) {
            if (s.done[i])
                continue;
            plat::sockaddr_in to = MakeAddress(s.config.address, ports[i]);
            // The two listeners are woken by a connection closed straight away, and the two UDP
            // sockets by a one-byte datagram from the foreign socket.
            if (i < 2) {
                plat::SOCKET wake = plat::socket(plat::AF_INET, plat::SOCK_STREAM, 0);
                plat::connect(wake, As(to), sizeof to);
                plat::closesocket(wake);
            } else {
                const char poke = 0;
                plat::sendto(s.foreignSocket, &poke, 1, 0, As(to), sizeof to);
            }
        }
        // Each round waits up to about 100 ms in 1 ms sleeps and leaves early once all four
        // serving threads are done.
        for (int look = 0; look < 100 && !allDone(); ++look)
            plat::Sleep(1);
    }
    if (serving && !allDone()) {
        // Closing ends the waits; the handles stay as they are until the threads are gone (a closed
        // handle is never given out again, so a late use only fails).
        for (plat::SOCKET socket : sockets)
            plat::closesocket(socket);
    }
    // The tick thread is joined along with the serving threads.
    for (std::thread* t : {&s.authThread, &s.worldThread, &s.helloThread, &s.zoneThread, &s.tickThread}) {
        if (t->joinable())
            t->join();
    }
    Close(s.authListen);
    Close(s.worldListen);
    Close(s.helloSocket);
    Close(s.zoneSocket);
    Close(s.foreignSocket);
    {
        // Held client connections are closed under scriptLock, the lock that guards held.
        std::lock_guard<std::mutex> lock(s.scriptLock);
        for (plat::SOCKET& c : s.held)
            Close(c);
        s.held.clear();
    }
    {
        // The zone session is forgotten, and datagrams still held by either impairment are taken
        // and discarded.
        std::lock_guard<std::mutex> lock(s.zoneLock);
        s.clientKnown = false;
        s.pending.clear();
        s.waiting.clear();
        s.toClient.TakeAll();
        s.fromClient.TakeAll();
    }
    // WSACleanup runs only when WSAStartup succeeded in this run.
    if (s.winsock) {
        plat::WSACleanup();
        s.winsock = false;
    }
    // running goes false last, so a later Start opens everything again.
    s.running = false;
}

bool Peer::Running() const { return m_state->running; }
const std::string& Peer::Address() const { return m_state->config.address; }
const std::string& Peer::LastError() const { return m_state->lastError; }
Inbox& Peer::Received() { return m_state->inbox; }

void Peer::AddAccount(const Account& account)
{
    std::lock_guard<std::mutex> lock(m_state->scriptLock);
    // Accounts are keyed by name, so adding one with a known name replaces it.
    m_state->accounts[account.name] = account;
}

void Peer::SetWorlds(const std::vector<WorldEntry>& worlds)
{
    std::lock_guard<std::mutex> lock(m_state->scriptLock);
    m_state->worlds = worlds;
}

void Peer::SetLobby(const Lobby& lobby)
{
    std::lock_guard<std::mutex> lock(m_state->scriptLock);
    m_state->lobby = lobby;
}

Lobby Peer::GetLobby() const
{
    std::lock_guard<std::mutex> lock(m_state->scriptLock);
    return m_state->lobby.value_or(Lobby{});
}

void Peer::SetZoneInfo(const ZoneData& zone, const std::string& zoneAddress)
{
    std::lock_guard<std::mutex> lock(m_state->scriptLock);
    m_state->zone = zone;
    m_state->zoneAddress = zoneAddress;
}

void Peer::SetReply(Server server, uint8_t requestType, const TcpAction& action)
{
    std::lock_guard<std::mutex> lock(m_state->scriptLock);
    // A standing reply replaces any earlier one for the same server and request type, while
    // QueueReply appends to that pair's list in order.
    m_state->standing[{server, requestType}] = action;
}

void Peer::QueueReply(Server server, uint8_t requestType, const TcpAction& action)
{
    std::lock_guard<std::mutex> lock(m_state->scriptLock);
    m_state->once[{server, requestType}].push_back(action);
}

void Peer::SetHelloAnswer(Answer answer)
{
    std::lock_guard<std::mutex> lock(m_state->zoneLock);
    m_state->helloAnswer = answer;
}

void Peer::QueueHelloAnswer(Answer answer)
{
    std::lock_guard<std::mutex> lock(m_state->zoneLock);
    m_state->helloOnce.push_back(answer);
}

void Peer::SetZoneChangeAnswer(Answer answer)
{
    std::lock_guard<std::mutex> lock(m_state->zoneLock);
    m_state->zoneChangeAnswer = answer;
}

void Peer::SetLeaveAnswer(Answer answer)
{
    std::lock_guard<std::mutex> lock(m_state->zoneLock);
    m_state->leaveAnswer = answer;
}

void Peer::SetAcceptPort(uint16_t port)
{
    std::lock_guard<std::mutex> lock(m_state->zoneLock);
    m_state->acceptPort = port;
}

void Peer::SetImmediateAcks(bool immediate)
{
    std::lock_guard<std::mutex> lock(m_state->zoneLock);
    m_state->immediateAcks = immediate;
}

void Peer::SetAckEvery(size_t packets, uint32_t delayMs)
{
    std::lock_guard<std::mutex> lock(m_state->zoneLock);
    // The packet count is clamped to between 1 and kAckBytes, so 0 becomes 1.
    m_state->ackEvery = std::clamp<size_t>(packets, 1, kAckBytes);
    m_state->ackDelayMs = delayMs;
}

void Peer::SetEcho(bool echo)
{
    std::lock_guard<std::mutex> lock(m_state->zoneLock);
    m_state->echo = echo;
}

bool Peer::ClientKnown() const
{
    std::lock_guard<std::mutex> lock(m_state->zoneLock);
    return m_state->clientKnown;
}

void Peer::SetSocialScript(const SocialScript& script)
{
    std::lock_guard<std::mutex> lock(m_state->socialLock);
    m_state->social = script;
}

void Peer::SetEntityScript(const EntityScript& script)
{
    std::lock_guard<std::mutex> lock(m_state->socialLock);
    m_state->entities = script;
}

SocialScript Peer::GetSocialScript() const
{
    std::lock_guard<std::mutex> lock(m_state->socialLock);
    return m_state->social.value_or(SocialScript{});
}

void Peer::SetItemScript(const ItemScript& script)
{
    std::lock_guard<std::mutex> lock(m_state->itemLock);
    m_state->items = script;
}

int Peer::Queue(uint16_t id, const Bytes& payload, uint8_t cls)
{
    std::lock_guard<std::mutex> lock(m_state->zoneLock);
    return m_state->QueueLocked(id, payload, cls);
}

void Peer::Flush()
{
    std::lock_guard<std::mutex> lock(m_state->zoneLock);
    m_state->FlushLocked();
}

int Peer::Send(uint16_t id, const Bytes& payload, uint8_t cls)
{
    std::lock_guard<std::mutex> lock(m_state->zoneLock);
    // When queuing fails, nothing is flushed and -1 comes back. Queuing and flushing share one
    // lock, so no other zone call falls between them.
    if (m_state->QueueLocked(id, payload, cls) != 0)
        return -1;
    m_state->FlushLocked();
    return 0;
}

void Peer::SendPacket(uint8_t type, const Bytes& payload, uint8_t cls, bool compress)
{
    std::lock_guard<std::mutex> lock(m_state->zoneLock);
    m_state->SendPacketLocked(type, payload, cls, compress);
}

void Peer::SendZoneList(uint32_t map, const std::vector<uint32_t>& zones)
{
    // The count is capped at 255, so 300 zones report a count of 255.
    const uint8_t count = static_cast<uint8_t>(zones.size() < 255 ? zones.size() : 255);
    SendPacket(kPktZoneList, EncodeZoneList(map, zones, count), kGuaranteed, true);
}

void Peer::SendAcks()
{
    std::lock_guard<std::mutex> lock(m_state->zoneLock);
    m_state->SendAcksLocked();
}

void Peer::SendRaw(const Bytes& datagram, UdpPort from)
{
    std::lock_guard<std::mutex> lock(m_state->zoneLock);
    // Hello selects the hello socket; any other port sends from the zone socket.
    m_state->SendToClientLocked(datagram, from == UdpPort::Hello ? m_state->helloSocket : m_state->zoneSocket);
}

void Peer::SendForeign(const Bytes& datagram)
{
    std::lock_guard<std::mutex> lock(m_state->zoneLock);
    // Sent from the foreign socket, so the client sees a source port that none of the served
    // sockets uses.
    m_state->SendToClientLocked(datagram, m_state->foreignSocket);
}

void Peer::SetImpairment(Direction direction, const ImpairmentRates& rates, uint32_t seed)
{
    // Set restarts that direction's generator and drop tallies but keeps the datagrams it already
    // holds.
    std::lock_guard<std::mutex> lock(m_state->zoneLock);
    (direction == Direction::ToClient ? m_state->toClient : m_state->fromClient).Set(rates, seed);
}

void Peer::SetFilter(Direction direction, FateFilter filter)
{
    std::lock_guard<std::mutex> lock(m_state->zoneLock);
    (direction == Direction::ToClient ? m_state->filterTo : m_state->filterFrom) = std::move(filter);
}

ImpairmentCounts Peer::Impaired(Direction direction) const
{
    std::lock_guard<std::mutex> lock(m_state->zoneLock);
    return (direction == Direction::ToClient ? m_state->toClient : m_state->fromClient).Counts();
}

void Peer::Step()
{
    std::lock_guard<std::mutex> lock(m_state->zoneLock);
    m_state->StepLocked();
}

ZoneStats Peer::Stats() const
{
    std::lock_guard<std::mutex> lock(m_state->zoneLock);
    // waiting and pending are counted at the moment of reading, under the same lock as the copy.
    ZoneStats stats = m_state->stats;
    stats.waiting = m_state->waiting.size();
    stats.pending = m_state->pending.size();
    return stats;
}

} // namespace peer
