/*
 * Checks the Winsock-style calls of the socket layer: datagram exchange between loopback
 * addresses, truncation, receives ended by a close on another thread, the error code each refused
 * call leaves, FIONREAD, start-up and clean-up, address text conversion and host lookup. Tests on
 * the Sockets fixture run with the NetTest setup, while the two Winsock tests use plain TEST and
 * handle start-up or conversion on their own. Each failing call is paired with WSAGetLastError
 * read straight after it, since a later call may replace the code.
 */
#include "NetTestSupport.h"

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

using namespace plat;

class Sockets : public NetTest {};

TEST_F(Sockets, DatagramsTravelBetweenLoopbackAddresses)
{
    sockaddr_in zone, client;
    // Sender and receiver sit on different loopback addresses so the source address reported by
    // recvfrom can be told apart from the destination.
    SOCKET server = Bound(SOCK_DGRAM, "127.0.0.2", &zone);
    SOCKET local = Bound(SOCK_DGRAM, "127.0.0.3", &client);

    std::string received;
    sockaddr_in from;
    int result = 0;
    // The main thread does not wait for this thread to start, so the datagram has to arrive
    // whether it is sent before or during the recvfrom.
    std::thread receiver([&] {
        char buffer[1536];
        int fromLength = sizeof from;
        result = recvfrom(server, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (result > 0)
            received.assign(buffer, static_cast<size_t>(result));
    });
    // The literal holds zero bytes, so lengths come from sizeof minus the terminator rather than
    // from strlen.
    const char datagram[] = "\x14\x00\x01\x00payload";
    ASSERT_EQ(sendto(local, datagram, sizeof datagram - 1, 0, As(zone), sizeof zone), static_cast<int>(sizeof datagram - 1));
    receiver.join();
    EXPECT_EQ(result, static_cast<int>(sizeof datagram - 1));
    EXPECT_EQ(received, std::string(datagram, sizeof datagram - 1));
    EXPECT_EQ(from.sin_family, AF_INET);
    // The reported source port equals the sender's bound port, so sendto goes out from the
    // socket's bound endpoint.
    EXPECT_EQ(from.sin_port, client.sin_port);
    EXPECT_STREQ(inet_ntoa(from.sin_addr), "127.0.0.3");
    closesocket(server);
    closesocket(local);
}

TEST_F(Sockets, ADatagramLongerThanTheBufferIsCutAndReported)
{
    sockaddr_in to, unused;
    SOCKET server = Bound(SOCK_DGRAM, "127.0.0.2", &to);
    SOCKET local = Bound(SOCK_DGRAM, "127.0.0.2", &unused);
    ASSERT_EQ(sendto(local, "0123456789", 10, 0, As(to), sizeof to), 10);
    char buffer[4];
    // A 10-byte datagram read into a 4-byte buffer fails with WSAEMSGSIZE, yet the first 4 bytes,
    // "0123", are still copied in.
    EXPECT_EQ(recvfrom(server, buffer, sizeof buffer, 0, nullptr, nullptr), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    closesocket(server);
    closesocket(local);
}

TEST_F(Sockets, ClosingASocketEndsAWaitingReceiveOnAnotherThread)
{
    sockaddr_in address;
    SOCKET s = Bound(SOCK_DGRAM, "127.0.0.2", &address);
    std::atomic<bool> started{false};
    int result = 0;
    int error = 0;
    std::thread receiver([&] {
        char buffer[64];
        started = true;
        result = recvfrom(s, buffer, sizeof buffer, 0, nullptr, nullptr);
        error = WSAGetLastError();
    });
    // started is set just before recvfrom, so the close may land before the call begins; that is
    // why two error codes are accepted below.
    while (!started) {
        std::this_thread::yield();
    }
    ASSERT_EQ(closesocket(s), 0);
    receiver.join();
    EXPECT_EQ(result, SOCKET_ERROR);
    // Closed while waiting, or gone before the wait began.
    EXPECT_TRUE(error == WSAEINTR || error == WSAENOTSOCK) << error;
    // A closed handle is refused with WSAENOTSOCK even when the buffer is null and the length is
    // zero.
    EXPECT_EQ(recvfrom(s, nullptr, 0, 0, nullptr, nullptr), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST_F(Sockets, FailuresCarryTheirWinsockCodes)
{
    struct Case { const char* what; int result; int error; };
    SOCKET tcp = socket(AF_INET, SOCK_STREAM, 0);
    uint32_t nonBlocking = 1;
    ASSERT_EQ(ioctlsocket(tcp, FIONBIO, &nonBlocking), 0);
    char buffer[8];
    linger l{1, 0};
    // attempt reads the error right after each call; braced initializers are evaluated in order,
    // so each error code belongs to its own call.
    auto attempt = [](int result) { return std::pair<int, int>{result, WSAGetLastError()}; };
    // SO_LINGER is a SOL_SOCKET option, so asking for it at IPPROTO_TCP level gives
    // WSAENOPROTOOPT, and a 2-byte length shorter than a linger record gives WSAEFAULT.
    const std::pair<const char*, std::pair<int, int>> outcomes[] = {
        {"recv on an unconnected stream", attempt(recv(tcp, buffer, sizeof buffer, 0))},
        {"send on an unconnected stream", attempt(send(tcp, "x", 1, 0))},
        {"an unknown handle", attempt(closesocket(0x12345))},
        {"an option of another level", attempt(setsockopt(tcp, IPPROTO_TCP, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l))},
        {"a short linger record", attempt(setsockopt(tcp, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), 2))},
        {"an unknown shutdown direction", attempt(shutdown(tcp, 7))},
    };
    const Case expected[] = {
        {"recv on an unconnected stream", SOCKET_ERROR, WSAENOTCONN},
        {"send on an unconnected stream", SOCKET_ERROR, WSAENOTCONN},
        {"an unknown handle", SOCKET_ERROR, WSAENOTSOCK},
        {"an option of another level", SOCKET_ERROR, WSAENOPROTOOPT},
        {"a short linger record", SOCKET_ERROR, WSAEFAULT},
        {"an unknown shutdown direction", SOCKET_ERROR, WSAEINVAL},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].what);
        EXPECT_EQ(outcomes[i].second.first, expected[i].result);
        EXPECT_EQ(outcomes[i].second.second, expected[i].error);
    }
    // Under WSAAsyncSelect the socket must stay non-blocking, so switching FIONBIO back to
    // blocking is refused with WSAEINVAL.
    ASSERT_EQ(WSAAsyncSelect(tcp, m_window, WM_USER + 1, FD_READ), 0);
    uint32_t blocking = 0;
    EXPECT_EQ(ioctlsocket(tcp, FIONBIO, &blocking), SOCKET_ERROR) << "under WSAAsyncSelect";
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
    closesocket(tcp);
}

TEST_F(Sockets, WaitingBytesAreCounted)
{
    sockaddr_in to, unused;
    SOCKET server = Bound(SOCK_DGRAM, "127.0.0.2", &to);
    SOCKET local = Bound(SOCK_DGRAM, "127.0.0.2", &unused);
    sendto(local, "abc", 3, 0, As(to), sizeof to);
    uint32_t waiting = 0;
    // FIONREAD reports the bytes waiting on the socket, here the 3 bytes of "abc", and no receive
    // call is made first.
    ASSERT_EQ(ioctlsocket(server, FIONREAD, &waiting), 0);
    EXPECT_EQ(waiting, 3u);
    closesocket(server);
    closesocket(local);
}

TEST(Winsock, StartUpNegotiatesTheVersionAndGuardsTheCalls)
{
    // Before WSAStartup every call fails with WSANOTINITIALISED, and a WSACleanup without a
    // matching start-up fails as well.
    EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
    EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
    WSADATA data;
    // MAKEWORD puts the major version in the low byte, so this asks for version 0.1, which is
    // below any supported version.
    EXPECT_EQ(WSAStartup(MAKEWORD(0, 1), &data), WSAVERNOTSUPPORTED);
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    EXPECT_EQ(data.wVersion, 0x0202);
    EXPECT_EQ(data.wHighVersion, 0x0202);
    SOCKET left = socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_NE(left, INVALID_SOCKET);
    EXPECT_EQ(WSACleanup(), 0);
    // The final WSACleanup closes the sockets still open, so the handle is unknown afterward.
    EXPECT_EQ(closesocket(left), SOCKET_ERROR) << "the last clean-up closed it";
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST(Winsock, AddressesConvertLikeTheSystemCalls)
{
    struct Case { const char* text; uint32_t hostOrder; };
    const Case cases[] = {
        {"127.0.0.2", 0x7F000002},
        {"10.1.2.3", 0x0A010203},
        {"1.2.3", 0x01020003},
        {"0x7f.1", 0x7F000001},
        {"255.255.255.255", 0xFFFFFFFF},
        {"host.example", 0xFFFFFFFF},
        {"1.2.3.4.5", 0xFFFFFFFF},
        {"", 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(inet_addr(c.text), htonl(c.hostOrder));
    }
    in_addr a;
    a.s_addr = inet_addr("192.168.10.20");
    EXPECT_STREQ(inet_ntoa(a), "192.168.10.20");
    // The bytes of s_addr are stored in network order, so the first byte in memory is 192.
    const auto* bytes = reinterpret_cast<const uint8_t*>(&a.s_addr);
    EXPECT_EQ(bytes[0], 192) << "network byte order in memory";
    // 7778 is 0x1E62, and on a little-endian host htons swaps it to 0x621E.
    EXPECT_EQ(htons(7778), 0x621E);
}

TEST_F(Sockets, HostNamesResolveToIpv4Addresses)
{
    // Both a dotted address and a name resolve to a 4-byte AF_INET entry whose first byte is 127.
    for (const char* name : {"127.0.0.2", "localhost"}) {
        SCOPED_TRACE(name);
        hostent* host = gethostbyname(name);
        ASSERT_NE(host, nullptr);
        EXPECT_EQ(host->h_addrtype, AF_INET);
        EXPECT_EQ(host->h_length, 4);
        ASSERT_NE(host->h_addr_list[0], nullptr);
        EXPECT_EQ(static_cast<uint8_t>(host->h_addr_list[0][0]), 127);
    }
    hostent* host = gethostbyname("127.0.0.2");
    uint32_t address;
    // h_addr_list entries are char pointers with no alignment promise, so the address is copied
    // out before it is compared as a raw network-order value.
    std::memcpy(&address, host->h_addr_list[0], 4);
    EXPECT_EQ(address, inet_addr("127.0.0.2"));
}
