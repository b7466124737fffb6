#pragma once
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct CSmtpMailAddress {
    std::string name;                 // display name, may be empty
    std::string address;
};

// Encoding codes of a part.
inline constexpr int32_t kSmtpEncodeAuto = 0;
inline constexpr int32_t kSmtpEncode7Bit = 1;
inline constexpr int32_t kSmtpEncode8Bit = 2;
inline constexpr int32_t kSmtpEncodeQuotedPrintable = 3;
inline constexpr int32_t kSmtpEncodeBase64 = 4;

struct CSmtpTextPart {
    std::string contentType = "text/plain";
    std::string charset = "iso-8859-1";
    std::string contentId;
    int32_t encoding = kSmtpEncodeAuto;
    std::string text;
};

struct CSmtpFilePart {
    std::string contentType;          // empty: looked up from the name's extension
    std::string charset = "iso-8859-1";
    std::string contentId;
    int32_t encoding = kSmtpEncodeAuto;
    std::string path;
    std::string displayName;          // empty: the path's last component
    int32_t isInline = 0;
};

// One mail: addresses, subject, header fields, text parts and file attachments, turned by Build into the
// text sent after DATA (header block, then one text part or a MIME multipart body), with every line that
// begins with a dot already doubled for SMTP.
class CSmtpMessage {
public:
    // Multipart kinds.
    static constexpr int32_t kMultipartAuto = 0;
    static constexpr int32_t kMultipartMixed = 1;
    static constexpr int32_t kMultipartAlternative = 2;
    static constexpr int32_t kMultipartRelated = 3;

    // Takes the local time and the zone of the given moment.
    explicit CSmtpMessage(std::time_t now = std::time(nullptr));

    void Build(std::string& out);
    void AddStandardHeaders();
    // Encodes the raw data, or the text itself when no data is given, into text; name gets the encoding's name.
    void Encode(int32_t code, std::string& text, std::string& name, const uint8_t* data, size_t length);
    static int32_t ChooseEncoding(const uint8_t* data, size_t length);
    static void EncodeQuotedPrintable(std::string& out, std::string_view in);
    static void StripTo7Bit(std::string& out, std::string_view in);
    static void WrapLines(std::string& out, std::string_view in, size_t length);

    // The texts of the attachments the last Build could not read, one line each.
    const std::vector<std::string>& ReadFailures() const { return m_readFailures; }
    int32_t Zone() const { return m_zone; }

    CSmtpMailAddress m_sender;
    CSmtpMailAddress m_recipient;
    std::string m_subject;
    std::vector<CSmtpTextPart> m_textParts;
    std::vector<CSmtpMailAddress> m_recipients;        // further recipients, named in the To field
    std::vector<CSmtpMailAddress> m_hiddenRecipients;  // envelope only
    std::vector<CSmtpFilePart> m_fileParts;
    int32_t m_multipartKind = kMultipartAuto;
    std::string m_messageId;

private:
    void AddHeaderIfAbsent(const char* name, const std::string& value);
    void ReplaceHeader(const char* name, const std::string& value);
    void RemoveHeader(const char* name);
    bool HasHeader(const char* name) const;
    std::string DateText() const;
    void AppendFilePart(std::string& out, const CSmtpFilePart& part, const std::string& boundary);

    std::vector<std::pair<std::string, std::string>> m_headers;   // in the order added
    std::tm m_time{};
    int32_t m_zone = 0;                                           // signed hhmm east of UTC
    std::vector<std::string> m_readFailures;
};
