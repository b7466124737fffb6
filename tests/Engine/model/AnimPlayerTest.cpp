/*
 * Checks CZPH_AnimPlayer, which drives one CZPH_AnimInstance. It holds a current animation, a
 * pending one fading in, a default and a random range. It turns Play, PlayBlended, PlayDefault and
 * PlayRandom into cross-fades on the instance's play state, and Update advances the fade or
 * restarts an ended animation. SetUp binds the parsed set to the instance and then attaches the
 * player. Tests read results from the player's accessors and from the instance's PlayState, which
 * every player attached to that instance writes.
 */
#include "Engine/model/AnimInstance.h"
#include "Engine/model/AnimPlayer.h"
#include "platform/core/DebugOutput.h"
#include "tests/Engine/model/AnimFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Four animations of a two-bone chain: 0.99 s, 0.33 s, 0.99 s and 0.099 s long.
class AnimPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Length is (frames - 1) times the frame time: 31 frames at 33 ms give 30 × 0.033 = 0.99
        // s, and 4 frames give 0.099 s.
        ASSERT_EQ(animfix::Parse(set, datagen::WriteAnimFile(animfix::Chain(2, {{"long", 31, 33, false},
                                                                                 {"short", 11, 33, false},
                                                                                 {"other", 31, 33, false},
                                                                                 {"blink", 4, 33, false}}))),
                  plat::S_OK);
        instance.SetAnimSet(&set);
        player.Attach(&instance);
    }

    // Reads the parsed length, so expectations follow the set rather than numbers typed by hand.
    float Length(int32_t n) const { return set.Animations()[static_cast<size_t>(n)].length; }
    const CZPH_AnimPlayState& State() const { return instance.PlayState(); }

    CZPH_AnimSet set;
    CZPH_AnimInstance instance;
    CZPH_AnimPlayer player;
};

} // namespace

// With four animations the default is index 3, and a random range of 3 covers indices 0 to 2, as
// the pick Next() % 3 below shows. ResetRandomRange widens the range to all four, and
// SetLastAsDefault narrows it back.
TEST_F(AnimPlayerTest, TheLastAnimationIsTheDefaultAndTheOnesBeforeItAreRandom) {
    EXPECT_EQ(player.Default(), 3);
    EXPECT_EQ(player.RandomRange(), 3);
    EXPECT_EQ(player.Current(), -1);
    player.ResetRandomRange();
    EXPECT_EQ(player.RandomRange(), 4);
    player.SetLastAsDefault();
    EXPECT_EQ(player.Default(), 3);
    EXPECT_EQ(player.RandomRange(), 3);
}

// With no instance, and then with an instance that has no set, play calls do nothing and
// HasFinished reports finished.
TEST(AnimPlayer, WithoutAnInstanceOrASetNothingPlaysAndEverythingHasFinished) {
    CZPH_AnimPlayer player;
    EXPECT_NE(player.HasFinished(1.0f), 0);
    player.PlayBlended(0, 1.0f);
    player.Update(1.0f, Matrix4(true));
    EXPECT_EQ(player.Current(), -1);

    CZPH_AnimInstance bare;
    player.Attach(&bare);
    EXPECT_EQ(player.Default(), 0);
    EXPECT_NE(player.HasFinished(1.0f), 0);
    player.PlayDefault(1.0f);
    EXPECT_EQ(player.Current(), -1);
}

// With one animation the range is 0. Still, after animation 0 is current, every seed fades to
// pending 0.
TEST(AnimPlayer, ASetOfOneAnimationAlwaysPicksItAtRandom) {
    CZPH_AnimSet set;
    ASSERT_EQ(animfix::Parse(set, datagen::WriteAnimFile(animfix::Chain(1, {{"only", 5, 33, false}}))), plat::S_OK);
    CZPH_AnimInstance instance;
    instance.SetAnimSet(&set);
    CZPH_AnimPlayer player;
    player.Attach(&instance);
    EXPECT_EQ(player.Default(), 0);
    EXPECT_EQ(player.RandomRange(), 0);
    player.PlayRandom(0.0f);                               // nothing plays yet: -1 lies below the range
    EXPECT_EQ(player.Current(), -1);
    player.PlayBlended(0, 0.0f);
    for (uint32_t seed : {1u, 2u, 99u}) {
        player.Random().Seed(seed);
        player.PlayRandom(1.0f);
        EXPECT_EQ(player.Fading(), 1);
        EXPECT_EQ(player.Pending(), 0);
    }
}

