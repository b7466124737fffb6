/*
 * Runs the own avatar's movement each frame. UpdateAvatarMovement folds following, click-to-move,
 * auto-run, keys and pending actions into move flags in m_worldEntry, hands them to the player
 * handle, and then calls MoveAvatar and AfterAvatarMoved. MoveAvatar steps the engine body, moves
 * the camera and copies position and heading into the own record. AfterAvatarMoved closes trade
 * windows, containers and questions the move leaves behind. SendPositionUpdate reports the body
 * position with a heading byte and the speed byte set earlier in the frame by
 * UpdateAvatarMovement, so it has to run after it. Run speed, the walk and run mode and facing
 * helpers round this out.
 */
#include "client/app/MVL_Game.h"
#include "client/app/GeometryMath.h"
#include "client/protocol/RequestPayloads.h"

#include "Engine/character/CharHandle.h"
#include "Engine/engine/Engine.h"
#include "platform/window/VirtualKeys.h"

#include <cmath>

namespace {

using Move = MVL_AvatarMovement;

// Request code of the position report sent by SendPositionUpdate.
constexpr uint16_t kPositionUpdate = 0xC003;
constexpr float kDirectionSteps = 28.64789f;       // 2-degree steps per radian
constexpr float kStillDistanceSq = 0.00001f;
// Only normal, translucent and the fifth state allow movement, as CanMove shows; dead and seated
// do not.
constexpr uint8_t kStateNormal = 0, kStateDead = 1, kStateSeated = 2, kStateTranslucent = 3, kStateFifth = 4;
constexpr uint8_t kModeWalk = 1, kModeRun = 2, kModeSprint = 3;
constexpr uint8_t kActionStand = 2;
constexpr int32_t kLastIdleAction = 2;
// Emotes and the like: the weapon, put away for them, comes back once none of these plays.
constexpr int32_t kFirstSpecialAction = 26, kLastSpecialAction = 49;
constexpr uint32_t kTextFollowLost = 2096;
constexpr uint32_t kTextFollowTooFar = 2097;
constexpr float kFollowLimitSq = 2250000.0f;       // 1500 units
constexpr float kFollowStopSq = 62500.0f;          // 250 units
constexpr float kUseStopSq = 22500.0f;             // 150 units
constexpr float kClickStopSq = 625.0f;             // 25 units
constexpr float kAttackStopShare = 0.5f;         // of the weapon range squared
constexpr uint32_t kTurnFollowing = 3, kTurnClickToMove = 2;
constexpr float kNearCamera = 10.0f;
constexpr float kFadeStep = 0.1f;
constexpr float kTranslucentLow = 0.1f, kTranslucentHigh = 0.5f, kTranslucentPulse = 0.5f;
constexpr uint32_t kDimmedFlag = 0x100000;
constexpr float kDimmedAlpha = 0.33f;
// The walk, walk-back, run and run-back actions and their speeds along the forward axis.
constexpr int32_t kWalkAction = 3, kWalkBackAction = 4, kRunAction = 5, kRunBackAction = 6;
constexpr float kWalkSpeed = 80.0f, kWalkBackSpeed = -60.0f, kRunSpeed = 230.0f, kRunBackSpeed = -160.0f;
constexpr int32_t kPosturesWithoutMovement = 2;    // the last two modes: dead and seated
constexpr uint32_t kMerchantScreen = 0x200C;
constexpr float kContainerReachSq = 62500.0f;      // 250 units from where the container was opened
constexpr float kQuestionReachSq = 2500.0f;        // 50 units from where the question was asked
// The answer rules of a question: the answer (bits 0-2: 1 decline, 2 accept, 3 only close), given as soon as
// the player moves or once the player is beyond the reach.
constexpr uint32_t kAnswerMask = 7, kAnswerDecline = 1, kAnswerAccept = 2;
constexpr uint32_t kAnswerOnMove = 8, kAnswerAway = 0x10;

// Used both to gate automatic movement and to decide whether pending actions may play.
bool CanMove(uint8_t state) { return state == kStateNormal || state == kStateTranslucent || state == kStateFifth; }

// Every animation of the action in the modes that walk gets the speed.
void SetActionSpeed(CZPH_CharBase& body, int32_t action, float speed) {
    // Skips the last two modes; with fewer than two modes in the table the count is zero or
    // negative and nothing changes.
    const int32_t modes = static_cast<int32_t>(body.ActionTable.size()) - kPosturesWithoutMovement;
    for (int32_t m = 0; m < modes; ++m) {
        const std::vector<CZPH_Action>& actions = body.ActionTable[static_cast<size_t>(m)].actions;
        // Modes that lack the action are skipped, as are animation indices outside AnimInfo. The
        // speed is stored as forward z velocity.
        if (action >= static_cast<int32_t>(actions.size())) continue;
        const CZPH_Action& a = actions[static_cast<size_t>(action)];
        for (int32_t i = 0; i < a.count && i < CZPH_Action::kMaxAnims; ++i) {
            const int32_t n = a.anims[i];
            if (n >= 0 && static_cast<size_t>(n) < body.AnimInfo.size())
                body.AnimInfo[static_cast<size_t>(n)] = Vector3(0.0f, 0.0f, speed);
        }
    }
}

} // namespace

