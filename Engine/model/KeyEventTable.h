#pragma once
#include "Engine/core/EngineEvent.h"
#include "platform/core/ByteIO.h"
#include "platform/core/Result.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// An engine event that an animation or effect sends when its time is reached.
struct CZPH_KeyEvent {
    CZPH_EngineEvent event;
    float time = 0.0f;                                    // seconds from the start of the animation or effect
};

// The events of one animation or effect, in ascending time order as their file stores them.
struct CZPH_KeyEventTrack {
    std::vector<CZPH_KeyEvent> events;
};

// One key-event track per animation of a set, or per effect. Stored as
//   u32 track count T, then T times { u32 event count c, c events of 20 bytes:
//   u32 type, u32 first, u32 second, u32 third, f32 time }, little-endian.
class CZPH_KeyEventTable {
public:
    static constexpr size_t kEventSize = 20;

    // count + n tracks; the existing tracks keep their events and places, the new ones are empty.
    void Grow(int32_t n);
    // With one track the table becomes empty whatever the index; otherwise an index outside changes nothing.
    void RemoveAt(int32_t index);
    void Swap(int32_t a, int32_t b);

    // Reads stored tracks into slots first, first + 1, ... With first 0 the table is first replaced by as
    // many empty tracks as the data holds. A table with no tracks reads nothing and returns 0. E_FAIL, with
    // the table unchanged, when a count claims more than the bytes that follow or the tracks would not fit
    // the table.
    plat::HRESULT ReadFromBuffer(const uint8_t* buffer, size_t size, int32_t first);
    void WriteToFile(plat::ByteWriter& file) const;
    // n tracks from first on, under the count n; a range outside the table writes nothing.
    void WriteRangeToFile(plat::ByteWriter& file, int32_t first, int32_t n) const;
    void CopyFrom(const CZPH_KeyEventTable& other);
    void Free();

    int32_t Count() const { return static_cast<int32_t>(m_tracks.size()); }
    CZPH_KeyEventTrack& Track(int32_t i) { return m_tracks[static_cast<size_t>(i)]; }
    const CZPH_KeyEventTrack& Track(int32_t i) const { return m_tracks[static_cast<size_t>(i)]; }

private:
    bool Valid(int32_t i) const { return i >= 0 && static_cast<size_t>(i) < m_tracks.size(); }

    std::vector<CZPH_KeyEventTrack> m_tracks;
};

// Sends the events of track whose times lie in [t0, t1] to handler, in order, each with t1 - its time.
// Both ends are inclusive: an event exactly at t1 is sent again by a following call whose t0 is that time.
void FireKeyEvents(const CZPH_KeyEventTrack& track, CZPH_EventHandler* handler, float t0, float t1);
