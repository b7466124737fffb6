#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

// Counts the zone packets sent, received and sent again over a stretch of play and appends a short report
// to "NetLog.txt"; also keeps the record of the last socket failure, which the report prints.
// The counters are bumped by the main thread and the receive thread, hence atomics.
class CNetLog {
public:
    CNetLog() = default;
    ~CNetLog();
    CNetLog(const CNetLog&) = delete;
    CNetLog& operator=(const CNetLog&) = delete;

    // Counting off: switch it on with the name and id (0). Counting on: write the report and clear the
    // block (0), or -1 when "NetLog.txt" cannot be opened (counting stays on).
    int Toggle(const char* name, uint32_t characterId);
    bool IsOn() const { return m_on.load(); }

    void CountSent() { if (m_on.load()) ++m_sent; }
    void CountReceived() { if (m_on.load()) ++m_received; }
    void CountResent() { if (m_on.load()) ++m_resent; }

    // Every failure overwrites the record, counting on or off.
    void RecordError(uint32_t wsaError, uint32_t location, int state);

    uint32_t Sent() const { return m_sent.load(); }
    uint32_t Received() const { return m_received.load(); }
    uint32_t Resent() const { return m_resent.load(); }

    // The folder "NetLog.txt" and "net.txt" are written to; the working folder by default.
    void SetFolder(const std::string& folder) { m_folder = folder; }

private:
    int WriteReport();
    std::string PathOf(const char* file) const;

    std::atomic<bool> m_on{false};
    std::atomic<uint32_t> m_resent{0};
    std::atomic<uint32_t> m_sent{0};
    std::atomic<uint32_t> m_received{0};
    std::time_t m_start = 0;
    std::string m_name;                  // at most 51 characters, as the block's field holds
    uint32_t m_characterId = 0;
    std::atomic<uint32_t> m_lastError{0};
    std::atomic<uint32_t> m_location{0};
    std::atomic<int> m_state{0};
    std::FILE* m_netTxt = nullptr;        // opened when counting starts; nothing is written to it
    std::string m_folder;
};
