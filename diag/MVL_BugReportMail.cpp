/*
 * Collects one bug-report mail in m_mail through the setters, whose texts are cut to 255
 * characters and whose body and attachment list stop growing at fixed byte limits, and sends it
 * over a CMVL_BugReportLog connection so each step lands in the mail log. Send either runs
 * SendInline on the caller's thread, or starts SendThread on a copy of the mail and returns at
 * once, leaving the outcome in m_status. The thread and Stop share m_mutex, m_stopping and
 * m_active: Stop sets the flag, aborts the registered connection and wakes Wait, then joins. Reset
 * keeps the server, so one configured job can send several mails.
 */
#include "diag/MVL_BugReportMail.h"

#include "diag/MVL_BugReportLog.h"
#include "platform/core/Clock.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

constexpr size_t kTextCapacity = 256;         // each text keeps at most 255 characters
constexpr size_t kBodyCapacity = 1024;
constexpr size_t kAttachmentCapacity = 2048;
// Connection attempts per send. Between two failed ones Wait pauses m_retryWaitMs, so a server
// that never answers costs five pauses plus six connect time-outs.
constexpr int kTries = 6;
constexpr uint32_t kSliceMs = 10;             // how often the pause between tries looks at the tick count

// Null gives an empty text. strnlen stops looking at 255 bytes, so a longer text is cut there
// without being read past that point.
std::string Cut(const char* text) {
    if (!text) return {};
    return std::string(text, strnlen(text, kTextCapacity - 1));
}

} // namespace

CMVL_BugReportMail::CMVL_BugReportMail() { Reset(); }

CMVL_BugReportMail::~CMVL_BugReportMail() { Stop(); }

void CMVL_BugReportMail::SetServer(const char* name) { m_mail.server = Cut(name); }

void CMVL_BugReportMail::SetAddresses(const char* sender, const char* recipient, const char* subject) {
    m_mail.sender = Cut(sender);
    m_mail.recipient = Cut(recipient);
    m_mail.subject = Cut(subject);
}

void CMVL_BugReportMail::SetSenderName(const char* name) { m_mail.senderName = Cut(name); }

void CMVL_BugReportMail::AppendBodyLine(const char* text, int32_t addLineEnd) {
    const size_t length = text ? std::strlen(text) : 0;
    // One byte is kept for a terminator. Example: with 1000 bytes held, a 22-byte text with a line
    // end needs 1000+22+2+1 = 1025 and is dropped whole, while a 21-byte one needs exactly 1024
    // and fits.
    if (m_mail.body.size() + length + (addLineEnd ? 2 : 0) + 1 > kBodyCapacity) return;
    m_mail.body.append(text ? text : "", length);
    if (addLineEnd) m_mail.body += "\r\n";
}

void CMVL_BugReportMail::AddAttachment(const char* name) {
    const size_t length = name ? std::strlen(name) : 0;
    // Each name costs its length plus its NUL, and one byte stays free for the empty name that
    // ends the list. That final NUL is the string's own terminator when SendMail walks c_str().
    if (m_mail.attachments.size() + length + 1 + 1 > kAttachmentCapacity) return;
    m_mail.attachments.append(name ? name : "", length);
    m_mail.attachments += '\0';
    ++m_mail.count;
}

void CMVL_BugReportMail::Reset() {
    // The server is copied out before m_mail is replaced by a default Mail, so it is the only
    // field that survives.
    const std::string server = m_mail.server;
    m_mail = Mail{};
    m_mail.server = server;
    m_busy = 0;
    m_status = kStatusIdle;
    m_statusShown = 0;
}

void CMVL_BugReportMail::Configure(CSmtp& smtp) const {
    // A port of 0 leaves the connection's default in place; the reply time-out is always passed
    // on.
    if (m_port != 0) smtp.SetPort(m_port);
    smtp.SetReplyTimeout(m_replyTimeout);
}

int32_t CMVL_BugReportMail::Send(int32_t threaded) {
    // Once m_busy is set, a new mail is refused until Reset clears it, unless the last threaded
    // send ended Sent.
    if (m_busy && m_status != kStatusSent) return 0;
    if (m_mail.sender.empty() || m_mail.recipient.empty() || m_mail.subject.empty() || m_mail.body.empty()) return 0;
    if (!threaded) return SendInline();
    Join();                                           // a finished send's thread
    // Busy before the thread starts, so neither a second Send nor the game's update sees the job idle.
    m_status = kStatusSending;
    m_busy = 1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Cleared under the lock, so a Stop from an earlier run does not end this thread at its
        // first check.
        m_stopping = false;
    }
    // The thread gets its own copy of the mail, so later setters or a Reset on the caller's side
    // do not change what it sends.
    m_thread = std::thread(&CMVL_BugReportMail::SendThread, this, m_mail);
    return 1;
}

