#pragma once
#include "platform/core/DebugOutput.h"

#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

// Standard error on a pipe that is full and that nobody reads, with the debugger output switched on:
// any write to standard error would wait for ever. Release reads the pipe empty until the debug output
// writer is through and puts standard error back (also on destruction).
class BlockedStandardError {
public:
    BlockedStandardError()
    {
        if (pipe(m_ends) != 0)
            return;
        const int flags = fcntl(m_ends[1], F_GETFL);
        fcntl(m_ends[1], F_SETFL, flags | O_NONBLOCK);
        const std::string fill(4096, 'f');
        while (write(m_ends[1], fill.data(), fill.size()) > 0) {}
        fcntl(m_ends[1], F_SETFL, flags);
        fcntl(m_ends[0], F_SETFL, fcntl(m_ends[0], F_GETFL) | O_NONBLOCK);
        m_saved = dup(STDERR_FILENO);
        m_blocked = dup2(m_ends[1], STDERR_FILENO) >= 0;
        plat::SetDebugOutputEnabled(true);
    }
    ~BlockedStandardError() { Release([] { return true; }); }
    BlockedStandardError(const BlockedStandardError&) = delete;
    BlockedStandardError& operator=(const BlockedStandardError&) = delete;

    bool Blocked() const { return m_blocked; }

    // Reads the pipe until `done` holds and nothing waits for the writer (bounded), then restores.
    void Release(const std::function<bool()>& done)
    {
        if (!m_blocked)
            return;
        char sink[4096];
        for (int step = 0; step < 1000000 && (plat::DebugOutputPending() != 0 || !done()); ++step) {
            while (read(m_ends[0], sink, sizeof sink) > 0) {}
            std::this_thread::yield();
        }
        plat::SetDebugOutputEnabled(false);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        close(m_ends[0]);
        close(m_ends[1]);
        m_blocked = false;
    }

private:
    int m_ends[2] = {-1, -1};
    int m_saved = -1;
    bool m_blocked = false;
};
