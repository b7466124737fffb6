// Effect files through the datagen writer: every kind round trips, the older layouts read through their
// version gates, and malformed files are refused without reading past their bytes.
#include "Engine/world/VFXFile.h"
#include "tools/datagen/VFXFileWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using datagen::VfxElement;
using datagen::VfxFile;

// Every word not set below holds 100 plus its index, so a value read back names the word it came
// from, as kVariations reading 123 and kPerBurst reading 120 show. The particle count is 40, below
// the 10000 limit tested later. The frame time is 0.25 seconds. The start-frame range is 0, so
// that its reading as 1 can be seen.
std::array<uint32_t, 24> EmitterBlock() {
    std::array<uint32_t, 24> w{};
    for (uint32_t i = 0; i < 24; ++i) w[i] = 100 + i;
    w[CZPH_VFXFile::kParticleCount] = 40;
    w[CZPH_VFXFile::kSecondsPerFrame] = datagen::VfxFloatWord(0.25f);
    w[CZPH_VFXFile::kStartFrameRange] = 0;
    return w;
}

// One element of each kind, with names, attachments and keys.
VfxFile EveryKind(uint32_t version) {
    // Kinds 1 to 6 come in order, so the element index is the kind minus one, as the tests index
    // them. Backslashed paths are given so that the reader keeping only the file part for kinds 1
    // and 2 can be seen.
    VfxFile f;
    f.version = version;
    f.flags = 5;
    f.duration = 2.5f;
    f.radius = 300.0f;
    VfxElement model;
    model.kind = 1;
    model.name = "halo";
    model.model = "Models\\Halo.zms";
    model.path = "paths\\spin.pth";
    model.local = datagen::SceneIdentity(1, 2, 3);
    model.timeOffset = 0.5f;
    model.keys = {datagen::VfxColourKey(0, 0, 1, 1, 0, 0), datagen::VfxColourKey(0.5f, 1, 0.5f, 0, 1, 0)};
    VfxElement anim;
    anim.kind = 2;
    anim.attachMode = 2;
    anim.parent = 3;
    anim.bone = "Bip01 R Hand";
    anim.model = "m\\sword.zms";
    anim.animationSet = "m\\sword.zal";
    anim.animationOffset = 0.75f;
    anim.keys = {datagen::VfxAnimKey(0, 0, 1, 2, 1, 1, 1, 0.125f)};
    VfxElement sprite;
    sprite.kind = 3;
    sprite.attachMode = 1;
    sprite.parent = 0;
    sprite.bone = "unused";
    sprite.texture = "fx\\spark.dds";
    sprite.shader = "Add.ush";
    sprite.stage = 7;
    sprite.frameCount = 4;
    sprite.frameSize = 64;
    sprite.frameRate = 10.0f;
    sprite.size = 3.0f;
    sprite.startFrame = 2;
    sprite.keys = {datagen::VfxSpriteKey(0, 0, 3, 1, 1, 1, 1), datagen::VfxSpriteKey(0.25f, 0, 6, 0, 1, 1, 1)};
    VfxElement emitter;
    emitter.kind = 4;
    emitter.texture = "fx\\smoke.dds";
    emitter.emitter = EmitterBlock();
    emitter.keys = {datagen::VfxEmitterKey(0, 1, 0, -9.8f, 0, 3, 0.5f, 2.0f)};
    VfxElement ribbon;
    ribbon.kind = 5;
    ribbon.texture = "fx\\trail.tex";
    ribbon.shader = "fx\\Trail.ush";
    ribbon.stage = 2;
    ribbon.textureHalf = 1;
    ribbon.segments = 20;
    ribbon.halfWidth = 4.0f;
    ribbon.interval = 0.05f;
    ribbon.keys = {datagen::VfxColourKey(0, 2, 1, 1, 1, 1)};
    VfxElement facing;
    facing.kind = 6;
    facing.name = "glint";
    facing.texture = "fx\\glint.dds";
    facing.size = 8.0f;
    facing.startFrame = 1;
    facing.threshold = -1.0f;
    f.elements = {model, anim, sprite, emitter, ribbon, facing};
    f.tracks = {{{0x100, 7, 0, 0, 0.5f}, {0x80, 3, 0, 0, 1.0f}}};
    return f;
}