// Null when no avatar handle exists, which makes every movement routine return early.
CZPH_CharBase* CMVL_Game::AvatarBody() const {
    return m_worldEntry.avatar ? m_worldEntry.avatar->character : nullptr;
}

// place is false while the avatar cannot move or has just started an action, so the handle's
// matrix is left alone. The own record's position and heading come from the body afterwards, so
// later reads in the frame see the moved avatar.
void CMVL_Game::MoveAvatar(bool place) {
    CZPH_CharBase* body = AvatarBody();
    if (!body) return;
    const CZPH_FrameTime time{m_engineObject.EngineTime(), m_engineObject.Timer().Step()};
    if (CZPH_SceneCollision* scene = m_engineObject.Camera().SceneContainer()) body->UpdateMovement(*scene, time);
    if (place) m_engineObject.Characters().SetHandleMatrix(m_worldEntry.avatar, body->Matrix);
    m_engineObject.Camera().Follow(body->Matrix, time.dt, 1);
    MVL_CharacterRecord& own = m_data.m_own.record;
    own.x = body->Position.x;
    own.y = body->Position.y;
    own.z = body->Position.z;
    own.facing = WrapAngle(GetHeadingFromMatrix(body->Matrix));
}

// Does nothing unless someone is being followed; textId is the message the world port gets.
void CMVL_Game::StopFollowingFor(uint32_t textId) {
    if (m_worldEntry.followedId != 0) CallPort(m_world, &CMVL_WorldPort::StopFollowing, textId);
}

