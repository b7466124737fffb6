/*
 * Drives the sound device through test doubles: a DrivenClock whose Set moves the tick count that
 * fade passes work from, a DrivenOutput whose Render returns the mix as interleaved stereo floats
 * for a given number of milliseconds, and WAV or Ogg files written to the working directory and
 * opened back by name. Each test builds its own device and sets the file locator before Init, an
 * order every test here keeps. Loudness is checked as the level GetVolume reports once the fade
 * factor is applied. Sound is checked as the peak of rendered frames. The tests cover buffers,
 * fades, the shared sound data cache, reader choice, calls before Init, lost buffers and streaming
 * refill.
 */
#include "Engine/audio/SoundDevice.h"
#include "platform/core/Clock.h"
#include "platform/sound/DrivenOutput.h"
#include "tools/datagen/OggWriter.h"
#include "tools/datagen/WaveWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace plat::sound;
using plat::DWORD;
using plat::E_FAIL;
using plat::HRESULT;
using plat::LONG;

namespace {

// Sample rate for every generated file and every frame count; one millisecond is 22.05 frames, so
// Frames(0.1) is 2205.
constexpr DWORD kRate = 22050;

// Returns the name it was given, so the result can go straight into CreateBuffer or CreateStream;
// a failed write is reported here.
std::string SaveWave(const std::string& name, const std::vector<int16_t>& samples, uint16_t channels = 1) {
    datagen::WaveFormat f;
    f.channels = channels;
    f.sampleRate = kRate;
    EXPECT_TRUE(datagen::SaveBytes(name, datagen::WaveBytes(f, datagen::LittleEndianBytes(samples))));
    return name;
}

// At the default amplitude 0.5, the rendered peak the tests expect is near 0.5 of full scale;
// seconds are truncated to whole frames at kRate.
std::string SaveSine(const std::string& name, double seconds, uint16_t channels = 1, double amplitude = 0.5) {
    return SaveWave(name, datagen::SineWave(kRate, channels, 441.0, amplitude, static_cast<size_t>(kRate * seconds)), channels);
}

LONG Heard(CZPH_SoundBuffer* b) {
    // Starts at 1, above 0, the loudest level any test expects, so a GetVolume that writes nothing
    // fails the comparison instead of passing by chance.
    LONG v = 1;
    EXPECT_EQ(b->GetVolume(&v), 0);
    return v;
}

float Peak(const std::vector<float>& mix, int channel, size_t from, size_t to) {
    float peak = 0.0f;
    // Reads the mix as interleaved stereo, two floats per frame, over frames [from, to); the size
    // check stops at the last whole frame, so a range past the rendered end yields 0.
    for (size_t i = from; i < to && i * 2 + 1 < mix.size(); ++i) peak = std::max(peak, std::fabs(mix[i * 2 + channel]));
    return peak;
}

// Truncates, e.g. Frames(0.99) is 21829 from 21829.5.
size_t Frames(double seconds) { return static_cast<size_t>(kRate * seconds); }

struct Device {
    CZPH_FileLocator locator;
    CZPH_SoundDevice device;
    explicit Device(DWORD eax = 0) {
        device.SetFileLocator(&locator);
        CZPH_SoundDeviceParams p;
        p.eax = eax;
        EXPECT_EQ(device.Init(p), 0);
    }
};

} // namespace

