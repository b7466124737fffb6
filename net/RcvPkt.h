#pragma once
#include "net/NetTypes.h"

#include <array>
#include <cstdint>
#include <memory>

// One incoming zone packet.
struct InPacket {
    int length = 0;                  // payload bytes received
    int readOffset = 0;              // where the next message starts
    uint8_t type = 0;
    uint8_t seq = 0;
    uint8_t cls = 0;
    uint8_t payload[kMaxPacketPayload] = {};
    InPacket* next = nullptr;
};

// The receiving side of the zone transport: a fixed pool of packets, a ring of the sequence numbers of
// the guaranteed packets accepted last (to drop duplicates), and one queue per delivery class. The
// receive thread fills the current packet and queues it; CComms::Poll reads messages out of the queues.
// Every call is made under the receive lock of CComms.
class CRcvPkt {
public:
    static constexpr int kPacketCount = 1000;
    static constexpr int kDuplicateRing = 100;

    CRcvPkt();
    CRcvPkt(const CRcvPkt&) = delete;
    CRcvPkt& operator=(const CRcvPkt&) = delete;

    void Reset();
    // The free packet the next datagram goes into; null when every packet is in use.
    InPacket* Current() const { return m_current; }
    // 0 queued, 1 a duplicate (dropped), -1 refused (no packet free or an unknown class). A quick packet
    // leaves a report for the debugger, written by WriteQuickReport once the receive lock is let go.
    int QueuePacket(int readOffset);
    struct QuickReport {
        bool due = false;
        int size = 0;                    // payload length minus 4
        uint32_t crc = 0;                // of that many payload bytes
    };
    QuickReport TakeQuickReport();
    static void WriteQuickReport(const QuickReport& report);
    // 0 none, 1 a message and more in its packet, 2 the last message of its packet. out.data must hold
    // kMaxMessagePayload bytes.
    int NextMessage(NetMessage& out);

private:
    struct Queue {
        InPacket* head = nullptr;
        InPacket* tail = nullptr;
    };
    InPacket* TakeQueued();
    void ReleaseRead();

    std::unique_ptr<std::array<InPacket, kPacketCount>> m_packets;
    std::array<uint8_t, kDuplicateRing> m_ring{};
    int m_ringCursor = 1;
    InPacket* m_read = nullptr;
    Queue m_class3, m_class7, m_class1, m_class5;
    InPacket* m_freeHead = nullptr;
    InPacket* m_freeTail = nullptr;
    InPacket* m_current = nullptr;
    int m_inUse = 0;
    QuickReport m_report;
};
