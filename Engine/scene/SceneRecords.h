#pragma once
#include "platform/gfx/D3D9Types.h"

#include <cstdint>
#include <string>
#include <vector>

struct CZPH_SoundInstance;
class CZPH_SceneEntity;

// The records a scene file fills, beside the lights (SceneLight.h) and billboards (Billboard.h). Names are
// kept as the file's texts.

struct CZPH_SceneEnvironment {
    std::string names[5];                                  // sky textures 1 to 4, sky model (empty before 15)
    float valueA = 0.0f;                                   // cloud layers of the sky
    int32_t valueB = 0;
    float minViewDistance = 0.0f;
};

// One key of a time-of-day track as the engine interpolates it.
struct CZPH_TrackKey {
    float time = 0.0f;                                     // seconds of the day
    uint32_t values[3] = {};
};

struct CZPH_SceneBox {
    plat::D3DMATRIX matrix;                                // the last row is the centre
    plat::D3DVECTOR halfExtents;
    int32_t type = 0;
    uint32_t roleFlags = 0;                                // kBoxFog marks a fog box
    int32_t roleValue = 0;                                 // a fog box's preset id, 0 for none
    int32_t collisionMark = 0;                             // bookkeeping of the collision part
    int32_t collisionCell = -1;
    int32_t collisionNext = 0;
    int32_t gridRange[4] = {-1, -1, -1, -1};               // columns and rows the portal grid linked it into
    CZPH_SceneEntity* owner = nullptr;                     // null for boxes read from the file
};
inline constexpr uint32_t kBoxSolid = 0x1;
inline constexpr uint32_t kBoxFog = 0x4;
inline constexpr uint32_t kBoxMusic = 0x20;                 // its role value: the music of the place

struct CZPH_SceneSound {
    CZPH_SoundInstance* playing = nullptr;                 // the looping or chance sound it started
    plat::D3DMATRIX matrix;                                // the sound follows its last row
    int32_t soundId = 0;
    uint32_t flags = 0;                                    // bit 0 looping, bit 1 time window
    float windowStart = 0.0f;                              // seconds of the day
    float windowEnd = 0.0f;
    float interval = 0.0f;                                 // seconds
    int32_t chance = 0;                                    // percent
    float nextPlay = 0.0f;
    int32_t value = 0;
};

struct CZPH_AmbientSpawner {
    plat::D3DMATRIX matrix;
    plat::D3DVECTOR position;                              // the matrix's last row
    plat::D3DVECTOR extent;
    uint32_t flags = 0;
    float lifetime = 0.0f;
    float windowStart = 0.0f;
    float windowEnd = 0.0f;
    float lastSpawn = 0.0f;
    float interval = 0.0f;
    int32_t chance = 0;
    int32_t animationIndex = 0;
    std::string spawnName;                                 // effect name, or the game object's model file
    std::string animationSet;
};
