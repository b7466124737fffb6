#include "net/SndPkt.h"

#include "net/NetLog.h"
#include "platform/core/Clock.h"

#include <algorithm>
#include <cstring>

CSndPkt::CSndPkt() { Reset(2000); }

void CSndPkt::Reset(uint32_t firstTimeout)
{
    m_freeTop = -1;
    for (auto& p : m_packets) {
        p.next = p.prev = nullptr;
        p.length = 0;
        p.sent = false;
        m_free[++m_freeTop] = &p;
    }
    m_queueHead = m_queueTail = nullptr;
    m_waitHead = m_waitTail = nullptr;
    m_ackRing.fill(0);
    m_ackCursor = 0;
    m_nextSeq = 1;
    m_firstTimeout = firstTimeout;
    m_inUse.fill(false);
    m_roundTrip = 0;
    m_ackOwed = false;
    m_uncarried = 0;
}

OutPacket* CSndPkt::Take()
{
    if (m_freeTop < 0)
        return nullptr;
    OutPacket* p = m_free[m_freeTop--];
    p->next = p->prev = nullptr;
    p->length = 0;
    p->sent = false;
    p->sendTick = 0;
    p->timeout = m_firstTimeout;
    p->type = p->seq = p->cls = 0;
    return p;
}

void CSndPkt::Free(OutPacket* packet)
{
    packet->next = packet->prev = nullptr;
    m_free[++m_freeTop] = packet;
}

void CSndPkt::Unlink(OutPacket*& head, OutPacket*& tail, OutPacket* p)
{
    if (p->prev) p->prev->next = p->next; else head = p->next;
    if (p->next) p->next->prev = p->prev; else tail = p->prev;
    p->next = p->prev = nullptr;
}

void CSndPkt::Append(OutPacket*& head, OutPacket*& tail, OutPacket* p)
{
    p->next = nullptr;
    p->prev = tail;
    if (tail) tail->next = p; else head = p;
    tail = p;
}

// Class 3 ahead of everything else, class 7 ahead of the quick classes, the rest in the order queued.
void CSndPkt::Insert(OutPacket* p)
{
    OutPacket* before = nullptr;
    if (p->cls == DELIVERY_GUARANTEED) {
        for (before = m_queueHead; before && before->cls == DELIVERY_GUARANTEED; before = before->next) {}
    } else if (p->cls == DELIVERY_GUARANTEED_LOW) {
        for (before = m_queueHead; before && IsGuaranteed(before->cls); before = before->next) {}
    }
    if (!before) {
        Append(m_queueHead, m_queueTail, p);
        return;
    }
    p->next = before;
    p->prev = before->prev;
    if (before->prev) before->prev->next = p; else m_queueHead = p;
    before->prev = p;
}

// The next number in turn, or 0 while taking it would put it kSequenceWindow or more past the oldest
// guaranteed packet not yet acknowledged.
uint8_t CSndPkt::NextSeq()
{
    const uint8_t n = m_nextSeq;
    if (m_inUse[n])
        return 0;
    for (int back = kSequenceWindow; back < 255; ++back) {
        const int older = (n - 1 - back + 2 * 255) % 255 + 1;
        if (m_inUse[older])
            return 0;
    }
    m_inUse[n] = true;
    m_nextSeq = n == 255 ? 1 : static_cast<uint8_t>(n + 1);
    return n;
}

// While the bound holds one guaranteed packet back it holds every later one too (nothing is released
// during a flush), and the packets that need no number go past them.
OutPacket* CSndPkt::Sendable(OutPacket* from)
{
    for (OutPacket* p = from; p; p = p->next)
        if (!IsGuaranteed(p->cls) || p->seq != 0 || (p->seq = NextSeq()) != 0)
            return p;
    return nullptr;
}

static void PutMessage(OutPacket* p, const NetMessage& m)
{
    uint8_t* at = p->payload + p->length;
    at[0] = static_cast<uint8_t>(m.length);
    at[1] = static_cast<uint8_t>(m.length >> 8);
    at[2] = static_cast<uint8_t>(m.id);
    at[3] = static_cast<uint8_t>(m.id >> 8);
    for (int i = 0; i < m.length; ++i)
        at[kMessageHeaderSize + i] = m.data[i];
    p->length += kMessageHeaderSize + m.length;
}

int CSndPkt::QueueMessage(const NetMessage& message, uint8_t cls)
{
    const int need = message.length + kMessageHeaderSize;
    if (need > kMaxPacketPayload || (message.length > 0 && !message.data))
        return -1;
    for (OutPacket* p = m_queueHead; p; p = p->next) {
        if ((p->type == pkt::MESSAGES || p->type == pkt::ACKS) && p->cls == cls && !p->sent &&
            p->length + need <= kFillLimit) {
            PutMessage(p, message);
            return 0;
        }
    }
    OutPacket* p = Take();
    if (!p)
        return -1;
    p->type = pkt::MESSAGES;
    p->cls = cls;
    PutMessage(p, message);
    Insert(p);
    return 0;
}

