// Ogg Vorbis files with their audio pages changed: the first byte chooses where, the bytes after it are laid
// over the pages by exclusive-or, and every page's checksum is set again afterwards, since the container
// drops a page whose checksum fails and the decoder would never see the change.
//
// The header pages are left alone, whatever the input: a crafted setup header (codebooks) makes libvorbis
// 1.3.7 divide by zero inside ov_read, a fault of the library itself that this target keeps out. Sound
// files are trusted data.
#include "Engine/audio/OggFile.h"
#include "FuzzSeeds.h"
#include "tools/datagen/OggWriter.h"
#include "tools/datagen/WaveWriter.h"

namespace {

const std::vector<uint8_t>& WellFormed() {
    static const std::vector<uint8_t> file = datagen::OggVorbisBytes(datagen::SineWave(8000, 1, 440.0, 0.5, 2000), 1, 8000, 0.0f);
    return file;
}

std::vector<uint8_t> AudioChanged(const uint8_t* data, size_t size) {
    std::vector<uint8_t> file = WellFormed();
    const size_t audio = datagen::OggAudioStart(file);
    if (audio >= file.size()) return file;
    const size_t span = file.size() - audio;
    const size_t at = size > 0 ? (static_cast<size_t>(data[0]) * 8) % span : 0;
    for (size_t i = 1; i < size; ++i) file[audio + (at + i - 1) % span] ^= data[i];
    if (size > 1 && data[1] % 4 == 0) file.resize(audio + (static_cast<size_t>(data[1]) * 37) % span);
    datagen::SetOggPageChecksums(file);
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CZPH_OggFile ogg;
    if (ogg.OpenMemory(AudioChanged(data, size)) != 0) return 0;
    std::vector<uint8_t> buf(512);
    uint32_t got = 0;
    uint64_t total = 0;
    while (ogg.Read(buf.data(), static_cast<uint32_t>(buf.size()), &got) == 0 && got > 0) total += got;
    if (total > ogg.DataSize()) __builtin_trap();
    return 0;
}

// The well-formed file itself, its audio pages changed here and there, and a file whose first byte is odd
// (as an Ogg file's "O"), which changes audio pages like any other input.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<uint8_t> odd = WellFormed();
    odd[0] |= 1;
    return {{}, {0, 1}, {5, 1, 0x20, 0, 0x80}, {40, 4, 0xFF}, odd};
}
