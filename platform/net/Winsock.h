#pragma once
#include "platform/core/WinTypes.h"

// Sockets in the shape of Winsock 2 over POSIX sockets: the same calls, records, option numbers and
// error codes (WSAGetLastError), and WSAAsyncSelect notifications posted to a window by the message
// pump. Socket addresses keep their byte layout: family, port and address in network byte order.
namespace plat {

using SOCKET = uintptr_t;
inline constexpr SOCKET INVALID_SOCKET = ~static_cast<SOCKET>(0);
inline constexpr int SOCKET_ERROR = -1;

inline constexpr int AF_INET = 2;
inline constexpr int SOCK_STREAM = 1;
inline constexpr int SOCK_DGRAM = 2;
inline constexpr int IPPROTO_TCP = 6;
inline constexpr int IPPROTO_UDP = 17;
inline constexpr uint32_t INADDR_ANY = 0x00000000;
inline constexpr uint32_t INADDR_NONE = 0xFFFFFFFF;
inline constexpr int SOMAXCONN = 0x7FFFFFFF;

inline constexpr int SOL_SOCKET = 0xFFFF;
inline constexpr int SO_REUSEADDR = 0x0004;
inline constexpr int SO_BROADCAST = 0x0020;
inline constexpr int SO_LINGER = 0x0080;
inline constexpr int SO_SNDBUF = 0x1001;
inline constexpr int SO_RCVBUF = 0x1002;

inline constexpr int SD_RECEIVE = 0;
inline constexpr int SD_SEND = 1;
inline constexpr int SD_BOTH = 2;

inline constexpr LONG FIONREAD = 0x4004667F;
inline constexpr LONG FIONBIO = static_cast<LONG>(0x8004667Eu);

// Network events of WSAAsyncSelect.
inline constexpr LONG FD_READ = 0x01;
inline constexpr LONG FD_WRITE = 0x02;
inline constexpr LONG FD_OOB = 0x04;
inline constexpr LONG FD_ACCEPT = 0x08;
inline constexpr LONG FD_CONNECT = 0x10;
inline constexpr LONG FD_CLOSE = 0x20;

constexpr LPARAM WSAMAKESELECTREPLY(WORD event, WORD error) { return MAKELPARAM(event, error); }
constexpr WORD WSAGETSELECTEVENT(LPARAM lParam) { return LOWORD(static_cast<uintptr_t>(lParam)); }
constexpr WORD WSAGETSELECTERROR(LPARAM lParam) { return HIWORD(static_cast<uintptr_t>(lParam)); }

// Error codes.
inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEBADF = 10009;
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINPROGRESS = 10036;
inline constexpr int WSAEALREADY = 10037;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEDESTADDRREQ = 10039;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAEPROTOTYPE = 10041;
inline constexpr int WSAENOPROTOOPT = 10042;
inline constexpr int WSAEPROTONOSUPPORT = 10043;
inline constexpr int WSAESOCKTNOSUPPORT = 10044;
inline constexpr int WSAEOPNOTSUPP = 10045;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAENETRESET = 10052;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAEISCONN = 10056;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAESHUTDOWN = 10058;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSAVERNOTSUPPORTED = 10092;
inline constexpr int WSANOTINITIALISED = 10093;
inline constexpr int WSAHOST_NOT_FOUND = 11001;
inline constexpr int WSATRY_AGAIN = 11002;
inline constexpr int WSANO_RECOVERY = 11003;
inline constexpr int WSANO_DATA = 11004;

struct in_addr {
    uint32_t s_addr = 0;                        // network byte order
};

struct sockaddr {
    uint16_t sa_family = 0;
    char sa_data[14] = {};
};

struct sockaddr_in {
    int16_t sin_family = 0;
    uint16_t sin_port = 0;                      // network byte order
    in_addr sin_addr;
    char sin_zero[8] = {};
};

static_assert(sizeof(sockaddr_in) == 16 && sizeof(sockaddr) == 16, "socket addresses keep their 16-byte layout");

struct linger {
    uint16_t l_onoff = 0;
    uint16_t l_linger = 0;                      // seconds
};

struct hostent {
    char* h_name = nullptr;
    char** h_aliases = nullptr;
    int16_t h_addrtype = 0;
    int16_t h_length = 0;
    char** h_addr_list = nullptr;               // 4-byte addresses in network byte order, null-terminated
};

struct WSADATA {
    WORD wVersion = 0;
    WORD wHighVersion = 0;
    char szDescription[257] = {};
    char szSystemStatus[129] = {};
};

constexpr WORD MAKEWORD(uint8_t low, uint8_t high) { return static_cast<WORD>(low | high << 8); }

constexpr uint16_t htons(uint16_t v) { return static_cast<uint16_t>(v >> 8 | v << 8); }
constexpr uint16_t ntohs(uint16_t v) { return htons(v); }
constexpr uint32_t htonl(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}
constexpr uint32_t ntohl(uint32_t v) { return htonl(v); }

// Version 2.2 at most; versions below 1.1 are refused with WSAVERNOTSUPPORTED. Calls are counted: the
// last WSACleanup closes every socket still open.
int WSAStartup(WORD versionRequested, WSADATA* data);
int WSACleanup();
// The error of the calling thread's last failed call.
int WSAGetLastError();
void WSASetLastError(int error);

// Handles are never reused within a process. Sockets are blocking until FIONBIO or WSAAsyncSelect.
SOCKET socket(int af, int type, int protocol);
int bind(SOCKET s, const sockaddr* name, int nameLength);
int listen(SOCKET s, int backlog);
SOCKET accept(SOCKET s, sockaddr* address, int* addressLength);
// A non-blocking connect fails with WSAEWOULDBLOCK and completes later (FD_CONNECT).
int connect(SOCKET s, const sockaddr* name, int nameLength);
int getsockname(SOCKET s, sockaddr* name, int* nameLength);
int send(SOCKET s, const char* buffer, int length, int flags);
int recv(SOCKET s, char* buffer, int length, int flags);
int sendto(SOCKET s, const char* buffer, int length, int flags, const sockaddr* to, int toLength);
// A datagram longer than the buffer fills it and fails with WSAEMSGSIZE. While one thread waits here,
// closesocket from another thread ends the wait with WSAEINTR.
int recvfrom(SOCKET s, char* buffer, int length, int flags, sockaddr* from, int* fromLength);
int shutdown(SOCKET s, int how);
int closesocket(SOCKET s);
// SOL_SOCKET options SO_LINGER (a linger record), SO_REUSEADDR, SO_BROADCAST, SO_SNDBUF, SO_RCVBUF.
int setsockopt(SOCKET s, int level, int name, const char* value, int valueLength);
// FIONBIO (0 blocking, otherwise non-blocking; a socket under WSAAsyncSelect cannot be made blocking)
// and FIONREAD (bytes waiting).
int ioctlsocket(SOCKET s, LONG command, uint32_t* argument);

// Socket sets of select: a count and up to kFdSetSize (64) handles. The helpers stand for the FD_ZERO, FD_SET,
// FD_CLR and FD_ISSET macros, whose names the POSIX headers take.
inline constexpr int kFdSetSize = 64;
struct fd_set {
    uint32_t fd_count = 0;
    SOCKET fd_array[kFdSetSize] = {};
};
struct timeval {
    int32_t tv_sec = 0;
    int32_t tv_usec = 0;
};
void FdZero(fd_set* set);
void FdSet(SOCKET s, fd_set* set);             // nothing when present or full
void FdClr(SOCKET s, fd_set* set);
bool FdIsSet(SOCKET s, const fd_set* set);
// Waits until a socket of the read set is readable (data, a closed connection or a pending accept), one
// of the write set writable (a non-blocking connect that succeeded) or one of the except set failed its
// non-blocking connect; the sets are cut to the sockets that are ready and the count is returned. 0 after
// the time-out (null: none). The first argument is ignored. A socket closed by another thread during the
// wait ends it with WSAEINTR, as for recvfrom; empty sets fail with WSAEINVAL.
int select(int nfds, fd_set* readSet, fd_set* writeSet, fd_set* exceptSet, const timeval* timeout);

struct servent {
    char* s_name = nullptr;
    char** s_aliases = nullptr;
    int16_t s_port = 0;                         // network byte order
    char* s_proto = nullptr;
};
// The well-known port of a service from the system's services list; the record belongs to the calling
// thread until its next call. Null with WSANO_DATA when the service is not known.
servent* getservbyname(const char* name, const char* protocol);

// Names and dotted addresses; the record belongs to the calling thread until its next call. Null with
// WSAHOST_NOT_FOUND when the name has no IPv4 address.
hostent* gethostbyname(const char* name);
// "a.b.c.d" (and the shorter and hexadecimal forms) to network order; INADDR_NONE when not an address.
uint32_t inet_addr(const char* text);
// Dotted text in a buffer of the calling thread, valid until its next call.
char* inet_ntoa(in_addr address);

// From now on the message pump posts `message` to `window` with the socket in wParam and
// WSAMAKESELECTREPLY(event, error) in lParam for the chosen events (0 cancels) and makes the socket
// non-blocking. Each event is posted once and then only after the call that re-enables it: FD_READ after
// recv or recvfrom, FD_WRITE after a send that failed with WSAEWOULDBLOCK, FD_ACCEPT after accept;
// FD_CONNECT and FD_CLOSE once for the connection. A connection that completes posts FD_CONNECT and then
// FD_WRITE; one that fails posts FD_CONNECT with its error only.
int WSAAsyncSelect(SOCKET s, HWND window, UINT message, LONG events);

} // namespace plat
