#pragma once
#include <cstddef>
#include <cstdint>

// Walking a call stack by its saved frame pointers, without trusting a word of it: a frame is only read
// once the probe has shown its memory readable.
namespace plat {

struct CrashFrame {
    uintptr_t address = 0;       // instruction
    uintptr_t frame = 0;         // the stack pointer at that instruction, or the saved frame pointer
};

// Memory is readable when writing it into a pipe succeeds: the system reports a bad address instead of
// faulting. Opened before any fault, so the handler has it ready.
class MemoryProbe {
public:
    MemoryProbe() = default;
    ~MemoryProbe() { Close(); }
    MemoryProbe(const MemoryProbe&) = delete;
    MemoryProbe& operator=(const MemoryProbe&) = delete;

    bool Open();
    void Close();
    bool IsOpen() const { return m_read >= 0; }
    bool Readable(uintptr_t address, size_t size) const;

private:
    int m_read = -1;
    int m_write = -1;
};

// Each frame holds the caller's frame pointer and, after it, the return address. The walk starts with the
// given instruction and frame and stops before a next frame that is misaligned, not above the current one,
// or unreadable, or when max frames are out. Returns the frames written.
size_t WalkFramePointers(uintptr_t address, uintptr_t frame, const MemoryProbe& probe, CrashFrame* out, size_t max);

} // namespace plat
