#pragma once
#include "Engine/core/MathLib.h"
#include "Engine/core/Timers.h"

#include <cstdint>

class CHandle;

// What the world entry sets up for the frames in the world: the own character's engine object and
// presentation, the movement and combat words, the area tracking and the own sounds.
struct MVL_WorldEntryState {
    static constexpr int32_t kNoArea = -1;

    CHandle* avatar = nullptr;               // the own character in the engine, none between worlds
    bool firstEntry = false;                 // the scene load started from the menus
    uint32_t sceneMusic = 0;                 // the scene's default music
    uint32_t appearance = 0;                 // the own character's packed appearance
    uint8_t characterType = 0;               // the appearance's low 4 bits
    uint16_t stance = 0;
    uint32_t drawnWeapon = 0;                // 0 when none is drawn
    uint8_t allowedMoveMode = 2;             // the fastest mode the server allows
    uint32_t lastTargetId = 0;               // the last entity that hit the player, which its key targets again
    uint32_t followedId = 0;
    uint32_t moveFlags = 0;                  // the own movement input
    bool autoRun = false;
    bool workWindowOpen = false;
    int32_t areaId = kNoArea;
    uint32_t hurtSound = 0;
    uint32_t deathSound = 0;
    // Entity states, presentation and the compass
    float alphaChange = 0.0f;                // the own character's alpha change per second
    bool deathNoticeShown = false;
    uint32_t areaMusic = 0;                  // the music of the place last asked
    float compassShown = 0.0f;               // radians in [0, 2 pi]
    float compassTarget = 0.0f;
};
