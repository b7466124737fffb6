/*
 * Keeps the time of day as (tick seconds + base) x speed, folded into one day. Start and
 * SetTimeSpeed only move the base, and Update recomputes the time from it.
 */
#include "Engine/engine/DayClock.h"

#include "platform/core/Clock.h"

#include <cmath>

bool CZPH_DayClock::IsUsableSpeed(double speed) {
    return speed != 0.0 && std::isfinite(speed);
}

double CZPH_DayClock::Seconds() {
    const uint32_t tick = plat::GetTickCount();
    // A tick lower than the last one means the 32-bit millisecond count wrapped, so each wrap adds
    // 2^32 ms.
    if (tick < m_lastTick) ++m_wraps;
    m_lastTick = tick;
    return static_cast<double>((m_wraps << 32) + tick) / 1000.0;
}

void CZPH_DayClock::Start(double startHours) {
    m_base = startHours * 3600.0 / m_speed - Seconds();
}

bool CZPH_DayClock::Update() {
    const double t = std::fmod((Seconds() + m_base) * m_speed, kDaySeconds);
    const double timeOfDay = t < 0.0 ? t + kDaySeconds : t;
    const bool passedNoon = timeOfDay > kNoon && m_timeOfDay < kNoon;
    if (passedNoon) m_noonCounter = (m_noonCounter + 1) % kNoonCycle;
    m_timeOfDay = timeOfDay;
    return passedNoon;
}

void CZPH_DayClock::SetTimeOfDay(double hours) {
    Start(hours);
    Update();
    m_noonCounter = 0;
}

bool CZPH_DayClock::SetTimeSpeed(double speed) {
    if (!IsUsableSpeed(speed)) return false;
    m_speed = speed;
    // The base is chosen so that (Seconds() + base) x speed gives the current time of day, so the
    // new speed starts without a jump.
    m_base = m_timeOfDay / speed - Seconds();
    Update();
    return true;
}
