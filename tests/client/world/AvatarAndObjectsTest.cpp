// The game's own answers to what the message handlers, the input and the frame update ask of the in-world
// side: following and targets, the own character and the camera, the click-to-move marker, world objects,
// the weather and the windows' open flags. Where a caller exists, it is driven: the received message or the
// frame, with an in-world port that hands these entries to the game as the running client does.
#include "tests/client/world/EntityRig.h"
#include "tests/client/world/MovementRig.h"
#include "tests/client/world/TargetingRig.h"

#include "client/app/GeometryMath.h"
#include "platform/core/ByteIO.h"
#include "tools/peer/PeerEntities.h"
#include "tools/peer/PeerItems.h"
#include "tools/peer/PeerOwnMovement.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <limits>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The in-world port with the entries built here answered by the game itself; the others are recorded.
class GameEntries final : public RecordingWorldPort {
public:
    // Keeps a reference, so the game must outlive this port; EntriesRig meets this by building
    // both together.
    explicit GameEntries(CMVL_Game& game) : m_game(game) {}

    // Each override forwards to the game, so the port's callers run the game's real logic, while
    // entries that are not overridden stay recorded by the base.
    bool IsFollowing() const override { return m_game.IsFollowing(); }
    int32_t GetFollowMode() const override { return m_game.GetFollowMode(); }
    bool CanAttack(const MVL_EntityRecord& entity) const override { return m_game.CanAttack(entity); }
    bool GetPowerRange(uint32_t power, float& range) const override { return m_game.GetPowerRange(power, range); }
    void ClearActionFlags() override { m_game.ClearActionFlags(); }
    bool GetOwnModelPose(MVL_Vec3& position, float& heading) const override {
        return m_game.GetOwnModelPose(position, heading);
    }
    void StopAutoRun() override { m_game.StopAutoRun(); }
    void TurnAvatar(float radians) override { m_game.TurnAvatar(radians); }
    void SetTargetHealthPercent(uint32_t percent) override { m_game.SetTargetHealthPercent(percent); }
    void ReleaseWorldCamera() override { m_game.ReleaseWorldCamera(); }
    void ClearMovementQueues() override { m_game.ClearMovementQueues(); }
    void SetEntityAnimationRate(uint32_t id, float rate) override { m_game.SetEntityAnimationRate(id, rate); }
    void PlaceWorldObject(CZPH_RegistryEntry* handle, const Matrix4& world) override {
        m_game.PlaceWorldObject(handle, world);
    }
    void FollowAvatar(const Matrix4& placement) override { m_game.FollowAvatar(placement); }
    // Returns the game's own result, so a caller of the port sees whatever the game reports for
    // the new object.
    int32_t CreateWorldObject(MVL_EntityRecord& record) override { return m_game.CreateWorldObject(record); }
    void RemoveSpawnPointMarkers() override { m_game.RemoveSpawnPointMarkers(); }
    void SetWeather(uint32_t weather) override { m_game.SetWeather(weather); }
    bool IsActionBarShown() const override { return m_game.IsActionBarShown(); }
    bool IsContainerWindowOpen() const override { return m_game.IsContainerWindowOpen(); }
    bool IsTradeWindowOpen() const override { return m_game.IsTradeWindowOpen(); }
    bool CanTakeAllFromContainer() const override { return m_game.CanTakeAllFromContainer(); }

private:
    // A reference rather than a copy, so every query reads the game's live state.
    CMVL_Game& m_game;
};

// The engine's weather as the game asks for it; the option setters' calls are not looked at here.
class WeatherEngine final : public CMVL_EnginePort {
public:
    // The option setters do nothing and record nothing; only the three weather calls below are
    // recorded.
    void SetGamma(float) override {}
    void SetViewDistance(float) override {}
    void SetCameraTurnFactor(float) override {}
    void SetCharacterDetail(int32_t, int32_t, float) override {}
    void SetBillboardDetail(int32_t) override {}
    void SetSkyDetail(int32_t) override {}
    void SetWaterReflection(int32_t) override {}
    void SetShadowDetail(int32_t) override {}
    // Each call appends one line, so a test can check both the order and the particle count the
    // game asked for.
    void StartRain(int32_t count) override { calls.push_back("rain " + std::to_string(count)); }
    void StartSnow(int32_t count) override { calls.push_back("snow " + std::to_string(count)); }
    void StopWeather() override { calls.push_back("stop"); }
    Lines calls;
};

