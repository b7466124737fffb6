#pragma once
#include <cstdint>

// Tick-count timers (plat::GetTickCount milliseconds). Both compare ticks by their 32-bit difference, so
// they keep working when the tick count wraps after 49.7 days.

// Runs out once, after the duration given to Start; stays expired until disarmed or restarted.
class CMVL_CountdownTimer {
public:
    void Start(uint32_t durationMs);
    bool IsExpired() const;          // false while disarmed
    void SetArmed(bool armed);

private:
    bool m_armed = false;
    uint32_t m_start = 0;
    uint32_t m_end = 0;
};

// Fires once per elapsed interval. A poll fires at most once and advances the due time by one interval, so
// after a long pause it fires on consecutive polls until it has caught up.
class CMVL_IntervalTimer {
public:
    void Start(uint32_t intervalMs);
    bool Poll();
    bool IsOn() const { return m_on; }

private:
    bool m_on = false;
    uint32_t m_interval = 0;
    uint32_t m_nextDue = 0;
};
