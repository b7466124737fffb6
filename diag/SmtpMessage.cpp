/*
 * Builds the text of a MIME message for the DATA command. Build prints the header fields
 * last-added first, then each text part and each readable file part, each encoded by Encode. With
 * more than one part, the parts sit between generated boundaries, and several text parts beside
 * attachments get an inner multipart/alternative. Encode takes or picks a transfer encoding,
 * applies it, wraps lines and dot-stuffs the result, so the sender only appends the final dot
 * line. Files that cannot be read are left out, and their messages are collected in m_readFailures
 * for the caller.
 */
#include "diag/SmtpMessage.h"

#include "diag/Base64.h"
#include "platform/core/Clock.h"
#include "platform/core/DebugOutput.h"
#include "platform/core/Files.h"
#include "platform/core/LastError.h"

#include <cstdio>
#include <string_view>
#include <strings.h>

namespace {

constexpr const char* kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr size_t kLineLength = 76;
constexpr size_t kLongQuotedLine = 77;       // a quoted-printable line this long gets a soft break
constexpr size_t kQuotedPiece = 75;

// Content types by the name's extension (from its first dot on), as the system's table gives them.
struct ContentTypeEntry { const char* extension; const char* type; };
constexpr ContentTypeEntry kContentTypes[] = {
    {".txt", "text/plain"}, {".jpg", "image/jpeg"}, {".jpeg", "image/jpeg"}, {".bmp", "image/bmp"}};

// Tab, CR and LF count as printable for ChooseEncoding's 90 percent rule.
bool IsPrintable(uint8_t b) { return b == '\t' || b == '\n' || b == '\r' || (b >= 0x20 && b <= 0x7E); }
bool IsBreak(char c) { return std::string_view(" -;.,?!").find(c) != std::string_view::npos; }
bool StartsWithText(const std::string& type) { return type.size() >= 5 && strncasecmp(type.c_str(), "text/", 5) == 0; }

// Calls line(text of the line, whether a line end followed) for each line; CR or CR LF ends a line.
template <class Line>
void ForEachLine(std::string_view in, Line line) {
    size_t pos = 0;
    while (pos < in.size()) {
        const size_t end = in.find('\r', pos);
        if (end == std::string_view::npos) {
            line(in.substr(pos), false);
            return;
        }
        line(in.substr(pos, end - pos), true);
        pos = end + 1;
        // A lone LF does not end a line and stays in the text. Input that ends in a line end
        // yields no empty last line.
        if (pos < in.size() && in[pos] == '\n') ++pos;
    }
}

// Every line that begins with a dot gets a second one, so the server does not take it for the end.
std::string DotStuffed(const std::string& in) {
    std::string out;
    out.reserve(in.size() + 16);
    size_t pos = 0;
    if (!in.empty() && in[0] == '.') out += '.';
    // Each match copies up to and including the CR LF, adds a dot, and resumes at the original dot
    // so that it is copied too.
    for (size_t dot = in.find("\r\n."); dot != std::string::npos; dot = in.find("\r\n.", pos)) {
        out.append(in, pos, dot + 2 - pos);
        out += '.';
        pos = dot + 2;
    }
    out.append(in, pos, std::string::npos);
    return out;
}

std::string Format(const char* format, const std::string& a, const std::string& b = {}) {
    // The first call only measures. The second writes its terminator into the position past the
    // end, which std::string already holds as a NUL.
    const int n = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str());
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    std::snprintf(out.data(), out.size() + 1, format, a.c_str(), b.c_str());
    return out;
}

std::string Boundary(const char* prefix) {
    char text[48];
    // The tick count in eight hex digits makes boundaries differ between messages built at
    // different ticks.
    std::snprintf(text, sizeof text, "%s%8.8X", prefix, plat::GetTickCount());
    return text;
}

std::string AddressText(const CSmtpMailAddress& a) {
    std::string out;
    // The name goes in quotes before the bracketed address. Without a name, only the bracketed
    // address remains.
    if (!a.name.empty()) out += "\"" + a.name + "\" ";
    return out + "<" + a.address + ">";
}

} // namespace

