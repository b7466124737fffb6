/*
 * Turns one frame's movement flags into an action, a turn about the vertical axis and possibly a
 * jump. Jumps are limited by the time of the last accepted one. The turn speed grows while a net
 * turn is held and drops back to the base speed on any frame without one.
 */
#include "Engine/character/PlayerChar.h"

#include <algorithm>

namespace {

constexpr int32_t kIdle = 0, kWalkForward = 3, kWalkBackward = 4, kRunForward = 5, kRunBackward = 6;
constexpr int32_t kTurnLeftAction = 7, kTurnRightAction = 8;
constexpr int32_t kFirstIdle = 0, kLastIdle = 2, kFirstKeptAction = 21;   // from 21 on an empty input keeps it
constexpr uint32_t kStandingJumpFlags = 0x24;
constexpr uint32_t kWalkingJump = 0x80;

} // namespace

CZPH_PlayerChar::CZPH_PlayerChar() { OwnCharacter = 1; }

CZPH_PlayerChar::~CZPH_PlayerChar() = default;

// With LastJumpTime starting at -1, a jump at t = 2.0 is refused (3.0 < kJumpInterval) and one at
// t = 2.1 is accepted. A clock that went backwards restarts the wait from t.
bool CZPH_PlayerChar::AcceptJump(float t) {
    if (LastJumpTime > t) LastJumpTime = t;
    if (t - LastJumpTime < kJumpInterval) return false;
    LastJumpTime = t;
    return true;
}

void CZPH_PlayerChar::ApplyMoveInput(uint32_t flags, const CZPH_FrameTime& time) {
    if (Blending || Falling || Jumping) return;
    const float t = time.time;
    if (flags == 0 || flags == kRun) {
        // An action already in the idle range 0..2 is kept unless a mode change is pending, so an
        // idle already playing is not asked to play again each frame.
        if ((CurrentAction < kFirstIdle || CurrentAction > kLastIdle || ModeChange) && CurrentAction < kFirstKeptAction)
            PlayAction(kIdle, t, 0);
        TurnSpeed = kBaseTurnSpeed;
        return;
    }
    // While sliding, AcceptJump is not called, so the timer is untouched. A refused jump only
    // removes the jump bit, and the rest of the input still applies.
    if ((flags & kJump) && (Sliding || !AcceptJump(t))) flags &= ~kJump;

    // The step uses the speed from before this frame's ramp.
    const float step = TurnSpeed * time.dt;
    float turn = 0.0f;
    if (flags & kMove) {
        const bool back = flags & kBackward, run = flags & kRun;
        PlayAction(run ? (back ? kRunBackward : kRunForward) : (back ? kWalkBackward : kWalkForward), t, 0);
        if (flags & kTurnLeft) turn = -step;
        if (flags & kTurnRight) turn += step;
        if (flags & kJump)
            StartJump(kJump | (back ? kBackwardJump : kForwardJump) | (run ? kRunningJump : kWalkingJump), time);
    } else if (flags & kJump) {
        StartJump(kStandingJumpFlags, time);
    } else {
        if (flags & kTurnLeft) {
            PlayAction(kTurnLeftAction, t, 0);
            turn = -step;
        }
        if (flags & kTurnRight) {
            PlayAction(kTurnRightAction, t, 0);
            turn += step;
        }
    }
    if (turn != 0.0f) {
        // Left and right together cancel to no turn and reset the speed. Held turning adds dt per
        // frame, taking about 0.96 s to go from base to maximum.
        TurnSpeed = std::min(TurnSpeed + time.dt, kMaxTurnSpeed);
        RotateY(turn);
    } else {
        TurnSpeed = kBaseTurnSpeed;
    }
}
