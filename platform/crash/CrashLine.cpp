/*
 * Formats one report line in place: Text, Hex and Dec append through Put, which silently cuts at
 * capacity, and WriteTo sends the line with its end and empties the buffer for reuse.
 */
#include "platform/crash/CrashLine.h"

#include <unistd.h>

namespace plat {

CrashLine& CrashLine::Text(const char* text) {
    for (const char* c = text; c && *c; ++c) Put(*c);
    return *this;
}

// Digits are collected lowest first and emitted reversed, and 16 slots hold any 64-bit value.
// Hex(0x1A, 4) gives "001A", and a longer value is never cut to minDigits.
CrashLine& CrashLine::Hex(uint64_t value, int minDigits) {
    char digits[16];
    int count = 0;
    do {
        digits[count++] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    } while (value != 0);
    for (int i = count; i < minDigits; ++i) Put('0');
    while (count > 0) Put(digits[--count]);
    return *this;
}

// Dec(42, 5) gives "   42"; 20 slots hold the largest 64-bit value.
CrashLine& CrashLine::Dec(uint64_t value, int minWidth, char pad) {
    char digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = count; i < minWidth; ++i) Put(pad);
    while (count > 0) Put(digits[--count]);
    return *this;
}

bool CrashLine::WriteTo(int fd) {
    // Put always keeps two bytes free, so the line end fits even in a full line.
    m_text[m_size++] = '\r';
    m_text[m_size++] = '\n';
    size_t done = 0;
    // Loops over partial writes. An error or a zero-byte write ends the loop, and the line is
    // cleared either way.
    while (done < m_size) {
        const ssize_t written = write(fd, m_text + done, m_size - done);
        if (written <= 0) break;
        done += static_cast<size_t>(written);
    }
    const bool complete = done == m_size;
    m_size = 0;
    return complete;
}

} // namespace plat
