/*
 * Implements Winsock select and the fd_set helpers over poll. select merges the handles of the
 * three sets into one list of Watched entries flagged with the sets that named them, polls in
 * slices of at most kSliceMs so a closesocket from another thread ends the wait, turns each poll
 * result into readable, writable and failed flags with Judge, and rewrites each given set to hold
 * only its ready handles. An fd_set holds up to kFdSetSize handles in an array with a count.
 */
#include "platform/net/SocketTable.h"
#include "platform/net/Winsock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace plat {

namespace {

// A wait is cut into slices so that a socket closed by another thread ends it soon: shutdown does not
// wake a poll on a socket that never connected.
constexpr int kSliceMs = 20;

// One entry per distinct handle: read, write and except tell which input sets named it, the last
// three are the results written back.
struct Watched {
    SOCKET handle;
    std::shared_ptr<net::SocketEntry> entry;
    bool read, write, except;
    bool readable = false, writable = false, failed = false;
};

// Counts the wait in each socket, as the blocking calls do, so closesocket knows to wake it.
class WaitingIn {
public:
    // While waiters is above zero, closesocket shuts the socket down to wake the poll.
    explicit WaitingIn(std::vector<Watched>& sockets) : m_sockets(sockets) {
        for (Watched& w : m_sockets) ++w.entry->waiters;
    }
    ~WaitingIn() {
        for (Watched& w : m_sockets) --w.entry->waiters;
    }
    bool AnyClosed() const {
        return std::any_of(m_sockets.begin(), m_sockets.end(), [](const Watched& w) { return w.entry->closed.load(); });
    }
    WaitingIn(const WaitingIn&) = delete;
    WaitingIn& operator=(const WaitingIn&) = delete;

private:
    std::vector<Watched>& m_sockets;
};

int Fail(int error) {
    WSASetLastError(error);
    return SOCKET_ERROR;
}

// Adds the sockets of a set; false when one is not a socket.
bool Gather(const fd_set* set, std::vector<Watched>& out, bool Watched::*flag) {
    if (!set) return true;
    // fd_count is clamped to kFdSetSize, so a count larger than the array never reads past it.
    for (uint32_t i = 0; i < std::min<uint32_t>(set->fd_count, kFdSetSize); ++i) {
        const SOCKET s = set->fd_array[i];
        // A handle in several sets shares one entry; the member pointer marks which set this is.
        auto it = std::find_if(out.begin(), out.end(), [&](const Watched& w) { return w.handle == s; });
        if (it == out.end()) {
            auto entry = net::Find(s);
            if (!entry) return false;
            out.push_back({s, std::move(entry), false, false, false});
            it = out.end() - 1;
        }
        (*it).*flag = true;
    }
    return true;
}

// What poll saw, in the terms of select. A non-blocking connect ends here: success makes the socket
// writable and connected, failure puts it in the except set.
void Judge(Watched& w, short revents) {
    // Read under the lock as a snapshot; the getsockopt below runs without it.
    bool connecting;
    {
        std::lock_guard<std::mutex> lock(net::TableLock());
        connecting = w.entry->connecting;
    }
    if (connecting) {
        if (!(revents & (POLLOUT | POLLERR | POLLHUP))) return;
        // SO_ERROR holds the connect's result: 0 on success, or a reason such as ECONNREFUSED.
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(w.entry->fd, SOL_SOCKET, SO_ERROR, &error, &length);
        {
            std::lock_guard<std::mutex> lock(net::TableLock());
            w.entry->connecting = false;
            w.entry->connected = error == 0;
        }
        w.writable = w.write && error == 0;
        // This is the only place failed is set, so the except set reports only a connect that
        // ended in error.
        w.failed = w.except && error != 0;
        return;
    }
    // A hang-up or error counts as readable, so the program's recv is the call that reports it.
    w.readable = w.read && (revents & (POLLIN | POLLHUP | POLLERR));
    w.writable = w.write && (revents & POLLOUT);
}

void Keep(fd_set* set, const std::vector<Watched>& sockets, bool Watched::*ready) {
    if (!set) return;
    // The caller's set is rewritten in place with the handles found ready in it.
    FdZero(set);
    for (const Watched& w : sockets)
        if (w.*ready) FdSet(w.handle, set);
}

} // namespace