CSmtpMessage::CSmtpMessage(std::time_t now) {
    // localtime_r fills the local date, and tm_gmtoff gives the zone in seconds east of UTC.
    localtime_r(&now, &m_time);
    // The zone as the system states it: a bias in minutes west of UTC, turned into signed hhmm east.
    const int32_t bias = static_cast<int32_t>(-m_time.tm_gmtoff / 60);
    // Example: two hours east gives bias -120, so 0 + 200 = +0200. Five and a half hours west
    // gives bias 330, so -30 - 500 = -0530.
    m_zone = -(bias % 60) - (bias / 60) * 100;
}

// Header fields ------------------------------------------------------------------------------------------

bool CSmtpMessage::HasHeader(const char* name) const {
    for (const auto& h : m_headers)
        if (h.first == name) return true;
    return false;
}

void CSmtpMessage::RemoveHeader(const char* name) {
    // Every field of that name is removed, not just the first.
    std::erase_if(m_headers, [&](const auto& h) { return h.first == name; });
}

void CSmtpMessage::AddHeaderIfAbsent(const char* name, const std::string& value) {
    if (!HasHeader(name)) m_headers.emplace_back(name, value);
}

void CSmtpMessage::ReplaceHeader(const char* name, const std::string& value) {
    RemoveHeader(name);
    // The new field goes to the end of the list, which Build prints first.
    m_headers.emplace_back(name, value);
}

std::string CSmtpMessage::DateText() const {
    char text[64];
    // UTC is "+0000": "-0000" would say the zone is unknown. Internet mail's hour has two digits.
    std::snprintf(text, sizeof text, "%s, %d %s %d %02d:%02d:%02d %c%04d", kDays[m_time.tm_wday % 7], m_time.tm_mday,
                  kMonths[m_time.tm_mon % 12], m_time.tm_year + 1900, m_time.tm_hour, m_time.tm_min, m_time.tm_sec,
                  m_zone >= 0 ? '+' : '-', m_zone >= 0 ? m_zone : -m_zone);
    return text;
}

void CSmtpMessage::AddStandardHeaders() {
    // The priority and mailer fields keep any value set earlier, while Date, Subject, To and From
    // are rebuilt on each call. To lists m_recipient and each m_recipients entry on continuation
    // lines; hidden recipients never appear.
    AddHeaderIfAbsent("X-Priority", "3 (Normal)");
    AddHeaderIfAbsent("X-MSMail-Priority", "Normal");
    AddHeaderIfAbsent("X-Mailer", "ATL CSmtp Class Mailer");
    AddHeaderIfAbsent("Importance", "Normal");
    ReplaceHeader("Date", DateText());
    ReplaceHeader("Subject", m_subject);
    std::string to = AddressText(m_recipient);
    for (const CSmtpMailAddress& a : m_recipients) {
        if (!to.empty()) to += ",\r\n\t";
        to += AddressText(a);
    }
    ReplaceHeader("To", to);
    ReplaceHeader("From", AddressText(m_sender));
}

// Encoders -----------------------------------------------------------------------------------------------

int32_t CSmtpMessage::ChooseEncoding(const uint8_t* data, size_t length) {
    // Base64 is chosen when fewer than 90 percent of the bytes are printable, or the data holds a
    // NUL or a bare CR or LF. Otherwise quoted-printable is chosen for a line over 76 characters,
    // then 8bit if any other byte occurs, else 7bit. Example: 100 bytes with 11 unprintable give
    // 89 percent, so base64.
    if (length == 0) return kSmtpEncode7Bit;
    uint64_t printable = 0;
    bool other = false;
    bool unsafe = false;                 // a zero byte or a line end other than CR LF: wrapping would change it
    bool longLine = false;
    size_t lineStart = 0;
    for (size_t i = 0; i < length; ++i) {
        const uint8_t b = data[i];
        if (IsPrintable(b)) {
            ++printable;
        } else {
            other = true;
            if (b == 0) unsafe = true;
        }
        if (b == '\r') {
            if (i + 1 < length && data[i + 1] == '\n') {
                // i - lineStart is the line's length without its CR LF, so a line of exactly 76
                // still counts as short.
                if (i - lineStart > kLineLength) longLine = true;
                lineStart = i + 2;
            } else {
                unsafe = true;
            }
        } else if (b == '\n' && (i == 0 || data[i - 1] != '\r')) {
            unsafe = true;
        }
    }
    // The last line, with no CR LF after it, is measured here.
    if (length > lineStart && length - lineStart > kLineLength) longLine = true;
    // The count is 64-bit, so printable * 100 cannot overflow for large inputs.
    if (printable * 100 / length < 90 || unsafe) return kSmtpEncodeBase64;
    if (longLine) return kSmtpEncodeQuotedPrintable;
    return other ? kSmtpEncode8Bit : kSmtpEncode7Bit;
}

