#pragma once
// OpenAL Soft's back end that writes the mix to a WAV file at the pace of a sound card.
#include "Engine/audio/WaveFile.h"
#include "tools/datagen/WaveWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace waveoutput {

inline uintmax_t FileSize(const std::filesystem::path& p) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(p, ec);
    return ec ? 0 : size;
}

// The mixer runs in real time: wait (bounded) until it has written `bytes` more to the file.
inline bool WaitForOutput(const std::filesystem::path& file, uintmax_t bytes) {
    const uintmax_t target = FileSize(file) + bytes;
    for (int i = 0; i < 1000; ++i) {
        if (FileSize(file) >= target) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Sends every device opened from here on to `out` (16-bit stereo at `rate`); call before the first one.
inline void UseWaveOutput(const std::filesystem::path& out, uint32_t rate) {
    const std::filesystem::path conf = out.string() + ".conf";
    std::filesystem::remove(out);
    const std::string text = "[general]\nchannels = stereo\nsample-type = int16\nfrequency = " + std::to_string(rate) +
                             "\n[wave]\nfile = " + out.string() + "\n";
    ASSERT_TRUE(datagen::SaveBytes(conf.string(), std::vector<uint8_t>(text.begin(), text.end())));
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("ALSOFT_CONF", conf.c_str(), 1);
}

// The written mix as 16-bit stereo frames, or empty when it cannot be read.
inline std::vector<int16_t> ReadOutput(const std::filesystem::path& out, uint32_t rate) {
    CZPH_WaveFile written;
    if (written.OpenFile(out.c_str()) != 0 || written.Format()->nChannels != 2 ||
        written.Format()->nSamplesPerSec != rate || written.Format()->wBitsPerSample != 16)
        return {};
    std::vector<uint8_t> bytes(written.DataSize());
    uint32_t got = 0;
    if (written.Read(bytes.data(), written.DataSize(), &got) != 0 || got != written.DataSize()) return {};
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(bytes[i * 2] | bytes[i * 2 + 1] << 8);
    return samples;
}

} // namespace waveoutput
