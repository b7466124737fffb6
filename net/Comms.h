#pragma once
#include "net/NetLog.h"
#include "net/NetTypes.h"
#include "net/RcvPkt.h"
#include "net/SndPkt.h"
#include "platform/core/Clock.h"
#include "platform/core/Handle.h"
#include "platform/core/Threads.h"
#include "platform/net/Winsock.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The client's one connection to the game servers: one-shot TCP requests to the authentication and world
// servers, and the UDP zone transport with its receive thread. The game drives it from the main thread:
// commands, Send for every message, Poll once per frame for one event or received message, and
// OnSocketEvent for every socket notification of the window procedure.
class CComms {
public:
    CComms();
    ~CComms();
    CComms(const CComms&) = delete;
    CComms& operator=(const CComms&) = delete;

    int Init(plat::HWND window);
    int Start();
    int Stop();
    int Login(const char* host, const char* account, const char* passwordHash);
    const WorldEntry* GetWorld(int kind, uint16_t* count);
    int SelectWorld(int n);
    int RequestZone(uint8_t slot);
    int Logout();
    // 0 queued or sent, -1 when the message was not (the caller may try again later).
    int Send(const NetMessage& message, uint8_t deliveryClass);
    // 0, or 1 with one event or message in `out` (2 for the last message of a received packet).
    int Poll(NetMessage& out);
    int OnSocketEvent(plat::SOCKET socket, plat::LPARAM event);
    int ChangeZone(uint32_t zoneId);

    int GetState() const { return m_state.load(); }
    int GetError() const { return m_error.load(); }
    uint32_t GetPing() const { return m_ping.load(); }
    int SetNetPriority(int value);
    int SetRecvPriority(int priority);
    int GetNetPriority() const { return m_netPriority; }
    // The receive thread's priority; THREAD_PRIORITY_ERROR_RETURN without the thread.
    int GetRecvPriority() const { return plat::GetThreadPriority(m_thread); }
    // The three local UDP ports become n, n + 1 and n + 2.
    void SetLocalPorts(uint16_t n);
    // The local address the UDP socket binds to ("0.0.0.0", any, unless set).
    void SetLocalAddress(const char* dotted);
    void ResetReceiveQueue();
    int NetLog(const char* name, uint32_t characterId) { return m_netLog.Toggle(name, characterId); }
    bool IsNetLogOn() const { return m_netLog.IsOn(); }
    CNetLog& NetLogBlock() { return m_netLog; }

private:
    // TCP requests.
    int TcpRequest();
    int TcpSend();
    int TcpRecv();
    void CloseTcp();
    void BeginRequest(uint8_t type, bool accountPrefix);
    void PutRequest(const void* bytes, size_t n);
    void PutRequestU8(uint8_t v) { PutRequest(&v, 1); }
    void PutRequestU16(uint16_t v);
    void PutRequestU32(uint32_t v);
    int FinishRequest();
    void SetTcpServer(uint32_t address, uint16_t port);
    int SendTcpConversion(const NetMessage& message, bool* handled);
    int RequestZoneChangeTcp();
    bool BuildWorldList();
    bool ReplyReady() const { return m_tcpSubState == kTcpReplyReady; }

    // UDP.
    int Flush();
    int SendQueue(bool compress);
    void ServiceSendQueue(uint32_t now);
    int ConnectZone(const char* address);
    int OpenUdp();
    int SendDatagram(const uint8_t* bytes, int length);
    int QueueAckLocked();
    void RunResendLocked();
    void ResumeReceiveThread();
    int SendZoneChange();

    // Receive thread.
    static plat::DWORD ThreadEntry(void* self);
    int RecvThread();
    int ReceiveOne(uint8_t* buffer, int* length);
    int HandleDatagram(const uint8_t* datagram, int length);
    bool FillCurrent(const uint8_t* datagram, int length);

