#pragma once
#include "platform/core/Handle.h"
#include "platform/core/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

// Threads, events and critical sections with the Windows semantics the network client, the sound device
// and the processor probe rely on, over std::thread and the standard locks.
//
// A thread created with CREATE_SUSPENDED waits on a condition until ResumeThread brings its suspend count
// to 0. A running thread can only be suspended by itself (SuspendThread of its own or the pseudo handle);
// suspending another running thread fails with ERROR_NOT_SUPPORTED, because stopping a thread at an
// arbitrary point could leave it holding a lock. Priorities are recorded, not applied: the client asks for
// them but nothing depends on the scheduler honouring them. Affinity masks are applied.
namespace plat {

using DWORD_PTR = uintptr_t;
using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);

inline constexpr DWORD CREATE_SUSPENDED = 0x4;
inline constexpr DWORD INFINITE = 0xFFFFFFFFu;
inline constexpr DWORD WAIT_OBJECT_0 = 0x0;
inline constexpr DWORD WAIT_TIMEOUT = 0x102;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFFu;
inline constexpr DWORD STILL_ACTIVE = 259;

inline constexpr int THREAD_PRIORITY_IDLE = -15;
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
inline constexpr int THREAD_PRIORITY_HIGHEST = 2;
inline constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;
inline constexpr int THREAD_PRIORITY_ERROR_RETURN = 0x7FFFFFFF;

// The stack size is left to the system. threadId may be null.
HANDLE CreateThread(void* security, size_t stackSize, LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags,
                    DWORD* threadId);
// Both return the suspend count before the call, or 0xFFFFFFFF on failure. A thread that suspends itself
// returns from SuspendThread once it has been resumed.
DWORD ResumeThread(HANDLE thread);
DWORD SuspendThread(HANDLE thread);
HANDLE GetCurrentThread();                 // a pseudo handle meaning "the calling thread"; never closed
DWORD GetCurrentThreadId();
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);   // STILL_ACTIVE while it runs
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
// Returns the previous mask (all processors of the process when none was set), or 0 on failure: a mask
// with no processor of the process. A thread that has not started yet takes the mask when it starts.
DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask);

// A thread is signalled when it has ended; an event while it is set (an auto-reset event is reset by the
// wait it ends). Time-outs are in milliseconds of real time; 0 only tests.
DWORD WaitForSingleObject(HANDLE object, DWORD milliseconds);
HANDLE CreateEventA(void* security, BOOL manualReset, BOOL initialState, const char* name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

void Sleep(DWORD milliseconds);

// Recursive: the owning thread may enter again and leaves as often as it entered.
struct CRITICAL_SECTION {
    std::unique_ptr<std::recursive_mutex> lock;
};
void InitializeCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);

struct SYSTEM_INFO {
    DWORD dwNumberOfProcessors = 0;
    DWORD_PTR dwActiveProcessorMask = 0;   // processors 0 to 63
};
void GetSystemInfo(SYSTEM_INFO* info);
HANDLE GetCurrentProcess();                // pseudo handle of this process
// The processors this process may run on (of the first 64), and those of the system.
BOOL GetProcessAffinityMask(HANDLE process, DWORD_PTR* processMask, DWORD_PTR* systemMask);

} // namespace plat
