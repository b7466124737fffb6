#include "CharFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <numbers>
#include <vector>

using namespace charfix;

namespace {

class CharFrame : public ::testing::Test {
protected:
    void SetUp() override { world.Load(body); }

    // Effects outlive the character that holds them, as the effect manager's do.
    RecordingEffect& Effect(uint32_t flags, float lifetime) { return effects.emplace_back(flags, 0.0f, lifetime); }

    CharacterWorld world;
    std::deque<RecordingEffect> effects;
    // Declared last so it is destroyed first, while the effects and the world services it points
    // to still exist.
    CZPH_CharBase body;
};

} // namespace

TEST_F(CharFrame, AnArmedStatusGivesTwoLightFramesThenAFullOne) {
    body.PlayAction(0, 0.0f, 0);
    // Status 3 counts down: Update returns 0 on the next two calls while the clock still advances,
    // then 1 on the third and later calls.
    body.UpdateStatus = 3;
    EXPECT_EQ(body.Update(0.1f, 0), 0);
    EXPECT_EQ(body.Update(0.2f, 0), 0);
    EXPECT_FLOAT_EQ(body.Model->PlayState().channel0.time, 0.2f);   // the light frame still moves the clock
    EXPECT_EQ(body.Update(0.3f, 0), 1);
    EXPECT_EQ(body.Update(0.4f, 0), 1);
}

TEST_F(CharFrame, KeyEventsFireOnceUnderLightFullOrAnimationOnlyUpdates) {
    enum Kind { kFullOnly, kLightAndFull, kAnimationOnly };
    for (Kind kind : {kFullOnly, kLightAndFull, kAnimationOnly}) {
        SCOPED_TRACE(kind);
        CZPH_CharBase character;
        world.Load(character);
        world.sink.events.clear();
        character.PlayAction(3, 0.0f, 1);                 // animation 4 sends its event 1.1 s in
        // Steps of 0.05 s up to 2.45 s pass the event at about 1.09 s (0.99 s of animation 3 plus
        // 0.1 s) and reach animation 5, which starts at 1.98 s.
        for (float t = 0.0f; t < 2.5f; t += 0.05f) {
            if (kind == kAnimationOnly) {
                character.UpdateAnimation(t);
                continue;
            }
            // Re-arming whenever the status has run down to 0 keeps light frames between full ones
            // through the whole run, so the event time can fall in a light frame.
            if (kind == kLightAndFull && character.UpdateStatus == 0) character.UpdateStatus = 3;
            character.Update(t, 0);
        }
        size_t n = 0;
        // The sink records every event the character sends; only those of type kKeyEvent are
        // counted.
        for (const SentEvent& e : world.sink.events) n += e.type == kKeyEvent;
        EXPECT_EQ(n, 1u);
        EXPECT_EQ(character.Model->PlayState().channel0.animation, 5);
    }
}

TEST_F(CharFrame, TimedEffectsExpireUnderLightUpdatesAndLoopingOnesStay) {
    RecordingEffect& timed = Effect(0, 0.5f);
    // Same 0.5 s lifetime as the timed one; only the kLooping flag differs.
    RecordingEffect& looping = Effect(CZPH_CharEffect::kLooping, 0.5f);
    body.AddEffect(&timed);
    body.AddEffect(&looping);
    EXPECT_EQ(timed.owner, &body);
    EXPECT_EQ(timed.bound, body.Model);
    // Only the non-looping effect enters VFXDurationList, the list whose lifetimes are checked for
    // expiry.
    EXPECT_EQ(body.VFXDurationList.GetCount(), 1);
    body.UpdateAnimation(0.0f);
    body.UpdateAnimation(0.45f);
    EXPECT_EQ(body.VFXList.GetCount(), 2);
    // Light animation updates still fire key events, once per UpdateAnimation call, with that
    // call's time.
    EXPECT_EQ(timed.fired, (std::vector<float>{0.0f, 0.45f}));
    // At 0.5 s, start 0 plus lifetime 0.5 is reached: the timed effect leaves both lists, its
    // owner is cleared and it is handed to Release.
    body.UpdateAnimation(0.5f);
    EXPECT_EQ(body.VFXList.GetCount(), 1);
    EXPECT_EQ(body.VFXDurationList.GetCount(), 0);
    EXPECT_EQ(timed.owner, nullptr);
    EXPECT_EQ(world.effects.released, (std::vector<CZPH_CharEffect*>{&timed}));
    // The looping effect survives past 4.5 s although its lifetime is only 0.5 s.
    for (float t = 0.6f; t < 5.0f; t += 0.5f) body.UpdateAnimation(t);
    EXPECT_EQ(body.VFXList.GetCount(), 1);
    EXPECT_EQ(looping.owner, &body);
    EXPECT_TRUE(looping.updated.empty());                 // elements update only in full frames
}

