#pragma once
#include "Engine/model/AnimRecord.h"
#include "Engine/core/MathLib.h"

#include <cstdint>
#include <vector>

// One playback channel: which animation of a set (or entry of a path set) it plays and where it stands in
// it. Tracks are sampled at the channel's frame, fraction and frame position; frame position = time x
// frames per second of the animation.
struct CZPH_AnimChannel {
    const std::vector<CZPH_AnimRecord>* animations = nullptr;   // the set's records; none = channel off
    int32_t animation = 0;                                // index into animations
    int32_t frame = 0;                                    // the key sampled
    float time = 0.0f;                                    // seconds into the animation
    float framePosition = 0.0f;
    float fraction = 0.0f;                                // framePosition - frame; interpolates towards frame + 1
    int32_t mode = 0;                                     // meaningful in channel 0 only
    float blendLength = 0.0f;                             // seconds
    float inverseBlendLength = 0.0f;
    float offset = 0.0f;                                  // time offset, or the overlay's start time
    float weight = 0.0f;                                  // how far a cross-fade has gone towards the other channel
    const Vector3* bonePositions = nullptr;               // one per bone of the set, replacing the position keys; or none
    const Matrix4* bindMatrices = nullptr;                // one per bone of the set, replacing the bind matrices; or none
    int32_t loop = 0;
};
