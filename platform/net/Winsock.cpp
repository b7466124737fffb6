/*
 * Implements the Winsock socket calls on POSIX sockets, IPv4 only. Each SOCKET handle maps, in a
 * table under TableLock, to a shared SocketEntry that owns the descriptor; calls look the handle
 * up with Find and hold their own reference, so closesocket can drop the handle at once while the
 * descriptor closes only when its last user lets go. Calls that may block count themselves in the
 * entry's waiters and check its closed flag, and closesocket and WSACleanup shut down sockets with
 * waiters to wake them. Errors go to a per-thread last error, and accept, send and recv rearm the
 * flags the async-select poller uses.
 */
#include "platform/net/SocketTable.h"
#include "platform/net/Winsock.h"
#include "platform/window/MessageQueue.h"

namespace {
// The Winsock numbers differ from the POSIX macros of the same names, which the system headers below
// define; keep ours under other names first.
constexpr int kSolSocket = plat::SOL_SOCKET;
constexpr int kSoReuseAddr = plat::SO_REUSEADDR;
constexpr int kSoBroadcast = plat::SO_BROADCAST;
constexpr int kSoLinger = plat::SO_LINGER;
constexpr int kSoSndBuf = plat::SO_SNDBUF;
constexpr int kSoRcvBuf = plat::SO_RCVBUF;
constexpr plat::LONG kFionRead = plat::FIONREAD;
constexpr plat::LONG kFionBio = plat::FIONBIO;
constexpr uint32_t kInaddrNone = plat::INADDR_NONE;
constexpr int kSomaxconn = plat::SOMAXCONN;
} // namespace

