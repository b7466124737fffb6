/*
 * Exercises the socket layer's select and fd-set helpers on loopback addresses: set bookkeeping,
 * readiness after a non-blocking connect, accept and send, a refused connect, and waits that a
 * closesocket on another thread ends. The waiting tests read the waiters count of the entry
 * net::Find returns, so the main thread closes only once the other thread is inside select or
 * connect. Service-port lookup through getservbyname is checked here too.
 */
#include "NetTestSupport.h"
#include "platform/net/SocketTable.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace plat;

class Select : public NetTest {};

namespace {

// Builds a set holding just one socket; it relies on a default-constructed plat::fd_set starting
// empty, which the WSAEINVAL case further down also expects.
plat::fd_set SetOf(SOCKET s) {
    plat::fd_set set;
    FdSet(s, &set);
    return set;
}

} // namespace

// Adding 4 twice leaves two entries, 4 and 8, so FdSet ignores duplicates; FdClr removes one entry
// and FdZero empties the set.
TEST_F(Select, SetsHoldEachSocketOnce)
{
    plat::fd_set set;
    FdSet(4, &set);
    FdSet(8, &set);
    FdSet(4, &set);
    EXPECT_EQ(set.fd_count, 2u);
    EXPECT_TRUE(FdIsSet(8, &set));
    FdClr(4, &set);
    EXPECT_FALSE(FdIsSet(4, &set));
    EXPECT_EQ(set.fd_count, 1u);
    FdZero(&set);
    EXPECT_EQ(set.fd_count, 0u);
}

