/*
 * Parse reads a path set from bytes, and both Load (through the file locator) and ReadFile (from a
 * disk path) hand their bytes to it. Parse builds everything in locals and moves them in only once
 * the whole file has read. Play only fills a caller's channel. Evaluate and EvaluateParts subtract
 * the channel's offset and pass the local time to Sample. Sample writes the frame and fraction
 * into the set's own m_channel, which the tracks then read, so each evaluation overwrites the last
 * one's position.
 */
#include "Engine/model/PathSet.h"

#include "Engine/core/FileLocator.h"
#include "Engine/model/AnimFileIO.h"
#include "Engine/model/AnimTime.h"
#include "platform/core/Files.h"

#include <cmath>
#include <utility>

namespace {

constexpr uint32_t kVersionPlain = 100;
constexpr uint32_t kVersionScaled = 101;                  // entries say whether they have scale keys

} // namespace

plat::HRESULT CZPH_PathSet::Parse(const uint8_t* data, size_t size) {
    plat::ByteReader r(data, size);
    const bool magic = animfile::Magic(r, "ZPHP");
    const uint32_t version = r.U32();
    const uint32_t count = r.U32();
    // The smallest entry size in bytes for the version; Fits checks that count of them remain
    // before anything is sized by count, so a huge count in a short file fails here.
    const size_t headSize = version == kVersionScaled ? 80 : 76;
    if (!r.Ok() || !magic || (version != kVersionPlain && version != kVersionScaled) || count == 0 ||
        !animfile::Fits(r, count, headSize))
        return plat::E_FAIL;

    // Locals, so any E_FAIL below leaves the set as it was.
    std::vector<CZPH_AnimRecord> entries(count);
    CZPH_Array<CZPH_Vec3Track> positions, scales;
    CZPH_Array<CZPH_QuatTrack> rotations;
    positions.Grow(static_cast<int32_t>(count));
    scales.Grow(static_cast<int32_t>(count));
    rotations.Grow(static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t e = static_cast<int32_t>(i);
        CZPH_AnimRecord& entry = entries[i];
        entry.name = animfile::ReadName(r);
        const uint32_t frames = r.U32();
        const uint32_t ms = r.U32();
        // For version 100 the && skips the read, so no flag bytes are consumed.
        const bool hasScale = version == kVersionScaled && r.U32() != 0;
        // 28 bytes a frame (position f32[3], rotation f32[4]), 40 with scale f32[3]; e.g. 10
        // scaled frames need 400 bytes left.
        if (!r.Ok() || !animfile::Fits(r, frames, hasScale ? 40 : 28))
            return plat::E_FAIL;
        entry.SetTiming(static_cast<int32_t>(frames), static_cast<int32_t>(ms));
        positions[e].keys.resize(frames);
        for (Vector3& key : positions[e].keys)
            key = animfile::ReadVector3(r);
        rotations[e].keys.resize(frames);
        for (Quaternion& key : rotations[e].keys)
            key = animfile::ReadQuaternion(r);
        // Every entry gets the unit constant scale; only scaled entries also get keys.
        scales[e].constant = Vector3(1.0f, 1.0f, 1.0f);
        if (hasScale) {
            scales[e].keys.resize(frames);
            for (Vector3& key : scales[e].keys)
                key = animfile::ReadVector3(r);
        }
    }
    m_entries = std::move(entries);
    m_positionTracks = std::move(positions);
    m_scaleTracks = std::move(scales);
    m_rotationTracks = std::move(rotations);
    m_entryCount = static_cast<int32_t>(count);
    // Reset because its animation pointer and frame referred to the old entries.
    m_channel = CZPH_AnimChannel{};
    return plat::S_OK;
}

plat::HRESULT CZPH_PathSet::Load(const char* name, CZPH_FileLocator& locator) {
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    if (!name || plat::FAILED(locator.LoadFile(name, buffer, size, 0)))
        return plat::E_FAIL;
    const plat::HRESULT hr = Parse(buffer, size);
    locator.ReleaseBuffer(buffer);
    return hr;
}

