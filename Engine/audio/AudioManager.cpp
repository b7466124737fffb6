/*
 * Runs sound effects through a pool of records that move between four intrusive lists: free
 * records with no buffer, playing one-shots, looping or held sounds, and a cache of stopped
 * records that still own their buffers. TakeRecord hands out a record, reusing a cached buffer of
 * the same id or loading a new one, and StartRecord plays it. MoveToCache and EvictOldest take
 * records back. Non-looping requests from QueueSound wait in a fixed pool of 20 until Update
 * starts them. m_active counts records taken and not yet cached, and Init and the destructor both
 * go through Shutdown so no record keeps a buffer the device destroyed.
 */
#include "Engine/audio/AudioManager.h"

#include "Engine/core/LogWriter.h"
#include "Engine/core/UsageHistory.h"
#include "platform/sound/WaveIn.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>

using plat::E_FAIL;
using plat::FAILED;
using plat::HRESULT;
using namespace plat::sound;

int32_t CZPH_AudioManager::DistanceKey(const Vector3& a, const Vector3& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    // The squared distance is rounded to an integer before the limit test; for example a request
    // 30 units along x and 40 along y gives 2500 and key 25.
    const float squared = std::nearbyint(dx * dx + dy * dy + dz * dz);
    // The bound is the largest float below 2^31, so the cast below cannot overflow; a NaN also
    // fails the test and gets INT32_MAX.
    if (!(squared < 2147483520.0f)) return INT32_MAX;
    return static_cast<int32_t>(squared) / 100;
}

CZPH_AudioManager::CZPH_AudioManager() {
    // Fills the free list with all 1000 records and the free request list with all 20 requests,
    // then marks both music slots empty.
    ResetRecords();
    ResetRequests();
    m_musicA.m_id = m_musicB.m_id = kNoMusic;
}

CZPH_AudioManager::~CZPH_AudioManager() { Shutdown(); }

// Nothing is formatted when no log is set, and text past 1023 characters is cut off by vsnprintf.
void CZPH_AudioManager::Log(const char* format, ...) {
    if (!m_log) return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    m_log->WriteLine("%s", text);
}

HRESULT CZPH_AudioManager::Init(plat::HWND window, int32_t, int32_t use3D, CZPH_FileLocator* locator) {
    // Starting the device again destroys every buffer: no record may keep one.
    Shutdown();
    m_locator = locator;
    SetFileLocator(locator);
    CZPH_SoundDeviceParams params;
    params.window = window;
    WAVEINCAPSA caps;
    // Only the first capture device is asked for its name, ids and driver version, and only for
    // the log; a failure here does not stop Init.
    if (waveInGetDevCapsA(0, &caps, sizeof(caps)) == MMSYSERR_NOERROR) {
        Log("\n\t\tSound Card Name: %s \n", caps.szPname);
        Log("\t\tMid = %u Pid = %u \n", caps.wMid, caps.wPid);
        // The high byte is the major version and the low byte the minor, so 0x0105 logs as 1.5.
        Log("\t\tVersion = %u.%u \n", caps.vDriverVersion >> 8 & 0xFF, caps.vDriverVersion & 0xFF);
        Log("\t\tFormat = %d, Channel = %d \n", static_cast<int32_t>(caps.dwFormats), caps.wChannels);
        Log("\t\t---");
    }
    m_3d = use3D != 0;
    // With both sound and music disabled the device is never started and Init still reports
    // success.
    if (m_musicDisabled && m_soundDisabled) return 0;
    if (FAILED(CZPH_SoundDevice::Init(params))) {
        // A device that cannot start turns off both sound and music, so later play calls return at
        // once.
        m_musicDisabled = m_soundDisabled = true;
        return E_FAIL;
    }
    SetRolloffFactor(kRolloff, DS3D_IMMEDIATE);
    // 0 is full volume on the hundredths-of-a-decibel scale.
    SetPrimaryVolume(0);
    return 0;
}

HRESULT CZPH_AudioManager::LoadSoundList(const char* fileName) {
    if (!m_locator || FAILED(m_soundList.Load(fileName, *m_locator))) return E_FAIL;
    return 0;
}

void CZPH_AudioManager::MarkUsed(uint32_t id) {
    if (m_history) m_history->MarkUsed(id);
}

Vector3 CZPH_AudioManager::ListenerSpace(const Vector3& world) const {
    Vector3 q;
    Vector3TransformPoint(q, m_listener, world);
    return Vector3(q.x * kListenerScale, q.y * kListenerScale, q.z * kListenerScale);
}

