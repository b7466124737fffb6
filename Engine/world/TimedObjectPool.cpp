/*
 * Keeps a fixed set of 500 entries that move between a free list and a live list, each holding one
 * effect or game object made by an ambient spawner and the time it goes. SetServices must come
 * first: without an engine, SpawnFrom and Update do nothing and Clear only rebuilds the lists.
 * SpawnFrom checks that an entry is free, makes and places the object, then AddEntry links the
 * entry. Update runs each frame: it tests each entry with Expired, hands expired objects back
 * through ReleaseObject and returns their entries to the free list.
 */
#include "Engine/world/TimedObjectPool.h"

#include "Engine/model/AnimInstance.h"
#include "Engine/model/AnimSet.h"
#include "Engine/scene/SceneRecords.h"
#include "Engine/world/GameObjectManager.h"
#include "Engine/world/VFXInstance.h"
#include "Engine/world/VFXManager.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kSpawnOffset = 0x1;
constexpr uint32_t kSpawnTurnFirst = 0x2;
constexpr uint32_t kSpawnTurnSecond = 0x4;
constexpr uint32_t kSpawnTurnThird = 0x8;
constexpr uint32_t kSpawnRandomAnimation = 0x10;
constexpr uint32_t kSpawnEffect = 0x20;
constexpr uint32_t kSpawnTimeOfDay = 0x40;
constexpr uint32_t kSpawnOwnLifetime = 0x80;
constexpr float kPi = 3.14159265358979f;

// A window whose start is after its end wraps past midnight: start 80000 and end 3600 take in
// 85000 and 1000 but not 40000.
bool InWindow(float start, float end, float tod) {
    return start <= end ? start <= tod && tod <= end : tod >= start || tod <= end;
}

} // namespace

CZPH_TimedObjectPool::CZPH_TimedObjectPool() {
    for (CZPH_TimedObject& entry : m_entries) m_free.PushBack(&entry);
}

CZPH_TimedObjectPool::~CZPH_TimedObjectPool() {
    m_live.Clear();
    m_free.Clear();
}

void CZPH_TimedObjectPool::SetServices(CZPH_TimedObjectEngine* engine, CZPH_VFXManager* effects,
                                       CZPH_GameObjectManager* objects) {
    m_engine = engine;
    m_effects = effects;
    m_objects = objects;
}

CZPH_TimedObject* CZPH_TimedObjectPool::AddEntry(void* object, float expiry, uint32_t flags) {
    // Null when all entries are live. lastTimeOfDay starts at the current time of day, so Expired
    // counts a midnight only once the time of day later falls below it.
    CZPH_TimedObject* entry = m_free.Head();
    if (!entry) return nullptr;
    m_free.Remove(entry);
    m_live.PushBack(entry);
    entry->object = object;
    entry->flags = flags;
    entry->expiry = expiry;
    entry->midnights = 0;
    entry->lastTimeOfDay = m_engine ? m_engine->TimeOfDay() : 0.0f;
    if ((flags & kTimedTimeOfDay) && expiry >= kDay) {
        // The time of day starts again at 0: an expiry past midnight waits for the midnights before it.
        const float days = std::floor(expiry / kDay);
        // Example: an expiry of 90000 gives one midnight to wait and an expiry of 3600; at most
        // 1000 midnights are counted, which keeps the conversion in range.
        entry->midnights = days < 1000.0f ? static_cast<uint32_t>(days) : 1000u;
        entry->expiry = expiry - days * kDay;
    }
    return entry;
}

