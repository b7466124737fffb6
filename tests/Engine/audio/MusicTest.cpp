// Music of the audio manager: one track at a time, cross-fades and fade-outs, heard on the driven output
// with the fades on the driven clock. Track 63 sounds on the left only, track 64 on the right only.
#include "AudioTestHarness.h"

#include "Engine/audio/SoundBuffer.h"

#include <functional>

using namespace audiotest;
using plat::E_FAIL;
using plat::HRESULT;

namespace {

using Action = std::function<HRESULT(CZPH_AudioManager&, float)>;

// The action asks for the track at the frame's time and always passes 1 as the third argument.
// immediate = 1 cuts a running fade.
Action Play(uint32_t index, int32_t immediate = 0) {
    return [=](CZPH_AudioManager& m, float now) { return m.PlayMusic(index, now, 1, immediate); };
}

// Returns 0 so that a stop step can be checked against a result of 0.
HRESULT Stop(CZPH_AudioManager& m, float now) {
    m.StopMusic(now);
    return 0;
}

// The level heard of a full-scale 0.5 track at a music volume and fade factor.
float Heard(float factor, int32_t volume = 0) {
    // The manager's EffectiveVolume turns a fade factor and music volume into hundredths of a
    // decibel, then Level turns that into the amplitude of a 0.5 track.
    return Level(0.5f, CZPH_SoundBuffer::EffectiveVolume(volume, factor));
}

// With one track left-only and the other right-only, the two peaks read each track's level
// separately.
struct Step {
    const char* what;
    float at;                   // the frame's time, seconds
    Action action;              // run after the frame's update, or none
    HRESULT result;
    // Expected GetCurrentMusic, -1 for none.
    int32_t current;
    int32_t playing;
    float left;
    float right;
};

void RunSteps(const std::vector<Step>& steps) {
    Audio a;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        a.Frame(s.at);
        if (s.action) {
            EXPECT_EQ(s.action(a.audio, s.at), s.result);
        }
        EXPECT_EQ(a.audio.GetCurrentMusic(), s.current);
        EXPECT_EQ(a.audio.IsMusicPlaying(), s.playing);
        const std::vector<float> mix = a.Render(40);
        EXPECT_NEAR(Peak(mix, 0, 0.01, 0.04), s.left, s.left * 0.03f + 0.001f);
        EXPECT_NEAR(Peak(mix, 1, 0.01, 0.04), s.right, s.right * 0.03f + 0.001f);
    }
}

// Track 63 plays from 1 s; track 64 cross-fades in from 2 s.
std::vector<Step> CrossFadingFrom2s(std::vector<Step> then) {
    // At 2.0 the new track starts at factor 0 and becomes current at once.
    std::vector<Step> steps = {
        {"playing", 1.0f, Play(kMusicLeft), 0, static_cast<int32_t>(kMusicLeft), 1, Heard(1), 0.0f},
        {"cross-fading", 2.0f, Play(kMusicRight), 0, static_cast<int32_t>(kMusicRight), 1, Heard(1), Heard(0)},
    };
    steps.insert(steps.end(), then.begin(), then.end());
    return steps;
}

// Signed copies compare directly with GetCurrentMusic's int32 result.
constexpr uint32_t L = kMusicLeft;
constexpr uint32_t R = kMusicRight;
constexpr int32_t kL = static_cast<int32_t>(kMusicLeft);
constexpr int32_t kR = static_cast<int32_t>(kMusicRight);
constexpr int32_t kOgg = static_cast<int32_t>(kMusicOgg);

} // namespace

// A cross-fade brings the new track in linearly over 2.5 s and takes the old out over 5 s. 1.25 s
// in, the new is at 0.5 and the old at 1 - 1.25/5 = 0.75; at 4.875 s, 0.025 is left.
TEST(Music, SilentThenPlayingThenCrossFadingToTheNewTrack) {
    RunSteps({
        {"silent: stopping does nothing", 0.5f, Stop, 0, -1, 0, 0.0f, 0.0f},
        {"silent -> playing at full level", 1.0f, Play(L), 0, kL, 1, Heard(1), 0.0f},
        {"the same track plays on", 2.0f, Play(L), 0, kL, 1, Heard(1), 0.0f},
        {"another track cross-fades in and is current at once", 10.0f, Play(R), 0, kR, 1, Heard(1), Heard(0)},
        {"1.25 s: the new half in, the old a quarter out", 11.25f, nullptr, 0, kR, 1, Heard(0.75f), Heard(0.5f)},
        {"2.5 s: the new one in", 12.5f, nullptr, 0, kR, 1, Heard(0.5f), Heard(1)},
        {"just before 5 s", 14.875f, nullptr, 0, kR, 1, Heard(0.025f), Heard(1)},
        {"5 s: the old track is gone", 15.0f, nullptr, 0, kR, 1, 0.0f, Heard(1)},
        {"playing on", 20.0f, nullptr, 0, kR, 1, 0.0f, Heard(1)},
    });
}