// The targeting rig (the game project on its UI controller, the made-up registry) with the game answering
// its own entries and the weather going to a recording engine.
struct EntriesRig : TargetingRig {
    // The members entries and engine are built before this body runs, so both pointers handed to
    // the game already refer to live objects.
    EntriesRig() {
        game->AttachWorldPort(&entries);
        game->AttachEngine(&engine);
    }
    // The payload size is narrowed to 16 bits. Each call must be handled as exactly one message,
    // which the EXPECT checks.
    void Send(uint16_t id, const peer::Bytes& payload) {
        game->SetReceived(id, payload.data(), static_cast<uint16_t>(payload.size()));
        EXPECT_EQ(game->ProcessGameMessage(), 1);
    }
    void SendEntity(const char* form, peer::MessageValues v) {
        Send(peer::EntityMessageId(form), peer::EncodeEntityMessage(form, v));
    }
    // Returns the recorded port entries and clears them, so the next call sees only what came
    // after.
    Lines EntryCalls() {
        Lines out = entries.calls;
        entries.calls.clear();
        return out;
    }

    // Built from the base's game, which TargetingRig has already constructed by the time this
    // derived member is initialised.
    GameEntries entries{*game};
    WeatherEngine engine;
};

// Wraps a name-to-value map in the message value type that the peer encoders take.
peer::MessageValues Values(std::map<std::string, uint32_t> values) {
    peer::MessageValues v;
    v.values = std::move(values);
    return v;
}

// Two character ids: kPlayer is the one selected and followed, kOther the one attacked in the
// combat feedback.
constexpr uint32_t kPlayer = 0x10000031, kOther = 0x10000032;

} // namespace

// ---- following and targets ------------------------------------------------------------------------------

TEST(GameEntries, CombatFeedbackStopsOnlyAnApproachToAttack) {
    // A mode of -1 means FollowTarget is never called for the case.
    struct Case {
        const char* what;
        int32_t mode;                        // -1: not following
        Lines calls;
    };
    // Only the approach-to-attack mode (1) records a stop; plain following (0) and approaching to
    // use (2) keep going.
    const Case cases[] = {
        {"not following", -1, {}},
        {"following", 0, {}},
        {"approaching to attack", 1, {"StopFollowing 2096"}},
        {"approaching to use", 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh rig for each case, so following state never leaks from one case into the next.
        EntriesRig rig;
        rig.Character(kPlayer, 1, 100.0f);
        rig.Select(kPlayer);
        EXPECT_FALSE(rig.game->IsFollowing());
        if (c.mode >= 0) {
            ASSERT_EQ(rig.game->FollowTarget(c.mode), 1);
            EXPECT_TRUE(rig.game->IsFollowing());
            EXPECT_EQ(rig.game->GetFollowMode(), c.mode);
        }
        // Drains the entries made by Select and FollowTarget, so only what the feedback message
        // causes is compared.
        rig.EntryCalls();
        // The own character attacks kOther, not the followed kPlayer, yet mode 1 still stops.
        rig.SendEntity("COMBAT_FEEDBACK", Values({{"ATT", FrameRig::kOwnId}, {"TAR", kOther}, {"FEEDBACK", 0}}));
        Lines stops;
        // Only StopFollowing lines are kept, since the message may record other port entries too.
        for (const std::string& line : rig.EntryCalls())
            if (line.rfind("StopFollowing", 0) == 0) stops.push_back(line);
        EXPECT_EQ(stops, c.calls);
    }
}

TEST(GameEntries, PeacefulAndDeadEntitiesCannotBeAttacked) {
    struct Case {
        const char* what;
        uint8_t recordType, state;
        uint32_t flags;
        bool attackable;
    };
    // Flag 0x01 blocks both kinds. State 1 blocks characters but not objects. A seated character
    // in state 2 with flag 0x04 stays attackable.
    const Case cases[] = {
        {"a character", kRecordCharacter, 0, 0, true},
        {"a seated character", kRecordCharacter, 2, 0x04, true},
        {"a peaceful character", kRecordCharacter, 0, 0x01, false},
        {"a dead character", kRecordCharacter, 1, 0, false},
        {"an object", kRecordGameObject, 0, 0, true},
        {"an object in state 1", kRecordGameObject, 1, 0, true},
        {"a peaceful object", kRecordGameObject, 0, 0x01, false},
    };
    // One rig serves all cases, because CanAttack reads only the record passed to it.
    EntriesRig rig;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MVL_EntityRecord record;
        record.recordType = c.recordType;
        record.state = c.state;
        record.flags = c.flags;
        EXPECT_EQ(rig.game->CanAttack(record), c.attackable);
    }
}

