#pragma once
#include "Engine/core/MathLib.h"
#include "Engine/core/RandomSource.h"

#include <cstdint>

class CZPH_AnimInstance;
class CZPH_AnimSet;

// Plays an animated object's instance without an action table: a default animation that keeps restarting,
// random animations picked from the first ones of the set, and cross-fades between them.
class CZPH_AnimPlayer {
public:
    static constexpr float kMaxFade = 0.3f;               // seconds

    // Takes the instance and its set; the default is the last animation, random picks the ones before it.
    void Attach(CZPH_AnimInstance* instance);
    void ResetRandomRange();                              // random picks may take every animation
    void SetLastAsDefault();
    void SetRandom(int32_t random) { m_random = random; }

    // Fades from the current animation into n, or starts n when nothing plays. An n outside the set is
    // logged and plays animation 0.
    void PlayBlended(int32_t n, float t);
    // PlayBlended unless n is already what plays or fades in.
    void Play(int32_t n, float t);
    void PlayDefault(float t);
    // A random animation of the range, only while the current one lies outside it.
    void PlayRandom(float t);
    // Key events fire; non-zero when ended, and without an instance.
    int32_t HasFinished(float t);
    // Ends a fade whose time is up, poses and skins the instance, and on an end restarts the default or
    // fades into a random animation.
    void Update(float t, const Matrix4& matrix);

    int32_t Current() const { return m_current; }
    int32_t Pending() const { return m_pending; }
    int32_t RandomRange() const { return m_range; }
    int32_t Default() const { return m_default; }
    int32_t Fading() const { return m_fading; }
    RandomSource& Random() { return m_rand; }

private:
    int32_t Pick() { return m_range < 2 ? 0 : m_rand.Next() % m_range; }

    CZPH_AnimInstance* m_instance = nullptr;
    CZPH_AnimSet* m_set = nullptr;
    int32_t m_current = -1;
    int32_t m_pending = 0;
    int32_t m_range = 0;
    int32_t m_default = 0;
    int32_t m_fading = 0;
    int32_t m_random = 0;                                 // on an end, pick a random animation
    RandomSource m_rand;
};
