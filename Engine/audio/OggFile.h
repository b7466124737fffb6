#pragma once
#include "Engine/audio/SoundFile.h"

#include <cstdio>
#include <memory>

// Ogg Vorbis files decoded by libvorbisfile to 16-bit little-endian PCM. Only the first logical stream
// of a chained file is played. From memory the first stream is decoded whole and the file block let go.
class CZPH_OggFile : public CZPH_SoundFile {
public:
    CZPH_OggFile();
    ~CZPH_OggFile() override;

    plat::HRESULT OpenFile(const char* path) override;
    plat::HRESULT OpenMemory(std::vector<uint8_t> block) override;
    // Decoded samples are no Vorbis stream: always E_FAIL.
    plat::HRESULT OpenPCM(std::vector<uint8_t> pcm, plat::sound::WAVEFORMATEX format) override;
    plat::HRESULT Close() override;
    plat::HRESULT Read(void* destination, uint32_t wanted, uint32_t* read) override;
    plat::HRESULT Reset() override;

    // What the decoder's callbacks read from in memory mode.
    struct MemorySource {
        std::vector<uint8_t> block;
        size_t position = 0;
    };

private:
    struct Decoder;
    void SetFormatFromStream();
    uint32_t Decode(uint8_t* destination, uint32_t wanted);

    std::unique_ptr<Decoder> m_decoder;     // open while a file or a memory block is being decoded
    std::FILE* m_file = nullptr;
    bool m_memoryMode = false;
    MemorySource m_memory;
    std::vector<uint8_t> m_pcm;             // memory mode: the decoded first stream
    uint32_t m_readPos = 0;
};
