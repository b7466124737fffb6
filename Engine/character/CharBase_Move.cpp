/*
 * Moves a character through jumps, falls and walking, resolving each step against the scene's
 * collision. StartJump sets the Jumping flags, the horizontal Velocity and the target
 * JumpVelocity, and plays a take-off action. UpdateJump and UpdateMovement both go through
 * MoveWithCollision, which advances the vertical speed, turns a descending jump into Falling with
 * a landing action, sweeps an ellipsoid along the move and then drops it to the ground. The two
 * contacts decide landing and Sliding, and the result is written back into Position and Matrix.
 * GetMoveOffset supplies the per-second move: Velocity while airborne, otherwise the animation's
 * offset.
 */
#include "Engine/character/CharBase.h"

#include "Engine/model/AnimInstance.h"
#include "Engine/scene/SceneCollision.h"

#include <algorithm>

namespace {

constexpr float kGravity = 500.0f;                         // units per second each second, while descending
constexpr float kRise = 7500.0f;                           // vertical speed gained per second after take-off
constexpr float kLift = 10.0f;                             // the sweep starts this high; the drop covers it
constexpr float kMinRadius = 1.0f;                         // a flat box would make the solver divide by zero
constexpr float kStandable = 0.7f;                         // upward normal component of a slope one can stand on
// This serves both as the smallest upward normal that counts as ground and as the tolerance of the
// descent test.
constexpr float kUpward = 0.00001f;

// Landing actions: the fall's first frame, then the ground contact.
constexpr int32_t kLandStanding = 15, kLandForward = 16, kLandBackward = 17;
constexpr int32_t kGroundStanding = 18, kGroundForward = 19, kGroundBackward = 20;
constexpr int32_t kTakeOffStanding = 9, kTakeOffForward = 11, kTakeOffBackward = 13;

} // namespace

int32_t CZPH_CharBase::StartJump(uint32_t flags, const CZPH_FrameTime& time) {
    // A jump is refused only while both Jumping and Falling are set.
    if (Jumping && Falling) return 0;
    Jumping = kTakeOff;
    // Zeroing x and y makes the backward negation below flip only z: 190 becomes -190, or 60
    // becomes -60.
    Velocity.x = Velocity.y = 0.0f;
    if (flags & kRunningJump) {
        Velocity.z = 190.0f;
        JumpVelocity.y = 700.0f;
    } else {
        Velocity.z = 60.0f;
        JumpVelocity.y = 750.0f;
    }
    int32_t action;
    if (flags & kBackwardJump) {
        Velocity = Vector3(-Velocity.x, -Velocity.y, -Velocity.z);
        Jumping |= kBackwardJump;
        action = kTakeOffBackward;
    } else if (flags & kForwardJump) {
        Jumping |= kForwardJump;
        action = kTakeOffForward;
    } else {
        // A standing jump replaces the flags entirely and goes straight up at 830 with no
        // horizontal speed.
        Jumping = kTakeOff | kStandingJump;
        JumpVelocity = Vector3(0.0f, 830.0f, 0.0f);
        Velocity = Vector3(0.0f, 0.0f, 0.0f);
        action = kTakeOffStanding;
    }
    PlayAction(action, time.time, 0);
    // The horizontal part of JumpVelocity copies the final Velocity, so it is zero for a standing
    // jump.
    JumpVelocity.x = Velocity.x;
    JumpVelocity.z = Velocity.z;
    // The move starts from the matrix's translation row, the place where the character is drawn.
    Position = PrevPos = Vector3(Matrix.m[3][0], Matrix.m[3][1], Matrix.m[3][2]);
    return 1;
}

int32_t CZPH_CharBase::UpdateJump(const CZPH_FrameTime& time, CZPH_SceneCollision& collision) {
    if (!Jumping && !Falling) return 0;
    MoveWithCollision(collision, Velocity, time);
    return 1;
}

Vector3 CZPH_CharBase::GetMoveOffset() const {
    // Velocity is per second in character space, because MoveWithCollision turns it by Matrix.
    if (Jumping || Falling) return Velocity;
    // Before the first action, or with an animation the offsets do not cover, the animation does not move.
    const auto offsetOf = [this](int32_t n) {
        return n >= 0 && static_cast<size_t>(n) < AnimInfo.size() ? AnimInfo[static_cast<size_t>(n)]
                                                                  : Vector3(0.0f, 0.0f, 0.0f);
    };
    Vector3 offset = offsetOf(CurrentAnimation);
    // The offset moves toward the desired animation by the blend weight: current (0,0,100),
    // desired (0,0,200) and weight 0.25 give (0,0,125).
    if (Blending && Model) offset.Lerp(offset, offsetOf(DesiredAnimation), Model->PlayState().channel0.weight);
    return offset;
}

