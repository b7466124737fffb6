#pragma once
#include <cstddef>
#include <cstdint>

// One line of a crash report, put together without allocating or locking, so a fault handler can use it.
// A line holds at most 1024 bytes with its line end; what does not fit is cut.
namespace plat {

class CrashLine {
public:
    static constexpr size_t kCapacity = 1024;

    CrashLine& Text(const char* text);
    CrashLine& Hex(uint64_t value, int minDigits);         // upper-case digits, zeros in front
    CrashLine& Dec(uint64_t value, int minWidth = 0, char pad = ' ');
    void Clear() { m_size = 0; }
    const char* Data() const { return m_text; }
    size_t Size() const { return m_size; }
    // Writes the line with CR LF after it and clears it; false when the write failed.
    bool WriteTo(int fd);

private:
    void Put(char c) {
        if (m_size < kCapacity - 2) m_text[m_size++] = c;
    }

    char m_text[kCapacity];
    size_t m_size = 0;
};

} // namespace plat