TEST_F(Select, ReportsReadableWritableAndTimesOut)
{
    sockaddr_in address;
    SOCKET listener = Bound(SOCK_STREAM, "127.0.0.2", &address);
    ASSERT_EQ(listen(listener, 4), 0);
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    uint32_t nonBlocking = 1;
    ASSERT_EQ(ioctlsocket(client, FIONBIO, &nonBlocking), 0);
    // A non-blocking connect reports WSAEWOULDBLOCK while the handshake runs; its completion shows
    // up later as writability.
    EXPECT_EQ(connect(client, As(address), sizeof address), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    plat::fd_set writable = SetOf(client);
    plat::fd_set failed = SetOf(client);
    const plat::timeval second{1, 0};
    // The first argument is passed as 0, as Winsock ignores it; the result counts ready sockets
    // over all sets, and each set is cut down to its ready members, which is why failed ends with
    // no entries.
    ASSERT_EQ(select(0, nullptr, &writable, &failed, &second), 1);
    EXPECT_TRUE(FdIsSet(client, &writable));
    EXPECT_EQ(failed.fd_count, 0u);

    plat::fd_set pending = SetOf(listener);
    ASSERT_EQ(select(0, &pending, nullptr, nullptr, &second), 1) << "a connection waits to be accepted";
    SOCKET server = accept(listener, nullptr, nullptr);
    ASSERT_NE(server, INVALID_SOCKET);

    plat::fd_set nothing = SetOf(server);
    const plat::timeval zero{0, 0};
    // A zero timeout only polls: with no data yet it returns 0 and empties the set.
    EXPECT_EQ(select(0, &nothing, nullptr, nullptr, &zero), 0);
    EXPECT_EQ(nothing.fd_count, 0u);
    ASSERT_EQ(send(client, "x", 1, 0), 1);
    plat::fd_set data = SetOf(server);
    // A null timeout waits without limit; the byte sent just before makes the server readable.
    EXPECT_EQ(select(0, &data, nullptr, nullptr, nullptr), 1);
    closesocket(client);
    closesocket(server);
    closesocket(listener);
}

TEST_F(Select, RefusedConnectLandsInTheExceptSet)
{
    sockaddr_in address;
    SOCKET unused = Bound(SOCK_STREAM, "127.0.0.2", &address);
    closesocket(unused);                                    // nothing listens on that port now
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    uint32_t nonBlocking = 1;
    ASSERT_EQ(ioctlsocket(client, FIONBIO, &nonBlocking), 0);
    // The result is not checked; a refused non-blocking connect is reported through the except
    // set, not the write set.
    connect(client, As(address), sizeof address);
    plat::fd_set writable = SetOf(client);
    plat::fd_set failed = SetOf(client);
    const plat::timeval second{5, 0};
    EXPECT_EQ(select(0, nullptr, &writable, &failed, &second), 1);
    EXPECT_EQ(writable.fd_count, 0u);
    EXPECT_TRUE(FdIsSet(client, &failed));
    closesocket(client);
}

TEST_F(Select, ClosingASocketEndsAWaitOnAnotherThread)
{
    sockaddr_in address;
    SOCKET s = Bound(SOCK_STREAM, "127.0.0.2", &address);
    ASSERT_EQ(listen(s, 1), 0);
    std::atomic<int> result{1};
    int error = 0;
    std::thread waiter([&] {
        plat::fd_set set = SetOf(s);
        result = select(0, &set, nullptr, nullptr, nullptr);
        error = WSAGetLastError();
    });
    // Close only once the other thread waits in the socket (bounded by steps, not by time).
    auto entry = net::Find(s);
    ASSERT_NE(entry, nullptr);
    // The loop is bounded by a step count rather than a clock; it ends as soon as the other thread
    // has registered itself as waiting on the socket.
    for (long i = 0; i < 100000000 && entry->waiters == 0; ++i) std::this_thread::yield();
    // Without this guarantee the close could come before the wait began, and select would then
    // fail with WSAENOTSOCK instead of WSAEINTR.
    ASSERT_GT(entry->waiters.load(), 0);
    closesocket(s);
    waiter.join();
    EXPECT_EQ(result, SOCKET_ERROR);
    EXPECT_EQ(error, WSAEINTR);

    plat::fd_set unknown = SetOf(s);
    EXPECT_EQ(select(0, &unknown, nullptr, nullptr, nullptr), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    plat::fd_set empty;
    // A select given no sockets at all is refused with WSAEINVAL rather than waiting forever.
    EXPECT_EQ(select(0, &empty, nullptr, nullptr, nullptr), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
}

TEST_F(Select, ServicePortsComeFromTheSystemList)
{
    servent* smtp = getservbyname("smtp", "tcp");
    ASSERT_NE(smtp, nullptr);
    // s_port is kept in network byte order, so ntohs is needed before comparing with 25.
    EXPECT_EQ(ntohs(static_cast<uint16_t>(smtp->s_port)), 25);
    EXPECT_STREQ(smtp->s_proto, "tcp");
    EXPECT_EQ(getservbyname("no-such-service", "tcp"), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSANO_DATA);
}

TEST_F(Select, ClosingASocketEndsABlockingConnectOnAnotherThread)
{
    // A listener whose queue is full drops further connection requests, so a blocking connect waits.
    sockaddr_in address;
    SOCKET listener = Bound(SOCK_STREAM, "127.0.0.2", &address);
    // With a backlog of 0, the four non-blocking connects below fill the queue, so the later
    // blocking connect has to wait.
    ASSERT_EQ(listen(listener, 0), 0);
    std::vector<SOCKET> queued;
    for (int i = 0; i < 4; ++i) {
        SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        uint32_t nonBlocking = 1;
        ioctlsocket(s, FIONBIO, &nonBlocking);
        connect(s, As(address), sizeof address);
        queued.push_back(s);
    }
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    std::atomic<int> result{1};
    int error = 0;
    std::thread waiter([&] {
        result = connect(s, As(address), sizeof address);
        error = WSAGetLastError();
    });
    auto entry = net::Find(s);
    ASSERT_NE(entry, nullptr);
    // The loop also stops if the connect has already returned, so it never spins for the full step
    // count on a connect that did not wait.
    for (long i = 0; i < 100000000 && entry->waiters == 0 && result == 1; ++i) std::this_thread::yield();
    closesocket(s);
    waiter.join();
    EXPECT_EQ(result, SOCKET_ERROR);
    EXPECT_EQ(error, WSAEINTR);
    for (SOCKET q : queued) closesocket(q);
    closesocket(listener);
}
