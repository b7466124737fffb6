/*
 * Reads RIFF WAVE headers and serves their sample bytes. Source reads the header from either a
 * memory block or an open file, and ReadHeader records the format and where the "data" chunk lies.
 * OpenFile keeps the file open and Reset seeks it to the samples; Read then takes bytes from the
 * file until m_dataLeft runs out. OpenMemory copies the data chunk into m_pcm, and OpenPCM takes
 * samples and format as given. m_memoryMode decides which path Read and Reset take.
 */
#include "Engine/audio/WaveFile.h"

#include "Engine/core/DebugPrint.h"
#include "platform/core/ByteIO.h"
#include "platform/core/Files.h"

#include <algorithm>
#include <cstring>

using plat::HRESULT;
using plat::E_FAIL;
using plat::E_INVALIDARG;

namespace {

// Packs the four characters first-byte-lowest, so the value matches a little-endian 32-bit read of
// the same bytes in the file.
constexpr uint32_t FourCC(const char (&s)[5]) {
    return static_cast<uint32_t>(static_cast<uint8_t>(s[0])) | static_cast<uint32_t>(static_cast<uint8_t>(s[1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(s[2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(s[3])) << 24;
}

constexpr uint32_t kRiff = FourCC("RIFF");
constexpr uint32_t kWave = FourCC("WAVE");
constexpr uint32_t kFmt = FourCC("fmt ");
constexpr uint32_t kData = FourCC("data");

} // namespace

// Where the header is read from: the file block in memory or the open file.
struct CZPH_WaveFile::Source {
    // Exactly one of block and file is set. The memory form takes precedence.
    const std::vector<uint8_t>* block = nullptr;
    std::FILE* file = nullptr;
    // Every read is bounded by this byte count.
    uint64_t size = 0;

    bool ReadAt(uint64_t offset, void* out, size_t n) const {
        // Compares against size - offset rather than adding, so a large offset cannot wrap. With
        // size 100, offset 96 and n 8, 8 > 4 fails.
        if (offset > size || n > size - offset) return false;
        if (block) {
            std::memcpy(out, block->data() + offset, n);
            return true;
        }
        // The file is seeked before each read, so reads need not come in order.
        return std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0 && std::fread(out, 1, n, file) == n;
    }

    // Finds a chunk among the children of the RIFF chunk, which end at `end`. A chunk's body is padded
    // to an even length.
    bool FindChunk(uint32_t id, uint64_t end, uint64_t* body, uint32_t* bodySize) const {
        // Children begin after the 12-byte RIFF header of id, size and form.
        uint64_t pos = 12;
        // A chunk is considered only when its whole 8-byte header lies before the end.
        while (pos + 8 <= end) {
            uint8_t header[8];
            if (!ReadAt(pos, header, 8)) return false;
            plat::ByteReader r(header, 8);
            const uint32_t chunkId = r.U32();
            const uint32_t chunkSize = r.U32();
            if (chunkId == id) {
                *body = pos + 8;
                *bodySize = chunkSize;
                // The first matching chunk wins. The claimed size is passed on unchecked.
                return true;
            }
            // Skips the header, the body and the pad byte of an odd body. A 17-byte body moves pos
            // by 8+17+1 = 26.
            pos += 8 + static_cast<uint64_t>(chunkSize) + (chunkSize & 1);
        }
        return false;
    }
};

CZPH_WaveFile::~CZPH_WaveFile() { Close(); }

// Checks the RIFF/WAVE tag, reads the format, then finds the data chunk. The format is kept only
// if both chunks are found.
HRESULT CZPH_WaveFile::ReadHeader(Source& source) {
    uint8_t top[12];
    if (!source.ReadAt(0, top, sizeof top)) return E_FAIL;
    plat::ByteReader r(top, sizeof top);
    const uint32_t id = r.U32();
    const uint32_t riffSize = r.U32();
    const uint32_t form = r.U32();
    if (id != kRiff || form != kWave) return E_FAIL;
    // The RIFF size counts the bytes after its 8-byte header. A claim of 1000 in a 600-byte file
    // is cut to 600.
    const uint64_t riffEnd = std::min<uint64_t>(8 + static_cast<uint64_t>(riffSize), source.size);

    uint64_t fmtAt = 0;
    uint32_t fmtSize = 0;
    // The body must hold the 16 bytes of the base fields and lie inside the source.
    if (!source.FindChunk(kFmt, riffEnd, &fmtAt, &fmtSize) || fmtSize < 16 || fmtSize > source.size - fmtAt) return E_FAIL;
    std::vector<uint8_t> fmt(fmtSize);
    if (!source.ReadAt(fmtAt, fmt.data(), fmt.size())) return E_FAIL;
    plat::ByteReader f(fmt.data(), fmt.size());
    plat::sound::WAVEFORMATEX format;
    format.wFormatTag = f.U16();
    format.nChannels = f.U16();
    format.nSamplesPerSec = f.U32();
    format.nAvgBytesPerSec = f.U32();
    format.nBlockAlign = f.U16();
    format.wBitsPerSample = f.U16();
    // PCM ignores any size field.
    if (format.wFormatTag != plat::sound::WAVE_FORMAT_PCM) {
        // Other formats carry their extra bytes after the size; they must lie inside the chunk.
        format.cbSize = f.U16();
        format.extraBytes.resize(format.cbSize);
        if (format.cbSize) f.Bytes(format.extraBytes.data(), format.cbSize);
        // Ok turns false when the extra bytes run past the end of the chunk.
        if (!f.Ok()) return E_FAIL;
    }
    // The format is committed here, but it is taken back below if no data chunk follows.
    m_format = std::move(format);
    m_hasFormat = true;

    uint64_t dataAt = 0;
    uint32_t dataSize = 0;
    if (!source.FindChunk(kData, riffEnd, &dataAt, &dataSize)) {
        m_hasFormat = false;
        m_format = {};
        return E_FAIL;
    }
    // A "data" chunk that claims more bytes than the file holds is a cut-off file: what is there plays.
    if (dataSize > source.size - dataAt) {
        // For example, data at 44 in a 1044-byte file gives 1000 bytes, whatever the chunk claims.
        const auto present = static_cast<uint32_t>(source.size - dataAt);
        DebugPrint("WARNING:: Wave file '%s': the data chunk claims %u bytes, %u are present\n", Name().c_str(), dataSize,
                   present);
        dataSize = present;
    }
    m_dataOffset = dataAt;
    m_dataSize = dataSize;
    return 0;
}

// Opens the file, leaves it open for streaming and positions it at the first sample.
HRESULT CZPH_WaveFile::OpenFile(const char* path) {
    Close();
    // Read and Reset take the file path from here on.
    m_memoryMode = false;
    if (!path) return E_INVALIDARG;
    m_hasFormat = false;
    m_format = {};
    SetName(path);
    // A program on this system carries no resources of type "WAVE" or "WAV" to fall back on, so a file
    // that cannot be opened is simply not there.
    m_file = plat::OpenFile(path, "rb");
    if (!m_file) return E_FAIL;
    Source source;
    source.file = m_file;
    std::fseek(m_file, 0, SEEK_END);
    const long size = std::ftell(m_file);
    // A failed ftell gives size 0, so every header read fails.
    source.size = size > 0 ? static_cast<uint64_t>(size) : 0;
    // Reset seeks to the samples and sets m_dataLeft. On any failure the file is closed again.
    if (ReadHeader(source) < 0 || Reset() < 0) {
        Close();
        return E_FAIL;
    }
    return 0;
}

// The block is held only for the length of this call. Only its data-chunk bytes are kept.
HRESULT CZPH_WaveFile::OpenMemory(std::vector<uint8_t> block) {
    Close();
    m_memoryMode = false;
    m_hasFormat = false;
    m_format = {};
    m_pcm.clear();
    Source source;
    source.block = &block;
    source.size = block.size();
    if (ReadHeader(source) < 0) return E_FAIL;
    m_memorySize = m_dataSize;
    // The range fits in the block because ReadHeader cut the data size to what follows the offset.
    m_pcm.assign(block.begin() + static_cast<ptrdiff_t>(m_dataOffset),
                 block.begin() + static_cast<ptrdiff_t>(m_dataOffset + m_dataSize));
    m_readPos = 0;
    // Memory mode is switched on only after a successful parse.
    m_memoryMode = true;
    return 0;
}

// The format and samples are used as given; nothing in them is checked here.
HRESULT CZPH_WaveFile::OpenPCM(std::vector<uint8_t> pcm, plat::sound::WAVEFORMATEX format) {
    m_format = std::move(format);
    m_hasFormat = true;
    m_pcm = std::move(pcm);
    m_readPos = 0;
    m_memorySize = static_cast<uint32_t>(m_pcm.size());
    m_memoryMode = true;
    return 0;
}

// Leaves the format, the samples and the mode as they are.
HRESULT CZPH_WaveFile::Close() {
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    return 0;
}

HRESULT CZPH_WaveFile::Read(void* destination, uint32_t wanted, uint32_t* read) {
    if (m_memoryMode) {
        if (!destination || !read) return E_INVALIDARG;
        // At most what remains. With 1000 samples, position 900 and 300 wanted, 100 bytes come
        // back; at the end the call succeeds with 0.
        const uint32_t n = std::min(wanted, static_cast<uint32_t>(m_pcm.size()) - m_readPos);
        if (n) std::memcpy(destination, m_pcm.data() + m_readPos, n);
        m_readPos += n;
        *read = n;
        return 0;
    }
    if (!m_file) return plat::CO_E_NOTINITIALIZED;
    if (!destination || !read) return E_INVALIDARG;
    *read = 0;
    // The remaining count is lowered before reading. If the read comes up short, *read stays 0.
    const uint32_t n = std::min(wanted, m_dataLeft);
    m_dataLeft -= n;
    if (std::fread(destination, 1, n, m_file) != n) return E_FAIL;
    *read = n;
    return 0;
}

// Rewinds to the first sample, in memory or in the file, and restores the full byte count.
HRESULT CZPH_WaveFile::Reset() {
    if (m_memoryMode) {
        m_readPos = 0;
        return 0;
    }
    if (!m_file) return plat::CO_E_NOTINITIALIZED;
    if (std::fseek(m_file, static_cast<long>(m_dataOffset), SEEK_SET) != 0) return E_FAIL;
    m_dataLeft = m_dataSize;
    return 0;
}
