#pragma once
#include "diag/SmtpMessage.h"
#include "platform/net/Winsock.h"

#include <atomic>
#include <cstdint>
#include <string>

// A small blocking SMTP client over one TCP connection. Each protocol step returns 0 on success, the
// server's reply code when the server refused, and -1 when the connection failed or no whole reply came
// within the reply time-out. Subclasses see every warning, error and reply through the hooks.
class CSmtp {
public:
    CSmtp();
    virtual ~CSmtp();                              // QUIT when greeted, then closes
    CSmtp(const CSmtp&) = delete;
    CSmtp& operator=(const CSmtp&) = delete;

    // A refused recipient, or an attachment the message could not read (code 0).
    virtual int OnWarning(int code, const char* reply);
    virtual int OnError(int code, const char* reply);
    virtual void OnCommandResult(const char* command, int code, const char* reply);
    // After each 1024-byte piece of a longer command; 0 stops the send.
    virtual int OnSendProgress(const char* data, int sent, int total);

    int32_t Connect(const char* host);             // 1 connected and greeted, 0 not
    void Close();
    // Ends the connection from any thread: a step waiting in it fails at once.
    void Abort();
    // attachments: NUL-terminated file paths one after the other, ended by an empty one; null for none.
    // senderName: the sender's display name in the From field; null or empty for none.
    int32_t SendMail(const char* sender, const char* recipient, const char* subject, const char* body,
                     const char* attachments, const char* senderName = nullptr);
    int32_t SendMessage(CSmtpMessage& message);

    // The protocol steps.
    int32_t Command(const char* command);          // null: read a reply only (the greeting)
    int32_t Hello();
    int32_t MailFrom(const char* address);
    int32_t RcptTo(const char* address);
    int32_t Data(CSmtpMessage& message);
    int32_t Rset();                                // ends a failed transaction, so the next can begin
    int32_t Quit();

    void SetPort(uint16_t port) { m_port = plat::htons(port); }
    void SetReplyTimeout(int32_t seconds) { m_replyTimeout = seconds; }
    const std::string& LastReply() const { return m_lastReply; }
    bool IsEsmtp() const { return m_esmtp != 0; }

private:
    int32_t Fail(int32_t code);                    // the error hook; -1 also ends the greeting
    int WaitFor(plat::SOCKET s, bool write, uint32_t ms);  // 1 ready, 0 timed out, -1 failed
    bool SendAll(plat::SOCKET s, const char* data, size_t length);
    int32_t ReadReply(plat::SOCKET s);             // the code, or -1; the text in m_lastReply

    int32_t m_useEhlo = 1;
    int32_t m_replyTimeout = 30;                   // seconds
    uint16_t m_port;                               // network byte order
    std::atomic<plat::SOCKET> m_socket{plat::INVALID_SOCKET};
    std::atomic<bool> m_aborted{false};            // once aborted, no connection is made again
    std::string m_lastReply;
    int32_t m_greeted = 0;
    int32_t m_esmtp = 0;
};
