/*
 * Drives one character. The model manager supplies a model instance and an animation set, and
 * action-list files give modes, each holding actions that list animation indices. Actions are
 * played on the instance, directly or with a cross-fade. Each frame, Update advances AnimTimer,
 * ends finished blends and updates the instance, or only its channels on light frames. When an
 * animation ends, RunSequencer moves to the action's next animation, then to a queued action, then
 * to a random idle. Effects live in VFXList, and non-looping ones also sit in VFXDurationList
 * until their lifetime ends. SetServices must come first, then LoadModel before LoadAnimSet.
 */
#include "Engine/character/CharBase.h"

#include "Engine/core/DebugPrint.h"
#include "Engine/core/FileLocator.h"
#include "Engine/model/AnimInstance.h"
#include "Engine/model/AnimSet.h"
#include "Engine/model/ModelManager.h"
#include "renderer/Renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// Flags handed to the event receiver with an event whose third argument names its target.
void* const kTargetInEvent = reinterpret_cast<void*>(uintptr_t{1});

// Printed with the requested index and AnimCount when an action's animation is out of range. The
// second text is used by PlayActionEx.
constexpr const char* kPlayActionError = "ERROR:: Requested Animation idx %i is more than %i\r\n";
constexpr const char* kPlayActionExError = "ERROR:: Requested Animation idx %i if more than %i\r\n";

// Loaders reject a null or empty name.
bool Named(const char* name) { return name && name[0] != '\0'; }

} // namespace

namespace {

// Serials start at 1 and grow by one per character, so each character gets a different seed.
uint32_t g_nextSerial = 1;

} // namespace

// Each character draws its own idles and frame parity, seeded by its serial.
CZPH_CharBase::CZPH_CharBase() : m_serial(g_nextSerial++) { Random.Seed(m_serial); }

// Calls this class's own Release to free the instance, shaders, effects and attachments.
CZPH_CharBase::~CZPH_CharBase() { CZPH_CharBase::Release(); }

// The pointers are only stored. Each later use checks the one it needs for null.
void CZPH_CharBase::SetServices(CZPH_EngineContext* engine, CZPH_ModelManager* meshManager,
                                CZPH_CharEffectService* vfxManager, CZPH_EventHandler* messManager) {
    m_engine = engine;
    MeshManager = meshManager;
    VFXManager = vfxManager;
    MessManager = messManager;
}

// printf-style text goes to the engine's output.
void CZPH_CharBase::Print(const char* format, ...) const {
    va_list args;
    va_start(args, format);
    PrintToEngine(m_engine, format, args);
    va_end(args);
}

// ---- loading and life cycle

void CZPH_CharBase::ReleaseInstance() {
    // Returns the instance and the set to the manager. The action table and offsets are left
    // alone.
    if (MeshManager && Model) MeshManager->ReleaseInstance(Model);
    if (MeshManager && Skeleton) MeshManager->ReleaseAnimSet(Skeleton);
    Model = nullptr;
    Skeleton = nullptr;
    AnimCount = 0;
}

// Null without an engine or renderer. HoldShader then does nothing, and DropShader only clears the
// pointer.
CZPH_UserShaderCache* CZPH_CharBase::Shaders() const {
    CZPH_Renderer* renderer = m_engine ? m_engine->Renderer() : nullptr;
    return renderer ? &renderer->UserShaders() : nullptr;
}

void CZPH_CharBase::HoldShader(CZPH_UserShader*& held, const char* name) const {
    // A shader already held is not fetched again.
    if (!held && Shaders()) held = Shaders()->Get(name);
}

void CZPH_CharBase::DropShader(CZPH_UserShader*& held) const {
    if (held && Shaders()) Shaders()->Release(held);
    held = nullptr;
}

