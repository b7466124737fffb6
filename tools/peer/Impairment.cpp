/*
 * Decides the fate of each datagram offered in one direction, from four draws of a seeded mt19937
 * per offer. Delayed datagrams and those kept for reordering wait in two deques until Due finds
 * them due, until a datagram goes out at once, or until TakeAll empties both. Counts record each
 * fate, and m_dropsOf tallies drops per exact byte string only while a drop limit is set.
 */
#include "tools/peer/Impairment.h"

namespace peer {
namespace {

// Compares as a signed difference so tick wrap-around still works: now 5 and due 0xFFFFFFF0 differ
// by 21, which counts as reached.
bool Reached(uint32_t now, uint32_t due)
{
    return static_cast<int32_t>(now - due) >= 0;
}

} // namespace

Impairment::Impairment(uint32_t seed, ImpairmentRates rates) : m_rates(rates), m_random(seed) {}

void Impairment::Set(ImpairmentRates rates, uint32_t seed)
{
    m_rates = rates;
    m_random.seed(seed);
    m_dropsOf.clear();
}

// One 32-bit draw per question, compared with the rate scaled to 2^32, so a seed gives the same fates on
// every platform (the standard distributions are not specified bit for bit).
bool Impairment::Draw(double rate)
{
    // The draw comes before the rate checks, so every question uses up one number and later fates
    // do not shift when a rate is set to 0 or 1. For example, a rate of 0.25 passes when x is
    // below 1073741824.
    const uint32_t x = static_cast<uint32_t>(m_random());
    if (rate <= 0)
        return false;
    if (rate >= 1)
        return true;
    return static_cast<double>(x) < rate * 4294967296.0;
}

std::vector<Bytes> Impairment::Offer(Bytes datagram, uint32_t now)
{
    ++m_counts.offered;
    bool drop = Draw(m_rates.drop);
    if (drop && m_rates.maxDropsOfOne > 0) {
        // With a limit of 3, the fourth drop drawn for the same bytes is turned into a pass.
        uint32_t& dropped = m_dropsOf[datagram];
        if (dropped >= m_rates.maxDropsOfOne)
            drop = false;
        else
            ++dropped;
    }
    const bool duplicate = Draw(m_rates.duplicate);
    const bool reorder = Draw(m_rates.reorder);
    const bool delay = Draw(m_rates.delay);

    std::vector<Bytes> out;
    if (drop) {
        ++m_counts.dropped;
    } else {
        const int copies = duplicate ? 2 : 1;
        if (duplicate)
            ++m_counts.duplicated;
        for (int i = 0; i < copies; ++i) {
            if (delay) {
                m_delayed.push_back({datagram, now + m_rates.delayMs});
            } else if (reorder) {
                m_reordered.push_back({datagram, now + m_rates.reorderHoldMs});
            } else {
                out.push_back(datagram);
            }
        }
        if (delay)
            ++m_counts.delayed;
        else if (reorder)
            ++m_counts.reordered;
    }
    // Datagrams held for reordering go right behind one that went now.
    if (!out.empty()) {
        for (auto& h : m_reordered)
            out.push_back(std::move(h.datagram));
        m_reordered.clear();
    }
    return out;
}

void Impairment::TakeDue(std::deque<Holding>& from, uint32_t now, std::vector<Bytes>& out)
{
    for (auto it = from.begin(); it != from.end();) {
        if (Reached(now, it->due)) {
            out.push_back(std::move(it->datagram));
            it = from.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<Bytes> Impairment::Due(uint32_t now)
{
    std::vector<Bytes> out;
    TakeDue(m_delayed, now, out);
    TakeDue(m_reordered, now, out);
    return out;
}

std::vector<Bytes> Impairment::TakeAll()
{
    std::vector<Bytes> out;
    for (auto* q : {&m_delayed, &m_reordered}) {
        for (auto& h : *q)
            out.push_back(std::move(h.datagram));
        q->clear();
    }
    return out;
}

} // namespace peer