// TARGET_DATA of the selected target moves the health window of the bar over it; HP above 100 leaves it.
TEST(GameEntries, TargetDataSetsTheTargetHealthBar) {
    EntriesRig rig;
    rig.Character(kPlayer, 1, 100.0f);
    rig.Select(kPlayer);
    // A pointer into the bar's first vertex, read after each message without fetching it again.
    const float* uv = rig.game->m_targetHealthBar.Vertices()[0].uv0;
    // At 60 percent the first vertex's v coordinate becomes 0.8.
    rig.Send(0xD017, peer::TargetData(kPlayer, 60, 0).payload);
    EXPECT_NEAR(uv[1], 0.8f, 1e-6f);
    // A percent above 100 leaves the bar as it was.
    rig.Send(0xD017, peer::TargetData(kPlayer, 200, 0).payload);
    EXPECT_NEAR(uv[1], 0.8f, 1e-6f) << "out of range: unchanged";
    // The low byte of 0x80000032 is 0x32 = 50, so a check on truncated bits would wrongly take it;
    // the bar must stay at 0.8.
    rig.game->SetTargetHealthPercent(0x80000032u);
    EXPECT_NEAR(uv[1], 0.8f, 1e-6f) << "a huge percent does not wrap into the range";
    // Zero is in range and moves the coordinate to 0.5.
    rig.Send(0xD017, peer::TargetData(kPlayer, 0, 0).payload);
    EXPECT_NEAR(uv[1], 0.5f, 1e-6f);
}

// ---- other characters and world objects -------------------------------------------------------------------

TEST(GameEntries, AnimationQueueSetsTheCharactersRate) {
    EntriesRig rig;
    MVL_CharacterRecord& other = rig.Character(kOther, 2, 100.0f);
    // The character body is reached through the record's engine handle, whose object is a CHandle.
    CZPH_CharBase& body = *static_cast<CHandle*>(other.engineHandle->object)->character;
    // FACTOR travels as the raw bits of 1.5f; one queued action with id 3.
    peer::MessageValues v = Values({{"CHAR", kOther}, {"FACTOR", peer::FloatBits(1.5f)}, {"ACTION[0]", 3}, {"COUNT", 1}});
    rig.Send(0x4005, peer::EncodeOwnMovementMessage("ANIM_QUEUE", v));
    EXPECT_EQ(body.AnimTimer.rate, 1.5f);
    // Infinity is refused, so the rate set by the message stays.
    rig.game->SetEntityAnimationRate(kOther, std::numeric_limits<float>::infinity());
    EXPECT_EQ(body.AnimTimer.rate, 1.5f) << "a rate that is no number is not taken";
    // 0x10000077 has no record in this rig.
    rig.game->SetEntityAnimationRate(0x10000077, 2.0f);
    EXPECT_EQ(body.AnimTimer.rate, 1.5f) << "an unknown id changes nothing";
}

