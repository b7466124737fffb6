/*
 * Plays a sound file through a looping ring buffer split into kSegments equal segments, refilled
 * one segment at a time. Create sizes the ring, fills it, places a notification at the last byte
 * of each segment and starts a thread. The thread calls Refill each time the event is signalled.
 * Refill writes the next file bytes into the segment at m_writeOffset, repeats the file or pads
 * with silence, and counts played bytes so play can stop after the end. Play and Reset rewind the
 * counters under the same m_serial lock that Refill holds. Close stops the thread before it frees
 * the event, the buffer and the reader.
 */
#include "Engine/audio/SoundStream.h"

#include "Engine/audio/SoundDevice.h"

#include <cstring>

using plat::HRESULT;
using namespace plat::sound;
using plat::DWORD;
using plat::E_FAIL;
using plat::FAILED;

CZPH_SoundStream::~CZPH_SoundStream() { Close(); }

HRESULT CZPH_SoundStream::Create(std::unique_ptr<CZPH_SoundFile> data, DWORD flags, CZPH_SoundDevice* device) {
    Close();
    m_data = std::move(data);
    if (!m_data || !m_data->Format() || m_data->Format()->nBlockAlign == 0) return E_FAIL;
    const WAVEFORMATEX& f = *m_data->Format();
    // Three seconds of frames split into kSegments parts. For example, 4-byte frames at 11025 Hz
    // give 4*11025*3 = 132300 bytes, and 132300/12 = 11025.
    DWORD segment = (f.nBlockAlign * f.nSamplesPerSec * 3) / kSegments;
    // Rounds down to whole frames, so every segment starts on a frame boundary: 11025 becomes
    // 11024 for 4-byte frames.
    segment -= segment % f.nBlockAlign;
    // A rate so low that a segment is less than one frame leaves nothing to stream.
    if (segment == 0) return E_FAIL;

    m_buffer = std::make_unique<CZPH_SoundBuffer>(device);
    const DWORD streamFlags = flags | DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_LOCSOFTWARE;
    if (FAILED(m_buffer->Create(m_data.get(), streamFlags, segment * kSegments))) return E_FAIL;
    m_buffer->Fill(false);

    m_event = std::make_unique<Event>();
    DSBPOSITIONNOTIFY marks[kSegments];
    // Each mark sits on the last byte of its segment. For 44100-byte segments the marks are 44099,
    // 88199, … 529199, so the event fires once a whole segment has played and can be rewritten.
    for (DWORD k = 0; k < kSegments; ++k) marks[k] = {segment * (k + 1) - 1, m_event.get()};
    if (FAILED(m_buffer->DirectSoundBuffer()->SetNotificationPositions(kSegments, marks))) return E_FAIL;

    // Refill locks exactly this many bytes. It is set only after the notifications are in place.
    m_segmentSize = segment;
    m_event->AttachWaiter();
    // The thread is given this object. Close joins the thread before any member it uses is
    // released.
    m_thread = plat::CreateThread(nullptr, 0, &CZPH_SoundStream::RefillThread, this, 0, nullptr);
    if (!m_thread) return E_FAIL;
    plat::SetThreadPriority(m_thread, plat::THREAD_PRIORITY_NORMAL);
    return 0;
}

// Runs Refill once for each signal. Any wait result other than WAIT_OBJECT_0 ends the loop and the
// thread; Close waits for that after PostQuit.
plat::DWORD CZPH_SoundStream::RefillThread(void* parameter) {
    auto* stream = static_cast<CZPH_SoundStream*>(parameter);
    while (stream->m_event->Wait() == plat::WAIT_OBJECT_0) stream->Refill();
    return 0;
}

