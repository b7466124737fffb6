/*
 * Serializes animation, animation-list, animation-data and path descriptions into byte buffers
 * through plat::ByteWriter, each starting with a four-character tag and a version. The animation
 * file and the data file wrap their bodies in chunks opened by BeginChunk and closed by EndChunk,
 * which patches the size once the body is written, so each Begin needs its End on the same writer.
 * MakeSkeleton and MakeBendingLimb build descriptions for WriteAnimFile, and both take their bone
 * hierarchy and bind matrices from Skeleton.
 */
#include "tools/datagen/AnimWriters.h"

#include "platform/core/ByteIO.h"
#include "tools/datagen/ChunkWriter.h"

#include <cmath>

namespace datagen {

namespace {

// Callers pass an array's data with its fixed length: 16 for a matrix, 3 for a vector, 4 for a
// quaternion.
void Floats(plat::ByteWriter& w, const float* v, size_t n) {
    for (size_t i = 0; i < n; ++i)
        w.F32(v[i]);
}

// Indices 12 to 14 are the translation in the row-by-row layout. For example, t = (0, -2, 0) sets
// m[13] to -2.
Mat4 Translation(const Vec3& t) {
    Mat4 m = IdentityMatrix();
    m[12] = t[0];
    m[13] = t[1];
    m[14] = t[2];
    return m;
}

// Bones one unit apart along y, each with its bind matrix, without tracks.
std::vector<BoneDesc> Skeleton(uint32_t count, bool chain) {
    std::vector<BoneDesc> bones(count);
    std::vector<float> height(count, 0.0f);
    for (uint32_t i = 0; i < count; ++i) {
        BoneDesc& b = bones[i];
        b.name = "bone" + std::to_string(i);
        b.index = i;
        // With chain, each bone hangs from the previous one. Otherwise the parent is (i - 1) / 2,
        // a binary tree: bones 1 and 2 sit under 0, and bones 3 and 4 sit under 1.
        b.parent = i == 0 ? -1 : static_cast<int32_t>(chain ? i - 1 : (i - 1) / 2);
        b.pivot = {0.0f, i == 0 ? 0.0f : 1.0f, 0.0f};
        // A parent's index is always below i, so its height is already filled in. In the tree,
        // bone 3 gets height[1] + 1 = 2, and its bind moves it down by 2.
        height[i] = i == 0 ? 0.0f : height[static_cast<size_t>(b.parent)] + 1.0f;
        b.bind = Translation({0.0f, -height[i], 0.0f});
    }
    return bones;
}

} // namespace

Mat4 IdentityMatrix() {
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// Half-angle form of a rotation about z. An angle of 0 gives the identity (0, 0, 0, 1).
Quat AboutZ(float angle) {
    return {0.0f, 0.0f, std::sin(angle / 2.0f), std::cos(angle / 2.0f)};
}

std::vector<uint8_t> WriteAnimFile(const AnimFileDesc& file) {
    plat::ByteWriter w;
    w.Bytes("ZPHA", 4);
    w.U32(file.version);
    w.U32(static_cast<uint32_t>(file.bones.size()));
    w.U32(static_cast<uint32_t>(file.animations.size()));
    // This chunk, of type 0, holds every animation header followed by every bone with its tracks.
    // EndChunk below patches its size.
    const size_t chunk = BeginChunk(w, 0);
    for (const AnimDesc& a : file.animations) {
        w.FixedString(a.name, 64);
        w.U32(a.frames);
        w.U32(a.msPerFrame);
        w.U32(a.hasScale ? 1 : 0);
    }
    for (const BoneDesc& b : file.bones) {
        w.FixedString(b.name, 64);
        w.U32(b.index);
        w.I32(b.parent);
        Floats(w, b.bind.data(), 16);
        Floats(w, b.pivot.data(), 3);
        // Only as many tracks as there are animations are written, and a bone with fewer tracks
        // writes only those it has.
        for (size_t a = 0; a < b.tracks.size() && a < file.animations.size(); ++a) {
            const AnimTrackDesc& t = b.tracks[a];
            w.F32(t.weight);
            // Only from version 103 is the flag written, and it is inverted: 0 means a constant
            // position, 1 means keyed. Version 102 writes no flag.
            if (file.version >= 103)
                w.U32(t.constantPosition ? 0 : 1);
            // No key count precedes these lists; each vector is written whole.
            for (const Vec3& p : t.positions)
                Floats(w, p.data(), 3);
            for (const Quat& q : t.rotations)
                Floats(w, q.data(), 4);
            if (file.animations[a].hasScale)
                for (const Vec3& s : t.scales)
                    Floats(w, s.data(), 3);
        }
    }
    EndChunk(w, chunk);
    // The chunk of type 3 appears only when events exist. It holds a track count, then for each
    // track an event count and its events of four u32 values and a float.
    if (!file.events.empty()) {
        const size_t events = BeginChunk(w, 3);
        w.U32(static_cast<uint32_t>(file.events.size()));
        for (const auto& track : file.events) {
            w.U32(static_cast<uint32_t>(track.size()));
            for (const KeyEventDesc& e : track) {
                w.U32(e.type);
                w.U32(e.first);
                w.U32(e.second);
                w.U32(e.third);
                w.F32(e.time);
            }
        }
        EndChunk(w, events);
    }
    return std::move(w.Data());
}

std::vector<uint8_t> WriteAnimList(const std::vector<std::string>& names) {
    plat::ByteWriter w;
    w.Bytes("ZPAL", 4);
    w.U32(100);
    w.U32(static_cast<uint32_t>(names.size()));
    for (const std::string& name : names)
        w.FixedString(name, 256);
    return std::move(w.Data());
}

std::vector<uint8_t> WriteAnimData(const AnimDataDesc& data) {
    plat::ByteWriter w;
    w.Bytes("ZPAD", 4);
    w.U32(100);
    w.U32(data.boneCount);
    w.U32(data.animationCount);
    // Chunk types are 1 for bind matrices, 0 for positions, 2 for boxes and 3 for matrices,
    // written in that order. Each is written only when not empty, and none carries an element
    // count.
    if (!data.bindMatrices.empty()) {
        const size_t chunk = BeginChunk(w, 1);
        for (const Mat4& m : data.bindMatrices)
            Floats(w, m.data(), 16);
        EndChunk(w, chunk);
    }
    if (!data.bonePositions.empty()) {
        const size_t chunk = BeginChunk(w, 0);
        for (const Vec3& p : data.bonePositions)
            Floats(w, p.data(), 3);
        EndChunk(w, chunk);
    }
    if (!data.boxes.empty()) {
        const size_t chunk = BeginChunk(w, 2);
        for (const auto& box : data.boxes) {
            Floats(w, box[0].data(), 3);
            Floats(w, box[1].data(), 3);
        }
        EndChunk(w, chunk);
    }
    if (!data.matrices.empty()) {
        const size_t chunk = BeginChunk(w, 3);
        for (const Mat4& m : data.matrices)
            Floats(w, m.data(), 16);
        EndChunk(w, chunk);
    }
    return std::move(w.Data());
}

std::vector<uint8_t> WritePathFile(uint32_t version, const std::vector<PathEntryDesc>& entries) {
    plat::ByteWriter w;
    w.Bytes("ZPHP", 4);
    w.U32(version);
    w.U32(static_cast<uint32_t>(entries.size()));
    for (const PathEntryDesc& e : entries) {
        // Only version 101 writes the scale flag and the scale keys; any other version ignores
        // hasScale.
        const bool scaled = version == 101 && e.hasScale;
        w.FixedString(e.name, 64);
        // The frame count written is the number of positions; rotations follow without a count of
        // their own.
        w.U32(static_cast<uint32_t>(e.positions.size()));
        w.U32(e.msPerFrame);
        if (version == 101)
            w.U32(scaled ? 1 : 0);
        for (const Vec3& p : e.positions)
            Floats(w, p.data(), 3);
        for (const Quat& q : e.rotations)
            Floats(w, q.data(), 4);
        if (scaled)
            for (const Vec3& s : e.scales)
                Floats(w, s.data(), 3);
    }
    return std::move(w.Data());
}

AnimFileDesc MakeSkeleton(uint32_t boneCount, uint32_t animationCount, uint32_t frames) {
    AnimFileDesc file;
    file.bones = Skeleton(boneCount, false);
    // last turns frame f into k running from 0 to 1. With 31 frames, last is 30 and frame 15 gives
    // k = 0.5. With 0 or 1 frame it is 1, so there is no division by zero.
    const float last = frames > 1 ? static_cast<float>(frames - 1) : 1.0f;
    for (uint32_t a = 0; a < animationCount; ++a) {
        const bool odd = a % 2 == 1;
        file.animations.push_back({"anim" + std::to_string(a), frames, 33, odd});
        // Each animation gets one event track holding a single event of type a + 1, with first =
        // a, at time 0.
        file.events.push_back({{a + 1, a, 0, 0, 0.0f}});
        for (BoneDesc& b : file.bones) {
            AnimTrackDesc t;
            t.constantPosition = odd;
            if (odd)
                t.positions.push_back(b.pivot);
            for (uint32_t f = 0; f < frames; ++f) {
                const float k = static_cast<float>(f) / last;
                if (!odd)
                    t.positions.push_back(b.pivot);
                // The angle is (a + 1) x 0.1 x k, so animation 2 reaches 0.3 radians at its last
                // frame.
                t.rotations.push_back(AboutZ(static_cast<float>(a + 1) * 0.1f * k));
                if (odd)
                    t.scales.push_back({1.0f + 0.5f * k, 1.0f + 0.5f * k, 1.0f + 0.5f * k});
            }
            b.tracks.push_back(std::move(t));
        }
    }
    return file;
}

AnimFileDesc MakeBendingLimb() {
    AnimFileDesc file;
    file.bones = Skeleton(3, true);
    file.bones[0].name = "root";
    file.bones[1].name = "upper";
    file.bones[2].name = "lower";
    file.animations = {{"rest", 2, 40, false}, {"bend", 9, 40, false}};
    for (BoneDesc& b : file.bones) {
        for (const AnimDesc& a : file.animations) {
            AnimTrackDesc t;
            // Only bones past the root move, and only in "bend". Every "rest" track and every root
            // track keeps the identity rotation.
            const bool bends = a.name == "bend" && b.index > 0;
            for (uint32_t f = 0; f < a.frames; ++f) {
                t.positions.push_back(b.pivot);
                // frames - 1 is 1 for "rest" and 8 for "bend", so k steps 0, 0.125, ... up to 1,
                // and the bend ends at pi / 2.
                const float k = static_cast<float>(f) / static_cast<float>(a.frames - 1);
                t.rotations.push_back(AboutZ(bends ? k * 3.14159265f / 2.0f : 0.0f));
            }
            b.tracks.push_back(std::move(t));
        }
    }
    return file;
}

} // namespace datagen