// A camera closer than 10 units fades the avatar out and a farther one fades it back in. Each call
// moves alpha by 0.1, so a full fade takes ten frames.
void CMVL_Game::FadeNearCamera(CZPH_CharBase& body, float dt) {
    Move& mv = m_movement;
    if (m_engineObject.Camera().CurrentDistance() < kNearCamera) {
        if (mv.fadeState == Move::kShown || mv.fadeState == Move::kFadingIn) mv.fadeState = Move::kFadingOut;
    } else if (mv.fadeState == Move::kFadingOut || mv.fadeState == Move::kHidden) {
        mv.fadeState = Move::kFadingIn;
    }
    // Ten steps of 0.1 each way; the last one lands on the limit whatever the float sum made of it.
    switch (mv.fadeState) {
    case Move::kFadingOut:
        mv.alpha -= kFadeStep;
        if (mv.alpha < kFadeStep * 0.5f) {
            mv.alpha = 0.0f;
            mv.fadeState = Move::kHidden;
        }
        break;
    case Move::kFadingIn:
        mv.alpha += kFadeStep;
        if (mv.alpha > 1.0f - kFadeStep * 0.5f) {
            mv.alpha = 1.0f;
            mv.fadeState = Move::kShown;
        }
        break;
    case Move::kHidden:
        mv.alpha = 0.0f;
        break;
    // Fully shown (and any other state) ends up here, where alpha follows the translucency pulse,
    // the dimmed flag, or full opacity.
    default:
        if (m_data.m_own.record.state == kStateTranslucent) {
            // The pulse bounces between 0.1 and 0.5. With alphaChange 0.5 and dt 0.1, alpha rises
            // 0.05 per frame until it passes 0.5, then falls.
            mv.alpha += dt * mv.alphaChange;
            if (mv.alpha <= kTranslucentLow) {
                mv.alpha = kTranslucentLow;
                mv.alphaChange = kTranslucentPulse;
            } else if (mv.alpha > kTranslucentHigh) {
                mv.alpha = kTranslucentHigh;
                mv.alphaChange = -kTranslucentPulse;
            }
        } else {
            mv.alpha = (m_data.m_own.record.flags & kDimmedFlag) ? kDimmedAlpha : 1.0f;
        }
        break;
    }
    body.Alpha = mv.alpha;
}

