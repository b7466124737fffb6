/*
 * Helpers for the sound tests: a PCM format description, interleaved 16-bit sine samples, copying
 * bytes into a locked SoundBuffer, and the peak of one channel of a float stereo mix. Sine16
 * output is meant to be passed to Write, and Peak reads the mixed output back.
 */
#pragma once
#include "platform/sound/DirectSound.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace soundtest {

using namespace plat;
using namespace plat::sound;

inline WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits) {
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    // Bytes per frame and per second: 2 channels of 16 bits give 4, and at 44100 Hz that is 176400
    // bytes a second.
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = rate * f.nBlockAlign;
    return f;
}

// 16-bit samples of a sine wave, the same on every channel.
inline std::vector<uint8_t> Sine16(DWORD rate, WORD channels, double hz, double amplitude, size_t frames) {
    std::vector<uint8_t> out;
    out.reserve(frames * channels * 2);
    for (size_t i = 0; i < frames; ++i) {
        const auto s = static_cast<int16_t>(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * i / rate)));
        for (WORD c = 0; c < channels; ++c) {
            // Low byte first, so samples are little-endian; an amplitude of 1.0 peaks at 32767.
            out.push_back(static_cast<uint8_t>(s & 0xFF));
            out.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
        }
    }
    return out;
}

inline HRESULT Write(SoundBuffer& buffer, const std::vector<uint8_t>& bytes) {
    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    HRESULT hr = buffer.Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER);
    if (FAILED(hr)) return hr;
    // Only the first locked region is filled, cut to the shorter of it and the input, so bytes
    // beyond the input stay as they were.
    std::memcpy(p1, bytes.data(), std::min<size_t>(n1, bytes.size()));
    return buffer.Unlock(p1, n1, p2, n2);
}

// Peak of one channel (0 left, 1 right) over frames [from, to) of interleaved stereo output.
inline float Peak(const std::vector<float>& mix, int channel, size_t from, size_t to) {
    float peak = 0.0f;
    // The loop also stops once a frame's right sample lies past the end, so to may exceed the mix.
    for (size_t i = from; i < to && i * 2 + 1 < mix.size(); ++i) peak = std::max(peak, std::fabs(mix[i * 2 + channel]));
    return peak;
}

} // namespace soundtest
