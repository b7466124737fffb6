#include "Engine/audio/WaveFile.h"
#include "SoundFileFuzz.h"
#include "tools/datagen/WaveWriter.h"
#include "FuzzSeeds.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> wellFormed = [] {
        datagen::WaveFormat f;
        f.formatTag = 2;
        f.extraBytes = {1, 2, 3, 4};
        return datagen::WaveBytes(f, std::vector<uint8_t>(300, 0x41), {{"LIST", {1, 2, 3}}});
    }();
    CZPH_WaveFile wave;
    if (wave.OpenMemory(FuzzedFile(data, size, wellFormed)) != 0) return 0;
    std::vector<uint8_t> buf(128);
    uint32_t got = 0;
    uint64_t total = 0;
    while (wave.Read(buf.data(), static_cast<uint32_t>(buf.size()), &got) == 0 && got > 0) total += got;
    if (total != wave.DataSize()) __builtin_trap();
    return 0;
}

// Files of each kind the reader meets; a WAVE file starts with an even byte, so it is taken as it is.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    datagen::WaveFormat stereo;
    stereo.channels = 2;
    datagen::WaveFormat adpcm;
    adpcm.formatTag = 2;
    adpcm.bitsPerSample = 4;
    adpcm.extraBytes = {1, 2, 3, 4};
    return {datagen::WaveBytes(datagen::WaveFormat{}, datagen::LittleEndianBytes(datagen::SineWave(8000, 1, 440.0, 0.5, 64))),
            datagen::WaveBytes(stereo, datagen::LittleEndianBytes(datagen::SineWave(8000, 2, 220.0, 0.5, 32)), {{"LIST", {1, 2, 3}}}),
            datagen::WaveBytes(adpcm, std::vector<uint8_t>(40, 0x41))};
}
