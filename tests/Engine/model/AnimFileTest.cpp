/*
 * Checks that animation files written by the datagen writers are read into CZPH_AnimSet, written
 * back byte for byte, and sampled into the same poses. Fingerprint saves a set and returns the
 * bytes. Comparing fingerprints before and after a refused parse shows the set was kept. ChunkEnds
 * walks the chunk heads after the 16-byte header to find cut points that still leave whole files.
 * Poses samples every bone's world matrix through plays, overlays and cross-fades, so two sets can
 * be compared bit for bit. List loading goes through CountingLocator, whose given and taken counts
 * must match even when a load fails.
 */
#include "AnimFixtures.h"
#include "Engine/core/FileLocator.h"
#include "Engine/model/AnimData.h"
#include "platform/core/ByteIO.h"
#include "platform/core/Files.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace animfix;

namespace {

// Keeps the first size bytes; size must not exceed bytes.size().
std::vector<uint8_t> Cut(const std::vector<uint8_t>& bytes, size_t size) {
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size));
}

// Everything a set holds, as its own writer stores it; empty for a set without bones.
std::vector<uint8_t> Fingerprint(const CZPH_AnimSet& set) {
    TempFolder folder;
    std::vector<uint8_t> bytes;
    // Only a successful save is read back, so a set whose save fails, such as one without bones,
    // gives an empty vector.
    if (set.SaveAnimFile(folder.Unix("set.zpa").c_str()) == plat::S_OK)
        plat::ReadWholeFile(folder.Unix("set.zpa").c_str(), bytes);
    return bytes;
}

// Ends of the chunks after the 16-byte header: a file cut there is a whole file with fewer chunks.
std::vector<size_t> ChunkEnds(const std::vector<uint8_t>& bytes, size_t header) {
    std::vector<size_t> ends;
    plat::ByteReader r(bytes.data(), bytes.size());
    r.Skip(header);
    // Each chunk head is two 32-bit words, an id and a size that counts those 8 bytes, so skipping
    // size - 8 lands on the next chunk; a chunk of size 20 ends 20 bytes after its start.
    while (r.Remaining() >= 8) {
        r.U32();
        const uint32_t size = r.U32();
        r.Skip(size - 8);
        // The position after the skip is the chunk's end, so the ends come out in increasing
        // order.
        ends.push_back(r.Pos());
    }
    return ends;
}

// Linear search over the few chunk ends.
bool Contains(const std::vector<size_t>& v, size_t x) {
    for (size_t e : v)
        if (e == x) return true;
    return false;
}

// The world matrices of every bone over a run of plays, cross-fades and overlays.
std::vector<Matrix4> Poses(CZPH_AnimSet& set) {
    std::vector<Matrix4> out;
    CZPH_AnimPlayState state;
    const float times[] = {0.0f, 0.04f, 0.05f, 0.08f, 0.2f};
    // Per animation a: 5 samples under a play with an overlay of the next animation, then 5 under
    // a cross-fade to it. That is 10 samples of every bone, so 4 animations of 5 bones give 200
    // matrices. The modulo runs only inside the loop, where the count is at least one.
    for (int32_t a = 0; a < set.AnimationCount(); ++a) {
        // One play state is reused across animations, so both sets compared must go through
        // exactly the same call sequence.
        set.Play(a, 0.0f, 1, state);
        // The overlay starts 0.01 seconds in and wraps to animation 0 after the last animation.
        set.PlayOverlay((a + 1) % set.AnimationCount(), 0.01f, 1, state);
        for (float t : times) {
            set.Evaluate(t, Matrix4(true), state);
            for (int32_t b = 0; b < set.BoneCount(); ++b)
                out.push_back(set.Bone(b).world);
        }
        // The overlay is stopped before the cross-fade so the second run of samples is not mixed
        // with it.
        set.StopOverlay(state);
        set.CrossFade(a, (a + 1) % set.AnimationCount(), 0.0f, 0.1f, 0.02f, 0.0f, 0, state);
        for (float t : times) {
            set.Evaluate(t, Matrix4(true), state);
            for (int32_t b = 0; b < set.BoneCount(); ++b)
                out.push_back(set.Bone(b).world);
        }
    }
    return out;
}

