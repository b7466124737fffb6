/*
 * Plays animations on a CZPH_AnimPlayState with two channels for cross-fades and an overlay that
 * is blended in by bone weights. The start calls point channels at animations and set timing;
 * Evaluate turns an absolute time into local times, EvaluateAt turns those into frames, fractions
 * and weights, and PoseBones composes each bone's world and skin matrices. PoseBones follows
 * m_walk, which LinkSkeleton builds so that parents come before children. FireEventsAndTestEnd
 * fires key events over the span since its previous call; it and Evaluate both report when channel
 * 0 reaches its end.
 */
#include "Engine/model/AnimSet.h"

#include "Engine/model/AnimTime.h"
#include "Engine/model/QuaternionMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A fraction at least this large on the last frame counts as reaching past it in WrapFrame.
constexpr float kMinFraction = 0.00001f;

// Times are limited before they become frame numbers: NaN and times before the start count as 0, and an
// animation of one frame or none (length 0 or below) plays time 0.
float LimitTime(float t, float length) {
    if (!(t > 0.0f) || !(length > 0.0f))
        return 0.0f;
    return t < length ? t : length;
}

// A frame at or past the end, or on the last frame and reaching past it, reads frame 0.
void WrapFrame(CZPH_AnimChannel& channel, int64_t frame, int32_t frameCount) {
    // Example with 10 frames: frame 9 with fraction 0.2 reads frame 0, while frame 9 with fraction
    // 0 or below stays 9.
    if (frame >= frameCount || (frame >= static_cast<int64_t>(frameCount) - 1 && channel.fraction >= kMinFraction))
        frame = 0;
    channel.frame = static_cast<int32_t>(frame);
}

bool IsOn(const CZPH_AnimChannel& channel) { return channel.animations != nullptr; }

// Weighted sum of a and b; the only caller passes weights that add up to 1.
Vector3 Mix(const Vector3& a, float ka, const Vector3& b, float kb) {
    return Vector3(ka * a.x + kb * b.x, ka * a.y + kb * b.y, ka * a.z + kb * b.z);
}

// The rotation of q with its columns scaled by s, at the origin: the products of building the rotation and
// then scaling its columns, in one pass over the matrix instead of two calls.
void RotationScaled(Matrix4& out, const Quaternion& q, const Vector3& s) {
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    out.m[0][0] = (1.0f - 2.0f * (y * y + z * z)) * s.x;
    out.m[0][1] = (2.0f * (x * y - z * w)) * s.y;
    out.m[0][2] = (2.0f * (x * z + y * w)) * s.z;
    out.m[0][3] = 0.0f;
    out.m[1][0] = (2.0f * (x * y + z * w)) * s.x;
    out.m[1][1] = (1.0f - 2.0f * (x * x + z * z)) * s.y;
    out.m[1][2] = (2.0f * (y * z - x * w)) * s.z;
    out.m[1][3] = 0.0f;
    out.m[2][0] = (2.0f * (x * z - y * w)) * s.x;
    out.m[2][1] = (2.0f * (y * z + x * w)) * s.y;
    out.m[2][2] = (1.0f - 2.0f * (x * x + y * y)) * s.z;
    out.m[2][3] = 0.0f;
    // A negative scale makes these zeros negative, which a root kept in place carries into its product.
    out.m[3][0] = 0.0f * s.x;
    out.m[3][1] = 0.0f * s.y;
    out.m[3][2] = 0.0f * s.z;
    out.m[3][3] = 1.0f;
}

} // namespace

// Points channel 0 at animation n and records start time, loop and mode; channel 1 and the overlay
// keep what they had, and lastEventTime 0 makes the next event call begin its span at the current
// time.
plat::HRESULT CZPH_AnimSet::Start(int32_t n, float start, int32_t loop, int32_t mode,
                                  CZPH_AnimPlayState& state) const {
    if (!ValidAnimation(n))
        return plat::E_FAIL;
    state.channel0.animations = &m_animations;
    state.channel0.animation = n;
    state.channel0.mode = mode;
    state.startTime = start;
    state.loop = loop;
    state.lastEventTime = 0.0f;
    return plat::S_OK;
}

plat::HRESULT CZPH_AnimSet::Play(int32_t n, float start, int32_t loop, CZPH_AnimPlayState& state) const {
    return Start(n, start, loop, kAnimPlay, state);
}

plat::HRESULT CZPH_AnimSet::PlayInPlace(int32_t n, float start, int32_t loop, CZPH_AnimPlayState& state) const {
    return Start(n, start, loop, kAnimPlayInPlace, state);
}