// Every case fits heard = -10000 + (volume + 10000) * factor, capped at 0: half of -2000 gives
// -10000 + 8000 * 0.5 = -6000, -9000 at 0.25 gives -9750, and -500 at 2.0 gives 9000, capped to 0.
// The static EffectiveVolume and a real buffer must agree.
TEST(SoundDevice, VolumeLaw) {
    struct Case { const char* what; LONG volume; float factor; LONG heard; };
    const Case cases[] = {
        {"full factor keeps the volume", -2000, 1.0f, -2000},
        {"half factor", -2000, 0.5f, -6000},
        {"factor 0 is silence", -2000, 0.0f, -10000},
        {"quarter factor near silence", -9000, 0.25f, -9750},
        {"factor above 1 raises the volume", -2000, 1.2f, -400},
        {"never above full", -500, 2.0f, 0},
        {"silence stays silence", -10000, 1.0f, -10000},
    };
    Device d;
    CZPH_SoundBuffer* b = d.device.CreateBuffer(SaveSine("law.wav", 0.1).c_str(), 0);
    ASSERT_NE(b, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CZPH_SoundBuffer::EffectiveVolume(c.volume, c.factor), c.heard);
        // The factor is set before the volume, so SetVolume must apply the factor already stored,
        // and FadeFactor must return it unchanged.
        b->SetFadeFactor(c.factor, false);
        EXPECT_EQ(b->SetVolume(c.volume), 0);
        EXPECT_EQ(Heard(b), c.heard);
        EXPECT_EQ(b->FadeFactor(), c.factor);
    }
    // The last case left the volume at -10000, so factor 1 still hears silence.
    b->SetFadeFactor(1.0f, true);
    EXPECT_EQ(Heard(b), -10000);
    b->SetVolume(-2000);
    // A factor set after the volume also reaches the heard level: -6000, as in the half-factor
    // case.
    b->SetFadeFactor(0.5f, true);
    EXPECT_EQ(Heard(b), -6000);
}

TEST(SoundDevice, FadeRunsEveryTwentyMillisecondsOfTheTickCount) {
    plat::DrivenClock clock(100000);
    Device d;
    d.device.ServiceFades();             // the pass at the start time
    CZPH_SoundBuffer* b = d.device.CreateBuffer(SaveSine("fade.wav", 0.1).c_str(), 0);
    ASSERT_NE(b, nullptr);
    b->SetVolume(-2500);
    // From factor 1 to 0 over 1000 ms, timed from the current tick, 100000.
    d.device.FadeBuffer(b, 1.0f, 0.0f, 1000);
    struct Step { const char* what; DWORD at; LONG heard; };
    const Step steps[] = {
        {"10 ms: too soon after the last pass", 10, -2500},
        {"25 ms", 25, -2687},
        {"40 ms: 15 ms after the last pass", 40, -2687},
        {"501 ms", 501, -6257},
        {"995 ms", 995, -9962},
        {"1020 ms: past the end, silent", 1020, -10000},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        // Ticks are absolute, so each step sets the start plus its offset.
        clock.Set(100000 + s.at);
        d.device.ServiceFades();
        EXPECT_EQ(Heard(b), s.heard);
    }
    // The ended fade is gone: a new factor holds through later passes.
    b->SetFadeFactor(1.0f, true);
    // 1100 ms is 80 ms after the last pass, so this pass runs, and it must leave the newly set
    // factor 1 alone: -2500.
    clock.Set(100000 + 1100);
    d.device.ServiceFades();
    EXPECT_EQ(Heard(b), -2500);
}

// A fade is timed from the tick of its FadeBuffer call. The second fade, 0.5 to 1 over 100 ms from
// 5501, stands at 0.625 after 25 ms, so the level is -10000 + 7500 * 0.625 = -5312.5, heard as
// -5312.
TEST(SoundDevice, NewFadeOnTheSameBufferReplacesTheOld) {
    plat::DrivenClock clock(5000);
    Device d;
    d.device.ServiceFades();
    CZPH_SoundBuffer* b = d.device.CreateBuffer(SaveSine("refade.wav", 0.1).c_str(), 0);
    ASSERT_NE(b, nullptr);
    b->SetVolume(-2500);
    d.device.FadeBuffer(b, 1.0f, 0.0f, 1000);
    clock.Set(5501);
    d.device.ServiceFades();
    EXPECT_EQ(Heard(b), -6257);
    // Starts from 0.5, not from the 0.499 the running fade had reached, so the old fade is dropped
    // rather than continued.
    d.device.FadeBuffer(b, 0.5f, 1.0f, 100);
    struct Step { DWORD at; LONG heard; };
    // The last pass lands past the end of the fade: the factor stops at its target, never beyond.
    const Step steps[] = {{5526, -5312}, {5610, -2500}, {5700, -2500}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.at);
        clock.Set(s.at);
        d.device.ServiceFades();
        EXPECT_EQ(Heard(b), s.heard);
    }

    // A zero-length fade changes nothing until the next pass. At 5730, 120 ms after the pass at
    // 5610, that pass goes straight to the target 0, which is silence.
    d.device.FadeBuffer(b, 1.0f, 0.0f, 0);
    EXPECT_EQ(Heard(b), -2500);
    clock.Set(5730);
    d.device.ServiceFades();
    EXPECT_EQ(Heard(b), -10000);

    // A prepared fade takes the place of the buffer's running one; a removed buffer takes its fade along.
    CZPH_SoundFade up;
    // Filled by hand, so inverseDuration must agree with duration: 1 / 200 = 0.005. At 5831, 101
    // ms in, the factor is 0.505 and the level is -10000 + 7500 * 0.505 = -6212.5, heard as -6212.
    up.buffer = b;
    up.startTick = 5730;
    up.duration = 200;
    up.inverseDuration = 0.005f;
    up.from = 0.0f;
    up.to = 1.0f;
    d.device.AddFade(up);
    // The same buffer's fade added twice still runs as one fade for it.
    d.device.AddFade(up);
    clock.Set(5831);
    d.device.ServiceFades();
    EXPECT_EQ(Heard(b), -6212);
    d.device.FadeBuffer(b, 1.0f, 0.0f, 1000);
    // The pass at 5900 runs after the buffer that had a fade started is removed, and it must still
    // complete.
    d.device.RemoveBuffer(b);
    clock.Set(5900);
    d.device.ServiceFades();
}

