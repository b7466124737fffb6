/*
 * Tests how CZPH_CharBase plays actions, using a character that CharacterWorld loads from
 * generated files. Run drives full updates and reports each animation start on channel 0. The
 * tests cover action lengths, chains of animations and the idle afterwards, queued actions and
 * their events, mode changes, cross-fade lengths, bad animation indices, PlayActionEx, the overlay
 * action, frozen poses, cloning, and loading failures.
 */
#include "CharFixtures.h"
#include "platform/core/DebugOutput.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace charfix;

namespace {

class CharActions : public ::testing::Test {
protected:
    // Loads the model, animation set and actions into body before each test.
    void SetUp() override { world.Load(body); }

    const CZPH_AnimPlayState& State() const { return body.Model->PlayState(); }

    // Full updates every 50 ms from t through end; the animations channel 0 starts, in order.
    std::vector<int32_t> Run(float& t, float end) {
        // t is taken by reference, so a second Run continues from where the first stopped.
        // lastStart starts at -1, so the first update always records the animation then playing.
        std::vector<int32_t> started;
        float lastStart = -1.0f;
        for (; t <= end; t += 0.05f) {
            body.Update(t, 0);
            if (State().startTime != lastStart) {
                lastStart = State().startTime;
                started.push_back(State().channel0.animation);
            }
        }
        return started;
    }

    CharacterWorld world;
    CZPH_CharBase body;
};

} // namespace

// Action 3 chains three long animations, so its length is their sum. Action 9 is past the nine
// actions and mode 2 does not exist, so both give 0.
TEST_F(CharActions, LoadsTheSetAndTheActions) {
    EXPECT_EQ(body.AnimCount, kAnimations);
    EXPECT_EQ(body.ModeCount, 2);
    EXPECT_EQ(body.AnimInfo.size(), static_cast<size_t>(kAnimations));
    EXPECT_EQ(body.ActionTable[0].actions.size(), 9u);
    EXPECT_FLOAT_EQ(body.GetActionLength(0, 3), 3 * kLongLength);
    EXPECT_FLOAT_EQ(body.GetActionLength(0, 7), 0.15f + 0.21f);
    EXPECT_EQ(body.GetActionLength(0, 9), 0.0f);
    EXPECT_EQ(body.GetActionLength(2, 0), 0.0f);
    EXPECT_EQ(body.GetActionLength(0, 5), 0.0f);          // index 99 counts nothing
}

// A fixed seed makes the idle chosen after the chain repeatable. Stopping one step before 3 *
// kLongLength sees exactly three starts.
TEST_F(CharActions, PlaysAnActionsAnimationsInOrderThenAnIdle) {
    body.Random.Seed(7);
    body.PlayAction(3, 0.0f, 0);
    float t = 0.0f;
    EXPECT_EQ(Run(t, 3 * kLongLength - 0.05f), (std::vector<int32_t>{3, 4, 5}));
    Run(t, 3 * kLongLength + 0.2f);
    EXPECT_GE(body.CurrentAction, 0);
    EXPECT_LE(body.CurrentAction, 2);
    EXPECT_EQ(body.DesiredAnimation, body.CurrentAction);  // idle i plays animation i
}

// The 1 asks the character not to return to idle, so after the chain it keeps action 3 with its
// last animation, 5.
TEST_F(CharActions, StaysOnTheLastAnimationWhenAskedNotToReturnToIdle) {
    body.PlayAction(3, 0.0f, 1);
    float t = 0.0f;
    Run(t, 4.0f);
    EXPECT_EQ(body.CurrentAction, 3);
    EXPECT_EQ(State().channel0.animation, 5);
}

// iPreferedAction queues action 4. It starts only after action 3's three animations, then the
// queue is reset to 0.
TEST_F(CharActions, AQueuedActionStartsAfterTheCurrentOnesAnimations) {
    body.PlayAction(3, 0.0f, 0);
    body.iPreferedAction = 4;
    float t = 0.0f;
    EXPECT_EQ(Run(t, 3 * kLongLength + 0.1f), (std::vector<int32_t>{3, 4, 5, 1}));
    EXPECT_EQ(body.CurrentAction, 4);
    EXPECT_EQ(State().channel0.animation, 1);
    EXPECT_EQ(body.iPreferedAction, 0);
    // Animation 4's key event goes on with the character as its object, then action 4's effect.
    ASSERT_EQ(world.sink.events.size(), 2u);
    EXPECT_EQ(world.sink.events[0].type, kKeyEvent);
    EXPECT_EQ(world.sink.events[0].object, &body);
    EXPECT_EQ(world.sink.events[1].type, CZPH_CharBase::kEffectEvent);
    EXPECT_EQ(world.sink.events[1].arg1, 55);
    EXPECT_EQ(world.sink.events[1].arg2, 1u);
    EXPECT_EQ(world.sink.events[1].target, &body);
}

