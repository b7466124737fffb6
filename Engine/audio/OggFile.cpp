/*
 * Decodes Ogg Vorbis through libvorbisfile into 16-bit signed little-endian PCM, in one of two
 * modes. OpenFile streams from a file: each Read decodes more and Reset seeks back to the start.
 * OpenMemory decodes a whole compressed block at once into m_pcm, then drops the decoder and the
 * block, so Read and Reset work only on that buffer and m_readPos. Both fill the wave format from
 * the first logical stream and set m_dataSize to the expected byte count. The decoder state sits
 * in Decoder, created on each open and released on Close or failure.
 */
#include "Engine/audio/OggFile.h"

#include "platform/core/Files.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

using plat::HRESULT;
using plat::E_FAIL;
using plat::E_INVALIDARG;

struct CZPH_OggFile::Decoder {
    OggVorbis_File vf{};
};

namespace {

// A damaged stream may hold many gaps in a row; past this many the rest is taken as unreadable.
constexpr int kMaxConsecutiveGaps = 64;

size_t FileRead(void* out, size_t size, size_t count, void* source) {
    return std::fread(out, size, count, static_cast<std::FILE*>(source));
}
int FileSeek(void* source, ogg_int64_t offset, int whence) {
    return std::fseek(static_cast<std::FILE*>(source), static_cast<long>(offset), whence);
}
long FileTell(void* source) { return std::ftell(static_cast<std::FILE*>(source)); }
// The reader closes its own file.
int NoClose(void*) { return 0; }

size_t MemoryRead(void* out, size_t size, size_t count, void* source) {
    auto* m = static_cast<CZPH_OggFile::MemorySource*>(source);
    const size_t left = m->block.size() - m->position;
    // size times count is capped at SIZE_MAX instead of wrapping; the return is the number of
    // bytes copied, which equals the item count when the size is 1.
    const size_t want = (size != 0 && count > SIZE_MAX / size) ? SIZE_MAX : size * count;
    const size_t n = std::min(want, left);
    if (n) std::memcpy(out, m->block.data() + m->position, n);
    m->position += n;
    return n;
}

int MemorySeek(void* source, ogg_int64_t offset, int whence) {
    auto* m = static_cast<CZPH_OggFile::MemorySource*>(source);
    const auto length = static_cast<ogg_int64_t>(m->block.size());
    ogg_int64_t to = 0;
    switch (whence) {
    case SEEK_SET: to = offset; break;
    case SEEK_CUR: to = static_cast<ogg_int64_t>(m->position) + offset; break;
    case SEEK_END: to = length - offset; break;
    default: return -1;
    }
    // A target outside 0 to the block's length is refused and the position is left unchanged.
    if (to < 0 || to > length) return -1;
    m->position = static_cast<size_t>(to);
    return 0;
}

long MemoryTell(void* source) { return static_cast<long>(static_cast<CZPH_OggFile::MemorySource*>(source)->position); }

const ov_callbacks kFileCallbacks{FileRead, FileSeek, NoClose, FileTell};
const ov_callbacks kMemoryCallbacks{MemoryRead, MemorySeek, NoClose, MemoryTell};

} // namespace

CZPH_OggFile::CZPH_OggFile() {
    // Channels and rate are left for SetFormatFromStream once a stream opens.
    m_format.wFormatTag = plat::sound::WAVE_FORMAT_PCM;
    m_format.wBitsPerSample = 16;
}

CZPH_OggFile::~CZPH_OggFile() {
    // Memory mode is cleared first, so Close takes its full path and releases any decoder and
    // file.
    m_memoryMode = false;
    Close();
}

void CZPH_OggFile::SetFormatFromStream() {
    const vorbis_info* info = ov_info(&m_decoder->vf, 0);
    m_format.nChannels = static_cast<plat::WORD>(info ? info->channels : 0);
    m_format.nSamplesPerSec = static_cast<plat::DWORD>(info ? info->rate : 0);
    // 16-bit samples take two bytes per channel: stereo at 44100 Hz gives a block of 4 and 176400
    // bytes a second. A missing info record leaves zero channels and rate.
    m_format.nBlockAlign = static_cast<plat::WORD>(2 * m_format.nChannels);
    m_format.nAvgBytesPerSec = m_format.nBlockAlign * m_format.nSamplesPerSec;
    m_hasFormat = true;
}

uint32_t CZPH_OggFile::Decode(uint8_t* destination, uint32_t wanted) {
    uint32_t done = 0;
    int gaps = 0;
    while (done < wanted) {
        int link = 0;
        // Asks for little-endian, 16-bit, signed output, at most 1 MiB per call; link receives the
        // logical stream the bytes came from.
        const long got = ov_read(&m_decoder->vf, reinterpret_cast<char*>(destination + done),
                                 static_cast<int>(std::min<uint32_t>(wanted - done, 1u << 20)), 0, 2, 1, &link);
        // Decoding stops at the end of data, or when bytes come from a chained stream after the
        // first, which are then not counted.
        if (got == 0 || link != 0) break;
        if (got < 0) {
            // A negative result marks a gap or damaged data and writes nothing; up to 64 in a row
            // are skipped.
            if (++gaps > kMaxConsecutiveGaps) break;
            continue;
        }
        gaps = 0;
        done += static_cast<uint32_t>(got);
    }
    return done;
}

