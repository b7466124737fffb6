#pragma once
#include "Engine/core/MathLib.h"

#include <cstdint>

class CZPH_AnimInstance;
class CZPH_CharBase;
class CZPH_CharEffectService;
class CZPH_CharLodList;
class CZPH_EventHandler;
class CZPH_FileLocator;
class CZPH_ModelManager;
class CZPH_Renderer;
class CZPH_Scene;
class CZPH_UsageHistory;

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

// What the character manager and its characters' scene entities read of the engine beyond a character's
// context: the managers its characters share, the scene in play and its NPC usage history, the settings the
// loaders follow, the engine log, the level-of-detail list and the shadow casters.
class CZPH_CharManagerContext : public CZPH_EngineContext {
public:
    virtual CZPH_ModelManager* MeshManager() = 0;
    virtual CZPH_CharEffectService* VFXManager() = 0;
    virtual CZPH_EventHandler* EventReceiver() = 0;
    virtual CZPH_Scene* CurrentScene() = 0;                // null between scenes
    virtual CZPH_UsageHistory& NpcHistory() = 0;           // of the scene in play
    virtual int32_t CharDownsample() const = 0;            // "chardownsample": texture downsample while loading
    virtual void SetDownsampleLevel(int32_t level) = 0;    // the renderer's texture downsample level
    virtual int32_t LoadTiming() const = 0;                // nonzero: loads write their time into the log
    virtual void Log(const char* line) = 0;                // one line into the engine log
    virtual CZPH_CharLodList& LodList() = 0;
    // Offers a character the scene found visible as a shadow caster at its camera distance.
    virtual void AddShadowCaster(CZPH_CharBase* character, float distance) = 0;

protected:
    ~CZPH_CharManagerContext() = default;
};
