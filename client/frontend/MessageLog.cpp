/*
 * Writes a timestamped message log. Open builds a file name from the folder, the base name, the
 * extension and the current local date and time. In mode 1 it writes a byte-order mark, and in
 * every mode it writes a first line. WriteLine puts the date and time before each text and
 * converts the text for the mode, and Close appends a closing line. WriteText and WriteUnits are
 * the only writers, and m_mode, set by Open, decides how the ASCII stamps are laid down. The
 * destructor closes a log that is still open.
 */
#include "client/frontend/MessageLog.h"

#include "platform/core/Files.h"
#include "platform/text/CodePage.h"

#include <cstring>
#include <string>

namespace {

// localtime_r fills in the local broken-down time for the current second; a time source set
// through SetTimeSource replaces this call.
std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

// The C library's date and time texts: "MM/DD/YY" and "HH:MM:SS".
void DateText(const std::tm& t, char (&out)[16]) { std::strftime(out, sizeof out, "%m/%d/%y", &t); }
void TimeText(const std::tm& t, char (&out)[16]) { std::strftime(out, sizeof out, "%H:%M:%S", &t); }

// Turns the stamp's separators into underscores so the stamp can sit in a file name, e.g.
// "12:05:09" becomes "12_05_09".
void Replace(char* text, char from, char to) {
    for (; *text; ++text)
        if (*text == from) *text = to;
}

// strnlen stops at 255, so the terminator always fits in the 256-byte field and a longer text is
// cut.
void CopyCut(char (&field)[256], const char* text) {
    const size_t n = strnlen(text, sizeof field - 1);
    std::memcpy(field, text, n);
    field[n] = '\0';
}

} // namespace

CMVL_MessageLog::~CMVL_MessageLog() { Close(); }

void CMVL_MessageLog::SetName(const char* baseName, const char* extension) {
    if (baseName) CopyCut(m_baseName, baseName);
    if (extension) CopyCut(m_extension, extension);
}

// In mode 1 each byte becomes one UTF-16LE unit with a zero high byte, which matches the ASCII
// stamps and markers written here; other modes write the bytes as they are.
void CMVL_MessageLog::WriteText(const char* text) {
    if (m_mode != 1) {
        std::fwrite(text, 1, std::strlen(text), m_file);
        return;
    }
    for (; *text; ++text) {
        const unsigned char unit[2] = {static_cast<unsigned char>(*text), 0};
        std::fwrite(unit, 1, 2, m_file);
    }
}

// Low byte first, in the order given by the FF FE byte-order mark that Open writes.
void CMVL_MessageLog::WriteUnits(const char16_t* units, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        const unsigned char bytes[2] = {static_cast<unsigned char>(units[i]), static_cast<unsigned char>(units[i] >> 8)};
        std::fwrite(bytes, 1, 2, m_file);
    }
}

int32_t CMVL_MessageLog::Open(uint32_t mode, const char* folder) {
    if (m_open) return 0;
    // An empty field, whether never set or set to "", falls back to the default.
    const char* base = m_baseName[0] ? m_baseName : "MessageLog";
    const char* extension = m_extension[0] ? m_extension : ".txt";
    std::string dir = folder && folder[0] ? folder : ".\\";
    if (dir.back() != '\\') dir += '\\';

    // The time is read once so that the file name and the first line carry the same stamp.
    const std::tm now = m_now ? m_now() : LocalNow();
    char date[16], time[16];
    DateText(now, date);
    TimeText(now, time);
    Replace(date, '/', '_');
    Replace(time, ':', '_');
    const std::string name = dir + base + " - " + date + " " + time + extension;
    m_file = plat::OpenFile(name.c_str(), "wb");
    if (!m_file) return 0;

    m_mode = mode;
    // The byte-order mark must come before any text, so it is written ahead of the first line.
    if (m_mode == 1) std::fwrite("\xFF\xFE", 1, 2, m_file);
    char first[96];
    std::snprintf(first, sizeof first, "Log started at %s on %s\r\n", date, time);
    WriteText(first);
    m_open = 1;
    return 1;
}

int32_t CMVL_MessageLog::WriteLine(const char16_t* text, uint32_t length) {
    if (!m_open) return 0;
    if (!text) length = 0;
    const std::tm now = m_now ? m_now() : LocalNow();
    char date[16], time[16], prefix[48];
    DateText(now, date);
    TimeText(now, time);
    std::snprintf(prefix, sizeof prefix, "%s %s :: ", date, time);
    WriteText(prefix);
    if (m_mode == 1) {
        WriteUnits(text, length);
    } else if (length > 0) {
        // Conversion output is bounded by the 512-byte buffer; a result of zero or less means
        // failure, and nothing is written.
        if (length > 255) length = 254;
        char bytes[256 * 2];
        const int n = plat::WideCharToMultiByte(plat::CP_ACP, 0, text, static_cast<int>(length), bytes,
                                                static_cast<int>(sizeof bytes), nullptr, nullptr);
        if (n > 0) std::fwrite(bytes, 1, static_cast<size_t>(n), m_file);
    }
    WriteText("\r\n");
    // Each line reaches the file at once: a log is read while the game runs, and a crash ends the process
    // without closing it.
    std::fflush(m_file);
    return 1;
}

int32_t CMVL_MessageLog::Close() {
    // The closing line is written only to a log that is open; a second Close returns 0.
    if (!m_open || !m_file) return 0;
    WriteText("\r\nLog ended\r\n");
    const int32_t result = std::fclose(m_file);
    m_file = nullptr;
    m_open = 0;
    return result;
}
