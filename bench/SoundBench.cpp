// What loading a sound costs the main thread and a refill costs the stream's thread: a one-second effect
// read whole from memory as WAV and as Ogg Vorbis, and one quarter-second segment decoded from a file.
#include "Engine/audio/OggFile.h"
#include "Engine/audio/WaveFile.h"
#include "tools/datagen/OggWriter.h"
#include "tools/datagen/WaveWriter.h"

#include <benchmark/benchmark.h>

namespace {

constexpr uint32_t kRate = 22050;

const std::vector<int16_t>& OneSecond() {
    static const std::vector<int16_t> sine = datagen::SineWave(kRate, 2, 440.0, 0.5, kRate);
    return sine;
}

void WaveFromMemory(benchmark::State& state) {
    datagen::WaveFormat f;
    f.channels = 2;
    const std::vector<uint8_t> file = datagen::WaveBytes(f, datagen::LittleEndianBytes(OneSecond()));
    for (auto _ : state) {
        CZPH_WaveFile wave;
        benchmark::DoNotOptimize(wave.OpenMemory(file));
    }
}
BENCHMARK(WaveFromMemory);

void OggFromMemory(benchmark::State& state) {
    const std::vector<uint8_t> file = datagen::OggVorbisBytes(OneSecond(), 2, kRate);
    for (auto _ : state) {
        CZPH_OggFile ogg;
        benchmark::DoNotOptimize(ogg.OpenMemory(file));
    }
}
BENCHMARK(OggFromMemory);

void OggSegmentFromFile(benchmark::State& state) {
    datagen::SaveBytes("bench_segment.ogg", datagen::OggVorbisBytes(OneSecond(), 2, kRate));
    CZPH_OggFile ogg;
    if (ogg.OpenFile("bench_segment.ogg") != 0) {
        state.SkipWithError("fixture did not open");
        return;
    }
    std::vector<uint8_t> segment(kRate);   // a quarter second of 16-bit stereo
    for (auto _ : state) {
        uint32_t got = 0;
        if (ogg.Read(segment.data(), static_cast<uint32_t>(segment.size()), &got) == 0 && got < segment.size()) ogg.Reset();
        benchmark::DoNotOptimize(got);
    }
}
BENCHMARK(OggSegmentFromFile);

} // namespace
