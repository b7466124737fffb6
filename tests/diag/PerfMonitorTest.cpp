/*
 * Checks the report CMVL_PerfMonitor writes to PerfLog.txt. Counting starts with Start,
 * Begin(category) records a start tick, and End(category, flag) adds the ticks since then to that
 * category's totals under the flag. WriteReport writes the fifteen category blocks and the uptime
 * once. Time comes from a DrivenClock that the test sets and advances, so totals and averages are
 * exact. The last test runs real client table lookups and object creations against the global
 * g_PerfMonitor and checks which counters they move.
 */
#include "diag/MVL_PerfMonitor.h"

#include "client/app/MVL_Data.h"
#include "client/app/MVL_EntityTableManager.h"
#include "client/frontend/TextTable.h"
#include "platform/core/Clock.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/LocalizedTableWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The category titles in report order, indexed by the category number passed to Begin and End.
const char* const kTitles[15] = {
    "STRING TABLE ACCESS PERFORMANCE:", "MAPPING TABLE ACCESS PERFORMANCE:", "CHARACTER ACCESS PERFORMANCE:",
    "GAME OBJECT ACCESS PERFORMANCE:", "UI OBJECT ACCESS PERFORMANCE:", "CHARACTER MEMORY ALLOC PERFORMANCE:",
    "GAME OBJECT MEMORY ALLOC PERFORMANCE:", "COMBAT FEEDBACK MEMORY ALLOC PERFORMANCE:",
    "SCENE LOADING PERFORMANCE:", "PC CHARACTER MODEL LOADING PERFORMANCE:",
    "NPC CHARACTER MODEL LOADING PERFORMANCE:", "GAME OBJECT MODEL LOADING PERFORMANCE:",
    "VFX LOADING PERFORMANCE:", "ATTACHMENT LOADING PERFORMANCE:", "RAYTRACING STATISTICS:"};

// The block of one category in the report, its title line included.
std::string Block(const std::string& report, int category) {
    // A block ends at its blank line, so the substring runs through the doubled CRLF. A missing
    // title gives an empty string, which no expectation matches.
    const size_t start = report.find(std::string(kTitles[category]) + "\r\n");
    if (start == std::string::npos) return {};
    return report.substr(start, report.find("\r\n\r\n", start) + 4 - start);
}

std::string LookupBlock(const char* title, const char* hits, const char* misses, const char* cached,
                        const char* uncached, const char* cachedAverage, const char* uncachedAverage) {
    // The layout of a lookup category: the two counts, the two total times in ticks, and the two
    // averages as seconds or N/A.
    return std::string(title) + "\r\n\tCache Hits:\t" + hits + "\r\n\tCache Misses:\t" + misses +
           "\r\n\tTotal Cache Access Time:\t" + cached + "\r\n\tTotal Uncached Access Time:\t" + uncached +
           "\r\n\tAverage Cached Performance:\t" + cachedAverage + "\r\n\tAverage Un-cached Performance:\t" +
           uncachedAverage + "\r\n";
}

} // namespace

