/*
 * Tests how a character moves: jumps pass through their phases and land, walking follows
 * per-animation offsets and cross-fade weights, bodies rest on box and landscape ground, and a
 * player's input flags become actions, jumps and turning. Before each test the fixture writes a
 * 22-action list and adds a ground. Load must run on each character before it plays actions. Frame
 * advances one clock shared by the whole test and updates the character with it, and its returned
 * frame time goes to the jump and movement updates. Settle runs frames until a cross-fade ends,
 * because input is taken only between fades.
 */
#include "MoveFixtures.h"
#include "Engine/character/PlayerChar.h"
#include "Engine/scene/LandscapeScene.h"
#include "tools/datagen/TerrainFileWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace charfix;

namespace {

// One frame is a thirtieth of a second. Every open-ended loop stops after 300 frames (ten
// seconds), so a character stuck jumping or blending fails its expectations instead of hanging the
// run.
constexpr float kDt = 1.0f / 30.0f;
constexpr int kMaxFrames = 300;

// 22 actions: 0 to 8 play the animation of their number, the take-offs 9, 11 and 13 the short animation 6
// (0.15 s), the others animation 0 (0.99 s).
datagen::ActionListDesc MoveActions() {
    datagen::ActionListDesc list;
    list.modes.push_back({"peace", {}});
    // Traced: actions 0 to 8 map to animations 0 to 8, action 9 to 6, 10 to 0, 11 to 6, 12 to 0,
    // 13 to 6, and 14 to 21 to 0.
    for (int32_t a = 0; a < 22; ++a)
        list.modes[0].actions.push_back(Line({a < 9 ? a : (a == 9 || a == 11 || a == 13) ? 6 : 0}));
    return list;
}

class CharMove : public ::testing::Test {
protected:
    void SetUp() override {
        // Load reads "move.txt" from this folder, so the list has to be written before any test
        // loads a character.
        world.folder.Write("move.txt", datagen::ActionListText(MoveActions()));
        AddGround(ground);
    }

    // The services are set before any file is read, and Reset and the identity matrix come after,
    // so each character starts at the origin. An ASSERT inside this void helper returns only from
    // Load; the calling test keeps running.
    void Load(CZPH_CharBase& c) {
        c.SetServices(&world.engine, &world.manager, &world.effects, &world.sink);
        ASSERT_EQ(c.LoadModel("body.zpm"), plat::S_OK);
        ASSERT_EQ(c.LoadAnimSet("body.zpa"), plat::S_OK);
        ASSERT_EQ(c.LoadActionList("move.txt", nullptr), plat::S_OK);
        c.Reset();
        c.SetWorldMatrix(Matrix4(true));
    }

    // Frames of the character's update until its cross-fade is over.
    void Settle(CZPH_CharBase& c) {
        for (int i = 0; i < kMaxFrames && c.Blending; ++i) Frame(c);
    }
    // The clock moves forward before Update. The returned pair carries the same time the character
    // was updated with, so the jump and movement updates of that frame agree with the animation.
    CZPH_FrameTime Frame(CZPH_CharBase& c) {
        now += kDt;
        c.Update(now, 0);
        return {now, kDt};
    }

