/*
 * Loads and saves animation sets in a chunked binary form. A load first has CheckAnimFile walk the
 * whole buffer, totalling keys into a FileLayout without touching the set. Only then does
 * ParseAnimFile either add the file's animations after the set's or start afresh with the file's
 * skeleton, optionally carving keys from shared pools, and ReadAnimChunk fills records, bones and
 * tracks. A list file names several animation files that are appended in turn and gathered into
 * pools by Compact at the end. Saving writes a range of animations in the version with constant
 * positions, or splits the set across a list and several files.
 */
#include "Engine/model/AnimSet.h"

#include "Engine/core/FileLocator.h"
#include "Engine/model/AnimFileIO.h"
#include "platform/core/Files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {

constexpr uint32_t kAnimChunk = 0;
constexpr uint32_t kEventChunk = 3;
constexpr uint32_t kVersionKeyed = 102;                   // every track block has position keys
constexpr uint32_t kVersionConstant = 103;                // a track block may hold one position for all frames
constexpr uint32_t kListVersion = 100;
// Magic, version, bone count and animation count, four bytes each.
constexpr size_t kHeaderSize = 16;
// A 64-byte name, then frames, milliseconds per frame and the scale flag, four bytes each.
constexpr size_t kAnimRecordSize = 76;
// A 64-byte name and the index, then 80 bytes holding parent, bind matrix and pivot, which
// CheckAnimChunk skips in one step.
constexpr size_t kBoneRecordSize = 148;
// Each file name in a list takes a field of this fixed size.
constexpr size_t kListNameSize = 256;

// What the track checks and reads need from each animation record: its frame count and whether its
// tracks carry scale keys.
struct AnimInfo {
    uint32_t frames;
    bool hasScale;
};

} // namespace

CZPH_Bone::CZPH_Bone() : skin(true), bind(true), world(true) {}

// Filled by CheckAnimFile, then read by ParseAnimFile and ReadAnimChunk; the key totals size the
// pools.
struct CZPH_AnimSet::FileLayout {
    uint32_t version = 0;
    uint32_t boneCount = 0;
    uint32_t animationCount = 0;
    int32_t firstNew = 0;                                 // the set's slot of the file's first animation
    bool adding = false;                                  // animations go after the set's; skeleton kept
    size_t positions = 0, scales = 0, rotations = 0;      // key totals of the file, for the pools
    // How far into each pool the slices handed out so far reach; ReadAnimChunk advances them track
    // by track.
    size_t positionsUsed = 0, scalesUsed = 0, rotationsUsed = 0;
};

