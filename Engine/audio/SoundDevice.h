#pragma once
#include "Engine/audio/SoundBuffer.h"
#include "Engine/audio/SoundStream.h"
#include "Engine/core/FileLocator.h"
#include "platform/core/Threads.h"
#include "platform/sound/DirectSound.h"

#include <atomic>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

// What the owner asks the device to start with.
struct CZPH_SoundDeviceParams {
    plat::HWND window = nullptr;
    plat::DWORD cooperativeLevel = plat::sound::DSSCL_PRIORITY;
    plat::DWORD channels = 2;
    plat::DWORD sampleRate = 22050;
    plat::DWORD bitsPerSample = 16;
    plat::DWORD eax = 0;                // non-zero: probe the EAX 2.0 listener properties
};

// A volume fade of one buffer or one stream: the fade factor moves linearly from `from` to `to`.
struct CZPH_SoundFade {
    plat::DWORD startTick = 0;
    plat::DWORD duration = 0;           // ms
    float inverseDuration = 0.0f;
    float from = 1.0f;
    float to = 1.0f;
    CZPH_SoundBuffer* buffer = nullptr;
    CZPH_SoundStream* stream = nullptr;
};

// The engine's sound device: the DirectSound device, primary buffer and listener, decoded sound data
// shared by name (up to 60 unused ones kept), effect buffers, music streams and the fades that a service
// thread applies every 5 ms. Results: 0, E_FAIL, or CO_E_NOTINITIALIZED without the interface needed.
class CZPH_SoundDevice {
public:
    static constexpr size_t kIdleDataKept = 60;
    static constexpr plat::DWORD kServicePeriodMs = 5;
    static constexpr plat::DWORD kFadeStepMs = 20;

    CZPH_SoundDevice();
    ~CZPH_SoundDevice();
    CZPH_SoundDevice(const CZPH_SoundDevice&) = delete;
    CZPH_SoundDevice& operator=(const CZPH_SoundDevice&) = delete;

    // Where sound files are found by name; set by the owner before Init.
    void SetFileLocator(CZPH_FileLocator* locator) { m_fileLocator = locator; }
    plat::HRESULT Init(const CZPH_SoundDeviceParams& params);
    void Shutdown();

    plat::HRESULT SetPrimaryFormat(plat::DWORD channels, plat::DWORD rate, plat::DWORD bits);
    plat::HRESULT GetPrimaryVolume(plat::LONG* mB);
    plat::HRESULT SetPrimaryVolume(plat::LONG mB);

    plat::HRESULT GetDistanceFactor(float* out);
    plat::HRESULT GetDopplerFactor(float* out);
    plat::HRESULT GetOrientation(plat::sound::D3DVECTOR* front, plat::sound::D3DVECTOR* top);
    plat::HRESULT GetPosition(plat::sound::D3DVECTOR* out);
    plat::HRESULT GetRolloffFactor(float* out);
    plat::HRESULT SetDistanceFactor(float factor, plat::DWORD apply);
    plat::HRESULT SetDopplerFactor(float factor, plat::DWORD apply);
    plat::HRESULT SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz, plat::DWORD apply);
    plat::HRESULT SetPosition(float x, float y, float z, plat::DWORD apply);
    plat::HRESULT SetVelocity(float x, float y, float z, plat::DWORD apply);
    plat::HRESULT SetRolloffFactor(float factor, plat::DWORD apply);
    plat::HRESULT CommitDeferredSettings();

    // Sound data by name: the same name gives the same data, one more use each time.
    CZPH_SoundFile* LoadSoundData(const char* name);
    void ReleaseSoundData(CZPH_SoundFile* data);
    CZPH_SoundFile* FindSoundData(const char* name);

    CZPH_SoundBuffer* CreateBuffer(const char* name, plat::DWORD flags);
    CZPH_SoundStream* CreateStream(const char* name, plat::DWORD flags);
    void RemoveBuffer(CZPH_SoundBuffer* buffer);
    void RemoveStream(CZPH_SoundStream* stream);

    void FadeBuffer(CZPH_SoundBuffer* buffer, float from, float to, plat::DWORD ms);
    void FadeStream(CZPH_SoundStream* stream, float from, float to, plat::DWORD ms);
    void AddFade(const CZPH_SoundFade& fade);
    // One pass of the service thread: at most every 20 ms of the tick count, moves every fade on.
    void ServiceFades();

    // Whether the EAX 2.0 listener properties answered with get and set support when probed.
    bool EaxProbeKept() const { return m_eaxBuffer != nullptr; }
    plat::sound::DirectSound8* DirectSound() { return m_ds.get(); }

    static uint32_t HashName(const char* name);

private:
    using DataList = std::list<std::unique_ptr<CZPH_SoundFile>>;
    static constexpr size_t kBuckets = 1024;

    static plat::DWORD ServiceThread(void* device);
    void RunEaxProbe();
    void RemoveFadesOf(const CZPH_SoundBuffer* buffer, const CZPH_SoundStream* stream);
    void Fade(CZPH_SoundBuffer* buffer, CZPH_SoundStream* stream, float from, float to, plat::DWORD ms);
    void Unhash(const CZPH_SoundFile* data);
    static DataList::iterator Find(DataList& list, const CZPH_SoundFile* data);

    std::unique_ptr<plat::sound::DirectSound8> m_ds;
    std::unique_ptr<plat::sound::PrimaryBuffer> m_primary;
    plat::sound::Listener3D* m_listener = nullptr;
    std::unique_ptr<plat::sound::SoundBuffer> m_eaxBuffer;     // with its 3D part and property set
    plat::HANDLE m_serviceThread = nullptr;
    std::atomic<bool> m_run{false};
    std::recursive_mutex m_lock;
    CZPH_FileLocator* m_fileLocator = nullptr;

    std::vector<std::vector<CZPH_SoundFile*>> m_names;     // by hash & (kBuckets - 1)
    DataList m_dataInUse;
    DataList m_dataIdle;                                    // oldest first
    std::list<std::unique_ptr<CZPH_SoundBuffer>> m_buffers;
    std::list<std::unique_ptr<CZPH_SoundStream>> m_streams;
    std::list<CZPH_SoundFade> m_fades;
    plat::DWORD m_lastServicePass = 0;
};
