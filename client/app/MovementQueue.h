#pragma once
#include "Engine/core/MathLib.h"

#include <cstdint>
#include <new>

// A timed point of a character's movement, on the server clock.
class CMVL_MovePoint {
public:
    static constexpr uint8_t kPosition = 1;
    static constexpr uint8_t kStop = 3;

    virtual ~CMVL_MovePoint() = default;

    uint8_t kind = kPosition;
    uint32_t time = 0;
    // The pool's links: its free list or its in-use list.
    CMVL_MovePoint* prev = nullptr;
    CMVL_MovePoint* next = nullptr;
};

// Move type 0 standing, 1 walking, 2 running, 3 paced by the time stamps.
class CMVL_PositionPoint : public CMVL_MovePoint {
public:
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float facing = 0.0f;                     // radians about the vertical axis
    uint8_t moveType = 0;
};

// Where the character arrives and the movement flags it plays there (a jump's flags for a jump).
class CMVL_StopPoint : public CMVL_PositionPoint {
public:
    uint32_t action = 0;
};

// Points of one kind for every queue of the program, made in blocks of 500 and never freed one by one. A
// point given back is unlinked by its own links, so giving back does not search.
template <class Point>
class CMVL_MovePointPool {
public:
    static constexpr int32_t kPointsPerBlock = 500;

    CMVL_MovePointPool() = default;
    ~CMVL_MovePointPool() {
        ReleaseAll();
        FreeBlocks();
    }
    CMVL_MovePointPool(const CMVL_MovePointPool&) = delete;
    CMVL_MovePointPool& operator=(const CMVL_MovePointPool&) = delete;

    // A point taken into use, or null when a block was needed and could not be had.
    Point* Take() {
        if (!m_free && !Grow()) return nullptr;
        CMVL_MovePoint* p = m_free;
        m_free = p->next;
        p->prev = m_usedTail;
        p->next = nullptr;
        if (m_usedTail) m_usedTail->next = p;
        else m_usedHead = p;
        m_usedTail = p;
        ++m_inUse;
        return static_cast<Point*>(p);
    }

    // The point must be one this pool handed out and not yet given back.
    void Give(Point* point) {
        CMVL_MovePoint* p = point;
        if (p->prev) p->prev->next = p->next;
        else m_usedHead = p->next;
        if (p->next) p->next->prev = p->prev;
        else m_usedTail = p->prev;
        p->prev = nullptr;
        p->next = m_free;
        m_free = p;
        --m_inUse;
    }

    // Every point back to the free list; the blocks stay.
    void ReleaseAll() {
        while (m_usedHead) Give(static_cast<Point*>(m_usedHead));
    }
    // The blocks back to the heap; ReleaseAll first.
    void FreeBlocks() {
        while (m_blocks) {
            Block* next = m_blocks->next;
            delete m_blocks;
            m_blocks = next;
        }
        m_free = nullptr;
    }

    int32_t InUse() const { return m_inUse; }
    int32_t Blocks() const { return m_blockCount; }

private:
    struct Block {
        Point points[kPointsPerBlock];
        Block* next = nullptr;
    };

    bool Grow() {
        Block* block = new (std::nothrow) Block();
        if (!block) return false;
        for (int32_t i = kPointsPerBlock - 1; i >= 0; --i) {
            block->points[i].next = m_free;
            m_free = &block->points[i];
        }
        block->next = m_blocks;
        m_blocks = block;
        ++m_blockCount;
        return true;
    }

    Block* m_blocks = nullptr;
    CMVL_MovePoint* m_free = nullptr;
    CMVL_MovePoint* m_usedHead = nullptr;
    CMVL_MovePoint* m_usedTail = nullptr;
    int32_t m_inUse = 0;
    int32_t m_blockCount = 0;
};

using CMVL_PositionPointPool = CMVL_MovePointPool<CMVL_PositionPoint>;
using CMVL_StopPointPool = CMVL_MovePointPool<CMVL_StopPoint>;

// The program's pools. A queue reaches them when it is made, so they outlive every queue.
CMVL_PositionPointPool& PositionPointPool();
CMVL_StopPointPool& StopPointPool();