#include <algorithm>
#include <array>
#include <arpa/inet.h>
#include <cstdio>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace plat {
namespace net {
namespace {

// Handles start at 0x100 and grow by 4, so the first three sockets get 0x100, 0x104 and 0x108 and
// no handle is given out twice; starts counts WSAStartup calls not yet matched by WSACleanup.
struct Table {
    std::unordered_map<SOCKET, std::shared_ptr<SocketEntry>> sockets;
    SOCKET next = 0x100;
    int starts = 0;
};

// A function-local static, built on first use.
Table& T()
{
    static Table table;
    return table;
}

// Per thread, and set only on failure, so it keeps the last failure's code across later successful
// calls.
thread_local int t_lastError = 0;

// Stores the code and returns SOCKET_ERROR, so a failing path can end with return Fail(code).
int Fail(int error)
{
    t_lastError = error;
    return SOCKET_ERROR;
}

int FailErrno()
{
    return Fail(WsaErrorFromErrno(errno));
}

// false for a null name or one shorter than plat::sockaddr_in, which callers report as WSAEFAULT.
bool ToPosix(const sockaddr* name, int nameLength, ::sockaddr_in* out)
{
    if (name == nullptr || nameLength < static_cast<int>(sizeof(plat::sockaddr_in)))
        return false;
    const auto* in = reinterpret_cast<const plat::sockaddr_in*>(name);
    std::memset(out, 0, sizeof *out);
    // Port and address are copied as they are, with no byte swap, so both stay in network order.
    out->sin_family = static_cast<sa_family_t>(in->sin_family);
    out->sin_port = in->sin_port;
    out->sin_addr.s_addr = in->sin_addr.s_addr;
    return true;
}

// Writes nothing when the buffer is missing or too small; otherwise fills it and sets nameLength
// to the size written.
void FromPosix(const ::sockaddr_in& in, sockaddr* name, int* nameLength)
{
    if (name == nullptr || nameLength == nullptr || *nameLength < static_cast<int>(sizeof(plat::sockaddr_in)))
        return;
    auto* out = reinterpret_cast<plat::sockaddr_in*>(name);
    *out = plat::sockaddr_in{};
    out->sin_family = static_cast<int16_t>(in.sin_family);
    out->sin_port = in.sin_port;
    out->sin_addr.s_addr = in.sin_addr.s_addr;
    *nameLength = static_cast<int>(sizeof(plat::sockaddr_in));
}

// Changes only O_NONBLOCK and keeps the other status flags; false when either fcntl fails.
bool SetNonBlocking(int fd, bool on)
{
    int flags = ::fcntl(fd, F_GETFL, 0);
    if (flags < 0)
        return false;
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return ::fcntl(fd, F_SETFL, flags) == 0;
}

// Counts a call that may block, so that closesocket knows to wake it. A close that came before the count
// went up saw no waiter and woke nobody: Closed() tells the caller not to start the call at all. (Both
// sides use sequentially consistent atomics, so one of them always sees the other.)
class Waiting {
public:
    explicit Waiting(SocketEntry& e) : m_entry(e) { ++m_entry.waiters; }
    ~Waiting() { --m_entry.waiters; }
    bool Closed() const { return m_entry.closed; }
    Waiting(const Waiting&) = delete;
    Waiting& operator=(const Waiting&) = delete;

private:
    SocketEntry& m_entry;
};

// A blocking connect made of a non-blocking one and short waits, so that a close from another thread ends
// it: shutdown does not wake a connect still in progress. 0, or -1 with errno.
int WaitingConnect(SocketEntry& e, const ::sockaddr_in& addr)
{
    // Non-blocking so connect returns EINPROGRESS at once instead of blocking where a close could
    // not end it.
    if (!SetNonBlocking(e.fd, true))
        return -1;
    int result = ::connect(e.fd, reinterpret_cast<const ::sockaddr*>(&addr), sizeof addr);
    int error = result == 0 ? 0 : errno;
    if (result != 0 && error == EINPROGRESS) {
        for (;;) {
            // Checked before each wait, so a close from another thread ends the connect with EINTR
            // within one 20 ms wait.
            if (e.closed) {
                error = EINTR;
                break;
            }
            ::pollfd p{e.fd, POLLOUT, 0};
            const int ready = ::poll(&p, 1, 20);
            if (ready < 0 && errno != EINTR) {
                error = errno;
                break;
            }
            // Writable means the connect ended; SO_ERROR then gives 0 or the reason it failed.
            if (ready > 0) {
                socklen_t length = sizeof error;
                ::getsockopt(e.fd, SOL_SOCKET, SO_ERROR, &error, &length);
                break;
            }
        }
    }
    // Back to blocking, the mode this path is only taken for, whatever the outcome.
    SetNonBlocking(e.fd, false);
    // errno is set last, so the fcntl calls above cannot overwrite the result the caller reads.
    errno = error;
    return error == 0 ? 0 : -1;
}

SOCKET Register(int fd, int type, bool connected)
{
    // Built before the lock; only the counter and the map need it.
    auto entry = std::make_shared<SocketEntry>(fd, type);
    entry->connected = connected;
    std::lock_guard<std::mutex> lock(TableLock());
    SOCKET s = T().next;
    T().next += 4;
    T().sockets.emplace(s, std::move(entry));
    return s;
}

} // namespace

// Runs when the last shared_ptr goes: the table's, or that of a call still using the socket.
SocketEntry::~SocketEntry()
{
    ::close(fd);
}

std::mutex& TableLock()
{
    static std::mutex mutex;
    return mutex;
}

// The returned shared_ptr keeps the entry alive for the caller after the lock is released.
std::shared_ptr<SocketEntry> Find(SOCKET s)
{
    std::lock_guard<std::mutex> lock(TableLock());
    auto it = T().sockets.find(s);
    if (it == T().sockets.end()) {
        t_lastError = WSAENOTSOCK;
        return nullptr;
    }
    return it->second;
}

// Takes no lock itself; the caller holds TableLock, under which the map is changed.
void ForEachSocketLocked(const std::function<void(SOCKET, const std::shared_ptr<SocketEntry>&)>& visit)
{
    for (const auto& [handle, entry] : T().sockets)
        visit(handle, entry);
}

// Anything not listed becomes WSAEINVAL. EAGAIN and EINPROGRESS both become WSAEWOULDBLOCK, so a
// pending non-blocking connect reads as would-block.
int WsaErrorFromErrno(int error)
{
    switch (error) {
    case EINTR: return WSAEINTR;
    case EBADF: return WSAENOTSOCK;
    case EACCES: case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: case ENFILE: return WSAEMFILE;
    case EAGAIN: case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EDESTADDRREQ: return WSAEDESTADDRREQ;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EPROTOTYPE: return WSAEPROTOTYPE;
    case ENOPROTOOPT: return WSAENOPROTOOPT;
    case EPROTONOSUPPORT: return WSAEPROTONOSUPPORT;
    case ESOCKTNOSUPPORT: return WSAESOCKTNOSUPPORT;
    case EOPNOTSUPP: return WSAEOPNOTSUPP;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: return WSAECONNRESET;
    case ENOBUFS: case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: case EPIPE: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTUNREACH: case EHOSTDOWN: return WSAEHOSTUNREACH;
    default: return WSAEINVAL;
    }
}

} // namespace net

