/*
 * Threads and events share Waitable, a kernel object with a mutex and a condition variable on
 * which WaitForSingleObject blocks until Signalled() holds. Handles resolve through the handle
 * table, except the current-thread pseudo handle, which maps to a thread-local record.
 * CreateThread starts a std::thread in RunThread. RunThread records the native thread, waits out
 * any initial suspension, applies a pending affinity, runs the start routine, then marks the
 * record finished under its mutex and wakes waiters. Every change to a record's state is made
 * under that record's mutex and announced on its condition.
 */
#include "platform/core/Threads.h"

#include "platform/core/LastError.h"
#include "platform/core/SignalStack.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

namespace plat {
namespace {

// Pseudo handles: fixed values that are compared directly rather than looked up.
HANDLE const kCurrentThread = reinterpret_cast<HANDLE>(~uintptr_t{0} - 1);
HANDLE const kCurrentProcess = reinterpret_cast<HANDLE>(~uintptr_t{0});
constexpr DWORD kFailedCount = 0xFFFFFFFFu;

// Ids start at 1, so 0 in t_threadId means the thread has none yet; CreateThread and CurrentId
// draw from the same counter.
std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;

struct Waitable : KernelObject {
    std::mutex mutex;
    std::condition_variable changed;

    // Waits until Signalled() holds (under the lock); then Consume() runs, still under the lock, and
    // Settle() after the lock is left.
    DWORD Wait(DWORD milliseconds) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            auto ready = [this] { return Signalled(); };
            if (milliseconds == INFINITE) changed.wait(lock, ready);
            else if (!changed.wait_for(lock, std::chrono::milliseconds(milliseconds), ready)) return WAIT_TIMEOUT;
            // Consume runs under the same lock that saw the signal, so when two threads wait on an
            // auto-reset event only one takes it.
            Consume();
        }
        // Settle runs outside the lock because joining a thread may block until that thread has
        // fully ended.
        Settle();
        return WAIT_OBJECT_0;
    }
    virtual bool Signalled() const = 0;
    virtual void Consume() {}
    virtual void Settle() {}
};

struct ThreadObject : Waitable {
    LPTHREAD_START_ROUTINE start = nullptr;
    void* parameter = nullptr;
    DWORD id = 0;
    DWORD suspendCount = 0;
    bool running = false;            // has left its first suspension; the native thread is known
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
    int priority = THREAD_PRIORITY_NORMAL;
    DWORD_PTR affinity = 0;          // 0: none set
    pthread_t native{};
    // The native thread, joined by the first wait that sees it finished: a wait on a thread returns only
    // once the thread is gone, its thread-local objects destroyed, so an owner that waited for its thread
    // leaves nothing of it running (nothing that the leak check at exit could find half gone). A thread
    // nobody waits for is let go when its last handle and its own reference are gone.
    std::thread worker;
    std::mutex joining;

    ~ThreadObject() override {
        // A std::thread destroyed while joinable would end the process, so a record dropped before
        // anyone joined lets its thread go on alone.
        if (worker.joinable()) worker.detach();
    }
    bool Signalled() const override { return finished; }
    void Settle() override {
        // joining lets only one waiter join; a join from the thread itself is skipped, since
        // std::thread cannot join its own thread.
        std::lock_guard<std::mutex> lock(joining);
        if (worker.joinable() && worker.get_id() != std::this_thread::get_id()) worker.join();
    }
    void WaitWhileSuspended(std::unique_lock<std::mutex>& lock) {
        // Called with the record's mutex held; the wait releases it while blocked, so ResumeThread
        // can lower the count.
        changed.wait(lock, [this] { return suspendCount == 0; });
    }
};

struct EventObject : Waitable {
    bool manualReset = false;
    bool set = false;
    bool Signalled() const override { return set; }
    void Consume() override {
        // An auto-reset event is cleared by the wait that sees it set; a manual-reset one stays
        // set until ResetEvent.
        if (!manualReset) set = false;
    }
};

// The calling thread's own record: made by CreateThread for its threads, on first use for the others.
thread_local std::shared_ptr<ThreadObject> t_self;

DWORD CurrentId() {
    // A thread gets its id on first use; the atomic post-increment gives each thread a distinct
    // one.
    if (t_threadId == 0) t_threadId = g_nextThreadId++;
    return t_threadId;
}

std::shared_ptr<ThreadObject> Self() {
    // A thread not made by CreateThread gets a record on first use, already running with its own
    // pthread; it is not in the handle table, so only the pseudo handle reaches it.
    if (!t_self) {
        t_self = std::make_shared<ThreadObject>();
        t_self->id = CurrentId();
        t_self->running = true;
        t_self->native = pthread_self();
    }
    return t_self;
}

