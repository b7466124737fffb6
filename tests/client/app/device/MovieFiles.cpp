/*
 * Writes small test movies with FFmpeg: either a Matroska file with an FFV1 stream of solid-colour
 * frames and an optional PCM tone stream, or a WAVE file holding only the tone. WriteMovie
 * allocates the container and adds each stream through AddStream, whose set-up callback fills the
 * codec fields from the content. It then opens the file and writes the header, and WritePictures
 * and WriteTone feed frames through Encode. Encode moves every finished packet into the container.
 * Each writer ends with a null frame that drains its encoder before the trailer is written.
 */
#include "tests/client/app/device/MovieFiles.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
}

#include <cmath>
#include <numbers>

namespace {

// Pairs a container stream with the encoder that feeds it; WriteMovie frees the encoder, and the
// container frees the stream.
struct Output {
    AVStream* stream = nullptr;
    AVCodecContext* encoder = nullptr;
};

// Returns false when no encoder exists for the id or when any allocation, the opening or the
// parameter copy fails.
bool AddStream(AVFormatContext* format, Output& out, AVCodecID id, void (*setUp)(AVCodecContext*, const MovieContent&),
               const MovieContent& content) {
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec) return false;
    out.stream = avformat_new_stream(format, nullptr);
    out.encoder = avcodec_alloc_context3(codec);
    if (!out.stream || !out.encoder) return false;
    setUp(out.encoder, content);
    // The flag has to be set before the encoder is opened, so that the codec's extra data goes
    // into the container header when the format asks for it.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) out.encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(out.encoder, codec, nullptr) < 0) return false;
    // The muxer may replace this time base when the header is written, which is why Encode
    // rescales every packet from the encoder's base to the stream's.
    out.stream->time_base = out.encoder->time_base;
    return avcodec_parameters_from_context(out.stream->codecpar, out.encoder) >= 0;
}

// Sends a frame (null: the end) and writes every packet the encoder gives back.
bool Encode(AVFormatContext* format, Output& out, AVFrame* frame) {
    // A null frame puts the encoder into draining mode, so the loop below then runs until the
    // encoder reports its end rather than a need for more input.
    if (avcodec_send_frame(out.encoder, frame) < 0) return false;
    AVPacket* packet = av_packet_alloc();
    bool ok = true;
    while (avcodec_receive_packet(out.encoder, packet) == 0) {
        av_packet_rescale_ts(packet, out.encoder->time_base, out.stream->time_base);
        packet->stream_index = out.stream->index;
        // A failed write is remembered, but the loop keeps receiving so that no packet is left
        // inside the encoder.
        ok = av_interleaved_write_frame(format, packet) >= 0 && ok;
    }
    av_packet_free(&packet);
    return ok;
}

bool WritePictures(AVFormatContext* format, Output& out, const MovieContent& content) {
    AVFrame* frame = av_frame_alloc();
    // BGR0 stores four bytes per pixel in blue, green, red, padding order, so the low byte of a
    // 0xRRGGBB colour is blue.
    frame->format = AV_PIX_FMT_BGR0;
    frame->width = content.width;
    frame->height = content.height;
    bool ok = av_frame_get_buffer(frame, 0) >= 0;
    for (size_t i = 0; ok && i < content.colours.size(); ++i) {
        // The encoder may still hold a reference to the previous frame's buffer; this gives the
        // frame a buffer of its own before it is overwritten.
        ok = av_frame_make_writable(frame) >= 0;
        const uint32_t c = content.colours[i];
        for (int y = 0; y < content.height; ++y)
            for (int x = 0; x < content.width; ++x) {
                // A row may be padded, so each row starts at a multiple of linesize rather than of
                // width × 4.
                uint8_t* p = frame->data[0] + y * frame->linesize[0] + x * 4;
                p[0] = static_cast<uint8_t>(c);
                p[1] = static_cast<uint8_t>(c >> 8);
                p[2] = static_cast<uint8_t>(c >> 16);
                p[3] = 0;
            }
        // The time base is 1/framesPerSecond, so the pts is the frame's index: at 10 fps, frame 2
        // starts at 200 ms.
        frame->pts = static_cast<int64_t>(i);
        ok = ok && Encode(format, out, frame);
    }
    av_frame_free(&frame);
    return ok && Encode(format, out, nullptr);
}

