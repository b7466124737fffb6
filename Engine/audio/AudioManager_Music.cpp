/*
 * Plays one music track at a time through two stream slots: m_musicA holds the track that plays or
 * fades out, m_musicB the one fading in. PlayMusic either starts a track in slot A at full level
 * or starts slot B from silence and fades A out, and StopMusic fades both to silence. Neither
 * removes the old stream: CompleteMusicFades, run on Update's ticks, does that once
 * kMusicFadeSeconds have passed since m_fadeStart, moving B into A. m_crossFade and m_stopping
 * mark a fade in progress.
 */
#include "Engine/audio/AudioManager.h"

#include "platform/core/DebugOutput.h"

using plat::E_FAIL;
using plat::FAILED;
using plat::HRESULT;

CZPH_SoundStream* CZPH_AudioManager::OpenMusic(uint32_t index) {
    const char* name = m_soundList.Name(index);
    CZPH_SoundStream* stream = CreateStream(name, 0);
    // A null stream is logged and returned; callers treat it as failure and leave the slots alone.
    if (!stream) Log("ERROR: Could not load sound %s (%u)\n", name, index);
    return stream;
}

void CZPH_AudioManager::PlayInSlotA(CZPH_SoundStream* stream, uint32_t index, int32_t loop) {
    m_musicA.m_stream = stream;
    m_musicA.m_id = index;
    stream->Buffer()->SetVolume(m_musicVolume);
    stream->Play(loop != 0, 0);
    m_crossFade = m_stopping = false;
}

HRESULT CZPH_AudioManager::StartMusicSlot(CZPH_SoundInstance& slot, uint32_t index, int32_t loop) {
    CZPH_SoundStream* stream = OpenMusic(index);
    if (!stream) return E_FAIL;
    slot.m_stream = stream;
    slot.m_id = index;
    // The fade factor is zeroed before Play so the track starts silent, then rises to full over
    // 2.5 s.
    stream->Buffer()->SetFadeFactor(0.0f, false);
    stream->Buffer()->SetVolume(m_musicVolume);
    stream->Play(loop != 0, 0);
    FadeStream(stream, 0.0f, 1.0f, kMusicFadeInMs);
    return 0;
}

void CZPH_AudioManager::RemoveMusic(CZPH_SoundInstance& slot) {
    // The id is reset even for an empty slot, so GetCurrentMusic and the same-track check never
    // see a stale id.
    if (slot.m_stream) RemoveStream(slot.m_stream);
    slot.m_stream = nullptr;
    slot.m_id = kNoMusic;
}

HRESULT CZPH_AudioManager::PlayMusic(uint32_t index, float now, int32_t loop, int32_t immediate) {
    if (m_musicDisabled) return E_FAIL;
    // Refused before anything changes, so no name past the list is ever read.
    if (index >= m_soundList.Count()) {
        Log("ERROR: Trying to play invalid sound index %u > %u \n", index, m_soundList.Count());
        return E_FAIL;
    }
    if (m_crossFade || m_stopping) {
        if (!immediate) {
            // Only one incoming track is possible; a second request during a cross-fade fails.
            if (m_musicB.m_stream) return E_FAIL;
            // Fading out: the new track fades in and the old one ends when its fade-out is complete.
            if (FAILED(StartMusicSlot(m_musicB, index, loop))) return E_FAIL;
            // m_fadeStart is kept, so the old track still ends 5 s after its own fade began, and
            // the new track moves into slot A then.
            m_stopping = false;
            m_crossFade = true;
            return 0;
        }
        // Opened before the old tracks go, so a track that cannot be loaded changes nothing.
        CZPH_SoundStream* stream = OpenMusic(index);
        if (!stream) return E_FAIL;
        RemoveMusic(m_musicB);
        RemoveMusic(m_musicA);
        PlayInSlotA(stream, index, loop);
        return 0;
    }
    if (m_musicA.m_stream && index == m_musicA.m_id) {
        // The same track is not restarted while it plays; a stopped one plays again with the new
        // loop setting.
        if (!m_musicA.Heard()->IsPlaying()) m_musicA.m_stream->Play(loop != 0, 0);
        return 0;
    }
    if (!m_musicA.m_stream) {
        CZPH_SoundStream* stream = OpenMusic(index);
        if (!stream) return E_FAIL;
        PlayInSlotA(stream, index, loop);
        return 0;
    }
    // Cross-fade: the new track fades in over 2.5 s while the old one fades out over 5 s;
    // CompleteMusicFades swaps them after 5 s.
    if (FAILED(StartMusicSlot(m_musicB, index, loop))) return E_FAIL;
    m_fadeStart = now;
    m_crossFade = true;
    FadeStream(m_musicA.m_stream, 1.0f, 0.0f, kMusicFadeOutMs);
    return 0;
}

void CZPH_AudioManager::StopMusic(float now) {
    if (m_musicDisabled || !m_musicA.m_stream) return;
    m_stopping = true;
    // Each fade starts from the stream's current factor, so a half-faded-in track goes down from
    // where it is rather than jumping.
    if (m_crossFade && m_musicB.m_stream)
        FadeStream(m_musicB.m_stream, m_musicB.Heard()->FadeFactor(), 0.0f, kMusicFadeOutMs);
    m_fadeStart = now;
    FadeStream(m_musicA.m_stream, m_musicA.Heard()->FadeFactor(), 0.0f, kMusicFadeOutMs);
}

void CZPH_AudioManager::CompleteMusicFades(float now) {
    if (!m_crossFade && !m_stopping) return;
    const float elapsed = now - m_fadeStart;
    // A negative elapsed time, from a clock gone back, completes the fade at once.
    if (elapsed < kMusicFadeSeconds && elapsed >= 0.0f) return;
    RemoveMusic(m_musicA);
    m_musicA.m_stream = m_musicB.m_stream;
    m_musicA.m_id = m_musicB.m_id;
    m_musicB.m_stream = nullptr;
    m_musicB.m_id = kNoMusic;
    // After a stop the promoted track is removed too, leaving both slots empty.
    if (m_musicA.m_stream && m_stopping) RemoveMusic(m_musicA);
    m_crossFade = m_stopping = false;
}

int32_t CZPH_AudioManager::IsMusicPlaying() {
    // A track being faded in or out counts as playing until the fade completes.
    if (m_crossFade || m_stopping) return 1;
    return m_musicA.m_stream && m_musicA.Heard()->IsPlaying() ? 1 : 0;
}

int32_t CZPH_AudioManager::GetCurrentMusic() const {
    // The incoming track is reported during a cross-fade.
    if (m_musicB.m_stream) return static_cast<int32_t>(m_musicB.m_id);
    if (m_musicA.m_stream) return static_cast<int32_t>(m_musicA.m_id);
    return -1;
}

void CZPH_AudioManager::SetMusicVolume(int32_t volume) {
    m_musicVolume = volume;
    for (CZPH_SoundInstance* slot : {&m_musicA, &m_musicB}) {
        // A failed volume change is only reported to the debug output; the stored volume is still
        // used for tracks started later.
        if (slot->m_stream && FAILED(slot->Heard()->SetVolume(volume)))
            plat::OutputDebugStringA("SOUND:: Failed to Set Music Volume!\n");
    }
}