plat::HRESULT CZPH_AnimSet::StartCrossFade(int32_t a, int32_t b, float start, float blendLength, float offsetA,
                                           float offsetB, int32_t loop, int32_t mode,
                                           CZPH_AnimPlayState& state) const {
    if (!ValidAnimation(a) || !ValidAnimation(b))
        return plat::E_FAIL;
    // A blend of no length gets inverse 0; the blend weight then comes out as 1 without using it.
    const float inverse = blendLength > 0.0f ? 1.0f / blendLength : 0.0f;
    // Both channels get the same blend settings, each with its own animation and time offset.
    const struct { CZPH_AnimChannel& channel; int32_t n; float offset; } sides[] = {
        {state.channel0, a, offsetA}, {state.channel1, b, offsetB}};
    for (const auto& side : sides) {
        side.channel.animations = &m_animations;
        side.channel.animation = side.n;
        side.channel.offset = side.offset;
        side.channel.blendLength = blendLength;
        side.channel.inverseBlendLength = inverse;
    }
    // Start then sets mode, start time and loop on channel 0 and resets the event time.
    return Start(a, start, loop, mode, state);
}

plat::HRESULT CZPH_AnimSet::CrossFade(int32_t a, int32_t b, float start, float blendLength, float offsetA,
                                      float offsetB, int32_t loop, CZPH_AnimPlayState& state) const {
    return StartCrossFade(a, b, start, blendLength, offsetA, offsetB, loop, kAnimCrossFade, state);
}

plat::HRESULT CZPH_AnimSet::CrossFadeInPlace(int32_t a, int32_t b, float start, float blendLength, float offsetA,
                                             float offsetB, int32_t loop, CZPH_AnimPlayState& state) const {
    return StartCrossFade(a, b, start, blendLength, offsetA, offsetB, loop, kAnimCrossFadeInPlace, state);
}

// Switches channel 0 to plain play of n, keeping start time, loop and event time.
plat::HRESULT CZPH_AnimSet::SetAnimation(int32_t n, CZPH_AnimPlayState& state) const {
    if (!ValidAnimation(n))
        return plat::E_FAIL;
    state.channel0.animations = &m_animations;
    state.channel0.animation = n;
    state.channel0.mode = kAnimPlay;
    return plat::S_OK;
}

// The overlay's start is measured on the same clock as t in Evaluate, and it fades in and out over
// kOverlayFade.
plat::HRESULT CZPH_AnimSet::PlayOverlay(int32_t n, float start, int32_t loop, CZPH_AnimPlayState& state) const {
    if (!ValidAnimation(n))
        return plat::E_FAIL;
    CZPH_AnimChannel& overlay = state.overlay;
    overlay.animations = &m_animations;
    overlay.animation = n;
    overlay.mode = kAnimPlay;
    overlay.offset = start;
    overlay.loop = loop;
    overlay.blendLength = kOverlayFade;
    overlay.inverseBlendLength = 1.0f / kOverlayFade;
    return plat::S_OK;
}

// A null animations pointer is what marks the overlay as off.
void CZPH_AnimSet::StopOverlay(CZPH_AnimPlayState& state) const {
    state.overlay.animations = nullptr;
    state.overlay.animation = -1;
}

int32_t CZPH_AnimSet::LimitedAnimation(int32_t n) const {
    return std::clamp(n, 0, m_animationCount - 1);
}

// Only a looped kAnimCrossFade repeats over its blend, so its loop period is the blend length;
// every other case uses channel 0's animation length.
float CZPH_AnimSet::LoopLength(const CZPH_AnimPlayState& state) const {
    if (state.loop && state.channel0.mode == kAnimCrossFade)
        return state.channel0.blendLength;
    return m_animations[static_cast<size_t>(state.channel0.animation)].length;
}

// Example: time 0.52 at 30 frames per second gives frame position 15.6, nearest frame 16 and
// fraction -0.4, so fractions here lie between -0.5 and 0.5.
void CZPH_AnimSet::SetChannelTime(CZPH_AnimChannel& channel, int32_t n, float t) const {
    const CZPH_AnimRecord& record = m_animations[static_cast<size_t>(n)];
    channel.animations = &m_animations;
    channel.animation = n;
    channel.time = LimitTime(t, record.length);
    // Within the length the frame position stays within the frame count, so the frame fits 32 bits.
    channel.framePosition = channel.time * static_cast<float>(record.framesPerSecond);
    const float nearest = std::nearbyint(channel.framePosition);   // halfway goes to the even neighbour
    channel.fraction = channel.framePosition - nearest;
    WrapFrame(channel, static_cast<int64_t>(nearest), record.frameCount);
}

