/*
 * Simulates the zone side of a UDP session with one client. ServeUdp threads receive on the hello
 * and zone sockets and pass each datagram, under zoneLock, to ReceiveLocked. ReceiveLocked sends
 * hellos to HelloLocked, records strangers and passes the client's datagrams through filterFrom or
 * fromClient into ServeLocked. ServeLocked decodes, drops duplicates, frees acknowledged packets,
 * answers requests and records everything in the inbox. Outgoing messages wait in pending until
 * FlushLocked numbers them within the window and emits them through filterTo or toClient. The Tick
 * thread runs StepLocked about every millisecond for resends, delayed acknowledgements and
 * held-back datagrams.
 */
#include "tools/peer/PeerState.h"

#include "platform/core/Clock.h"
#include "platform/core/Threads.h"

#include <algorithm>
#include <chrono>

namespace peer {
namespace {

constexpr size_t kReceiveBuffer = 2048;    // room to notice datagrams longer than the protocol allows

// Matches on IPv4 address and port only, the two fields replies are sent back to; the other
// sockaddr_in bytes are ignored.
bool SameAddress(const plat::sockaddr_in& a, const plat::sockaddr_in& b)
{
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

// Low byte first: port 0x1234 becomes {0x34, 0x12}.
Bytes PortBytes(uint16_t port)
{
    return Bytes{static_cast<uint8_t>(port), static_cast<uint8_t>(port >> 8)};
}

} // namespace

// Runs on its own thread for one socket until stopping is set. Each datagram is copied out of the
// buffer before zoneLock is taken, so the blocking receive never holds the lock that Tick needs.
// finished tells whoever stops the peer that this loop has exited.
void Peer::State::ServeUdp(UdpPort port, plat::SOCKET socket, std::atomic<bool>& finished)
{
    char buffer[kReceiveBuffer];
    while (!stopping) {
        plat::sockaddr_in from;
        int fromLength = sizeof from;
        int n = plat::recvfrom(socket, buffer, sizeof buffer, 0, reinterpret_cast<plat::sockaddr*>(&from), &fromLength);
        // A receive that returns after stopping was set is discarded rather than recorded.
        if (stopping)
            break;
        if (n == plat::SOCKET_ERROR) {
            const int error = plat::WSAGetLastError();
            // These errors end the loop: the call was interrupted or the handle is no longer a
            // socket. Any other error except an oversized datagram is skipped.
            if (error == plat::WSAEINTR || error == plat::WSAENOTSOCK)
                break;
            if (error != plat::WSAEMSGSIZE)
                continue;
            // WSAEMSGSIZE means the datagram did not fit; it is kept, truncated to the buffer, so
            // an over-long datagram still reaches ReceiveLocked.
            n = sizeof buffer;
        }
        const Bytes datagram(buffer, buffer + n);
        std::lock_guard<std::mutex> lock(zoneLock);
        ReceiveLocked(port, datagram, from);
    }
    finished = true;
}

void Peer::State::ReceiveLocked(UdpPort port, const Bytes& datagram, const plat::sockaddr_in& from)
{
    // Counts every datagram, including hello-port traffic and foreign senders.
    ++stats.received;
    if (port == UdpPort::Hello) {
        HelloLocked(datagram, from);
        return;
    }
    // Echo mode bounces each zone-port datagram back to its sender from the zone socket, skipping
    // decoding, filters and the inbox.
    if (echo) {
        plat::sendto(zoneSocket, reinterpret_cast<const char*>(datagram.data()), static_cast<int>(datagram.size()), 0,
                     reinterpret_cast<const plat::sockaddr*>(&from), sizeof from);
        ++stats.sent;
        return;
    }
    // Anything not from the accepted client is recorded as foreign and returns before serving, so
    // it never touches the session's acknowledgement or duplicate state.
    if (!clientKnown || !SameAddress(from, client)) {
        DatagramRecord record;
        record.port = UdpPort::Zone;
        record.raw = datagram;
        record.status = DecodeDatagram(datagram.data(), datagram.size(), record.packet);
        record.foreign = true;
        inbox.Add(std::move(record));
        return;
    }
    Fate fate = Fate::Random;
    // filterFrom sees the decoded packet even when decoding failed, and its Fate decides delivery.
    // With no filter, Random hands the datagram to fromClient: Offer returns what to serve now,
    // and anything held back comes out later through Due in StepLocked.
    if (filterFrom) {
        Packet packet;
        DecodeDatagram(datagram.data(), datagram.size(), packet);
        fate = filterFrom(packet, datagram);
    }
    switch (fate) {
    case Fate::Drop:
        return;
    case Fate::Pass:
        ServeLocked(datagram);
        return;
    // Serving twice exercises the duplicate check: the second copy of a guaranteed packet is
    // caught by SeenLocked.
    case Fate::Duplicate:
        ServeLocked(datagram);
        ServeLocked(datagram);
        return;
    case Fate::Random:
        for (const Bytes& d : fromClient.Offer(datagram, plat::GetTickCount()))
            ServeLocked(d);
        return;
    }
}

// Every datagram on the hello port is recorded, valid or not; only a well-formed hello gets an
// answer, chosen by NextHelloAnswerLocked.
void Peer::State::HelloLocked(const Bytes& datagram, const plat::sockaddr_in& from)
{
    DatagramRecord record;
    record.port = UdpPort::Hello;
    record.raw = datagram;
    record.status = DecodeDatagram(datagram.data(), datagram.size(), record.packet);
    const bool hello = record.status == DecodeStatus::Ok && record.packet.type == kPktHello;
    inbox.Add(std::move(record));
    if (!hello)
        return;
    const Answer answer = NextHelloAnswerLocked();
    if (answer == Answer::Ignore)
        return;
    // A refusal goes straight from the hello socket to the sender and leaves the current client
    // untouched.
    if (answer == Answer::Refuse) {
        const Bytes refuse = EncodeDatagram(kPktRefuse, 0, kQuick, 0, {});
        if (plat::sendto(helloSocket, reinterpret_cast<const char*>(refuse.data()), static_cast<int>(refuse.size()), 0,
                         reinterpret_cast<const plat::sockaddr*>(&from), sizeof from) >= 0)
            ++stats.sent;
        return;
    }
    // Only a different address starts a new session; a repeated hello from the current client
    // keeps its sequence numbers and waiting packets.
    if (!clientKnown || !SameAddress(client, from))
        ResetSessionLocked();
    client = from;
    clientKnown = true;
    // The accept goes directly from the hello socket, bypassing filterTo and toClient, and carries
    // acceptPort. FlushLocked then sends whatever was queued while no client was known.
    SendToClientLocked(EncodeDatagram(kPktAccept, 0, kQuick, 0, PortBytes(acceptPort)), helloSocket);
    FlushLocked();
}

// One-shot answers in helloOnce are used first, oldest first; once they run out, every hello gets
// helloAnswer.
Answer Peer::State::NextHelloAnswerLocked()
{
    if (helloOnce.empty())
        return helloAnswer;
    const Answer answer = helloOnce.front();
    helloOnce.pop_front();
    return answer;
}

// A new client starts a new session: numbers from 1 again, nothing to acknowledge, nothing seen. What
// waited for the old client's acknowledgement is dropped; packets never sent stay queued.
void Peer::State::ResetSessionLocked()
{
    waiting.clear();
    nextOrder = 0;
    ackRing.clear();
    std::fill(duplicateRing.begin(), duplicateRing.end(), 0);
    duplicateCursor = 0;
    // Datagrams held back in either direction belong to the old session and are discarded.
    toClient.TakeAll();
    fromClient.TakeAll();
}

void Peer::State::ServeLocked(const Bytes& datagram)
{
    // Taken before anything reaches the inbox: a test that sees the message and then moves the clock
    // must find the acknowledgement delay counted from before its move.
    const uint32_t arrivedAt = plat::GetTickCount();
    DatagramRecord record;
    record.port = UdpPort::Zone;
    record.raw = datagram;
    record.status = DecodeDatagram(datagram.data(), datagram.size(), record.packet);
    if (record.status != DecodeStatus::Ok) {
        inbox.Add(std::move(record));
        return;
    }
    const Packet& packet = record.packet;
    // RecordAckLocked runs before the duplicate check, so a duplicate's number still appears in
    // the next acknowledgement. The duplicate is recorded and acknowledged, but its messages are
    // not served again.
    const bool guaranteed = IsGuaranteed(packet.cls);
    if (guaranteed) {
        RecordAckLocked(packet.seq);
        if (SeenLocked(packet.seq)) {
            record.duplicate = true;
            ++stats.duplicates;
            inbox.Add(std::move(record));
            AcknowledgeLocked(arrivedAt);
            return;
        }
    }

    std::vector<GameMessage> messages;
    bool whole = true;
    switch (packet.type) {
    case kPktAcks:
        // An acks packet frees the waiting packets it names; any bytes past the first kAckBytes
        // carry messages.
        ReleaseLocked(DecodeAcks(packet.payload));
        if (packet.payload.size() > kAckBytes)
            whole = SplitMessages(packet.payload, kAckBytes, messages);
        break;
    case kPktMessages:
        whole = SplitMessages(packet.payload, 0, messages);
        break;
    case kPktHello:
        // A client that reconnects to the zone server it already uses repeats its hello on the zone port.
        switch (NextHelloAnswerLocked()) {
        // Unlike on the hello port, these answers go through EmitLocked and so through filterTo
        // and toClient.
        case Answer::Accept: EmitLocked(EncodeDatagram(kPktAccept, 0, kQuick, 0, PortBytes(acceptPort))); break;
        case Answer::Refuse: EmitLocked(EncodeDatagram(kPktRefuse, 0, kQuick, 0, {})); break;
        case Answer::Ignore: break;
        }
        break;
    case kPktLeave:
        if (leaveAnswer == Answer::Accept)
            EmitLocked(EncodeDatagram(kPktAccept, 0, kQuick, 0, PortBytes(acceptPort)));
        // After any accept, the leave is played against the session rules as a leave-world request
        // with an empty payload.
        PlaySessionLocked(DecodeZoneRequest(kMsgLeaveWorld, {}), arrivedAt);
        break;
    case kPktZoneChange:
        // A zoneChangeAnswer other than Accept or Refuse sends nothing.
        if (zoneChangeAnswer == Answer::Accept)
            EmitLocked(EncodeDatagram(kPktAccept, 0, kQuick, 0, PortBytes(acceptPort)));
        else if (zoneChangeAnswer == Answer::Refuse)
            EmitLocked(EncodeDatagram(kPktRefuse, 0, kQuick, 0, {}));
        break;
    default:
        break;
    }
    // Set when SplitMessages reported a bad split; messages is still used below as SplitMessages
    // left it.
    record.badMessages = !whole;
    {
        // Social and entity answers share socialLock, while items take itemLock. Each answer is
        // queued as a guaranteed message and sent by the FlushLocked at the end.
        std::lock_guard<std::mutex> socialGuard(socialLock);
        if (social)
            for (const GameMessage& m : messages)
                if (std::optional<GameMessage> answer = AnswerSocialZoneRequest(*social, m.id, m.payload))
                    QueueLocked(answer->id, answer->payload, kGuaranteed);
        if (entities)
            for (const GameMessage& m : messages)
                if (std::optional<GameMessage> answer = AnswerEntityZoneRequest(*entities, m.id, m.payload))
                    QueueLocked(answer->id, answer->payload, kGuaranteed);
    }
    {
        std::lock_guard<std::mutex> itemGuard(itemLock);
        if (items)
            for (const GameMessage& m : messages)
                for (const GameMessage& answer : AnswerItemZoneRequest(*items, m.id, m.payload))
                    QueueLocked(answer.id, answer.payload, kGuaranteed);
    }
    // Session rules see the messages after the built-in answers were queued, in arrival order.
    for (const GameMessage& m : messages)
        PlaySessionLocked(DecodeZoneRequest(m.id, m.payload), arrivedAt);
    std::vector<MessageRecord> records;
    // Payloads are moved out here, so this must come after every other use of messages.
    for (GameMessage& m : messages)
        records.push_back(MessageRecord{m.id, std::move(m.payload), packet.cls, packet.seq, packet.type});
    inbox.Add(std::move(record), std::move(records));
    // Only guaranteed packets count toward acknowledgement; quick ones add nothing.
    if (guaranteed)
        AcknowledgeLocked(arrivedAt);
    FlushLocked();
}

// The client repeats the last ten numbers in every acknowledgement packet; ours do the same, and a number
// already among the last nine is not recorded again.
void Peer::State::RecordAckLocked(uint8_t seq)
{
    // Only the newest kAckBytes - 1 entries are searched, and the ring keeps at most kAckBytes. A
    // full ring given a number equal to its oldest entry pushes it again, and the pop removes the
    // old copy, so the number moves to the newest slot.
    const size_t recent = std::min<size_t>(ackRing.size(), kAckBytes - 1);
    if (std::find(ackRing.end() - static_cast<std::ptrdiff_t>(recent), ackRing.end(), seq) != ackRing.end())
        return;
    ackRing.push_back(seq);
    if (ackRing.size() > kAckBytes)
        ackRing.pop_front();
}

bool Peer::State::SeenLocked(uint8_t seq)
{
    // An empty ring turns duplicate detection off. Otherwise the ring holds the last
    // duplicateRing.size() new numbers, overwriting the oldest at duplicateCursor; a match is
    // reported without being stored again.
    if (duplicateRing.empty())
        return false;
    if (std::find(duplicateRing.begin(), duplicateRing.end(), seq) != duplicateRing.end())
        return true;
    duplicateRing[duplicateCursor] = seq;
    duplicateCursor = (duplicateCursor + 1) % duplicateRing.size();
    return false;
}

void Peer::State::ReleaseLocked(const std::vector<uint8_t>& acks)
{
    // Every waiting packet carrying an acknowledged number is dropped; numbers that are not
    // waiting are ignored.
    for (uint8_t s : acks) {
        waiting.erase(std::remove_if(waiting.begin(), waiting.end(), [s](const OutPacket& p) { return p.seq == s; }),
                      waiting.end());
    }
}

int Peer::State::QueueLocked(uint16_t id, const Bytes& payload, uint8_t cls)
{
    // Counts the payload plus 4 bytes; a message that alone exceeds kMaxPayload is refused with
    // -1.
    const size_t size = payload.size() + 4;
    if (size > kMaxPayload)
        return -1;
    // Only the newest Messages packet of the same class is tried. If the message does not fit
    // under kFillLimit there, a new packet starts instead of filling an older one, which keeps a
    // class's messages in order. Nothing is sent until FlushLocked.
    for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
        if (it->type == kPktMessages && it->cls == cls) {
            if (it->payload.size() + size <= kFillLimit) {
                AppendMessage(it->payload, id, payload);
                return 0;
            }
            break;
        }
    }
    OutPacket p;
    p.type = kPktMessages;
    p.cls = cls;
    AppendMessage(p.payload, id, payload);
    pending.push_back(std::move(p));
    return 0;
}

void Peer::State::SendPacketLocked(uint8_t type, const Bytes& payload, uint8_t cls, bool compress)
{
    // Queued behind the pending packets so it keeps its place in order; FlushLocked sends it at
    // once if the window allows.
    OutPacket p;
    p.type = type;
    p.cls = cls;
    p.payload = payload;
    p.compress = compress;
    pending.push_back(std::move(p));
    FlushLocked();
}

// Sequence numbers run 1 to 255 in the order packets are first sent. A new guaranteed packet goes only
// while the oldest one not yet acknowledged is fewer than `window` packets back, so every number in
// flight is distinct, and the client's ring of 100 recent numbers still holds a packet's number when its
// resend arrives, and no longer holds it when the number comes round again.
void Peer::State::FlushLocked()
{
    // With no client, everything stays in pending until HelloLocked accepts one.
    if (!clientKnown)
        return;
    const uint32_t now = plat::GetTickCount();
    for (auto it = pending.begin(); it != pending.end();) {
        const bool guaranteed = IsGuaranteed(it->cls);
        // Only guaranteed packets wait on the window, so quick packets behind a blocked one go out
        // first. Example: oldest waiting order 10, nextOrder 14 and window 4 give 14 - 10 = 4,
        // which blocks.
        if (guaranteed && !waiting.empty() && nextOrder - waiting.front().order >= config.window) {
            ++it;
            continue;
        }
        OutPacket p = std::move(*it);
        it = pending.erase(it);
        if (guaranteed) {
            p.order = nextOrder++;
            // Order 0 gets 1, 254 gets 255, and 255 wraps to 1; a guaranteed packet never gets 0.
            p.seq = static_cast<uint8_t>(p.order % 255 + 1);
        }
        // The datagram is built once and kept, so resends in StepLocked repeat the same bytes.
        p.datagram = MakeDatagram(p.type, p.seq, p.cls, p.payload, p.compress ? kCompressAbove : 0);
        EmitLocked(p.datagram);
        if (guaranteed) {
            p.sendTick = now;
            p.timeout = config.firstTimeoutMs;
            waiting.push_back(std::move(p));
        }
    }
}

// One more guaranteed packet to acknowledge: at once, or with the `ackEvery`-th.
void Peer::State::AcknowledgeLocked(uint32_t arrivedAt)
{
    // With immediateAcks off, neither this method nor StepLocked sends acknowledgements.
    if (!immediateAcks)
        return;
    // The first unacknowledged packet's arrival starts the ackDelayMs clock that StepLocked
    // checks. With ackEvery 3, the third packet sends acknowledgements at once.
    if (unacknowledged++ == 0)
        firstUnacknowledgedAt = arrivedAt;
    if (unacknowledged >= ackEvery)
        SendAcksLocked();
}

void Peer::State::SendAcksLocked()
{
    unacknowledged = 0;
    if (!clientKnown)
        return;
    // Sends the whole ackRing as a quick packet with sequence 0, through EmitLocked and its
    // filters.
    EmitLocked(EncodeDatagram(kPktAcks, 0, kQuick, 0, EncodeAcks({ackRing.begin(), ackRing.end()})));
}

void Peer::State::EmitLocked(const Bytes& datagram)
{
    // Mirrors ReceiveLocked's path for outgoing datagrams: filterTo decides, or else toClient may
    // hold a datagram until its Due.
    Fate fate = Fate::Random;
    if (filterTo) {
        Packet packet;
        DecodeDatagram(datagram.data(), datagram.size(), packet);
        fate = filterTo(packet, datagram);
    }
    switch (fate) {
    case Fate::Drop:
        return;
    case Fate::Pass:
        SendToClientLocked(datagram, zoneSocket);
        return;
    case Fate::Duplicate:
        SendToClientLocked(datagram, zoneSocket);
        SendToClientLocked(datagram, zoneSocket);
        return;
    case Fate::Random:
        for (const Bytes& d : toClient.Offer(datagram, plat::GetTickCount()))
            SendToClientLocked(d, zoneSocket);
        return;
    }
}

void Peer::State::SendToClientLocked(const Bytes& datagram, plat::SOCKET from)
{
    // from is the socket the client sees the datagram come from: helloSocket for hello replies,
    // zoneSocket otherwise. An invalid socket sends nothing, and stats.sent counts only successful
    // sends.
    if (!clientKnown || from == plat::INVALID_SOCKET)
        return;
    if (plat::sendto(from, reinterpret_cast<const char*>(datagram.data()), static_cast<int>(datagram.size()), 0,
                     reinterpret_cast<const plat::sockaddr*>(&client), sizeof client) >= 0)
        ++stats.sent;
}

void Peer::State::StepLocked()
{
    const uint32_t now = plat::GetTickCount();
    // Unsigned subtraction keeps the age right when the tick count wraps. Each resend doubles the
    // timeout up to max(maxTimeoutMs, firstTimeoutMs), so a cap below the first timeout cannot
    // shrink it: a first timeout of 200 with a max of 1000 gives 200, 400, 800, 1000, 1000.
    for (OutPacket& p : waiting) {
        if (now - p.sendTick < p.timeout)
            continue;
        EmitLocked(p.datagram);
        ++stats.resent;
        p.sendTick = now;
        p.timeout = std::min(p.timeout * 2, std::max(config.maxTimeoutMs, config.firstTimeoutMs));
    }
    // Acknowledgements that never reach ackEvery go out once the oldest one has waited ackDelayMs.
    if (immediateAcks && unacknowledged > 0 && now - firstUnacknowledgedAt >= ackDelayMs)
        SendAcksLocked();
    ReleaseSessionLocked(now);
    // Flushing after acknowledgements and releases lets a freed window slot take a pending packet
    // in the same step.
    FlushLocked();
    for (const Bytes& d : toClient.Due(now))
        SendToClientLocked(d, zoneSocket);
    for (const Bytes& d : fromClient.Due(now))
        ServeLocked(d);
}

void Peer::State::Tick()
{
    // tickLock is released during each wait, and zoneLock is taken once per step, so receive
    // threads can interleave between steps. A notify on tickWake ends the wait early.
    std::unique_lock<std::mutex> lock(tickLock);
    while (!stopping) {
        tickWake.wait_for(lock, std::chrono::milliseconds(1));
        if (stopping)
            break;
        std::lock_guard<std::mutex> zone(zoneLock);
        StepLocked();
    }
}

} // namespace peer
