// Entity movement messages through the dispatcher: records made within range, points queued, the own
// position corrected, animations, movement modes, offsets and relic markers; non-numeric values refused.
#include "OwnCharacterFixture.h"

#include "Engine/character/CharBase.h"
#include "Engine/character/CharHandle.h"
#include "Engine/engine/RegistryEntry.h"
#include "platform/core/Clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Messages carrying this id are handled as the player's own character, as the placement, marker
// and animation tests show.
constexpr uint32_t kOwnId = 0x10000021;
// The ids below differ in their top byte, which these tests show chooses the class: 0x10 player,
// 0x40 non-player, 0x20 object, 0x30 special object. A class outside these (0x50) is never made.
constexpr uint32_t kPlayer = 0x10000400;
constexpr uint32_t kMonster = 0x40000401;
constexpr uint32_t kObject = 0x20000402;
constexpr uint32_t kSpecial = 0x30000403;
// The request id the client sends for an entity it has no record of; link.Count counts these.
constexpr uint16_t kReqUnknownEntity = 0xC005;
// Non-finite values used to check that movement messages holding them are refused.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A 24-byte MOVEMENT (0x4000) payload. The facing byte is scaled by 0.034906585 per step, so 45
// becomes about 1.5708. Speed 240 is a placement, and a jump byte of 1 adds a stop.
std::vector<uint8_t> Movement(uint32_t id, uint32_t time, float x, float y, float z, uint8_t facing, uint8_t speed,
                              uint8_t jump = 0)
{
    plat::ByteWriter w;
    w.U32(id);
    w.U32(time);
    w.F32(x);
    w.F32(y);
    w.F32(z);
    w.U8(facing);
    w.U8(speed);
    w.U8(jump);
    w.U8(0);
    return w.Data();
}

// A 28-byte JUMP (0x4002) payload. Unlike MOVEMENT, facing is a float taken as sent, and the type
// byte decides whether a stop is queued.
std::vector<uint8_t> Jump(uint32_t id, uint32_t time, float x, float y, float z, float facing, uint8_t speed, uint8_t type)
{
    plat::ByteWriter w;
    w.U32(id);
    w.U32(time);
    w.F32(x);
    w.F32(y);
    w.F32(z);
    w.F32(facing);
    w.U8(speed);
    w.U8(type);
    w.Zeros(2);
    return w.Data();
}

// A 20-byte MOVE_MARKER (0x4020) payload with no id; it applies only to the player's own
// character.
std::vector<uint8_t> Marker(uint32_t time, float x, float y, float z, uint8_t dir, uint8_t speed)
{
    plat::ByteWriter w;
    w.U32(time);
    w.F32(x);
    w.F32(y);
    w.F32(z);
    w.U8(dir);
    w.U8(speed);
    w.Zeros(2);
    return w.Data();
}

// A 16-byte MOVE_VECTOR (0x4021) payload whose int16 values are offsets from the last server
// position, not absolute coordinates.
std::vector<uint8_t> Vector(uint32_t id, int16_t x, int16_t y, int16_t z, uint8_t dir, uint8_t speed, uint8_t jump = 0)
{
    plat::ByteWriter w;
    w.U32(id);
    w.I16(x);
    w.I16(y);
    w.I16(z);
    w.U8(dir);
    w.U8(speed);
    w.U8(jump);
    w.Zeros(3);
    return w.Data();
}

// A 20-byte ANIM_QUEUE (0x4005) payload: character, target, rate factor, three action ids and how
// many of them count.
std::vector<uint8_t> AnimQueue(uint32_t id, uint32_t target, float factor, uint16_t a, uint16_t b, uint16_t c,
                               uint8_t count)
{
    plat::ByteWriter w;
    w.U32(id);
    w.U32(target);
    w.F32(factor);
    w.U16(a);
    w.U16(b);
    w.U16(c);
    w.U8(count);
    w.U8(0);
    return w.Data();
}

// END_OF_ZONE naming one zone to go.
std::vector<uint8_t> EndOfOneZone()
{
    // Sending this puts the game under the hold that the marker test checks, where markers no
    // longer move the player.
    std::vector<uint8_t> p(264, 0);
    p[260] = 1;
    return p;
}

