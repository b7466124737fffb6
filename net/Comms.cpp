/*
 * Runs a client's network session as a state machine driven by Poll. Login, world selection and
 * zone requests go out as TCP requests built with BeginRequest, PutRequest, SetTcpServer and
 * FinishRequest, and each call moves m_state to the state awaiting the reply. In-game traffic goes
 * through the send queue m_snd and the receive queue m_rcv. These are shared with a receive thread
 * under m_sendLock and m_recvLock. Start creates the locks and a suspended thread,
 * ResumeReceiveThread releases the thread once a zone is reached, and Stop joins it and deletes
 * the locks. Poll turns replies and received messages into NetMessage events and flushes the send
 * queue while in the zone states.
 */
#include "net/Comms.h"

#include "net/CommsLocks.h"
#include "platform/core/Clock.h"
#include "platform/core/ByteIO.h"

#include <lzo/lzo1x.h>

#include <cstring>

using namespace plat;

// The LZO work memory is sized for LZO1X-1 compression, and lzo_init runs before any compression.
// The resume event is auto-reset and starts unsignalled.
CComms::CComms() : m_lzoWork(LZO1X_1_MEM_COMPRESS)
{
    lzo_init();
    m_resumeEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    m_tcpServer.sin_family = AF_INET;
}

CComms::~CComms()
{
    Stop();
    if (m_resumeEvent)
        CloseHandle(m_resumeEvent);
    if (m_wsaStarted)
        WSACleanup();
}

int CComms::Init(HWND window)
{
    m_window = window;
    WSADATA data;
    const bool started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    // m_wsaStarted stays true once any startup succeeded, so the destructor calls WSACleanup.
    m_wsaStarted = m_wsaStarted || started;
    const int result = Start();
    // The startup failure is recorded after Start, because Start clears m_error and would
    // otherwise erase it.
    if (!started)
        Fail(COMMS_ERR_STARTUP);
    return result;
}

int CComms::Start()
{
    m_tcpSubState = kTcpIdle;
    m_netPriority = 0;
    m_lastFlush = GetTickCount();
    // The index rotates 0, 1, 2 over m_localPorts on every call, including one refused just below.
    m_localPortIndex = (m_localPortIndex + 1) % 3;
    m_ackTick = 0;
    // Start works only from STAT_SHUTDOWN, but the fields above are already reset when it returns
    // -1.
    if (m_state.load() != STAT_SHUTDOWN)
        return -1;
    m_state = STAT_RUNNING;
    m_error = 0;
    m_flushInterval = 100;
    m_worlds.clear();
    m_worldCursor = 0;
    m_zoneServerAddress.clear();
    m_zoneChangeTcpWanted = false;
    // The critical sections are created once per Start/Stop cycle. m_locksReady tells Stop and
    // ResetReceiveQueue whether they exist.
    if (!m_locksReady) {
        InitializeCriticalSection(&m_sendLock);
        InitializeCriticalSection(&m_recvLock);
        m_locksReady = true;
    }
    m_snd.Reset(2000);
    m_rcv.Reset();
    m_stopThread = false;
    // As set in this file, m_threadState is 2 while the thread sits suspended, 0 once resumed and
    // 3 when there is no thread.
    m_threadState = 2;
    // The thread is created suspended and runs only after ResumeReceiveThread, or when Stop
    // resumes it so that it can end.
    m_thread = CreateThread(nullptr, 0, &CComms::ThreadEntry, this, CREATE_SUSPENDED, nullptr);
    if (!m_thread) {
        m_threadState = 3;
        // A failed thread leaves the state disconnected, which Poll reports as DISCONNECTED. Start
        // still returns 0.
        Fail(COMMS_ERR_UDP);
        m_state = STAT_DISCONNECTED;
    }
    m_udpAddress = 0;
    m_udpPort = 0;
    return 0;
}

