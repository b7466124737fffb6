/*
 * Plays a media file with FFmpeg: packets are decoded into BGRA frames and 16-bit PCM, the PCM is
 * fed into a looping sound ring, and the complete event is queued once both streams have had their
 * time. RenderFile opens the file through State::Open. Run cues frames and sound, starts the clock
 * and starts a worker whose Work loop prunes, decodes, feeds sound and checks for the end. The
 * caller's thread reads frames and events through TakeDueFrame and GetEvent. Frames, events,
 * videoEnd and the notify window are shared under lock, and Stop must join the worker before the
 * State goes away.
 */
#include "client/app/MovieGraph.h"

#include "platform/core/Clock.h"
#include "platform/sound/DirectSound.h"
#include "platform/window/MessageQueue.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace snd = plat::sound;

struct CMVL_MovieGraph::State {
    // FFmpeg's free functions take null, so a State whose Open failed part way, or never ran,
    // still tears down. The worker is already joined here, because the owner's destructor calls
    // Stop before m_state is destroyed.
    ~State() {
        sws_freeContext(scaler);
        swr_free(&resampler);
        av_frame_free(&decoded);
        av_packet_free(&packet);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
    }

    plat::HRESULT Open(const char* path);
    AVCodecContext* OpenDecoder(int stream);
    bool DecodeOne();
    void Drain(AVCodecContext* decoder);
    void TakeVideoFrame();
    void TakeAudioFrame(const AVFrame* frame);
    void StartSound();
    void FeedSound();
    bool Hungry();
    uint32_t Elapsed() const { return plat::timeGetTime() - startTick; }
    void PruneFrames();
    void CheckEnd();
    void Work();

    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoStream = -1;
    int audioStream = -1;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* decoded = nullptr;
    // For example 25 fps gives 40; it stretches videoEnd past the start of the last frame.
    uint32_t frameMs = 0;                     // one frame's time at the stream's rate
    uint32_t channels = 0;                    // of the PCM: 1 or 2
    uint32_t rate = 0;

    // Decoding progress, the worker's once it runs; the end flags are written under the lock, after the
    // lengths are final.
    bool endOfFile = false;                   // read to the end, or as far as it could be read
    bool endPosted = false;                   // under the lock
    // The end of the latest frame, which is also the time given to a frame that has no timestamp.
    uint32_t videoEnd = 0;                    // milliseconds
    uint64_t pcmBytes = 0;                    // all PCM decoded
    std::vector<uint8_t> pcm;                 // decoded, not yet in the ring

    // The sound ring: bytes written and played since the start, counted past the ring's size.
    snd::DirectSound8 device;
    std::unique_ptr<snd::SoundBuffer> sound;
    // 2000 ms of PCM; 44100 Hz stereo gives 44100 * 4 * 2000 / 1000 = 352800 bytes.
    uint32_t ringBytes = 0;
    uint32_t blockAlign = 0;
    // Running totals that never wrap, so written - played is the sound queued ahead of the play
    // cursor.
    uint64_t written = 0;
    uint64_t played = 0;
    plat::DWORD lastCursor = 0;

    std::mutex lock;                          // frames, events and the notify window
    std::deque<Frame> frames;
    std::deque<int32_t> events;
    plat::HWND notifyWindow = nullptr;
    plat::UINT notifyMessage = 0;

    // Elapsed subtracts in unsigned arithmetic, so the clock stays right when the tick count
    // wraps.
    uint32_t startTick = 0;
    std::thread worker;
    std::atomic<bool> quit{false};
    std::mutex wakeLock;
    std::condition_variable wake;
};

// Null when there is no decoder or any step fails; avcodec_free_context nulls the pointer it
// frees, so the failed context is returned as null.
AVCodecContext* CMVL_MovieGraph::State::OpenDecoder(int stream) {
    const AVCodecParameters* parameters = format->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context || avcodec_parameters_to_context(context, parameters) < 0 || avcodec_open2(context, codec, nullptr) < 0)
        avcodec_free_context(&context);
    return context;
}