void CSmtpMessage::StripTo7Bit(std::string& out, std::string_view in) {
    out.assign(in);
    // Every byte from 0x7F up, DEL included, becomes '?'.
    for (char& c : out)
        if (static_cast<uint8_t>(c) >= 0x7F) c = '?';
}

void CSmtpMessage::WrapLines(std::string& out, std::string_view in, size_t length) {
    out.clear();
    out.reserve(in.size() + in.size() / 32 + 2);
    ForEachLine(in, [&](std::string_view line, bool ended) {
        // Whether the rest of the line still holds a break character: found once, not at every cut.
        const size_t lastBreak = line.find_last_of(" -;.,?!");
        size_t consumed = 0;
        // A length of 0 turns wrapping off. An over-long line is cut just after the last break
        // character before the limit, or hard at the limit when none is left. Example with length
        // 10: "hello world again" becomes "hello ", "world ", "again".
        while (length > 0 && line.size() > length) {
            const bool anyBreak = lastBreak != std::string_view::npos && lastBreak >= consumed;
            size_t cut = length;
            if (anyBreak && !IsBreak(line[length - 1])) {
                const size_t before = line.substr(0, length - 1).find_last_of(" -;.,?!");
                if (before != std::string_view::npos) cut = before + 1;
            }
            out.append(line.substr(0, cut));
            out += "\r\n";
            line.remove_prefix(cut);
            consumed += cut;
        }
        out.append(line);
        if (ended) out += "\r\n";
    });
}

void CSmtpMessage::EncodeQuotedPrintable(std::string& out, std::string_view in) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Only the text before the first NUL is encoded.
    const std::string_view text = in.substr(0, std::min(in.size(), in.find('\0')));
    std::string escaped;
    escaped.reserve(text.size() + text.size() / 8);
    size_t run = 0;                        // the start of the bytes kept as they are
    for (size_t i = 0; i < text.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        // Tab, CR, LF and printable ASCII except '=' pass unchanged. Any other byte, '=' included,
        // becomes '=' and two upper-case hex digits; byte 0xE9 gives =E9.
        if (b == '\t' || b == '\n' || b == '\r' || (b >= 0x20 && b <= 0x3C) || (b >= 0x3E && b <= 0x7E)) continue;
        escaped.append(text, run, i - run);
        const char code[3] = {'=', kHex[b >> 4], kHex[b & 0xF]};
        escaped.append(code, 3);
        run = i + 1;
    }
    escaped.append(text, run, std::string_view::npos);
    out.clear();
    out.reserve(escaped.size() + escaped.size() / 32 + 2);
    ForEachLine(escaped, [&](std::string_view line, bool ended) {
        std::string tail;                  // the last piece, when its final blank was escaped
        for (;;) {
            // Lines of 77 or more go out in pieces of 75 plus a soft-break '=', which makes 76 per
            // line. The cut backs off one or two characters when it would split an =XX escape.
            if (line.size() >= kLongQuotedLine) {
                size_t cut = kQuotedPiece;
                if (line[kQuotedPiece - 1] == '=') cut = kQuotedPiece - 1;
                else if (line[kQuotedPiece - 2] == '=') cut = kQuotedPiece - 2;
                out.append(line.substr(0, cut));
                out += "=\r\n";
                line.remove_prefix(cut);
                continue;
            }
            if (line.empty()) break;
            const char last = line.back();
            // A blank that ends a line is escaped as =20 or =09, once, because the rebuilt line in
            // tail no longer ends in a blank. The rebuilt line can reach 77 and then goes through
            // the split above.
            if (tail.empty() && (last == ' ' || last == '\t')) {
                tail.assign(line.substr(0, line.size() - 1));
                tail += last == ' ' ? "=20" : "=09";
                line = tail;
                continue;
            }
            out.append(line);
            break;
        }
        if (ended) out += "\r\n";
    });
}