void ExpectSamePoses(const std::vector<Matrix4>& a, const std::vector<Matrix4>& b) {
    // Exact float equality is used, not a tolerance: the same data evaluated by the same code must
    // give identical values. The ASSERT leaves at the first mismatch and reports its index.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                ASSERT_EQ(a[i].m[r][c], b[i].m[r][c]) << i;
}

// Data for a set of three bones and two animations: positions and boxes.
datagen::AnimDataDesc DataDesc() {
    datagen::AnimDataDesc desc;
    // The counts match sets from MakeSkeleton(3, 2, 4), which the data is parsed against; other
    // counts are refused.
    desc.boneCount = 3;
    desc.animationCount = 2;
    desc.bonePositions = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    // One box per animation; the second vector of each box is what AnimBoxes reports as
    // halfExtents.
    desc.boxes = {{{{0, 1, 0}, {1, 1, 1}}}, {{{0, 2, 0}, {2, 2, 2}}}};
    return desc;
}

// A locator that counts the buffers it hands out and takes back.
class CountingLocator : public CZPH_FileLocator {
public:
    plat::HRESULT LoadFile(const char* name, uint8_t*& out, uint32_t& size, int32_t plain) override {
        // Only successful loads are counted, so a missing file adds nothing to given.
        const plat::HRESULT hr = CZPH_FileLocator::LoadFile(name, out, size, plain);
        if (plat::SUCCEEDED(hr))
            ++given;
        return hr;
    }
    void ReleaseBuffer(uint8_t* buffer) override {
        // Null releases are not counted, so given == taken means every buffer handed out came
        // back.
        if (buffer)
            ++taken;
        CZPH_FileLocator::ReleaseBuffer(buffer);
    }
    int given = 0, taken = 0;
};

// Works on a copy taken by value. The prefix "f1-" names the animations "f1-0", "f1-1" and so on,
// which shows which list part an animation came from.
datagen::AnimFileDesc Renamed(datagen::AnimFileDesc file, const std::string& prefix) {
    for (size_t a = 0; a < file.animations.size(); ++a)
        file.animations[a].name = prefix + std::to_string(a);
    return file;
}

} // namespace

TEST(AnimFile, TheWriterStoresWhatTheReaderReadAndBothVersionsRead) {
    // Five bones, four animations, six frames each.
    const datagen::AnimFileDesc desc = datagen::MakeSkeleton(5, 4, 6);
    const std::vector<uint8_t> v103 = datagen::WriteAnimFile(desc);
    CZPH_AnimSet set;
    ASSERT_EQ(Parse(set, v103), plat::S_OK);
    // The writer reproduces the parsed file exactly.
    EXPECT_EQ(Fingerprint(set), v103);

    // Version 102 keys every position: the same animations, stored with keyed positions.
    datagen::AnimFileDesc keyed = desc;
    // Version 102 cannot store a constant position, so each constant track is expanded to one key
    // per rotation key, all equal to the constant.
    keyed.version = 102;
    for (datagen::BoneDesc& b : keyed.bones)
        for (datagen::AnimTrackDesc& t : b.tracks)
            if (t.constantPosition) {
                t.constantPosition = false;
                t.positions.assign(t.rotations.size(), t.positions[0]);
            }
    CZPH_AnimSet old;
    ASSERT_EQ(Parse(old, datagen::WriteAnimFile(keyed)), plat::S_OK);
    // The poses match, so a constant position reads the same as a track of identical keys.
    ExpectSamePoses(Poses(old), Poses(set));
    CZPH_AnimSet again;
    // The set read from version 102 saves into bytes that read back to the same poses.
    ASSERT_EQ(Parse(again, Fingerprint(old)), plat::S_OK);
    ExpectSamePoses(Poses(again), Poses(set));
    EXPECT_EQ(set.Animations()[1].name, "anim1");
    EXPECT_EQ(set.Animations()[1].framesPerSecond, 30);
    EXPECT_EQ(set.Bone(3).name, "bone3");
    EXPECT_EQ(set.Bone(3).parent, 1);
}