// Ends the receive thread first, cooperatively: the flag is set and the socket closed under the send lock
// (so the thread cannot open a new one afterwards), which ends a wait in recvfrom; then it is joined. Only
// then is the state set, so nothing the thread still did can leave a state that Start would refuse.
int CComms::Stop()
{
    if (!m_locksReady) {
        // Before any Start, or after a Stop, there are no locks to take or delete, so only the
        // state is set.
        m_state = STAT_SHUTDOWN;
        return 0;
    }
    {
        CommsLock lock(m_sendLock);
        m_stopThread = true;
        SOCKET s = m_udpSocket.exchange(INVALID_SOCKET);
        if (s != INVALID_SOCKET)
            closesocket(s);
    }
    if (m_thread) {
        SetEvent(m_resumeEvent);
        // Resuming lets a thread still suspended since CreateThread run and see m_stopThread;
        // otherwise the infinite wait would not return.
        ResumeThread(m_thread);
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
        m_thread = nullptr;
    }
    m_threadState = 3;
    m_worlds.clear();
    m_worldCursor = 0;
    CloseTcp();
    if (m_netLog.IsOn())
        m_netLog.Toggle(nullptr, 0);
    // The locks are deleted only after the thread is joined and TCP is closed, so no holder
    // remains.
    DeleteCriticalSection(&m_sendLock);
    DeleteCriticalSection(&m_recvLock);
    m_locksReady = false;
    m_state = STAT_SHUTDOWN;
    return 0;
}

int CComms::SetNetPriority(int value)
{
    m_netPriority = value;
    // The value is kept even when negative; -1 only reports that it is negative.
    return m_netPriority < 0 ? -1 : 0;
}

int CComms::SetRecvPriority(int priority)
{
    // Returns -1 when there is no thread or Windows refuses the priority.
    return m_thread && SetThreadPriority(m_thread, priority) ? 0 : -1;
}

void CComms::SetLocalPorts(uint16_t n)
{
    // Three consecutive ports wrap in 16 bits: n = 65535 gives 65535, 0 and 1.
    m_localPorts = {n, static_cast<uint16_t>(n + 1), static_cast<uint16_t>(n + 2)};
}

void CComms::SetLocalAddress(const char* dotted)
{
    m_localAddress = inet_addr(dotted);
}

void CComms::ResetReceiveQueue()
{
    if (!m_locksReady)
        return;
    CommsLock lock(m_recvLock);
    m_rcv.Reset();
}

void CComms::RecordError(uint32_t location)
{
    // Stores the last Winsock error with a caller-chosen location code and the current state.
    m_netLog.RecordError(static_cast<uint32_t>(WSAGetLastError()), location, m_state.load());
}

// Fills a message with no body and moves the state unless newState is negative. It always returns
// 1, so callers can return it as one message produced.
int CComms::Event(NetMessage& out, uint16_t id, int newState)
{
    out.id = id;
    out.length = 0;
    if (newState >= 0)
        m_state = newState;
    return 1;
}

const WorldEntry* CComms::GetWorld(int kind, uint16_t* count)
{
    if (count)
        *count = static_cast<uint16_t>(m_worlds.size());
    // Kind 1 resets the cursor, and kind 2 returns the entry at the cursor and then advances it.
    // Kind 3 sends request 4 to the authorization server and returns null; the list arrives later
    // as reply 5, handled in STAT_AUTHORIZED.
    switch (kind) {
    case 1:
        m_worldCursor = 0;
        return m_worlds.empty() ? nullptr : &m_worlds[0];
    case 2:
        if (m_worldCursor >= m_worlds.size())
            return nullptr;
        return &m_worlds[m_worldCursor++];
    case 3:
        BeginRequest(4, true);
        SetTcpServer(m_authAddress, kAuthPort);
        FinishRequest();
        return nullptr;
    default:
        return nullptr;
    }
}

int CComms::Login(const char* host, const char* account, const char* passwordHash)
{
    if (m_state.load() != STAT_RUNNING || !host)
        return -1;
    hostent* h = gethostbyname(host);
    // Only an IPv4 host with at least one address is accepted, and the first address is used.
    if (!h || h->h_addrtype != AF_INET || !h->h_addr_list || !h->h_addr_list[0])
        return -1;
    // The four address bytes are copied unchanged, so the value stays in network byte order.
    ByteReader r(h->h_addr_list[0], 4);
    uint32_t address = 0;
    r.Bytes(&address, 4);
    m_authAddress = address;
    BeginRequest(1, false);
    ByteWriter w;
    w.FixedString(account ? account : "", 21);
    w.FixedString(passwordHash ? passwordHash : "", 33);
    PutRequest(w.Data().data(), w.Size());
    SetTcpServer(m_authAddress, kAuthPort);
    const int result = FinishRequest();
    // The state moves to STAT_AUTHORIZING whatever FinishRequest returned, and StepState then
    // waits for reply 3.
    m_state = STAT_AUTHORIZING;
    return result;
}

