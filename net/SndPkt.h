#pragma once
#include "net/NetTypes.h"

#include <array>
#include <cstdint>

class CNetLog;

// One outgoing zone packet.
struct OutPacket {
    int length = 0;                  // payload bytes used
    bool sent = false;               // went out at least once: a resend carries exactly what was sent
    uint32_t sendTick = 0;
    uint32_t timeout = 0;            // retransmission time-out, ms
    uint8_t type = 0;
    uint8_t seq = 0;
    uint8_t cls = 0;
    uint8_t payload[kMaxPacketPayload] = {};
    OutPacket* next = nullptr;
    OutPacket* prev = nullptr;
};

// The sending side of the zone transport: a fixed pool of packets, the send queue ordered by class, the
// list of sent guaranteed packets waiting for their acknowledgement, and the ring of received sequence
// numbers to acknowledge. Every call is made under the send lock of CComms.
//
// The receiving side drops a guaranteed packet whose number is among the last 100 it accepted, and a
// packet may wait minutes for its acknowledgement. So a guaranteed packet takes its number only when it
// is about to be sent, in turn, and only within kSequenceWindow of the oldest unacknowledged guaranteed
// packet: a number then comes round again only after enough newer packets were accepted to push it out of
// that ring, and no resend of a packet arrives after 100 newer ones were accepted. Until then the packet
// waits in the send queue with its messages, and later messages of its class join it or queue behind it.
class CSndPkt {
public:
    static constexpr int kPacketCount = 50;
    static constexpr int kAckRing = 15;
    static constexpr int kSequenceWindow = 50;
    static constexpr uint32_t kMaxTimeout = 120000;

    CSndPkt();
    CSndPkt(const CSndPkt&) = delete;
    CSndPkt& operator=(const CSndPkt&) = delete;

    void Reset(uint32_t firstTimeout);

    // 0 queued, -1 refused (too long, or no packet free).
    int QueueMessage(const NetMessage& message, uint8_t cls);
    int QueueControl(uint8_t type, const uint8_t* data, int length);
    int BuildAck();
    // Releases the acknowledged packets; returns the mean acknowledgement delay in ms.
    uint32_t ProcessAcks(const uint8_t acks[kAckBytes]);
    // Remembers a received guaranteed number; queues an acknowledgement when ten wait that none carried.
    void RecordSeq(uint8_t seq);
    // 0 when nothing waits for an acknowledgement, else 1 (a packet may have been queued again).
    int CheckResend(CNetLog& log);

    // For the flush: the first packet from `from` on in the send queue that may go now, a guaranteed one
    // numbered on the way (null when none may); and the packet just sent taken off the queue.
    OutPacket* QueueHead() const { return m_queueHead; }
    OutPacket* Sendable(OutPacket* from);
    void Sent(OutPacket* packet);

    // Milliseconds since the oldest received number that no acknowledgement packet has carried yet was
    // recorded; -1 when every recorded number went into one.
    int64_t AckOwedFor(uint32_t now) const;

private:
    OutPacket* Take();
    void Free(OutPacket* packet);
    void Insert(OutPacket* packet);
    void Unlink(OutPacket*& head, OutPacket*& tail, OutPacket* packet);
    void Append(OutPacket*& head, OutPacket*& tail, OutPacket* packet);
    uint8_t NextSeq();
    // An acknowledgement packet not yet sent whose numbers are all among `numbers`; null when none.
    OutPacket* PendingAck(const uint8_t numbers[kAckBytes]) const;
    void Release(OutPacket* packet);

    std::array<OutPacket, kPacketCount> m_packets;
    std::array<OutPacket*, kPacketCount> m_free{};
    int m_freeTop = -1;
    OutPacket* m_queueHead = nullptr;
    OutPacket* m_queueTail = nullptr;
    OutPacket* m_waitHead = nullptr;
    OutPacket* m_waitTail = nullptr;
    std::array<uint8_t, kAckRing> m_ackRing{};
    int m_ackCursor = 0;
    uint8_t m_nextSeq = 1;
    uint32_t m_firstTimeout = 2000;
    std::array<bool, 256> m_inUse{};     // the number belongs to a packet not yet acknowledged
    uint32_t m_roundTrip = 0;
    bool m_ackOwed = false;
    uint32_t m_ackOwedSince = 0;
    int m_uncarried = 0;                 // numbers recorded since the last acknowledgement packet
};
