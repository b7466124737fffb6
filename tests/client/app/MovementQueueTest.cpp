/*
 * Exercises CMVL_MovementQueue, which takes timestamped position and stop points from PushPosition
 * and PushStop, keeps them in time order within a point limit and a lag limit, and plays them back
 * through Advance into a placement matrix with a chosen action. The Playback fixture fixes the
 * speeds and starts the segment clock on a DrivenClock, so a test moves time only through
 * clock.Advance and then reads the played position, heading and action. Expected distances follow
 * from those speeds: a run of 230 units a second covers 46 units in 200 ms. The last test checks
 * how CMVL_Data hands each character a queue and returns its points to the shared pools.
 */
#include "client/app/GeometryMath.h"
#include "client/app/MVL_Data.h"
#include "client/app/MovementQueue.h"
#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

using Q = CMVL_MovementQueue;
// Written into action before every Advance, so a test can tell a call that set no action (see the
// catch-up test) from one that set kIdle or kKeepAction.
constexpr uint32_t kUnset = 12345;

// A queue at the player speeds on the driven clock, its segment clock started at the clock's start.
struct Playback {
    // Starts at 100000 ms and moves only when a test calls clock.Advance, which is the time
    // Advance below reads through plat::GetTickCount().
    plat::DrivenClock clock{100000};
    Q queue;
    Matrix4 placement{true};
    uint32_t action = kUnset;

    Playback() {
        // The expected distances show the order: run, run backwards, walk and walk backwards, in
        // units a second. For example, 200 ms of walking covers 16 units and 200 ms of running
        // backwards covers 32.
        queue.SetSpeeds(230.0f, 160.0f, 80.0f, 60.0f);
        // Popping the still empty queue starts the segment clock at 100000, so elapsed time in
        // each test counts from there.
        queue.PopPoint();
    }
    // A non-zero turning lets the heading move toward a point's facing, and the turning tests pass
    // 0 to forbid it. The result is 1 while a placement is given and 0 once a stop is reached.
    int32_t Advance(int32_t turning = 1) {
        action = kUnset;
        return queue.Advance(placement, action, turning, plat::GetTickCount());
    }
    float X() const { return placement.m[3][0]; }
    float Z() const { return placement.m[3][2]; }
    float Heading() const { return GetHeadingFromMatrix(placement); }
};

