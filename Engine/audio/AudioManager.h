#pragma once
#include "Engine/audio/SoundDevice.h"
#include "Engine/audio/SoundInstance.h"
#include "Engine/core/IdNameList.h"
#include "Engine/core/IntrusiveList.h"
#include "Engine/core/MathLib.h"

#include <array>
#include <cstdint>

class CZPH_LogWriter;
class CZPH_UsageHistory;

// Plays the game's sound effects by sound-list id, placed in 3D around the camera, and one music track
// at a time with cross-fades. Every sound occupies a record of a fixed pool; finished sounds keep their
// buffers in a cache of 30 so a sound asked for again starts without loading. Queued requests start at
// the next update, nearest first, at most two per update. Times are seconds of the engine clock;
// positions are world positions; volumes are hundredths of a decibel (0 full, -10000 silent).
class CZPH_AudioManager : public CZPH_SoundDevice {
public:
    static constexpr uint32_t kRecords = 1000;
    static constexpr uint32_t kRequests = 20;
    static constexpr int32_t kCacheSize = 30;
    static constexpr int32_t kMaxActive = 30;          // sounds with a buffer, counted when a new one is made
    static constexpr uint32_t kStartsPerUpdate = 2;
    static constexpr float kRequestLifetime = 0.50001f;
    static constexpr float kTickSeconds = 0.1f;
    static constexpr float kRetireAfter = 0.5f;
    static constexpr float kListenerScale = 0.02f;     // world units to the listener's units
    static constexpr float kMinDistance = 8.0f;
    static constexpr float kMaxDistance = 100.0f;
    static constexpr float kRolloff = 5.0f;
    static constexpr float kObjectHeight = 50.0f;      // a followed object is heard this far above its origin
    static constexpr size_t kPrecacheCount = 50;
    static constexpr plat::DWORD kMusicFadeInMs = 2500;
    static constexpr plat::DWORD kMusicFadeOutMs = 5000;
    static constexpr float kMusicFadeSeconds = 5.0f;
    static constexpr uint32_t kNoMusic = 0xFFFFFFFFu;

    CZPH_AudioManager();
    ~CZPH_AudioManager();

    // The order of queued sounds: the rounded squared distance / 100. Beyond about 46,000 units the square
    // leaves 32 bits: such a sound gets the largest key and sorts last.
    static int32_t DistanceKey(const Vector3& a, const Vector3& b);

    // What the manager uses of the engine: its log and the sound usage history (either may be null).
    void SetLog(CZPH_LogWriter* log) { m_log = log; }
    void SetSoundHistory(CZPH_UsageHistory* history) { m_history = history; }
    // The [Init] settings "disablesound" and "disablemusic", written before Init.
    void SetSoundDisabled(int32_t disabled) { m_soundDisabled = disabled != 0; }
    void SetMusicDisabled(int32_t disabled) { m_musicDisabled = disabled != 0; }

    // The EAX setting is accepted and not used. E_FAIL when the device cannot start: sound and music off.
    plat::HRESULT Init(plat::HWND window, int32_t eax, int32_t use3D, CZPH_FileLocator* locator);
    plat::HRESULT LoadSoundList(const char* fileName);

    CZPH_SoundInstance* PlaySound(uint32_t id, float time, const Vector3& position, uint32_t flags);
    CZPH_SoundInstance* PlaySoundOnObject(uint32_t id, float time, const Matrix4* object, uint32_t flags);
    // Looping sounds start at once (their record is returned); others wait for the next Update (null).
    CZPH_SoundInstance* QueueSound(uint32_t id, float time, const Vector3& position, uint32_t flags);
    // A held sound, made without playing: started by PlayLoadedSound, given back by ReleaseToCache.
    CZPH_SoundInstance* LoadSound(uint32_t id);
    plat::HRESULT PlayLoadedSound(CZPH_SoundInstance* sound, float time, const Vector3& position, uint32_t flags);
    plat::HRESULT StopSound(CZPH_SoundInstance* sound);
    void SetSoundLevel(CZPH_SoundInstance* sound, float factor);
    void FadeInSound(CZPH_SoundInstance* sound, float seconds);
    void FadeOutSound(CZPH_SoundInstance* sound, float time, float seconds);
    // 0 for a sound, E_FAIL for none; the volume is accepted and not applied.
    plat::HRESULT IsValidSound(CZPH_SoundInstance* sound, int32_t volume);
    void ReleaseToCache(CZPH_SoundInstance* sound);
    void SetSoundVolume(int32_t volume);

