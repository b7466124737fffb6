/*
 * Holds incoming zone packets, drawn from a fixed pool of 1000, until their messages are read. The
 * receive thread fills Current(), and QueuePacket files that packet under its delivery class after
 * dropping repeated guaranteed sequence numbers. NextMessage then hands out the packet's
 * length-prefixed messages one at a time and returns the packet to the free list once it is
 * drained. The current packet is kept off the free list, so a dropped or refused datagram leaves
 * it in place to be overwritten.
 */
#include "net/RcvPkt.h"

#include "Engine/core/Crc32.h"
#include "platform/core/DebugOutput.h"

#include <cstdio>
#include <cstring>
#include <ctime>

// The pool is about 1.5 MB (1000 packets of 1532 payload bytes), held on the heap.
CRcvPkt::CRcvPkt() : m_packets(std::make_unique<std::array<InPacket, kPacketCount>>()) { Reset(); }

void CRcvPkt::Reset()
{
    auto& packets = *m_packets;
    for (auto& p : packets) {
        p.length = 0;
        p.readOffset = 0;
        p.next = nullptr;
    }
    m_current = &packets[0];
    // Packet 0 starts as the current packet; packets 1 to 999 form the free list in order, and the
    // last one's next stays null from the clear above.
    m_freeHead = kPacketCount > 1 ? &packets[1] : nullptr;
    for (int i = 1; i + 1 < kPacketCount; ++i)
        packets[i].next = &packets[i + 1];
    m_freeTail = &packets[kPacketCount - 1];
    m_class3 = m_class7 = m_class1 = m_class5 = Queue{};
    m_read = nullptr;
    m_inUse = 0;
    m_ring.fill(0);
    m_ringCursor = 1;
    m_report = {};
}

static void Push(InPacket*& head, InPacket*& tail, InPacket* p)
{
    p->next = nullptr;
    if (tail) tail->next = p; else head = p;
    tail = p;
}

int CRcvPkt::QueuePacket(int readOffset)
{
    InPacket* p = m_current;
    // m_inUse counts the queued packets plus the one being read; m_current is null once every
    // packet is taken.
    if (!p || m_inUse >= kPacketCount)
        return -1;
    Queue* queue = nullptr;
    switch (p->cls) {
    case DELIVERY_QUICK: queue = &m_class1; break;
    case DELIVERY_GUARANTEED: queue = &m_class3; break;
    case DELIVERY_QUICK_LOW: queue = &m_class5; break;
    case DELIVERY_GUARANTEED_LOW: queue = &m_class7; break;
    default: break;
    }
    // A duplicate or an unknown class returns before m_current moves on, so the next datagram
    // reuses the same packet.
    if (IsGuaranteed(p->cls)) {
        for (uint8_t s : m_ring)
            if (s == p->seq)
                return 1;
    }
    if (!queue)
        return -1;
    if (IsGuaranteed(p->cls)) {
        // The ring keeps the numbers of the last 100 guaranteed packets accepted, overwriting the
        // oldest first.
        m_ring[m_ringCursor] = p->seq;
        m_ringCursor = (m_ringCursor + 1) % kDuplicateRing;
    }
    p->readOffset = readOffset;
    Push(queue->head, queue->tail, p);
    if (p->cls == DELIVERY_QUICK) {
        // A packet of fewer than 4 bytes reports its negative size, with the checksum of no bytes.
        const int size = p->length - 4;
        m_report = {true, size, CCrc32().Update(p->payload, static_cast<size_t>(size > 0 ? size : 0))};
    }
    ++m_inUse;
    // When the free list is empty, m_current stays null until ReleaseRead hands a drained packet
    // straight back.
    m_current = m_freeHead;
    if (m_freeHead) {
        m_freeHead = m_freeHead->next;
        if (!m_freeHead) m_freeTail = nullptr;
        m_current->next = nullptr;
    }
    return 0;
}

CRcvPkt::QuickReport CRcvPkt::TakeQuickReport()
{
    const QuickReport report = m_report;
    m_report = {};
    return report;
}

void CRcvPkt::WriteQuickReport(const QuickReport& report)
{
    if (!report.due)
        return;
    const std::time_t now = std::time(nullptr);
    char when[32] = {};
    ctime_r(&now, when);
    when[std::strcspn(when, "\n")] = 0;
    char line[160];
    std::snprintf(line, sizeof line, "%s - CRcvPkt::QueuePacket() - Queueing Quick UNGUAR packet size %d CRC%u\n", when,
                  report.size, report.crc);
    plat::OutputDebugStringA(line);
}

InPacket* CRcvPkt::TakeQueued()
{
    // Guaranteed packets are read before quick ones, and normal priority before low.
    for (Queue* q : {&m_class3, &m_class1, &m_class7, &m_class5}) {
        if (q->head) {
            InPacket* p = q->head;
            q->head = p->next;
            if (!q->head) q->tail = nullptr;
            p->next = nullptr;
            return p;
        }
    }
    return nullptr;
}

void CRcvPkt::ReleaseRead()
{
    InPacket* p = m_read;
    m_read = nullptr;
    --m_inUse;
    p->readOffset = 0;
    p->length = 0;
    if (!m_current) {
        m_current = p;
        p->next = nullptr;
    } else {
        Push(m_freeHead, m_freeTail, p);
    }
}

// A message is read only as far as the bytes the packet actually received: a length that runs past them
// ends the packet rather than handing out stale bytes of the payload area.
int CRcvPkt::NextMessage(NetMessage& out)
{
    if (!m_read)
        m_read = TakeQueued();
    if (!m_read)
        return 0;
    InPacket* p = m_read;
    // Fewer than 4 bytes left cannot hold a header, so the packet is finished; the next one is
    // taken on the following call, so this call still returns 0.
    if (p->length - p->readOffset < kMessageHeaderSize) {
        ReleaseRead();
        return 0;
    }
    const uint8_t* at = p->payload + p->readOffset;
    const uint16_t length = static_cast<uint16_t>(at[0] | at[1] << 8);
    const uint16_t id = static_cast<uint16_t>(at[2] | at[3] << 8);
    if (length > kMaxMessagePayload || p->readOffset + kMessageHeaderSize + length > p->length) {
        ReleaseRead();
        m_read = TakeQueued();
        return 0;
    }
    out.id = id;
    out.length = length;
    std::memcpy(out.data, at + kMessageHeaderSize, length);
    p->readOffset += kMessageHeaderSize + length;
    // For example, a 10-byte packet holding messages of 2 and 0 bytes returns 1 after the first
    // (offset 6) and 2 after the second (offset 10). The next packet is taken here so the
    // following call starts on it.
    if (p->readOffset >= p->length) {
        ReleaseRead();
        m_read = TakeQueued();
        return 2;
    }
    return 1;
}