plat::HRESULT CZPH_CharBase::LoadModel(const char* name) {
    if (!Named(name) || !MeshManager) return plat::E_FAIL;
    // The motion blur belongs to the old model and is dropped with it.
    MotionBlur.reset();
    MotionBlurOn = 0;
    HoldShader(AlphaShader, kAlphaShaderName);
    HoldShader(TrailShader, kTrailShaderName);
    // The old instance goes before the new one is made. If creation fails, Model stays null.
    if (Model) MeshManager->ReleaseInstance(Model);
    Model = MeshManager->CreateInstance(name);
    if (!Model) return plat::E_FAIL;
    // A set loaded earlier is bound to the new instance.
    if (Skeleton) {
        Model->SetAnimSet(Skeleton);
        Model->SetOwner(this);
    }
    Blending = Sliding = ModeChange = Jumping = Falling = UpdateStatus = Lod = 0;
    TempValue = 0.0f;
    CurrentMode = iPreferedAction = CurrentActionAnimIdx = DesiredAnimation = PrevAnimation = 0;
    // CurrentAction -1 makes the next Update start action 0 without blending.
    CurrentAction = CurrentAnimation = ModBlendAction = -1;
    LastMotionBlur = -1.0f;
    return plat::S_OK;
}

plat::HRESULT CZPH_CharBase::LoadAnimSet(const char* name) {
    if (!Model || !Named(name) || !MeshManager) return plat::E_FAIL;
    // The new set is loaded before the old one is released, so a failed load keeps the old set.
    CZPH_AnimSet* set = MeshManager->LoadAnimSet(name);
    if (!set) return plat::E_FAIL;
    if (Skeleton) MeshManager->ReleaseAnimSet(Skeleton);
    Skeleton = set;
    Model->SetAnimSet(set);
    Model->SetOwner(this);
    // The instance starts on animation 0 at time 0.
    Model->Play(0, 0.0f, 0);
    AnimCount = set->AnimationCount();
    // Sized to the new count and zeroed, so offset lines for higher indices are dropped.
    AnimInfo.assign(static_cast<size_t>(AnimCount), Vector3(0.0f, 0.0f, 0.0f));
    return plat::S_OK;
}

plat::HRESULT CZPH_CharBase::LoadAnimData(const char* name) {
    if (!Model || !Named(name)) return plat::E_FAIL;
    return Model->LoadAnimData(name, 0);
}

plat::HRESULT CZPH_CharBase::LoadActionList(const char* actions, const char* offsets) {
    CZPH_FileLocator* locator = m_engine ? m_engine->FileLocator() : nullptr;
    if (!locator || !Named(actions)) return plat::E_FAIL;
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    if (locator->LoadFile(actions, buffer, size, 1) != plat::S_OK) return plat::E_FAIL;
    CZPH_ActionListFile file;
    // Seeded with the current default, so a file without "vfx" keeps it.
    file.defaultVfx = DefaultVFX;
    const plat::HRESULT parsed = ParseActionList(reinterpret_cast<const char*>(buffer), size, file);
    // The file buffer is released before the result is checked.
    locator->ReleaseBuffer(buffer);
    // A failed parse leaves the action table as it was.
    if (parsed != plat::S_OK) return plat::E_FAIL;
    ActionTable = std::move(file.modes);
    ModeCount = static_cast<int32_t>(ActionTable.size());
    DefaultVFX = file.defaultVfx;
    if (!Named(offsets)) return plat::S_OK;
    if (locator->LoadFile(offsets, buffer, size, 1) != plat::S_OK) return plat::E_FAIL;
    // Without a set, AnimCount is 0 and the vector stays empty, so every offset is ignored.
    if (AnimInfo.empty()) AnimInfo.assign(static_cast<size_t>(AnimCount), Vector3(0.0f, 0.0f, 0.0f));
    ParseAnimOffsets(reinterpret_cast<const char*>(buffer), size, AnimInfo);
    locator->ReleaseBuffer(buffer);
    return plat::S_OK;
}

void CZPH_CharBase::CopyActionTable(const CZPH_CharBase& other) {
    ActionTable = other.ActionTable;
    ModeCount = other.ModeCount;
}