bool WriteTone(AVFormatContext* format, Output& out, const MovieContent& content) {
    // The sample count is widened to 64 bits before the multiplication: 22050 Hz × 400 ms / 1000
    // gives 8820 samples.
    const int total = static_cast<int>(uint64_t{content.rate} * content.toneMs / 1000);
    AVFrame* frame = av_frame_alloc();
    bool ok = true;
    // The tone is split into chunks of 1024 samples: 8820 samples make 8 full chunks and a last
    // chunk of 628.
    for (int at = 0; ok && at < total; at += 1024) {
        frame->nb_samples = std::min(1024, total - at);
        // av_frame_unref at the end of each pass clears the format, rate and layout, so they are
        // set again before every buffer allocation.
        frame->format = AV_SAMPLE_FMT_S16;
        frame->sample_rate = static_cast<int>(content.rate);
        av_channel_layout_default(&frame->ch_layout, 1);
        ok = av_frame_get_buffer(frame, 0) >= 0;
        int16_t* samples = reinterpret_cast<int16_t*>(frame->data[0]);
        for (int i = 0; ok && i < frame->nb_samples; ++i)
            samples[i] = static_cast<int16_t>(16000 * std::sin(2 * std::numbers::pi * content.toneHz * (at + i) / content.rate));
        // The time base is 1/rate, so the pts counts samples from the start of the tone.
        frame->pts = at;
        ok = ok && Encode(format, out, frame);
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
    return ok && Encode(format, out, nullptr);
}

} // namespace

bool WriteMovie(const std::string& path, const MovieContent& content) {
    AVFormatContext* format = nullptr;
    // Content without colours gets a WAVE file; any colour selects Matroska.
    if (avformat_alloc_output_context2(&format, nullptr, content.colours.empty() ? "wav" : "matroska", path.c_str()) < 0)
        return false;
    Output picture, sound;
    bool ok = true;
    if (!content.colours.empty())
        ok = AddStream(format, picture, AV_CODEC_ID_FFV1, [](AVCodecContext* e, const MovieContent& s) {
            e->width = s.width;
            e->height = s.height;
            e->pix_fmt = AV_PIX_FMT_BGR0;
            e->time_base = AVRational{1, s.framesPerSecond};
            e->framerate = AVRational{s.framesPerSecond, 1};
        }, content);
    if (ok && content.toneMs)
        ok = AddStream(format, sound, AV_CODEC_ID_PCM_S16LE, [](AVCodecContext* e, const MovieContent& s) {
            e->sample_fmt = AV_SAMPLE_FMT_S16;
            e->sample_rate = static_cast<int>(s.rate);
            av_channel_layout_default(&e->ch_layout, 1);
            e->time_base = AVRational{1, static_cast<int>(s.rate)};
        }, content);
    // The file is opened only after both streams are configured, because the header written next
    // describes them.
    ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0;
    if (ok && avformat_write_header(format, nullptr) >= 0) {
        // All pictures are written before the tone; the interleaving writer orders the packets of
        // the two streams by time within the file.
        if (picture.encoder) ok = WritePictures(format, picture, content);
        if (ok && sound.encoder) ok = WriteTone(format, sound, content);
        // The trailer is attempted even after an earlier failure, and its result is folded into
        // ok.
        ok = av_write_trailer(format) >= 0 && ok;
    } else {
        ok = false;
    }
    // Cleanup runs on every path that got past the context allocation.
    avio_closep(&format->pb);
    avcodec_free_context(&picture.encoder);
    avcodec_free_context(&sound.encoder);
    avformat_free_context(format);
    return ok;
}
