// The own character's movement as the frame update drives it: held keys, auto-run, following and
// click-to-move become the movement flags; the position reports and the jump report reach the zone's own
// decoder in their forms; the actions the server asks of the own character play on the next frames.
#include "tests/client/world/MovementRig.h"
#include "tests/client/app/HeldKey.h"

#include "client/app/GeometryMath.h"
#include "gui/GUIProject.h"
#include "tools/datagen/ProjectWriter.h"
#include "tools/datagen/UIProjectWriters.h"
#include "tools/peer/PeerItems.h"
#include "tools/peer/PeerSocial.h"
#include "platform/core/ByteIO.h"
#include "platform/window/VirtualKeys.h"

#include <cmath>
#include <set>
#include <string>

namespace {

using Move = MVL_AvatarMovement;
using Calls = std::vector<std::string>;

template <class... Args>
std::string L(const char* name, Args... args) {
    return RecordingWorldPort::Line(name, args...);
}

constexpr uint8_t kNormal = 0, kDead = 1, kSeated = 2, kTranslucent = 3;

class AvatarMovement : public MovementTest {
protected:
    uint32_t Flags() const { return game->m_worldEntry.moveFlags; }
    // The following calls of the in-world side since the last call.
    Calls FollowCalls() {
        Calls out;
        for (const std::string& c : ports.Take())
            if (c.rfind("FaceTarget", 0) == 0 || c.rfind("StopFollowing", 0) == 0) out.push_back(c);
        return out;
    }
    // The server's action for the own character, as the zone sends it (ANIM_QUEUE; ANIMATE with one id).
    void ActionsFromServer(uint32_t target, float rate, std::vector<uint16_t> ids) {
        plat::ByteWriter w;
        w.U32(kOwnId);
        w.U32(target);
        if (ids.size() == 1) {
            w.Zeros(4);
            w.U16(ids[0]);
            w.Zeros(2);
        } else {
            w.F32(rate);
            for (size_t i = 0; i < 3; ++i) w.U16(i < ids.size() ? ids[i] : 0);
            w.U8(static_cast<uint8_t>(ids.size()));
            w.U8(0);
        }
        game->SetReceived(ids.size() == 1 ? 0x4003 : 0x4005, w.Data().data(), static_cast<uint16_t>(w.Data().size()));
        ASSERT_EQ(game->ProcessGameMessage(), 1);
    }
    // The speed byte the next report carries: the short tick comes after a frame of the keys held.
    std::vector<peer::DecodedRequest> ShortTick() {
        Requests();
        Frame(500);
        return Named("POSITION_UPDATE");
    }
};

TEST_F(AvatarMovement, KeysAndStatesGiveTheMovementFlags) {
    const MVL_KeyBindings& k = game->m_data.m_keys;
    struct Case {
        const char* what;
        std::set<int32_t> keys;
        uint8_t state, mode, allowed;
        uint32_t flags;
        uint32_t speed;
    };
    const Case cases[] = {
        {"nothing held", {}, kNormal, 2, 2, 0, 0},
        {"Forward, walking", {k.Forward}, kNormal, 1, 2, 0x01, 1},
        {"Forward, running", {k.Forward}, kNormal, 2, 2, 0x05, 2},
        {"Forward, sprinting", {k.Forward}, kNormal, 3, 3, 0x05, 3},
        {"Back, sprinting: running speed", {k.Back}, kNormal, 3, 3, 0x07, 2},
        {"Up arrow", {plat::VK_UP}, kNormal, 1, 2, 0x01, 1},
        {"Down arrow, running", {plat::VK_DOWN}, kNormal, 2, 2, 0x07, 2},
        {"TurnLeft", {k.TurnLeft}, kNormal, 2, 2, 0x08, 0},
        {"Right arrow and Forward", {plat::VK_RIGHT, k.Forward}, kNormal, 2, 2, 0x15, 2},
        {"Forward with no movement allowed", {k.Forward}, kNormal, 2, 0, 0, 0},
        {"turning with no movement allowed", {k.TurnRight}, kNormal, 2, 0, 0x10, 0},
        {"translucent, Forward", {k.Forward}, kTranslucent, 2, 2, 0x05, 2},
        {"dead, Forward", {k.Forward}, kDead, 2, 2, 0, 0},
        {"seated, Forward", {k.Forward}, kSeated, 2, 2, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        held = c.keys;
        game->m_data.m_own.record.state = c.state;
        game->m_data.m_own.movementMode = c.mode;
        game->m_worldEntry.allowedMoveMode = c.allowed;
        Frame();
        EXPECT_EQ(Flags(), c.flags);
        const std::vector<peer::DecodedRequest> reports = ShortTick();
        if (c.state == kDead || c.state == kSeated) continue;
        // Standing still reports only every second tick: one of two ticks carries it.
        const std::vector<peer::DecodedRequest> more = reports.empty() ? ShortTick() : reports;
        ASSERT_EQ(more.size(), 1u);
        EXPECT_EQ(more[0].Value("SPEED"), c.speed);
    }
}

TEST_F(AvatarMovement, TurningKeysTurnTheOwnCharacter) {
    held = {game->m_data.m_keys.TurnLeft};
    const float before = GetHeadingFromMatrix(Body().Matrix);
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_NE(GetHeadingFromMatrix(Body().Matrix), before);
    EXPECT_EQ(game->m_data.m_own.record.facing, WrapAngle(GetHeadingFromMatrix(Body().Matrix)))
        << "the own record follows its character";
}

TEST_F(AvatarMovement, SeatedTheMovementKeysAskOnceToStand) {
    game->m_data.m_own.record.state = kSeated;
    held = {plat::VK_DOWN};
    Frame();
    Frame();
    Frame();
    const std::vector<peer::DecodedRequest> asked = Named("REQ_ACTION");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].Value("ID"), 2u);
    game->m_data.m_own.record.state = kNormal;
    Frame();
    game->m_data.m_own.record.state = kSeated;
    Frame();
    EXPECT_EQ(Named("REQ_ACTION").size(), 1u) << "seated again, it may ask again";
}