// The file is returned whatever the result, so callers that only check the code may drop it.
CZPH_VFXFile Read(const std::vector<uint8_t>& bytes, plat::HRESULT expected = plat::S_OK) {
    CZPH_VFXFile file;
    // An exact-size copy, so that a read past the end is the sanitizer's to see.
    std::vector<uint8_t> copy(bytes);
    EXPECT_EQ(file.Read(copy.data(), copy.size()), expected);
    return file;
}

// The offset of record i (elements and others in file order).
size_t RecordAt(const std::vector<uint8_t>& bytes, size_t index) {
    // Records follow the header back to back, and the second word of each is its whole length
    // including the 8-byte head, so adding lengths walks from record to record. The element
    // records come first and the event record follows them, so index 6 is the event record here,
    // and one index past the last record gives the end of the data.
    size_t at = CZPH_VFXFile::kHeaderSize;
    for (size_t i = 0; i < index; ++i) {
        uint32_t length;
        std::memcpy(&length, &bytes[at + 4], 4);
        at += length;
    }
    return at;
}

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); }

TEST(VFXFile, EveryKindRoundTripsAtVersion108) {
    const CZPH_VFXFile f = Read(datagen::WriteVfxFile(EveryKind(108)));
    EXPECT_EQ(f.version, 108u);
    EXPECT_EQ(f.flags, 5u);
    EXPECT_FLOAT_EQ(f.duration, 2.5f);
    EXPECT_FLOAT_EQ(f.radius, 300.0f);
    ASSERT_EQ(f.elements.size(), 6u);

    const auto& model = f.elements[0];
    EXPECT_EQ(model.kind, 1u);
    EXPECT_EQ(model.name, "halo");
    EXPECT_EQ(model.model, "Halo.zms");                        // file-name parts for kinds 1 and 2
    EXPECT_EQ(model.path, "spin.pth");
    EXPECT_FLOAT_EQ(model.local.m[3][1], 2.0f);
    EXPECT_FLOAT_EQ(model.timeOffset, 0.5f);
    ASSERT_EQ(model.keys.size(), 2u);
    EXPECT_FLOAT_EQ(model.keys[1].time, 0.5f);
    // The inverse span comes from the key times. Key 1 at 0.5 after key 0 at 0 gives 1 / 0.5 = 2.
    // The sprite's second key at 0.25 after 0 gives 4.
    EXPECT_FLOAT_EQ(model.keys[1].inverseSpan, 2.0f);
    EXPECT_EQ(model.keys[1].U(0), 1u);
    EXPECT_FLOAT_EQ(model.keys[1].F(3), 1.0f);

    const auto& anim = f.elements[1];
    EXPECT_EQ(anim.attachMode, 2u);
    EXPECT_EQ(anim.parent, 3);
    EXPECT_EQ(anim.bone, "Bip01 R Hand");
    EXPECT_EQ(anim.animationSet, "sword.zal");
    EXPECT_FLOAT_EQ(anim.animationOffset, 0.75f);
    ASSERT_EQ(anim.keys.size(), 1u);
    EXPECT_EQ(anim.keys[0].U(2), 2u);
    EXPECT_FLOAT_EQ(anim.keys[0].F(6), 0.125f);

    const auto& sprite = f.elements[2];
    EXPECT_EQ(sprite.attachMode, 1u);
    EXPECT_EQ(sprite.parent, 0);
    EXPECT_EQ(sprite.bone, "unused");                          // the kind-3 prefix order
    EXPECT_EQ(sprite.sheet.texture, "fx\\spark.dds");          // sheet names as stored
    EXPECT_EQ(sprite.sheet.shader, "Add.ush");
    EXPECT_EQ(sprite.sheet.stage, 7u);
    EXPECT_EQ(sprite.sheet.frameCount, 4u);
    EXPECT_EQ(sprite.sheet.frameSize, 64u);
    EXPECT_FLOAT_EQ(sprite.frameRate, 10.0f);
    EXPECT_FLOAT_EQ(sprite.size, 3.0f);
    EXPECT_EQ(sprite.startFrame, 2u);
    EXPECT_FLOAT_EQ(sprite.keys[1].inverseSpan, 4.0f);
    EXPECT_FLOAT_EQ(sprite.keys[1].F(1), 6.0f);

    const auto& emitter = f.elements[3];
    EXPECT_EQ(emitter.emitter[CZPH_VFXFile::kParticleCount], 40u);
    EXPECT_EQ(emitter.emitter[CZPH_VFXFile::kVariations], 123u);
    EXPECT_EQ(emitter.emitter[CZPH_VFXFile::kStartFrameRange], 1u);        // 0 reads as 1
    float fps;
    std::memcpy(&fps, &emitter.emitter[CZPH_VFXFile::kFramesPerSecond], 4);
    EXPECT_FLOAT_EQ(fps, 4.0f);                                             // 1 / 0.25
    EXPECT_FLOAT_EQ(emitter.keys[0].F(2), -9.8f);
    EXPECT_EQ(emitter.keys[0].U(4), 3u);
    EXPECT_FLOAT_EQ(emitter.keys[0].F(6), 2.0f);

    const auto& ribbon = f.elements[4];
    EXPECT_EQ(ribbon.sheet.texture, "trail.tex");
    EXPECT_EQ(ribbon.sheet.shader, "Trail.ush");
    EXPECT_EQ(ribbon.sheet.stage, 2u);
    EXPECT_EQ(ribbon.textureHalf, 1u);
    EXPECT_EQ(ribbon.segments, 20u);
    EXPECT_FLOAT_EQ(ribbon.halfWidth, 4.0f);
    EXPECT_FLOAT_EQ(ribbon.interval, 0.05f);
    EXPECT_EQ(ribbon.keys[0].U(0), 2u);

    const auto& facing = f.elements[5];
    EXPECT_EQ(facing.name, "glint");
    EXPECT_EQ(facing.attachMode, 0u);
    // The facing element was written with no attachment, which reads back as mode 0 and parent -1.
    EXPECT_EQ(facing.parent, -1);
    EXPECT_FLOAT_EQ(facing.size, 8.0f);
    EXPECT_EQ(facing.startFrame, 1u);
    EXPECT_FLOAT_EQ(facing.threshold, -1.0f);

    ASSERT_EQ(f.events.Count(), 1);
    ASSERT_EQ(f.events.Track(0).events.size(), 2u);
    EXPECT_EQ(f.events.Track(0).events[0].event.type, 0x100u);
    EXPECT_FLOAT_EQ(f.events.Track(0).events[1].time, 1.0f);
}

