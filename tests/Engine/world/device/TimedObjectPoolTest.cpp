// Timed objects on the driven clock: ambient spawners' windows, intervals, chances, offsets and turns; the
// objects and effects they make with their expiries in engine time and time of day; clearing and a full pool.
#include "Engine/model/AnimInstance.h"
#include "Engine/model/AnimSet.h"
#include "Engine/world/TimedObjectPool.h"
#include "Engine/world/VFXInstance.h"
#include "Engine/world/VFXManager.h"
#include "tests/Engine/world/VFXManagerDoubles.h"
#include "tests/Engine/world/device/GameObjectsFixture.h"
#include "tools/datagen/VFXFileWriter.h"

#include <gtest/gtest.h>

namespace {

// A clock double for the pool. Its default time of day, 43200, is halfway through the 86400-second
// day that the default spawner window spans.
struct TimedEngine : CZPH_TimedObjectEngine {
    float EngineTime() const override { return time; }
    float TimeOfDay() const override { return tod; }
    int32_t SkyDetail() const override { return skyDetail; }
    float time = 100.0f, tod = 43200.0f;
    int32_t skyDetail = 1;
};

// A spawner that passes every check by default, so each test changes only the field it exercises.
// It has an identity matrix, a whole-day window and chance 100. Its extent of 5 on x and z and 0
// on y is what the offset test's numbers rely on.
CZPH_AmbientSpawner Spawner(const char* name) {
    CZPH_AmbientSpawner s;
    s.matrix = plat::D3DMATRIX{};
    for (int i = 0; i < 4; ++i) s.matrix.m[i][i] = 1.0f;
    s.position = {10.0f, 20.0f, 30.0f};
    s.extent = {5.0f, 0.0f, 5.0f};
    s.windowStart = 0.0f;
    s.windowEnd = 86400.0f;
    s.chance = 100;
    s.lifetime = 60.0f;
    s.spawnName = name;
    return s;
}

} // namespace

// The fixture joins the pool to the clock double, a real effect manager, and the object manager
// from GameObjectsTest. "puff.zfx" is a one-sprite effect whose 2.5 s duration sets an effect
// entry's expiry.
class TimedObjectsTest : public GameObjectsTest {
protected:
    void SetUp() override {
        GameObjectsTest::SetUp();
        datagen::VfxElement sprite;
        sprite.kind = 3;
        sprite.texture = "a.tga";
        sprite.frameSize = 4;
        sprite.frameCount = 1;
        datagen::VfxFile puff;
        puff.duration = 2.5f;
        puff.elements = {sprite};
        m_data.Write("puff.zfx", FileBytes(datagen::WriteVfxFile(puff)));
        m_vfxEngine.locator = &m_locator;
        m_vfxEngine.scene = &m_scene;
        m_effects = std::make_unique<CZPH_VFXManager>(m_renderer.get());
        m_effects->SetEngine(&m_vfxEngine);
        // The effect manager is created before this call, because the pool is handed its pointer
        // here.
        m_pool.SetServices(&m_clock, m_effects.get(), m_manager.get());
    }
    // The pool is cleared while m_effects and the base fixture's object manager still exist. This
    // keeps anything the pool holds from outliving the services it was given.
    void TearDown() override {
        m_pool.Clear();
        m_effects.reset();
        GameObjectsTest::TearDown();
    }
    // Every object the manager holds, tagged or untagged. Tests compare this with LiveCount to
    // show that each live entry stands for one object.
    int32_t Objects() {
        int32_t untagged = 0, tagged = 0;
        m_manager->GetCounts(untagged, tagged);
        return untagged + tagged;
    }

    TimedEngine m_clock;
    vfxfix::RecordingVFXEngine m_vfxEngine;
    std::unique_ptr<CZPH_VFXManager> m_effects;
    CZPH_TimedObjectPool m_pool;
};

