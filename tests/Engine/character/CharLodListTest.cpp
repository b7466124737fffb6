#include "CharFixtures.h"
#include "Engine/character/CharLodList.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

using namespace charfix;

namespace {

// A character without a model that records what the list asks of it, in order over all characters.
class Probe : public CZPH_CharBase {
public:
    Probe(std::vector<const Probe*>& drawn, int32_t id) : drawn(drawn), id(id) {}
    int32_t Update(float, int32_t detail) override {
        details.push_back(detail);
        return 1;
    }
    void Render(int32_t) override { drawn.push_back(this); }
    void At(float x, float y, float z) {
        Matrix.m[3][0] = x;
        Matrix.m[3][1] = y;
        Matrix.m[3][2] = z;
    }

    std::vector<const Probe*>& drawn;
    int32_t id;
    std::vector<int32_t> details;
};

class CharLodListTest : public ::testing::Test {
protected:
    Probe& Make() { return probes.emplace_back(drawn, static_cast<int32_t>(probes.size())); }

    RecordingEngine engine;
    CZPH_CharLodList list;
    std::deque<Probe> probes;
    std::vector<const Probe*> drawn;
};

} // namespace

TEST_F(CharLodListTest, HoldsTheFirst300AndDrawsTheNearest60) {
    // Reported far to near: the first 300 reports are at 1000 .. 701 units.
    for (int i = 0; i < 400; ++i) list.Add(&Make(), 1000.0f - static_cast<float>(i));
    EXPECT_EQ(list.Count(), 300);
    list.Process(engine, 1);
    ASSERT_EQ(drawn.size(), 60u);
    for (size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(drawn[i]->id, 299 - static_cast<int32_t>(i));
}

TEST_F(CharLodListTest, SortsByTheDistancesThemselves) {
    // 0.4 apart twice: a rounded difference calls neighbours equal yet the ends different.
    for (float d : {100.8f, 100.4f, 100.0f, 100.6f}) list.Add(&Make(), d);
    list.MaxDrawn = 4;
    list.Process(engine, 0);
    ASSERT_EQ(drawn.size(), 4u);
    EXPECT_EQ(drawn[0]->id, 2);
    EXPECT_EQ(drawn[1]->id, 1);
    EXPECT_EQ(drawn[2]->id, 3);
    EXPECT_EQ(drawn[3]->id, 0);
    EXPECT_TRUE(probes[0].details.empty());                 // without the flag, drawing only
}

TEST_F(CharLodListTest, EqualDistancesKeepTheirReportOrderAndNoDistanceIsRefused) {
    for (float d : {50.0f, 20.0f, 50.0f, 20.0f, 50.0f}) list.Add(&Make(), d);
    list.Add(&Make(), std::nanf(""));
    EXPECT_EQ(list.Count(), 5);
    list.MaxDrawn = 6;
    list.Process(engine, 0);
    std::vector<int32_t> order;
    for (const Probe* p : drawn) order.push_back(p->id);
    EXPECT_EQ(order, (std::vector<int32_t>{1, 3, 0, 2, 4}));
}

TEST_F(CharLodListTest, FadesOverTheLast150UnitsAndDropsBeyondTheCutOff) {
    Probe& near = Make();
    Probe& fading = Make();
    Probe& gone = Make();
    Probe& own = Make();
    own.OwnCharacter = 1;
    list.Add(&fading, 5900.0f);
    list.Add(&near, 5800.0f);
    list.Add(&gone, 6000.5f);
    list.Add(&own, 7000.0f);
    EXPECT_EQ(list.Count(), 3);
    list.Process(engine, 1);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0], &own);
    EXPECT_FLOAT_EQ(own.FadeInAlpha, 1.0f);
    EXPECT_FLOAT_EQ(near.FadeInAlpha, 1.0f);
    EXPECT_NEAR(fading.FadeInAlpha, 2.0f / 3.0f, 1e-5f);    // a third of the fade gone
    // At the cut-off itself nothing is left to draw.
    list.Clear();
    drawn.clear();
    list.Add(&gone, 6000.0f);
    list.Process(engine, 1);
    EXPECT_TRUE(drawn.empty());
}

