/*
 * Checks how CZPH_AnimSet turns a play time into channel times, frame positions, fade and overlay
 * weights, and event callbacks. Each fixture parses a generated two-bone file in SetUp. Each case
 * starts an animation on one CZPH_AnimPlayState with Play, CrossFade or PlayOverlay, then checks
 * what Evaluate or FireEventsAndTestEnd wrote into that state. Cases in a test share the state, so
 * each begins with a fresh Play or CrossFade call that replaces the last one. The event test gets
 * its callbacks through a Recorder set as the state's handler.
 */
#include "AnimFixtures.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace animfix;

namespace {

// 0: 10 frames at 33 ms (30 fps, 0.297 s); 1: 10 frames at 40 ms (0.36 s); 2: 26 frames at 40 ms (1 s);
// 3: one frame (no length); 4: 0 ms per frame.
std::vector<datagen::AnimDesc> Timings() {
    // The position in this list is the animation index the cases pass to Play, so reordering it
    // changes what every case below means.
    return {{"a30", 10, 33, false}, {"a25", 10, 40, false}, {"second", 26, 40, false},
            {"still", 1, 40, false}, {"frozen", 5, 0, false}};
}

struct PlaySet : ::testing::Test {
    // Chain(2, ...) gives two bones. Per the check in the first test, bone 1's position key f has
    // z equal to f, so the pose shows which key was used. A failed parse stops the test here
    // instead of running cases on an empty set.
    void SetUp() override { ASSERT_EQ(Parse(set, datagen::WriteAnimFile(Chain(2, Timings()))), plat::S_OK); }
    CZPH_AnimSet set;
    CZPH_AnimPlayState state;
    // Identity root matrix, passed to every Evaluate so bone positions are not shifted.
    Matrix4 root{true};
};

} // namespace

TEST_F(PlaySet, ChannelTimeTakesTheNearestFrameWithHalvesToEven) {
    // framePosition is time times the frame rate: 0.05 s at 30 fps gives 1.5. That lies exactly
    // halfway, so it rounds to the even frame 2, leaving fraction -0.5. In these cases a negative
    // fraction shows the frame's key unblended, as with key 2.0 here, while a positive one blends
    // toward the next key: 0.04 s gives 1.2, frame 1, fraction 0.2 and key 1.2.
    struct Case { const char* what; int32_t animation; float t; int32_t loop; float time, framePosition; int32_t frame; float fraction, key; int32_t ended; };
    const Case cases[] = {
        {"30 fps at 0.05 s: key 2 as it is", 0, 0.05f, 0, 0.05f, 1.5f, 2, -0.5f, 2.0f, 0},
        {"30 fps at 0.04 s: keys 1 and 2 by 0.2", 0, 0.04f, 0, 0.04f, 1.2f, 1, 0.2f, 1.2f, 0},
        {"30 fps ends at 0.297 s on key 9", 0, 0.297f, 0, 0.297f, 8.91f, 9, -0.09f, 9.0f, 1},
        {"25 fps ends at 0.36 s on key 9", 1, 0.36f, 0, 0.36f, 9.0f, 9, 0.0f, 9.0f, 1},
        {"past the end holds the end", 1, 5.0f, 0, 0.36f, 9.0f, 9, 0.0f, 9.0f, 1},
        {"a 1 s loop at 2.25 s plays 0.25 s", 2, 2.25f, 1, 0.25f, 6.25f, 6, 0.25f, 6.25f, 0},
        {"not looping, 1 s reports the end", 2, 1.0f, 0, 1.0f, 25.0f, 25, 0.0f, 25.0f, 1},
        {"not looping, 2.25 s holds the end", 2, 2.25f, 0, 1.0f, 25.0f, 25, 0.0f, 25.0f, 1},
        {"a looping animation of one frame plays time 0", 3, 3.0f, 1, 0.0f, 0.0f, 0, 0.0f, 0.0f, 1},
        {"0 ms per frame plays time 0", 4, 0.7f, 0, 0.0f, 0.0f, 0, 0.0f, 0.0f, 1},
        {"a time before the start counts as 0", 0, -2.0f, 0, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0},
        {"NaN counts as 0", 0, std::numeric_limits<float>::quiet_NaN(), 0, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0},
    };
    // Every case replays from start time 0, so nothing from the case before carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(set.Play(c.animation, 0.0f, c.loop, state), plat::S_OK);
        // Evaluate returns the ended flag. It is also 1 for an animation with no length (one
        // frame, or 0 ms per frame), even when looping.
        EXPECT_EQ(set.Evaluate(c.t, root, state), c.ended);
        EXPECT_NEAR(state.channel0.time, c.time, 1e-5f);
        EXPECT_NEAR(state.channel0.framePosition, c.framePosition, 1e-4f);
        EXPECT_EQ(state.channel0.frame, c.frame);
        EXPECT_NEAR(state.channel0.fraction, c.fraction, 1e-4f);
        EXPECT_NEAR(set.Bone(1).position.z, c.key, 1e-4f);          // position key f has z = f
    }
}

