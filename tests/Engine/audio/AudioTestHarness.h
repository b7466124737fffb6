#pragma once
// An audio manager on the driven output and the driven clock, in a working folder of its own, with a
// sound list and its sound files written by the data generators.
#include "Engine/audio/AudioManager.h"
#include "Engine/core/FileLocator.h"
#include "Engine/core/LogWriter.h"
#include "Engine/core/UsageHistory.h"
#include "platform/core/Clock.h"
#include "platform/sound/DrivenOutput.h"
#include "tests/support/TempFolder.h"
#include "tools/datagen/DefinitionListWriters.h"
#include "tools/datagen/OggWriter.h"
#include "tools/datagen/WaveWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace audiotest {

constexpr uint32_t kRate = 22050;

// The ids of the fixture list.
constexpr uint32_t kBeeps = 60;          // 0..59: a 0.2 s mono beep
constexpr uint32_t kTone = 60;           // 2 s mono
constexpr uint32_t kMissing = 61;        // named, no file
constexpr uint32_t kUnnamed = 62;        // not in the list
constexpr uint32_t kMusicLeft = 63;      // 6 s stereo, left channel only
constexpr uint32_t kMusicRight = 64;     // 6 s stereo, right channel only
constexpr uint32_t kMusicOgg = 65;       // 6 s stereo Ogg Vorbis, both channels
constexpr uint32_t kMusicShort = 66;     // 1 s stereo, both channels
constexpr uint32_t kMusicMissing = 67;
constexpr uint32_t kListCount = 68;

inline size_t Frames(double seconds) { return static_cast<size_t>(kRate * seconds); }

// Peak of one channel (0 left, 1 right) of an interleaved stereo mix between two times in seconds.
inline float Peak(const std::vector<float>& mix, int channel, double from, double to) {
    float peak = 0.0f;
    for (size_t i = Frames(from); i < Frames(to) && i * 2 + 1 < mix.size(); ++i)
        peak = std::max(peak, std::fabs(mix[i * 2 + channel]));
    return peak;
}

// The amplitude a volume in hundredths of a decibel gives a full-scale level of `level`.
inline float Level(float level, int32_t mB) { return level * std::pow(10.0f, static_cast<float>(mB) / 2000.0f); }

inline std::vector<uint8_t> StereoWave(double seconds, double left, double right) {
    const std::vector<int16_t> mono = datagen::SineWave(kRate, 1, 441.0, 1.0, Frames(seconds));
    std::vector<int16_t> stereo;
    for (int16_t s : mono) {
        stereo.push_back(static_cast<int16_t>(std::lround(s * left)));
        stereo.push_back(static_cast<int16_t>(std::lround(s * right)));
    }
    datagen::WaveFormat f;
    f.channels = 2;
    f.sampleRate = kRate;
    return datagen::WaveBytes(f, datagen::LittleEndianBytes(stereo));
}

inline std::vector<uint8_t> MonoWave(double seconds) {
    datagen::WaveFormat f;
    f.sampleRate = kRate;
    return datagen::WaveBytes(f, datagen::LittleEndianBytes(datagen::SineWave(kRate, 1, 441.0, 0.5, Frames(seconds))));
}

inline std::string SoundListText() {
    std::vector<datagen::IdName> names;
    for (uint32_t id = 0; id < kBeeps; ++id) names.push_back({static_cast<int32_t>(id), "beep.wav"});
    names.push_back({kTone, "Sounds\\Tone.WAV"});
    names.push_back({kMissing, "missing.wav"});
    names.push_back({kMusicLeft, "music_left.wav"});
    names.push_back({kMusicRight, "music_right.wav"});
    names.push_back({kMusicOgg, "music.ogg"});
    names.push_back({kMusicShort, "music_short.wav"});
    names.push_back({kMusicMissing, "no_music.ogg"});
    return datagen::IdNameListText(names);
}

struct LogLines : CZPH_LogSink {
    std::vector<std::string> lines;
    void Write(const char* text) override { lines.push_back(text); }
    bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
};

// Writes the fixture files once per working folder.
inline void WriteFixtures(const TempFolder& folder) {
    folder.Write("SndList.txt", SoundListText());
    folder.Write("beep.wav", MonoWave(0.2));
    folder.Write("sounds/tone.wav", MonoWave(2.0));
    folder.Write("music_left.wav", StereoWave(6.0, 0.5, 0.0));
    folder.Write("music_right.wav", StereoWave(6.0, 0.0, 0.5));
    folder.Write("music_short.wav", StereoWave(1.0, 0.5, 0.5));
    const std::vector<int16_t> sine = datagen::SineWave(kRate, 2, 441.0, 0.5, Frames(6.0));
    folder.Write("music.ogg", datagen::OggVorbisBytes(sine, 2, kRate));
}

struct Audio {
    WorkFolder folder;
    plat::DrivenClock clock{0};
    plat::sound::DrivenOutput output{kRate};
    LogLines log;
    CZPH_LogWriter logWriter;
    CZPH_FileLocator locator;
    CZPH_UsageHistory history;
    CZPH_AudioManager audio;
    Matrix4 view{true};
    float now = 0.0f;

    explicit Audio(int32_t use3D = 1, bool load = true) {
        WriteFixtures(folder);
        logWriter.SetSink(&log);
        audio.SetLog(&logWriter);
        audio.SetSoundHistory(&history);
        if (!load) return;
        EXPECT_EQ(audio.Init(nullptr, 0, use3D, &locator), 0);
        EXPECT_EQ(audio.LoadSoundList("SndList.txt"), 0);
    }

    // The frame at `seconds`: the tick count follows, the fades move on, then the manager's update.
    void Frame(float seconds) {
        now = seconds;
        clock.Set(static_cast<uint32_t>(std::lround(seconds * 1000.0f)));
        audio.ServiceFades();
        audio.Update(now, view);
    }

    std::vector<float> Render(uint32_t ms) { return output.Render(ms); }

    int32_t Looping() const { int32_t l, o, c; audio.GetStats(&l, &o, &c); return l; }
    int32_t OneShots() const { int32_t l, o, c; audio.GetStats(&l, &o, &c); return o; }
    int32_t Cached() const { int32_t l, o, c; audio.GetStats(&l, &o, &c); return c; }
};

} // namespace audiotest
