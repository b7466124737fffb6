/*
 * Checks how position and rotation tracks pick a key from an animation channel's frame and
 * fraction, and how two channels cross-fade. Records() gives two animations' frame counts, and
 * At() builds a channel that points at them. Ramp() and Turn() build tracks whose key values show
 * which key, or which blend of keys, a sample returned. One table of cases drives both sampling
 * tests, so each rule must hold for both track kinds. The cross-fade tests blend one key from each
 * channel by the first channel's weight, and check that the rotation blend's matrix form matches
 * its quaternion.
 */
#include "Engine/model/AnimArray.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Animation 0: 10 frames at 30 frames per second. Animation 1: 4 frames at 25 frames per second.
std::vector<CZPH_AnimRecord> Records() {
    // The index in the vector is the animation number that channels and Sample calls use.
    // Animation 1's four frames let a case run past its last frame while the track still has keys.
    std::vector<CZPH_AnimRecord> records(2);
    records[0].SetTiming(10, 33);
    records[1].SetTiming(4, 40);
    return records;
}

// The channel stores the records' address, so they must outlive it. framePosition is frame plus
// fraction: frame 2 with fraction -0.5 gives 1.5. The default weight 0 makes Blend return channel
// a's sample unchanged.
CZPH_AnimChannel At(const std::vector<CZPH_AnimRecord>& records, int32_t animation, int32_t frame,
                    float fraction, float weight = 0.0f) {
    CZPH_AnimChannel channel;
    channel.animations = &records;
    channel.animation = animation;
    channel.frame = frame;
    channel.fraction = fraction;
    channel.framePosition = static_cast<float>(frame) + fraction;
    channel.weight = weight;
    return channel;
}

// Key i = (i, 10 i, -i).
CZPH_Vec3Track Ramp(int keys) {
    CZPH_Vec3Track track;
    track.constant = Vector3(7, 8, 9);
    for (int i = 0; i < keys; ++i)
        track.keys.push_back(Vector3(static_cast<float>(i), 10.0f * static_cast<float>(i), -static_cast<float>(i)));
    return track;
}

// Builds a unit quaternion in (x, y, z, w) order for a turn of angle radians about y.
Quaternion AboutY(float angle) { return Quaternion{0, std::sin(angle / 2), 0, std::cos(angle / 2)}; }

// Key i turns 0.1 i about y.
CZPH_QuatTrack Turn(int keys) {
    CZPH_QuatTrack track;
    for (int i = 0; i < keys; ++i)
        track.keys.push_back(AboutY(0.1f * static_cast<float>(i)));
    return track;
}

void ExpectVectorNear(const Vector3& v, const Vector3& e, float tolerance) {
    EXPECT_NEAR(v.x, e.x, tolerance);
    EXPECT_NEAR(v.y, e.y, tolerance);
    EXPECT_NEAR(v.z, e.z, tolerance);
}

void ExpectQuaternionNear(const Quaternion& q, const Quaternion& e, float tolerance) {
    EXPECT_NEAR(q.x, e.x, tolerance);
    EXPECT_NEAR(q.y, e.y, tolerance);
    EXPECT_NEAR(q.z, e.z, tolerance);
    EXPECT_NEAR(q.w, e.w, tolerance);
}

// Sampling case shared by the position and rotation tests. keys is the track's length, the channel
// fields feed At(), and expected k becomes (k, 10k, -k) or a turn of 0.1 k.
struct SampleCase {
    const char* what;
    int keys;
    int32_t animation, frame;
    float fraction;
    float expected;                                       // the key index the sample equals, or lies at
};

// Frame positions as the channel's clock gives them at 30 frames per second.
const SampleCase kSampleCases[] = {
    {"0.05 s: frame 2, fraction -0.5 takes key 2 as it is", 10, 0, 2, -0.5f, 2.0f},
    {"0.04 s: frame 1, fraction 0.2 blends keys 1 and 2", 10, 0, 1, 0.2f, 1.2f},
    {"a fraction below 0.00001 is not blended", 10, 0, 4, 0.000009f, 4.0f},
    {"0.297 s, the end: frame 9, fraction -0.09 takes key 9", 10, 0, 9, -0.09f, 9.0f},
    {"past the animation's last frame the last frame's key, though the track goes on", 10, 1, 3, 0.5f, 3.0f},
    {"the track's last key is not blended onwards", 3, 0, 2, 0.4f, 2.0f},
    {"a frame before the first key reads the first", 10, 0, -2, -0.5f, 0.0f},
};

} // namespace

TEST(TrackSampling, PositionTrackTakesTheChannelsKey) {
    const auto records = Records();
    for (const auto& c : kSampleCases) {
        SCOPED_TRACE(c.what);
        // A fractional expectation proves blending: 1.2 means keys 1 and 2 mixed at 0.2, giving
        // (1.2, 12, -1.2).
        const float k = c.expected;
        ExpectVectorNear(Ramp(c.keys).Sample(c.animation, At(records, c.animation, c.frame, c.fraction)),
                         Vector3(k, 10.0f * k, -k), 1e-5f);
    }
    // Zero tolerance: a keyless track returns its constant (7, 8, 9) untouched, whatever the
    // channel's frame.
    ExpectVectorNear(Ramp(0).Sample(0, At(records, 0, 3, 0.5f)), Vector3(7, 8, 9), 0.0f);
}

