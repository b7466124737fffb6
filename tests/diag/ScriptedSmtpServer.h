#pragma once
#include "platform/core/Clock.h"
#include "platform/net/Winsock.h"

#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A TCP server on a loopback address of the test's own that plays one script per accepted connection,
// on a thread of its own. Every wait is bounded (a lost client ends the script, never the test run).
class ScriptedSmtpServer {
public:
    class Peer {
    public:
        Peer(plat::SOCKET s, ScriptedSmtpServer& server) : m_socket(s), m_server(server) {}
        void Send(const std::string& bytes) { plat::send(m_socket, bytes.data(), static_cast<int>(bytes.size()), 0); }
        // The next line without its CR LF, recorded; empty when the client closed or stayed silent.
        std::string ReadLine() {
            std::string line;
            while (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0) {
                char c;
                if (!Readable(kWaitMs) || plat::recv(m_socket, &c, 1, 0) != 1) return {};
                line += c;
            }
            line.resize(line.size() - 2);
            m_server.Record(line);
            return line;
        }
        // The message after DATA up to its closing dot line, recorded as one entry.
        std::string ReadMessage() {
            std::string text;
            while (text.size() < 5 || text.compare(text.size() - 5, 5, "\r\n.\r\n") != 0) {
                char buffer[4096];
                if (!Readable(kWaitMs)) return {};
                const int n = plat::recv(m_socket, buffer, sizeof buffer, 0);
                if (n <= 0) return {};
                text.append(buffer, static_cast<size_t>(n));
            }
            m_server.Record("<message>");
            return text;
        }
        // True when the client sends nothing while the server looks a bounded number of times (it waits for
        // the rest of a reply). Run it on a frozen driven clock, so the client cannot time out meanwhile.
        bool Silent() {
            for (int i = 0; i < kSilentLooks; ++i) {
                if (Readable(0)) return false;
                std::this_thread::yield();
            }
            return true;
        }
        // Moves the driven clock on a step at a time until the client closes (bounded by steps): a client
        // waiting for a reply sees its time-out pass without real waiting. False when the steps ran out.
        bool AdvanceUntilClosed(plat::DrivenClock& clock, uint32_t stepMs) {
            for (int i = 0; i < kAdvanceSteps; ++i) {
                clock.Advance(stepMs);
                char c;
                if (Readable(1) && plat::recv(m_socket, &c, 1, 0) != 1) return true;
            }
            return false;
        }
        // Until the client closes (bounded).
        void WaitForClose() {
            char c;
            while (Readable(kWaitMs) && plat::recv(m_socket, &c, 1, 0) == 1) {}
        }

    private:
        static constexpr uint32_t kWaitMs = 10000;
        static constexpr int kSilentLooks = 2000;
        static constexpr int kAdvanceSteps = 10000;
        bool Readable(uint32_t ms) {
            plat::fd_set set;
            plat::FdSet(m_socket, &set);
            const plat::timeval limit{static_cast<int32_t>(ms / 1000), static_cast<int32_t>(ms % 1000 * 1000)};
            return plat::select(0, &set, nullptr, nullptr, &limit) > 0;
        }
        plat::SOCKET m_socket;
        ScriptedSmtpServer& m_server;
    };
    using Script = std::function<void(Peer&, int connection)>;

    ScriptedSmtpServer(const char* ip, int connections, Script script) {
        plat::WSADATA data;
        plat::WSAStartup(plat::MAKEWORD(2, 2), &data);
        m_listener = plat::socket(plat::AF_INET, plat::SOCK_STREAM, plat::IPPROTO_TCP);
        plat::sockaddr_in address;
        address.sin_family = plat::AF_INET;
        address.sin_addr.s_addr = plat::inet_addr(ip);
        plat::bind(m_listener, reinterpret_cast<const plat::sockaddr*>(&address), sizeof address);
        int length = sizeof address;
        plat::getsockname(m_listener, reinterpret_cast<plat::sockaddr*>(&address), &length);
        m_port = plat::ntohs(address.sin_port);
        plat::listen(m_listener, 8);
        m_thread = std::thread([this, connections, script] {
            for (int i = 0; i < connections; ++i) {
                plat::fd_set set;
                plat::FdSet(m_listener, &set);
                const plat::timeval limit{10, 0};
                if (plat::select(0, &set, nullptr, nullptr, &limit) <= 0) return;
                const plat::SOCKET s = plat::accept(m_listener, nullptr, nullptr);
                if (s == plat::INVALID_SOCKET) return;
                Peer peer(s, *this);
                script(peer, i);
                plat::closesocket(s);
            }
        });
    }
    ~ScriptedSmtpServer() {
        Join();
        plat::closesocket(m_listener);
        plat::WSACleanup();
    }

    uint16_t Port() const { return m_port; }
    void Join() {
        if (m_thread.joinable()) m_thread.join();
    }
    // What the client sent, line by line ("<message>" for a message), once the scripts are done.
    std::vector<std::string> Received() {
        Join();
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }

private:
    void Record(const std::string& line) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_received.push_back(line);
    }

    plat::SOCKET m_listener;
    uint16_t m_port = 0;
    std::thread m_thread;
    std::mutex m_mutex;
    std::vector<std::string> m_received;
};
