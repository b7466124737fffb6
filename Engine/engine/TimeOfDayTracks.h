#pragma once
#include "Engine/scene/SceneRecords.h"
#include "platform/gfx/D3D9Types.h"

#include <cstdint>
#include <vector>

// The engine's nine time-of-day tracks: keys of three values (floats) at seconds of the day, evaluated every
// frame by linear interpolation. Each scene's environment replaces the tracks it carries; the tracks outlast
// the scene.
class CZPH_TimeOfDayTracks {
public:
    static constexpr uint32_t kTracks = 9;

    // Keys in ascending time; the fourth component is always 1.0 once evaluated. An entry beyond the table
    // is ignored.
    void Set(uint32_t entry, std::vector<CZPH_TrackKey> keys);
    // t is taken modulo 86400; before the first key the first segment extrapolates, past the last key the
    // last key's value holds. A track without keys keeps its value.
    void Evaluate(float timeOfDay);
    // (1, 1, 1, 1) until the track has keys and was evaluated; (0, 0, 0, 0) beyond the table.
    plat::D3DCOLORVALUE Value(uint32_t entry) const;

private:
    struct Track {
        std::vector<CZPH_TrackKey> keys;
        plat::D3DCOLORVALUE value{1.0f, 1.0f, 1.0f, 1.0f};
    };
    Track m_tracks[kTracks];
};
