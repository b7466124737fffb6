/*
 * Tests ParseActionList and ParseAnimOffsets by feeding them text, either built by the datagen
 * writers or typed as raw strings, and checking the parsed table field by field. Line, Tail and
 * Raw describe one action line for datagen::ActionListText. Parse runs the parser and checks its
 * result code. ExpectAction compares one parsed CZPH_Action with an ExpectedAction. Most tests are
 * tables of cases, each run under SCOPED_TRACE so a failure names its case.
 */
#include "Engine/character/ActionList.h"

#include "tools/datagen/ActionListWriters.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using datagen::ActionLineDesc;
using datagen::ActionListDesc;

// blend and vfx default to 0, so a case that lists only indices also expects no blend and no
// effect.
struct ExpectedAction {
    std::vector<int32_t> anims;
    int32_t blend = 0;
    int32_t vfx = 0;
};

// EXPECT rather than ASSERT keeps going on a wrong result code, so the caller can still check what
// was parsed into the returned file.
CZPH_ActionListFile Parse(const std::string& text, plat::HRESULT expected = plat::S_OK) {
    CZPH_ActionListFile file;
    EXPECT_EQ(ParseActionList(text.data(), text.size(), file), expected);
    return file;
}

// Leaves withTail unset, so the writer emits only the count and the indices.
ActionLineDesc Line(std::vector<int32_t> anims) {
    ActionLineDesc line;
    line.anims = std::move(anims);
    return line;
}

// withTail makes the writer append blend and vfx after the indices, even when both are 0.
ActionLineDesc Tail(std::vector<int32_t> anims, int32_t blend, int32_t vfx) {
    ActionLineDesc line = Line(std::move(anims));
    line.withTail = true;
    line.blend = blend;
    line.vfx = vfx;
    return line;
}

// Raw text goes out verbatim, for malformed lines that a line description cannot express.
ActionLineDesc Raw(const char* text) {
    ActionLineDesc line;
    line.raw = text;
    return line;
}

// A count mismatch returns from this helper at once, so anims is never indexed beyond what was
// parsed; the calling test goes on.
void ExpectAction(const CZPH_Action& got, const ExpectedAction& want) {
    ASSERT_EQ(got.count, static_cast<int32_t>(want.anims.size()));
    for (size_t i = 0; i < want.anims.size(); ++i) EXPECT_EQ(got.anims[i], want.anims[i]) << "index " << i;
    EXPECT_EQ(got.blend, want.blend);
    EXPECT_EQ(got.vfx, want.vfx);
}

} // namespace

struct ActionLineCase {
    const char* what;
    ActionLineDesc line;
    ExpectedAction expected;
};