plat::HRESULT CMVL_MovieGraph::State::Open(const char* path) {
    if (avformat_open_input(&format, path, nullptr, nullptr) < 0 || avformat_find_stream_info(format, nullptr) < 0)
        return plat::E_FAIL;
    videoStream = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (videoStream >= 0 && !(video = OpenDecoder(videoStream))) videoStream = -1;
    audioStream = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audioStream >= 0 && !(audio = OpenDecoder(audioStream))) audioStream = -1;
    if (video && (video->width <= 0 || video->height <= 0)) {
        avcodec_free_context(&video);
        videoStream = -1;
    }
    if (audio) {
        // The output is never wider than stereo: 6 channels become 2, and mono stays 1.
        channels = std::min(audio->ch_layout.nb_channels, 2);
        rate = static_cast<uint32_t>(audio->sample_rate);
        AVChannelLayout layout;
        av_channel_layout_default(&layout, static_cast<int>(channels));
        if (channels == 0 || rate == 0 ||
            swr_alloc_set_opts2(&resampler, &layout, AV_SAMPLE_FMT_S16, audio->sample_rate, &audio->ch_layout,
                                audio->sample_fmt, audio->sample_rate, 0, nullptr) < 0 ||
            swr_init(resampler) < 0) {
            avcodec_free_context(&audio);
            audioStream = -1;
        }
        blockAlign = channels * 2;
    }
    if (!video && !audio) return plat::E_FAIL;
    if (video) {
        const AVRational fps = av_guess_frame_rate(format, format->streams[videoStream], nullptr);
        // 1000 * den / num rounded, so 30000/1001 fps gives 33 ms; an unknown rate counts as 40
        // ms.
        frameMs = fps.num > 0 ? static_cast<uint32_t>(av_rescale(1000, fps.den, fps.num)) : 40;
    }
    packet = av_packet_alloc();
    decoded = av_frame_alloc();
    return packet && decoded ? plat::S_OK : plat::E_FAIL;
}

