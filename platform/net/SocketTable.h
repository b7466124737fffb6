#pragma once
#include "platform/net/Winsock.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// Internal to platform/net: the sockets behind the handles, shared by the calls and the async-select
// poller. An entry stays alive (and its descriptor open) while any call still uses it, so a socket
// closed by one thread while another waits in it never hands that thread a reused descriptor.
namespace plat::net {

struct SocketEntry {
    explicit SocketEntry(int descriptor, int socketType) : fd(descriptor), type(socketType) {}
    ~SocketEntry();
    SocketEntry(const SocketEntry&) = delete;
    SocketEntry& operator=(const SocketEntry&) = delete;

    const int fd;
    const int type;                  // SOCK_STREAM or SOCK_DGRAM
    std::atomic<bool> closed{false};
    std::atomic<int> waiters{0};     // calls blocked in the socket right now

    // Guarded by the table lock.
    bool nonBlocking = false;
    bool listening = false;
    bool connecting = false;
    bool connected = false;
    HWND window = nullptr;           // WSAAsyncSelect target, null when none
    UINT message = 0;
    LONG events = 0;
    bool readArmed = true;
    bool writeArmed = true;
    bool acceptArmed = true;
    bool closeReported = false;
};

std::mutex& TableLock();
std::shared_ptr<SocketEntry> Find(SOCKET s);     // null (and WSAENOTSOCK set) for unknown handles
// Calls visit for every open socket; the caller holds TableLock.
void ForEachSocketLocked(const std::function<void(SOCKET, const std::shared_ptr<SocketEntry>&)>& visit);
void PollAsyncSockets();                          // the message pump's poller
int WsaErrorFromErrno(int error);

} // namespace plat::net
