/*
 * Builds RIFF WAVE files in three ByteWriters: the "fmt " body, then the chunk list after "WAVE",
 * then the outer RIFF head carrying that list's size. SineWave and LittleEndianBytes produce
 * 16-bit sample bytes for the "data" chunk. SaveBytes writes any result to disk.
 */
#include "tools/datagen/WaveWriter.h"

#include "platform/core/ByteIO.h"

#include <cmath>
#include <cstdio>

namespace datagen {
namespace {

// The size word excludes the pad byte, and odd bodies get one zero so the next chunk starts on an
// even offset: a 3-byte body takes 8 + 3 + 1 = 12 bytes.
void Chunk(plat::ByteWriter& w, const std::string& id, const std::vector<uint8_t>& body) {
    w.Bytes(id.data(), 4);
    w.U32(static_cast<uint32_t>(body.size()));
    w.Bytes(body.data(), body.size());
    if (body.size() & 1) w.U8(0);
}

} // namespace

std::vector<uint8_t> WaveBytes(const WaveFormat& format, const std::vector<uint8_t>& samples,
                               const std::vector<RiffChunk>& chunksBeforeData) {
    plat::ByteWriter fmt;
    // For 2 channels at 16 bits, 2 × 16 / 8 = 4; the byte rate below is then 22050 × 4 = 88200.
    const uint16_t blockAlign = static_cast<uint16_t>(format.channels * format.bitsPerSample / 8);
    fmt.U16(format.formatTag);
    fmt.U16(format.channels);
    fmt.U32(format.sampleRate);
    fmt.U32(format.sampleRate * blockAlign);
    fmt.U16(blockAlign);
    fmt.U16(format.bitsPerSample);
    // PCM's fmt body is 16 bytes, while any other tag adds a size word and the extra bytes, even
    // when there are none.
    if (format.formatTag != 1) {
        fmt.U16(static_cast<uint16_t>(format.extraBytes.size()));
        fmt.Bytes(format.extraBytes.data(), format.extraBytes.size());
    }
    plat::ByteWriter body;
    body.Bytes("WAVE", 4);
    Chunk(body, "fmt ", fmt.Data());
    for (const RiffChunk& c : chunksBeforeData) Chunk(body, c.id, c.body);
    Chunk(body, "data", samples);

    plat::ByteWriter file;
    file.Bytes("RIFF", 4);
    // The RIFF size counts everything after the size word: "WAVE" and every chunk, including pad
    // bytes.
    file.U32(static_cast<uint32_t>(body.Size()));
    file.Bytes(body.Data().data(), body.Size());
    return file.Data();
}

std::vector<int16_t> SineWave(uint32_t sampleRate, uint16_t channels, double hz, double amplitude, size_t frames) {
    std::vector<int16_t> out;
    out.reserve(frames * channels);
    for (size_t i = 0; i < frames; ++i) {
        // Phase follows the frame index, so 441 Hz at 22050 Hz repeats every 50 frames. Amplitude
        // 1 peaks at ±32767, and each channel gets the same rounded value.
        const double v = amplitude * 32767.0 * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / sampleRate);
        for (uint16_t c = 0; c < channels; ++c) out.push_back(static_cast<int16_t>(std::lround(v)));
    }
    return out;
}

std::vector<uint8_t> LittleEndianBytes(const std::vector<int16_t>& samples) {
    plat::ByteWriter w;
    for (int16_t s : samples) w.I16(s);
    return w.Data();
}

bool SaveBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // An empty vector skips fwrite. The file is closed even after a short write, and success needs
    // both the full write and the close.
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace datagen
