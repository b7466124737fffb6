#pragma once
#include "Engine/character/CharWithAttachments.h"

#include <cstdint>

// The player's own character: the movement keys become actions, turns and jumps. The level-of-detail list
// treats it as nearest of all.
class CZPH_PlayerChar : public CZPH_CharWithAttachments {
public:
    // Movement flag bits of the input step.
    static constexpr uint32_t kMove = 1, kBackward = 2, kRun = 4, kTurnLeft = 8, kTurnRight = 16, kJump = 32;
    static constexpr float kBaseTurnSpeed = 1.2217305f;    // radians per second
    static constexpr float kMaxTurnSpeed = 2.1816616f;
    static constexpr float kJumpInterval = 3.00001f;       // seconds between accepted jumps

    CZPH_PlayerChar();
    ~CZPH_PlayerChar() override;

    // The input step of one frame; ignored while a cross-fade, a jump or a fall runs.
    void ApplyMoveInput(uint32_t flags, const CZPH_FrameTime& time);

    float LastJumpTime = -1.0f;
    float TurnSpeed = kBaseTurnSpeed;

private:
    bool AcceptJump(float t);
};
