#pragma once
#include "Engine/core/MathLib.h"
#include "Engine/model/AnimArray.h"
#include "Engine/model/AnimChannel.h"
#include "Engine/model/AnimRecord.h"
#include "platform/core/Result.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class CZPH_FileLocator;

// Named transform tracks without a skeleton, played by effects. A path state is a CZPH_AnimChannel: its
// entry, its start time (the offset), loop flag and mode.
//
// Stored as "ZPHP" files: u32 version (100 or 101), u32 entry count, then per entry char[64] name,
// u32 frames, u32 milliseconds per frame, (101 only) u32 has scale keys, the frames' positions (f32[3]),
// rotations (f32[4]) and, with scale keys, scales (f32[3]).
class CZPH_PathSet {
public:
    // E_FAIL, with the set unchanged, for a malformed file.
    plat::HRESULT Parse(const uint8_t* data, size_t size);
    plat::HRESULT Load(const char* name, CZPH_FileLocator& locator);
    plat::HRESULT ReadFile(const char* path);

    // 0 when n is not an entry; else the state plays entry n from start, and 1.
    int32_t Play(int32_t n, float start, int32_t loop, CZPH_AnimChannel& state) const;
    // The entry's transform at time t (rotation with its rows scaled, then the position); 1 when it has
    // ended. Past the last frame the last keys hold; a looping entry wraps. 0 for a state with no entry.
    int32_t Evaluate(const CZPH_AnimChannel& state, float t, Matrix4& out);
    // As Evaluate with the parts apart; a time before the start is not raised to it.
    int32_t EvaluateParts(const CZPH_AnimChannel& state, float t, Vector3& position, Quaternion& rotation,
                          Vector3& scale);
    // The n-th position and rotation keys of entry 0; E_FAIL when entry 0 has no such frame.
    plat::HRESULT GetKey(int32_t n, Vector3& position, Quaternion& rotation) const;

    int32_t EntryCount() const { return m_entryCount; }
    const std::vector<CZPH_AnimRecord>& Entries() const { return m_entries; }

private:
    bool ValidEntry(int32_t n) const { return n >= 0 && n < m_entryCount; }
    int32_t Sample(const CZPH_AnimChannel& state, float u, bool fromStart, Vector3& position, Quaternion& rotation,
                   Vector3& scale);

    CZPH_Array<CZPH_Vec3Track> m_scaleTracks;
    CZPH_Array<CZPH_Vec3Track> m_positionTracks;
    CZPH_Array<CZPH_QuatTrack> m_rotationTracks;
    int32_t m_entryCount = 0;
    std::vector<CZPH_AnimRecord> m_entries;
    CZPH_AnimChannel m_channel;                           // the sampling position of the last evaluation
};
