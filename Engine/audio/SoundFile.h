#pragma once
#include "platform/core/Result.h"
#include "platform/sound/DirectSound.h"

#include <cstdint>
#include <string>
#include <vector>

// One sound as 8- or 16-bit PCM, read from a file path (music, streamed) or from a whole file in memory
// (effects, decoded once and shared by name). Every call returns 0 or a failure code; a failed open
// leaves the reader closed.
class CZPH_SoundFile {
public:
    static constexpr size_t kMaxName = 255;

    CZPH_SoundFile() = default;
    virtual ~CZPH_SoundFile() = default;
    CZPH_SoundFile(const CZPH_SoundFile&) = delete;
    CZPH_SoundFile& operator=(const CZPH_SoundFile&) = delete;

    virtual plat::HRESULT OpenFile(const char* path) = 0;
    // The reader takes the block over.
    virtual plat::HRESULT OpenMemory(std::vector<uint8_t> block) = 0;
    // Samples already decoded, in the given format; the reader takes both over.
    virtual plat::HRESULT OpenPCM(std::vector<uint8_t> pcm, plat::sound::WAVEFORMATEX format) = 0;
    virtual plat::HRESULT Close() = 0;
    // Reads up to `wanted` bytes; fewer (0 at the end) is not an error.
    virtual plat::HRESULT Read(void* destination, uint32_t wanted, uint32_t* read) = 0;
    // Back to the first PCM byte.
    virtual plat::HRESULT Reset() = 0;

    const std::string& Name() const { return m_name; }
    void SetName(const std::string& name) { m_name = name.substr(0, kMaxName); }
    uint32_t NameHash() const { return m_nameHash; }
    void SetNameHash(uint32_t hash) { m_nameHash = hash; }
    // The format record, or null while nothing is open.
    const plat::sound::WAVEFORMATEX* Format() const { return m_hasFormat ? &m_format : nullptr; }
    uint32_t DataSize() const { return m_dataSize; }
    uint32_t MemorySize() const { return m_memorySize; }
    int32_t UseCount() const { return m_useCount; }
    void SetUseCount(int32_t uses) { m_useCount = uses; }

protected:
    std::string m_name;
    uint32_t m_nameHash = 0;
    plat::sound::WAVEFORMATEX m_format;
    bool m_hasFormat = false;
    uint32_t m_dataSize = 0;
    uint32_t m_memorySize = 0;
    int32_t m_useCount = 1;
};
