/*
 * Runs the receive side of the zone transport on its own thread. RecvThread polls the non-blocking
 * UDP socket through ReceiveOne, which keeps only datagrams from the zone server's current address
 * and port. While connecting, RecvThread handles the accept or refusal itself; in the other
 * receiving states it hands each datagram to HandleDatagram. HandleDatagram moves the zone state
 * on for control packets and copies message payloads into the current packet of m_rcv under the
 * receive lock. It then records acknowledgements and processes acks in m_snd under the send lock,
 * taking the two locks one after the other. Unpack undoes the optional LZO compression of a
 * payload.
 */
#include "net/Comms.h"

#include "net/CommsLocks.h"
#include "platform/core/DebugOutput.h"

#include <lzo/lzo1x.h>

#include <cstdio>
#include <cstring>

using namespace plat;

namespace {

// The states in which the second loop of RecvThread keeps reading datagrams.
bool ReceivingState(int state)
{
    return state == STAT_CONNECTING_TO_ZONE || state == STAT_PLAYING || state == STAT_DISCONNECTING_ZONE ||
           state == STAT_ZONING || state == STAT_ZONING_W;
}

// A 16-bit little-endian port number at the start of a payload; callers convert it with htons
// before storing it in network order.
uint16_t PortAt(const uint8_t* payload) { return static_cast<uint16_t>(payload[0] | payload[1] << 8); }

// The payload of a datagram, decompressed when its fourth header byte says so, into at most `limit` bytes.
// -1 when it does not decompress within the limit.
int Unpack(const uint8_t* datagram, int length, uint8_t* out, int limit)
{
    const uint8_t* payload = datagram + kPacketHeaderSize;
    const int size = length - kPacketHeaderSize;
    // A fourth header byte of 1 marks an LZO payload; any other value is taken as raw. The raw
    // copy is clipped to `limit`, but the full payload size is still returned, so a caller
    // comparing against its buffer size sees the datagram's real size.
    if (datagram[3] != 1) {
        const int n = size < limit ? size : limit;
        std::memcpy(out, payload, static_cast<size_t>(n));
        return size;
    }
    // On entry `got` is the room in `out`; lzo1x_decompress_safe replaces it with the number of
    // bytes written and fails rather than write past that room.
    lzo_uint got = static_cast<lzo_uint>(limit);
    if (lzo1x_decompress_safe(payload, static_cast<lzo_uint>(size), out, &got, nullptr) != LZO_E_OK)
        return -1;
    return static_cast<int>(got);
}

} // namespace

DWORD CComms::ThreadEntry(void* self)
{
    // Thread start routine: the CComms object comes in as the thread parameter.
    return static_cast<DWORD>(static_cast<CComms*>(self)->RecvThread());
}

// 1 with a datagram of the zone server in `buffer`, 0 when there is none to handle (retried errors,
// datagrams of other senders, oversized datagrams), -1 on a failure that ends the thread.
int CComms::ReceiveOne(uint8_t* buffer, int* length)
{
    const SOCKET s = m_udpSocket.load();
    // Sleeping a millisecond keeps the thread from spinning while there is no socket, for instance
    // while OpenUdp replaces it.
    if (s == INVALID_SOCKET) {
        Sleep(1);
        return 0;
    }
    sockaddr_in from;
    int fromLength = sizeof from;
    const int r = recvfrom(s, reinterpret_cast<char*>(buffer), kMaxDatagram, 0, reinterpret_cast<sockaddr*>(&from),
                           &fromLength);
    if (r == SOCKET_ERROR) {
        const int error = WSAGetLastError();
        if (error == WSAEWOULDBLOCK) {
            Sleep(1);
            return 0;
        }
        // These errors are passed over and the next call tries again: an interrupted or closed
        // socket during a replace, an ICMP port-unreachable reported as a reset, or a truncated
        // oversized datagram.
        if (error == WSAEINTR || error == WSAEINVAL || error == WSAENOTSOCK || error == WSAECONNRESET ||
            error == WSAEMSGSIZE)
            return 0;
        RecordError(LOC_UDP_RECV);
        Fail(COMMS_ERR_UDP);
        return -1;
    }
    // Too short to hold the type, sequence, class and compression bytes of the header.
    if (r < kPacketHeaderSize)
        return 0;
    // Both stored values are in network order, so they are compared directly with the raw sockaddr
    // fields.
    if (from.sin_addr.s_addr != m_udpAddress.load() || from.sin_port != m_udpPort.load())
        return 0;
    *length = r;
    return 1;
}