int CComms::SelectWorld(int n)
{
    // Worlds are numbered from 1, and 0 means the first. With 3 worlds, n = 3 picks m_worlds[2]
    // and n = 4 is refused.
    if (n == 0)
        n = 1;
    if (m_worlds.empty()) {
        Fail(COMMS_ERR_NO_WORLDS);
        return -1;
    }
    if (n < 0 || static_cast<size_t>(n) > m_worlds.size()) {
        Fail(COMMS_ERR_NO_SUCH_WORLD);
        return -1;
    }
    m_worldAddress = inet_addr(m_worlds[static_cast<size_t>(n) - 1].address);
    BeginRequest(10, true);
    SetTcpServer(m_worldAddress, kWorldPort);
    const int result = FinishRequest();
    // StepState waits here for reply 6 or 7, or falls back to STAT_AUTHORIZED after 10 seconds.
    m_state = STAT_AUTHENTICATING_WORLD;
    return result;
}

int CComms::RequestZone(uint8_t slot)
{
    BeginRequest(12, true);
    PutRequestU8(slot);
    SetTcpServer(m_worldAddress, kWorldPort);
    const int result = FinishRequest();
    m_state = STAT_GETTING_ZONE_INFO;
    return result;
}

int CComms::Logout()
{
    const int state = m_state.load();
    // From authorization or the lobby, logout is TCP request 2. Reply 6 in
    // STAT_DISCONNECTING_AUTHWORLD ends in STAT_DISCONNECTED.
    if (state == STAT_AUTHORIZED || state == STAT_LOBBY) {
        BeginRequest(2, true);
        const int result = FinishRequest();
        m_state = STAT_DISCONNECTING_AUTHWORLD;
        return result;
    }
    if (state == STAT_PLAYING) {
        // The state moves on before the leave goes out, so the receive thread takes the server's accept
        // however soon it comes.
        CommsLock lock(m_sendLock);
        if (m_snd.QueueControl(pkt::LEAVE, nullptr, 0) != 0)
            return -1;
        m_requestSecond = Seconds();
        m_state = STAT_DISCONNECTING_ZONE;
        // If the server stays silent, Poll reports DISCONNECTED 6 seconds after m_requestSecond.
        Flush();
    }
    return 0;
}

int CComms::ChangeZone(uint32_t zoneId)
{
    // StepState resends every 6 seconds while zoning. After the first send at t = 0, resends go at
    // 6 through 30, and COMMS_ERROR comes at 36.
    m_retries = 0;
    m_state = STAT_ZONING;
    m_zoneId = zoneId;
    return SendZoneChange();
}

// The zone-change packet for the zone asked for last; the state is left as it is, so a repeat never
// undoes what the receive thread has set since (the server's accept or refusal).
int CComms::SendZoneChange()
{
    const uint32_t zoneId = m_zoneId.load();
    int result = 0;
    {
        CommsLock lock(m_sendLock);
        // The zone id goes out little-endian: 0x01020304 becomes 04 03 02 01.
        uint8_t id[4] = {static_cast<uint8_t>(zoneId), static_cast<uint8_t>(zoneId >> 8),
                         static_cast<uint8_t>(zoneId >> 16), static_cast<uint8_t>(zoneId >> 24)};
        if (m_snd.QueueControl(pkt::ZONE_CHANGE, id, 4) != 0)
            result = -1;
        else
            Flush();
    }
    // The retry timer restarts even when queueing failed, so the next attempt comes 6 seconds
    // later.
    m_requestSecond = Seconds();
    return result;
}

int CComms::QueueAckLocked() { return m_snd.BuildAck(); }

