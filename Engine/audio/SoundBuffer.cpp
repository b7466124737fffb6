/*
 * Drives one DirectSound buffer for shared sound data: Create ties it to the data and sizes it to
 * the data's format, Fill copies PCM from the data's start, and Play restores and refills a lost
 * buffer before starting it. The requested volume and the fade factor live in atomics because the
 * device's service thread sets the factor through SetFadeFactor; each change reapplies the kept
 * volume through EffectiveVolume.
 */
#include "Engine/audio/SoundBuffer.h"

#include "Engine/audio/SoundDevice.h"
#include "platform/core/Threads.h"

#include <cmath>
#include <cstring>

using plat::HRESULT;
using namespace plat::sound;
using plat::DWORD;
using plat::E_FAIL;
using plat::FAILED;
using plat::LONG;

namespace {

// A lost buffer is asked back this many times, 10 ms apart, before the play or fill gives up; the
// next play or refill asks again.
constexpr int kRestoreAttempts = 20;
constexpr DWORD kRestorePauseMs = 10;

// 8-bit PCM is unsigned and silent at 0x80; 16-bit is signed and silent at 0, and data with no
// format also gets 0.
uint8_t SilenceOf(const CZPH_SoundFile* data) {
    return data->Format() && data->Format()->wBitsPerSample == 8 ? 0x80 : 0;
}

} // namespace

// m_data is stored at the top of Create before any check, so even a buffer whose Create failed
// gives its use of the data back here.
CZPH_SoundBuffer::~CZPH_SoundBuffer() {
    m_buffer.reset();
    m_buffer3D = nullptr;
    if (m_data) m_device->ReleaseSoundData(m_data);
}

LONG CZPH_SoundBuffer::EffectiveVolume(LONG mB, float fadeFactor) {
    // The fade scales the span down to -10000: mB -2000 at factor 0.5 drops 0.5 * 8000 = 4000 to
    // -6000, factor 1 keeps -2000 and factor 0 lands on -10000. The drop is truncated toward zero,
    // then the result is clamped, with NaN going to the minimum.
    const float drop = (1.0f - fadeFactor) * static_cast<float>(mB + 10000);
    const double effective = static_cast<double>(mB) - std::trunc(static_cast<double>(drop));
    if (effective > DSBVOLUME_MAX) return DSBVOLUME_MAX;
    if (effective < DSBVOLUME_MIN || std::isnan(effective)) return DSBVOLUME_MIN;
    return static_cast<LONG>(effective);
}

HRESULT CZPH_SoundBuffer::Create(CZPH_SoundFile* data, DWORD flags, DWORD bytes) {
    m_data = data;
    if (!data || !data->Format()) return E_FAIL;
    m_size = bytes ? bytes : data->DataSize();
    DSBUFFERDESC desc;
    // Volume control is always added so SetVolume and fades work whatever flags are passed.
    desc.dwFlags = flags | DSBCAPS_CTRLVOLUME;
    desc.dwBufferBytes = m_size;
    desc.lpwfxFormat = data->Format();
    desc.guid3DAlgorithm = (flags & DSBCAPS_CTRL3D) ? DS3DALG_NO_VIRTUALIZATION : GUID_NULL;
    if (FAILED(m_device->DirectSound()->CreateSoundBuffer(desc, m_buffer))) return E_FAIL;
    if (flags & DSBCAPS_CTRL3D) {
        m_buffer3D = m_buffer->Get3D();
        if (!m_buffer3D) return E_FAIL;
        DS3DBUFFER params;
        if (FAILED(m_buffer3D->GetAllParameters(&params)) || FAILED(m_buffer3D->SetAllParameters(params, DS3D_IMMEDIATE)))
            return E_FAIL;
    }
    return 0;
}