void CSmtpMessage::Encode(int32_t code, std::string& text, std::string& name, const uint8_t* data, size_t length) {
    const uint32_t start = plat::GetTickCount();
    // Text input is copied from text first, because text is overwritten with the result at the
    // end. File data is read in place.
    const std::string source = data ? std::string() : text;
    const std::string_view raw = data ? std::string_view(reinterpret_cast<const char*>(data), length) : source;
    // A code outside the 7bit to base64 range lets ChooseEncoding pick one.
    if (code < kSmtpEncode7Bit || code > kSmtpEncodeBase64)
        code = ChooseEncoding(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
    std::string encoded;
    switch (code) {
        // 7bit turns high bytes into '?' before wrapping; 8bit wraps the bytes as they are.
        case kSmtpEncode7Bit: {
            name = "7bit";
            std::string stripped;
            StripTo7Bit(stripped, raw);
            WrapLines(encoded, stripped, kLineLength);
            break;
        }
        case kSmtpEncode8Bit:
            name = "8bit";
            WrapLines(encoded, raw, kLineLength);
            break;
        case kSmtpEncodeQuotedPrintable:
            name = "quoted-printable";
            EncodeQuotedPrintable(encoded, raw);
            break;
        default: {
            name = "base64";
            CBase64 base64;
            base64.Encode(reinterpret_cast<const uint8_t*>(raw.data()), raw.size());
            // Base64 output holds no break characters, so its lines are cut at every 76th
            // character.
            WrapLines(encoded, base64.GetEncoded(), kLineLength);
            break;
        }
    }
    // Dot-stuffing comes after encoding, so a line that the encoding starts with a dot is doubled
    // too.
    text = DotStuffed(encoded);
    char line[48];
    std::snprintf(line, sizeof line, "Encoding took %dms\n", static_cast<int>(plat::GetTickCount() - start));
    plat::OutputDebugStringA(line);
}

// The message ---------------------------------------------------------------------------------------------

void CSmtpMessage::AppendFilePart(std::string& out, const CSmtpFilePart& part, const std::string& boundary) {
    std::vector<uint8_t> bytes;
    // A file that cannot be read adds nothing to the message, not even its boundary. It leaves a
    // failure text with the system error code, which Data reports.
    if (!plat::ReadWholeFile(part.path.c_str(), bytes)) {
        const unsigned error = plat::GetLastError();
        char text[64];
        std::snprintf(text, sizeof text, "\", error code %u (%X)\n", error, error);
        const std::string failure = "CSmtpMessage:: Failed to read attachment \"" + part.path + text;
        plat::OutputDebugStringA(failure.c_str());
        m_readFailures.push_back(failure);
        return;
    }
    // With no boundary (a single-part message), the part's fields follow the message header
    // directly.
    if (!boundary.empty()) out += "\r\n--" + boundary + "\r\n";
    std::string name = part.displayName;
    // Without a display name, the part of the path after the last slash or backslash is used.
    if (name.empty()) {
        const size_t slash = part.path.find_last_of("\\/");
        name = slash == std::string::npos ? part.path : part.path.substr(slash + 1);
    }
    std::string type = "application/octet-stream";
    // The whole rest of the name after its first dot is compared case-insensitively, so report.TXT
    // gives text/plain but log.old.txt matches no entry.
    if (const size_t dot = name.find('.'); dot != std::string::npos) {
        for (const ContentTypeEntry& e : kContentTypes)
            if (strcasecmp(name.c_str() + dot, e.extension) == 0) type = e.type;
    }
    // A content type set on the part overrides the table.
    if (!part.contentType.empty()) type = part.contentType;
    out += "Content-Type: " + type;
    // Only text types get a charset parameter.
    if (StartsWithText(type)) out += Format(";\r\n\tcharset=\"%s\"", part.charset);
    out += Format(";\r\n\tname=\"%s\"\r\n", name);
    std::string encoded;
    std::string encoding;
    Encode(part.encoding, encoded, encoding, bytes.data(), bytes.size());
    out += "Content-Transfer-Encoding: " + encoding + "\r\n";
    out += std::string("Content-Disposition: ") + (part.isInline ? "inline" : "attachment") + ";\r\n\tfilename=\"" +
           name + "\"";
    if (!part.contentId.empty()) out += "\r\nContent-ID: <" + part.contentId + ">";
    out += "\r\n\r\n";
    out += encoded;
}

void CSmtpMessage::Build(std::string& out) {
    out.clear();
    // Failures, Content-Type and Message-ID from an earlier Build are cleared first, so building
    // twice gives the same set of fields.
    m_readFailures.clear();
    RemoveHeader("Content-Type");
    // Two or more parts of any kind make the message multipart. A single text part's Content-Type
    // and encoding fields instead continue the message header.
    const bool multipart = m_textParts.size() + m_fileParts.size() > 1;
    std::string outer;
    if (multipart) {
        outer = Boundary("CSmtpMsgPart123X456_000_");
        // Auto becomes alternative when there are only text parts and mixed once a file is
        // attached. The choice is stored, so later builds keep it.
        if (m_multipartKind == kMultipartAuto) m_multipartKind = m_fileParts.empty() ? kMultipartAlternative : kMultipartMixed;
        const char* kind = m_multipartKind == kMultipartAlternative ? "alternative"
                           : m_multipartKind == kMultipartRelated ? "related"
                                                                  : "mixed";
        m_headers.emplace_back("Content-Type", std::string("multipart/") + kind + ";\r\n\tboundary=\"" + outer + "\"");
    }
    ReplaceHeader("MIME-Version", "1.0");
    RemoveHeader("Message-ID");
    if (!m_messageId.empty()) m_headers.emplace_back("Message-ID", "<" + m_messageId + ">");
    AddStandardHeaders();
    for (auto h = m_headers.rbegin(); h != m_headers.rend(); ++h) out += h->first + ": " + h->second + "\r\n";

    if (multipart) out += "\r\nThis is a multipart message in MIME format\r\n";
    std::string inner;
    // Several text parts beside attachments are nested in an inner alternative part, which is
    // closed after the last text part; file parts always use the outer boundary.
    if (multipart && !m_fileParts.empty() && m_textParts.size() > 1) {
        inner = Boundary("CSmtpMsgPart123X456_001_");
        out += "\r\n--" + outer + "\r\nContent-Type: multipart/alternative;\r\n\tboundary=\"" + inner + "\"\r\n";
    }
    for (const CSmtpTextPart& part : m_textParts) {
        if (multipart) out += "\r\n--" + (inner.empty() ? outer : inner) + "\r\n";
        out += "Content-Type: " + part.contentType;
        if (StartsWithText(part.contentType)) out += Format(";\r\n\tcharset=\"%s\"", part.charset);
        out += "\r\n";
        std::string encoded = part.text;
        std::string encoding;
        Encode(part.encoding, encoded, encoding, nullptr, 0);
        out += "Content-Transfer-Encoding: " + encoding;
        if (!part.contentId.empty()) out += "\r\nContent-ID: <" + part.contentId + ">";
        out += "\r\n\r\n";
        out += encoded;
    }
    if (!inner.empty()) out += "\r\n--" + inner + "--\r\n";
    for (const CSmtpFilePart& part : m_fileParts) AppendFilePart(out, part, multipart ? outer : std::string());
    if (multipart) out += "\r\n--" + outer + "--\r\n";
}