void CZPH_CharBase::CopyAnimOffsets(const CZPH_CharBase& other) { AnimInfo = other.AnimInfo; }

// Returns to idle state, drops every effect and restarts the default effect.
void CZPH_CharBase::Reset() {
    Blending = Sliding = ModeChange = DoNotReturnToIdle = DontRenderChar = MotionBlurOn = Jumping = Falling = 0;
    UpdateStatus = Lod = 0;
    TempValue = 0.0f;
    CurrentMode = iPreferedAction = CurrentActionAnimIdx = DesiredAnimation = PrevAnimation = 0;
    CastShadow = 1;
    Alpha = FadeInAlpha = 1.0f;
    FrozenTime = LastMotionBlur = -1.0f;
    CurrentAction = CurrentAnimation = ModBlendAction = -1;
    // Draws a random parity bit for the character.
    RandTemp = Random.Next() & 1;
    // A negative lastTime makes the next clock update start from its t without a step.
    AnimTimer.lastTime = -1.0f;
    AnimTimer.time = 0.0f;
    AnimTimer.rate = 1.0f;
    if (Model) Model->StopOverlay();
    RemoveAllEffects(0);
    // DefaultVFX of 0 or -1 means no default effect.
    if (DefaultVFX > 0 && VFXManager)
        VFXManager->PlayById(static_cast<uint32_t>(DefaultVFX), Matrix, this, m_engine ? m_engine->EngineTime() : 0.0f);
}

// The services stay set, so the character can load again.
void CZPH_CharBase::Release() {
    MotionBlur.reset();
    DropShader(AlphaShader);
    DropShader(TrailShader);
    DefaultVFX = -1;
    // Effects go before the instance they are bound to.
    RemoveAllEffects(0);
    ReleaseInstance();
    ActionTable.clear();
    ModeCount = 0;
    AnimInfo.clear();
    DetachAll();
}

// Gives this character its own instance and set, with the other's names, shaders and tables. The
// services are copied even if the clone then fails.
plat::HRESULT CZPH_CharBase::CloneFrom(const CZPH_CharBase& other) {
    Release();
    SetServices(other.m_engine, other.MeshManager, other.VFXManager, other.MessManager);
    if (!MeshManager || !other.Model || !other.Skeleton) return plat::E_FAIL;
    // The names are looked up so the manager hands out new references rather than sharing the
    // other's pointers.
    const char* modelName = MeshManager->GetInstanceName(other.Model);
    const char* setName = MeshManager->GetAnimSetName(other.Skeleton);
    if (!modelName || !setName) return plat::E_FAIL;
    Model = MeshManager->CreateInstance(modelName);
    Skeleton = MeshManager->LoadAnimSet(setName);
    // Either failure releases whatever was obtained.
    if (!Model || !Skeleton) {
        ReleaseInstance();
        return plat::E_FAIL;
    }
    Model->SetAnimSet(Skeleton);
    Model->SetOwner(this);
    Model->Play(0, 0.0f, 0);
    // A shader is held only if the other character holds one.
    if (other.AlphaShader) HoldShader(AlphaShader, kAlphaShaderName);
    if (other.TrailShader) HoldShader(TrailShader, kTrailShaderName);
    BBox = other.BBox;
    // Placement is not copied; the clone starts at the origin.
    Matrix.SetIdentity();
    DefaultVFX = other.DefaultVFX;
    AnimCount = other.AnimCount;
    UpdateStatus = 0;
    CopyAnimOffsets(other);
    CopyActionTable(other);
    return plat::S_OK;
}

// ---- placement

void CZPH_CharBase::SetWorldMatrix(const Matrix4& world) {
    Matrix = world;
    // The translation is row 3 of the matrix.
    Position = Vector3(world.m[3][0], world.m[3][1], world.m[3][2]);
    // PrevPos equals the new position, so the move is not seen as motion.
    PrevPos = Position;
}