// Playing the running action 8 again at 0.5 does not restart it. After SetMode to the current mode
// the same call does restart. SetMode to mode 2 is ignored because only modes 0 and 1 exist.
// Switching to mode 1 starts that mode's action 0, which plays animation 8.
TEST_F(CharActions, TheRunningActionRestartsOnlyAfterSetMode) {
    body.PlayAction(8, 0.0f, 0);
    body.PlayAction(8, 0.5f, 0);
    EXPECT_EQ(State().startTime, 0.0f);
    body.SetMode(0, -1.0f);
    body.PlayAction(8, 0.6f, 0);
    EXPECT_FLOAT_EQ(State().startTime, 0.6f);
    EXPECT_EQ(body.ModeChange, 0);
    body.SetMode(2, -1.0f);                               // no such mode
    EXPECT_EQ(body.ModeChange, 0);
    EXPECT_EQ(body.CurrentMode, 0);
    body.SetMode(1, 0.7f);                                // action 0 of the new mode at once
    EXPECT_EQ(body.CurrentMode, 1);
    EXPECT_EQ(body.DesiredAnimation, 8);
}

struct FadeCase {
    const char* what;
    int32_t from, to;                                     // actions
    float fade;
};

TEST_F(CharActions, CrossFadesLastAtMostAThirdOfASecondAndNeitherAnimation) {
    const FadeCase cases[] = {
        {"two long animations", 0, 1, CZPH_CharBase::kMaxCrossFade},
        {"into a shorter one", 1, 7, 0.15f},
        {"idle 0 into idle 2", 0, 2, CZPH_CharBase::kMaxCrossFade},
    };
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_CharBase character;
        world.Load(character);
        character.PlayAction(c.from, 0.0f, 0);
        character.PlayAction(c.to, 0.1f, 0);
        EXPECT_EQ(character.Blending, 1);
        EXPECT_EQ(character.Model->PlayState().channel0.mode, kAnimCrossFade);
        EXPECT_FLOAT_EQ(character.Model->PlayState().channel0.blendLength, c.fade);
    }
}

// At 0.2 the fade begun at 0.1 is still running; by 0.41 it has ended. The new animation's start
// time is set kMaxCrossFade before that update, so the fade time counts toward the new animation.
TEST_F(CharActions, AfterTheFadeTheNewAnimationPlaysAlone) {
    body.PlayAction(0, 0.0f, 0);
    body.PlayAction(1, 0.1f, 0);
    body.Update(0.2f, 0);
    EXPECT_EQ(body.Blending, 1);
    body.Update(0.41f, 0);
    EXPECT_EQ(body.Blending, 0);
    EXPECT_EQ(body.CurrentAnimation, 1);
    EXPECT_EQ(State().channel0.mode, kAnimPlay);
    EXPECT_FLOAT_EQ(State().startTime, 0.41f - CZPH_CharBase::kMaxCrossFade);
}

TEST_F(CharActions, AFadeOutOfAShortAnimationLastsNoLongerThanIt) {
    // Starts action 7 directly with no fade, so the later fade leaves a 0.15 s animation.
    body.PlayActionEx(7, 0.0f, 0, 0, 0);                  // animation 6, 0.15 s
    body.PlayAction(0, 0.05f, 0);
    EXPECT_FLOAT_EQ(State().channel0.blendLength, 0.15f);
}

// line is the exact debug output expected from the call.
struct BadIndexCase {
    const char* what;
    int32_t action;
    bool ex;
    const char* line;
};