// Lookups ignore case, so the upper-case path returns the same object, and each load raises its
// use count.
TEST(SoundDevice, SoundDataIsSharedByNameAndKeptWhenIdle) {
    Device d;
    const std::string a = SaveSine("shared_a.wav", 0.05);
    CZPH_SoundFile* first = d.device.LoadSoundData(a.c_str());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(d.device.LoadSoundData("SHARED_A.WAV"), first);
    EXPECT_EQ(first->UseCount(), 2);
    EXPECT_EQ(first->NameHash(), CZPH_SoundDevice::HashName("shared_a.wav"));
    // Releasing down to zero keeps the object in an idle cache, where FindSoundData still finds
    // it.
    d.device.ReleaseSoundData(first);
    d.device.ReleaseSoundData(first);
    EXPECT_EQ(first->UseCount(), 0);
    EXPECT_EQ(d.device.FindSoundData(a.c_str()), first);
    EXPECT_EQ(d.device.LoadSoundData(a.c_str()), first);     // back from the idle cache, not loaded again
    d.device.ReleaseSoundData(first);

    // Sixty more idle sounds push the oldest out.
    for (int i = 0; i < 60; ++i) {
        const std::string name = SaveSine("idle_" + std::to_string(i) + ".wav", 0.01);
        CZPH_SoundFile* data = d.device.LoadSoundData(name.c_str());
        ASSERT_NE(data, nullptr);
        d.device.ReleaseSoundData(data);
        // a was released just before the loop. It survives the first 59 new idle sounds, which
        // makes 60 idle entries in all, and is gone after the 60th, while idle_0, released after
        // a, remains.
        EXPECT_EQ(d.device.FindSoundData(a.c_str()) != nullptr, i < 59);
    }
    EXPECT_NE(d.device.FindSoundData("idle_0.wav"), nullptr);
    // A missing file gives null.
    EXPECT_EQ(d.device.LoadSoundData("no_such_sound.wav"), nullptr);
}

// An .ogg extension in any case picks the Ogg reader. A name with no extension is read as WAV, and
// WAV bytes named .ogg fail to load. Size is in bytes: 2205 mono 16-bit samples make 4410.
// DSBCAPS_CTRL3D gives each buffer a 3D interface.
TEST(SoundDevice, ReaderIsChosenByExtension) {
    const std::vector<int16_t> sine = datagen::SineWave(kRate, 1, 441.0, 0.5, 2205);
    datagen::SaveBytes("by_ext.OGG", datagen::OggVorbisBytes(sine, 1, kRate));
    SaveWave("by_ext_wave", sine);
    // Default format, since only the reader choice matters for this case.
    datagen::SaveBytes("wave_named.ogg", datagen::WaveBytes(datagen::WaveFormat{}, datagen::LittleEndianBytes(sine)));
    struct Case { const char* name; bool loads; };
    const Case cases[] = {{"by_ext.OGG", true}, {"by_ext_wave", true}, {"wave_named.ogg", false}, {"", false}};
    Device d;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CZPH_SoundBuffer* b = d.device.CreateBuffer(c.name, DSBCAPS_CTRL3D);
        EXPECT_EQ(b != nullptr, c.loads);
        if (b) {
            EXPECT_EQ(b->Size(), 4410u);
            EXPECT_NE(b->Buffer3D(), nullptr);
        }
    }
}