std::shared_ptr<ThreadObject> FindThread(HANDLE thread) {
    if (thread == kCurrentThread) return Self();
    return handles::FindAs<ThreadObject>(thread);
}

DWORD_PTR ProcessMask() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0) return 0;
    DWORD_PTR mask = 0;
    // Only processors 0 to 63 fit the mask; higher ones are dropped.
    for (int i = 0; i < 64; ++i)
        if (CPU_ISSET(i, &set)) mask |= DWORD_PTR{1} << i;
    return mask;
}

void ApplyAffinity(pthread_t native, DWORD_PTR mask) {
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int i = 0; i < 64; ++i)
        if (mask & (DWORD_PTR{1} << i)) CPU_SET(i, &set);
    pthread_setaffinity_np(native, sizeof(set), &set);
}

void RunThread(std::shared_ptr<ThreadObject> self) {
    // Gives the new thread an alternate signal stack before any client code runs on it.
    PrepareSignalStack();
    // These make the pseudo handle and GetCurrentThreadId answer with the record and id that
    // CreateThread made.
    t_self = self;
    t_threadId = self->id;
    {
        std::unique_lock<std::mutex> lock(self->mutex);
        // native is set under the lock before running is, so SetThreadAffinityMask only touches it
        // once it holds this thread.
        self->native = pthread_self();
        self->WaitWhileSuspended(lock);
        // A mask set while the thread was being created or held suspended is applied here, after
        // its last resume.
        if (self->affinity != 0) ApplyAffinity(self->native, self->affinity);
        self->running = true;
    }
    // The start routine runs without the lock, so other calls on the record can proceed meanwhile.
    const DWORD code = self->start(self->parameter);
    std::lock_guard<std::mutex> lock(self->mutex);
    self->finished = true;
    self->exitCode = code;
    // Every waiter wakes and checks finished again under the lock.
    self->changed.notify_all();
}

} // namespace

HANDLE CreateThread(void*, size_t, LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags, DWORD* threadId) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto thread = std::make_shared<ThreadObject>();
    thread->start = start;
    thread->parameter = parameter;
    thread->id = g_nextThreadId++;
    thread->suspendCount = (flags & CREATE_SUSPENDED) ? 1 : 0;
    if (threadId) *threadId = thread->id;
    // The native thread holds its own reference, so closing the handle never ends or frees a running thread.
    try {
        // A failure to start the thread throws system_error, which is reported as lack of memory.
        thread->worker = std::thread(RunThread, thread);
    } catch (const std::system_error&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return handles::Register(std::move(thread));
}

DWORD ResumeThread(HANDLE handle) {
    auto thread = FindThread(handle);
    if (!thread) return kFailedCount;
    std::lock_guard<std::mutex> lock(thread->mutex);
    const DWORD previous = thread->suspendCount;
    // A count of 0 stays at 0 and 0 is returned; only the step down to 0 wakes the thread.
    if (previous > 0 && --thread->suspendCount == 0) thread->changed.notify_all();
    return previous;
}

DWORD SuspendThread(HANDLE handle) {
    auto thread = FindThread(handle);
    if (!thread) return kFailedCount;
    std::unique_lock<std::mutex> lock(thread->mutex);
    const DWORD previous = thread->suspendCount;
    // Self-suspension: the count rises and the thread blocks until ResumeThread from another
    // thread brings it back to 0; it then returns the count it had before, e.g. 0.
    if (thread == t_self) {
        ++thread->suspendCount;
        thread->WaitWhileSuspended(lock);
        return previous;
    }
    // Another thread can only be suspended further while it is still held in its creation
    // suspension: count above 0 and not finished.
    if (thread->finished || thread->suspendCount == 0) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return kFailedCount;
    }
    ++thread->suspendCount;         // already stopped: it just needs one more resume
    return previous;
}

HANDLE GetCurrentThread() { return kCurrentThread; }
DWORD GetCurrentThreadId() { return CurrentId(); }

BOOL GetExitCodeThread(HANDLE handle, DWORD* exitCode) {
    auto thread = FindThread(handle);
    if (!thread || !exitCode) return FALSE;
    std::lock_guard<std::mutex> lock(thread->mutex);
    *exitCode = thread->exitCode;
    return TRUE;
}