TEST_F(AvatarMovement, ForwardEndsAutoRunWithoutAStep) {
    game->ToggleAutoRun();
    Frame();
    EXPECT_EQ(Flags(), 0x05u) << "auto-run runs forward";
    held = {game->m_data.m_keys.Forward};
    Frame();
    EXPECT_EQ(Flags(), 0u) << "no forward step in the frame that ends it";
    EXPECT_FALSE(game->m_worldEntry.autoRun);
    Frame();
    EXPECT_EQ(Flags(), 0x05u) << "then Forward moves as usual";
    held.clear();
    game->ToggleAutoRun();
    held = {plat::VK_DOWN};
    ports.textEntryFocused = 1;
    Frame();
    EXPECT_FALSE(game->m_worldEntry.autoRun) << "the arrows end it even while a text box has the keys";
}

TEST_F(AvatarMovement, ATextBoxWithTheKeysLeavesOnlyTheAutomaticFlags) {
    ports.textEntryFocused = 1;
    held = {game->m_data.m_keys.Forward, game->m_data.m_keys.TurnLeft};
    Frame();
    EXPECT_EQ(Flags(), 0u);
    game->ToggleAutoRun();
    Frame();
    EXPECT_EQ(Flags(), 0x05u);
    game->m_data.m_own.movementMode = 1;
    Frame();
    EXPECT_EQ(Flags(), 0x01u);
}

