// The characters in view as the per-frame update and the 6000 ms pass keep them: state messages in their
// sequence, the fade and sink of removed characters and their removal in the next drawn frame, the seated and
// fifth-state effects, movement playback placing non-player characters lower, the release of stale and far
// characters, the connection lights, the compass and the emote texts.
#include "tests/client/app/RecordingInputPorts.h"
#include "tests/client/world/EntityRig.h"

#include "client/app/MovementQueue.h"
#include "Engine/character/CharHandle.h"
#include "Engine/engine/RegistryEntry.h"
#include "Engine/scene/SceneEntity.h"
#include "platform/core/ByteIO.h"
#include "tools/peer/PeerEntities.h"
#include "tools/peer/PeerOwnMovement.h"
#include "tools/peer/PeerSocial.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

constexpr uint32_t kPlayer = 0x10000100, kOtherPlayer = 0x10000101, kNPC = 0x40000200;

// A state is applied unless a sequence newer than its own was applied before; a stored 0 takes any.
TEST(EntityStates, OnlyANonDecreasingSequenceIsApplied) {
    struct Case { const char* what; uint32_t first, second; uint8_t shown; };
    const Case cases[] = {
        {"5 then 4: the older is dropped", 5, 4, 1},
        {"5 then 5: both", 5, 5, 3},
        {"5 then 0: dropped", 5, 0, 1},
        {"0 then 0: a stored 0 takes anything", 0, 0, 3},
        {"4 then 5", 4, 5, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntityRig rig;
        MVL_CharacterRecord& other = rig.Character(kPlayer, true, Vector3(10.0f, 0.0f, 0.0f));
        rig.game->SetEntityState(kPlayer, 1, c.first);
        rig.game->SetEntityState(kPlayer, 3, c.second);
        EXPECT_EQ(other.state, c.shown);
        rig.Avatar();
        rig.game->m_data.m_own.record.stateSequence = 0;
        rig.game->SetEntityState(FrameRig::kOwnId, 4, c.first);
        rig.game->SetEntityState(FrameRig::kOwnId, 3, c.second);
        EXPECT_EQ(rig.game->m_data.m_own.record.state, c.shown == 3 ? 3 : 4);
    }
}

// A state message for a known character that has no engine character yet asks for its data and is dropped.
TEST(EntityStates, ACharacterNotYetShownIsAskedFor) {
    EntityRig rig;
    MVL_CharacterRecord& r = *rig.game->m_data.CreateCharacter(kPlayer);
    rig.game->SetEntityState(kPlayer, 1, 1);
    EXPECT_EQ(r.state, 0);
    EXPECT_EQ(rig.Take(), Lines{"sent: C005 class 1, 8 bytes"});
    rig.game->SetEntityState(0x10000999, 1, 1);
    EXPECT_EQ(rig.Take(), Lines{}) << "an unknown id is ignored";
}

// The seated effect stays only while seated, effect 330 only in the fifth state; another player character
// gets the seated effect too.
TEST(EntityStates, SeatedAndFifthStateEffects) {
    EntityRig rig;
    CZPH_CharBase& own = rig.Avatar();
    const uint32_t id = FrameRig::kOwnId;
    rig.game->SetEntityState(id, 2, 1);
    EXPECT_EQ(EffectsOn(own), std::vector<uint32_t>{489});
    rig.game->SetEntityState(id, 4, 2);
    EXPECT_EQ(EffectsOn(own), std::vector<uint32_t>{330});
    rig.game->SetEntityState(id, 4, 3);
    EXPECT_EQ(EffectsOn(own), std::vector<uint32_t>{330}) << "not put on twice";
    rig.game->SetEntityState(id, 0, 4);
    EXPECT_EQ(EffectsOn(own), std::vector<uint32_t>{});

    MVL_CharacterRecord& other = rig.Character(kPlayer, true, Vector3(10.0f, 0.0f, 0.0f));
    rig.game->SetEntityState(kPlayer, 2, 1);
    EXPECT_EQ(EffectsOn(rig.Shown(other)), std::vector<uint32_t>{489});
    rig.game->SetEntityState(kPlayer, 0, 2);
    EXPECT_EQ(EffectsOn(rig.Shown(other)), std::vector<uint32_t>{});
}

// Seated while an exit code waits starts the 20 s countdown; standing again cancels it.
TEST(EntityStates, SittingStartsTheExitCountdownAndStandingCancelsIt) {
    EntityRig rig;
    LoadTexts(*rig.game, rig.folder, {{612, u"Leaving cancelled"}, {613, u"(Leaving in %u) VAL"}});
    rig.Avatar();
    rig.game->RequestExit(1);
    rig.Take();
    rig.game->SetEntityState(FrameRig::kOwnId, 2, 1);
    EXPECT_EQ(rig.Take(), (Lines{"line: Leaving in 20", "sent: A023 class 3, 0 bytes"}));
    rig.game->SetEntityState(FrameRig::kOwnId, 0, 2);
    EXPECT_EQ(rig.Take(), (Lines{"line: Leaving cancelled", "sent: A024 class 3, 0 bytes"}));
    EXPECT_FALSE(rig.game->IsExitCountdownRunning());
}

// A removed dead character fades over a second from 5 ms after the message, sinking by its box height, and is
// gone in the frame after its alpha reached 0, its registry entry given back.
TEST(EntityUpdate, ADeadCharacterSinksWhileFadingAndGoesTheFrameAfter) {
    EntityRig rig;
    MVL_CharacterRecord& r = rig.Character(kNPC, false, Vector3(0.0f, 20.0f, 0.0f));
    rig.game->SetEntityState(kNPC, 1, 1);
    CZPH_CharBase& shown = rig.Shown(r);
    const float height = shown.GetBoundingBox().size[1];
    rig.game->RemoveEntity(kNPC);
    rig.clock.Advance(505);
    rig.Frame();
    EXPECT_NEAR(shown.Alpha, 0.5f, 0.01f);
    EXPECT_EQ(shown.CastShadow, 0);
    EXPECT_NEAR(shown.Matrix.m[3][1], 20.0f - 0.5f * height, 0.01f);
    rig.clock.Advance(500);
    rig.Frame();
    EXPECT_TRUE(rig.Live(kNPC)) << "alpha reached 0 in this frame";
    rig.clock.Advance(16);
    rig.Frame();
    EXPECT_FALSE(rig.Live(kNPC));
    EXPECT_EQ(rig.registry.FreeCount(), rig.registry.TotalCount());
}

// A removed character that was never shown goes in the frame after the one that found it fading; an undrawn
// frame keeps it.
TEST(EntityUpdate, ARemovedCharacterWithoutEngineCharacterGoesNextFrame) {
    EntityRig rig;
    rig.game->m_data.CreateCharacter(kPlayer);
    rig.game->RemoveEntity(kPlayer);
    rig.Frame();
    EXPECT_TRUE(rig.Live(kPlayer));
    rig.game->m_lastReceiveTick = rig.clock.Now();
    rig.game->Update(0);
    EXPECT_TRUE(rig.Live(kPlayer)) << "only a drawn frame removes";
    rig.Frame();
    EXPECT_FALSE(rig.Live(kPlayer));
}

// Played back from the movement queue, a non-player character stands 3 units below the queued point, a
// player character on it; the record keeps the queued position.
TEST(EntityUpdate, NonPlayerCharactersArePlacedThreeUnitsLower) {
    EntityRig rig;
    MVL_CharacterRecord& player = rig.Character(kPlayer, true, Vector3(0.0f, 0.0f, 0.0f));
    MVL_CharacterRecord& npc = rig.Character(kNPC, false, Vector3(0.0f, 0.0f, 0.0f));
    for (MVL_CharacterRecord* r : {&player, &npc}) {
        r->movementQueue->SetSpeeds(100.0f, 0.0f, 0.0f, 0.0f);
        r->movementQueue->PushPosition(rig.clock.Now(), 50.0f, 10.0f, 60.0f, 0.0f, 0);
    }
    rig.Frame();
    EXPECT_FLOAT_EQ(rig.Shown(player).Matrix.m[3][1], 10.0f);
    EXPECT_FLOAT_EQ(rig.Shown(npc).Matrix.m[3][1], 7.0f);
    EXPECT_FLOAT_EQ(npc.y, 10.0f);
    EXPECT_FLOAT_EQ(rig.Shown(npc).Matrix.m[3][0], 50.0f);
}

// A server message through the dispatcher, as the frame's receive loop hands it over.
void Dispatch(EntityRig& rig, uint16_t id, const std::string& form, const peer::MessageValues& v) {
    const peer::Bytes payload = peer::EncodeOwnMovementMessage(form, v);
    rig.game->SetReceived(id, payload.data(), static_cast<uint16_t>(payload.size()));
    ASSERT_EQ(rig.game->ProcessGameMessage(), 1);
}

void Walk(EntityRig& rig, uint32_t id, uint32_t time, float x) {
    Dispatch(rig, 0x4000, "MOVEMENT", {{{"CHAR", id}, {"TIME", time}, {"X", peer::FloatBits(x)}, {"SPEED", 2}}, {}});
}

// While another character's jump plays (started by the frame from the queued stop), its reports queue no
// points; once the jump has ended they queue again.
TEST(EntityUpdate, ReportsQueueNothingWhileAJumpPlays) {
    EntityRig rig;
    MVL_CharacterRecord& r = rig.Character(kNPC, false, Vector3(10.0f, 0.0f, 0.0f));
    const uint32_t now = rig.game->m_data.GetServerTime();
    Dispatch(rig, 0x4002, "JUMP", {{{"CHAR", kNPC}, {"TIME", now}, {"X", peer::FloatBits(10.0f)}, {"SPEED", 2},
                                    {"TYPE", 1}}, {}});
    rig.Frame();
    EXPECT_EQ(r.jumpRunning, 0u) << "a frame shows the point before the stop and passes it";
    rig.Frame();
    ASSERT_EQ(r.jumpRunning, 1u) << "the next frame meets the queued stop and starts the jump";
    const int32_t queued = r.movementQueue->Count();
    Walk(rig, kNPC, now + 100, 20.0f);
    EXPECT_EQ(r.movementQueue->Count(), queued);
    rig.Frame();
    ASSERT_EQ(r.jumpRunning, 0u) << "no scene to fall through: the jump ends at once";
    const int32_t after = r.movementQueue->Count();
    Walk(rig, kNPC, now + 200, 30.0f);
    EXPECT_EQ(r.movementQueue->Count(), after + 1);
}

// The marker pass marks a character beyond 3000 units; its next report within range clears the mark, and a
// player character is asked for again (REQ_UNKNOWN_ENTITY with 1).
TEST(EntityUpdate, ACharacterBackInRangeIsAskedForAgain) {
    struct Case { const char* what; bool player; float back; bool asked, stillAway; };
    const Case cases[] = {
        {"player back", true, 100.0f, true, false},
        {"player still away", true, 3500.0f, false, true},
        {"non-player back", false, 100.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntityRig rig;
        const uint32_t id = c.player ? kPlayer : kNPC;
        MVL_CharacterRecord& r = rig.Character(id, c.player, Vector3(3500.0f, 0.0f, 0.0f));
        rig.Frame();
        CHandle& handle = *static_cast<CHandle*>(r.engineHandle->object);
        ASSERT_NE(handle.entity.flags & kEntitySkip, 0u) << "marked away by the frame";
        rig.Take();
        Walk(rig, id, rig.game->m_data.GetServerTime(), c.back);
        EXPECT_EQ(handle.entity.flags & kEntitySkip ? 1 : 0, c.stillAway ? 1 : 0);
        ASSERT_EQ(rig.net.sent.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(rig.net.sent[0].id, 0xC005);
            EXPECT_EQ(rig.net.sent[0].payload[4], 1) << "the back-in-range value";
        }
    }
}

// Every 6000 ms characters farther than 3000 units or not heard of for over 20 s are given back with their
// records; a selected one is deselected with TARGETING 0.
TEST(EntityUpdate, TheScanReleasesFarAndStaleCharacters) {
    struct Case { const char* what; float distance; uint32_t silentMs; bool kept; };
    const Case cases[] = {
        {"2999 units", 2999.0f, 0, true},
        {"3001 units", 3001.0f, 0, false},
        {"20 s silent", 10.0f, 20000, true},
        {"20.001 s silent", 10.0f, 20001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntityRig rig;
        rig.game->m_scanTimer.Start(6000);
        MVL_CharacterRecord& r = rig.Character(kPlayer, true, Vector3(c.distance, 0.0f, 0.0f));
        rig.game->m_data.m_stateWords[CMVL_Data::kSelectedTarget] = kPlayer;
        r.lastUpdateTick = rig.clock.Now() + 6000 - c.silentMs;
        rig.clock.Advance(6000);
        const Lines seen = rig.Frame();
        EXPECT_EQ(rig.Live(kPlayer), c.kept);
        EXPECT_EQ(rig.registry.FreeCount() == rig.registry.TotalCount(), !c.kept);
        const bool targetingSent = std::find(seen.begin(), seen.end(), "sent: 1000 class 3, 12 bytes") != seen.end();
        EXPECT_EQ(targetingSent, !c.kept);
        EXPECT_EQ(rig.game->m_data.m_stateWords[CMVL_Data::kSelectedTarget], c.kept ? kPlayer : 0u);
    }
}

// The 6000 ms pass asks again for the data of a target the server's TARGETING reply confirmed; a target the
// server has not confirmed yet is not asked for.
TEST(EntityUpdate, TheScanAsksForTheConfirmedTargetsData) {
    struct Case { const char* what; bool confirmed; bool asked; };
    const Case cases[] = {{"confirmed by TARGETING", true, true}, {"selected, not yet confirmed", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntityRig rig;
        rig.game->AttachWorldPort(rig.game.get());
        rig.game->m_scanTimer.Start(6000);
        MVL_CharacterRecord& r = rig.Character(kPlayer, true, Vector3(100.0f, 0.0f, 0.0f));
        if (c.confirmed) {
            peer::MessageValues targeting;
            targeting.values = {{"SRC", FrameRig::kOwnId}, {"DEST", kPlayer}};
            const peer::Bytes payload = peer::EncodeEntityMessage("TARGETING", targeting);
            rig.game->SetReceived(peer::EntityMessageId("TARGETING"), payload.data(), static_cast<uint16_t>(payload.size()));
            ASSERT_EQ(rig.game->ProcessGameMessage(), 1);
        } else {
            rig.game->SelectTarget(r.engineHandle, 1);
        }
        ASSERT_EQ(rig.game->m_data.m_stateWords[CMVL_Data::kSelectedTarget], kPlayer);
        rig.Take();
        r.lastUpdateTick = rig.clock.Now() + 6000;
        rig.clock.Advance(6000);
        const Lines seen = rig.Frame();
        const bool asked = std::find(seen.begin(), seen.end(), "sent: C00E class 5, 4 bytes") != seen.end();
        EXPECT_EQ(asked, c.asked);
        rig.game->AttachWorldPort(nullptr);
    }
}

// The connection lights by the round trip: 3 up to 300 ms, 5 up to 750 ms, 4 above.
TEST(UpdatePasses, PingLights) {
    struct Case { uint32_t ping; Lines lights; };
    const Case cases[] = {
        {300, {"SetObjectActive 3,1", "SetObjectActive 5,0", "SetObjectActive 4,0"}},
        {750, {"SetObjectActive 3,0", "SetObjectActive 5,1", "SetObjectActive 4,0"}},
        {751, {"SetObjectActive 3,0", "SetObjectActive 5,0", "SetObjectActive 4,1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ping);
        EntityRig rig;
        rig.net.ping = c.ping;
        rig.game->m_shortTimer.Start(500);
        rig.clock.Advance(500);
        Lines lights;
        for (const std::string& line : rig.Frame())
            if (line.rfind("SetObjectActive", 0) == 0) lights.push_back(line);
        EXPECT_EQ(lights, c.lights);
    }
}

// The needle turns the shorter way through 0, at most a quarter turn per second of frame time.
TEST(UpdatePasses, TheCompassTurnsThroughZero) {
    EntityRig rig;
    CZPH_CharBase& own = rig.Avatar();
    // A heading whose quarter turn on lies just past 2 pi.
    const float heading = 4.7623f - 6.2831855f;
    Matrix4 turned(true);
    turned.m[0][0] = std::cos(heading), turned.m[0][2] = std::sin(heading);
    turned.m[2][0] = -std::sin(heading), turned.m[2][2] = std::cos(heading);
    own.SetWorldMatrix(turned);
    rig.game->m_worldEntry.compassShown = 6.2f;
    rig.game->m_engineObject.Timer().Start();
    rig.clock.Advance(1000);
    rig.game->m_engineObject.Timer().Update();
    const float limit = rig.game->m_engineObject.FrameStep() * 1.5708f;
    ASSERT_GT(limit, 0.05f);
    rig.Frame();
    const float target = rig.game->m_worldEntry.compassTarget;
    ASSERT_LT(target, 0.1f);
    ASSERT_EQ(rig.frame.rotations.size(), 1u);
    const float step = std::min(target + 6.2831855f - 6.2f, limit);
    EXPECT_NEAR(rig.frame.rotations[0], step, 0.001f) << "forward through 0";
    EXPECT_NEAR(rig.game->m_worldEntry.compassShown, 6.2f + step - 6.2831855f, 0.001f);
    EXPECT_LT(rig.game->m_worldEntry.compassShown, 0.1f);
    rig.frame.rotations.clear();
    rig.game->m_worldEntry.compassShown = target + 3.0f;
    rig.Frame();
    ASSERT_EQ(rig.frame.rotations.size(), 1u);
    EXPECT_NEAR(rig.frame.rotations[0], -limit, 0.001f) << "a quarter turn per second of the frame";
}

// GEN_EMOTE 30 as the zone sends it: the own character's text 2088, another's 2089.
TEST(UpdatePasses, EmoteThirtyShowsItsTwoTexts) {
    EntityRig rig;
    LoadTexts(*rig.game, rig.folder, {{2088, u"You wave"}, {2089, u"Someone waves"}});
    Lines lines;
    for (uint32_t actor : {FrameRig::kOwnId, kOtherPlayer}) {
        plat::ByteWriter w;
        w.U32(actor);
        w.U32(0);
        w.U16(30);
        w.U16(0);
        rig.net.Add(0x8020, w.Data());
        for (const std::string& line : rig.Frame())
            if (line.rfind("line: ", 0) == 0) lines.push_back(line);
    }
    EXPECT_EQ(lines, (Lines{"line: You wave", "line: Someone waves"}));
}

// The slash command takes every game object out at once and fades every character out.
TEST(EntityUpdate, TheRefreshCommandRemovesEverything) {
    EntityRig rig;
    rig.Character(kPlayer, true, Vector3(10.0f, 0.0f, 0.0f));
    rig.game->m_data.CreateGameObject(0x30000005);
    const std::u16string line = u"/sysrefresh";
    rig.game->PreprocessChatLine(line.data(), static_cast<int32_t>(line.size()));
    EXPECT_EQ(rig.game->m_data.FindGameObject(0x30000005), nullptr);
    EXPECT_TRUE(rig.Live(kPlayer)) << "a character fades first";
    rig.clock.Advance(1100);
    rig.Frame();
    rig.Frame();
    EXPECT_FALSE(rig.Live(kPlayer));
    EXPECT_EQ(rig.registry.FreeCount(), rig.registry.TotalCount());
}

// The bare-handed weapon counts as drawn and shows the combat cursor; putting it away shows the normal one.
TEST(EntityPresentation, BareHandedWeaponShowsTheCombatCursor) {
    EntityRig rig;
    RecordingInputPorts input;
    rig.game->AttachInputPorts(&input);
    rig.Avatar();
    rig.game->SetEntityWeapon(FrameRig::kOwnId, CMVL_Game::kBareHandedWeapon, 1, 0);
    EXPECT_EQ(rig.game->m_worldEntry.drawnWeapon, CMVL_Game::kBareHandedWeapon);
    rig.game->SetEntityWeapon(FrameRig::kOwnId, 0, 1, 0);
    EXPECT_EQ(rig.game->m_worldEntry.drawnWeapon, 0u);
    EXPECT_EQ(input.calls, (Lines{"SetCursorIcon 2", "SetCursorIcon 1"}));
}

// An animation queue from the server plays its first action at once and the rest one by one, each when the
// one before ended (the made-up characters have no animations, so each ends by the next frame), at the
// queue's rate, which goes back to 1.0 after the last.
TEST(EntityPresentation, AnimationQueuesPlayTheirFollowOnActionsInTurn) {
    EntityRig rig;
    MVL_CharacterRecord& r = rig.Character(kNPC, false, Vector3(10.0f, 0.0f, 0.0f));
    plat::ByteWriter w;
    w.U32(kNPC);
    w.U32(0);
    w.F32(2.0f);
    w.U16(30);
    w.U16(31);
    w.U16(32);
    w.U8(3);
    w.U8(0);
    rig.game->SetReceived(0x4005, w.Data().data(), static_cast<uint16_t>(w.Data().size()));
    ASSERT_EQ(rig.game->ProcessGameMessage(), 1);
    EXPECT_EQ(r.queuedActionsRunning, 1u);
    struct Step { int32_t next, count; uint32_t running; float rate; };
    const Step steps[] = {{1, 2, 1, 2.0f}, {2, 2, 1, 2.0f}, {0, 0, 0, 1.0f}};
    for (const Step& step : steps) {
        rig.Frame();
        EXPECT_EQ(r.nextQueuedAction, step.next);
        EXPECT_EQ(r.queuedActionCount, step.count);
        EXPECT_EQ(r.queuedActionsRunning, step.running);
        EXPECT_FLOAT_EQ(rig.Shown(r).AnimTimer.rate, step.rate);
    }
}

// A hit reaction is dropped while a queued action plays or the character jumps.
TEST(EntityPresentation, HitReactionWaitsForQueuedActionsAndJumps) {
    struct Case { const char* what; uint32_t queued, jumping; bool played; };
    const Case cases[] = {{"idle", 0, 0, true}, {"queued action", 1, 0, false}, {"jumping", 0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EntityRig rig;
        MVL_CharacterRecord& r = rig.Character(kPlayer, true, Vector3(10.0f, 0.0f, 0.0f));
        r.queuedActionsRunning = c.queued;
        r.jumpRunning = c.jumping;
        rig.game->PlayEntityHitAction(kPlayer);
        EXPECT_EQ(r.queuedActionsRunning != 0, c.played || c.queued != 0);
    }
}

// Status flags put their effects on a player character; 0x10000 and 0x20000 together show 1503 alone, put on
// again at every call; a cleared flag takes its effect off.
TEST(EntityPresentation, FlagEffects) {
    EntityRig rig;
    MVL_CharacterRecord& r = rig.Character(kPlayer, true, Vector3(10.0f, 0.0f, 0.0f));
    r.flags = 0x40 | 0x10000 | 0x20000;
    rig.game->UpdateEntityFlagEffects(r, 0);
    EXPECT_EQ(EffectsOn(rig.Shown(r)), (std::vector<uint32_t>{490, 1503}));
    CZPH_CharEffect* first = r.effectSlots[7];
    rig.game->UpdateEntityFlagEffects(r, 0);
    EXPECT_NE(r.effectSlots[7], first) << "restarted";
    EXPECT_EQ(EffectsOn(rig.Shown(r)), (std::vector<uint32_t>{490, 1503}));
    r.flags = 0x20000;
    rig.game->UpdateEntityFlagEffects(r, 0);
    EXPECT_EQ(EffectsOn(rig.Shown(r)), (std::vector<uint32_t>{1502}));
    MVL_CharacterRecord& npc = rig.Character(kNPC, false, Vector3(10.0f, 0.0f, 0.0f));
    npc.flags = 0x40;
    rig.game->UpdateEntityFlagEffects(npc, 0);
    EXPECT_EQ(EffectsOn(rig.Shown(npc)), (std::vector<uint32_t>{})) << "players only";
}

} // namespace
