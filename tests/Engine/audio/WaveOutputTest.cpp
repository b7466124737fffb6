// Real sound through OpenAL Soft's back end that writes the mix to a WAV file, at the pace of a sound card.
#include "Engine/audio/SoundDevice.h"
#include "WaveOutputSupport.h"

#include <cmath>

using namespace waveoutput;

namespace {

constexpr uint32_t kRate = 22050;

} // namespace

TEST(WaveOutput, PlayedSineComesOutAtItsLevelAfterAVolumeChange) {
    const std::filesystem::path out = std::filesystem::current_path() / "wave_output.wav";
    UseWaveOutput(out, kRate);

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

    const std::vector<int16_t> samples = ReadOutput(out, kRate);
    ASSERT_FALSE(samples.empty());

    // Peaks of the left channel over 50 ms windows: full level first, then half of it.
    const size_t window = kRate / 20;
    std::vector<double> peaks;
    for (size_t start = 0; (start + window) * 2 <= samples.size(); start += window) {
        double peak = 0;
        for (size_t i = start; i < start + window; ++i) peak = std::max(peak, std::fabs(samples[i * 2] / 32768.0));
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