TEST(PerfMonitor, ReportMatchesTheHandWrittenFile) {
    WorkFolder folder;
    plat::DrivenClock clock(1000);
    CMVL_PerfMonitor monitor;
    monitor.Start();
    // Ticks count as milliseconds here: 4 + 2 + 2 + 2 = 10 ticks over four hits gives 0.002500s.
    for (int i = 0; i < 4; ++i) {                  // four hits, 10 ms in all
        monitor.Begin(0);
        clock.Advance(i == 0 ? 4 : 2);
        monitor.End(0, 1);
    }
    monitor.Begin(0);
    clock.Advance(7);
    // End returns the ticks since the matching Begin, 7, which also become the category's single
    // miss.
    EXPECT_EQ(monitor.End(0, 0), 7u);
    monitor.Begin(5);
    clock.Advance(1500);
    monitor.End(5, 0);
    monitor.Begin(5);
    clock.Advance(500);
    // Category 5 is a load category where only End with 0 counts, so the report shows one load
    // taking 1500.
    monitor.End(5, 1);                              // a load counted as cached never shows
    monitor.Begin(14);
    clock.Advance(3);
    monitor.End(14, 0);
    // The uptime runs from Start at 1000 to 13250, which is 12250 ticks, printed as 12.250001s.
    clock.Set(13250);
    monitor.WriteReport();

    std::string expected;
    expected += LookupBlock(kTitles[0], "4", "1", "10", "7", "0.002500s", "0.007000s") + "\r\n";
    // Categories with no calls print zeros and N/A for both averages.
    for (int c = 1; c <= 4; ++c) expected += LookupBlock(kTitles[c], "0", "0", "0", "0", "N/A", "N/A") + "\r\n";
    expected += std::string(kTitles[5]) +
                "\r\n\tLoad Count:\t1\r\n\tTotal Loading Time:\t1500\r\n\tAverage Loading Performance:\t1.500000s\r\n\r\n";
    for (int c = 6; c <= 13; ++c)
        expected += std::string(kTitles[c]) +
                    "\r\n\tLoad Count:\t0\r\n\tTotal Loading Time:\t0\r\n\tAverage Loading Performance:\tN/A\r\n\r\n";
    expected += std::string(kTitles[14]) +
                "\r\n\tTimes Called:\t1\r\n\tTotal Processing Time:\t3\r\n\tAverage Processing Performance:\t0.003000s\r\n\r\n";
    expected += "TOTAL UPTIME:\t12.250001s\r\n";      // single precision, as the client computes it
    EXPECT_EQ(folder.Read("PerfLog.txt"), expected);
}

TEST(PerfMonitor, CountsOnlyWhileEnabledAndReportsOnce) {
    WorkFolder folder;
    plat::DrivenClock clock(0);
    CMVL_PerfMonitor monitor;
    monitor.Begin(2);
    clock.Advance(5);
    // Before Start, End returns 0 and records nothing.
    EXPECT_EQ(monitor.End(2, 0), 0u) << "nothing counts before Start";
    monitor.WriteReport();
    EXPECT_FALSE(folder.Exists("PerfLog.txt")) << "nothing is written before Start";

    monitor.Start();
    monitor.Begin(2);
    clock.Advance(5);
    monitor.End(2, 0);
    monitor.WriteReport();
    const std::string first = folder.Read("PerfLog.txt");
    // One uncached lookup of 5 ticks gives 0.005000s, and the cached average is N/A because there
    // were no hits.
    EXPECT_EQ(Block(first, 2), LookupBlock(kTitles[2], "0", "1", "0", "5", "N/A", "0.005000s") + "\r\n");

    monitor.Begin(2);
    clock.Advance(5);
    // After WriteReport, counting stops again and End returns 0.
    EXPECT_EQ(monitor.End(2, 0), 0u) << "nothing counts after the report";
    // Overwrites the first report with a marker, so a second write would be visible.
    folder.Write("PerfLog.txt", std::string("kept"));
    monitor.WriteReport();
    EXPECT_EQ(folder.Read("PerfLog.txt"), "kept") << "a second report writes nothing";
}

TEST(PerfMonitor, EndMeasuresFromTheCategorysLastStartTick) {
    WorkFolder folder;
    plat::DrivenClock clock(100);
    CMVL_PerfMonitor monitor;
    monitor.Start();
    monitor.Begin(3);
    clock.Advance(20);
    EXPECT_EQ(monitor.End(3, 1), 20u);
    clock.Advance(30);
    // With no new Begin, the start tick stays at 100, so 50 ticks have passed by now.
    EXPECT_EQ(monitor.End(3, 1), 50u) << "an End without its Begin measures from the last start";
    monitor.Start();                               // zeroes the totals, keeps the start ticks
    clock.Advance(10);
    // Start removed the two earlier Ends from the totals, so only this one remains in the report:
    // one hit of 60 ticks.
    EXPECT_EQ(monitor.End(3, 1), 60u);
    // A category number past the table returns 0.
    EXPECT_EQ(monitor.End(99, 1), 0u) << "no such category";
    monitor.WriteReport();
    EXPECT_EQ(Block(folder.Read("PerfLog.txt"), 3),
              LookupBlock(kTitles[3], "1", "0", "60", "0", "0.060000s", "N/A") + "\r\n");
}

