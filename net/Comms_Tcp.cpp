/*
 * Carries one request at a time to the authentication or world server over TCP, driven by the
 * window's socket notifications. A request is built in m_request as a type byte, a 16-bit
 * little-endian payload length and the payload. FinishRequest fills in the length, and TcpRequest
 * opens a fresh non-blocking socket, closing any earlier one. OnSocketEvent then walks
 * m_tcpSubState through connecting, connected, sending, reading the 3-byte reply header and
 * reading the body, until the reply in m_reply is ready and the socket is closed.
 * SendTcpConversion turns some game messages into world-server requests, and BuildWorldList parses
 * a reply into m_worlds.
 */
#include "net/Comms.h"

#include "platform/core/ByteIO.h"
#include "platform/core/Clock.h"
#include "platform/window/MessageQueue.h"

#include <cstring>

using namespace plat;

namespace {
constexpr UINT kSocketMessage = WM_USER + 1;
constexpr LONG kTcpEvents = FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE;

// Chat types that go to the world server, and the request each becomes.
struct ChatRequest { uint32_t chatType; uint8_t request; };
// A chat type missing from this table is not converted and goes on over UDP.
constexpr ChatRequest kChatRequests[] = {
    {8, 44}, {16, 38}, {32, 35}, {64, 34}, {128, 51}, {256, 66}, {512, 73},
};
constexpr int kChatTextBytes = 160;
constexpr uint8_t kGroupChatRequestType = 22;
} // namespace

void CComms::SetTcpServer(uint32_t address, uint16_t port)
{
    m_tcpServer.sin_family = AF_INET;
    m_tcpServer.sin_port = htons(port);
    m_tcpServer.sin_addr.s_addr = address;
}

// The length bytes stay zero until FinishRequest. The account prefix is kAccountNameSize bytes of
// m_accountName, without its terminator.
void CComms::BeginRequest(uint8_t type, bool accountPrefix)
{
    m_request[0] = type;
    m_request[1] = m_request[2] = 0;
    m_requestLength = 3;
    if (accountPrefix)
        PutRequest(m_accountName, kAccountNameSize);
}

void CComms::PutRequest(const void* bytes, size_t n)
{
    // Writes that would overrun m_request are clipped, so a request never exceeds 1024 bytes; a
    // null source writes zeros instead.
    const size_t room = sizeof m_request - static_cast<size_t>(m_requestLength);
    if (n > room)
        n = room;
    if (n > 0 && bytes)
        std::memcpy(m_request + m_requestLength, bytes, n);
    else if (n > 0)
        std::memset(m_request + m_requestLength, 0, n);
    m_requestLength += static_cast<int>(n);
}

void CComms::PutRequestU16(uint16_t v)
{
    const uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    PutRequest(b, 2);
}

void CComms::PutRequestU32(uint32_t v)
{
    const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                          static_cast<uint8_t>(v >> 24)};
    PutRequest(b, 4);
}

int CComms::FinishRequest()
{
    // The length excludes the 3 header bytes, so a request holding only the account prefix gets
    // kAccountNameSize.
    const int payload = m_requestLength - 3;
    m_request[1] = static_cast<uint8_t>(payload);
    m_request[2] = static_cast<uint8_t>(payload >> 8);
    return TcpRequest();
}

int CComms::RequestZoneChangeTcp()
{
    BeginRequest(15, true);
    return FinishRequest();
}

void CComms::CloseTcp()
{
    if (m_tcpSocket == INVALID_SOCKET)
        return;
    shutdown(m_tcpSocket, SD_SEND);
    closesocket(m_tcpSocket);
    m_tcpSocket = INVALID_SOCKET;
}

