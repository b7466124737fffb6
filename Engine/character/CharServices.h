#pragma once
#include "Engine/core/MathLib.h"

#include <cstdint>

class CZPH_AnimInstance;
class CZPH_CharBase;
class CZPH_FileLocator;
class CZPH_Renderer;

// The engine's time for one frame: its time and the seconds since the previous frame.
struct CZPH_FrameTime {
    float time;
    float dt;
};

// What a character reads of the engine object, which implements it: its console, file system and renderer.
class CZPH_EngineContext {
public:
    virtual void Print(const char* text) = 0;              // one line to the engine console
    virtual CZPH_FileLocator* FileLocator() = 0;
    virtual CZPH_Renderer* Renderer() = 0;                 // null without a device
    virtual uint32_t FrameCounter() const = 0;              // frames drawn so far
    virtual float EngineTime() const = 0;                  // seconds
    // Offers a ripple to the water; the water keeps it only when the point lies on its current surface.
    virtual void AddWaterRipple(const Vector3& at, float size, float strength) = 0;

protected:
    ~CZPH_EngineContext() = default;
};

// What a character needs of an effect instance of the effect manager.
class CZPH_CharEffect {
public:
    static constexpr uint32_t kLooping = 1;                // flags bit 0: never expires
    static constexpr uint32_t kFullMatrix = 4;             // flags bit 2: takes the character's whole matrix

    virtual ~CZPH_CharEffect() = default;

    virtual CZPH_CharBase* Owner() const = 0;
    virtual void SetOwner(CZPH_CharBase* owner) = 0;
    virtual uint32_t Flags() const = 0;
    virtual void SetWorldMatrix(const Matrix4& world) = 0;
    virtual float StartTime() const = 0;                   // of its element set
    virtual float Lifetime() const = 0;                    // seconds
    virtual void FireKeyEvents(float t) = 0;
    virtual void Update(float t) = 0;                      // every element at time t
    virtual void Restart() = 0;
    virtual void BindToModel(CZPH_AnimInstance* instance) = 0;   // bone-attached elements by bone name
};

// What a character needs of the effect manager.
class CZPH_CharEffectService {
public:
    // Creates effect id and attaches it to the owner (through CZPH_CharBase::AddEffect), started at the owner's
    // animation time once its timer reached the engine time given (seconds); null when it cannot.
    virtual CZPH_CharEffect* PlayById(uint32_t id, const Matrix4& world, CZPH_CharBase* owner, float time) = 0;
    // Queues the effect for drawing at a detail level.
    virtual void QueueRender(CZPH_CharEffect* effect, int32_t lod) = 0;
    // The effect goes back to the manager.
    virtual void Release(CZPH_CharEffect* effect) = 0;

protected:
    ~CZPH_CharEffectService() = default;
};