// Actions 5 and 6 name animation indices 99 and -1. PlayAction and PlayActionEx log different
// wording, each matched exactly. Every field read before the call must be unchanged afterwards.
TEST_F(CharActions, AnimationIndicesOutsideTheSetAreLoggedAndChangeNothing) {
    const BadIndexCase cases[] = {
        {"past the set", 5, false, "ERROR:: Requested Animation idx 99 is more than 9\r\n"},
        {"negative", 6, false, "ERROR:: Requested Animation idx -1 is more than 9\r\n"},
        {"past the set, Ex", 5, true, "ERROR:: Requested Animation idx 99 if more than 9\r\n"},
        {"negative, Ex", 6, true, "ERROR:: Requested Animation idx -1 if more than 9\r\n"},
    };
    for (const BadIndexCase& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_CharBase character;
        world.Load(character);
        character.PlayAction(1, 0.0f, 0);
        const int32_t action = character.CurrentAction, desired = character.DesiredAnimation;
        const int32_t idle = character.DoNotReturnToIdle, preferred = character.iPreferedAction;
        const float start = character.Model->PlayState().startTime;
        plat::DebugOutputCapture capture;
        if (c.ex) character.PlayActionEx(c.action, 0.5f, 1, 1, 0);
        else character.PlayAction(c.action, 0.5f, 1);
        EXPECT_EQ(capture.Text(), c.line);
        EXPECT_EQ(character.CurrentAction, action);
        EXPECT_EQ(character.DesiredAnimation, desired);
        EXPECT_EQ(character.DoNotReturnToIdle, idle);
        EXPECT_EQ(character.iPreferedAction, preferred);
        EXPECT_EQ(character.Model->PlayState().startTime, start);
        EXPECT_EQ(character.Blending, 0);
    }
}

// The call with trailing 0, 1, 1 sets DoNotReturnToIdle and moves the start one long length back,
// so the animation is at its end. The call with 1, 0, 0 blends, putting the new animation on
// channel 1.
TEST_F(CharActions, PlayActionExStartsDirectlyBlendedOrAtTheEnd) {
    body.PlayAction(0, 0.0f, 0);
    body.PlayActionEx(8, 1.0f, 0, 1, 1);
    EXPECT_EQ(body.CurrentAction, 8);
    EXPECT_EQ(body.DoNotReturnToIdle, 1);
    EXPECT_FLOAT_EQ(State().startTime, 1.0f - kLongLength);
    body.PlayActionEx(1, 1.5f, 1, 0, 0);
    EXPECT_EQ(body.Blending, 1);
    EXPECT_EQ(State().channel1.animation, 1);
    body.PlayActionEx(2, 1.6f, 0, 0, 0);                  // a fade younger than 0.25 s is not settled
    EXPECT_EQ(body.Blending, 1);
    body.PlayActionEx(2, 1.9f, 0, 0, 0);
    EXPECT_EQ(body.Blending, 0);
    EXPECT_EQ(State().channel0.animation, 2);
    // Neither PlayActionEx call raises an event.
    EXPECT_TRUE(world.sink.events.empty());               // no action effect from here
}

// The overlay plays action 8 alongside channel 0. By 1.2 its animation has run out, so
// ModBlendAction returns to -1 and the overlay is cleared. Starting action 4 as an overlay still
// raises its effect event, with id 55.
TEST_F(CharActions, TheOverlayActionEndsWithItsAnimation) {
    body.PlayAction(0, 0.0f, 0);
    body.PlayModBlendAction(8, 0.0f);
    EXPECT_EQ(body.ModBlendAction, 8);
    EXPECT_EQ(State().overlay.animation, 8);
    body.Update(0.5f, 0);
    EXPECT_EQ(body.ModBlendAction, 8);
    body.Update(1.2f, 0);
    EXPECT_EQ(body.ModBlendAction, -1);
    EXPECT_EQ(State().overlay.animations, nullptr);
    body.PlayModBlendAction(4, 1.3f);
    ASSERT_EQ(world.sink.events.size(), 1u);
    EXPECT_EQ(world.sink.events[0].arg1, 55);
    body.PlayModBlendAction(40, 1.4f);                    // no such action: the overlay stops
    EXPECT_EQ(State().overlay.animations, nullptr);
}