plat::HRESULT CZPH_TimedObjectPool::SpawnFrom(CZPH_AmbientSpawner& spawner) {
    if (!m_engine || m_engine->SkyDetail() == 2) return plat::S_OK;
    const float now = m_engine->EngineTime();
    const float tod = m_engine->TimeOfDay();
    // Outside the window lastSpawn follows the clock, so the first spawn inside the window waits a
    // full interval after it opens.
    if (!InWindow(spawner.windowStart, spawner.windowEnd, tod)) {
        spawner.lastSpawn = now;
        return plat::S_OK;
    }
    if (now - spawner.lastSpawn < spawner.interval) return plat::S_OK;
    spawner.lastSpawn = now;
    // With a chance of 30, Next() values whose remainder by 100 is 0 to 29 pass; the timer has
    // already restarted, so a failed roll waits another interval.
    if (m_random.Next() % 100 >= spawner.chance) return plat::S_OK;
    // The entry is there before anything is made, so nothing is made that no entry would hold.
    if (m_free.Count() == 0) return plat::E_FAIL;

    float offset[3] = {0.0f, 0.0f, 0.0f};
    const float extent[3] = {spawner.extent.x, spawner.extent.y, spawner.extent.z};
    // For Next() values from 0 to 32767 this spreads each axis from -extent to +extent: 0 gives
    // -extent and 32767 gives +extent.
    if (spawner.flags & kSpawnOffset)
        for (int i = 0; i < 3; ++i)
            offset[i] = static_cast<float>(m_random.Next()) * extent[i] * (2.0f / 32767.0f) - extent[i];
    Matrix4 matrix;
    std::memcpy(matrix.m, spawner.matrix.m, sizeof matrix.m);
    if (spawner.flags & (kSpawnTurnFirst | kSpawnTurnSecond | kSpawnTurnThird)) {
        float angles[3] = {0.0f, 0.0f, 0.0f};
        const uint32_t axes[3] = {kSpawnTurnFirst, kSpawnTurnSecond, kSpawnTurnThird};
        // Each chosen axis gets an angle from -2π to 2π by the same mapping; the angles of the
        // other axes stay 0.
        for (int i = 0; i < 3; ++i)
            if (spawner.flags & axes[i])
                angles[i] = static_cast<float>(m_random.Next()) * (4.0f * kPi / 32767.0f) - 2.0f * kPi;
        matrix.RotationEuler(angles[0], angles[1], angles[2]);
    }
    matrix.m[3][0] = spawner.position.x + offset[0];
    matrix.m[3][1] = spawner.position.y + offset[1];
    matrix.m[3][2] = spawner.position.z + offset[2];

    uint32_t flags = 0;
    float expiry = spawner.lifetime + now;
    // A time-of-day lifetime is added to the time of day and may pass 86400, which AddEntry turns
    // into midnights and a remainder.
    if (spawner.flags & kSpawnTimeOfDay) {
        expiry = spawner.lifetime + tod;
        flags = kTimedTimeOfDay;
    }
    void* object = nullptr;
    if (spawner.flags & kSpawnEffect) {
        CZPH_VFXInstance* effect =
            m_effects ? m_effects->CreateByName(spawner.spawnName.c_str(), matrix, nullptr, now) : nullptr;
        if (!effect) return plat::E_FAIL;
        flags |= kTimedEffect;
        // The effect's own lifetime replaces the spawner's and counts in engine seconds, so the
        // time-of-day flag is dropped.
        if (spawner.flags & kSpawnOwnLifetime) {
            expiry = now + effect->Lifetime();
            flags &= ~kTimedTimeOfDay;
        }
        object = effect;
    } else if (!spawner.animationSet.empty()) {
        CZPH_GameObjectRecord* record = m_objects ? m_objects->LoadAnimatedGO(spawner.spawnName.c_str(),
                                                                              spawner.animationSet.c_str(), matrix,
                                                                              CZPH_GameObjectManager::kFirstPoseAtZero,
                                                                              0, 0.0f, 0)
                                                  : nullptr;
        if (!record) return plat::E_FAIL;
        flags |= kTimedAnimated;
        CZPH_AnimatedGameObject* animated = record->Animated();
        const int32_t count = animated->instance->AnimSet()->AnimationCount();
        // An index past the set plays its last animation, as the object load does.
        const int32_t animation = (spawner.flags & kSpawnRandomAnimation)
                                      ? m_random.Next() % count
                                      : std::clamp(spawner.animationIndex, 0, count - 1);
        animated->instance->Play(animation, 0.0f, 1);
        animated->animation = animation;
        if (spawner.flags & kSpawnOwnLifetime) {
            expiry = now + animated->instance->AnimSet()->Animations()[static_cast<size_t>(animation)].length;
            flags &= ~kTimedTimeOfDay;
        }
        m_objects->PlaceObject(record);
        object = record;
    } else {
        CZPH_GameObjectRecord* record = m_objects ? m_objects->LoadGO(spawner.spawnName.c_str(), matrix, 0) : nullptr;
        if (!record) return plat::E_FAIL;
        m_objects->PlaceObject(record);
        object = record;
    }
    // The result is not checked: an entry was found free before anything was made.
    AddEntry(object, expiry, flags);
    return plat::S_OK;
}

void CZPH_TimedObjectPool::ReleaseObject(CZPH_TimedObject& entry) {
    if (entry.flags & kTimedEffect) {
        if (m_effects) m_effects->Release(static_cast<CZPH_VFXInstance*>(entry.object));
    } else if (m_objects) {
        m_objects->RemoveObject(static_cast<CZPH_GameObjectRecord*>(entry.object));
    }
    entry.object = nullptr;
}

bool CZPH_TimedObjectPool::Expired(CZPH_TimedObject& entry, float now, float tod) {
    if (!(entry.flags & kTimedTimeOfDay)) return now >= entry.expiry;
    // A time of day below the last one seen means a midnight passed, so each call counts at most
    // one. Example: an entry added at 80000 with expiry 90000 (one midnight, expiry 3600) counts
    // that midnight down at a look at 200, and it goes once the time of day reaches 3600.
    if (tod < entry.lastTimeOfDay && entry.midnights > 0) --entry.midnights;
    entry.lastTimeOfDay = tod;
    return entry.midnights == 0 && tod >= entry.expiry;
}

void CZPH_TimedObjectPool::Update() {
    if (!m_engine) return;
    const float now = m_engine->EngineTime();
    const float tod = m_engine->TimeOfDay();
    for (CZPH_TimedObject* entry = m_live.Head(); entry;) {
        // The next link is read first, since moving an expired entry to the free list relinks it.
        CZPH_TimedObject* next = entry->m_next;
        if (!(entry->flags & kTimedDone)) {
            if (Expired(*entry, now, tod)) {
                entry->flags |= kTimedDone;
                ReleaseObject(*entry);
                m_live.Remove(entry);
                m_free.PushBack(entry);
            } else if ((entry->flags & kTimedAnimated) && m_objects) {
                auto* record = static_cast<CZPH_GameObjectRecord*>(entry->object);
                CZPH_AnimatedGameObject* animated = record->Animated();
                // The world matrix is saved and put back around MoveObject, so whatever that call
                // writes to it does not remain.
                const Matrix4 saved = animated->world;
                m_objects->MoveObject(record, animated->instance->RootMatrix());
                animated->world = saved;
            }
        }
        entry = next;
    }
}

void CZPH_TimedObjectPool::Clear() {
    // Without an engine the lists are rebuilt with every entry free, and live objects are not
    // handed back to their managers.
    if (!m_engine) {
        m_live.Clear();
        m_free.Clear();
        for (CZPH_TimedObject& entry : m_entries) m_free.PushBack(&entry);
        return;
    }
    while (CZPH_TimedObject* entry = m_live.Head()) {
        ReleaseObject(*entry);
        m_live.Remove(entry);
        m_free.PushBack(entry);
    }
}