// Checks the whole buffer and fills layout without changing the set, so ParseAnimFile can refuse a
// file before touching anything.
plat::HRESULT CZPH_AnimSet::CheckAnimFile(const uint8_t* data, size_t size, int32_t append, FileLayout& layout) const {
    plat::ByteReader r(data, size);
    const bool magic = animfile::Magic(r, "ZPHA");
    layout.version = r.U32();
    layout.boneCount = r.U32();
    layout.animationCount = r.U32();
    // A short header leaves r not Ok, which refuses the file together with a wrong magic, an
    // unknown version or zero counts.
    if (!r.Ok() || !magic || (layout.version != kVersionKeyed && layout.version != kVersionConstant) ||
        layout.boneCount == 0 || layout.animationCount == 0)
        return plat::E_FAIL;
    // Every bone and animation has a record in the file: larger counts are refused before anything is made.
    if (layout.animationCount > r.Remaining() / kAnimRecordSize ||
        layout.boneCount > (r.Remaining() - layout.animationCount * kAnimRecordSize) / kBoneRecordSize)
        return plat::E_FAIL;
    // The file's skeleton is taken when it is not appended into a set without animations, or when
    // the set has no bones; otherwise its bone count must equal the set's.
    const bool takesSkeleton = (!append && m_animationCount == 0) || m_boneCount == 0;
    if (!takesSkeleton && layout.boneCount != static_cast<uint32_t>(m_boneCount))
        return plat::E_FAIL;
    layout.adding = append && m_animationCount > 0;
    layout.firstNew = layout.adding ? m_animationCount : 0;
    // Slot numbers for the new animations must stay within int32.
    if (static_cast<uint64_t>(layout.firstNew) + layout.animationCount > std::numeric_limits<int32_t>::max())
        return plat::E_FAIL;

    bool hasAnimations = false;
    // Chunks of other types are read past and ignored.
    while (r.Remaining() > 0) {
        animfile::Chunk chunk;
        if (!animfile::NextChunk(r, chunk))
            return plat::E_FAIL;
        if (chunk.type == kAnimChunk) {
            if (!CheckAnimChunk(chunk.body, chunk.size, layout))
                return plat::E_FAIL;
            hasAnimations = true;
        } else if (chunk.type == kEventChunk) {
            // Events are checked by reading them into a throwaway table as large as the set will
            // be, so their animation slots start at firstNew exactly as in the real load.
            CZPH_KeyEventTable probe;
            probe.Grow(layout.firstNew + static_cast<int32_t>(layout.animationCount));
            if (probe.ReadFromBuffer(chunk.body, chunk.size, layout.firstNew) != plat::S_OK)
                return plat::E_FAIL;
        }
    }
    // Without its animation chunk no bone would have the tracks that playback reads.
    return hasAnimations ? plat::S_OK : plat::E_FAIL;
}

// Walks the chunk just as ReadAnimChunk will read it, checking each size before skipping, and adds
// the keys each pool would need to layout's totals.
bool CZPH_AnimSet::CheckAnimChunk(const uint8_t* body, size_t size, FileLayout& layout) const {
    plat::ByteReader r(body, size);
    if (!animfile::Fits(r, layout.animationCount, kAnimRecordSize))
        return false;
    std::vector<AnimInfo> animations(layout.animationCount);
    for (AnimInfo& a : animations) {
        // Only frames and the scale flag matter here; the name and milliseconds per frame are
        // skipped.
        r.Skip(64);
        a.frames = r.U32();
        r.U32();
        a.hasScale = r.U32() != 0;
    }
    for (uint32_t b = 0; b < layout.boneCount; ++b) {
        r.Skip(64);
        const uint32_t index = r.U32();
        r.Skip(kBoneRecordSize - 68);
        // Bones must come in order, each record's index equal to its place.
        if (!r.Ok() || index != b)
            return false;
        for (const AnimInfo& a : animations) {
            r.F32();
            // Version 102 has no flag and every position track is keyed; version 103 reads a flag
            // per track.
            const bool keyed = layout.version == kVersionKeyed || r.U32() != 0;
            // Example: 20 frames with scale, keyed, needs 240 position bytes, 320 rotation bytes
            // and 240 scale bytes, 800 in all; unkeyed it needs 12 + 320 + 240 = 572.
            const uint64_t bytes = (keyed ? 12ull * a.frames : 12ull) + 16ull * a.frames + (a.hasScale ? 12ull * a.frames : 0);
            if (!r.Ok() || bytes > r.Remaining())
                return false;
            r.Skip(static_cast<size_t>(bytes));
            // Totals grow over every bone and every animation chunk, matching how ReadAnimChunk
            // hands out slices.
            layout.positions += keyed ? a.frames : 0;
            layout.rotations += a.frames;
            layout.scales += a.hasScale ? a.frames : 0;
        }
    }
    return r.Ok();
}

