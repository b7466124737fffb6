/*
 * Checks which socket notifications WSAAsyncSelect posts to the fixture window, and in what order,
 * over loopback TCP connections. Each test registers a socket for a set of events, drives both
 * ends with ordinary Winsock calls, and after each step pulls the next window message through
 * Next, which turns it into a Notice of socket, event and error that EXPECT_EQ can compare and
 * print. A nullopt means nothing arrived within NextNotice's bounded polling, which the tests use
 * to check that an event is posted once or not at all.
 */
#include "NetTestSupport.h"

#include <string>

using namespace plat;

namespace {

// Equality is defaulted, so EXPECT_EQ compares all three fields.
struct Notice {
    SOCKET socket;
    WORD event;
    WORD error;
    bool operator==(const Notice&) const = default;
};

// Lets gtest print a Notice field by field when an expectation fails.
void PrintTo(const Notice& n, std::ostream* out)
{
    *out << "{socket " << n.socket << ", event " << n.event << ", error " << n.error << "}";
}

} // namespace

class AsyncSelect : public NetTest {
protected:
    // Takes the next window message, expects it to carry kSocketMessage, then splits lParam into
    // the event (low word) and the error (high word) with the Winsock macros. Returns nullopt when
    // the queue stays empty.
    std::optional<Notice> Next()
    {
        auto msg = NextNotice();
        if (!msg)
            return std::nullopt;
        EXPECT_EQ(msg->message, kSocketMessage);
        return Notice{static_cast<SOCKET>(msg->wParam), WSAGETSELECTEVENT(msg->lParam), WSAGETSELECTERROR(msg->lParam)};
    }
};

