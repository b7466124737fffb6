/*
 * Finds where an effect track stands at a time and blends key values from there, including colours
 * packed as A8R8G8B8 bytes.
 */
#include "Engine/world/KeyFrameTrack.h"

#include <algorithm>

uint8_t ColourByte(float channel) {
    const float scaled = channel * 255.0f;
    // The range check comes before the cast because converting an out-of-range float to int32 is
    // undefined.
    if (!(scaled > -2147483648.0f && scaled < 2147483648.0f)) return 0;
    return static_cast<uint8_t>(static_cast<uint32_t>(static_cast<int32_t>(scaled)) & 0xFF);
}

uint32_t CZPH_KeyBlend::Colour(size_t alpha, size_t red) const {
    return static_cast<uint32_t>(ColourByte(F(alpha))) << 24 | static_cast<uint32_t>(ColourByte(F(red))) << 16 |
           static_cast<uint32_t>(ColourByte(F(red + 1))) << 8 | ColourByte(F(red + 2));
}

void CZPH_KeyFrameTrack::Set(std::vector<CZPH_VFXKeyFrame> keys) {
    m_keys = std::move(keys);
    for (size_t i = 0; i < m_keys.size(); ++i)
        m_keys[i].inverseSpan = i == 0 ? 1.0f : 1.0f / (m_keys[i].time - m_keys[i - 1].time);
}

bool CZPH_KeyFrameTrack::Evaluate(float t, CZPH_KeyBlend& out) const {
    if (m_keys.empty()) return false;
    const auto at = std::find_if(m_keys.begin(), m_keys.end(), [t](const CZPH_VFXKeyFrame& k) { return k.time >= t; });
    if (at == m_keys.begin() || at == m_keys.end()) {
        out.k0 = out.k1 = at == m_keys.end() ? &m_keys.back() : &m_keys.front();
        out.fraction = 0.0f;
        return true;
    }
    out.k1 = &*at;
    out.k0 = &*(at - 1);
    // With keys at 0, 2 and 4, t = 3 gives k0 at 2 and k1 at 4, with inverseSpan 0.5, so the
    // fraction is (3 - 2) x 0.5 = 0.5.
    out.fraction = (t - out.k0->time) * out.k1->inverseSpan;
    return true;
}