// With loop set, the fade weight is the time within the blend length over that length: at 0.75 s,
// 0.75 wraps to 0.25, and 0.25 / 0.5 gives 0.5. A time exactly on 0.5 does not wrap, so it gives
// weight 1 and ended 1.
TEST_F(PlaySet, LoopingCrossFadeWrapsAtItsBlendLength) {
    struct Case { float t; float weight; int32_t ended; };
    const Case cases[] = {{0.25f, 0.5f, 0}, {0.5f, 1.0f, 1}, {0.75f, 0.5f, 0}, {1.0f, 0.0f, 0}, {1.2f, 0.4f, 0}};
    // Fades from animation 2 (channel 0) to animation 1, starting at 0 with a blend length of 0.5.
    // The last argument is the loop flag.
    ASSERT_EQ(set.CrossFade(2, 1, 0.0f, 0.5f, 0.0f, 0.0f, 1, state), plat::S_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(set.Evaluate(c.t, root, state), c.ended);
        EXPECT_NEAR(state.channel0.weight, c.weight, 1e-5f);
    }
    // Without the loop it ends with the animation, and the weight goes on past 1.
    ASSERT_EQ(set.CrossFade(2, 1, 0.0f, 0.5f, 0.0f, 0.0f, 0, state), plat::S_OK);
    // 0.75 s is still inside animation 2's 1 s, so the call has not ended. The weight, 0.75 / 0.5
    // = 1.5, is not clamped.
    EXPECT_EQ(set.Evaluate(0.75f, root, state), 0);
    EXPECT_NEAR(state.channel0.weight, 1.5f, 1e-5f);
}

TEST_F(PlaySet, ZeroBlendLengthCutsToTheSecondChannel) {
    const int32_t loops[] = {0, 1};
    for (int32_t loop : loops) {
        SCOPED_TRACE(loop);
        // With a blend length of 0, inverseBlendLength is stored as 0 instead of a division by
        // zero, and the weight jumps straight to 1.
        ASSERT_EQ(set.CrossFade(0, 2, 0.0f, 0.0f, 0.0f, 0.0f, loop, state), plat::S_OK);
        EXPECT_EQ(state.channel0.inverseBlendLength, 0.0f);
        set.Evaluate(0.2f, root, state);
        EXPECT_EQ(state.channel0.weight, 1.0f);
        EXPECT_NEAR(set.Bone(1).position.x, 21.0f, 1e-5f);          // animation 2's bone 1
        // A looping fade of no length plays time 0, and is at its end each time.
        EXPECT_NEAR(state.channel0.time, loop ? 0.0f : 0.2f, 1e-6f);
    }
}