// Unlike SetChannelTime the frame is the one at or below the position, so the fraction lies in [0,
// 1), and the overlay's weight follows its fades.
void CZPH_AnimSet::SetOverlayTime(CZPH_AnimChannel& channel, int32_t n, float t) const {
    const CZPH_AnimRecord& record = m_animations[static_cast<size_t>(n)];
    channel.animation = n;
    channel.time = LimitTime(t, record.length);
    channel.framePosition = channel.time * static_cast<float>(record.framesPerSecond);
    const float whole = std::trunc(channel.framePosition);
    channel.fraction = channel.framePosition - whole;
    const float fade = channel.blendLength;
    // Example: length 2 and fade 0.25 give weight 0.4 at time 0.1 and again at 1.9; between the
    // two fades the weight keeps its earlier value.
    if (!(fade > 0.0f))
        channel.weight = 1.0f;
    else if (channel.time < fade)
        channel.weight = channel.time / fade;
    else if (channel.time > record.length - fade)
        channel.weight = 1.0f - (channel.time - record.length + fade) / fade;
    WrapFrame(channel, static_cast<int64_t>(whole), record.frameCount);
}

// Turns absolute time t into local times and poses the bones; returns 1 once channel 0's local
// time reaches the loop length, else 0.
int32_t CZPH_AnimSet::Evaluate(float t, const Matrix4& root, CZPH_AnimPlayState& state) {
    if (!IsOn(state.channel0) || !ValidAnimation(state.channel0.animation))
        return 0;
    CZPH_AnimChannel& overlay = state.overlay;
    if (IsOn(overlay)) {
        if (!ValidAnimation(overlay.animation))
            return 0;
        const float length = m_animations[static_cast<size_t>(overlay.animation)].length;
        float time = t - overlay.offset;
        // Before its start, or for NaN, the overlay sits at its end; a non-looping one then stops
        // below.
        if (!(time >= 0.0f))
            time = length;
        if (overlay.loop) {
            if (time > length)
                time = WrapLoopTime(time, length);
        } else if (time >= length) {
            StopOverlay(state);
            time = length;
        }
        // Only the time is kept here; EvaluateAt turns it into frame, fraction and weight.
        overlay.time = time;
    }
    float u = t - state.startTime;
    if (!(u > 0.0f))
        u = 0.0f;
    const float length = LoopLength(state);
    // A non-looping local time past the end stays as it is; SetChannelTime then limits it to the
    // animation's length.
    if (state.loop && u > length)
        u = WrapLoopTime(u, length);
    EvaluateAt(u, root, state);
    return u >= length ? 1 : 0;
}

// Sets each channel's frame and weight for local time local, then poses the bones in the way
// channel 0's mode asks; a set without bones or animations is left untouched.
void CZPH_AnimSet::EvaluateAt(float local, const Matrix4& root, CZPH_AnimPlayState& state) {
    const float u = local > 0.0f ? local : 0.0f;
    if (m_boneCount == 0 || m_animationCount == 0)
        return;
    CZPH_AnimChannel& c0 = state.channel0;
    CZPH_AnimChannel& c1 = state.channel1;
    const int32_t a = LimitedAnimation(c0.animation);
    // An overlay pointing at an animation that is no longer valid is switched off instead of
    // sampled.
    if (IsOn(state.overlay)) {
        if (ValidAnimation(state.overlay.animation))
            SetOverlayTime(state.overlay, state.overlay.animation, state.overlay.time);
        else
            StopOverlay(state);
    }
    // A blend of no length is a cut: channel 1 at once.
    const float weight = c0.blendLength > 0.0f ? u * c0.inverseBlendLength : 1.0f;
    // Example for the weight: a blend of 0.5 gives inverse 2, so at u 0.25 channel 0's weight is
    // 0.5.
    switch (c0.mode) {
    case kAnimPlayInPlace:
    case kAnimPlay:
        SetChannelTime(c0, a, u);
        PoseBones(Pose::Single, c0.mode == kAnimPlayInPlace, root, state);
        break;
    case kAnimCrossFadeInPlace:
    case kAnimCrossFade:
        SetChannelTime(c0, a, u + c0.offset);
        c0.weight = weight;
        SetChannelTime(c1, LimitedAnimation(c1.animation), u + c1.offset);
        PoseBones(Pose::CrossFade, c0.mode == kAnimCrossFadeInPlace, root, state);
        break;
    // Any other mode leaves the bones as they were.
    default:
        break;
    }
}

