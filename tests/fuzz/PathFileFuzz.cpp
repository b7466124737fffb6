// Path files: raw bytes, then shaped files spoiled as the bytes say. A file refused leaves the set as it
// was; one accepted is evaluated at awkward times.
#include "AnimFuzzShapes.h"
#include "Engine/model/PathSet.h"
#include "FuzzSeeds.h"

using namespace animfuzz;

namespace {

// Plays one entry, then evaluates it at each time in the table: zero, a value from the input, huge
// magnitudes of both signs, NaN and infinity.
void Play(CZPH_PathSet& paths, plat::ByteReader& in) {
    const float times[] = {0.0f, Value(in), 1e30f, -1e30f, std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity()};
    CZPH_AnimChannel state;
    // The index runs from 0 to EntryCount() inclusive, so one past the last entry is tried too:
    // with 2 entries, a byte of 7 gives 7 % 3 = 1.
    paths.Play(static_cast<int32_t>(in.U8()) % (paths.EntryCount() + 1), Value(in), in.U8() & 1, state);
    state.mode = in.U8() & 1 ? 3 : 2;
    state.blendLength = Value(in);
    for (float t : times) {
        Matrix4 m;
        Vector3 p, s;
        Quaternion q;
        paths.Evaluate(state, t, m);
        paths.EvaluateParts(state, t, p, q, s);
        // The key index runs from -1 to 254, below and beyond any entry's keys.
        paths.GetKey(static_cast<int32_t>(in.U8()) - 1, p, q);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The same bytes feed the raw parse and, through this reader, the shaped file's choices.
    plat::ByteReader in(data, size);
    CZPH_PathSet paths;
    if (paths.Parse(data, size) != plat::S_OK)
        Check(paths.EntryCount() == 0);
    else
        Play(paths, in);

    const uint32_t version = in.U8() & 1 ? 101 : 100;
    std::vector<datagen::PathEntryDesc> entries(1 + in.U8() % 3);
    for (datagen::PathEntryDesc& e : entries) {
        e.msPerFrame = in.U8();
        e.hasScale = in.U8() & 1;
        // Each entry gets 0 to 4 frames, each with one position, rotation and scale: a byte of 7
        // gives 2.
        for (uint32_t f = in.U8() % 5; f > 0; --f) {
            e.positions.push_back(Vec(in));
            e.rotations.push_back(datagen::AboutZ(Value(in)));
            e.scales.push_back(Vec(in));
        }
    }
    std::vector<uint8_t> bytes = datagen::WritePathFile(version, entries);
    Spoil(in, bytes);
    // A refused parse must keep the set from before, whether that is the raw file's entries or
    // none.
    const int32_t before = paths.EntryCount();
    if (paths.Parse(bytes.data(), bytes.size()) != plat::S_OK)
        Check(paths.EntryCount() == before);
    // Runs whether or not this parse succeeded, so the new set, the earlier one or an empty one is
    // evaluated.
    Play(paths, in);
    return 0;
}

// Path files of both versions, with and without scale keys, read raw and shaping the files after them.
std::vector<std::vector<uint8_t>> FuzzSeeds() {
    std::vector<datagen::PathEntryDesc> entries(2);
    entries[0].name = "walk";
    entries[1].name = "turn";
    entries[1].msPerFrame = 40;
    entries[1].hasScale = true;
    for (uint32_t f = 0; f < 4; ++f) {
        for (datagen::PathEntryDesc& e : entries) {
            e.positions.push_back({static_cast<float>(f), 0.0f, 0.5f * static_cast<float>(f)});
            e.rotations.push_back(datagen::AboutZ(0.2f * static_cast<float>(f)));
            e.scales.push_back({1.0f, 1.0f + 0.1f * static_cast<float>(f), 1.0f});
        }
    }
    // Identical entries in both versions.
    return {datagen::WritePathFile(100, entries), datagen::WritePathFile(101, entries)};
}
