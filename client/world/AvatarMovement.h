#pragma once
#include "Engine/core/MathLib.h"

#include <cstdint>

class CZPH_CharEffect;

// The own character's movement between frames: what the last frame moved with, the near-camera fade, the
// running action and jump, and what the last position report carried.
struct MVL_AvatarMovement {
    // Movement flags handed to the own character.
    static constexpr uint32_t kForward = 0x01, kBackward = 0x03, kBackBit = 0x02, kRun = 0x04, kTurnLeft = 0x08,
                              kTurnRight = 0x10, kJump = 0x20;
    // The near-camera fade.
    static constexpr int32_t kShown = 0, kFadingOut = 1, kHidden = 2, kFadingIn = 3;

    uint8_t speedByte = 0;                   // 0 standing, 1 walking, 2 running, 3 sprinting forward
    int32_t fadeState = kShown;
    float alpha = 1.0f;
    float alphaChange = 0.5f;                // the translucent state's pulse, per second
    bool jumpRunning = false;
    bool standUpAsked = false;               // cleared when the own state changes
    bool motionBlurOn = false;
    float runRate = 1.0f;                    // the run animation's playback rate: run speed / 230
    bool standingReportDue = false;          // a standing report waits one tick in two
    Vector3 lastSent{0.0f, 0.0f, 0.0f};
    CZPH_CharEffect* moveMarker = nullptr;   // the click-to-move marker, none while it is not shown
};

// The orbit camera's own values and the automatic turn behind the own character.
struct MVL_CameraControl {
    int32_t cameraMode = 0;                  // the setting: 1 orbit, 0 chase
    float orbitYaw = 0.0f;
    float orbitPitch = 0.0f;
    float orbitDistance = 200.0f;
    float chaseDistance = 200.0f;
    bool turning = false;
    float turnRate = 0.0f;                   // radians per second
    uint32_t lastTurnTick = 0;
};
