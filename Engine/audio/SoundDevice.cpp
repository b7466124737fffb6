/*
 * Owns the DirectSound device and its shared state: Init builds the device, a 3D primary buffer
 * with its listener and an optional EAX probe, then starts a service thread that moves fades on.
 * Effect data is decoded once from memory and shared by name through 1024 hash buckets, with a use
 * count that moves each record between an in-use list and an idle list of at most 60. Music
 * streams read their files by path instead. Fades hold raw buffer and stream pointers, so removals
 * drop them under the same recursive lock that each service pass holds.
 */
#include "Engine/audio/SoundDevice.h"

#include "Engine/audio/OggFile.h"
#include "Engine/audio/WaveFile.h"
#include "Engine/core/TextUtils.h"
#include "platform/core/Clock.h"

#include <algorithm>
#include <cstring>

using plat::HRESULT;
using namespace plat::sound;
using plat::DWORD;
using plat::E_FAIL;
using plat::FAILED;
using plat::LONG;

namespace {

// Only the text after the last dot counts, compared without case: "a.OGG" is Ogg, while
// "a.ogg.wav" and names with no dot get the wave reader.
bool IsOggName(const char* name) {
    const char* dot = std::strrchr(name, '.');
    return dot && CompareNoCase(dot + 1, "ogg") == 0;
}

std::unique_ptr<CZPH_SoundFile> ReaderFor(const char* name) {
    if (IsOggName(name)) return std::make_unique<CZPH_OggFile>();
    return std::make_unique<CZPH_WaveFile>();
}

} // namespace

CZPH_SoundDevice::CZPH_SoundDevice() : m_names(kBuckets) {}

CZPH_SoundDevice::~CZPH_SoundDevice() { Shutdown(); }

uint32_t CZPH_SoundDevice::HashName(const char* name) { return static_cast<uint32_t>(::HashName(name)); }

// Shutdown first lets Init run again on a live device. The listener comes from SetPrimaryFormat,
// so its absence means the 3D primary buffer was not made. m_run must be set before the thread
// starts, since the thread returns after its first pass when it reads false.
HRESULT CZPH_SoundDevice::Init(const CZPH_SoundDeviceParams& params) {
    Shutdown();
    m_ds = std::make_unique<DirectSound8>();
    m_ds->Initialize(nullptr);
    if (FAILED(m_ds->SetCooperativeLevel(params.window, params.cooperativeLevel))) return E_FAIL;
    if (FAILED(SetPrimaryFormat(params.channels, params.sampleRate, params.bitsPerSample))) return E_FAIL;
    if (!m_listener) return E_FAIL;
    if (params.eax) RunEaxProbe();
    m_run.store(true);
    m_serviceThread = plat::CreateThread(nullptr, 0, &CZPH_SoundDevice::ServiceThread, this, 0, nullptr);
    if (!m_serviceThread) {
        m_run.store(false);
        return E_FAIL;
    }
    plat::SetThreadPriority(m_serviceThread, plat::THREAD_PRIORITY_NORMAL);
    return 0;
}

void CZPH_SoundDevice::RunEaxProbe() {
    // A 4-byte mono 16-bit buffer with 3D control exists only to reach a property set: block align
    // 2 is one channel of 2 bytes, and 44100 is 22050 samples times 2. It is kept only when both
    // get and set are supported; otherwise it is freed on return.
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = 22050;
    f.wBitsPerSample = 16;
    f.nBlockAlign = 2;
    f.nAvgBytesPerSec = 44100;
    DSBUFFERDESC desc;
    desc.dwFlags = DSBCAPS_CTRL3D;
    desc.dwBufferBytes = 4;
    desc.lpwfxFormat = &f;
    std::unique_ptr<SoundBuffer> buffer;
    if (FAILED(m_ds->CreateSoundBuffer(desc, buffer)) || !buffer->Get3D()) return;
    KsPropertySet* set = buffer->Get3D()->GetPropertySet();
    DWORD support = 0;
    if (!set || FAILED(set->QuerySupport(DSPROPSETID_EAX20_ListenerProperties, DSPROPERTY_EAXLISTENER_ALLPARAMETERS, &support)))
        return;
    const DWORD both = KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET;
    if ((support & both) != both) return;
    m_eaxBuffer = std::move(buffer);
}

