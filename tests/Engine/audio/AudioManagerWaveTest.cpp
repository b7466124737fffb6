// A positioned sound of the audio manager through OpenAL Soft's wave-file back end: right of the camera
// it is heard on the right, then left of it on the left.
#include "AudioTestHarness.h"
#include "WaveOutputSupport.h"

using namespace audiotest;
using namespace waveoutput;

TEST(AudioManagerWave, PositionedSoundIsHeardOnItsSide) {
    WorkFolder folder;
    WriteFixtures(folder);
    const std::filesystem::path out = std::filesystem::current_path() / "heard.wav";
    UseWaveOutput(out, kRate);
    const uintmax_t tenthOfASecond = kRate * 4 / 10;
    {
        CZPH_FileLocator locator;
        CZPH_AudioManager audio;
        ASSERT_EQ(audio.Init(nullptr, 0, 1, &locator), 0);
        ASSERT_EQ(audio.LoadSoundList("SndList.txt"), 0);
        audio.Update(1.0f, Matrix4(true));
        CZPH_SoundInstance* right = audio.PlaySound(kTone, 1.0f, Vector3(500.0f, 0.0f, 0.0f), 0);
        ASSERT_NE(right, nullptr);
        ASSERT_TRUE(WaitForOutput(out, 4 * tenthOfASecond));
        audio.StopSound(right);
        audio.ReleaseToCache(right);
        CZPH_SoundInstance* left = audio.PlaySound(kTone, 1.5f, Vector3(-500.0f, 0.0f, 0.0f), 0);
        ASSERT_NE(left, nullptr);
        ASSERT_TRUE(WaitForOutput(out, 4 * tenthOfASecond));
    }

    const std::vector<int16_t> samples = ReadOutput(out, kRate);
    ASSERT_FALSE(samples.empty());
    // 50 ms windows, each heard on the right, on the left or neither.
    const size_t window = kRate / 20;
    size_t rightWindows = 0, leftWindows = 0, rightAfterLeft = 0;
    for (size_t start = 0; (start + window) * 2 <= samples.size(); start += window) {
        int peak[2] = {0, 0};
        for (size_t i = start; i < start + window; ++i)
            for (int c = 0; c < 2; ++c) peak[c] = std::max(peak[c], std::abs(static_cast<int>(samples[i * 2 + c])));
        if (peak[1] > 1000 && peak[1] > 2 * peak[0]) {
            ++rightWindows;
            if (leftWindows) ++rightAfterLeft;
        } else if (peak[0] > 1000 && peak[0] > 2 * peak[1]) {
            ++leftWindows;
        }
    }
    EXPECT_GE(rightWindows, 4u);
    EXPECT_GE(leftWindows, 4u);
    EXPECT_EQ(rightAfterLeft, 0u);
}
