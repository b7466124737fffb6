#pragma once
#include "Engine/core/EngineEvent.h"
#include "Engine/model/AnimChannel.h"

#include <cstdint>

// How channel 0 is played, with channel 1 and the overlay channel.
enum CZPH_AnimMode : int32_t {
    kAnimPlayInPlace = 0,                                 // channel 0; the root bone keeps no translation
    kAnimCrossFadeInPlace = 1,                            // channel 0 fading into channel 1, no root translation
    kAnimPlay = 2,                                        // channel 0, with the overlay when it is on
    kAnimCrossFade = 3,                                   // channel 0 fading into channel 1, with the overlay
};

// What one user of a shared animation set plays: kept by the user, zeroed at its start and changed only by
// the set's playback operations. A channel without records is off.
struct CZPH_AnimPlayState {
    CZPH_AnimChannel channel0;
    CZPH_AnimChannel channel1;
    CZPH_AnimChannel overlay;                             // its offset is its start time
    CZPH_EventHandler* handler = nullptr;                 // receives the key events; or none
    int32_t loop = 0;                                     // 1 = loop
    float startTime = 0.0f;
    float lastEventTime = 0.0f;                           // where the last key-event call stopped
};
