#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Writes RIFF WAVE files: the "fmt " chunk (with extra bytes for non-PCM formats), any further chunks
// the caller wants before the samples, and the "data" chunk.
namespace datagen {

struct WaveFormat {
    uint16_t formatTag = 1;
    uint16_t channels = 1;
    uint32_t sampleRate = 22050;
    uint16_t bitsPerSample = 16;
    std::vector<uint8_t> extraBytes;     // written after a size word when formatTag is not 1
};

struct RiffChunk {
    std::string id;                      // four characters
    std::vector<uint8_t> body;
};

std::vector<uint8_t> WaveBytes(const WaveFormat& format, const std::vector<uint8_t>& samples,
                               const std::vector<RiffChunk>& chunksBeforeData = {});

// 16-bit samples of a sine wave, the same on every channel, amplitude 0 to 1 of full scale.
std::vector<int16_t> SineWave(uint32_t sampleRate, uint16_t channels, double hz, double amplitude, size_t frames);
std::vector<uint8_t> LittleEndianBytes(const std::vector<int16_t>& samples);

bool SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace datagen
