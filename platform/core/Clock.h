#pragma once
#include <cstdint>

// The one clock of the client: GetTickCount and timeGetTime, 32-bit milliseconds that wrap.
// Both read a monotonic clock, or the driven clock while a test has one installed, so every timer and
// time-out can be tested without sleeping.
namespace plat {

uint32_t GetTickCount();
uint32_t timeGetTime();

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
