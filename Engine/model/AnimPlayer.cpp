/*
 * Chooses what an instance plays and when. PlayBlended starts the first animation outright and
 * later cross-fades from the current one. Update turns a finished fade into plain playback of the
 * pending animation before posing the instance. m_current, m_pending and m_fading track what plays
 * and what fades in, while m_default and m_range split the set into a default and a random pool.
 * Without an instance and set nothing plays and HasFinished reports an end.
 */
#include "Engine/model/AnimPlayer.h"

#include "Engine/core/DebugPrint.h"
#include "Engine/model/AnimInstance.h"
#include "Engine/model/AnimSet.h"

#include <algorithm>
#include <cmath>

void CZPH_AnimPlayer::Attach(CZPH_AnimInstance* instance) {
    m_instance = instance;
    m_set = instance ? instance->AnimSet() : nullptr;
    const int32_t count = m_set ? m_set->AnimationCount() : 0;
    // Example: 5 animations give default 4 and random picks 0..3.
    m_default = count > 0 ? count - 1 : 0;
    m_range = m_default;
}

void CZPH_AnimPlayer::ResetRandomRange() { m_range = m_set ? m_set->AnimationCount() : 0; }

void CZPH_AnimPlayer::SetLastAsDefault() {
    // With no set the default becomes -1.
    m_default = (m_set ? m_set->AnimationCount() : 0) - 1;
    m_range = m_default;
}

void CZPH_AnimPlayer::PlayBlended(int32_t n, float t) {
    if (!m_instance || !m_set) return;
    const int32_t count = m_set->AnimationCount();
    if (n < 0 || n >= count) {
        DebugPrint("ERROR:: Requested Animation idx %i is more than %i\n", n, count);
        n = 0;
    }
    if (m_current < 0 || m_current >= count) {
        m_current = n;
        m_instance->Play(n, t, 0);
        return;
    }
    const CZPH_AnimPlayState& state = m_instance->PlayState();
    const float currentLength = m_set->Animations()[static_cast<size_t>(m_current)].length;
    // How far into the current animation it is; e.g. a 2 s looping clip started 5 s ago is 1 s in.
    float played = t - state.startTime;
    if (state.loop)
        played = currentLength > 0.0f ? std::fmod(played, currentLength) : 0.0f;
    else
        played = std::min(played, currentLength);
    // The fade is at most 0.3 s and no longer than either clip.
    const float fade = std::min({kMaxFade, m_set->Animations()[static_cast<size_t>(n)].length, currentLength});
    m_fading = 1;
    m_pending = n;
    m_instance->CrossFade(m_current, n, t, fade, played, 0.0f, state.loop);
}

void CZPH_AnimPlayer::Play(int32_t n, float t) {
    if (n != (m_fading ? m_pending : m_current)) PlayBlended(n, t);
}

void CZPH_AnimPlayer::PlayDefault(float t) {
    if (m_default != m_current) PlayBlended(m_default, t);
}

void CZPH_AnimPlayer::PlayRandom(float t) {
    if (m_current >= m_range) PlayBlended(Pick(), t);
}

int32_t CZPH_AnimPlayer::HasFinished(float t) { return m_instance && m_set ? m_instance->HasFinished(t) : 1; }

void CZPH_AnimPlayer::Update(float t, const Matrix4& matrix) {
    if (!m_instance || !m_set) return;
    CZPH_AnimPlayState& state = m_instance->PlayState();
    // A time before the start restarts the current animation at t, looping unless random mode is
    // on.
    if (state.startTime > t) m_instance->Play(m_current, t, m_random ? 0 : 1);
    // Once the blend length has passed, the pending animation plays alone, started fade seconds
    // back so it does not jump to its first frame.
    if (m_fading && t - state.startTime - state.channel0.blendLength >= 0.0f) {
        const float fade = state.channel0.blendLength;
        m_fading = 0;
        m_instance->Play(m_pending, t - fade, 0);
        m_current = m_pending;
    }
    if (!m_instance->Update(t, matrix, 1, -1)) return;
    // On an end, the default restarts when the random range leaves it out; otherwise random mode
    // fades into a pick.
    if (m_current == m_default && m_range < m_set->AnimationCount())
        m_instance->Play(m_default, t, 0);
    else if (m_random)
        PlayBlended(Pick(), t);
}