int CComms::RecvThread()
{
    uint8_t datagram[kMaxDatagram];
    int length = 0;
    for (;;) {
        if (m_stopThread.load())
            return 0;
        // State 2 parks the thread on the resume event; once woken it loops back to recheck the
        // stop flag and the state.
        if (m_threadState.load() == 2) {
            WaitForSingleObject(m_resumeEvent, INFINITE);
            continue;
        }
        bool received = false;
        // While connecting, only accept and refuse matter; every other datagram is dropped.
        while (m_state.load() == STAT_CONNECTING_TO_ZONE && !m_stopThread.load()) {
            received = true;
            const int r = ReceiveOne(datagram, &length);
            if (r < 0)
                return -1;
            if (r == 0 || m_state.load() != STAT_CONNECTING_TO_ZONE)
                continue;
            // The accept carries the server port to use from now on. The socket is reopened on the
            // same local port, and the state moves to connected only if that succeeds.
            if (datagram[0] == pkt::ACCEPT && length >= kPacketHeaderSize + 2) {
                m_udpPort = htons(PortAt(datagram + kPacketHeaderSize));
                if (OpenUdp() == 0)
                    m_state = STAT_CONNECTED_TO_ZONE;
            } else if (datagram[0] == pkt::REFUSE) {
                // A refusal ends the thread with the state left at zone failure.
                m_state = STAT_ZONE_FAIL;
                return -1;
            }
        }
        while (ReceivingState(m_state.load()) && !m_stopThread.load()) {
            received = true;
            const int r = ReceiveOne(datagram, &length);
            if (r < 0)
                return -1;
            if (r > 0) {
                const int handled = HandleDatagram(datagram, length);
                m_netLog.CountReceived();
                if (handled < 0)
                    return -1;
            }
        }
        // Neither loop ran because the state is not a receiving one; sleep rather than spin.
        if (!received)
            Sleep(1);
    }
}

// Copies a datagram of messages into the current packet; false when its compressed payload is bad.
bool CComms::FillCurrent(const uint8_t* datagram, int length)
{
    // Called under the receive lock with a current packet available; the payload is unpacked
    // straight into it.
    InPacket* p = m_rcv.Current();
    const int size = Unpack(datagram, length, p->payload, kMaxPacketPayload);
    if (size < 0)
        return false;
    p->type = datagram[0];
    p->seq = datagram[1];
    p->cls = datagram[2];
    p->length = size;
    return true;
}