void CMVL_Game::UpdateAvatarMovement() {
    Move& mv = m_movement;
    MVL_WorldEntryState& w = m_worldEntry;
    // Reset first, so any early return reports the avatar as standing.
    mv.speedByte = 0;
    CZPH_CharBase* body = AvatarBody();
    if (!body) return;
    // The map views keep tracking the avatar even while a camera script runs.
    m_miniMap.SetReference(body->Matrix);
    m_worldMap.SetReference(body->Matrix);
    // A camera command runs the script and places the avatar, skipping all input and automatic
    // movement.
    if (m_control.cameraCommand) {
        RunCameraScript();
        MoveAvatar(true);
        return;
    }
    FadeNearCamera(*body, m_engineObject.Timer().Step());

    // Following and click-to-move: the squared distance left to go.
    float d = 0.0f;
    bool following = w.followedId != 0;
    bool clicking = !following && m_control.moving;
    if (following) {
        const uint32_t target = SelectedTarget();
        const MVL_EntityRecord* entity = target != 0 ? m_data.FindEntity(target) : nullptr;
        // A cleared target or a switch to another one ends the follow with the lost-target
        // message.
        if (target == 0 || target != w.followedId) {
            StopFollowingFor(kTextFollowLost);
            following = false;
        } else if ((d = GetDistanceToEntity(entity ? entity->engineHandle : nullptr, 1)) >= kFollowLimitSq) {
            StopFollowingFor(kTextFollowTooFar);
            following = false;
        } else {
            CallPort(m_world, &CMVL_WorldPort::FaceTarget);
            if (m_control.cameraTurn) TurnCameraBehindAvatar(kTurnFollowing);
        }
    } else if (clicking) {
        // Click-to-move measures distance on the ground plane only.
        const float dx = m_control.moveTarget.x - body->Position.x, dz = m_control.moveTarget.z - body->Position.z;
        d = dx * dx + dz * dz;
        FaceAvatarTowards(m_control.moveTarget, 1);
        if (m_control.cameraTurn) TurnCameraBehindAvatar(kTurnClickToMove);
    }
    UpdateMoveMarker();
    mv.jumpRunning = body->Jumping != 0 || body->Falling != 0;
    MVL_CharacterRecord& own = m_data.m_own.record;
    // The drawn weapon returns only once the body plays none of the special actions 26 to 49.
    if (own.weaponRefresh && (body->CurrentAction < kFirstSpecialAction || body->CurrentAction > kLastSpecialAction)) {
        SetEntityWeapon(OwnId(), w.drawnWeapon, 0, 0);
        own.weaponRefresh = 0;
    }
    // Starting a pending action ends the frame here; otherwise the queued actions have been
    // advanced and movement goes on.
    if (CanMove(own.state) && !mv.jumpRunning && PlayOwnActions(*body)) return;

    // The stop distance chooses when automatic movement ends: 250 units for following, half the
    // squared weapon range when approaching to attack (range 100 gives 5000, about 71 units), and
    // 150 units for using.
    float stop = 0.0f;
    if (following) {
        stop = kFollowStopSq;
        const float range = m_data.m_own.data.weaponRange;
        if (m_targeting.followMode == MVL_TargetingState::kApproachToAttack && range > 0.0f)
            stop = range * range * kAttackStopShare;
        if (m_targeting.followMode == MVL_TargetingState::kApproachToUse) {
            stop = kUseStopSq;
            // On reaching use distance the follow stops, and objects with a nonzero label are
            // asked to be used.
            if (d <= kUseStopSq) {
                const MVL_EntityRecord* object = m_data.FindGameObject(SelectedTarget());
                StopFollowingFor(kTextFollowLost);
                following = false;
                if (object && object->label != 0) RequestUseObject(object->id, object->label);
            }
        }
    } else if (clicking) {
        // Arriving within 25 units ends click-to-move for good.
        if (d <= kClickStopSq) {
            m_control.moving = 0;
            clicking = false;
        } else {
            stop = kClickStopSq;
        }
    }

    const uint8_t state = m_data.m_own.record.state;
    // Cleared whenever the avatar is not seated, so the next time it sits one stand-up request can
    // go out again.
    if (state != kStateSeated) mv.standUpAsked = false;
    const uint8_t mode = m_data.m_own.movementMode;
    const bool moveAllowed = w.allowedMoveMode > 0;
    const bool goingOn = (following || clicking) && d > stop;
    uint32_t automatic = 0;
    if (CanMove(state) && moveAllowed && (w.autoRun || goingOn))
        automatic = (mode >= kModeRun && state != kStateTranslucent) ? Move::kForward | Move::kRun : Move::kForward;

    // A help or forum window holds the keyboard, also while it is being closed by Escape.
    const bool webWindow = m_uiEvent.IsWebWindowOpen() != 0;
    if (webWindow && IsKeyDown(plat::VK_ESCAPE)) {
        if (m_uiEvent.IsForumShown()) m_uiEvent.ShowForumWindow(0, nullptr, nullptr, 0, nullptr, 0, m_mainWindow);
        if (m_uiEvent.IsHelpShown()) ToggleHelpWindow(0);
    }
    // Keys count only with no web window, text entry or console open, and once a frame has been
    // rendered in a ready world.
    const bool keyboard = !webWindow && !TextEntryActive() && !ConsoleOpen() && m_frameRendered && m_worldReady;
    const MVL_KeyBindings& k = m_data.m_keys;
    const auto held = [this](int32_t key) { return IsKeyDown(key) != 0; };
    // Any manual steering ends following and click-to-move.
    const auto endOthers = [&] {
        StopFollowingFor(kTextFollowLost);
        following = false;
        m_control.moving = 0;
        clicking = false;
    };
    const bool forwardKey = keyboard && held(k.Forward), backKey = keyboard && held(k.Back);
    // Arrow keys are read even without keyboard focus, so they can still end the auto-run.
    const bool up = held(plat::VK_UP), down = held(plat::VK_DOWN);

    if (state == kStateSeated) {
        // Only one stand-up request goes out per sit, however long the keys are held.
        if ((forwardKey || backKey || up || down) && !mv.standUpAsked) {
            RequestAction(kActionStand);
            mv.standUpAsked = true;
        }
        w.moveFlags = 0;
        MoveAvatar(true);
        return;
    }
    if (!CanMove(state)) {
        w.moveFlags = 0;
        MoveAvatar(false);
        return;
    }

    uint32_t flags = 0;
    bool reportJump = false;
    if (!keyboard) {
        // Without the keyboard only the arrows count, and only to end the auto-run.
        if (moveAllowed && w.autoRun && !(following && d > kFollowStopSq) && (up || down)) {
            w.autoRun = false;
            endOthers();
        } else {
            flags = automatic;
            // The speed byte is 1 for walking, 2 for running and 3 for sprinting.
            if (flags & Move::kForward) mv.speedByte = !(flags & Move::kRun) ? 1 : mode == kModeSprint ? 3 : 2;
        }
    } else {
        if (held(k.TurnLeft) || held(plat::VK_LEFT)) {
            flags |= Move::kTurnLeft;
            endOthers();
        }
        if (held(k.TurnRight) || held(plat::VK_RIGHT)) {
            flags |= Move::kTurnRight;
            endOthers();
        }
        if (moveAllowed) {
            // While following a far target under auto-run, the forward and back keys are ignored.
            if (w.autoRun && following && d > kFollowStopSq) {
                flags |= Move::kForward;
            } else if (w.autoRun) {
                // Any forward or back key only ends the automatic run in this frame.
                if (forwardKey || backKey || up || down) {
                    w.autoRun = false;
                    endOthers();
                } else {
                    flags |= Move::kForward;
                }
            } else if (forwardKey || up) {
                flags |= Move::kForward;
                endOthers();
            } else if (backKey || down) {
                flags |= Move::kBackward;
                endOthers();
            } else if ((following || clicking) && d > stop) {
                flags |= Move::kForward;
            }
        }
        if (flags & Move::kForward) {
            mv.speedByte = 1;
            if (mode == kModeRun || mode == kModeSprint) {
                flags |= Move::kRun;
                // Sprint gives 3 unless the back bit is set, and run mode gives 2; for example,
                // sprint mode going forward sends 3.
                mv.speedByte = mode == kModeRun || (flags & Move::kBackBit) ? 2 : 3;
            }
        }
    }
    // Jumping needs run as the allowed mode and no jump or fall in progress; it ends auto-run,
    // following and click-to-move.
    if (w.allowedMoveMode == kModeRun && keyboard && held(k.Jump) && !mv.jumpRunning) {
        flags |= Move::kJump;
        w.autoRun = false;
        endOthers();
        reportJump = true;
    }

    w.moveFlags = flags;
    // Move input reaches the engine only through a player handle of kind kMPC.
    if (m_worldEntry.avatar->kind == CHandle::kMPC) {
        auto* player = static_cast<CHandleMPC*>(m_worldEntry.avatar);
        player->ApplyMoveInput(flags, {m_engineObject.EngineTime(), m_engineObject.Timer().Step()});
    }
    MoveAvatar(true);
    AfterAvatarMoved(*body, flags, reportJump);
}