// OBJECT_INFO queues objects the 500 ms pass makes models for; entries without a record, for an object
// that has its model, or of a type the engine does not know make none and leave the queue all the same.
TEST(GameEntries, QueuedObjectsWithoutAModelToMakeLeaveTheQueue) {
    EntriesRig rig;
    CMVL_Game& game = *rig.game;
    // Three ids: one with no record, one whose record already has a model handle, and one whose
    // kind is 0.
    constexpr uint32_t kNoRecord = 0x30000001, kModelled = 0x30000002, kUnknownType = 0x30000003;
    CZPH_RegistryEntry held;
    game.m_data.CreateGameObject(kModelled)->engineHandle = &held;
    MVL_EntityRecord* unknown = game.m_data.CreateGameObject(kUnknownType);
    unknown->kind = 0;
    for (uint32_t id : {kNoRecord, kModelled, kUnknownType})
        rig.SendEntity("OBJECT_INFO", Values({{"OBJ", id}, {"MODEL", 77}, {"LABEL", 105}}));
    // OBJECT_INFO queues all three, whatever their record state.
    ASSERT_EQ(game.m_objectModelQueue.Count(), 3);
    // The short timer is started for 500 ms and the clock moved by the same amount, so the single
    // Update below runs the 500 ms pass.
    game.m_shortTimer.Start(500);
    rig.clock.Advance(500);
    // The last receive tick is brought to the same time as the clock.
    game.m_lastReceiveTick = rig.clock.Now();
    game.Update(1);
    EXPECT_EQ(game.m_objectModelQueue.Count(), 0);
    // The handle that was already there is kept, not replaced by a new model.
    EXPECT_EQ(game.m_data.FindGameObject(kModelled)->engineHandle, &held);
    EXPECT_EQ(unknown->engineHandle, nullptr);
    // Neither the kind nor the name length is written when no model was made.
    EXPECT_EQ(unknown->kind, 0) << "nothing stamped without a model";
    EXPECT_EQ(unknown->displayNameLength, 0u);
}

TEST(GameEntries, HidingSpawnPointsTakesEveryMarkerAndTheTargetAway) {
    EntriesRig rig;
    CMVL_Game& game = *rig.game;
    const uint32_t markers[] = {0x30000011, 0x30000012}, kept = 0x30000013;
    // Kind 5 objects are removed; the kind 4 object must survive.
    for (uint32_t id : markers) game.m_data.CreateGameObject(id)->kind = 5;
    game.m_data.CreateGameObject(kept)->kind = 4;
    // Selects one of the markers, so its removal must also clear the target.
    game.m_data.m_stateWords[CMVL_Data::kSelectedTarget] = markers[1];
    // Drains earlier sent lines, so only the TARGETING request caused by the removal remains.
    rig.Take();
    game.RemoveSpawnPointMarkers();
    for (uint32_t id : markers) EXPECT_EQ(game.m_data.FindGameObject(id), nullptr);
    EXPECT_NE(game.m_data.FindGameObject(kept), nullptr);
    EXPECT_EQ(rig.Target(), 0u);
    EXPECT_EQ(rig.Sent(), Lines{"TARGETING"});
    // The cleared target reaches the port as SelectTarget with 0 and 1.
    EXPECT_EQ(rig.EntryCalls(), Lines{RecordingWorldPort::Line("SelectTarget", 0, 1)});
}

// ---- the weather --------------------------------------------------------------------------------------------

