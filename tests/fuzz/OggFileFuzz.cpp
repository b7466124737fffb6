// Ogg Vorbis files as they may arrive. Inputs whose first byte is odd (as an Ogg file's "O") are taken as
// they come. The others change the audio pages of a well-formed file: the second byte chooses where, the
// bytes after it are laid over the pages by exclusive-or, and every page's checksum is set again afterwards,
// since the container drops a page whose checksum fails and the decoder would never see the change.
//
// The header pages are left alone: a crafted setup header (codebooks) makes libvorbis 1.3.7 divide by zero
// inside ov_read, a fault of the library itself that this target keeps out. Sound files are trusted data.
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
    const size_t at = size > 1 ? (static_cast<size_t>(data[1]) * 8) % span : 0;
    for (size_t i = 2; i < size; ++i) file[audio + (at + i - 2) % span] ^= data[i];
    if (size > 2 && data[2] % 4 == 0) file.resize(audio + (static_cast<size_t>(data[2]) * 37) % span);
    datagen::SetOggPageChecksums(file);
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const bool laidOver = size > 0 && data[0] % 2 == 0;
    CZPH_OggFile ogg;
    if (ogg.OpenMemory(laidOver ? AudioChanged(data, size) : std::vector<uint8_t>(data, data + size)) != 0) return 0;
    std::vector<uint8_t> buf(512);
    uint32_t got = 0;
    uint64_t total = 0;
    while (ogg.Read(buf.data(), static_cast<uint32_t>(buf.size()), &got) == 0 && got > 0) total += got;
    if (total > ogg.DataSize()) __builtin_trap();
    return 0;
}

// The well-formed file itself, and its audio pages changed here and there.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    return {WellFormed(), {0, 0}, {0, 5, 1, 0x20, 0, 0x80}, {2, 40, 4, 0xFF}};
}