using net::Fail;
using net::FailErrno;
using net::Find;
using net::TableLock;
using net::T;
using net::t_lastError;

int WSAStartup(WORD versionRequested, WSADATA* data)
{
    // The low byte is the major version and the high byte the minor, as MAKEWORD(major, minor)
    // packs them: MAKEWORD(2, 2) is 0x0202.
    uint8_t major = static_cast<uint8_t>(versionRequested & 0xFF);
    uint8_t minor = static_cast<uint8_t>(versionRequested >> 8);
    if (major < 1 || (major == 1 && minor < 1))
        return WSAVERNOTSUPPORTED;
    if (data == nullptr)
        return WSAEFAULT;
    *data = WSADATA{};
    // Requests above 2.2 are granted 2.2, others their own version: 1.1 gives 1.1, 2.0 gives 2.0,
    // 3.0 gives 2.2.
    data->wVersion = (major > 2 || (major == 2 && minor >= 2)) ? MAKEWORD(2, 2) : versionRequested;
    data->wHighVersion = MAKEWORD(2, 2);
    std::strcpy(data->szDescription, "POSIX sockets");
    std::strcpy(data->szSystemStatus, "Running");
    std::lock_guard<std::mutex> lock(TableLock());
    // Each successful start needs its own WSACleanup.
    ++T().starts;
    return 0;
}

// Only the call that brings starts to zero closes sockets; earlier ones just count down.
int WSACleanup()
{
    std::vector<std::shared_ptr<net::SocketEntry>> closing;
    {
        std::lock_guard<std::mutex> lock(TableLock());
        if (T().starts == 0)
            return Fail(WSANOTINITIALISED);
        if (--T().starts > 0)
            return 0;
        // Entries are taken out under the lock and handled after it; each descriptor closes when
        // its last holder lets go, for sockets nobody is using when closing goes out of scope.
        for (auto& [handle, entry] : T().sockets)
            closing.push_back(entry);
        T().sockets.clear();
    }
    for (auto& entry : closing) {
        entry->closed = true;
        // The shutdown wakes threads blocked in the socket, so they return and drop their
        // references.
        if (entry->waiters > 0)
            ::shutdown(entry->fd, SHUT_RDWR);
    }
    return 0;
}

int WSAGetLastError()
{
    return t_lastError;
}

void WSASetLastError(int error)
{
    t_lastError = error;
}

