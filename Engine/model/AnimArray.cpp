/*
 * Samples per-bone position and rotation tracks for one channel and cross-fades two channels'
 * samples. ChooseKeys decides from the channel's frame position, frame and fraction whether to
 * hold one key or interpolate towards the next, KeyAt keeps every index inside the track, and the
 * Blend functions sample each channel's own animation track before mixing them by channel a's
 * weight.
 */
#include "Engine/model/AnimArray.h"

#include "Engine/model/QuaternionMath.h"

#include <algorithm>
#include <cstddef>

namespace {

// Fractions below this count as zero, so a channel standing almost exactly on a frame reads that
// key alone.
constexpr float kMinFraction = 0.00001f;

struct KeyChoice {
    int32_t frame;
    bool interpolate;                                     // towards frame + 1 by the channel's fraction
};

KeyChoice ChooseKeys(size_t keyCount, int32_t animation, const CZPH_AnimChannel& channel) {
    // The channel must have its records set and animation must index them.
    const int32_t lastFrame = (*channel.animations)[static_cast<size_t>(animation)].frameCount - 1;
    // A frame position past the last frame, say 10.3 in a 10-frame animation (last frame 9), holds
    // frame 9 without interpolating.
    if (static_cast<float>(lastFrame) < channel.framePosition)
        return {lastFrame, false};
    // At the track's last key there is no next key to blend towards.
    const bool lastKey = static_cast<int64_t>(keyCount) - 1 == channel.frame;
    return {channel.frame, channel.fraction >= kMinFraction && !lastKey};
}

// A zero-frame animation asks for frame -1, a time before a path's start for a negative frame, and a
// track shorter than its animation for frames it lacks: all of them read the nearest key the track has.
template <class T>
const T& KeyAt(const PoolSlice<T>& keys, int64_t index) {
    const int64_t last = static_cast<int64_t>(keys.size()) - 1;
    return keys[static_cast<size_t>(std::clamp<int64_t>(index, 0, last))];
}

} // namespace

Vector3 CZPH_Vec3Track::Sample(int32_t animation, const CZPH_AnimChannel& channel) const {
    if (keys.empty())
        return constant;
    const KeyChoice choice = ChooseKeys(keys.size(), animation, channel);
    // The clamp in KeyAt absorbs frame -1 and frames beyond a short track.
    const Vector3& a = KeyAt(keys, choice.frame);
    if (!choice.interpolate)
        return a;
    // Widened before adding so frame + 1 cannot overflow.
    const Vector3& b = KeyAt(keys, static_cast<int64_t>(choice.frame) + 1);
    const float f = channel.fraction;
    return Vector3(a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f);
}

Quaternion CZPH_QuatTrack::Sample(int32_t animation, const CZPH_AnimChannel& channel) const {
    if (keys.empty())
        return Quaternion{0.0f, 0.0f, 0.0f, 1.0f};
    const KeyChoice choice = ChooseKeys(keys.size(), animation, channel);
    const Quaternion& a = KeyAt(keys, choice.frame);
    if (!choice.interpolate)
        return a;
    Quaternion out;
    // QuaternionSlerp fills out and the returned reference is copied into the result.
    return QuaternionSlerp(out, a, KeyAt(keys, static_cast<int64_t>(choice.frame) + 1), channel.fraction);
}

Vector3& CZPH_Vec3Track::Blend(const CZPH_Array<CZPH_Vec3Track>& tracks, const CZPH_AnimChannel& a,
                               const CZPH_AnimChannel& b, Vector3& out) {
    // Each channel indexes the bone's tracks by its own animation, so the two samples may come
    // from different tracks; with a weight of 0.25 the result is a quarter of the way from a's
    // sample to b's.
    const Vector3 from = tracks[a.animation].Sample(a.animation, a);
    const Vector3 to = tracks[b.animation].Sample(b.animation, b);
    const float w = a.weight;
    out = Vector3(from.x + w * (to.x - from.x), from.y + w * (to.y - from.y), from.z + w * (to.z - from.z));
    return out;
}

Quaternion& CZPH_QuatTrack::Blend(const CZPH_Array<CZPH_QuatTrack>& tracks, const CZPH_AnimChannel& a,
                                  const CZPH_AnimChannel& b, Quaternion& out) {
    const Quaternion from = tracks[a.animation].Sample(a.animation, a);
    const Quaternion to = tracks[b.animation].Sample(b.animation, b);
    return QuaternionSlerp(out, from, to, a.weight);
}

Matrix4& CZPH_QuatTrack::BlendToMatrix(const CZPH_Array<CZPH_QuatTrack>& tracks, const CZPH_AnimChannel& a,
                                       const CZPH_AnimChannel& b, Matrix4& out) {
    Quaternion q;
    Blend(tracks, a, b, q);
    // The matrix is built from Blend's quaternion as it comes, without normalising.
    out.FromQuaternion(q.x, q.y, q.z, q.w);
    return out;
}
