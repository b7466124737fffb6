/*
 * Tests the key-event table's stored form, how it reads from a byte buffer and how its tracks are
 * edited, and FireKeyEvents, which sends a track's events between two times to a handler. Tables
 * are built by reading bytes from Stored and compared through Contents, which writes them back
 * out, so every check of what a table holds goes through WriteToFile. A read that is refused is
 * expected to leave the table exactly as it was.
 */
#include "Engine/model/KeyEventTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Stored tracks, one list of event times per track; event k of track i has type 100 * (i + 1) + k and the
// arguments 1, 2, 3.
std::vector<uint8_t> Stored(const std::vector<std::vector<float>>& tracks) {
    // Layout: a track count, then for each track its event count followed by 20-byte events (a
    // type, three arguments and a float time), all as little-endian 32-bit words, as the expected
    // bytes below show.
    plat::ByteWriter w;
    w.U32(static_cast<uint32_t>(tracks.size()));
    for (size_t i = 0; i < tracks.size(); ++i) {
        w.U32(static_cast<uint32_t>(tracks[i].size()));
        for (size_t k = 0; k < tracks[i].size(); ++k) {
            w.U32(static_cast<uint32_t>(100 * (i + 1) + k));
            w.U32(1);
            w.U32(2);
            w.U32(3);
            w.F32(tracks[i][k]);
        }
    }
    return w.Data();
}

// Keeps only the first size bytes, giving the partial buffers that the refusal cases feed in.
std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t size) {
    bytes.resize(size);
    return bytes;
}

// Appends bytes of 0xAB after the data, to show that a read stops where its counts end.
std::vector<uint8_t> Extended(std::vector<uint8_t> bytes, size_t extra) {
    bytes.insert(bytes.end(), extra, 0xAB);
    return bytes;
}

// Raw words, for hand-built buffers whose counts disagree with their length.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    plat::ByteWriter w;
    for (uint32_t v : words)
        w.U32(v);
    return w.Data();
}

// What a table holds, as its stored form: the observable content.
std::vector<uint8_t> Contents(const CZPH_KeyEventTable& table) {
    plat::ByteWriter w;
    table.WriteToFile(w);
    return w.Data();
}

// Grow(1) gives the table a slot to read into; with no slots, ReadFromBuffer reads nothing yet
// returns S_OK, as the first read case shows. Reading at slot 0 then replaces that slot with all
// the stored tracks.
CZPH_KeyEventTable TableOf(const std::vector<std::vector<float>>& tracks) {
    CZPH_KeyEventTable table;
    table.Grow(1);
    const std::vector<uint8_t> data = Stored(tracks);
    EXPECT_EQ(table.ReadFromBuffer(data.data(), data.size(), 0), plat::S_OK);
    return table;
}

struct Recorder : CZPH_EventHandler {
    // The mode argument is kept as an offset: the cases below expect it to be the end of the
    // interval minus the event's time, for example 1.0 - 0.5 = 0.5.
    void OnEvent(CZPH_EngineEvent* event, float mode, void* object) override {
        sent.push_back({event->type, mode});
        EXPECT_EQ(object, nullptr);
    }
    struct Sent {
        uint32_t type;
        float offset;
        // Offsets match within 1e-6, since they come from a float subtraction.
        bool operator==(const Sent& o) const { return type == o.type && std::fabs(offset - o.offset) < 1e-6f; }
    };
    std::vector<Sent> sent;
};

} // namespace

TEST(KeyEventTable, StoredLayoutIsCountsThenTwentyByteEvents) {
    const CZPH_KeyEventTable table = TableOf({{0.5f}, {}});
    const std::vector<uint8_t> expected = {
        2, 0, 0, 0,                                       // tracks
        1, 0, 0, 0,                                       // events of track 0
        100, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, // type and arguments
        0x00, 0x00, 0x00, 0x3F,                           // time 0.5
        0, 0, 0, 0,                                       // events of track 1
    };
    EXPECT_EQ(Contents(table), expected);
    plat::ByteWriter range;
    // The range is given as a first track and a count: track 1 alone gives a count of 1, then its
    // event count of 0.
    table.WriteRangeToFile(range, 1, 1);
    EXPECT_EQ(range.Data(), Words({1, 0}));
    plat::ByteWriter outside;
    // A range that reaches past the last track writes nothing at all, not even a count.
    table.WriteRangeToFile(outside, 1, 2);
    EXPECT_EQ(outside.Size(), 0u);
}

