/*
 * Parses an effect file from a byte buffer: a header with version, flags, element count, duration
 * and radius, followed by length-prefixed records. Element records of kinds 1 to 6 fill the
 * preallocated records in order, with layouts that vary by kind and grow with the version. Event
 * records feed the key event table, and records of other kinds are skipped by their length. A
 * final pass drops attachments to element indices that cannot exist.
 */
#include "Engine/world/VFXFile.h"

#include "platform/core/ByteIO.h"

namespace {

constexpr size_t kNameSize = 256;
constexpr size_t kShortNameSize = 64;
constexpr size_t kShaderNameSize = 32;

// A name field keeps at most its size - 1 characters: one that fills its field ends at its last byte.
std::string Name(plat::ByteReader& r, size_t size) {
    std::string s = r.FixedString(size);
    if (s.size() == size) s.resize(size - 1);
    return s;
}

void ReadMatrix(plat::ByteReader& r, Matrix4& m) {
    for (auto& row : m.m)
        for (float& f : row) f = r.F32();
}

void ReadPrefix(plat::ByteReader& r, CZPH_VFXElementRecord& e, uint32_t version) {
    if (version < 101) return;
    e.name = Name(r, kShortNameSize);
    e.attachMode = r.U32();
    // Kind 3 stores the bone name before the parent index; the other kinds store the parent first.
    if (e.kind == 3) {
        e.bone = Name(r, kShortNameSize);
        e.parent = r.I32();
    } else {
        e.parent = r.I32();
        e.bone = Name(r, kShortNameSize);
    }
}

void ReadPlacement(plat::ByteReader& r, CZPH_VFXElementRecord& e) {
    ReadMatrix(r, e.local);
    e.timeOffset = r.F32();
}

void ReadSheet(plat::ByteReader& r, CZPH_VFXSheetName& s) {
    s.texture = Name(r, kNameSize);
    s.shader = Name(r, kShaderNameSize);
    s.stage = r.U32();
    s.frameCount = r.U32();
    s.frameSize = r.U32();
}

// n keys of `fileWords` data words of which the first `keptWords` are taken; the rest read as 0. The count
// is checked against the bytes left before anything is kept; spans are recomputed from the times.
bool ReadKeys(plat::ByteReader& r, CZPH_VFXElementRecord& e, size_t fileWords, size_t keptWords) {
    const uint32_t n = r.U32();
    const size_t keySize = 8 + 4 * fileWords;
    // Dividing keeps n times keySize from overflowing. Seven words make 36-byte keys, so 100 bytes
    // left allow at most 2 keys.
    if (!r.Ok() || n > r.Remaining() / keySize) return false;
    e.keys.resize(n);
    for (uint32_t i = 0; i < n; ++i) {
        CZPH_VFXKeyFrame& k = e.keys[i];
        k.time = r.F32();
        r.F32();
        // Example: keys at 0.0 and 0.25 give the second an inverse span of 4.
        k.inverseSpan = i == 0 ? 1.0f : 1.0f / (k.time - e.keys[i - 1].time);
        for (size_t j = 0; j < fileWords; ++j) {
            const uint32_t word = r.U32();
            if (j < keptWords) k.data[j] = word;
        }
    }
    return r.Ok();
}

bool ReadEmitterBlock(plat::ByteReader& r, CZPH_VFXElementRecord& e, uint32_t version) {
    using F = CZPH_VFXFile;
    auto& w = e.emitter;
    // Versions before 104 hold 20 words, 104 to 106 hold 22, and 107 on hold 24.
    const size_t words = version >= 107 ? 24 : version >= 104 ? 22 : 20;
    for (size_t i = 0; i < words; ++i) w[i] = r.U32();
    // Words an older block lacks are filled in: no per-burst count or square size, and one
    // variation spanning all frames.
    if (words < 22) w[F::kPerBurst] = w[F::kSquareSize] = 0;
    if (words < 24) {
        w[F::kFramesPerVariation] = w[F::kFrameTotal];
        w[F::kVariations] = 1;
    }
    float secondsPerFrame;
    std::memcpy(&secondsPerFrame, &w[F::kSecondsPerFrame], 4);
    // Frames per second are derived once here for the update: 0.05 seconds per frame gives 20, and
    // 0 gives 0.
    const float framesPerSecond = secondsPerFrame != 0.0f ? 1.0f / secondsPerFrame : 0.0f;
    std::memcpy(&w[F::kFramesPerSecond], &framesPerSecond, 4);
    if (w[F::kStartFrameRange] == 0) w[F::kStartFrameRange] = 1;
    return r.Ok() && w[F::kParticleCount] <= F::kMaxPoolSize;
}

bool ReadElement(plat::ByteReader& r, CZPH_VFXElementRecord& e, uint32_t version) {
    switch (e.kind) {
    case 1:
        ReadPrefix(r, e, version);
        ReadPlacement(r, e);
        e.model = Name(r, kNameSize);
        e.path = Name(r, kNameSize);
        return ReadKeys(r, e, 5, 5);
    case 2:
        ReadPrefix(r, e, version);
        // The animation offset exists from version 106, together with a seventh key word; older
        // keys have 6 words.
        if (version >= 106) e.animationOffset = r.F32();
        ReadPlacement(r, e);
        e.model = Name(r, kNameSize);
        e.animationSet = Name(r, kNameSize);
        e.path = Name(r, kNameSize);
        return version >= 106 ? ReadKeys(r, e, 7, 7) : ReadKeys(r, e, 6, 6);
    case 3:
        ReadPrefix(r, e, version);
        ReadPlacement(r, e);
        e.path = Name(r, kNameSize);
        ReadSheet(r, e.sheet);
        e.frameRate = r.F32();
        e.size = r.F32();
        if (version >= 103) e.startFrame = r.U32();
        return ReadKeys(r, e, 6, 6);
    case 4:
        ReadPrefix(r, e, version);
        ReadPlacement(r, e);
        e.path = Name(r, kNameSize);
        ReadSheet(r, e.sheet);
        if (!ReadEmitterBlock(r, e, version)) return false;
        // Before 104 the keys keep the later layout's size but only the emitting flag, acceleration and
        // particles per burst count.
        return ReadKeys(r, e, 7, version >= 104 ? 7 : 5);
    case 5:
        ReadPrefix(r, e, version);
        ReadPlacement(r, e);
        e.path = Name(r, kNameSize);
        e.sheet.texture = Name(r, kNameSize);
        e.sheet.shader = Name(r, kShaderNameSize);
        e.sheet.stage = r.U32();
        e.textureHalf = r.U32();
        e.segments = r.U32();
        e.halfWidth = r.F32();
        // A segment count above kMaxPoolSize fails the record. Keys exist only from version 102,
        // so older records of this kind have none.
        if (version >= 108) e.interval = r.F32();
        if (!r.Ok() || e.segments > CZPH_VFXFile::kMaxPoolSize) return false;
        return version >= 102 ? ReadKeys(r, e, 5, 5) : true;
    case 6:
        // Kind 6 has only a name, with no attachment, time offset, path or keys.
        if (version >= 101) e.name = Name(r, kShortNameSize);
        ReadMatrix(r, e.local);
        ReadSheet(r, e.sheet);
        e.size = r.F32();
        e.startFrame = r.U32();
        e.threshold = r.F32();
        return r.Ok();
    default:
        return false;
    }
}

} // namespace