// Before Init, setters and getters return CO_E_NOTINITIALIZED, while CommitDeferredSettings still
// returns 0 and CreateBuffer returns null.
TEST(SoundDevice, StartsAgainAndAnswersWithoutADevice) {
    CZPH_FileLocator locator;
    CZPH_SoundDevice device;
    device.SetFileLocator(&locator);
    LONG volume = 0;
    float factor = 0.0f;
    D3DVECTOR v, top;
    EXPECT_EQ(device.SetPrimaryVolume(-100), plat::CO_E_NOTINITIALIZED);
    EXPECT_EQ(device.GetPrimaryVolume(&volume), plat::CO_E_NOTINITIALIZED);
    EXPECT_EQ(device.SetPrimaryFormat(2, kRate, 16), plat::CO_E_NOTINITIALIZED);
    EXPECT_EQ(device.SetRolloffFactor(5.0f, DS3D_IMMEDIATE), plat::CO_E_NOTINITIALIZED);
    EXPECT_EQ(device.GetRolloffFactor(&factor), plat::CO_E_NOTINITIALIZED);
    EXPECT_EQ(device.CommitDeferredSettings(), 0);
    EXPECT_EQ(device.CreateBuffer("law.wav", 0), nullptr);

    CZPH_SoundDeviceParams p;
    // Init may run again on the same object; eax 1 keeps the EAX probe and 0 does not.
    EXPECT_EQ(device.Init(p), 0);
    EXPECT_FALSE(device.EaxProbeKept());
    p.eax = 1;
    EXPECT_EQ(device.Init(p), 0);
    EXPECT_TRUE(device.EaxProbeKept());
    p.bitsPerSample = 12;
    // 12 bits per sample is refused, and the next Init with 16 bits must still succeed after that
    // failure.
    EXPECT_EQ(device.Init(p), E_FAIL);

    p.bitsPerSample = 16;
    ASSERT_EQ(device.Init(p), 0);
    struct Case { const char* what; HRESULT result; };
    // Elements of a braced list are evaluated in order, so every Set and the commit run before the
    // reads listed after them.
    const Case cases[] = {
        {"primary volume", device.SetPrimaryVolume(-300)},
        {"rolloff", device.SetRolloffFactor(5.0f, DS3D_IMMEDIATE)},
        {"distance", device.SetDistanceFactor(0.5f, DS3D_DEFERRED)},
        {"doppler", device.SetDopplerFactor(2.0f, DS3D_DEFERRED)},
        {"orientation", device.SetOrientation(0, 0, 1, 0, 1, 0, DS3D_DEFERRED)},
        {"position", device.SetPosition(4, 5, 6, DS3D_DEFERRED)},
        {"velocity", device.SetVelocity(1, 0, 0, DS3D_DEFERRED)},
        {"commit", device.CommitDeferredSettings()},
        {"read volume", device.GetPrimaryVolume(&volume)},
        {"read distance", device.GetDistanceFactor(&factor)},
        {"read doppler", device.GetDopplerFactor(&factor)},
        {"read orientation", device.GetOrientation(&v, &top)},
        {"read position", device.GetPosition(&v)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.result, 0);
    }
    EXPECT_EQ(volume, -300);
    // GetOrientation writes v first and GetPosition writes it last, so v holds the position 4, 5,
    // 6.
    EXPECT_EQ(v.z, 6.0f);
    // The rolloff set before Init failed, so the 5 read here comes from the set after Init.
    EXPECT_EQ(device.GetRolloffFactor(&factor), 0);
    EXPECT_EQ(factor, 5.0f);
}

