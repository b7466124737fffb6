// The scene's light-weight entities over a recording audio side and real quad batches: sound windows, loops
// and chance plays; billboard fades, sides and sway; groups written once and given back each frame.
#include "Engine/scene/Billboard.h"
#include "Engine/scene/SceneRecords.h"
#include "Engine/world/SceneEntities.h"
#include "Engine/world/WorldQuadBatch.h"
#include "tests/Engine/world/device/WorldFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Test engine: time, time of day, detail, wind strength and phase come straight from the public
// fields below, which each test sets. Every sound call is recorded as text in calls, so a test can
// compare the exact sequence, and each counted group adds one to groups.
struct EntityEngine : CZPH_SceneEntityEngine {
    float EngineTime() const override { return time; }
    float TimeOfDay() const override { return tod; }
    int32_t BillboardDetail() const override { return detail; }
    float WindStrength() const override { return wind; }
    float WindPhase() const override { return phase; }
    // The record keeps the id, the flags and the object's x translation cut to an integer, so a
    // Sound below shows as "play 42 flags 3 at 700" for flags 3. The handle returned points into
    // sounds at the call count modulo 8, so it is never null and the index stays in 0..7.
    CZPH_SoundInstance* PlaySoundOnObject(uint32_t id, float, const Matrix4& object, uint32_t flags) override {
        calls.push_back("play " + std::to_string(id) + " flags " + std::to_string(flags) + " at " +
                        std::to_string(static_cast<int>(object.m[3][0])));
        return reinterpret_cast<CZPH_SoundInstance*>(&sounds[calls.size() % 8]);
    }
    void StopSound(CZPH_SoundInstance*) override { calls.push_back("stop"); }
    void ReleaseToCache(CZPH_SoundInstance*) override { calls.push_back("cache"); }
    void CountBillboardGroup() override { ++groups; }

    float time = 10.0f, tod = 43200.0f, wind = 0.0f, phase = 0.0f;
    int32_t detail = 2, groups = 0;
    std::vector<std::string> calls;
    int sounds[8] = {};
};

// Sound id 42 at x 700. The matrix is zeroed first, so its x translation is its only non-zero
// entry.
CZPH_SceneSound Sound(uint32_t flags) {
    CZPH_SceneSound s;
    s.matrix = plat::D3DMATRIX{};
    s.matrix.m[3][0] = 700.0f;
    s.soundId = 42;
    s.flags = flags;
    return s;
}

// A grey, fully opaque quad 4 wide and 10 high at z 3, with vertices top-left, bottom-left,
// bottom-right, top-right and a +z normal. The 0xFF alpha lets a fade show in the top byte, and
// the 0.5 height factor enters the sway amounts below.
CZPH_BillboardQuad Quad(float x) {
    CZPH_BillboardQuad q;
    const float corners[4][2] = {{x, 10}, {x, 0}, {x + 4, 0}, {x + 4, 10}};
    for (int i = 0; i < 4; ++i) {
        q.vertices[i].position = {corners[i][0], corners[i][1], 3.0f};
        q.vertices[i].normal = {0, 0, 1};
        q.vertices[i].colour = 0xFF808080u;
    }
    q.top = q.vertices[0].position;
    q.bottom = q.vertices[3].position;
    q.heightFactor = 0.5f;
    return q;
}

// Reference for SwaySine: the angle is scaled and rounded to an integer step, and only its low 8
// bits are kept, so the sine is read at one of 256 even steps of a full turn.
float TableSine(double angle) {
    // Rounding in double to a 64-bit integer leaves room for angles as large as 1e15. The mask
    // puts a negative step on a table entry too, e.g. -1 & 255 = 255.
    const long long index = std::llround(angle * 40.743664);
    return static_cast<float>(std::sin(static_cast<double>(index & 255) * 6.283185307179586 / 256.0));
}

} // namespace