void CZPH_SoundDevice::Shutdown() {
    // m_run is cleared under the lock the thread holds while it checks it. The lock is then let go
    // before waiting, because the thread needs it to finish its pass; holding it through the wait
    // would never end.
    if (m_ds && m_serviceThread) {
        {
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            m_run.store(false);
        }
        plat::WaitForSingleObject(m_serviceThread, plat::INFINITE);
        plat::CloseHandle(m_serviceThread);
        m_serviceThread = nullptr;
    }
    // Buffers go first because their destructors give data uses back through ReleaseSoundData,
    // which needs the data lists and name buckets still in place. The DirectSound object goes
    // last, after everything made from it.
    m_buffers.clear();
    m_streams.clear();
    for (auto& bucket : m_names) bucket.clear();
    m_dataInUse.clear();
    m_dataIdle.clear();
    m_fades.clear();
    m_eaxBuffer.reset();
    m_listener = nullptr;
    m_primary.reset();
    m_ds.reset();
    m_lastServicePass = 0;
}

HRESULT CZPH_SoundDevice::SetPrimaryFormat(DWORD channels, DWORD rate, DWORD bits) {
    if (!m_ds) return plat::CO_E_NOTINITIALIZED;
    DSBUFFERDESC desc;
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    if (!m_primary && FAILED(m_ds->CreatePrimaryBuffer(desc, m_primary))) return E_FAIL;
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = static_cast<plat::WORD>(channels);
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = static_cast<plat::WORD>(bits);
    // bits / 8 is taken before the channel product: 16-bit stereo gives 4-byte frames, and 88200
    // bytes a second at 22050 Hz.
    f.nBlockAlign = static_cast<plat::WORD>(bits / 8 * channels);
    f.nAvgBytesPerSec = f.nBlockAlign * rate;
    if (FAILED(m_primary->SetFormat(f))) return E_FAIL;
    // Made again with 3D control, so the listener can be taken from it.
    m_listener = nullptr;
    m_primary.reset();
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRL3D;
    // The listener was cleared before the old primary went, as it came from that buffer. If this
    // create fails, both stay null and Init fails on the missing listener.
    if (FAILED(m_ds->CreatePrimaryBuffer(desc, m_primary))) return E_FAIL;
    m_listener = m_primary->GetListener();
    return 0;
}

HRESULT CZPH_SoundDevice::GetPrimaryVolume(LONG* mB) {
    if (!m_ds || !m_primary) return plat::CO_E_NOTINITIALIZED;
    return m_primary->GetVolume(mB);
}

HRESULT CZPH_SoundDevice::SetPrimaryVolume(LONG mB) {
    if (!m_ds || !m_primary) return plat::CO_E_NOTINITIALIZED;
    return m_primary->SetVolume(mB);
}