TEST_F(CharFrame, FullFramesPlaceEffectsOnTheCharacterOrItsRoot) {
    RecordingEffect& whole = Effect(CZPH_CharEffect::kFullMatrix | CZPH_CharEffect::kLooping, 1.0f);
    RecordingEffect& following = Effect(CZPH_CharEffect::kLooping, 1.0f);
    body.AddEffect(&whole);
    body.AddEffect(&following);
    Matrix4 place(true);
    place.MakeTranslationXYZ(10.0f, 5.0f, 20.0f);
    body.SetWorldMatrix(place);
    EXPECT_EQ(body.PrevPos.y, 5.0f);
    body.Position.y = 7.0f;
    body.PlayAction(0, 0.0f, 0);
    // In a full frame, the kFullMatrix effect takes the character's matrix, whose y is 5. The
    // other effect takes x and z from root bone 0 and y from Position, which is 7. Update is also
    // called with the frame time.
    body.Update(0.1f, 0);
    EXPECT_EQ(whole.world.m[3][1], 5.0f);
    EXPECT_EQ(following.world.m[3][0], body.Skeleton->Bone(0).world.m[3][0]);
    EXPECT_EQ(following.world.m[3][1], 7.0f);
    EXPECT_EQ(following.world.m[3][2], body.Skeleton->Bone(0).world.m[3][2]);
    EXPECT_EQ(following.updated, (std::vector<float>{0.1f}));
}

TEST_F(CharFrame, EffectsLeaveOneByOneByKindOrAllAtReset) {
    RecordingEffect& timed = Effect(0, 9.0f);
    RecordingEffect& looping = Effect(CZPH_CharEffect::kLooping, 9.0f);
    RecordingEffect& stranger = Effect(0, 9.0f);
    body.AddEffect(&timed);
    body.AddEffect(&looping);
    // Removing an effect the character never held changes nothing and releases nothing.
    body.RemoveEffect(&stranger);
    EXPECT_TRUE(world.effects.released.empty());
    body.RestartLoopingEffects();
    EXPECT_EQ(looping.restarts, 1);
    EXPECT_EQ(timed.restarts, 0);
    // Argument 1 removes only the looping effects, as the released list and the remaining count of
    // 1 show.
    body.RemoveAllEffects(1);
    EXPECT_EQ(world.effects.released, (std::vector<CZPH_CharEffect*>{&looping}));
    EXPECT_EQ(body.VFXList.GetCount(), 1);
    // With DefaultVFX set, Reset releases the remaining timed effect and asks PlayById for effect
    // 12 owned by the character. The double returns null, so both lists stay empty.
    body.DefaultVFX = 12;
    body.Reset();
    EXPECT_EQ(body.VFXList.GetCount(), 0);
    EXPECT_EQ(body.VFXDurationList.GetCount(), 0);
    EXPECT_EQ(world.effects.released.back(), &timed);
    ASSERT_EQ(world.effects.played.size(), 1u);
    EXPECT_EQ(world.effects.played[0].id, 12);
    EXPECT_EQ(world.effects.played[0].owner, &body);
}

struct RouteCase {
    const char* what;
    uint32_t type, arg2;
    bool toCharacter;                                     // the third argument the character, else its matrix
    bool targetInEvent;                                   // the marker 1: the third argument is the character
};

TEST_F(CharFrame, KeyEventsReachTheEngineWithTheirTarget) {
    // Effect and sound events with arg2 1 or 3 point at the character, and with 2 or 0 at its
    // matrix. Type 57 is checked only for its object argument, which is the character.
    const RouteCase cases[] = {
        {"effect that follows", CZPH_CharBase::kEffectEvent, 1, true, true},
        {"effect left where made", CZPH_CharBase::kEffectEvent, 2, false, false},
        {"sound that follows", CZPH_CharBase::kSoundEvent, 3, true, true},
        {"sound left where made", CZPH_CharBase::kSoundEvent, 0, false, false},
        {"any other event", 57, 1, false, false},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.what);
        world.sink.events.clear();
        CZPH_EngineEvent event;
        event.type = c.type;
        event.arg2 = CZPH_EventArg::FromU32(c.arg2);
        // Each case must forward exactly one event to the sink.
        body.OnEvent(&event, 0.0f, nullptr);
        ASSERT_EQ(world.sink.events.size(), 1u);
        const SentEvent& sent = world.sink.events[0];
        if (c.type == CZPH_CharBase::kEffectEvent || c.type == CZPH_CharBase::kSoundEvent) {
            EXPECT_EQ(sent.target, c.toCharacter ? static_cast<const void*>(&body) : &body.Matrix);
        }
        // The marker follows what the third argument holds: a matrix is never marked as the character.
        EXPECT_EQ(sent.object, c.targetInEvent ? reinterpret_cast<void*>(uintptr_t{1}) : static_cast<void*>(&body));
    }
    CZPH_CharBase alone;
    CZPH_EngineEvent event;
    alone.OnEvent(&event, 0.0f, nullptr);                 // without a receiver nothing happens
}