TEST(AnimFile, AConstantPositionPutsTheNextBlockTwentyBytesOn) {
    datagen::AnimFileDesc file = Chain(1, {{"a", 10, 33, false}, {"b", 10, 33, false}});
    // Size with every position keyed, to compare against the constant form.
    const size_t keyedSize = datagen::WriteAnimFile(file).size();
    file.bones[0].tracks[0].constantPosition = true;
    file.bones[0].tracks[0].positions = {{5, 6, 7}};
    const std::vector<uint8_t> bytes = datagen::WriteAnimFile(file);
    // weight + flag + one position = 20 bytes, against weight + flag + 10 positions.
    EXPECT_EQ(keyedSize - bytes.size(), 9u * 12u);
    CZPH_AnimSet set;
    ASSERT_EQ(Parse(set, bytes), plat::S_OK);
    const CZPH_Vec3Track& constant = set.Bone(0).positionTracks[0];
    // A constant track keeps no keys, only its constant value.
    EXPECT_TRUE(constant.keys.empty());
    ExpectVector(constant.constant, 5, 6, 7);
    const CZPH_Vec3Track& next = set.Bone(0).positionTracks[1];
    ASSERT_EQ(next.keys.size(), 10u);
    // Chain puts key f of animation a, bone b at (10a + b, 1, f); animation 1, bone 0, frame 9
    // gives (10, 1, 9). This shows the second block was read at the right offset after the shorter
    // first one.
    ExpectVector(next.keys[9], 10, 1, 9);
    CZPH_AnimPlayState state;
    set.Play(0, 0.0f, 0, state);
    set.Evaluate(0.2f, Matrix4(true), state);
    // Any time in animation 0 gives the constant position.
    ExpectVector(set.Bone(0).position, 5, 6, 7);
}

TEST(AnimFile, AListAppendsItsFilesInOrderWithTheirEvents) {
    TempFolder folder;
    const uint32_t counts[] = {4, 5, 6};
    std::vector<std::string> names;
    for (int f = 0; f < 3; ++f) {
        names.push_back("part" + std::to_string(f) + ".zpa");
        // Parts of 4, 5 and 6 animations over the same 3-bone, 4-frame skeleton, renamed f0-, f1-,
        // f2- so the order can be checked.
        folder.Write(names.back(), datagen::WriteAnimFile(Renamed(datagen::MakeSkeleton(3, counts[f], 4), "f" + std::to_string(f) + "-")));
    }
    folder.Write("all.zpl", datagen::WriteAnimList(names));
    const int32_t pools[] = {0, 1};
    // Runs once without pooling and once with it.
    for (int32_t pool : pools) {
        SCOPED_TRACE(pool);
        CountingLocator locator;
        locator.AddSearchDir(folder.Path().c_str());
        CZPH_AnimSet set;
        ASSERT_EQ(set.LoadList("all.zpl", 0, locator, pool), plat::S_OK);
        // Four buffers: the list plus its three parts, all released.
        EXPECT_EQ(locator.given, 4);
        EXPECT_EQ(locator.taken, 4);
        EXPECT_EQ(set.Name(), "all.zpl");
        // 4 + 5 + 6 = 15 animations, appended in list order.
        ASSERT_EQ(set.AnimationCount(), 15);
        ASSERT_GE(set.KeyEvents().Count(), 15);
        int32_t n = 0;
        for (int f = 0; f < 3; ++f)
            for (uint32_t a = 0; a < counts[f]; ++a, ++n) {
                EXPECT_EQ(set.Animations()[static_cast<size_t>(n)].name, "f" + std::to_string(f) + "-" + std::to_string(a));
                ASSERT_EQ(set.KeyEvents().Track(n).events.size(), 1u);
                // Each part's events keep their own numbering: animation a of a part has one event
                // of type a + 1, so the tracks follow their animations.
                EXPECT_EQ(set.KeyEvents().Track(n).events[0].event.type, a + 1);
            }
        // With pooling, rotations total 15 animations × 3 bones × 4 frames = 180.
        EXPECT_EQ(set.Pools().rotations, pool ? 15u * 3u * 4u : 0u);
        // The last animation's keys are borrowed from the pool only when pooling is on.
        EXPECT_EQ(set.Bone(2).rotationTracks[14].keys.Borrowed(), pool == 1);
    }
    // Data that is not a list is one animation file.
    CountingLocator locator;
    locator.AddSearchDir(folder.Path().c_str());
    CZPH_AnimSet single;
    // LoadList on an animation file loads it directly.
    ASSERT_EQ(single.LoadList("part1.zpa", 0, locator, 1), plat::S_OK);
    EXPECT_EQ(single.AnimationCount(), 5);
    // One weight per bone per animation: 5 × 3 = 15.
    EXPECT_EQ(single.Pools().weights, 15u);
    EXPECT_EQ(locator.given, locator.taken);
}

