#pragma once
#include "Engine/core/MathLib.h"
#include "Engine/core/RandomSource.h"

#include <cstdint>

struct CZPH_AmbientSpawner;
class CZPH_Billboard;
class CZPH_BillboardGroup;
struct CZPH_BillboardQuad;
struct CZPH_QuadVertex;
struct CZPH_SceneSound;
struct CZPH_SoundInstance;
class CZPH_TimedObjectPool;
class CZPH_WorldQuadBatch;

// What the scene's light-weight entities read of the engine and ask of its audio manager.
class CZPH_SceneEntityEngine {
public:
    virtual ~CZPH_SceneEntityEngine() = default;
    virtual float EngineTime() const = 0;
    virtual float TimeOfDay() const = 0;
    virtual int32_t BillboardDetail() const = 0;           // 0 none, 1 still, 2 swaying
    virtual float WindStrength() const = 0;
    virtual float WindPhase() const = 0;                   // radians, 0 to 2 pi
    virtual CZPH_SoundInstance* PlaySoundOnObject(uint32_t id, float time, const Matrix4& object, uint32_t flags) = 0;
    virtual void StopSound(CZPH_SoundInstance* sound) = 0;
    virtual void ReleaseToCache(CZPH_SoundInstance* sound) = 0;
    // One billboard group drawn this frame, for the frame statistics.
    virtual void CountBillboardGroup() = 0;
};

// What the scene calls each frame for its spawners, sounds, billboards and billboard groups.
class CZPH_SceneEntities {
public:
    static constexpr float kSwayScale = 5.0f;
    static constexpr float kFadeSpanSq = 250000.0f;        // billboards fade over the last 500 units

    void SetServices(CZPH_SceneEntityEngine* engine, CZPH_TimedObjectPool* timed) {
        m_engine = engine;
        m_timed = timed;
    }

    // A spawner in view takes its turn with the timed objects.
    void Spawn(CZPH_AmbientSpawner& spawner);
    // A sound within range: its window, its looping start or its chance play.
    void UpdateSound(CZPH_SceneSound& sound);
    // A sound out of range or window: the held sound stops and goes back to the audio cache.
    void StopSound(CZPH_SceneSound& sound);
    // One billboard into its batch at a squared distance d2 below the squared limit f2.
    void RenderBillboard(CZPH_Billboard& billboard, float d2, float f2);
    void RenderBillboardGroup(CZPH_BillboardGroup& group);

    // The sway table's sine (256 entries over a turn) of any angle.
    static float SwaySine(float angle);
    RandomSource& Random() { return m_random; }

private:
    static float Sway(float rest, float amount, float phase);

    CZPH_SceneEntityEngine* m_engine = nullptr;
    CZPH_TimedObjectPool* m_timed = nullptr;
    RandomSource m_random;
};