TEST(VFXFile, RecordSizesFollowTheVersion) {
    // For every version from 100 to 108, each element record must be 8 head bytes plus the kind's
    // fixed part plus its keys. Kind 6 carries no keys at any version, and kind 5 carries none
    // before 102, so those count zero keys whatever the element holds.
    for (uint32_t version = 100; version <= 108; ++version) {
        SCOPED_TRACE(version);
        const VfxFile file = EveryKind(version);
        const std::vector<uint8_t> bytes = datagen::WriteVfxFile(file);
        for (size_t i = 0; i < file.elements.size(); ++i) {
            const VfxElement& e = file.elements[i];
            uint32_t length;
            std::memcpy(&length, &bytes[RecordAt(bytes, i) + 4], 4);
            const size_t keys = e.kind == 6 || (e.kind == 5 && version < 102) ? 0 : e.keys.size();
            EXPECT_EQ(length, 8 + datagen::VfxFixedSize(e.kind, version) +
                                  keys * datagen::VfxKeySize(e.kind, version));
        }
        EXPECT_EQ(Read(bytes).elements.size(), 6u);
    }
    // The offsets patched below are measured inside these fixed parts. For example, kind 1's key
    // count sits at 716, the last word of its 720 bytes, and kind 3's sits at 772 of 776.
    EXPECT_EQ(datagen::VfxFixedSize(1, 108), 720u);
    EXPECT_EQ(datagen::VfxFixedSize(2, 108), 980u);
    EXPECT_EQ(datagen::VfxFixedSize(3, 108), 776u);
    EXPECT_EQ(datagen::VfxFixedSize(4, 108), 860u);
    EXPECT_EQ(datagen::VfxFixedSize(5, 108), 772u);
    EXPECT_EQ(datagen::VfxFixedSize(6, 108), 440u);
}

