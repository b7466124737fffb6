#pragma once
#include "platform/core/WinTypes.h"

#include <cstdint>

// The one clock of the client: GetTickCount and timeGetTime, 32-bit milliseconds that wrap.
// Both read the monotonic clock, or the driven clock while a test has one installed, so every timer and
// time-out can be tested without sleeping. GetTickCount, read on every cache lookup and timer check, takes
// the coarse reading that the system keeps at each scheduler tick (a few milliseconds apart, finer than
// the tick count's own steps) for a fraction of the cost; it never runs ahead of timeGetTime.
namespace plat {

uint32_t GetTickCount();
uint32_t timeGetTime();

// The performance counter: a monotonic count at 10 MHz (the frequency of current Windows), independent
// of the driven clock, for measurements that need more than milliseconds.
struct LARGE_INTEGER {
    int64_t QuadPart = 0;
};
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);       // TRUE
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency); // TRUE, 10000000

// Timer resolution requests of the multimedia timer. The monotonic clock is always precise to the
// millisecond, so a request changes nothing but is recorded: every timeBeginPeriod needs its
// timeEndPeriod with the same period.
inline constexpr UINT TIMERR_NOERROR = 0;
inline constexpr UINT TIMERR_NOCANDO = 97;
UINT timeBeginPeriod(UINT period);     // TIMERR_NOCANDO for 0
UINT timeEndPeriod(UINT period);       // TIMERR_NOCANDO without a matching begin
UINT CurrentTimerPeriod();                 // the finest period requested and not ended, 0 when none

// While an instance lives, GetTickCount and timeGetTime return its value. One at a time; safe to read
// from any thread.
class DrivenClock {
public:
    explicit DrivenClock(uint32_t start = 0);
    ~DrivenClock();
    DrivenClock(const DrivenClock&) = delete;
    DrivenClock& operator=(const DrivenClock&) = delete;

    void Set(uint32_t ms);
    void Advance(uint32_t ms);      // wraps past 2^32 like the real tick count
    uint32_t Now() const;
};

} // namespace plat