// Drops walk order, bones, records, events and pools, then makes boneCount bones numbered in order
// and animationCount empty records.
void CZPH_AnimSet::StartAfresh(int32_t boneCount, int32_t animationCount) {
    m_walk.clear();
    m_bones.reset();
    m_bones = std::make_unique<CZPH_Bone[]>(static_cast<size_t>(boneCount));
    for (int32_t i = 0; i < boneCount; ++i)
        m_bones[static_cast<size_t>(i)].index = i;
    m_boneCount = boneCount;
    m_animations.assign(static_cast<size_t>(animationCount), CZPH_AnimRecord{});
    m_animationCount = animationCount;
    m_keyEvents.Free();
    m_pooled = false;
    // Swapping with empty vectors releases the pools' storage, not only their contents.
    std::vector<Vector3>().swap(m_positionPool);
    std::vector<Vector3>().swap(m_scalePool);
    std::vector<Quaternion>().swap(m_rotationPool);
    std::vector<float>().swap(m_weightPool);
}

// Sizes each key pool exactly and gives the weights one row of m_animationCount entries per bone;
// positions and scales start at zero, rotations at identity, weights at 0.
void CZPH_AnimSet::AllocatePools(size_t positions, size_t scales, size_t rotations) {
    m_positionPool.assign(positions, Vector3(0.0f, 0.0f, 0.0f));
    m_scalePool.assign(scales, Vector3(0.0f, 0.0f, 0.0f));
    m_rotationPool.assign(rotations, Quaternion{0.0f, 0.0f, 0.0f, 1.0f});
    m_weightPool.assign(static_cast<size_t>(m_boneCount) * static_cast<size_t>(m_animationCount), 0.0f);
    m_pooled = true;
}

namespace {

// The keys of one track: a slice of the pool from used on, or storage of the track's own.
template <class T>
void TakeKeys(PoolSlice<T>& keys, size_t count, std::vector<T>* pool, size_t& used) {
    // The slice starts where the previous track's ended, and used moves past it for the next
    // track.
    if (pool) {
        keys.Attach(pool->data() + used, count);
        used += count;
    } else {
        keys.resize(count);
    }
}

// Only grows: an array already holding count entries or more is left alone, so appending keeps
// earlier animations' tracks.
template <class T>
void GrowTo(CZPH_Array<T>& array, int32_t count) {
    if (array.Count() < count)
        array.Grow(count - array.Count());
}

} // namespace