// Walks m_walk, whose parents come before their children, so a parent's world matrix is already
// final when a child multiplies by it.
void CZPH_AnimSet::PoseBones(Pose pose, bool rootInPlace, const Matrix4& root, const CZPH_AnimPlayState& state) {
    const CZPH_AnimChannel& A = state.channel0;
    const CZPH_AnimChannel& B = state.channel1;
    const CZPH_AnimChannel& C = state.overlay;
    // In-place modes leave the overlay out entirely.
    const bool overlay = !rootInPlace && IsOn(C);
    const int32_t a = A.animation;
    for (const WalkStep& step : m_walk) {
        CZPH_Bone& bone = m_bones[static_cast<size_t>(step.bone)];
        const bool isRoot = step.parent < 0;
        Vector3 p, s;
        Quaternion q;
        if (pose == Pose::CrossFade) {
            CZPH_Vec3Track::Blend(bone.positionTracks, A, B, p);
            CZPH_QuatTrack::Blend(bone.rotationTracks, A, B, q);
            CZPH_Vec3Track::Blend(bone.scaleTracks, A, B, s);
        } else {
            p = bone.positionTracks[a].Sample(a, A);
            q = bone.rotationTracks[a].Sample(a, A);
            s = bone.scaleTracks[a].Sample(a, A);
        }
        // Per-bone positions given on channel 0 replace the animated position of every bone except
        // the root.
        if (!isRoot && A.bonePositions)
            p = A.bonePositions[step.bone];
        if (overlay) {
            // Each bone follows the overlay by its weight there against its weight in the base animation;
            // a bone weighted 0 in both keeps the base pose.
            const float wA = bone.weights[a];
            const float c = bone.weights[C.animation] * C.weight;
            if (c + wA != 0.0f) {
                // Example: base weight 1, overlay bone weight 1 and overlay fade weight 0.5 give c
                // 0.5 and e 1/1.5, so the overlay takes 1/3 and the base 2/3, and the rotation
                // slerps a third of the way to the overlay's.
                const float e = 1.0f / (c + wA);
                p = Mix(bone.positionTracks[C.animation].Sample(C.animation, C), e * c, p, e * wA);
                s = Mix(bone.scaleTracks[C.animation].Sample(C.animation, C), e * c, s, e * wA);
                const Quaternion qC = bone.rotationTracks[C.animation].Sample(C.animation, C);
                QuaternionSlerp(q, q, qC, e * c);
            }
        }
        Matrix4 local;
        RotationScaled(local, q, s);
        // A root kept in place gets no translation and leaves its stored position as it was.
        if (!(isRoot && rootInPlace)) {
            local.m[3][0] = p.x;
            local.m[3][1] = p.y;
            local.m[3][2] = p.z;
            bone.position = p;
        }
        // The products go straight into the bone, which is neither factor; only the root matrix, which the
        // caller may have taken from one of this set's bones, needs the form that copies through a temporary.
        if (isRoot) MatrixMultiply(bone.world, local, root);
        else MatrixMultiplyRoutine(bone.world, local, m_bones[static_cast<size_t>(step.parent)].world);
        // skin = bind × world, using channel 0's per-bone bind matrices instead of the bones' own
        // when it has them.
        MatrixMultiplyRoutine(bone.skin, A.bindMatrices ? A.bindMatrices[step.bone] : bone.bind, bone.world);
    }
}

void CZPH_AnimSet::FireChannelEvents(const CZPH_AnimChannel& channel, CZPH_EventHandler* handler, float from,
                                     float to) const {
    const int32_t n = LimitedAnimation(channel.animation);
    // An animation without an event track fires nothing.
    if (n < m_keyEvents.Count())
        FireKeyEvents(m_keyEvents.Track(n), handler, from, to);
}

// Fires the key events channel 0 (and channel 1 in a cross-fade) passed since the previous call,
// then reports the end the same way Evaluate does.
int32_t CZPH_AnimSet::FireEventsAndTestEnd(float t, CZPH_AnimPlayState& state) const {
    if (!IsOn(state.channel0) || !ValidAnimation(state.channel0.animation))
        return 0;
    float u = t - state.startTime;
    const float length = LoopLength(state);
    if (state.loop && u > length)
        u = WrapLoopTime(u, length);
    const float now = u > 0.0f ? u : 0.0f;
    if (m_boneCount > 0) {
        // 0 means no event time yet, so the first call fires over an empty span from now to now.
        if (state.lastEventTime == 0.0f)
            state.lastEventTime = now;
        CZPH_EventHandler* handler = state.handler;
        const float from = state.lastEventTime;
        const CZPH_AnimChannel& c0 = state.channel0;
        // Without a handler nothing fires, but the event time still moves on to now.
        if (handler && (c0.mode == kAnimPlayInPlace || c0.mode == kAnimPlay)) {
            FireChannelEvents(c0, handler, from, now);
        } else if (handler && (c0.mode == kAnimCrossFadeInPlace || c0.mode == kAnimCrossFade)) {
            // A cross-fade fires both animations, each over the span shifted by its own offset.
            FireChannelEvents(c0, handler, from + c0.offset, now + c0.offset);
            FireChannelEvents(state.channel1, handler, from + state.channel1.offset, now + state.channel1.offset);
        }
        state.lastEventTime = now;
    }
    // The end test uses u before it is limited to 0.
    return u >= length ? 1 : 0;
}