void CMVL_MovieGraph::State::TakeVideoFrame() {
    const AVStream* stream = format->streams[videoStream];
    // Times count from the stream's start, so the first frame lands near 0 and earlier timestamps
    // clamp to 0; 180000 ticks of 1/90000 give 2000 ms.
    const int64_t start = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;
    const int64_t pts = decoded->best_effort_timestamp;
    Frame frame;
    if (pts != AV_NOPTS_VALUE)
        frame.time = static_cast<uint32_t>(std::max<int64_t>(0, av_rescale_q(pts - start, stream->time_base, AVRational{1, 1000})));
    else
        frame.time = videoEnd;
    const int width = video->width, height = video->height;
    // Reused while the source size and format hold; every frame is scaled to the codec context's
    // size, so it always matches VideoWidth by VideoHeight.
    scaler = sws_getCachedContext(scaler, decoded->width, decoded->height, static_cast<AVPixelFormat>(decoded->format),
                                  width, height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    // With no scaler the frame is dropped and videoEnd stays where it was.
    if (!scaler) return;
    frame.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    uint8_t* planes[1] = {frame.pixels.data()};
    const int pitch[1] = {width * 4};
    sws_scale(scaler, decoded->data, decoded->linesize, 0, decoded->height, planes, pitch);
    // videoEnd is changed under the lock because CheckEnd reads it under the lock on the other
    // thread.
    std::lock_guard guard(lock);
    videoEnd = std::max(videoEnd, frame.time + frameMs);
    frames.push_back(std::move(frame));
}

void CMVL_MovieGraph::State::TakeAudioFrame(const AVFrame* frame) {
    // An upper bound on the output samples; a null frame asks for what the resampler still holds,
    // which flushes it at the end.
    const int room = swr_get_out_samples(resampler, frame ? frame->nb_samples : 0);
    if (room <= 0) return;
    const size_t at = pcm.size();
    // The buffer grows by the bound and is cut back to what came out: 1024 stereo samples reserve
    // 4096 bytes, and 1020 converted keep 4080.
    pcm.resize(at + static_cast<size_t>(room) * blockAlign);
    uint8_t* out[1] = {pcm.data() + at};
    const int got = frame ? swr_convert(resampler, out, room, const_cast<const uint8_t**>(frame->extended_data), frame->nb_samples)
                          : swr_convert(resampler, out, room, nullptr, 0);
    const size_t bytes = got > 0 ? static_cast<size_t>(got) * blockAlign : 0;
    pcm.resize(at + bytes);
    pcmBytes += bytes;
    // With no sound device pcmBytes still grows, so CheckEnd still waits out the audio's length.
    if (!sound) pcm.clear();   // no sound device: the time still counts
}

void CMVL_MovieGraph::State::Drain(AVCodecContext* decoder) {
    // Takes every frame the decoder has ready; after a null packet that is everything it still
    // holds.
    while (avcodec_receive_frame(decoder, decoded) == 0) {
        if (decoder == video) TakeVideoFrame();
        else TakeAudioFrame(decoded);
        av_frame_unref(decoded);
    }
}

// One packet through its decoder. Where the file cannot be read on, it ends: the decoders give what they
// still hold, and the end comes once that has played.
bool CMVL_MovieGraph::State::DecodeOne() {
    const int result = av_read_frame(format, packet);
    if (result < 0) {
        // A null packet puts each decoder into draining, so its last frames come out.
        for (AVCodecContext* decoder : {video, audio}) {
            if (!decoder) continue;
            avcodec_send_packet(decoder, nullptr);
            Drain(decoder);
        }
        if (audio) TakeAudioFrame(nullptr);
        // Set last, under the lock: whoever sees the end sees the final lengths.
        std::lock_guard guard(lock);
        endOfFile = true;
        return false;
    }
    // Packets of any other stream are only released.
    AVCodecContext* decoder = packet->stream_index == videoStream ? video
                            : packet->stream_index == audioStream ? audio : nullptr;
    if (decoder && avcodec_send_packet(decoder, packet) == 0) Drain(decoder);
    av_packet_unref(packet);
    return true;
}

bool CMVL_MovieGraph::State::Hungry() {
    if (endOfFile) return false;
    std::lock_guard guard(lock);
    // Decoding pauses at kFrameQueue frames, or once more than one ring of PCM waits; that is
    // 352800 bytes at 44100 Hz stereo.
    return frames.size() < kFrameQueue && pcm.size() <= ringBytes;   // sound: a ring ahead at most
}

void CMVL_MovieGraph::State::StartSound() {
    if (!audio) return;
    ringBytes = rate * blockAlign * kSoundRingMs / 1000;
    snd::WAVEFORMATEX wave;
    wave.wFormatTag = snd::WAVE_FORMAT_PCM;
    wave.nChannels = static_cast<plat::WORD>(channels);
    wave.nSamplesPerSec = rate;
    wave.nBlockAlign = static_cast<plat::WORD>(blockAlign);
    wave.nAvgBytesPerSec = rate * blockAlign;
    wave.wBitsPerSample = 16;
    snd::DSBUFFERDESC desc;
    desc.dwFlags = snd::DSBCAPS_GETCURRENTPOSITION2;
    desc.dwBufferBytes = ringBytes;
    desc.lpwfxFormat = &wave;
    // Any failure leaves sound null, and the movie plays silent with its audio length still
    // counted.
    if (plat::FAILED(device.Initialize(nullptr)) || plat::FAILED(device.SetCooperativeLevel(nullptr, snd::DSSCL_PRIORITY)) ||
        plat::FAILED(device.CreateSoundBuffer(desc, sound)))
        sound.reset();
}

// Writes decoded PCM, and silence once the stream is done, into the part of the ring already played.
void CMVL_MovieGraph::State::FeedSound() {
    if (!sound) return;
    plat::DWORD cursor = 0, writeCursor = 0;
    if (plat::FAILED(sound->GetCurrentPosition(&cursor, &writeCursor))) return;
    // The distance the play cursor moved, taken modulo the ring: from 350000 to 2000 in a 352800
    // ring is 4800. Calls must come less than one ring (2000 ms) apart, or a whole lap goes
    // uncounted.
    played += (cursor + ringBytes - lastCursor) % ringBytes;
    lastCursor = cursor;
    if (written < played) written = played;   // fell behind: what was missed is lost
    uint64_t room = ringBytes - (written - played);
    // Before the end only decoded PCM is written; after it the whole free part is filled, with
    // silence past the PCM.
    if (!endOfFile) room = std::min<uint64_t>(room, pcm.size());
    // Whole sample frames only: 4801 bytes with blockAlign 4 become 4800.
    room -= room % blockAlign;
    if (room == 0) return;
    void* part[2] = {};
    plat::DWORD bytes[2] = {};
    const plat::DWORD offset = static_cast<plat::DWORD>(written % ringBytes);
    // The locked range can wrap past the ring's end and come back as two parts.
    if (plat::FAILED(sound->Lock(offset, static_cast<plat::DWORD>(room), &part[0], &bytes[0], &part[1], &bytes[1], 0))) return;
    size_t from = 0;
    for (int i = 0; i < 2; ++i) {
        const size_t take = std::min<size_t>(bytes[i], pcm.size() - from);
        if (take) std::memcpy(part[i], pcm.data() + from, take);
        if (take < bytes[i]) std::memset(static_cast<uint8_t*>(part[i]) + take, 0, bytes[i] - take);
        from += take;
    }
    sound->Unlock(part[0], bytes[0], part[1], bytes[1]);
    // Only the copied PCM is removed; silence padding takes none.
    pcm.erase(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(from));
    written += room;
}

// Keeps the newest due frame: with times 0, 40 and 80 at now 50, frame 0 goes and 40 stays,
// because 80 is not yet due.
void CMVL_MovieGraph::State::PruneFrames() {
    const uint32_t now = Elapsed();
    std::lock_guard guard(lock);
    while (frames.size() >= 2 && frames[1].time <= now) frames.pop_front();
}

// Either thread, with the lock held: the worker after each step, a reader of the events before it looks.
void CMVL_MovieGraph::State::CheckEnd() {
    if (!endOfFile || endPosted) return;
    // Audio length from its byte count: 882000 bytes at 44100 Hz stereo give 882000 * 1000 /
    // 176400 = 5000 ms.
    const uint32_t audioEnd = rate ? static_cast<uint32_t>(pcmBytes * 1000 / (uint64_t{rate} * blockAlign)) : 0;
    if (Elapsed() < std::max(videoEnd, audioEnd)) return;
    // endPosted makes the event come once, whichever thread sees the end first.
    endPosted = true;
    events.push_back(EC_COMPLETE);
    if (notifyWindow) plat::PostMessage(notifyWindow, notifyMessage, 0, 0);
}

void CMVL_MovieGraph::State::Work() {
    while (!quit) {
        PruneFrames();
        // DecodeOne runs only while Hungry; when nothing was decoded the loop sleeps up to 5 ms.
        const bool busy = Hungry() && DecodeOne();
        FeedSound();
        {
            std::lock_guard guard(lock);
            CheckEnd();
        }
        if (!busy) {
            std::unique_lock guard(wakeLock);
            // The quit predicate ends the wait early when Stop notifies.
            wake.wait_for(guard, std::chrono::milliseconds(5), [this] { return quit.load(); });
        }
    }
}

CMVL_MovieGraph::CMVL_MovieGraph() : m_state(std::make_unique<State>()) {}

CMVL_MovieGraph::~CMVL_MovieGraph() { Stop(); }

plat::HRESULT CMVL_MovieGraph::RenderFile(const char* path) { return m_state->Open(path ? path : ""); }
bool CMVL_MovieGraph::HasVideo() const { return m_state->video != nullptr; }
bool CMVL_MovieGraph::HasAudio() const { return m_state->audio != nullptr; }
uint32_t CMVL_MovieGraph::VideoWidth() const { return m_state->video ? static_cast<uint32_t>(m_state->video->width) : 0; }
uint32_t CMVL_MovieGraph::VideoHeight() const { return m_state->video ? static_cast<uint32_t>(m_state->video->height) : 0; }

void CMVL_MovieGraph::SetNotifyWindow(plat::HWND window, plat::UINT message) {
    std::lock_guard guard(m_state->lock);
    m_state->notifyWindow = window;
    m_state->notifyMessage = message;
}

plat::HRESULT CMVL_MovieGraph::Run() {
    State& s = *m_state;
    // Needs an opened file and no worker already running.
    if (!s.format || s.worker.joinable()) return plat::E_FAIL;
    s.StartSound();
    // Cue: frames up to the queue's size and sound up to the ring's, before the clock starts.
    while (s.Hungry() && s.DecodeOne()) {}
    s.FeedSound();
    if (s.sound) s.sound->Play(0, 0, snd::DSBPLAY_LOOPING);
    s.startTick = plat::timeGetTime();
    // Captures the State by reference; it outlives the thread because Stop joins before m_state is
    // destroyed.
    s.worker = std::thread([&s] { s.Work(); });
    return plat::S_OK;
}

void CMVL_MovieGraph::Stop() {
    State& s = *m_state;
    if (s.worker.joinable()) {
        {
            // quit is set under wakeLock, so the worker cannot check its predicate and then miss
            // the notify.
            std::lock_guard guard(s.wakeLock);
            s.quit = true;
        }
        s.wake.notify_all();
        s.worker.join();
    }
    // The buffer is stopped after the join, so no FeedSound runs at the same time.
    if (s.sound) s.sound->Stop();
}

bool CMVL_MovieGraph::GetEvent(int32_t& code) {
    std::lock_guard guard(m_state->lock);
    // Checks for the end itself, so a caller sees it even between worker passes.
    m_state->CheckEnd();
    if (m_state->events.empty()) return false;
    code = m_state->events.front();
    m_state->events.pop_front();
    return true;
}

bool CMVL_MovieGraph::TakeDueFrame(Frame& out) {
    State& s = *m_state;
    const uint32_t now = s.Elapsed();
    std::lock_guard guard(s.lock);
    size_t due = 0;
    while (due < s.frames.size() && s.frames[due].time <= now) ++due;
    if (due == 0) return false;
    out = std::move(s.frames[due - 1]);
    s.frames.erase(s.frames.begin(), s.frames.begin() + static_cast<std::ptrdiff_t>(due));
    return true;
}
