// The effect manager over effect files of the datagen writer whose one element entry is left unfilled
// (what the manager does with an effect does not depend on what the effect shows): ids and names, the pool and the cache, expiry on the
// engine's time, scene filing, precaching, the scene's handles and the console lines.
#include "tests/Engine/world/VFXManagerDoubles.h"
#include "tests/support/TempFolder.h"
#include "platform/core/Clock.h"
#include "tools/datagen/DefinitionListWriters.h"
#include "tools/datagen/UsageHistoryWriter.h"
#include "tools/datagen/VFXFileWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace vfxfix;

namespace {

// An effect with one counted element entry and nothing written for it. The radius defaults to 100,
// under the 5000 cap.
datagen::VfxFile Bare(uint32_t flags, float duration, float radius = 100.0f) {
    datagen::VfxFile f;
    f.flags = flags;
    f.duration = duration;
    f.radius = radius;
    f.count = 1;
    return f;
}

// Produces fx000.zfx to fx159.zfx, each zero-padded to three digits.
std::string Numbered(int i) {
    char name[32];
    std::snprintf(name, sizeof name, "fx%03d.zfx", i);
    return name;
}

Matrix4 At(float x, float y, float z) {
    Matrix4 m(true);
    m.MakeTranslationXYZ(x, y, z);
    return m;
}

} // namespace

class VFXManagerTest : public ::testing::Test {
protected:
    static constexpr int kNumbered = 160;

    // The list names ids 0, 1, 2 and 5, and the 160 numbered effects take ids 100 to 259, leaving
    // 3 and 4 unnamed. Load counts are cleared after setup, so a test sees only its own file
    // reads.
    void SetUp() override {
        Write("one.zfx", Bare(0, 1.0f));
        Write("loop.zfx", Bare(CZPH_VFX::kLoops, 1.0f));
        Write("big.zfx", Bare(0, 1.0f, 9000.0f));
        datagen::VfxFile events = Bare(0, 2.0f);
        events.tracks = {{{7, 1, 0, 0, 0.5f}}};
        Write("events.zfx", events);
        std::vector<datagen::IdName> names = {{0, "one.zfx"}, {1, "loop.zfx"}, {2, "events.zfx"}, {5, "big.zfx"}};
        for (int i = 0; i < kNumbered; ++i) {
            Write(Numbered(i), Bare(0, 1.0f));
            names.push_back({100 + i, Numbered(i)});
        }
        m_folder.Write("VFXList.txt", datagen::IdNameListText(names));
        m_locator.AddSearchDir(m_folder.Path().c_str());
        m_engine.locator = &m_locator;
        m_engine.scene = &m_scene;
        m_manager.SetEngine(&m_engine);
        ASSERT_EQ(m_manager.LoadNames("VFXList.txt", m_locator), plat::S_OK);
        m_locator.loads.clear();
    }

    void Write(const std::string& name, const datagen::VfxFile& file) {
        m_folder.Write(name, datagen::WriteVfxFile(file));
    }
    CZPH_VFXInstance* Create(const std::string& name, float time = 0.0f, const Matrix4& at = Matrix4(true)) {
        return m_manager.CreateByName(name.c_str(), at, nullptr, time);
    }
    Counts Now() const { return CountsOf(m_manager); }

    TempFolder m_folder;
    CountingLocator m_locator;
    EffectScene m_scene;
    RecordingVFXEngine m_engine;
    // Declared after the engine, scene and locator it points at, so it is destroyed before them.
    CZPH_VFXManager m_manager{nullptr};
};