HRESULT CZPH_SoundDevice::GetDistanceFactor(float* out) { return m_listener ? m_listener->GetDistanceFactor(out) : plat::CO_E_NOTINITIALIZED; }
HRESULT CZPH_SoundDevice::GetDopplerFactor(float* out) { return m_listener ? m_listener->GetDopplerFactor(out) : plat::CO_E_NOTINITIALIZED; }
HRESULT CZPH_SoundDevice::GetOrientation(D3DVECTOR* front, D3DVECTOR* top) {
    return m_listener ? m_listener->GetOrientation(front, top) : plat::CO_E_NOTINITIALIZED;
}
HRESULT CZPH_SoundDevice::GetPosition(D3DVECTOR* out) { return m_listener ? m_listener->GetPosition(out) : plat::CO_E_NOTINITIALIZED; }
HRESULT CZPH_SoundDevice::GetRolloffFactor(float* out) { return m_listener ? m_listener->GetRolloffFactor(out) : plat::CO_E_NOTINITIALIZED; }
HRESULT CZPH_SoundDevice::SetDistanceFactor(float factor, DWORD apply) {
    return m_listener ? m_listener->SetDistanceFactor(factor, apply) : plat::CO_E_NOTINITIALIZED;
}
HRESULT CZPH_SoundDevice::SetDopplerFactor(float factor, DWORD apply) {
    return m_listener ? m_listener->SetDopplerFactor(factor, apply) : plat::CO_E_NOTINITIALIZED;
}
HRESULT CZPH_SoundDevice::SetOrientation(float fx, float fy, float fz, float tx, float ty, float tz, DWORD apply) {
    return m_listener ? m_listener->SetOrientation(fx, fy, fz, tx, ty, tz, apply) : plat::CO_E_NOTINITIALIZED;
}
HRESULT CZPH_SoundDevice::SetPosition(float x, float y, float z, DWORD apply) {
    return m_listener ? m_listener->SetPosition(x, y, z, apply) : plat::CO_E_NOTINITIALIZED;
}
HRESULT CZPH_SoundDevice::SetVelocity(float x, float y, float z, DWORD apply) {
    return m_listener ? m_listener->SetVelocity(x, y, z, apply) : plat::CO_E_NOTINITIALIZED;
}
HRESULT CZPH_SoundDevice::SetRolloffFactor(float factor, DWORD apply) {
    return m_listener ? m_listener->SetRolloffFactor(factor, apply) : plat::CO_E_NOTINITIALIZED;
}
// With no listener there is nothing deferred, so this reports success instead of
// CO_E_NOTINITIALIZED like the other listener calls.
HRESULT CZPH_SoundDevice::CommitDeferredSettings() { return m_listener ? m_listener->CommitDeferredSettings() : 0; }

// ---- sound data

CZPH_SoundDevice::DataList::iterator CZPH_SoundDevice::Find(DataList& list, const CZPH_SoundFile* data) {
    return std::find_if(list.begin(), list.end(), [data](const auto& p) { return p.get() == data; });
}

CZPH_SoundFile* CZPH_SoundDevice::FindSoundData(const char* name) {
    if (!name) return nullptr;
    const uint32_t hash = HashName(name);
    // The low 10 bits pick the bucket. The stored hash is compared before the name, which is
    // compared without case.
    for (CZPH_SoundFile* data : m_names[hash & (kBuckets - 1)])
        if (data->NameHash() == hash && CompareNoCase(data->Name().c_str(), name) == 0) return data;
    return nullptr;
}

CZPH_SoundFile* CZPH_SoundDevice::LoadSoundData(const char* name) {
    if (!name) return nullptr;
    if (CZPH_SoundFile* data = FindSoundData(name)) {
        // A use count of 0 means the record sits in the idle list. Splicing moves its owning node
        // back to in-use without touching the data, so pointers held elsewhere stay valid.
        if (data->UseCount() == 0) {
            auto it = Find(m_dataIdle, data);
            if (it != m_dataIdle.end()) m_dataInUse.splice(m_dataInUse.end(), m_dataIdle, it);
        }
        data->SetUseCount(data->UseCount() + 1);
        return data;
    }
    if (!m_fileLocator) return nullptr;
    uint8_t* file = nullptr;
    uint32_t size = 0;
    // The locator's buffer is released as soon as it is copied, and the reader takes over the
    // copy. No use is added here: a new record keeps the use count it was built with, 1 by
    // default.
    if (FAILED(m_fileLocator->LoadFile(name, file, size, 1))) return nullptr;
    std::vector<uint8_t> block(file, file + size);
    m_fileLocator->ReleaseBuffer(file);
    std::unique_ptr<CZPH_SoundFile> reader = ReaderFor(name);
    reader->SetName(name);
    if (FAILED(reader->OpenMemory(std::move(block)))) return nullptr;
    const uint32_t hash = HashName(reader->Name().c_str());
    reader->SetNameHash(hash);
    m_names[hash & (kBuckets - 1)].push_back(reader.get());
    m_dataInUse.push_back(std::move(reader));
    return m_dataInUse.back().get();
}

