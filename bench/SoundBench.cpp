// What loading a sound costs the main thread and a refill costs the stream's thread: a one-second effect
// read whole from memory as WAV and as Ogg Vorbis, and one quarter-second segment decoded from a file. Each
// beside the plain way: the WAV's chunks walked by hand and its samples copied, and libvorbisfile called
// directly on the same bytes.
#include "Engine/audio/OggFile.h"
#include "Engine/audio/WaveFile.h"
#include "bench/Beside.h"
#include "tools/datagen/OggWriter.h"
#include "tools/datagen/WaveWriter.h"

#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kRate = 22050;

const std::vector<int16_t>& OneSecond() {
    static const std::vector<int16_t> sine = datagen::SineWave(kRate, 2, 440.0, 0.5, kRate);
    return sine;
}

uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// The samples of a well-formed WAV file: the chunks after the RIFF header walked until "data".
std::vector<uint8_t> PlainWaveSamples(const std::vector<uint8_t>& file) {
    size_t at = 12;
    while (at + 8 <= file.size()) {
        const uint32_t size = Le32(&file[at + 4]);
        if (std::memcmp(&file[at], "data", 4) == 0)
            return std::vector<uint8_t>(file.begin() + static_cast<ptrdiff_t>(at + 8),
                                        file.begin() + static_cast<ptrdiff_t>(at + 8 + std::min<size_t>(size, file.size() - at - 8)));
        at += 8 + size + (size & 1);
    }
    return {};
}

// Each side opens the same one-second file this many times per iteration: a WAV opens in microseconds.
constexpr int kWaveOpens = 64;

void WaveFromMemory(benchmark::State& state) {
    datagen::WaveFormat f;
    f.channels = 2;
    const std::vector<uint8_t> samples = datagen::LittleEndianBytes(OneSecond());
    const std::vector<uint8_t> file = datagen::WaveBytes(f, samples);
    if (PlainWaveSamples(file) != samples) {
        state.SkipWithError("the plain reader did not find the samples");
        return;
    }
    TimeBeside(
        state,
        [&] {
            for (int i = 0; i < kWaveOpens; ++i) {
                CZPH_WaveFile wave;
                benchmark::DoNotOptimize(wave.OpenMemory(file));
            }
        },
        [&] {
            for (int i = 0; i < kWaveOpens; ++i) benchmark::DoNotOptimize(PlainWaveSamples(file).data());
        });
}
BENCHMARK(WaveFromMemory)->UseManualTime();

// libvorbisfile reading from a block in memory.
struct MemorySource {
    const std::vector<uint8_t>* bytes;
    size_t position = 0;
};
size_t MemoryRead(void* out, size_t size, size_t count, void* source) {
    auto* s = static_cast<MemorySource*>(source);
    const size_t n = std::min(size * count, s->bytes->size() - s->position);
    std::memcpy(out, s->bytes->data() + s->position, n);
    s->position += n;
    return size ? n / size : 0;
}
int MemorySeek(void* source, ogg_int64_t offset, int whence) {
    auto* s = static_cast<MemorySource*>(source);
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(s->position) : static_cast<ogg_int64_t>(s->bytes->size());
    if (base + offset < 0 || base + offset > static_cast<ogg_int64_t>(s->bytes->size())) return -1;
    s->position = static_cast<size_t>(base + offset);
    return 0;
}
long MemoryTell(void* source) { return static_cast<long>(static_cast<MemorySource*>(source)->position); }
const ov_callbacks kMemory{MemoryRead, MemorySeek, nullptr, MemoryTell};

// Up to size bytes of 16-bit little-endian samples from where the decoder stands; the bytes decoded.
size_t PlainDecode(OggVorbis_File& vf, uint8_t* out, size_t size) {
    size_t done = 0;
    int link = 0;
    while (done < size) {
        const long got = ov_read(&vf, reinterpret_cast<char*>(out + done), static_cast<int>(size - done), 0, 2, 1, &link);
        if (got <= 0) break;
        done += static_cast<size_t>(got);
    }
    return done;
}

// The whole stream decoded to 16-bit little-endian samples, the plain way.
std::vector<uint8_t> PlainOggSamples(const std::vector<uint8_t>& file) {
    MemorySource source{&file};
    OggVorbis_File vf;
    if (ov_open_callbacks(&source, &vf, nullptr, 0, kMemory) != 0) return {};
    std::vector<uint8_t> pcm(static_cast<size_t>(ov_pcm_total(&vf, -1)) * 2 * static_cast<size_t>(ov_info(&vf, -1)->channels));
    const size_t done = PlainDecode(vf, pcm.data(), pcm.size());
    ov_clear(&vf);
    pcm.resize(done);
    return pcm;
}

void OggFromMemory(benchmark::State& state) {
    const std::vector<uint8_t> file = datagen::OggVorbisBytes(OneSecond(), 2, kRate);
    {
        CZPH_OggFile ogg;
        const std::vector<uint8_t> plain = PlainOggSamples(file);
        std::vector<uint8_t> mine(plain.size() + 16);
        uint32_t got = 0;
        if (ogg.OpenMemory(file) != 0 || ogg.Read(mine.data(), static_cast<uint32_t>(mine.size()), &got) != 0 ||
            !std::equal(plain.begin(), plain.end(), mine.begin()) || got != plain.size()) {
            state.SkipWithError("the two sides decoded different samples");
            return;
        }
    }
    TimeBeside(
        state,
        [&] {
            CZPH_OggFile ogg;
            benchmark::DoNotOptimize(ogg.OpenMemory(file));
        },
        [&] { benchmark::DoNotOptimize(PlainOggSamples(file).data()); });
}
BENCHMARK(OggFromMemory)->UseManualTime();

void OggSegmentFromFile(benchmark::State& state) {
    datagen::SaveBytes("bench_segment.ogg", datagen::OggVorbisBytes(OneSecond(), 2, kRate));
    CZPH_OggFile ogg;
    OggVorbis_File vf;
    if (ogg.OpenFile("bench_segment.ogg") != 0 || ov_fopen("bench_segment.ogg", &vf) != 0) {
        state.SkipWithError("fixture did not open");
        return;
    }
    std::vector<uint8_t> segment(kRate);   // a quarter second of 16-bit stereo
    TimeBeside(
        state,
        [&] {
            uint32_t got = 0;
            if (ogg.Read(segment.data(), static_cast<uint32_t>(segment.size()), &got) == 0 && got < segment.size()) ogg.Reset();
            benchmark::DoNotOptimize(got);
        },
        [&] {
            const size_t done = PlainDecode(vf, segment.data(), segment.size());
            if (done < segment.size()) ov_time_seek(&vf, 0.0);
            benchmark::DoNotOptimize(done);
        });
    ov_clear(&vf);
}
BENCHMARK(OggSegmentFromFile)->UseManualTime();

} // namespace