int CSndPkt::QueueControl(uint8_t type, const uint8_t* data, int length)
{
    if (length > kMaxPacketPayload)
        return -1;
    // The hello, the zone change and the loading progress go quick; the leave, its cancelling and the
    // end of loading go guaranteed.
    const bool guaranteed = type != pkt::HELLO && type != pkt::ZONE_CHANGE && type != pkt::LOAD_PROGRESS;
    OutPacket* p = Take();
    if (!p)
        return -1;
    p->type = type;
    p->cls = guaranteed ? DELIVERY_GUARANTEED : DELIVERY_QUICK;
    if (length > 0 && data) {
        for (int i = 0; i < length; ++i)
            p->payload[i] = data[i];
        p->length = length;
    }
    Insert(p);
    return 0;
}

// An acknowledgement carries the ten numbers recorded last, so once ten have come that none has carried,
// one is queued before the next would push the oldest of them out unacknowledged.
void CSndPkt::RecordSeq(uint8_t seq)
{
    if (!m_ackOwed) {
        m_ackOwed = true;
        m_ackOwedSince = plat::GetTickCount();
    }
    for (int i = 1; i <= 9; ++i)
        if (m_ackRing[(m_ackCursor + i) % kAckRing] == seq)
            return;
    m_ackCursor = (m_ackCursor + 1) % kAckRing;
    m_ackRing[(m_ackCursor + 9) % kAckRing] = seq;
    if (++m_uncarried >= kAckBytes)
        BuildAck();
}

int CSndPkt::BuildAck()
{
    uint8_t numbers[kAckBytes] = {};
    int n = 0;
    for (int i = 0; i < kAckBytes; ++i) {
        const uint8_t s = m_ackRing[(m_ackCursor + i) % kAckRing];
        if (s != 0)
            numbers[n++] = s;
    }
    // The receive thread builds one for every acknowledgement the server sends, and only a flush takes them
    // off the queue: a burst met while the game does not flush would otherwise fill the pool with them and
    // leave no packet for the game's messages. One still waiting is brought up to date instead, when that
    // drops none of the numbers it carries.
    OutPacket* p = PendingAck(numbers);
    if (!p) {
        p = Take();
        if (!p)
            return -1;
        p->type = pkt::ACKS;
        p->cls = DELIVERY_QUICK;
        p->length = kAckBytes;
        Insert(p);
    }
    std::memcpy(p->payload, numbers, kAckBytes);
    m_ackOwed = false;
    m_uncarried = 0;
    return 0;
}

OutPacket* CSndPkt::PendingAck(const uint8_t numbers[kAckBytes]) const
{
    for (OutPacket* p = m_queueHead; p; p = p->next) {
        if (p->type != pkt::ACKS || p->sent)
            continue;
        const uint8_t* carried = p->payload;
        if (std::all_of(carried, carried + kAckBytes, [&](uint8_t s) {
                return s == 0 || std::find(numbers, numbers + kAckBytes, s) != numbers + kAckBytes;
            }))
            return p;
    }
    return nullptr;
}

int64_t CSndPkt::AckOwedFor(uint32_t now) const
{
    return m_ackOwed ? static_cast<int64_t>(now - m_ackOwedSince) : -1;
}

void CSndPkt::Release(OutPacket* p)
{
    m_inUse[p->seq] = false;
    Free(p);
}

uint32_t CSndPkt::ProcessAcks(const uint8_t acks[kAckBytes])
{
    const uint32_t now = plat::GetTickCount();
    uint64_t sum = 0;
    uint32_t count = 0;
    for (int i = 0; i < kAckBytes; ++i) {
        if (acks[i] == 0)
            continue;
        for (OutPacket* p = m_waitHead; p;) {
            OutPacket* next = p->next;
            if (p->seq == acks[i]) {
                Unlink(m_waitHead, m_waitTail, p);
                sum += now - p->sendTick;
                ++count;
                Release(p);
            }
            p = next;
        }
    }
    if (count > 0)
        m_roundTrip = static_cast<uint32_t>(sum / count);
    return m_roundTrip;
}

// Every packet whose time-out has passed goes again, not only the one sent longest ago: one packet in a
// long doubled time-out would otherwise hold back the resends of all the others, and with them, through
// the sequence bound, every new number.
int CSndPkt::CheckResend(CNetLog& log)
{
    if (!m_waitHead)
        return 0;
    const uint32_t now = plat::GetTickCount();
    for (OutPacket* p = m_waitHead; p;) {
        OutPacket* next = p->next;
        if (now - p->sendTick >= p->timeout) {
            log.CountResent();
            Unlink(m_waitHead, m_waitTail, p);
            if (p->timeout > kMaxTimeout) {
                Release(p);
            } else {
                p->timeout *= 2;
                Insert(p);
            }
        }
        p = next;
    }
    return 1;
}

void CSndPkt::Sent(OutPacket* p)
{
    Unlink(m_queueHead, m_queueTail, p);
    if (IsGuaranteed(p->cls) && p->seq != 0) {
        p->sent = true;
        p->sendTick = plat::GetTickCount();
        Append(m_waitHead, m_waitTail, p);
    } else {
        Free(p);
    }
}