TEST(AnimFile, BrokenListsFailAndGiveEveryBufferBack) {
    TempFolder folder;
    folder.Write("good.zpa", datagen::WriteAnimFile(datagen::MakeSkeleton(3, 2, 4)));
    folder.Write("other.zpa", datagen::WriteAnimFile(datagen::MakeSkeleton(4, 2, 4)));
    // The magic followed by a single byte.
    folder.Write("bad.zpa", std::vector<uint8_t>{'Z', 'P', 'H', 'A', 1});
    std::vector<uint8_t> wrongVersion = datagen::WriteAnimList({"good.zpa"});
    // Offset 4 of a list holds its version.
    Put32(wrongVersion, 4, 101);
    std::vector<uint8_t> tooMany = datagen::WriteAnimList({"good.zpa"});
    // Offset 8 holds the name count, here 2 against one stored name.
    Put32(tooMany, 8, 2);
    struct Case { const char* what; std::vector<uint8_t> list; };
    const Case cases[] = {
        {"a missing file", datagen::WriteAnimList({"good.zpa", "missing.zpa"})},
        {"a malformed file", datagen::WriteAnimList({"good.zpa", "bad.zpa"})},
        {"a file of another skeleton", datagen::WriteAnimList({"good.zpa", "other.zpa"})},
        {"no files", datagen::WriteAnimList({})},
        {"version 101", wrongVersion},
        {"more names than the data holds", tooMany},
        {"cut inside a name", Cut(datagen::WriteAnimList({"good.zpa"}), 100)},
        {"cut inside the magic", {'Z', 'P', 'A'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        folder.Write("list.zpl", c.list);
        CountingLocator locator;
        locator.AddSearchDir(folder.Path().c_str());
        CZPH_AnimSet set;
        // Every case fails as a whole.
        EXPECT_EQ(set.LoadList("list.zpl", 0, locator, 1), plat::E_FAIL);
        // Buffers already loaded, such as good.zpa, are released on each failure path.
        EXPECT_EQ(locator.given, locator.taken);
    }
    CountingLocator locator;
    CZPH_AnimSet set;
    // A locator without search folders finds nothing.
    EXPECT_EQ(set.LoadList("nowhere.zpl", 0, locator, 1), plat::E_FAIL);
}

TEST(AnimFile, SaveSplitWritesAListAndItsParts) {
    TempFolder folder;
    CZPH_AnimSet set;
    // Four bones, ten animations, three frames.
    ASSERT_EQ(Parse(set, datagen::WriteAnimFile(datagen::MakeSkeleton(4, 10, 3))), plat::S_OK);
    const std::string path = folder.Unix("split.zpa");
    // Parts of 4 give ceil(10 / 4) = 3 files of 4, 4 and 2 animations, named split0 to split2
    // beside the list written at path.
    ASSERT_EQ(set.SaveSplit(path.c_str(), 4), plat::S_OK);
    std::vector<uint8_t> list;
    ASSERT_TRUE(plat::ReadWholeFile(path.c_str(), list));
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i)
        names.push_back(folder.Unix("split" + std::to_string(i) + ".zpa"));
    // The list names its parts by the full paths used to write them.
    EXPECT_EQ(list, datagen::WriteAnimList(names));
    const int32_t parts[] = {4, 4, 2};
    for (int i = 0; i < 3; ++i) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(plat::ReadWholeFile(names[static_cast<size_t>(i)].c_str(), bytes));
        CZPH_AnimSet part;
        ASSERT_EQ(Parse(part, bytes), plat::S_OK);
        EXPECT_EQ(part.AnimationCount(), parts[i]);
        EXPECT_EQ(part.Animations()[0].name, "anim" + std::to_string(4 * i));
        // Animation 4i of the whole set carries event type 4i + 1, so a part keeps its animations'
        // own events.
        EXPECT_EQ(part.KeyEvents().Track(0).events[0].event.type, static_cast<uint32_t>(4 * i + 1));
    }
    CZPH_FileLocator locator;
    CZPH_AnimSet whole;
    ASSERT_EQ(whole.LoadList(path.c_str(), 0, locator, 1), plat::S_OK);
    // Reading the list back restores the whole set's poses.
    ExpectSamePoses(Poses(whole), Poses(set));

    // Part sizes below 1 are refused, as are sizes of at least the animation count (10), which
    // would leave a single part.
    const int32_t refused[] = {0, -1, 10, 11};
    for (int32_t k : refused)
        EXPECT_EQ(set.SaveSplit(path.c_str(), k), plat::E_FAIL) << k;
    CZPH_AnimSet empty;
    EXPECT_EQ(empty.SaveSplit(path.c_str(), 1), plat::E_FAIL);
    EXPECT_EQ(empty.SaveAnimFile(path.c_str()), plat::E_FAIL);
    // A start at the animation count (10) is refused.
    EXPECT_EQ(set.SaveAnimRange(path.c_str(), 10, 1), plat::E_FAIL);
    ASSERT_EQ(set.SaveAnimRange(path.c_str(), 8, 5), plat::S_OK);        // cut at the end of the set
    std::vector<uint8_t> range;
    ASSERT_TRUE(plat::ReadWholeFile(path.c_str(), range));
    CZPH_AnimSet tail;
    ASSERT_EQ(Parse(tail, range), plat::S_OK);
    // Animations 8 and 9 are all that remain from a start of 8.
    EXPECT_EQ(tail.AnimationCount(), 2);
}