TEST_F(VFXManagerTest, IdsAndNamesThatPlayNothing) {
    const std::string longName(256, 'a');
    struct Case { const char* what; uint32_t id; const char* name; const char* logged; };
    // The highest id is 259, so the list's count is 260 and id 260 is the first out of range. Id 3
    // lies inside the list but has no name and fails silently, like an empty name. The
    // 256-character name is logged as a failed load, yet the locator is never asked for it.
    const Case cases[] = {
        {"the id equal to the list's count", 260, nullptr, "ERROR: VFX ID out of range (260) \n"},
        {"an id far past the list", 70000, nullptr, "ERROR: VFX ID out of range (70000) \n"},
        {"an id the list does not name", 3, nullptr, nullptr},
        {"an empty name", 0, "", nullptr},
        {"no such file", 0, "missing.zfx", "ERROR: Failed to load missing.zfx\n"},
        {"a name over 255 characters", 0, longName.c_str(), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_engine.log.clear();
        CZPH_VFXInstance* made = c.name ? m_manager.CreateByName(c.name, Matrix4(true), nullptr, 0.0f)
                                        : m_manager.PlayById(c.id, Matrix4(true), nullptr, 0.0f);
        EXPECT_EQ(made, nullptr);
        // The long name's message is built at run time, so it is compared separately from the
        // fixed strings.
        if (c.name == longName.c_str()) EXPECT_EQ(m_engine.log, (std::vector<std::string>{"ERROR: Failed to load " + longName + "\n"}));
        else if (c.logged) EXPECT_EQ(m_engine.log, (std::vector<std::string>{c.logged}));
        else EXPECT_TRUE(m_engine.log.empty());
        EXPECT_EQ(Now(), Counts{});
        EXPECT_EQ(m_scene.inserts, 0);
    }
    EXPECT_EQ(m_locator.loads.count(longName), 0u) << "a name too long is not looked for";
}

// Two plays of id 0 and one of id 5 leave the usage history at 2 and 1, since each play counts
// against its id. An effect with no owner is filed as a scene entity of kind 3 whose user is the
// manager, centred on the matrix's translation.
TEST_F(VFXManagerTest, PlayByIdCountsTheUseAndKeepsTheName) {
    CZPH_VFXInstance* one = m_manager.PlayById(0, At(1, 2, 3), nullptr, 4.0f);
    ASSERT_NE(one, nullptr);
    m_manager.PlayById(0, Matrix4(true), nullptr, 4.0f);
    m_manager.PlayById(5, Matrix4(true), nullptr, 4.0f);
    EXPECT_STREQ(one->Name(), "one.zfx");
    EXPECT_EQ(m_engine.history.Count(0), 2u);
    EXPECT_EQ(m_engine.history.Count(5), 1u);
    EXPECT_FLOAT_EQ(one->StartTime(), 4.0f);
    EXPECT_EQ(one->Owner(), nullptr);
    EXPECT_EQ(one->Entity().kind, 3u);
    EXPECT_EQ(one->Entity().user, &m_manager);
    EXPECT_FLOAT_EQ(one->Entity().centre.y, 2.0f);
    EXPECT_FLOAT_EQ(one->Effect().World().m[3][2], 3.0f);
    EXPECT_TRUE(m_scene.Holds(one->Entity()));
}

// A file radius of 9000 is cut to 5000, and 100 is kept. The entity's radius and its x and z half
// extents all take the capped value.
TEST_F(VFXManagerTest, RadiusIsCappedAt5000) {
    struct Case { const char* what; const char* name; float radius; };
    const Case cases[] = {{"9000 in the file", "big.zfx", 5000.0f}, {"100 in the file", "one.zfx", 100.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_VFXInstance* made = Create(c.name);
        ASSERT_NE(made, nullptr);
        EXPECT_FLOAT_EQ(made->Entity().radius, c.radius);
        EXPECT_FLOAT_EQ(made->Entity().halfExtents.x, c.radius);
        EXPECT_FLOAT_EQ(made->Entity().halfExtents.z, c.radius);
    }
}

// Names match regardless of case. ONE.ZFX is copied from the live one.zfx with the same name hash
// and no file read. Once both are released, a new play takes one of them from the cache and
// restarts it at the new time.
TEST_F(VFXManagerTest, LiveTwinsReadTheFileOnceAndTheCacheNone) {
    CZPH_VFXInstance* first = Create("one.zfx");
    CZPH_VFXInstance* second = Create("ONE.ZFX");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(m_locator.loads["one.zfx"], 1);
    EXPECT_EQ(m_locator.loads["ONE.ZFX"], 0) << "copied from the live twin";
    EXPECT_EQ(first->NameHash(), second->NameHash());
    m_manager.Release(first);
    m_manager.Release(second);
    EXPECT_EQ(Now(), (Counts{0, 0, 2}));
    CZPH_VFXInstance* again = Create("one.zfx", 3.0f);
    EXPECT_TRUE(again == first || again == second);
    EXPECT_EQ(m_locator.loads["one.zfx"], 1) << "found in the cache";
    EXPECT_FLOAT_EQ(again->StartTime(), 3.0f) << "a cached effect starts again";
    EXPECT_EQ(Now(), (Counts{0, 1, 1}));
}

// Created at 2 with a duration of 1, the one-shot lives while the time is below 3 and goes to the
// cache and out of the scene at 3. The loop has no owner yet holds the first count at 1, and it
// stays filed until released.
TEST_F(VFXManagerTest, OneShotsExpireByDurationAndLoopsOnlyByRelease) {
    CZPH_VFXInstance* one = Create("one.zfx", 2.0f);
    CZPH_VFXInstance* loop = Create("loop.zfx", 2.0f);
    ASSERT_NE(one, nullptr);
    ASSERT_NE(loop, nullptr);
    struct Step { const char* what; float t; Counts counts; bool oneFiled; };
    const Step steps[] = {
        {"half way", 2.5f, {1, 1, 0}, true},
        {"just before the duration", 2.999f, {1, 1, 0}, true},
        {"the duration reached", 3.0f, {1, 0, 1}, false},
        {"much later", 100.0f, {1, 0, 1}, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        m_manager.Update(s.t);
        EXPECT_EQ(Now(), s.counts);
        EXPECT_EQ(m_scene.Holds(one->Entity()), s.oneFiled);
        EXPECT_TRUE(m_scene.Holds(loop->Entity()));
    }
    EXPECT_EQ(one->Where(), CZPH_VFXInstance::Place::kCached);
    m_manager.Release(loop);
    EXPECT_EQ(Now(), (Counts{0, 0, 2}));
    EXPECT_FALSE(m_scene.Holds(loop->Entity()));
    EXPECT_EQ(m_scene.strayRemoves, 0);
}

// A second release of an already cached effect only logs an error. Counts, scene removals and
// cached entries stay unchanged, so each effect is later found in the cache exactly once.
TEST_F(VFXManagerTest, ReleasingTwiceIsLoggedAndChangesNothing) {
    CZPH_VFXInstance* one = Create("one.zfx");
    CZPH_VFXInstance* other = Create("fx000.zfx");
    m_manager.Release(one);
    m_engine.log.clear();
    m_manager.Release(one);
    EXPECT_EQ(m_engine.log, (std::vector<std::string>{"ERROR: VFX released while not playing (one.zfx)\n"}));
    EXPECT_EQ(Now(), (Counts{0, 1, 1}));
    EXPECT_EQ(m_scene.removes, 1);
    EXPECT_EQ(m_scene.strayRemoves, 0);
    m_manager.Update(5.0f);                                 // the other expires into the cache
    m_manager.Release(other);
    EXPECT_EQ(Now(), (Counts{0, 0, 2}));
    EXPECT_EQ(Create("one.zfx"), one);
    EXPECT_EQ(Create("fx000.zfx"), other);
    EXPECT_EQ(Now(), (Counts{0, 2, 0})) << "each cached once, each found once";
}

// Both ways of finishing start from an empty cache. After 150 effects finish, the cache keeps 149
// and frees the first to finish, so fx000 must be read again while fx001 is still found.
TEST_F(VFXManagerTest, TheCacheKeeps149AndRecyclesTheOldest) {
    struct Case { const char* what; bool byUpdate; };
    for (const Case& c : {Case{"expired by Update", true}, Case{"released", false}}) {
        SCOPED_TRACE(c.what);
        m_manager.ClearCache();
        m_locator.loads.clear();
        std::vector<CZPH_VFXInstance*> made;
        for (int i = 0; i < 150; ++i) made.push_back(Create(Numbered(i), 0.0f));
        ASSERT_EQ(Now(), (Counts{0, 150, 0}));
        if (c.byUpdate) m_manager.Update(1.0f);
        else for (CZPH_VFXInstance* m : made) m_manager.Release(m);
        EXPECT_EQ(Now(), (Counts{0, 0, 149}));
        EXPECT_EQ(made[0]->Where(), CZPH_VFXInstance::Place::kFree) << "the first to finish is the oldest";
        Create(Numbered(1));
        EXPECT_EQ(m_locator.loads[Numbered(1)], 1) << "still cached";
        Create(Numbered(0));
        EXPECT_EQ(m_locator.loads[Numbered(0)], 2) << "recycled: read again";
    }
}

// Alternating loops and one-shots fill the pool with 250 of each, and the 501st returns null
// without a log line. ReleaseAll sends all 500 back, the cache keeps 149, and the scene is left
// empty.
TEST_F(VFXManagerTest, ThePoolHolds500) {
    for (int i = 0; i < 500; ++i) ASSERT_NE(Create(i % 2 ? "one.zfx" : "loop.zfx"), nullptr) << i;
    m_engine.log.clear();
    EXPECT_EQ(Create("one.zfx"), nullptr);
    EXPECT_TRUE(m_engine.log.empty()) << "a full pool is silent";
    EXPECT_EQ(Now(), (Counts{250, 250, 0}));
    m_manager.ReleaseAll();
    EXPECT_EQ(Now(), (Counts{0, 0, 149})) << "the rest went back to the pool";
    EXPECT_TRUE(m_scene.filed.empty());
}

// events.zfx has one event of type 7 at 0.5. Drawing at time 1 updates the elements but fires
// nothing. The scene's update at 1 then fires the event, and an update at 1.5 finds nothing new.
TEST_F(VFXManagerTest, SceneCallsFireKeyEventsOnlyWhenNotDrawn) {
    CZPH_VFXInstance* fx = Create("events.zfx", 0.0f, At(0, 0, 0));
    ASSERT_NE(fx, nullptr);
    fx->Entity().world = At(7, 8, 9);
    struct Step { const char* what; bool drawn; float t; size_t heard; };
    const Step steps[] = {
        {"drawn past the event: elements updated, no event", true, 1.0f, 0},
        {"near and not drawn: the events up to t", false, 1.0f, 1},
        {"not drawn again: nothing new", false, 1.5f, 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        m_engine.time = s.t;
        if (s.drawn) fx->Entity().Render(nullptr, 10.0f);
        else fx->Entity().Update(s.t);
        EXPECT_EQ(m_engine.sink.heard.size(), s.heard);
    }
    EXPECT_FLOAT_EQ(fx->Effect().World().m[3][0], 7.0f) << "drawn, the effect takes the entity's matrix";
    EXPECT_EQ(m_engine.sink.heard[0].type, 7u);
}

// PlaceEffect on an effect with no owner returns null and files it again: one removal and a second
// insert at the new centre, with both the entity and the effect taking the new matrix. Once the
// effect is cached it is not filed again.
TEST_F(VFXManagerTest, PlaceEffectFilesAWorldEffectAgain) {
    CZPH_VFXInstance* fx = Create("loop.zfx", 0.0f, At(1, 1, 1));
    EXPECT_EQ(m_manager.PlaceEffect(fx, At(50, 60, 70)), nullptr);
    EXPECT_EQ(m_scene.removes, 1);
    EXPECT_EQ(m_scene.inserts, 2);
    EXPECT_FLOAT_EQ(m_scene.centres.back().x, 50.0f) << "filed by its new centre";
    EXPECT_FLOAT_EQ(fx->Entity().world.m[3][2], 70.0f);
    EXPECT_FLOAT_EQ(fx->Effect().World().m[3][1], 60.0f);
    m_manager.Release(fx);
    EXPECT_EQ(m_manager.PlaceEffect(fx, At(0, 0, 0)), nullptr);
    EXPECT_EQ(m_scene.inserts, 2) << "a cached effect is not filed again";
}

// Scores fall from 500 for ids 100 onward. With three scored, precaching stops at the first zero
// score after 3 effects. With forty scored, it stops after 37. The log holds only a start line and
// a finish line carrying the count.
TEST_F(VFXManagerTest, PrecacheStopsAtAZeroScoreOrAfter37) {
    struct Case { const char* what; int scored; int32_t processed; };
    const Case cases[] = {{"three scored, then 0", 3, 3}, {"forty scored", 40, 37}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_manager.ClearCache();
        datagen::UsageHistoryScene scene{"town.scn", {}};
        for (int i = 0; i < c.scored; ++i) scene.scores[static_cast<uint16_t>(100 + i)] = static_cast<uint16_t>(500 - i);
        m_folder.Write("vfx.bhv", datagen::UsageHistoryBytes({scene}));
        ASSERT_EQ(m_engine.history.Load(m_locator, m_folder.Unix("vfx.bhv").c_str(), "town.scn"), plat::S_OK);
        m_engine.log.clear();
        m_manager.Precache();
        EXPECT_EQ(Now(), (Counts{0, 0, c.processed})) << "each loaded effect waits in the cache";
        ASSERT_EQ(m_engine.log.size(), 2u);
        EXPECT_EQ(m_engine.log.front(), "***Precaching VFX...\n");
        EXPECT_EQ(m_engine.log.back(), "***Finish Precaching VFX (" + std::to_string(c.processed) + ")...\n");
    }
}

// The handle of a scene effect sets the flags of its filed entity, and the calls with -1 and
// kInstances leave that entity's flags as they were. After ReleaseAll, a flag change does not
// reach the cached effect. Playing the same name again returns the same handle with the flags back
// at 0.
TEST_F(VFXManagerTest, SceneFileEffectsByHandle) {
    plat::D3DMATRIX m;
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1.0f;
    m.m[3][0] = 25.0f;
    const int32_t handle = m_manager.CreateSceneEffect("loop.zfx", m, 6.0f);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(m_manager.CreateSceneEffect("missing.zfx", m, 6.0f), -1);
    m_manager.SetEffectFlags(handle, kEntitySkip);
    m_manager.SetEffectFlags(-1, 1);
    m_manager.SetEffectFlags(CZPH_VFXManager::kInstances, 1);
    ASSERT_EQ(m_scene.filed.size(), 1u);
    const CZPH_SceneEntity& entity = *m_scene.filed[0];      // the pool's instances stay where they are
    EXPECT_EQ(entity.flags, kEntitySkip);
    EXPECT_FLOAT_EQ(entity.centre.x, 25.0f);
    m_manager.ReleaseAll();
    m_manager.SetEffectFlags(handle, kEntityLaterPass);
    EXPECT_EQ(entity.flags, kEntitySkip) << "the flags of a cached effect are not set";
    ASSERT_EQ(m_manager.CreateSceneEffect("loop.zfx", m, 7.0f), handle);
    EXPECT_EQ(entity.flags, 0u) << "taken from the cache, the entity starts afresh";
}

// The driven clock starts at 1500, printed as 1.500 beside frame 7, and moves only by Advance.
// With statistics off nothing is printed. After ReleaseAll, the two one.zfx plays come from the
// cache, the first loop.zfx is loaded, and the second is copied from its live twin.
TEST_F(VFXManagerTest, StatisticsLinesOnTheConsole) {
    plat::DrivenClock clock(1500);
    m_engine.frame = 7;
    Create("one.zfx");
    Create("one.zfx");
    EXPECT_TRUE(m_engine.console.empty()) << "statistics off";
    m_engine.statistics = 1;
    m_manager.ReleaseAll();
    Create("one.zfx");
    Create("one.zfx");
    clock.Advance(250);
    Create("loop.zfx");
    EXPECT_EQ(m_engine.console, (std::vector<std::string>{"Time = 1.500 (7), Found from cache VFX...",
                                                          "Time = 1.500 (7), Found from cache VFX...",
                                                          "Time = 1.750 (7), Loading VFX..."}));
    m_engine.console.clear();
    Create("loop.zfx");
    EXPECT_EQ(m_engine.console, (std::vector<std::string>{"Time = 1.750 (7), Copying VFX..."}));
}

// ClearCache drops both live and cached effects, takes them out of the scene and logs two lines.
// Afterwards, fx001.zfx must be read from its file again.
TEST_F(VFXManagerTest, ClearCacheEmptiesEverything) {
    Create("one.zfx");
    Create("loop.zfx");
    m_manager.Release(Create("fx001.zfx"));
    m_engine.log.clear();
    m_manager.ClearCache();
    EXPECT_EQ(Now(), Counts{});
    EXPECT_TRUE(m_scene.filed.empty());
    EXPECT_EQ(m_engine.log, (std::vector<std::string>{"Clearing VFX cache...", "Done!\n"}));
    m_locator.loads.clear();
    ASSERT_NE(Create("fx001.zfx"), nullptr);
    EXPECT_EQ(m_locator.loads["fx001.zfx"], 1) << "nothing cached any more";
}