TEST(ActionList, ReadsEachActionLine) {
    const ActionLineCase cases[] = {
        {"indices only", Line({4, 5, 6}), {{4, 5, 6}}},
        {"blend and effect", Tail({1, 2}, 1, 77), {{1, 2}, 1, 77}},
        {"effect id 0", Tail({3}, 0, 0), {{3}}},
        {"negative index kept for the player to refuse", Line({-2}), {{-2}}},
        {"indices past the tenth dropped", Tail({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 1, 5),
         {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, 1, 5}},
        {"blend then a word: effect not stored", Raw("1 7 1 fire"), {{7}, 1, 0}},
        {"a word after the indices ends the line", Raw("2 7 8 fast 1 9"), {{7, 8}}},
        {"blend alone is broken", Raw("1 7 1"), {{}}},
        {"count 0", Raw("0 1 2"), {{}}},
        {"negative count", Raw("-1 4"), {{}}},
        {"count not a number", Raw("two 1 2"), {{}}},
        {"index missing", Raw("3 1 2"), {{}}},
        {"index not a number", Raw("2 1 run"), {{}}},
        {"empty line", Raw(" "), {{}}},
        {"decimal words read as integers", Raw("1 +3.9 1.5 -7"), {{3}, 1, -7}},
    };
    for (const ActionLineCase& c : cases) {
        SCOPED_TRACE(c.what);
        ActionListDesc desc;
        // The line under test sits between two good ones, which keep their numbers.
        desc.modes = {{"walk", {Line({1}), c.line, Line({2})}}};
        const CZPH_ActionListFile file = Parse(datagen::ActionListText(desc));
        // Three actions even for a broken middle line: a bad line becomes an empty entry instead
        // of being dropped, so the good line after it stays at index 2.
        ASSERT_EQ(file.modes.size(), 1u);
        ASSERT_EQ(file.modes[0].actions.size(), 3u);
        ExpectAction(file.modes[0].actions[0], {{1}});
        ExpectAction(file.modes[0].actions[1], c.expected);
        ExpectAction(file.modes[0].actions[2], {{2}});
    }
}

// defaultVfx is -1 when the text sets no effect. actionsPerMode holds one action count per
// expected mode, in file order.
struct ActionFileCase {
    const char* what;
    std::string text;
    plat::HRESULT result;
    int32_t defaultVfx;
    std::vector<size_t> actionsPerMode;
};

// A 'vfx' followed by a word stops reading with S_OK, so the second mode is never seen. A 'vfx'
// with nothing after it fails with E_FAIL and keeps no modes.
TEST(ActionList, ReadsModesAndTheDefaultEffect) {
    const ActionFileCase cases[] = {
        {"vfx with a number", "vfx 12\r\nmode a ( action 1 0\r\n)\r\n", plat::S_OK, 12, {1}},
        {"vfx in capitals", "VFX 3 MODE ( ACTION 1 0\r\n )", plat::S_OK, 3, {1}},
        {"vfx with a word ends the text", "mode ( action 1 0\r\n) vfx none mode ( action 1 1\r\n)", plat::S_OK, -1, {1}},
        {"vfx as the last word fails", "mode ( action 1 0\r\n) vfx", plat::E_FAIL, -1, {}},
        {"modes numbered in file order", "mode a ( action 1 0\r\n) mode b ( ) mode c ( action 1 1\r\naction 1 2\r\n)",
         plat::S_OK, -1, {1, 0, 2}},
        {"words before the bracket skipped", "mode stand still action ( action 1 0\r\n)", plat::S_OK, -1, {1}},
        {"end of the text closes a mode", "mode ( action 1 0\r\n action 1 1", plat::S_OK, -1, {2}},
        {"words outside modes skipped", "hello 3 ( ) mode ( action 1 0\r\n)", plat::S_OK, -1, {1}},
        {"comment lines skipped", "// mode ( action 1 0\r\nmode ( action 1 0\r\n)", plat::S_OK, -1, {1}},
        {"a bracket on the action line is part of it", "mode ( action 1 0 )\r\n action 1 1\r\n)", plat::S_OK, -1, {2}},
        {"empty text", "", plat::S_OK, -1, {}},
    };
    for (const ActionFileCase& c : cases) {
        SCOPED_TRACE(c.what);
        const CZPH_ActionListFile file = Parse(c.text, c.result);
        EXPECT_EQ(file.defaultVfx, c.defaultVfx);
        ASSERT_EQ(file.modes.size(), c.actionsPerMode.size());
        for (size_t m = 0; m < c.actionsPerMode.size(); ++m) EXPECT_EQ(file.modes[m].actions.size(), c.actionsPerMode[m]);
    }
}

TEST(ActionList, RoundTripsThroughTheWriter) {
    ActionListDesc desc;
    desc.defaultVfx = 41;
    desc.modes = {{"peace", {Line({0}), Line({1, 2}), Tail({2}, 1, 0), Tail({3, 4, 5}, 0, 8)}},
                  {"battle", {Line({6}), Line({7}), Line({8}), Tail({0, 6}, 1, 9)}}};
    const CZPH_ActionListFile file = Parse(datagen::ActionListText(desc));
    EXPECT_EQ(file.defaultVfx, 41);
    ASSERT_EQ(file.modes.size(), desc.modes.size());
    for (size_t m = 0; m < desc.modes.size(); ++m) {
        ASSERT_EQ(file.modes[m].actions.size(), desc.modes[m].actions.size());
        for (size_t a = 0; a < desc.modes[m].actions.size(); ++a) {
            const ActionLineDesc& line = desc.modes[m].actions[a];
            ExpectAction(file.modes[m].actions[a], {line.anims, line.blend, line.vfx});
        }
    }
}

// The bad text parses two modes and then fails on the trailing vfx. The table still holds the
// earlier result (effect 5, one mode), so a failed parse writes nothing into the target.
TEST(ActionList, FailedTextLeavesTheTableAsItWas) {
    CZPH_ActionListFile file;
    const std::string good = "vfx 5 mode ( action 1 0\r\n)";
    ASSERT_EQ(ParseActionList(good.data(), good.size(), file), plat::S_OK);
    const std::string bad = "vfx 6 mode ( ) mode ( ) vfx";
    EXPECT_EQ(ParseActionList(bad.data(), bad.size(), file), plat::E_FAIL);
    EXPECT_EQ(file.defaultVfx, 5);
    EXPECT_EQ(file.modes.size(), 1u);
}

// Every entry starts at 9, so an expected 9 means the animation was not touched.
struct OffsetCase {
    const char* what;
    std::string text;
    std::vector<float> x;                                   // per animation, of three
};

// Offsets come in groups of four words: an animation index, then x, y and z. In "0 fast 1 1 1 6 0
// 0" the bad value drops the whole first group of four, and reading goes on at "1 6 0 0", which
// sets animation 1's x to 6. In "1 7 7 7 2 8 8" the second group lacks a word, so only animation 1
// changes.
TEST(AnimOffsets, SetsTheGroupsThatFit) {
    const OffsetCase cases[] = {
        {"written groups", datagen::AnimOffsetText({{0, 1.5f, 0, 0}, {2, -3.25f, 0, 0}}), {1.5f, 9, -3.25f}},
        {"index at the count skipped", "3 1 1 1 1 2 2 2", {9, 2, 9}},
        {"negative index skipped", "-1 5 5 5 0 4 4 4", {4, 9, 9}},
        {"index not a number skipped", "one 5 5 5 2 4 4 4", {9, 9, 4}},
        {"value not a number skipped", "0 fast 1 1 1 6 0 0", {9, 6, 9}},
        {"group cut short ends the text", "1 7 7 7 2 8 8", {9, 7, 9}},
        {"integers read as reals", "0 3 0 0", {3, 9, 9}},
    };
    for (const OffsetCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Vector3> offsets(3, Vector3(9.0f, 9.0f, 9.0f));
        ParseAnimOffsets(c.text.data(), c.text.size(), offsets);
        for (size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(offsets[i].x, c.x[i]) << "animation " << i;
    }
}

// Animation 0 gets no group, so it keeps its 0 on every axis.
TEST(AnimOffsets, RoundTripsAllThreeAxes) {
    std::vector<Vector3> offsets(2, Vector3(0.0f, 0.0f, 0.0f));
    const std::string text = datagen::AnimOffsetText({{1, 0.5f, -2.0f, 12.75f}});
    ParseAnimOffsets(text.data(), text.size(), offsets);
    EXPECT_FLOAT_EQ(offsets[1].x, 0.5f);
    EXPECT_FLOAT_EQ(offsets[1].y, -2.0f);
    EXPECT_FLOAT_EQ(offsets[1].z, 12.75f);
    EXPECT_FLOAT_EQ(offsets[0].x, 0.0f);
}
