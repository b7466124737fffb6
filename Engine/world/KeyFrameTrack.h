#pragma once
#include "Engine/world/VFXFile.h"

#include <cstdint>
#include <vector>

// Where a track stands at a time: the key before (k0), the key after (k1) and how far between them.
// Flags, indices and switches come from k0; values blend.
struct CZPH_KeyBlend {
    const CZPH_VFXKeyFrame* k0 = nullptr;
    const CZPH_VFXKeyFrame* k1 = nullptr;
    float fraction = 0.0f;

    uint32_t U(size_t word) const { return k0->U(word); }
    float F(size_t word) const { return k0->F(word) + (k1->F(word) - k0->F(word)) * fraction; }
    // Four blended channels from word alpha on (alpha, then three colour words from word red on) as A8R8G8B8.
    uint32_t Colour(size_t alpha, size_t red) const;
};

// The key-frame track of an effect element: keys in ascending time with the inverse span to the key before.
class CZPH_KeyFrameTrack {
public:
    // Takes the keys; the first key's span is 1, every other's 1 / (its time - the previous time).
    void Set(std::vector<CZPH_VFXKeyFrame> keys);
    // False without keys. At or before the first key and after the last, both keys are that key and the
    // fraction 0; otherwise k1 is the first key at or after t.
    bool Evaluate(float t, CZPH_KeyBlend& out) const;
    size_t Count() const { return m_keys.size(); }
    const std::vector<CZPH_VFXKeyFrame>& Keys() const { return m_keys; }

private:
    std::vector<CZPH_VFXKeyFrame> m_keys;
};

// A colour channel (nominally 0 to 1) as a byte: the low 8 bits of truncate(channel x 255) through a 32-bit
// integer; NaN and values beyond the integer range give 0.
uint8_t ColourByte(float channel);
