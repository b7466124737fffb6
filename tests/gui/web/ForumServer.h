#pragma once
#include "tests/support/TempFolder.h"

#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// The forum host of the forum tests (MVL_FORUM_SERVER run by the system's Python) on a free port of ip; it
// listens before it names its port, so the port read is ready. Stopped by its process id when it goes.
class ForumServer {
public:
    explicit ForumServer(const char* ip) {
        int out[2];
        if (pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const std::string folder = m_out.Path();
        const char* argv[] = {"/usr/bin/python3", MVL_FORUM_SERVER, ip, folder.c_str(), nullptr};
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ) != 0) m_pid = 0;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        char line[16] = {};
        for (size_t n = 0; n + 1 < sizeof line && read(out[0], line + n, 1) == 1 && line[n] != '\n'; ++n) {
        }
        close(out[0]);
        m_port = std::atoi(line);
    }
    ~ForumServer() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    int Port() const { return m_port; }
    std::string Requests() const { return m_out.Read("requests.txt"); }

private:
    TempFolder m_out;
    pid_t m_pid = 0;
    int m_port = 0;
};