    // Poll steps.
    int Event(NetMessage& out, uint16_t id, int newState = -1);
    int StepState(NetMessage& out, bool* replyUsed);
    int TakeReceived(NetMessage& out);
    int MapTcpPlaying(NetMessage& out);
    int ReplyGameMessage(NetMessage& out);
    bool ReadZoneInfo(std::array<uint32_t, 8>& data, std::string& address) const;
    void StoreZoneData(const std::array<uint32_t, 8>& data);
    void RecordError(uint32_t location);
    void Fail(int error) { m_error = error; }

    static constexpr int kTcpReplyReady = 0;
    static constexpr int kTcpIdle = 1;
    static constexpr int kTcpConnecting = 2;
    static constexpr int kTcpConnected = 3;
    static constexpr int kTcpHeader = 4;
    static constexpr int kTcpBody = 5;

    std::atomic<int> m_state{STAT_SHUTDOWN};
    std::atomic<int> m_error{0};
    char m_accountName[kAccountNameSize + 1] = {};
    uint32_t m_flushInterval = 100;
    std::atomic<uint32_t> m_ping{250};
    uint32_t m_pingSum = 0;
    uint32_t m_pingCountdown = 10;
    std::atomic<uint32_t> m_localPortIndex{0};
    std::array<uint16_t, 3> m_localPorts{kDefaultLocalPort, kDefaultLocalPort + 1, kDefaultLocalPort + 2};
    uint32_t m_localAddress = plat::INADDR_ANY;
    std::vector<WorldEntry> m_worlds;
    size_t m_worldCursor = 0;
    std::string m_zoneServerAddress;
    int m_netPriority = 0;
    std::atomic<bool> m_udpBusy{false};
    uint32_t m_ackTick = 0;
    uint32_t m_lastFlush = 0;
    std::array<uint32_t, 8> m_zoneData{};
    plat::HANDLE m_thread = nullptr;
    plat::HANDLE m_resumeEvent = nullptr;
    std::atomic<int> m_retries{0};
    // When the hello, the zone change or the leave was last sent, in whole seconds: the repeats and the end
    // of a leave come when the whole-second count has moved on by 6, which may be a little sooner.
    std::atomic<uint32_t> m_requestSecond{0};
    static uint32_t Seconds() { return plat::GetTickCount() / 1000; }
    uint32_t m_authAddress = 0;
    uint32_t m_worldAddress = 0;
    plat::sockaddr_in m_tcpServer;
    std::atomic<uint32_t> m_udpAddress{0};     // network order
    std::atomic<uint16_t> m_udpPort{0};        // network order
    struct Reply {
        uint8_t type = 0;
        uint16_t length = 0;
        uint8_t body[kMaxReplyBody] = {};
    } m_reply;
    uint8_t m_request[1024] = {};
    int m_requestLength = 0;
    bool m_wsaStarted = false;
    std::atomic<plat::SOCKET> m_udpSocket{plat::INVALID_SOCKET};
    plat::SOCKET m_tcpSocket = plat::INVALID_SOCKET;
    std::atomic<int> m_threadState{3};           // 0 idle, 1 receiving, 2 suspension asked, 3 no thread
    std::atomic<bool> m_stopThread{false};
    CSndPkt m_snd;
    CRcvPkt m_rcv;
    plat::CRITICAL_SECTION m_sendLock;
    plat::CRITICAL_SECTION m_recvLock;
    bool m_locksReady = false;
    std::atomic<uint32_t> m_zoneId{0};
    std::atomic<bool> m_zoneChangeTcpWanted{false};
    plat::HWND m_window = nullptr;
    uint32_t m_connectTick = 0;
    int m_tcpSubState = kTcpIdle;
    int m_bytesToRead = 3;
    uint8_t m_replyHeader[3] = {};
    int m_headerGot = 0;
    int m_bodyGot = 0;
    int m_lastRequestType = 0;
    std::vector<uint8_t> m_lzoWork;              // compressor memory, under the send lock
    CNetLog m_netLog;
};
