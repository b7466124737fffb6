/*
 * Serves the Windows-style millisecond clocks from the Linux monotonic clock, unless a DrivenClock
 * has switched both to one shared test value. The performance counter always reads steady_clock
 * and ignores the driven value. Timer period requests are only kept in a list under a mutex, so
 * that matching ends can be checked and the finest open request reported.
 */
#include "platform/core/Clock.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <mutex>
#include <vector>

namespace plat {
namespace {

// Published with release only after g_drivenNow is stored, so a reader whose acquire load sees
// true also sees the start value.
std::atomic<bool> g_driven{false};
std::atomic<uint32_t> g_drivenNow{0};

// The monotonic clock as last stored at a scheduler tick: read without entering the kernel or the clock
// source. The same origin as the precise reading below.
uint32_t CoarseMonotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    // Whole milliseconds, cut to 32 bits so the value wraps modulo 2^32; e.g. 5 s and 2,999,999 ns
    // give 5002.
    return static_cast<uint32_t>(static_cast<uint64_t>(t.tv_sec) * 1000u + static_cast<uint64_t>(t.tv_nsec) / 1000000u);
}

uint32_t MonotonicMs() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(ms);   // wraps every 49.7 days, as the tick count does
}

constexpr int64_t kPerformanceFrequency = 10000000;

std::mutex g_periodMutex;
// Duplicates are kept: two begins of the same period need two ends.
std::vector<UINT> g_periods;           // the periods begun and not yet ended

bool Driven() { return g_driven.load(std::memory_order_acquire); }

} // namespace

uint32_t GetTickCount() { return Driven() ? g_drivenNow.load() : CoarseMonotonicMs(); }
uint32_t timeGetTime() { return Driven() ? g_drivenNow.load() : MonotonicMs(); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
    using namespace std::chrono;
    // Nanoseconds divided by 100 count at the 10,000,000 per second of kPerformanceFrequency; e.g.
    // 1.5 s reads 15,000,000.
    count->QuadPart = duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count() / 100;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = kPerformanceFrequency;
    return TRUE;
}

UINT timeBeginPeriod(UINT period) {
    if (period == 0) return TIMERR_NOCANDO;
    std::lock_guard<std::mutex> lock(g_periodMutex);
    g_periods.push_back(period);
    return TIMERR_NOERROR;
}

UINT timeEndPeriod(UINT period) {
    std::lock_guard<std::mutex> lock(g_periodMutex);
    // Removes only one matching entry, so a period begun twice stays active until its second end.
    auto it = std::find(g_periods.begin(), g_periods.end(), period);
    if (it == g_periods.end()) return TIMERR_NOCANDO;
    g_periods.erase(it);
    return TIMERR_NOERROR;
}

UINT CurrentTimerPeriod() {
    std::lock_guard<std::mutex> lock(g_periodMutex);
    // E.g. open periods 5 and 1 give 1; after timeEndPeriod(1) it is 5.
    return g_periods.empty() ? 0 : *std::min_element(g_periods.begin(), g_periods.end());
}

DrivenClock::DrivenClock(uint32_t start) {
    g_drivenNow.store(start);
    g_driven.store(true, std::memory_order_release);
}

// The last value stays stored but is not read once the flag is false.
DrivenClock::~DrivenClock() { g_driven.store(false, std::memory_order_release); }

void DrivenClock::Set(uint32_t ms) { g_drivenNow.store(ms); }
// Unsigned addition, so it wraps modulo 2^32.
void DrivenClock::Advance(uint32_t ms) { g_drivenNow.fetch_add(ms); }
uint32_t DrivenClock::Now() const { return g_drivenNow.load(); }

} // namespace plat
