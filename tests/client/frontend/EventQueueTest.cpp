/*
 * Tests the event queue's one-pop delay: each Pop hands back the event staged by the previous Pop
 * and stages the current head, so a Peek sees an event one frame before a Pop delivers it. PopOne
 * and DrainKinds wrap Pop for the cases. The cases also cover priority posts landing second behind
 * three or more queued events, and an entry pool that grows by 100 from 500 up to 2500, after
 * which Post fails until a pop frees an entry.
 */
#include "client/frontend/EventQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Taken {
    int32_t result;
    uint32_t kind, a, b;
};

Taken PopOne(CMVL_EventQueue& q) {
    // The 0xDEAD values show whether Pop wrote the outputs; with nothing staged it writes zeros
    // and returns 1.
    Taken t{0, 0xDEAD, 0xDEAD, 0xDEAD};
    t.result = q.Pop(t.kind, t.a, t.b);
    return t;
}

// Pops every queued event (one pop more than queued, for the staged one) and returns the kinds delivered.
std::vector<uint32_t> DrainKinds(CMVL_EventQueue& q) {
    std::vector<uint32_t> kinds;
    const uint32_t queued = q.Count();
    // One pop more than queued, since the last queued event is only delivered on the pop after the
    // one that staged it.
    for (uint32_t i = 0; i <= queued; ++i) {
        const Taken t = PopOne(q);
        if (t.result == 0) kinds.push_back(t.kind);
    }
    return kinds;
}

} // namespace

TEST(EventQueue, PopDeliversTheEventStagedByThePreviousPop) {
    CMVL_EventQueue q;
    ASSERT_EQ(q.Post(3, 7, 2, 0), plat::S_OK);

    Taken first = PopOne(q);
    EXPECT_EQ(first.result, 1);            // nothing staged yet
    EXPECT_EQ(first.kind, 0u);
    EXPECT_EQ(first.a, 0u);
    EXPECT_EQ(first.b, 0u);
    // Count is already 0 because the head has moved to staging, though it has not been delivered
    // yet.
    EXPECT_EQ(q.Count(), 0u);

    Taken second = PopOne(q);
    EXPECT_EQ(second.result, 0);
    EXPECT_EQ(second.kind, 3u);
    EXPECT_EQ(second.a, 7u);
    EXPECT_EQ(second.b, 2u);

    EXPECT_EQ(PopOne(q).result, 1);
}

TEST(EventQueue, AnEventIsSeenOneFrameBeforeItActs) {
    // Each frame of the game update: peek (look-ahead), then pop (action).
    CMVL_EventQueue q;
    std::vector<std::pair<int, uint32_t>> seen, acted;
    for (int frame = 0; frame < 6; ++frame) {
        // Kind 7 is peeked in frame 1 and popped in frame 2; kind 2 follows one frame behind.
        if (frame == 1) q.Post(7, 1, 0, 0);
        if (frame == 2) q.Post(2, 0, 0, 0);
        uint32_t kind = 0, a = 0, b = 0;
        if (q.Peek(kind, a, b) == 0) seen.push_back({frame, kind});
        if (q.Pop(kind, a, b) == 0) acted.push_back({frame, kind});
    }
    const std::vector<std::pair<int, uint32_t>> expectSeen = {{1, 7}, {2, 2}};
    const std::vector<std::pair<int, uint32_t>> expectActed = {{2, 7}, {3, 2}};
    EXPECT_EQ(seen, expectSeen);
    EXPECT_EQ(acted, expectActed);
}

TEST(EventQueue, PeekLeavesTheHeadQueuedAndEmptyQueueAnswersOne) {
    CMVL_EventQueue q;
    uint32_t kind = 99, a = 99, b = 99;
    EXPECT_EQ(q.Peek(kind, a, b), 1);
    EXPECT_EQ(kind, 99u);                  // untouched
    q.Post(5, 1, 0, 0);
    q.Post(6, 0, 7, 0);
    EXPECT_EQ(q.Peek(kind, a, b), 0);
    EXPECT_EQ(kind, 5u);
    EXPECT_EQ(a, 1u);
    EXPECT_EQ(q.Peek(kind, a, b), 0);
    EXPECT_EQ(kind, 5u);
    EXPECT_EQ(q.Count(), 2u);
}

TEST(EventQueue, PriorityEventsGoSecondOnlyBehindTwoOrMore) {
    // With 0 to 2 events queued a priority post goes last; with 3 or more it lands right behind
    // the first.
    const struct { const char* what; int queued; std::vector<uint32_t> order; } cases[] = {
        {"empty queue: last, which is first", 0, {100}},
        {"one queued: last", 1, {1, 100}},
        {"two queued: last", 2, {1, 2, 100}},
        {"three queued: second", 3, {1, 100, 2, 3}},
        {"five queued: second", 5, {1, 100, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CMVL_EventQueue q;
        for (int i = 1; i <= c.queued; ++i) q.Post(static_cast<uint32_t>(i), 0, 0, 0);
        ASSERT_EQ(q.Post(100, 0, 0, 1), plat::S_OK);
        EXPECT_EQ(DrainKinds(q), c.order);
    }
}

TEST(EventQueue, PoolGrowsByHundredsKeepingOrderAndFailsCleanlyWhenFull) {
    CMVL_EventQueue q;
    EXPECT_EQ(q.PoolSize(), 500u);
    for (uint32_t i = 1; i <= 500; ++i) ASSERT_EQ(q.Post(i, i * 2, i * 3, 0), plat::S_OK);
    EXPECT_EQ(q.PoolSize(), 500u);
    // Post 501 outgrows the first 500 entries, so the pool grows by one step to 600.
    ASSERT_EQ(q.Post(501, 1002, 1503, 0), plat::S_OK);
    EXPECT_EQ(q.PoolSize(), 600u);

    for (uint32_t i = 502; i <= 2500; ++i) ASSERT_EQ(q.Post(i, i * 2, i * 3, 0), plat::S_OK);
    EXPECT_EQ(q.PoolSize(), 2500u);
    // At 2500 the pool stops growing: normal and priority posts both fail and leave Count
    // unchanged.
    EXPECT_EQ(q.Post(9999, 0, 0, 0), plat::E_FAIL);
    EXPECT_EQ(q.Post(9999, 0, 0, 1), plat::E_FAIL);
    EXPECT_EQ(q.Count(), 2500u);

    // Taking one frees its entry: a post succeeds again, and still goes last.
    EXPECT_EQ(PopOne(q).result, 1);
    ASSERT_EQ(q.Post(2501, 5002, 7503, 0), plat::S_OK);

    uint32_t expected = 1;
    // The guard bounds the loop at 3000 pops while events 1 to 2501 come back in order.
    for (int guard = 0; guard < 3000 && expected <= 2501; ++guard) {
        const Taken t = PopOne(q);
        ASSERT_EQ(t.result, 0);
        ASSERT_EQ(t.kind, expected);
        ASSERT_EQ(t.a, expected * 2);
        ASSERT_EQ(t.b, expected * 3);
        ++expected;
    }
    EXPECT_EQ(expected, 2502u);
    EXPECT_EQ(q.Count(), 0u);
}

TEST(EventQueue, EntriesAreReusedWithoutGrowing) {
    CMVL_EventQueue q;
    // Each round posts one event and pops, so the queue never holds more than one event and the
    // pool stays at 500.
    for (int round = 0; round < 3000; ++round) {
        ASSERT_EQ(q.Post(1, static_cast<uint32_t>(round), 0, 0), plat::S_OK);
        PopOne(q);
    }
    EXPECT_EQ(q.PoolSize(), 500u);
}