TEST(TrackSampling, RotationTrackTakesTheChannelsKey) {
    const auto records = Records();
    for (const auto& c : kSampleCases) {
        SCOPED_TRACE(c.what);
        // The blended case expects a turn of 0.12 from keys turning 0.1 and 0.2, so the angle must
        // move linearly with the fraction, as a slerp about one axis does.
        ExpectQuaternionNear(Turn(c.keys).Sample(c.animation, At(records, c.animation, c.frame, c.fraction)),
                             AboutY(0.1f * c.expected), 1e-6f);
    }
    // A keyless rotation track yields the identity quaternion.
    ExpectQuaternionNear(Turn(0).Sample(0, At(records, 0, 3, 0.5f)), Quaternion{0, 0, 0, 1}, 0.0f);
}

// Channel a plays animation 0 at frame 2, channel b animation 1 at frame 3.
TEST(CrossFade, PositionsBlendByTheFirstChannelsWeight) {
    const auto records = Records();
    // Track 0 is sampled with channel a, which plays animation 0, and track 1 with channel b,
    // which plays animation 1.
    CZPH_Array<CZPH_Vec3Track> tracks;
    tracks.Grow(2);
    tracks.Set(0, Ramp(10));                              // key 2 = (2, 20, -2)
    CZPH_Vec3Track second;
    for (int i = 0; i < 4; ++i)
        second.keys.push_back(Vector3(10.0f + 2.0f * static_cast<float>(i), 4.0f * static_cast<float>(i), 0));
    tracks.Set(1, second);                                // key 3 = (16, 12, 0)

    struct Case { const char* what; float weight; Vector3 expected; };
    // Each expectation is a + weight × (b − a), with a = (2, 20, −2) and b = (16, 12, 0). At 0.25
    // that gives (5.5, 18, −1.5). The weight is not clamped, so 1.5 gives (23, 8, 1).
    const Case cases[] = {
        {"weight 0 gives a's sample", 0.0f, {2, 20, -2}},
        {"weight 1 gives b's sample", 1.0f, {16, 12, 0}},
        {"weight 0.5 the midpoint", 0.5f, {9, 16, -1}},
        {"weight 0.25", 0.25f, {5.5f, 18, -1.5f}},
        {"a weight above 1 goes on past b", 1.5f, {23, 8, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Vector3 out;
        CZPH_Vec3Track::Blend(tracks, At(records, 0, 2, 0.0f, c.weight), At(records, 1, 3, 0.0f), out);
        ExpectVectorNear(out, c.expected, 0.0f);
    }

    Vector3 out;
    // Each channel is sampled with its own fraction before the fade. Channel a at frame 1,
    // fraction 0.2, gives (1.2, 12, −1.2), and weight 0 keeps it.
    CZPH_Vec3Track::Blend(tracks, At(records, 0, 1, 0.2f, 0.0f), At(records, 1, 3, 0.0f), out);
    ExpectVectorNear(out, Vector3(1.2f, 12, -1.2f), 1e-5f);
}

TEST(CrossFade, RotationsBlendBySlerp) {
    const auto records = Records();
    CZPH_Array<CZPH_QuatTrack> tracks;
    tracks.Grow(2);
    tracks.Set(0, Turn(10));                              // key 2 turns 0.2
    CZPH_QuatTrack second;
    for (int i = 0; i < 4; ++i)
        second.keys.push_back(AboutY(1.0f + 0.2f * static_cast<float>(i)));
    tracks.Set(1, second);                                // key 3 turns 1.6

    struct Case { const char* what; float weight; Quaternion expected; float tolerance; };
    // Both turns are about y, so the slerped angle moves linearly: weight 0.25 from 0.2 to 1.6
    // gives 0.2 + 0.25 × 1.4 = 0.55.
    const Case cases[] = {
        {"weight 0 gives a's sample", 0.0f, AboutY(0.2f), 0.0f},
        {"weight 1 gives b's sample", 1.0f, AboutY(1.6f), 0.0f},
        {"weight 0.5 the turn half way", 0.5f, AboutY(0.9f), 1e-6f},
        {"weight 0.25", 0.25f, AboutY(0.55f), 1e-6f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CZPH_AnimChannel a = At(records, 0, 2, 0.0f, c.weight), b = At(records, 1, 3, 0.0f);
        Quaternion q;
        CZPH_QuatTrack::Blend(tracks, a, b, q);
        ExpectQuaternionNear(q, c.expected, c.tolerance);

        // BlendToMatrix must give exactly, not nearly, the matrix that FromQuaternion builds from
        // Blend's result, so the two paths have to stay in step.
        Matrix4 fromBlend, m;
        fromBlend.FromQuaternion(q.x, q.y, q.z, q.w);
        CZPH_QuatTrack::BlendToMatrix(tracks, a, b, m);
        for (int r = 0; r < 4; ++r)
            for (int col = 0; col < 4; ++col)
                EXPECT_EQ(m.m[r][col], fromBlend.m[r][col]) << r << "," << col;
    }

    // Half way from 0.2 to 1.6 about y is a turn of 0.9: rows (cos, 0, sin), (0, 1, 0), (-sin, 0, cos).
    Matrix4 m;
    CZPH_QuatTrack::BlendToMatrix(tracks, At(records, 0, 2, 0.0f, 0.5f), At(records, 1, 3, 0.0f), m);
    const float c = std::cos(0.9f), s = std::sin(0.9f);
    // The upper 3×3 holds the turn; the fourth row and column stay identity.
    const float expected[4][4] = {{c, 0, s, 0}, {0, 1, 0, 0}, {-s, 0, c, 0}, {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col)
            EXPECT_NEAR(m.m[r][col], expected[r][col], 1e-6f) << r << "," << col;
}
