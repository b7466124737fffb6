/*
 * Evaluate finds, for each track, the pair of keys around the time of day and writes the
 * interpolated three values into the track's colour, which Value reads; Set only swaps keys,
 * leaving the last value in place until the next Evaluate.
 */
#include "Engine/engine/TimeOfDayTracks.h"

#include <cmath>
#include <cstring>

namespace {

// The key's i-th value is copied bit for bit into a float.
float KeyValue(const CZPH_TrackKey& key, int i) {
    float f;
    std::memcpy(&f, &key.values[i], sizeof f);
    return f;
}

} // namespace

void CZPH_TimeOfDayTracks::Set(uint32_t entry, std::vector<CZPH_TrackKey> keys) {
    if (entry < kTracks) m_tracks[entry].keys = std::move(keys);
}

void CZPH_TimeOfDayTracks::Evaluate(float timeOfDay) {
    const float t = std::fmod(timeOfDay, 86400.0f);
    for (Track& track : m_tracks) {
        const std::vector<CZPH_TrackKey>& keys = track.keys;
        if (keys.empty()) continue;
        // Starting at 1 makes a time before the first key use the first segment with a negative f;
        // keys at 3600 and 7200 with t = 0 give f = -1.
        size_t k = 1;
        while (k < keys.size() && keys[k].time < t) ++k;
        float v[3];
        if (k < keys.size()) {
            const float span = keys[k].time - keys[k - 1].time;
            // Two keys at the same time would divide by zero; f = 0 takes the earlier key.
            const float f = span != 0.0f ? (t - keys[k - 1].time) / span : 0.0f;
            for (int i = 0; i < 3; ++i)
                v[i] = KeyValue(keys[k - 1], i) + (KeyValue(keys[k], i) - KeyValue(keys[k - 1], i)) * f;
        } else {
            for (int i = 0; i < 3; ++i) v[i] = KeyValue(keys.back(), i);
        }
        track.value = {v[0], v[1], v[2], 1.0f};
    }
}

plat::D3DCOLORVALUE CZPH_TimeOfDayTracks::Value(uint32_t entry) const {
    return entry < kTracks ? m_tracks[entry].value : plat::D3DCOLORVALUE{0.0f, 0.0f, 0.0f, 0.0f};
}