// What waits in the send queue, and the resends that are due, leave once the flush interval has passed
// since the last flush, with no later send needed; numbers received are acknowledged at the latest 500 ms
// after they came, also after the acknowledgement period of the way in has ended.
void CComms::ServiceSendQueue(uint32_t now)
{
    CommsLock lock(m_sendLock);
    // An acknowledgement owed for 500 ms or more forces a flush at once. Otherwise a flush needs
    // the flush interval to have passed and either a due resend or a queued packet; with the
    // interval at 100, a last flush at 950 blocks flushing until 1050.
    if (m_snd.AckOwedFor(now) >= 500) {
        QueueAckLocked();
        m_lastFlush = now;
        Flush();
    } else if (now - m_lastFlush >= m_flushInterval && (m_snd.CheckResend(m_netLog) != 0 || m_snd.QueueHead())) {
        m_lastFlush = now;
        Flush();
    }
}

void CComms::RunResendLocked()
{
    if (m_snd.CheckResend(m_netLog))
        Flush();
}

void CComms::ResumeReceiveThread()
{
    // The state is marked running before the thread is woken by both the event and ResumeThread.
    m_threadState = 0;
    SetEvent(m_resumeEvent);
    if (m_thread)
        ResumeThread(m_thread);
}

int CComms::Send(const NetMessage& message, uint8_t deliveryClass)
{
    const int state = m_state.load();
    if (state == STAT_LOBBY) {
        // The length cap is kMaxReplyBody minus 3, the account name size and the 4 bytes of id and
        // length written below. A non-empty message without data is refused.
        if (message.length > kMaxReplyBody - 3 - kAccountNameSize - 4 || (message.length > 0 && !message.data))
            return -1;
        BeginRequest(21, true);
        PutRequestU16(message.id);
        PutRequestU16(message.length);
        PutRequest(message.data, message.length);
        return FinishRequest();
    }
    if (state != STAT_PLAYING)
        return -1;

    bool handled = false;
    // SendTcpConversion may take the message entirely; otherwise its result is kept for the final
    // return value.
    const int tcpResult = SendTcpConversion(message, &handled);
    if (handled)
        return tcpResult;

    uint8_t control = 0;
    // These four ids travel as body-less control packets rather than as messages.
    switch (message.id) {
    case netid::LEAVE_WORLD: control = pkt::LEAVE; break;
    case netid::CANCEL_LEAVE: control = pkt::CANCEL_LEAVE; break;
    case netid::LOAD_PROGRESS: control = pkt::LOAD_PROGRESS; break;
    case netid::LOAD_DONE: control = pkt::LOAD_DONE; break;
    default: break;
    }
    CommsLock lock(m_sendLock);
    int queued = 0;
    if (control != 0) {
        queued = m_snd.QueueControl(control, nullptr, 0);
        Flush();
    } else if (message.id == netid::REQ_MY_PC_DATA) {
        queued = m_snd.QueueMessage(message, deliveryClass);
        Flush();
    } else {
        const uint32_t now = GetTickCount();
        // Other messages are batched. They are sent together with an acknowledgement only when the
        // interval has passed; otherwise ServiceSendQueue sends them later from Poll.
        if (now - m_lastFlush >= m_flushInterval) {
            m_lastFlush = now;
            QueueAckLocked();
            queued = m_snd.QueueMessage(message, deliveryClass);
            m_snd.CheckResend(m_netLog);
            Flush();
        } else {
            queued = m_snd.QueueMessage(message, deliveryClass);
            m_snd.CheckResend(m_netLog);
        }
    }
    // Returns -1 if queueing failed or the TCP conversion step reported an error.
    return queued != 0 || tcpResult != 0 ? -1 : 0;
}

// ---- Poll ----------------------------------------------------------------------------------------------

int CComms::TakeReceived(NetMessage& out)
{
    // Without a buffer, nothing is taken and the queue is left untouched.
    if (!out.data)
        return 0;
    CommsLock lock(m_recvLock);
    return m_rcv.NextMessage(out);
}

bool CComms::ReadZoneInfo(std::array<uint32_t, 8>& data, std::string& address) const
{
    // Only reply 13 of exactly the zone data size plus the world text size is read: eight 32-bit
    // words, then the address as a fixed string.
    if (m_reply.type != 13 || m_reply.length != kZoneDataSize + kWorldTextSize)
        return false;
    ByteReader r(m_reply.body, m_reply.length);
    for (auto& word : data)
        word = r.U32();
    address = r.FixedString(kWorldTextSize);
    return r.Ok();
}