// The help or forum window, opened as the game opens it, holds the keys that the video driver reports to the
// main window: they move nothing while it is open, and Escape closes it.
TEST_F(AvatarMovement, AnOpenWebWindowHoldsTheKeysAndEscapeClosesIt) {
    game->SetKeyStateReader(nullptr);
    ASSERT_TRUE(game->m_loginServers.PushFront(new MVL_ServerName{"forum.example"}));
    CMVL_UIEvent& ui = game->m_uiEvent;
    struct Case {
        const char* what;
        void (*open)(CMVL_Game&);
    };
    const Case cases[] = {
        {"help", [](CMVL_Game& g) { g.ToggleHelpWindow(1); }},
        {"forum", [](CMVL_Game& g) { g.ToggleForumWindow(); }},
    };
    struct Key {
        const char* what;
        SDL_Scancode code;
        SDL_Keycode sym;
        uint32_t flags;                      // with the window closed, walking
    };
    const Key keys[] = {{"Forward", SDL_SCANCODE_W, SDLK_w, 0x01},
                        {"Back", SDL_SCANCODE_S, SDLK_s, 0x03},
                        {"Up", SDL_SCANCODE_UP, SDLK_UP, 0x01},
                        {"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, 0x08}};
    game->m_data.m_own.movementMode = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.open(*game);
        ASSERT_EQ(ui.IsWebWindowOpen(), 1);
        for (const Key& key : keys) {
            SCOPED_TRACE(key.what);
            HeldKey down(window, key.code, key.sym);
            Frame();
            EXPECT_EQ(Flags(), 0u);
        }
        {
            HeldKey escape(window, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
            Frame();
        }
        EXPECT_EQ(ui.IsWebWindowOpen(), 0);
        for (const Key& key : keys) {
            SCOPED_TRACE(key.what);
            HeldKey down(window, key.code, key.sym);
            Frame();
            EXPECT_EQ(Flags(), key.flags);
        }
    }
}

TEST_F(AvatarMovement, JumpOnlyAtAllowedModeTwoAndReportedAtOnce) {
    for (uint8_t allowed : {1, 3, 0, 2}) {
        SCOPED_TRACE(allowed);
        game->m_worldEntry.allowedMoveMode = allowed;
        game->m_worldEntry.autoRun = true;
        held = {game->m_data.m_keys.Jump};
        Frame();
        const std::vector<peer::DecodedRequest> jumps = Named("JUMP_UPDATE");
        if (allowed != 2) {
            EXPECT_EQ(Flags() & Move::kJump, 0u);
            EXPECT_TRUE(jumps.empty());
            continue;
        }
        EXPECT_EQ(Flags() & Move::kJump, Move::kJump);
        EXPECT_FALSE(game->m_worldEntry.autoRun) << "a jump ends the auto-run";
        ASSERT_EQ(jumps.size(), 1u);
        EXPECT_EQ(jumps[0].check, peer::RequestCheck::Ok);
        EXPECT_EQ(jumps[0].Value("JUMP_FLAGS"), 2u) << "running forward, as the auto-run was";
        held.clear();
        EXPECT_TRUE(ShortTick().empty()) << "no position report while the jump runs";
    }
}

TEST_F(AvatarMovement, StandingReportsEverySecondMovingEveryHalf) {
    std::vector<size_t> standing;
    for (int tick = 0; tick < 6; ++tick) standing.push_back(ShortTick().size());
    for (size_t i = 0; i + 1 < standing.size(); ++i)
        EXPECT_EQ(standing[i] + standing[i + 1], 1u) << "one report in each two ticks, tick " << i;
    PlaceAvatar(Body().Position.x + 0.004f, Body().Position.z);
    const std::vector<peer::DecodedRequest> moved = ShortTick();
    ASSERT_EQ(moved.size(), 1u) << "a move of 0.004 units reports at the next tick";
    EXPECT_NEAR(moved[0].Float("X"), Body().Position.x, 0.0001f);
    held = {game->m_data.m_keys.Forward};
    for (int tick = 0; tick < 4; ++tick) EXPECT_EQ(ShortTick().size(), 1u) << "moving: every tick";
}

TEST_F(AvatarMovement, TheReportCarriesPositionTimeAndTwoDegreeDirection) {
    game->m_data.m_stateWords[CMVL_Data::kServerTimeOffset] = 5000;
    struct Case {
        const char* what;
        Vector3 towards;
        uint32_t direction;
    };
    // Heading 0 looks along +z; a quarter turn looks along -x.
    const Case cases[] = {
        {"0 degrees", {10.0f, 0.0f, 110.0f}, 0},
        {"90 degrees", {-90.0f, 0.0f, 10.0f}, 45},
        {"135 degrees", {-90.0f, 0.0f, -90.0f}, 67},
        {"315 degrees", {110.0f, 0.0f, 110.0f}, 157},
    };
    PlaceAvatar(10.0f, 10.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->FaceAvatarTowards(c.towards, 0);
        // Moved, so this tick reports.
        PlaceAvatar(Body().Position.x, Body().Position.z + 0.01f);
        const std::vector<peer::DecodedRequest> r = ShortTick();
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0].check, peer::RequestCheck::Ok);
        EXPECT_EQ(r[0].form->cls, 1u) << "quick";
        EXPECT_EQ(r[0].Value("OWN"), kOwnId);
        EXPECT_EQ(r[0].Value("TIME"), clock.Now() + 5000u);
        EXPECT_FLOAT_EQ(r[0].Float("X"), 10.0f);
        EXPECT_EQ(r[0].Value("DIRECTION"), c.direction);
    }
}

