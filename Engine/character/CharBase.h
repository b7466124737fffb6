#pragma once
#include "Engine/character/ActionList.h"
#include "Engine/character/AttachTrail.h"
#include "Engine/character/CharAttachment.h"
#include "Engine/character/AnimTimer.h"
#include "Engine/character/CharServices.h"
#include "Engine/core/EngineEvent.h"
#include "Engine/core/MathLib.h"
#include "Engine/core/NodeList.h"
#include "Engine/core/RandomSource.h"
#include "platform/core/Result.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class CZPH_AnimInstance;
class CZPH_AnimSet;
class CZPH_ModelManager;
class CZPH_SceneCollision;
class CZPH_UserShader;
class CZPH_UserShaderCache;

// Centre and size of a character's box.
struct CZPH_CharBox {
    float centre[3] = {0.0f, 0.0f, 0.0f};
    float size[3] = {0.1f, 0.1f, 0.1f};
};

// Every character the engine shows: one model instance playing an animation set, actions grouped in modes
// from an action-list file, a sequencer that chains an action's animations and falls back to idle actions
// (actions 0 to 2 of every mode), and the effects attached to it. Key events of its animations come in
// through OnEvent and go on to the engine's event receiver.
class CZPH_CharBase : public CZPH_EventHandler {
public:
    // Events of these types are carried out at the target the event names: this character or its matrix.
    static constexpr uint32_t kSoundEvent = 128;
    static constexpr uint32_t kEffectEvent = 256;
    static constexpr float kMaxCrossFade = 0.3f;
    static constexpr float kBlendSettled = 0.25f;          // PlayActionEx ends a fade this old
    static constexpr float kLodPerUnit = 0.0011667f;
    static constexpr uint32_t kNoTint = 0xFFFFFFFF;
    static constexpr float kMinOpacity = 0.00001f;
    static constexpr const char* kAlphaShaderName = "FTFactor.ush";
    static constexpr const char* kTrailShaderName = "FDAlpha.ush";
    static constexpr float kTrailInterval = 0.05f;         // seconds between trail samples

    CZPH_CharBase();
    ~CZPH_CharBase() override;
    CZPH_CharBase(const CZPH_CharBase&) = delete;
    CZPH_CharBase& operator=(const CZPH_CharBase&) = delete;

    // The owner hands over the engine's services before anything is loaded.
    void SetServices(CZPH_EngineContext* engine, CZPH_ModelManager* meshManager, CZPH_CharEffectService* vfxManager,
                     CZPH_EventHandler* messManager);

    // A key event of one of this character's animations, passed on to the engine's event receiver.
    void OnEvent(CZPH_EngineEvent* event, float timeOffset, void* flags) override;
    // The trail: a sample of the current shape at Position, the copies queued, and switching it on (made
    // when missing) or off (kept until the model changes or the character is released).
    virtual void UpdateMotionBlur();
    virtual void RenderMotionBlur();
    virtual void EnableMotionBlur(int32_t on);
    // Gives back every resource; the object stays usable.
    virtual void Release();
    virtual void SetLod(int32_t level);
    // The full per-frame update: 1 for a full frame, 0 for a light one (UpdateStatus still counting down).
    virtual int32_t Update(float t, int32_t detail);
    // Queues the body and its attachments, faded by Alpha x FadeInAlpha and tinted in the main pass (0),
    // and the effects by level of detail.
    virtual void Render(int32_t pass);
    virtual plat::HRESULT CloneFrom(const CZPH_CharBase& other);

    plat::HRESULT LoadModel(const char* name);
    plat::HRESULT LoadAnimSet(const char* name);
    plat::HRESULT LoadAnimData(const char* name);
    plat::HRESULT LoadActionList(const char* actions, const char* offsets);
    void CopyActionTable(const CZPH_CharBase& other);
    void CopyAnimOffsets(const CZPH_CharBase& other);
    void Reset();

    void SetWorldMatrix(const Matrix4& world);
    void RotateY(float angle);
    const CZPH_CharBox& GetBoundingBox();
    // The box moved by the world matrix's translation. Defined here: the view test asks it of every entity.
    CZPH_CharBox GetWorldBoundingBox() const {
        CZPH_CharBox box = BBox;
        for (int i = 0; i < 3; ++i) box.centre[i] += Matrix.m[3][i];
        return box;
    }