HRESULT CZPH_SoundBuffer::Fill(bool loop) {
    if (!m_buffer || !m_data) return plat::CO_E_NOTINITIALIZED;
    bool restored = false;
    Restore(&restored);
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // The whole buffer is locked from offset 0 and only its first region is written, always
    // starting from the data's first byte after Reset.
    if (FAILED(m_buffer->Lock(0, m_size, &p1, &n1, &p2, &n2, 0))) return E_FAIL;
    auto* out = static_cast<uint8_t*>(p1);
    uint32_t got = 0;
    if (FAILED(m_data->Reset()) || FAILED(m_data->Read(out, n1, &got))) {
        m_buffer->Unlock(p1, n1, p2, n2);
        return E_FAIL;
    }
    // Looping repeats the data until the region is full: 3000 bytes of data in an 8000-byte buffer
    // are read as 3000, 3000 and 2000.
    while (got < n1 && loop) {
        uint32_t more = 0;
        if (FAILED(m_data->Reset()) || FAILED(m_data->Read(out + got, n1 - got, &more))) {
            m_buffer->Unlock(p1, n1, p2, n2);
            return E_FAIL;
        }
        if (more == 0) break;       // nothing to repeat: an empty sound would loop for ever
        got += more;
    }
    if (got < n1) std::memset(out + got, SilenceOf(m_data), n1 - got);
    m_buffer->Unlock(p1, n1, p2, n2);
    return 0;
}

HRESULT CZPH_SoundBuffer::Restore(bool* restored) {
    if (restored) *restored = false;
    if (!m_buffer) return plat::CO_E_NOTINITIALIZED;
    DWORD status = 0;
    if (FAILED(m_buffer->GetStatus(&status))) return E_FAIL;
    if (!(status & DSBSTATUS_BUFFERLOST)) return 1;
    // Up to 20 tries 10 ms apart, about 200 ms in all; any error other than the buffer still being
    // lost stops at once.
    for (int attempt = 0; attempt < kRestoreAttempts; ++attempt) {
        const HRESULT hr = m_buffer->Restore();
        if (hr == DS_OK) {
            if (restored) *restored = true;
            return 0;
        }
        if (hr != DSERR_BUFFERLOST) return E_FAIL;
        plat::Sleep(kRestorePauseMs);
    }
    return E_FAIL;
}

HRESULT CZPH_SoundBuffer::Play(bool loop, DWORD priority) {
    if (!m_buffer) return plat::CO_E_NOTINITIALIZED;
    bool restored = false;
    // Restoring gives back the buffer's memory but not its samples, so a restored buffer is
    // refilled once without looping; the restore result is otherwise ignored and Play is tried
    // anyway.
    Restore(&restored);
    if (restored) Fill(false);
    if (FAILED(m_buffer->Play(0, priority, loop ? DSBPLAY_LOOPING : 0))) return E_FAIL;
    return 0;
}

HRESULT CZPH_SoundBuffer::Stop() {
    if (!m_buffer) return plat::CO_E_NOTINITIALIZED;
    return FAILED(m_buffer->Stop()) ? E_FAIL : 0;
}

HRESULT CZPH_SoundBuffer::Rewind() {
    if (!m_buffer) return plat::CO_E_NOTINITIALIZED;
    return FAILED(m_buffer->SetCurrentPosition(0)) ? E_FAIL : 0;
}

bool CZPH_SoundBuffer::IsPlaying() {
    DWORD status = 0;
    return m_buffer && !FAILED(m_buffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
}

HRESULT CZPH_SoundBuffer::GetVolume(LONG* mB) {
    if (!m_buffer) return plat::CO_E_NOTINITIALIZED;
    return FAILED(m_buffer->GetVolume(mB)) ? E_FAIL : 0;
}

HRESULT CZPH_SoundBuffer::SetVolume(LONG mB) {
    // Stored before the buffer check, so SetFadeFactor can reapply it later; the buffer gets it
    // scaled by the current fade factor.
    m_volume.store(mB);
    if (!m_buffer) return E_FAIL;
    return FAILED(m_buffer->SetVolume(EffectiveVolume(mB, m_fadeFactor.load()))) ? E_FAIL : 0;
}

void CZPH_SoundBuffer::SetFadeFactor(float factor, bool apply) {
    m_fadeFactor.store(factor);
    if (apply) SetVolume(m_volume.load());
}
