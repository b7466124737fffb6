#pragma once
#include "tools/peer/Peer.h"

#include "platform/core/Threads.h"
#include "platform/net/Winsock.h"

#include <gtest/gtest.h>

// Sockets that play the client against the peer. Every wait is a bounded number of short looks: loopback
// delivers at once, so a reply that has not come after them is not coming.
namespace peertest {

inline constexpr int kLooks = 3000;

inline plat::sockaddr_in Address(const std::string& ip, uint16_t port)
{
    plat::sockaddr_in a;
    a.sin_family = plat::AF_INET;
    a.sin_port = plat::htons(port);
    a.sin_addr.s_addr = plat::inet_addr(ip.c_str());
    return a;
}

inline const plat::sockaddr* As(const plat::sockaddr_in& a) { return reinterpret_cast<const plat::sockaddr*>(&a); }

class Winsock {
public:
    Winsock() { plat::WSADATA d; plat::WSAStartup(plat::MAKEWORD(2, 2), &d); }
    ~Winsock() { plat::WSACleanup(); }
};

// A TCP connection to one of the peer's servers.
class TcpClient {
public:
    TcpClient(const std::string& ip, uint16_t port)
    {
        m_socket = plat::socket(plat::AF_INET, plat::SOCK_STREAM, 0);
        plat::sockaddr_in to = Address(ip, port);
        m_connected = plat::connect(m_socket, As(to), sizeof to) == 0;
        uint32_t on = 1;
        plat::ioctlsocket(m_socket, plat::FIONBIO, &on);
    }
    ~TcpClient() { plat::closesocket(m_socket); }
    bool Connected() const { return m_connected; }

    void Send(const peer::Bytes& bytes)
    {
        plat::send(m_socket, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0);
    }
    // Everything until the server closes; `closed` tells whether it did.
    peer::Bytes ReadToClose(bool* closed = nullptr)
    {
        peer::Bytes got;
        char buffer[2048];
        for (int i = 0; i < kLooks; ++i) {
            const int n = plat::recv(m_socket, buffer, sizeof buffer, 0);
            if (n > 0) {
                got.insert(got.end(), buffer, buffer + n);
                continue;
            }
            if (n == 0 || plat::WSAGetLastError() != plat::WSAEWOULDBLOCK) {
                if (closed)
                    *closed = true;
                return got;
            }
            plat::Sleep(1);
        }
        if (closed)
            *closed = false;
        return got;
    }

private:
    plat::SOCKET m_socket = plat::INVALID_SOCKET;
    bool m_connected = false;
};

// A UDP socket on the client's side.
class UdpClient {
public:
    explicit UdpClient(const std::string& ip = "127.0.0.1")
    {
        m_socket = plat::socket(plat::AF_INET, plat::SOCK_DGRAM, 0);
        plat::sockaddr_in a = Address(ip, 0);
        plat::bind(m_socket, As(a), sizeof a);
        uint32_t on = 1;
        plat::ioctlsocket(m_socket, plat::FIONBIO, &on);
    }
    ~UdpClient() { plat::closesocket(m_socket); }

    void SendTo(const std::string& ip, uint16_t port, const peer::Bytes& datagram)
    {
        plat::sockaddr_in to = Address(ip, port);
        plat::sendto(m_socket, reinterpret_cast<const char*>(datagram.data()), static_cast<int>(datagram.size()), 0,
                     As(to), sizeof to);
    }
    // The next datagram, and the port it came from; empty when none comes.
    peer::Bytes Receive(uint16_t* fromPort = nullptr, int looks = kLooks)
    {
        char buffer[2048];
        for (int i = 0; i < looks; ++i) {
            plat::sockaddr_in from;
            int length = sizeof from;
            const int n = plat::recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<plat::sockaddr*>(&from), &length);
            if (n >= 0) {
                if (fromPort)
                    *fromPort = plat::ntohs(from.sin_port);
                return peer::Bytes(buffer, buffer + n);
            }
            plat::Sleep(1);
        }
        return {};
    }
    // The datagram waiting now, if any, without waiting.
    bool TryReceive(peer::Bytes& out)
    {
        char buffer[2048];
        const int n = plat::recvfrom(m_socket, buffer, sizeof buffer, 0, nullptr, nullptr);
        if (n < 0)
            return false;
        out.assign(buffer, buffer + n);
        return true;
    }
private:
    plat::SOCKET m_socket = plat::INVALID_SOCKET;
};

} // namespace peertest
