#pragma once
#include "platform/core/Result.h"

#include <cstdint>
#include <vector>

// The kinds of client event; a and b are described per kind.
enum ClientEventKind : uint32_t {
    kEventLeaveWorld = 1,        // a: the text to show after the return to the menu (0: none)
    kEventEnterWorld = 2,
    kEventMusic = 3,             // a: the piece; b: 1 loops, 2 fades in
    kEventWorldClickBlock = 4,   // lifts the world-click block unless another is queued behind it
    kEventGameKeyBlock = 5,      // a: 1 blocks the game keys, 0 frees them
    kEventDialogReply = 6,       // a: the dialog button; b: the delivery class
    kEventScreenshot = 7,        // a: 1 hides the interface for the picture, 2 marks the own character
    kEventAmountReply = 8,       // a: the amount slot; b: the delivery class
    kEventWindowClosed = 9,      // a: the window
    kEventBugReport = 10,
    kEventActivation = 11,       // a: frames left before the sound is refreshed
};

// A deferred client event: a kind (0 means none) and two arguments.
struct ClientEvent {
    uint32_t kind = 0;
    uint32_t a = 0;
    uint32_t b = 0;
};

// Client actions deferred by at least one frame. Any code posts; the game update peeks at the head once per
// frame (its look-ahead step) and then pops, which delivers the event staged by the previous pop and stages
// the head. So an event posted in frame N is seen by the look-ahead of frame N+1 and acts in frame N+2.
// Events live in a pool that starts at 500 entries and grows by 100 when full, up to 2,500.
class CMVL_EventQueue {
public:
    static constexpr uint32_t kInitialPoolSize = 500;
    static constexpr uint32_t kPoolGrowth = 100;
    static constexpr uint32_t kMaxPoolSize = 2500;

    CMVL_EventQueue();

    // 0, or E_FAIL when all 2,500 entries are in use (nothing is queued then). A priority event goes right
    // after the head when three or more events are queued; otherwise, and without the flag, it goes last.
    plat::HRESULT Post(uint32_t kind, uint32_t a, uint32_t b, int32_t priority);
    // 1 when empty (outputs untouched), else 0 with the head event, which stays queued.
    int32_t Peek(uint32_t& kind, uint32_t& a, uint32_t& b) const;
    // Delivers the staged event (0), or 1 and zeros when none is staged; then stages the head event and
    // gives its entry back to the pool.
    int32_t Pop(uint32_t& kind, uint32_t& a, uint32_t& b);

    uint32_t Count() const { return m_count; }
    uint32_t PoolSize() const { return static_cast<uint32_t>(m_pool.size()); }

private:
    static constexpr uint32_t kNone = 0xFFFFFFFFu;
    struct Entry {
        uint32_t free = 1;
        ClientEvent event;
        uint32_t previous = kNone;
        uint32_t next = kNone;
    };

    uint32_t TakeEntry();
    void LinkAfter(uint32_t slot, uint32_t after);
    void Unlink(uint32_t slot);

    std::vector<Entry> m_pool;
    ClientEvent m_staged;
    uint32_t m_head = kNone;
    uint32_t m_tail = kNone;
    uint32_t m_count = 0;
    uint32_t m_nextSlot = 0;
    uint32_t m_used = 0;
};
