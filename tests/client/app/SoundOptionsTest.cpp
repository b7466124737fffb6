/*
 * Checks the sound options of CMVL_Game against its slider mapping and a real audio manager from
 * the audio test harness. SliderAttenuation turns a slider position into a stored attenuation;
 * SetMusicVolume and SetSoundVolume store that value in m_data.m_settings and pass it on to the
 * attached audio, whose rendered mix is measured against the level the stored value should give.
 * The shell and world ports go to a recorder, so each test can also show that changing an option
 * makes no call into them.
 */
#include "RecordingShellPorts.h"

#include "client/app/MVL_Game.h"
#include "Engine/audio/SoundBuffer.h"
#include "tests/Engine/audio/AudioTestHarness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace audiotest;

namespace {

using Calls = std::vector<std::string>;

TEST(SoundOptions, SliderAttenuationBySinglePrecisionLogarithm) {
    // Each pair is a slider position, then the stored value. 256 gives the same as 0, and 0x14B
    // (331) gives the same as 75, matching 331 - 256 = 75. 255 gives a positive 2000, so values
    // above 100 are not capped at 0.
    const int32_t cases[][2] = {{0, -10000}, {1, -8500}, {10, -4900}, {50, -1500}, {75, -700}, {99, -100},
                                {100, 0}, {255, 2000}, {256, -10000}, {0x14B, -700}};
    for (const auto& c : cases) EXPECT_EQ(CMVL_Game::SliderAttenuation(c[0]), c[1]) << c[0];
}

// The music slider on the real audio manager: the track playing is heard at the new attenuation.
TEST(SoundOptions, MusicSliderSetsTheAudioManagersVolume) {
    Audio a;
    auto game = std::make_unique<CMVL_Game>();
    RecordingShellPorts shell;
    game->AttachShellPorts(&shell);
    game->AttachWorldPort(&shell);
    game->AttachAudio(&a.audio);
    // The harness clock starts at 1.0, and each case below moves it on by 0.5, to 1.5, 2.0 and
    // 2.5, before rendering.
    a.Frame(1.0f);
    ASSERT_EQ(a.audio.PlayMusic(kMusicLeft, 1.0f, 1, 1), 0);
    struct Case { int32_t slider; int32_t stored; };
    const Case cases[] = {{75, -700}, {1, -8500}, {100, 0}};
    float at = 1.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        game->SetMusicVolume(c.slider);
        EXPECT_EQ(game->m_data.m_settings.MusicVolume, c.stored);
        at += 0.5f;
        a.Frame(at);
        const std::vector<float> mix = a.Render(40);
        // Music is compared through EffectiveVolume with a gain of 1.0. The tolerance is 3% of the
        // expected level plus 0.001, an absolute floor that still leaves a margin at slider 1
        // (-8500).
        const float heard = Level(0.5f, CZPH_SoundBuffer::EffectiveVolume(c.stored, 1.0f));
        EXPECT_NEAR(Peak(mix, 0, 0.01, 0.04), heard, heard * 0.03f + 0.001f);
    }
    EXPECT_TRUE(shell.calls.empty()) << "the slider refreshes nothing";
}

// The sound slider on the real audio manager: the looping sound playing is heard at the new attenuation at
// once, and a sound started afterwards starts at it.
TEST(SoundOptions, SoundSliderSetsTheAudioManagersVolume) {
    Audio a(0);
    auto game = std::make_unique<CMVL_Game>();
    RecordingShellPorts shell;
    game->AttachShellPorts(&shell);
    game->AttachWorldPort(&shell);
    game->AttachAudio(&a.audio);
    a.Frame(1.0f);
    const Vector3 here(0.0f, 0.0f, 0.0f);
    // The tone loops, so it is still playing after every slider change and its level can be read
    // each time.
    CZPH_SoundInstance* loop = a.audio.PlaySound(kTone, 1.0f, here, CZPH_SoundInstance::kLoop);
    ASSERT_NE(loop, nullptr);
    struct Case { int32_t slider; int32_t stored; };
    const Case cases[] = {{75, -700}, {1, -8500}, {50, -1500}, {100, 0}, {10, -4900}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slider);
        game->SetSoundVolume(c.slider);
        EXPECT_EQ(game->m_data.m_settings.SoundVolume, c.stored);
        const float heard = Level(0.5f, c.stored);
        EXPECT_NEAR(Peak(a.Render(100), 0, 0.02, 0.1), heard, heard * 0.03f + 1e-5f);
    }
    EXPECT_EQ(a.audio.StopSound(loop), 0);
    // The last case left the slider at 10, so this non-looping sound is expected at -4900.
    CZPH_SoundInstance* beep = a.audio.PlaySound(0, 1.5f, here, 0);
    ASSERT_NE(beep, nullptr);
    const float heard = Level(0.5f, -4900);
    EXPECT_NEAR(Peak(a.Render(100), 0, 0.02, 0.1), heard, heard * 0.03f + 1e-5f) << "a new sound starts at it";
    EXPECT_TRUE(shell.calls.empty()) << "the slider refreshes nothing";
}

TEST(SoundOptions, RepeatAndDefaults) {
    auto game = std::make_unique<CMVL_Game>();
    RecordingShellPorts shell;
    game->AttachShellPorts(&shell);
    game->AttachWorldPort(&shell);
    game->SetRepeatMusic(1);
    EXPECT_EQ(game->m_data.m_settings.RepeatMusic, 1);
    EXPECT_TRUE(shell.calls.empty());
    uint32_t kind = 0, track = 0, mode = 0;
    // Peek returning 0 with a music event shows that turning repeat on queues the music at once,
    // with no call to the shell.
    ASSERT_EQ(game->m_events.Peek(kind, track, mode), 0) << "switched on, the area's music starts at once";
    EXPECT_EQ(kind, static_cast<uint32_t>(kEventMusic));
    EXPECT_EQ(mode, 2u);
    shell.calls.clear();
    // The defaults are the stored values of slider 75 for music (-700) and slider 100 for sound
    // (0), with repeat off. The recorder is cleared first, so only calls made by the reset could
    // show.
    game->SetDefaultSoundOptions();
    EXPECT_EQ(game->m_data.m_settings.MusicVolume, -700);
    EXPECT_EQ(game->m_data.m_settings.SoundVolume, 0);
    EXPECT_EQ(game->m_data.m_settings.RepeatMusic, 0);
    EXPECT_TRUE(shell.calls.empty());
}

}  // namespace