// Returns true only when a pending action has just been started. Queued actions then chain one by
// one each time the body is back at an idle action (0 to 2), with the queue's rate.
bool CMVL_Game::PlayOwnActions(CZPH_CharBase& body) {
    MVL_PendingAction& pending = m_data.m_own.data.pendingAction;
    MVL_CharacterRecord& own = m_data.m_own.record;
    MVL_WorldEntryState& w = m_worldEntry;
    if (pending.pending) {
        body.PlayAction(static_cast<int32_t>(pending.action), m_engineObject.EngineTime(), 0);
        pending.pending = false;
        // Marks the queue as running, so later frames go on with the queued actions.
        own.queuedActionsRunning = 1;
        // Facing the target would fight the player's own steering or a camera drag.
        if (pending.target != 0 && m_data.m_settings.AutoFaceTarget && w.moveFlags == 0 && w.followedId == 0 &&
            !m_input.dragged)
            FaceEntity(pending.target, 0);
        w.moveFlags = 0;
        MoveAvatar(false);
        return true;
    }
    // Returns false while no queue is running or the current action is still beyond idle.
    if (!own.queuedActionsRunning || body.CurrentAction > kLastIdleAction) return false;
    // Limited by both the queued count and the slot array, so an oversized count cannot read past
    // the slots.
    if (own.nextQueuedAction < own.queuedActionCount && own.nextQueuedAction < MVL_CharacterRecord::kQueuedActionSlots) {
        body.PlayAction(static_cast<int32_t>(own.queuedActions[own.nextQueuedAction]), m_engineObject.EngineTime(), 0);
        body.AnimTimer.rate = own.queuedActionRate;
        ++own.nextQueuedAction;
    } else {
        own.queuedActionCount = 0;
        own.nextQueuedAction = 0;
        own.queuedActionsRunning = 0;
        body.AnimTimer.rate = 1.0f;
    }
    return false;
}

