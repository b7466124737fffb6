#pragma once
#include "platform/core/Result.h"
#include "platform/core/WinTypes.h"
#include "platform/sound/Event.h"

#include <cstdint>
#include <memory>
#include <vector>

// The DirectSound 8 subset the engine's sound device uses, over OpenAL Soft: the device with its
// cooperative level, the primary buffer (format, volume, 3D listener), secondary buffers that play from a
// ring of bytes (lock, unlock, play, stop, cursors, status, volume, notifications) and their 3D parameters.
// Volumes are hundredths of a decibel; 3D vectors are in DirectSound's left-handed space.
namespace plat::sound {

struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};
};
bool operator==(const GUID& a, const GUID& b);

inline constexpr GUID GUID_NULL{};
inline constexpr GUID DS3DALG_NO_VIRTUALIZATION{0xC241333F, 0x1C1B, 0x11D2, {0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA}};
inline constexpr GUID DSPROPSETID_EAX20_ListenerProperties{0x0306A6A8, 0xB224, 0x11D2, {0x99, 0xE5, 0x00, 0x00, 0xE8, 0xD8, 0xC7, 0x22}};
inline constexpr DWORD DSPROPERTY_EAXLISTENER_ALLPARAMETERS = 1;
inline constexpr DWORD KSPROPERTY_SUPPORT_GET = 1;
inline constexpr DWORD KSPROPERTY_SUPPORT_SET = 2;

inline constexpr HRESULT DS_OK = 0;
inline constexpr HRESULT DSERR_INVALIDPARAM = E_INVALIDARG;
inline constexpr HRESULT DSERR_GENERIC = E_FAIL;
inline constexpr HRESULT DSERR_CONTROLUNAVAIL = static_cast<HRESULT>(0x8878001Eu);
inline constexpr HRESULT DSERR_INVALIDCALL = static_cast<HRESULT>(0x88780032u);
inline constexpr HRESULT DSERR_PRIOLEVELNEEDED = static_cast<HRESULT>(0x88780046u);
inline constexpr HRESULT DSERR_BADFORMAT = static_cast<HRESULT>(0x88780064u);
inline constexpr HRESULT DSERR_NODRIVER = static_cast<HRESULT>(0x88780078u);
inline constexpr HRESULT DSERR_ALREADYINITIALIZED = static_cast<HRESULT>(0x88780082u);
inline constexpr HRESULT DSERR_BUFFERLOST = static_cast<HRESULT>(0x88780096u);
inline constexpr HRESULT DSERR_UNINITIALIZED = static_cast<HRESULT>(0x887800AAu);

inline constexpr DWORD DSSCL_NORMAL = 1;
inline constexpr DWORD DSSCL_PRIORITY = 2;
inline constexpr DWORD DSSCL_EXCLUSIVE = 3;
inline constexpr DWORD DSSCL_WRITEPRIMARY = 4;

inline constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x1;
inline constexpr DWORD DSBCAPS_LOCSOFTWARE = 0x8;
inline constexpr DWORD DSBCAPS_CTRL3D = 0x10;
inline constexpr DWORD DSBCAPS_CTRLVOLUME = 0x80;
inline constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x100;
inline constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x10000;

inline constexpr DWORD DSBPLAY_LOOPING = 0x1;
inline constexpr DWORD DSBSTATUS_PLAYING = 0x1;
inline constexpr DWORD DSBSTATUS_BUFFERLOST = 0x2;
inline constexpr DWORD DSBSTATUS_LOOPING = 0x4;
inline constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x1;
inline constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x2;

inline constexpr LONG DSBVOLUME_MIN = -10000;
inline constexpr LONG DSBVOLUME_MAX = 0;
inline constexpr DWORD DSBSIZE_MIN = 4;
inline constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