void CZPH_CharBase::RotateY(float angle) {
    Matrix4 turn;
    turn.RotationY(angle);
    // Position then overwrites the translation, so the turn never moves the character.
    MatrixMultiply(Matrix, turn, Matrix);
    Matrix.m[3][0] = Position.x;
    Matrix.m[3][1] = Position.y;
    Matrix.m[3][2] = Position.z;
}

const CZPH_CharBox& CZPH_CharBase::GetBoundingBox() {
    if (!Model) return BBox;
    // The box of the mode's first animation; the instance answers with the model's own box for an
    // animation it has no box of, so a missing mode, action or index falls back to it.
    int32_t n = -1;
    if (CurrentMode < 0 || CurrentMode >= ModeCount) {
        // With no valid mode, animation 1 is used when there are at least two, else 0.
        n = AnimCount >= 2 ? 1 : 0;
    } else if (const CZPH_Action* action = FindAction(CurrentMode, 0); action && action->count > 0) {
        n = action->anims[0];
    }
    Model->GetAnimBoundingBox(n, BBox.centre, BBox.size);
    return BBox;
}

// ---- actions

const CZPH_Action* CZPH_CharBase::FindAction(int32_t mode, int32_t action) const {
    // Checked against both ModeCount and the table size, since the two are set separately.
    if (mode < 0 || mode >= ModeCount || static_cast<size_t>(mode) >= ActionTable.size()) return nullptr;
    const std::vector<CZPH_Action>& actions = ActionTable[static_cast<size_t>(mode)].actions;
    if (action < 0 || static_cast<size_t>(action) >= actions.size()) return nullptr;
    return &actions[static_cast<size_t>(action)];
}

// Returns -1 silently for an empty action. An out-of-range first index is printed before -1 is
// returned.
int32_t CZPH_CharBase::FirstPlayable(const CZPH_Action& action, const char* format) const {
    if (action.count <= 0) return -1;
    const int32_t n = action.anims[0];
    if (ValidAnimation(n)) return n;
    DebugPrint(format, n, AnimCount);
    return -1;
}

// ModeChange lets the next PlayAction restart even the same action number. A negative t changes
// only the mode.
void CZPH_CharBase::SetMode(int32_t mode, float t) {
    if (mode < 0 || mode >= ModeCount) return;
    CurrentMode = mode;
    ModeChange = 1;
    if (t >= 0.0f) PlayAction(0, t, 0);
}

void CZPH_CharBase::StartActionEffect(const CZPH_Action& action) {
    // vfx 0 means no effect.
    if (action.vfx == 0 || !MessManager) return;
    CZPH_EngineEvent event;
    event.type = kEffectEvent;
    event.arg1 = CZPH_EventArg::FromI32(action.vfx);
    // Bit 0 set means the effect follows the character (see OnEvent).
    event.arg2 = CZPH_EventArg::FromU32(1);
    event.arg3 = CZPH_EventArg::FromPtr(this);
    MessManager->OnEvent(&event, 0.0f, kTargetInEvent);
}

// Starts action a of the current mode. The switch is a plain play when no action has run yet, else
// a cross-fade.
void CZPH_CharBase::PlayAction(int32_t a, float t, int32_t stay) {
    AnimTimer.Update(t);
    const float now = AnimTimer.time;
    // An invalid mode falls back to mode 0.
    if (CurrentMode < 0 || CurrentMode >= ModeCount) CurrentMode = 0;
    const CZPH_Action* action = FindAction(CurrentMode, a);
    if (!action || !Model) return;
    // An action without a playable first animation changes nothing.
    const int32_t n = FirstPlayable(*action, kPlayActionError);
    if (n < 0) return;
    // The stay flag and preferred action change even when the action itself does not restart.
    DoNotReturnToIdle = stay;
    iPreferedAction = a;
    // Asking for the running action only refreshes those flags.
    if (a == CurrentAction && !ModeChange) return;
    if (CurrentAction < 0) Blending = 0;
    // Outside a blend the action restarts at its first animation and the queue is cleared.
    if (!Blending) {
        CurrentActionAnimIdx = 0;
        iPreferedAction = 0;
    }
    DesiredAnimation = n;
    if (CurrentAction < 0) {
        CurrentAnimation = n;
        Model->Play(n, now, 0);
    } else {
        PlayBlended(n, now);
    }
    DontRenderChar = 0;
    // A new action unfreezes the pose.
    FrozenTime = -1.0f;
    StartActionEffect(*action);
    ModeChange = 0;
    CurrentAction = a;
}