BOOL SetThreadPriority(HANDLE handle, int priority) {
    auto thread = FindThread(handle);
    if (!thread) return FALSE;
    // Valid values are -2 to 2, plus -15 and 15; anything else, such as 3, fails.
    if (!(priority >= THREAD_PRIORITY_LOWEST && priority <= THREAD_PRIORITY_HIGHEST) &&
        priority != THREAD_PRIORITY_IDLE && priority != THREAD_PRIORITY_TIME_CRITICAL) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(thread->mutex);
    thread->priority = priority;
    return TRUE;
}

int GetThreadPriority(HANDLE handle) {
    auto thread = FindThread(handle);
    if (!thread) return THREAD_PRIORITY_ERROR_RETURN;
    std::lock_guard<std::mutex> lock(thread->mutex);
    return thread->priority;
}

DWORD_PTR SetThreadAffinityMask(HANDLE handle, DWORD_PTR mask) {
    auto thread = FindThread(handle);
    if (!thread) return 0;
    const DWORD_PTR allowed = ProcessMask();
    // Example with processors 0b1111 allowed: 0b0011 is accepted, 0b10000 fails for having no
    // allowed bit, and 0b10001 fails for a bit outside.
    if ((mask & allowed) == 0 || (mask & ~allowed) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::lock_guard<std::mutex> lock(thread->mutex);
    // With no mask set, the previous mask reported is the whole process mask.
    const DWORD_PTR previous = thread->affinity != 0 ? thread->affinity : allowed;
    thread->affinity = mask;
    // A thread that has not started takes the mask in RunThread; a finished one is left alone.
    if (thread->running && !thread->finished) ApplyAffinity(thread->native, mask);
    return previous;
}

DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds) {
    // Threads and events both resolve as Waitable; a handle that resolves to nothing waitable
    // gives WAIT_FAILED.
    auto waitable = handles::FindAs<Waitable>(object);
    if (!waitable) return WAIT_FAILED;
    return waitable->Wait(milliseconds);
}

HANDLE CreateEventA(void*, BOOL manualReset, BOOL initialState, const char*) {
    auto event = std::make_shared<EventObject>();
    event->manualReset = manualReset != FALSE;
    event->set = initialState != FALSE;
    return handles::Register(std::move(event));
}

BOOL SetEvent(HANDLE handle) {
    auto event = handles::FindAs<EventObject>(handle);
    if (!event) return FALSE;
    std::lock_guard<std::mutex> lock(event->mutex);
    event->set = true;
    event->changed.notify_all();
    return TRUE;
}

BOOL ResetEvent(HANDLE handle) {
    auto event = handles::FindAs<EventObject>(handle);
    if (!event) return FALSE;
    std::lock_guard<std::mutex> lock(event->mutex);
    event->set = false;
    return TRUE;
}

void Sleep(DWORD milliseconds) {
    // 0 gives up the processor once instead of sleeping.
    if (milliseconds == 0) std::this_thread::yield();
    else std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The mutex lives on the heap, so Initialize must come before Enter and Leave; Delete releases it.
void InitializeCriticalSection(CRITICAL_SECTION* section) { section->lock = std::make_unique<std::recursive_mutex>(); }
void EnterCriticalSection(CRITICAL_SECTION* section) { section->lock->lock(); }
void LeaveCriticalSection(CRITICAL_SECTION* section) { section->lock->unlock(); }
void DeleteCriticalSection(CRITICAL_SECTION* section) { section->lock.reset(); }

void GetSystemInfo(SYSTEM_INFO* info) {
    const long configured = sysconf(_SC_NPROCESSORS_CONF);
    // A failing sysconf counts as 1 processor.
    info->dwNumberOfProcessors = configured > 0 ? static_cast<DWORD>(configured) : 1;
    const DWORD n = info->dwNumberOfProcessors < 64 ? info->dwNumberOfProcessors : 64;
    // A mask of the first n processors: 4 gives 0xF; at 64 the shift would equal the type's width,
    // so all bits are set directly.
    info->dwActiveProcessorMask = n == 64 ? ~DWORD_PTR{0} : (DWORD_PTR{1} << n) - 1;
}

HANDLE GetCurrentProcess() { return kCurrentProcess; }

BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask) {
    // Only the current process's pseudo handle is accepted.
    if (process != kCurrentProcess || !processMask || !systemMask) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    *processMask = ProcessMask();
    *systemMask = info.dwActiveProcessorMask;
    // ProcessMask reports a failed read as 0, which makes this FALSE.
    return *processMask != 0 ? TRUE : FALSE;
}

} // namespace plat
