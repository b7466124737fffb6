#pragma once
#include "Engine/audio/SoundFile.h"
#include "platform/sound/DirectSound.h"

#include <atomic>
#include <memory>

class CZPH_SoundDevice;

// One DirectSound buffer that plays a sound data of the device. The volume asked for is kept and scaled
// by the fade factor (the volume law); the device's service thread changes the factor while a fade runs.
class CZPH_SoundBuffer {
public:
    explicit CZPH_SoundBuffer(CZPH_SoundDevice* device) : m_device(device) {}
    ~CZPH_SoundBuffer();
    CZPH_SoundBuffer(const CZPH_SoundBuffer&) = delete;
    CZPH_SoundBuffer& operator=(const CZPH_SoundBuffer&) = delete;

    // Makes a buffer of `bytes` (the data's size when 0) in the data's format; the buffer holds one use
    // of the data from here on.
    plat::HRESULT Create(CZPH_SoundFile* data, plat::DWORD flags, plat::DWORD bytes);
    plat::HRESULT Fill(bool loop);
    // 1 when the buffer was not lost; 0 after restoring it (restored set); E_FAIL when it stays lost.
    plat::HRESULT Restore(bool* restored);
    plat::HRESULT Play(bool loop, plat::DWORD priority);
    plat::HRESULT Stop();
    plat::HRESULT Rewind();
    bool IsPlaying();
    plat::HRESULT GetVolume(plat::LONG* mB);          // the volume heard, after the fade factor
    plat::HRESULT SetVolume(plat::LONG mB);
    void SetFadeFactor(float factor, bool apply);
    float FadeFactor() const { return m_fadeFactor.load(); }

    plat::sound::SoundBuffer* DirectSoundBuffer() { return m_buffer.get(); }
    plat::sound::SoundBuffer3D* Buffer3D() { return m_buffer3D; }
    plat::DWORD Size() const { return m_size; }

    // The volume heard for a requested volume at a fade factor, in hundredths of a decibel.
    static plat::LONG EffectiveVolume(plat::LONG mB, float fadeFactor);

private:
    CZPH_SoundDevice* m_device;
    std::unique_ptr<plat::sound::SoundBuffer> m_buffer;
    plat::sound::SoundBuffer3D* m_buffer3D = nullptr;
    CZPH_SoundFile* m_data = nullptr;
    plat::DWORD m_size = 0;
    std::atomic<plat::LONG> m_volume{0};
    std::atomic<float> m_fadeFactor{1.0f};
};