TEST(GameEntries, WeatherCodesStartRainOrSnowWithTheSettingsCounts) {
    struct Case {
        const char* what;
        uint8_t code;
        const char* call;
    };
    // The high nibble picks rain (1) or snow (2), and the low nibble 1 to 3 picks the light,
    // medium or heavy count. Strength 0 or 4, kind 0 or kind 3 each stop the weather.
    const Case cases[] = {
        {"light rain", 0x11, "rain 111"},   {"medium rain", 0x12, "rain 222"}, {"heavy rain", 0x13, "rain 333"},
        {"light snow", 0x21, "snow 111"},   {"heavy snow", 0x23, "snow 333"},  {"rain, strength 4", 0x14, "stop"},
        {"snow, strength 4", 0x24, "stop"}, {"rain, strength 0", 0x10, "stop"}, {"clear", 0x00, "stop"},
        {"other kind", 0x31, "stop"},
    };
    EntriesRig rig;
    MVL_SystemSettings& s = rig.game->m_data.m_settings;
    // Distinct counts, so each expected line shows which setting was used.
    s.LightWeatherCount = 111;
    s.MediumWeatherCount = 222;
    s.HeavyWeatherCount = 333;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.Send(peer::FindItemMessageForm("WEATHER")->id, peer::EncodeItemMessage("WEATHER", Values({{"ID", c.code}})));
        EXPECT_EQ(rig.engine.calls, Lines{c.call});
        rig.engine.calls.clear();
    }
    // 0xFFFFFFFF passed straight through as a signed count would be -1; the game clamps it to
    // INT32_MAX, 2147483647.
    s.HeavyWeatherCount = 0xFFFFFFFFu;
    rig.game->SetWeather(0x13);
    EXPECT_EQ(rig.engine.calls, Lines{"rain 2147483647"}) << "a huge setting stays a positive count";
}

// ---- the windows' open flags ------------------------------------------------------------------------------

TEST(GameEntries, WindowFlagsAreTheUIControllersAndTakeAllFollowsTheContainerType) {
    EntriesRig rig;
    CMVL_Game& game = *rig.game;
    // A new game screen starts with the action bar shown and both windows closed.
    EXPECT_TRUE(game.IsActionBarShown()) << "the game screen starts with it";
    EXPECT_FALSE(game.IsTradeWindowOpen());
    EXPECT_FALSE(game.IsContainerWindowOpen());
    // The flags follow the UI controller's show calls, with 0 hiding and 1 showing.
    rig.Ui().ShowHotbar(0, 0, 0);
    EXPECT_FALSE(game.IsActionBarShown());
    rig.Ui().ShowHotbar(1, 0, 0);
    rig.Ui().ShowTradeWindow(1, 0, 165);
    rig.Ui().ShowStashWindow(1, 0, 0);
    EXPECT_TRUE(game.IsActionBarShown());
    EXPECT_TRUE(game.IsTradeWindowOpen());
    EXPECT_TRUE(game.IsContainerWindowOpen());
    const struct {
        uint32_t type;
        bool takeAll;
    } types[] = {{0, true}, {1, false}, {2, false}, {3, true}, {4, true}, {5, true}, {6, false}};
    for (const auto& t : types) {
        SCOPED_TRACE(t.type);
        game.m_items.container.type = t.type;
        EXPECT_EQ(game.CanTakeAllFromContainer(), t.takeAll);
    }
}

// ---- the own character, the camera and the click-to-move marker ------------------------------------------

class OwnCharacterEntries : public MovementTest {
protected:
    // The effects recorder is attached after the base setup, so it sees the marker effects that
    // frames place and release.
    void SetUp() override {
        MovementTest::SetUp();
        game->AttachEffects(&effects);
    }
    // The camera is released and the recorder detached before the base teardown, so the game keeps
    // no pointer to the recorder.
    void TearDown() override {
        game->ReleaseWorldCamera();
        game->AttachEffects(nullptr);
        MovementTest::TearDown();
    }
    // Compares all sixteen elements within 1e-5 and names the row and column of any mismatch.
    static void ExpectSameMatrix(const Matrix4& a, const Matrix4& b) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_NEAR(a.m[r][c], b.m[r][c], 1e-5f) << r << "," << c;
    }
    RecordingEffects effects;
};