TEST_F(CharFrame, DistanceChoosesTheLevelAndRearmsTheUpdate) {
    body.UpdateStatus = 3;
    // 400 units maps to the level the model is already at, so nothing changes and the armed status
    // stays. 1300 units picks level 2 and clears UpdateStatus to 0.
    EXPECT_EQ(body.SetLodByDistance(400.0f), 0);          // the model's level already
    EXPECT_EQ(body.UpdateStatus, 3);
    EXPECT_EQ(body.SetLodByDistance(1300.0f), 2);
    EXPECT_EQ(body.Lod, 2);
    EXPECT_EQ(body.UpdateStatus, 0);
}

TEST_F(CharFrame, PlacementAndBoxes) {
    std::vector<std::array<datagen::Vec3, 2>> boxes;
    // One box per animation, centred at x equal to its index, so the centre read back tells which
    // animation the current action plays.
    for (int i = 0; i < kAnimations; ++i) boxes.push_back({datagen::Vec3{float(i), 0.0f, 0.0f}, datagen::Vec3{1.0f, 2.0f, 1.0f}});
    world.folder.Write("body.zpad", datagen::WriteAnimData({3, kAnimations, {}, {}, boxes, {}}));
    ASSERT_EQ(body.LoadAnimData("body.zpad"), plat::S_OK);
    EXPECT_EQ(body.GetBoundingBox().centre[0], 0.0f);     // mode 0, action 0: animation 0
    body.CurrentMode = 1;
    // Mode 1's action 0 is Line({8}), hence centre 8.
    EXPECT_EQ(body.GetBoundingBox().centre[0], 8.0f);
    body.CurrentMode = 5;                                 // no such mode: animation 1
    EXPECT_EQ(body.GetBoundingBox().centre[0], 1.0f);
    EXPECT_EQ(body.GetBoundingBox().size[1], 2.0f);

    Matrix4 place(true);
    place.MakeTranslationXYZ(3.0f, 4.0f, 5.0f);
    body.SetWorldMatrix(place);
    // A quarter turn about y keeps the translation (3, 4, 5) and moves the x axis into z, so
    // m[0][2] has magnitude 1.
    body.RotateY(std::numbers::pi_v<float> / 2);
    EXPECT_EQ(body.Matrix.m[3][0], 3.0f);
    EXPECT_EQ(body.Matrix.m[3][2], 5.0f);
    EXPECT_NEAR(std::fabs(body.Matrix.m[0][2]), 1.0f, 1e-5f);
    // The expected centre x of 4 is the local centre 1 (mode 5 falls back to animation 1) plus
    // translation 3. The expected y of 4 is the translation alone.
    EXPECT_EQ(body.GetWorldBoundingBox().centre[0], 4.0f);
    EXPECT_EQ(body.GetWorldBoundingBox().centre[1], 4.0f);
}

struct EffectDrawCase {
    const char* what;
    int32_t lod, pass;
    std::vector<int32_t> drawnOnFrames;                   // of frames 0 to 3, with RandTemp 1
};

TEST_F(CharFrame, EffectsDrawByLevelAndFrameParity) {
    const EffectDrawCase cases[] = {
        {"full detail", 0, 0, {0, 1, 2, 3}},
        {"level 2", 2, 0, {0, 1, 2, 3}},
        {"level 3: every second frame", 3, 0, {0, 2}},
        {"level 4: never", 4, 0, {}},
        {"another pass: never", 0, 1, {}},
    };
    RecordingEffect& effect = Effect(CZPH_CharEffect::kLooping, 1.0f);
    body.AddEffect(&effect);
    body.RandTemp = 1;
    for (const EffectDrawCase& c : cases) {
        SCOPED_TRACE(c.what);
        body.Lod = c.lod;
        std::vector<int32_t> drawn;
        for (uint32_t frame = 0; frame < 4; ++frame) {
            world.engine.frame = frame;
            // queued is emptied before each Render, so a non-empty list means this call queued the
            // effect.
            world.effects.queued.clear();
            body.Render(c.pass);
            if (!world.effects.queued.empty()) {
                drawn.push_back(static_cast<int32_t>(frame));
                EXPECT_EQ(world.effects.queued[0].effect, &effect);
                // The effect is queued with the character's own Lod as its level.
                EXPECT_EQ(world.effects.queued[0].lod, c.lod);
            }
        }
        EXPECT_EQ(drawn, c.drawnOnFrames);
    }
}
