/*
 * Implements a blocking SMTP client on Winsock sockets. Connect resolves the host, connects
 * without blocking, reads the 220 greeting through Command and greets with EHLO or HELO. SendMail
 * builds a CSmtpMessage, and SendMessage runs MAIL FROM, one RCPT TO per address, and DATA with
 * it. Every step goes through Command, which drains stale input, sends with SendAll and reads one
 * reply with ReadReply; both are timed by WaitFor against the tick count. m_greeted records
 * whether the session may still be ended with QUIT, and any -1 clears it. m_socket is atomic, so
 * Abort on another thread can take the socket away from a waiting step.
 */
#include "diag/Smtp.h"

#include "diag/SmtpReply.h"
#include "platform/core/Clock.h"
#include "platform/core/SystemInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace plat;

namespace {

constexpr size_t kPiece = 1024;            // commands go in pieces of this size, replies fit in this much
constexpr uint32_t kSliceMs = 10;          // how often a wait looks at the tick count

// An address fit for an envelope command: no control characters, blanks or angle brackets.
bool IsPlainAddress(const std::string& address) {
    // Bytes below 0x21 cover the space and every control character, CR and LF included; bytes
    // above 0x7F pass.
    for (unsigned char c : address)
        if (c < 0x21 || c == 0x7F || c == '<' || c == '>') return false;
    return true;
}

bool IsOneLine(const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; }

// The address goes between angle brackets in MAIL FROM and RCPT TO, and the name goes into the
// quoted From and To fields, so neither may break a line.
bool IsSafeAddress(const CSmtpMailAddress& a) { return IsPlainAddress(a.address) && IsOneLine(a.name); }

} // namespace

CSmtp::CSmtp() {
    WSADATA data;
    // Winsock is started for each instance and cleaned up in its destructor. getservbyname gives
    // the port already in network order, as htons(25) does for the fallback.
    WSAStartup(MAKEWORD(2, 2), &data);
    const servent* service = getservbyname("smtp", "tcp");
    m_port = service ? static_cast<uint16_t>(service->s_port) : htons(25);
}

CSmtp::~CSmtp() {
    Close();
    WSACleanup();
}

int CSmtp::OnWarning(int, const char*) { return 0; }
int CSmtp::OnError(int, const char*) { return 0; }
void CSmtp::OnCommandResult(const char*, int, const char*) {}
int CSmtp::OnSendProgress(const char*, int, int) { return 1; }

// Returns the code unchanged, so a step can end with return Fail(code).
int32_t CSmtp::Fail(int32_t code) {
    if (code == -1) m_greeted = 0;
    OnError(code, m_lastReply.c_str());
    return code;
}

void CSmtp::Close() {
    // Quit runs while the socket is still held, so QUIT goes out before shutdown. The exchange
    // then takes the socket, so a concurrent Abort and this Close cannot both close it.
    if (m_socket.load() == INVALID_SOCKET) return;
    if (m_greeted) Quit();
    const SOCKET s = m_socket.exchange(INVALID_SOCKET);
    if (s == INVALID_SOCKET) return;
    shutdown(s, SD_BOTH);
    closesocket(s);
}

void CSmtp::Abort() {
    // The flag is set before the socket is taken, so a Connect that stores its new socket after
    // this point sees the flag and aborts it.
    m_aborted = true;
    const SOCKET s = m_socket.exchange(INVALID_SOCKET);
    if (s != INVALID_SOCKET) closesocket(s);
}

// 1 when the socket became readable (or writable) within ms, 0 when the time ran out, -1 when the wait
// failed. The time is the tick count's, looked at after each short slice of select, so the wait ends
// when the tick count says so, whichever clock drives it.
int CSmtp::WaitFor(SOCKET s, bool write, uint32_t ms) {
    const uint32_t start = GetTickCount();
    uint32_t elapsed = 0;
    for (;;) {
        // With ms 0 the slice is 0, so select only polls once and the call returns 0. With ms 25
        // the slices run about 10, 10, then the few left.
        const uint32_t slice = std::min(ms - elapsed, kSliceMs);
        plat::fd_set set;
        FdSet(s, &set);
        plat::fd_set failed;
        FdSet(s, &failed);
        const plat::timeval limit{0, static_cast<int32_t>(slice * 1000)};
        // For writing, the failed set catches a refused non-blocking connect. The socket is then
        // reported there and not in set, which gives -1.
        const int ready = select(0, write ? nullptr : &set, write ? &set : nullptr, write ? &failed : nullptr, &limit);
        if (ready != 0) return ready > 0 && FdIsSet(s, &set) ? 1 : -1;
        elapsed = GetTickCount() - start;
        if (elapsed >= ms) return 0;
    }
}

