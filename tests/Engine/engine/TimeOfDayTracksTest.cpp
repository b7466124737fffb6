/*
 * Checks the time-of-day tracks: keys set on a numbered track are interpolated by time when
 * Evaluate runs, and Value then reads that track's colour. Set comes first, then Evaluate, then
 * Value. The cases cover times on and between keys, a second day folding back onto the first, a
 * single key, an index past the table and two keys at one time.
 */
#include "Engine/engine/TimeOfDayTracks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Packs r, g and b into the first three floats of key.values; memcpy copies twelve bytes, so
// values must hold at least three floats.
CZPH_TrackKey Key(float time, float r, float g, float b) {
    CZPH_TrackKey key;
    key.time = time;
    const float v[3] = {r, g, b};
    std::memcpy(key.values, v, sizeof v);
    return key;
}

} // namespace

TEST(TimeOfDayTracks, InterpolateBetweenTheKeysAroundTheTime) {
    struct Case { const char* what; float time; float red; };
    const Case cases[] = {
        {"on the first key", 0.0f, 0.0f},
        {"between the first two", 21600.0f, 0.5f},
        {"on a key", 43200.0f, 1.0f},
        {"past noon towards the closing key", 64800.0f, 0.5f},
        {"a second day folds back", 86400.0f + 21600.0f, 0.5f},
    };
    CZPH_TimeOfDayTracks tracks;
    // Track 2 rises from 0 at midnight to 1 at noon (43200) and falls back to 0 at 86400; for
    // example 21600 is halfway to the noon key, so red is 0.5.
    tracks.Set(2, {Key(0.0f, 0.0f, 0.0f, 0.0f), Key(43200.0f, 1.0f, 1.0f, 1.0f), Key(86400.0f, 0.0f, 0.0f, 0.0f)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tracks.Evaluate(c.time);
        EXPECT_FLOAT_EQ(tracks.Value(2).r, c.red);
        // Keys carry only r, g and b, so the alpha read back must stay 1 at every time.
        EXPECT_FLOAT_EQ(tracks.Value(2).a, 1.0f);
    }
}

TEST(TimeOfDayTracks, ATrackWithoutKeysKeepsItsValueAndOneKeyHolds) {
    CZPH_TimeOfDayTracks tracks;
    tracks.Set(0, {Key(100.0f, 0.25f, 0.5f, 0.75f)});
    tracks.Set(9, {Key(0.0f, 0.5f, 0.5f, 0.5f)});                 // beyond the table: ignored
    tracks.Evaluate(5000.0f);
    EXPECT_FLOAT_EQ(tracks.Value(0).g, 0.5f);
    EXPECT_FLOAT_EQ(tracks.Value(1).r, 1.0f);
    EXPECT_FLOAT_EQ(tracks.Value(9).r, 0.0f);
    // A second key at the same time does not divide by zero.
    tracks.Set(3, {Key(0.0f, 0.0f, 0.0f, 0.0f), Key(0.0f, 1.0f, 1.0f, 1.0f), Key(10.0f, 1.0f, 1.0f, 1.0f)});
    tracks.Evaluate(0.0f);
    EXPECT_FLOAT_EQ(tracks.Value(3).r, 0.0f);
}
