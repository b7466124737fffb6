/*
 * Queues deferred events in a vector of slots linked by index, so growing the pool keeps every
 * link valid. TakeEntry looks for a free slot round-robin from the slot after the last one taken.
 * LinkAfter and Unlink keep the head, tail and count, and Pop holds one event back in m_staged.
 */
#include "client/frontend/EventQueue.h"

CMVL_EventQueue::CMVL_EventQueue() : m_pool(kInitialPoolSize) {}

uint32_t CMVL_EventQueue::TakeEntry() {
    if (m_used == m_pool.size()) {
        if (m_pool.size() >= kMaxPoolSize) return kNone;
        // Queued events keep their slots and links; only free entries are added.
        m_pool.resize(m_pool.size() + kPoolGrowth);
    }
    const uint32_t size = PoolSize();
    uint32_t slot = m_nextSlot % size;
    while (!m_pool[slot].free) slot = (slot + 1) % size;
    m_pool[slot].free = 0;
    ++m_used;
    m_nextSlot = (slot + 1) % size;
    return slot;
}

void CMVL_EventQueue::LinkAfter(uint32_t slot, uint32_t after) {
    Entry& e = m_pool[slot];
    e.previous = after;
    e.next = after == kNone ? m_head : m_pool[after].next;
    if (e.previous == kNone) m_head = slot;
    else m_pool[e.previous].next = slot;
    if (e.next == kNone) m_tail = slot;
    else m_pool[e.next].previous = slot;
    ++m_count;
}

void CMVL_EventQueue::Unlink(uint32_t slot) {
    Entry& e = m_pool[slot];
    if (e.previous == kNone) m_head = e.next;
    else m_pool[e.previous].next = e.next;
    if (e.next == kNone) m_tail = e.previous;
    else m_pool[e.next].previous = e.previous;
    e.previous = e.next = kNone;
    --m_count;
}

plat::HRESULT CMVL_EventQueue::Post(uint32_t kind, uint32_t a, uint32_t b, int32_t priority) {
    const uint32_t slot = TakeEntry();
    if (slot == kNone) return plat::E_FAIL;
    m_pool[slot].event = ClientEvent{kind, a, b};
    // With A, B and C queued, a priority event lands between A and B; with only two queued, it
    // goes after both.
    LinkAfter(slot, priority && m_count > 2 ? m_head : m_tail);
    return plat::S_OK;
}

int32_t CMVL_EventQueue::Peek(uint32_t& kind, uint32_t& a, uint32_t& b) const {
    if (m_head == kNone) return 1;
    const ClientEvent& e = m_pool[m_head].event;
    kind = e.kind;
    a = e.a;
    b = e.b;
    return 0;
}

int32_t CMVL_EventQueue::Pop(uint32_t& kind, uint32_t& a, uint32_t& b) {
    // Kind 0 marks an empty stage, so an event staged with kind 0 gives 1 and zeros.
    const bool delivered = m_staged.kind != 0;
    kind = delivered ? m_staged.kind : 0;
    a = delivered ? m_staged.a : 0;
    b = delivered ? m_staged.b : 0;

    m_staged = ClientEvent{};
    if (m_head != kNone) {
        const uint32_t slot = m_head;
        m_staged = m_pool[slot].event;
        // The event was already copied to m_staged, so reusing this freed slot cannot change what
        // the next Pop delivers.
        m_pool[slot].free = 1;
        --m_used;
        Unlink(slot);
    }
    return delivered ? 0 : 1;
}
