/*
 * Checks the per-scene usage history kept in sound.bhv. A visit loads the scene's record, counts
 * MarkUsed calls per id, and Save writes the merged scores back only when the driven clock shows
 * the stay was long enough. Expected files are built with the datagen writer and compared byte for
 * byte. This pins down the merge arithmetic, the order of records and how foreign, short or
 * truncated files are handled. Each test runs in a fresh WorkFolder, so sound.bhv starts absent.
 */
#include "Engine/core/UsageHistory.h"

#include "Engine/core/FileLocator.h"
#include "platform/core/Clock.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/UsageHistoryWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using datagen::UsageHistoryBytes;
using datagen::UsageHistoryScene;
using Scores = std::map<uint16_t, uint16_t>;

constexpr size_t kRecord = CZPH_UsageHistory::kRecordSize;

// One visit: load the scene's history, count the uses, stay `ms`, save.
plat::HRESULT Visit(plat::DrivenClock& clock, const char* scene, const std::map<uint32_t, uint32_t>& uses,
                    uint32_t ms = 120000) {
    // Load's result is ignored here. As the file cases below show, a rejected or missing file
    // still leaves the history bound to the scene, so Save can write it.
    CZPH_FileLocator locator;
    CZPH_UsageHistory history;
    history.Load(locator, "sound.bhv", scene);
    for (const auto& [id, n] : uses)
        for (uint32_t i = 0; i < n; ++i) history.MarkUsed(id);
    // Advancing the clock between Load and Save is what makes the stay long enough to be written.
    // The default of 120000 ms is exactly the threshold.
    clock.Advance(ms);
    return history.Save(locator);
}

// The scores the file holds for a scene, as the next visit reads them.
CZPH_UsageHistory Loaded(const char* scene, plat::HRESULT expected = 0) {
    CZPH_FileLocator locator;
    CZPH_UsageHistory history;
    EXPECT_EQ(history.Load(locator, "sound.bhv", scene), expected);
    return history;
}

} // namespace