Vector3 CZPH_AudioManager::ObjectPosition(const Matrix4* object) {
    if (!object) return Vector3(0.0f, 0.0f, 0.0f);
    return Vector3(object->m[3][0], object->m[3][1] + kObjectHeight, object->m[3][2]);
}

CZPH_SoundInstance* CZPH_AudioManager::TakeRecord(uint32_t id) {
    // A cached record with the same id already owns a buffer of that sound, so it is taken back
    // without loading; the first match, which is the oldest, is used.
    for (CZPH_SoundInstance* r = m_cache.Head(); r; r = RecordList::Next(r)) {
        if (r->m_id == id) {
            m_cache.Remove(r);
            ++m_active;
            return r;
        }
    }
    while (m_cache.Count() > 0 && m_cache.Count() + m_active >= kMaxActive) EvictOldest();
    // Null when 30 records are already taken or all 1000 are in use.
    if (m_active >= kMaxActive || m_free.Count() == 0) return nullptr;
    const char* name = m_soundList.Name(id);
    // 3D control is asked for only when Init was given use3D.
    CZPH_SoundBuffer* buffer = CreateBuffer(name, m_3d ? DSBCAPS_CTRL3D : 0);
    // On a failed load the free record has not been touched yet, so nothing needs undoing.
    if (!buffer) {
        Log("ERROR: Could not load sound %s (%u)\n", name, id);
        return nullptr;
    }
    CZPH_SoundInstance* record = m_free.Tail();
    m_free.Remove(record);
    record->m_buffer = buffer;
    // MoveToCache is what lowers this count again.
    ++m_active;
    return record;
}

// Precondition: the cache is not empty. Its head is the record cached longest ago, since
// MoveToCache appends at the tail; the record goes back to the free list with its buffer released.
void CZPH_AudioManager::EvictOldest() {
    CZPH_SoundInstance* oldest = m_cache.Head();
    m_cache.Remove(oldest);
    m_free.PushBack(oldest);
    RemoveBuffer(oldest->m_buffer);
    oldest->m_buffer = nullptr;
}

// Keeps the cache at no more than 30 by evicting the oldest before adding; the record is unlinked
// from the caller's list and becomes the newest cached.
void CZPH_AudioManager::MoveToCache(CZPH_SoundInstance* record, RecordList& from) {
    if (m_cache.Count() >= kCacheSize) EvictOldest();
    from.Remove(record);
    m_cache.PushBack(record);
    --m_active;
}

CZPH_SoundInstance* CZPH_AudioManager::StartRecord(CZPH_SoundInstance* record, uint32_t id, float time,
                                                   const Matrix4* object, const Vector3& position, uint32_t flags,
                                                   bool followsObject) {
    record->m_id = id;
    record->m_flags = flags;
    record->m_object = object;
    record->m_position = position;
    record->m_startTime = time;
    // Positioning applies only to buffers made with 3D control; others just play at the set
    // volume.
    if (SoundBuffer3D* b3 = record->m_buffer->Buffer3D()) {
        // An object-following sound is placed at the object's translation raised by kObjectHeight;
        // a null object gives the origin.
        const Vector3 q = ListenerSpace(followsObject ? ObjectPosition(object) : position);
        // A sound that follows an object keeps the distances its buffer has.
        if (!followsObject) {
            b3->SetMaxDistance(kMaxDistance, DS3D_IMMEDIATE);
            b3->SetMinDistance(kMinDistance, DS3D_IMMEDIATE);
        }
        b3->SetPosition(q.x, q.y, q.z, DS3D_IMMEDIATE);
    }
    // Volume is set on each start, since a record from the cache may carry the level of an earlier
    // SetSoundVolume.
    record->m_buffer->SetVolume(m_soundVolume);
    record->m_buffer->Play((flags & CZPH_SoundInstance::kLoop) != 0, 0);
    ((flags & CZPH_SoundInstance::kLoop) ? m_looping : m_oneShots).PushBack(record);
    return record;
}

CZPH_SoundInstance* CZPH_AudioManager::PlaySound(uint32_t id, float time, const Vector3& position, uint32_t flags) {
    if (m_soundDisabled) return nullptr;
    if (id >= m_soundList.Count()) {
        Log("ERROR: Trying to play invalid sound index %u > %u \n", id, m_soundList.Count());
        return nullptr;
    }
    // Usage is recorded before the load is tried, so a sound that cannot be loaded still counts
    // toward precaching.
    MarkUsed(id);
    CZPH_SoundInstance* record = TakeRecord(id);
    return record ? StartRecord(record, id, time, nullptr, position, flags, false) : nullptr;
}