// A 16-byte RELIC_POS (0x4022) payload: an id and three floats.
std::vector<uint8_t> Relic(uint32_t id, float x, float y, float z)
{
    plat::ByteWriter w;
    w.U32(id);
    w.F32(x);
    w.F32(y);
    w.F32(z);
    return w.Data();
}

// A character shown in the world: its registry entry holds a character handle of its own.
struct ShownCharacter {
    // The registry entry and handle are members whose addresses go into the game's record, so the
    // object must stay in place while the game uses that record.
    explicit ShownCharacter(CMVL_Game& game, uint32_t id, uint8_t kind) {
        entry.id = id;
        // Kind 1 makes a player-character entry; any other kind makes a non-player entry.
        entry.kind = kind == 1 ? CZPH_RegistryEntry::kPlayerCharacter : CZPH_RegistryEntry::kNonPlayerCharacter;
        entry.object = &handle;
        record = game.m_data.CreateCharacter(id);
        record->kind = kind;
        record->engineHandle = &entry;
        // Stamped with the current tick so the character starts out fresh; the staleness test
        // advances the clock past 8 s from here.
        record->lastUpdateTick = plat::GetTickCount();
    }
    CHandlePC handle;
    CZPH_RegistryEntry entry;
    MVL_CharacterRecord* record = nullptr;
};

struct MovementGame : OwnCharacterGame {
    // The own position is zeroed so test distances are measured from the origin; a player sent to
    // x=2999 is 2999 away.
    MovementGame() { game->m_data.m_own.record.x = game->m_data.m_own.record.y = game->m_data.m_own.record.z = 0.0f; }
    // A clock the tests advance by hand, starting at 100000. Request throttling and staleness both
    // follow it.
    plat::DrivenClock clock{100000};
};

