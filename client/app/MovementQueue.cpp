/*
 * Buffers the timed positions and stops received for a moving character and plays them back frame
 * by frame as a placement matrix and an action. Points come from two shared pools, one per kind,
 * and sit in a ring ordered by time, with a parallel array of their times. PushPosition and
 * PushStop insert points. Advance interpolates between the first two positions at the speed of
 * their move type and pops a point once it is passed, and GetStopPoint serves a stop once playback
 * reaches it. Late or trimmed points set a catch-up that makes the next Advance jump instead of
 * walk.
 */
#include "client/app/MovementQueue.h"

#include "client/app/GeometryMath.h"
#include "platform/core/Clock.h"

#include <bit>
#include <cmath>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

constexpr float kNearSq = 0.00001f;          // two points closer than this (squared) are one place
constexpr float kSegmentEpsilon = 0.00001f;
constexpr float kFacingEpsilon = 0.00001f;
constexpr float kStopRadius = 5.0f;          // a position this near the last stop is the stop itself
constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;

float DistanceSq(float ax, float ay, float az, float bx, float by, float bz) {
    const float dx = bx - ax, dy = by - ay, dz = bz - az;
    return dx * dx + dy * dy + dz * dz;
}

// Types 1 and 2 pick the walk and run animations, and type 3 takes its speed from the points'
// times.
bool Walking(uint8_t type) { return type >= 1 && type <= 3; }

// WrapAngle without its call for an angle already in range, as every frame's facing is.
float Wrapped(float radians) { return radians >= 0.0f && radians <= kTwoPi ? radians : WrapAngle(radians); }

// The engine's dispatched square root, its usual SSE routine written in place of the two calls.
float DispatchedSqrt(float x) {
#if defined(__SSE__)
    // rsqrt followed by rcp gives an approximate root of about 12 bits; for 0 the reciprocal of
    // infinity yields 0.
    if (SqrtRoutine == SqrtSSE) return _mm_cvtss_f32(_mm_rcp_ss(_mm_rsqrt_ss(_mm_set_ss(x))));
#endif
    return Sqrt(x);
}

// A whole row in one store: the caller copies the placement by rows right away, and a row load that spans
// several smaller stores waits for them to reach the cache.
void SetRow(Matrix4& out, int32_t row, float a, float b, float c, float d) {
#if defined(__SSE__)
    _mm_storeu_ps(out.m[row], _mm_setr_ps(a, b, c, d));
#else
    const float values[4] = {a, b, c, d};
    std::memcpy(out.m[row], values, sizeof values);
#endif
}

} // namespace

CMVL_PositionPointPool& PositionPointPool() {
    // Created on the first call and shared by every queue.
    static CMVL_PositionPointPool pool;
    return pool;
}

CMVL_StopPointPool& StopPointPool() {
    static CMVL_StopPointPool pool;
    return pool;
}

namespace {

// The rotation about the vertical axis alone: two of the six angle functions a full Euler rotation takes,
// the same matrix. Sin and Cos written out in double, as they compute, so the compiler takes both from one
// sincos call.
void SineAndCosine(float facing, float& s, float& c) {
    const double angle = Wrapped(facing);
    s = static_cast<float>(std::sin(angle));
    c = static_cast<float>(std::cos(angle));
}

// Row 2 is the forward axis Advance reads: facing 0 gives (0, 0, 1), facing pi/2 gives (-1, 0, 0).
void RotatedPlacement(Matrix4& out, float x, float y, float z, float s, float c) {
    SetRow(out, 0, c, 0.0f, s, 0.0f);
    SetRow(out, 1, 0.0f, 1.0f, 0.0f, 0.0f);
    SetRow(out, 2, -s, 0.0f, c, 0.0f);
    SetRow(out, 3, x, y, z, 1.0f);
}

} // namespace

void MakePlacement(Matrix4& out, float x, float y, float z, float facing) {
    float s, c;
    SineAndCosine(facing, s, c);
    RotatedPlacement(out, x, y, z, s, c);
}