// Cross-fades from CurrentAnimation to n at time t. An invalid index aborts; a missing current
// animation or set means a plain play.
void CZPH_CharBase::PlayBlended(int32_t n, float t) {
    if (!ValidAnimation(n)) {
        DebugPrint(kPlayActionError, n, AnimCount);
        return;
    }
    if (!ValidAnimation(CurrentAnimation) || !Skeleton) {
        CurrentAnimation = n;
        Model->Play(n, t, 0);
        return;
    }
    Blending = 1;
    DesiredAnimation = n;
    const CZPH_AnimPlayState& state = Model->PlayState();
    // Where the current animation has reached. With length 2.0 and 5.0 elapsed, that is 1.0 if
    // looping, else 2.0 (its end).
    const float elapsed = t - state.startTime;
    const float length = Skeleton->Animations()[static_cast<size_t>(CurrentAnimation)].length;
    float from = length;
    if (elapsed <= length) from = elapsed;
    else if (state.loop && length > 0.0f) from = std::fmod(elapsed, length);
    // The fade never lasts longer than either animation: a 0.3 s target fades in at most 0.3 s.
    const float fade = std::min({kMaxCrossFade, Skeleton->Animations()[static_cast<size_t>(n)].length, length});
    Model->CrossFade(CurrentAnimation, n, t, fade, from, 0.0f, 0);
}

// Plays action a of the current mode. Per call, it jumps to the end, cross-fades or plays plainly.
void CZPH_CharBase::PlayActionEx(int32_t a, float t, int32_t blend, int32_t stay, int32_t endAtTime) {
    AnimTimer.Update(t);
    const float now = AnimTimer.time;
    if (!Model || !Skeleton) return;
    const CZPH_Action* action = FindAction(CurrentMode, a);
    if (!action) return;
    const int32_t n = FirstPlayable(*action, kPlayActionExError);
    if (n < 0) return;
    DoNotReturnToIdle = stay;
    CurrentAction = iPreferedAction = a;
    // A blend started kBlendSettled or more ago is treated as finished.
    if (Blending && now - Model->PlayState().startTime >= kBlendSettled) {
        CurrentAnimation = DesiredAnimation;
        iPreferedAction = 0;
        Blending = 0;
    }
    CurrentActionAnimIdx = 0;
    DesiredAnimation = n;
    if (endAtTime) {
        CurrentAnimation = n;
        // Starts the animation one length in the past so it is at its end now: length 1.5 at time
        // 10 starts at 8.5.
        Model->Play(n, now - Skeleton->Animations()[static_cast<size_t>(n)].length, 0);
    } else if (blend) {
        PlayBlended(n, now);
    } else {
        CurrentAnimation = n;
        Model->Play(n, now, 0);
    }
}

void CZPH_CharBase::PlayModBlendAction(int32_t a, float t) {
    AnimTimer.Update(t);
    // The action number is recorded even when nothing plays. Update clears it when the overlay
    // ends.
    ModBlendAction = a;
    if (!Model) return;
    const CZPH_Action* action = FindAction(CurrentMode, a);
    const int32_t n = action ? FirstPlayable(*action, kPlayActionError) : -1;
    if (n < 0) {
        Model->StopOverlay();
        return;
    }
    Model->PlayOverlay(n, AnimTimer.time, 0);
    StartActionEffect(*action);
}

