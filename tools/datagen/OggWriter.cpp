/*
 * Encodes PCM to Ogg Vorbis with libvorbis and libogg, and walks or repairs the pages of existing
 * Ogg bytes. OggVorbisBytes emits the three header packets on pages of their own, then feeds the
 * samples in pieces and drains the finished blocks into pages until the end-of-stream page. Every
 * library state is cleared before it returns. The page helpers step from page to page using each
 * 27-byte header and its segment table.
 */
#include "tools/datagen/OggWriter.h"

#include <vorbis/vorbisenc.h>

#include <cstring>

namespace datagen {
namespace {

void Append(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

} // namespace

std::vector<uint8_t> OggVorbisBytes(const std::vector<int16_t>& interleaved, uint16_t channels, uint32_t sampleRate,
                                    float quality, int serial) {
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // A channel count, rate or quality that the encoder rejects returns an empty vector.
    if (vorbis_encode_init_vbr(&info, channels, static_cast<long>(sampleRate), quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flushing straight after the header packets puts them on pages of their own, before any
    // audio.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

    const size_t frames = interleaved.size() / channels;
    constexpr size_t kPiece = 1024;
    bool ended = false;
    // Each pass writes up to 1024 frames or, once all have been written, marks the end of stream
    // with a count of 0. For example, 2500 frames go in as 1024, 1024 and 452, followed by the 0.
    for (size_t at = 0; !ended;) {
        const size_t n = frames - at < kPiece ? frames - at : kPiece;
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);   // end of stream
        } else {
            float** in = vorbis_analysis_buffer(&dsp, static_cast<int>(n));
            for (size_t i = 0; i < n; ++i)
                for (uint16_t c = 0; c < channels; ++c) in[c][i] = interleaved[(at + i) * channels + c] / 32768.0f;
            vorbis_analysis_wrote(&dsp, static_cast<int>(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) Append(out, page);
                // The end-of-stream page only comes out after the 0 write, and seeing it ends the
                // loop.
                if (ogg_page_eos(&page)) ended = true;
            }
        }
        // After the end mark nothing more is written, so the loop stops even if the end page has
        // not yet appeared while draining.
        if (n == 0) ended = true;
    }
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

namespace {

constexpr size_t kPageHeader = 27;   // "OggS" to the segment count; the segment table follows

// The length of the whole page at `at`, or 0 when none begins there.
size_t PageLength(const std::vector<uint8_t>& file, size_t at) {
    // Every caller here passes an at below the file size. Byte 26 is the segment count, and each
    // segment-table byte adds that many body bytes. A page cut short by the end of the file
    // returns 0.
    if (file.size() - at < kPageHeader || std::memcmp(&file[at], "OggS", 4) != 0) return 0;
    const size_t segments = file[at + 26];
    if (file.size() - at < kPageHeader + segments) return 0;
    size_t length = kPageHeader + segments;
    for (size_t i = 0; i < segments; ++i) length += file[at + kPageHeader + i];
    return length <= file.size() - at ? length : 0;
}

} // namespace

std::vector<size_t> OggPageOffsets(const std::vector<uint8_t>& file) {
    std::vector<size_t> offsets;
    // Walks from page to page and stops at the end of the file or at the first offset where no
    // whole page starts, so trailing bytes or a truncated page are left out.
    for (size_t at = 0, length; at < file.size() && (length = PageLength(file, at)) != 0; at += length)
        offsets.push_back(at);
    return offsets;
}

size_t OggAudioStart(const std::vector<uint8_t>& file) {
    for (size_t at : OggPageOffsets(file)) {
        uint64_t granule = 0;
        // The granule position is the 8 bytes from offset 6, least significant byte first.
        for (int i = 7; i >= 0; --i) granule = granule << 8 | file[at + 6 + static_cast<size_t>(i)];
        if (granule != 0) return at;
    }
    return file.size();
}

void SetOggPageChecksums(std::vector<uint8_t>& file) {
    for (size_t at : OggPageOffsets(file)) {
        // header is the 27 fixed bytes plus the segment table, and the rest of the page's length
        // is its body.
        const size_t length = PageLength(file, at), header = kPageHeader + file[at + 26];
        ogg_page page;
        page.header = &file[at];
        page.header_len = static_cast<long>(header);
        page.body = file.data() + at + header;
        page.body_len = static_cast<long>(length - header);
        // ogg_page_checksum_set computes the CRC over these two views and writes it into the page
        // header inside the vector.
        ogg_page_checksum_set(&page);
    }
}

} // namespace datagen