// Start 72000 lies after end 18000, so the window wraps past midnight: 80000 and 3600 fall inside,
// 43200 falls outside, and both bounds count as inside.
TEST_F(TimedObjectsTest, WindowsAcrossMidnight) {
    CZPH_AmbientSpawner s = Spawner("tree.zpm");
    s.windowStart = 72000.0f;
    s.windowEnd = 18000.0f;
    struct Case { float tod; bool spawns; };
    const Case cases[] = {{80000.0f, true}, {3600.0f, true}, {43200.0f, false}, {72000.0f, true}, {18000.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tod);
        m_clock.tod = c.tod;
        const int32_t before = m_pool.LiveCount();
        EXPECT_EQ(m_pool.SpawnFrom(s), plat::S_OK);
        EXPECT_EQ(m_pool.LiveCount(), before + (c.spawns ? 1 : 0));
        // Outside its window SpawnFrom still returns S_OK and makes nothing, yet it moves
        // lastSpawn to the clock's engine time.
        if (!c.spawns) {
            EXPECT_FLOAT_EQ(s.lastSpawn, m_clock.time) << "the last spawn follows the clock outside";
        }
    }
}

// With interval 10, the spawn at 100 blocks 105 and lets 110 through. The step at 112, outside the
// window, moves lastSpawn to 112, so 115 and 121.9 stay blocked. 122 spawns, which shows that a
// gap of exactly the interval is enough.
TEST_F(TimedObjectsTest, IntervalsAndReEntry) {
    CZPH_AmbientSpawner s = Spawner("tree.zpm");
    s.interval = 10.0f;
    s.windowEnd = 50000.0f;
    struct Step { float time, tod; bool spawns; };
    const Step steps[] = {
        {100.0f, 40000.0f, true}, {105.0f, 40000.0f, false}, {110.0f, 40000.0f, true},
        {112.0f, 60000.0f, false},                            // outside: the last spawn is now 112
        {115.0f, 40000.0f, false}, {121.9f, 40000.0f, false}, {122.0f, 40000.0f, true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.time);
        m_clock.time = step.time;
        m_clock.tod = step.tod;
        const int32_t before = m_pool.LiveCount();
        m_pool.SpawnFrom(s);
        EXPECT_EQ(m_pool.LiveCount(), before + (step.spawns ? 1 : 0));
    }
}

// Chance 0 never spawns and chance 100 always does, so 50 rounds give 50 objects. Repeated spawns
// at one unchanged time pass, because the default spawner sets no interval.
TEST_F(TimedObjectsTest, ChanceAndSkyDetail) {
    CZPH_AmbientSpawner never = Spawner("tree.zpm");
    never.chance = 0;
    CZPH_AmbientSpawner always = Spawner("tree.zpm");
    for (int i = 0; i < 50; ++i) {
        m_pool.SpawnFrom(never);
        m_pool.SpawnFrom(always);
    }
    EXPECT_EQ(m_pool.LiveCount(), 50);
    // With SkyDetail 2 the spawner makes nothing. Unlike the outside-window case it also leaves
    // lastSpawn alone, and -7 is a marker that would show any write.
    m_clock.skyDetail = 2;
    always.lastSpawn = -7.0f;
    m_pool.SpawnFrom(always);
    EXPECT_EQ(m_pool.LiveCount(), 50);
    EXPECT_FLOAT_EQ(always.lastSpawn, -7.0f) << "a resting spawner is left untouched";
}