// Fills the records from slot firstNew on, then every bone's tracks for those slots, in the order
// CheckAnimChunk verified; skeleton decides whether bone records replace the set's bones or are
// read only to move past them.
void CZPH_AnimSet::ReadAnimChunk(const uint8_t* body, size_t size, bool skeleton, bool pooled, FileLayout& layout) {
    plat::ByteReader r(body, size);
    std::vector<AnimInfo> animations(layout.animationCount);
    for (uint32_t a = 0; a < layout.animationCount; ++a) {
        CZPH_AnimRecord& record = m_animations[static_cast<size_t>(layout.firstNew) + a];
        record.name = animfile::ReadName(r);
        const uint32_t frames = r.U32();
        const uint32_t ms = r.U32();
        animations[a] = {frames, r.U32() != 0};
        record.SetTiming(static_cast<int32_t>(frames), static_cast<int32_t>(ms));
        record.hasScaleKeys = animations[a].hasScale ? 1 : 0;
    }
    const size_t animationCount = static_cast<size_t>(m_animationCount);
    for (uint32_t b = 0; b < layout.boneCount; ++b) {
        CZPH_Bone& bone = m_bones[b];
        std::string name = animfile::ReadName(r);
        const int32_t index = r.I32();
        const int32_t parent = r.I32();
        const Matrix4 bind = animfile::ReadMatrix(r);
        const Vector3 pivot = animfile::ReadVector3(r);
        // When appending, the file's bone data is read and discarded; the set keeps its own
        // skeleton.
        if (skeleton) {
            bone.name = std::move(name);
            bone.index = index;
            bone.parent = parent;
            bone.bind = bind;
            bone.position = pivot;
        }
        // Each bone's arrays reach the set's full animation count, so slots from firstNew on
        // exist.
        GrowTo(bone.positionTracks, m_animationCount);
        GrowTo(bone.scaleTracks, m_animationCount);
        GrowTo(bone.rotationTracks, m_animationCount);
        // Pooled, bone b's weights are row b of the weight pool, one entry per animation.
        if (pooled)
            bone.weights.Attach(m_weightPool.data() + b * animationCount, m_animationCount);
        else
            GrowTo(bone.weights, m_animationCount);
        for (uint32_t a = 0; a < layout.animationCount; ++a) {
            const int32_t slot = layout.firstNew + static_cast<int32_t>(a);
            const uint32_t frames = animations[a].frames;
            bone.weights[slot] = r.F32();
            const bool keyed = layout.version == kVersionKeyed || r.U32() != 0;

            CZPH_Vec3Track& position = bone.positionTracks[slot];
            // Each track starts empty before its keys or constant are read.
            position = CZPH_Vec3Track{};
            if (keyed) {
                TakeKeys(position.keys, frames, pooled ? &m_positionPool : nullptr, layout.positionsUsed);
                for (Vector3& key : position.keys)
                    key = animfile::ReadVector3(r);
            } else {
                // An unkeyed position track keeps one position for all frames and holds no keys.
                position.constant = animfile::ReadVector3(r);
            }
            CZPH_QuatTrack& rotation = bone.rotationTracks[slot];
            rotation = CZPH_QuatTrack{};
            TakeKeys(rotation.keys, frames, pooled ? &m_rotationPool : nullptr, layout.rotationsUsed);
            for (Quaternion& key : rotation.keys)
                key = animfile::ReadQuaternion(r);
            CZPH_Vec3Track& scale = bone.scaleTracks[slot];
            scale = CZPH_Vec3Track{};
            // Tracks without scale keys keep unit scale as their constant.
            scale.constant = Vector3(1.0f, 1.0f, 1.0f);
            if (animations[a].hasScale) {
                TakeKeys(scale.keys, frames, pooled ? &m_scalePool : nullptr, layout.scalesUsed);
                for (Vector3& key : scale.keys)
                    key = animfile::ReadVector3(r);
            }
        }
    }
}

plat::HRESULT CZPH_AnimSet::ParseAnimFile(const uint8_t* data, size_t size, int32_t append, int32_t pool) {
    // The whole file is checked first, so a file refused leaves the set as it was.
    FileLayout layout;
    if (CheckAnimFile(data, size, append, layout) != plat::S_OK)
        return plat::E_FAIL;
    const int32_t added = static_cast<int32_t>(layout.animationCount);
    // Pools are used only for a load without append; appended animations keep their own storage
    // until Compact.
    const bool pooled = pool && !append;
    if (layout.adding) {
        m_animationCount += added;
        m_animations.resize(static_cast<size_t>(m_animationCount));
    } else {
        StartAfresh(static_cast<int32_t>(layout.boneCount), added);
        if (pooled)
            AllocatePools(layout.positions, layout.scales, layout.rotations);
    }
    // After StartAfresh freed the events this makes one track per new animation; when adding, it
    // extends the existing tracks by the file's count.
    m_keyEvents.Grow(added);

    // The header was already checked, so reading resumes after its 16 bytes.
    plat::ByteReader r(data + kHeaderSize, size - kHeaderSize);
    animfile::Chunk chunk;
    // Reading stops at the first chunk NextChunk cannot take; the check has already accepted every
    // chunk.
    while (r.Remaining() > 0 && animfile::NextChunk(r, chunk)) {
        if (chunk.type == kAnimChunk)
            ReadAnimChunk(chunk.body, chunk.size, !layout.adding, pooled, layout);
        else if (chunk.type == kEventChunk)
            m_keyEvents.ReadFromBuffer(chunk.body, chunk.size, layout.firstNew);
    }
    // A file with fewer event tracks than animations still gives every animation its (empty) track.
    if (m_keyEvents.Count() < m_animationCount)
        m_keyEvents.Grow(m_animationCount - m_keyEvents.Count());
    // Only a new skeleton needs its child lists and walk order rebuilt.
    if (!layout.adding)
        LinkSkeleton();
    return plat::S_OK;
}

