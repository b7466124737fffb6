#pragma once
#include <cstdint>

// Counts how long the client's lookups, allocations and loads take (milliseconds of the tick count) and
// how often a lookup hits its cache, and writes the totals to "PerfLog.txt" once per run.
class CMVL_PerfMonitor {
public:
    static constexpr uint32_t kCategories = 15;
    // The categories the client measures.
    static constexpr uint32_t kStringTable = 0;
    static constexpr uint32_t kMappingTable = 1;
    static constexpr uint32_t kCharacterAccess = 2;
    static constexpr uint32_t kGameObjectAccess = 3;
    static constexpr uint32_t kUIObjectAccess = 4;
    static constexpr uint32_t kCharacterAlloc = 5;
    static constexpr uint32_t kGameObjectAlloc = 6;
    static constexpr uint32_t kCombatFeedbackAlloc = 7;
    static constexpr uint32_t kPCModel = 9;
    static constexpr uint32_t kNPCModel = 10;
    static constexpr uint32_t kObjectModel = 11;
    static constexpr uint32_t kEntityEffect = 12;
    static constexpr uint32_t kWorldPick = 14;

    CMVL_PerfMonitor() = default;
    ~CMVL_PerfMonitor();                          // writes the report when the run has not
    CMVL_PerfMonitor(const CMVL_PerfMonitor&) = delete;
    CMVL_PerfMonitor& operator=(const CMVL_PerfMonitor&) = delete;

    // Zeroes every total and starts counting; the start ticks of the categories stay.
    void Start();
    void Begin(uint32_t category);
    // Elapsed ms since the category's last Begin, counted as a hit with the cached flag, else a miss;
    // 0 and nothing counted while disabled.
    uint32_t End(uint32_t category, uint8_t cached);
    // Stops counting and writes "PerfLog.txt" in the working folder; nothing when not counting.
    void WriteReport();

private:
    struct Counters {
        uint32_t hits = 0;
        uint32_t misses = 0;
        uint32_t cachedTime = 0;
        uint32_t uncachedTime = 0;
    };

    Counters m_counters[kCategories];
    uint32_t m_startTicks[kCategories] = {};
    uint8_t m_enabled = 0;
    uint32_t m_runStart = 0;
};

// The client's one monitor, alive from before the program's entry to its exit.
extern CMVL_PerfMonitor g_PerfMonitor;
