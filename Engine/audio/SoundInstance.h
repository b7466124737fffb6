#pragma once
#include "Engine/audio/SoundBuffer.h"
#include "Engine/audio/SoundStream.h"
#include "Engine/core/MathLib.h"

#include <cstdint>

// One sound of the audio manager's pool: the buffer it plays, its id, when it started and where it is.
// Records link themselves into the manager's lists (free, cache, one-shot, looping).
struct CZPH_SoundInstance {
    enum Flags : uint32_t {
        kLoop = 0x1,            // played looping; kept in the looping list
        kPositional = 0x2,      // moved to its current position at every update tick
        kActive = 0x4,
        kHeld = 0x10,           // made by LoadSound: stays in the looping list until released
    };

    virtual ~CZPH_SoundInstance() = default;

    // The buffer heard: the stream's own buffer for music, else the effect buffer.
    CZPH_SoundBuffer* Heard() { return m_stream ? m_stream->Buffer() : m_buffer; }

    CZPH_SoundInstance* m_prev = nullptr;
    CZPH_SoundInstance* m_next = nullptr;
    CZPH_SoundBuffer* m_buffer = nullptr;
    CZPH_SoundStream* m_stream = nullptr;
    uint32_t m_id = 0;                          // the sound-list index
    float m_startTime = 0.0f;                   // seconds of the engine clock
    const Matrix4* m_object = nullptr;          // followed: its translation row, raised 50 units
    Vector3 m_position{0.0f, 0.0f, 0.0f};       // world position when no object is followed
    uint32_t m_flags = 0;
};

// A sound asked for through the queue, played at a later update by nearness.
struct CZPH_SoundRequest {
    virtual ~CZPH_SoundRequest() = default;

    CZPH_SoundRequest* m_prev = nullptr;
    CZPH_SoundRequest* m_next = nullptr;
    uint32_t m_id = 0;
    uint32_t m_flags = 0;
    float m_time = 0.0f;
    Vector3 m_position{0.0f, 0.0f, 0.0f};
    int32_t m_key = 0;                          // squared distance to the listener / 100
};
