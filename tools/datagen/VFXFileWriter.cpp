/*
 * Serializes effect files. WriteVfxFile writes the 24-byte header, then frames each element with
 * Record, which writes a kind and length head around what Body produces. Body picks each kind's
 * layout for the file version and builds it from the shared pieces Prefix, Placement, Sheet and
 * Keys. VfxFixedSize and VfxKeySize compute the byte counts of the same layouts from the same
 * constants without writing anything. Each record's length is therefore 8 + fixed size + key count
 * × key size. The key helpers pack floats into key words by their bit patterns.
 */
#include "tools/datagen/VFXFileWriter.h"

#include "platform/core/ByteIO.h"

#include <cstring>

namespace datagen {
namespace {

// 136 = 64-byte name + attach mode + parent + 64-byte bone.
constexpr size_t kPrefixSize = 136;
// The matrix bytes plus the 4-byte time offset.
constexpr size_t kPlacementSize = 68;
constexpr size_t kNameSize = 256;
// 256-byte texture + 32-byte shader + stage, frame count and frame size.
constexpr size_t kSheetSize = 300;
constexpr size_t kShaderSize = 32;

size_t PrefixSize(uint32_t version) { return version >= 101 ? kPrefixSize : 0; }

// Body writes this many bytes as words from the 24-word emitter array: 20 words before version
// 104, 22 from 104 and 24 from 107.
size_t EmitterBlockSize(uint32_t version) {
    if (version >= 107) return 96;
    return version >= 104 ? 88 : 80;
}

// Cuts at the last slash or backslash: "fx\\a/b.msh" gives "b.msh", and a path without either is
// kept whole.
std::string FileNamePart(const std::string& path) {
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The editor writes a shader name as its first 32 characters, terminated only when shorter.
void ShaderName(plat::ByteWriter& w, const std::string& name) {
    // "abc" writes 3 bytes and 29 zeros.
    const size_t n = name.size() < kShaderSize ? name.size() : kShaderSize;
    w.Bytes(name.data(), n);
    w.Zeros(kShaderSize - n);
}

void Matrix(plat::ByteWriter& w, const SceneMatrix& m) {
    for (float f : m) w.F32(f);
}

void Prefix(plat::ByteWriter& w, const VfxElement& e, uint32_t version) {
    if (version < 101) return;
    w.FixedString(e.name, 64);
    w.U32(e.attachMode);
    // Kind 3 stores the bone before the parent, and every other kind stores the parent first; both
    // orders take 136 bytes.
    if (e.kind == 3) {
        w.FixedString(e.bone, 64);
        w.I32(e.parent);
    } else {
        w.I32(e.parent);
        w.FixedString(e.bone, 64);
    }
}

void Placement(plat::ByteWriter& w, const VfxElement& e) {
    Matrix(w, e.local);
    w.F32(e.timeOffset);
}

void Sheet(plat::ByteWriter& w, const VfxElement& e) {
    w.FixedString(e.texture, kNameSize);
    ShaderName(w, e.shader);
    w.U32(e.stage);
    w.U32(e.frameCount);
    w.U32(e.frameSize);
}

void Keys(plat::ByteWriter& w, const VfxElement& e, size_t dataWords) {
    w.U32(static_cast<uint32_t>(e.keys.size()));
    for (size_t i = 0; i < e.keys.size(); ++i) {
        const VfxKey& k = e.keys[i];
        w.F32(k.time);
        // The second float is the reciprocal of the gap to the previous key, and the first key
        // gets 1: keys at 0 and 0.5 write 1 and 2.
        w.F32(i == 0 ? 1.0f : 1.0f / (k.time - e.keys[i - 1].time));
        // Only the kind's first dataWords of the seven words are written; the rest are ignored.
        for (size_t j = 0; j < dataWords; ++j) w.U32(k.words[j]);
    }
}

void Body(plat::ByteWriter& w, const VfxElement& e, uint32_t version) {
    switch (e.kind) {
    case 1:
        Prefix(w, e, version);
        Placement(w, e);
        // Kind 1 strips the model and path to file names, while kinds 3, 4 and 5 keep their path
        // whole.
        w.FixedString(FileNamePart(e.model), kNameSize);
        w.FixedString(FileNamePart(e.path), kNameSize);
        Keys(w, e, 5);
        break;
    case 2:
        Prefix(w, e, version);
        if (version >= 106) w.F32(e.animationOffset);
        Placement(w, e);
        w.FixedString(FileNamePart(e.model), kNameSize);
        w.FixedString(FileNamePart(e.animationSet), kNameSize);
        w.FixedString(FileNamePart(e.path), kNameSize);
        // Version 106 adds both the animation offset before the placement and a seventh key word.
        Keys(w, e, version >= 106 ? 7 : 6);
        break;
    case 3:
        Prefix(w, e, version);
        Placement(w, e);
        w.FixedString(e.path, kNameSize);
        Sheet(w, e);
        w.F32(e.frameRate);
        w.F32(e.size);
        if (version >= 103) w.U32(e.startFrame);
        Keys(w, e, 6);
        break;
    case 4:
        Prefix(w, e, version);
        Placement(w, e);
        w.FixedString(e.path, kNameSize);
        Sheet(w, e);
        // 20, 22 or 24 words, by version.
        for (size_t i = 0; i < EmitterBlockSize(version) / 4; ++i) w.U32(e.emitter[i]);
        Keys(w, e, 7);
        break;
    case 5:
        Prefix(w, e, version);
        Placement(w, e);
        w.FixedString(e.path, kNameSize);
        w.FixedString(FileNamePart(e.texture), kNameSize);
        ShaderName(w, FileNamePart(e.shader));
        w.U32(e.stage);
        w.U32(e.textureHalf);
        w.U32(e.segments);
        w.F32(e.halfWidth);
        if (version >= 108) w.F32(e.interval);
        // Before version 102, kind 5 writes no key count and no keys.
        if (version >= 102) Keys(w, e, 5);
        break;
    // Kind 6 has only a name for a prefix, no time offset and no keys.
    case 6:
        if (version >= 101) w.FixedString(e.name, 64);
        Matrix(w, e.local);
        Sheet(w, e);
        w.F32(e.size);
        w.U32(e.startFrame);
        w.F32(e.threshold);
        break;
    default:
        // An unknown kind's bytes are written as given, still framed by Record with the right
        // length.
        w.Bytes(e.raw.data(), e.raw.size());
        break;
    }
}

// Writes the head with length 0, the body, then patches the head with the record's real length.
template <typename WriteBody>
void Record(plat::ByteWriter& w, uint32_t kind, WriteBody body) {
    const size_t start = w.Size();
    w.U32(kind);
    w.U32(0);
    body();
    // The length counts the 8-byte head: a kind 1 element at version 108 with two keys is 8 + 720
    // + 2 × 28 = 784.
    const uint32_t length = static_cast<uint32_t>(w.Size() - start);
    // Stores the length least significant byte first over the zero placeholder written above.
    for (size_t i = 0; i < 4; ++i) w.Data()[start + 4 + i] = static_cast<uint8_t>(length >> (8 * i));
}

} // namespace

uint32_t VfxFloatWord(float value) {
    uint32_t u;
    // Copies the float's bits unchanged, so 1.0f becomes 0x3F800000.
    std::memcpy(&u, &value, 4);
    return u;
}

VfxKey VfxColourKey(float time, uint32_t flags, float alpha, float red, float green, float blue) {
    // Kinds 1 and 5 write only five words, so the two trailing zeros are never written.
    return {time, {flags, VfxFloatWord(alpha), VfxFloatWord(red), VfxFloatWord(green), VfxFloatWord(blue), 0, 0}};
}

VfxKey VfxAnimKey(float time, uint32_t flags, float alpha, uint32_t animation, float red, float green, float blue,
                  float offset) {
    return {time, {flags, VfxFloatWord(alpha), animation, VfxFloatWord(red), VfxFloatWord(green), VfxFloatWord(blue),
                   VfxFloatWord(offset)}};
}

VfxKey VfxSpriteKey(float time, uint32_t flags, float size, float alpha, float red, float green, float blue) {
    // Kind 3 writes six words, so the trailing zero is never written.
    return {time, {flags, VfxFloatWord(size), VfxFloatWord(alpha), VfxFloatWord(red), VfxFloatWord(green),
                   VfxFloatWord(blue), 0}};
}

VfxKey VfxEmitterKey(float time, uint32_t emitting, float ax, float ay, float az, int32_t perBurst, float interval,
                     float square) {
    // perBurst is stored as its two's-complement bits, so -1 gives 0xFFFFFFFF.
    return {time, {emitting, VfxFloatWord(ax), VfxFloatWord(ay), VfxFloatWord(az), static_cast<uint32_t>(perBurst),
                   VfxFloatWord(interval), VfxFloatWord(square)}};
}

size_t VfxFixedSize(uint32_t kind, uint32_t version) {
    const size_t prefix = PrefixSize(version);
    switch (kind) {
    case 1: return prefix + kPlacementSize + 2 * kNameSize + 4;
    // From version 106 the animation offset adds 4 bytes, and the final 4 is the key count.
    case 2: return prefix + (version >= 106 ? 4 : 0) + kPlacementSize + 3 * kNameSize + 4;
    // The 8 covers frame rate and size, then the start frame from version 103, then the key count.
    case 3: return prefix + kPlacementSize + kNameSize + kSheetSize + 8 + (version >= 103 ? 4 : 0) + 4;
    case 4: return prefix + kPlacementSize + kNameSize + kSheetSize + EmitterBlockSize(version) + 4;
    case 5:
        return prefix + kPlacementSize + 2 * kNameSize + kShaderSize + 16 + (version >= 108 ? 4 : 0) +
               (version >= 102 ? 4 : 0);
    // Kind 6 is the name from version 101, then the matrix, the sheet, and size, start frame and
    // threshold, with no key count.
    case 6: return (version >= 101 ? 64 : 0) + 64 + kSheetSize + 12;
    default: return 0;
    }
}

size_t VfxKeySize(uint32_t kind, uint32_t version) {
    switch (kind) {
    case 1:
    case 5: return 8 + 20;
    // Time and span take 8 bytes, then 4 bytes per data word, matching the word counts Body passes
    // to Keys.
    case 2: return 8 + (version >= 106 ? 28 : 24);
    case 3: return 8 + 24;
    case 4: return 8 + 28;
    default: return 0;
    }
}

std::vector<uint8_t> WriteVfxFile(const VfxFile& file) {
    plat::ByteWriter w;
    w.Bytes("ZPFX", 4);
    w.U32(file.version);
    w.U32(file.flags);
    // Any negative count writes the real element count; zero or more is written as given.
    w.I32(file.count >= 0 ? file.count : static_cast<int32_t>(file.elements.size()));
    w.F32(file.duration);
    w.F32(file.radius);
    for (const VfxElement& e : file.elements)
        Record(w, e.kind, [&] { Body(w, e, file.version); });
    // The event record has kind 255: a track count, then for each track its event count and 20
    // bytes per event.
    if (file.events) {
        Record(w, 255, [&] {
            w.U32(static_cast<uint32_t>(file.tracks.size()));
            for (const auto& track : file.tracks) {
                w.U32(static_cast<uint32_t>(track.size()));
                for (const VfxEvent& e : track) {
                    w.U32(e.type);
                    w.U32(e.first);
                    w.U32(e.second);
                    w.U32(e.third);
                    w.F32(e.time);
                }
            }
        });
    }
    return w.Data();
}

} // namespace datagen
