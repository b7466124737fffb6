#pragma once
#include "Engine/core/IntrusiveList.h"
#include "Engine/core/RandomSource.h"
#include "platform/core/Result.h"

#include <cstdint>

struct CZPH_AmbientSpawner;
class CZPH_GameObjectManager;
class CZPH_VFXManager;

inline constexpr uint32_t kTimedTimeOfDay = 0x1;          // the expiry counts in seconds of the day
inline constexpr uint32_t kTimedEffect = 0x2;
inline constexpr uint32_t kTimedAnimated = 0x8;
inline constexpr uint32_t kTimedDone = 0x20;

// A short-lived effect or game object and when it goes.
struct CZPH_TimedObject {
    virtual ~CZPH_TimedObject() = default;

    CZPH_TimedObject* m_prev = nullptr;
    CZPH_TimedObject* m_next = nullptr;
    float expiry = 0.0f;                                   // engine seconds, or seconds of the day
    uint32_t flags = 0;
    void* object = nullptr;                                // a CZPH_VFXInstance or a CZPH_GameObjectRecord
    uint32_t midnights = 0;                                // a time-of-day expiry waits for this many first
    float lastTimeOfDay = 0.0f;                            // when it last looked, to see midnight pass
};

// What the pool reads of the engine.
class CZPH_TimedObjectEngine {
public:
    virtual ~CZPH_TimedObjectEngine() = default;
    virtual float EngineTime() const = 0;
    virtual float TimeOfDay() const = 0;                   // 0 to 86400
    virtual int32_t SkyDetail() const = 0;                 // 2: ambient spawners rest
};

// The objects ambient spawners make: each applies its spawner's window, interval and chance, is placed at
// a random offset and turn, and is released when its lifetime in engine seconds or in time of day is over.
class CZPH_TimedObjectPool {
public:
    static constexpr int32_t kEntries = 500;
    static constexpr float kDay = 86400.0f;

    CZPH_TimedObjectPool();
    ~CZPH_TimedObjectPool();
    CZPH_TimedObjectPool(const CZPH_TimedObjectPool&) = delete;
    CZPH_TimedObjectPool& operator=(const CZPH_TimedObjectPool&) = delete;

    void SetServices(CZPH_TimedObjectEngine* engine, CZPH_VFXManager* effects, CZPH_GameObjectManager* objects);

    // Applies the spawner's rules once. E_FAIL when the effect or object cannot be made or no entry is free
    // (then nothing is made).
    plat::HRESULT SpawnFrom(CZPH_AmbientSpawner& spawner);
    // Once a frame: releases what expired, moves animated objects to where their animation carried them.
    void Update();
    // Releases every live object.
    void Clear();
    // A free entry made live, or null when all are in use.
    CZPH_TimedObject* AddEntry(void* object, float expiry, uint32_t flags);

    int32_t LiveCount() const { return m_live.Count(); }
    int32_t FreeCount() const { return m_free.Count(); }
    const CZPH_TimedObject* FirstLive() const { return m_live.Head(); }
    RandomSource& Random() { return m_random; }

private:
    void ReleaseObject(CZPH_TimedObject& entry);
    bool Expired(CZPH_TimedObject& entry, float now, float tod);

    CZPH_TimedObject m_entries[kEntries];
    CIntrusiveList<CZPH_TimedObject> m_free{false};
    CIntrusiveList<CZPH_TimedObject> m_live{false};
    CZPH_TimedObjectEngine* m_engine = nullptr;
    CZPH_VFXManager* m_effects = nullptr;
    CZPH_GameObjectManager* m_objects = nullptr;
    RandomSource m_random;
};