// A stop queues two points, its position and itself. A position exactly 5 units away is dropped
// and the count stays 2, while one 5.01 units away is queued as a third point.
TEST(MovementQueue, APositionNearTheLastStopIsTheStopItself) {
    struct Case { const char* what; float distance; int32_t count; };
    const Case cases[] = {{"5 units away: ignored", 5.0f, 2}, {"5.01 units away: queued", 5.01f, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Playback p;
        p.queue.PushStop(100, 0.0f, 0.0f, 0.0f, 0.0f, 0, 64);
        p.queue.PushPosition(200, c.distance, 0.0f, 0.0f, 0.0f, 2);
        EXPECT_EQ(p.queue.Count(), c.count);
        // x = 1 is within 5 units of the stop. After a queued far position the stop no longer
        // filters, so the count reaches 4; without one the point is dropped again and the count
        // stays 2.
        p.queue.PushPosition(300, 1.0f, 0.0f, 0.0f, 0.0f, 2);
        EXPECT_EQ(p.queue.Count(), c.count == 3 ? 4 : 2) << "a queued far position forgets the stop";
    }
}

TEST(MovementQueue, AStopTwiceIsQueuedOnceAndDropsEveryLaterPoint) {
    Playback p;
    p.queue.PushStop(100, 1.0f, 2.0f, 3.0f, 0.5f, 0, 264);
    // Same place, facing and action, only later: the queue keeps its first pair.
    p.queue.PushStop(500, 1.0f, 2.0f, 3.0f, 0.5f, 0, 264);
    EXPECT_EQ(p.queue.Count(), 2);

    Playback later;
    for (uint32_t t : {100u, 200u, 300u}) later.queue.PushPosition(t, static_cast<float>(t), 0.0f, 0.0f, 0.0f, 2);
    // A stop at 150 drops every point newer than it, here 200 and 300, and then adds its position
    // at 150 and the stop at 151.
    later.queue.PushStop(150, 50.0f, 0.0f, 0.0f, 0.0f, 0, 136);
    EXPECT_EQ(later.queue.Count(), 3) << "100, then the stop's position at 150 and the stop at 151";
    later.queue.PopPoint();
    later.queue.PopPoint();
    uint32_t action = 0;
    float facing = -1.0f;
    Matrix4 at{true};
    // GetStopPoint reads the front stop's action, position and facing without removing it.
    ASSERT_EQ(later.queue.GetStopPoint(action, at, facing), 1);
    EXPECT_EQ(action, 136u);
    EXPECT_EQ(at.m[3][0], 50.0f);
    EXPECT_EQ(later.queue.Count(), 1);
}

// Eleven pushes at x 0, 10, … 100 keep the ten newest. Trimming the oldest makes the next Advance
// jump to the new front point at x = 10 and stand there.
TEST(MovementQueue, TheEleventhPointDropsTheOldestAndPlaybackSnaps) {
    Playback p;
    for (uint32_t i = 0; i < 11; ++i) p.queue.PushPosition(i * 100, static_cast<float>(i) * 10.0f, 0.0f, 0.0f, 0.0f, 2);
    EXPECT_EQ(p.queue.Count(), Q::kMaxPoints);
    ASSERT_EQ(p.Advance(), 1);
    EXPECT_EQ(p.X(), 10.0f);
    EXPECT_EQ(p.action, Q::kIdle);
}

// Pushes in any time order, replayed by the ordering rules on a plain list: a point not older than the
// newest goes last, any other right after the newest point older than it, and a queue over the limit loses
// its oldest. The queue is then played point by point on a stopped clock, which shows each first point
// where it stands.
TEST(MovementQueue, PushesInAnyOrderKeepTheTenNewestInTimeOrder) {
    struct Case { const char* what; std::vector<uint32_t> times; };
    std::vector<uint32_t> shuffled;
    // A fixed linear congruential step gives 60 reproducible times in 0..2047, with repeats and
    // out-of-order times.
    for (uint32_t i = 0, t = 7; i < 60; ++i, t = (t * 1103515245u + 12345u) % 2048u) shuffled.push_back(t);
    std::vector<uint32_t> rising, late;
    for (uint32_t i = 0; i < 40; ++i) rising.push_back(i * 10);
    // 1000..1009 fill the queue in rising order, then 990 down to 961 follow, each older than
    // every queued point.
    for (uint32_t i = 0; i < 40; ++i) late.push_back(i < 10 ? 1000 + i : 1000 - i);
    const Case cases[] = {
        {"shuffled, equal times among them", shuffled},
        {"rising: each point goes last", rising},
        {"a full queue, then ever older points", late},
        {"a full queue: between, older than all, as new as the newest, as old as the oldest",
         {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 550, 150, 950, 100, 1000, 400}},
        {"a full queue, then a point between the oldest two", {100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        struct Pushed { uint32_t time; float x; };
        std::vector<Pushed> model;
        Playback p;
        for (size_t i = 0; i < c.times.size(); ++i) {
            // x is the push index plus one, unique per push, so the played X shows which pushed
            // point stands at each place.
            const Pushed pushed{c.times[i], static_cast<float>(i + 1)};
            p.queue.PushPosition(pushed.time, pushed.x, 0.0f, 0.0f, 0.0f, 2);
            auto at = model.end();
            // Only a point older than the newest is searched for. The scan steps back over every
            // point with an equal or later time, so among equal times the new point goes before
            // the old ones.
            if (!model.empty() && model.back().time > pushed.time)
                while (at != model.begin() && (at - 1)->time >= pushed.time) --at;
            model.insert(at, pushed);
            // A new point that went first into a full queue is the one erased here.
            if (model.size() > static_cast<size_t>(Q::kMaxPoints)) model.erase(model.begin());
            ASSERT_EQ(p.queue.Count(), static_cast<int32_t>(model.size())) << "after push " << i;
        }
        // Every case ends on a push into a full queue: the trim after it makes playback snap to the first point.
        ASSERT_EQ(p.Advance(), 1);
        EXPECT_EQ(p.X(), model.front().x) << "the snap to the first point";
        EXPECT_EQ(p.action, Q::kIdle);
        for (const Pushed& expected : model) {
            ASSERT_EQ(p.Advance(), 1);
            EXPECT_EQ(p.X(), expected.x) << "time " << expected.time;
            p.queue.PopPoint();
        }
        EXPECT_EQ(p.queue.Count(), 0);
    }
}

// 0 to 5001 ms exceeds the lag limit, so the point at 0 is dropped. The 3001 ms from 2000 to 5001
// is kept, and playback snaps to x = 10.
TEST(MovementQueue, PointsSpanningMoreThanTheLagLimitAreDroppedAndPlaybackSnaps) {
    Playback p;
    p.queue.PushPosition(0, 0.0f, 0.0f, 0.0f, 0.0f, 2);
    p.queue.PushPosition(2000, 10.0f, 0.0f, 0.0f, 0.0f, 2);
    p.queue.PushPosition(5001, 20.0f, 0.0f, 0.0f, 0.0f, 2);
    ASSERT_EQ(p.Advance(), 1);
    EXPECT_EQ(p.queue.Count(), 2);
    EXPECT_EQ(p.X(), 10.0f);
    EXPECT_EQ(p.action, Q::kIdle);
}

// The point at 700 goes in front of 1000. With no time elapsed, that 300 ms segment counts as
// done, putting playback at x = 100.
TEST(MovementQueue, APointOlderThanAllGoesFirstAndPlaybackCatchesUp) {
    Playback p;
    p.queue.PushPosition(1000, 100.0f, 0.0f, 0.0f, 0.0f, 2);
    p.queue.PushPosition(700, 0.0f, 0.0f, 0.0f, 0.0f, 2);
    ASSERT_EQ(p.Advance(), 1);
    EXPECT_EQ(p.X(), 100.0f) << "fraction 300 / 300";
    EXPECT_EQ(p.action, kUnset) << "the catch-up sets no action";
    p.clock.Advance(1000);
    ASSERT_EQ(p.Advance(), 1);
    // kKeepAction a second later shows the catch-up is applied on one call only.
    EXPECT_EQ(p.action, Q::kKeepAction) << "the catch-up was done once";
}

// Types 0 to 3 are standing, walking, running and paced. A facing of pi against movement toward +z
// gives the backward actions at the backward speeds.
TEST(MovementQueue, MoveTypesChooseTheActionAndSpeed) {
    struct Case { const char* what; uint8_t first, second; float facing; uint32_t action; float z; };
    // 200 ms along 100 units: run 46, walk 16, run back 32, walk back 12; paced: 100 units in 1000 ms, 20.
    const Case cases[] = {
        {"standing points run", 0, 0, 0.0f, Q::kRun, 46.0f},
        {"the second point's type when the first has none", 0, 1, 0.0f, Q::kWalk, 16.0f},
        {"walking", 1, 2, 0.0f, Q::kWalk, 16.0f},
        {"walking backwards", 1, 2, 3.1415927f, Q::kWalkBack, 12.0f},
        {"running", 2, 0, 0.0f, Q::kRun, 46.0f},
        {"running backwards", 2, 0, 3.1415927f, Q::kRunBack, 32.0f},
        {"paced", 3, 0, 0.0f, Q::kRun, 20.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Playback p;
        p.queue.SetFacing(c.facing);
        p.queue.PushPosition(0, 0.0f, 0.0f, 0.0f, c.facing, c.first);
        p.queue.PushPosition(1000, 0.0f, 0.0f, 100.0f, c.facing, c.second);
        p.clock.Advance(200);
        ASSERT_EQ(p.Advance(), 1);
        EXPECT_EQ(p.action, c.action);
        EXPECT_NEAR(p.Z(), c.z, 0.01f);
        // Every case expects a rate of 1, including the paced one at 100 units a second. The paced
        // test below gets 2 at twice the run speed.
        EXPECT_FLOAT_EQ(p.queue.AnimationRate(), 1.0f);
    }
}

// Type 0 stands with kIdle, and types 1 and 2 keep the action already playing. Every case lands on
// x = 5.
TEST(MovementQueue, ASinglePointStandsOrKeepsItsAction) {
    for (uint8_t type : {0, 1, 2}) {
        Playback p;
        p.queue.PushPosition(0, 5.0f, 0.0f, 0.0f, 0.0f, type);
        ASSERT_EQ(p.Advance(), 1);
        EXPECT_EQ(p.action, type == 0 ? Q::kIdle : Q::kKeepAction);
        EXPECT_EQ(p.X(), 5.0f);
    }
}

// The timestamps allow 2000 ms, but playback goes at the walk speed of 80 units a second. So 100
// units take 1250 ms, and at 625 ms z is 50.
TEST(MovementQueue, AWalkOfOneHundredUnitsIsHalfwayAt625AndArrivesAt1250) {
    Playback p;
    p.queue.PushPosition(0, 0.0f, 0.0f, 0.0f, 0.0f, 1);
    p.queue.PushPosition(2000, 0.0f, 0.0f, 100.0f, 0.0f, 1);
    p.clock.Advance(625);
    ASSERT_EQ(p.Advance(), 1);
    EXPECT_EQ(p.action, Q::kWalk);
    EXPECT_NEAR(p.Z(), 50.0f, 0.001f);
    p.clock.Advance(625);
    ASSERT_EQ(p.Advance(), 1);
    EXPECT_EQ(p.queue.Count(), 1);
    EXPECT_EQ(p.Z(), 100.0f);
    EXPECT_EQ(p.action, Q::kKeepAction);
}

// Paced points take their speed from the timestamps: 92 units in 200 ms is 460 units a second.
// That is twice the run speed of 230, so the rate is 2 and z is 46 at 100 ms.
TEST(MovementQueue, PacedPointsSetTheRunRateAndAZeroSpanIsReachedAtOnce) {
    Playback p;
    p.queue.PushPosition(0, 0.0f, 0.0f, 0.0f, 0.0f, 3);
    p.queue.PushPosition(200, 0.0f, 0.0f, 92.0f, 0.0f, 3);
    p.clock.Advance(100);
    ASSERT_EQ(p.Advance(), 1);
    EXPECT_NEAR(p.queue.AnimationRate(), 2.0f, 0.001f) << "460 units a second against a run of 230";
    EXPECT_NEAR(p.Z(), 46.0f, 0.001f);

    // Equal times give a zero span, reached on the first Advance: the front is popped and z is
    // already 40.
    Playback same;
    same.queue.PushPosition(300, 0.0f, 0.0f, 0.0f, 0.0f, 3);
    same.queue.PushPosition(300, 0.0f, 0.0f, 40.0f, 0.0f, 3);
    ASSERT_EQ(same.Advance(), 1);
    EXPECT_EQ(same.queue.Count(), 1);
    EXPECT_EQ(same.Z(), 40.0f);
}

// After the pop, the points at 100 and 200 both sit at z = 10, and only one is kept.
TEST(MovementQueue, TwoPointsInOnePlaceAreCollapsedWhenTheFirstIsPopped) {
    Playback p;
    p.queue.PushPosition(0, 0.0f, 0.0f, 0.0f, 0.0f, 2);
    p.queue.PushPosition(100, 0.0f, 0.0f, 10.0f, 0.0f, 2);
    p.queue.PushPosition(200, 0.0f, 0.0f, 10.0f, 0.0f, 2);
    p.queue.PopPoint();
    EXPECT_EQ(p.queue.Count(), 1);
}

TEST(MovementQueue, AStopIsReachedThenHandedToTheCaller) {
    Playback p;
    p.queue.PushStop(0, 7.0f, 0.0f, 0.0f, 1.0f, 0, 272);
    ASSERT_EQ(p.Advance(), 1);
    EXPECT_EQ(p.X(), 7.0f);
    // The stop is already reached, so 0 tells the caller to read it with GetStopPoint.
    EXPECT_EQ(p.Advance(), 0);
    uint32_t action = 0;
    float facing = 0.0f;
    Matrix4 at{true};
    ASSERT_EQ(p.queue.GetStopPoint(action, at, facing), 1);
    EXPECT_EQ(action, 272u);
    EXPECT_EQ(facing, 1.0f);
    ASSERT_EQ(p.queue.GetLatestPosition(at), 0) << "the stop is not a position point";
}

// 3 pi radians a second gives 0.0942 rad in 10 ms. From 6.2, the short way to 0.1 is up through 2
// pi by about 0.18, so one step lands at 6.2 + 0.0942 - 2 pi, about 0.011.
TEST(MovementQueue, TurningTakesTheShortWayAtThreePiASecond) {
    Playback p;
    p.queue.SetFacing(6.2f);
    p.queue.PushPosition(0, 0.0f, 0.0f, 0.0f, 0.1f, 2);
    p.clock.Advance(10);
    ASSERT_EQ(p.Advance(), 1);
    EXPECT_NEAR(p.Heading(), 6.2f + 0.09424778f - 6.2831855f, 0.0001f) << "up through 2 pi, not down through pi";
    // 100 ms would turn about 0.94 rad, but the step stops at 0.1.
    p.clock.Advance(100);
    ASSERT_EQ(p.Advance(), 1);
    EXPECT_NEAR(p.Heading(), 0.1f, 0.0001f) << "the step ends at the target";
    p.clock.Advance(100);
    p.queue.PushPosition(1, 0.0f, 0.0f, 0.0f, 2.0f, 2);
    ASSERT_EQ(p.Advance(0), 1);
    EXPECT_NEAR(p.Heading(), 0.1f, 0.0001f) << "no turning while not allowed";
}

// This passes only if Advance returns for each facing and leaves every placement entry finite.
TEST(MovementQueue, HugeAndNonFiniteFacingsCountWithoutLooping) {
    const float facings[] = {1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity()};
    for (float facing : facings) {
        SCOPED_TRACE(facing);
        Playback p;
        p.queue.SetFacing(facing);
        p.queue.PushPosition(0, 0.0f, 0.0f, 0.0f, facing, 2);
        p.queue.PushPosition(1000, 0.0f, 0.0f, 100.0f, facing, 2);
        p.clock.Advance(100);
        ASSERT_EQ(p.Advance(), 1);
        for (const auto& row : p.placement.m)
            for (float v : row) EXPECT_TRUE(std::isfinite(v));
    }
}


// With turning 0, the placement must match, byte for byte, what MakePlacement gives for that
// frame's facing. memcmp compares bits, so a zero's sign and a NaN count.
TEST(MovementQueue, EachFrameIsPlacedAsItsOwnFacingPlacesIt) {
    // Repeats, a signed zero after a zero and a NaN between zeros: a facing kept from an earlier frame would
    // show here as the wrong sign or angle.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float facings[] = {0.5f, 0.5f, 1.0f, -0.0f, 0.0f, -0.0f, nan, 0.0f, nan, 1e30f, 6.2831855f, -1.0f};
    Playback p;
    p.queue.PushPosition(0, 3.0f, 4.0f, 5.0f, 0.0f, 2);
    for (float facing : facings) {
        SCOPED_TRACE(facing);
        p.queue.SetFacing(facing);
        ASSERT_EQ(p.Advance(0), 1);
        Matrix4 expected;
        MakePlacement(expected, 3.0f, 4.0f, 5.0f, facing);
        EXPECT_EQ(std::memcmp(&p.placement, &expected, sizeof expected), 0);
    }
}
// Each created record owns a queue, and each push takes one point from PositionPointPool, so 501
// pushes need more than one block.
TEST(MovementQueue, TheClientDataGivesEachCharacterAnEmptyQueueAndTakesItBack) {
    CMVL_Data data;
    const int32_t pointsBefore = PositionPointPool().InUse();
    for (uint32_t id = 1; id <= 501; ++id) {
        MVL_CharacterRecord* record = data.CreateCharacter(0x10000000 + id);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->movementQueue, nullptr);
        record->movementQueue->PushPosition(0, 1.0f, 0.0f, 0.0f, 0.0f, 2);
    }
    EXPECT_EQ(PositionPointPool().InUse(), pointsBefore + 501);
    EXPECT_GE(PositionPointPool().Blocks(), 2);

    MVL_CharacterRecord* first = data.FindCharacter(0x10000001);
    CMVL_MovementQueue* queue = first->movementQueue;
    // The queues are emptied in place: the record keeps its queue object, and every point goes
    // back to the pool.
    data.ClearMovementQueues();
    EXPECT_EQ(first->movementQueue, queue) << "each record keeps its own queue";
    EXPECT_EQ(queue->Count(), 0);
    EXPECT_EQ(PositionPointPool().InUse(), pointsBefore);

    queue->PushPosition(0, 1.0f, 0.0f, 0.0f, 0.0f, 2);
    data.RemoveCharacter(first);
    EXPECT_EQ(PositionPointPool().InUse(), pointsBefore) << "a removed character's points go back";
    MVL_CharacterRecord* next = data.CreateCharacter(0x40000001);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->movementQueue->Count(), 0);

    next->movementQueue->PushStop(0, 1.0f, 0.0f, 0.0f, 0.0f, 0, 64);
    // The stop's point comes from StopPointPool, which must be back to zero after ClearEntities.
    data.ClearEntities(0);
    EXPECT_EQ(PositionPointPool().InUse(), pointsBefore);
    EXPECT_EQ(StopPointPool().InUse(), 0);
}

} // namespace
