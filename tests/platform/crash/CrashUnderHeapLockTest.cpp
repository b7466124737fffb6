/*
 * Checks that the crash handler writes its report while another thread holds the allocator.
 * malloc, calloc, realloc and free are replaced by wrappers that take one mutex around the C
 * library's versions, so once a helper thread takes that mutex and sleeps, any allocation blocks.
 * A null write in a death-test child must still leave a report holding the exception code and the
 * call stack.
 */
#include "platform/crash/CrashHandler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstring>
#include <fstream>
#include <pthread.h>
#include <sstream>
#include <string>
#include <unistd.h>

// This program's allocator: the C library's, behind a lock a test can hold.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void __libc_free(void* block);
}

namespace {

pthread_mutex_t g_heapLock = PTHREAD_MUTEX_INITIALIZER;
std::atomic<bool> g_heapHeld{false};
// volatile stops the compiler from folding away or dropping the write through null.
int* volatile g_null = nullptr;

struct HeapLock {
    HeapLock() { pthread_mutex_lock(&g_heapLock); }
    ~HeapLock() { pthread_mutex_unlock(&g_heapLock); }
};

} // namespace

extern "C" {
void* malloc(size_t size) {
    HeapLock lock;
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    HeapLock lock;
    return __libc_calloc(count, size);
}
void* realloc(void* block, size_t size) {
    HeapLock lock;
    return __libc_realloc(block, size);
}
void free(void* block) {
    HeapLock lock;
    __libc_free(block);
}
}

namespace {

void* HoldTheHeap(void*) {
    pthread_mutex_lock(&g_heapLock);
    g_heapHeld = true;
    // The lock is never released; the child dies with it held.
    for (;;) pause();
}

[[gnu::noinline]] void WriteThroughNull() { *g_null = 1; }

std::string ReportName() {
    char executable[PATH_MAX] = {};
    char name[NAME_MAX + 1];
    if (readlink("/proc/self/exe", executable, sizeof executable - 1) <= 0) return "";
    return plat::MakeCrashReportName(executable, name, sizeof name) ? name : "";
}

TEST(CrashUnderHeapLock, TheReportIsWrittenWhileTheAllocatorIsHeld) {
    char folder[] = "/tmp/mvl-crashlock-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string report = std::string(folder) + "/" + ReportName();
    auto fault = [&] {
        // The child works in the temporary folder, which is where the parent then looks for the
        // report.
        if (chdir(folder) != 0) return;
        pthread_t holder;
        pthread_create(&holder, nullptr, HoldTheHeap, nullptr);
        while (!g_heapHeld) sched_yield();
        WriteThroughNull();
    };
    EXPECT_EXIT(fault(), ::testing::KilledBySignal(SIGSEGV), "");
    std::ifstream in(report, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Exception code: C0000005 ACCESS_VIOLATION\r\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("Call stack:\r\n"), std::string::npos);
    unlink(report.c_str());
    rmdir(folder);
}

} // namespace

// The handler is installed before any test runs, so death-test children have it too.
int main(int argc, char** argv) {
    plat::InstallCrashHandler();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