namespace {

// Depth first through the child lists without recursion: each list's cursor keeps its place while the
// walk is below it. visit(child, parent) returns true to stop there.
template <class Visit>
CZPH_Bone* WalkSubtree(CZPH_Bone* start, Visit visit) {
    std::vector<CZPH_Bone*> path{start};
    // start's own cursor is reset here; each child's is reset as the walk enters it.
    start->children.MoveFirst();
    while (!path.empty()) {
        CZPH_Bone* top = path.back();
        CZPH_Bone* child = top->children.GetCursorItem();
        if (!child) {
            path.pop_back();
            continue;
        }
        top->children.MoveNext();
        // Each child is visited before its own children, together with the bone it was reached
        // from.
        if (visit(child, top))
            return child;
        child->children.MoveFirst();
        path.push_back(child);
    }
    return nullptr;
}

} // namespace

// start itself is tested first, then its descendants; nullptr when none matches.
CZPH_Bone* CZPH_AnimSet::FindBone(CZPH_Bone* start, int32_t index) {
    if (!start || start->index == index)
        return start;
    return WalkSubtree(start, [index](CZPH_Bone* bone, CZPH_Bone*) { return bone->index == index; });
}

// A null start or name finds nothing; names are compared as whole strings.
CZPH_Bone* CZPH_AnimSet::FindBone(CZPH_Bone* start, const char* name) {
    if (!start || !name)
        return nullptr;
    if (start->name == name)
        return start;
    return WalkSubtree(start, [name](CZPH_Bone* bone, CZPH_Bone*) { return bone->name == name; });
}

// Rebuilds every bone's child list and m_walk from the parent indices, refusing links that would
// make loops.
void CZPH_AnimSet::LinkSkeleton() {
    m_walk.clear();
    for (int32_t i = 0; i < m_boneCount; ++i)
        m_bones[static_cast<size_t>(i)].children.Clear();
    // A parent link that would close a loop is refused: following the accepted links up from the parent
    // would reach the bone itself. Each set's top is found with path halving, so this stays near linear.
    std::vector<int32_t> top(static_cast<size_t>(m_boneCount));
    for (int32_t i = 0; i < m_boneCount; ++i)
        top[static_cast<size_t>(i)] = i;
    auto findTop = [&top](int32_t b) {
        while (top[static_cast<size_t>(b)] != b) {
            top[static_cast<size_t>(b)] = top[static_cast<size_t>(top[static_cast<size_t>(b)])];
            b = top[static_cast<size_t>(b)];
        }
        return b;
    };
    for (int32_t i = 0; i < m_boneCount; ++i) {
        CZPH_Bone& bone = m_bones[static_cast<size_t>(i)];
        const int32_t parent = bone.parent;
        // Example: bone 0 with parent 1 and bone 1 with parent 0: bone 0 is linked under 1, making
        // 1 the top of both, so 1's link to 0 would close a loop and is refused.
        if (parent < 0 || parent >= m_boneCount || findTop(parent) == i)
            continue;
        m_bones[static_cast<size_t>(parent)].children.PushBack(&bone);
        // After the link the bone's set top is its parent's top, keeping one top per linked tree.
        top[static_cast<size_t>(i)] = findTop(parent);
    }
    if (m_boneCount == 0)
        return;
    CZPH_Bone* bones = m_bones.get();
    // Bone 0 is the walk's only root, with parent -1; bones not below bone 0 never enter m_walk,
    // so PoseBones never poses them.
    m_walk.push_back({0, -1});
    WalkSubtree(&bones[0], [this, bones](CZPH_Bone* bone, CZPH_Bone* parent) {
        // Pointer differences from the bone array give the indices stored in each step.
        m_walk.push_back({static_cast<int32_t>(bone - bones), static_cast<int32_t>(parent - bones)});
        return false;
    });
}