// The timed points the server reported for one character, played back by dead reckoning at the character's
// own speeds: where it stands now, which way it faces and which movement action it shows.
class CMVL_MovementQueue {
public:
    static constexpr int32_t kMaxPoints = 10;
    static constexpr uint32_t kLagLimitMs = 5000;
    static constexpr float kTurnRate = 9.424778f;           // radians per second
    // Movement actions Advance hands out: 0 idle, 3 walk, 4 walk back, 5 run, 6 run back, or keep the current.
    static constexpr uint32_t kIdle = 0, kWalk = 3, kWalkBack = 4, kRun = 5, kRunBack = 6;
    static constexpr uint32_t kKeepAction = 0xFEEDFACE;

    CMVL_MovementQueue();
    virtual ~CMVL_MovementQueue();
    CMVL_MovementQueue(const CMVL_MovementQueue&) = delete;
    CMVL_MovementQueue& operator=(const CMVL_MovementQueue&) = delete;

    // Back-speeds and walk speeds of 0 or less follow from the run speed.
    void SetSpeeds(float run, float runBack, float walk, float walkBack);
    void SetFacing(float radians);
    void PushPosition(uint32_t time, float x, float y, float z, float facing, uint8_t moveType);
    // A position point at time and a stop point at time + 1; every point queued after the stop is dropped.
    void PushStop(uint32_t time, float x, float y, float z, float facing, uint8_t moveType, uint32_t action);
    // 1 with the placement and movement action at now (the tick count); 0 when the first point is not a
    // position point.
    int32_t Advance(Matrix4& placement, uint32_t& action, int32_t turningAllowed, uint32_t now);
    // 1 with the stop's action, placement and facing when the first point is a stop point, else 0.
    int32_t GetStopPoint(uint32_t& action, Matrix4& placement, float& facing) const;
    // 1 with the placement of the newest position point, else 0.
    int32_t GetLatestPosition(Matrix4& placement) const;
    void PopPoint();
    void Clear();

    int32_t Count() const { return m_count; }
    // The run animation's speed factor of a paced run.
    float AnimationRate() const { return m_animationRate; }

private:
    struct StopRecord {
        uint32_t action = 0;                 // 0: none
        float x = 0.0f, y = 0.0f, z = 0.0f;
        float facing = 0.0f;
    };

    void Insert(CMVL_PositionPoint* point);
    void InsertAt(int32_t index, CMVL_PositionPoint* point);
    static void GiveBack(CMVL_PositionPoint* point);
    // The first point out of the queue, still the caller's to give back or reuse.
    CMVL_PositionPoint* RemoveFirst();
    // The slot of the point at an index from the oldest; -1 is the slot before the oldest.
    int32_t Slot(int32_t index) const { return (m_first + index) & (kSlots - 1); }
    CMVL_PositionPoint* At(int32_t index) const { return m_points[Slot(index)]; }
    uint32_t TimeAt(int32_t index) const { return m_times[Slot(index)]; }
    // The first or the last point out of the queue and back to its pool.
    void DropFirst();
    void DropLast();
    void PopPointAt(uint32_t now);
    float Turn(float target, uint32_t now, int32_t allowed);
    void Show(const CMVL_PositionPoint& p, float facing, Matrix4& placement, uint32_t& action);
    // MakePlacement, keeping the sine and cosine of the last facing: a character keeps its facing for many
    // frames while it moves on.
    void Place(Matrix4& out, float x, float y, float z, float facing);

    // A ring from the oldest point on, with room for one more than the limit while an insertion is being
    // trimmed: dropping the oldest moves no other. The pools own the points.
    static constexpr int32_t kSlots = 16;
    static_assert(kSlots > kMaxPoints && (kSlots & (kSlots - 1)) == 0);
    CMVL_PositionPoint* m_points[kSlots] = {};
    uint32_t m_times[kSlots] = {};           // each point's time beside it: ordering reads no point
    int32_t m_first = 0;
    int32_t m_count = 0;
    int32_t m_catchUp = 0;
    int32_t m_catchUpOffset = 0;             // ms; -1 snaps to the first point
    float m_facing = 0.0f;
    float m_animationRate = 1.0f;
    float m_runSpeed = 0.0f, m_runBackSpeed = 0.0f, m_walkSpeed = 0.0f, m_walkBackSpeed = 0.0f;
    StopRecord m_lastStop;
    uint32_t m_lastPopTime = 0;
    uint32_t m_turnTime = 0;
    // Place's last facing (its bits) with its sine and cosine. It starts as a NaN, whose angle is 0.
    uint32_t m_placedFacing = 0x7FC00000u;
    float m_placedSin = 0.0f, m_placedCos = 1.0f;
};

// Rotation about the vertical axis by the facing with the position as translation.
void MakePlacement(Matrix4& out, float x, float y, float z, float facing);