void CMVL_MovementQueue::Place(Matrix4& out, float x, float y, float z, float facing) {
    // Compared by bit pattern, so only the identical float reuses the cached sine and cosine; 0.0
    // and -0.0 count as different.
    const uint32_t bits = std::bit_cast<uint32_t>(facing);
    if (bits != m_placedFacing) {
        SineAndCosine(facing, m_placedSin, m_placedCos);
        m_placedFacing = bits;
    }
    RotatedPlacement(out, x, y, z, m_placedSin, m_placedCos);
}

CMVL_MovementQueue::CMVL_MovementQueue() {
    // Touching both pools finishes their construction before this queue's. A static queue is then
    // destroyed before them, and its destructor's Clear still has pools to give points back to.
    PositionPointPool();
    StopPointPool();
}

CMVL_MovementQueue::~CMVL_MovementQueue() { Clear(); }

void CMVL_MovementQueue::SetSpeeds(float run, float runBack, float walk, float walkBack) {
    m_runSpeed = run;
    // Zero or negative speeds fall back: run-back to run, walk and walk-back to half of run.
    // SetSpeeds(8, 0, 0, 3) gives run-back 8, walk 4, walk-back 3.
    m_runBackSpeed = runBack > 0.0f ? runBack : run;
    m_walkSpeed = walk > 0.0f ? walk : run * 0.5f;
    m_walkBackSpeed = walkBack > 0.0f ? walkBack : run * 0.5f;
}

void CMVL_MovementQueue::SetFacing(float radians) {
    m_facing = WrapAngle(radians);
    // Restarting the turn clock keeps the next Turn from spending the time before this call.
    m_turnTime = plat::GetTickCount();
}

void CMVL_MovementQueue::GiveBack(CMVL_PositionPoint* point) {
    // The kind decides which pool the point returns to.
    if (point->kind == CMVL_MovePoint::kStop)
        StopPointPool().Give(static_cast<CMVL_StopPoint*>(point));
    else
        PositionPointPool().Give(point);
}

CMVL_PositionPoint* CMVL_MovementQueue::RemoveFirst() {
    // Callers make sure the queue is not empty; the freed slot is nulled and the ring start moves
    // on by one.
    CMVL_PositionPoint* first = m_points[m_first];
    m_points[m_first] = nullptr;
    m_first = Slot(1);
    --m_count;
    return first;
}

void CMVL_MovementQueue::DropFirst() { GiveBack(RemoveFirst()); }

void CMVL_MovementQueue::DropLast() {
    const int32_t last = Slot(m_count - 1);
    GiveBack(m_points[last]);
    m_points[last] = nullptr;
    --m_count;
}

void CMVL_MovementQueue::InsertAt(int32_t index, CMVL_PositionPoint* point) {
    if (index == 0) {
        m_first = Slot(-1);                  // a new oldest point takes the slot before the ring: none moves
    } else {
        // Shifts the later points one slot back, newest first, keeping the time array in step with
        // the points.
        for (int32_t i = m_count; i > index; --i) {
            m_points[Slot(i)] = m_points[Slot(i - 1)];
            m_times[Slot(i)] = m_times[Slot(i - 1)];
        }
    }
    m_points[Slot(index)] = point;
    m_times[Slot(index)] = point->time;
    ++m_count;
}

// Points of equal time keep the order they were pushed in; a point older than every queued one goes first
// and the next Advance catches up with where the character should be by then.
void CMVL_MovementQueue::Insert(CMVL_PositionPoint* point) {
    if (m_count == 0 || TimeAt(m_count - 1) <= point->time) {
        InsertAt(m_count, point);
    } else {
        int32_t i = m_count - 1;
        while (i >= 0 && TimeAt(i) >= point->time) --i;
        if (i >= 0) {
            InsertAt(i + 1, point);
        } else {
            // With the old first at 1000 ms and the new point at 940 ms the offset is 60. Advance
            // divides it by the 60 ms span between them, so the next frame places the character at
            // the former first point.
            const uint32_t formerFirst = TimeAt(0);
            InsertAt(0, point);
            m_catchUp = 1;
            m_catchUpOffset = static_cast<int32_t>(formerFirst - point->time);
        }
    }
    // When over-full, the oldest points go, and offset -1 tells Advance to snap to the new first
    // point and idle.
    while (m_count > kMaxPoints) {
        DropFirst();
        m_catchUp = 1;
        m_catchUpOffset = -1;
    }
}