TEST(SoundDevice, LostBufferIsRestoredAndFilledBeforePlay) {
    DrivenOutput output(kRate);
    Device d;
    CZPH_SoundBuffer* b = d.device.CreateBuffer(SaveSine("lost.wav", 0.5, 2).c_str(), 0);
    ASSERT_NE(b, nullptr);
    bool restored = true;
    // Restore on a buffer that was never lost returns 1 and reports restored as false.
    EXPECT_EQ(b->Restore(&restored), 1);
    EXPECT_FALSE(restored);

    d.device.DirectSound()->SimulateBufferLoss(2);
    // Play must bring the briefly lost buffer back and fill it before starting, so from 0.1 to 0.3
    // s the peak is the tone's full 0.5.
    ASSERT_EQ(b->Play(false, 0), 0);
    const std::vector<float> mix = output.Render(300);
    EXPECT_NEAR(Peak(mix, 0, Frames(0.1), Frames(0.3)), 0.5f, 0.01f);

    // A buffer that will not come back makes the play fail instead of waiting for ever.
    d.device.DirectSound()->SimulateBufferLoss(1000);
    EXPECT_EQ(b->Play(false, 0), E_FAIL);
    EXPECT_EQ(b->Restore(&restored), E_FAIL);
}

TEST(SoundStream, OneShotStopsOnceTheBytesPlayedReachTheDataSize) {
    DrivenOutput output(kRate);
    Device d;
    CZPH_SoundStream* s = d.device.CreateStream(SaveSine("stream_once.wav", 1.0, 2).c_str(), 0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Play(false, 0), 0);
    const std::vector<float> first = output.Render(990);   // before the fourth segment end
    EXPECT_TRUE(s->Buffer()->IsPlaying());
    const std::vector<float> second = output.Render(500);
    EXPECT_FALSE(s->Buffer()->IsPlaying());
    EXPECT_NEAR(Peak(first, 0, 0, Frames(0.99)), 0.5f, 0.01f);
    // The second render begins 10 ms before the 1 s sound ends, so the check skips its first 20
    // ms; from there on only silence may be heard.
    EXPECT_EQ(Peak(second, 0, Frames(0.02), Frames(0.5)), 0.0f);

    // Played again, it starts from the beginning.
    ASSERT_EQ(s->Play(false, 0), 0);
    EXPECT_NEAR(Peak(output.Render(200), 0, 0, Frames(0.2)), 0.5f, 0.01f);
    d.device.RemoveStream(s);
}

// A 4 s stereo Ogg file, opened by a differently cased name, must sound in each of the first 15
// quarter seconds. Each window skips its first 10 ms, and the tolerance is 0.03 because Vorbis is
// lossy.
TEST(SoundStream, OggMusicIsDecodedSegmentBySegment) {
    const std::vector<int16_t> sine = datagen::SineWave(kRate, 2, 441.0, 0.5, Frames(4.0));
    ASSERT_TRUE(datagen::SaveBytes("stream_music.ogg", datagen::OggVorbisBytes(sine, 2, kRate)));
    DrivenOutput output(kRate);
    Device d;
    CZPH_SoundStream* s = d.device.CreateStream("Stream_Music.OGG", 0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Play(false, 0), 0);
    const std::vector<float> mix = output.Render(4500);
    for (int quarter = 0; quarter < 15; ++quarter) {
        SCOPED_TRACE(quarter);
        EXPECT_NEAR(Peak(mix, 0, Frames(quarter / 4.0 + 0.01), Frames((quarter + 1) / 4.0)), 0.5f, 0.03f);
    }
    // From 4.05 s, 50 ms after the data ends, the output must be silent and the stream stopped.
    EXPECT_EQ(Peak(mix, 0, Frames(4.05), Frames(4.5)), 0.0f);
    EXPECT_FALSE(s->Buffer()->IsPlaying());
}

// The expected levels show a 3 s ring: the 1 s sound plays once, silence follows up to 3 s, then
// the sound plays from its start and keeps going to 8 s.
TEST(SoundStream, LoopingStreamNeverStopsAndStartsOverAfterItsFirstPass) {
    DrivenOutput output(kRate);
    Device d;
    CZPH_SoundStream* s = d.device.CreateStream(SaveSine("stream_loop.wav", 1.0, 2).c_str(), 0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Play(true, 0), 0);
    const std::vector<float> mix = output.Render(8000);
    EXPECT_TRUE(s->Buffer()->IsPlaying());
    struct Span { const char* what; double from, to; float level; };
    // The first fill does not loop: a sound shorter than the ring is followed by silence once.
    const Span spans[] = {
        {"first pass", 0.0, 0.99, 0.5f},
        {"silence up to the end of the ring", 1.01, 2.99, 0.0f},
        {"from the start again", 3.0, 8.0, 0.5f},
    };
    for (const Span& sp : spans) {
        SCOPED_TRACE(sp.what);
        // Uses the right channel; the tone has the same peak on both channels.
        EXPECT_NEAR(Peak(mix, 1, Frames(sp.from), Frames(sp.to)), sp.level, 0.01f);
    }
    // Every second from 3 s on holds the sound: no gap where a segment was not refilled.
    for (int tenth = 30; tenth < 80; ++tenth) {
        SCOPED_TRACE(tenth);
        // Windows of 100 ms on the left channel, with 0.45 as the floor.
        EXPECT_GT(Peak(mix, 0, Frames(tenth / 10.0), Frames((tenth + 1) / 10.0)), 0.45f);
    }
}