// Total length of the action's valid animations. Invalid indices count 0, so 1.0 s, an invalid
// index and 0.5 s give 1.5.
float CZPH_CharBase::GetActionLength(int32_t mode, int32_t a) const {
    const CZPH_Action* action = FindAction(mode, a);
    if (!action || !Skeleton) return 0.0f;
    float length = 0.0f;
    for (int32_t i = 0; i < action->count; ++i)
        if (ValidAnimation(action->anims[i])) length += Skeleton->Animations()[static_cast<size_t>(action->anims[i])].length;
    return length;
}

// While FrozenTime is set, Update poses the model at that time.
void CZPH_CharBase::FreezePose(int32_t on) { FrozenTime = on ? AnimTimer.time : -1.0f; }

// Called when the current animation ends. A jump's phases take priority over everything else.
void CZPH_CharBase::RunSequencer(float t) {
    if (Jumping) {
        // Only the jump's phases advance: the take-off ends in the airborne action.
        if (Jumping & kTakeOff) {
            // Only the horizontal jump velocity is kept.
            Velocity = Vector3(JumpVelocity.x, 0.0f, JumpVelocity.z);
            PlayAction(CurrentAction + 1, t, 0);
            Jumping = (Jumping & ~kTakeOff) | kAirborne;
        }
        return;
    }
    // A fall or an unfinished blend waits; the blend end in Update takes over.
    if (Falling || Blending || !Model) return;
    // Moves on to the action's next animation.
    ++CurrentActionAnimIdx;
    if (CurrentMode < 0) CurrentMode = 0;
    if (CurrentMode >= ModeCount) {
        Print("ERROR:: iCurrentMode > Modecount =%d", ModeCount);
        CurrentMode = 0;
        if (ModeCount == 0) {
            Print("ERROR:: Modecount==0");
            return;
        }
    }
    const std::vector<CZPH_Action>& actions = ActionTable[static_cast<size_t>(CurrentMode)].actions;
    if (CurrentAction < 0) CurrentAction = 0;
    if (static_cast<size_t>(CurrentAction) >= actions.size()) {
        CurrentAction = 0;
        if (actions.empty()) {
            Print("ERROR:: iActionCount==0 for Mode =%d", CurrentMode);
            return;
        }
    }
    const float now = AnimTimer.time;
    const CZPH_Action& current = actions[static_cast<size_t>(CurrentAction)];
    if (CurrentActionAnimIdx < current.count) {
        const int32_t n = current.anims[CurrentActionAnimIdx];
        // A bad index is printed but still counted, so the next call moves past it.
        if (!ValidAnimation(n)) {
            DebugPrint(kPlayActionError, n, AnimCount);
        } else if (current.blend) {
            PlayBlended(n, now);
        } else {
            Model->Play(n, now, 0);
        }
        return;
    }
    // Actions 0 to 2 are the idles picked at random below, so only higher numbers count as a
    // queued action.
    if (const CZPH_Action* queued = iPreferedAction > 2 ? FindAction(CurrentMode, iPreferedAction) : nullptr) {
        const int32_t n = FirstPlayable(*queued, kPlayActionError);
        // An unplayable queued action stays queued and nothing plays.
        if (n < 0) return;
        CurrentAction = iPreferedAction;
        CurrentActionAnimIdx = 0;
        Model->Play(n, now, 0);
        iPreferedAction = 0;
        StartActionEffect(*queued);
        return;
    }
    if (DoNotReturnToIdle) return;
    CurrentActionAnimIdx = 0;
    // Random.Next() % 3 picks idle action 0, 1 or 2.
    PlayAction(Random.Next() % 3, t, 0);
}

// ---- per frame

void CZPH_CharBase::UpdateAnimation(float t) {
    if (!Model) return;
    AnimTimer.Update(t);
    const float now = AnimTimer.time;
    Model->HasFinished(now);
    if (Skeleton && Skeleton->AdvanceChannels(now, Model->PlayState())) RunSequencer(t);
    if (Model->AttachPoints()) {
        for (AttachmentList.MoveFirst(); CZPH_Attachment* record = AttachmentList.GetCursorItem(); AttachmentList.MoveNext())
            if (record->character) record->character->UpdateAnimation(now);
    }
    for (VFXList.MoveFirst(); CZPH_CharEffect* effect = VFXList.GetCursorItem(); VFXList.MoveNext())
        effect->FireKeyEvents(now);
    // Effects in VFXList already fired their key events above, so timed effects only expire here.
    ExpireTimedEffects(now, false);
}