inline constexpr DWORD DS3D_IMMEDIATE = 0;
inline constexpr DWORD DS3D_DEFERRED = 1;
inline constexpr DWORD DS3DMODE_NORMAL = 0;
inline constexpr DWORD DS3DMODE_HEADRELATIVE = 1;
inline constexpr DWORD DS3DMODE_DISABLE = 2;
inline constexpr float DS3D_DEFAULTMINDISTANCE = 1.0f;
inline constexpr float DS3D_DEFAULTMAXDISTANCE = 1000000000.0f;
inline constexpr float DS3D_MAXROLLOFFFACTOR = 10.0f;
inline constexpr float DS3D_MAXDOPPLERFACTOR = 10.0f;
inline constexpr DWORD DS3D_DEFAULTCONEANGLE = 360;

inline constexpr WORD WAVE_FORMAT_PCM = 1;

// The format of a buffer. extraBytes holds the cbSize bytes that follow the record in a file.
struct WAVEFORMATEX {
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    WORD cbSize = 0;
    std::vector<uint8_t> extraBytes;
};

struct DSBUFFERDESC {
    DWORD dwFlags = 0;
    DWORD dwBufferBytes = 0;
    const WAVEFORMATEX* lpwfxFormat = nullptr;
    GUID guid3DAlgorithm;       // plain panning is all this layer does; GUID_NULL or DS3DALG_NO_VIRTUALIZATION
};

struct DSBPOSITIONNOTIFY {
    DWORD dwOffset = 0;
    Event* hEventNotify = nullptr;
};

struct D3DVECTOR {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct DS3DBUFFER {
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
    DWORD dwInsideConeAngle = DS3D_DEFAULTCONEANGLE;
    DWORD dwOutsideConeAngle = DS3D_DEFAULTCONEANGLE;
    D3DVECTOR vConeOrientation{0.0f, 0.0f, 1.0f};
    LONG lConeOutsideVolume = 0;
    float flMinDistance = DS3D_DEFAULTMINDISTANCE;
    float flMaxDistance = DS3D_DEFAULTMAXDISTANCE;
    DWORD dwMode = DS3DMODE_NORMAL;
};

class DirectSound8;
struct DeviceState;
struct BufferState;

// The EAX property set of a 3D buffer. Listener reverb is answered from OpenAL Soft's EFX extension.
class KsPropertySet {
public:
    HRESULT QuerySupport(const GUID& propertySet, DWORD id, DWORD* support);

private:
    friend class SoundBuffer3D;
    explicit KsPropertySet(std::shared_ptr<DeviceState> device) : m_device(std::move(device)) {}
    std::shared_ptr<DeviceState> m_device;
};

// The 3D listener, taken from a primary buffer made with DSBCAPS_CTRL3D. Deferred settings wait for
// CommitDeferredSettings, which also applies the deferred settings of every 3D buffer of the device.
class Listener3D {
public:
    HRESULT GetDistanceFactor(float* out);
    HRESULT GetDopplerFactor(float* out);
    HRESULT GetRolloffFactor(float* out);
    HRESULT GetOrientation(D3DVECTOR* front, D3DVECTOR* top);
    HRESULT GetPosition(D3DVECTOR* out);
    HRESULT SetDistanceFactor(float metresPerUnit, DWORD apply);
    HRESULT SetDopplerFactor(float factor, DWORD apply);
    HRESULT SetRolloffFactor(float factor, DWORD apply);
    HRESULT SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz, DWORD apply);
    HRESULT SetPosition(float x, float y, float z, DWORD apply);
    HRESULT SetVelocity(float x, float y, float z, DWORD apply);
    HRESULT CommitDeferredSettings();

private:
    friend class PrimaryBuffer;
    explicit Listener3D(std::shared_ptr<DeviceState> device) : m_device(std::move(device)) {}
    std::shared_ptr<DeviceState> m_device;
};

// The primary buffer: the output format, the master volume and the listener.
class PrimaryBuffer {
public:
    ~PrimaryBuffer();
    HRESULT SetFormat(const WAVEFORMATEX& format);    // needs DSSCL_PRIORITY or above
    HRESULT GetFormat(WAVEFORMATEX* out);
    HRESULT SetVolume(LONG mB);
    HRESULT GetVolume(LONG* out);
    // The listener when the buffer was made with DSBCAPS_CTRL3D, else null (no such interface).
    Listener3D* GetListener() { return m_listener.get(); }

private:
    friend class DirectSound8;
    explicit PrimaryBuffer(std::shared_ptr<DeviceState> device, bool with3D);
    std::shared_ptr<DeviceState> m_device;
    std::unique_ptr<Listener3D> m_listener;
};