// Rewrites the one segment that has just played, then moves the write offset on by one segment.
HRESULT CZPH_SoundStream::Refill() {
    std::lock_guard<std::mutex> serial(m_serial);
    if (!m_buffer || !m_buffer->DirectSoundBuffer() || !m_data) return plat::CO_E_NOTINITIALIZED;
    SoundBuffer& ds = *m_buffer->DirectSoundBuffer();
    DWORD status = 0;
    // A stopped or paused buffer ignores the notification and still reports success.
    if (FAILED(ds.GetStatus(&status)) || !(status & DSBSTATUS_PLAYING)) return 0;
    bool restored = false;
    m_buffer->Restore(&restored);
    // After lost buffer memory is restored, the whole buffer is filled again rather than one
    // segment.
    if (restored) return m_buffer->Fill(false);

    void* p1 = nullptr;
    void* p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // The offset always moves in whole segments and the ring is kSegments of them, so one lock
    // never wraps. A second region is therefore treated as unexpected.
    if (FAILED(ds.Lock(m_writeOffset, m_segmentSize, &p1, &n1, &p2, &n2, 0))) return E_FAIL;
    if (p2 || n2) {
        ds.Unlock(p1, n1, p2, n2);
        return plat::E_UNEXPECTED;
    }
    auto* out = static_cast<uint8_t*>(p1);
    // 8-bit PCM is unsigned with its midpoint at 0x80. Wider samples are signed, so silence is 0.
    const uint8_t silence = m_data->Format()->wBitsPerSample == 8 ? 0x80 : 0;
    uint32_t got = 0;
    // Once the end has been reached without looping, the reader is left alone and each later
    // segment is filled with silence.
    if (!m_silence) {
        if (FAILED(m_data->Read(out, n1, &got))) {
            ds.Unlock(p1, n1, p2, n2);
            return E_FAIL;
        }
        // With looping on, the reader is rewound and read again until the segment is full.
        while (got < n1 && m_loop) {
            uint32_t more = 0;
            if (FAILED(m_data->Reset()) || FAILED(m_data->Read(out + got, n1 - got, &more))) {
                ds.Unlock(p1, n1, p2, n2);
                return E_FAIL;
            }
            if (more == 0) break;   // an empty sound has nothing to repeat
            got += more;
        }
        // A short read with looping off marks the end of the sound.
        if (got < n1 && !m_loop) m_silence = true;
    }
    if (got < n1) std::memset(out + got, silence, n1 - got);
    ds.Unlock(p1, n1, p2, n2);

    DWORD position = 0;
    if (FAILED(ds.GetCurrentPosition(&position, nullptr))) return E_FAIL;
    // Adds how far the play cursor moved since the last refill, across the wrap. With a
    // 529200-byte ring, a last position of 500000 and a new position of 20000, that is
    // 529200-500000+20000 = 49200 bytes.
    m_bytesPlayed += position >= m_lastPosition ? position - m_lastPosition : m_buffer->Size() - m_lastPosition + position;
    m_lastPosition = position;
    // The ring keeps cycling after the file ends, so it is stopped once the played bytes reach the
    // data size.
    if (m_silence && m_bytesPlayed >= m_data->DataSize()) ds.Stop();
    // Wraps to the first segment after the last: 485100+44100 = 529200, and 529200 % 529200 = 0.
    m_writeOffset = (m_writeOffset + m_segmentSize) % m_buffer->Size();
    return 0;
}

// The caller already holds m_serial. Clears the end-of-sound state so the reader is used again,
// and zeroes the play counters.
HRESULT CZPH_SoundStream::ResetLocked() {
    m_lastPosition = 0;
    m_bytesPlayed = 0;
    m_writeOffset = 0;
    m_silence = false;
    m_buffer->Fill(false);
    return m_buffer->Rewind();
}

HRESULT CZPH_SoundStream::Reset() {
    std::lock_guard<std::mutex> serial(m_serial);
    if (!m_buffer || !m_buffer->DirectSoundBuffer() || !m_data) return plat::CO_E_NOTINITIALIZED;
    return ResetLocked();
}

// The loop flag is set before the rewind, so the first Refill after play already knows whether to
// repeat the file.
HRESULT CZPH_SoundStream::Play(bool loop, DWORD priority) {
    std::lock_guard<std::mutex> serial(m_serial);
    if (!m_buffer || !m_buffer->DirectSoundBuffer() || !m_data) return plat::CO_E_NOTINITIALIZED;
    m_loop = loop;
    ResetLocked();
    return m_buffer->Play(true, priority);
}

// Also runs from the destructor and at the start of Create, so it must work on a stream that was
// never created.
void CZPH_SoundStream::Close() {
    // The thread is stopped first so no Refill can run on members that are about to be freed.
    if (m_thread) {
        m_event->PostQuit();
        plat::WaitForSingleObject(m_thread, plat::INFINITE);
        plat::CloseHandle(m_thread);
        m_thread = nullptr;
    }
    // The event is freed only once the thread that waits on it has ended.
    m_event.reset();
    // The buffer gives its use of the reader back before the reader goes.
    m_buffer.reset();
    m_data.reset();
    m_lastPosition = 0;
    m_bytesPlayed = 0;
    m_segmentSize = 0;
    m_writeOffset = 0;
    m_silence = false;
    m_loop = false;
}
