/*
 * Tests a seeded network impairment. Offer takes a datagram at a tick and returns what goes out
 * now. Delayed or reordered datagrams are held until Due reaches their time, or until TakeAll
 * empties the hold. Counts records each fate. The tests check that the rates hold over many draws,
 * that one seed gives the same fates every time, that drops of one content are capped, and when
 * held datagrams are released, including across the wrap of the 32-bit tick.
 */
#include "tools/peer/Impairment.h"

#include <gtest/gtest.h>

using namespace peer;

namespace {

// A one-byte datagram, so its content is its byte value. In loops longer than 256 the cast makes
// values repeat, so contents are not unique there.
Bytes D(uint8_t n) { return Bytes{n}; }

} // namespace

TEST(Impairment, WithoutRatesEverythingPassesInOrder)
{
    // With only a seed given, every rate is zero, so each Offer returns exactly the datagram it
    // was given and nothing is held.
    Impairment net(5);
    for (uint8_t i = 0; i < 100; ++i) {
        auto out = net.Offer(D(i), 0);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0], D(i));
    }
    EXPECT_EQ(net.Held(), 0u);
    EXPECT_EQ(net.Counts().offered, 100u);
}

TEST(Impairment, RatesHoldOverManyDatagrams)
{
    struct Case { const char* what; ImpairmentRates rates; };
    const Case cases[] = {
        {"20% loss, 5% duplication, 5% reordering", {0.20, 0.05, 0.05, 0.0, 50, 50}},
        {"delay only", {0.0, 0.0, 0.0, 0.10, 50, 50}},
        {"everything at once", {0.3, 0.1, 0.1, 0.1, 50, 50}},
    };
    // Tolerances are fractions of kCount. For 20% loss the expected drops are 4000 ± 300.
    constexpr int kCount = 20000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Impairment net(1234, c.rates);
        for (int i = 0; i < kCount; ++i)
            net.Offer(D(static_cast<uint8_t>(i)), static_cast<uint32_t>(i));
        const ImpairmentCounts& n = net.Counts();
        // Duplication and delay are expected only among datagrams that were not dropped. For
        // "everything at once" that is 20000 × 0.7 = 14000, so about 1400 duplicated and 1400
        // delayed, each ± 200.
        const double passed = kCount * (1 - c.rates.drop);
        EXPECT_NEAR(n.dropped, kCount * c.rates.drop, kCount * 0.015);
        EXPECT_NEAR(n.duplicated, passed * c.rates.duplicate, kCount * 0.01);
        EXPECT_NEAR(n.delayed, passed * c.rates.delay, kCount * 0.01);
        // Reordering is expected only among datagrams that are passed and not delayed. For
        // "everything at once" that is 14000 × 0.9 × 0.1 = 1260 ± 200.
        EXPECT_NEAR(n.reordered, passed * (1 - c.rates.delay) * c.rates.reorder, kCount * 0.01);
    }
}

TEST(Impairment, TheSeedDecidesEveryFate)
{
    // The values are drop, duplicate, reorder and delay rates, then a delay and a reorder hold in
    // milliseconds (as HeldDatagramsGoLater bears out), and an optional limit of drops per
    // content.
    const ImpairmentRates rates{0.2, 0.05, 0.05, 0.05, 30, 30};
    auto run = [&](uint32_t seed) {
        Impairment net(seed, rates);
        std::vector<Bytes> out;
        for (uint32_t i = 0; i < 2000; ++i) {
            for (auto& d : net.Offer(D(static_cast<uint8_t>(i)), i))
                out.push_back(d);
            // Due is polled at every tick, so held datagrams join the output as they fall due and
            // the whole sequence is compared.
            for (auto& d : net.Due(i))
                out.push_back(d);
        }
        return out;
    };
    EXPECT_EQ(run(99), run(99));
    EXPECT_NE(run(99), run(100));

    Impairment net(99, rates);
    // Set with the same seed restarts the generator, so this run must match a fresh run of seed 99
    // byte for byte.
    net.Set(rates, 99);
    std::vector<Bytes> again;
    for (uint32_t i = 0; i < 2000; ++i) {
        for (auto& d : net.Offer(D(static_cast<uint8_t>(i)), i))
            again.push_back(d);
        for (auto& d : net.Due(i))
            again.push_back(d);
    }
    EXPECT_EQ(again, run(99)) << "Set starts the generator again";
}