// Loads each listed file through the locator and appends it unpooled, in list order; a failing
// file stops the list, leaving the files read before it in the set.
plat::HRESULT CZPH_AnimSet::ReadList(const uint8_t* data, size_t size, CZPH_FileLocator& locator) {
    plat::ByteReader r(data, size);
    // The magic was checked by LoadList.
    r.Skip(4);
    const uint32_t version = r.U32();
    const uint32_t count = r.U32();
    if (!r.Ok() || version != kListVersion || count == 0 || !animfile::Fits(r, count, kListNameSize))
        return plat::E_FAIL;
    for (uint32_t i = 0; i < count; ++i) {
        const std::string name = r.FixedString(kListNameSize);
        uint8_t* buffer = nullptr;
        uint32_t bytes = 0;
        if (plat::FAILED(locator.LoadFile(name.c_str(), buffer, bytes, 0)))
            return plat::E_FAIL;
        // With append set, the first file into a set without animations starts it afresh and later
        // files add after it.
        const plat::HRESULT hr = ParseAnimFile(buffer, bytes, 1, 0);
        locator.ReleaseBuffer(buffer);
        if (hr != plat::S_OK)
            return plat::E_FAIL;
    }
    return plat::S_OK;
}

// Reads a list when the buffer starts with the list magic, and a single animation file otherwise;
// the loaded buffer is released on every path.
plat::HRESULT CZPH_AnimSet::LoadList(const char* name, int32_t append, CZPH_FileLocator& locator, int32_t pool) {
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    if (!name || plat::FAILED(locator.LoadFile(name, buffer, size, 0)))
        return plat::E_FAIL;
    // The set's name keeps at most kNameKept characters of the given name.
    m_name.assign(name, strnlen(name, kNameKept));
    plat::HRESULT hr;
    if (size < 4 || std::memcmp(buffer, "ZPAL", 4) != 0) {
        hr = ParseAnimFile(buffer, size, append, pool);
    } else {
        hr = ReadList(buffer, size, locator);
        // A list is read unpooled, so pooling is done afterwards by Compact over all its
        // animations.
        if (hr == plat::S_OK && pool)
            Compact();
    }
    locator.ReleaseBuffer(buffer);
    return hr;
}

namespace {

// Copies a track's keys to the pool at used, points the track at that copy and moves used past it.
template <class T>
void MoveIntoPool(PoolSlice<T>& keys, std::vector<T>& pool, size_t& used) {
    std::copy(keys.begin(), keys.end(), pool.begin() + static_cast<std::ptrdiff_t>(used));
    keys.Attach(pool.data() + used, keys.size());
    used += keys.size();
}

} // namespace

// Gathers every track's keys and every bone's weights into freshly sized pools, in bone order; a
// set already pooled is left as it is.
void CZPH_AnimSet::Compact() {
    if (m_pooled)
        return;
    // Counting first lets each pool be allocated once at its final size, so the slices attached
    // below never point into storage that later moves.
    size_t positions = 0, scales = 0, rotations = 0;
    for (int32_t b = 0; b < m_boneCount; ++b) {
        const CZPH_Bone& bone = Bone(b);
        for (int32_t a = 0; a < bone.positionTracks.Count(); ++a)
            positions += bone.positionTracks[a].keys.size();
        for (int32_t a = 0; a < bone.scaleTracks.Count(); ++a)
            scales += bone.scaleTracks[a].keys.size();
        for (int32_t a = 0; a < bone.rotationTracks.Count(); ++a)
            rotations += bone.rotationTracks[a].keys.size();
    }
    AllocatePools(positions, scales, rotations);
    size_t positionsUsed = 0, scalesUsed = 0, rotationsUsed = 0;
    const size_t animationCount = static_cast<size_t>(m_animationCount);
    for (int32_t b = 0; b < m_boneCount; ++b) {
        CZPH_Bone& bone = Bone(b);
        for (int32_t a = 0; a < bone.positionTracks.Count(); ++a)
            MoveIntoPool(bone.positionTracks[a].keys, m_positionPool, positionsUsed);
        for (int32_t a = 0; a < bone.scaleTracks.Count(); ++a)
            MoveIntoPool(bone.scaleTracks[a].keys, m_scalePool, scalesUsed);
        for (int32_t a = 0; a < bone.rotationTracks.Count(); ++a)
            MoveIntoPool(bone.rotationTracks[a].keys, m_rotationPool, rotationsUsed);
        float* weights = m_weightPool.data() + static_cast<size_t>(b) * animationCount;
        // Weights beyond a bone's own count stay 0 from AllocatePools.
        const int32_t kept = std::min(bone.weights.Count(), m_animationCount);
        for (int32_t a = 0; a < kept; ++a)
            weights[a] = bone.weights[a];
        bone.weights.Attach(weights, m_animationCount);
    }
}

