#pragma once
#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

// A program run for a test with its standard output on a pipe; ended with the signal given when the test is
// done with it (SIGKILL for the client: its video driver takes SIGTERM as a quit request, which the client
// does not act on). Waits are bounded: each read gives up at its time-out.
class ChildProcess {
public:
    // Runs the program in the folder with the environment's additions (NAME=VALUE, replacing a variable of that
    // name); the child's standard error stays the test's. extraFd, when not -1, is left open in the child under
    // its own number. The arguments and the whole environment are built before the fork: the test process has
    // other threads (the servers'), so the child may only make calls that are safe after a fork until it execs.
    ChildProcess(const std::string& program, const std::vector<std::string>& args, const std::string& folder,
                 const std::vector<std::string>& environment, int extraFd = -1, int endSignal = SIGTERM)
        : m_endSignal(endSignal) {
        std::vector<std::string> argv{program};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> rawArgs;
        for (std::string& a : argv) rawArgs.push_back(a.data());
        rawArgs.push_back(nullptr);
        std::vector<std::string> env = MergedEnvironment(environment);
        std::vector<char*> rawEnv;
        for (std::string& e : env) rawEnv.push_back(e.data());
        rawEnv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) return;
        m_pid = fork();
        if (m_pid == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            for (int fd = 3; fd < 256; ++fd)
                if (fd != extraFd) close(fd);
            if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(126);
            execvpe(rawArgs[0], rawArgs.data(), rawEnv.data());
            _exit(127);
        }
        close(out[1]);
        m_out = out[0];
    }
    ~ChildProcess() {
        if (m_pid > 0) {
            kill(m_pid, m_endSignal);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) close(m_out);
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }
    // Waits for the program to end by itself; its exit status, or -1 when it did not exit normally.
    int Wait() {
        int status = 0;
        const pid_t pid = m_pid;
        m_pid = -1;
        if (pid <= 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    // The next line of output (without its line feed); false when none comes within the time-out or the
    // output ends.
    bool ReadLine(std::string& line, int timeoutMs) {
        for (;;) {
            const size_t end = m_buffer.find('\n');
            if (end != std::string::npos) {
                line = m_buffer.substr(0, end);
                m_buffer.erase(0, end + 1);
                return true;
            }
            pollfd p{m_out, POLLIN, 0};
            if (poll(&p, 1, timeoutMs) <= 0) return false;
            char chunk[4096];
            const ssize_t n = read(m_out, chunk, sizeof chunk);
            if (n <= 0) return false;
            m_buffer.append(chunk, static_cast<size_t>(n));
        }
    }
    // Reads the output to its end (the program and every image it became closed it); false when it does not
    // end within the time-out of a line.
    bool ReadToEnd(int timeoutMs, std::vector<std::string>& seen) {
        std::string line;
        while (ReadLine(line, timeoutMs)) seen.push_back(line);
        pollfd p{m_out, POLLIN, 0};
        char byte;
        return poll(&p, 1, 0) == 1 && read(m_out, &byte, 1) == 0;
    }
    // Reads lines until one begins with the text; every line read is kept in seen.
    bool WaitForLine(const std::string& start, int timeoutMs, std::vector<std::string>& seen) {
        std::string line;
        while (ReadLine(line, timeoutMs)) {
            seen.push_back(line);
            if (line.compare(0, start.size(), start) == 0) return true;
        }
        return false;
    }

private:
    // This process's environment with the additions in place of the variables they name.
    static std::vector<std::string> MergedEnvironment(const std::vector<std::string>& additions) {
        std::vector<std::string> env;
        const auto named = [](const std::string& entry, const std::string& addition) {
            const size_t eq = addition.find('=');
            return eq != std::string::npos && entry.compare(0, eq + 1, addition, 0, eq + 1) == 0;
        };
        for (char** e = environ; *e; ++e) {
            const std::string entry(*e);
            bool replaced = false;
            for (const std::string& a : additions) replaced = replaced || named(entry, a);
            if (!replaced) env.push_back(entry);
        }
        env.insert(env.end(), additions.begin(), additions.end());
        return env;
    }

    int m_endSignal;
    pid_t m_pid = -1;
    int m_out = -1;
    std::string m_buffer;
};

// An X server of its own for one test: Xvfb names the display it took on a pipe once it is ready. Without
// -noreset the server would start over whenever its last client leaves (SDL's probe of the display may be one)
// and name its display again.
// With a folder, the server keeps its screen there as the file "Xvfb_screen0" (XWD), readable at any time.
class XServer {
public:
    explicit XServer(const std::string& screenFolder = "") {
        int ready[2];
        if (pipe(ready) != 0) return;
        const std::string fd = std::to_string(ready[1]);
        std::vector<std::string> args{"-displayfd", fd, "-noreset", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"};
        if (!screenFolder.empty()) args.insert(args.end(), {"-fbdir", screenFolder});
        m_process.reset(new ChildProcess("Xvfb", args, "", {}, ready[1]));
        close(ready[1]);
        m_ready = ready[0];
        // The server writes the number and its line end in two writes: read up to the line end, and keep the
        // pipe open while the server runs, since a write into a pipe without a reader ends it.
        std::string text;
        pollfd p{m_ready, POLLIN, 0};
        char c = 0;
        while (text.find('\n') == std::string::npos && poll(&p, 1, kStartBoundMs) > 0 && read(m_ready, &c, 1) == 1)
            text += c;
        if (!text.empty() && text.back() == '\n')
            m_display = ":" + text.substr(0, text.size() - 1);
    }
    ~XServer() {
        m_process.reset();
        if (m_ready >= 0) close(m_ready);
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    // ":N", or empty when the server did not start.
    const std::string& Display() const { return m_display; }

private:
    static constexpr int kStartBoundMs = 30000;
    std::unique_ptr<ChildProcess> m_process;
    int m_ready = -1;
    std::string m_display;
};