// The player logs out-of-range indices, and a request of -1 plays animation 0 at the requested
// time without looping. Index 4, equal to the count, is also reported, and no fade is left
// pending. The expected text is compared verbatim.
TEST_F(AnimPlayerTest, AnAnimationOutsideTheSetIsReportedAndAnimationZeroPlays) {
    plat::DebugOutputCapture debug;
    player.PlayBlended(-1, 2.0f);
    EXPECT_EQ(player.Current(), 0);
    EXPECT_EQ(State().channel0.animation, 0);
    EXPECT_EQ(State().startTime, 2.0f);
    EXPECT_EQ(State().loop, 0);
    player.PlayBlended(4, 2.5f);
    EXPECT_EQ(debug.Text(), "ERROR:: Requested Animation idx -1 is more than 4\n"
                            "ERROR:: Requested Animation idx 4 is more than 4\n");
    EXPECT_EQ(player.Pending(), 0);
}

// Channel 0 keeps the current animation at the elapsed time: clamped to its length when not
// looping, wrapped by fmod when looping. Channel 1 starts the target at 0. The fade lasts 0.3 s
// unless the target is shorter, as with the 0.099 s blink.
TEST_F(AnimPlayerTest, ACrossFadeContinuesTheCurrentAnimationAndLastsTheShortestOfThree) {
    struct Case { const char* what; bool loop; float at; int32_t to; float offset; float fade; };
    const Case cases[] = {
        {"into a short one", false, 0.5f, 1, 0.5f, 0.3f},
        {"into the blink", false, 0.5f, 3, 0.5f, Length(3)},
        {"after the end", false, 5.0f, 2, Length(0), 0.3f},
        {"looping", true, 2.5f, 2, std::fmod(2.5f, Length(0)), 0.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_AnimPlayer fresh;
        fresh.Attach(&instance);
        fresh.PlayBlended(0, 0.0f);
        // Sets the loop flag on the instance directly, since PlayBlended starts animations without
        // looping.
        instance.Play(0, 0.0f, c.loop ? 1 : 0);
        fresh.PlayBlended(c.to, c.at);
        EXPECT_EQ(fresh.Current(), 0);
        EXPECT_EQ(fresh.Pending(), c.to);
        EXPECT_EQ(fresh.Fading(), 1);
        EXPECT_EQ(State().channel0.mode, kAnimCrossFade);
        EXPECT_EQ(State().channel0.animation, 0);
        EXPECT_EQ(State().channel1.animation, c.to);
        EXPECT_NEAR(State().channel0.offset, c.offset, 1e-5f);
        EXPECT_EQ(State().channel1.offset, 0.0f);
        EXPECT_EQ(State().channel0.blendLength, c.fade);
        EXPECT_EQ(State().startTime, c.at);
    }
}

// Requesting the current animation, or the one already fading in, keeps the start time. Only a
// different target starts a new fade.
TEST_F(AnimPlayerTest, PlayingWhatAlreadyFadesInDoesNotStartTheFadeAgain) {
    player.Play(0, 0.0f);
    EXPECT_EQ(player.Current(), 0);
    player.Play(0, 0.2f);                                   // already current
    EXPECT_EQ(State().startTime, 0.0f);
    player.Play(1, 0.5f);
    player.Play(1, 0.6f);
    EXPECT_EQ(State().startTime, 0.5f);
    EXPECT_EQ(player.Pending(), 1);
    player.Play(2, 0.7f);                                   // another target fades anew
    EXPECT_EQ(State().startTime, 0.7f);
    EXPECT_EQ(player.Pending(), 2);
}

// The fade starts at 0.5 s and lasts 0.3 s. At 0.7 s it is still running, and by 0.8 s the target
// plays as a plain Play from 0.5 s. So its time runs on from where the fade began, without a jump.
TEST_F(AnimPlayerTest, AFinishedFadeLeavesTheTargetPlayingFromWhereTheFadeBegan) {
    player.Play(0, 0.0f);
    player.Play(1, 0.5f);
    player.Update(0.7f, Matrix4(true));
    EXPECT_EQ(player.Fading(), 1);
    EXPECT_EQ(player.Current(), 0);
    player.Update(0.8f, Matrix4(true));
    EXPECT_EQ(player.Fading(), 0);
    EXPECT_EQ(player.Current(), 1);
    EXPECT_EQ(State().channel0.mode, kAnimPlay);
    EXPECT_EQ(State().channel0.animation, 1);
    EXPECT_NEAR(State().startTime, 0.5f, 1e-6f);
    EXPECT_EQ(State().loop, 0);
}

// The 0.099 s default is not restarted at 0.05 s, but an Update at 0.2 s restarts it at 0.2 s.
TEST_F(AnimPlayerTest, TheDefaultRestartsAtItsEndWhileTheRandomRangeLeavesItOut) {
    player.PlayDefault(0.0f);
    EXPECT_EQ(player.Current(), 3);
    player.PlayDefault(0.05f);
    EXPECT_EQ(State().startTime, 0.0f);
    player.Update(0.05f, Matrix4(true));
    EXPECT_EQ(State().startTime, 0.0f);
    player.Update(0.2f, Matrix4(true));                     // past its 0.099 s
    EXPECT_EQ(State().startTime, 0.2f);
    EXPECT_EQ(player.Current(), 3);
    EXPECT_EQ(player.Fading(), 0);

    // Random picks only while the current animation lies outside the range.
    player.Random().Seed(5);
    player.PlayRandom(0.25f);
    // A RandomSource with the same seed replays the player's draw, so the expected pick is its
    // first value modulo the range of 3.
    RandomSource same(5);
    EXPECT_EQ(player.Pending(), same.Next() % 3);
    EXPECT_EQ(player.Fading(), 1);
    player.Update(1.0f, Matrix4(true));
    const int32_t now = player.Current();
    player.PlayRandom(1.1f);
    // Once the fade finished by 1.0 s, the current animation lies inside the range, so PlayRandom
    // leaves it alone.
    EXPECT_EQ(player.Current(), now);
    EXPECT_EQ(player.Fading(), 0);
}

TEST_F(AnimPlayerTest, WithTheRandomFlagEachEndFadesIntoTheSeededPick) {
    player.ResetRandomRange();
    player.SetRandom(1);
    player.Random().Seed(1234);
    RandomSource same(1234);
    player.PlayBlended(1, 0.0f);
    float t = 0.0f;
    for (int end = 0; end < 6; ++end) {
        SCOPED_TRACE(end);
        // Step until the animation playing ends and a pick starts fading in.
        int steps = 0;
        // Steps are capped at 200 and 400, so an animation that never ends fails the assertion
        // instead of hanging.
        while (!player.Fading() && steps++ < 200) {
            t += 0.05f;
            player.Update(t, Matrix4(true));
        }
        ASSERT_EQ(player.Fading(), 1);
        // Each end takes the next draw, modulo the full range of 4 after ResetRandomRange.
        EXPECT_EQ(player.Pending(), same.Next() % 4);
        while (player.Fading() && steps++ < 400) {
            t += 0.05f;
            player.Update(t, Matrix4(true));
        }
    }
}

// An Update earlier than the start time restarts the current animation at the new time, with loop
// 1. After SetRandom(1) the restart uses loop 0.
TEST_F(AnimPlayerTest, AClockThatWentBackRestartsTheCurrentAnimation) {
    player.Play(0, 5.0f);
    player.Update(4.0f, Matrix4(true));
    EXPECT_EQ(State().startTime, 4.0f);
    EXPECT_EQ(State().loop, 1);
    EXPECT_EQ(State().channel0.animation, 0);

    player.SetRandom(1);
    player.Update(3.0f, Matrix4(true));
    EXPECT_EQ(State().startTime, 3.0f);
    EXPECT_EQ(State().loop, 0);
}

// Animation 3 lasts 0.099 s, so 0.05 s is before its end and 0.2 s after it.
TEST_F(AnimPlayerTest, TheEndIsTheInstancesEnd) {
    player.Play(3, 0.0f);
    EXPECT_EQ(player.HasFinished(0.05f), 0);
    EXPECT_EQ(player.HasFinished(0.2f), 1);
}