int CComms::TcpRequest()
{
    // Starting a request abandons any reply still pending on the old socket and resets the read
    // counters for a fresh header.
    CloseTcp();
    m_bytesToRead = 3;
    m_headerGot = 0;
    m_bodyGot = 0;
    m_tcpSubState = kTcpIdle;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        RecordError(LOC_TCP_SOCKET);
        Fail(COMMS_ERR_SOCKET);
        return -1;
    }
    auto refuse = [&](uint32_t location) {
        RecordError(location);
        closesocket(s);
        Fail(COMMS_ERR_SOCKET);
        return -1;
    };
    sockaddr_in any;
    any.sin_family = AF_INET;
    if (bind(s, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0)
        return refuse(LOC_TCP_BIND);
    // Linger on with a zero time makes closesocket abort the connection at once instead of waiting
    // for unsent data.
    const linger noLinger{1, 0};
    if (setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&noLinger), sizeof noLinger) != 0)
        return refuse(LOC_TCP_SETSOCKOPT);
    // WSAAsyncSelect also makes the socket non-blocking, so connect normally returns
    // WSAEWOULDBLOCK and its completion arrives as FD_CONNECT.
    if (WSAAsyncSelect(s, m_window, kSocketMessage, kTcpEvents) != 0)
        return refuse(LOC_TCP_ASYNC);
    m_connectTick = GetTickCount();
    if (connect(s, reinterpret_cast<const sockaddr*>(&m_tcpServer), sizeof m_tcpServer) != 0) {
        if (WSAGetLastError() != WSAEWOULDBLOCK)
            return refuse(LOC_TCP_CONNECT);
    } else {
        // An immediate connect gets a posted FD_CONNECT, so sending follows the same path as a
        // delayed one.
        PostMessage(m_window, kSocketMessage, s, WSAMAKESELECTREPLY(static_cast<WORD>(FD_CONNECT), 0));
    }
    m_tcpSubState = kTcpConnecting;
    m_tcpSocket = s;
    return 0;
}

// Notifications of a socket already closed (an earlier request's) are ignored, so that a late FD_CONNECT
// cannot make the current request send before its connection is made.
int CComms::OnSocketEvent(SOCKET socket, LPARAM event)
{
    if (socket != m_tcpSocket || m_tcpSocket == INVALID_SOCKET)
        return 0;
    // FD_CLOSE is not handled: the end of a reply is found from its length, and an early close
    // shows up as recv returning 0.
    switch (WSAGETSELECTEVENT(event)) {
    case FD_READ:
        if (m_tcpSubState == kTcpHeader || m_tcpSubState == kTcpBody)
            TcpRecv();
        break;
    case FD_WRITE:
        // FD_WRITE retries a send that would have blocked. Once the request is sent the state is
        // past kTcpConnected, so later FD_WRITEs do nothing.
        if (m_tcpSubState == kTcpConnected)
            TcpSend();
        break;
    case FD_CONNECT:
        m_tcpSubState = kTcpConnected;
        TcpSend();
        break;
    default:
        break;
    }
    return 0;
}

int CComms::TcpSend()
{
    // Once the request is sent, the reply header is awaited.
    if (send(m_tcpSocket, reinterpret_cast<const char*>(m_request), m_requestLength, 0) != SOCKET_ERROR) {
        m_tcpSubState = kTcpHeader;
        return 0;
    }
    if (WSAGetLastError() == WSAEWOULDBLOCK)
        return 0;
    RecordError(LOC_TCP_SEND);
    CloseTcp();
    return -1;
}

int CComms::TcpRecv()
{
    const bool header = m_tcpSubState == kTcpHeader;
    char* into = header ? reinterpret_cast<char*>(m_replyHeader) + m_headerGot
                        : reinterpret_cast<char*>(m_reply.body) + m_bodyGot;
    // Reads at most what is still missing of the header or body, appending at the offset reached
    // so far.
    const int r = recv(m_tcpSocket, into, m_bytesToRead, 0);
    if (r == SOCKET_ERROR) {
        if (WSAGetLastError() == WSAEWOULDBLOCK)
            return 0;
        RecordError(LOC_TCP_RECV);
        CloseTcp();
        return -1;
    }
    if (r == 0) {
        // The server closed before the reply was whole: the caller's time-out reports it.
        CloseTcp();
        return -1;
    }
    m_bytesToRead -= r;
    if (header) {
        m_headerGot += r;
        if (m_bytesToRead > 0)
            return 0;
        // The header is the type, then a little-endian length: bytes 07 10 00 mean type 7 with a
        // 16-byte body.
        m_reply.type = m_replyHeader[0];
        m_reply.length = static_cast<uint16_t>(m_replyHeader[1] | m_replyHeader[2] << 8);
        // An empty body makes the reply ready at once.
        if (m_reply.length == 0) {
            CloseTcp();
            m_tcpSubState = kTcpReplyReady;
        } else if (m_reply.length > kMaxReplyBody) {
            CloseTcp();
            Fail(COMMS_ERR_REPLY_TOO_LONG);
        } else {
            m_tcpSubState = kTcpBody;
            m_bytesToRead = m_reply.length;
            m_bodyGot = 0;
        }
        return 0;
    }
    m_bodyGot += r;
    if (m_bytesToRead == 0) {
        CloseTcp();
        m_tcpSubState = kTcpReplyReady;
    }
    return 0;
}