TEST(Movement, ACharacterWithinRangeIsMadeAndAskedForOnce)
{
    // Players, non-players and special objects are made only within 3000; plain objects at any
    // distance; other classes never.
    struct Case {
        const char* what;
        uint32_t id;
        float distance;
        bool made;
    };
    const Case cases[] = {
        {"player at 2999", kPlayer, 2999.0f, true},
        {"player at 3001", kPlayer, 3001.0f, false},
        {"non-player at 2999", kMonster, 2999.0f, true},
        {"special object at 3001", kSpecial, 3001.0f, false},
        {"special object at 2999", kSpecial, 2999.0f, true},
        {"object at 50000", kObject, 50000.0f, true},
        {"other class", 0x50000001, 10.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovementGame g;
        // The four sends fall 0, 999, 1998 and 2997 ms after the first, so only the first asks.
        // The send after the loop comes 3999 ms after it and asks again.
        for (uint32_t step = 0; step < 4; ++step) {
            g.Send(0x4000, Movement(c.id, 1000 + step, c.distance, 0.0f, 0.0f, 45, 2));
            g.clock.Advance(999);
        }
        EXPECT_EQ(g.game->m_data.FindEntity(c.id) != nullptr, c.made);
        EXPECT_EQ(g.link.Count(kReqUnknownEntity), c.made ? 1u : 0u);    // once in 3000 ms
        g.clock.Advance(3);
        g.Send(0x4000, Movement(c.id, 2000, c.distance, 0.0f, 0.0f, 45, 2));
        EXPECT_EQ(g.link.Count(kReqUnknownEntity), c.made ? 2u : 0u);
        if (c.made) {
            // Facing byte 45 is stored as 45 × 0.034906585, about 1.5708. The request payload
            // carries the 32-bit id little-endian in its first four bytes.
            const MVL_EntityRecord* r = g.game->m_data.FindEntity(c.id);
            EXPECT_FLOAT_EQ(r->x, c.distance);
            EXPECT_FLOAT_EQ(r->facing, 45 * 0.034906585f);
            // The id, then the kind: 0 for a first request.
            EXPECT_EQ(g.link.sent.front().payload, (std::vector<uint8_t>{static_cast<uint8_t>(c.id), 0x04, 0,
                                                                        static_cast<uint8_t>(c.id >> 24), 0, 0, 0, 0}));
        }
    }
}

// A placement (speed 240) empties the queue and keeps only itself, so 2 becomes 1. A later point
// with jump 1 queues both the position and a stop, giving 3.
TEST(Movement, PlacementStopsAndSetsAnotherCharacter)
{
    MovementGame g;
    ShownCharacter shown(*g.game, kPlayer, 1);
    CMVL_MovementQueue& queue = *shown.record->movementQueue;
    g.Send(0x4000, Movement(kPlayer, 5000, 10, 0, 0, 0, 2));
    g.Send(0x4000, Movement(kPlayer, 5100, 20, 0, 0, 0, 2));
    EXPECT_EQ(queue.Count(), 2);
    g.Send(0x4000, Movement(kPlayer, 5200, 30, 0, 0, 90, 240));
    EXPECT_EQ(queue.Count(), 1);
    Matrix4 placement;
    // Returns 1 when the queue has a position. Row 3 of the matrix holds the translation, so
    // m[3][0] is x.
    ASSERT_EQ(queue.GetLatestPosition(placement), 1);
    EXPECT_FLOAT_EQ(placement.m[3][0], 30.0f);
    g.Send(0x4000, Movement(kPlayer, 5300, 40, 0, 0, 0, 2, 1));
    EXPECT_EQ(queue.Count(), 3);                        // a position and its stop after the placement
}

// The own placement calls FollowAvatar only when the avatar is not already there. An older message
// that is not a placement leaves both the position and its time unchanged.
TEST(Movement, PlacementMovesThePlayerOnlyWhenItIsElsewhere)
{
    MovementGame g;
    g.Send(0x4000, Movement(kOwnId, 700, 5, 6, 7, 45, 240));
    EXPECT_EQ(g.ports.calls, std::vector<std::string>{RecordingWorldPort::Line("FollowAvatar", 5.0f, 6.0f, 7.0f)});
    const MVL_CharacterRecord& own = g.game->m_data.m_own.record;
    EXPECT_FLOAT_EQ(own.facing, 45 * 0.034906585f);
    EXPECT_EQ(g.game->m_data.m_own.data.lastServerPosition.time, 700u);
    g.ports.calls.clear();
    // Same position at a newer time: no port call, but the server time still moves to 800, as
    // checked below.
    g.Send(0x4000, Movement(kOwnId, 800, 5, 6, 7, 0, 240));
    EXPECT_TRUE(g.ports.calls.empty());
    g.Send(0x4000, Movement(kOwnId, 600, 9, 9, 9, 0, 2));   // older and not a placement
    EXPECT_TRUE(g.ports.calls.empty());
    EXPECT_EQ(g.game->m_data.m_own.data.lastServerPosition.time, 800u);
    EXPECT_FLOAT_EQ(own.x, 5.0f);
}

// A player character not heard of for over 8 s is asked for again within range (the characters the marker
// pass marked away: EntityUpdate tests).
TEST(Movement, AStalePlayerIsAskedForAgain)
{
    struct Case {
        const char* what;
        uint8_t kind;
        uint32_t idleMs;
        float distance;
        size_t requests;
    };
    // Stale means idle for over 8000 ms. At 3500 the player is beyond the 3000 range, and
    // non-players are never asked for again this way.
    const Case cases[] = {
        {"player stale", 1, 9000, 100, 1},
        {"player fresh", 1, 100, 100, 0},
        {"player stale far", 1, 9000, 3500, 0},
        {"non-player stale", 2, 9000, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovementGame g;
        ShownCharacter shown(*g.game, c.kind == 1 ? kPlayer : kMonster, c.kind);
        g.clock.Advance(c.idleMs);
        g.Send(0x4000, Movement(shown.record->id, 100, c.distance, 0, 0, 0, 2));
        EXPECT_EQ(g.link.Count(kReqUnknownEntity), c.requests);
        if (c.requests) {
            // Byte 4 of the request is 1 when asking again, where a first request sends 0.
            EXPECT_EQ(g.link.sent.back().payload[4], 1);
        }
    }
}

// Only the object with an engine entry reaches the world port through PlaceWorldObject. The
// special object's record still takes the position, and exactly one request goes out across both
// sends.
TEST(Movement, ObjectsArePlacedAndMarked)
{
    MovementGame g;
    CZPH_RegistryEntry entry;
    entry.id = kObject;
    MVL_EntityRecord* object = g.game->m_data.CreateGameObject(kObject);
    object->engineHandle = &entry;
    g.Send(0x4000, Movement(kObject, 1, 1, 2, 3, 0, 2));
    MVL_EntityRecord* special = g.game->m_data.CreateGameObject(kSpecial);
    g.Send(0x4000, Movement(kSpecial, 1, 4, 5, 6, 10, 2));
    EXPECT_EQ(g.ports.calls, (std::vector<std::string>{RecordingWorldPort::Line("PlaceWorldObject", kObject, 1.0f, 2.0f, 3.0f)}));
    EXPECT_FLOAT_EQ(special->z, 6.0f);
    EXPECT_EQ(g.link.Count(kReqUnknownEntity), 1u);
}

// While m_clockResync is set, the first movement sets the server time to its own time (50000) and
// clears the flag, so the later 90000 does not rebase it.
TEST(Movement, ClockIsRebasedByTheFirstMovementAfterAModel)
{
    MovementGame g;
    g.game->m_clockResync = true;
    g.Send(0x4000, Movement(kPlayer, 50000, 1, 0, 0, 0, 2));
    EXPECT_EQ(g.game->m_data.GetServerTime(), 50000u);
    EXPECT_FALSE(g.game->m_clockResync);
    g.Send(0x4000, Movement(kPlayer, 90000, 1, 0, 0, 0, 2));
    EXPECT_EQ(g.game->m_data.GetServerTime(), 50000u);
}

// Jump type 2 queues a position and a stop for a shown character; type 9 adds nothing. An unknown
// player gets a record with the float facing as sent. The own id and the object make no record,
// leaving one request in all.
TEST(Movement, JumpsQueueAStopForShownCharacters)
{
    MovementGame g;
    ShownCharacter shown(*g.game, kMonster, 2);
    g.Send(0x4002, Jump(kMonster, 10, 1, 2, 3, 0.5f, 2, 2));
    EXPECT_EQ(shown.record->movementQueue->Count(), 2);
    g.Send(0x4002, Jump(kMonster, 20, 1, 2, 3, 0.5f, 2, 9));    // no mount flags
    EXPECT_EQ(shown.record->movementQueue->Count(), 2);
    g.Send(0x4002, Jump(kPlayer, 10, 1, 2, 3, 0.5f, 2, 1));
    ASSERT_NE(g.game->m_data.FindCharacter(kPlayer), nullptr);
    EXPECT_FLOAT_EQ(g.game->m_data.FindCharacter(kPlayer)->facing, 0.5f);
    g.Send(0x4002, Jump(kOwnId, 10, 1, 2, 3, 0.5f, 2, 1));
    g.Send(0x4002, Jump(kObject, 10, 1, 2, 3, 0.5f, 2, 1));
    EXPECT_EQ(g.game->m_data.FindEntity(kObject), nullptr);
    EXPECT_EQ(g.link.Count(kReqUnknownEntity), 1u);
}

// Speed 242 is a lock, 240 a placement, 241 a slow-down. A lock needs a newer time; a placement
// moves even when older but keeps the old time. A slow-down moves only at 600, not 400. State 1
// blocks a near lock, and nothing moves before own data or under the hold.
TEST(Movement, MarkersCorrectThePlayerOnlyWhenTheyMay)
{
    struct Case {
        const char* what;
        bool dataArrived, hold;
        uint8_t state;
        uint32_t time;
        uint8_t speed;
        float distance;
        bool moved;
        uint32_t lastTime;
    };
    const Case cases[] = {
        {"lock", true, false, 0, 2000, 242, 100, true, 2000},
        {"placement", true, false, 0, 2000, 240, 100, true, 2000},
        {"older lock", true, false, 0, 500, 242, 100, false, 1000},
        {"older placement", true, false, 0, 500, 240, 100, true, 1000},
        {"slow-down near", true, false, 0, 2000, 241, 400, false, 2000},
        {"slow-down far", true, false, 0, 2000, 241, 600, true, 2000},
        {"other kind", true, false, 0, 2000, 5, 600, false, 2000},
        {"dead lock near", true, false, 1, 2000, 242, 400, false, 2000},
        {"resting placement far", true, false, 2, 2000, 240, 600, true, 2000},
        {"before own data", false, false, 0, 2000, 242, 100, false, 2000},
        {"under the hold", true, true, 0, 2000, 242, 100, false, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovementGame g;
        if (c.dataArrived)
            g.OwnDataArrives();
        if (c.hold)
            g.Send(0xA007, EndOfOneZone());
        g.ports.calls.clear();
        g.game->m_data.m_own.record.state = c.state;
        // With the last server time at 1000, a marker at 500 counts as older and one at 2000 as
        // newer.
        g.game->m_data.m_own.data.lastServerPosition.time = 1000;
        g.Send(0x4020, Marker(c.time, c.distance, 0, 0, 90, c.speed));
        EXPECT_EQ(!g.ports.calls.empty(), c.moved);
        // x ends at the marker's distance when moved, otherwise at the origin the fixture set.
        EXPECT_FLOAT_EQ(g.game->m_data.m_own.record.x, c.moved ? c.distance : 0.0f);
        EXPECT_EQ(g.game->m_data.m_own.data.lastServerPosition.time, c.lastTime);
        if (c.lastTime == 2000) {
            EXPECT_FLOAT_EQ(g.game->m_data.m_own.data.lastServerPosition.x, c.distance);
        }
    }
}

// The first lock, 200 from the origin, is logged. The second lands 150 from the new position at
// 200 and writes nothing.
TEST(Movement, AFarLockIsWrittenToTheEngineLog)
{
    MovementGame g;
    g.OwnDataArrives();
    g.Send(0x4020, Marker(10, 200, 0, 0, 0, 242));
    EXPECT_EQ(g.sink.lines, std::vector<std::string>{
                                "CLIENT:: Received move Lock from ( 0.00,  0.00,  0.00) to (200.00,  0.00,  0.00)\n"});
    g.sink.lines.clear();
    g.Send(0x4020, Marker(20, 350, 0, 0, 0, 242));
    EXPECT_TRUE(g.sink.lines.empty());
}

// Each offset is subtracted from the last server position: 1000-10=990, 50-(-20)=70, -200-30=-230.
// The drawn position at 9999 plays no part. The new player's request carries 0.
TEST(Movement, VectorsCountFromTheLastServerPosition)
{
    MovementGame g;
    g.game->m_data.m_own.record.x = 9999.0f;            // where the player is drawn does not matter
    g.game->m_data.m_own.data.lastServerPosition = {1, 1000.0f, 50.0f, -200.0f};
    g.Send(0x4021, Vector(kPlayer, 10, -20, 30, 90, 2));
    const MVL_CharacterRecord* r = g.game->m_data.FindCharacter(kPlayer);
    ASSERT_NE(r, nullptr);
    EXPECT_FLOAT_EQ(r->x, 990.0f);
    EXPECT_FLOAT_EQ(r->y, 70.0f);
    EXPECT_FLOAT_EQ(r->z, -230.0f);
    EXPECT_EQ(g.link.sent.back().payload[4], 0);
}

// The range is 3000 from the last server position at the origin. (1732, 1732, 1732) lies about
// 2999.9 away and is made; 3001 and the int16 extremes are not.
TEST(Movement, VectorsAtTheInt16ExtremesStayOutOfRange)
{
    struct Case {
        int16_t x, y, z;
        bool made;
    };
    const Case cases[] = {
        {-32768, -32768, -32768, false}, {32767, 32767, 32767, false}, {-32768, 0, 0, false},
        {3000, 0, 0, true}, {3001, 0, 0, false}, {1732, 1732, 1732, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + "," + std::to_string(c.z));
        MovementGame g;
        g.Send(0x4021, Vector(kMonster, c.x, c.y, c.z, 0, 2));
        g.Send(0x4021, Vector(kSpecial, c.x, c.y, c.z, 0, 2));
        EXPECT_EQ(g.game->m_data.FindCharacter(kMonster) != nullptr, c.made);
        EXPECT_EQ(g.game->m_data.FindGameObject(kSpecial) != nullptr, c.made);
    }
}

// A non-player with a known character name asks with 1 in byte 4; a named player still asks with
// 0.
TEST(Movement, VectorsForNamedNonPlayersAskWithValueOne)
{
    MovementGame g;
    g.game->m_data.SetGuildName(kMonster, kCharacterName, u"Orc", 3);
    g.Send(0x4021, Vector(kMonster, 1, 1, 1, 0, 2));
    EXPECT_EQ(g.link.sent.back().payload[4], 1);
    g.game->m_data.SetGuildName(kPlayer, kCharacterName, u"Bob", 3);
    g.Send(0x4021, Vector(kPlayer, 1, 1, 1, 0, 2));
    EXPECT_EQ(g.link.sent.back().payload[4], 0);
}

// Speed 3 turns motion blur on in both the record and the handle, and 241 turns it off and queues.
// 240 cuts the queue to 1. Each of the three sends for the tracked entity refreshes it once, and
// with ShowMotionBlur 0 speed 3 leaves blur off.
TEST(Movement, VectorsQueueByTheirSpeedAndTrailSprinters)
{
    MovementGame g;
    ShownCharacter shown(*g.game, kPlayer, 1);
    g.game->m_trackedEntity.id = kPlayer;
    CMVL_MovementQueue& queue = *shown.record->movementQueue;
    g.Send(0x4021, Vector(kPlayer, 1, 0, 0, 0, 3));
    EXPECT_TRUE(shown.record->motion.motionBlur);
    EXPECT_EQ(shown.handle.MotionBlurOn, 1);
    g.Send(0x4021, Vector(kPlayer, 2, 0, 0, 0, 241));
    EXPECT_FALSE(shown.record->motion.motionBlur);
    EXPECT_EQ(queue.Count(), 2);
    g.Send(0x4021, Vector(kPlayer, 3, 0, 0, 0, 240));
    EXPECT_EQ(queue.Count(), 1);
    size_t refreshes = 0;
    for (const std::string& call : g.ports.calls) refreshes += call == "RefreshTrackedEntity";
    EXPECT_EQ(refreshes, 3u);
    g.game->m_data.m_settings.ShowMotionBlur = 0;
    g.Send(0x4021, Vector(kPlayer, 1, 0, 0, 0, 3));
    EXPECT_FALSE(shown.record->motion.motionBlur);
}

// A 16-byte ANIMATE payload: own id, target, 0xFFFFFFFF, action 31 and two padding bytes. For the
// own id it sets the pending action and resets the queue count to 0 and the rate to 1.
TEST(Movement, AnimationsGoToThePlayerOrTheCharacter)
{
    MovementGame g;
    plat::ByteWriter w;
    w.U32(kOwnId);
    w.U32(kMonster);
    w.U32(0xFFFFFFFF);
    w.U16(31);
    w.Zeros(2);
    g.game->m_data.m_own.record.queuedActionCount = 2;
    g.game->m_data.m_own.record.queuedActionRate = 3.0f;
    g.Send(0x4003, w);
    const MVL_OwnData& d = g.game->m_data.m_own.data;
    EXPECT_EQ(g.game->m_data.m_own.record.queuedActionCount, 0) << "a single action ends the queue";
    EXPECT_FLOAT_EQ(g.game->m_data.m_own.record.queuedActionRate, 1.0f);
    EXPECT_TRUE(d.pendingAction.pending);
    EXPECT_EQ(d.pendingAction.action, 31);
    EXPECT_EQ(d.pendingAction.target, kMonster);
    // The first and last id bytes are rewritten so the id is no longer the own one. The pending
    // action stays 31 and no port call follows.
    w.Data()[0] = 0x01;
    w.Data()[3] = 0x40;                                  // the monster itself
    g.Send(0x4003, w);
    EXPECT_EQ(d.pendingAction.action, 31);               // another's action is the game's own to play
    EXPECT_TRUE(g.ports.calls.empty());
}

TEST(Movement, AnimationQueuesHoldTheirCountToTheIdsTheyCarry)
{
    struct Case {
        const char* what;
        uint8_t count;
        int32_t followOn;
    };
    // Follow-on ids are limited to the two the message carries after the first: count 1 gives 0, 2
    // gives 1, and 3 or 9 give 2.
    const Case cases[] = {{"one", 1, 0}, {"three", 3, 2}, {"nine", 9, 2}, {"two", 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovementGame g;
        ShownCharacter shown(*g.game, kMonster, 2);
        shown.record->queuedActionCount = 4;
        g.game->m_data.m_own.record.queuedActionCount = 4;
        g.Send(0x4005, AnimQueue(kOwnId, 7, 1.5f, 11, 12, 13, c.count));
        g.Send(0x4005, AnimQueue(kMonster, 7, 2.0f, 21, 22, 23, c.count));
        const MVL_OwnCharacter& own = g.game->m_data.m_own;
        // The own character's first id (11) becomes the pending action, and its follow-ons 12 and
        // 13 go to the queue.
        EXPECT_EQ(own.data.pendingAction.action, 11);
        // One queue per character, the one its frame update plays from.
        for (const MVL_CharacterRecord* r : {&own.record, static_cast<const MVL_CharacterRecord*>(shown.record)}) {
            const uint32_t first = r == &own.record ? 12 : 22;
            EXPECT_EQ(r->queuedActionCount, c.followOn);
            EXPECT_EQ(r->nextQueuedAction, 0);
            EXPECT_FLOAT_EQ(r->queuedActionRate, r == &own.record ? 1.5f : 2.0f);
            for (int32_t i = 0; i < c.followOn; ++i) EXPECT_EQ(r->queuedActions[i], first + static_cast<uint32_t>(i));
        }
        // Only the shown monster's rate reaches the world port; the own rate is just stored.
        EXPECT_EQ(g.ports.calls, (std::vector<std::string>{RecordingWorldPort::Line("SetEntityAnimationRate", kMonster, 2.0f)}));
    }
}

// A dead own character (state 1) takes no animation. An unknown monster causes no call. A record
// without an engine entry brings one request, and count 0 does nothing.
TEST(Movement, AnimationQueuesSkipTheDeadAndUnknown)
{
    MovementGame g;
    g.game->m_data.m_own.record.state = 1;
    g.Send(0x4005, AnimQueue(kOwnId, 0, 1.0f, 5, 0, 0, 1));
    EXPECT_FALSE(g.game->m_data.m_own.data.pendingAction.pending);
    g.Send(0x4005, AnimQueue(kMonster, 0, 1.0f, 5, 0, 0, 1));
    EXPECT_TRUE(g.ports.calls.empty());
    g.game->m_data.CreateCharacter(kMonster);
    g.Send(0x4005, AnimQueue(kMonster, 0, 1.0f, 5, 0, 0, 1));
    EXPECT_EQ(g.link.Count(kReqUnknownEntity), 1u);
    g.Send(0x4005, AnimQueue(kMonster, 0, 1.0f, 5, 0, 0, 0));
    EXPECT_TRUE(g.ports.calls.empty());
}

// The steps share one game, so each row expects the mode left by the previous ones. A row with an
// empty call expects no speed change.
TEST(Movement, ModesFollowTheirMessages)
{
    struct Step {
        uint16_t id;
        uint8_t value;
        uint8_t current, allowed;
        const char* call;
    };
    const Step steps[] = {
        {0x4011, 60, 3, 3, "SetAvatarRunSpeed 300.0000"},
        {0x4004, 2, 2, 2, "SetAvatarRunSpeed 230.0000"},
        {0x4012, 1, 1, 2, "SetAvatarRunSpeed 230.0000"},
        {0x4004, 3, 1, 3, ""},
        {0x4012, 3, 3, 3, ""},
        {0x4004, 0, 0, 0, "SetAvatarRunSpeed 230.0000"},
    };
    MovementGame g;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.id) + " " + std::to_string(s.value));
        g.ports.calls.clear();
        g.Send(s.id, std::vector<uint8_t>{s.value});
        EXPECT_EQ(g.game->m_data.m_own.movementMode, s.current);
        EXPECT_EQ(g.game->m_worldEntry.allowedMoveMode, s.allowed);
        EXPECT_EQ(g.ports.calls, *s.call ? std::vector<std::string>{s.call} : std::vector<std::string>{});
    }
}

// A non-finite float anywhere in these messages makes the whole message corrupt: no port call, no
// request and no change to own data.
TEST(Movement, NonNumericValuesAreCorruptAndChangeNothing)
{
    struct Case {
        const char* what;
        uint16_t id;
        std::vector<uint8_t> payload;
        const char* name;
    };
    const Case cases[] = {
        {"movement x", 0x4000, Movement(kPlayer, 1, kNaN, 0, 0, 0, 2), "MOVEMENT"},
        {"movement z", 0x4000, Movement(kOwnId, 1, 0, 0, kInf, 0, 240), "MOVEMENT"},
        {"jump facing", 0x4002, Jump(kPlayer, 1, 0, 0, 0, kNaN, 2, 1), "JUMP"},
        {"jump y", 0x4002, Jump(kPlayer, 1, 0, -kInf, 0, 0, 2, 1), "JUMP"},
        {"marker", 0x4020, Marker(5000, kNaN, 0, 0, 0, 240), "MOVE_MARKER"},
        {"relic", 0x4022, Relic(0x20000009, 0, kNaN, 0), "RELIC_POS"},
        {"animation rate", 0x4005, AnimQueue(kOwnId, 0, kNaN, 1, 2, 3, 3), "ANIM_QUEUE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MovementGame g;
        g.OwnDataArrives();
        // Level 2, so MOVEMENT, JUMP and MOVE_MARKER, which print their corrupt line only from
        // level 2, print it here too.
        g.game->SetRecvLogLevel(2);
        EXPECT_EQ(g.Send(c.id, c.payload), 1);
        EXPECT_TRUE(g.ports.calls.empty());
        EXPECT_TRUE(g.link.sent.empty());
        EXPECT_EQ(g.game->m_data.FindEntity(kPlayer), nullptr);
        const MVL_OwnCharacter& own = g.game->m_data.m_own;
        EXPECT_EQ(own.data.lastServerPosition.time, 0u);
        EXPECT_FALSE(own.data.pendingAction.pending);
        // The own position must stay finite even when the refused message carried NaN or infinity.
        EXPECT_TRUE(std::isfinite(own.record.x) && std::isfinite(own.record.y) && std::isfinite(own.record.z));
        EXPECT_EQ(g.sink.lines, std::vector<std::string>{std::string("CLIENT:: Msg for ") + c.name + " invalid or corrupt!\n"});
    }
}

TEST(Movement, TracesFollowTheLevelAndTheFilter)
{
    MovementGame g;
    g.game->SetRecvLogLevel(1);
    // Drains earlier console output so each check sees only the trace of the following send.
    g.Console();
    g.Send(0x4000, Movement(kPlayer, 1, 1, 2, 3, 4, 2));
    EXPECT_TRUE(g.Console().empty());
    // At level 2 traces print only for the filtered id. 0x40000401 is shown as 1073742849 in
    // decimal.
    g.game->SetRecvLogLevel(2);
    g.game->SetIdFilter(kMonster);
    g.Console();
    g.Send(0x4000, Movement(kPlayer, 2, 1, 2, 3, 4, 2));
    EXPECT_TRUE(g.Console().empty());
    g.Send(0x4000, Movement(kMonster, 2, 1, 2, 3, 4, 2));
    EXPECT_EQ(g.Console(), std::vector<std::string>{"CLIENT:: Received CHAR=1073742849 POSITION=( 1.00,  2.00,  3.00) "
                                                    "FACING=4 SPEED=2 JUMP=0 "});
}

} // namespace
