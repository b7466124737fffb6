/*
 * Probes memory through a private pipe and walks saved frame pointers with that probe. Open runs
 * before any fault, so the handler only writes and reads descriptors that already exist.
 * WalkFramePointers reads a frame's two words only after Readable has passed them.
 */
#include "platform/crash/FrameWalk.h"

#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace plat {

bool MemoryProbe::Open() {
    if (IsOpen()) return true;
    int ends[2];
    // Non-blocking, so the drain loop in Readable stops once the pipe is empty instead of waiting.
    if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    m_read = ends[0];
    m_write = ends[1];
    return true;
}

void MemoryProbe::Close() {
    if (!IsOpen()) return;
    close(m_read);
    close(m_write);
    m_read = m_write = -1;
}

bool MemoryProbe::Readable(uintptr_t address, size_t size) const {
    // Capped at 64 bytes, the size of the drain buffer.
    if (!IsOpen() || size > 64) return false;
    // The system call itself, not a wrapper that might look at the bytes first.
    const long written = syscall(SYS_write, m_write, reinterpret_cast<const void*>(address), size);
    if (written <= 0) return false;
    char drain[64];
    while (read(m_read, drain, sizeof drain) > 0) {
    }
    return static_cast<size_t>(written) == size;
}

size_t WalkFramePointers(uintptr_t address, uintptr_t frame, const MemoryProbe& probe, CrashFrame* out, size_t max) {
    constexpr size_t kWord = sizeof(uintptr_t);
    size_t count = 0;
    while (count < max) {
        // Each frame is stored before it is checked, so any walk with max above 0 returns at least
        // the starting frame.
        out[count++] = {address, frame};
        if (!probe.Readable(frame, 2 * kWord)) break;
        uintptr_t words[2];
        std::memcpy(words, reinterpret_cast<const void*>(frame), sizeof words);
        const uintptr_t next = words[0];
        // Requiring the next frame to lie above the current one makes every step move up the
        // stack, so a looping chain ends.
        if (next % kWord != 0 || next <= frame || !probe.Readable(next, 2 * kWord)) break;
        address = words[1];
        frame = next;
    }
    return count;
}

} // namespace plat
