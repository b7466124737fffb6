#pragma once
#include "Engine/audio/SoundFile.h"

#include <cstdio>

// RIFF WAVE files: the "fmt " chunk (with the extra bytes of non-PCM formats) and the "data" chunk of the
// first RIFF/WAVE chunk. From memory the samples are copied out and the file block is let go.
class CZPH_WaveFile : public CZPH_SoundFile {
public:
    ~CZPH_WaveFile() override;

    plat::HRESULT OpenFile(const char* path) override;
    plat::HRESULT OpenMemory(std::vector<uint8_t> block) override;
    // Reads then come from the given samples; only the memory size is set from them.
    plat::HRESULT OpenPCM(std::vector<uint8_t> pcm, plat::sound::WAVEFORMATEX format) override;
    plat::HRESULT Close() override;
    plat::HRESULT Read(void* destination, uint32_t wanted, uint32_t* read) override;
    plat::HRESULT Reset() override;

private:
    struct Source;
    plat::HRESULT ReadHeader(Source& source);

    std::FILE* m_file = nullptr;
    uint64_t m_dataOffset = 0;          // where the samples of the "data" chunk begin
    uint32_t m_dataLeft = 0;            // bytes of the "data" chunk still to be read from the file
    std::vector<uint8_t> m_pcm;         // memory mode: the samples
    uint32_t m_readPos = 0;
    bool m_memoryMode = false;
};