int32_t CZPH_CharBase::UpdateMovement(CZPH_SceneCollision& collision, const CZPH_FrameTime& time) {
    return MoveWithCollision(collision, GetMoveOffset(), time);
}

int32_t CZPH_CharBase::MoveWithCollision(CZPH_SceneCollision& collision, Vector3 v, const CZPH_FrameTime& time) {
    const float dt = time.dt;
    if (!Jumping) {
        // A fall that did not come from a jump only loses speed while it is positive: 50 at dt 0.1
        // goes to 0 and stays there.
        if (Falling && Velocity.y > 0.0f) Velocity.y -= kGravity * dt;
    } else {
        if (Jumping & kDescending) {
            Velocity.y -= kGravity * dt;
        } else if (!(Jumping & kTakeOff)) {
            // While kTakeOff is set the speed stays frozen. Otherwise it rises at 7500 per second,
            // capped at the target: with a target of 700 and dt 0.05 it goes 0, 375, 700, and the
            // next frame marks the jump as descending.
            if (Velocity.y >= JumpVelocity.y) Jumping |= kDescending;
            else Velocity.y = std::min(Velocity.y + kRise * dt, JumpVelocity.y);
        }
        // For dt above zero this holds once Velocity.y drops below kGravity. Starting from 700 and
        // losing 50 every 0.1 s, it first holds at 450, where 45 - 50 = -5.
        if ((Jumping & kDescending) && Velocity.y * dt - kGravity * dt < -kUpward) {
            if (Jumping & kForwardJump) {
                Falling = kForwardJump;
                PlayAction(kLandForward, time.time, 0);
            } else if (Jumping & kBackwardJump) {
                Falling = kBackwardJump;
                PlayAction(kLandBackward, time.time, 0);
            } else {
                Falling = kFallStanding;
                // A standing fall gets a forward speed of 50.
                Velocity.z = 50.0f;
                PlayAction(kLandStanding, time.time, 0);
            }
            // Jumping is cleared; the direction now lives in Falling and picks the ground action.
            Jumping = 0;
        }
    }

    const Vector3 perSecond = v;
    Vector3 m;
    // Transforming as a normal applies only the matrix's rotation and scale to the per-frame step.
    Vector3TransformNormal(m, Matrix, Vector3(perSecond.x * dt, perSecond.y * dt, perSecond.z * dt));

    const CZPH_CharBox& box = GetBoundingBox();
    const Vector3 c(box.centre[0], box.centre[1], box.centre[2]);
    // The horizontal radius is the larger of the x and z sizes, and no radius is below 1: a box
    // size of (0.5, 80, 30) gives radii (30, 80, 30).
    const float across = std::max({box.size[0], box.size[2], kMinRadius});
    const Vector3 radii(across, std::max(box.size[1], kMinRadius), across);

    Matrix4 mover = Matrix;
    mover.m[3][0] = Position.x + c.x;
    mover.m[3][1] = Position.y + c.y + kLift;
    mover.m[3][2] = Position.z + c.z;
    CZPH_Contact contacts[2] = {};
    // The sweep moves mover, and the final Position is read back from it.
    const int32_t swept = collision.MoveEllipsoid(mover, radii, m, &contacts[0], 0, 1);
    PrevPos = Position;
    // The drop covers one gravity step plus the lift: at dt 0.02 that is 10 + 10 = 20 units.
    const int32_t dropped =
        collision.MoveEllipsoid(mover, radii, Vector3(0.0f, -kGravity * dt - kLift, 0.0f), &contacts[1], 1, 1);

    Sliding = 0;
    if (swept || dropped) {
        // The ground action plays on any contact while falling, but Falling clears only on an
        // upward normal or on embedding.
        if (Falling) {
            PlayAction((Falling & kFallStanding) ? kGroundStanding : (Falling & kForwardJump) ? kGroundForward
                                                                                              : kGroundBackward,
                       time.time, 0);
            if (contacts[0].normal.y >= kUpward || contacts[1].normal.y >= kUpward) Falling = 0;
        }
        if (contacts[0].embedded || contacts[1].embedded) Falling = 0;
        // The contacts start zeroed, so a hit on the sweep alone leaves normal.y at 0 and sets
        // Sliding.
        if (contacts[1].normal.y < kStandable) Sliding = 1;
    }
    Position = Vector3(mover.m[3][0] - c.x, mover.m[3][1] - c.y, mover.m[3][2] - c.z);
    Matrix.m[3][0] = Position.x;
    Matrix.m[3][1] = Position.y;
    Matrix.m[3][2] = Position.z;
    // Nonzero when either sweep reports embedding.
    return contacts[0].embedded | contacts[1].embedded;
}
