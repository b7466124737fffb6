/*
 * Turns socket readiness into WSAAsyncSelect notices, run by the message pump. Each round takes
 * the table lock to collect the sockets that have a window and something to watch, polls them
 * without waiting and without the lock, takes the lock again to read the results and update the
 * connection and arming flags, and posts the messages after releasing it. A notice disarms its
 * kind until the matching socket call (recv, send, accept) rearms it, so one stretch of readiness
 * yields one message.
 */
#include "platform/net/SocketTable.h"
#include "platform/window/MessageQueue.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <vector>

namespace plat::net {
namespace {

// The shared_ptr keeps the entry and its descriptor alive between the two locked phases, even if
// closesocket drops the handle in between.
struct Watched {
    SOCKET handle;
    std::shared_ptr<SocketEntry> entry;
    short asked;
};

struct Notice {
    HWND window;
    UINT message;
    SOCKET handle;
    LONG event;
    int error;
};

// 0 means the socket is left out of this round. A listener wants POLLIN only while accept is
// armed, a stream still connecting wants POLLOUT since the connect's end shows as writable, and a
// stream not connected or whose close was already told wants nothing.
short WantedEvents(const SocketEntry& e)
{
    if (e.window == nullptr)
        return 0;
    if (e.listening)
        return (e.acceptArmed && (e.events & FD_ACCEPT) != 0) ? POLLIN : 0;
    if (e.type == SOCK_STREAM) {
        if (e.connecting)
            return POLLOUT;
        if (!e.connected || e.closeReported)
            return 0;
    }
    short wanted = 0;
    bool wantsRead = e.readArmed && (e.events & FD_READ) != 0;
    // FD_CLOSE alone keeps POLLIN watched, because the end of a stream shows as readable.
    bool wantsClose = e.type == SOCK_STREAM && (e.events & FD_CLOSE) != 0;
    if (wantsRead || wantsClose)
        wanted |= POLLIN;
    if (e.writeArmed && (e.events & FD_WRITE) != 0)
        wanted |= POLLOUT;
    return wanted;
}

// The socket's pending error, reading which also clears it; errno instead when getsockopt itself
// fails.
int PendingError(int fd)
{
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
        return errno;
    return error;
}

// Decides, under the table lock, what the readiness of one socket means for its notifications.
void Examine(const Watched& w, short revents, std::vector<Notice>& out)
{
    SocketEntry& e = *w.entry;
    auto post = [&](LONG event, int error) {
        if ((e.events & event) != 0)
            out.push_back(Notice{e.window, e.message, w.handle, event, error});
    };
    if (e.listening) {
        if ((revents & POLLIN) != 0) {
            e.acceptArmed = false;
            post(FD_ACCEPT, 0);
        }
        return;
    }
    if (e.type == SOCK_STREAM && e.connecting) {
        if ((revents & (POLLOUT | POLLERR | POLLHUP)) == 0)
            return;
        int error = PendingError(e.fd);
        e.connecting = false;
        e.connected = error == 0;
        // A failed connect posts FD_CONNECT with the Winsock code, for example ECONNREFUSED as
        // WSAECONNREFUSED.
        post(FD_CONNECT, error == 0 ? 0 : WsaErrorFromErrno(error));
        if (e.connected && e.writeArmed && (e.events & FD_WRITE) != 0) {
            e.writeArmed = false;
            post(FD_WRITE, 0);
        }
        return;
    }
    if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        if (e.type == SOCK_DGRAM) {
            if ((revents & POLLERR) != 0)
                PendingError(e.fd);
            if ((revents & POLLIN) != 0 && e.readArmed && (e.events & FD_READ) != 0) {
                e.readArmed = false;
                post(FD_READ, 0);
            }
        } else {
            // Data first; the close is told once everything sent before it has been read.
            char byte;
            // MSG_PEEK leaves the byte for the program's own recv; the result only tells data
            // (positive), an orderly end (0) or a failure apart.
            ssize_t peeked = ::recv(e.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            if (peeked > 0) {
                if (e.readArmed && (e.events & FD_READ) != 0) {
                    e.readArmed = false;
                    post(FD_READ, 0);
                }
            } else if (peeked == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                // An orderly end posts FD_CLOSE with 0; a reset gives ECONNRESET, posted as
                // WSAECONNRESET.
                int error = peeked == 0 ? 0 : WsaErrorFromErrno(errno);
                e.closeReported = true;
                post(FD_CLOSE, error);
                return;
            }
        }
    }
    if ((revents & POLLOUT) != 0 && e.writeArmed && (e.events & FD_WRITE) != 0) {
        e.writeArmed = false;
        post(FD_WRITE, 0);
    }
}

} // namespace

void PollAsyncSockets()
{
    std::vector<Watched> watched;
    std::vector<pollfd> fds;
    {
        std::lock_guard<std::mutex> lock(TableLock());
        ForEachSocketLocked([&](SOCKET s, const std::shared_ptr<SocketEntry>& e) {
            short wanted = WantedEvents(*e);
            if (wanted == 0)
                return;
            watched.push_back(Watched{s, e, wanted});
            fds.push_back(pollfd{e->fd, wanted, 0});
        });
    }
    // A zero timeout keeps the pump from blocking; a round with nothing ready or a failed poll
    // posts nothing.
    if (fds.empty() || ::poll(fds.data(), fds.size(), 0) <= 0)
        return;
    std::vector<Notice> notices;
    {
        std::lock_guard<std::mutex> lock(TableLock());
        for (size_t i = 0; i < fds.size(); ++i) {
            // fds and watched share indexes. A socket closed or taken off async select between the
            // two phases gets no notice.
            if (fds[i].revents == 0 || watched[i].entry->closed || watched[i].entry->window == nullptr)
                continue;
            Examine(watched[i], fds[i].revents, notices);
        }
    }
    // Messages go out from the copies in notices after the lock is released.
    for (const Notice& n : notices)
        PostMessageA(n.window, n.message, n.handle,
                     WSAMAKESELECTREPLY(static_cast<WORD>(n.event), static_cast<WORD>(n.error)));
}

} // namespace plat::net
