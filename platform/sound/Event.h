#pragma once
#include "platform/core/Threads.h"
#include "platform/core/WinTypes.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

// An auto-reset event that a buffer signals as its play cursor passes a notification position, waited on
// by one worker thread that also takes a quit request (a thread waiting for "the event or a thread
// message"). The driven sound output uses WaitUntilServed so a test never outruns the worker.
namespace plat::sound {

class Event {
public:
    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void PostQuit();

    // Blocks until the event is set (returns WAIT_OBJECT_0 and resets it) or a quit was posted (returns
    // WAIT_OBJECT_0 + 1). Calling Wait again tells WaitUntilServed that the work of the last wake is done.
    DWORD Wait();

    // Marks that a worker will wait on this event from now on.
    void AttachWaiter();
    // Returns once every Set so far has woken the worker and the worker has come back to Wait; at once
    // when no worker is attached or a quit was posted.
    void WaitUntilServed();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_signalled = false;
    bool m_quit = false;
    bool m_waiterAttached = false;
    bool m_working = false;
};

} // namespace plat::sound
