/*
 * Sends the zone transport's packets and sets up its UDP socket. SendQueue walks m_snd's queue
 * from its head, copying or LZO-compressing each sendable packet behind a 4-byte header and
 * marking it sent, under the send lock its callers hold. OpenUdp replaces the socket and raises
 * m_udpBusy while it does, so Flush sends nothing meanwhile. ConnectZone resets both packet stores
 * for a new server before queuing the hello.
 */
#include "net/Comms.h"

#include "net/CommsLocks.h"
#include "platform/core/Clock.h"

#include <lzo/lzo1x.h>

#include <cstring>

using namespace plat;

// The address and port are stored in network order, so they go into the sockaddr unchanged; the
// result is sendto's.
int CComms::SendDatagram(const uint8_t* bytes, int length)
{
    sockaddr_in to;
    to.sin_family = AF_INET;
    to.sin_port = m_udpPort.load();
    to.sin_addr.s_addr = m_udpAddress.load();
    return sendto(m_udpSocket.load(), reinterpret_cast<const char*>(bytes), length, 0,
                  reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// Sends every queued packet that may go; called with the send lock held.
int CComms::Flush()
{
    if (m_udpBusy.load())
        return 0;
    return SendQueue(true);
}

// Payloads above 500 bytes go compressed, when asked and when that is not longer. A send that would block
// leaves the rest queued for the next flush.
int CComms::SendQueue(bool compress)
{
    // Leaves room for LZO's worst-case growth of a full payload, so compression cannot overrun the
    // buffer.
    uint8_t datagram[kPacketHeaderSize + kMaxPacketPayload + kMaxPacketPayload / 16 + 64 + 3];
    for (OutPacket* p = m_snd.Sendable(m_snd.QueueHead()); p;) {
        datagram[0] = p->type;
        datagram[1] = p->seq;
        datagram[2] = p->cls;
        datagram[3] = 0;
        int length = kPacketHeaderSize + p->length;
        bool packed = false;
        if (compress && p->length > kCompressAbove) {
            lzo_uint out = 0;
            if (lzo1x_1_compress(p->payload, static_cast<lzo_uint>(p->length), datagram + kPacketHeaderSize, &out,
                                 m_lzoWork.data()) == LZO_E_OK &&
                out <= static_cast<lzo_uint>(p->length)) {
                datagram[3] = 1;
                length = kPacketHeaderSize + static_cast<int>(out);
                packed = true;
            }
        }
        if (!packed)
            std::memcpy(datagram + kPacketHeaderSize, p->payload, static_cast<size_t>(p->length));
        if (SendDatagram(datagram, length) == SOCKET_ERROR) {
            const int error = WSAGetLastError();
            RecordError(LOC_UDP_SEND);
            // A full buffer leaves this packet and the later ones queued; any other error fails
            // the connection.
            if (error == WSAEWOULDBLOCK || error == WSAENOBUFS)
                return 0;
            Fail(COMMS_ERR_UDP);
            return -1;
        }
        m_netLog.CountSent();
        OutPacket* next = p->next;
        m_snd.Sent(p);
        p = m_snd.Sendable(next);
    }
    return 0;
}

int CComms::OpenUdp()
{
    CommsLock lock(m_sendLock);
    if (m_stopThread.load())
        return -1;
    m_udpBusy = true;
    // The old socket is taken out first, so the receive thread sees INVALID_SOCKET and sleeps
    // instead of reading a closed handle.
    SOCKET old = m_udpSocket.exchange(INVALID_SOCKET);
    if (old != INVALID_SOCKET)
        closesocket(old);
    SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) {
        RecordError(LOC_UDP_SOCKET);
        Fail(COMMS_ERR_SOCKET);
        m_state = STAT_DISCONNECTED;
        return -1;
    }
    sockaddr_in local;
    local.sin_family = AF_INET;
    // m_localPortIndex picks one of the three local ports. ConnectZone advances it for each new
    // server, with index 2 wrapping to 0.
    local.sin_port = htons(m_localPorts[m_localPortIndex]);
    local.sin_addr.s_addr = m_localAddress;
    if (bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        RecordError(LOC_UDP_BIND);
        closesocket(s);
        Fail(COMMS_ERR_SOCKET);
        m_state = STAT_DISCONNECTED;
        return -1;
    }
    // The receive thread looks at the socket without blocking: a wait inside recvfrom could outlive a
    // close from another thread, and the thread must notice a stop or a new socket promptly.
    uint32_t nonBlocking = 1;
    ioctlsocket(s, FIONBIO, &nonBlocking);
    m_udpSocket = s;
    m_udpBusy = false;
    return 0;
}

int CComms::ConnectZone(const char* address)
{
    m_state = STAT_CONNECTING_TO_ZONE;
    if (address) {
        // Already on this server: returns 1 with the state set to connecting and no hello sent.
        if (m_zoneServerAddress == address)
            return 1;
        {
            CommsLock lock(m_sendLock);
            m_snd.Reset(2000);
        }
        {
            CommsLock lock(m_recvLock);
            m_rcv.Reset();
        }
        m_udpAddress = inet_addr(address);
        m_udpPort = htons(kZonePort);
        m_localPortIndex = (m_localPortIndex + 1) % 3;
        if (OpenUdp() != 0)
            return -1;
        m_zoneServerAddress = address;
    }
    // A null address keeps the socket and packet stores and only queues another hello.
    CommsLock lock(m_sendLock);
    if (m_snd.QueueControl(pkt::HELLO, reinterpret_cast<const uint8_t*>(m_accountName), kAccountNameSize) != 0) {
        Fail(COMMS_ERR_HELLO);
        return -1;
    }
    // m_requestSecond stamps this hello as the point from which its repeats are timed.
    m_requestSecond = Seconds();
    return SendQueue(false);
}