TEST_F(CharLodListTest, SkinningDetailAndLightFramesFollowDistance) {
    struct Case {
        const char* what;
        int32_t animDetail;
        float distance;
        int32_t skinning;
        int32_t armed;
    };
    const Case cases[] = {
        {"near, finest", 0, 100.0f, 0, 0},         {"near, detail 2", 2, 100.0f, 1, 0},
        {"past 500", 0, 600.0f, 1, 1},             {"past 1000", 0, 1200.0f, 1, 2},
        {"past 3000", 0, 3100.0f, 4, 3},           {"past 4000", 0, 4100.0f, 5, 4},
        {"past 4000, detail 2", 2, 4100.0f, 5, 6}, {"past 500, detail 1", 1, 501.0f, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe& p = Make();
        list.Clear();
        list.AnimDetail = c.animDetail;
        list.Add(&p, c.distance);
        list.Process(engine, 1);
        ASSERT_EQ(p.details.size(), 1u);
        EXPECT_EQ(p.details[0], c.skinning);
        EXPECT_EQ(p.UpdateStatus, c.armed);
    }
    // A status still counting down is left alone.
    Probe& counting = Make();
    counting.UpdateStatus = 1;
    list.Clear();
    list.Add(&counting, 4100.0f);
    list.Process(engine, 1);
    EXPECT_EQ(counting.UpdateStatus, 1);
}

TEST_F(CharLodListTest, RipplesFollowTimeAndMovement) {
    struct Case {
        const char* what;
        float since;                                       // seconds after the last ripple
        float moved;                                       // units from the last ripple
        int32_t animDetail;
        bool ripple;
    };
    const Case cases[] = {
        {"too soon", 0.07f, 100.0f, 0, false},
        {"standing still under 1.5 s", 1.4f, 0.9f, 0, false},
        {"standing still at 1.5 s", 1.5f, 0.9f, 0, true},
        {"moved 1 unit", 0.5f, 1.0f, 0, true},
        {"under sqrt 500 within 0.2 s", 0.19f, 22.0f, 0, false},
        {"over sqrt 500 within 0.2 s", 0.19f, 23.0f, 0, true},
        {"under sqrt 1500 within 0.1 s", 0.09f, 38.0f, 0, false},
        {"over sqrt 1500 within 0.1 s", 0.09f, 39.0f, 0, true},
        {"animation detail 2", 5.0f, 100.0f, 2, false},
        {"animation detail 1", 5.0f, 100.0f, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe& p = Make();
        p.TempValue = 10.0f;
        p.RipplePosition = Vector3(5.0f, 0.0f, 0.0f);
        p.At(5.0f + c.moved, 0.0f, 0.0f);
        engine.time = 10.0f + c.since;
        engine.ripples.clear();
        list.Clear();
        list.AnimDetail = c.animDetail;
        list.Add(&p, 100.0f);
        list.Process(engine, 1);
        ASSERT_EQ(engine.ripples.size(), c.ripple ? 1u : 0u);
        if (!c.ripple) continue;
        EXPECT_FLOAT_EQ(engine.ripples[0].at.x, 5.0f + c.moved);
        EXPECT_FLOAT_EQ(engine.ripples[0].size, 100.0f);
        EXPECT_FLOAT_EQ(engine.ripples[0].strength, 5.0f);
        EXPECT_FLOAT_EQ(p.TempValue, engine.time);
        EXPECT_FLOAT_EQ(p.RipplePosition.x, 5.0f + c.moved);
    }
}

namespace {

// A character of the datagen limb that counts its full updates (Update returns 1 for them).
class FullUpdateCounter : public CZPH_CharBase {
public:
    int32_t Update(float t, int32_t detail) override {
        const int32_t full = CZPH_CharBase::Update(t, detail);
        fullUpdates += full;
        return full;
    }
    void Render(int32_t) override {}

    int32_t fullUpdates = 0;
};

// Full updates of a character at distance d over 60 frames at animation detail 0, counted by hand: the first
// frame changes its level and is full; then up to 1000 units every frame is, past 1000 every second (30),
// past 3000 every third (20), past 4000 every fourth (15).
int32_t FullUpdatesIn60Frames(float d) {
    if (d <= 1000.0f) return 60;
    if (d <= 3000.0f) return 30;
    if (d <= 4000.0f) return 20;
    return 15;
}

} // namespace

// A model with fewer levels than the distance asks for holds its last level: distant characters of both
// models get their light frames instead of a full update every frame.
TEST(CharLodListCrowd, DistantCharactersOfOneAndThreeLevelModelsGetLightFrames) {
    CharacterWorld world;
    datagen::ModelFileDesc threeLevels = datagen::MakeLimbModel();
    threeLevels.meshes[0].levels.resize(3, threeLevels.meshes[0].levels[0]);
    world.folder.Write("body3.zpm", datagen::WriteModelFile(threeLevels));

    std::deque<FullUpdateCounter> crowd(200);
    std::vector<float> distances;
    for (size_t i = 0; i < crowd.size(); ++i) {
        world.Load(crowd[i]);
        if (i % 2 == 1) {
            ASSERT_EQ(crowd[i].LoadModel("body3.zpm"), plat::S_OK);
            ASSERT_EQ(crowd[i].LoadAnimSet("body.zpa"), plat::S_OK);
            crowd[i].Reset();
        }
        distances.push_back(520.0f + static_cast<float>(i / 2) * 44.5f);
    }
    ASSERT_EQ(crowd[1].Model->LevelCount(), 3);
    ASSERT_EQ(crowd[0].Model->LevelCount(), 1);

    CZPH_CharLodList list;
    list.MaxDrawn = 200;
    list.CutOffDistance = 6000.0f;
    for (int frame = 0; frame < 60; ++frame) {
        list.Clear();
        for (size_t i = 0; i < crowd.size(); ++i) list.Add(&crowd[i], distances[i]);
        list.Process(world.engine, 1);
        world.engine.time += 0.01f;
    }
    for (size_t i = 0; i < crowd.size(); ++i) {
        SCOPED_TRACE(std::to_string(i) + " at " + std::to_string(distances[i]));
        EXPECT_EQ(crowd[i].fullUpdates, FullUpdatesIn60Frames(distances[i]));
    }
}