TEST_F(AsyncSelect, ARequestConnectionReportsConnectWriteReadAndClose)
{
    sockaddr_in server;
    SOCKET listener = Bound(SOCK_STREAM, "127.0.0.2", &server);
    ASSERT_EQ(listen(listener, 1), 0);

    sockaddr_in local;
    SOCKET client = Bound(SOCK_STREAM, "127.0.0.2", &local);
    // Linger on with a zero timeout: closing the client resets the connection instead of shutting
    // it down gracefully.
    linger noLinger{1, 0};
    ASSERT_EQ(setsockopt(client, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&noLinger), sizeof noLinger), 0);
    // WSAAsyncSelect also makes the socket non-blocking, which is why the connect below returns
    // SOCKET_ERROR with WSAEWOULDBLOCK rather than waiting.
    ASSERT_EQ(WSAAsyncSelect(client, m_window, kSocketMessage, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE), 0);
    ASSERT_EQ(connect(client, As(server), sizeof server), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    // The listener is blocking, so accept waits for the client's connection; once it returns,
    // FD_CONNECT and then one FD_WRITE are due.
    SOCKET peer = accept(listener, nullptr, nullptr);
    ASSERT_NE(peer, INVALID_SOCKET);
    EXPECT_EQ(Next(), (Notice{client, FD_CONNECT, 0}));
    EXPECT_EQ(Next(), (Notice{client, FD_WRITE, 0}));
    EXPECT_EQ(Next(), std::nullopt) << "write readiness is told once";

    ASSERT_EQ(send(peer, "hello", 5, 0), 5);
    EXPECT_EQ(Next(), (Notice{client, FD_READ, 0}));
    EXPECT_EQ(Next(), std::nullopt) << "no second FD_READ before a recv";
    char buffer[16] = {};
    // Reading 2 of the 5 bytes leaves 3 queued, so FD_READ is posted again.
    ASSERT_EQ(recv(client, buffer, 2, 0), 2);
    EXPECT_EQ(Next(), (Notice{client, FD_READ, 0})) << "data is left after the recv";
    ASSERT_EQ(recv(client, buffer, sizeof buffer, 0), 3);
    EXPECT_EQ(std::string(buffer, 3), "llo");
    EXPECT_EQ(Next(), std::nullopt);
    // With nothing left, the non-blocking recv fails with WSAEWOULDBLOCK instead of waiting.
    ASSERT_EQ(recv(client, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    ASSERT_EQ(send(client, "ping", 4, 0), 4);
    ASSERT_EQ(recv(peer, buffer, sizeof buffer, 0), 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");

    ASSERT_EQ(send(peer, "bye", 3, 0), 3);
    // The peer sends before closing, so the data is reported and read first, and FD_CLOSE follows
    // with error 0 for the graceful close.
    ASSERT_EQ(closesocket(peer), 0);
    EXPECT_EQ(Next(), (Notice{client, FD_READ, 0})) << "data sent before the close comes first";
    ASSERT_EQ(recv(client, buffer, sizeof buffer, 0), 3);
    EXPECT_EQ(Next(), (Notice{client, FD_CLOSE, 0}));
    EXPECT_EQ(Next(), std::nullopt) << "the close is told once";
    EXPECT_EQ(recv(client, buffer, sizeof buffer, 0), 0) << "the graceful end reads as 0 bytes";

    EXPECT_EQ(closesocket(client), 0);
    EXPECT_EQ(closesocket(listener), 0);
}

TEST_F(AsyncSelect, ARefusedConnectionReportsOnlyItsError)
{
    sockaddr_in closed;
    SOCKET placeholder = Bound(SOCK_STREAM, "127.0.0.3", &closed);
    closesocket(placeholder);

    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_EQ(WSAAsyncSelect(client, m_window, kSocketMessage, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE), 0);
    ASSERT_EQ(connect(client, As(closed), sizeof closed), SOCKET_ERROR);
    ASSERT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    // The refusal arrives as FD_CONNECT carrying the error; no FD_WRITE or FD_CLOSE follows.
    EXPECT_EQ(Next(), (Notice{client, FD_CONNECT, WSAECONNREFUSED}));
    EXPECT_EQ(Next(), std::nullopt);
    closesocket(client);
}

TEST_F(AsyncSelect, WriteReadinessReturnsAfterASendThatWouldBlock)
{
    sockaddr_in server;
    SOCKET listener = Bound(SOCK_STREAM, "127.0.0.2", &server);
    ASSERT_EQ(listen(listener, 1), 0);
    SOCKET client = socket(AF_INET, SOCK_STREAM, 0);
    int small = 4096;
    // A 4096-byte send buffer makes the sends below fill up sooner; the call's result is not
    // checked.
    setsockopt(client, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&small), sizeof small);
    ASSERT_EQ(WSAAsyncSelect(client, m_window, kSocketMessage, FD_WRITE | FD_CONNECT), 0);
    connect(client, As(server), sizeof server);
    SOCKET peer = accept(listener, nullptr, nullptr);
    EXPECT_EQ(Next(), (Notice{client, FD_CONNECT, 0}));
    EXPECT_EQ(Next(), (Notice{client, FD_WRITE, 0}));

    const std::string chunk(16384, 'x');
    size_t queued = 0;
    bool blocked = false;
    // Sends 16384-byte chunks until one fails with WSAEWOULDBLOCK, at most 10000 of them
    // (163,840,000 bytes) before ASSERT_TRUE fails; queued adds up what each send accepted, which
    // may be less than a chunk.
    for (int i = 0; i < 10000 && !blocked; ++i) {
        int sent = send(client, chunk.data(), static_cast<int>(chunk.size()), 0);
        if (sent == SOCKET_ERROR) {
            ASSERT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
            blocked = true;
        } else {
            queued += static_cast<size_t>(sent);
        }
    }
    ASSERT_TRUE(blocked);
    EXPECT_EQ(Next(), std::nullopt) << "nothing until the peer makes room";
    std::string sink(65536, '\0');
    // Reads until at least every queued byte has arrived, so the client's buffer has room again
    // and FD_WRITE is posted anew.
    for (size_t drained = 0; drained < queued;) {
        int got = recv(peer, sink.data(), static_cast<int>(sink.size()), 0);
        ASSERT_GT(got, 0);
        drained += static_cast<size_t>(got);
    }
    EXPECT_EQ(Next(), (Notice{client, FD_WRITE, 0}));
    closesocket(peer);
    closesocket(client);
    closesocket(listener);
}

TEST_F(AsyncSelect, AListenerReportsEachWaitingConnection)
{
    sockaddr_in server;
    SOCKET listener = Bound(SOCK_STREAM, "127.0.0.4", &server);
    ASSERT_EQ(listen(listener, SOMAXCONN), 0);
    // A distinct message id, WM_USER + 7, shows the notification carries the id given to
    // WSAAsyncSelect.
    ASSERT_EQ(WSAAsyncSelect(listener, m_window, WM_USER + 7, FD_ACCEPT), 0);
    sockaddr_in clientAddress;
    SOCKET first = Bound(SOCK_STREAM, "127.0.0.5", &clientAddress);
    // first was never passed to WSAAsyncSelect, so it stays blocking and connect returns 0.
    ASSERT_EQ(connect(first, As(server), sizeof server), 0) << "a blocking connect completes at once";
    auto msg = NextNotice();
    ASSERT_TRUE(msg);
    EXPECT_EQ(msg->message, WM_USER + 7);
    EXPECT_EQ(msg->wParam, listener);
    EXPECT_EQ(msg->lParam, WSAMAKESELECTREPLY(FD_ACCEPT, 0));
    sockaddr_in from;
    int fromLength = sizeof from;
    SOCKET accepted = accept(listener, reinterpret_cast<sockaddr*>(&from), &fromLength);
    ASSERT_NE(accepted, INVALID_SOCKET);
    EXPECT_EQ(from.sin_addr.s_addr, inet_addr("127.0.0.5"));
    EXPECT_EQ(from.sin_port, clientAddress.sin_port);
    // Only one connection waited, so nothing more is posted after it was accepted.
    EXPECT_EQ(NextNotice(), std::nullopt);
    closesocket(accepted);
    closesocket(first);
    closesocket(listener);
}

TEST_F(AsyncSelect, CancelledOrClosedSocketsPostNothing)
{
    sockaddr_in server;
    SOCKET listener = Bound(SOCK_STREAM, "127.0.0.2", &server);
    listen(listener, 1);
    SOCKET client = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(WSAAsyncSelect(client, m_window, kSocketMessage, FD_CONNECT | FD_WRITE), 0);
    connect(client, As(server), sizeof server);
    SOCKET peer = accept(listener, nullptr, nullptr);
    // Message 0 and an empty event mask cancel notifications for client, so the FD_CONNECT and
    // FD_WRITE that were due are not posted.
    ASSERT_EQ(WSAAsyncSelect(client, m_window, 0, 0), 0);
    EXPECT_EQ(NextNotice(), std::nullopt);
    uint32_t blocking = 0;
    // Winsock refuses to make a socket blocking while WSAAsyncSelect events are registered on it;
    // after the cancel, FIONBIO 0 succeeds.
    EXPECT_EQ(ioctlsocket(client, FIONBIO, &blocking), 0) << "blocking again once cancelled";
    closesocket(peer);
    closesocket(client);
    closesocket(listener);
}