// The overlay weight rises linearly, 0.5 at 0.075 s and 0.8 at 0.12 s. It holds at 0.8, then falls
// by the same slope over the end: 0.925 s is 0.075 s before the end and gives 0.5.
TEST_F(PlaySet, OverlayWeightRisesHoldsAndFalls) {
    ASSERT_EQ(set.Play(0, 0.0f, 1, state), plat::S_OK);
    ASSERT_EQ(set.PlayOverlay(2, 10.0f, 0, state), plat::S_OK);    // 1 s long
    struct Step { float t; float weight; float time; };
    const Step steps[] = {
        {10.0f, 0.0f, 0.0f},          {10.075f, 0.5f, 0.075f},       {10.12f, 0.8f, 0.12f},
        {10.5f, 0.8f, 0.5f},          {10.925f, 0.5f, 0.925f},       {10.97f, 0.2f, 0.97f},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.t);
        set.Evaluate(s.t, root, state);
        ASSERT_NE(state.overlay.animations, nullptr);
        EXPECT_NEAR(state.overlay.weight, s.weight, 1e-3f);
        EXPECT_NEAR(state.overlay.time, s.time, 1e-3f);
    }
    // At exactly the end of a non-looping overlay, the overlay is cleared: no animations pointer
    // and animation -1.
    set.Evaluate(11.0f, root, state);
    EXPECT_EQ(state.overlay.animations, nullptr);
    EXPECT_EQ(state.overlay.animation, -1);

    // A looping overlay wraps instead of ending.
    ASSERT_EQ(set.PlayOverlay(2, 10.0f, 1, state), plat::S_OK);
    // 12.5 - 10 = 2.5 s into a 1 s looping overlay wraps to 0.5 s.
    set.Evaluate(12.5f, root, state);
    EXPECT_NEAR(state.overlay.time, 0.5f, 1e-4f);

    // One started in the future is switched off at once.
    ASSERT_EQ(set.PlayOverlay(2, 20.0f, 0, state), plat::S_OK);
    // At 12.6 s the overlay's start at 20 s gives a negative time, and Evaluate turns the overlay
    // off instead of playing it.
    set.Evaluate(12.6f, root, state);
    EXPECT_EQ(state.overlay.animations, nullptr);
    EXPECT_EQ(state.overlay.animation, -1);
}

TEST_F(PlaySet, InvalidAnimationsAreRefusedAndLeaveTheState) {
    ASSERT_EQ(set.Play(1, 2.0f, 1, state), plat::S_OK);
    // 5 equals the animation count, so it is just past the last valid index.
    const int32_t bad[] = {-1, 5, 1000};
    for (int32_t n : bad) {
        SCOPED_TRACE(n);
        EXPECT_EQ(set.Play(n, 0.0f, 0, state), plat::E_FAIL);
        EXPECT_EQ(set.PlayInPlace(n, 0.0f, 0, state), plat::E_FAIL);
        EXPECT_EQ(set.SetAnimation(n, state), plat::E_FAIL);
        EXPECT_EQ(set.PlayOverlay(n, 0.0f, 0, state), plat::E_FAIL);
        EXPECT_EQ(set.CrossFade(0, n, 0.0f, 1.0f, 0, 0, 0, state), plat::E_FAIL);
        EXPECT_EQ(set.CrossFadeInPlace(n, 0, 0.0f, 1.0f, 0, 0, 0, state), plat::E_FAIL);
        // Each refused call leaves channel 0, the mode, the start time and the overlay as the Play
        // at 2 s set them.
        EXPECT_EQ(state.channel0.animation, 1);
        EXPECT_EQ(state.channel0.mode, kAnimPlay);
        EXPECT_EQ(state.startTime, 2.0f);
        EXPECT_EQ(state.overlay.animations, nullptr);
    }
    // A state nothing was played on is not evaluated.
    CZPH_AnimPlayState fresh;
    // A default-constructed state has nothing to play, so both calls report 0 (not ended) and
    // touch nothing.
    EXPECT_EQ(set.Evaluate(1.0f, root, fresh), 0);
    EXPECT_EQ(set.FireEventsAndTestEnd(1.0f, fresh), 0);
    // SetAnimation swaps the channel's animation but keeps the earlier start time.
    EXPECT_EQ(set.SetAnimation(2, state), plat::S_OK);
    EXPECT_EQ(state.channel0.animation, 2);
    EXPECT_EQ(state.startTime, 2.0f);
}

