// Real sound through OpenAL Soft's back end that writes the mix to a WAV file, at the pace of a sound card.
#include "Engine/audio/SoundDevice.h"
#include "Engine/audio/WaveFile.h"
#include "tools/datagen/WaveWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

constexpr uint32_t kRate = 22050;

uintmax_t FileSize(const std::filesystem::path& p) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(p, ec);
    return ec ? 0 : size;
}

// The mixer runs in real time: wait (bounded) until it has written `bytes` more to the file.
bool WaitForOutput(const std::filesystem::path& file, uintmax_t bytes) {
    const uintmax_t target = FileSize(file) + bytes;
    for (int i = 0; i < 1000; ++i) {
        if (FileSize(file) >= target) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

} // namespace

TEST(WaveOutput, PlayedSineComesOutAtItsLevelAfterAVolumeChange) {
    const std::filesystem::path dir = std::filesystem::current_path();
    const std::filesystem::path out = dir / "wave_output.wav";
    const std::filesystem::path conf = dir / "wave_output.conf";
    std::filesystem::remove(out);
    const std::string text = "[general]\nchannels = stereo\nsample-type = int16\nfrequency = 22050\n[wave]\nfile = " +
                             out.string() + "\n";
    ASSERT_TRUE(datagen::SaveBytes(conf.string(), std::vector<uint8_t>(text.begin(), text.end())));
    // Read by OpenAL Soft when the first device opens.
    setenv("ALSOFT_DRIVERS", "wave", 1);
    setenv("ALSOFT_CONF", conf.c_str(), 1);

    datagen::WaveFormat f;
    f.channels = 2;
    f.sampleRate = kRate;
    const std::string sine = "wave_output_sine.wav";
    ASSERT_TRUE(datagen::SaveBytes(sine, datagen::WaveBytes(f, datagen::LittleEndianBytes(
                                                                    datagen::SineWave(kRate, 2, 441.0, 0.5, kRate)))));
    {
        CZPH_FileLocator locator;
        CZPH_SoundDevice device;
        device.SetFileLocator(&locator);
        ASSERT_EQ(device.Init(CZPH_SoundDeviceParams{}), 0);
        CZPH_SoundBuffer* buffer = device.CreateBuffer(sine.c_str(), 0);
        ASSERT_NE(buffer, nullptr);
        ASSERT_EQ(buffer->SetVolume(0), 0);
        ASSERT_EQ(buffer->Play(true, 0), 0);
        ASSERT_TRUE(WaitForOutput(out, kRate * 4 / 2));        // half a second of 16-bit stereo
        ASSERT_EQ(buffer->SetVolume(-600), 0);                  // -6 dB: half the amplitude
        ASSERT_TRUE(WaitForOutput(out, kRate * 4 / 2));
    }

    CZPH_WaveFile written;
    ASSERT_EQ(written.OpenFile(out.c_str()), 0);
    ASSERT_EQ(written.Format()->nChannels, 2);
    ASSERT_EQ(written.Format()->nSamplesPerSec, kRate);
    ASSERT_EQ(written.Format()->wBitsPerSample, 16);
    std::vector<uint8_t> bytes(written.DataSize());
    uint32_t got = 0;
    ASSERT_EQ(written.Read(bytes.data(), written.DataSize(), &got), 0);
    ASSERT_EQ(got, written.DataSize());

    // Peaks of the left channel over 50 ms windows: full level first, then half of it.
    const size_t window = kRate / 20;
    std::vector<double> peaks;
    for (size_t start = 0; (start + window) * 4 <= bytes.size(); start += window) {
        double peak = 0;
        for (size_t i = start; i < start + window; ++i)
            peak = std::max(peak, std::fabs(static_cast<int16_t>(bytes[i * 4] | bytes[i * 4 + 1] << 8) / 32768.0));
        peaks.push_back(peak);
    }
    size_t full = 0, half = 0, loudAfterHalf = 0;
    for (double p : peaks) {
        if (std::fabs(p - 0.5) < 0.02) {
            ++full;
            if (half) ++loudAfterHalf;
        } else if (std::fabs(p - 0.5 * 0.50119) < 0.02) {
            ++half;
        }
    }
    EXPECT_GE(full, 6u);
    EXPECT_GE(half, 6u);
    EXPECT_EQ(loudAfterHalf, 0u);
}
