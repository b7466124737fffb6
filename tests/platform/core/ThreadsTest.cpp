/*
 * Checks threads, events and critical sections: suspend and resume counts, waits that return only
 * once a thread has fully ended, exit codes, priorities, processor pinning and sleeping. Thread
 * routines share a Probe, an event or a flag with the test through their void* argument, and the
 * test reads it after a wait or while the thread is known not to have run. Handles are closed at
 * the end of each test, and some tests then check that a closed handle is refused.
 */
#include "platform/core/Clock.h"
#include "platform/core/LastError.h"
#include "platform/core/Threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <sched.h>

using namespace plat;

namespace {

struct Probe {
    std::atomic<int> stage{0};
    HANDLE reached = nullptr;      // set when the thread has reached stage 1
    // Stays at -1 until RecordCpu stores the processor the thread ran on.
    int cpu = -1;
};

DWORD RunOnce(void* p) {
    static_cast<Probe*>(p)->stage = 1;
    return 42;
}

DWORD SuspendItself(void* p) {
    auto* probe = static_cast<Probe*>(p);
    probe->stage = 1;
    SetEvent(probe->reached);
    // GetCurrentThread names the caller, so the thread holds itself here until another thread
    // resumes it; stage 2 is reached only after that.
    SuspendThread(GetCurrentThread());
    probe->stage = 2;
    return 0;
}

DWORD RecordCpu(void* p) {
    static_cast<Probe*>(p)->cpu = sched_getcpu();
    return 1;
}

DWORD WaitForEvent(void* p) {
    return WaitForSingleObject(static_cast<HANDLE>(p), INFINITE) == WAIT_OBJECT_0 ? 7 : 0;
}

// A thread-local object of the thread: its destructor runs after the start routine has returned, as the
// thread ends, and takes a while (yielding) before it marks the end.
struct EndMark {
    std::atomic<bool>* gone = nullptr;
    ~EndMark() {
        for (int i = 0; i < 1000; ++i)
            std::this_thread::yield();
        if (gone) *gone = true;
    }
};
thread_local EndMark t_endMark;

DWORD MarkEnd(void* p) {
    t_endMark.gone = static_cast<std::atomic<bool>*>(p);
    return 3;
}

// Resumes a thread that is about to suspend itself: the resume counts only once it is suspended.
void ResumeOnceSuspended(HANDLE thread) {
    for (int i = 0; i < 10000000; ++i) {
        // ResumeThread returns the count from before the call: 1 means the thread was suspended
        // and is now released, while 0 means it has not suspended yet and the call had no effect,
        // so the loop tries again.
        if (ResumeThread(thread) == 1) return;
        std::this_thread::yield();
    }
    FAIL() << "the thread never suspended itself";
}

} // namespace

TEST(Threads, SuspendedThreadRunsOnlyWhenResumed) {
    Probe probe;
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, RunOnce, &probe, CREATE_SUSPENDED, &id);
    ASSERT_NE(thread, nullptr);
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());

    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_TIMEOUT);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    // Created suspended, the count is 1; suspending returns 1 and makes it 2, the first resume
    // returns 2 and leaves 1, and the second returns 1 and lets the thread run.
    EXPECT_EQ(SuspendThread(thread), 1u);            // a thread that has not run may be held once more
    EXPECT_EQ(ResumeThread(thread), 2u);
    EXPECT_EQ(probe.stage, 0);                       // still held by the count left
    EXPECT_EQ(ResumeThread(thread), 1u);

    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(probe.stage, 1);
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 42u);
    // Resuming a thread that has ended returns 0.
    EXPECT_EQ(ResumeThread(thread), 0u);
    EXPECT_EQ(SuspendThread(thread), 0xFFFFFFFFu);   // ended threads cannot be held
    EXPECT_TRUE(CloseHandle(thread));
    // Once CloseHandle has run, the handle names nothing, so a wait on it fails.
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// An owner that waited for its thread has nothing of it left running: the leak check at exit stops every
// thread of the process and must find none half gone.
TEST(Threads, AWaitReturnsOnlyOnceTheThreadHasEnded) {
    std::atomic<bool> gone{false};
    HANDLE thread = CreateThread(nullptr, 0, MarkEnd, &gone, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    // EndMark's destructor sets gone only after the start routine has returned, so this holds only
    // if the wait also waited for thread-local cleanup.
    EXPECT_TRUE(gone) << "the wait returned while the thread was still ending";
    EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);   // a second wait finds it ended too
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(thread, &code));
    EXPECT_EQ(code, 3u);
    EXPECT_TRUE(CloseHandle(thread));
}

TEST(Threads, ThreadSuspendsItselfUntilResumed) {
    Probe probe;
    probe.reached = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, SuspendItself, &probe, 0, nullptr);
    // Waiting on reached makes sure the thread is about to suspend itself before the resume loop
    // starts.
    ASSERT_EQ(WaitForSingleObject(probe.reached, INFINITE), WAIT_OBJECT_0);
    ResumeOnceSuspended(thread);
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(probe.stage, 2);
    CloseHandle(thread);
    CloseHandle(probe.reached);
}

TEST(Threads, ClosingTheHandleLeavesTheThreadRunning) {
    HANDLE go = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    struct Pair { HANDLE go, done; } pair{go, done};
    HANDLE thread = CreateThread(nullptr, 0, [](void* p) -> DWORD {
        auto* pr = static_cast<Pair*>(p);
        WaitForSingleObject(pr->go, INFINITE);
        SetEvent(pr->done);
        return 0;
    }, &pair, 0, nullptr);
    // The handle is closed while the thread is still blocked on go; the thread must still run to
    // its end and set done.
    EXPECT_TRUE(CloseHandle(thread));
    SetEvent(go);
    // This wait also keeps pair alive on the stack until the thread has finished using it.
    EXPECT_EQ(WaitForSingleObject(done, INFINITE), WAIT_OBJECT_0);
    CloseHandle(go);
    CloseHandle(done);
}

