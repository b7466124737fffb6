#include "Engine/audio/OggFile.h"
#include "SoundFileFuzz.h"
#include "tools/datagen/OggWriter.h"
#include "tools/datagen/WaveWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<uint8_t> wellFormed =
        datagen::OggVorbisBytes(datagen::SineWave(8000, 1, 440.0, 0.5, 2000), 1, 8000, 0.0f);
    CZPH_OggFile ogg;
    if (ogg.OpenMemory(FuzzedFile(data, size, wellFormed)) != 0) return 0;
    std::vector<uint8_t> buf(512);
    uint32_t got = 0;
    uint64_t total = 0;
    while (ogg.Read(buf.data(), static_cast<uint32_t>(buf.size()), &got) == 0 && got > 0) total += got;
    if (total > ogg.DataSize()) __builtin_trap();
    return 0;
}
