#pragma once
#include "tools/peer/PeerCodec.h"

#include <cstdint>
#include <deque>
#include <map>
#include <random>

// A bad network for one direction: drops, duplicates, reorders and delays datagrams by chance from a
// seeded generator, so a run with the same seed and the same traffic meets the same losses. Time is
// the caller's tick count, so a driven clock decides when held datagrams go.
namespace peer {

struct ImpairmentRates {
    double drop = 0;             // each rate is a chance from 0 to 1, drawn for every datagram
    double duplicate = 0;
    double reorder = 0;          // held back and let go right after the next datagram
    double delay = 0;            // held back for delayMs
    uint32_t delayMs = 50;
    uint32_t reorderHoldMs = 50; // a datagram held for reordering goes by then even when nothing follows
    // The most times the same datagram (a resend carries the same bytes) is dropped; 0: no limit. The zone
    // protocol gives a guaranteed packet up after its seventh send, so a transfer that must arrive whole
    // needs a network that lets each packet through within a few tries, however the chances fall.
    uint32_t maxDropsOfOne = 0;
};

struct ImpairmentCounts {
    uint64_t offered = 0;
    uint64_t dropped = 0;
    uint64_t duplicated = 0;
    uint64_t reordered = 0;
    uint64_t delayed = 0;
};

class Impairment {
public:
    explicit Impairment(uint32_t seed = 1, ImpairmentRates rates = {});

    // New rates, a fresh generator and no drops counted; held datagrams stay held.
    void Set(ImpairmentRates rates, uint32_t seed);
    const ImpairmentRates& Rates() const { return m_rates; }

    // What leaves now when `datagram` is offered at tick `now`: nothing (dropped or held), the datagram,
    // or two copies; a datagram held for reordering follows right behind.
    std::vector<Bytes> Offer(Bytes datagram, uint32_t now);
    // Held datagrams whose time has come by `now`: the delayed ones, then those held for reordering.
    std::vector<Bytes> Due(uint32_t now);
    // Everything still held, at once (the direction is being emptied).
    std::vector<Bytes> TakeAll();

    size_t Held() const { return m_reordered.size() + m_delayed.size(); }
    const ImpairmentCounts& Counts() const { return m_counts; }

private:
    struct Holding {
        Bytes datagram;
        uint32_t due;
    };
    bool Draw(double rate);
    static void TakeDue(std::deque<Holding>& from, uint32_t now, std::vector<Bytes>& out);

    ImpairmentRates m_rates;
    std::mt19937 m_random;
    std::deque<Holding> m_reordered;     // each goes with the next datagram offered, or when due
    std::deque<Holding> m_delayed;
    ImpairmentCounts m_counts;
    std::map<Bytes, uint32_t> m_dropsOf;  // kept only under a limit
};

} // namespace peer