void CMVL_MovementQueue::PushPosition(uint32_t time, float x, float y, float z, float facing, uint8_t moveType) {
    // While a stop is recorded (non-zero action), positions within kStopRadius of it are dropped,
    // and the first farther one forgets the stop.
    if (m_lastStop.action != 0) {
        const float d = std::sqrt(DistanceSq(m_lastStop.x, m_lastStop.y, m_lastStop.z, x, y, z));
        if (d <= kStopRadius) return;
        m_lastStop = StopRecord{};
    }
    // Inserted first and trimmed after: a late point between the oldest two of a full queue becomes the new
    // first point, to which playback snaps.
    CMVL_PositionPoint* p = PositionPointPool().Take();
    // An empty pool drops the point without notice.
    if (!p) return;
    p->kind = CMVL_MovePoint::kPosition;
    p->time = time;
    p->x = x;
    p->y = y;
    p->z = z;
    p->facing = facing;
    p->moveType = moveType;
    Insert(p);
}

void CMVL_MovementQueue::PushStop(uint32_t time, float x, float y, float z, float facing, uint8_t moveType,
                                  uint32_t action) {
    // The same stop again, with the same action, facing and place, is ignored.
    if (m_lastStop.action == action && std::fabs(m_lastStop.facing - facing) <= kFacingEpsilon &&
        DistanceSq(m_lastStop.x, m_lastStop.y, m_lastStop.z, x, y, z) < kNearSq)
        return;
    CMVL_StopPoint* stop = StopPointPool().Take();
    CMVL_PositionPoint* position = PositionPointPool().Take();
    // Both points are taken or neither: a half-taken pair goes back to its pools.
    if (!stop || !position) {
        if (stop) StopPointPool().Give(stop);
        if (position) PositionPointPool().Give(position);
        return;
    }
    auto place = [&](CMVL_PositionPoint& p) {
        p.x = x;
        p.y = y;
        p.z = z;
        p.facing = facing;
        p.moveType = moveType;
    };
    place(*position);
    place(*stop);
    position->kind = CMVL_MovePoint::kPosition;
    position->time = time;
    stop->kind = CMVL_MovePoint::kStop;
    // The stop sorts one millisecond after its position, so playback reaches the place before it
    // meets the stop.
    stop->time = time + 1;
    stop->action = action;
    Insert(position);
    Insert(stop);
    // The trim of an over-full queue may already have taken the stop back.
    int32_t at = m_count - 1;
    while (at >= 0 && At(at) != stop) --at;
    // Points later than the stop are discarded: the stop ends the queued path.
    if (at >= 0)
        while (m_count - 1 > at) DropLast();
    // Recorded even when the trim took the stop back.
    m_lastStop = StopRecord{action, x, y, z, facing};
}

void CMVL_MovementQueue::PopPoint() { PopPointAt(plat::GetTickCount()); }

void CMVL_MovementQueue::PopPointAt(uint32_t now) {
    if (m_count > 0) DropFirst();
    // Leading positions at the same place collapse into one, so the next segment Advance walks has
    // a length.
    while (m_count >= 2 && At(0)->kind == CMVL_MovePoint::kPosition && At(1)->kind == CMVL_MovePoint::kPosition &&
           DistanceSq(At(0)->x, At(0)->y, At(0)->z, At(1)->x, At(1)->y, At(1)->z) <= kNearSq)
        DropFirst();
    // Advance measures segment progress from this time.
    m_lastPopTime = now;
}

void CMVL_MovementQueue::Clear() {
    m_lastStop = StopRecord{};
    m_facing = 0.0f;
    while (m_count > 0) DropLast();
}