void CComms::StoreZoneData(const std::array<uint32_t, 8>& data) { m_zoneData = data; }

static void PutZoneData(NetMessage& out, const std::array<uint32_t, 8>& data)
{
    ByteWriter w;
    for (uint32_t word : data)
        w.U32(word);
    // Copies the eight words into out.data, which must hold them, and sets the length to
    // kZoneDataSize.
    std::memcpy(out.data, w.Data().data(), w.Size());
    out.length = kZoneDataSize;
}

int CComms::ReplyGameMessage(NetMessage& out)
{
    ByteReader r(m_reply.body, m_reply.length);
    const uint16_t id = r.U16();
    const uint16_t length = r.U16();
    // The payload length must fit both the limit and what the reply still holds, and there must be
    // a buffer to copy into.
    if (!r.Ok() || length > kMaxMessagePayload || length > r.Remaining() || !out.data)
        return 0;
    out.id = id;
    out.length = length;
    r.Bytes(out.data, length);
    return 1;
}

int CComms::MapTcpPlaying(NetMessage& out)
{
    int result = 0;
    const uint8_t type = m_reply.type;
    if (type == 6 || type == 7) {
        const bool ok = type == 6;
        // Accept (6) and refusal (7) are mapped by the type of the last request sent. For any
        // other request type the reply yields no event.
        switch (m_lastRequestType) {
        case 33: result = Event(out, ok ? netid::REQUEST_ACCEPTED : netid::REQUEST_REFUSED); break;
        case 36: result = Event(out, ok ? netid::FRIEND_UPDATE_ACCEPTED : netid::FRIEND_UPDATE_REFUSED); break;
        case 39: result = Event(out, ok ? netid::MAIL_SEND_OK : netid::MAIL_SEND_FAIL); break;
        case 42: result = Event(out, ok ? netid::MAIL_OK : netid::MAIL_FAIL); break;
        default: break;
        }
    } else if (type == 21) {
        result = ReplyGameMessage(out);
    }
    // Every path marks the TCP exchange idle, so the reply counts as consumed whether or not it
    // produced an event.
    m_tcpSubState = kTcpIdle;
    return result;
}