    CharacterWorld world;
    BoxCollision ground;
    // Every character in a case loop shares this clock, so time only grows across cases.
    float now = 10.0f;
};

// The jump state recorded whenever any of its three values changes. The defaulted == compares
// them, and operator<< lets gtest print a mismatching vector of them.
struct Phase {
    int32_t jumping, falling, action;
    bool operator==(const Phase&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Phase& p) {
    return os << "{" << p.jumping << ", " << p.falling << ", " << p.action << "}";
}

} // namespace

TEST_F(CharMove, JumpsRunThroughTheirPhasesAndLand) {
    struct Case {
        const char* what;
        uint32_t flags;
        Vector3 velocity, jumpVelocity;
        std::vector<Phase> phases;
        float travel;                                      // sign of the distance covered along z
    };
    // In each row the third phase's jumping value is the second's plus 0x20 (6 to 0x26, 10 to
    // 0x2A, 0x12 to 0x32). Forward and running jumps share phases and differ only in their speeds:
    // 60 against 190 along z, and 750 against 700 upward.
    const Case cases[] = {
        {"standing", 0x24, {0, 0, 0}, {0, 830, 0}, {{5, 0, 9}, {6, 0, 10}, {0x26, 0, 10}, {0, 64, 15}, {0, 0, 18}}, 1},
        {"forward", 0xA8, {0, 0, 60}, {0, 750, 60}, {{9, 0, 11}, {10, 0, 12}, {0x2A, 0, 12}, {0, 8, 16}, {0, 0, 19}}, 1},
        {"backward", 0xB0, {0, 0, -60}, {0, 750, -60}, {{0x11, 0, 13}, {0x12, 0, 14}, {0x32, 0, 14}, {0, 16, 17}, {0, 0, 20}}, -1},
        {"forward running", 0x128, {0, 0, 190}, {0, 700, 190}, {{9, 0, 11}, {10, 0, 12}, {0x2A, 0, 12}, {0, 8, 16}, {0, 0, 19}}, 1},
        {"backward running", 0x130, {0, 0, -190}, {0, 700, -190}, {{0x11, 0, 13}, {0x12, 0, 14}, {0x32, 0, 14}, {0, 16, 17}, {0, 0, 20}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_CharBase body;
        Load(body);
        body.PlayAction(0, now, 0);
        Settle(body);
        // An accepted take-off returns 1. It sets the horizontal velocity from the flags and adds
        // the upward speed to JumpVelocity, and the movement offset already carries the horizontal
        // speed.
        ASSERT_EQ(body.StartJump(c.flags, {now, kDt}), 1);
        EXPECT_FLOAT_EQ(body.Velocity.z, c.velocity.z);
        EXPECT_FLOAT_EQ(body.JumpVelocity.y, c.jumpVelocity.y);
        EXPECT_FLOAT_EQ(body.JumpVelocity.z, c.jumpVelocity.z);
        EXPECT_EQ(body.GetMoveOffset().z, c.velocity.z);
        // The first entry is the state right after StartJump, so the take-off itself is the first
        // expected phase.
        std::vector<Phase> seen{{body.Jumping, body.Falling, body.CurrentAction}};
        float highest = 0.0f;
        for (int i = 0; i < kMaxFrames && (body.Jumping || body.Falling); ++i) {
            const CZPH_FrameTime t = Frame(body);
            EXPECT_EQ(body.UpdateJump(t, ground), 1);
            highest = std::max(highest, body.Position.y);
            const Phase p{body.Jumping, body.Falling, body.CurrentAction};
            // Only changes are appended, so the sequence does not depend on how many frames each
            // phase lasts.
            if (!(p == seen.back())) seen.push_back(p);
        }
        EXPECT_EQ(seen, c.phases);
        EXPECT_GT(highest, 10.0f);
        EXPECT_LT(body.Position.y, 5.0f);                  // back on the ground
        EXPECT_GT(body.Position.z * c.travel, 0.0f);
        // Once landed, UpdateJump returns 0, where it returned 1 on every frame of the jump.
        EXPECT_EQ(body.UpdateJump({now, kDt}, ground), 0);
    }
}

TEST_F(CharMove, MovementFollowsTheAnimationOffsetAndStaysOnTheGround) {
    CZPH_CharBase body;
    Load(body);
    // One offset per animation 0 to 8; only animation 3 moves, at 120 units along z.
    body.AnimInfo.assign(9, Vector3(0.0f, 0.0f, 0.0f));
    body.AnimInfo[3] = Vector3(0.0f, 0.0f, 120.0f);
    // Before the first action the animation is -1: no movement.
    EXPECT_EQ(body.GetMoveOffset().z, 0.0f);
    body.PlayAction(3, now, 0);
    Settle(body);
    // Thirty frames of 1/30 s make one second, so an offset of 120 per second carries the body to
    // z of about 120.
    for (int i = 0; i < 30; ++i) body.UpdateMovement(ground, Frame(body));
    EXPECT_NEAR(body.Position.z, 120.0f, 1.0f);
    EXPECT_LT(std::fabs(body.Position.y), 5.0f);
    EXPECT_EQ(body.Sliding, 0);
}

TEST_F(CharMove, ACrossFadeMixesOnlyTheOffsetsTheFileCovers) {
    // The offset file covers animations 0 to 3; the set has 9. An animation past the file does not move,
    // on either side of the fade.
    struct Case {
        const char* what;
        int32_t from, to;                                  // actions playing animations of the same number
        float fromZ, toZ;
    };
    const Case cases[] = {
        {"into an animation past the offsets", 3, 5, 120.0f, 0.0f},
        {"out of an animation past the offsets", 5, 3, 0.0f, 120.0f},
        {"between two past the offsets", 5, 8, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_CharBase body;
        Load(body);
        // Only animations 0 to 3 get an offset, while the set holds nine.
        body.AnimInfo = std::vector<Vector3>(4, Vector3(0.0f, 0.0f, 0.0f));
        body.AnimInfo[3] = Vector3(0.0f, 0.0f, 120.0f);
        body.PlayAction(c.from, now, 0);
        Settle(body);
        body.PlayAction(c.to, now, 0);
        // Three frames into the new action's fade the weight is strictly between 0 and 1, which
        // the next asserts require.
        for (int i = 0; i < 3; ++i) Frame(body);
        ASSERT_EQ(body.Blending, 1);
        ASSERT_EQ(body.CurrentAnimation, c.from);
        ASSERT_EQ(body.DesiredAnimation, c.to);
        const float w = body.Model->PlayState().channel0.weight;
        ASSERT_GT(w, 0.0f);
        ASSERT_LT(w, 1.0f);
        const Vector3 offset = body.GetMoveOffset();
        // The weight belongs to the incoming animation. For example, from 3 to 5 with w = 0.25 the
        // offset is 120 + (0 - 120) * 0.25 = 90.
        EXPECT_FLOAT_EQ(offset.z, c.fromZ + (c.toZ - c.fromZ) * w);
        EXPECT_EQ(offset.x, 0.0f);
        EXPECT_EQ(offset.y, 0.0f);
    }
}

TEST_F(CharMove, AZeroSizedBoxStillRestsOnTheGround) {
    CZPH_CharBase body;
    // With no model loaded, the box set here is the body used for collision.
    body.BBox.size[0] = body.BBox.size[1] = body.BBox.size[2] = 0.0f;
    Matrix4 at(true);
    at.m[3][1] = 30.0f;
    body.SetWorldMatrix(at);
    for (int i = 0; i < 10; ++i) {
        now += kDt;
        // The velocity is in units per second: 10 frames at 50 cover about 16.7 units, which is
        // above the 10 checked below.
        body.MoveWithCollision(ground, Vector3(0.0f, 0.0f, 50.0f), {now, kDt});
    }
    // Finiteness is checked first, since a degenerate box must not leave NaN or infinite
    // coordinates.
    EXPECT_TRUE(std::isfinite(body.Position.x) && std::isfinite(body.Position.y) && std::isfinite(body.Position.z));
    EXPECT_NEAR(body.Position.y, 1.0f, 0.1f);                // a radius of one unit
    EXPECT_GT(body.Position.z, 10.0f);
}

TEST_F(CharMove, BodiesOfAnySizeStandAndWalkOnTerrain) {
    // Terrain rising gently towards +z, moved against by the landscape's own collision.
    const auto height = [](float, float z) { return 30.0f + 0.1f * z; };
    datagen::TerrainFileDesc desc;
    desc.tilesPerSide = 24;
    desc.height = height;
    world.folder.Write("slope.trn", datagen::TerrainFileBytes(desc));
    CZPH_LandscapeScene scene;
    ASSERT_EQ(scene.ReadTerrainFile(world.folder.Unix("slope.trn").c_str()), plat::S_OK);
    // A view distance is set before the landscape takes part in any collision.
    scene.SetViewDistance(17000.0f);

    struct Case { const char* what; Vector3 half; };
    const Case cases[] = {
        {"a small body", {10, 20, 10}},
        {"the player's body", {40, 90, 60}},
        {"a giant", {150, 300, 150}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_CharBase body;                                // without a model its box is the one given
        // The size fields hold half extents, so a centre at half the height puts the box's bottom
        // at the character's origin.
        body.BBox.centre[1] = c.half.y;
        body.BBox.size[0] = c.half.x;
        body.BBox.size[1] = c.half.y;
        body.BBox.size[2] = c.half.z;
        Matrix4 at(true);
        at.m[3][1] = height(0.0f, 0.0f);
        body.SetWorldMatrix(at);
        // Resting on the ground: within the solver's keep-off distance of a hundredth of a radius.
        const float slack = 0.02f * c.half.y;
        float worst = 0.0f;
        for (int i = 0; i < 100; ++i) {
            now += kDt;
            body.MoveWithCollision(scene, Vector3(0.0f, 0.0f, 0.0f), {now, kDt});
            worst = std::max(worst, std::fabs(body.Position.y - height(0.0f, body.Position.z)));
        }
        EXPECT_LT(worst, slack) << "standing";
        // With a zero velocity on a slope, standing must not creep downhill along z.
        EXPECT_EQ(body.Position.z, 0.0f);

        worst = 0.0f;
        for (int i = 0; i < 60; ++i) {
            now += kDt;
            body.MoveWithCollision(scene, Vector3(0.0f, 0.0f, 120.0f), {now, kDt});
            worst = std::max(worst, std::fabs(body.Position.y - height(0.0f, body.Position.z)));
        }
        EXPECT_LT(worst, slack) << "walking";
        // At 120 units per second for 60 frames of 1/30 s the body covers 240 units, where the
        // ground has risen by 24.
        EXPECT_NEAR(body.Position.z, 120.0f * 60 * kDt, 5.0f);
        EXPECT_EQ(body.Position.x, 0.0f);
        EXPECT_EQ(body.Sliding, 0);
    }
}

TEST_F(CharMove, InputBecomesActionsAndJumps) {
    using P = CZPH_PlayerChar;
    struct Case {
        const char* what;
        int32_t from;                                      // the action running before the input
        uint32_t flags;
        int32_t action;
        int32_t jumping;
        float velocityZ, top;
    };
    // Each jump row starts the same Jumping value and speeds as the matching StartJump row above.
    // Walking and running jumps share actions 11 and 13 and differ only in speed; without a move
    // bit, action 5 falls back to 0 while actions 1 and 21 keep running.
    const Case cases[] = {
        {"no input returns to idle", 5, 0, 0, 0, 0, 0},
        {"run bit alone returns to idle", 5, P::kRun, 0, 0, 0, 0},
        {"an idle action stays", 1, 0, 1, 0, 0, 0},
        {"action 21 stays", 21, 0, 21, 0, 0, 0},
        {"walk forward", 0, P::kMove, 3, 0, 0, 0},
        {"walk backward", 0, P::kMove | P::kBackward, 4, 0, 0, 0},
        {"run forward", 0, P::kMove | P::kRun, 5, 0, 0, 0},
        {"run backward", 0, P::kMove | P::kBackward | P::kRun, 6, 0, 0, 0},
        {"turn left", 0, P::kTurnLeft, 7, 0, 0, 0},
        {"turn right", 0, P::kTurnRight, 8, 0, 0, 0},
        {"standing jump", 0, P::kJump, 9, 5, 0, 830},
        {"walking jump", 0, P::kMove | P::kJump, 11, 9, 60, 750},
        {"walking jump back", 0, P::kMove | P::kBackward | P::kJump, 13, 0x11, -60, 750},
        {"running jump", 0, P::kMove | P::kRun | P::kJump, 11, 9, 190, 700},
        {"running jump back", 0, P::kMove | P::kRun | P::kBackward | P::kJump, 13, 0x11, -190, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_PlayerChar player;
        Load(player);
        // Only a player character reports itself as its own character here.
        EXPECT_EQ(player.OwnCharacter, 1);
        player.PlayAction(c.from, now, 0);
        Settle(player);
        player.ApplyMoveInput(c.flags, {now, kDt});
        EXPECT_EQ(player.CurrentAction, c.action);
        EXPECT_EQ(player.Jumping, c.jumping);
        EXPECT_FLOAT_EQ(player.Velocity.z, c.velocityZ);
        if (c.jumping) {
            EXPECT_FLOAT_EQ(player.JumpVelocity.y, c.top);
        }
    }
}

TEST_F(CharMove, JumpsNeedThreeSecondsBetweenThem) {
    // Jumps asked 2 s and 3.5 s after the first start; only the later one may be taken.
    for (float apart : {2.0f, 3.5f}) {
        SCOPED_TRACE(apart);
        CZPH_PlayerChar player;
        Load(player);
        player.PlayAction(0, now, 0);
        Settle(player);
        player.ApplyMoveInput(CZPH_PlayerChar::kJump, {now, kDt});
        ASSERT_EQ(player.Jumping, 5);
        const float first = now;
        for (int i = 0; i < kMaxFrames && (player.Jumping || player.Falling); ++i) player.UpdateJump(Frame(player), ground);
        ASSERT_EQ(player.Jumping | player.Falling, 0);
        while (now + kDt <= first + apart) Frame(player);
        // The last frame stopped at most one frame before first + apart, so the clock moves
        // forward here by less than a frame without an update.
        now = first + apart;
        // The standing character keeps drawing idles, each cross-faded in, and input waits for a fade: the
        // game asks every frame, so the request is the first one from `apart` on that the character takes.
        Settle(player);
        ASSERT_EQ(player.Blending | player.Jumping | player.Falling, 0);
        ASSERT_LT(now - first, apart + CZPH_CharBase::kMaxCrossFade + kDt);
        player.ApplyMoveInput(CZPH_PlayerChar::kJump, {now, kDt});
        EXPECT_EQ(player.Jumping, apart > 3.0f ? 5 : 0);
    }
}

TEST_F(CharMove, TurningSpeedsUpForASecondAndResetsOnRelease) {
    CZPH_PlayerChar player;
    Load(player);
    player.PlayAction(7, now, 0);
    Settle(player);
    EXPECT_FLOAT_EQ(player.TurnSpeed, CZPH_PlayerChar::kBaseTurnSpeed);
    // The speed is sampled at i == 14, after 15 frames, which is half a second of holding.
    float afterHalf = 0.0f;
    for (int i = 0; i < 30; ++i) {
        player.ApplyMoveInput(CZPH_PlayerChar::kTurnLeft, Frame(player));
        if (i == 14) afterHalf = player.TurnSpeed;
    }
    // Half a second of holding adds 0.5 to the listed value, and a full second reaches
    // kMaxTurnSpeed.
    EXPECT_NEAR(afterHalf, 1.2217305f + 0.5f, 0.001f);
    EXPECT_FLOAT_EQ(player.TurnSpeed, CZPH_PlayerChar::kMaxTurnSpeed);
    EXPECT_GT(std::fabs(player.Matrix.m[0][2]), 0.5f);      // turned by more than 30 degrees
    // Any frame with no turn bit brings the speed straight back to the base value.
    player.ApplyMoveInput(0, Frame(player));
    EXPECT_FLOAT_EQ(player.TurnSpeed, CZPH_PlayerChar::kBaseTurnSpeed);
}

TEST_F(CharMove, NoJumpFromASlopeTooSteepToStandOn) {
    BoxCollision slope;
    AddSteepSlope(slope);
    CZPH_PlayerChar player;
    Load(player);
    Matrix4 at(true);
    at.m[3][0] = 4698.5f;
    at.m[3][1] = 1900.0f;
    player.SetWorldMatrix(at);
    player.PlayAction(0, now, 0);
    Settle(player);
    // The body is placed on the steep slope and updated until the solver marks it as sliding, for
    // at most 30 frames.
    for (int i = 0; i < 30 && !player.Sliding; ++i) player.UpdateMovement(slope, Frame(player));
    ASSERT_EQ(player.Sliding, 1);
    // Move with jump on the slope gives walk-forward action 3 and no jump.
    player.ApplyMoveInput(CZPH_PlayerChar::kMove | CZPH_PlayerChar::kJump, {now, kDt});
    EXPECT_EQ(player.Jumping, 0);
    EXPECT_EQ(player.CurrentAction, 3);
    // The refused request did not count as a jump: on flat ground one is accepted at once.
    player.Sliding = 0;
    // Sliding is cleared by hand just above, which puts the character back on flat ground; then
    // any running fade is let end before asking again.
    Settle(player);
    player.ApplyMoveInput(CZPH_PlayerChar::kJump, {now, kDt});
    EXPECT_EQ(player.Jumping, 5);
}
