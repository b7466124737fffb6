/*
 * Handlers for movement message ids 0x4000 to 0x4022, registered through kMovementMessages. Each
 * handler checks its payload size (the movement-level ones demand an exact length), reads fields
 * in order with a ByteReader, rejects non-finite floats, and then routes by id. For the own
 * character, the last server position is recorded and the avatar may be placed. Other characters
 * feed their movement queue, or are created when within range. Game objects are placed in the
 * world. Any record without an engine handle asks for entity data instead. All handlers share
 * m_received, m_receivedTick, m_data and m_worldEntry.
 */
#include "client/app/MVL_Game.h"
#include "client/protocol/MessageTable.h"

#include "Engine/character/CharBase.h"
#include "Engine/character/CharHandle.h"
#include "Engine/engine/RegistryEntry.h"
#include "Engine/scene/SceneEntity.h"
#include "platform/core/Clock.h"

#include <algorithm>
#include <cmath>

namespace {

// A character with no report for more than 8000 ticks of m_receivedTick counts as stale, which
// lets BackInRange ask for its data again.
constexpr uint32_t kStaleMs = 8000;
constexpr uint8_t kDeadState = 1, kRestingState = 2;
constexpr uint32_t kObjectMarker = 8, kSpecialObjectMarker = 16, kRelicMarker = 0x80;
constexpr uint32_t kMaxQueuedActions = 3;    // the ids ANIM_QUEUE has room for

// Each row maps a single id (both bounds equal) to a name and a handler. 0x4004 and 0x4012 share
// the name MOVE_SPEED but have separate handlers.
const MVL_MessageRow kRows[] = {
    {0x4000, 0x4000, "MOVEMENT", &CMVL_Game::OnMovement, 0},
    {0x4002, 0x4002, "JUMP", &CMVL_Game::OnJump, 0},
    {0x4003, 0x4003, "ANIMATE", &CMVL_Game::OnAnimate, 0},
    {0x4004, 0x4004, "MOVE_SPEED", &CMVL_Game::OnMoveSpeedAllowed, 0},
    {0x4005, 0x4005, "ANIM_QUEUE", &CMVL_Game::OnAnimQueue, 0},
    {0x4011, 0x4011, "BEGIN_SPRINT", &CMVL_Game::OnBeginSprint, 0},
    {0x4012, 0x4012, "MOVE_SPEED", &CMVL_Game::OnMoveSpeedCurrent, 0},
    {0x4020, 0x4020, "MOVE_MARKER", &CMVL_Game::OnMoveMarker, 0},
    {0x4021, 0x4021, "MOVE_VECTOR", &CMVL_Game::OnMoveVector, 0},
    {0x4022, 0x4022, "RELIC_POS", &CMVL_Game::OnRelicPos, 0},
};

// d defaults to zero, so three-value calls test only x, y and z.
bool Finite(float a, float b, float c, float d = 0.0f)
{
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// Only player and non-player character entries yield a handle; other kinds return null and are
// treated like a missing handle.
CHandle* CharacterHandle(const MVL_EntityRecord& record)
{
    const CZPH_RegistryEntry* entry = record.engineHandle;
    if (!entry || !entry->object)
        return nullptr;
    if (entry->kind != CZPH_RegistryEntry::kPlayerCharacter && entry->kind != CZPH_RegistryEntry::kNonPlayerCharacter)
        return nullptr;
    return static_cast<CHandle*>(entry->object);
}

// Stamps the tick and position on the record alone; nothing is moved in the engine.
void Place(MVL_EntityRecord& record, uint32_t now, float x, float y, float z, float facing)
{
    record.lastUpdateTick = now;
    record.x = x;
    record.y = y;
    record.z = z;
    record.facing = facing;
}

} // namespace

const MVL_MessageRowSet kMovementMessages(kRows);

// Exact match, unlike CheckAtLeast; a mismatch is logged only at level 2 or above.
bool CMVL_Game::CheckMovementSize(const char* name, uint32_t size)
{
    if (m_received.length == size)
        return true;
    ReportCorrupt(name, true);
    return false;
}

void CMVL_Game::ReportCorrupt(const char* name, bool movementLevel)
{
    // Movement-level reports need log level 2; the others need level 1.
    if (m_recvLogLevel >= (movementLevel ? 2u : 1u) && m_engineLog)
        m_engineLog->WriteLine("CLIENT:: Msg for %s invalid or corrupt!\n", name);
}

void CMVL_Game::TraceOwnMovement(const char* format, ...)
{
    if (m_recvLogLevel < 2)
        return;
    va_list args;
    va_start(args, format);
    PrintV(format, args);
    va_end(args);
}

float CMVL_Game::DistanceSquaredFromPlayer(float x, float y, float z) const
{
    Vector3 player;
    GetAvatarPosition(player);
    // Left squared so it can be compared with squared ranges without a square root.
    const float dx = x - player.x, dy = y - player.y, dz = z - player.z;
    return dx * dx + dy * dy + dz * dz;
}

void CMVL_Game::PlaceOwnCharacter(float x, float y, float z, float facing)
{
    MVL_CharacterRecord& own = m_data.m_own.record;
    // An unchanged position returns early, so a facing change on its own is not applied.
    if (own.x == x && own.y == y && own.z == z)
        return;
    // Facing rotates about the second axis; the translation goes into row 3 of the identity
    // matrix.
    Matrix4 placement(true);
    placement.RotationEuler(0.0f, facing, 0.0f);
    placement.m[3][0] = x;
    placement.m[3][1] = y;
    placement.m[3][2] = z;
    own.x = x;
    own.y = y;
    own.z = z;
    own.facing = facing;
    if (m_worldEntry.avatar)
        m_scene->PlaceAvatar(m_worldEntry.avatar, placement);
    if (m_world)
        m_world->FollowAvatar(placement);
}

MVL_EntityRecord* CMVL_Game::CreateEntityInRange(uint32_t id, float x, float y, float z, float facing,
                                                double distanceSquared, uint8_t requestKind)
{
    // Ids that are neither characters nor objects create nothing.
    if (!IsCharacterId(id) && !IsObjectId(id))
        return nullptr;
    // Written so that a NaN distance is refused too.
    if (EntityClass(id) != 2 && !(distanceSquared <= kCreateRangeSquared))
        return nullptr;
    // Character ids get a character record; otherwise an object record is made. Either way the
    // record is placed at the current tick and data is requested with requestKind.
    MVL_CharacterRecord* character = IsCharacterId(id) ? m_data.CreateCharacter(id) : nullptr;
    MVL_EntityRecord* record = character ? character : IsObjectId(id) ? m_data.CreateGameObject(id) : nullptr;
    if (!record)
        return nullptr;
    Place(*record, plat::GetTickCount(), x, y, z, facing);
    if (character && character->movementQueue)
        character->movementQueue->SetFacing(facing);
    RequestEntityData(id, requestKind, record);
    return record;
}

// Inlined: it runs for every report and mostly ends at its first test.
[[gnu::always_inline]] inline void CMVL_Game::BackInRange(MVL_CharacterRecord& record, bool stale, float x, float y,
                                                          float z)
{
    // The marker pass sets the handle's skip bit while the character is beyond the range.
    CHandle* handle = CharacterHandle(record);
    if (!handle)
        return;
    // Kind 1 records are re-requested when skipped or stale; kind 2 records only have the skip bit
    // cleared when skipped. Both need the report within kCreateRangeSquared. Example: kind 1, not
    // skipped, stale and in range: the bit stays clear and data is requested.
    const bool away = (handle->entity.flags & kEntitySkip) != 0;
    const bool askAgain = record.kind == 1 && (away || stale);
    if (!askAgain && !(record.kind == 2 && away))
        return;
    if (DistanceSquaredFromPlayer(x, y, z) > kCreateRangeSquared)
        return;
    handle->entity.flags &= ~kEntitySkip;
    if (askAgain)
        RequestEntityData(record.id, 1, &record);
}

void CMVL_Game::FillFollowOn(MVL_CharacterRecord& record, const uint16_t* ids, uint8_t count, float rate)
{
    // Counts beyond kQueuedActionSlots are cut, and playback restarts at slot 0 with the given
    // rate.
    record.queuedActionCount = std::min<int32_t>(count, MVL_CharacterRecord::kQueuedActionSlots);
    for (int32_t i = 0; i < record.queuedActionCount; ++i)
        record.queuedActions[i] = ids[i];
    record.nextQueuedAction = 0;
    record.queuedActionRate = rate;
}

void CMVL_Game::OnMovement(uint32_t)
{
    // The length must be exactly 24; the fields below use 23 of those bytes.
    if (!CheckMovementSize("MOVEMENT", 24))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t id = r.U32();
    const uint32_t time = r.U32();
    const float x = r.F32(), y = r.F32(), z = r.F32();
    const uint8_t facingSteps = r.U8();
    const uint8_t speed = r.U8();
    const uint8_t jump = r.U8();
    if (!Finite(x, y, z)) {
        ReportCorrupt("MOVEMENT", true);
        return;
    }
    if (TracesMovement(id))
        TraceMovement(id, "CLIENT:: Received CHAR=%u POSITION=(%5.2f, %5.2f, %5.2f) FACING=%u SPEED=%u JUMP=%u\n", id,
                      x, y, z, facingSteps, speed, jump);
    const uint32_t now = m_receivedTick;
    // After a resync is flagged, only the next movement report sets the server time.
    if (m_clockResync) {
        m_data.SetServerTime(time, 0);
        m_clockResync = false;
    }
    // The facing byte is a step count, scaled by kFacingStep.
    const float facing = facingSteps * kFacingStep;

    if (id == OwnId()) {
        MVL_ServerPosition& last = m_data.m_own.data.lastServerPosition;
        // Only a newer time replaces the last server position, and only kPlacement moves the
        // avatar.
        if (time > last.time)
            last = {time, x, y, z};
        if (speed == kPlacement)
            PlaceOwnCharacter(x, y, z, facing);
        return;
    }
    if (IsCharacterId(id)) {
        MVL_CharacterRecord* record = m_data.FindCharacter(id);
        if (!record) {
            CreateEntityInRange(id, x, y, z, facing, DistanceSquaredFromPlayer(x, y, z), 0);
            return;
        }
        if (record->removing)
            return;
        // Unsigned subtraction keeps the age correct across a tick counter wrap.
        const bool stale = now - record->lastUpdateTick > kStaleMs;
        record->lastUpdateTick = now;
        // While a jump runs, reports do not touch the queue. A jump byte pushes a stop with mount
        // flags; kPlacement clears the queue and snaps the facing; any other speed is queued.
        if (!record->jumpRunning && record->movementQueue) {
            CMVL_MovementQueue& queue = *record->movementQueue;
            if (jump != 0) {
                queue.PushStop(time, x, y, z, facing, speed, GetMountFlags(jump));
            } else if (speed != kPlacement) {
                queue.PushPosition(time, x, y, z, facing, speed);
            } else {
                queue.Clear();
                queue.PushPosition(time, x, y, z, facing, 0);
                queue.SetFacing(facing);
            }
        }
        // Without an engine handle, data is requested and the range check is skipped.
        if (!record->engineHandle) {
            RequestEntityData(id, 0, record);
            return;
        }
        BackInRange(*record, stale, x, y, z);
        return;
    }
    if (!IsObjectId(id))
        return;
    MVL_EntityRecord* object = m_data.FindGameObject(id);
    if (!object) {
        CreateEntityInRange(id, x, y, z, facing, DistanceSquaredFromPlayer(x, y, z), 0);
        return;
    }
    // Class 2 objects get kObjectMarker; other object classes get kSpecialObjectMarker.
    if (object->engineHandle) {
        Matrix4 world(true);
        MakePlacement(world, x, y, z, facing);
        if (m_world) m_world->PlaceWorldObject(object->engineHandle, world);
        SetMapMarker(0, id, {x, y, z}, EntityClass(id) == 2 ? kObjectMarker : kSpecialObjectMarker);
        return;
    }
    // The position is kept on the record so it is at hand when the requested data arrives.
    object->x = x;
    object->y = y;
    object->z = z;
    object->facing = facing;
    RequestEntityData(id, 0, object);
}

void CMVL_Game::OnJump(uint32_t)
{
    // The length must be exactly 28; the fields below use 26 of those bytes.
    if (!CheckMovementSize("JUMP", 28))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t id = r.U32();
    const uint32_t time = r.U32();
    const float x = r.F32(), y = r.F32(), z = r.F32();
    const float facing = r.F32();
    const uint8_t speed = r.U8();
    const uint8_t type = r.U8();
    if (!Finite(x, y, z, facing)) {
        ReportCorrupt("JUMP", true);
        return;
    }
    if (TracesMovement(id))
        TraceMovement(id, "CLIENT:: Received jump, CHAR=%u TYPE=%u POS=(%5.2f, %5.2f, %5.2f) FACING=%5.2f SPEED=%u\n",
                      id, type, x, y, z, facing, speed);
    // Jumps by the own character or by non-character ids are ignored.
    if (id == OwnId() || !IsCharacterId(id))
        return;
    const uint32_t flags = GetMountFlags(type);
    MVL_CharacterRecord* record = m_data.FindCharacter(id);
    if (!record) {
        CreateEntityInRange(id, x, y, z, facing, DistanceSquaredFromPlayer(x, y, z), 0);
        return;
    }
    // A jump type mapping to zero mount flags pushes nothing.
    if (record->engineHandle && flags != 0 && !record->removing && record->movementQueue)
        record->movementQueue->PushStop(time, x, y, z, facing, speed, flags);
}

void CMVL_Game::OnAnimate(uint32_t)
{
    if (!CheckSize("ANIMATE", 16))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t id = r.U32();
    const uint32_t target = r.U32();
    // Four bytes between target and action are not read.
    r.Skip(4);
    const uint16_t action = r.U16();
    TraceReceivedFor(id, "CLIENT:: Received animation, CHAR=%u ACTIONID=%u TARGET=%u\n", id, action, target);
    if (id == OwnId()) {
        MVL_OwnCharacter& own = m_data.m_own;
        if (own.record.state == kDeadState)
            return;
        // The action is left pending for the own avatar, and any follow-on queue is emptied with
        // its rate reset to 1.
        own.data.pendingAction = {true, false, action, target};
        own.record.queuedActionCount = 0;
        own.record.queuedActionRate = 1.0f;
        return;
    }
    PlayEntityAction(id, action, target, 1);
}

void CMVL_Game::OnAnimQueue(uint32_t)
{
    if (!CheckSize("ANIM_QUEUE", 20))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t id = r.U32();
    const uint32_t target = r.U32();
    const float factor = r.F32();
    uint16_t ids[kMaxQueuedActions];
    for (uint16_t& action : ids)
        action = r.U16();
    const uint8_t sentCount = r.U8();
    if (!std::isfinite(factor)) {
        ReportCorrupt("ANIM_QUEUE", false);
        return;
    }
    TraceReceivedFor(id, "CLIENT:: Received animation queue, CHAR=%u COUNT=%u FACTOR=%5.2f TARGET=%u\n", id, sentCount,
                     factor, target);
    // Only three ids fit the message; a larger count would name words past them.
    const uint8_t count = std::min<uint8_t>(sentCount, kMaxQueuedActions);
    if (count == 0)
        return;
    TraceReceivedFor(id, "CLIENT::    0: Anim ID is %u\n", ids[0]);
    for (uint8_t i = 1; i < count; ++i)
        TraceReceivedFor(id, "CLIENT::    %u: Anim ID is %u\n", i, ids[i]);

    if (id == OwnId()) {
        MVL_OwnCharacter& own = m_data.m_own;
        if (own.record.state == kDeadState)
            return;
        // Example, count 3: ids[0] becomes pending, and ids[1] and ids[2] are queued as two
        // follow-ons at rate factor.
        own.data.pendingAction = {true, false, ids[0], target};
        if (CZPH_CharBase* avatar = AvatarBody())
            avatar->AnimTimer.rate = factor;
        FillFollowOn(own.record, ids + 1, static_cast<uint8_t>(count - 1), factor);
        return;
    }
    MVL_CharacterRecord* record = m_data.FindCharacter(id);
    if (!record)
        return;
    // With no handle, nothing plays; data is requested instead.
    if (!record->engineHandle) {
        RequestEntityData(id, 0, record);
        return;
    }
    if (record->state == kDeadState)
        return;
    if (m_world)
        m_world->SetEntityAnimationRate(id, factor);
    PlayEntityAction(id, ids[0], target, 1);
    FillFollowOn(*record, ids + 1, static_cast<uint8_t>(count - 1), factor);
}

void CMVL_Game::OnMoveSpeedAllowed(uint32_t)
{
    if (!CheckSize("MOVE_SPEED", 1))
        return;
    const uint8_t mode = ReceivedPayload().U8();
    TraceReceived("CLIENT:: Received movement mode, MODE=%u\n", mode);
    // The allowed mode is stored. A current mode above it is lowered to it, and any non-sprint
    // mode restores the default run speed.
    m_worldEntry.allowedMoveMode = mode;
    if (mode < m_data.m_own.movementMode)
        m_data.m_own.movementMode = mode;
    if (mode != kSprintMode && m_world)
        m_world->SetAvatarRunSpeed(kDefaultRunSpeed);
}

void CMVL_Game::OnBeginSprint(uint32_t)
{
    if (!CheckSize("BEGIN_SPRINT", 1))
        return;
    const uint8_t rate = ReceivedPayload().U8();
    TraceReceived("CLIENT:: Received begin sprint, MOVERATE=%u\n", rate);
    m_worldEntry.allowedMoveMode = kSprintMode;
    m_data.m_own.movementMode = kSprintMode;
    // The rate byte is scaled by 5; for example, 4 gives a run speed of 20.
    if (m_world)
        m_world->SetAvatarRunSpeed(rate * 5.0f);
}

void CMVL_Game::OnMoveSpeedCurrent(uint32_t)
{
    if (!CheckSize("MOVE_SPEED", 1))
        return;
    const uint8_t speed = ReceivedPayload().U8();
    TraceReceived("CLIENT:: Received current move speed, SPEED=%u\n", speed);
    // The allowed mode is only ever raised here, while the current mode is set as sent.
    if (speed > m_worldEntry.allowedMoveMode)
        m_worldEntry.allowedMoveMode = speed;
    m_data.m_own.movementMode = speed;
    if (speed != kSprintMode && m_world)
        m_world->SetAvatarRunSpeed(kDefaultRunSpeed);
}

void CMVL_Game::OnMoveMarker(uint32_t)
{
    if (!CheckMovementSize("MOVE_MARKER", 20))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t time = r.U32();
    const float x = r.F32(), y = r.F32(), z = r.F32();
    const uint8_t direction = r.U8();
    const uint8_t speed = r.U8();
    if (!Finite(x, y, z)) {
        ReportCorrupt("MOVE_MARKER", true);
        return;
    }
    TraceOwnMovement("CLIENT:: Received marker, TIME=%u X=%5.2f Y=%5.2f Z=%5.2f DIR=%u SPEED=%u\n", time, x, y, z,
                     direction, speed);
    MVL_ServerPosition& last = m_data.m_own.data.lastServerPosition;
    // An older or equal time is ignored unless the speed is kPlacement; only a newer time updates
    // the last server position.
    const bool newer = time > last.time;
    if (!newer && speed != kPlacement)
        return;
    const float facing = direction * kFacingStep;
    if (newer)
        last = {time, x, y, z};
    // The position is recorded even before own data arrives or while the hold flag is set, but the
    // avatar is not moved then.
    if (!m_ownDataArrived || m_holdFlag)
        return;
    m_data.SetServerTime(time, 0);
    const uint8_t state = m_data.m_own.record.state;
    // A dead or resting avatar treats every marker as a slow-down.
    const uint8_t kind = state == kDeadState || state == kRestingState ? kSlowDown : speed;
    const float distanceSquared = DistanceSquaredFromPlayer(x, y, z);
    // A slow-down moves the avatar only when it is farther than kSlowDownRangeSquared. kPlacement
    // and kLock always move it, and other kinds are ignored.
    if (kind == kSlowDown) {
        TraceOwnMovement("CLIENT:: MOVE_SLOWDOWN == (%5.2f, %5.2f, %5.2f)\n", x, y, z);
        if (distanceSquared <= kSlowDownRangeSquared)
            return;
    } else if (kind != kPlacement && kind != kLock) {
        return;
    }
    TraceOwnMovement("CLIENT:: MOVE_LOCK == (%5.2f, %5.2f, %5.2f)\n", x, y, z);
    // Only corrections larger than kMoveLockReportSquared are logged, with both the old and new
    // positions.
    if (distanceSquared > kMoveLockReportSquared && m_engineLog) {
        const MVL_CharacterRecord& own = m_data.m_own.record;
        m_engineLog->WriteLine("CLIENT:: Received move Lock from (%5.2f, %5.2f, %5.2f) to (%5.2f, %5.2f, %5.2f)\n", own.x,
                               own.y, own.z, x, y, z);
    }
    PlaceOwnCharacter(x, y, z, facing);
}

void CMVL_Game::OnMoveVector(uint32_t)
{
    // The length must be exactly 16; the fields below use 13 of those bytes.
    if (!CheckMovementSize("MOVE_VECTOR", 16))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t id = r.U32();
    const int16_t dx = r.I16(), dy = r.I16(), dz = r.I16();
    const uint8_t direction = r.U8();
    const uint8_t speed = r.U8();
    const uint8_t jump = r.U8();
    if (TracesMovement(id))
        TraceMovement(id, "CLIENT:: Received offset, CHAR=%u X=%d Y=%d Z=%d DIR=%d SPEED=%u JUMP=%u\n", id, dx, dy,
                      dz, direction, speed, jump);
    const uint32_t now = m_receivedTick;
    const float facing = direction * kFacingStep;
    const MVL_ServerPosition& last = m_data.m_own.data.lastServerPosition;
    // Offsets are taken from the own last server position for every id. Example: last.x 100 and dx
    // 3 give x 97.
    const float x = last.x - dx, y = last.y - dy, z = last.z - dz;
    // Squares of 16-bit offsets overflow 32 bits when summed.
    const int64_t offsetSquared = int64_t{dx} * dx + int64_t{dy} * dy + int64_t{dz} * dz;

    if (IsObjectId(id)) {
        MVL_EntityRecord* object = m_data.FindGameObject(id);
        if (!object) {
            // The squared offset serves as the distance from the player for the creation range
            // check.
            if (!CreateEntityInRange(id, x, y, z, facing, static_cast<double>(offsetSquared), 0))
                return;
        } else if (object->engineHandle) {
            Matrix4 world(true);
            MakePlacement(world, x, y, z, facing);
            if (m_world)
                m_world->PlaceWorldObject(object->engineHandle, world);
            object->lastUpdateTick = now;
        } else {
            Place(*object, now, x, y, z, facing);
            RequestEntityData(id, 0, object);
        }
    } else if (IsCharacterId(id)) {
        MVL_CharacterRecord* record = m_data.FindCharacter(id);
        if (!record) {
            // A class 4 character whose character name is already held is created with request
            // kind 1.
            const bool named = EntityClass(id) == 4 && m_data.FindGuildName(id, kCharacterName) != nullptr;
            CreateEntityInRange(id, x, y, z, facing, static_cast<double>(offsetSquared), named ? 1 : 0);
        } else if (record->removing) {
            return;
        } else {
            const bool stale = now - record->lastUpdateTick > kStaleMs;
            record->lastUpdateTick = now;
            if (!record->engineHandle) {
                Place(*record, now, x, y, z, facing);
                if (record->movementQueue)
                    record->movementQueue->SetFacing(facing);
                RequestEntityData(id, 0, record);
            } else {
                if (!record->jumpRunning && record->movementQueue) {
                    CMVL_MovementQueue& queue = *record->movementQueue;
                    // The vector carries no time, so the server time at the receive tick is used.
                    const uint32_t t = m_data.ServerTimeAt(now);
                    if (jump != 0) {
                        queue.PushStop(t, x, y, z, facing, speed, GetMountFlags(jump));
                    } else if (speed == kPlacement) {
                        queue.Clear();
                        queue.PushPosition(t, x, y, z, facing, 0);
                        queue.SetFacing(facing);
                    } else {
                        // kSlowDown is queued as speed 2.
                        queue.PushPosition(t, x, y, z, facing, speed == kSlowDown ? 2 : speed);
                    }
                }
                if (record->kind == 1) {
                    const bool sprinting = speed == kSprintMode;
                    const bool blur = sprinting && m_data.m_settings.ShowMotionBlur;
                    // The handle only for a change: most reports keep the trail as it is.
                    if ((blur && !record->motion.motionBlur) || (!sprinting && record->motion.motionBlur)) {
                        if (CHandle* handle = CharacterHandle(*record)) {
                            handle->character->EnableMotionBlur(sprinting ? 1 : 0);
                            record->motion.motionBlur = sprinting;
                        }
                    }
                }
                BackInRange(*record, stale, x, y, z);
            }
        }
    } else {
        return;
    }
    // Runs after any object or character branch that did not return early.
    if (m_trackedEntity.id == id && m_world)
        m_world->RefreshTrackedEntity();
}

void CMVL_Game::OnRelicPos(uint32_t)
{
    if (!CheckSize("RELIC_POS", 16))
        return;
    plat::ByteReader r = ReceivedPayload();
    const uint32_t id = r.U32();
    const float x = r.F32(), y = r.F32(), z = r.F32();
    if (!Finite(x, y, z)) {
        ReportCorrupt("RELIC_POS", false);
        return;
    }
    TraceReceived("CLIENT:: Received relic position, ID=%u POS=(%5.2f, %5.2f, %5.2f)\n", id, x, y, z);
    // Relic reports for the own id, or with no world, are ignored.
    if (id == OwnId() || !m_world)
        return;
    // The same relic marker is set under both map indices 0 and 1.
    SetMapMarker(0, id, {x, y, z}, kRelicMarker);
    SetMapMarker(1, id, {x, y, z}, kRelicMarker);
}