// An END_OF_ZONE naming one zone holds the reports until the next scene is entered.
TEST_F(AvatarMovement, NoReportsWhileHeldOrNotReady) {
    std::vector<uint8_t> endOfZone(264, 0);
    endOfZone[260] = 1;
    net.Add(0xA007, endOfZone);
    for (int tick = 0; tick < 3; ++tick) EXPECT_TRUE(ShortTick().empty()) << "tick " << tick;
    const MVL_WorldEntryPoint again{12, kOwnId, 0x53, 0.0f, 0.0f, 0.0f, 0.0f};
    game->LoadScene(&again);
    size_t reports = ShortTick().size();
    reports += ShortTick().size();
    EXPECT_EQ(reports, 1u) << "standing: one report in two ticks again";
    game->m_worldReady = false;
    EXPECT_TRUE(ShortTick().empty());
    EXPECT_TRUE(ShortTick().empty());
}

// The target followed at a distance: stops at 250 units (following), within half the weapon range squared
// (approaching to attack, 250 units without a weapon) and at 150 (approaching to use, which uses the object),
// lost beyond 1500.
TEST_F(AvatarMovement, FollowingStopsAtItsDistances) {
    CZPH_RegistryEntry object;
    object.kind = CZPH_RegistryEntry::kGameObject;
    object.id = 0x20000040;
    MVL_EntityRecord* record = game->m_data.CreateGameObject(object.id);
    record->label = 77;
    record->engineHandle = &object;
    struct Case {
        const char* what;
        uint8_t mode;
        uint16_t weaponRange;
        float distance;
        uint32_t flags;
        Calls calls;
        size_t used;
    };
    const Case cases[] = {
        {"following, 260 units", 0, 0, 260.0f, 0x05, {L("FaceTarget")}, 0},
        {"following, 249 units", 0, 300, 249.0f, 0, {L("FaceTarget")}, 0},
        {"to attack without a weapon, 251 units", 1, 0, 251.0f, 0x05, {L("FaceTarget")}, 0},
        {"to attack without a weapon, 249 units", 1, 0, 249.0f, 0, {L("FaceTarget")}, 0},
        {"to attack with range 300, 213 units", 1, 300, 213.0f, 0x05, {L("FaceTarget")}, 0},
        {"to attack with range 300, 212 units", 1, 300, 212.0f, 0, {L("FaceTarget")}, 0},
        {"to use, 160 units", 2, 0, 160.0f, 0x05, {L("FaceTarget")}, 0},
        {"to use, 149 units", 2, 0, 149.0f, 0, {L("FaceTarget"), L("StopFollowing", 2096)}, 1},
        {"following, 1500 units", 0, 0, 1500.0f, 0, {L("StopFollowing", 2097)}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->m_worldEntry.followedId = object.id;
        game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = object.id;
        game->m_targeting.followMode = c.mode;
        game->m_data.m_own.data.weaponRange = c.weaponRange;
        PlaceAvatar(0.0f, c.distance);
        Frame();
        EXPECT_EQ(Flags(), c.flags);
        EXPECT_EQ(FollowCalls(), c.calls);
        EXPECT_EQ(Named("USE_OBJECT").size(), c.used);
    }
    game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = 0;
    Frame();
    EXPECT_EQ(FollowCalls(), (Calls{L("StopFollowing", 2096)})) << "no target: following stops";
}

TEST_F(AvatarMovement, ClickToMoveEndsWithinTwentyFiveUnits) {
    game->m_control.moving = 1;
    game->m_control.moveTarget = Vector3(0.0f, 0.0f, 30.0f);
    PlaceAvatar(0.0f, 0.0f);
    Frame();
    EXPECT_EQ(Flags(), 0x05u);
    EXPECT_EQ(game->m_control.moving, 1);
    PlaceAvatar(0.0f, 5.5f);
    Frame();
    EXPECT_EQ(Flags(), 0u);
    EXPECT_EQ(game->m_control.moving, 0) << "24.5 units away: arrived";
    game->m_control.moving = 1;
    game->m_control.moveTarget = Vector3(0.0f, 0.0f, 100.0f);
    held = {game->m_data.m_keys.TurnLeft};
    Frame();
    EXPECT_EQ(game->m_control.moving, 0) << "a turn key ends it";
}

TEST_F(AvatarMovement, ANearCameraFadesTheOwnCharacterOutInTenFramesAndBackIn) {
    CZPH_Camera& camera = Engine().Camera();
    camera.SetFollowDistance(5.0f);
    std::vector<float> out;
    for (int i = 0; i < 12; ++i) {
        Frame();
        out.push_back(Body().Alpha);
    }
    // The first frame's camera update finds the distance; the fade starts on the next.
    EXPECT_NEAR(out[1], 0.9f, 0.001f);
    EXPECT_GT(out[9], 0.0f);
    EXPECT_EQ(out[10], 0.0f) << "ten frames";
    EXPECT_EQ(out[11], 0.0f);
    camera.SetFollowDistance(200.0f);
    int frames = 0;
    while (Body().Alpha < 1.0f && frames < 30) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 11) << "one frame to see the distance, then ten";
    game->m_data.m_own.record.flags = 0x100000;
    Frame();
    EXPECT_FLOAT_EQ(Body().Alpha, 0.33f);
}