int32_t CZPH_CharBase::Update(float t, int32_t detail) {
    AnimTimer.Update(t);
    const float now = AnimTimer.time;
    // The first update starts action 0.
    if (CurrentAction < 0) PlayAction(0, t, 0);
    if (!Model) return 1;
    CZPH_AnimPlayState& state = Model->PlayState();
    // The blend is over once its length has passed since it started. The target then plays from
    // the blend's end: started at 10 with length 0.3, at 10.4 it plays from 10.3.
    if (Blending && now - state.startTime - state.channel0.blendLength >= 0.0f) {
        Blending = 0;
        Model->Play(DesiredAnimation, now - state.channel0.blendLength, 0);
        CurrentAnimation = DesiredAnimation;
        UpdateStatus = 0;
        iPreferedAction = 0;
    }
    bool light = false;
    // A count of k gives k-1 light frames, then a full one; 0 means every frame is full.
    if (UpdateStatus > 0) light = --UpdateStatus > 0;
    Model->HasFinished(now);
    if (light) {
        if (Skeleton) Skeleton->AdvanceChannels(now, state);
    } else {
        // A frozen pose is evaluated at FrozenTime rather than now.
        if (Model->Update(FrozenTime >= 0.0f ? FrozenTime : now, Matrix, 1, detail)) RunSequencer(t);
        if (ModBlendAction >= 0 && Skeleton) {
            const CZPH_AnimChannel& overlay = state.overlay;
            // The set switches a finished overlay off itself; either way the overlay action is over.
            if (!overlay.animations ||
                overlay.time >= Skeleton->Animations()[static_cast<size_t>(overlay.animation)].length - CZPH_AnimTimer::kMinStep) {
                ModBlendAction = -1;
                Model->StopOverlay();
            }
        }
        if (Model->AttachPoints()) PlaceAttachments(now);
        PlaceEffects(now);
    }
    // Timed effects that have not expired fire their key events here.
    ExpireTimedEffects(now, true);
    // 0 on a light frame, else 1.
    return light ? 0 : 1;
}

// Forwards every event to the handler. Sound and effect events also get their target put in the
// third argument.
void CZPH_CharBase::OnEvent(CZPH_EngineEvent* event, float timeOffset, void*) {
    if (!MessManager) return;
    if (event->type == kSoundEvent || event->type == kEffectEvent) {
        // Bit 0 of the second argument: the sound or effect goes with the character; else it stays where
        // made. The target marker says the third argument is the character only when it is.
        if (event->arg2.U32() & 1) {
            event->arg3 = CZPH_EventArg::FromPtr(this);
            MessManager->OnEvent(event, timeOffset, kTargetInEvent);
        } else {
            event->arg3 = CZPH_EventArg::FromPtr(&Matrix);
            MessManager->OnEvent(event, timeOffset, this);
        }
        return;
    }
    // Other events name the character as their source.
    MessManager->OnEvent(event, timeOffset, this);
}

void CZPH_CharBase::SetLod(int32_t level) {
    Lod = level;
    if (Model) Model->SetLevel(level);
    // An attached character passes the level down to its own attachments. A record with neither a
    // character nor an instance is taken to be a model.
    for (AttachmentList.MoveFirst(); CZPH_Attachment* record = AttachmentList.GetCursorItem(); AttachmentList.MoveNext()) {
        if (record->character) record->character->SetLod(level);
        else if (record->instance) record->instance->SetLevel(level);
        else record->model->SetLevel(level);
    }
}