CZPH_SoundInstance* CZPH_AudioManager::PlaySoundOnObject(uint32_t id, float time, const Matrix4* object,
                                                         uint32_t flags) {
    // Unlike PlaySound, an out-of-range id is refused without a log line.
    if (m_soundDisabled || id >= m_soundList.Count()) return nullptr;
    MarkUsed(id);
    CZPH_SoundInstance* record = TakeRecord(id);
    return record ? StartRecord(record, id, time, object, Vector3(0.0f, 0.0f, 0.0f), flags, true) : nullptr;
}

CZPH_SoundInstance* CZPH_AudioManager::QueueSound(uint32_t id, float time, const Vector3& position, uint32_t flags) {
    // Looping sounds skip the queue so the caller gets a record it can later stop or release.
    if (flags & CZPH_SoundInstance::kLoop) return PlaySound(id, time, position, flags);
    // With all 20 requests waiting, the sound is dropped; the count of new requests cannot pass
    // 20, since each one comes from the free list.
    if (m_freeRequests.Count() == 0) return nullptr;
    CZPH_SoundRequest* request = m_freeRequests.Tail();
    m_freeRequests.Remove(request);
    m_newRequests[m_newRequestCount++] = request;
    request->m_id = id;
    request->m_flags = flags;
    request->m_time = time;
    request->m_position = position;
    return nullptr;
}

CZPH_SoundInstance* CZPH_AudioManager::LoadSound(uint32_t id) {
    if (m_soundDisabled) return nullptr;
    MarkUsed(id);
    if (id >= m_soundList.Count()) return nullptr;
    CZPH_SoundInstance* record = TakeRecord(id);
    if (!record) return nullptr;
    record->m_id = id;
    // Held and positional but not active: the record sits in the looping list without playing
    // until PlayLoadedSound, and Update moves it only while it plays.
    record->m_flags = CZPH_SoundInstance::kPositional | CZPH_SoundInstance::kHeld;
    record->m_object = nullptr;
    record->m_position = Vector3(0.0f, 0.0f, 0.0f);
    record->m_startTime = 0.0f;
    record->m_buffer->SetVolume(m_soundVolume);
    if (SoundBuffer3D* b3 = record->m_buffer->Buffer3D()) {
        b3->SetMaxDistance(kMaxDistance, DS3D_IMMEDIATE);
        b3->SetMinDistance(kMinDistance, DS3D_IMMEDIATE);
    }
    m_looping.PushBack(record);
    return record;
}

HRESULT CZPH_AudioManager::PlayLoadedSound(CZPH_SoundInstance* sound, float time, const Vector3& position,
                                           uint32_t flags) {
    // Returns 1 rather than 0 while sound is disabled, and 0 for a null sound, without touching
    // anything.
    if (m_soundDisabled) return 1;
    if (!sound) return 0;
    // kActive and kHeld are set whatever the caller passes; kHeld keeps the record routed to the
    // looping list by ReleaseToCache.
    sound->m_flags = flags | CZPH_SoundInstance::kActive | CZPH_SoundInstance::kHeld;
    sound->m_object = nullptr;
    sound->m_position = position;
    sound->m_startTime = time;
    CZPH_SoundBuffer* buffer = sound->Heard();
    if (SoundBuffer3D* b3 = buffer->Buffer3D()) {
        const Vector3 q = ListenerSpace(position);
        b3->SetPosition(q.x, q.y, q.z, DS3D_IMMEDIATE);
    }
    buffer->SetVolume(m_soundVolume);
    // The result is Play's own, so a failed start reaches the caller.
    return buffer->Play((flags & CZPH_SoundInstance::kLoop) != 0, 0);
}

HRESULT CZPH_AudioManager::StopSound(CZPH_SoundInstance* sound) {
    if (!sound) return 0;
    // The record stays in its list: a one-shot is retired by Update once stopped and 0.5 s old,
    // while a held or looping record waits for ReleaseToCache.
    sound->m_flags &= ~CZPH_SoundInstance::kActive;
    return sound->Heard()->Stop();
}

void CZPH_AudioManager::SetSoundLevel(CZPH_SoundInstance* sound, float factor) {
    if (m_soundDisabled || !sound) return;
    sound->Heard()->SetFadeFactor(factor, true);
}

void CZPH_AudioManager::FadeInSound(CZPH_SoundInstance* sound, float seconds) {
    if (m_soundDisabled || !sound) return;
    // Seconds become rounded milliseconds, e.g. 1.5 s fades over 1500 ms, always from silence to
    // full.
    FadeBuffer(sound->Heard(), 0.0f, 1.0f, static_cast<plat::DWORD>(std::lround(seconds * 1000.0f)));
}