// Seeded with 99, the pool's dice give 361 (the chance roll), then 23235, 20319, 25409, 14190, 7327 and 21586.
// An offset die d moves by d x 10 / 32767 - 5 within the extent of 5 (none along y, whose extent is 0); a turn
// die d turns by d x 4 pi / 32767 - 2 pi. Worked out: the offsets 23235 -> 2.090976 and 25409 -> 2.754448,
// the turn 23235 -> 2.627598 (cos -0.870787, sin 0.491660), the turns 14190 -> -0.841222, 7327 -> -3.473230
// and 21586 -> 1.995195 about the three axes.
TEST_F(TimedObjectsTest, OffsetsAndTurnsComeFromTheDice) {
    // Flags 0x1 moves the object by the offset dice only. Flags 0x8 turns it about the third axis
    // only, so the rows are (cos, -sin, 0), (sin, cos, 0) of 2.627598 and x, z stay at 10, 30.
    // Flags 0xF applies all three turns and the offset. Worked: x = 10 + 2.090976 = 12.090976 and
    // z = 30 + 2.754448 = 32.754448.
    struct Case {
        const char* what;
        uint32_t flags;
        float rows[3][3];
        float x, z;
    };
    const Case cases[] = {
        {"offset only", 0x1, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, 12.090976f, 32.754448f},
        {"third axis only", 0x8, {{-0.870787f, -0.491660f, 0}, {0.491660f, -0.870787f, 0}, {0, 0, 1}}, 10.0f, 30.0f},
        {"all three axes and offset", 0xF,
         {{0.389335f, -0.507477f, -0.768691f}, {-0.861631f, -0.495651f, -0.109188f}, {-0.325592f, 0.704839f, -0.630232f}},
         12.090976f, 32.754448f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_AmbientSpawner s = Spawner("tree.zpm");
        s.flags = c.flags;
        // Reseeding before each spawn makes every case read the same dice from the chance roll
        // onwards. It is also why the single-turn case reuses 23235.
        m_pool.Random().Seed(99);
        ASSERT_EQ(m_pool.SpawnFrom(s), plat::S_OK);
        ASSERT_NE(m_pool.FirstLive(), nullptr);
        // The entry's object is a game-object record, and its object's world matrix holds the
        // spawner's placement, with the translation in row 3.
        const auto* record = static_cast<const CZPH_GameObjectRecord*>(m_pool.FirstLive()->object);
        const Matrix4& world = record->object->world;
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k) EXPECT_NEAR(world.m[r][k], c.rows[r][k], 1e-5f) << r << k;
        EXPECT_NEAR(world.m[3][0], c.x, 2e-5f);
        EXPECT_FLOAT_EQ(world.m[3][1], 20.0f);
        EXPECT_NEAR(world.m[3][2], c.z, 2e-5f);
        // Clearing here lets FirstLive return the next case's entry.
        m_pool.Clear();
    }
}

// An effect entry's expiry is the spawn time plus the effect's own duration, 50 + 2.5 = 52.5,
// whatever the 9999 lifetime says. Update keeps it at 52.4 and drops it at exactly 52.5.
TEST_F(TimedObjectsTest, EffectsExpireByTheirOwnLifetime) {
    CZPH_AmbientSpawner s = Spawner("puff.zfx");
    s.flags = 0x20 | 0x40 | 0x80;
    s.lifetime = 9999.0f;
    m_clock.time = 50.0f;
    ASSERT_EQ(m_pool.SpawnFrom(s), plat::S_OK);
    const CZPH_TimedObject* entry = m_pool.FirstLive();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->flags, kTimedEffect);
    EXPECT_FLOAT_EQ(entry->expiry, 52.5f);
    m_clock.time = 52.4f;
    m_pool.Update();
    EXPECT_EQ(m_pool.LiveCount(), 1);
    m_clock.time = 52.5f;
    m_pool.Update();
    EXPECT_EQ(m_pool.LiveCount(), 0);
    // By now the puff has expired, so the pool is empty. A file that cannot be found fails the
    // spawn and leaves every entry free.
    CZPH_AmbientSpawner missing = Spawner("none.zfx");
    missing.flags = 0x20;
    EXPECT_EQ(m_pool.SpawnFrom(missing), plat::E_FAIL);
    EXPECT_EQ(m_pool.FreeCount(), CZPH_TimedObjectPool::kEntries) << "a failed spawn takes no entry";
}