// Level is the distance times kLodPerUnit, rounded. It is returned even when nothing changes.
int32_t CZPH_CharBase::SetLodByDistance(float distance) {
    const auto level = static_cast<int32_t>(std::lround(distance * kLodPerUnit));
    // The model holds the level clamped to its own levels: a distance past the last is no change.
    if (Model && Model->ClampedLevel(level) != Model->CurrentLevel()) {
        // Forces the next Update to be a full one after the change.
        UpdateStatus = 0;
        SetLod(level);
    }
    return level;
}

// ---- effects

void CZPH_CharBase::AddEffect(CZPH_CharEffect* effect) {
    // Non-looping effects also go in the duration list, so they are released once their lifetime
    // passes.
    if (!effect) return;
    effect->BindToModel(Model);
    effect->SetOwner(this);
    VFXList.PushBack(effect);
    if (!(effect->Flags() & CZPH_CharEffect::kLooping)) VFXDurationList.PushBack(effect);
}

// Removes every entry of the effect from both lists, then hands the effect back to the manager.
void CZPH_CharBase::DetachEffect(CZPH_CharEffect* effect) {
    while (VFXList.FindNode(effect)) VFXList.RemoveItem(effect);
    while (VFXDurationList.FindNode(effect)) VFXDurationList.RemoveItem(effect);
    effect->SetOwner(nullptr);
    if (VFXManager) VFXManager->Release(effect);
}

void CZPH_CharBase::RemoveEffect(CZPH_CharEffect* effect) {
    // Only this character's effects are released.
    if (effect && VFXList.FindNode(effect)) DetachEffect(effect);
}

void CZPH_CharBase::RemoveAllEffects(int32_t loopingOnly) {
    // Collected first, because DetachEffect edits VFXList while it is walked.
    std::vector<CZPH_CharEffect*> leaving;
    for (VFXList.MoveFirst(); CZPH_CharEffect* effect = VFXList.GetCursorItem(); VFXList.MoveNext())
        if (!loopingOnly || (effect->Flags() & CZPH_CharEffect::kLooping)) leaving.push_back(effect);
    for (CZPH_CharEffect* effect : leaving)
        if (VFXList.FindNode(effect)) DetachEffect(effect);
    // Looping effects never enter the duration list. With loopingOnly, the non-looping ones stay.
    if (!loopingOnly) VFXDurationList.Clear();
}

void CZPH_CharBase::RestartLoopingEffects() {
    for (VFXList.MoveFirst(); CZPH_CharEffect* effect = VFXList.GetCursorItem(); VFXList.MoveNext())
        if (effect->Flags() & CZPH_CharEffect::kLooping) effect->Restart();
}

void CZPH_CharBase::PlaceEffects(float t) {
    // Effects that do not take the whole matrix follow the animated root horizontally at the character's height.
    Matrix4 following = Matrix;
    // Uses the root bone's x and z with the character's own height.
    if (Skeleton && Skeleton->BoneCount() > 0) {
        following.m[3][0] = Skeleton->Bone(0).world.m[3][0];
        following.m[3][1] = Position.y;
        following.m[3][2] = Skeleton->Bone(0).world.m[3][2];
    }
    for (VFXList.MoveFirst(); CZPH_CharEffect* effect = VFXList.GetCursorItem(); VFXList.MoveNext()) {
        effect->SetWorldMatrix((effect->Flags() & CZPH_CharEffect::kFullMatrix) ? Matrix : following);
        effect->Update(t);
    }
}

// Releases timed effects whose lifetime has run from their start. They are collected first, so the
// list is not changed during the walk.
void CZPH_CharBase::ExpireTimedEffects(float t, bool fireOthers) {
    std::vector<CZPH_CharEffect*> expired;
    for (VFXDurationList.MoveFirst(); CZPH_CharEffect* effect = VFXDurationList.GetCursorItem(); VFXDurationList.MoveNext()) {
        if (t - effect->StartTime() >= effect->Lifetime()) expired.push_back(effect);
        else if (fireOthers) effect->FireKeyEvents(t);
    }
    for (CZPH_CharEffect* effect : expired) DetachEffect(effect);
}
