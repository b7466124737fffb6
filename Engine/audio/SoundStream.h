#pragma once
#include "Engine/audio/SoundBuffer.h"
#include "platform/core/Threads.h"
#include "platform/sound/Event.h"

#include <memory>
#include <mutex>

// A sound played from its file through a 3-second ring of 12 quarter-second segments. Each time the play
// cursor passes the end of a segment, the stream's own thread refills the segment just played.
class CZPH_SoundStream {
public:
    static constexpr plat::DWORD kSegments = 12;

    CZPH_SoundStream() = default;
    ~CZPH_SoundStream();
    CZPH_SoundStream(const CZPH_SoundStream&) = delete;
    CZPH_SoundStream& operator=(const CZPH_SoundStream&) = delete;

    // The stream takes the reader over.
    plat::HRESULT Create(std::unique_ptr<CZPH_SoundFile> data, plat::DWORD flags, CZPH_SoundDevice* device);
    plat::HRESULT Play(bool loop, plat::DWORD priority);
    plat::HRESULT Reset();
    // One refill step, run by the stream's thread after the play cursor passed a segment end.
    plat::HRESULT Refill();
    void Close();

    CZPH_SoundBuffer* Buffer() { return m_buffer.get(); }

private:
    static plat::DWORD RefillThread(void* stream);
    plat::HRESULT ResetLocked();

    std::unique_ptr<CZPH_SoundFile> m_data;
    std::unique_ptr<CZPH_SoundBuffer> m_buffer;
    std::unique_ptr<plat::sound::Event> m_event;
    plat::HANDLE m_thread = nullptr;
    std::mutex m_serial;                // a refill never overlaps a play or reset of the same stream
    plat::DWORD m_lastPosition = 0;
    plat::DWORD m_bytesPlayed = 0;
    plat::DWORD m_segmentSize = 0;
    plat::DWORD m_writeOffset = 0;
    bool m_silence = false;
    bool m_loop = false;
};
