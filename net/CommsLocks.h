#pragma once
#include "platform/core/Threads.h"

// Holds one of the two locks of the network client for a scope; never both at once.
class CommsLock {
public:
    explicit CommsLock(plat::CRITICAL_SECTION& section) : m_section(section) { plat::EnterCriticalSection(&m_section); }
    ~CommsLock() { plat::LeaveCriticalSection(&m_section); }
    CommsLock(const CommsLock&) = delete;
    CommsLock& operator=(const CommsLock&) = delete;

private:
    plat::CRITICAL_SECTION& m_section;
};