// At version 100 no element carries a name or an attachment, so they read as empty, 0 and -1, and
// the later fields read as zero. The emitter falls back to one variation spanning all its frames,
// and ribbons have no keys and an interval of 0.03.
TEST(VFXFile, Version100HasNoPrefixesStartFrameOffsetsOrRibbonKeys) {
    const CZPH_VFXFile f = Read(datagen::WriteVfxFile(EveryKind(100)));
    for (const auto& e : f.elements) {
        SCOPED_TRACE(e.kind);
        EXPECT_EQ(e.name, "");
        EXPECT_EQ(e.attachMode, 0u);
        EXPECT_EQ(e.parent, -1);
    }
    EXPECT_EQ(f.elements[2].startFrame, 0u);
    EXPECT_FLOAT_EQ(f.elements[1].animationOffset, 0.0f);
    EXPECT_FLOAT_EQ(f.elements[1].keys[0].F(6), 0.0f);
    const auto& w = f.elements[3].emitter;
    EXPECT_EQ(w[CZPH_VFXFile::kPerBurst], 0u);
    EXPECT_EQ(w[CZPH_VFXFile::kSquareSize], 0u);
    EXPECT_EQ(w[CZPH_VFXFile::kFramesPerVariation], w[CZPH_VFXFile::kFrameTotal]);
    EXPECT_EQ(w[CZPH_VFXFile::kVariations], 1u);
    // Emitter keys keep their 28 bytes, but burst interval and square size read as 0.
    EXPECT_EQ(f.elements[3].keys[0].U(4), 3u);
    EXPECT_EQ(f.elements[3].keys[0].U(5), 0u);
    EXPECT_EQ(f.elements[3].keys[0].U(6), 0u);
    EXPECT_TRUE(f.elements[4].keys.empty());
    EXPECT_FLOAT_EQ(f.elements[4].interval, 0.03f);
}

// Each gate is tried at one version on either side. "gated" means the version predates the field,
// so the reader must give the old default.
struct GateCase { const char* what; uint32_t version; size_t element; bool gated; };