namespace {

struct Recorder : CZPH_EventHandler {
    struct Sent { uint32_t type; float offset; };
    // Keeps the event type and its offset in sending order. The third parameter is not used.
    void OnEvent(CZPH_EngineEvent* event, float offset, void*) override { sent.push_back({event->type, offset}); }
    std::vector<Sent> sent;
};

// Animation 0 sends 10, 11, 12 at 0.1, 0.2 and 0.3 s; animation 1 sends 20 at 0.1 s and 21 at 0.3 s.
datagen::AnimFileDesc WithEvents() {
    datagen::AnimFileDesc file = Chain(1, {{"a", 10, 40, false}, {"b", 10, 40, false}});
    // One event list per animation. The last field is the event time in seconds.
    file.events = {{{10, 0, 0, 0, 0.1f}, {11, 0, 0, 0, 0.2f}, {12, 0, 0, 0, 0.3f}},
                   {{20, 0, 0, 0, 0.1f}, {21, 0, 0, 0, 0.3f}}};
    return file;
}

} // namespace

TEST(AnimEvents, EachCallSendsTheEventsPassedSinceTheLast) {
    CZPH_AnimSet set;
    ASSERT_EQ(Parse(set, datagen::WriteAnimFile(WithEvents())), plat::S_OK);
    struct Call { float t; std::vector<uint32_t> types; std::vector<float> offsets; int32_t ended; };
    struct Case { const char* what; int32_t mode; int32_t loop; std::vector<Call> calls; };
    // Each offset is the call time minus the event time: 0.36 - 0.2 = 0.16. An event lying exactly
    // on a call time is sent with offset 0 by that call, and may also be sent again by the next
    // call. In the cross-fade cases, channel 0's events come before channel 1's.
    const Case cases[] = {
        // A last event time of 0 means none yet: a call at 0 s does not start the range, the next one does.
        {"mode 0", kAnimPlayInPlace, 0, {{0.0f, {}, {}, 0}, {0.15f, {}, {}, 0}, {0.36f, {11, 12}, {0.16f, 0.06f}, 1}}},
        {"mode 2", kAnimPlay, 0, {{0.05f, {}, {}, 0}, {0.2f, {10, 11}, {0.1f, 0.0f}, 0}, {0.25f, {11}, {0.05f}, 0}}},
        // Channel 0 runs 0.1 s ahead of channel 1.
        {"mode 1", kAnimCrossFadeInPlace, 0, {{0.05f, {}, {}, 0}, {0.15f, {11, 20}, {0.05f, 0.05f}, 0}}},
        {"mode 3", kAnimCrossFade, 0, {{0.05f, {}, {}, 0}, {0.25f, {11, 12, 20}, {0.15f, 0.05f, 0.15f}, 0}}},
        // 0.36 s long: 0.41 s wraps to 0.05 s, so the call across the end sends nothing.
        {"looping", kAnimPlay, 1, {{0.25f, {}, {}, 0}, {0.41f, {}, {}, 0}, {0.51f, {10}, {0.05f}, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_AnimPlayState state;
        Recorder recorder;
        state.handler = &recorder;
        if (c.mode == kAnimCrossFade || c.mode == kAnimCrossFadeInPlace) {
            // Both fade methods share one signature, so a member pointer lets one call serve both
            // modes. The 0.1 argument offsets channel 0.
            auto fade = c.mode == kAnimCrossFade ? &CZPH_AnimSet::CrossFade : &CZPH_AnimSet::CrossFadeInPlace;
            ASSERT_EQ((set.*fade)(0, 1, 0.0f, 1.0f, 0.1f, 0.0f, c.loop, state), plat::S_OK);
        } else {
            auto play = c.mode == kAnimPlay ? &CZPH_AnimSet::Play : &CZPH_AnimSet::PlayInPlace;
            ASSERT_EQ((set.*play)(0, 0.0f, c.loop, state), plat::S_OK);
        }
        for (const Call& call : c.calls) {
            SCOPED_TRACE(call.t);
            recorder.sent.clear();
            EXPECT_EQ(set.FireEventsAndTestEnd(call.t, state), call.ended);
            ASSERT_EQ(recorder.sent.size(), call.types.size());
            for (size_t i = 0; i < call.types.size(); ++i) {
                EXPECT_EQ(recorder.sent[i].type, call.types[i]);
                EXPECT_NEAR(recorder.sent[i].offset, call.offsets[i], 1e-5f);
            }
        }
    }
}