void FdZero(fd_set* set) { set->fd_count = 0; }

void FdSet(SOCKET s, fd_set* set) {
    // A handle already present is not added twice, and one past kFdSetSize is dropped without
    // error.
    if (FdIsSet(s, set) || set->fd_count >= kFdSetSize) return;
    set->fd_array[set->fd_count++] = s;
}

void FdClr(SOCKET s, fd_set* set) {
    const uint32_t count = std::min<uint32_t>(set->fd_count, kFdSetSize);
    // std::remove keeps the order of the remaining handles.
    auto end = std::remove(set->fd_array, set->fd_array + count, s);
    set->fd_count = static_cast<uint32_t>(end - set->fd_array);
}

bool FdIsSet(SOCKET s, const fd_set* set) {
    const uint32_t count = std::min<uint32_t>(set->fd_count, kFdSetSize);
    return std::find(set->fd_array, set->fd_array + count, s) != set->fd_array + count;
}

int select(int, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet, const timeval* timeout) {
    std::vector<Watched> sockets;
    if (!Gather(readSet, sockets, &Watched::read) || !Gather(writeSet, sockets, &Watched::write) ||
        !Gather(exceptSet, sockets, &Watched::except))
        return Fail(WSAENOTSOCK);
    // Null or empty sets give WSAEINVAL, so select cannot serve as a plain sleep.
    if (sockets.empty()) return Fail(WSAEINVAL);
    if (timeout && (timeout->tv_sec < 0 || timeout->tv_usec < 0)) return Fail(WSAEINVAL);
    const auto start = std::chrono::steady_clock::now();
    // Microseconds round up to whole milliseconds: 1 s and 1500 µs give 1000 + 2 = 1002 ms. A null
    // timeout waits with no limit.
    const auto limit = timeout ? std::chrono::milliseconds(int64_t{timeout->tv_sec} * 1000 + (timeout->tv_usec + 999) / 1000)
                               : std::chrono::milliseconds::max();

    WaitingIn waiting(sockets);
    std::vector<pollfd> polls(sockets.size());
    for (;;) {
        // Checked before each poll, so a socket closed before the count rose is never waited in.
        if (waiting.AnyClosed()) return Fail(WSAEINTR);
        // except asks for POLLOUT because the end of a connect, the only thing the except set
        // reports, shows as writable.
        for (size_t i = 0; i < sockets.size(); ++i)
            polls[i] = {sockets[i].entry->fd,
                        static_cast<short>((sockets[i].read ? POLLIN : 0) | (sockets[i].write || sockets[i].except ? POLLOUT : 0)),
                        0};
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        const auto left = limit - elapsed;
        // At most kSliceMs, and 0 once the time is used up: with 50 ms left the slices are 20, 20,
        // then 10.
        const int slice = static_cast<int>(std::clamp<int64_t>(left.count(), 0, kSliceMs));
        const int result = ::poll(polls.data(), polls.size(), slice);
        // A poll cut short by a signal simply runs another slice.
        if (result < 0 && errno != EINTR) return Fail(net::WsaErrorFromErrno(errno));
        if (waiting.AnyClosed()) return Fail(WSAEINTR);
        int ready = 0;
        if (result > 0) {
            for (size_t i = 0; i < sockets.size(); ++i) {
                Judge(sockets[i], polls[i].revents);
                ready += sockets[i].readable + sockets[i].writable + sockets[i].failed;
            }
        }
        // The wait ends on the first slice with something ready, or after the slice that covered
        // the rest of the time; in the 50 ms example, after the 10 ms slice, since 10 <= 10.
        if (ready > 0 || left.count() <= slice) {
            Keep(readSet, sockets, &Watched::readable);
            Keep(writeSet, sockets, &Watched::writable);
            Keep(exceptSet, sockets, &Watched::failed);
            // A socket ready in two of the sets counts twice.
            return ready;
        }
    }
}

} // namespace plat
