#pragma once
#include <cstdint>

// The exception codes and names a crash report gives a fault, in the Windows vocabulary the reports have
// always used.
namespace plat {

inline constexpr uint32_t EXCEPTION_ACCESS_VIOLATION = 0xC0000005;
inline constexpr uint32_t EXCEPTION_ILLEGAL_INSTRUCTION = 0xC000001D;
inline constexpr uint32_t EXCEPTION_STACK_OVERFLOW = 0xC00000FD;
inline constexpr uint32_t EXCEPTION_INT_DIVIDE_BY_ZERO = 0xC0000094;
inline constexpr uint32_t EXCEPTION_ABORT = 0x40000015;            // the status of an aborted program

// The code of a fault signal: si_code tells the arithmetic faults apart; a memory fault next to the
// faulting stack pointer is a stack overflow. 0 for a signal that is no fault.
uint32_t ExceptionCodeFor(int signal, int signalCode, bool nearStackPointer);

// The code's name, or "" for a code without one. Never allocates.
const char* ExceptionName(uint32_t code);

} // namespace plat
