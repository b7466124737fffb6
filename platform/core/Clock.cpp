#include "platform/core/Clock.h"

#include <atomic>
#include <chrono>

namespace plat {
namespace {

std::atomic<bool> g_driven{false};
std::atomic<uint32_t> g_drivenNow{0};

uint32_t MonotonicMs() {
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    return static_cast<uint32_t>(ms);   // wraps every 49.7 days, as the tick count does
}

uint32_t Now() { return g_driven.load(std::memory_order_acquire) ? g_drivenNow.load() : MonotonicMs(); }

} // namespace

uint32_t GetTickCount() { return Now(); }
uint32_t timeGetTime() { return Now(); }

DrivenClock::DrivenClock(uint32_t start) {
    g_drivenNow.store(start);
    g_driven.store(true, std::memory_order_release);
}

DrivenClock::~DrivenClock() { g_driven.store(false, std::memory_order_release); }

void DrivenClock::Set(uint32_t ms) { g_drivenNow.store(ms); }
void DrivenClock::Advance(uint32_t ms) { g_drivenNow.fetch_add(ms); }
uint32_t DrivenClock::Now() const { return g_drivenNow.load(); }

} // namespace plat