TEST(VFXFile, VersionGates) {
    const GateCase cases[] = {
        {"kind 3 start frame from 103", 102, 2, true},
        {"kind 3 start frame from 103", 103, 2, false},
        {"kind 4 block of 88 bytes at 104", 104, 3, true},
        {"kind 4 block of 96 bytes at 107", 107, 3, false},
        {"kind 2 keys of 24 bytes at 105", 105, 1, true},
        {"kind 2 keys of 28 bytes at 106", 106, 1, false},
        {"kind 5 without its interval at 107", 107, 4, true},
        {"kind 5 interval at 108", 108, 4, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CZPH_VFXFile f = Read(datagen::WriteVfxFile(EveryKind(c.version)));
        const auto& e = f.elements[c.element];
        // Where a case is gated, kind 3's start frame reads 0. Kind 4 reads 1 variation and 115
        // frames per variation but keeps kPerBurst at 120. Kind 2 loses its animation offset and
        // the key's F(6). Kind 5 falls back to an interval of 0.03. Words on both sides of a gate,
        // such as F(5) of the kind 4 and kind 2 keys, read the same either way.
        switch (e.kind) {
        case 3: EXPECT_EQ(e.startFrame, c.gated ? 0u : 2u); break;
        case 4:
            EXPECT_EQ(e.emitter[CZPH_VFXFile::kPerBurst], 120u);
            EXPECT_EQ(e.emitter[CZPH_VFXFile::kFramesPerVariation], c.gated ? 115u : 122u);
            EXPECT_EQ(e.emitter[CZPH_VFXFile::kVariations], c.gated ? 1u : 123u);
            EXPECT_FLOAT_EQ(e.keys[0].F(5), 0.5f);
            break;
        case 2:
            EXPECT_FLOAT_EQ(e.animationOffset, c.gated ? 0.0f : 0.75f);
            EXPECT_FLOAT_EQ(e.keys[0].F(6), c.gated ? 0.0f : 0.125f);
            EXPECT_FLOAT_EQ(e.keys[0].F(5), 1.0f);
            break;
        case 5: EXPECT_FLOAT_EQ(e.interval, c.gated ? 0.03f : 0.05f); break;
        }
    }
}

TEST(VFXFile, SkippedRecordsEventsAndRepairedAttachments) {
    // A kind 7 record is inserted second while the count stays 6. The reader steps over it by its
    // length, so the six known kinds still fill six places and each later element moves back one
    // index.
    VfxFile file = EveryKind(108);
    VfxElement other;
    other.kind = 7;
    other.raw = {1, 2, 3, 4, 5};
    file.elements.insert(file.elements.begin() + 1, other);
    file.count = 6;
    file.events = false;
    file.elements[3].attachMode = 1;                           // the sprite: a parent equal to the count
    file.elements[3].parent = 6;
    file.elements[2].parent = -4;                              // the bone-attached model: no bone
    const CZPH_VFXFile f = Read(datagen::WriteVfxFile(file));
    ASSERT_EQ(f.elements.size(), 6u);
    EXPECT_EQ(f.elements[1].kind, 2u);                         // kind 7 takes no element place
    EXPECT_EQ(f.elements[1].attachMode, 0u);
    EXPECT_EQ(f.elements[2].attachMode, 0u);
    EXPECT_EQ(f.elements[2].parent, -1);
    ASSERT_EQ(f.events.Count(), 1);                            // no event record: one empty track
    EXPECT_TRUE(f.events.Track(0).events.empty());

    // Fewer element records than counted leave empty entries; stored spans are not trusted.
    VfxFile sparse = EveryKind(108);
    // Eight entries are counted but only six element records are written, so entries 6 and 7 stay
    // empty with kind 0.
    sparse.count = 8;
    std::vector<uint8_t> bytes = datagen::WriteVfxFile(sparse);
    // The word patched lies in the first record, past the 716-byte fixed part, the key count and
    // one 28-byte key, and then one word into the second key. Whatever it holds, the second key's
    // inverse span still reads 2 from the key times.
    PutU32(bytes, RecordAt(bytes, 0) + 8 + 716 + 4 + 28 + 4, 0x7F7FFFFFu);
    const CZPH_VFXFile g = Read(bytes);
    ASSERT_EQ(g.elements.size(), 8u);
    EXPECT_EQ(g.elements[7].kind, 0u);
    EXPECT_FLOAT_EQ(g.elements[0].keys[1].inverseSpan, 2.0f);
}

// Only the first four bytes change, yet the version and elements still read, so those bytes are
// not compared with any fixed value.
TEST(VFXFile, AnyFourBytesServeAsTheMagic) {
    std::vector<uint8_t> bytes = datagen::WriteVfxFile(EveryKind(108));
    std::memcpy(bytes.data(), "XXXX", 4);
    const CZPH_VFXFile f = Read(bytes);
    EXPECT_EQ(f.version, 108u);
    EXPECT_EQ(f.elements.size(), 6u);
}

// Overlong names are cut, not refused, and the read stays inside the field. Eighty characters of
// name come back as 63, and the 32 written shader characters come back as 31.
TEST(VFXFile, NamesEndAtTheirField) {
    VfxFile file = EveryKind(108);
    file.elements[0].name = std::string(80, 'n');
    file.elements[2].shader = std::string(40, 's');           // written as its first 32 characters
    const CZPH_VFXFile f = Read(datagen::WriteVfxFile(file));
    EXPECT_EQ(f.elements[0].name, std::string(63, 'n'));
    EXPECT_EQ(f.elements[2].sheet.shader, std::string(31, 's'));
}

struct MalformedCase { const char* what; std::vector<uint8_t> bytes; };

// Writes a version-108 file of every kind and overwrites one 32-bit word. With record SIZE_MAX the
// offset counts from the file's start, which is how the header's count at 12 is reached. Otherwise
// the offset counts from the start of that record.
std::vector<uint8_t> Patched(size_t record, size_t offset, uint32_t value, size_t count = 6) {
    VfxFile file = EveryKind(108);
    file.count = static_cast<int32_t>(count);
    std::vector<uint8_t> bytes = datagen::WriteVfxFile(file);
    PutU32(bytes, record == SIZE_MAX ? offset : RecordAt(bytes, record) + offset, value);
    return bytes;
}

// The record's length cut to its kind's layout without the key count: the body is one word short.
std::vector<uint8_t> ShortBody(size_t record) {
    VfxFile file = EveryKind(108);
    for (auto& e : file.elements) e.keys.clear();
    std::vector<uint8_t> bytes = datagen::WriteVfxFile(file);
    const size_t at = RecordAt(bytes, record);
    uint32_t kind;
    std::memcpy(&kind, &bytes[at], 4);
    // Keys are cleared, so each record holds only its fixed part. The length field and the data
    // are then both cut one byte short of 8 plus the fixed size, and nothing follows the cut
    // record.
    PutU32(bytes, at + 4, static_cast<uint32_t>(8 + datagen::VfxFixedSize(kind, 108) - 1));
    bytes.resize(at + 8 + datagen::VfxFixedSize(kind, 108) - 1);
    return bytes;
}

TEST(VFXFile, RefusesMalformedFiles) {
    // `whole` serves only the cut-header case. `tail` is a whole file followed by three stray
    // bytes, fewer than the 8 of a record head.
    const std::vector<uint8_t> whole = datagen::WriteVfxFile(EveryKind(108));
    std::vector<uint8_t> tail = datagen::WriteVfxFile(EveryKind(108));
    tail.insert(tail.end(), {1, 0, 0});
    // Each case departs from a good file by one word or one cut. The body offsets follow the fixed
    // sizes: 716 is kind 1's key count, 772 is kind 3's key count, 760 is kind 4's particle count
    // and 756 is kind 5's segment count. Count 5 leaves a sixth element record with no place.
    const MalformedCase cases[] = {
        {"header cut", std::vector<uint8_t>(whole.begin(), whole.begin() + 19)},
        {"count 0", Patched(SIZE_MAX, 12, 0)},
        {"negative count", Patched(SIZE_MAX, 12, 0xFFFFFFFFu)},
        {"count beyond the file", Patched(SIZE_MAX, 12, 1000000)},
        {"record below 8 bytes", Patched(1, 4, 7)},
        {"record past the end", Patched(1, 4, 100000)},
        {"head cut at the end", tail},
        {"more element records than counted", Patched(SIZE_MAX, 12, 5)},
        {"kind 1 body short", ShortBody(0)},
        {"kind 2 body short", ShortBody(1)},
        {"kind 3 body short", ShortBody(2)},
        {"kind 4 body short", ShortBody(3)},
        {"kind 5 body short", ShortBody(4)},
        {"kind 6 body short", ShortBody(5)},
        {"key count beyond its record", Patched(0, 8 + 716, 3)},
        {"huge key count", Patched(2, 8 + 772, 0xFFFFFFFFu)},
        {"10,001 particles", Patched(3, 8 + 760, 10001)},
        {"10,001 ribbon segments", Patched(4, 8 + 756, 10001)},
        {"event count beyond its record", Patched(6, 8 + 4, 50)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Read(c.bytes, plat::E_FAIL);
    }
    // A pool of 10000 particles reads while 10001 is refused, so the limit falls exactly between
    // them.
    Read(Patched(3, 8 + 760, 10000));                          // the largest pool still reads
}

// A version-104 file is cut at every length below its full size. A cut falling on a record
// boundary after the header reads as a file with fewer records. Every other cut, including one
// right at the header's end, must fail.
TEST(VFXFile, EveryCutInsideARecordIsRefused) {
    const std::vector<uint8_t> bytes = datagen::WriteVfxFile(EveryKind(104));
    std::vector<size_t> ends;
    for (size_t i = 0; i <= 7; ++i) ends.push_back(RecordAt(bytes, i));
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(cut));
        CZPH_VFXFile f;
        const bool boundary = cut > CZPH_VFXFile::kHeaderSize && std::find(ends.begin(), ends.end(), cut) != ends.end();
        EXPECT_EQ(f.Read(part.data(), part.size()), boundary ? plat::S_OK : plat::E_FAIL) << cut;
    }
}

} // namespace
