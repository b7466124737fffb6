#include "Engine/core/Timers.h"

#include "platform/core/Clock.h"

void CMVL_CountdownTimer::Start(uint32_t durationMs) {
    m_start = plat::GetTickCount();
    m_end = m_start + durationMs;
    m_armed = true;
}

bool CMVL_CountdownTimer::IsExpired() const {
    if (!m_armed) return false;
    // Elapsed and duration as differences from the start: correct whether the end, the current tick, or
    // both have wrapped past zero.
    return plat::GetTickCount() - m_start >= m_end - m_start;
}

void CMVL_CountdownTimer::SetArmed(bool armed) { m_armed = armed; }

void CMVL_IntervalTimer::Start(uint32_t intervalMs) {
    m_interval = intervalMs;
    m_nextDue = plat::GetTickCount() + intervalMs;
    m_on = true;
}

bool CMVL_IntervalTimer::Poll() {
    if (!m_on) return false;
    // Due when now is at or after the due tick, read as a signed distance so the wrap does not make a
    // freshly started timer look overdue.
    if (static_cast<int32_t>(plat::GetTickCount() - m_nextDue) < 0) return false;
    m_nextDue += m_interval;
    return true;
}