void CMVL_Game::AfterAvatarMoved(CZPH_CharBase& body, uint32_t flags, bool reportJump) {
    Move& mv = m_movement;
    MVL_CharacterRecord& own = m_data.m_own.record;
    // Walking, backing or turning cancels a running action queue and restores the normal animation
    // rate.
    if ((flags & (Move::kForward | Move::kBackBit | Move::kTurnLeft | Move::kTurnRight)) && own.queuedActionsRunning) {
        own.queuedActionsRunning = 0;
        own.queuedActionCount = 0;
        own.nextQueuedAction = 0;
        body.AnimTimer.rate = 1.0f;
    }
    const bool walking = (flags & Move::kForward) != 0;
    const uint32_t uiState = m_inputUi ? m_inputUi->GetUIState() : 0;
    const bool inGame = CMVL_UIEvent::StateFamily(uiState) == CMVL_UIEvent::kGameFamily;
    // Walking away on the merchant screen ends the trade, unless a work window is open.
    if (walking && uiState == kMerchantScreen && !m_worldEntry.workWindowOpen) SendEndTrade();
    if (inGame && m_inputUi->IsWindowOpen(CMVL_InputUIPort::kContainer)) {
        const MVL_ContainerRecord& container = m_items.container;
        const float dx = body.Position.x - container.openedAt.x, dy = body.Position.y - container.openedAt.y,
                    dz = body.Position.z - container.openedAt.z;
        // A container closes once the avatar is more than 250 units (3D) from where it was opened;
        // loot also asks the server to close.
        if (dx * dx + dy * dy + dz * dz > kContainerReachSq) {
            if (container.type == MVL_ContainerRecord::kLoot) RequestCloseLoot();
            m_inputUi->ShowWindow(CMVL_InputUIPort::kContainer, 0);
        }
    }
    if (walking && inGame) {
        bool open = false;
        // If any one of the three windows is open, all three are closed.
        for (CMVL_InputUIPort::Window window : {CMVL_InputUIPort::kMerchant, CMVL_InputUIPort::kShop,
                                                CMVL_InputUIPort::kClanUpgrade})
            open = open || m_inputUi->IsWindowOpen(window);
        if (open)
            for (CMVL_InputUIPort::Window window : {CMVL_InputUIPort::kMerchant, CMVL_InputUIPort::kShop,
                                                    CMVL_InputUIPort::kClanUpgrade})
                m_inputUi->ShowWindow(window, 0);
    }
    if (walking && m_uiEvent.State().windows[kWinQuestionBox]) AnswerQuestionOnTheMove(body.Position);
    if (reportJump) {
        mv.jumpRunning = true;
        SendJumpUpdate(static_cast<uint8_t>(flags));
    }
    // Sprinting turns motion blur on once if enabled and plays at runRate; any other movement
    // turns blur off.
    if (mv.speedByte == 3 && walking) {
        if (!mv.motionBlurOn && m_data.m_settings.ShowMotionBlur) {
            body.EnableMotionBlur(1);
            mv.motionBlurOn = true;
        }
        body.AnimTimer.rate = mv.runRate;
    } else {
        if (mv.motionBlurOn) {
            body.EnableMotionBlur(0);
            mv.motionBlurOn = false;
        }
        // The rate is left to a running action queue.
        if (!own.queuedActionsRunning) body.AnimTimer.rate = 1.0f;
    }
}

