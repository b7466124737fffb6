// What starting a sound effect costs the main thread once its buffer is cached: a positioned one-shot
// played through the audio manager and given back to the cache, beside the same buffer calls (3D
// distances and position, volume, play, stop) made straight on a buffer of the sound device. The second
// benchmark prints the ratio of the two times per sound.
#include "Engine/audio/AudioManager.h"
#include "Engine/core/FileLocator.h"
#include "tools/datagen/DefinitionListWriters.h"
#include "tools/datagen/WaveWriter.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

using namespace plat::sound;

namespace {

constexpr uint32_t kRate = 22050;
double g_managerSecondsPerSound = 0.0;

// The null output unless the caller chose one; the sound list names one short beep.
void WriteFixtures() {
    setenv("ALSOFT_DRIVERS", "null", 0);
    datagen::WaveFormat f;
    f.sampleRate = kRate;
    datagen::SaveBytes("bench_beep.wav", datagen::WaveBytes(f, datagen::LittleEndianBytes(
                                                                   datagen::SineWave(kRate, 1, 441.0, 0.5, kRate / 5))));
    const std::string list = datagen::IdNameListText({{0, "bench_beep.wav"}});
    datagen::SaveBytes("bench_SndList.txt", std::vector<uint8_t>(list.begin(), list.end()));
}

void CachedSoundThroughManager(benchmark::State& state) {
    WriteFixtures();
    CZPH_FileLocator locator;
    CZPH_AudioManager audio;
    if (audio.Init(nullptr, 0, 1, &locator) != 0 || audio.LoadSoundList("bench_SndList.txt") != 0) {
        state.SkipWithError("no sound device");
        return;
    }
    const Vector3 at(300.0f, 0.0f, 500.0f);
    int64_t sounds = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        CZPH_SoundInstance* s = audio.PlaySound(0, 1.0f, at, 0);
        benchmark::DoNotOptimize(s);
        audio.StopSound(s);
        audio.ReleaseToCache(s);
        ++sounds;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (sounds > 0) g_managerSecondsPerSound = seconds / static_cast<double>(sounds);
    state.SetItemsProcessed(sounds);
}

void SameCallsOnTheBuffer(benchmark::State& state) {
    WriteFixtures();
    CZPH_FileLocator locator;
    CZPH_SoundDevice device;
    device.SetFileLocator(&locator);
    CZPH_SoundBuffer* buffer = nullptr;
    if (device.Init(CZPH_SoundDeviceParams{}) != 0 || !(buffer = device.CreateBuffer("bench_beep.wav", DSBCAPS_CTRL3D))) {
        state.SkipWithError("no sound device");
        return;
    }
    SoundBuffer3D* b3 = buffer->Buffer3D();
    int64_t sounds = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        b3->SetMaxDistance(100.0f, DS3D_IMMEDIATE);
        b3->SetMinDistance(8.0f, DS3D_IMMEDIATE);
        b3->SetPosition(6.0f, 0.0f, 10.0f, DS3D_IMMEDIATE);
        buffer->SetVolume(0);
        buffer->Play(false, 0);
        buffer->Stop();
        ++sounds;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed(sounds);
    if (seconds > 0 && sounds > 0 && g_managerSecondsPerSound > 0)
        state.counters["manager_per_direct"] = g_managerSecondsPerSound / (seconds / static_cast<double>(sounds));
}

} // namespace

BENCHMARK(CachedSoundThroughManager)->UseRealTime();
BENCHMARK(SameCallsOnTheBuffer)->UseRealTime();