// The next frame starts the server's action and takes no step; the queued actions follow one a frame while
// the character stands (it has no animations, so each ends at once), at the queue's rate, which then goes back.
TEST_F(AvatarMovement, TheServersActionsPlayOnTheNextFramesAtTheirRate) {
    const MVL_OwnCharacter& own = game->m_data.m_own;
    ActionsFromServer(0, 1.5f, {40, 41, 42});
    EXPECT_FLOAT_EQ(Body().AnimTimer.rate, 1.5f);
    held = {game->m_data.m_keys.Forward};
    Frame();
    EXPECT_FALSE(own.data.pendingAction.pending);
    EXPECT_EQ(Flags(), 0u) << "the frame that starts it takes no step";
    EXPECT_EQ(own.record.queuedActionsRunning, 1u);
    held.clear();
    struct Step {
        int32_t next, count;
        uint32_t running;
        float rate;
    };
    const Step steps[] = {{1, 2, 1, 1.5f}, {2, 2, 1, 1.5f}, {0, 0, 0, 1.0f}, {0, 0, 0, 1.0f}};
    for (const Step& step : steps) {
        Frame();
        EXPECT_EQ(own.record.nextQueuedAction, step.next);
        EXPECT_EQ(own.record.queuedActionCount, step.count);
        EXPECT_EQ(own.record.queuedActionsRunning, step.running);
        EXPECT_FLOAT_EQ(Body().AnimTimer.rate, step.rate);
    }
}