TEST_F(OwnCharacterEntries, PoseTurnsAndTheCameraFollowing) {
    // Places the avatar at x 120, z -40, which GetOwnModelPose must report back unchanged.
    PlaceAvatar(120.0f, -40.0f);
    MVL_Vec3 at;
    float heading = -1.0f;
    ASSERT_TRUE(game->GetOwnModelPose(at, heading));
    EXPECT_EQ(at.x, 120.0f);
    EXPECT_EQ(at.z, -40.0f);
    const float before = GetHeadingFromMatrix(Body().Matrix);
    EXPECT_EQ(heading, before);

    game->TurnAvatar(0.5f);
    const float turn = WrapAngle(GetHeadingFromMatrix(Body().Matrix) - before);
    // WrapAngle may give the turn in either direction around the circle; for example, 5.7832 and
    // 2π - 5.7832 = 0.5 both pass.
    EXPECT_NEAR(std::min(turn, 6.2831855f - turn), 0.5f, 1e-4f);
    // After a turn the camera's target matrix equals the body's matrix.
    ExpectSameMatrix(Engine().Camera().TargetMatrix(), Body().Matrix);
    EXPECT_EQ(Body().Position.x, 120.0f) << "a turn keeps the place";

    const Matrix4 turned = Body().Matrix;
    // A NaN turn leaves the matrix exactly as it was.
    game->TurnAvatar(std::numeric_limits<float>::quiet_NaN());
    ExpectSameMatrix(Body().Matrix, turned);

    Matrix4 placement(true);
    // A rotation of 1 radian about y, moved 7 along x; FollowAvatar must put exactly this matrix
    // on the camera target.
    placement.RotationEuler(0.0f, 1.0f, 0.0f);
    placement.m[3][0] = 7.0f;
    game->FollowAvatar(placement);
    ExpectSameMatrix(Engine().Camera().TargetMatrix(), placement);

    // Once the avatar is released there is no pose to report; the turn that follows is only
    // expected to return.
    game->ReleaseAvatar();
    EXPECT_FALSE(game->GetOwnModelPose(at, heading));
    game->TurnAvatar(1.0f);
}

TEST_F(OwnCharacterEntries, AutoRunStopsAndTheActionFlagsClear) {
    game->ToggleAutoRun();
    Frame();
    // After one frame, auto-run shows in the move flags as 0x05; stopping it brings them back to 0
    // on the next frame.
    EXPECT_EQ(game->m_worldEntry.moveFlags, 0x05u);
    game->StopAutoRun();
    Frame();
    EXPECT_EQ(game->m_worldEntry.moveFlags, 0u);

    // An ANIMATE for the own character with action 40 leaves that action pending.
    const peer::Bytes animate =
        peer::EncodeOwnMovementMessage("ANIMATE", {{{"CHAR", kOwnId}, {"TARGET", 0}, {"ACTIONID", 40}}, {}});
    game->SetReceived(0x4003, animate.data(), static_cast<uint16_t>(animate.size()));
    ASSERT_EQ(game->ProcessGameMessage(), 1);
    MVL_PendingAction& action = game->m_data.m_own.data.pendingAction;
    ASSERT_TRUE(action.pending);
    // Set by hand, so the test can check that ClearActionFlags clears both flags.
    action.started = true;
    game->ClearActionFlags();
    EXPECT_FALSE(action.pending);
    EXPECT_FALSE(action.started);
    EXPECT_EQ(action.action, 40) << "only the flags";
}

