/*
 * Serves the auth and world TCP ports. Each accepted connection is read as one request (a type
 * byte, a little-endian 16-bit length, then the payload), recorded in the inbox, answered, and
 * then closed or held. ServeTcp hands each connection to HandleConnection on its own thread, so
 * one port serves its connections one at a time. Choose tries a queued once action for the server
 * and request type first, then a standing one, then the built-in answers from accounts, worlds,
 * lobby, social and zone data, all under scriptLock. Reads and writes poll non-blocking sockets
 * and give up after kRequestWait or when the peer stops.
 */
#include "tools/peer/PeerState.h"

#include "platform/core/Threads.h"

#include <chrono>

namespace peer {
namespace {

// Requests are small and follow the connect at once; a connection that sends nothing for this long, or
// that is still sending when the peer stops, is given up.
constexpr auto kRequestWait = std::chrono::seconds(2);

// Done means every wanted byte arrived; Closed means the connection ended or failed; GaveUp means
// it timed out or the peer is stopping.
enum class ReadResult { Done, Closed, GaveUp };

// got is passed in and out, so the caller learns how many bytes arrived even when reading stops
// early. The wait is timed from this call's start, not from the last byte.
ReadResult ReadExactly(plat::SOCKET c, uint8_t* out, size_t wanted, size_t& got, const std::atomic<bool>& stopping)
{
    const auto start = std::chrono::steady_clock::now();
    while (got < wanted) {
        const int n = plat::recv(c, reinterpret_cast<char*>(out + got), static_cast<int>(wanted - got), 0);
        if (n > 0) {
            got += static_cast<size_t>(n);
            continue;
        }
        // recv returning 0 is an orderly close. Any error other than WSAEWOULDBLOCK also counts as
        // closed.
        if (n == 0 || plat::WSAGetLastError() != plat::WSAEWOULDBLOCK)
            return ReadResult::Closed;
        if (stopping || std::chrono::steady_clock::now() - start > kRequestWait)
            return ReadResult::GaveUp;
        plat::Sleep(1);
    }
    return ReadResult::Done;
}

// Returns quietly on an error, on a stop or on timeout, without reporting how much was sent.
void WriteAll(plat::SOCKET c, const uint8_t* data, size_t size, const std::atomic<bool>& stopping)
{
    const auto start = std::chrono::steady_clock::now();
    size_t sent = 0;
    while (sent < size) {
        const int n = plat::send(c, reinterpret_cast<const char*>(data + sent), static_cast<int>(size - sent), 0);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (plat::WSAGetLastError() != plat::WSAEWOULDBLOCK || stopping ||
            std::chrono::steady_clock::now() - start > kRequestWait)
            return;
        plat::Sleep(1);
    }
}

} // namespace

void Peer::State::ServeTcp(Server server, plat::SOCKET listener, std::atomic<bool>& finished)
{
    while (!stopping) {
        plat::SOCKET c = plat::accept(listener, nullptr, nullptr);
        // The stop flag is checked again after accept returns, so a connection accepted during
        // shutdown is closed without being served.
        if (stopping) {
            if (c != plat::INVALID_SOCKET)
                plat::closesocket(c);
            break;
        }
        if (c == plat::INVALID_SOCKET) {
            const int error = plat::WSAGetLastError();
            // An interrupted call or a listener that is no longer a socket ends the loop; other
            // errors are retried after 1 ms.
            if (error == plat::WSAEINTR || error == plat::WSAENOTSOCK)
                break;
            plat::Sleep(1);
            continue;
        }
        HandleConnection(server, c);
    }
    finished = true;
}

void Peer::State::HandleConnection(Server server, plat::SOCKET c)
{
    uint32_t nonBlocking = 1;
    // Non-blocking, so the read and write loops can poll and time out instead of hanging.
    plat::ioctlsocket(c, plat::FIONBIO, &nonBlocking);

    RequestRecord request;
    request.server = server;
    uint8_t header[3] = {};
    size_t got = 0;
    ReadResult result = ReadExactly(c, header, 3, got, stopping);
    if (result == ReadResult::Done) {
        request.type = header[0];
        // The length is little-endian: a header {type, 0x10, 0x02} declares 0x0210, which is 528
        // bytes.
        request.declaredLength = static_cast<uint16_t>(header[1] | header[2] << 8);
        request.payload.resize(request.declaredLength);
        got = 0;
        result = ReadExactly(c, request.payload.data(), request.payload.size(), got, stopping);
        // The payload is cut to what actually arrived, and the request is complete only if every
        // declared byte came.
        request.payload.resize(got);
        request.complete = result == ReadResult::Done;
    } else if (got == 0) {
        // A connection that sent nothing is not a request (the peer's own wake-up among them).
        plat::closesocket(c);
        return;
    } else {
        // Only 1 or 2 header bytes arrived: the type is kept, and declaredLength stays 0 with an
        // empty payload.
        request.type = header[0];
        request.payload.clear();
    }

    // An incomplete request is still recorded, but it is closed without a reply.
    TcpAction action = request.complete ? Choose(server, request) : TcpAction::Close();
    inbox.Add(request);

    switch (action.kind) {
    case TcpAction::Kind::Reply:
    case TcpAction::Kind::Raw: {
        // A splitAt inside the bytes sends them in two writes with pauseMs between them. For
        // example, 10 bytes split at 4 go out as 4 bytes, a pause, then 6 bytes. A splitAt of 0 or
        // past the end sends everything in one write.
        const size_t first = action.splitAt != 0 && action.splitAt < action.bytes.size() ? action.splitAt
                                                                                         : action.bytes.size();
        WriteAll(c, action.bytes.data(), first, stopping);
        if (first < action.bytes.size()) {
            plat::Sleep(action.pauseMs);
            WriteAll(c, action.bytes.data() + first, action.bytes.size() - first, stopping);
        }
        // Shutting down the send side before closing lets the client read the reply to its end.
        plat::shutdown(c, plat::SD_SEND);
        plat::closesocket(c);
        break;
    }
    case TcpAction::Kind::Silent: {
        std::lock_guard<std::mutex> lock(scriptLock);
        // held is guarded by scriptLock, so the open socket is stored under that lock.
        held.push_back(c);
        break;
    }
    case TcpAction::Kind::Close:
        plat::closesocket(c);
        break;
    }
}

TcpAction Peer::State::Choose(Server server, const RequestRecord& request)
{
    std::lock_guard<std::mutex> lock(scriptLock);
    const std::pair<Server, uint8_t> key{server, request.type};
    auto queued = once.find(key);
    // Each queued action is used once; an empty queue falls through to the standing action.
    if (queued != once.end() && !queued->second.empty()) {
        TcpAction action = std::move(queued->second.front());
        queued->second.pop_front();
        return action;
    }
    auto set = standing.find(key);
    if (set != standing.end())
        return set->second;

    if (server == Server::Auth) {
        switch (request.type) {
        case kReqLogin: {
            const LoginRequest login = DecodeLoginRequest(request.payload);
            auto account = accounts.find(login.account);
            // A request that fails to decode, an unknown account or a wrong password hash each get
            // a refusal.
            if (!login.ok || account == accounts.end() || account->second.passwordHash != login.passwordHash)
                return TcpAction::Reply(kReplyRefuse);
            const Account& a = account->second;
            if (a.reply != kReplyLoggedIn)
                return TcpAction::Reply(a.reply);
            Bytes body;
            // The reply carries returnedName if it is set, otherwise the account's name, in a
            // field of kAccountNameSize.
            PutField(body, a.returnedName.empty() ? a.name : a.returnedName, kAccountNameSize);
            return TcpAction::Reply(kReplyLoggedIn, body);
        }
        case kReqWorldList:
            return TcpAction::Reply(kReplyWorldList, EncodeWorldList(worlds));
        case kReqLeave:
            return TcpAction::Reply(kReplyAccept);
        default:
            return TcpAction::Reply(kReplyRefuse);
        }
    }
    // A lobby message's payload starts with the account name, and the game message follows it. If
    // the lobby gives no answer, the request falls through to the later cases.
    if (request.type == kReqLobbyMessage && lobby && request.payload.size() >= kAccountNameSize) {
        GameMessage message;
        if (DecodeGameMessage(request.payload.data() + kAccountNameSize, request.payload.size() - kAccountNameSize,
                              message)) {
            if (std::optional<GameMessage> answer = AnswerLobbyMessage(*lobby, message))
                return TcpAction::Message(answer->id, answer->payload);
        }
    }
    if (request.payload.size() >= kAccountNameSize) {
        // socialLock is taken while scriptLock is held, so code that holds both must take them in
        // this order.
        std::lock_guard<std::mutex> socialGuard(socialLock);
        if (social) {
            const Bytes body(request.payload.begin() + kAccountNameSize, request.payload.end());
            if (std::optional<GameMessage> answer = AnswerSocialWorldRequest(*social, request.type, body))
                return TcpAction::Message(answer->id, answer->payload);
        }
    }
    switch (request.type) {
    case kReqZoneInfo:
    case kReqZoneChange:
        return TcpAction::Reply(kReplyZoneInfo, EncodeZoneInfo(zone, zoneAddress));
    case kReqSelectWorld:
    case kReqLeave:
    case kReqLobbyMessage:
    case kReqFriend:
    case kReqMailSend:
    case kReqMotdList:
    case kReqMail:
    case kReqMotdVersion:
    case kReqMotdLine:
        // MOTD and mail requests that no social script answers get a plain accept.
        return TcpAction::Reply(kReplyAccept);
    default:
        // Group chat requests are accepted; every other type is refused.
        return IsGroupChatRequest(request.type) ? TcpAction::Reply(kReplyAccept) : TcpAction::Reply(kReplyRefuse);
    }
}

} // namespace peer