bool CComms::BuildWorldList()
{
    m_worlds.clear();
    m_worldCursor = 0;
    // The body is a 16-bit count followed by exactly that many fixed-size entries. With count 3,
    // exactly 3 * kWorldEntrySize bytes must remain, or the list stays empty.
    ByteReader r(m_reply.body, m_reply.length);
    const uint16_t count = r.U16();
    if (!r.Ok() || count > kMaxWorlds || r.Remaining() != static_cast<size_t>(count) * kWorldEntrySize)
        return false;
    m_worlds.resize(count);
    for (auto& world : m_worlds) {
        const std::string name = r.FixedString(kWorldTextSize);
        const std::string address = r.FixedString(kWorldTextSize);
        std::memcpy(world.name, name.data(), name.size());
        std::memcpy(world.address, address.data(), address.size());
        world.status = r.U16();
    }
    return true;
}

// The requests that leave the zone by TCP to the world server. `handled` is false for messages that (also)
// go over UDP.
int CComms::SendTcpConversion(const NetMessage& message, bool* handled)
{
    *handled = true;
    // A message without data reads as empty.
    ByteReader r(message.data, message.data ? message.length : 0);
    switch (message.id) {
    case netid::REQ_CHAT: {
        uint8_t text[kChatTextBytes] = {};
        r.Bytes(text, kChatTextBytes);
        const uint32_t chatType = r.U32();
        const uint32_t param1 = r.U32();
        for (const auto& c : kChatRequests) {
            if (c.chatType != chatType)
                continue;
            // Each chat request carries the parameter, four zero bytes and the full text.
            // m_lastRequestType is the group-chat type for every one of them.
            BeginRequest(c.request, true);
            PutRequestU32(param1);
            PutRequestU32(0);
            PutRequest(text, kChatTextBytes);
            m_lastRequestType = kGroupChatRequestType;
            return FinishRequest();
        }
        *handled = false;
        return 0;
    }
    case netid::MAIL_SEND: {
        const uint32_t hash = r.U32();
        uint8_t text[kChatTextBytes] = {};
        r.Bytes(text, kChatTextBytes);
        // The count is in 2-byte units and is clamped to 80, the whole text. Only count * 2 bytes
        // of text are kept and the rest go as zeros, so count 10 keeps 20 bytes.
        uint16_t count = r.U16();
        if (count > kChatTextBytes / 2)
            count = kChatTextBytes / 2;
        uint8_t kept[kChatTextBytes] = {};
        std::memcpy(kept, text, static_cast<size_t>(count) * 2);
        BeginRequest(39, true);
        PutRequestU32(hash);
        PutRequest(kept, kChatTextBytes);
        m_lastRequestType = 39;
        return FinishRequest();
    }
    case netid::REQ_MODIFY_FRIEND: {
        // Friend changes go to the world server and, with `handled` false, also over UDP.
        BeginRequest(36, true);
        PutRequestU32(r.U32());
        m_lastRequestType = 36;
        *handled = false;
        return FinishRequest();
    }
    case netid::REQ_MAIL:
        BeginRequest(42, true);
        m_lastRequestType = 42;
        return FinishRequest();
    case netid::REQ_MOTD_LIST:
        BeginRequest(41, true);
        m_lastRequestType = 41;
        return FinishRequest();
    // The MOTD version and MOTD line requests leave m_lastRequestType unchanged.
    case netid::REQ_MOTD_VERSION:
        BeginRequest(63, true);
        PutRequestU8(r.U8());
        return FinishRequest();
    case netid::REQ_MOTD_LINE: {
        const uint8_t a = r.U8();
        const uint8_t b = r.U8();
        BeginRequest(64, true);
        PutRequestU8(a);
        PutRequestU8(b);
        return FinishRequest();
    }
    default:
        *handled = false;
        return 0;
    }
}