// A resend carries the same bytes, so the limit counts drops by content; the draws go on as without it,
// so every other fate stays as the seed gives it.
TEST(Impairment, TheSameDatagramIsDroppedAtMostTheLimit)
{
    struct Case {
        const char* what;
        ImpairmentRates rates;
        std::vector<Bytes> offered;
        std::vector<bool> passed;
    };
    // The seventh value is the drop limit per content, and 0 means no limit. With limit 1 in the
    // third case, D(1) and D(2) are dropped once each, so their second offers pass; D(3) is seen
    // once and is dropped.
    const Case cases[] = {
        {"no limit", {1.0, 0, 0, 0, 50, 50, 0}, {D(1), D(1), D(1), D(1), D(1)}, {false, false, false, false, false}},
        {"limit of three", {1.0, 0, 0, 0, 50, 50, 3}, {D(1), D(1), D(1), D(1), D(1)}, {false, false, false, true, true}},
        {"each datagram on its own", {1.0, 0, 0, 0, 50, 50, 1}, {D(1), D(2), D(1), D(3), D(2)}, {false, false, true, false, true}},
        {"a pass is not a drop", {0.0, 0, 0, 0, 50, 50, 1}, {D(1), D(1)}, {true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Impairment net(7, c.rates);
        for (size_t i = 0; i < c.offered.size(); ++i)
            EXPECT_EQ(net.Offer(c.offered[i], 0).size(), c.passed[i] ? 1u : 0u) << "offer " << i;
    }

    Impairment net(7, {1.0, 0, 0, 0, 50, 50, 1});
    EXPECT_TRUE(net.Offer(D(1), 0).empty());
    EXPECT_EQ(net.Offer(D(1), 0).size(), 1u);
    // Set clears the per-content drop tally, so D(1) is dropped again. The dropped count is 2
    // (offers one and three), because the second offer passed.
    net.Set({1.0, 0, 0, 0, 50, 50, 1}, 7);
    EXPECT_TRUE(net.Offer(D(1), 0).empty()) << "new rates count drops afresh";
    EXPECT_EQ(net.Counts().dropped, 2u);

    const ImpairmentRates rates{0.2, 0.05, 0.05, 0.05, 30, 30};
    ImpairmentRates limited = rates;
    limited.maxDropsOfOne = 1;
    // Each datagram is two bytes built from i, so all 2000 contents differ and the limit of one is
    // never reached. Equal outputs show that the limit does not use up or skip any draws.
    auto run = [](const ImpairmentRates& r) {
        Impairment net(99, r);
        std::vector<Bytes> out;
        for (uint32_t i = 0; i < 2000; ++i)
            for (auto& d : net.Offer(Bytes{static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8)}, i))
                out.push_back(d);
        return out;
    };
    EXPECT_EQ(run(limited), run(rates)) << "datagrams all different: the limit changes no fate";
}

TEST(Impairment, HeldDatagramsGoLater)
{
    // Reordered: goes right behind the next datagram.
    Impairment reorder(1, {0, 0, 1.0, 0, 50, 50});
    // A reorder rate of 1.0 holds D(1). Clearing the rates lets D(2) pass, and D(1) follows right
    // behind it in the same output.
    EXPECT_TRUE(reorder.Offer(D(1), 0).empty());
    EXPECT_EQ(reorder.Held(), 1u);
    reorder.Set({0, 0, 0, 0, 50, 50}, 1);
    EXPECT_EQ(reorder.Offer(D(2), 1), (std::vector<Bytes>{D(2), D(1)}));

    // Reordered with nothing following: goes when its hold runs out.
    Impairment alone(1, {0, 0, 1.0, 0, 50, 40});
    EXPECT_TRUE(alone.Offer(D(1), 100).empty());
    // The hold is 40 from tick 100, so D(1) is due at 140 and not at 139.
    EXPECT_TRUE(alone.Due(139).empty());
    EXPECT_EQ(alone.Due(140), (std::vector<Bytes>{D(1)}));

    // Delayed: by delayMs, across the wrap of the tick count.
    Impairment delay(1, {0, 0, 0, 1.0, 30, 50});
    // 0xFFFFFFF0 plus the 30 ms delay wraps to 14. Due(0xFFFFFFFF) is still early, and Due(14)
    // releases it.
    EXPECT_TRUE(delay.Offer(D(7), 0xFFFFFFF0u).empty());
    EXPECT_TRUE(delay.Due(0xFFFFFFFFu).empty());
    EXPECT_EQ(delay.Due(14), (std::vector<Bytes>{D(7)}));

    // Duplicated and dropped.
    Impairment twice(1, {0, 1.0, 0, 0, 50, 50});
    EXPECT_EQ(twice.Offer(D(3), 0), (std::vector<Bytes>{D(3), D(3)}));
    Impairment lost(1, {1.0, 0, 0, 0, 50, 50});
    EXPECT_TRUE(lost.Offer(D(3), 0).empty());
    EXPECT_EQ(lost.Held(), 0u);

    // A 1000 ms delay holds both datagrams. TakeAll releases them at once, in the order offered,
    // without waiting for their time.
    Impairment all(1, {0, 0, 0, 1.0, 1000, 50});
    all.Offer(D(1), 0);
    all.Offer(D(2), 0);
    EXPECT_EQ(all.TakeAll(), (std::vector<Bytes>{D(1), D(2)}));
    EXPECT_EQ(all.Held(), 0u);
}