// The expiry is counted in time of day: 82800 + 36000 = 118800, which wraps to 118800 - 86400 =
// 32400 the next morning. So 84600 and 1800, though smaller than the start, keep the entry, 32399
// keeps it and 32400 drops it. Objects() falling with LiveCount shows that the object goes with
// its entry.
TEST_F(TimedObjectsTest, ATenHourExpiryAtElevenWaitsForTheNextMorning) {
    CZPH_AmbientSpawner s = Spawner("tree.zpm");
    s.flags = 0x40;
    s.lifetime = 36000.0f;
    m_clock.tod = 82800.0f;
    ASSERT_EQ(m_pool.SpawnFrom(s), plat::S_OK);
    struct Step { float tod; int32_t live; };
    const Step steps[] = {{84600.0f, 1}, {1800.0f, 1}, {32399.0f, 1}, {32400.0f, 0}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.tod);
        m_clock.tod = step.tod;
        m_pool.Update();
        EXPECT_EQ(m_pool.LiveCount(), step.live);
        EXPECT_EQ(Objects(), step.live);
    }
}

// Filling all kEntries (500 by the counts below) leaves no free entry. The next spawn fails before
// making any object. Clear then frees every entry, destroys every object and leaves the library
// empty.
TEST_F(TimedObjectsTest, AFullPoolMakesNothingAndClearEmptiesIt) {
    CZPH_AmbientSpawner s = Spawner("tree.zpm");
    for (int i = 0; i < CZPH_TimedObjectPool::kEntries; ++i) ASSERT_EQ(m_pool.SpawnFrom(s), plat::S_OK);
    EXPECT_EQ(m_pool.FreeCount(), 0);
    EXPECT_EQ(m_pool.SpawnFrom(s), plat::E_FAIL);
    EXPECT_EQ(Objects(), 500) << "no object made that no entry holds";
    m_pool.Clear();
    EXPECT_EQ(m_pool.LiveCount(), 0);
    EXPECT_EQ(m_pool.FreeCount(), 500);
    EXPECT_EQ(Objects(), 0);
    EXPECT_EQ(m_library->Count(), 0);
    // A pool never given services still hands out an entry for a bare pointer, and its Clear still
    // returns every entry.
    CZPH_TimedObjectPool unattached;
    int marker = 0;
    ASSERT_NE(unattached.AddEntry(&marker, 1.0f, 0), nullptr);
    unattached.Clear();
    EXPECT_EQ(unattached.FreeCount(), 500);
}

// Animation index 9 lies past the set, so the last animation, 2, plays. The entry's expiry is the
// spawn time plus that animation's length.
TEST_F(TimedObjectsTest, AnimatedObjectsPlayAndFollowTheirAnimation) {
    CZPH_AmbientSpawner s = Spawner("limb.zms");
    s.animationSet = "limb3.zpa";
    s.animationIndex = 9;
    s.flags = 0x80;
    ASSERT_EQ(m_pool.SpawnFrom(s), plat::S_OK);
    const CZPH_TimedObject* entry = m_pool.FirstLive();
    ASSERT_EQ(entry->flags, kTimedAnimated);
    auto* record = static_cast<CZPH_GameObjectRecord*>(entry->object);
    EXPECT_EQ(record->Animated()->animation, 2) << "an index past the set plays the last";
    const float length = record->Animated()->instance->AnimSet()->Animations()[2].length;
    EXPECT_FLOAT_EQ(entry->expiry, m_clock.time + length);
    const Matrix4 world = record->object->world;
    // One Update takes the model out of the scene and puts it back in that order, and it leaves
    // the world matrix bit for bit as it was.
    m_scene.calls.clear();
    m_pool.Update();
    EXPECT_EQ(m_scene.calls, (std::vector<std::string>{"remove limb.zms", "insert limb.zms"}));
    EXPECT_EQ(std::memcmp(&record->object->world, &world, sizeof world), 0) << "the world matrix is put back";
    // After length + 1 only the first, index-chosen entry has expired. The 20 spawned with flags
    // 0x10 are all still live.
    CZPH_AmbientSpawner random = Spawner("limb.zms");
    random.animationSet = "limb3.zpa";
    random.flags = 0x10;
    for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(m_pool.SpawnFrom(random), plat::S_OK);
    }
    m_clock.time += length + 1.0f;
    m_pool.Update();
    EXPECT_EQ(m_pool.LiveCount(), 20);
}