int CComms::StepState(NetMessage& out, bool* replyUsed)
{
    const uint32_t now = GetTickCount();
    switch (m_state.load()) {
    case STAT_AUTHORIZING:
        if (ReplyReady() && m_reply.type == 3) {
            *replyUsed = true;
            m_tcpSubState = kTcpIdle;
            // A name shorter than the field consumes the reply but leaves the state in
            // STAT_AUTHORIZING.
            if (m_reply.length < kAccountNameSize)
                return 0;
            std::memcpy(m_accountName, m_reply.body, kAccountNameSize);
            // The terminator makes m_accountName one byte longer than the field.
            m_accountName[kAccountNameSize] = 0;
            return Event(out, netid::LOGGED_IN, STAT_AUTHORIZED);
        }
        return 0;
    case STAT_AUTHORIZED:
        if (ReplyReady() && m_reply.type == 5) {
            *replyUsed = true;
            m_tcpSubState = kTcpIdle;
            return BuildWorldList() ? Event(out, netid::WORLD_LIST) : 0;
        }
        return 0;
    case STAT_AUTHENTICATING_WORLD:
        if (ReplyReady()) {
            m_tcpSubState = kTcpIdle;
            if (m_reply.type == 6)
                return Event(out, netid::WORLD_ACCEPTED, STAT_LOBBY);
            if (m_reply.type == 7)
                return Event(out, netid::WORLD_REFUSED, STAT_AUTHORIZED);
            return 0;
        }
        // Unsigned subtraction of tick counts stays correct across the wrap of GetTickCount.
        if (now - m_connectTick >= 10000) {
            CloseTcp();
            m_tcpSubState = kTcpIdle;
            return Event(out, netid::WORLD_REFUSED, STAT_AUTHORIZED);
        }
        return 0;
    case STAT_LOBBY:
        if (ReplyReady()) {
            m_tcpSubState = kTcpIdle;
            if (m_reply.type == 6)
                return Event(out, netid::WORLD_ACCEPTED_LOBBY);
            if (m_reply.type == 7)
                return Event(out, netid::WORLD_REFUSED);
            if (m_reply.type == 21)
                return ReplyGameMessage(out);
            return 0;
        }
        // The lobby timeout applies only while a TCP connection is in progress.
        if (m_tcpSubState >= kTcpConnecting && now - m_connectTick >= 10000) {
            CloseTcp();
            m_tcpSubState = kTcpIdle;
            return Event(out, netid::WORLD_REFUSED);
        }
        return 0;
    case STAT_GETTING_ZONE_INFO:
        if (!ReplyReady())
            return 0;
        if (m_reply.type == 13) {
            m_tcpSubState = kTcpIdle;
            std::array<uint32_t, 8> data{};
            std::string address;
            if (!ReadZoneInfo(data, address))
                return 0;
            m_retries = 0;
            // Zone data are stored, and the thread resumed, only when ConnectZone returns 0.
            if (ConnectZone(address.c_str()) != 0)
                return Event(out, netid::COMMS_ERROR);
            StoreZoneData(data);
            ResumeReceiveThread();
            return 0;
        }
        m_tcpSubState = kTcpIdle;
        if (m_reply.type == 49)
            return Event(out, netid::CHAR_DISABLED);
        if (m_reply.type == 62)
            return Event(out, netid::ZONE_REFUSED);
        return 0;
    case STAT_CONNECTING_TO_ZONE:
        // After more than 5 retries, the error event is returned on every poll; until then
        // ConnectZone is retried every 6 seconds.
        if (m_retries.load() > 5)
            return Event(out, netid::COMMS_ERROR);
        if (Seconds() - m_requestSecond.load() >= 6) {
            ConnectZone(nullptr);
            ++m_retries;
        }
        return 0;
    case STAT_CONNECTED_TO_ZONE:
        // OK_TO_PLAY carries the stored zone data. Tick 0 becomes 1 because 0 in m_ackTick means
        // no periodic acknowledgement.
        Event(out, netid::OK_TO_PLAY, STAT_PLAYING);
        PutZoneData(out, m_zoneData);
        m_ackTick = now != 0 ? now : 1;
        return 1;
    case STAT_PLAYING: {
        // While m_ackTick is set, an acknowledgement is queued every 500 ms; receiving PC_DATA
        // clears it.
        if (m_ackTick != 0) {
            CommsLock lock(m_sendLock);
            if (now - m_ackTick >= 500) {
                m_ackTick = now != 0 ? now : 1;
                QueueAckLocked();
            }
            RunResendLocked();
        }
        const int taken = TakeReceived(out);
        if (taken > 0) {
            if (out.id == netid::PC_DATA)
                m_ackTick = 0;
            return taken;
        }
        // TCP replies are looked at only in a call that took no queued message.
        if (ReplyReady())
            return MapTcpPlaying(out);
        return 0;
    }
    case STAT_DISCONNECTING_AUTHWORLD:
        if (ReplyReady()) {
            m_tcpSubState = kTcpIdle;
            if (m_reply.type == 6)
                return Event(out, netid::DISCONNECTED, STAT_DISCONNECTED);
        }
        return 0;
    case STAT_DISCONNECTED_ZONE:
        m_threadState = 2;
        return Event(out, netid::DISCONNECTED, STAT_DISCONNECTED);
    case STAT_ZONING: {
        {
            CommsLock lock(m_sendLock);
            RunResendLocked();
        }
        const int taken = TakeReceived(out);
        // A new-zone message of at least 20 bytes overwrites words 0 and 3 to 6 of the zone data,
        // in that order, and keeps the others.
        if (taken > 0 && out.id == netid::NEW_ZONE_DATA && out.length >= 20) {
            ByteReader r(out.data, out.length);
            m_zoneData[0] = r.U32();
            m_zoneData[3] = r.U32();
            m_zoneData[4] = r.U32();
            m_zoneData[5] = r.U32();
            m_zoneData[6] = r.U32();
            Event(out, netid::OK_TO_PLAY, STAT_PLAYING);
            PutZoneData(out, m_zoneData);
            m_ackTick = now != 0 ? now : 1;
            CommsLock lock(m_sendLock);
            QueueAckLocked();
            return 1;
        }
        // A message taken now is handed out now; a zone-information reply waits for the next call.
        if (taken > 0)
            return taken;
        if (Seconds() - m_requestSecond.load() >= 6) {
            // The pre-increment makes the sixth timeout return the error.
            if (++m_retries > 5)
                return Event(out, netid::COMMS_ERROR);
            SendZoneChange();
            RequestZoneChangeTcp();
        }
        if (ReplyReady() && m_reply.type == 13) {
            m_tcpSubState = kTcpIdle;
            std::array<uint32_t, 8> data{};
            std::string address;
            if (!ReadZoneInfo(data, address))
                return 0;
            m_retries = 0;
            const int connected = ConnectZone(address.c_str());
            StoreZoneData(data);
            // A result of 1 from ConnectZone enters play at once; other results leave the state to
            // change later.
            if (connected == 1) {
                Event(out, netid::OK_TO_PLAY, STAT_PLAYING);
                PutZoneData(out, m_zoneData);
                m_ackTick = now != 0 ? now : 1;
                return 1;
            }
        }
        return 0;
    }
    case STAT_ZONING_W:
        // exchange clears the flag, so each setting triggers one TCP request.
        if (m_zoneChangeTcpWanted.exchange(false))
            RequestZoneChangeTcp();
        if (ReplyReady() && m_reply.type == 13) {
            std::array<uint32_t, 8> data{};
            std::string address;
            if (!ReadZoneInfo(data, address)) {
                m_tcpSubState = kTcpIdle;
                return 0;
            }
            m_retries = 0;
            // The same zone server (1) keeps the connection and says hello with the next repeat; either
            // way the new zone's data are the ones to play in.
            if (ConnectZone(address.c_str()) >= 0) {
                StoreZoneData(data);
                m_tcpSubState = kTcpIdle;
            }
            return 0;
        }
        // A refusal (7) asks again over TCP.
        if (ReplyReady() && m_reply.type == 7) {
            RequestZoneChangeTcp();
            m_tcpSubState = kTcpIdle;
        }
        return 0;
    default:
        return 0;
    }
}

