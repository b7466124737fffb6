/*
 * Tests a path set: parsing versioned files, starting an entry on a channel state, and reading a
 * matrix or separate position, rotation and scale at a time. Also covers reading single keys,
 * refusing malformed or truncated data while keeping the set already parsed, and loading through a
 * locator or from a disk path. Play must succeed before Evaluate or EvaluateParts is called on
 * that state.
 */
#include "AnimFixtures.h"
#include "Engine/core/FileLocator.h"
#include "Engine/model/PathSet.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace animfix;

namespace {

// "fly": 4 frames at 100 ms (0.3 s), key f at (f, 0, 0), turned 0.1 f about z, scaled 1 + f (version 101).
// "spin": 2 frames at 50 ms without scale keys.
std::vector<datagen::PathEntryDesc> Entries() {
    // The fly entry's keys grow in step: the key at frame f has position x = f, turn 0.1 f and
    // scale 1 + f.
    datagen::PathEntryDesc fly{"fly", 100, true, {}, {}, {}};
    for (int f = 0; f < 4; ++f) {
        const float k = static_cast<float>(f);
        fly.positions.push_back({k, 0, 0});
        fly.rotations.push_back(datagen::AboutZ(0.1f * k));
        fly.scales.push_back({1 + k, 1 + k, 1 + k});
    }
    datagen::PathEntryDesc spin{"spin", 50, false, {{0, 5, 0}, {0, 6, 0}}, {datagen::AboutZ(0), datagen::AboutZ(1)}, {}};
    return {fly, spin};
}

} // namespace

