/*
 * Gives a thread, on request, an alternate signal stack mapped with mmap, and records it in a
 * thread-local object. That object's destructor puts back the stack that was there before (or
 * disables the alternate stack) and unmaps the memory when the thread ends. PrepareSignalStack may
 * be called any number of times on a thread.
 */
#include "platform/core/SignalStack.h"

#include <csignal>
#include <sys/mman.h>

namespace plat {

namespace {

// One per thread; its destructor runs while the thread ends, before the runtime's own thread clean-up.
struct ThreadSignalStack {
    void* memory = nullptr;
    stack_t replaced{};

    ~ThreadSignalStack() {
        // A thread that never mapped a stack here has nothing to undo.
        if (!memory) return;
        if (replaced.ss_sp) sigaltstack(&replaced, nullptr);
        else {
            stack_t off{};
            off.ss_flags = SS_DISABLE;
            sigaltstack(&off, nullptr);
        }
        munmap(memory, kSignalStackSize);
    }
};

thread_local ThreadSignalStack t_stack;

} // namespace

bool PrepareSignalStack() {
    if (t_stack.memory) return true;
    stack_t current{};
    // A stack already in place of at least kSignalStackSize bytes is kept and nothing is recorded,
    // so the destructor leaves it alone.
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) && current.ss_size >= kSignalStackSize)
        return true;
    void* memory = mmap(nullptr, kSignalStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return false;
    stack_t ours{};
    ours.ss_sp = memory;
    ours.ss_size = kSignalStackSize;
    if (sigaltstack(&ours, nullptr) != 0) {
        munmap(memory, kSignalStackSize);
        return false;
    }
    t_stack.memory = memory;
    if (!(current.ss_flags & SS_DISABLE)) t_stack.replaced = current;
    return true;
}

} // namespace plat