float CMVL_MovementQueue::Turn(float target, uint32_t now, int32_t allowed) {
    if (allowed) {
        target = Wrapped(target);
        const float diff = target - m_facing;
        if (std::fabs(diff) >= kFacingEpsilon) {
            // The shorter way round; across 0 the angle left is what remains of the full turn.
            const bool direct = std::fabs(diff) < kPi;
            const float way = (diff > 0.0f) == direct ? 1.0f : -1.0f;
            const float left = direct ? std::fabs(diff) : kTwoPi - std::fabs(diff);
            float step = kTurnRate * static_cast<float>(now - m_turnTime) * 0.001f;
            if (step > left) step = left;
            m_facing = Wrapped(m_facing + way * step);
        }
    }
    // Set even when turning is not allowed, so a later allowed turn does not make up for the
    // frames it was held back.
    m_turnTime = now;
    return m_facing;
}

void CMVL_MovementQueue::Show(const CMVL_PositionPoint& p, float facing, Matrix4& placement, uint32_t& action) {
    Place(placement, p.x, p.y, p.z, facing);
    // Any non-zero move type keeps the current action; only type 0 shows idle.
    action = p.moveType != 0 ? kKeepAction : kIdle;
}

int32_t CMVL_MovementQueue::Advance(Matrix4& placement, uint32_t& action, int32_t turningAllowed, uint32_t now) {
    for (;;) {
        // Empty, or a stop is next: there is nothing to play, and GetStopPoint serves the stop.
        if (m_count == 0 || At(0)->kind != CMVL_MovePoint::kPosition) {
            m_turnTime = now;
            return 0;
        }
        bool dropped = false;
        // When playback lags more than kLagLimitMs behind the newest point, the oldest points are
        // dropped and playback snaps to what remains.
        while (TimeAt(m_count - 1) - TimeAt(0) > kLagLimitMs) {
            DropFirst();
            dropped = true;
        }
        if (dropped) {
            m_catchUp = 1;
            m_catchUpOffset = -1;
            if (At(0)->kind != CMVL_MovePoint::kPosition) {
                m_turnTime = now;
                return 0;
            }
        }
        const CMVL_PositionPoint& p0 = *At(0);
        const CMVL_PositionPoint* p1 = m_count > 1 ? At(1) : nullptr;

        if (m_catchUp) {
            // Offset -1 comes from a trim: snap to the first point, idle, and start its segment
            // now.
            if (m_catchUpOffset == -1) {
                Place(placement, p0.x, p0.y, p0.z, p0.facing);
                action = kIdle;
                m_lastPopTime = now;
                m_facing = WrapAngle(p0.facing);
            } else {
                Vector3 at(p0.x, p0.y, p0.z);
                if (p1) {
                    const Vector3 from(p0.x, p0.y, p0.z), to(p1->x, p1->y, p1->z);
                    const float length = std::sqrt(DistanceSq(p0.x, p0.y, p0.z, p1->x, p1->y, p1->z));
                    const uint32_t span = p1->time - p0.time;
                    // A span of 0 is reached at once.
                    float fraction = span == 0 ? 1.0f : static_cast<float>(m_catchUpOffset) / static_cast<float>(span);
                    // A NaN or over-long fraction ends at the second point.
                    if (!(fraction < 1.0f)) fraction = 1.0f;
                    if (length <= kSegmentEpsilon)
                        at = to;
                    else
                        at.Lerp(from, to, fraction);
                }
                Place(placement, at.x, at.y, at.z, p0.facing);
                // The character is placed with the first point's facing, while the turn state
                // takes the second's.
                m_facing = WrapAngle(p1 ? p1->facing : p0.facing);
            }
            m_turnTime = now;
            m_catchUp = 0;
            return 1;
        }

        // One position is left before the end or a stop, so the character stands at it. Before a
        // stop it is popped, so the next call returns 0. At the end the pop time follows now, so
        // waiting there does not count toward the next segment.
        if (!p1 || p1->kind != CMVL_MovePoint::kPosition) {
            Show(p0, Turn(p0.facing, now, turningAllowed), placement, action);
            if (p1)
                PopPointAt(now);
            else
                m_lastPopTime = now;
            return 1;
        }

        const float facing = Turn(p1->facing, now, turningAllowed);
        Vector3 d(p1->x - p0.x, p1->y - p0.y, p1->z - p0.z);
        const float dist = DispatchedSqrt(d.LengthSq());
        // A segment of zero length is finished at once.
        if (dist <= kSegmentEpsilon) {
            Place(placement, p1->x, p1->y, p1->z, facing);
            action = kKeepAction;
            PopPointAt(now);
            return 1;
        }
        // Placed at p0 only to read its forward row. The segment is ahead when it lies within 90
        // degrees of the facing, which picks the forward or backward animations and speeds.
        Place(placement, p0.x, p0.y, p0.z, facing);
        const Vector3 forward(placement.m[2][0], placement.m[2][1], placement.m[2][2]);
        const float forwardLength = DispatchedSqrt(forward.LengthSq());
        const bool ahead = (forward.x * d.x + forward.y * d.y + forward.z * d.z) / (forwardLength * dist) > 0.0f;

        // The first point's type when it is 1 to 3, else the second's; any other type runs forward
        // at run speed.
        const uint8_t type = Walking(p0.moveType) ? p0.moveType : p1->moveType;
        float speed = m_runSpeed;
        uint32_t move = kRun;
        m_animationRate = 1.0f;
        bool reached = false;
        if (type == 1) {
            move = ahead ? kWalk : kWalkBack;
            speed = ahead ? m_walkSpeed : m_walkBackSpeed;
        } else if (type == 2) {
            move = ahead ? kRun : kRunBack;
            speed = ahead ? m_runSpeed : m_runBackSpeed;
        } else if (type == 3) {
            if (ahead) {
                const uint32_t span = p1->time - p0.time;
                reached = span == 0;
                // Moves at the speed that covers the segment in its time span, and the animation
                // rate follows it but never drops below 1. Example: 6 units over 500 ms is 12 per
                // second, which at run speed 8 gives rate 1.5.
                speed = reached ? 0.0f : dist / (static_cast<float>(span) * 0.001f);
                if (m_runSpeed > 0.0f) {
                    m_animationRate = speed / m_runSpeed;
                    if (m_animationRate < 1.0f) m_animationRate = 1.0f;
                }
            } else {
                move = kRunBack;
                speed = m_runBackSpeed;
            }
        }
        // The share of the segment covered since the last pop: 250 ms at speed 8 over 4 units is
        // 0.5, halfway.
        const float f = static_cast<float>(now - m_lastPopTime) * 0.001f * speed / dist;
        if (!reached && f < 1.0f) {
            action = move;
            // Only the translation row changes; the rotation rows stay from the Place at p0.
            SetRow(placement, 3, p0.x + d.x * f, p0.y + d.y * f, p0.z + d.z * f, 1.0f);
            return 1;
        }
        // Past the second point: it becomes the first, and the loop plays the next segment in this
        // same frame.
        PopPointAt(now);
        turningAllowed = 1;
    }
}

int32_t CMVL_MovementQueue::GetStopPoint(uint32_t& action, Matrix4& placement, float& facing) const {
    if (m_count == 0 || At(0)->kind != CMVL_MovePoint::kStop) return 0;
    const auto& stop = static_cast<const CMVL_StopPoint&>(*At(0));
    action = stop.action;
    facing = stop.facing;
    // MakePlacement rather than Place, because this method is const and Place updates its cache.
    MakePlacement(placement, stop.x, stop.y, stop.z, stop.facing);
    return 1;
}

int32_t CMVL_MovementQueue::GetLatestPosition(Matrix4& placement) const {
    // Searches newest first, skipping stops, and returns 0 when no position is queued.
    for (int32_t i = m_count - 1; i >= 0; --i) {
        const CMVL_PositionPoint& p = *At(i);
        if (p.kind != CMVL_MovePoint::kPosition) continue;
        MakePlacement(placement, p.x, p.y, p.z, p.facing);
        return 1;
    }
    return 0;
}