// The 3D parameters of a secondary buffer made with DSBCAPS_CTRL3D.
class SoundBuffer3D {
public:
    HRESULT GetAllParameters(DS3DBUFFER* out);
    HRESULT SetAllParameters(const DS3DBUFFER& params, DWORD apply);
    HRESULT GetPosition(D3DVECTOR* out);
    HRESULT SetPosition(float x, float y, float z, DWORD apply);
    HRESULT GetMinDistance(float* out);
    HRESULT SetMinDistance(float distance, DWORD apply);
    HRESULT GetMaxDistance(float* out);
    HRESULT SetMaxDistance(float distance, DWORD apply);
    HRESULT GetMode(DWORD* out);
    HRESULT SetMode(DWORD mode, DWORD apply);
    // The EAX property set of this buffer (never null while the buffer lives).
    KsPropertySet* GetPropertySet() { return m_propertySet.get(); }

private:
    friend class SoundBuffer;
    SoundBuffer3D(std::shared_ptr<DeviceState> device, BufferState* buffer);
    HRESULT Change(const DS3DBUFFER& params, DWORD apply);
    std::shared_ptr<DeviceState> m_device;
    BufferState* m_buffer;
    std::unique_ptr<KsPropertySet> m_propertySet;
};

// A secondary buffer: a ring of bytes in the buffer's format, played once or looping.
class SoundBuffer {
public:
    ~SoundBuffer();

    HRESULT Lock(DWORD offset, DWORD bytes, void** ptr1, DWORD* bytes1, void** ptr2, DWORD* bytes2, DWORD flags);
    HRESULT Unlock(void* ptr1, DWORD bytes1, void* ptr2, DWORD bytes2);
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags);
    HRESULT Stop();
    HRESULT GetCurrentPosition(DWORD* play, DWORD* write);
    HRESULT SetCurrentPosition(DWORD offset);
    HRESULT GetStatus(DWORD* status);
    HRESULT SetVolume(LONG mB);
    HRESULT GetVolume(LONG* out);
    HRESULT Restore();
    // Needs DSBCAPS_CTRLPOSITIONNOTIFY and a stopped buffer; each offset lies inside the buffer.
    HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* notifies);
    // The 3D parameters when made with DSBCAPS_CTRL3D, else null (no such interface).
    SoundBuffer3D* Get3D() { return m_3d.get(); }

private:
    friend class DirectSound8;
    SoundBuffer(std::shared_ptr<DeviceState> device, std::unique_ptr<BufferState> state);
    std::shared_ptr<DeviceState> m_device;
    std::unique_ptr<BufferState> m_state;
    std::unique_ptr<SoundBuffer3D> m_3d;
};

// The device. Initialize opens the default output (or, while a DrivenOutput lives, an output that
// renders only when the test asks).
class DirectSound8 {
public:
    DirectSound8();
    ~DirectSound8();
    DirectSound8(const DirectSound8&) = delete;
    DirectSound8& operator=(const DirectSound8&) = delete;

    HRESULT Initialize(const GUID* device);   // null: the default device
    HRESULT SetCooperativeLevel(HWND window, DWORD level);
    HRESULT CreatePrimaryBuffer(const DSBUFFERDESC& desc, std::unique_ptr<PrimaryBuffer>& out);
    HRESULT CreateSoundBuffer(const DSBUFFERDESC& desc, std::unique_ptr<SoundBuffer>& out);

    // Loses every secondary buffer, as when another program takes the sound card; the next
    // failingRestores calls of Restore answer DSERR_BUFFERLOST.
    void SimulateBufferLoss(uint32_t failingRestores);

private:
    std::shared_ptr<DeviceState> m_state;
};

} // namespace plat::sound