TEST(PerfMonitor, UnwrittenReportIsWrittenOnDestruction) {
    WorkFolder folder;
    plat::DrivenClock clock(0);
    {
        CMVL_PerfMonitor monitor;
        monitor.Start();
        clock.Advance(2000);
    }
    // Destruction wrote the report because WriteReport was never called. The 2000 ticks show as
    // 2.000000s.
    EXPECT_NE(folder.Read("PerfLog.txt").find("TOTAL UPTIME:\t2.000000s\r\n"), std::string::npos);
}

TEST(PerfMonitor, ClientLookupsAndCreationsAreCounted) {
    WorkFolder folder;
    plat::DrivenClock clock(0);
    datagen::TextTableFile strings;
    strings.languages = {0};
    strings.entries = {{1, {u"Hello"}}};
    datagen::ItemTableFile items;
    items.version = 3;
    items.languages = {1};
    items.entries = {{100, 1, 11, 12, 0x23, {{u"Sword", u"Sharp"}}, {}}};
    // Both tables are written out as files, then loaded through the entity table manager below.
    folder.Write("string.bin", datagen::TextTableFileBytes(strings));
    folder.Write("map.bin", datagen::ItemTableFileBytes(items));
    CZPH_FileLocator locator;
    auto tables = std::make_unique<CMVL_EntityTableManager>();
    tables->SetFileLocator(&locator);
    tables->LoadTable("string.bin", 0);
    tables->LoadMap("map.bin", 1);
    CMVL_TextTable table;
    table.SetStringTable(tables.get());
    auto data = std::make_unique<CMVL_Data>();

    // Start zeroes the totals, so only the calls below are counted.
    g_PerfMonitor.Start();
    char16_t out[64];
    for (int i = 0; i < 3; ++i) table.FormatText(1, out, 64, 0, nullptr);   // one miss, two hits
    table.FormatText(2, out, 64, 0, nullptr);                                // a miss that finds nothing
    // The length is passed by pointer and reset to the buffer size before each call.
    uint32_t length = 64;
    tables->GetItemName(100, 1, out, &length);                               // miss
    length = 64;
    tables->GetItemName(100, 1, out, &length);                               // hit
    length = 64;
    tables->GetItemDescription(100, 1, out, &length);                        // miss
    length = 64;
    tables->GetItemName(555, 1, out, &length);                               // miss, not found
    data->CreateCharacter(0x10000001);
    // The refused creation still counts as a load, which is why category 5 expects 2.
    data->CreateCharacter(0x10000001);                                       // refused, still measured
    data->CreateGameObject(0x20000002);
    data->CreateFloatingText();
    data->FindCharacter(0x10000001);                                         // miss, then cached
    data->FindCharacter(0x10000001);
    data->FindCharacter(0x10000001);
    data->FindGameObject(0x20000002);                                        // miss, then cached
    data->FindGameObject(0x20000002);
    data->FindGameObject(0x20000099);                                        // miss
    g_PerfMonitor.WriteReport();

    const std::string report = folder.Read("PerfLog.txt");
    struct Case { int category; const char* hits; const char* misses; };
    // Strings: the first FormatText(1) misses, the next two hit and the unknown id 2 misses,
    // giving 2 and 2. Items: name miss, name hit, description miss and unknown 555 miss, giving 1
    // and 3. Characters: one miss, then two hits. Game objects: one hit and two misses. UI
    // objects: untouched.
    const Case lookups[] = {{0, "2", "2"}, {1, "1", "3"}, {2, "2", "1"}, {3, "1", "2"}, {4, "0", "0"}};
    for (const Case& c : lookups) {
        SCOPED_TRACE(kTitles[c.category]);
        EXPECT_NE(Block(report, c.category).find(std::string("\tCache Hits:\t") + c.hits + "\r\n\tCache Misses:\t" +
                                                 c.misses + "\r\n"),
                  std::string::npos);
    }
    // Load counts are kept in the misses field: two character creations, one game object, one
    // floating text under combat feedback, and no scene load.
    const Case loads[] = {{5, "", "2"}, {6, "", "1"}, {7, "", "1"}, {8, "", "0"}};
    for (const Case& c : loads) {
        SCOPED_TRACE(kTitles[c.category]);
        EXPECT_NE(Block(report, c.category).find(std::string("\tLoad Count:\t") + c.misses + "\r\n"), std::string::npos);
    }
}