// A guaranteed packet is acknowledged only once it is queued (or known as a duplicate), so a datagram
// dropped for want of a free packet is sent again by the server rather than lost.
int CComms::HandleDatagram(const uint8_t* datagram, int length)
{
    const uint8_t type = datagram[0];
    const uint8_t seq = datagram[1];
    const bool guaranteed = IsGuaranteed(datagram[2]);
    const int payloadSize = length - kPacketHeaderSize;
    // Recording the sequence in m_snd puts it into the acknowledgements sent back. This is done
    // under the send lock because Send and Flush use m_snd from the main thread.
    auto acknowledge = [&] {
        if (!guaranteed)
            return;
        CommsLock lock(m_sendLock);
        m_snd.RecordSeq(seq);
    };

    switch (type) {
    case pkt::LEAVE:
        acknowledge();
        // The server's leave ends the zone session whatever the current state.
        m_state = STAT_DISCONNECTED_ZONE;
        return 0;
    case pkt::ACCEPT: {
        acknowledge();
        const int state = m_state.load();
        if (state == STAT_DISCONNECTING_ZONE) {
            m_state = STAT_DISCONNECTED_ZONE;
        } else if (state == STAT_ZONING) {
            // An accept during a zone change moves the state to ZONING_W and sets
            // m_zoneChangeTcpWanted.
            m_state = STAT_ZONING_W;
            m_zoneChangeTcpWanted = true;
        } else if (state == STAT_CONNECTING_TO_ZONE && payloadSize >= 2) {
            const uint16_t port = PortAt(datagram + kPacketHeaderSize);
            // An accept naming a port below 40000 is ignored and the state stays at connecting.
            if (port >= 40000) {
                m_udpPort = htons(port);
                m_state = STAT_CONNECTED_TO_ZONE;
            }
        }
        return 0;
    }
    case pkt::REFUSE:
        acknowledge();
        // A refusal of a zone change ends the thread; in any other state it is ignored.
        if (m_state.load() == STAT_ZONING) {
            m_state = STAT_ZONE_FAIL;
            return -1;
        }
        return 0;
    case pkt::ZONE_LIST: {
        if (guaranteed) {
            char line[48];
            std::snprintf(line, sizeof line, "END OF ZONE UID IS  %u\n", seq);
            OutputDebugStringA(line);
        }
        uint8_t list[kZoneListSize];
        const int size = Unpack(datagram, length, list, kZoneListSize);
        // A list that fails to decompress (-1) or is shorter than its fixed size is dropped
        // unacknowledged, so a guaranteed one is sent again.
        if (size < kZoneListSize)
            return 0;
        const uint8_t count = list[kZoneListCountOffset];
        if (count > kMaxZoneLocations)
            return 0;
        // The game gets the map id, the valid zone ids and the count; whatever the server left in the
        // unused slots and the padding is not passed on.
        std::memset(list + 4 + 4 * count, 0, static_cast<size_t>(kZoneListCountOffset - 4 - 4 * count));
        // With count 2 the ids fill bytes 4 to 11, so the first memset clears from byte 12 up to
        // the count byte, and this one clears everything after the count byte.
        std::memset(list + kZoneListCountOffset + 1, 0, kZoneListSize - kZoneListCountOffset - 1);
        int queued = -1;
        {
            CommsLock lock(m_recvLock);
            // The list is wrapped as a guaranteed messages packet holding one END_OF_ZONE message
            // (a 16-bit length, then a 16-bit id, both little-endian), so it reaches the game like
            // any message from the server.
            InPacket* p = m_rcv.Current();
            if (p) {
                p->type = pkt::MESSAGES;
                p->seq = seq;
                p->cls = DELIVERY_GUARANTEED;
                p->payload[0] = static_cast<uint8_t>(kZoneListSize);
                p->payload[1] = static_cast<uint8_t>(kZoneListSize >> 8);
                p->payload[2] = static_cast<uint8_t>(netid::END_OF_ZONE);
                p->payload[3] = static_cast<uint8_t>(netid::END_OF_ZONE >> 8);
                std::memcpy(p->payload + kMessageHeaderSize, list, kZoneListSize);
                p->length = kMessageHeaderSize + kZoneListSize;
                queued = m_rcv.QueuePacket(0);
            }
        }
        // No free packet, or the queue refused it: the datagram stays unacknowledged.
        if (queued < 0)
            return 0;
        acknowledge();
        // With exactly one zone id the zone change starts at once; bytes 4 to 7 hold that id
        // little-endian. A positive QueuePacket result does not start it.
        if (queued == 0 && count == 1)
            ChangeZone(static_cast<uint32_t>(list[4] | list[5] << 8 | list[6] << 16 | static_cast<uint32_t>(list[7]) << 24));
        return 0;
    }
    case pkt::ACKS: {
        uint8_t acks[kAckBytes] = {};
        int queued = 0;
        CRcvPkt::QuickReport report;
        {
            CommsLock lock(m_recvLock);
            if (!m_rcv.Current())
                return 0;
            if (!FillCurrent(datagram, length))
                return 0;
            InPacket* p = m_rcv.Current();
            // The payload starts with kAckBytes of acknowledgements, and a shorter payload leaves
            // the rest of `acks` zero. Any messages after the acks are queued from offset
            // kAckBytes.
            std::memcpy(acks, p->payload, static_cast<size_t>(p->length < kAckBytes ? p->length : kAckBytes));
            if (p->length > kAckBytes)
                queued = m_rcv.QueuePacket(kAckBytes);
            report = m_rcv.TakeQuickReport();
        }
        CRcvPkt::WriteQuickReport(report);
        uint32_t roundTrip = 0;
        {
            CommsLock lock(m_sendLock);
            // `queued` starts at 0, so a guaranteed ack packet with no messages is still
            // acknowledged; one whose messages could not be queued is not.
            if (guaranteed && queued >= 0)
                m_snd.RecordSeq(seq);
            roundTrip = m_snd.ProcessAcks(acks);
            m_snd.BuildAck();
        }
        // m_ping is the mean of ten round trips: ten ack packets add to the sum, then the next one
        // publishes sum / 10 and restarts the window without adding its own round trip.
        if (m_pingCountdown > 0) {
            m_pingSum += roundTrip;
            --m_pingCountdown;
        } else {
            m_ping = m_pingSum / 10;
            m_pingCountdown = 10;
            m_pingSum = 0;
        }
        return 0;
    }
    case pkt::MESSAGES: {
        int queued = -1;
        CRcvPkt::QuickReport report;
        {
            CommsLock lock(m_recvLock);
            if (!m_rcv.Current() || !FillCurrent(datagram, length))
                return 0;
            queued = m_rcv.QueuePacket(0);
            report = m_rcv.TakeQuickReport();
        }
        CRcvPkt::WriteQuickReport(report);
        // A packet that was not queued is not acknowledged, so the server sends it again.
        if (queued >= 0)
            acknowledge();
        return 0;
    }
    default:
        // Other packet types need only their acknowledgement.
        acknowledge();
        return 0;
    }
}
