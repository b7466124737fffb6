#pragma once
#include "Engine/core/MathLib.h"

#include <cstdint>

// The player input's state words, all 0 at start.
struct MVL_InputState {
    int32_t leftHeld = 0;
    int32_t rightHeld = 0;
    int32_t guiTookPress = 0;      // the GUI handled the last button press
    int32_t doubleClick = 0;       // set by the window procedure, consumed by the next left release
    int32_t dragged = 0;
    int32_t lastX = 0;
    int32_t lastY = 0;
    int32_t edge = 0;              // 0 none, 1 left, 2 top, 3 right, 4 bottom
    int32_t worldClickBlock = 0;   // cleared one frame after BlockWorldClick
    int32_t keyBlock = 0;
};

// What the player controls in the world, as the handlers read and set it.
struct MVL_PlayerControl {
    static constexpr int32_t kTargetNormal = 1, kTargetPower = 3, kTargetSkill = 4;
    int32_t cameraCommand = 0;     // a server camera command drives the camera: input is ignored
    int32_t followCamera = 0;      // 1: the camera orbits the own character; 0: the free camera
    int32_t mouseLook = 0;         // 1: the camera turns with plain mouse movement
    int32_t targetingMode = kTargetNormal;
    uint32_t pendingPower = 0;
    uint32_t pendingSkill = 0;
    int32_t cursorMode = 0;        // 2 to 5: the cursor carries something
    int32_t moving = 0;            // click-to-move runs towards moveTarget
    int32_t movingSecond = 0;
    int32_t cameraTurn = 0;        // the camera-turn request of click-to-move
    Vector3 moveTarget{0.0f, 0.0f, 0.0f};
};