TEST_F(AvatarMovement, SteeringCancelsTheServersActions) {
    const MVL_KeyBindings& k = game->m_data.m_keys;
    struct Case {
        const char* what;
        std::set<int32_t> keys;
        uint32_t running;
    };
    const Case cases[] = {
        {"Forward", {k.Forward}, 0}, {"Back", {k.Back}, 0}, {"TurnLeft", {k.TurnLeft}, 0},
        {"TurnRight", {plat::VK_RIGHT}, 0}, {"nothing held", {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        held.clear();
        ActionsFromServer(0, 2.0f, {40, 41, 42, 43});
        Frame();
        held = c.keys;
        game->m_data.m_own.record.nextQueuedAction = 0;   // the first queued action still plays
        Body().CurrentAction = 40;
        Frame();
        EXPECT_EQ(game->m_data.m_own.record.queuedActionsRunning, c.running);
        EXPECT_EQ(game->m_data.m_own.record.queuedActionCount, c.running ? 2 : 0);
        EXPECT_FLOAT_EQ(Body().AnimTimer.rate, c.running ? 2.0f : 1.0f);
        held.clear();
        Body().CurrentAction = -1;
        for (int i = 0; i < 4; ++i) Frame();
    }
}

// An action aimed at an entity turns the own character toward it, unless the option is off, the player
// steered in the last frame or something is followed.
TEST_F(AvatarMovement, TheServersActionFacesItsTargetUnlessThePlayerSteers) {
    constexpr uint32_t kTarget = 0x40000050;
    Matrix4 at(true);
    at.m[3][0] = 100.0f;
    MVL_CharacterRecord* target = game->m_data.CreateCharacter(kTarget);
    target->engineHandle = registry.CreateNPC(kTarget, 1, at);
    ASSERT_NE(target->engineHandle, nullptr);
    struct Case {
        const char* what;
        int32_t option;
        uint32_t lastFlags;
        uint32_t followed;
        bool faced;
    };
    const Case cases[] = {
        {"facing", 1, 0, 0, true},
        {"option off", 0, 0, 0, false},
        {"steered last frame", 1, 0x08, 0, false},
        {"following", 1, 0, kTarget, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Matrix4 ahead = Body().Matrix;
        ahead.m[0][0] = 1.0f, ahead.m[0][2] = 0.0f, ahead.m[2][0] = 0.0f, ahead.m[2][2] = 1.0f;
        Body().SetWorldMatrix(ahead);
        game->m_data.m_settings.AutoFaceTarget = c.option;
        ActionsFromServer(kTarget, 1.0f, {40});
        game->m_worldEntry.moveFlags = c.lastFlags;
        game->m_worldEntry.followedId = c.followed;
        game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = c.followed;
        Frame();
        EXPECT_FALSE(game->m_data.m_own.data.pendingAction.pending);
        EXPECT_NEAR(Body().Matrix.m[2][0], c.faced ? 1.0f : 0.0f, 1e-5f) << "forward along +x toward the target";
        game->m_worldEntry.followedId = 0;
        game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = 0;
        for (int i = 0; i < 3; ++i) Frame();
    }
}

TEST_F(AvatarMovement, RunWalkToggleTellsTheServer) {
    struct Step {
        uint8_t mode, allowed;
        uint8_t modeAfter;
        uint32_t sent;
    };
    const Step steps[] = {{2, 2, 1, 1}, {1, 2, 2, 2}, {1, 1, 1, 2}, {3, 3, 2, 2}};
    for (const Step& s : steps) {
        game->m_data.m_own.movementMode = s.mode;
        game->m_worldEntry.allowedMoveMode = s.allowed;
        game->OnKeyUp(nullptr, static_cast<uint32_t>(game->m_data.m_keys.RunToggle));
        EXPECT_EQ(game->m_data.m_own.movementMode, s.modeAfter);
        const std::vector<peer::DecodedRequest> sent = Named("MOVE_MODE");
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].Value("MODE"), s.sent);
    }
    EXPECT_EQ(game->m_worldEntry.allowedMoveMode, 2) << "leaving the sprint allows running at most";
}

TEST_F(AvatarMovement, TeleportMovesTheOwnCharacterOrSaysThereIsNone) {
    game->DebugTeleport(1.0f, -20.0f, 300.0f);
    EXPECT_EQ(Body().Position.z, 300.0f);
    const std::vector<peer::DecodedRequest> r = ShortTick();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_FLOAT_EQ(r[0].Float("Y"), -20.0f);
    game->ReleaseAvatar();
    console.Clear();
    game->DebugTeleport(1.0f, 2.0f, 3.0f);
    ASSERT_GE(console.OutputCount(), 1u);
    EXPECT_NE(std::string(console.OutputLine(console.OutputCount() - 1)).find("No avatar model"), std::string::npos);
}

} // namespace

