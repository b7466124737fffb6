/*
 * Plays DirectSound-style sound buffers through OpenAL. Each secondary buffer keeps its whole
 * sound in a byte ring. Playing means copying 20 ms slices of the ring into OpenAL buffers queued
 * on one source, at most four at a time. A pump takes back the played slices, advances the play
 * cursor, sets the notification events that were passed and queues more. The pump runs from a
 * thread every 5 ms, from the loopback driver after RegisterDrivenDevice, or from
 * GetCurrentPosition and GetStatus. Each public call takes the sound lock through DeviceGuard.
 * Listener and 3D buffer settings keep a pending and an applied copy, and deferred changes reach
 * OpenAL only through CommitDeferredSettings. The device, primary buffer, listener and buffers
 * share one DeviceState through shared_ptr, so it lives as long as any of them.
 */
#include "platform/sound/DirectSound.h"

#include "platform/sound/DeviceState.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace plat::sound {
namespace {

// OpenAL's speed of sound in metres per second; DirectSound's distance factor turns it into units.
constexpr float kSpeedOfSound = 343.3f;
// Each queued slice holds 20 ms; four of them keep the output fed between pump passes.
constexpr DWORD kChunkMs = 20;
constexpr size_t kQueueDepth = 4;
// A quarter of one slice. A finished slice is taken back and replaced long before the four queued
// slices (80 ms) run out.
constexpr auto kPumpInterval = std::chrono::milliseconds(5);

// Millibels to linear amplitude as 10^(mB/2000). For example 0 gives 1.0 and -600 gives about
// 0.501. Anything at or below DSBVOLUME_MIN gives exact silence instead of a tiny gain.
float GainOf(LONG mB) {
    if (mB <= DSBVOLUME_MIN) return 0.0f;
    return std::pow(10.0f, static_cast<float>(mB) / 2000.0f);
}

// DirectSound is left-handed, OpenAL right-handed: mirror the z axis.
void SetVector(ALuint source, ALenum param, const D3DVECTOR& v) { alSource3f(source, param, v.x, v.y, -v.z); }

// Accepts only 8- or 16-bit PCM, mono or stereo, whose block size and byte rate agree with the
// other fields. For example, 22050 Hz 16-bit stereo needs nBlockAlign 4 and nAvgBytesPerSec 88200.
// The slice arithmetic and Upload rely on these fields agreeing.
bool ValidFormat(const WAVEFORMATEX& f) {
    if (f.wFormatTag != WAVE_FORMAT_PCM) return false;
    if (f.nChannels < 1 || f.nChannels > 2) return false;
    if (f.wBitsPerSample != 8 && f.wBitsPerSample != 16) return false;
    if (f.nSamplesPerSec < 100 || f.nSamplesPerSec > 200000) return false;
    if (f.nBlockAlign != f.nChannels * f.wBitsPerSample / 8) return false;
    return f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
}

// Rejects NaN and infinities before they reach OpenAL.
bool ValidVector(const D3DVECTOR& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The comparisons with 0.0f also reject NaN distances, because a NaN compares false.
bool Valid3D(const DS3DBUFFER& p) {
    return ValidVector(p.vPosition) && ValidVector(p.vVelocity) && ValidVector(p.vConeOrientation) &&
           p.dwInsideConeAngle <= 360 && p.dwOutsideConeAngle <= 360 && p.dwInsideConeAngle <= p.dwOutsideConeAngle &&
           p.lConeOutsideVolume >= DSBVOLUME_MIN && p.lConeOutsideVolume <= DSBVOLUME_MAX && p.flMinDistance > 0.0f &&
           p.flMaxDistance > 0.0f && std::isfinite(p.flMinDistance) && std::isfinite(p.flMaxDistance) &&
           p.dwMode <= DS3DMODE_DISABLE;
}

// Pushes the applied copy, never the pending one, onto the source. Head-relative and disabled
// modes both make the source relative. Disabled mode also puts the source still at the listener
// with rolloff 0, so distance makes no difference to it. OpenAL has no global rolloff, so the
// listener's factor is set on each source.
void ApplyBuffer3D(BufferState& b, float rolloff) {
    const DS3DBUFFER& p = b.applied3D;
    const bool relative = p.dwMode != DS3DMODE_NORMAL;
    alSourcei(b.source, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE);
    SetVector(b.source, AL_POSITION, p.dwMode == DS3DMODE_DISABLE ? D3DVECTOR{} : p.vPosition);
    SetVector(b.source, AL_VELOCITY, p.dwMode == DS3DMODE_DISABLE ? D3DVECTOR{} : p.vVelocity);
    SetVector(b.source, AL_DIRECTION, p.vConeOrientation);
    alSourcef(b.source, AL_CONE_INNER_ANGLE, static_cast<float>(p.dwInsideConeAngle));
    alSourcef(b.source, AL_CONE_OUTER_ANGLE, static_cast<float>(p.dwOutsideConeAngle));
    alSourcef(b.source, AL_CONE_OUTER_GAIN, GainOf(p.lConeOutsideVolume));
    alSourcef(b.source, AL_REFERENCE_DISTANCE, p.flMinDistance);
    alSourcef(b.source, AL_MAX_DISTANCE, p.flMaxDistance);
    alSourcef(b.source, AL_ROLLOFF_FACTOR, p.dwMode == DS3DMODE_DISABLE ? 0.0f : rolloff);
}

// Pushes the applied listener copy. Speed of sound is expressed in units: with 0.5 m per unit,
// sound travels 343.3 / 0.5 = 686.6 units per second. Every 3D buffer is re-applied because the
// rolloff factor lives on each source.
void ApplyListener(DeviceState& d) {
    const ListenerParams& l = d.appliedListener;
    alListener3f(AL_POSITION, l.position.x, l.position.y, -l.position.z);
    alListener3f(AL_VELOCITY, l.velocity.x, l.velocity.y, -l.velocity.z);
    const float orientation[6] = {l.front.x, l.front.y, -l.front.z, l.top.x, l.top.y, -l.top.z};
    alListenerfv(AL_ORIENTATION, orientation);
    alDopplerFactor(l.dopplerFactor);
    alSpeedOfSound(kSpeedOfSound / l.distanceFactor);
    for (BufferState* b : d.buffers)
        if (b->flags & DSBCAPS_CTRL3D) ApplyBuffer3D(*b, l.rolloffFactor);
}

// Copies a slice of the ring into an OpenAL buffer, widening a 2D mono slice to two equal channels.
void Upload(BufferState& b, ALuint alBuffer, DWORD offset, DWORD bytes) {
    const uint8_t* src = b.data.data() + offset;
    // Drops a partial frame at the end. With 4-byte frames, 10 bytes become 8.
    bytes -= bytes % b.format.nBlockAlign;
    const ALsizei rate = static_cast<ALsizei>(b.format.nSamplesPerSec);
    if (!b.expandMono) {
        alBufferData(alBuffer, b.alFormat, src, static_cast<ALsizei>(bytes), rate);
        return;
    }
    // Writes each mono sample twice, as left and then right. An 8-bit sample at byte 3 goes to
    // wide[6] and wide[7]. A 16-bit sample at bytes 2..3 goes to wide[4..5] and wide[6..7].
    const size_t sampleBytes = b.format.wBitsPerSample / 8;
    std::vector<uint8_t> wide(bytes * 2);
    for (size_t i = 0; i < bytes; i += sampleBytes) {
        std::memcpy(&wide[i * 2], src + i, sampleBytes);
        std::memcpy(&wide[i * 2 + sampleBytes], src + i, sampleBytes);
    }
    alBufferData(alBuffer, b.alFormat, wide.data(), static_cast<ALsizei>(wide.size()), rate);
}

// Tops the source's queue up to kQueueDepth slices, starting at feedOffset. At the ring's end,
// feedOffset goes back to 0; a looping buffer continues from there and any other buffer marks
// fedToEnd. Example: 16-bit mono at 22050 Hz gives 882-byte slices. A 2000-byte ring is then fed
// as 0..882, 882..1764 and 1764..2000 (236 bytes), before wrapping.
void Feed(BufferState& b) {
    const DWORD size = static_cast<DWORD>(b.data.size());
    while (b.queued.size() < kQueueDepth && !b.fedToEnd) {
        // Clipping to the bytes left before the ring's end keeps a slice from ever crossing the
        // end.
        const DWORD bytes = std::min(b.chunkBytes, size - b.feedOffset);
        // A ring whose size is not a whole number of frames ends in a piece of a frame: never heard.
        if (bytes < b.format.nBlockAlign) {
            b.feedOffset = 0;
            if (!b.looping) b.fedToEnd = true;
            // The loop condition reads fedToEnd again, so a non-looping buffer stops feeding here
            // while a looping one starts again at 0.
            continue;
        }
        ALuint alBuffer = 0;
        // Buffers handed back by Unqueue are reused, so new OpenAL buffers are generated only
        // while the queue is deeper than it has been before.
        if (!b.spare.empty()) {
            alBuffer = b.spare.back();
            b.spare.pop_back();
        } else {
            alGenBuffers(1, &alBuffer);
        }
        Upload(b, alBuffer, b.feedOffset, bytes);
        alSourceQueueBuffers(b.source, 1, &alBuffer);
        // The offset and length are kept so that Unqueue can move headOffset and LiveCursor can
        // bound the position inside this slice.
        b.queued.push_back({alBuffer, b.feedOffset, bytes});
        b.feedOffset += bytes;
        if (b.feedOffset >= size) {
            b.feedOffset = 0;
            if (!b.looping) b.fedToEnd = true;
        }
    }
}

// Takes back the oldest slices first, in OpenAL's queue order, and keeps their buffers as spares.
// headOffset follows the new front slice. When the queue empties, headOffset is the end of the
// last slice modulo the ring size: a 236-byte slice at 1764 in a 2000-byte ring leaves it at 0.
void Unqueue(BufferState& b, size_t count) {
    const DWORD size = static_cast<DWORD>(b.data.size());
    for (size_t i = 0; i < count && !b.queued.empty(); ++i) {
        QueuedChunk c = b.queued.front();
        b.queued.pop_front();
        alSourceUnqueueBuffers(b.source, 1, &c.buffer);
        b.spare.push_back(c.buffer);
        b.headOffset = b.queued.empty() ? (c.offset + c.bytes) % size : b.queued.front().offset;
    }
}

// Slices OpenAL has finished are unqueued first, so the sample offset then counts from the slice
// now at the front. The cursor is headOffset plus frames times block size, capped at that slice's
// length and wrapped. Example: headOffset 882 and 100 frames of 2 bytes give 1082.
DWORD LiveCursor(BufferState& b) {
    ALint processed = 0;
    alGetSourcei(b.source, AL_BUFFERS_PROCESSED, &processed);
    Unqueue(b, static_cast<size_t>(std::max(processed, 0)));
    if (b.queued.empty()) return b.headOffset;
    ALint frames = 0;
    alGetSourcei(b.source, AL_SAMPLE_OFFSET, &frames);
    const DWORD into = std::min<DWORD>(static_cast<DWORD>(std::max(frames, 0)) * b.format.nBlockAlign, b.queued.front().bytes);
    return (b.headOffset + into) % static_cast<DWORD>(b.data.size());
}

// Appends the notifications whose offsets the cursor passed going from `from` to `to` (`wrapped` when
// it went round the end of the ring on the way).
void Passed(const BufferState& b, DWORD from, DWORD to, bool wrapped, std::vector<Event*>& signalled) {
    // Without a wrap, an offset counts when it lies in [from, to). With a wrap, it counts in
    // [from, end) or [0, to). For example, going from 1800 to 200 in a 2000-byte ring fires
    // offsets 1900 and 100 but not 1000.
    for (const DSBPOSITIONNOTIFY& n : b.notifies) {
        const DWORD at = n.dwOffset;
        const bool crossed = wrapped ? (at >= from || at < to) : (at >= from && at < to);
        if (crossed && n.hEventNotify) signalled.push_back(n.hEventNotify);
    }
}

// Returns every queued buffer to the spares and detaches them from the source. The stopped
// position is left to the caller.
void StopSource(BufferState& b) {
    alSourceStop(b.source);
    Unqueue(b, b.queued.size());
    alSourcei(b.source, AL_BUFFER, 0);
    b.playing = false;
    b.fedToEnd = false;
}

// The head, write and last cursor all begin at `from`, so the first pump measures passed
// notifications from there. Feed runs before alSourcePlay so that the source has data when it
// starts.
void StartSource(BufferState& b, DWORD from) {
    b.headOffset = from;
    b.feedOffset = from;
    b.lastCursor = from;
    b.fedToEnd = false;
    Feed(b);
    alSourcePlay(b.source);
    b.playing = true;
}

// Only playing buffers are pumped. The cursor is read once, and the slices that are done are
// reclaimed before anything new is queued.
void PumpBuffer(BufferState& b, std::vector<Event*>& signalled) {
    if (!b.playing) return;
    const DWORD size = static_cast<DWORD>(b.data.size());
    const DWORD before = b.lastCursor;
    const DWORD cursor = LiveCursor(b);
    if (b.queued.empty() && b.fedToEnd) {
        // A buffer played once stops at its end with its cursor back at the start.
        Passed(b, before, size, false, signalled);
        StopSource(b);
        b.position = 0;
        b.lastCursor = 0;
        return;
    }
    // A cursor below its previous value means it went round the end of the ring.
    if (cursor != before) Passed(b, before, cursor, cursor < before, signalled);
    b.lastCursor = cursor;
    Feed(b);
    ALint state = 0;
    alGetSourcei(b.source, AL_SOURCE_STATE, &state);
    // OpenAL stops a source whose queue ran dry between passes, so the source is restarted once
    // new slices are queued.
    if (state != AL_PLAYING && !b.queued.empty()) alSourcePlay(b.source);   // starved: carry on
}

// The context stays null until Initialize succeeds, so every call made earlier fails with
// DSERR_UNINITIALIZED.
HRESULT Check(DeviceState& d) { return d.context ? DS_OK : DSERR_UNINITIALIZED; }

// The lock is held only for one pass and the event sets that follow it, and is released during the
// sleep. The vector is reused from pass to pass.
void PumpLoop(DeviceState* d) {
    std::vector<Event*> signalled;
    while (d->pumpRun.load()) {
        {
            DeviceGuard guard(*d);
            signalled.clear();
            PumpDevice(*d, signalled);
            for (Event* e : signalled) e->Set();
        }
        std::this_thread::sleep_for(kPumpInterval);
    }
}

} // namespace

bool operator==(const GUID& a, const GUID& b) {
    // Data4 is compared as its 8 raw bytes.
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 && std::memcmp(a.Data4, b.Data4, 8) == 0;
}

std::recursive_mutex& SoundLock() {
    // One lock shared by every device, created on first use.
    static std::recursive_mutex lock;
    return lock;
}

DeviceGuard::DeviceGuard(DeviceState& device) : m_lock(SoundLock()) {
    // Before Initialize there is no context, so nothing is made current. Otherwise the context is
    // switched only when another one is current.
    if (device.context && alcGetCurrentContext() != device.context) alcMakeContextCurrent(device.context);
}

void PumpDevice(DeviceState& device, std::vector<Event*>& signalled) {
    for (BufferState* b : device.buffers) PumpBuffer(*b, signalled);
}

DeviceState::~DeviceState() {
    // The pump thread is joined before the lock is taken, because each pump pass takes that lock
    // and would wait for it forever.
    if (pumpThread.joinable()) {
        pumpRun.store(false);
        pumpThread.join();
    }
    std::lock_guard<std::recursive_mutex> lock(SoundLock());
    // Unregistered first so the driver stops pumping this state. The context is made non-current
    // before it is destroyed.
    if (loopback) UnregisterDrivenDevice(this);
    if (context) {
        if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
}

// ---- device

DirectSound8::DirectSound8() : m_state(std::make_shared<DeviceState>()) {
    // Until SetFormat, the primary format is 22050 Hz 8-bit stereo: 2-byte frames, 44100 bytes per
    // second.
    m_state->primaryFormat.wFormatTag = WAVE_FORMAT_PCM;
    m_state->primaryFormat.nChannels = 2;
    m_state->primaryFormat.nSamplesPerSec = 22050;
    m_state->primaryFormat.wBitsPerSample = 8;
    m_state->primaryFormat.nBlockAlign = 2;
    m_state->primaryFormat.nAvgBytesPerSec = 44100;
}

DirectSound8::~DirectSound8() = default;

HRESULT DirectSound8::Initialize(const GUID* device) {
    // Only the default device, given as null or GUID_NULL, is accepted.
    if (device && !(*device == GUID_NULL)) return DSERR_NODRIVER;
    std::lock_guard<std::recursive_mutex> lock(SoundLock());
    DeviceState& d = *m_state;
    if (d.context) return DSERR_ALREADYINITIALIZED;
    // While a DrivenOutput lives, the device renders float stereo at its rate into a loopback
    // device. That device is pumped by the driver instead of by a thread. HRTF is turned off on
    // both paths.
    const uint32_t drivenRate = DrivenRate();
    if (drivenRate) {
        d.device = alcLoopbackOpenDeviceSOFT(nullptr);
        if (!d.device) return DSERR_NODRIVER;
        const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                                ALC_FREQUENCY, static_cast<ALCint>(drivenRate), ALC_HRTF_SOFT, ALC_FALSE, 0};
        d.context = alcCreateContext(d.device, attrs);
        d.loopback = true;
    } else {
        d.device = alcOpenDevice(nullptr);
        if (!d.device) return DSERR_NODRIVER;
        const ALCint attrs[] = {ALC_HRTF_SOFT, ALC_FALSE, 0};
        d.context = alcCreateContext(d.device, attrs);
    }
    // The device is closed and the state reset, so a later Initialize starts over.
    if (!d.context) {
        alcCloseDevice(d.device);
        d.device = nullptr;
        d.loopback = false;
        return DSERR_NODRIVER;
    }
    alcMakeContextCurrent(d.context);
    // OpenAL's reference and maximum distance take the buffer's minimum and maximum distances in
    // ApplyBuffer3D.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    // efx gates the EAX property set; directChannels is used by 2D buffers in CreateSoundBuffer.
    d.efx = alcIsExtensionPresent(d.device, "ALC_EXT_EFX") == ALC_TRUE;
    d.directChannels = alIsExtensionPresent("AL_SOFT_direct_channels") == AL_TRUE;
    ApplyListener(d);
    if (d.loopback) {
        RegisterDrivenDevice(&d);
    } else {
        d.pumpRun.store(true);
        d.pumpThread = std::thread(PumpLoop, &d);
    }
    return DS_OK;
}

HRESULT DirectSound8::SetCooperativeLevel(HWND, DWORD level) {
    DeviceGuard guard(*m_state);
    if (HRESULT hr = Check(*m_state); FAILED(hr)) return hr;
    // The window is ignored. The stored level gates PrimaryBuffer::SetFormat.
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    m_state->cooperativeLevel = level;
    return DS_OK;
}

HRESULT DirectSound8::CreatePrimaryBuffer(const DSBUFFERDESC& desc, std::unique_ptr<PrimaryBuffer>& out) {
    DeviceGuard guard(*m_state);
    if (HRESULT hr = Check(*m_state); FAILED(hr)) return hr;
    // A primary buffer description must carry the primary flag, no size and no format. With
    // DSBCAPS_CTRL3D, the buffer also gets a listener.
    if (!(desc.dwFlags & DSBCAPS_PRIMARYBUFFER) || desc.dwBufferBytes != 0 || desc.lpwfxFormat) return DSERR_INVALIDPARAM;
    out.reset(new PrimaryBuffer(m_state, (desc.dwFlags & DSBCAPS_CTRL3D) != 0));
    return DS_OK;
}

HRESULT DirectSound8::CreateSoundBuffer(const DSBUFFERDESC& desc, std::unique_ptr<SoundBuffer>& out) {
    DeviceGuard guard(*m_state);
    DeviceState& d = *m_state;
    if (HRESULT hr = Check(d); FAILED(hr)) return hr;
    if (desc.dwFlags & DSBCAPS_PRIMARYBUFFER) return DSERR_INVALIDPARAM;
    if (!desc.lpwfxFormat || desc.dwBufferBytes < DSBSIZE_MIN || desc.dwBufferBytes > DSBSIZE_MAX) return DSERR_INVALIDPARAM;
    const WAVEFORMATEX& f = *desc.lpwfxFormat;
    if (!ValidFormat(f)) return DSERR_BADFORMAT;
    const bool with3D = (desc.dwFlags & DSBCAPS_CTRL3D) != 0;
    if (with3D && f.nChannels != 1) return DSERR_INVALIDPARAM;   // 3D buffers are mono

    auto b = std::make_unique<BufferState>();
    b->flags = desc.dwFlags;
    b->format = f;
    // Starts as silence: 0x80 is the midpoint of unsigned 8-bit samples, and 0 is silence for
    // signed 16-bit samples.
    b->data.assign(desc.dwBufferBytes, f.wBitsPerSample == 8 ? 0x80 : 0);
    // A 2D mono buffer is uploaded as stereo, so its OpenAL format is a stereo one.
    b->expandMono = !with3D && f.nChannels == 1;
    const bool stereo = f.nChannels == 2 || b->expandMono;
    b->alFormat = f.wBitsPerSample == 8 ? (stereo ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8)
                                        : (stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16);
    // One slice is 20 ms, rounded down to whole frames and never less than one frame. For 11025 Hz
    // 16-bit stereo, 44100 × 20 / 1000 = 882, which rounds down to 880.
    const DWORD chunk = f.nAvgBytesPerSec * kChunkMs / 1000;
    b->chunkBytes = std::max<DWORD>(chunk - chunk % f.nBlockAlign, f.nBlockAlign);
    // Clears any earlier error so that the check reads only alGenSources's own result.
    alGetError();
    alGenSources(1, &b->source);
    if (alGetError() != AL_NO_ERROR) return DSERR_GENERIC;
    alSourcef(b->source, AL_GAIN, 1.0f);
    if (with3D) {
        ApplyBuffer3D(*b, d.appliedListener.rolloffFactor);
    } else {
        // A 2D source sits at the listener with no rolloff, so it is heard without position.
        // Direct channels, where the extension exists, feed its channels straight to the speakers.
        alSourcei(b->source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(b->source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSourcef(b->source, AL_ROLLOFF_FACTOR, 0.0f);
        if (d.directChannels) alSourcei(b->source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    }
    // A raw pointer is registered for the pumps; ~SoundBuffer removes it.
    d.buffers.push_back(b.get());
    out.reset(new SoundBuffer(m_state, std::move(b)));
    return DS_OK;
}

// Stops and marks every buffer lost. The next `failingRestores` Restore calls on any buffer of
// this device fail, because the count is shared by the whole device.
void DirectSound8::SimulateBufferLoss(uint32_t failingRestores) {
    DeviceGuard guard(*m_state);
    m_state->failingRestores = failingRestores;
    for (BufferState* b : m_state->buffers) {
        if (b->playing) StopSource(*b);
        b->lost = true;
    }
}

// ---- primary buffer and listener

PrimaryBuffer::PrimaryBuffer(std::shared_ptr<DeviceState> device, bool with3D) : m_device(std::move(device)) {
    if (with3D) m_listener.reset(new Listener3D(m_device));
}

PrimaryBuffer::~PrimaryBuffer() = default;

HRESULT PrimaryBuffer::SetFormat(const WAVEFORMATEX& format) {
    DeviceGuard guard(*m_device);
    DeviceState& d = *m_device;
    // Needs at least DSSCL_PRIORITY. A non-loopback device that has ALC_SOFT_HRTF is reset at the
    // new rate. A loopback device keeps the rate its driver chose.
    if (d.cooperativeLevel < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    if (!ValidFormat(format)) return DSERR_BADFORMAT;
    d.primaryFormat = format;
    if (!d.loopback && alcIsExtensionPresent(d.device, "ALC_SOFT_HRTF")) {
        const ALCint attrs[] = {ALC_FREQUENCY, static_cast<ALCint>(format.nSamplesPerSec), ALC_HRTF_SOFT, ALC_FALSE, 0};
        if (!alcResetDeviceSOFT(d.device, attrs)) return DSERR_GENERIC;
    }
    return DS_OK;
}

HRESULT PrimaryBuffer::GetFormat(WAVEFORMATEX* out) {
    if (!out) return DSERR_INVALIDPARAM;
    DeviceGuard guard(*m_device);
    *out = m_device->primaryFormat;
    return DS_OK;
}

HRESULT PrimaryBuffer::SetVolume(LONG mB) {
    if (mB < DSBVOLUME_MIN || mB > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    DeviceGuard guard(*m_device);
    m_device->primaryVolume = mB;
    // The listener's gain scales every source of the context, so it acts as the master volume.
    alListenerf(AL_GAIN, GainOf(mB));
    return DS_OK;
}

HRESULT PrimaryBuffer::GetVolume(LONG* out) {
    if (!out) return DSERR_INVALIDPARAM;
    DeviceGuard guard(*m_device);
    *out = m_device->primaryVolume;
    return DS_OK;
}

namespace {

template <typename Change>
HRESULT ChangeListener(DeviceState& d, DWORD apply, Change change) {
    if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED) return DSERR_INVALIDPARAM;
    DeviceGuard guard(d);
    change(d.pendingListener);
    if (apply == DS3D_IMMEDIATE) {
        change(d.appliedListener);
        ApplyListener(d);
    }
    return DS_OK;
}

template <typename Read>
HRESULT ReadListener(DeviceState& d, const void* out, Read read) {
    if (!out) return DSERR_INVALIDPARAM;
    DeviceGuard guard(d);
    read(d.pendingListener);
    return DS_OK;
}

} // namespace

HRESULT Listener3D::GetDistanceFactor(float* out) {
    return ReadListener(*m_device, out, [&](const ListenerParams& l) { *out = l.distanceFactor; });
}
HRESULT Listener3D::GetDopplerFactor(float* out) {
    return ReadListener(*m_device, out, [&](const ListenerParams& l) { *out = l.dopplerFactor; });
}
HRESULT Listener3D::GetRolloffFactor(float* out) {
    return ReadListener(*m_device, out, [&](const ListenerParams& l) { *out = l.rolloffFactor; });
}
HRESULT Listener3D::GetPosition(D3DVECTOR* out) {
    return ReadListener(*m_device, out, [&](const ListenerParams& l) { *out = l.position; });
}
HRESULT Listener3D::GetOrientation(D3DVECTOR* front, D3DVECTOR* top) {
    // `top` is checked here; `front` is checked by ReadListener.
    if (!top) return DSERR_INVALIDPARAM;
    return ReadListener(*m_device, front, [&](const ListenerParams& l) { *front = l.front; *top = l.top; });
}

HRESULT Listener3D::SetDistanceFactor(float metresPerUnit, DWORD apply) {
    // The negated comparison also rejects NaN.
    if (!(metresPerUnit > 0.0f) || !std::isfinite(metresPerUnit)) return DSERR_INVALIDPARAM;
    return ChangeListener(*m_device, apply, [&](ListenerParams& l) { l.distanceFactor = metresPerUnit; });
}
HRESULT Listener3D::SetDopplerFactor(float factor, DWORD apply) {
    if (!(factor >= 0.0f && factor <= DS3D_MAXDOPPLERFACTOR)) return DSERR_INVALIDPARAM;
    return ChangeListener(*m_device, apply, [&](ListenerParams& l) { l.dopplerFactor = factor; });
}
HRESULT Listener3D::SetRolloffFactor(float factor, DWORD apply) {
    if (!(factor >= 0.0f && factor <= DS3D_MAXROLLOFFFACTOR)) return DSERR_INVALIDPARAM;
    return ChangeListener(*m_device, apply, [&](ListenerParams& l) { l.rolloffFactor = factor; });
}
HRESULT Listener3D::SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz, DWORD apply) {
    const D3DVECTOR front{fx, fy, fz}, top{tx, ty, tz};
    if (!ValidVector(front) || !ValidVector(top)) return DSERR_INVALIDPARAM;
    return ChangeListener(*m_device, apply, [&](ListenerParams& l) { l.front = front; l.top = top; });
}
HRESULT Listener3D::SetPosition(float x, float y, float z, DWORD apply) {
    const D3DVECTOR v{x, y, z};
    if (!ValidVector(v)) return DSERR_INVALIDPARAM;
    return ChangeListener(*m_device, apply, [&](ListenerParams& l) { l.position = v; });
}
HRESULT Listener3D::SetVelocity(float x, float y, float z, DWORD apply) {
    const D3DVECTOR v{x, y, z};
    if (!ValidVector(v)) return DSERR_INVALIDPARAM;
    return ChangeListener(*m_device, apply, [&](ListenerParams& l) { l.velocity = v; });
}

// Copies pending to applied for the listener and every 3D buffer. ApplyListener then sends both to
// OpenAL in one go.
HRESULT Listener3D::CommitDeferredSettings() {
    DeviceGuard guard(*m_device);
    DeviceState& d = *m_device;
    d.appliedListener = d.pendingListener;
    for (BufferState* b : d.buffers)
        if (b->flags & DSBCAPS_CTRL3D) b->applied3D = b->pending3D;
    ApplyListener(d);
    return DS_OK;
}

// ---- 3D buffer

SoundBuffer3D::SoundBuffer3D(std::shared_ptr<DeviceState> device, BufferState* buffer)
    : m_device(std::move(device)), m_buffer(buffer), m_propertySet(new KsPropertySet(m_device)) {}

// Each single-field setter below copies the pending record, changes one field and passes it here.
// A deferred change therefore builds on earlier deferred ones, and the whole record is checked
// each time. The sound lock is recursive, so taking the guard again inside a setter is allowed.
HRESULT SoundBuffer3D::Change(const DS3DBUFFER& params, DWORD apply) {
    if (apply != DS3D_IMMEDIATE && apply != DS3D_DEFERRED) return DSERR_INVALIDPARAM;
    if (!Valid3D(params)) return DSERR_INVALIDPARAM;
    DeviceGuard guard(*m_device);
    m_buffer->pending3D = params;
    if (apply == DS3D_IMMEDIATE) {
        m_buffer->applied3D = params;
        ApplyBuffer3D(*m_buffer, m_device->appliedListener.rolloffFactor);
    }
    return DS_OK;
}

HRESULT SoundBuffer3D::GetAllParameters(DS3DBUFFER* out) {
    if (!out) return DSERR_INVALIDPARAM;
    DeviceGuard guard(*m_device);
    *out = m_buffer->pending3D;
    return DS_OK;
}

HRESULT SoundBuffer3D::SetAllParameters(const DS3DBUFFER& params, DWORD apply) { return Change(params, apply); }

HRESULT SoundBuffer3D::GetPosition(D3DVECTOR* out) {
    if (!out) return DSERR_INVALIDPARAM;
    DeviceGuard guard(*m_device);
    *out = m_buffer->pending3D.vPosition;
    return DS_OK;
}

// Non-finite coordinates are rejected by Valid3D in Change.
HRESULT SoundBuffer3D::SetPosition(float x, float y, float z, DWORD apply) {
    DeviceGuard guard(*m_device);
    DS3DBUFFER p = m_buffer->pending3D;
    p.vPosition = {x, y, z};
    return Change(p, apply);
}

HRESULT SoundBuffer3D::GetMinDistance(float* out) {
    if (!out) return DSERR_INVALIDPARAM;
    DeviceGuard guard(*m_device);
    *out = m_buffer->pending3D.flMinDistance;
    return DS_OK;
}

HRESULT SoundBuffer3D::SetMinDistance(float distance, DWORD apply) {
    DeviceGuard guard(*m_device);
    DS3DBUFFER p = m_buffer->pending3D;
    p.flMinDistance = distance;
    return Change(p, apply);
}

HRESULT SoundBuffer3D::GetMaxDistance(float* out) {
    if (!out) return DSERR_INVALIDPARAM;
    DeviceGuard guard(*m_device);
    *out = m_buffer->pending3D.flMaxDistance;
    return DS_OK;
}

HRESULT SoundBuffer3D::SetMaxDistance(float distance, DWORD apply) {
    DeviceGuard guard(*m_device);
    DS3DBUFFER p = m_buffer->pending3D;
    p.flMaxDistance = distance;
    return Change(p, apply);
}

HRESULT SoundBuffer3D::GetMode(DWORD* out) {
    if (!out) return DSERR_INVALIDPARAM;
    DeviceGuard guard(*m_device);
    *out = m_buffer->pending3D.dwMode;
    return DS_OK;
}

// Modes above DS3DMODE_DISABLE are rejected by Valid3D in Change.
HRESULT SoundBuffer3D::SetMode(DWORD mode, DWORD apply) {
    DeviceGuard guard(*m_device);
    DS3DBUFFER p = m_buffer->pending3D;
    p.dwMode = mode;
    return Change(p, apply);
}

HRESULT KsPropertySet::QuerySupport(const GUID& propertySet, DWORD id, DWORD* support) {
    if (!support) return DSERR_INVALIDPARAM;
    DeviceGuard guard(*m_device);
    // Only the EAX 2.0 listener all-parameters property is reported, and only when the device has
    // EFX.
    if (!(propertySet == DSPROPSETID_EAX20_ListenerProperties) || !m_device->efx) return E_NOTIMPL;
    if (id != DSPROPERTY_EAXLISTENER_ALLPARAMETERS) return E_NOTIMPL;
    *support = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
    return DS_OK;
}

// ---- secondary buffer

SoundBuffer::SoundBuffer(std::shared_ptr<DeviceState> device, std::unique_ptr<BufferState> state)
    : m_device(std::move(device)), m_state(std::move(state)) {
    if (m_state->flags & DSBCAPS_CTRL3D) m_3d.reset(new SoundBuffer3D(m_device, m_state.get()));
}

SoundBuffer::~SoundBuffer() {
    DeviceGuard guard(*m_device);
    BufferState& b = *m_state;
    // Stopping returns every queued buffer to the spares, so deleting the spares frees all of this
    // buffer's OpenAL buffers. Removing the state from the device's list keeps later pumps away
    // from it.
    StopSource(b);
    alDeleteSources(1, &b.source);
    if (!b.spare.empty()) alDeleteBuffers(static_cast<ALsizei>(b.spare.size()), b.spare.data());
    auto& list = m_device->buffers;
    list.erase(std::remove(list.begin(), list.end(), &b), list.end());
}

// Hands out pointers straight into the ring. A region that runs past the end is split in two.
// Example: size 2000, offset 1500, 1000 bytes gives 500 bytes at 1500, then 500 bytes at 0. With
// no wrap, ptr2 is null and bytes2 is 0.
HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* bytes1, void** ptr2, DWORD* bytes2, DWORD flags) {
    if (!ptr1 || !bytes1) return DSERR_INVALIDPARAM;
    DeviceGuard guard(*m_device);
    BufferState& b = *m_state;
    if (b.lost) return DSERR_BUFFERLOST;
    const DWORD size = static_cast<DWORD>(b.data.size());
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
    // While playing, the write cursor is feedOffset: the first byte not yet queued to OpenAL.
    if (flags & DSBLOCK_FROMWRITECURSOR) offset = b.playing ? b.feedOffset : b.position;
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    const DWORD first = std::min(bytes, size - offset);
    if (first < bytes && (!ptr2 || !bytes2)) return DSERR_INVALIDPARAM;
    *ptr1 = b.data.data() + offset;
    *bytes1 = first;
    if (ptr2) *ptr2 = first < bytes ? b.data.data() : nullptr;
    if (bytes2) *bytes2 = bytes - first;
    return DS_OK;
}

// Writes already went into the ring, so nothing is copied here; only the pointers are checked.
// Edits are heard when their slice is next queued, and slices already queued keep the old bytes.
HRESULT SoundBuffer::Unlock(void* ptr1, DWORD bytes1, void* ptr2, DWORD bytes2) {
    DeviceGuard guard(*m_device);
    BufferState& b = *m_state;
    uint8_t* begin = b.data.data();
    uint8_t* end = begin + b.data.size();
    auto inside = [&](void* p, DWORD n) {
        auto* q = static_cast<uint8_t*>(p);
        return q >= begin && q <= end && n <= static_cast<size_t>(end - q);
    };
    if (!ptr1 || !inside(ptr1, bytes1)) return DSERR_INVALIDPARAM;
    if (ptr2 && (ptr2 != begin || !inside(ptr2, bytes2))) return DSERR_INVALIDPARAM;
    return DS_OK;
}

HRESULT SoundBuffer::Play(DWORD reserved, DWORD, DWORD flags) {
    // The priority argument is ignored.
    if (reserved != 0) return DSERR_INVALIDPARAM;
    DeviceGuard guard(*m_device);
    BufferState& b = *m_state;
    if (b.lost) return DSERR_BUFFERLOST;
    const bool loop = (flags & DSBPLAY_LOOPING) != 0;
    if (b.playing) {
        // A playing buffer only takes the new looping choice.
        b.looping = loop;
        // Turning looping back on clears fedToEnd, so Feed wraps again instead of ending.
        if (loop) b.fedToEnd = false;
        return DS_OK;
    }
    b.looping = loop;
    StartSource(b, b.position);
    return DS_OK;
}

HRESULT SoundBuffer::Stop() {
    DeviceGuard guard(*m_device);
    BufferState& b = *m_state;
    if (!b.playing) return DS_OK;
    // The live cursor is read before StopSource clears the queue, so a later Play resumes from
    // there.
    const DWORD cursor = LiveCursor(b);
    StopSource(b);
    b.position = cursor;
    return DS_OK;
}

// Pumps first, so the cursors are current and any notifications just passed are set. The play
// cursor is lastCursor and the write cursor is feedOffset.
HRESULT SoundBuffer::GetCurrentPosition(DWORD* play, DWORD* write) {
    DeviceGuard guard(*m_device);
    BufferState& b = *m_state;
    if (b.lost) return DSERR_BUFFERLOST;
    std::vector<Event*> signalled;
    PumpBuffer(b, signalled);
    for (Event* e : signalled) e->Set();
    if (play) *play = b.playing ? b.lastCursor : b.position;
    if (write) *write = b.playing ? b.feedOffset : b.position;
    return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD offset) {
    DeviceGuard guard(*m_device);
    BufferState& b = *m_state;
    if (b.lost) return DSERR_BUFFERLOST;
    if (offset >= b.data.size()) return DSERR_INVALIDPARAM;
    // Rounds down to a frame: with 4-byte frames, 1003 becomes 1000. A playing buffer is requeued
    // from the new offset.
    offset -= offset % b.format.nBlockAlign;
    if (b.playing) {
        StopSource(b);
        StartSource(b, offset);
    } else {
        b.position = offset;
    }
    return DS_OK;
}

HRESULT SoundBuffer::GetStatus(DWORD* status) {
    if (!status) return DSERR_INVALIDPARAM;
    DeviceGuard guard(*m_device);
    BufferState& b = *m_state;
    std::vector<Event*> signalled;
    // The pump may end a non-looping buffer here, so the status it returns reflects that end.
    PumpBuffer(b, signalled);
    for (Event* e : signalled) e->Set();
    *status = (b.playing ? DSBSTATUS_PLAYING : 0) | (b.playing && b.looping ? DSBSTATUS_LOOPING : 0) |
              (b.lost ? DSBSTATUS_BUFFERLOST : 0);
    return DS_OK;
}

HRESULT SoundBuffer::SetVolume(LONG mB) {
    DeviceGuard guard(*m_device);
    BufferState& b = *m_state;
    // Needs DSBCAPS_CTRLVOLUME. The source gain is multiplied by the listener's master gain.
    if (!(b.flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (mB < DSBVOLUME_MIN || mB > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    b.volume = mB;
    alSourcef(b.source, AL_GAIN, GainOf(mB));
    return DS_OK;
}

HRESULT SoundBuffer::GetVolume(LONG* out) {
    if (!out) return DSERR_INVALIDPARAM;
    DeviceGuard guard(*m_device);
    if (!(m_state->flags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    *out = m_state->volume;
    return DS_OK;
}

HRESULT SoundBuffer::Restore() {
    DeviceGuard guard(*m_device);
    BufferState& b = *m_state;
    if (!b.lost) return DS_OK;
    // Each failing call uses up one of the device's shared failures. A successful Restore fills
    // the ring with silence and moves the cursor to 0, keeping the volume and notifications.
    if (m_device->failingRestores > 0) {
        --m_device->failingRestores;
        return DSERR_BUFFERLOST;
    }
    b.lost = false;
    std::fill(b.data.begin(), b.data.end(), b.format.wBitsPerSample == 8 ? 0x80 : 0);
    b.position = 0;
    return DS_OK;
}

HRESULT SoundBuffer::SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* notifies) {
    if (count > 0 && !notifies) return DSERR_INVALIDPARAM;
    DeviceGuard guard(*m_device);
    BufferState& b = *m_state;
    if (!(b.flags & DSBCAPS_CTRLPOSITIONNOTIFY)) return DSERR_CONTROLUNAVAIL;
    // Only while stopped. Each offset must lie inside the ring and carry an event. The new list
    // replaces the old one, and a count of 0 clears it.
    if (b.playing) return DSERR_INVALIDCALL;
    for (DWORD i = 0; i < count; ++i)
        if (notifies[i].dwOffset >= b.data.size() || !notifies[i].hEventNotify) return DSERR_INVALIDPARAM;
    b.notifies.assign(notifies, notifies + count);
    return DS_OK;
}

} // namespace plat::sound