TEST(AnimFile, AParentOutsideTheSkeletonLeavesARoot) {
    datagen::AnimFileDesc file = Chain(40, {{"a", 2, 40, false}});
    // Bone 20's parent index lies outside the 40 bones, which cuts the chain in two.
    file.bones[20].parent = 200;
    CZPH_AnimSet set;
    ASSERT_EQ(Parse(set, datagen::WriteAnimFile(file)), plat::S_OK);
    // The stored index is kept as read.
    EXPECT_EQ(set.Bone(20).parent, 200);
    // With its parent missing, bone 20 cannot be reached from bone 0.
    EXPECT_EQ(set.FindBone(&set.Bone(0), 20), nullptr);
    EXPECT_EQ(set.FindBone(&set.Bone(0), 19), &set.Bone(19));
    // Bones after 20 hang from bone 20 as their root.
    EXPECT_EQ(set.FindBone(&set.Bone(20), 39), &set.Bone(39));
    CZPH_AnimPlayState state;
    set.Play(0, 0.0f, 0, state);
    set.Evaluate(0.0f, Matrix4(true), state);
    ExpectMatrix(set.Bone(20).world, Matrix4(true));
    ExpectMatrix(set.Bone(39).world, Matrix4(true));
    // Bone 19 still lies under bone 0, so its world matrix differs from the rest pose that bones
    // 20 and 39 report.
    EXPECT_NE(set.Bone(19).world.m[3][1], 1.0f);
}