TEST(KeyEventTable, ReadFromBufferAcceptsOnlyDataThatHoldsWhatItsCountsClaim) {
    const std::vector<uint8_t> two = Stored({{0.5f, 1.0f}, {2.0f}});
    std::vector<uint8_t> afterEmptyFirst = Words({3, 0});
    // Builds what reading into slot 1 of three should give: a count of 3, an empty first track,
    // then the two stored tracks without their own count.
    afterEmptyFirst.insert(afterEmptyFirst.end(), two.begin() + 4, two.end());
    struct Case {
        const char* what;
        int32_t tracksBefore;
        std::vector<uint8_t> data;
        int32_t first;
        plat::HRESULT result;
        std::vector<uint8_t> after;                       // the table's contents afterwards
    };
    // Every refused case leaves the two empty tracks that Grow made. "second track missing" cuts
    // 24 bytes, which is the last track's 4-byte count plus its one 20-byte event. "tracks would
    // not fit" starts at slot 1, so two tracks would need slots 1 and 2 of a table that has only
    // two.
    const Case cases[] = {
        {"empty table reads nothing", 0, two, 0, plat::S_OK, Words({0})},
        {"first slot 0 replaces the tracks", 3, two, 0, plat::S_OK, two},
        {"read into the slots after the first", 3, two, 1, plat::S_OK, afterEmptyFirst},
        {"no tracks stored", 2, Words({0}), 0, plat::S_OK, Words({0})},
        {"bytes after the data are left alone", 1, Extended(two, 7), 0, plat::S_OK, two},
        {"empty buffer", 2, {}, 0, plat::E_FAIL, Stored({{}, {}})},
        {"track count cut short", 2, Cut(two, 3), 0, plat::E_FAIL, Stored({{}, {}})},
        {"track count above the bytes", 2, Words({3, 0, 0}), 0, plat::E_FAIL, Stored({{}, {}})},
        {"huge track count", 2, Words({0xFFFFFFFFu, 0}), 0, plat::E_FAIL, Stored({{}, {}})},
        {"event count above the bytes", 2, Words({1, 2, 0, 0, 0, 0, 0}), 0, plat::E_FAIL, Stored({{}, {}})},
        {"huge event count", 2, Words({1, 0x80000000u}), 0, plat::E_FAIL, Stored({{}, {}})},
        {"last event cut short", 2, Cut(two, two.size() - 1), 0, plat::E_FAIL, Stored({{}, {}})},
        {"second track missing", 2, Cut(two, two.size() - 24), 0, plat::E_FAIL, Stored({{}, {}})},
        {"tracks would not fit the table", 2, two, 1, plat::E_FAIL, Stored({{}, {}})},
        {"negative first slot", 2, two, -1, plat::E_FAIL, Stored({{}, {}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CZPH_KeyEventTable table;
        table.Grow(c.tracksBefore);
        EXPECT_EQ(table.ReadFromBuffer(c.data.data(), c.data.size(), c.first), c.result);
        EXPECT_EQ(Contents(table), c.after);
    }
}

TEST(KeyEventTable, EveryTruncationIsRefusedAndLosesNothing) {
    const std::vector<uint8_t> full = Stored({{0.1f, 0.2f}, {}, {0.3f}});
    CZPH_KeyEventTable table = TableOf({{9.0f}});
    const std::vector<uint8_t> before = Contents(table);
    // Every shorter prefix of a valid buffer, including the empty one and cuts that fall between
    // tracks, must be refused with the table's single track left untouched.
    for (size_t size = 0; size < full.size(); ++size) {
        const std::vector<uint8_t> cut = Cut(full, size);
        ASSERT_EQ(table.ReadFromBuffer(cut.data(), cut.size(), 0), plat::E_FAIL) << size;
        ASSERT_EQ(Contents(table), before) << size;
    }
    // The whole buffer then replaces the table's contents entirely.
    EXPECT_EQ(table.ReadFromBuffer(full.data(), full.size(), 0), plat::S_OK);
    EXPECT_EQ(Contents(table), full);
}

TEST(KeyEventTable, GrowRemoveSwapAndCopy) {
    CZPH_KeyEventTable table = TableOf({{0.1f}, {0.2f, 0.3f}});
    // Grow adds that many empty tracks after the existing ones, so two tracks become five.
    table.Grow(3);
    EXPECT_EQ(Contents(table), Stored({{0.1f}, {0.2f, 0.3f}, {}, {}, {}}));

    // Swap with index 9 is ignored, and of the two removals only one track goes, so five tracks
    // become four with the swapped pair still first.
    table.Swap(0, 1);
    table.Swap(0, 9);
    table.RemoveAt(2);
    table.RemoveAt(-1);
    // Swapping moves the events with their times; the types name the track they were read into.
    ASSERT_EQ(table.Count(), 4);
    EXPECT_EQ(table.Track(0).events.size(), 2u);
    EXPECT_EQ(table.Track(0).events[0].event.type, 200u);
    EXPECT_EQ(table.Track(1).events[0].event.type, 100u);
    EXPECT_TRUE(table.Track(2).events.empty());

    CZPH_KeyEventTable copy;
    // CopyFrom gives the copy its own tracks: freeing the source afterwards leaves the copy's four
    // tracks and their times intact.
    copy.CopyFrom(table);
    table.Free();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(copy.Count(), 4);
    EXPECT_EQ(copy.Track(0).events[1].time, 0.3f);

    struct Case { const char* what; int32_t index; };
    // On a one-track table, every index, in range or not, leaves the table empty.
    const Case single[] = {{"index 0", 0}, {"index past the end", 5}, {"negative index", -3}};
    for (const auto& c : single) {
        SCOPED_TRACE(c.what);
        CZPH_KeyEventTable one = TableOf({{0.4f}});
        one.RemoveAt(c.index);
        EXPECT_EQ(one.Count(), 0);
    }
}

TEST(FireKeyEvents, SendsTheEventsWithinBothEnds) {
    using Sent = Recorder::Sent;
    // Each case reads one track and lists the expected sends as type and offset; types 100, 101
    // and so on are the events in time order.
    struct Case { const char* what; std::vector<float> times; float t0, t1; std::vector<Sent> sent; };
    // Both ends count, so an event lying exactly on one interval's end is sent again when the next
    // interval starts there. In "stops at the first later event", times 0.5 and 0.9 lie in [0.3,
    // 0.9] and go out with offsets 0.9 - 0.5 = 0.4 and 0.
    const Case cases[] = {
        {"both ends inclusive", {0.5f, 1.0f}, 0.5f, 1.0f, {{100, 0.5f}, {101, 0.0f}}},
        {"the event at the end is sent again", {0.5f, 1.0f}, 1.0f, 2.0f, {{101, 1.0f}}},
        {"start after every event", {0.5f, 1.0f}, 1.5f, 3.0f, {}},
        {"interval before every event", {0.5f, 1.0f}, 0.0f, 0.4f, {}},
        {"interval between two events", {0.5f, 1.0f}, 0.6f, 0.9f, {}},
        {"stops at the first later event", {0.2f, 0.5f, 0.9f, 1.5f}, 0.3f, 0.9f, {{101, 0.4f}, {102, 0.0f}}},
        {"no events", {}, 0.0f, 10.0f, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CZPH_KeyEventTable table = TableOf({c.times});
        Recorder recorder;
        FireKeyEvents(table.Track(0), &recorder, c.t0, c.t1);
        EXPECT_EQ(recorder.sent, c.sent);
    }
}
