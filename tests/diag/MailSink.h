/*
 * Starts a real SMTP server as a child process for the mail tests and stops it again. It gives the
 * test the port the server listens on and the folder where the server writes what it receives. The
 * constructor picks a free port and spawns the server with the address, port and output folder as
 * arguments. The test then calls Accepting before it sends, and Read and Exists look at the
 * server's output. The WSAStartup in the constructor is paired with the WSACleanup in the
 * destructor.
 */
#pragma once
#include "platform/net/Winsock.h"
#include "tests/support/TempFolder.h"

#include <chrono>
#include <csignal>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

extern char** environ;

// The real mail server of the mail tests (Debian's aiosmtpd, MVL_SMTP_SINK run by the system's Python).
// aiosmtpd on a free port of ip, stopped by its process id when the sink goes.
class MailSink {
public:
    explicit MailSink(const char* ip) : m_ip(ip) {
        plat::WSADATA data;
        plat::WSAStartup(plat::MAKEWORD(2, 2), &data);
        // The port is found by binding port 0 and reading back the port the system gave. The
        // socket is then closed, so the server can bind that port itself.
        m_port = FreePort();
        const std::string port = std::to_string(m_port);
        const std::string out = m_out.Path();
        const char* argv[] = {"/usr/bin/python3", MVL_SMTP_SINK, ip, port.c_str(), out.c_str(), nullptr};
        // A failed spawn leaves m_pid at zero. Accepting then returns false at once, and the
        // destructor skips the kill.
        if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) m_pid = 0;
    }
    ~MailSink() {
        if (m_pid > 0) {
            // SIGTERM stops the server, and waitpid then reaps the child process.
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        plat::WSACleanup();
    }

    // Whether the server takes connections; bounded by tries, each ended by a refusal or a short wait.
    bool Accepting() const {
        for (int i = 0; i < 300 && m_pid > 0; ++i) {
            const plat::SOCKET s = plat::socket(plat::AF_INET, plat::SOCK_STREAM, plat::IPPROTO_TCP);
            uint32_t on = 1;
            // Non-blocking, so connect returns at once and the select below limits each try to 100
            // ms.
            plat::ioctlsocket(s, plat::FIONBIO, &on);
            const plat::sockaddr_in to = Address(m_port);
            plat::connect(s, reinterpret_cast<const plat::sockaddr*>(&to), sizeof to);
            plat::fd_set writable, failed;
            plat::FdSet(s, &writable);
            plat::FdSet(s, &failed);
            const plat::timeval limit{0, 100000};
            const bool up = plat::select(0, nullptr, &writable, &failed, &limit) > 0 && plat::FdIsSet(s, &writable);
            plat::closesocket(s);
            if (up) return true;
            // A refused try can end well before its 100 ms limit, so it is followed by a 100 ms
            // pause. Either way, 300 tries last about 30 seconds.
            if (failed.fd_count > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    uint16_t Port() const { return m_port; }
    std::string Read(const std::string& name) const { return m_out.Read(name); }
    bool Exists(const std::string& name) const { return m_out.Exists(name); }

private:
    plat::sockaddr_in Address(uint16_t port) const {
        plat::sockaddr_in a;
        a.sin_family = plat::AF_INET;
        a.sin_port = plat::htons(port);
        a.sin_addr.s_addr = plat::inet_addr(m_ip.c_str());
        return a;
    }
    uint16_t FreePort() const {
        const plat::SOCKET s = plat::socket(plat::AF_INET, plat::SOCK_STREAM, plat::IPPROTO_TCP);
        plat::sockaddr_in a = Address(0);
        plat::bind(s, reinterpret_cast<const plat::sockaddr*>(&a), sizeof a);
        int length = sizeof a;
        plat::getsockname(s, reinterpret_cast<plat::sockaddr*>(&a), &length);
        plat::closesocket(s);
        return plat::ntohs(a.sin_port);
    }

    std::string m_ip;
    TempFolder m_out;
    uint16_t m_port = 0;
    pid_t m_pid = 0;
};