TEST(Threads, PriorityIsRecorded) {
    Probe probe;
    // Created suspended, so its priority is read and changed while it cannot end.
    HANDLE thread = CreateThread(nullptr, 0, RunOnce, &probe, CREATE_SUSPENDED, nullptr);
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_NORMAL);
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST));
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_HIGHEST);
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL));
    // 7 is refused, and the earlier priority stays.
    EXPECT_FALSE(SetThreadPriority(thread, 7));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(GetThreadPriority(thread), THREAD_PRIORITY_TIME_CRITICAL);
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_ABOVE_NORMAL);
    // Restores the test thread's own priority for the tests that follow.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
    // A null handle gives THREAD_PRIORITY_ERROR_RETURN instead of a priority.
    EXPECT_EQ(GetThreadPriority(nullptr), THREAD_PRIORITY_ERROR_RETURN);
    ResumeThread(thread);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
}

TEST(Threads, SuspendedThreadStartsOnTheProcessorItIsPinnedTo) {
    DWORD_PTR processMask = 0, systemMask = 0;
    ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask));
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_GE(info.dwNumberOfProcessors, 1u);
    EXPECT_EQ(processMask & ~systemMask, 0u);
    // Each processor the process may use gets a thread pinned to it alone while still suspended,
    // so the thread runs there from its first step.
    for (int cpu = 0; cpu < 64; ++cpu) {
        const DWORD_PTR bit = DWORD_PTR{1} << cpu;
        if (!(processMask & bit)) continue;
        SCOPED_TRACE(cpu);
        Probe probe;
        HANDLE thread = CreateThread(nullptr, 0, RecordCpu, &probe, CREATE_SUSPENDED, nullptr);
        // SetThreadAffinityMask returns the mask from before the call, which for a new thread is
        // the process mask.
        EXPECT_EQ(SetThreadAffinityMask(thread, bit), processMask);
        ResumeThread(thread);
        WaitForSingleObject(thread, INFINITE);
        EXPECT_EQ(probe.cpu, cpu);
        CloseHandle(thread);
    }
    Probe probe;
    HANDLE thread = CreateThread(nullptr, 0, RecordCpu, &probe, CREATE_SUSPENDED, nullptr);
    // An empty mask is refused, and 0 is returned.
    EXPECT_EQ(SetThreadAffinityMask(thread, 0), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    ResumeThread(thread);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    EXPECT_FALSE(GetProcessAffinityMask(nullptr, &processMask, &systemMask));
}

TEST(Events, SignalAsTheirResetModeSays) {
    struct Case { const char* what; BOOL manual; BOOL initial; DWORD first; DWORD second; };
    // An auto-reset event is taken by the first wait that finds it set, so the second wait finds
    // it clear; a manual-reset event stays set.
    const Case cases[] = {
        {"manual, set", TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0},
        {"auto, set: the first wait takes it", FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT},
        {"manual, clear", TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HANDLE event = CreateEventA(nullptr, c.manual, c.initial, nullptr);
        EXPECT_EQ(WaitForSingleObject(event, 0), c.first);
        EXPECT_EQ(WaitForSingleObject(event, 0), c.second);
        EXPECT_TRUE(SetEvent(event));
        EXPECT_TRUE(ResetEvent(event));
        EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
        EXPECT_TRUE(CloseHandle(event));
        // Once closed, the event can no longer be set.
        EXPECT_FALSE(SetEvent(event));
    }
}

TEST(Events, SettingWakesAWaitingThread) {
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    HANDLE thread = CreateThread(nullptr, 0, WaitForEvent, event, 0, nullptr);
    // The event is auto-reset and stays set until a wait takes it, so this releases the thread
    // even if it is set before the thread starts waiting.
    EXPECT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 7u);
    CloseHandle(thread);
    CloseHandle(event);
}

TEST(CriticalSection, IsRecursiveAndExcludesOtherThreads) {
    // Static so the lambda below can reach them without capturing anything, since it is passed to
    // CreateThread as the thread routine.
    static CRITICAL_SECTION section;
    static int counter;                  // plain int: only the lock keeps the count right
    InitializeCriticalSection(&section);
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);      // the owner enters again without blocking
    counter = 0;
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);

    auto add = [](void*) -> DWORD {
        for (int i = 0; i < 20000; ++i) {
            EnterCriticalSection(&section);
            EnterCriticalSection(&section);
            ++counter;
            LeaveCriticalSection(&section);
            LeaveCriticalSection(&section);
        }
        return 0;
    };
    HANDLE threads[4];
    for (auto& t : threads) t = CreateThread(nullptr, 0, add, nullptr, 0, nullptr);
    for (auto& t : threads) {
        EXPECT_EQ(WaitForSingleObject(t, INFINITE), WAIT_OBJECT_0);
        CloseHandle(t);
    }
    // Four threads each add 20000 times, so the total is 80000 only if no increment was lost.
    EXPECT_EQ(counter, 80000);
    DeleteCriticalSection(&section);
}

TEST(Threads, SleepLetsAtLeastTheTimePass) {
    LARGE_INTEGER before, after;
    // The counter is read around both sleeps; only a lower bound is checked, since a sleep may
    // last longer than asked.
    QueryPerformanceCounter(&before);
    Sleep(0);                                        // gives up the rest of the time slice only
    Sleep(2);
    QueryPerformanceCounter(&after);
    EXPECT_GE(after.QuadPart - before.QuadPart, 20000);   // 2 ms at 10 MHz
}
