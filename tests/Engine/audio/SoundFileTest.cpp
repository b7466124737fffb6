/*
 * Checks the WAV and Ogg Vorbis readers against bytes made by the datagen writers. Each file is
 * opened both from memory and from a file in the working directory, and both paths must give the
 * same format, size and samples. Data is drained through Read until it reports 0 bytes, and Reset
 * must rewind so the same bytes come again. Broken or cut input checks which files are refused
 * with E_FAIL and which play what is present. A reader that never opened must answer with
 * CO_E_NOTINITIALIZED.
 */
#include "Engine/audio/OggFile.h"
#include "Engine/audio/WaveFile.h"
#include "platform/core/DebugOutput.h"
#include "tools/datagen/OggWriter.h"
#include "tools/datagen/WaveWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>

using plat::E_FAIL;
using plat::E_INVALIDARG;

namespace {

// Reads until a call returns 0 bytes, and each Read must succeed. Different piece sizes, e.g. 333
// or 4096, check that reads split at odd places join into the same bytes.
std::vector<uint8_t> ReadAll(CZPH_SoundFile& file, uint32_t piece = 1000) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> buf(piece);
    for (;;) {
        uint32_t got = 0;
        EXPECT_EQ(file.Read(buf.data(), piece, &got), 0);
        if (got == 0) break;
        out.insert(out.end(), buf.begin(), buf.begin() + got);
    }
    return out;
}

std::vector<uint8_t> Ramp(size_t n) {
    std::vector<uint8_t> v(n);
    // Since 7 and 256 share no factor, the bytes 3, 10, 17 and so on repeat only every 256, so a
    // byte read from the wrong place or read twice shows as a mismatch.
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 7 + 3);
    return v;
}

std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> out(bytes.size() / 2);
    // Joins little-endian pairs into signed 16-bit samples; an odd last byte is dropped.
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return out;
}

// Root-mean-square difference, as a fraction of full scale.
double RmsError(const std::vector<int16_t>& a, const std::vector<int16_t>& b) {
    double sum = 0;
    // Only the first min(a, b) samples are compared.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) sum += std::pow((a[i] - b[i]) / 32768.0, 2);
    return std::sqrt(sum / static_cast<double>(n));
}

std::string SaveFixture(const std::string& name, const std::vector<uint8_t>& bytes) {
    // Returns the name so it can be opened straight away; a failed write is reported here.
    EXPECT_TRUE(datagen::SaveBytes(name, bytes));
    return name;
}

datagen::WaveFormat Format(uint16_t channels, uint16_t bits, uint32_t rate = 22050) {
    datagen::WaveFormat f;
    f.channels = channels;
    f.bitsPerSample = bits;
    f.sampleRate = rate;
    return f;
}

// "RIFF" and its size, "WAVE", the 16-byte "fmt " chunk and the "data" chunk's header.
constexpr size_t kWaveHeaderBytes = 12 + 8 + 16 + 8;

} // namespace