// The 10.5 s source is longer than the 10 s rendered, so the stream is still playing at the end,
// and every rendered float must match its source sample within 1e-3 of full scale.
TEST(SoundStream, RefillKeepsTenSecondsOfSoundExact) {
    // A rising tone, so a segment out of place or played twice shows.
    std::vector<int16_t> samples;
    const size_t frames = Frames(10.5);
    double phase = 0.0;
    for (size_t i = 0; i < frames; ++i) {
        // The frequency rises from 200 Hz at the first frame toward 600 Hz at the last; phase is
        // accumulated so the tone never jumps.
        phase += 2.0 * M_PI * (200.0 + 400.0 * static_cast<double>(i) / frames) / kRate;
        const auto v = static_cast<int16_t>(std::lround(12000.0 * std::sin(phase)));
        samples.push_back(v);
        // The right channel is the negated left, so swapped channels would also show.
        samples.push_back(static_cast<int16_t>(-v));
    }
    DrivenOutput output(kRate);
    Device d;
    CZPH_SoundStream* s = d.device.CreateStream(SaveWave("stream_ten.wav", samples, 2).c_str(), 0);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->Play(false, 0), 0);
    std::vector<float> mix;
    for (int i = 0; i < 50; ++i) {
        const std::vector<float> part = output.Render(200);
        mix.insert(mix.end(), part.begin(), part.end());
    }
    // Frames(10.0) is 220500 frames of two floats each; fifty 200 ms renders add up to exactly
    // that.
    ASSERT_EQ(mix.size(), Frames(10.0) * 2);
    double worst = 0.0;
    // Mix and samples are both interleaved left then right, so index i compares the same frame and
    // channel; dividing by 32768 puts samples on the mix's float scale.
    for (size_t i = 0; i < mix.size(); ++i) worst = std::max(worst, std::fabs(mix[i] - samples[i] / 32768.0));
    EXPECT_LT(worst, 1e-3);
    EXPECT_TRUE(s->Buffer()->IsPlaying());
}

// With factor 0 and volume -2000 the stream is silent until the fade raises it. Halfway through a
// 0 to 1 fade over 2500 ms, at 1250 ms, the factor is 0.5 and the level is -10000 + 8000 * 0.5 =
// -6000.
TEST(SoundStream, FadesFollowTheStreamAndEndWithIt) {
    plat::DrivenClock clock(1000);
    Device d;
    d.device.ServiceFades();
    // The name ends in .wav, so the file is read as WAV despite the .ogg inside the name.
    CZPH_SoundStream* s = d.device.CreateStream(SaveSine("stream_fade.ogg.wav", 1.0, 2).c_str(), 0);
    ASSERT_NE(s, nullptr);
    s->Buffer()->SetFadeFactor(0.0f, false);
    s->Buffer()->SetVolume(-2000);
    EXPECT_EQ(Heard(s->Buffer()), -10000);
    d.device.FadeStream(s, 0.0f, 1.0f, 2500);
    clock.Set(1000 + 1250);
    d.device.ServiceFades();
    EXPECT_EQ(Heard(s->Buffer()), -6000);
    // The stream is removed with its fade still running, and the later pass must complete without
    // it.
    d.device.RemoveStream(s);
    clock.Set(1000 + 3000);
    d.device.ServiceFades();
    // A missing file and an empty name both give null.
    EXPECT_EQ(d.device.CreateStream("no_such_music.ogg", 0), nullptr);
    EXPECT_EQ(d.device.CreateStream("", 0), nullptr);
}