// Entry indexes 2 and -1 are out of range, so Play returns 0.
TEST(PathSet, EvaluatesHoldsTheLastKeyAndWrapsWhenLooping) {
    const std::vector<uint8_t> bytes = datagen::WritePathFile(101, Entries());
    CZPH_PathSet paths;
    ASSERT_EQ(paths.Parse(bytes.data(), bytes.size()), plat::S_OK);
    ASSERT_EQ(paths.EntryCount(), 2);
    EXPECT_EQ(paths.Entries()[1].name, "spin");
    CZPH_AnimChannel state;
    EXPECT_EQ(paths.Play(2, 0.0f, 0, state), 0);
    EXPECT_EQ(paths.Play(-1, 0.0f, 0, state), 0);
    struct Case { const char* what; int32_t loop; float t; float x; int32_t ended; };
    const Case cases[] = {
        {"the start", 0, 0.5f, 0.0f, 0},
        {"between keys 1 and 2", 0, 0.65f, 1.5f, 0},
        {"the end", 0, 0.8f, 3.0f, 1},
        {"after the end the last key holds", 0, 5.0f, 3.0f, 1},
        {"before the start counts as the start", 0, 0.2f, 0.0f, 0},
        {"looping wraps", 1, 0.95f, 1.5f, 0},
        {"looping at the end", 1, 0.8f, 3.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Play starts entry 0 at time 0.5, so each case's t is measured from there. Take t = 0.65:
        // 0.15 s past the start at 100 ms per frame is frame 1.5, so x = 1.5. At 0.3 s the last
        // key is reached and Evaluate returns 1. Looping at 0.95, the 0.45 s wraps by 0.3 s to
        // 0.15 s, giving x = 1.5 again.
        ASSERT_EQ(paths.Play(0, 0.5f, c.loop, state), 1);
        Matrix4 m;
        EXPECT_EQ(paths.Evaluate(state, c.t, m), c.ended);
        // Row 3 holds the translation; rows 0 and 2 carry the turn about z, times the scale 1 + x.
        ExpectVector(Row(m, 3), c.x, 0, 0, 1e-4f);
        const float s = 1.0f + c.x, angle = 0.1f * c.x;
        ExpectVector(Row(m, 0), s * std::cos(angle), -s * std::sin(angle), 0, 1e-3f);
        ExpectVector(Row(m, 2), 0, 0, s, 1e-4f);
    }
    // The parts keep a time before the start: the first keys.
    Vector3 p, s;
    Quaternion q;
    // Spin starts at 1.0. At 0.9 the time is before the start, so the first keys are used and the
    // call returns 0. At 1.2 the time is past the last key, at 0.05 s, so the second key holds and
    // the call returns 1. The scale is 1 since the entry has no scale keys.
    ASSERT_EQ(paths.Play(1, 1.0f, 0, state), 1);
    EXPECT_EQ(paths.EvaluateParts(state, 0.9f, p, q, s), 0);
    ExpectVector(p, 0, 5, 0);
    ExpectVector(s, 1, 1, 1);
    EXPECT_EQ(paths.EvaluateParts(state, 1.2f, p, q, s), 1);
    ExpectVector(p, 0, 6, 0);
    EXPECT_NEAR(q.z, std::sin(0.5f), 1e-5f);

    // GetKey indexes the keys of the first entry: fly's key 2 is at (2, 0, 0). Index 4 is past
    // fly's four keys and fails, as does a negative index or an empty set.
    ASSERT_EQ(paths.GetKey(2, p, q), plat::S_OK);
    ExpectVector(p, 2, 0, 0);
    EXPECT_NEAR(q.z, std::sin(0.1f), 1e-5f);
    EXPECT_EQ(paths.GetKey(4, p, q), plat::E_FAIL);
    EXPECT_EQ(paths.GetKey(-1, p, q), plat::E_FAIL);
    EXPECT_EQ(CZPH_PathSet().GetKey(0, p, q), plat::E_FAIL);
}

// Version 100 ignores the scale keys written for fly, so scale reads 1; at 0.3 s the position is
// the last key, x = 3.
TEST(PathSet, VersionHundredHasNoScaleKeys) {
    const std::vector<uint8_t> bytes = datagen::WritePathFile(100, Entries());
    CZPH_PathSet paths;
    ASSERT_EQ(paths.Parse(bytes.data(), bytes.size()), plat::S_OK);
    CZPH_AnimChannel state;
    paths.Play(0, 0.0f, 0, state);
    Vector3 p, s;
    Quaternion q;
    paths.EvaluateParts(state, 0.3f, p, q, s);
    ExpectVector(p, 3, 0, 0);
    ExpectVector(s, 1, 1, 1);
}

// Each case rewrites one 32-bit field of a good file: the magic value, the version, the entry
// count, or the first entry's frame count. Every case must fail without losing the set parsed
// before.
TEST(PathSet, MalformedAndCutFilesAreRefusedAndTheSetKept) {
    const std::vector<uint8_t> good = datagen::WritePathFile(101, Entries());
    auto patched = [&good](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        Put32(b, at, v);
        return b;
    };
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {"magic", patched(0, 0x50485058)},     {"version 99", patched(4, 99)},
        {"version 102", patched(4, 102)},      {"no entries", patched(8, 0)},
        {"more entries than the data holds", patched(8, 0x01000000)},
        {"a frame count past the data", patched(12 + 64, 0x10000000)},
    };
    CZPH_PathSet paths;
    // A good one-entry set is parsed first, so that each failure can be shown to leave it intact:
    // one entry, with key 1 at (0, 6, 0).
    const std::vector<uint8_t> kept = datagen::WritePathFile(100, {Entries()[1]});
    ASSERT_EQ(paths.Parse(kept.data(), kept.size()), plat::S_OK);
    auto expectKept = [&paths] {
        Vector3 p;
        Quaternion q;
        ASSERT_EQ(paths.EntryCount(), 1);
        ASSERT_EQ(paths.GetKey(1, p, q), plat::S_OK);
        ExpectVector(p, 0, 6, 0);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(paths.Parse(c.bytes.data(), c.bytes.size()), plat::E_FAIL);
        expectKept();
    }
    // Every strict prefix of a good file, down to zero bytes, must fail.
    for (size_t size = 0; size < good.size(); ++size)
        ASSERT_EQ(paths.Parse(good.data(), size), plat::E_FAIL) << size;
    expectKept();
}

TEST(PathSet, LoadsThroughTheLocatorAndFromDisk) {
    TempFolder folder;
    folder.Write("trail.zpp", datagen::WritePathFile(101, Entries()));
    CZPH_FileLocator locator;
    locator.AddSearchDir(folder.Path().c_str());
    CZPH_PathSet paths;
    // The test expects the upper-case request to find the lower-case file through the locator; a
    // missing name returns E_FAIL.
    EXPECT_EQ(paths.Load("TRAIL.zpp", locator), plat::S_OK);
    EXPECT_EQ(paths.EntryCount(), 2);
    EXPECT_EQ(paths.Load("missing.zpp", locator), plat::E_FAIL);
    CZPH_PathSet fromDisk;
    // ReadFile takes a direct file path rather than a name to search for.
    EXPECT_EQ(fromDisk.ReadFile(folder.Unix("trail.zpp").c_str()), plat::S_OK);
    EXPECT_EQ(fromDisk.EntryCount(), 2);
    EXPECT_EQ(fromDisk.ReadFile(folder.Unix("missing.zpp").c_str()), plat::E_FAIL);
}