    void SetMode(int32_t mode, float t);
    void PlayAction(int32_t action, float t, int32_t stay);
    void PlayActionEx(int32_t action, float t, int32_t blend, int32_t stay, int32_t endAtTime);
    void PlayModBlendAction(int32_t action, float t);
    float GetActionLength(int32_t mode, int32_t action) const;
    void FreezePose(int32_t on);

    // Jumping bits and the flags a jump starts with.
    static constexpr int32_t kTakeOff = 1, kAirborne = 2, kStandingJump = 4, kForwardJump = 8, kBackwardJump = 0x10,
                             kDescending = 0x20;
    static constexpr uint32_t kRunningJump = 0x100;
    static constexpr int32_t kFallStanding = 64;

    // 1, or 0 when the character is jumping and falling at once.
    int32_t StartJump(uint32_t flags, const CZPH_FrameTime& time);
    // 1 when jumping or falling: the character is moved by Velocity.
    int32_t UpdateJump(const CZPH_FrameTime& time, CZPH_SceneCollision& collision);
    // Velocity while jumping or falling, else the movement of the animation playing (cross-fades mixed).
    Vector3 GetMoveOffset() const;
    int32_t UpdateMovement(CZPH_SceneCollision& collision, const CZPH_FrameTime& time);
    // Sweeps the character's ellipsoid by v (own axes, per second), then drops it to the ground; landing and
    // sliding follow the contacts. Returns 1 when either move ended embedded.
    int32_t MoveWithCollision(CZPH_SceneCollision& collision, Vector3 v, const CZPH_FrameTime& time);

    // The light update: clocks, key events, the sequencer and timed effects, no bones.
    void UpdateAnimation(float t);
    int32_t SetLodByDistance(float distance);

    // Hangs a thing on attachment point slot of the body, scaled, turned by three angles in degrees and moved
    // by the offset in the point's axes. E_FAIL when the body has no such point or the thing cannot be had.
    // The effect is kept with the record only when it loops.
    plat::HRESULT AttachMesh(const char* model, int32_t slot, int32_t slotId, float scale, const float offset[3],
                             const float rotation[3], CZPH_CharEffect* effect);
    plat::HRESULT AttachModel(const char* model, const char* animSet, int32_t slot, int32_t slotId, float scale,
                              const float offset[3], const float rotation[3], CZPH_CharEffect* effect);
    // A model the caller holds; detaching gives its reference back.
    plat::HRESULT AttachObject(CZPH_Model* model, int32_t slot, int32_t slotId, float scale, const float offset[3],
                               const float rotation[3], CZPH_CharEffect* effect);
    // From success on, this character owns the other.
    plat::HRESULT AttachCharacter(CZPH_CharBase* character, int32_t slot, int32_t slotId, float scale,
                                  const float offset[3], const float rotation[3], CZPH_CharEffect* effect);
    void DetachSlot(int32_t slotId);
    void DetachAll();

    // One line per member into the open file, for bug reports. The header names the character by the serial
    // number it got at construction; references are written as 1 when held and 0 when not.
    void DumpDebugInfo(std::FILE* file) const;
    uint32_t Serial() const { return m_serial; }

    void AddEffect(CZPH_CharEffect* effect);
    void RemoveEffect(CZPH_CharEffect* effect);
    void RemoveAllEffects(int32_t loopingOnly);
    void RestartLoopingEffects();