void CZPH_SoundDevice::Unhash(const CZPH_SoundFile* data) {
    auto& bucket = m_names[data->NameHash() & (kBuckets - 1)];
    auto it = std::find(bucket.begin(), bucket.end(), data);
    if (it != bucket.end()) bucket.erase(it);
}

void CZPH_SoundDevice::ReleaseSoundData(CZPH_SoundFile* data) {
    if (!data) return;
    // Above one use, only the count drops. The last use moves the record to the idle list's end,
    // and when that list passes 60 its oldest record is unhashed and destroyed: releasing into a
    // full list of 60 destroys the record that went idle first.
    if (data->UseCount() >= 2) {
        data->SetUseCount(data->UseCount() - 1);
        return;
    }
    data->SetUseCount(0);
    auto it = Find(m_dataInUse, data);
    if (it == m_dataInUse.end()) return;
    m_dataIdle.splice(m_dataIdle.end(), m_dataInUse, it);
    if (m_dataIdle.size() > kIdleDataKept) {
        Unhash(m_dataIdle.front().get());
        m_dataIdle.pop_front();
    }
}

// ---- buffers and streams

CZPH_SoundBuffer* CZPH_SoundDevice::CreateBuffer(const char* name, DWORD flags) {
    if (!name || !*name || !m_ds) return nullptr;
    CZPH_SoundFile* data = LoadSoundData(name);
    if (!data) return nullptr;
    auto buffer = std::make_unique<CZPH_SoundBuffer>(this);
    if (FAILED(buffer->Create(data, flags, 0))) return nullptr;   // the buffer gives the use back
    buffer->Fill(false);
    m_buffers.push_back(std::move(buffer));
    return m_buffers.back().get();
}

CZPH_SoundStream* CZPH_SoundDevice::CreateStream(const char* name, DWORD flags) {
    if (!name || !*name || !m_ds || !m_fileLocator) return nullptr;
    std::string path;
    uint32_t size = 0;
    if (FAILED(m_fileLocator->FindFile(name, path, size))) return nullptr;
    std::unique_ptr<CZPH_SoundFile> reader = ReaderFor(name);
    if (FAILED(reader->OpenFile(path.c_str()))) return nullptr;
    auto stream = std::make_unique<CZPH_SoundStream>();
    if (FAILED(stream->Create(std::move(reader), flags, this))) return nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_streams.push_back(std::move(stream));
    return m_streams.back().get();
}

void CZPH_SoundDevice::RemoveFadesOf(const CZPH_SoundBuffer* buffer, const CZPH_SoundStream* stream) {
    m_fades.remove_if([&](const CZPH_SoundFade& f) {
        return (buffer && f.buffer == buffer) || (stream && f.stream == stream);
    });
}

void CZPH_SoundDevice::RemoveBuffer(CZPH_SoundBuffer* buffer) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Fades are dropped under the lock before the buffer is destroyed, so no service pass can
    // reach a freed buffer. Destroying the buffer gives its data use back.
    RemoveFadesOf(buffer, nullptr);
    m_buffers.remove_if([buffer](const auto& b) { return b.get() == buffer; });
}

void CZPH_SoundDevice::RemoveStream(CZPH_SoundStream* stream) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    RemoveFadesOf(nullptr, stream);
    if (stream) stream->Close();
    m_streams.remove_if([stream](const auto& s) { return s.get() == stream; });
}

// ---- fades