CZPH_AnimSet::PoolSizes CZPH_AnimSet::Pools() const {
    return {m_positionPool.size(), m_scalePool.size(), m_rotationPool.size(), m_weightPool.size()};
}

namespace {

// frames keys of a track, the last one repeated should the track hold fewer; fallback without keys.
template <class T, class Write>
void WriteKeys(const PoolSlice<T>& keys, uint32_t frames, const T& fallback, Write write) {
    // Example: 4 frames and keys k0, k1 write k0, k1, k1, k1; no keys write the fallback 4 times.
    for (uint32_t i = 0; i < frames; ++i)
        write(keys.empty() ? fallback : keys[std::min<size_t>(i, keys.size() - 1)]);
}

} // namespace

// Builds in memory the layout CheckAnimFile accepts, always as version 103, for the animations
// from first to first + count - 1 together with the whole skeleton.
std::vector<uint8_t> CZPH_AnimSet::WriteAnimRange(int32_t first, int32_t count) const {
    plat::ByteWriter w;
    w.Bytes("ZPHA", 4);
    w.U32(kVersionConstant);
    w.U32(static_cast<uint32_t>(m_boneCount));
    w.U32(static_cast<uint32_t>(count));
    const size_t animChunk = animfile::BeginChunk(w, kAnimChunk);
    for (int32_t a = first; a < first + count; ++a) {
        const CZPH_AnimRecord& record = m_animations[static_cast<size_t>(a)];
        w.FixedString(record.name, 64);
        w.U32(static_cast<uint32_t>(record.frameCount));
        w.U32(static_cast<uint32_t>(record.msPerFrame));
        w.U32(record.hasScaleKeys ? 1 : 0);
    }
    const auto vec3 = [&w](const Vector3& v) { animfile::WriteVector3(w, v); };
    const auto quat = [&w](const Quaternion& q) { animfile::WriteQuaternion(w, q); };
    for (int32_t b = 0; b < m_boneCount; ++b) {
        const CZPH_Bone& bone = Bone(b);
        w.FixedString(bone.name, 64);
        w.I32(bone.index);
        w.I32(bone.parent);
        animfile::WriteMatrix(w, bone.bind);
        animfile::WriteVector3(w, bone.position);
        for (int32_t a = first; a < first + count; ++a) {
            const CZPH_AnimRecord& record = m_animations[static_cast<size_t>(a)];
            // A negative frame count writes no keys.
            const uint32_t frames = static_cast<uint32_t>(std::max(record.frameCount, 0));
            w.F32(bone.weights[a]);
            const CZPH_Vec3Track& position = bone.positionTracks[a];
            // Flag 0 means one constant position follows, 1 a full track of frames keys.
            w.U32(position.keys.empty() ? 0 : 1);
            if (position.keys.empty())
                animfile::WriteVector3(w, position.constant);
            else
                WriteKeys(position.keys, frames, position.constant, vec3);
            // A rotation track without keys is written as frames identity rotations.
            WriteKeys(bone.rotationTracks[a].keys, frames, Quaternion{0.0f, 0.0f, 0.0f, 1.0f}, quat);
            // Scale keys are written only for animations whose record says so, as a load expects.
            if (record.hasScaleKeys)
                WriteKeys(bone.scaleTracks[a].keys, frames, bone.scaleTracks[a].constant, vec3);
        }
    }
    animfile::EndChunk(w, animChunk);
    const size_t eventChunk = animfile::BeginChunk(w, kEventChunk);
    // The event chunk covers the same range of animations.
    m_keyEvents.WriteRangeToFile(w, first, count);
    animfile::EndChunk(w, eventChunk);
    return std::move(w.Data());
}

