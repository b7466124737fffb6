#pragma once
// Inside the sound layer only: the OpenAL objects behind a device and its buffers.
#include "platform/sound/DirectSound.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace plat::sound {

// Every OpenAL call and every field below is taken under this one lock; it is the innermost lock of
// the program (nothing is called back while it is held).
std::recursive_mutex& SoundLock();

struct ListenerParams {
    D3DVECTOR position;
    D3DVECTOR velocity;
    D3DVECTOR front{0.0f, 0.0f, 1.0f};
    D3DVECTOR top{0.0f, 1.0f, 0.0f};
    float distanceFactor = 1.0f;
    float dopplerFactor = 1.0f;
    float rolloffFactor = 1.0f;
};

// A slice of the ring handed to OpenAL.
struct QueuedChunk {
    ALuint buffer = 0;
    DWORD offset = 0;
    DWORD bytes = 0;
};

struct BufferState {
    DWORD flags = 0;
    WAVEFORMATEX format;
    std::vector<uint8_t> data;
    ALuint source = 0;
    ALenum alFormat = 0;
    bool expandMono = false;        // a 2D mono buffer is heard on both speakers at full level
    DWORD chunkBytes = 0;

    std::deque<QueuedChunk> queued;
    std::vector<ALuint> spare;
    DWORD position = 0;             // the play cursor while stopped
    DWORD headOffset = 0;           // ring offset where the oldest queued chunk begins
    DWORD feedOffset = 0;           // ring offset of the next chunk to queue: the write cursor
    DWORD lastCursor = 0;
    bool playing = false;
    bool looping = false;
    bool fedToEnd = false;
    bool lost = false;
    LONG volume = 0;
    std::vector<DSBPOSITIONNOTIFY> notifies;

    DS3DBUFFER applied3D;
    DS3DBUFFER pending3D;
};

struct DeviceState {
    ~DeviceState();

    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    bool efx = false;
    bool directChannels = false;
    DWORD cooperativeLevel = 0;
    WAVEFORMATEX primaryFormat;
    LONG primaryVolume = 0;
    ListenerParams appliedListener;
    ListenerParams pendingListener;
    std::vector<BufferState*> buffers;
    uint32_t failingRestores = 0;

    std::thread pumpThread;
    std::atomic<bool> pumpRun{false};
};

// Takes the sound lock and makes the device's context current.
class DeviceGuard {
public:
    explicit DeviceGuard(DeviceState& device);
private:
    std::lock_guard<std::recursive_mutex> m_lock;
};

// Moves every playing buffer of the device on: takes back what OpenAL has played, advances the cursor,
// appends the notifications it passed to `signalled`, queues more of the ring and ends non-looping
// buffers at their end. Runs under the sound lock.
void PumpDevice(DeviceState& device, std::vector<Event*>& signalled);

// The loopback sound output while a DrivenOutput lives (0 when none).
uint32_t DrivenRate();
void RegisterDrivenDevice(DeviceState* device);
void UnregisterDrivenDevice(DeviceState* device);

} // namespace plat::sound