plat::HRESULT CZPH_VFXFile::Read(const uint8_t* data, size_t size) {
    elements.clear();
    events.Free();
    // Events start with one track, so an effect without an event record still has track 0.
    events.Grow(1);
    plat::ByteReader header(data, size);
    header.Skip(4);                                            // the magic is not checked: files differ in it
    version = header.U32();
    flags = header.U32();
    const int32_t count = header.I32();
    duration = header.F32();
    radius = header.F32();
    // Every element needs at least its record head.
    if (!header.Ok() || count <= 0 ||
        static_cast<size_t>(count) > header.Remaining() / kRecordHeadSize)
        return plat::E_FAIL;
    // The count is bounded by the bytes left before the records are sized, so a huge count in a
    // short file fails without a large allocation.
    elements.resize(static_cast<size_t>(count));

    // next is the record that the following element fills. More element records than count fail
    // the file; fewer leave the rest as default records.
    size_t next = 0;
    for (size_t at = kHeaderSize; at < size;) {
        plat::ByteReader head(data + at, size - at);
        const uint32_t kind = head.U32();
        const uint32_t length = head.U32();
        // A length must cover its own head, which also guarantees the loop advances, and must not
        // run past the buffer. A trailing fragment shorter than a head fails here.
        if (!head.Ok() || length < kRecordHeadSize || length > size - at) return plat::E_FAIL;
        const uint8_t* body = data + at + kRecordHeadSize;
        const size_t bodySize = length - kRecordHeadSize;
        if (kind >= 1 && kind <= 6) {
            if (next == elements.size()) return plat::E_FAIL;
            CZPH_VFXElementRecord& e = elements[next++];
            e.kind = kind;
            // Each body gets its own reader bounded to the record, so an element cannot read into
            // the next record.
            plat::ByteReader r(body, bodySize);
            if (!ReadElement(r, e, version)) return plat::E_FAIL;
        } else if (kind == kEventRecord) {
            if (events.Count() == 0) events.Grow(1);             // an earlier record may have held no tracks
            if (events.ReadFromBuffer(body, bodySize, 0) != plat::S_OK) return plat::E_FAIL;
        }
        at += length;
    }
    if (events.Count() == 0) events.Grow(1);

    // Attachments that cannot hold fall back to the effect's matrix, the last element first.
    for (size_t i = elements.size(); i-- > 0;) {
        CZPH_VFXElementRecord& e = elements[i];
        // A bone attachment keeps its index here; it is checked against the bones when the element
        // updates.
        if (e.parent < 0)
            e.attachMode = 0;
        else if (e.attachMode == 1 && static_cast<size_t>(e.parent) >= elements.size()) {
            e.parent = -1;
            e.attachMode = 0;
        }
    }
    return plat::S_OK;
}