int CComms::Poll(NetMessage& out)
{
    // Once disconnected, or after any recorded error, every poll returns DISCONNECTED.
    if (m_state.load() == STAT_DISCONNECTED || m_error.load() != 0)
        return Event(out, netid::DISCONNECTED, STAT_DISCONNECTED);
    const int before = m_state.load();
    bool replyUsed = false;
    int result = StepState(out, &replyUsed);

    // The state before the step is used, since StepState may have moved it. A reply StepState did
    // not consume while authorizing is read as an error or refusal code.
    if ((before == STAT_AUTHORIZING || before == STAT_AUTHORIZED) && result == 0 && !replyUsed && ReplyReady()) {
        m_tcpSubState = kTcpIdle;
        switch (m_reply.type) {
        case 2: return Event(out, netid::DISCONNECTED, STAT_DISCONNECTED);
        case 7: return Event(out, netid::WORLD_REFUSED, STAT_RUNNING);
        case 54: return Event(out, netid::COMMS_IN_USE, STAT_RUNNING);
        case 55: return Event(out, netid::COMMS_DISABLED, STAT_DISCONNECTED);
        case 68: return Event(out, netid::NO_CREDIT, STAT_DISCONNECTED);
        case 69: return Event(out, netid::BILLING_ISSUE, STAT_DISCONNECTED);
        default: return 0;
        }
    }
    const int state = m_state.load();
    if (state == STAT_PLAYING || state == STAT_ZONING || state == STAT_ZONING_W || state == STAT_DISCONNECTING_ZONE)
        ServiceSendQueue(GetTickCount());
    if (before == STAT_PLAYING && m_error.load() == COMMS_ERR_UDP)
        return Event(out, netid::DISCONNECTED, STAT_DISCONNECTED);
    // A zone leave with no answer within 6 seconds ends the session anyway.
    if (state == STAT_DISCONNECTING_ZONE && Seconds() - m_requestSecond.load() >= 6)
        return Event(out, netid::DISCONNECTED, STAT_DISCONNECTED);
    // STAT_ZONE_FAIL is reported on every poll and does not change the state.
    if (state == STAT_ZONE_FAIL)
        return Event(out, netid::ZONE_FAIL);
    return result;
}