// At 3.0, one second into the fade, the levels are 0.8 and 0.4. An immediate request during a fade
// stops both tracks, but from plain playing it still cross-fades. Track 65 sounds on both
// channels.
TEST(Music, CrossFadingRefusesAnotherTrackUnlessImmediate) {
    RunSteps(CrossFadingFrom2s({
        {"a third track is refused", 3.0f, Play(kMusicOgg), E_FAIL, kR, 1, Heard(0.8f), Heard(0.4f)},
        {"immediately: both stop, the third plays at full level", 3.0f, Play(kMusicOgg, 1), 0, kOgg, 1, Heard(1), Heard(1)},
        {"no fade is left to complete", 8.5f, nullptr, 0, kOgg, 1, Heard(1), Heard(1)},
        {"an immediate change from playing cross-fades", 9.0f, Play(L, 1), 0, kL, 1, Heard(1), Heard(1)},
        {"half way", 11.5f, nullptr, 0, kL, 1, Heard(1), Heard(0.5f)},
    }));
}

TEST(Music, StoppingACrossFadeFadesBothOut) {
    RunSteps(CrossFadingFrom2s({
        {"stopped at 0.8 and 0.4", 3.0f, Stop, 0, kR, 1, Heard(0.8f), Heard(0.4f)},
        {"fading out both refuses a new track", 4.0f, Play(kMusicOgg), E_FAIL, kR, 1, Heard(0.64f), Heard(0.32f)},
        {"half way", 5.5f, nullptr, 0, kR, 1, Heard(0.4f), Heard(0.2f)},
        {"5 s after the stop: silence", 8.0f, nullptr, 0, -1, 0, 0.0f, 0.0f},
        {"and a new start", 9.0f, Play(kMusicOgg), 0, kOgg, 1, Heard(1), Heard(1)},
    }));
    RunSteps(CrossFadingFrom2s({
        {"stopped", 3.0f, Stop, 0, kR, 1, Heard(0.8f), Heard(0.4f)},
        {"immediately: the new track alone", 4.0f, Play(kMusicOgg, 1), 0, kOgg, 1, Heard(1), Heard(1)},
        {"playing on: nothing left to complete", 9.0f, nullptr, 0, kOgg, 1, Heard(1), Heard(1)},
    }));
}

// A new track after a stop fades in over 2.5 s, while the old keeps its 5 s fade from the stop: 2
// s later it is at 1 - 2/5 = 0.6.
TEST(Music, AFadeOutTakesANewTrackOrEndsInSilence) {
    RunSteps({
        {"playing", 1.0f, Play(L), 0, kL, 1, Heard(1), 0.0f},
        {"stopped", 10.0f, Stop, 0, kL, 1, Heard(1), 0.0f},
        {"2 s later a new track fades in", 12.0f, Play(R), 0, kR, 1, Heard(0.6f), Heard(0)},
        {"its fade is half done", 13.25f, nullptr, 0, kR, 1, Heard(0.35f), Heard(0.5f)},
        {"before 5 s after the stop", 14.875f, nullptr, 0, kR, 1, Heard(0.025f), Heard(1)},
        {"5 s after the stop the old track goes", 15.0f, nullptr, 0, kR, 1, 0.0f, Heard(1)},
        {"the new one plays on", 22.0f, nullptr, 0, kR, 1, 0.0f, Heard(1)},
    });
    // A second stop restarts the fade from the present 0.6, so 3 s later it is 0.6 x (1 - 3/5) =
    // 0.24, and silence follows 5 s after the second stop.
    RunSteps({
        {"playing", 1.0f, Play(L), 0, kL, 1, Heard(1), 0.0f},
        {"stopped", 10.0f, Stop, 0, kL, 1, Heard(1), 0.0f},
        {"stopped again: a new fade from 0.6", 12.0f, Stop, 0, kL, 1, Heard(0.6f), 0.0f},
        {"5 s after the first stop it still fades", 15.0f, nullptr, 0, kL, 1, Heard(0.24f), 0.0f},
        {"5 s after the second: silence", 17.0f, nullptr, 0, -1, 0, 0.0f, 0.0f},
    });
    RunSteps({
        {"playing", 1.0f, Play(L), 0, kL, 1, Heard(1), 0.0f},
        {"stopped", 10.0f, Stop, 0, kL, 1, Heard(1), 0.0f},
        {"immediately: the new track alone", 11.0f, Play(R, 1), 0, kR, 1, 0.0f, Heard(1)},
        {"nothing left to complete", 16.0f, nullptr, 0, kR, 1, 0.0f, Heard(1)},
    });
}

