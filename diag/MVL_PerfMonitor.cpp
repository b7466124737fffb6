/*
 * Accumulates per-category timings in the global monitor. Start zeroes the counters and enables
 * counting; each Begin stamps the tick count for a category, and the matching End adds the elapsed
 * milliseconds as a cache hit or miss. WriteReport disables the monitor first, then turns the
 * counters into a CR LF text report and writes it, so each enabled run reports once. The
 * destructor calls it, so a run that never reported still leaves PerfLog.txt at exit. Categories 0
 * to 4 report hits and misses, 5 to 13 report loads, and 14 reports calls, all from the same
 * counters.
 */
#include "diag/MVL_PerfMonitor.h"

#include "platform/core/Clock.h"
#include "platform/core/Files.h"

#include <cstdarg>
#include <cstdio>
#include <string>

CMVL_PerfMonitor g_PerfMonitor;

namespace {

// Indexed by category number. The array's size is kCategories, so with fewer titles the remaining
// entries would be null.
constexpr const char* kTitles[CMVL_PerfMonitor::kCategories] = {
    "STRING TABLE ACCESS PERFORMANCE:",
    "MAPPING TABLE ACCESS PERFORMANCE:",
    "CHARACTER ACCESS PERFORMANCE:",
    "GAME OBJECT ACCESS PERFORMANCE:",
    "UI OBJECT ACCESS PERFORMANCE:",
    "CHARACTER MEMORY ALLOC PERFORMANCE:",
    "GAME OBJECT MEMORY ALLOC PERFORMANCE:",
    "COMBAT FEEDBACK MEMORY ALLOC PERFORMANCE:",
    "SCENE LOADING PERFORMANCE:",
    "PC CHARACTER MODEL LOADING PERFORMANCE:",
    "NPC CHARACTER MODEL LOADING PERFORMANCE:",
    "GAME OBJECT MODEL LOADING PERFORMANCE:",
    "VFX LOADING PERFORMANCE:",
    "ATTACHMENT LOADING PERFORMANCE:",
    "RAYTRACING STATISTICS:",
};

// Categories up to this one are lookups with a cache. Those above it, up to kRayTracing, are
// loads, and kRayTracing itself is reported as call counts.
constexpr uint32_t kLastLookup = 4;
constexpr uint32_t kRayTracing = 14;

void Line(std::string& out, const char* format, ...) {
    // vsnprintf cuts each line to 127 characters before CR LF is added.
    char line[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    out += line;
    out += "\r\n";
}

// Seconds per measurement in single precision, or "N/A" without measurements.
void Average(std::string& out, const char* label, uint32_t totalMs, uint32_t count) {
    if (count == 0) {
        Line(out, "\t%s:\tN/A", label);
        return;
    }
    // Example: 1500 ms over 3 measurements gives 1500 * 0.001 / 3 = 0.5, printed as 0.500000s.
    const float seconds = static_cast<float>(totalMs) * 0.001f / static_cast<float>(count);
    Line(out, "\t%s:\t%fs", label, static_cast<double>(seconds));
}

} // namespace

CMVL_PerfMonitor::~CMVL_PerfMonitor() { WriteReport(); }

void CMVL_PerfMonitor::Start() {
    for (Counters& c : m_counters) c = Counters{};
    m_enabled = 1;
    m_runStart = plat::GetTickCount();
}

void CMVL_PerfMonitor::Begin(uint32_t category) {
    // Out-of-range categories are ignored here and in End, which then returns 0.
    if (m_enabled && category < kCategories) m_startTicks[category] = plat::GetTickCount();
}

uint32_t CMVL_PerfMonitor::End(uint32_t category, uint8_t cached) {
    if (!m_enabled || category >= kCategories) return 0;
    // Unsigned subtraction stays correct across a tick-count wrap. An End with no Begin since
    // Start measures from the last stored tick, or from 0 if the category never had one.
    const uint32_t elapsed = plat::GetTickCount() - m_startTicks[category];
    Counters& c = m_counters[category];
    // WriteReport reads hits and cachedTime only for the lookup categories. For the others, an End
    // with cached set is counted but never appears in the report.
    if (cached) {
        ++c.hits;
        c.cachedTime += elapsed;
    } else {
        ++c.misses;
        c.uncachedTime += elapsed;
    }
    return elapsed;
}

void CMVL_PerfMonitor::WriteReport() {
    if (!m_enabled) return;
    // Cleared before writing, so an explicit call followed by the destructor's writes the file
    // once, unless Start runs again in between.
    m_enabled = 0;
    std::string text;
    for (uint32_t i = 0; i < kCategories; ++i) {
        const Counters& c = m_counters[i];
        Line(text, "%s", kTitles[i]);
        if (i <= kLastLookup) {
            Line(text, "\tCache Hits:\t%u", c.hits);
            Line(text, "\tCache Misses:\t%u", c.misses);
            Line(text, "\tTotal Cache Access Time:\t%u", c.cachedTime);
            Line(text, "\tTotal Uncached Access Time:\t%u", c.uncachedTime);
            Average(text, "Average Cached Performance", c.cachedTime, c.hits);
            Average(text, "Average Un-cached Performance", c.uncachedTime, c.misses);
        } else if (i < kRayTracing) {
            Line(text, "\tLoad Count:\t%u", c.misses);
            Line(text, "\tTotal Loading Time:\t%u", c.uncachedTime);
            Average(text, "Average Loading Performance", c.uncachedTime, c.misses);
        } else {
            Line(text, "\tTimes Called:\t%u", c.misses);
            Line(text, "\tTotal Processing Time:\t%u", c.uncachedTime);
            Average(text, "Average Processing Performance", c.uncachedTime, c.misses);
        }
        text += "\r\n";
    }
    // Uptime is measured from the last Start, in seconds.
    const float uptime = static_cast<float>(plat::GetTickCount() - m_runStart) * 0.001f;
    Line(text, "TOTAL UPTIME:\t%fs", static_cast<double>(uptime));

    // A plain stream: the destructor may write this at exit, after other globals are gone.
    FILE* file = plat::OpenFile("PerfLog.txt", "wb");
    // If the file cannot be opened the report is dropped, and counting is already off.
    if (!file) return;
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
}