TEST(AnimFile, CompactMovesKeysIntoPoolsWithoutChangingASample) {
    // Six bones, four animations, five frames.
    const std::vector<uint8_t> bytes = datagen::WriteAnimFile(datagen::MakeSkeleton(6, 4, 5));
    CZPH_AnimSet set;
    ASSERT_EQ(Parse(set, bytes), plat::S_OK);
    const std::vector<Matrix4> before = Poses(set);
    // A set parsed without pooling has no pooled keys.
    EXPECT_EQ(set.Pools().rotations, 0u);
    set.Compact();
    // Even animations key their positions, odd ones have scale keys; 6 bones, 5 frames.
    const CZPH_AnimSet::PoolSizes totals{6 * 2 * 5, 6 * 2 * 5, 6 * 4 * 5, 6 * 4};
    auto expectTotals = [&totals](const CZPH_AnimSet::PoolSizes& p) {
        EXPECT_EQ(p.positions, totals.positions);
        EXPECT_EQ(p.scales, totals.scales);
        EXPECT_EQ(p.rotations, totals.rotations);
        EXPECT_EQ(p.weights, totals.weights);
    };
    expectTotals(set.Pools());
    // The last bone's weights and animation 2's position keys now point into the pools.
    EXPECT_TRUE(set.Bone(5).weights.Borrowed());
    EXPECT_TRUE(set.Bone(5).positionTracks[2].keys.Borrowed());
    // Moving keys into pools changes no sample.
    ExpectSamePoses(Poses(set), before);
    set.Compact();
    // A second Compact leaves the totals unchanged.
    expectTotals(set.Pools());

    CZPH_AnimSet pooled;
    // Pooling while parsing gives the same totals as Compact afterwards.
    ASSERT_EQ(Parse(pooled, bytes, 0, 1), plat::S_OK);
    expectTotals(pooled.Pools());
    ExpectSamePoses(Poses(pooled), before);

    // Adding to a pooled set gives the grown weight arrays storage of their own; old samples stay.
    ASSERT_EQ(Parse(pooled, datagen::WriteAnimFile(datagen::MakeSkeleton(6, 2, 5)), 1, 1), plat::S_OK);
    EXPECT_EQ(pooled.AnimationCount(), 6);
    EXPECT_FALSE(pooled.Bone(0).weights.Borrowed());
    // Keys of the appended animation 5 have their own storage, while animation 0 still borrows.
    EXPECT_FALSE(pooled.Bone(0).rotationTracks[5].keys.Borrowed());
    EXPECT_TRUE(pooled.Bone(0).rotationTracks[0].keys.Borrowed());
    // The pools do not grow for appended data.
    expectTotals(pooled.Pools());
    CZPH_AnimPlayState state;
    pooled.Play(3, 0.0f, 0, state);
    pooled.Evaluate(0.08f, Matrix4(true), state);
    set.Play(3, 0.0f, 0, state);
    set.Evaluate(0.08f, Matrix4(true), state);
    // Animation 3 of the appended pooled set samples exactly like the compacted original.
    ExpectSamePoses({pooled.Bone(5).world}, {set.Bone(5).world});
}

TEST(AnimFile, EveryTruncationIsRefusedAndTheSetKept) {
    const std::vector<uint8_t> full = datagen::WriteAnimFile(datagen::MakeSkeleton(3, 2, 4));
    const std::vector<size_t> ends = ChunkEnds(full, 16);
    // The animation chunk, then the events chunk.
    ASSERT_EQ(ends.size(), 2u);
    CZPH_AnimSet set;
    // The target already holds another file, so any partial overwrite would change its
    // fingerprint.
    ASSERT_EQ(Parse(set, datagen::WriteAnimFile(datagen::MakeBendingLimb())), plat::S_OK);
    const std::vector<uint8_t> before = Fingerprint(set);
    // Every length from 0 to one byte short of the file.
    for (size_t size = 0; size < full.size(); ++size) {
        // Cut after the animation chunk, the file is whole without its events.
        if (size == ends[0])
            continue;
        const std::vector<uint8_t> cut = Cut(full, size);
        ASSERT_EQ(Parse(set, cut), plat::E_FAIL) << size;
    }
    EXPECT_EQ(Fingerprint(set), before);
    CZPH_AnimSet noEvents;
    EXPECT_EQ(Parse(noEvents, Cut(full, ends[0])), plat::S_OK);
    // Without the events chunk, the event list still has one track per animation.
    EXPECT_EQ(noEvents.KeyEvents().Count(), 2);
}