void CZPH_AudioManager::FadeOutSound(CZPH_SoundInstance* sound, float, float seconds) {
    if (m_soundDisabled || !sound) return;
    // The time argument is not used; the fade always runs from full to silence.
    FadeBuffer(sound->Heard(), 1.0f, 0.0f, static_cast<plat::DWORD>(std::lround(seconds * 1000.0f)));
}

HRESULT CZPH_AudioManager::IsValidSound(CZPH_SoundInstance* sound, int32_t) { return sound ? 0 : E_FAIL; }

void CZPH_AudioManager::ReleaseToCache(CZPH_SoundInstance* sound) {
    if (!sound) return;
    // A looping buffer left playing in the cache would be heard for ever and never moved again; a
    // one-shot finishes there.
    if (sound->m_flags & CZPH_SoundInstance::kLoop) sound->Heard()->Stop();
    // A held sound lives in the looping list even when it was played once, so kHeld also selects
    // that list.
    const bool looping = sound->m_flags & (CZPH_SoundInstance::kLoop | CZPH_SoundInstance::kHeld);
    MoveToCache(sound, looping ? m_looping : m_oneShots);
}

void CZPH_AudioManager::SetSoundVolume(int32_t volume) {
    m_soundVolume = volume;
    // Cached records are not changed here; StartRecord and LoadSound set the volume again when one
    // is reused.
    for (CZPH_SoundInstance* r = m_oneShots.Head(); r; r = RecordList::Next(r)) r->Heard()->SetVolume(volume);
    for (CZPH_SoundInstance* r = m_looping.Head(); r; r = RecordList::Next(r)) r->Heard()->SetVolume(volume);
}

void CZPH_AudioManager::ProcessQueuedSounds(float now, const Vector3& reference) {
    // New requests are appended newest first; order matters only among equal keys, and std::sort
    // gives those no fixed order anyway.
    for (size_t i = m_newRequestCount; i-- > 0;) m_pending.PushBack(m_newRequests[i]);
    m_newRequestCount = 0;
    if (m_pending.Count() == 0) return;

    std::array<CZPH_SoundRequest*, kRequests> sorted{};
    size_t count = 0;
    for (CZPH_SoundRequest* r = m_pending.Head(); r; r = CIntrusiveList<CZPH_SoundRequest>::Next(r)) {
        // Keys are recomputed each update against the current camera, so a waiting request may
        // overtake others as the camera moves.
        r->m_key = DistanceKey(r->m_position, reference);
        sorted[count++] = r;
    }
    std::sort(sorted.begin(), sorted.begin() + static_cast<long>(count),
              [](const CZPH_SoundRequest* a, const CZPH_SoundRequest* b) { return a->m_key < b->m_key; });
    uint32_t started = 0;
    for (size_t i = 0; i < count; ++i) {
        CZPH_SoundRequest* r = sorted[i];
        // A request older than kRequestLifetime is dropped without playing, as is one PlaySound
        // refuses; only started ones count toward the limit.
        if (now - r->m_time < kRequestLifetime && PlaySound(r->m_id, r->m_time, r->m_position, r->m_flags)) ++started;
        m_pending.Remove(r);
        m_freeRequests.PushBack(r);
        // Requests not reached stay pending for the next update; e.g. five pending with the two
        // nearest starting leaves three.
        if (started == kStartsPerUpdate) break;
    }
}

