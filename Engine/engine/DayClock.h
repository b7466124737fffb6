#pragma once
#include <cstdint>

// The engine's 86400-second day, driven by GetTickCount at "time speed" game seconds per real second, with
// a counter of the noons passed (0 to 29) from which the sky takes its moon phase. The tick count is
// followed across its wrap and the sum is kept in double, so the clock neither jumps nor loses its
// fractions after the client has run for days.
class CZPH_DayClock {
public:
    static constexpr double kDaySeconds = 86400.0;
    static constexpr double kNoon = 43200.0;
    static constexpr uint32_t kNoonCycle = 30;
    static constexpr float kDefaultTimeSpeed = 2000.0f;

    // A time speed that is 0 or not finite would make the clock NaN: refused.
    static bool IsUsableSpeed(double speed);

    // The clock shows the start time (hours) from now on; the time of day itself changes at the next Update.
    void Start(double startHours);
    // Time of day = (seconds + base) x time speed folded into 0 ... 86400. True when this update passed noon.
    bool Update();
    // The clock shows the time (hours) at once; the noon counter starts again.
    void SetTimeOfDay(double hours);
    // The time of day carries on from where it is at the new speed; false (nothing changed) when refused.
    bool SetTimeSpeed(double speed);

    double TimeOfDay() const { return m_timeOfDay; }
    double TimeSpeed() const { return m_speed; }
    uint32_t NoonCounter() const { return m_noonCounter; }
    uint32_t MoonPhase() const { return m_noonCounter / 2; }

private:
    // GetTickCount in seconds, counting on past each wrap of the 32-bit tick.
    double Seconds();

    double m_timeOfDay = 0.0;
    double m_base = 0.0;                                       // seconds
    double m_speed = kDefaultTimeSpeed;
    uint32_t m_noonCounter = 0;
    uint32_t m_lastTick = 0;
    uint64_t m_wraps = 0;
};