plat::HRESULT CZPH_PathSet::ReadFile(const char* path) {
    std::vector<uint8_t> bytes;
    if (!path || !plat::ReadWholeFile(path, bytes))
        return plat::E_FAIL;
    return Parse(bytes.data(), bytes.size());
}

int32_t CZPH_PathSet::Play(int32_t n, float start, int32_t loop, CZPH_AnimChannel& state) const {
    if (!ValidEntry(n))
        return 0;
    state.animations = &m_entries;
    state.animation = n;
    state.mode = 2;
    state.offset = start;
    state.loop = loop;
    return 1;
}

int32_t CZPH_PathSet::Sample(const CZPH_AnimChannel& state, float u, bool fromStart, Vector3& position,
                             Quaternion& rotation, Vector3& scale) {
    const int32_t n = state.animation;
    const CZPH_AnimRecord& entry = m_entries[static_cast<size_t>(n)];
    // !(u > 0) also turns NaN into 0.
    if (fromStart && !(u > 0.0f))
        u = 0.0f;
    // Mode 3 measures the end against the channel's blendLength, not the entry's length.
    const float length = state.mode == 3 ? state.blendLength : entry.length;
    if (state.loop && u > length)
        u = WrapLoopTime(u, length);
    m_channel.animations = &m_entries;
    m_channel.animation = n;
    m_channel.time = u;
    // Past either end the sampling holds the end key, so the frame position is limited to just beyond them
    // before it becomes a whole number.
    float framePosition = u * static_cast<float>(entry.framesPerSecond);
    // E.g. 30 frames per second and 10 frames: u = 0.5 gives 15, limited to 10; u = -0.1 gives -3,
    // raised to -1; NaN also becomes -1.
    if (!(framePosition > -1.0f))
        framePosition = -1.0f;
    if (framePosition > static_cast<float>(entry.frameCount))
        framePosition = static_cast<float>(entry.frameCount);
    m_channel.framePosition = framePosition;
    // trunc goes toward zero: 3.25 gives frame 3 and fraction 0.25, -0.5 gives frame 0 and
    // fraction -0.5.
    const float whole = std::trunc(framePosition);
    m_channel.frame = static_cast<int32_t>(whole);
    m_channel.fraction = framePosition - whole;
    position = m_positionTracks[n].Sample(n, m_channel);
    rotation = m_rotationTracks[n].Sample(n, m_channel);
    scale = m_scaleTracks[n].Sample(n, m_channel);
    // Ended once the time, after any wrapping, reaches the length.
    return u >= length ? 1 : 0;
}

int32_t CZPH_PathSet::Evaluate(const CZPH_AnimChannel& state, float t, Matrix4& out) {
    if (!ValidEntry(state.animation))
        return 0;
    Vector3 p, s;
    Quaternion q;
    // fromStart is true, so times before the offset sample the first keys.
    const int32_t ended = Sample(state, t - state.offset, true, p, q, s);
    out.FromQuaternion(q.x, q.y, q.z, q.w);
    out.ScaleColumns(s.x, s.y, s.z);
    // Row 3 holds the translation.
    out.m[3][0] = p.x;
    out.m[3][1] = p.y;
    out.m[3][2] = p.z;
    return ended;
}

int32_t CZPH_PathSet::EvaluateParts(const CZPH_AnimChannel& state, float t, Vector3& position, Quaternion& rotation,
                                    Vector3& scale) {
    if (!ValidEntry(state.animation))
        return 0;
    return Sample(state, t - state.offset, false, position, rotation, scale);
}

plat::HRESULT CZPH_PathSet::GetKey(int32_t n, Vector3& position, Quaternion& rotation) const {
    // Keys come only from entry 0's tracks, so only its frame count bounds n.
    if (m_entryCount == 0 || n < 0 || n >= m_entries[0].frameCount)
        return plat::E_FAIL;
    position = m_positionTracks[0].keys[static_cast<size_t>(n)];
    rotation = m_rotationTracks[0].keys[static_cast<size_t>(n)];
    return plat::S_OK;
}