// Every case goes through both open paths and two piece sizes. The format fields, including the
// extraBytes a compressed tag carries, must come back as written, and DataSize is the data chunk's
// byte count. 3001 bytes of stereo 8-bit is not a whole frame, and the 3-byte LIST chunk before
// the data checks that an odd-sized chunk is stepped over.
TEST(WaveFile, ReadsSamplesExactlyFromMemoryAndFile) {
    datagen::WaveFormat adpcm = Format(1, 4);
    adpcm.formatTag = 2;
    adpcm.extraBytes = {1, 2, 3, 4, 5, 6};
    datagen::WaveFormat mulaw = Format(1, 8);
    mulaw.formatTag = 7;
    struct Case { const char* what; datagen::WaveFormat format; size_t bytes; std::vector<datagen::RiffChunk> chunks; };
    const Case cases[] = {
        {"mono 16-bit", Format(1, 16), 4410, {}},
        {"stereo 8-bit at 11025 Hz", Format(2, 8, 11025), 3001, {}},
        {"a chunk of odd length before the data", Format(1, 16), 200, {{"LIST", {1, 2, 3}}}},
        {"no samples", Format(1, 16), 0, {}},
        {"compressed format with extra bytes", adpcm, 100, {}},
        {"compressed format without extra bytes", mulaw, 100, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> pcm = Ramp(c.bytes);
        const std::vector<uint8_t> bytes = datagen::WaveBytes(c.format, pcm, c.chunks);
        const std::string path = SaveFixture("wave_exact.wav", bytes);
        CZPH_WaveFile fromMemory, fromFile;
        ASSERT_EQ(fromMemory.OpenMemory(bytes), 0);
        ASSERT_EQ(fromFile.OpenFile(path.c_str()), 0);
        EXPECT_EQ(fromFile.Name(), path);
        for (CZPH_WaveFile* w : {&fromMemory, &fromFile}) {
            ASSERT_NE(w->Format(), nullptr);
            EXPECT_EQ(w->Format()->wFormatTag, c.format.formatTag);
            EXPECT_EQ(w->Format()->nChannels, c.format.channels);
            EXPECT_EQ(w->Format()->nSamplesPerSec, c.format.sampleRate);
            EXPECT_EQ(w->Format()->wBitsPerSample, c.format.bitsPerSample);
            EXPECT_EQ(w->Format()->extraBytes, c.format.extraBytes);
            EXPECT_EQ(w->DataSize(), c.bytes);
            EXPECT_EQ(ReadAll(*w), pcm);
            ASSERT_EQ(w->Reset(), 0);
            EXPECT_EQ(ReadAll(*w, 333), pcm);
        }
        // MemorySize counts only the sample bytes, not the header.
        EXPECT_EQ(fromMemory.MemorySize(), c.bytes);
    }
}

// Each broken case fails with E_FAIL from memory and from file, and a reader whose open failed
// answers Read with CO_E_NOTINITIALIZED.
TEST(WaveFile, RefusesBrokenFiles) {
    const std::vector<uint8_t> good = datagen::WaveBytes(Format(1, 16), Ramp(400));
    // Copies the good file and overwrites bytes from offset at with the letters of text. In this
    // layout 0 is the RIFF id, 8 the WAVE id, 12 the fmt id and 36 the data id.
    auto patched = [&](size_t at, const char* text) {
        std::vector<uint8_t> v = good;
        for (size_t i = 0; text[i]; ++i) v[at + i] = static_cast<uint8_t>(text[i]);
        return v;
    };
    std::vector<uint8_t> shortFmt = good;
    shortFmt[16] = 14;  // "fmt " size below 16
    datagen::WaveFormat lying = Format(1, 16);
    lying.formatTag = 3;
    lying.extraBytes = {9, 9};
    // The two extra bytes lengthen the fmt chunk, so in this file offset 36 is the extra-size
    // field rather than the data id.
    std::vector<uint8_t> extraPastChunk = datagen::WaveBytes(lying, Ramp(10));
    extraPastChunk[36] = 200;  // extra size larger than the chunk holds
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {"empty", {}},
        {"not RIFF", patched(0, "RIFX")},
        {"not WAVE", patched(8, "AVI ")},
        {"no fmt chunk", patched(12, "fmx ")},
        {"fmt shorter than 16 bytes", shortFmt},
        {"extra bytes past the fmt chunk", extraPastChunk},
        {"no data chunk", patched(36, "date")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_WaveFile fromMemory, fromFile;
        EXPECT_EQ(fromMemory.OpenMemory(c.bytes), E_FAIL);
        EXPECT_EQ(fromFile.OpenFile(SaveFixture("wave_broken.wav", c.bytes).c_str()), E_FAIL);
        uint8_t buf[4];
        uint32_t got = 0;
        EXPECT_EQ(fromFile.Read(buf, 4, &got), plat::CO_E_NOTINITIALIZED);
    }
    // A copy cut inside the header is refused.
    for (size_t size = 0; size < kWaveHeaderBytes; ++size) {
        // Every prefix shorter than the 44-byte header, from 0 bytes up, is refused.
        SCOPED_TRACE(size);
        CZPH_WaveFile w;
        EXPECT_EQ(w.OpenMemory(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(size))), E_FAIL);
    }
}