SOCKET socket(int af, int type, int protocol)
{
    {
        std::lock_guard<std::mutex> lock(TableLock());
        // Sockets can be made only between WSAStartup and the matching last WSACleanup.
        if (T().starts == 0) {
            t_lastError = WSANOTINITIALISED;
            return INVALID_SOCKET;
        }
    }
    if (af != AF_INET) {
        t_lastError = WSAEAFNOSUPPORT;
        return INVALID_SOCKET;
    }
    if (type != SOCK_STREAM && type != SOCK_DGRAM) {
        t_lastError = WSAESOCKTNOSUPPORT;
        return INVALID_SOCKET;
    }
    // The Winsock type is mapped to the system's constant explicitly; SOCK_CLOEXEC keeps the
    // descriptor from passing into programs started with exec.
    int fd = ::socket(PF_INET, (type == SOCK_STREAM ? ::SOCK_STREAM : ::SOCK_DGRAM) | SOCK_CLOEXEC, protocol);
    if (fd < 0) {
        FailErrno();
        return INVALID_SOCKET;
    }
    // The entry keeps the Winsock type, which the rest of the layer compares against.
    return net::Register(fd, type, false);
}

int bind(SOCKET s, const sockaddr* name, int nameLength)
{
    auto e = Find(s);
    if (!e)
        return SOCKET_ERROR;
    ::sockaddr_in addr;
    if (!net::ToPosix(name, nameLength, &addr))
        return Fail(WSAEFAULT);
    if (::bind(e->fd, reinterpret_cast<::sockaddr*>(&addr), sizeof addr) != 0)
        return FailErrno();
    return 0;
}

int listen(SOCKET s, int backlog)
{
    auto e = Find(s);
    if (!e)
        return SOCKET_ERROR;
    // Winsock's SOMAXCONN value asks for the system's largest backlog; other numbers pass through.
    if (::listen(e->fd, backlog == kSomaxconn ? SOMAXCONN : backlog) != 0)
        return FailErrno();
    std::lock_guard<std::mutex> lock(TableLock());
    // Set only after listen succeeded; it makes the async-select poller watch for FD_ACCEPT.
    e->listening = true;
    return 0;
}