bool CSmtp::SendAll(SOCKET s, const char* data, size_t length) {
    // Each piece waits up to the full reply time-out for room. Progress is reported only for data
    // longer than one piece, and a 0 from the hook fails the send like a lost connection.
    const uint32_t limit = static_cast<uint32_t>(m_replyTimeout) * 1000u;
    size_t sent = 0;
    while (sent < length) {
        if (WaitFor(s, true, limit) != 1) return false;
        const int n = send(s, data + sent, static_cast<int>(std::min(kPiece, length - sent)), 0);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
        if (length > kPiece && OnSendProgress(data, static_cast<int>(sent), static_cast<int>(length)) == 0) return false;
    }
    return true;
}

int32_t CSmtp::ReadReply(SOCKET s) {
    CSmtpReply reply;
    const uint32_t start = GetTickCount();
    const uint32_t limit = static_cast<uint32_t>(m_replyTimeout) * 1000u;
    for (;;) {
        const uint32_t elapsed = GetTickCount() - start;
        // The deadline covers the whole reply, not each read, so a server that trickles bytes is
        // still cut off at m_replyTimeout seconds. WSAETIMEDOUT names the cause.
        if (elapsed >= limit) {
            WSASetLastError(WSAETIMEDOUT);
            return -1;
        }
        const int ready = WaitFor(s, false, limit - elapsed);
        if (ready < 0) return -1;
        if (ready == 0) continue;
        if (reply.Room() == 0) return -1;               // a whole buffer without a line end is no reply
        char buffer[CSmtpReply::kCapacity];
        // At most the room the reply has left is read, so one recv cannot overrun it. Its text and
        // code are taken only when Add returns true.
        const int n = recv(s, buffer, static_cast<int>(reply.Room()), 0);
        if (n <= 0) return -1;
        if (reply.Add(buffer, static_cast<size_t>(n))) {
            m_lastReply = reply.Text();
            return reply.Code();
        }
    }
}

int32_t CSmtp::Command(const char* command) {
    const SOCKET s = m_socket.load();
    m_lastReply.clear();
    WSASetLastError(0);                            // the hooks report only this step's socket error
    if (s == INVALID_SOCKET) {
        m_greeted = 0;
        return -1;
    }
    if (command) {
        // What an earlier reply left behind is not the answer to this command.
        char scrap[kPiece];
        // A wait of 0 only polls, so this loop drains what has already arrived and never blocks.
        while (WaitFor(s, false, 0) == 1 && recv(s, scrap, sizeof scrap, 0) > 0) {}
        if (!SendAll(s, command, std::strlen(command))) {
            m_greeted = 0;
            return -1;
        }
    }
    const int32_t code = ReadReply(s);
    if (code == -1) m_greeted = 0;
    // A reply that came but does not begin with three digits fails like no reply, yet is shown.
    if (code != -1 || !m_lastReply.empty()) OnCommandResult(command, code, m_lastReply.c_str());
    return code;
}

int32_t CSmtp::Connect(const char* host) {
    Close();
    // A dotted address is used as it is. Otherwise the first IPv4 address from the name lookup is
    // used, and a failed lookup returns 0.
    uint32_t address = inet_addr(host);
    if (address == INADDR_NONE) {
        const hostent* h = gethostbyname(host);
        if (!h || !h->h_addr_list || !h->h_addr_list[0]) return 0;
        std::memcpy(&address, h->h_addr_list[0], 4);
    }
    sockaddr_in to;
    to.sin_family = AF_INET;
    to.sin_port = m_port;
    to.sin_addr.s_addr = address;
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return 0;
    m_socket = s;
    if (m_aborted) {                               // an abort that came before the socket was known
        Abort();
        return 0;
    }
    // Connect without blocking, then wait as long as for a reply.
    uint32_t on = 1;
    uint32_t off = 0;
    ioctlsocket(s, FIONBIO, &on);
    const int result = connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    // A non-blocking connect normally fails at once with WSAEWOULDBLOCK. Completion then shows as
    // writability, and a refusal shows in WaitFor's failed set.
    const bool connected = (result == 0 || WSAGetLastError() == WSAEWOULDBLOCK) &&
                           WaitFor(s, true, static_cast<uint32_t>(m_replyTimeout) * 1000u) == 1;
    // Blocking mode is restored for the dialogue; if that fails, the connection is dropped.
    if (!connected || ioctlsocket(s, FIONBIO, &off) != 0) {
        Close();
        return 0;
    }
    WSASetLastError(0);
    // Only a greeting is read here, and any code but 220 counts as a refusal.
    const int32_t code = Command(nullptr);
    if (code != 220) {
        Fail(code);
        Close();
        return 0;
    }
    // Hello has already reported its own failure through Fail.
    if (Hello() != 0) {
        Close();
        return 0;
    }
    return 1;
}