void CZPH_AudioManager::Update(float now, const Matrix4& view) {
    m_listener = view;
    // Queued sounds are ordered by their distance from the camera, where they are heard.
    Matrix4 camera;
    view.Inverse(camera);
    ProcessQueuedSounds(now, Vector3(camera.m[3][0], camera.m[3][1], camera.m[3][2]));

    const float sinceTick = now - m_lastTick;
    // A clock that went back gives a negative elapsed time, which is treated as a full second so
    // the tick still runs and m_lastTick catches up.
    if ((sinceTick < 0.0f ? 1.0f : sinceTick) < kTickSeconds) return;
    m_lastTick = now;

    bool commit = false;
    auto move = [&](CZPH_SoundInstance* r) {
        // Sounds without kPositional, and every sound when Init was not given use3D, keep the
        // position they started with.
        if (!m_3d || !(r->m_flags & CZPH_SoundInstance::kPositional)) return;
        // An object-following record reads the object's matrix anew each tick, so its sound tracks
        // the object.
        const Vector3 q = ListenerSpace(r->m_object ? ObjectPosition(r->m_object) : r->m_position);
        // Deferred positions from all sounds are applied together by one CommitDeferredSettings at
        // the end of the tick.
        if (SoundBuffer3D* b3 = r->Heard()->Buffer3D()) b3->SetPosition(q.x, q.y, q.z, DS3D_DEFERRED);
        commit = true;
    };
    for (CZPH_SoundInstance* r = m_oneShots.Head(); r;) {
        // Next is read first because MoveToCache unlinks the record.
        CZPH_SoundInstance* next = RecordList::Next(r);
        // A one-shot is retired only when it has stopped and is older than 0.5 s, so a younger
        // sound is kept even if it reports not playing.
        if (now - r->m_startTime > kRetireAfter && !r->Heard()->IsPlaying()) {
            r->m_flags &= ~CZPH_SoundInstance::kActive;
            MoveToCache(r, m_oneShots);
        } else {
            move(r);
        }
        r = next;
    }
    for (CZPH_SoundInstance* r = m_looping.Head(); r; r = RecordList::Next(r)) {
        // Looping records are never retired here: one found stopped more than a second after its
        // start only loses kActive and keeps its buffer until ReleaseToCache.
        if (r->Heard()->IsPlaying()) move(r);
        else if (now - r->m_startTime > 1.0f) r->m_flags &= ~CZPH_SoundInstance::kActive;
    }
    // Music fades are completed only on ticks, so a 5 s fade ends at the first tick at or after 5
    // s.
    CompleteMusicFades(now);
    if (commit) CommitDeferredSettings();
}

void CZPH_AudioManager::PrecacheSounds() {
    Log("***Precaching Sound...\n");
    // Without a usage history nothing is loaded.
    const std::vector<uint16_t> ids = m_history ? m_history->TopIds(kPrecacheCount) : std::vector<uint16_t>{};
    for (uint16_t id : ids) {
        // Each sound is loaded and at once cached; with 50 ids and a cache of 30, the earliest are
        // evicted, so at most 30 remain, those loaded last.
        if (CZPH_SoundInstance* sound = LoadSound(id)) ReleaseToCache(sound);
    }
    // The count logged is the number of ids asked for, including any that failed to load.
    Log("***Finish Precaching Sound (%d)...\n", static_cast<int32_t>(ids.size()));
}

void CZPH_AudioManager::StopAllSounds() {
    // Only one-shots are moved to the cache; looping and held records stay where they are.
    while (CZPH_SoundInstance* r = m_oneShots.Head()) {
        r->m_flags &= ~CZPH_SoundInstance::kActive;
        MoveToCache(r, m_oneShots);
    }
    // Queued and waiting requests are discarded as well.
    ResetRequests();
}

void CZPH_AudioManager::ResetRequests() {
    m_pending.Clear();
    m_freeRequests.Clear();
    m_newRequestCount = 0;
    // Built from the last to the first, so that taking the last free entry hands them out in order.
    for (size_t i = kRequests; i-- > 0;) m_freeRequests.PushBack(&m_requests[i]);
}

void CZPH_AudioManager::ResetRecords() {
    m_free.Clear();
    m_cache.Clear();
    m_oneShots.Clear();
    m_looping.Clear();
    // Built last to first like the requests, so TakeRecord, which takes the tail, hands out the
    // first record first; buffer pointers are cleared without being released.
    for (size_t i = kRecords; i-- > 0;) {
        m_records[i].m_buffer = nullptr;
        m_free.PushBack(&m_records[i]);
    }
    m_active = 0;
}

void CZPH_AudioManager::Shutdown() {
    // The music streams are removed first, while the device still exists.
    RemoveMusic(m_musicA);
    RemoveMusic(m_musicB);
    m_crossFade = m_stopping = false;
    StopAllSounds();
    // Looping and held records release their own buffers here; the one-shots just moved are in the
    // cache, whose buffers go with the device.
    while (CZPH_SoundInstance* r = m_looping.Head()) {
        RemoveBuffer(r->m_buffer);
        r->m_buffer = nullptr;
        m_looping.Remove(r);
    }
    // The device's shutdown destroys the cached buffers: no record may keep one, and no record may stay
    // in the cache while it is also free.
    ResetRecords();
    CZPH_SoundDevice::Shutdown();
}

// A preset of 0 is stored as 1.
void CZPH_AudioManager::SetEnvironment(int32_t preset) { m_environment = preset == 0 ? 1 : preset; }

// Does nothing and always succeeds.
HRESULT CZPH_AudioManager::UpdateEnvironment() { return 0; }

// All three pointers must be non-null.
void CZPH_AudioManager::GetStats(int32_t* looping, int32_t* oneShots, int32_t* cached) const {
    *looping = m_looping.Count();
    *oneShots = m_oneShots.Count();
    *cached = m_cache.Count();
}