// The entities use the recording engine, and the batch has room for 800 quads on the fixture's
// renderer. The batch is released before the base TearDown, while that renderer is still there.
class SceneEntitiesTest : public WorldDeviceTest {
protected:
    void SetUp() override {
        WorldDeviceTest::SetUp();
        m_entities.SetServices(&m_engine, nullptr);
        m_batch.SetRenderer(m_renderer.get());
        ASSERT_EQ(m_batch.Create("a.tga", "add.ush", 0, 800), 0);
    }
    void TearDown() override {
        m_batch.Release();
        WorldDeviceTest::TearDown();
    }

    EntityEngine m_engine;
    CZPH_SceneEntities m_entities;
    CZPH_WorldQuadBatch m_batch;
};

TEST_F(SceneEntitiesTest, LoopingSoundsPlayOnceWhileInTheirWindow) {
    CZPH_SceneSound loop = Sound(0x1 | 0x2);
    loop.windowStart = 79200.0f;                              // 22:00 to 6:00
    loop.windowEnd = 21600.0f;
    // Each step clears calls, sets the time of day, then updates or stops the sound and compares
    // that step's calls alone. Window 79200..21600 wraps past midnight, so 0 and 80000 are inside
    // and noon is outside. A loop already playing is not started again, and leaving the window
    // stops the sound before caching it.
    struct Step { const char* what; float tod; bool update; std::vector<std::string> calls; };
    const Step steps[] = {
        {"midnight: starts", 0.0f, true, {"play 42 flags 3 at 700"}},
        {"still playing", 80000.0f, true, {}},
        {"noon: outside", 43200.0f, true, {"stop", "cache"}},
        {"back inside", 80000.0f, true, {"play 42 flags 3 at 700"}},
        {"out of range: the scene stops it", 80000.0f, false, {"stop", "cache"}},
        {"stopped twice: nothing held", 80000.0f, false, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        m_engine.calls.clear();
        m_engine.tod = step.tod;
        if (step.update) m_entities.UpdateSound(loop);
        else m_entities.StopSound(loop);
        EXPECT_EQ(m_engine.calls, step.calls);
    }
    // A window whose start equals its end covers the whole day.
    CZPH_SceneSound always = Sound(0x1 | 0x2);
    always.windowStart = always.windowEnd = 3600.0f;
    m_engine.calls.clear();
    m_entities.UpdateSound(always);
    EXPECT_EQ(m_engine.calls.size(), 1u) << "start equal to end is always inside";
}

// With a 30-second interval, 3000 one-second updates give 3000 / 30 = 100 tries, each seen as a
// change of nextPlay. A chance of 50 should play about half, so 35..65 leaves room for the random
// draw. Each play carries flags 2, though the sound's own flags are 0.
TEST_F(SceneEntitiesTest, ChanceSoundsAreTriedEachInterval) {
    CZPH_SceneSound chance = Sound(0);
    chance.interval = 30.0f;
    chance.chance = 50;
    int tries = 0;
    for (int second = 0; second < 3000; ++second) {
        m_engine.time = static_cast<float>(second);
        const float before = chance.nextPlay;
        m_entities.UpdateSound(chance);
        if (chance.nextPlay != before) ++tries;
    }
    EXPECT_EQ(tries, 100);
    EXPECT_GT(m_engine.calls.size(), 35u);
    EXPECT_LT(m_engine.calls.size(), 65u);
    for (const std::string& call : m_engine.calls) EXPECT_EQ(call, "play 42 flags 2 at 700");
}

TEST_F(SceneEntitiesTest, BillboardsFadeAndShowBothSides) {
    CZPH_Billboard billboard;
    billboard.quad = Quad(0);
    billboard.look.batch = &m_batch;
    // f2 is the squared distance where the fade ends, and the fade spans its last 250000. At d2 =
    // 900000 the remaining 100000 / 250000 = 0.4 gives alpha round(0.4 x 255) = 102 over the
    // unchanged 0x808080.
    const float f2 = 1000000.0f;
    struct Case { const char* what; float d2; uint32_t flags; int32_t detail; uint32_t quads; uint32_t alpha; };
    const Case cases[] = {
        {"near", 100.0f, 0, 2, 1, 255},
        {"at the fade's start", f2 - 250000.0f, 0, 2, 1, 255},
        {"100000 into the fade: 0.4", f2 - 100000.0f, 0, 2, 1, 102},
        {"two-sided", 100.0f, kBillboardTwoSided, 2, 2, 255},
        {"detail 0 draws nothing", 100.0f, kBillboardTwoSided, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_batch.Clear();
        billboard.flags = c.flags;
        m_engine.detail = c.detail;
        m_entities.RenderBillboard(billboard, c.d2, f2);
        ASSERT_EQ(m_batch.Count(), c.quads);
        for (uint32_t q = 0; q < c.quads; ++q) EXPECT_EQ(m_batch.Quad(q)[0].colour, (c.alpha << 24) | 0x808080u);
    }
    m_batch.Clear();
    billboard.flags = kBillboardTwoSided;
    m_engine.detail = 2;
    m_entities.RenderBillboard(billboard, 100.0f, f2);
    // The back takes the front's vertices in the order 0, 3, 2, 1. Its vertex 1 is the front's (4,
    // 10), its vertex 3 the front's (0, 0), and its normal is turned to -z.
    const CZPH_QuadVertex* back = m_batch.Quad(1);
    EXPECT_FLOAT_EQ(back[1].position.x, 4.0f) << "the back runs 0, 3, 2, 1";
    EXPECT_FLOAT_EQ(back[3].position.y, 0.0f);
    EXPECT_FLOAT_EQ(back[0].normal.z, -1.0f);
}

TEST_F(SceneEntitiesTest, BillboardTopsSwayOutOfStep) {
    CZPH_Billboard billboard;
    billboard.quad = Quad(100.0f);
    billboard.look.batch = &m_batch;
    billboard.flags = kBillboardSways;
    m_engine.wind = 2.0f;
    m_engine.phase = 1.0f;
    m_entities.RenderBillboard(billboard, 1.0f, 1e6f);
    // Wind 2 times height factor 0.5 times 5. Top vertices 0 and 3 move by this times the table
    // sine of phase plus their own x or z, so billboards at different places sway out of step.
    const float amount = 2.0f * 0.5f * 5.0f;
    const CZPH_QuadVertex* quad = m_batch.Quad(0);
    EXPECT_FLOAT_EQ(quad[0].position.x, 100.0f + amount * TableSine(1.0 + 100.0));
    EXPECT_FLOAT_EQ(quad[0].position.z, 3.0f + amount * TableSine(1.0 + 3.0));
    EXPECT_FLOAT_EQ(quad[3].position.x, 104.0f + amount * TableSine(1.0 + 104.0));
    EXPECT_FLOAT_EQ(quad[1].position.x, 100.0f) << "the bottom stays";
    m_batch.Clear();
    // At detail 1 the quad is drawn as last left, with no new sway. The swayed pose lives in
    // billboard.quad itself, as a fresh Quad(100) draws unmoved.
    m_engine.detail = 1;
    m_entities.RenderBillboard(billboard, 1.0f, 1e6f);
    EXPECT_FLOAT_EQ(m_batch.Quad(0)[0].position.x, 100.0f + amount * TableSine(101.0)) << "detail 1 keeps the last pose";
    billboard.quad = Quad(100.0f);
    m_batch.Clear();
    m_entities.RenderBillboard(billboard, 1.0f, 1e6f);
    EXPECT_FLOAT_EQ(m_batch.Quad(0)[0].position.x, 100.0f) << "and moves nothing";
}

TEST_F(SceneEntitiesTest, TheSwayTableTakesAnyAngle) {
    for (const double angle : {0.0, 1.5, -2.0, 1.0e8, -7.5e7, 3.0e9, 1.0e15, -3.0e14}) {
        SCOPED_TRACE(angle);
        EXPECT_FLOAT_EQ(CZPH_SceneEntities::SwaySine(static_cast<float>(angle)), TableSine(static_cast<float>(angle)));
    }
    // NaN and infinity give 0.
    EXPECT_EQ(CZPH_SceneEntities::SwaySine(NAN), 0.0f);
    EXPECT_EQ(CZPH_SceneEntities::SwaySine(INFINITY), 0.0f);
}

// Ten two-sided records fill the 20-quad batch exactly, front then back, from the last record to
// the first, so quad 0 is record 9 at x 90. Later frames clear the batch and get the same 20 back.
TEST_F(SceneEntitiesTest, GroupsWriteTheirQuadsOnce) {
    CZPH_BillboardGroup group;
    for (int i = 0; i < 10; ++i) group.quads.push_back(Quad(10.0f * static_cast<float>(i)));
    group.flags = kBillboardTwoSided | kBillboardSways;
    CZPH_WorldQuadBatch own;
    own.SetRenderer(m_renderer.get());
    ASSERT_EQ(own.Create("a.tga", "add.ush", 0, 20), 0);
    group.look.batch = &own;
    m_engine.detail = 1;
    m_entities.RenderBillboardGroup(group);
    EXPECT_EQ(own.Count(), 20u);
    EXPECT_FLOAT_EQ(own.Quad(0)[0].position.x, 90.0f) << "from the last record to the first";
    for (int frame = 0; frame < 3; ++frame) {
        own.Clear();
        m_entities.RenderBillboardGroup(group);
        EXPECT_EQ(own.Count(), 20u);
    }
    EXPECT_EQ(m_engine.groups, 4);
    m_engine.detail = 2;
    m_engine.wind = 1.0f;
    own.Clear();
    m_entities.RenderBillboardGroup(group);
    // Wind 1 times 5 times height factor 0.5, phase 0. Quad 1 is record 9's back, whose vertex 1
    // is the front's top-right at x 94. Quads 18 and 19 are record 0's front and back, whose
    // vertex 3 is a top and a bottom corner.
    const float amount = 1.0f * 5.0f * 0.5f;
    EXPECT_FLOAT_EQ(own.Quad(0)[0].position.x, 90.0f + amount * TableSine(90.0));
    EXPECT_FLOAT_EQ(own.Quad(1)[1].position.x, 94.0f + amount * TableSine(94.0)) << "the back's vertex 1 is vertex 3";
    EXPECT_FLOAT_EQ(own.Quad(18)[3].position.z, 3.0f + amount * TableSine(3.0));
    EXPECT_FLOAT_EQ(own.Quad(19)[3].position.z, 3.0f) << "a back's vertex 3 is a bottom one";
    m_engine.detail = 0;
    own.Clear();
    m_entities.RenderBillboardGroup(group);
    EXPECT_EQ(own.Count(), 0u);
    // The count reaches 5, not 6, after the detail-2 and detail-0 renders, so only one of those
    // two is counted.
    EXPECT_EQ(m_engine.groups, 5);
    own.Release();

    // Three two-sided records need 6 quads but the batch holds 2. After a first render and a
    // Clear, the second render reports 2.
    CZPH_BillboardGroup cramped;                              // a batch with room for fewer than the records
    for (int i = 0; i < 3; ++i) cramped.quads.push_back(Quad(0));
    CZPH_WorldQuadBatch small;
    small.SetRenderer(m_renderer.get());
    ASSERT_EQ(small.Create("a.tga", "add.ush", 0, 2), 0);
    cramped.look.batch = &small;
    m_engine.detail = 2;
    m_entities.RenderBillboardGroup(cramped);
    small.Clear();
    m_entities.RenderBillboardGroup(cramped);
    EXPECT_EQ(small.Count(), 2u) << "the count of quads really appended";
    small.Release();
}