    // Members the game, the character manager and the tests read and set.
    Matrix4 Matrix{true};
    CZPH_AnimTimer AnimTimer;
    CZPH_NodeList<CZPH_Attachment> AttachmentList{true};
    CZPH_NodeList<CZPH_CharEffect> VFXList{false};
    CZPH_NodeList<CZPH_CharEffect> VFXDurationList{false};
    CZPH_CharBox BBox;
    CZPH_AnimInstance* Model = nullptr;
    CZPH_AnimSet* Skeleton = nullptr;
    CZPH_ModelManager* MeshManager = nullptr;
    CZPH_CharEffectService* VFXManager = nullptr;
    CZPH_EventHandler* MessManager = nullptr;
    std::unique_ptr<CZPH_AttachTrail> MotionBlur;
    CZPH_UserShader* AlphaShader = nullptr;                // "FTFactor.ush": draws translucent or tinted
    CZPH_UserShader* TrailShader = nullptr;                // "FDAlpha.ush": draws the trail
    std::vector<Vector3> AnimInfo;                         // per animation: movement per second, own axes
    std::vector<CZPH_ActionMode> ActionTable;
    int32_t DefaultVFX = -1;
    int32_t AnimCount = 0;
    int32_t ModeCount = 0;
    int32_t CurrentMode = 0;
    int32_t CurrentAction = -1;
    int32_t iPreferedAction = 0;
    int32_t ModBlendAction = -1;
    int32_t CurrentActionAnimIdx = 0;
    int32_t CurrentAnimation = -1;
    int32_t DesiredAnimation = 0;
    int32_t PrevAnimation = 0;
    int32_t Blending = 0;
    int32_t Lod = 0;
    int32_t RandTemp = 0;
    int32_t ModeChange = 0;
    int32_t DoNotReturnToIdle = 0;
    int32_t DontRenderChar = 0;
    int32_t CastShadow = 1;
    int32_t MotionBlurOn = 0;
    int32_t OwnCharacter = 0;
    uint32_t TintColor = kNoTint;                          // ARGB
    float FadeInAlpha = 1.0f;
    float Alpha = 1.0f;
    float TempValue = 0.0f;
    float FrozenTime = -1.0f;
    float LastMotionBlur = -1.0f;                          // engine time of the last trail sample
    int32_t UpdateStatus = 0;
    int32_t Sliding = 0;
    int32_t Jumping = 0;
    int32_t Falling = 0;
    Vector3 Velocity{0.0f, 0.0f, 0.0f};                   // units per second, own axes (z forward, y up)
    Vector3 JumpVelocity{0.0f, 0.0f, 0.0f};               // airborne x and z, top vertical speed y
    Vector3 RipplePosition{0.0f, 0.0f, 0.0f};              // where the last water ripple was made
    Vector3 Position{0.0f, 0.0f, 0.0f};
    Vector3 PrevPos{0.0f, 0.0f, 0.0f};
    RandomSource Random;                                   // idle choice and RandTemp; seeded by the serial

protected:
    CZPH_EngineContext* Engine() const { return m_engine; }
    // Makes the trail when missing and sizes it for the part, drawing through the trail shader.
    void SetupTrail(std::unique_ptr<CZPH_AttachTrail>& trail, const CZPH_AnimInstance& part) const;
    // In the main pass, a faded or tinted character draws through the alpha shader with the tint and
    // opacity as texture factor, its meshes sorted at Position. True when that was set up; EndTint undoes it.
    bool BeginTint(CZPH_Renderer& renderer, int32_t pass, float opacity) const;
    static void EndTint(CZPH_Renderer& renderer);

private:
    // The action's first animation when the action has one the set can play; -1 otherwise (logged when an
    // index is out of range).
    int32_t FirstPlayable(const CZPH_Action& action, const char* format) const;
    const CZPH_Action* FindAction(int32_t mode, int32_t action) const;
    bool ValidAnimation(int32_t n) const { return n >= 0 && n < AnimCount; }
    void PlayBlended(int32_t n, float t);
    void StartActionEffect(const CZPH_Action& action);
    void RunSequencer(float t);
    void ExpireTimedEffects(float t, bool fireOthers);
    void PlaceEffects(float t);
    void DetachEffect(CZPH_CharEffect* effect);
    void ReleaseInstance();
    // The record for a filled attachment point of the body, or null.
    CZPH_Attachment* NewAttachment(int32_t slot, int32_t slotId, float scale, const float offset[3],
                                   const float rotation[3], CZPH_CharEffect* effect) const;
    void Detach(CZPH_Attachment* record);
    void PlaceAttachments(float t);
    void RenderAttachments(CZPH_Renderer& renderer);
    CZPH_UserShaderCache* Shaders() const;
    // The shader of name into held unless it is held already.
    void HoldShader(CZPH_UserShader*& held, const char* name) const;
    void DropShader(CZPH_UserShader*& held) const;
    void Print(const char* format, ...) const __attribute__((format(printf, 2, 3)));

    CZPH_EngineContext* m_engine = nullptr;
    uint32_t m_serial;
};