// The marker stands at the destination while click-to-move runs, is put again for a new destination and
// goes when the own character arrives; leaving the world takes it and the orbit camera away.
TEST_F(OwnCharacterEntries, ClickToMoveMarkerFollowsTheDestination) {
    // Returns the z of each placed effect, with -1 for any effect other than the move marker, and
    // clears the list so each check sees only the last frame.
    const auto placedAt = [this] {
        std::vector<float> z;
        for (const auto& p : effects.placed) z.push_back(p.first == CMVL_Game::kMoveMarkerEffect ? p.second.z : -1.0f);
        effects.placed.clear();
        return z;
    };
    // Both moving words are set to start click-to-move; movingSecond is set again below for the
    // new destination.
    game->m_control.moving = 1;
    game->m_control.movingSecond = 1;
    game->m_control.moveTarget = Vector3(0.0f, 0.0f, 300.0f);
    Frame();
    EXPECT_EQ(placedAt(), std::vector<float>{300.0f});
    Frame();
    EXPECT_EQ(placedAt(), std::vector<float>{}) << "one marker while the destination stays";

    game->m_control.moveTarget = Vector3(0.0f, 0.0f, 400.0f);
    game->m_control.movingSecond = 1;
    Frame();
    EXPECT_EQ(placedAt(), std::vector<float>{400.0f});
    // The new destination first releases the old marker and then places the new one.
    EXPECT_EQ(effects.released, std::vector<uint32_t>{CMVL_Game::kMoveMarkerEffect});

    // The avatar stops 10 short of the destination at z 400, and the next frame counts that as
    // arrival.
    PlaceAvatar(0.0f, 390.0f);
    Frame();
    EXPECT_EQ(game->m_control.moving, 0) << "arrived";
    // The marker goes on the frame after moving drops to 0, which makes two releases so far.
    Frame();
    EXPECT_EQ(effects.released.size(), 2u) << "gone once click-to-move ended";
    EXPECT_EQ(game->m_movement.moveMarker, nullptr);

    game->m_control.moving = 1;
    game->m_control.movingSecond = 1;
    // With the orbit camera on, the frame places a marker again; ReleaseWorldCamera must remove
    // both the marker and the orbit flag.
    game->ToggleCameraMode(1);
    Frame();
    ASSERT_NE(game->m_movement.moveMarker, nullptr);
    ASSERT_NE(Engine().Camera().Flags() & CZPH_Camera::kOrbit, 0u);
    game->ReleaseWorldCamera();
    EXPECT_EQ(game->m_movement.moveMarker, nullptr);
    EXPECT_EQ(effects.released.size(), 3u);
    EXPECT_EQ(Engine().Camera().Flags() & CZPH_Camera::kOrbit, 0u);
}

// The zone's play permission for the scene the player is in: the entry takes the click-to-move marker away and
// forgets a tutorial offer that waited for the own data of the entry before.
TEST_F(OwnCharacterEntries, EnteringTheSameSceneTakesTheMarkerAndTheWaitingTutorialOffer) {
    game->m_control.moving = 1;
    game->m_control.movingSecond = 1;
    game->m_control.moveTarget = Vector3(0.0f, 0.0f, 300.0f);
    Frame();
    ASSERT_NE(game->m_movement.moveMarker, nullptr);
    // An empty 0xC074 leaves a tutorial offer waiting, because the own data has not come yet.
    net.Add(0xC074, {});
    Frame();
    ASSERT_TRUE(game->m_tutorialPending) << "the own data has not come";

    plat::ByteWriter okToPlay;
    // The payload is three words (12, the own id, 0x53), then four floats (10, 0, 20, 0), then a
    // final zero word.
    for (uint32_t word : {12u, kOwnId, 0x53u}) okToPlay.U32(word);
    for (float value : {10.0f, 0.0f, 20.0f, 0.0f}) okToPlay.F32(value);
    okToPlay.U32(0);
    net.Add(0xA003, okToPlay.Data());
    // The first frames handle the message and the later ones its entry event; three frames cover
    // both.
    for (int frame = 0; frame < 3; ++frame) Frame();   // the message, then its entry event
    ASSERT_NEAR(Body().Position.x, 10.0f, 1.0f) << "entered at the new place";
    // Entering the scene releases the marker placed above, exactly once.
    EXPECT_EQ(effects.released, std::vector<uint32_t>{CMVL_Game::kMoveMarkerEffect});
    EXPECT_FALSE(game->m_tutorialPending);
}