TEST(AnimFile, MalformedFilesAreRefusedAndTheSetKept) {
    // Two animations of 4 frames, four bones: records from 24, bones from 176, bone 0's index at 240.
    const std::vector<uint8_t> good = datagen::WriteAnimFile(datagen::MakeSkeleton(4, 2, 4));
    auto patched = [&good](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        Put32(b, at, v);
        return b;
    };
    // Header plus the events chunk, with the animation chunk left out.
    std::vector<uint8_t> eventsOnly(good.begin(), good.begin() + 16);
    const std::vector<size_t> ends = ChunkEnds(good, 16);
    eventsOnly.insert(eventsOnly.end(), good.begin() + static_cast<std::ptrdiff_t>(ends[0]), good.end());
    std::vector<uint8_t> trailing = good;
    // Four extra bytes, too few for an 8-byte chunk head.
    trailing.insert(trailing.end(), {0, 0, 0, 0});
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {"magic", patched(0, 0x41485058)},
        {"version 101", patched(4, 101)},
        {"version 104", patched(4, 104)},
        {"no bones", patched(8, 0)},
        {"no animations", patched(12, 0)},
        {"more bones than the data holds", patched(8, 0xFFFFFFFF)},
        {"more animations than the data holds", patched(12, 0x10000000)},
        {"a bone count above the chunk's", patched(8, 5)},
        {"bone 0 numbered 1", patched(240, 1)},
        {"a frame count past the data", patched(24 + 64, 0x40000000)},
        {"a chunk size of 0", patched(20, 0)},
        {"a chunk size of 7", patched(20, 7)},
        {"a chunk past the data", patched(20, static_cast<uint32_t>(good.size()))},
        {"a chunk head cut short", trailing},
        {"events without the animation chunk", eventsOnly},
        {"an event count past the data", patched(ends[0] + 12, 1000)},
        {"more event tracks than animations", patched(ends[0] + 8, 3)},
    };
    CZPH_AnimSet set;
    ASSERT_EQ(Parse(set, datagen::WriteAnimFile(datagen::MakeBendingLimb())), plat::S_OK);
    const std::vector<uint8_t> before = Fingerprint(set);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Parse(set, c.bytes), plat::E_FAIL);
        // Both replace and append modes refuse it.
        EXPECT_EQ(Parse(set, c.bytes, 1, 0), plat::E_FAIL);
        EXPECT_EQ(Fingerprint(set), before);
    }
    // Appended files must have the set's skeleton (the limb has three bones).
    EXPECT_EQ(Parse(set, good, 1, 0), plat::E_FAIL);
    EXPECT_EQ(Fingerprint(set), before);
}