// The data chunk claims 400 bytes but the file is cut. DataSize and Read give only the bytes
// present, e.g. 200 in the half case. A message containing "claims" is logged for every cut, even
// with no bytes left, but not for the whole file.
TEST(WaveFile, CutSamplesPlayWhatIsThere) {
    const std::vector<uint8_t> pcm = Ramp(400);
    const std::vector<uint8_t> good = datagen::WaveBytes(Format(1, 16), pcm);
    struct Case { const char* what; size_t size; bool logged; };
    const Case cases[] = {
        {"no samples left", kWaveHeaderBytes, true},
        {"one byte left", kWaveHeaderBytes + 1, true},
        {"half the samples", kWaveHeaderBytes + 200, true},
        {"one byte short", good.size() - 1, true},
        {"whole", good.size(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(c.size));
        const std::vector<uint8_t> present(pcm.begin(), pcm.begin() + static_cast<ptrdiff_t>(c.size - kWaveHeaderBytes));
        const std::string path = SaveFixture("wave_cut.wav", cut);
        // Created before both opens, so a message from either reader is captured.
        plat::DebugOutputCapture log;
        CZPH_WaveFile fromMemory, fromFile;
        ASSERT_EQ(fromMemory.OpenMemory(cut), 0);
        ASSERT_EQ(fromFile.OpenFile(path.c_str()), 0);
        for (CZPH_WaveFile* w : {&fromMemory, &fromFile}) {
            EXPECT_EQ(w->DataSize(), present.size());
            EXPECT_EQ(ReadAll(*w), present);
        }
        EXPECT_EQ(log.Text().find("claims") != std::string::npos, c.logged) << log.Text();
    }
}

// OpenPCM takes raw samples with a given format. The WAV reader plays them back and rewinds, while
// the Ogg reader refuses them and stays unopened.
TEST(SoundFile, DecodedSamplesOpenOnlyAsWave) {
    plat::sound::WAVEFORMATEX format;
    format.wFormatTag = plat::sound::WAVE_FORMAT_PCM;
    format.nChannels = 1;
    format.nSamplesPerSec = 22050;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 2;
    format.nAvgBytesPerSec = 44100;
    const std::vector<uint8_t> pcm = Ramp(300);

    CZPH_WaveFile wave;
    ASSERT_EQ(wave.OpenPCM(pcm, format), 0);
    ASSERT_NE(wave.Format(), nullptr);
    EXPECT_EQ(wave.Format()->nSamplesPerSec, 22050u);
    EXPECT_EQ(wave.MemorySize(), 300u);
    EXPECT_EQ(ReadAll(wave, 128), pcm);
    ASSERT_EQ(wave.Reset(), 0);
    EXPECT_EQ(ReadAll(wave), pcm);

    CZPH_OggFile ogg;
    EXPECT_EQ(ogg.OpenPCM(pcm, format), E_FAIL);
    uint8_t buf[4];
    uint32_t got = 0;
    EXPECT_EQ(ogg.Read(buf, 4, &got), plat::CO_E_NOTINITIALIZED);
}

// The files are saved in lower case; opening them with other case and backslash separators must
// find them. 1000 mono 16-bit samples make 2000 bytes in either format.
TEST(SoundFile, PathsAreFoundWithoutCaseAndWithBackslashes) {
    std::filesystem::create_directories("sounds");
    const std::vector<int16_t> sine = datagen::SineWave(22050, 1, 440.0, 0.5, 1000);
    SaveFixture("sounds/mixed.wav", datagen::WaveBytes(Format(1, 16), datagen::LittleEndianBytes(sine)));
    SaveFixture("sounds/mixed.ogg", datagen::OggVorbisBytes(sine, 1, 22050));
    CZPH_WaveFile wave;
    CZPH_OggFile ogg;
    EXPECT_EQ(wave.OpenFile("Sounds\\MIXED.wav"), 0);
    EXPECT_EQ(ogg.OpenFile("SOUNDS\\Mixed.OGG"), 0);
    EXPECT_EQ(wave.DataSize(), 2000u);
    EXPECT_EQ(ogg.DataSize(), 2000u);
}

// A null path or a null Read argument gives E_INVALIDARG. A missing file gives E_FAIL and leaves
// the reader unopened, so Read and Reset fail afterwards.
TEST(WaveFile, ArgumentsAndMissingFiles) {
    CZPH_WaveFile w;
    uint32_t got = 0;
    uint8_t buf[4];
    EXPECT_EQ(w.OpenFile(nullptr), E_INVALIDARG);
    EXPECT_EQ(w.OpenFile("no_such_sound.wav"), E_FAIL);
    EXPECT_EQ(w.Read(buf, 4, &got), plat::CO_E_NOTINITIALIZED);
    EXPECT_EQ(w.Reset(), plat::CO_E_NOTINITIALIZED);
    ASSERT_EQ(w.OpenFile(SaveFixture("wave_args.wav", datagen::WaveBytes(Format(1, 16), Ramp(8))).c_str()), 0);
    EXPECT_EQ(w.Read(nullptr, 4, &got), E_INVALIDARG);
    EXPECT_EQ(w.Read(buf, 4, nullptr), E_INVALIDARG);
}

// Vorbis is lossy, so samples are compared by RMS error below 1% of full scale, but the count must
// match exactly. Both cases report 16-bit PCM with tag 1. DataSize is frames * 2 bytes * channels,
// e.g. 22050 * 2 * 2 = 88200 for half a second of stereo at 44100 Hz. After Reset the decode must
// repeat exactly.
TEST(OggFile, SineSurvivesTheRoundTrip) {
    struct Case { const char* what; uint16_t channels; uint32_t rate; };
    const Case cases[] = {{"mono 22050 Hz", 1, 22050}, {"stereo 44100 Hz", 2, 44100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t frames = c.rate / 2;
        const std::vector<int16_t> sine = datagen::SineWave(c.rate, c.channels, 440.0, 0.5, frames);
        const std::vector<uint8_t> ogg = datagen::OggVorbisBytes(sine, c.channels, c.rate);
        ASSERT_FALSE(ogg.empty());
        const std::string path = SaveFixture("ogg_sine.ogg", ogg);
        CZPH_OggFile fromMemory, fromFile;
        ASSERT_EQ(fromMemory.OpenMemory(ogg), 0);
        ASSERT_EQ(fromFile.OpenFile(path.c_str()), 0);
        for (CZPH_OggFile* o : {&fromMemory, &fromFile}) {
            ASSERT_NE(o->Format(), nullptr);
            EXPECT_EQ(o->Format()->wFormatTag, 1);
            EXPECT_EQ(o->Format()->nChannels, c.channels);
            EXPECT_EQ(o->Format()->nSamplesPerSec, c.rate);
            EXPECT_EQ(o->Format()->wBitsPerSample, 16);
            EXPECT_EQ(o->Format()->nBlockAlign, 2 * c.channels);
            EXPECT_EQ(o->DataSize(), frames * 2 * c.channels);
            const std::vector<int16_t> decoded = Samples(ReadAll(*o, 4096));
            EXPECT_EQ(decoded.size(), sine.size());
            EXPECT_LT(RmsError(decoded, sine), 0.01);
            ASSERT_EQ(o->Reset(), 0);
            EXPECT_EQ(Samples(ReadAll(*o, 4096)), decoded);
        }
    }
}

// Two Vorbis streams are joined. From a file, DataSize counts both, (11025 + 5000) * 2 = 32050
// bytes, though Read stops after the first stream's 22050. From memory, both DataSize and Read
// cover only the first stream.
TEST(OggFile, ChainedFilePlaysOnlyItsFirstStream) {
    const std::vector<int16_t> first = datagen::SineWave(22050, 1, 440.0, 0.5, 11025);
    const std::vector<int16_t> second = datagen::SineWave(22050, 1, 880.0, 0.5, 5000);
    std::vector<uint8_t> chained = datagen::OggVorbisBytes(first, 1, 22050, 0.5f, 1);
    const std::vector<uint8_t> tail = datagen::OggVorbisBytes(second, 1, 22050, 0.5f, 2);
    chained.insert(chained.end(), tail.begin(), tail.end());
    const std::string path = SaveFixture("ogg_chained.ogg", chained);

    CZPH_OggFile fromFile;
    ASSERT_EQ(fromFile.OpenFile(path.c_str()), 0);
    EXPECT_EQ(fromFile.DataSize(), (11025u + 5000u) * 2);   // the size counts every stream
    EXPECT_EQ(ReadAll(fromFile).size(), 11025u * 2);
    CZPH_OggFile fromMemory;
    ASSERT_EQ(fromMemory.OpenMemory(chained), 0);
    EXPECT_EQ(fromMemory.DataSize(), 11025u * 2);
    EXPECT_EQ(ReadAll(fromMemory).size(), 11025u * 2);
}

// Empty input, noise, WAV bytes and prefixes cut before the headers end are all refused with
// E_FAIL from both paths, and a failed memory open leaves Format null.
TEST(OggFile, RefusesWhatIsNotVorbis) {
    const std::vector<uint8_t> good = datagen::OggVorbisBytes(datagen::SineWave(22050, 1, 440.0, 0.5, 4000), 1, 22050);
    std::vector<uint8_t> noise(2000);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 131 + 17);
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {"empty", {}},
        {"noise", noise},
        {"a wave file", datagen::WaveBytes(Format(1, 16), Ramp(400))},
        {"only the first page", std::vector<uint8_t>(good.begin(), good.begin() + 58)},
        {"cut inside the headers", std::vector<uint8_t>(good.begin(), good.begin() + 200)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_OggFile fromMemory, fromFile;
        EXPECT_EQ(fromMemory.OpenMemory(c.bytes), E_FAIL);
        EXPECT_EQ(fromMemory.Format(), nullptr);
        EXPECT_EQ(fromFile.OpenFile(SaveFixture("ogg_broken.ogg", c.bytes).c_str()), E_FAIL);
    }
    CZPH_OggFile o;
    uint8_t buf[4];
    uint32_t got = 0;
    EXPECT_EQ(o.OpenFile(nullptr), E_INVALIDARG);
    EXPECT_EQ(o.OpenFile("no_such_sound.ogg"), E_FAIL);
    EXPECT_EQ(o.Read(buf, 4, &got), plat::CO_E_NOTINITIALIZED);
    EXPECT_EQ(o.Reset(), plat::CO_E_NOTINITIALIZED);
}

// Prefixes grow in steps of 97 bytes, and those that fail to open are skipped. Any prefix that
// opens must claim no more than the full 44100 bytes of PCM and must read no more than it claims.
TEST(OggFile, CutOffStreamsNeverReadPastTheirData) {
    const std::vector<int16_t> sine = datagen::SineWave(22050, 1, 440.0, 0.5, 22050);
    const std::vector<uint8_t> good = datagen::OggVorbisBytes(sine, 1, 22050);
    for (size_t size = 0; size < good.size(); size += 97) {
        SCOPED_TRACE(size);
        CZPH_OggFile o;
        if (o.OpenMemory(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<ptrdiff_t>(size))) != 0) continue;
        EXPECT_LE(o.DataSize(), sine.size() * 2);
        EXPECT_LE(ReadAll(o).size(), o.DataSize());
    }
}