void CZPH_SoundDevice::Fade(CZPH_SoundBuffer* buffer, CZPH_SoundStream* stream, float from, float to, DWORD ms) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The first fade on the same buffer or stream is restarted from now with the new values
    // instead of adding a second one. A duration of 0 ms gives an inverse of 0, and ServiceFades
    // then lands on the end value at once.
    auto it = std::find_if(m_fades.begin(), m_fades.end(), [&](const CZPH_SoundFade& f) {
        return (buffer && f.buffer == buffer) || (stream && f.stream == stream);
    });
    const bool fresh = it == m_fades.end();
    CZPH_SoundFade& fade = fresh ? m_fades.emplace_back() : *it;
    fade.duration = ms;
    fade.from = from;
    fade.to = to;
    fade.buffer = buffer;
    fade.stream = stream;
    fade.startTick = plat::GetTickCount();
    fade.inverseDuration = ms ? 1.0f / static_cast<float>(ms) : 0.0f;
}

void CZPH_SoundDevice::FadeBuffer(CZPH_SoundBuffer* buffer, float from, float to, DWORD ms) {
    if (buffer) Fade(buffer, nullptr, from, to, ms);
}

void CZPH_SoundDevice::FadeStream(CZPH_SoundStream* stream, float from, float to, DWORD ms) {
    if (stream) Fade(nullptr, stream, from, to, ms);
}

void CZPH_SoundDevice::AddFade(const CZPH_SoundFade& fade) {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Unlike Fade, the record is taken as given, start tick and inverse duration included, so its
    // inverseDuration must match its duration. Any fade on the same target is dropped first.
    RemoveFadesOf(fade.buffer, fade.stream);
    m_fades.push_back(fade);
}

void CZPH_SoundDevice::ServiceFades() {
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const DWORD now = plat::GetTickCount();
    // A pass within 20 ms of the last one is skipped, though the thread wakes every 5 ms. Unsigned
    // subtraction keeps this right across a tick-count wrap.
    if (now - m_lastServicePass <= kFadeStepMs) return;
    for (auto it = m_fades.begin(); it != m_fades.end();) {
        CZPH_SoundFade& f = *it;
        // A start tick ahead of now, such as one passed to AddFade, is pulled back to now, so the
        // fade begins at its from value.
        if (static_cast<int32_t>(f.startTick - now) > 0) f.startTick = now;
        // For from 1 and to 0 over 1000 ms, 250 ms in gives 1 + (0 - 1) * 0.001 * 250 = 0.75.
        const DWORD elapsed = now - f.startTick;
        // A fade of no duration lands on its end value at once; a pass past the end holds it there, as the
        // passes come at most every step and the last one seldom falls on the end exactly.
        const float factor = elapsed < f.duration ? f.from + (f.to - f.from) * f.inverseDuration * static_cast<float>(elapsed)
                                                  : f.to;
        // A stream's fade reaches it through the stream's current buffer. With no buffer the
        // factor is not applied, but the fade still runs out.
        CZPH_SoundBuffer* target = f.buffer ? f.buffer : (f.stream ? f.stream->Buffer() : nullptr);
        if (target) target->SetFadeFactor(factor, true);
        if (elapsed >= f.duration) it = m_fades.erase(it);
        else ++it;
    }
    m_lastServicePass = now;
}

plat::DWORD CZPH_SoundDevice::ServiceThread(void* parameter) {
    auto* device = static_cast<CZPH_SoundDevice*>(parameter);
    for (;;) {
        {
            // The mutex is recursive because ServiceFades locks it again. m_run is read under the
            // lock after the pass, so once Shutdown clears it the thread returns after at most one
            // more pass. The sleep stays outside the lock so other calls can get in.
            std::lock_guard<std::recursive_mutex> lock(device->m_lock);
            device->ServiceFades();
            if (!device->m_run.load()) return 0;
        }
        plat::Sleep(kServicePeriodMs);
    }
}
