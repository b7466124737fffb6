#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class CSmtp;

// One mail of a bug report (server, sender, recipient, subject, body and the names of files to attach),
// sent through SMTP on a thread of its own or on the caller's thread, with every step in the mail log.
class CMVL_BugReportMail {
public:
    static constexpr int32_t kStatusIdle = 0;
    static constexpr int32_t kStatusSending = 1;     // reaching the server
    static constexpr int32_t kStatusConnected = 2;
    static constexpr int32_t kStatusSent = 3;
    static constexpr int32_t kStatusFailed = -1;

    CMVL_BugReportMail();
    ~CMVL_BugReportMail();                            // stops a send still running
    CMVL_BugReportMail(const CMVL_BugReportMail&) = delete;
    CMVL_BugReportMail& operator=(const CMVL_BugReportMail&) = delete;

    void SetServer(const char* name);
    void SetAddresses(const char* sender, const char* recipient, const char* subject);
    // The sender's display name in the From field (none at first; cleared by Reset).
    void SetSenderName(const char* name);
    // Dropped whole when the body with it, its line end and a terminator would pass 1024 bytes.
    void AppendBodyLine(const char* text, int32_t addLineEnd);
    // Dropped when the name, its terminator and the list's closing one would pass 2048 bytes.
    void AddAttachment(const char* name);
    // Clears everything but the server.
    void Reset();
    // 1 when the thread started (threaded) or the mail went (inline), else 0.
    int32_t Send(int32_t threaded);
    // Ends a threaded send at once (program exit): its waits and its connection are cut short.
    void Stop();

    int32_t IsBusy() const { return m_busy; }
    int32_t GetStatus() const { return m_status; }
    int32_t GetShownStatus() const { return m_statusShown; }
    void SetShownStatus(int32_t status) { m_statusShown = status; }

    // What the job passes to each connection, and the pause between tries.
    void SetPort(uint16_t port) { m_port = port; }
    void SetReplyTimeout(int32_t seconds) { m_replyTimeout = seconds; }
    void SetRetryWait(uint32_t ms) { m_retryWaitMs = ms; }

private:
    struct Mail {
        std::string server, sender, senderName, recipient, subject, body;
        std::string attachments;                       // names, each ended by a NUL
        int32_t count = 0;
    };

    void SendThread(Mail mail);
    int32_t SendInline();
    void Configure(CSmtp& smtp) const;
    bool Wait();                                       // the pause between tries; false when stopped
    void Join();

    Mail m_mail;
    std::atomic<int32_t> m_busy{0};
    std::atomic<int32_t> m_status{kStatusIdle};
    int32_t m_statusShown = 0;
    uint16_t m_port = 0;                               // 0: the connection's own (service "smtp", else 25)
    int32_t m_replyTimeout = 30;
    uint32_t m_retryWaitMs = 1000;

    std::thread m_thread;
    std::mutex m_mutex;                                // guards the three below
    std::condition_variable m_wake;
    bool m_stopping = false;
    CSmtp* m_active = nullptr;                         // the threaded send's connection
};
