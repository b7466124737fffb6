/*
 * Maps a fault signal and its si_code to a Windows-style exception code, and maps a code to its
 * name by a linear scan of a constant table. Neither call allocates, so both can be used from a
 * fault handler.
 */
#include "platform/crash/ExceptionCodes.h"

#include <csignal>

namespace plat {

namespace {

struct NamedCode {
    uint32_t code;
    const char* name;
};

// Each code appears once, so the first match in ExceptionName is the only one.
constexpr NamedCode kNames[] = {
    {0x80000001, "GUARD_PAGE"},
    {0x80000002, "DATATYPE_MISALIGNMENT"},
    {0x80000003, "BREAKPOINT"},
    {0x80000004, "SINGLE_STEP"},
    {0xC0000005, "ACCESS_VIOLATION"},
    {0xC0000006, "IN_PAGE_ERROR"},
    {0xC0000008, "INVALID_HANDLE"},
    {0xC000001D, "ILLEGAL_INSTRUCTION"},
    {0xC0000025, "NONCONTINUABLE_EXCEPTION"},
    {0xC0000026, "INVALID_DISPOSITION"},
    {0xC000008C, "ARRAY_BOUNDS_EXCEEDED"},
    {0xC000008D, "FLT_DENORMAL_OPERAND"},
    {0xC000008E, "FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, "FLT_INEXACT_RESULT"},
    {0xC0000090, "FLT_INVALID_OPERATION"},
    {0xC0000091, "FLT_OVERFLOW"},
    {0xC0000092, "FLT_STACK_CHECK"},
    {0xC0000093, "FLT_UNDERFLOW"},
    {0xC0000094, "INT_DIVIDE_BY_ZERO"},
    {0xC0000095, "INT_OVERFLOW"},
    {0xC0000096, "PRIV_INSTRUCTION"},
    {0xC00000FD, "STACK_OVERFLOW"},
    {EXCEPTION_ABORT, "ABORT"},
};

// FPE_FLTSUB is reported with the code the table names ARRAY_BOUNDS_EXCEEDED. Any si_code not
// listed, FPE_FLTINV included, falls to the FLT_INVALID_OPERATION code.
uint32_t ArithmeticCode(int signalCode) {
    switch (signalCode) {
    case FPE_INTDIV: return EXCEPTION_INT_DIVIDE_BY_ZERO;
    case FPE_INTOVF: return 0xC0000095;
    case FPE_FLTDIV: return 0xC000008E;
    case FPE_FLTOVF: return 0xC0000091;
    case FPE_FLTUND: return 0xC0000093;
    case FPE_FLTRES: return 0xC000008F;
    case FPE_FLTSUB: return 0xC000008C;
    default: return 0xC0000090;
    }
}

} // namespace

uint32_t ExceptionCodeFor(int signal, int signalCode, bool nearStackPointer) {
    switch (signal) {
    case SIGSEGV:
    // SIGBUS is treated like SIGSEGV: both become a stack overflow when the caller found the fault
    // address near the stack pointer.
    case SIGBUS: return nearStackPointer ? EXCEPTION_STACK_OVERFLOW : EXCEPTION_ACCESS_VIOLATION;
    case SIGFPE: return ArithmeticCode(signalCode);
    case SIGILL: return EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGABRT: return EXCEPTION_ABORT;
    default: return 0;
    }
}

const char* ExceptionName(uint32_t code) {
    for (const NamedCode& entry : kNames)
        if (entry.code == code) return entry.name;
    // An unknown code gives a static empty string, never null, so callers can print the result
    // directly.
    return "";
}

} // namespace plat