// Refuses an empty skeleton, a first outside the set or no count; count is cut to what remains, so
// 10 animations, first 8 and count 5 write 2.
plat::HRESULT CZPH_AnimSet::SaveAnimRange(const char* path, int32_t first, int32_t count) const {
    if (m_boneCount == 0 || first < 0 || first >= m_animationCount || count <= 0)
        return plat::E_FAIL;
    count = std::min(count, m_animationCount - first);
    return plat::WriteFileReplacing(path, WriteAnimRange(first, count)) ? plat::S_OK : plat::E_FAIL;
}

plat::HRESULT CZPH_AnimSet::SaveAnimFile(const char* path) const {
    return SaveAnimRange(path, 0, m_animationCount);
}

// Writes a list file at path naming parts of at most perFile animations, then each part; perFile
// below the animation count means at least two parts.
plat::HRESULT CZPH_AnimSet::SaveSplit(const char* path, int32_t perFile) const {
    if (m_boneCount == 0 || perFile <= 0 || perFile >= m_animationCount)
        return plat::E_FAIL;
    const std::string whole = path;
    // A dot counts as the extension only after the last separator, so "dir.v1/set" has no
    // extension and keeps its whole path as the stem.
    const size_t folder = whole.find_last_of("/\\");
    const size_t dot = whole.rfind('.');
    const bool hasExtension = dot != std::string::npos && (folder == std::string::npos || dot > folder);
    const std::string stem = hasExtension ? whole.substr(0, dot) : whole;
    const std::string extension = hasExtension ? whole.substr(dot + 1) : std::string();
    // Rounded up: 7 animations with 3 per file make 3 parts, the last holding 1.
    const int32_t parts = (m_animationCount + perFile - 1) / perFile;
    std::vector<std::string> names;
    for (int32_t i = 0; i < parts; ++i) {
        char name[kListNameSize + 1];
        // Part i is stem, i, a dot and the extension, so "set.bin" gives "set0.bin", "set1.bin"
        // and so on.
        const int n = std::snprintf(name, sizeof name, "%s%u.%s", stem.c_str(), static_cast<unsigned>(i),
                                    extension.c_str());
        // A name the list's field would cut would name another file.
        if (n < 0 || static_cast<size_t>(n) >= kListNameSize)
            return plat::E_FAIL;
        names.emplace_back(name);
    }
    plat::ByteWriter list;
    list.Bytes("ZPAL", 4);
    list.U32(kListVersion);
    list.U32(static_cast<uint32_t>(parts));
    for (const std::string& name : names)
        list.FixedString(name, kListNameSize);
    // The list is written before any part, so a part failing later leaves the list and the earlier
    // parts on disk.
    if (!plat::WriteFileReplacing(path, list.Data()))
        return plat::E_FAIL;
    // SaveAnimRange cuts the last part's count to the animations left.
    for (int32_t i = 0; i < parts; ++i)
        if (SaveAnimRange(names[static_cast<size_t>(i)].c_str(), i * perFile, perFile) != plat::S_OK)
            return plat::E_FAIL;
    return plat::S_OK;
}