int32_t CSmtp::Hello() {
    // One byte is kept for the terminator. If GetComputerNameA fails, for example on a name too
    // long for the buffer, localhost is used.
    char name[64] = {};
    DWORD size = sizeof name - 1;
    if (!GetComputerNameA(name, &size)) std::strcpy(name, "localhost");
    char line[96];
    int32_t code = -1;
    if (m_useEhlo) {
        std::snprintf(line, sizeof line, "EHLO %s\r\n", name);
        code = Command(line);
        // Any EHLO reply but 250, -1 included, falls back to HELO, and m_esmtp records whether
        // EHLO was the one accepted.
        m_esmtp = code == 250;
    }
    if (code != 250) {
        m_esmtp = 0;
        std::snprintf(line, sizeof line, "HELO %s\r\n", name);
        code = Command(line);
        if (code != 250) return Fail(code);
    }
    m_greeted = 1;
    return 0;
}

int32_t CSmtp::MailFrom(const char* address) {
    const std::string line = std::string("MAIL FROM: <") + address + ">\r\n";
    int32_t code = Command(line.c_str());
    // Authentication required: with no credentials to offer, the command is only tried once more.
    if (code == 530) code = Command(line.c_str());
    if (code == 250) return 0;
    return Fail(code);
}

int32_t CSmtp::RcptTo(const char* address) {
    const std::string line = std::string("RCPT TO: <") + address + ">\r\n";
    const int32_t code = Command(line.c_str());
    // 251 also accepts the recipient. A refusal only warns, since SendMessage judges all
    // recipients together.
    if (code == 250 || code == 251) return 0;
    OnWarning(code, m_lastReply.c_str());
    return code;
}

int32_t CSmtp::Data(CSmtpMessage& message) {
    int32_t code = Command("DATA\r\n");
    // Anything but 354 means the server will not take the message text.
    if (code != 354) return Fail(code);
    std::string text;
    message.Build(text);
    // Attachments that Build could not read are left out of the text and reported as warnings with
    // code 0.
    for (const std::string& failure : message.ReadFailures()) OnWarning(0, failure.c_str());
    text += "\r\n.\r\n";
    // The whole message, ended by CR LF . CR LF, goes as one command, so a long one spans many
    // pieces and progress calls.
    code = Command(text.c_str());
    if (code == 250) return 0;
    return Fail(code);
}

int32_t CSmtp::Rset() {
    const int32_t code = Command("RSET\r\n");
    if (code == 250) return 0;
    return Fail(code);
}

int32_t CSmtp::Quit() {
    // Without a greeting there is no session to end, so nothing is sent.
    if (!m_greeted) return 0;
    const int32_t code = Command("QUIT\r\n");
    if (code != 221) OnError(code, m_lastReply.c_str());
    // The greeting is cleared whatever the reply, so a later Close does not send QUIT again.
    m_greeted = 0;
    return code == 221 ? 0 : code;
}

int32_t CSmtp::SendMessage(CSmtpMessage& message) {
    // Texts that would end a command or a header field early are refused before anything is sent.
    bool safe = IsSafeAddress(message.m_sender) && IsSafeAddress(message.m_recipient) && IsOneLine(message.m_subject);
    for (const auto* list : {&message.m_recipients, &message.m_hiddenRecipients})
        for (const CSmtpMailAddress& a : *list) safe = safe && IsSafeAddress(a) && !a.address.empty();
    if (!safe) return -1;
    // A message whose only recipients are hidden is refused, because m_recipient or m_recipients
    // must supply one.
    if (message.m_sender.address.empty() || (message.m_recipient.address.empty() && message.m_recipients.empty()))
        return -1;
    if (const int32_t result = MailFrom(message.m_sender.address.c_str()); result != 0) return result;
    int32_t accepted = 0;
    int32_t lastRefusal = 0;
    auto offer = [&](const std::string& address) {
        const int32_t result = RcptTo(address.c_str());
        if (result == 0) ++accepted;
        else lastRefusal = result;
    };
    if (!message.m_recipient.address.empty()) offer(message.m_recipient.address);
    for (const CSmtpMailAddress& a : message.m_recipients) offer(a.address);
    for (const CSmtpMailAddress& a : message.m_hiddenRecipients) offer(a.address);
    // The mail goes ahead if any recipient was accepted. If none was, the last refusal is the
    // result; for example, refusals 550, 550, 553 give 553.
    if (accepted == 0) return Fail(lastRefusal);
    return Data(message);
}

int32_t CSmtp::SendMail(const char* sender, const char* recipient, const char* subject, const char* body,
                        const char* attachments, const char* senderName) {
    CSmtpMessage message;
    // Wraps the plain arguments in a message with one text part. Null pointers become empty texts,
    // which SendMessage refuses for the sender and recipient.
    message.m_sender.name = senderName ? senderName : "";
    message.m_sender.address = sender ? sender : "";
    message.m_recipient.address = recipient ? recipient : "";
    message.m_subject = subject ? subject : "";
    CSmtpTextPart part;
    part.text = body ? body : "";
    message.m_textParts.push_back(part);
    // Each step skips a name and its NUL, and the empty name at the end stops the walk. A list
    // holding a.txt and b.bmp gives two file parts.
    for (const char* name = attachments; name && *name; name += std::strlen(name) + 1) {
        CSmtpFilePart file;
        file.path = name;
        message.m_fileParts.push_back(file);
    }
    return SendMessage(message);
}