// Freezing records the current animation time, and later updates hold channel 0 at it. Unfreezing
// resets FrozenTime to -1.
TEST_F(CharActions, FrozenPoseKeepsItsTime) {
    body.PlayAction(0, 0.0f, 0);
    body.Update(0.3f, 0);
    body.FreezePose(1);
    EXPECT_FLOAT_EQ(body.FrozenTime, 0.3f);
    body.Update(0.6f, 0);
    EXPECT_FLOAT_EQ(State().channel0.time, 0.3f);
    body.FreezePose(0);
    EXPECT_EQ(body.FrozenTime, -1.0f);
}

// The clone gets its own model instance but shares the skeleton. AnimInfo, the bounding box and
// the action table are copied, as the edit to body's table shows. The manager counts one more
// instance until the clone is released, and a released character cannot be cloned from.
TEST_F(CharActions, CloneFromSharesTheSetAndCopiesTheTables) {
    body.AnimInfo[2] = Vector3(1.0f, 2.0f, 3.0f);
    body.BBox.centre[1] = 4.0f;
    CZPH_CharBase clone;
    ASSERT_EQ(clone.CloneFrom(body), plat::S_OK);
    EXPECT_NE(clone.Model, body.Model);
    EXPECT_EQ(clone.Skeleton, body.Skeleton);
    EXPECT_EQ(clone.AnimCount, body.AnimCount);
    EXPECT_EQ(clone.ModeCount, body.ModeCount);
    EXPECT_EQ(clone.AnimInfo[2].z, 3.0f);
    EXPECT_EQ(clone.BBox.centre[1], 4.0f);
    ASSERT_EQ(clone.ActionTable.size(), body.ActionTable.size());
    body.ActionTable[0].actions[3].anims[0] = 8;           // a copy, not the same table
    EXPECT_EQ(clone.ActionTable[0].actions[3].anims[0], 3);
    int32_t inUse, idle, instances, sets, paths;
    world.manager.GetCounts(inUse, idle, instances, sets, paths);
    EXPECT_EQ(instances, 2);
    clone.Release();
    world.manager.GetCounts(inUse, idle, instances, sets, paths);
    EXPECT_EQ(instances, 1);
    CZPH_CharBase empty;
    EXPECT_EQ(empty.CloneFrom(clone), plat::E_FAIL);
}

// model_, set_ and actions_ are the expected results of the three loading steps, in order.
struct LoadCase {
    const char* what;
    const char* model;
    const char* set;
    const char* actions;
    const char* offsets;
    plat::HRESULT model_, set_, actions_;
};

// Every step runs even after an earlier one fails. An empty model name also makes the set fail,
// while the action list still loads. A null offsets name loads no offset file. When the offsets do
// load, animation 2 gets its z of 1.5.
TEST(CharLoading, RefusesWhatItCannotRead) {
    CharacterWorld world;
    world.folder.Write("vfxlast.txt", std::string("mode ( action 1 0\r\n) vfx"));
    world.folder.Write("body.off", datagen::AnimOffsetText({{2, 0.0f, 0.0f, 1.5f}, {20, 1.0f, 1.0f, 1.0f}}));
    const LoadCase cases[] = {
        {"all there", "body.zpm", "body.zpa", "body.txt", "body.off", plat::S_OK, plat::S_OK, plat::S_OK},
        {"empty model name", "", "body.zpa", "body.txt", nullptr, plat::E_FAIL, plat::E_FAIL, plat::S_OK},
        {"missing set", "body.zpm", "none.zpa", "body.txt", nullptr, plat::S_OK, plat::E_FAIL, plat::S_OK},
        {"vfx as the last word", "body.zpm", "body.zpa", "vfxlast.txt", nullptr, plat::S_OK, plat::S_OK, plat::E_FAIL},
        {"missing offsets", "body.zpm", "body.zpa", "body.txt", "none.off", plat::S_OK, plat::S_OK, plat::E_FAIL},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_CharBase character;
        character.SetServices(&world.engine, &world.manager, &world.effects, &world.sink);
        EXPECT_EQ(character.LoadModel(c.model), c.model_);
        EXPECT_EQ(character.LoadAnimSet(c.set), c.set_);
        EXPECT_EQ(character.LoadActionList(c.actions, c.offsets), c.actions_);
        if (c.offsets && c.actions_ == plat::S_OK) {
            EXPECT_EQ(character.AnimInfo[2].z, 1.5f);
        }
    }
}