HRESULT CZPH_OggFile::OpenFile(const char* path) {
    if (!path) return E_INVALIDARG;
    Close();
    m_memoryMode = false;
    m_file = plat::OpenFile(path, "rb");
    if (!m_file) return E_FAIL;
    m_decoder = std::make_unique<Decoder>();
    if (ov_open_callbacks(m_file, &m_decoder->vf, nullptr, 0, kFileCallbacks) != 0) {
        // The decoder is dropped before Close so ov_clear is not run on a stream that failed to
        // open.
        m_decoder.reset();
        Close();
        return E_FAIL;
    }
    const ogg_int64_t samples = ov_pcm_total(&m_decoder->vf, -1);
    if (!ov_seekable(&m_decoder->vf) || samples < 0) {
        Close();
        return E_FAIL;
    }
    SetFormatFromStream();
    // Samples per channel times two bytes times channels: 44100 stereo samples give 176400 bytes;
    // the count here covers the whole file.
    m_dataSize = static_cast<uint32_t>(static_cast<uint64_t>(samples) * 16 / 8 * m_format.nChannels);
    ov_time_seek(&m_decoder->vf, 0.0);
    return 0;
}

HRESULT CZPH_OggFile::OpenMemory(std::vector<uint8_t> block) {
    Close();
    m_memory.block = std::move(block);
    m_memory.position = 0;
    m_memoryMode = true;
    m_pcm.clear();
    m_readPos = 0;
    m_decoder = std::make_unique<Decoder>();
    auto fail = [this] {
        if (m_decoder) ov_clear(&m_decoder->vf);
        m_decoder.reset();
        m_memory = {};
        m_memoryMode = false;
        m_hasFormat = false;
        return E_FAIL;
    };
    if (ov_open_callbacks(&m_memory, &m_decoder->vf, nullptr, 0, kMemoryCallbacks) != 0) {
        // Dropped first so fail does not run ov_clear on a stream that failed to open.
        m_decoder.reset();
        return fail();
    }
    if (!ov_seekable(&m_decoder->vf)) return fail();
    SetFormatFromStream();
    // Only the first logical stream is counted, matching Decode, which stops at a later one.
    const ogg_int64_t samples = ov_pcm_total(&m_decoder->vf, 0);
    const uint64_t bytes = samples > 0 ? static_cast<uint64_t>(samples) * 2 * m_format.nChannels : 0;
    // An empty stream, or one too long for a 32-bit size, is refused.
    if (bytes == 0 || bytes > UINT32_MAX) return fail();
    m_dataSize = static_cast<uint32_t>(bytes);
    // Opening a chained file leaves the decoder in its last stream: start from the first.
    ov_time_seek(&m_decoder->vf, 0.0);
    // Decoded in pieces, so a stream that claims more than it holds costs only what it holds.
    std::vector<uint8_t> piece(1u << 16);
    for (;;) {
        // Each piece asks for no more than is still expected, so m_pcm never grows past
        // m_dataSize.
        const uint32_t got = Decode(piece.data(), std::min<uint32_t>(static_cast<uint32_t>(piece.size()), m_dataSize - static_cast<uint32_t>(m_pcm.size())));
        if (got == 0) break;
        m_pcm.insert(m_pcm.end(), piece.begin(), piece.begin() + got);
        if (m_pcm.size() >= m_dataSize) break;
    }
    if (m_pcm.empty()) return fail();
    // The decoded size may be smaller than m_dataSize when the stream ends early; Read goes by
    // m_pcm's size.
    m_memorySize = static_cast<uint32_t>(m_pcm.size());
    // Only the PCM is kept: the decoder and compressed block are released while memory mode stays
    // on.
    ov_clear(&m_decoder->vf);
    m_decoder.reset();
    m_memory = {};
    return 0;
}

// Always fails: raw PCM is not accepted.
HRESULT CZPH_OggFile::OpenPCM(std::vector<uint8_t>, plat::sound::WAVEFORMATEX) { return E_FAIL; }

HRESULT CZPH_OggFile::Close() {
    if (m_memoryMode) {
        // Only memory mode ends here; the decoded PCM is not freed.
        m_memoryMode = false;
        return 0;
    }
    if (m_decoder) {
        ov_clear(&m_decoder->vf);
        m_decoder.reset();
    }
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    return 0;
}

HRESULT CZPH_OggFile::Read(void* destination, uint32_t wanted, uint32_t* read) {
    if (!destination || !read) return E_INVALIDARG;
    if (m_memoryMode) {
        // Copies what is left from the read position, possibly nothing at the end, and still
        // succeeds.
        const uint32_t n = std::min(wanted, static_cast<uint32_t>(m_pcm.size()) - m_readPos);
        if (n) std::memcpy(destination, m_pcm.data() + m_readPos, n);
        m_readPos += n;
        *read = n;
        return 0;
    }
    if (!m_decoder) return plat::CO_E_NOTINITIALIZED;
    *read = Decode(static_cast<uint8_t*>(destination), wanted);
    return 0;
}

HRESULT CZPH_OggFile::Reset() {
    if (m_memoryMode) {
        // In memory, rewinding just resets the read position; in file mode the decoder seeks to
        // time 0.
        m_readPos = 0;
        return 0;
    }
    if (!m_decoder) return plat::CO_E_NOTINITIALIZED;
    ov_time_seek(&m_decoder->vf, 0.0);
    return 0;
}