    // Once per frame with the renderer's view matrix: starts queued sounds; every 0.1 s retires finished
    // one-shots, moves positional sounds and completes music fades.
    void Update(float now, const Matrix4& view);
    // Loads the scene's most used sounds into the cache.
    void PrecacheSounds();
    void StopAllSounds();
    void Shutdown();
    void SetEnvironment(int32_t preset);
    plat::HRESULT UpdateEnvironment();
    int32_t EnvironmentPreset() const { return m_environment; }
    void GetStats(int32_t* looping, int32_t* oneShots, int32_t* cached) const;
    // The one-shot sound started last (null when none plays): its id and where it was placed.
    const CZPH_SoundInstance* NewestOneShot() const { return m_oneShots.Tail(); }

    // 0 when the track starts, cross-fades in or plays on; E_FAIL otherwise (nothing changes).
    plat::HRESULT PlayMusic(uint32_t index, float now, int32_t loop, int32_t immediate);
    void StopMusic(float now);
    int32_t IsMusicPlaying();
    int32_t GetCurrentMusic() const;
    void SetMusicVolume(int32_t volume);

private:
    using RecordList = CIntrusiveList<CZPH_SoundInstance>;

    void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void MarkUsed(uint32_t id);
    CZPH_SoundInstance* TakeRecord(uint32_t id);
    // Gives a taken record its sound and starts it at the given listener-space position.
    CZPH_SoundInstance* StartRecord(CZPH_SoundInstance* record, uint32_t id, float time, const Matrix4* object,
                                    const Vector3& position, uint32_t flags, bool followsObject);
    void EvictOldest();
    void MoveToCache(CZPH_SoundInstance* record, RecordList& from);
    Vector3 ListenerSpace(const Vector3& world) const;
    static Vector3 ObjectPosition(const Matrix4* object);
    void ProcessQueuedSounds(float now, const Vector3& reference);
    void ResetRequests();
    void ResetRecords();

    CZPH_SoundStream* OpenMusic(uint32_t index);
    // At full level at once: the stream keeps the fade factor it was made with.
    void PlayInSlotA(CZPH_SoundStream* stream, uint32_t index, int32_t loop);
    plat::HRESULT StartMusicSlot(CZPH_SoundInstance& slot, uint32_t index, int32_t loop);
    void RemoveMusic(CZPH_SoundInstance& slot);
    void CompleteMusicFades(float now);

    CZPH_IdNameList m_soundList;
    Matrix4 m_listener{true};
    std::array<CZPH_SoundInstance, kRecords> m_records;
    std::array<CZPH_SoundRequest, kRequests> m_requests;
    RecordList m_free{false};
    RecordList m_cache{false};           // oldest first
    RecordList m_oneShots{false};
    RecordList m_looping{false};
    std::array<CZPH_SoundRequest*, kRequests> m_newRequests{};
    size_t m_newRequestCount = 0;
    CIntrusiveList<CZPH_SoundRequest> m_pending{false};
    CIntrusiveList<CZPH_SoundRequest> m_freeRequests{false};
    CZPH_FileLocator* m_locator = nullptr;
    CZPH_LogWriter* m_log = nullptr;
    CZPH_UsageHistory* m_history = nullptr;
    bool m_3d = false;
    int32_t m_environment = 1;

    CZPH_SoundInstance m_musicA;         // the track that plays or fades out
    CZPH_SoundInstance m_musicB;         // the track that fades in
    bool m_crossFade = false;
    bool m_stopping = false;
    float m_fadeStart = 0.0f;

    float m_lastTick = 0.0f;
    int32_t m_soundVolume = 0;
    int32_t m_musicVolume = 0;
    int32_t m_active = 0;
    bool m_musicDisabled = false;
    bool m_soundDisabled = false;
};