// Only stays of 120000 ms or more are written. The wrap cases load 60000 ms before the 32-bit tick
// count wraps, so the elapsed time must still come out as 119999 or 120000 across the wrap.
TEST(UsageHistory, VisitsShorterThanTwoMinutesWriteNothing) {
    struct Case { const char* what; uint32_t loadTick; uint32_t stay; bool written; };
    const Case cases[] = {
        {"119 s", 5000, 119999, false},
        {"120 s", 5000, 120000, true},
        {"119 s across the tick count's wrap", 0xFFFFFFFFu - 60000, 119999, false},
        {"120 s across the tick count's wrap", 0xFFFFFFFFu - 60000, 120000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        plat::DrivenClock clock(c.loadTick);
        EXPECT_EQ(Visit(clock, "maps\\town.scn", {{7, 1}}, c.stay), 0);
        EXPECT_EQ(folder.Exists("sound.bhv"), c.written);
    }
}

TEST(UsageHistory, CountsFoldIntoTheScores) {
    struct Case { const char* what; uint16_t stored; uint32_t uses; uint16_t merged; };
    // A stored score of 0 takes the new count as it is. Otherwise the two are averaged with
    // integer halving: (10 + 6) / 2 = 8, (8 + 0) / 2 = 4, (1 + 0) / 2 = 0. The count is capped at
    // 65535 and the sum is kept wider than 16 bits, so (60000 + 65535) / 2 = 62767.
    const Case cases[] = {
        {"first visit takes the count", 0, 10, 10},
        {"then the mean with the new count", 10, 6, 8},
        {"thirty uses after ten", 10, 30, 20},
        {"no use halves", 8, 0, 4},
        {"down to 0", 1, 0, 0},
        {"never used stays 0", 0, 0, 0},
        {"the sum does not wrap and the count stops at 65535", 60000, 70000, 62767},
        {"largest score with the largest count", 65535, 65535, 65535},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        folder.Write("sound.bhv", UsageHistoryBytes({{"town.scn", {{5, c.stored}}}}));
        plat::DrivenClock clock(1000);
        ASSERT_EQ(Visit(clock, "town.scn", {{5, c.uses}}), 0);
        const CZPH_UsageHistory after = Loaded("town.scn");
        EXPECT_EQ(after.Score(5).score, c.merged);
        EXPECT_EQ(after.Score(5).id, 5);
        // An id that was never stored or counted reads as score 0.
        EXPECT_EQ(after.Score(6).score, 0);
    }
}

// Scenes are matched by file name without their folder, ignoring case. A record keeps the spelling
// of the visit that created it, and a new scene is appended after existing ones.
TEST(UsageHistory, OneRecordPerSceneWhateverTheCase) {
    WorkFolder folder;
    plat::DrivenClock clock(1000);
    ASSERT_EQ(Visit(clock, "maps\\Town.scn", {{3, 10}}), 0);
    EXPECT_EQ(folder.Bytes("sound.bhv"), UsageHistoryBytes({{"Town.scn", {{3, 10}}}}));
    ASSERT_EQ(Visit(clock, "maps/cave.scn", {{4, 2}}), 0);
    // Ids 2048 and 100000 are not counted, so the record holds only id 3, merged as (10 + 30) / 2
    // = 20.
    ASSERT_EQ(Visit(clock, "MAPS\\TOWN.SCN", {{3, 30}, {2048, 5}, {100000, 5}}), 0);   // large ids uncounted
    EXPECT_EQ(folder.Bytes("sound.bhv"), UsageHistoryBytes({{"Town.scn", {{3, 20}}}, {"cave.scn", {{4, 2}}}}));
}

TEST(UsageHistory, ForeignOrShortFilesMeanNoHistoryAndAreRepaired) {
    const std::vector<uint8_t> good = UsageHistoryBytes({{"cave.scn", {{1, 9}}}, {"town.scn", {{2, 40}}}});
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(n)); };
    std::vector<uint8_t> badMagic = good;
    badMagic[0] = 'X';
    std::vector<uint8_t> fullName = UsageHistoryBytes({{std::string(255, 'a'), {{2, 7}}}});
    // Overwriting the byte after a 255-character name leaves its field without a terminating zero.
    // 8 is the header length the cut cases below rely on.
    fullName[8 + 255] = 'a';            // no terminating zero inside the field
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        plat::HRESULT load;
        uint16_t townScore;                 // what the visit reads for id 2
        std::vector<UsageHistoryScene> after;
    };
    // A bad magic, another version or a file shorter than the 8-byte header makes Load fail, and
    // the next save writes only this scene. A header alone or a truncated record loads without
    // error. Whole records before the cut are kept and the cut record is dropped. With the whole
    // file, town reads 40, and a visit with no uses halves it to 20.
    const std::vector<Case> cases = {
        {"whole file", good, 0, 40, {{"cave.scn", {{1, 9}}}, {"town.scn", {{2, 20}}}}},
        {"wrong version: replaced by this scene only", UsageHistoryBytes({{"town.scn", {{2, 40}}}}, 101),
         plat::E_FAIL, 0, {{"town.scn", {}}}},
        {"wrong magic", badMagic, plat::E_FAIL, 0, {{"town.scn", {}}}},
        {"shorter than the header", cut(7), plat::E_FAIL, 0, {{"town.scn", {}}}},
        {"header only", cut(8), 0, 0, {{"town.scn", {}}}},
        {"one whole record and a cut one", cut(8 + kRecord + 300), 0, 0, {{"cave.scn", {{1, 9}}}, {"town.scn", {}}}},
        {"the scene's own record cut short", cut(8 + 2 * kRecord - 1), 0, 0,
         {{"cave.scn", {{1, 9}}}, {"town.scn", {}}}},
        {"a name that fills its field", fullName, 0, 0,
         {{std::string(255, 'a'), {{2, 7}}}, {"town.scn", {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WorkFolder folder;
        folder.Write("sound.bhv", c.file);
        plat::DrivenClock clock(1000);
        const CZPH_UsageHistory read = Loaded("town.scn", c.load);
        EXPECT_EQ(read.Score(2).score, c.townScore);
        ASSERT_EQ(Visit(clock, "town.scn", {}), 0);
        std::vector<uint8_t> expected = UsageHistoryBytes(c.after);
        if (c.after.front().name.size() == 255) expected[8 + 255] = 'a';   // the stored name keeps its full field
        EXPECT_EQ(folder.Bytes("sound.bhv"), expected);
    }
}

// TopIds lists ids by falling score, stopping at the limit or at the first zero score. A scene
// with an empty record, or no record at all, gives an empty list.
TEST(UsageHistory, RankingStopsAtTheFirstZeroOrTheLimit) {
    WorkFolder folder;
    Scores many;
    // Ids 100 to 159 get scores 900 down to 841, so the top three are 100, 101 and 102.
    for (uint16_t id = 100; id < 160; ++id) many[id] = static_cast<uint16_t>(1000 - id);
    folder.Write("sound.bhv", UsageHistoryBytes({{"few.scn", {{9, 3}, {4, 7}, {1500, 5}}}, {"many.scn", many}, {"new.scn", {}}}));
    struct Case { const char* scene; size_t limit; std::vector<uint16_t> ids; };
    const Case cases[] = {
        {"few.scn", 50, {4, 1500, 9}},
        {"few.scn", 2, {4, 1500}},
        {"new.scn", 50, {}},
        {"unknown.scn", 50, {}},
        {"many.scn", 3, {100, 101, 102}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        EXPECT_EQ(Loaded(c.scene).TopIds(c.limit), c.ids);
    }
    EXPECT_EQ(Loaded("many.scn").TopIds(50).size(), 50u);
}

// A history that was never loaded returns 0 from Save and creates no file. One loaded from a path
// whose folder does not exist returns E_FAIL once the stay is long enough.
TEST(UsageHistory, UnwritableFileFailsAndNothingBindsBeforeLoad) {
    WorkFolder folder;
    CZPH_FileLocator locator;
    plat::DrivenClock clock(1000);
    CZPH_UsageHistory unbound;
    clock.Advance(200000);
    EXPECT_EQ(unbound.Save(locator), 0);
    EXPECT_FALSE(folder.Exists("sound.bhv"));

    CZPH_UsageHistory history;
    history.Load(locator, "no_such_folder/sound.bhv", "town.scn");
    clock.Advance(120000);
    EXPECT_EQ(history.Save(locator), plat::E_FAIL);
}
