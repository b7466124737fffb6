/*
 * Brings a play state's channels to time t without posing any bone. The overlay's time is measured
 * from its own start offset; it wraps when looping and stops at its end otherwise. Channel 0, and
 * channel 1 in a cross-fade, get local time t minus the start time, cut at the length when not
 * looping. The result is 1 once that local time reaches the loop length.
 */
#include "Engine/model/AnimSet.h"

#include "Engine/model/AnimTime.h"

int32_t CZPH_AnimSet::AdvanceChannels(float t, CZPH_AnimPlayState& state) const {
    // Nothing started, or a set without animations, leaves the state untouched and reports not
    // finished.
    if (!state.channel0.animations || m_animationCount == 0) return 0;
    CZPH_AnimChannel& c0 = state.channel0;
    c0.animation = LimitedAnimation(c0.animation);
    CZPH_AnimChannel& overlay = state.overlay;
    if (overlay.animations && !ValidAnimation(overlay.animation)) StopOverlay(state);
    if (overlay.animations) {
        const int32_t n = overlay.animation;
        const float length = m_animations[static_cast<size_t>(n)].length;
        float time = t - overlay.offset;
        // A time before the overlay's start, or NaN, puts it at its end, so a non-looping overlay
        // stops at once.
        if (!(time >= 0.0f)) time = length;
        if (overlay.loop) {
            if (time > length) time = WrapLoopTime(time, length);
        } else if (time >= length) {
            StopOverlay(state);
            time = length;
        }
        if (overlay.animations) SetOverlayTime(overlay, n, time);
    }
    float u = t - state.startTime;
    if (!(u > 0.0f)) u = 0.0f;
    const float length = LoopLength(state);
    if (state.loop) {
        if (u > length) u = WrapLoopTime(u, length);
    } else if (u > length) {
        u = length;
    }
    switch (c0.mode) {
    case kAnimPlayInPlace:
    case kAnimPlay:
        SetChannelTime(c0, c0.animation, u);
        break;
    case kAnimCrossFadeInPlace:
    case kAnimCrossFade:
        SetChannelTime(c0, c0.animation, u + c0.offset);
        c0.weight = c0.blendLength > 0.0f ? u * c0.inverseBlendLength : 1.0f;
        SetChannelTime(state.channel1, LimitedAnimation(state.channel1.animation), u + state.channel1.offset);
        break;
    default:
        break;
    }
    return u >= length ? 1 : 0;
}