// A time before the fade's start completes it at once: the old track goes, and the new one fades
// in from 9.0 to full at 11.5. A fade-out that the clock runs back past ends in silence with no
// current track.
TEST(Music, AClockThatRunsBackCompletesTheFade) {
    RunSteps({
        {"playing", 1.0f, Play(L), 0, kL, 1, Heard(1), 0.0f},
        {"cross-fading", 10.0f, Play(R), 0, kR, 1, Heard(1), Heard(0)},
        {"back in time: the old track goes at once", 9.0f, nullptr, 0, kR, 1, 0.0f, Heard(0)},
        {"the new one fades in from there", 11.5f, nullptr, 0, kR, 1, 0.0f, Heard(1)},
        {"stopped", 12.0f, Stop, 0, kR, 1, 0.0f, Heard(1)},
        {"back in time: silence", 5.0f, nullptr, 0, -1, 0, 0.0f, 0.0f},
    });
}

// SetMusicVolume lowers both tracks while each keeps its own fade: at 13.75, 3.75 s in, the old is
// at 0.25. A later track fades in at the stored -20 dB.
TEST(Music, MusicVolumeDuringACrossFadeScalesBothTracksByTheirFades) {
    auto volume = [](int32_t mB) {
        return [=](CZPH_AudioManager& m, float) {
            m.SetMusicVolume(mB);
            return HRESULT{0};
        };
    };
    RunSteps({
        {"playing", 1.0f, Play(L), 0, kL, 1, Heard(1), 0.0f},
        {"cross-fading", 10.0f, Play(R), 0, kR, 1, Heard(1), Heard(0)},
        {"-20 dB half way", 12.5f, volume(-2000), 0, kR, 1, Heard(0.5f, -2000), Heard(1, -2000)},
        {"the old fade goes on at the new volume", 13.75f, nullptr, 0, kR, 1, Heard(0.25f, -2000), Heard(1, -2000)},
        {"after the change", 15.0f, nullptr, 0, kR, 1, 0.0f, Heard(1, -2000)},
        {"a new track fades in at the stored volume", 16.0f, Play(L), 0, kL, 1, Heard(0, -2000), Heard(1, -2000)},
        {"half way in", 17.25f, nullptr, 0, kL, 1, Heard(0.5f, -2000), Heard(0.75f, -2000)},
    });
}

// A failed load leaves the current track and any fade as they were, with or without immediate.
TEST(Music, ATrackThatCannotLoadChangesNothing) {
    RunSteps({
        {"playing", 1.0f, Play(L), 0, kL, 1, Heard(1), 0.0f},
        {"missing while playing", 2.0f, Play(kMusicMissing), E_FAIL, kL, 1, Heard(1), 0.0f},
        {"missing at once while playing", 2.0f, Play(kMusicMissing, 1), E_FAIL, kL, 1, Heard(1), 0.0f},
        {"stopped", 3.0f, Stop, 0, kL, 1, Heard(1), 0.0f},
        {"missing while fading out", 4.0f, Play(kMusicMissing), E_FAIL, kL, 1, Heard(0.8f), 0.0f},
        {"missing at once while fading out", 4.0f, Play(kMusicMissing, 1), E_FAIL, kL, 1, Heard(0.8f), 0.0f},
        {"the fade-out ends as it would have", 8.0f, nullptr, 0, -1, 0, 0.0f, 0.0f},
        {"an index past the list", 9.0f, Play(kListCount, 1), E_FAIL, -1, 0, 0.0f, 0.0f},
    });
}

TEST(Music, AnEndedTrackAskedForAgainStartsOver) {
    Audio a;
    a.Frame(1.0f);
    // With 0 where Play passes 1, the 1 s track ends instead of repeating.
    ASSERT_EQ(a.audio.PlayMusic(kMusicShort, 1.0f, 0, 0), 0);
    EXPECT_NEAR(Peak(a.Render(500), 0, 0.0, 0.5), 0.5f, 0.02f);
    // Asked for while still playing, it goes on, so silence begins about 0.5 s into the next
    // render.
    ASSERT_EQ(a.audio.PlayMusic(kMusicShort, 1.5f, 0, 0), 0);      // still playing: not restarted
    std::vector<float> mix = a.Render(1500);
    EXPECT_NEAR(Peak(mix, 0, 0.0, 0.45), 0.5f, 0.02f);
    EXPECT_EQ(Peak(mix, 0, 0.55, 1.5), 0.0f);
    // The ended track stays current though no longer playing.
    EXPECT_EQ(a.audio.IsMusicPlaying(), 0);
    EXPECT_EQ(a.audio.GetCurrentMusic(), static_cast<int32_t>(kMusicShort));
    ASSERT_EQ(a.audio.PlayMusic(kMusicShort, 3.0f, 0, 0), 0);      // ended: from the beginning
    EXPECT_EQ(a.audio.IsMusicPlaying(), 1);
    mix = a.Render(1000);
    EXPECT_NEAR(Peak(mix, 0, 0.0, 0.95), 0.5f, 0.02f);
}