SOCKET accept(SOCKET s, sockaddr* address, int* addressLength)
{
    auto e = Find(s);
    if (!e)
        return INVALID_SOCKET;
    ::sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int fd;
    {
        net::Waiting waiting(*e);
        // If closesocket already ran, accept is not started, since its shutdown may have missed
        // this waiter.
        fd = waiting.Closed() ? (errno = EINTR, -1)
                              : ::accept4(e->fd, reinterpret_cast<::sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    }
    // Saved at once, before the locking below can change errno.
    int error = errno;
    {
        std::lock_guard<std::mutex> lock(TableLock());
        // Rearmed after every accept, successful or not, so the poller posts FD_ACCEPT again for
        // the next connection.
        e->acceptArmed = true;
    }
    if (fd < 0) {
        // A socket closed meanwhile reports WSAEINTR, whatever accept4 said.
        Fail(e->closed ? WSAEINTR : net::WsaErrorFromErrno(error));
        return INVALID_SOCKET;
    }
    net::FromPosix(peer, address, addressLength);
    // The new socket starts connected and blocking, with no async-select window of its own.
    return net::Register(fd, SOCK_STREAM, true);
}

int connect(SOCKET s, const sockaddr* name, int nameLength)
{
    auto e = Find(s);
    if (!e)
        return SOCKET_ERROR;
    ::sockaddr_in addr;
    if (!net::ToPosix(name, nameLength, &addr))
        return Fail(WSAEFAULT);
    bool blocking;
    {
        std::lock_guard<std::mutex> lock(TableLock());
        // Only a socket in blocking mode with no async-select window waits for the connect; the
        // others return at once.
        blocking = !e->nonBlocking && e->window == nullptr;
    }
    int result;
    {
        net::Waiting waiting(*e);
        result = waiting.Closed() ? (errno = EINTR, -1)
                 : blocking       ? net::WaitingConnect(*e, addr)
                                  : ::connect(e->fd, reinterpret_cast<::sockaddr*>(&addr), sizeof addr);
    }
    int error = errno;
    // Any failure on a socket closed meanwhile is reported as WSAEINTR.
    if (result != 0 && e->closed)
        error = EINTR;
    std::lock_guard<std::mutex> lock(TableLock());
    if (result == 0) {
        // A socket under WSAAsyncSelect learns of its connection from FD_CONNECT, as it always would.
        if (e->window != nullptr && e->type == SOCK_STREAM) {
            e->connecting = true;
            // The same code a pending non-blocking connect returns, so callers handle both alike.
            return Fail(WSAEWOULDBLOCK);
        }
        e->connected = true;
        return 0;
    }
    // EINPROGRESS maps to WSAEWOULDBLOCK; connecting makes select and the poller look for the
    // result.
    if (error == EINPROGRESS)
        e->connecting = true;
    return Fail(net::WsaErrorFromErrno(error));
}

int getsockname(SOCKET s, sockaddr* name, int* nameLength)
{
    auto e = Find(s);
    if (!e)
        return SOCKET_ERROR;
    // Checked here because FromPosix would otherwise skip a short buffer while the call reported
    // success.
    if (name == nullptr || nameLength == nullptr || *nameLength < static_cast<int>(sizeof(plat::sockaddr_in)))
        return Fail(WSAEFAULT);
    ::sockaddr_in addr{};
    socklen_t length = sizeof addr;
    if (::getsockname(e->fd, reinterpret_cast<::sockaddr*>(&addr), &length) != 0)
        return FailErrno();
    net::FromPosix(addr, name, nameLength);
    return 0;
}

// The flags argument is ignored.
int send(SOCKET s, const char* buffer, int length, int)
{
    auto e = Find(s);
    if (!e)
        return SOCKET_ERROR;
    if (buffer == nullptr || length < 0)
        return Fail(WSAEFAULT);
    ssize_t sent;
    {
        net::Waiting waiting(*e);
        // MSG_NOSIGNAL makes a write on a broken connection fail with EPIPE instead of raising
        // SIGPIPE.
        sent = waiting.Closed() ? (errno = EINTR, -1) : ::send(e->fd, buffer, static_cast<size_t>(length), MSG_NOSIGNAL);
    }
    if (sent >= 0)
        return static_cast<int>(sent);
    int error = net::WsaErrorFromErrno(errno);
    if (errno == EPIPE) {
        // A stream that never connected is not connected, rather than shut down.
        ::sockaddr_in peer{};
        socklen_t length = sizeof peer;
        // ENOTCONN from getpeername means the stream never had a peer.
        if (::getpeername(e->fd, reinterpret_cast<::sockaddr*>(&peer), &length) != 0 && errno == ENOTCONN)
            error = WSAENOTCONN;
    }
    // A full send buffer rearms FD_WRITE, so the poller posts it once space returns.
    if (error == WSAEWOULDBLOCK) {
        std::lock_guard<std::mutex> lock(TableLock());
        e->writeArmed = true;
    }
    return Fail(error);
}

int recv(SOCKET s, char* buffer, int length, int)
{
    auto e = Find(s);
    if (!e)
        return SOCKET_ERROR;
    if (buffer == nullptr || length < 0)
        return Fail(WSAEFAULT);
    ssize_t got;
    {
        net::Waiting waiting(*e);
        got = waiting.Closed() ? (errno = EINTR, -1) : ::recv(e->fd, buffer, static_cast<size_t>(length), 0);
    }
    int error = errno;
    {
        std::lock_guard<std::mutex> lock(TableLock());
        // Each recv rearms FD_READ, whatever its result, so the next data yields another notice.
        e->readArmed = true;
    }
    // A socket closed by another thread reports WSAEINTR, including the 0 its shutdown makes recv
    // return, so that close is not taken for the peer's orderly end.
    if (got <= 0 && e->closed)
        return Fail(WSAEINTR);
    if (got < 0)
        return Fail(net::WsaErrorFromErrno(error));
    // 0 here is the peer's orderly end of the stream.
    return static_cast<int>(got);
}

int sendto(SOCKET s, const char* buffer, int length, int, const sockaddr* to, int toLength)
{
    auto e = Find(s);
    if (!e)
        return SOCKET_ERROR;
    ::sockaddr_in addr;
    if (buffer == nullptr || length < 0 || !net::ToPosix(to, toLength, &addr))
        return Fail(WSAEFAULT);
    ssize_t sent = ::sendto(e->fd, buffer, static_cast<size_t>(length), MSG_NOSIGNAL,
                            reinterpret_cast<::sockaddr*>(&addr), sizeof addr);
    if (sent >= 0)
        return static_cast<int>(sent);
    int error = net::WsaErrorFromErrno(errno);
    if (error == WSAEWOULDBLOCK) {
        std::lock_guard<std::mutex> lock(TableLock());
        e->writeArmed = true;
    }
    return Fail(error);
}

int recvfrom(SOCKET s, char* buffer, int length, int, sockaddr* from, int* fromLength)
{
    auto e = Find(s);
    if (!e)
        return SOCKET_ERROR;
    // from is optional; when given, its length must fit a plat::sockaddr_in.
    if (buffer == nullptr || length < 0 ||
        (from != nullptr && (fromLength == nullptr || *fromLength < static_cast<int>(sizeof(plat::sockaddr_in)))))
        return Fail(WSAEFAULT);
    ::sockaddr_in peer{};
    socklen_t peerLength = sizeof peer;
    ssize_t got;
    {
        net::Waiting waiting(*e);
        // For datagrams MSG_TRUNC makes recvfrom return the datagram's full length even when it
        // was cut: a 1500-byte datagram into a 512-byte buffer fills all 512 bytes and returns
        // 1500, which the check below turns into WSAEMSGSIZE.
        got = waiting.Closed() ? (errno = EINTR, -1)
                               : ::recvfrom(e->fd, buffer, static_cast<size_t>(length),
                                            e->type == SOCK_DGRAM ? MSG_TRUNC : 0,
                                            reinterpret_cast<::sockaddr*>(&peer), &peerLength);
    }
    int error = errno;
    {
        std::lock_guard<std::mutex> lock(TableLock());
        e->readArmed = true;
    }
    if (got <= 0 && e->closed)
        return Fail(WSAEINTR);
    if (got < 0)
        return Fail(net::WsaErrorFromErrno(error));
    net::FromPosix(peer, from, fromLength);
    // The sender has been written even when the datagram was cut.
    if (got > length)
        return Fail(WSAEMSGSIZE);
    return static_cast<int>(got);
}

int shutdown(SOCKET s, int how)
{
    auto e = Find(s);
    if (!e)
        return SOCKET_ERROR;
    // Any other value of how gives -1 and then WSAEINVAL.
    int posixHow = how == SD_RECEIVE ? SHUT_RD : how == SD_SEND ? SHUT_WR : how == SD_BOTH ? SHUT_RDWR : -1;
    if (posixHow < 0)
        return Fail(WSAEINVAL);
    if (::shutdown(e->fd, posixHow) != 0)
        return FailErrno();
    return 0;
}

int closesocket(SOCKET s)
{
    std::shared_ptr<net::SocketEntry> e;
    {
        std::lock_guard<std::mutex> lock(TableLock());
        auto it = T().sockets.find(s);
        if (it == T().sockets.end())
            return Fail(WSAENOTSOCK);
        // Removed from the table first, so no call started after this finds the handle.
        e = std::move(it->second);
        T().sockets.erase(it);
    }
    // Set before waiters is read; Waiting raises waiters before reading closed, so a waiter is
    // either woken here or never starts.
    e->closed = true;
    // A thread waiting in the socket holds it open; waking it is the only way to let it go. Sockets that
    // nobody waits in just close (with SO_LINGER {1, 0}, abortively).
    if (e->waiters > 0)
        ::shutdown(e->fd, SHUT_RDWR);
    // The descriptor closes when e and every other holder let go.
    return 0;
}

int setsockopt(SOCKET s, int level, int name, const char* value, int valueLength)
{
    auto e = Find(s);
    if (!e)
        return SOCKET_ERROR;
    // Only socket-level options are handled; kSolSocket is the Winsock number, not the system's.
    if (level != kSolSocket)
        return Fail(WSAENOPROTOOPT);
    if (value == nullptr)
        return Fail(WSAEFAULT);
    int result = -1;
    if (name == kSoLinger) {
        if (valueLength < static_cast<int>(sizeof(plat::linger)))
            return Fail(WSAEFAULT);
        // Winsock's linger is copied into the system's struct, any nonzero l_onoff becoming 1.
        const auto* l = reinterpret_cast<const plat::linger*>(value);
        ::linger posix{l->l_onoff != 0 ? 1 : 0, l->l_linger};
        result = ::setsockopt(e->fd, SOL_SOCKET, SO_LINGER, &posix, sizeof posix);
    } else {
        // Options are matched by their Winsock numbers and passed on under the system's; the value
        // is read as an int, hence at least sizeof(int) bytes.
        int posixName = name == kSoReuseAddr ? SO_REUSEADDR
                      : name == kSoBroadcast ? SO_BROADCAST
                      : name == kSoSndBuf    ? SO_SNDBUF
                      : name == kSoRcvBuf    ? SO_RCVBUF
                                             : -1;
        if (posixName < 0)
            return Fail(WSAENOPROTOOPT);
        if (valueLength < static_cast<int>(sizeof(int)))
            return Fail(WSAEFAULT);
        int v = *reinterpret_cast<const int*>(value);
        result = ::setsockopt(e->fd, SOL_SOCKET, posixName, &v, sizeof v);
    }
    return result == 0 ? 0 : FailErrno();
}

int ioctlsocket(SOCKET s, LONG command, uint32_t* argument)
{
    auto e = Find(s);
    if (!e)
        return SOCKET_ERROR;
    if (argument == nullptr)
        return Fail(WSAEFAULT);
    if (command == kFionBio) {
        bool on = *argument != 0;
        // Held so nonBlocking and the descriptor's mode change together with respect to
        // WSAAsyncSelect.
        std::lock_guard<std::mutex> lock(TableLock());
        // A socket with an async-select window stays non-blocking: turning FIONBIO off fails until
        // WSAAsyncSelect with events 0 clears the window.
        if (!on && e->window != nullptr)
            return Fail(WSAEINVAL);
        if (!net::SetNonBlocking(e->fd, on))
            return FailErrno();
        e->nonBlocking = on;
        return 0;
    }
    if (command == kFionRead) {
        // The byte count ready to read, as the system reports it.
        int waiting = 0;
        if (::ioctl(e->fd, FIONREAD, &waiting) != 0)
            return FailErrno();
        *argument = static_cast<uint32_t>(waiting);
        return 0;
    }
    return Fail(WSAEINVAL);
}

servent* getservbyname(const char* name, const char* protocol)
{
    // posix and buffer are what getservbyname_r fills and service points into them, so the result
    // stays valid until this thread's next call.
    struct Record {
        ::servent posix{};
        char buffer[1024] = {};
        servent service;
    };
    thread_local Record record;
    if (name == nullptr) {
        t_lastError = WSAEFAULT;
        return nullptr;
    }
    ::servent* found = nullptr;
    // Any failure, including a 1024-byte buffer too small for the entry, reports WSANO_DATA.
    if (::getservbyname_r(name, protocol, &record.posix, record.buffer, sizeof record.buffer, &found) != 0 ||
        found == nullptr) {
        t_lastError = WSANO_DATA;
        return nullptr;
    }
    record.service.s_name = found->s_name;
    record.service.s_aliases = found->s_aliases;
    // s_port is in network byte order and is copied without a swap.
    record.service.s_port = static_cast<int16_t>(found->s_port);
    record.service.s_proto = found->s_proto;
    return &record.service;
}

hostent* gethostbyname(const char* name)
{
    // Owns everything the returned hostent points at; thread_local, so each thread's result lasts
    // until its own next call.
    struct Record {
        std::string name;
        std::vector<std::array<char, 4>> addresses;
        std::vector<char*> list;
        char* noAliases[1] = {nullptr};
        hostent host;
    };
    thread_local Record record;
    {
        std::lock_guard<std::mutex> lock(TableLock());
        if (T().starts == 0) {
            t_lastError = WSANOTINITIALISED;
            return nullptr;
        }
    }
    if (name == nullptr) {
        t_lastError = WSAEFAULT;
        return nullptr;
    }
    ::addrinfo hints{};
    hints.ai_family = PF_INET;
    // One socket type, so each address comes back once instead of once per type.
    hints.ai_socktype = ::SOCK_STREAM;
    hints.ai_flags = AI_CANONNAME;
    ::addrinfo* found = nullptr;
    int status = ::getaddrinfo(name, nullptr, &hints, &found);
    if (status != 0 || found == nullptr) {
        t_lastError = status == EAI_AGAIN ? WSATRY_AGAIN : WSAHOST_NOT_FOUND;
        return nullptr;
    }
    record.name = found->ai_canonname != nullptr ? found->ai_canonname : name;
    record.addresses.clear();
    // Only IPv4 results are kept, and repeated addresses are dropped, in first-seen order.
    for (::addrinfo* a = found; a != nullptr; a = a->ai_next) {
        if (a->ai_family != PF_INET)
            continue;
        // Kept in network byte order, as h_addr_list entries are.
        uint32_t address = reinterpret_cast<const ::sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
        std::array<char, 4> bytes;
        std::memcpy(bytes.data(), &address, 4);
        if (std::find(record.addresses.begin(), record.addresses.end(), bytes) == record.addresses.end())
            record.addresses.push_back(bytes);
    }
    ::freeaddrinfo(found);
    if (record.addresses.empty()) {
        t_lastError = WSANO_DATA;
        return nullptr;
    }
    // list is built only after addresses stops growing, because a reallocation would move the
    // bytes it points at; it ends with a null entry.
    record.list.clear();
    for (auto& a : record.addresses)
        record.list.push_back(a.data());
    record.list.push_back(nullptr);
    record.host.h_name = record.name.data();
    record.host.h_aliases = record.noAliases;
    record.host.h_addrtype = AF_INET;
    record.host.h_length = 4;
    record.host.h_addr_list = record.list.data();
    // Points into this thread's record, overwritten by its next call.
    return &record.host;
}

uint32_t inet_addr(const char* text)
{
    ::in_addr address{};
    // inet_aton also takes dotted forms with fewer parts; a null text or any failure gives
    // INADDR_NONE.
    if (text == nullptr || ::inet_aton(text, &address) == 0)
        return kInaddrNone;
    return address.s_addr;
}

char* inet_ntoa(in_addr address)
{
    thread_local char text[16];
    // s_addr is in network order, so its first byte in memory is the first octet printed.
    const auto* b = reinterpret_cast<const uint8_t*>(&address.s_addr);
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    return text;
}

int WSAAsyncSelect(SOCKET s, HWND window, UINT message, LONG events)
{
    auto e = Find(s);
    if (!e)
        return SOCKET_ERROR;
    // events 0 with any window, null included, cancels the notices.
    if (events != 0 && window == nullptr)
        return Fail(WSAEINVAL);
    {
        std::lock_guard<std::mutex> lock(TableLock());
        // The socket becomes non-blocking even when notices are cancelled, and stays so until
        // FIONBIO turns it off.
        if (!net::SetNonBlocking(e->fd, true))
            return FailErrno();
        e->nonBlocking = true;
        e->window = events != 0 ? window : nullptr;
        e->message = message;
        e->events = events;
        // All three kinds are rearmed, so the first readiness after this call gets a notice.
        e->readArmed = true;
        e->writeArmed = true;
        e->acceptArmed = true;
    }
    // PollAsyncSockets is handed to RegisterMessagePoller on every call, a cancelling one
    // included.
    RegisterMessagePoller(net::PollAsyncSockets);
    return 0;
}

} // namespace plat
