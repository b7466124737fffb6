#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <functional>
#include <utility>

// Records chat or system message lines to a text file named by the date and time it was opened, each line
// stamped with the date and time it was written. Mode 1 writes UTF-16 (little-endian, with a byte-order
// mark); any other mode writes the system code page.
class CMVL_MessageLog {
public:
    CMVL_MessageLog() = default;
    ~CMVL_MessageLog();
    CMVL_MessageLog(const CMVL_MessageLog&) = delete;
    CMVL_MessageLog& operator=(const CMVL_MessageLog&) = delete;

    // Base name (default "MessageLog") and extension (default ".txt"); a null argument leaves that part as
    // it is; texts of 256 characters or more are cut to 255.
    void SetName(const char* baseName, const char* extension);
    // 1 when the file was created ("<folder><base> - MM_DD_YY HH_MM_SS<extension>", the folder ".\" by
    // default); 0 when the log is already open or the file cannot be created.
    int32_t Open(uint32_t mode, const char* folder);
    // 1 when written, 0 when the log is not open. In 8-bit mode a text of more than 255 units is cut to 254.
    int32_t WriteLine(const char16_t* text, uint32_t length);
    // Writes the closing line and closes: the result of closing the file, 0 when it was not open.
    int32_t Close();
    bool IsOpen() const { return m_open != 0; }

    // Where the local date and time come from; the system clock unless a test sets its own.
    void SetTimeSource(std::function<std::tm()> source) { m_now = std::move(source); }

private:
    void WriteText(const char* text);
    void WriteUnits(const char16_t* units, uint32_t n);

    uint32_t m_open = 0;
    uint32_t m_mode = 0;
    FILE* m_file = nullptr;
    char m_baseName[256] = {};
    char m_extension[256] = {};
    std::function<std::tm()> m_now;
};