// A question that the player walks away from answers itself, when the code that raised it said so.
void CMVL_Game::AnswerQuestionOnTheMove(const Vector3& position) {
    CMVL_DialogReplies& replies = m_dialogReplies;
    const uint32_t rules = replies.m_answerRules;
    // The move rule answers at once. The away rule answers only beyond 50 units (3D) from the
    // question's anchor.
    bool answer = (rules & kAnswerOnMove) != 0;
    if (!answer && (rules & kAnswerAway)) {
        const float dx = position.x - replies.m_anchor[0], dy = position.y - replies.m_anchor[1],
                    dz = position.z - replies.m_anchor[2];
        answer = dx * dx + dy * dy + dz * dz > kQuestionReachSq;
    }
    if (!answer) return;
    // Values other than decline and accept, such as 3, only close the question.
    switch (rules & kAnswerMask) {
    case kAnswerDecline: replies.Decline(); break;
    case kAnswerAccept: replies.Accept(); break;
    default: break;
    }
    // The question box is closed in every answered case.
    m_uiEvent.ShowQuestion(0, 0, 0, nullptr);
}

void CMVL_Game::SendPositionUpdate() {
    Move& mv = m_movement;
    const CZPH_CharBase* body = AvatarBody();
    // Skipped before the world is ready, while held, without an avatar, or mid-jump.
    if (!m_worldReady || m_holdFlag || !body || mv.jumpRunning) return;
    const Vector3 p = body->Position;
    const float dx = p.x - mv.lastSent.x, dy = p.y - mv.lastSent.y, dz = p.z - mv.lastSent.z;
    // Standing still, every second tick reports.
    if (mv.speedByte == 0 && dx * dx + dy * dy + dz * dz < kStillDistanceSq) {
        // lastSent is not updated on a skipped tick, so a slow drift still builds up until a
        // report goes out.
        mv.standingReportDue = !mv.standingReportDue;
        if (mv.standingReportDue) return;
    }
    const float heading = WrapAngle(GetHeadingFromMatrix(body->Matrix));
    mv.lastSent = p;
    // 2-degree steps: a heading of 1.5708 radians (90 degrees) sends 45.
    const uint8_t direction = static_cast<uint8_t>(heading * kDirectionSteps);
    // 20-byte payload: own id, server time, x, y and z, direction byte, speed byte and two zero
    // bytes.
    plat::ByteWriter w = request::Writer();
    w.U32(OwnId());
    w.U32(m_data.GetServerTime());
    w.F32(p.x);
    w.F32(p.y);
    w.F32(p.z);
    w.U8(direction);
    w.U8(mv.speedByte);
    w.Zeros(2);
    SendRequest(kPositionUpdate, w, DELIVERY_QUICK);
    if (m_sendLogLevel == 2)
        TraceSent("CLIENT:: Sent update, POS=(%5.2f %5.2f %5.2f) DIR=%u SPEED=%u\n", static_cast<double>(p.x),
                  static_cast<double>(p.y), static_cast<double>(p.z), direction, mv.speedByte);
}

// Walk asks the server for run but switches locally only when the allowed mode is above walk.
// Sprint drops to run, lowers the allowed mode and restores the normal run speed. Run goes to
// walk.
void CMVL_Game::ToggleRunWalk() {
    uint8_t& mode = m_data.m_own.movementMode;
    if (mode == kModeWalk) {
        if (m_worldEntry.allowedMoveMode > kModeWalk) mode = kModeRun;
        SendMoveMode(kModeRun);
    } else if (mode == kModeSprint) {
        m_worldEntry.allowedMoveMode = kModeRun;
        mode = kModeRun;
        SetAvatarRunSpeed(kRunSpeed);
        SendMoveMode(kModeRun);
    } else {
        mode = kModeWalk;
        SendMoveMode(kModeWalk);
    }
}

