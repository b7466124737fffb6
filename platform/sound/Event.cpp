/*
 * A set of flags guarded by one mutex and one condition variable. Set and PostQuit raise flags,
 * Wait consumes a set and marks the worker busy, and WaitUntilServed blocks until the worker is
 * idle again.
 */
#include "platform/sound/Event.h"

namespace plat::sound {

void Event::Set() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = true;
    m_changed.notify_all();
}

void Event::PostQuit() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_quit = true;
    m_changed.notify_all();
}

DWORD Event::Wait() {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Reaching Wait again clears the busy flag, which releases WaitUntilServed.
    m_working = false;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_signalled || m_quit; });
    if (m_quit) return WAIT_OBJECT_0 + 1;
    m_signalled = false;
    m_working = true;
    return WAIT_OBJECT_0;
}

void Event::AttachWaiter() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_waiterAttached = true;
}

void Event::WaitUntilServed() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return !m_waiterAttached || m_quit || (!m_signalled && !m_working); });
}

} // namespace plat::sound