// Timed on the tick count, looked at after each short slice, so the pause lasts what the game's clock says.
bool CMVL_BugReportMail::Wait() {
    // The unsigned difference stays correct when the tick count wraps. Each wait_for lasts at most
    // 10 ms, so a 1000 ms pause looks about a hundred times, and a notify from Stop ends it at the
    // next check.
    const uint32_t start = plat::GetTickCount();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (m_stopping) return false;
        const uint32_t elapsed = plat::GetTickCount() - start;
        if (elapsed >= m_retryWaitMs) return true;
        m_wake.wait_for(lock, std::chrono::milliseconds(std::min(m_retryWaitMs - elapsed, kSliceMs)));
    }
}

void CMVL_BugReportMail::SendThread(Mail mail) {
    // The connection lives on this thread's stack. It is registered in m_active under the lock, so
    // Stop can abort it. If Stop came first, the thread ends Failed without connecting.
    CMVL_BugReportLog smtp;
    Configure(smtp);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stopping) {
            m_status = kStatusFailed;
            return;
        }
        m_active = &smtp;
    }
    smtp.OpenLog();
    bool connected = false;
    // Up to six connects, with a Wait after each failure but the last. A false Wait means Stop
    // ran, so no more tries are made.
    for (int i = 0; i < kTries && !connected; ++i) {
        connected = smtp.Connect(mail.server.c_str()) == 1;
        if (!connected && i + 1 < kTries && !Wait()) break;
    }
    int32_t result = -1;
    // Unlike SendInline, the transaction is tried once here. result stays -1 when no connect
    // succeeded, which ends as Failed.
    if (connected) {
        m_status = kStatusConnected;
        result = smtp.SendMail(mail.sender.c_str(), mail.recipient.c_str(), mail.subject.c_str(), mail.body.c_str(),
                               mail.count > 0 ? mail.attachments.c_str() : nullptr, mail.senderName.c_str());
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Unregistered before Close, so from now on Stop no longer reaches a connection that is
        // closing and is about to leave scope.
        m_active = nullptr;
    }
    smtp.Close();
    smtp.CloseLog();
    // The status is the thread's last write. m_busy stays 1, so after a failure Send refuses a new
    // mail until Reset.
    m_status = result == 0 ? kStatusSent : kStatusFailed;
}

int32_t CMVL_BugReportMail::SendInline() {
    // Returns 1 only after a SendMail result of 0. The six connects run back to back with no
    // pause; after that the transaction gets up to six tries, with a Wait before each retry.
    CMVL_BugReportLog smtp;
    Configure(smtp);
    smtp.OpenLog();
    const Mail& mail = m_mail;
    const char* attachments = mail.count > 0 ? mail.attachments.c_str() : nullptr;
    int32_t sent = 0;
    bool connected = false;
    for (int i = 0; i < kTries && !connected; ++i) connected = smtp.Connect(mail.server.c_str()) == 1;
    for (int i = 0; connected && i < kTries && !sent; ++i) {
        const int32_t result = smtp.SendMail(mail.sender.c_str(), mail.recipient.c_str(), mail.subject.c_str(),
                                             mail.body.c_str(), attachments, mail.senderName.c_str());
        if (result == 0) {
            sent = 1;
            break;
        }
        // There is no pause after the last try, so six failed transactions cost five waits.
        if (i + 1 == kTries) break;
        // The result is not checked here. Once Stop has set m_stopping, every later Wait returns
        // at once.
        Wait();
        // A refused transaction is ended before the next try; a lost connection is made again.
        if (result == -1 || smtp.Rset() == -1) connected = smtp.Connect(mail.server.c_str()) == 1;
    }
    smtp.Close();
    smtp.CloseLog();
    return sent;
}

void CMVL_BugReportMail::Join() {
    if (m_thread.joinable()) m_thread.join();
}

void CMVL_BugReportMail::Stop() {
    {
        // Abort runs under the lock, so the connection cannot leave m_active between the check and
        // the call. The notify follows the unlock, and Join then waits for SendThread to finish
        // whatever step the abort cut short.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
        if (m_active) m_active->Abort();
    }
    m_wake.notify_all();
    Join();
}
