#pragma once
#include "Engine/model/AnimChannel.h"
#include "Engine/model/PoolSlice.h"
#include "Engine/core/MathLib.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>

// The per-bone arrays of an animation set or path set, one element per animation: position and scale
// tracks, rotation tracks and weights. Each element owns its keys; copying an element copies its keys.
//
// A track holds one key per frame of its animation. Sampling reads the channel's frame and fraction: past
// the animation's last frame it holds the last key; with a fraction of at least 0.00001 it blends
// towards the next key unless the frame is the track's last key; otherwise it takes the frame's own key.
// Keys and array items may live in a pool of the owning set (borrowed): growing, removing or setting an
// element of a borrowed array first gives it storage of its own, and freeing it leaves the pool alone.
// Keys are read only inside the track: an index before the first key reads the first, one past the last
// reads the last.
// The cross-fade samplers take a bone's tracks indexed by animation, sample channel a's animation at a's
// position and channel b's at b's, and blend them by a's weight (0 gives a's sample, 1 b's).

template <class T>
class CZPH_Array;

struct CZPH_Vec3Track {
    Vector3 constant{0.0f, 0.0f, 0.0f};                  // the value when there are no keys
    PoolSlice<Vector3> keys;                             // owned, or a slice of the set's pool

    // animation is the channel's index into its records; the channel must hold them.
    Vector3 Sample(int32_t animation, const CZPH_AnimChannel& channel) const;
    // out = sample a + weight of a x (sample b - sample a).
    static Vector3& Blend(const CZPH_Array<CZPH_Vec3Track>& tracks, const CZPH_AnimChannel& a,
                          const CZPH_AnimChannel& b, Vector3& out);
};

struct CZPH_QuatTrack {
    PoolSlice<Quaternion> keys;

    // Spherical interpolation between keys; a track without keys gives the identity rotation.
    Quaternion Sample(int32_t animation, const CZPH_AnimChannel& channel) const;
    // out = QuaternionSlerp(sample a, sample b, weight of a), not normalised.
    static Quaternion& Blend(const CZPH_Array<CZPH_QuatTrack>& tracks, const CZPH_AnimChannel& a,
                             const CZPH_AnimChannel& b, Quaternion& out);
    // The rotation matrix of Blend's quaternion.
    static Matrix4& BlendToMatrix(const CZPH_Array<CZPH_QuatTrack>& tracks, const CZPH_AnimChannel& a,
                                  const CZPH_AnimChannel& b, Matrix4& out);
};

template <class T>
class CZPH_Array {
public:
    // count + n elements; the existing ones keep their places and contents, the new ones are empty.
    void Grow(int32_t n) {
        if (n > 0)
            m_items.resize(m_items.size() + static_cast<size_t>(n));
    }

    // A track array of one element becomes empty whatever the index; otherwise, and always for the weights
    // (plain values), an index outside the array changes nothing.
    void RemoveAt(int32_t index) {
        if (m_items.size() == 1 && (std::is_class_v<T> || Valid(index))) {
            m_items.clear();
            return;
        }
        if (Valid(index))
            m_items.erase(static_cast<size_t>(index));
    }

    void Swap(int32_t a, int32_t b) {
        if (Valid(a) && Valid(b))
            std::swap(m_items[static_cast<size_t>(a)], m_items[static_cast<size_t>(b)]);
    }

    // Replaces element index by a copy of source (its keys copied, the old ones dropped).
    void Set(int32_t index, const T& source) {
        if (!Valid(index))
            return;
        m_items.Own();
        m_items[static_cast<size_t>(index)] = source;
    }

    // Points the array at count items of a pool of its set; they are never freed here.
    void Attach(T* items, int32_t count) { m_items.Attach(items, static_cast<size_t>(count > 0 ? count : 0)); }
    bool Borrowed() const { return m_items.Borrowed(); }

    void Free() { m_items.clear(); }

    int32_t Count() const { return static_cast<int32_t>(m_items.size()); }
    T& operator[](int32_t i) { return m_items[static_cast<size_t>(i)]; }
    const T& operator[](int32_t i) const { return m_items[static_cast<size_t>(i)]; }

private:
    bool Valid(int32_t i) const { return i >= 0 && static_cast<size_t>(i) < m_items.size(); }

    PoolSlice<T> m_items;
};