TEST(AnimData, ReadsTheRecordsOfItsSetAndWritesThemBack) {
    CZPH_AnimSet set;
    ASSERT_EQ(Parse(set, datagen::WriteAnimFile(datagen::MakeSkeleton(3, 2, 4))), plat::S_OK);
    datagen::AnimDataDesc desc = DataDesc();
    desc.bindMatrices.assign(3, datagen::IdentityMatrix());
    // Element 13 of a row-major 4×4 matrix is row 3, column 1, which is read back as m[3][1].
    desc.bindMatrices[2][13] = -2.0f;
    desc.matrices.assign(2, datagen::IdentityMatrix());
    const std::vector<uint8_t> bytes = datagen::WriteAnimData(desc);

    CZPH_AnimData data;
    ASSERT_EQ(data.Parse(&set, bytes.data(), bytes.size(), 0), plat::S_OK);
    EXPECT_TRUE(data.Matrices().empty());                // read only on request
    ASSERT_EQ(data.BonePositions().size(), 3u);
    ExpectVector(data.BonePositions()[2], 7, 8, 9);
    ASSERT_EQ(data.BindMatrices().size(), 3u);
    // Bind matrices are 16-byte aligned.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data.BindMatrices().data()) % 16, 0u);
    EXPECT_EQ(data.BindMatrices()[2].m[3][1], -2.0f);
    ASSERT_EQ(data.AnimBoxes().size(), 2u);
    ExpectVector(data.AnimBoxes()[1].halfExtents, 2, 2, 2);
    // The last argument 1 asks for the matrices as well.
    ASSERT_EQ(data.Parse(&set, bytes.data(), bytes.size(), 1), plat::S_OK);
    EXPECT_EQ(data.Matrices().size(), 2u);

    TempFolder folder;
    ASSERT_EQ(data.Save(folder.Unix("d.zpd").c_str()), plat::S_OK);
    std::vector<uint8_t> saved;
    ASSERT_TRUE(plat::ReadWholeFile(folder.Unix("d.zpd").c_str(), saved));
    // Saving reproduces the written bytes.
    EXPECT_EQ(saved, bytes);
    // Empty data refuses to save.
    EXPECT_EQ(CZPH_AnimData().Save(folder.Unix("e.zpd").c_str()), plat::E_FAIL);

    CountingLocator locator;
    locator.AddSearchDir(folder.Path().c_str());
    CZPH_AnimData loaded;
    EXPECT_EQ(loaded.Load(&set, "d.zpd", locator, 0), plat::S_OK);
    // Data is only read against a set.
    EXPECT_EQ(loaded.Load(nullptr, "d.zpd", locator, 0), plat::E_FAIL);
    EXPECT_EQ(loaded.Load(&set, "none.zpd", locator, 0), plat::E_FAIL);
    // Buffers are released on success and on failure alike.
    EXPECT_EQ(locator.given, locator.taken);
}

TEST(AnimData, MalformedAndForeignDataIsRefusedAndTheDataKept) {
    CZPH_AnimSet set;
    ASSERT_EQ(Parse(set, datagen::WriteAnimFile(datagen::MakeSkeleton(3, 2, 4))), plat::S_OK);
    const datagen::AnimDataDesc desc = DataDesc();
    const std::vector<uint8_t> good = datagen::WriteAnimData(desc);
    auto patched = [&good](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        Put32(b, at, v);
        return b;
    };
    datagen::AnimDataDesc shortBoxes = desc;
    // One box short of the two animations.
    shortBoxes.boxes.pop_back();
    struct Case { const char* what; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {"magic", patched(0, 0x44415058)},
        {"version", patched(4, 101)},
        {"a bone count unlike the set's", patched(8, 4)},
        {"an animation count unlike the set's", patched(12, 1)},
        {"a chunk shorter than its records", datagen::WriteAnimData(shortBoxes)},
        {"a chunk size of 4", patched(20, 4)},
        {"a chunk past the data", patched(20, 1000)},
    };
    CZPH_AnimData data;
    ASSERT_EQ(data.Parse(&set, good.data(), good.size(), 0), plat::S_OK);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each refusal leaves the data read earlier in place.
        EXPECT_EQ(data.Parse(&set, c.bytes.data(), c.bytes.size(), 1), plat::E_FAIL);
        ASSERT_EQ(data.BonePositions().size(), 3u);
        EXPECT_EQ(data.AnimBoxes().size(), 2u);
    }
    // A null set is refused.
    EXPECT_EQ(data.Parse(nullptr, good.data(), good.size(), 0), plat::E_FAIL);
    const std::vector<size_t> ends = ChunkEnds(good, 16);
    for (size_t size = 0; size < good.size(); ++size) {
        // The header alone, or cut after a chunk, is a whole file with fewer chunks.
        if (size == 16 || Contains(ends, size))
            continue;
        ASSERT_EQ(data.Parse(&set, good.data(), size, 0), plat::E_FAIL) << size;
    }
    // After every refused cut, the first good parse is still there.
    EXPECT_EQ(data.AnimBoxes().size(), 2u);
}