void CMVL_Game::ToggleAutoRun() {
    // Ignored while dead or held; switching it on ends following and click-to-move.
    if (m_data.m_own.record.state == kStateDead || m_holdFlag) return;
    m_worldEntry.autoRun = !m_worldEntry.autoRun;
    if (!m_worldEntry.autoRun) return;
    StopFollowingFor(kTextFollowLost);
    m_control.moving = 0;
}

void CMVL_Game::SetAvatarRunSpeed(float speed) {
    // Non-finite speeds are ignored. runRate scales the sprint animation, so a speed of 345 gives
    // 1.5.
    if (!std::isfinite(speed)) return;
    if (CZPH_CharBase* body = AvatarBody()) SetActionSpeed(*body, kRunAction, speed);
    m_movement.runRate = speed / kRunSpeed;
}

// Restores the four default forward speeds and the normal run animation rate.
void CMVL_Game::ResetAvatarSpeeds() {
    if (CZPH_CharBase* body = AvatarBody()) {
        SetActionSpeed(*body, kWalkAction, kWalkSpeed);
        SetActionSpeed(*body, kWalkBackAction, kWalkBackSpeed);
        SetActionSpeed(*body, kRunAction, kRunSpeed);
        SetActionSpeed(*body, kRunBackAction, kRunBackSpeed);
    }
    m_movement.runRate = 1.0f;
}

void CMVL_Game::FaceAvatarTowards(const Vector3& point, int32_t updateCamera) {
    CZPH_CharBase* body = AvatarBody();
    if (!body) return;
    float dx = point.x - body->Position.x, dz = point.z - body->Position.z;
    const float lengthSq = dx * dx + dz * dz;
    // Also refuses a point that is not finite.
    if (!(lengthSq >= 1.0f) || !std::isfinite(lengthSq)) return;
    const float length = std::sqrt(lengthSq);
    dx /= length;
    dz /= length;
    Matrix4& m = body->Matrix;
    // Only the heading rows change, and the up row and position are kept. A target 3 along x and 4
    // along z gives dx 0.6 and dz 0.8.
    m.m[0][0] = dz, m.m[0][1] = 0.0f, m.m[0][2] = -dx;
    m.m[2][0] = dx, m.m[2][1] = 0.0f, m.m[2][2] = dz;
    if (updateCamera) m_engineObject.Camera().Follow(m, m_engineObject.Timer().Step(), 1);
}

void CMVL_Game::FaceEntity(uint32_t id, int32_t updateCamera) {
    const MVL_EntityRecord* entity = m_data.FindEntity(id);
    // Entities without an engine handle cannot be faced.
    if (!entity || !entity->engineHandle) return;
    Vector3 position(0.0f, 0.0f, 0.0f);
    GetEntityPosition(position, entity->engineHandle);
    FaceAvatarTowards(position, updateCamera);
}

void CMVL_Game::DebugTeleport(float x, float y, float z) {
    CZPH_CharBase* body = AvatarBody();
    if (!body) {
        ConsoleLine("CLIENT:: No avatar model currently loaded!\n");
        return;
    }
    // Keeps the orientation and replaces only the translation, then updates the body, the
    // character handle and the camera.
    Matrix4 world = body->Matrix;
    world.m[3][0] = x;
    world.m[3][1] = y;
    world.m[3][2] = z;
    body->SetWorldMatrix(world);
    m_engineObject.Characters().SetHandleMatrix(m_worldEntry.avatar, world);
    m_engineObject.Camera().Follow(world, m_engineObject.Timer().Step(), 1);
    ConsoleLine("CLIENT:: Teleport!!!\n");
}