// Walking more than 250 units away from where a container was opened closes it; loot is also closed on the
// server (REQ_CLOSE_LOOT). Standing near it leaves it open.
TEST_F(AvatarMovement, WalkingAwayFromAContainerClosesIt) {
    struct Case { const char* what; uint16_t id; const char* form; float to; bool closed, lootClosed; };
    const Case cases[] = {
        {"loot, 240 units", 0x701C, "LOOT_DATA", 240.0f, false, false},
        {"loot, 260 units", 0x701C, "LOOT_DATA", 260.0f, true, true},
        {"stash, 260 units", 0x701F, "STASH_DATA", 260.0f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceAvatar(10.0f, 0.0f);
        net.Add(c.id, peer::EncodeItemMessage(c.form, {}));
        Frame();
        ports.openWindows.insert(UI::kContainer);        // as the UI controller shows it
        Requests();
        ports.Take();
        PlaceAvatar(10.0f, c.to);
        Frame();
        EXPECT_EQ(ports.openWindows.count(UI::kContainer) == 0, c.closed);
        EXPECT_EQ(Named("REQ_CLOSE_LOOT").size(), c.lootClosed ? 1u : 0u);
        ports.openWindows.clear();
    }
}

// On the merchant screen a step forward or back ends the dealing (END_TRADE), unless the work window is open.
TEST_F(AvatarMovement, StepsOnTheMerchantScreenEndTheDealing) {
    peer::MessageValues begin;
    begin.values = {{"SRC_CHAR", 0x10000077}, {"DEST_CHAR", kOwnId}};
    net.Add(0x700B, peer::EncodeItemMessage("BEGIN_TRADE", begin));
    Frame();
    ports.uiState = 0x200C;
    Requests();
    Frame();
    EXPECT_TRUE(Named("END_TRADE").empty()) << "standing";
    held = {game->m_data.m_keys.Back};
    Frame();
    EXPECT_EQ(Named("END_TRADE").size(), 1u);
}

// The server's work window (TRADE_WINDOW) open on the merchant screen: the dealing begun in it survives the
// player's steps. Once the server has closed the window, a step ends the next dealing. The window is the game's
// own, as the running client wires its in-world port.
TEST_F(AvatarMovement, TheServersWorkWindowKeepsTheDealingOnTheMerchantScreen) {
    game->AttachWorldPort(game.get());
    const auto beginTrade = [this] {
        peer::MessageValues begin;
        begin.values = {{"SRC_CHAR", 0x10000077}, {"DEST_CHAR", kOwnId}};
        net.Add(0x700B, peer::EncodeItemMessage("BEGIN_TRADE", begin));
    };
    const auto step = [this] {
        held = {game->m_data.m_keys.Forward};
        Frame();
        held = {};
        Frame();
        return Named("END_TRADE").size();
    };
    ports.uiState = 0x200C;
    net.Add(0x601C, {1});
    beginTrade();
    Frame();
    Requests();
    EXPECT_EQ(step(), 0u) << "the work window is open";

    net.Add(0x601C, {0});
    Frame();
    EXPECT_EQ(Named("END_TRADE").size(), 1u) << "the server closing its window ends the dealing in it";
    beginTrade();
    Frame();
    Requests();
    EXPECT_EQ(step(), 1u);
    game->AttachWorldPort(&ports);
}

// A question whose rules say so answers itself when the player walks: at once (8) or beyond 50 units from where
// it was asked (0x10), with the answer of the low bits (1 decline, 2 accept, 3 none), and is hidden.
class QuestionOnTheMove : public AvatarMovement {
protected:
    void SetUp() override {
        AvatarMovement::SetUp();
        folder.Write("FontList.dat", datagen::FontListText({{0, "DejaVu Sans"}}));
        folder.Write("game.prj", datagen::GameUIProject(800));
        ASSERT_EQ(project.Load("game.prj", nullptr, nullptr, 2), 1);
        game->m_uiEvent.AttachProject(&project);
        game->m_uiEvent.ResetGameUI();
    }
    void TearDown() override {
        game->m_uiEvent.AttachProject(nullptr);
        AvatarMovement::TearDown();
    }
    CGUIProject project;
};

TEST_F(QuestionOnTheMove, TheRulesAnswerIt) {
    struct Case { const char* what; uint32_t rules; float walked; bool open; int32_t button; };
    const Case cases[] = {
        {"no rules", 0, 100.0f, true, -1},
        {"declined at once", 8 | 1, 1.0f, false, CMVL_DialogReplies::kDecline},
        {"accepted beyond 50", 0x10 | 2, 60.0f, false, CMVL_DialogReplies::kAccept},
        {"within 50", 0x10 | 2, 40.0f, true, -1},
        {"only closed", 8 | 3, 1.0f, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaceAvatar(0.0f, 0.0f);
        game->ResetDialogReplies();
        game->m_dialogReplies.SetReply(CMVL_DialogReplies::kAccept, 0xE001, 0, nullptr);
        game->m_dialogReplies.SetReply(CMVL_DialogReplies::kDecline, 0xE002, 0, nullptr);
        game->m_dialogReplies.m_answerRules = c.rules;   // no question the client raises asks for a rule
        game->m_uiEvent.ShowQuestion(1, 0, 0, nullptr);
        ASSERT_NE(game->m_uiEvent.State().windows[kWinQuestionBox], 0);
        PlaceAvatar(0.0f, c.walked);
        net.sent.clear();
        held = {game->m_data.m_keys.Forward};
        Frame();
        Frame();                                          // the step is taken: the avatar has moved
        held.clear();
        // The game's event pass takes one event a frame, staged a frame before it is delivered: the
        // answer's reply goes when its turn comes.
        uint32_t kind = 0, a = 0, b = 0;
        for (int32_t i = 0; i < 10 && game->m_events.Peek(kind, a, b) == 0; ++i) Frame();
        Frame();
        EXPECT_EQ(game->m_uiEvent.State().windows[kWinQuestionBox] != 0, c.open);
        int32_t button = -1;
        for (const ScriptedMessages::Sent& s : net.sent)
            if (s.id == 0xE001 || s.id == 0xE002)
                button = s.id == 0xE001 ? CMVL_DialogReplies::kAccept : CMVL_DialogReplies::kDecline;
        EXPECT_EQ(button, c.button);
        game->m_uiEvent.ShowQuestion(0, 0, 0, nullptr);
    }
}
